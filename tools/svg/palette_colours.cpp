#include "tools/svg/palette_colours.h"

#include <array>
#include <cmath>

namespace tools {

namespace {

struct Anchor {
  double r, g, b;
};

// Viridis (the CC0 colour map of van der Walt, Smith and Firing), sampled at
// its entries 0, 16, 32, ..., 240 and 255 of 256; positions t = entry / 255.
constexpr std::array<int, 17> viridis_entries = {0,   16,  32,  48,  64,  80,  96,  112, 128,
                                                 144, 160, 176, 192, 208, 224, 240, 255};
constexpr std::array<Anchor, 17> viridis_anchors = {{
    {0.267004, 0.004874, 0.329415}, {0.282327, 0.094955, 0.417331},
    {0.278826, 0.175490, 0.483397}, {0.258965, 0.251537, 0.524736},
    {0.229739, 0.322361, 0.545706}, {0.199430, 0.387607, 0.554642},
    {0.172719, 0.448791, 0.557885}, {0.149039, 0.508051, 0.557250},
    {0.127568, 0.566949, 0.550556}, {0.120638, 0.625828, 0.533488},
    {0.157851, 0.683765, 0.501686}, {0.246070, 0.738910, 0.452024},
    {0.369214, 0.788888, 0.382914}, {0.515992, 0.831158, 0.294279},
    {0.678489, 0.863742, 0.189503}, {0.845561, 0.887322, 0.099702},
    {0.993248, 0.906157, 0.143936},
}};

// The eleven classes of the red-blue diverging scheme of the ColorBrewer
// palettes, from dark blue through near white to dark red, evenly spaced on
// [-1, 1].
constexpr std::array<std::uint32_t, 11> blue_red_anchors = {
    0x053061, 0x2166ac, 0x4393c3, 0x92c5de, 0xd1e5f0, 0xf7f7f7,
    0xfddbc7, 0xf4a582, 0xd6604d, 0xb2182b, 0x67001f};

std::uint8_t channel(double value) {
  const double scaled = std::round(value * 255.0);
  if (!(scaled > 0.0)) return 0;
  if (scaled > 255.0) return 255;
  return static_cast<std::uint8_t>(scaled);
}

double clamp_unit(double t) {
  if (!(t > 0.0)) return 0.0;  // NaN too
  return t < 1.0 ? t : 1.0;
}

Anchor unpack(std::uint32_t rgb) {
  return {static_cast<double>((rgb >> 16) & 0xff) / 255.0,
          static_cast<double>((rgb >> 8) & 0xff) / 255.0, static_cast<double>(rgb & 0xff) / 255.0};
}

Rgb mix(const Anchor& a, const Anchor& b, double f) {
  return {channel(a.r + (b.r - a.r) * f), channel(a.g + (b.g - a.g) * f),
          channel(a.b + (b.b - a.b) * f)};
}

// A channel's light, with the sRGB curve taken as a square: close enough to
// choose a text colour, and plain arithmetic, the same on every machine.
double linear(std::uint8_t c) {
  const double v = static_cast<double>(c) / 255.0;
  return v * v;
}

}  // namespace

Rgb viridis(double t) {
  const double entry = clamp_unit(t) * 255.0;
  std::size_t k = 0;
  while (k + 2 < viridis_entries.size() && entry >= viridis_entries[k + 1]) ++k;
  const double from = viridis_entries[k];
  const double to = viridis_entries[k + 1];
  return mix(viridis_anchors[k], viridis_anchors[k + 1], (entry - from) / (to - from));
}

Rgb blue_red(double t) {
  if (std::isnan(t)) t = 0.0;  // the colour of 0, as viridis gives for a NaN
  const double u = clamp_unit((t + 1.0) / 2.0) * 10.0;  // 0 .. 10 over the anchors
  const auto k = static_cast<std::size_t>(u < 10.0 ? std::floor(u) : 9.0);
  return mix(unpack(blue_red_anchors[k]), unpack(blue_red_anchors[k + 1]),
             u - static_cast<double>(k));
}

std::string hex_colour(Rgb colour) {
  static const char digits[] = "0123456789abcdef";
  std::string text = "#";
  for (const std::uint8_t c : {colour.r, colour.g, colour.b}) {
    text += digits[c >> 4];
    text += digits[c & 15];
  }
  return text;
}

bool wants_dark_text(Rgb colour) {
  const double luminance =
      0.2126 * linear(colour.r) + 0.7152 * linear(colour.g) + 0.0722 * linear(colour.b);
  // Black and white text have equal contrast at a luminance of about 0.179.
  return luminance > 0.179;
}

}  // namespace tools
