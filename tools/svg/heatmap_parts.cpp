#include "tools/svg/heatmap_parts.h"

namespace tools {

void frame(SvgWriter& svg, double x, double y, double width, double height) {
  svg.rect(x, y, width, height, "none", {{"stroke", "#606060"}, {"stroke-width", "0.5"}});
}

void column_label(SvgWriter& svg, double x, double y, double font_size, bool upright,
                  std::string_view label, const SvgWriter::Attributes& upright_attributes) {
  if (upright) {
    SvgWriter::Attributes attributes = {{"x", svg_number(x)}, {"y", svg_number(y)}};
    attributes.insert(attributes.end(), upright_attributes.begin(), upright_attributes.end());
    svg.text_element("text", attributes, label);
    return;
  }
  const double xx = x + font_size * 0.35;
  svg.text_element("text",
                   {{"x", svg_number(xx)},
                    {"y", svg_number(y)},
                    {"transform", "rotate(-90 " + svg_number(xx) + " " + svg_number(y) + ")"}},
                   label);
}

void colour_legend(SvgWriter& svg, double x, double y, double height,
                   const std::function<Rgb(int band)>& band_colour,
                   std::span<const ScaleTick> ticks, double font_size) {
  constexpr int steps = legend_bands;
  svg.open("g", {{"id", "legend"}});
  for (int s = 0; s < steps; ++s) {
    svg.rect(x, y + height * s / steps, 16.0, height / steps + 0.3, hex_colour(band_colour(s)));
  }
  frame(svg, x, y, 16.0, height);
  for (const ScaleTick& tick : ticks) {
    const double tick_y = y + height * tick.at;
    svg.line(x + 16.0, tick_y, x + 20.0, tick_y, {{"stroke", "#606060"}});
    svg.text(x + 22.0, tick_y + font_size * 0.35, font_size, tick.label);
  }
  svg.close();
}

}  // namespace tools
