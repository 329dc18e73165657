#include "app/qvnQrImage.h"

#include <qrencode.h>

#include <algorithm>
#include <memory>

namespace qvn {
namespace {

struct TFreeCode {
  void operator()(QRcode* aCode) const { QRcode_free(aCode); }
};
using TCode = std::unique_ptr<QRcode, TFreeCode>;

TCode Encode(const std::string& aText) {
  // Version 0: the smallest that holds the text; case sensitive.
  return TCode(QRcode_encodeString(aText.c_str(), 0, QR_ECLEVEL_M, QR_MODE_8, 1));
}

}  // namespace

QImage QrCodeImage(const std::string& aText, int aScale) {
  const TCode code = Encode(aText);
  if (!code) return {};
  const int scale = std::max(1, aScale);
  const int modules = code->width + 2 * kQrQuietZone;
  QImage image(modules * scale, modules * scale, QImage::Format_Grayscale8);
  image.fill(Qt::white);
  for (int y = 0; y < code->width; ++y) {
    for (int x = 0; x < code->width; ++x) {
      // The lowest bit of each byte is the module's colour: 1 for black.
      if ((code->data[y * code->width + x] & 1) == 0) continue;
      for (int row = 0; row < scale; ++row) {
        uchar* line = image.scanLine((y + kQrQuietZone) * scale + row);
        std::fill_n(line + (x + kQrQuietZone) * scale, scale, uchar{0});
      }
    }
  }
  return image;
}

int QrCodeWidth(const std::string& aText) {
  const TCode code = Encode(aText);
  return code ? code->width + 2 * kQrQuietZone : 0;
}

}  // namespace qvn
