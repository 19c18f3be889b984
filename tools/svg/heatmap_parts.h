#pragma once
// The parts both heatmaps draw alike: a thin frame, a column's label over
// the cells, and the colour scale beside them with its ticks.

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <functional>
#include <span>
#include <string>
#include <string_view>

#include "tools/svg/palette_colours.h"
#include "tools/svg/svg_writer.h"

namespace tools {

// Labels are cut to this many characters, an ellipsis in place of the rest.
inline constexpr std::size_t label_characters_max = 32;

// `value` brought into [low, high]; `high` where `low` exceeds it.
[[nodiscard]] constexpr double clamped(double value, double low, double high) {
  return std::min(std::max(value, low), high);
}

// The outline of a box: no fill, a thin grey stroke.
void frame(SvgWriter& svg, double x, double y, double width, double height);

// The label of a column whose middle is at x, its foot at y (a little above
// the cells): upright, with `upright_attributes` besides x and y, or turned
// a quarter to read upwards where upright labels would overlap.
void column_label(SvgWriter& svg, double x, double y, double font_size, bool upright,
                  std::string_view label, const SvgWriter::Attributes& upright_attributes = {});

// A tick of the colour scale: where it stands, from 0 at the top of the
// scale to 1 at its foot, and its label.
struct ScaleTick {
  double at = 0.0;
  std::string label;
};

// The colour scale as the group "legend": legend_bands bands from the top
// down, band s in the colour `band_colour(s)` gives, its frame, and the
// ticks with their labels to the right in `font_size`.
inline constexpr int legend_bands = 64;
void colour_legend(SvgWriter& svg, double x, double y, double height,
                   const std::function<Rgb(int band)>& band_colour,
                   std::span<const ScaleTick> ticks, double font_size);

}  // namespace tools
