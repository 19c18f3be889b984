#pragma once
// Pictures rendered by a real SVG renderer (rsvg-convert) for the tests,
// their sizes and attributes, and the PNG's pixels where libpng is found.

#include <cstdint>
#include <cstdlib>
#include <string>
#include <vector>

#ifdef BIPLOT_HAVE_PNG
#include <png.h>
#endif

#include "support/in_process.h"
#include "tools/svg/palette_colours.h"

namespace testsupport {

// Renders `svg` with rsvg-convert; the PNG's bytes, or empty when it fails.
inline std::string render(const TempDir& dir, const std::string& svg_name) {
  const std::string command = "cd '" + dir.path() + "' && rsvg-convert '" + svg_name +
                              "' -o rendered.png 2> render.err";
  if (std::system(command.c_str()) != 0) return {};
  return dir.read_file("rendered.png");
}

inline bool have_renderer() { return std::system("rsvg-convert --version >/dev/null 2>&1") == 0; }

// A number attribute of the element whose id is `id`.
inline double attribute_of(const std::string& svg, const std::string& id, const std::string& name) {
  const std::size_t at = svg.find("id=\"" + id + "\"");
  if (at == std::string::npos) return -1.0;
  const std::size_t end = svg.find('>', at);
  const std::size_t value = svg.find(" " + name + "=\"", at);
  if (value == std::string::npos || value > end) return -1.0;
  return std::stod(svg.substr(value + name.size() + 3));
}

inline double svg_size(const std::string& svg, const char* name) {
  const std::size_t at = svg.find(std::string(" ") + name + "=\"");
  return std::stod(svg.substr(at + std::string(name).size() + 3));
}

#ifdef BIPLOT_HAVE_PNG
struct Image {
  std::uint32_t width = 0, height = 0;
  std::vector<std::uint8_t> rgb;
  tools::Rgb at(double x, double y) const {
    const std::size_t k = (static_cast<std::size_t>(y) * width + static_cast<std::size_t>(x)) * 3;
    return {rgb[k], rgb[k + 1], rgb[k + 2]};
  }
};

inline Image decode(const std::string& png) {
  png_image image{};
  image.version = PNG_IMAGE_VERSION;
  Image result;
  if (!png_image_begin_read_from_memory(&image, png.data(), png.size())) return result;
  image.format = PNG_FORMAT_RGB;
  result.rgb.resize(PNG_IMAGE_SIZE(image));
  if (!png_image_finish_read(&image, nullptr, result.rgb.data(), 0, nullptr)) return {};
  result.width = image.width;
  result.height = image.height;
  return result;
}
#endif

}  // namespace testsupport
