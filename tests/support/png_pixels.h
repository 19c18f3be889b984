#pragma once
// The pixels of a PNG file, read with libpng (where the tests are built
// with it: BIPLOT_HAVE_PNG).

#ifdef BIPLOT_HAVE_PNG
#include <png.h>

#include <array>
#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

namespace testsupport {

struct PngPixels {
  std::uint32_t width = 0, height = 0;  // 0 when the bytes are not a PNG
  std::vector<std::uint8_t> rgba;
  // The colour and opacity of the pixel at column x, row y.
  [[nodiscard]] std::array<std::uint8_t, 4> at(std::uint32_t x, std::uint32_t y) const {
    const std::size_t k = (static_cast<std::size_t>(y) * width + x) * 4;
    return {rgba[k], rgba[k + 1], rgba[k + 2], rgba[k + 3]};
  }
};

inline PngPixels decode_png(const std::string& bytes) {
  png_image image{};
  image.version = PNG_IMAGE_VERSION;
  if (!png_image_begin_read_from_memory(&image, bytes.data(), bytes.size())) return {};
  image.format = PNG_FORMAT_RGBA;
  PngPixels pixels;
  pixels.rgba.resize(PNG_IMAGE_SIZE(image));
  if (!png_image_finish_read(&image, nullptr, pixels.rgba.data(), 0, nullptr)) return {};
  pixels.width = image.width;
  pixels.height = image.height;
  return pixels;
}

}  // namespace testsupport
#endif
