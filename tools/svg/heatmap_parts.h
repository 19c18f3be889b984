#pragma once
// The parts both heatmaps draw alike: a thin frame, a column's label over
// the cells, a cell's number, lines of text wrapped to a width, and the
// colour key beside the cells with its title and round ticks.

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <functional>
#include <string>
#include <string_view>
#include <vector>

#include "tools/svg/nice_ticks.h"
#include "tools/svg/palette_colours.h"
#include "tools/svg/svg_writer.h"

namespace tools {

// Labels are cut to this many characters, an ellipsis in place of the rest;
// names in tooltips and titles to this many.
inline constexpr std::size_t label_characters_max = 32;
inline constexpr std::size_t tooltip_characters_max = 100;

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

// The numbers written in cells have one size, whatever the cells' number:
// where a cell is too small for its number at that size, none is written.
inline constexpr double cell_number_font = 10.0;
// Whether a cell of `width` × `height` has room for `text` at that size.
[[nodiscard]] bool cell_holds(double width, double height, std::string_view text);
// The number of a cell, centred in the cell at (x, y), black or white on
// its colour, whichever reads better.
void cell_number(SvgWriter& svg, double x, double y, double width, double height,
                 std::string_view text, Rgb colour);

// The narrowest the title and the caption are wrapped to, however small the
// cells: a line of some 70 characters.
inline constexpr double caption_width_min = 480.0;

// `text` in lines of at most `width` (by text_width at `font_size`), broken
// at blanks, with never a word alone on the last line where the line before
// can spare one; a word wider than a line alone is broken where it must.
[[nodiscard]] std::vector<std::string> wrapped(std::string_view text, double font_size,
                                               double width);

// A colour key: its title above, a bar of colour from the first tick of
// `scale` at the foot to the last at the top, each tick marked and labelled
// at the right, and a note beside the top and the foot (empty: none), such
// as "A larger".
struct ColourKey {
  std::string title;
  TickScale scale;
  std::function<Rgb(double value)> colour;
  std::string top_note, foot_note;
  double font_size = 11.0;
};
inline constexpr int key_bands = 64;
inline constexpr double key_bar_width = 16.0;
// How wide and how much taller than its bar the key is: the title above.
[[nodiscard]] double key_width(const ColourKey& key);
[[nodiscard]] double key_title_height(const ColourKey& key);
// The key as the group "legend", its title's top at (x, y) and its bar
// `bar_height` tall beneath.
void draw_key(SvgWriter& svg, const ColourKey& key, double x, double y, double bar_height);

}  // namespace tools
