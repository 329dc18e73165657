// A text drawn as a QR code (libqrencode): black modules on white with the quiet zone of four
// modules the standard asks for, each module aScale pixels square so the code stays sharp. The
// login screen draws TDLib's login link with it. Any thread (QImage, not QPixmap).
#ifndef QVN_APP_QVNQRIMAGE_H
#define QVN_APP_QVNQRIMAGE_H

#include <QImage>
#include <string>

namespace qvn {

// The modules of the quiet zone around the code.
inline constexpr int kQrQuietZone = 4;

// aText as a QR code of error correction level M, in 8-bit mode; a null image when libqrencode
// cannot encode it (too long). aScale below 1 counts as 1.
QImage QrCodeImage(const std::string& aText, int aScale);

// The modules across a code of aText, the quiet zone included; 0 when it cannot be encoded.
int QrCodeWidth(const std::string& aText);

}  // namespace qvn

#endif  // QVN_APP_QVNQRIMAGE_H
