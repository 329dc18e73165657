// Reads the QR codes in a picture with zbar, so a test can check that a code drawn on screen
// holds what it should. Header only; a test that includes it links qvn_test_qr_decode (Qt and
// zbar). Any thread.
#ifndef QVN_TESTS_SUPPORT_QRDECODE_H
#define QVN_TESTS_SUPPORT_QRDECODE_H

#include <zbar.h>

#include <QImage>
#include <memory>
#include <string>
#include <vector>

namespace qvn::test {

// The texts of the QR codes zbar finds in aImage, in zbar's order; none when it finds none.
inline std::vector<std::string> DecodeQrCodes(const QImage& aImage) {
  // zbar reads 8-bit grey pixels ("Y800"), a line after another without padding.
  const QImage grey = aImage.convertToFormat(QImage::Format_Grayscale8);
  std::vector<unsigned char> pixels;
  pixels.reserve(static_cast<size_t>(grey.width()) * grey.height());
  for (int y = 0; y < grey.height(); ++y) {
    const uchar* line = grey.constScanLine(y);
    pixels.insert(pixels.end(), line, line + grey.width());
  }
  const std::unique_ptr<zbar::zbar_image_scanner_t, void (*)(zbar::zbar_image_scanner_t*)> scanner(
      zbar::zbar_image_scanner_create(), zbar::zbar_image_scanner_destroy);
  zbar::zbar_image_scanner_set_config(scanner.get(), zbar::ZBAR_NONE, zbar::ZBAR_CFG_ENABLE, 0);
  zbar::zbar_image_scanner_set_config(scanner.get(), zbar::ZBAR_QRCODE, zbar::ZBAR_CFG_ENABLE, 1);
  const std::unique_ptr<zbar::zbar_image_t, void (*)(zbar::zbar_image_t*)> image(zbar::zbar_image_create(),
                                                                     zbar::zbar_image_destroy);
  zbar::zbar_image_set_format(image.get(), zbar_fourcc('Y', '8', '0', '0'));
  zbar::zbar_image_set_size(image.get(), static_cast<unsigned>(grey.width()),
                      static_cast<unsigned>(grey.height()));
  zbar::zbar_image_set_data(image.get(), pixels.data(), pixels.size(), nullptr);
  std::vector<std::string> texts;
  if (zbar::zbar_scan_image(scanner.get(), image.get()) <= 0) return texts;
  for (const zbar::zbar_symbol_t* symbol = zbar::zbar_image_first_symbol(image.get()); symbol != nullptr;
       symbol = zbar::zbar_symbol_next(symbol)) {
    texts.emplace_back(zbar::zbar_symbol_get_data(symbol), zbar::zbar_symbol_get_data_length(symbol));
  }
  return texts;
}

}  // namespace qvn::test

#endif  // QVN_TESTS_SUPPORT_QRDECODE_H
