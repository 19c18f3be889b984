#include "tools/explain/difference_heatmap.h"

#include <algorithm>
#include <cmath>

#include "tools/svg/heatmap_parts.h"
#include "tools/svg/nice_ticks.h"
#include "tools/svg/palette_colours.h"
#include "tools/svg/svg_writer.h"

namespace tools {

namespace {

// The widest and tallest the cells grow to have room for their numbers;
// beyond them the numbers are left out.
constexpr double heat_width_for_numbers = 960.0;
constexpr double heat_height_for_numbers = 1040.0;

// Where everything of the picture goes, and its sizes.
struct Layout {
  std::size_t rows = 0, columns = 0;  // the objects and variables drawn
  std::vector<float> differences;     // of the cell in row r, column k at r·columns + k
  std::vector<std::string> values;    // their texts
  bool numbers = false;               // the cells show their differences
  double shown_share = 0.0;  // percent of the squared distance in the cells drawn
  double cell_h = 0.0, cell_w = 0.0;
  double row_font = 12.0, column_font = 12.0;
  double title_font = 14.0, small_font = 11.0;
  std::vector<std::string> row_labels, column_labels;
  double row_label_w = 0.0, column_label_w = 0.0;
  bool upright = true;  // the column labels stand upright
  ColourKey key;
  std::vector<std::string> title, subtitle, caption;
  double margin = 16.0;
  double heat_x = 0.0, heat_y = 0.0, heat_w = 0.0, heat_h = 0.0;
  double key_x = 0.0, key_y = 0.0, key_bar = 0.0;
  double caption_y = 0.0;
  double width = 0.0, height = 0.0;

  [[nodiscard]] double line_step() const { return small_font + 5.0; }
};

// Pair p of the cell in row r, column k.
std::int32_t pair_of(const DifferencePicture& picture, std::size_t r, std::size_t k) {
  const Contributions& c = *picture.contributions;
  return (c.objects[r].index - 1) * picture.variable_count + c.variables[k].index;
}

std::string ordination_title(const DifferencePicture& picture, const char* which, std::int32_t i) {
  return std::string(which) + ": " +
         shortened(picture.names->labelled(Names::Kind::ordination, i), tooltip_characters_max);
}

// The cells and the scale: each cell's difference, as the program rounds
// it, the share of the cells drawn, and a scale of round ticks centred on 0
// that reaches the largest difference on either side.
void lay_out_cells(const DifferencePicture& picture, Layout& layout) {
  const Contributions& c = *picture.contributions;
  layout.rows = std::min(c.objects.size(), picture.rows_max);
  layout.columns = std::min(c.variables.size(), picture.columns_max);
  double largest = 0.0;
  std::string widest;
  for (std::size_t r = 0; r < layout.rows; ++r) {
    for (std::size_t k = 0; k < layout.columns; ++k) {
      const std::int32_t p = pair_of(picture, r, k);
      const float difference = (*picture.weights)(picture.a, p) - (*picture.weights)(picture.b, p);
      const double d = difference;
      layout.differences.push_back(difference);
      layout.values.push_back(plain_number(d, picture.digits));
      if (layout.values.back().size() > widest.size()) widest = layout.values.back();
      largest = std::max(largest, std::fabs(d));
      layout.shown_share += d * d / c.squared_total * 100.0;
    }
  }
  // Every cell drawn: all of the distance, whatever the order of the sums.
  if (layout.rows == c.objects.size() && layout.columns == c.variables.size()) {
    layout.shown_share = 100.0;
  }
  layout.shown_share = std::min(layout.shown_share, 100.0);
  layout.key.title = "weight difference A \xe2\x88\x92 B";  // U+2212, the minus sign
  layout.key.scale = nice_ticks(-(largest > 0.0 ? largest : 1.0), largest > 0.0 ? largest : 1.0);
  const double reach = std::max(std::fabs(layout.key.scale.ticks.front().value),
                                std::fabs(layout.key.scale.ticks.back().value));
  layout.key.colour = [reach](double v) { return blue_red(v / reach); };
  layout.key.top_note = "A larger";
  layout.key.foot_note = "B larger";
  layout.key.font_size = layout.small_font;

  // As large as 560 by 640 units allow, 12 to 64 wide and 9 to 28 tall,
  // grown where that gives their numbers room, without them where nothing
  // does.
  const double columns = std::max(1.0, static_cast<double>(layout.columns));
  const double rows = std::max(1.0, static_cast<double>(layout.rows));
  layout.cell_w = clamped(560.0 / columns, 12.0, 64.0);
  layout.cell_h = clamped(640.0 / rows, 9.0, 28.0);
  layout.numbers = cell_holds(layout.cell_w, layout.cell_h, widest);
  const double wide = std::max(layout.cell_w, text_width(widest, cell_number_font) + 6.0);
  const double tall = std::max(layout.cell_h, cell_number_font + 3.0);
  if (!layout.numbers && wide * columns <= heat_width_for_numbers &&
      tall * rows <= heat_height_for_numbers) {
    layout.cell_w = wide;
    layout.cell_h = tall;
    layout.numbers = true;
  }
  layout.heat_w = layout.cell_w * static_cast<double>(layout.columns);
  layout.heat_h = layout.cell_h * static_cast<double>(layout.rows);
}

Layout lay_out(const DifferencePicture& picture) {
  const Contributions& c = *picture.contributions;
  const Names& names = *picture.names;
  Layout layout;
  lay_out_cells(picture, layout);
  layout.row_font = clamped(layout.cell_h * 0.8, 7.0, 12.0);
  layout.column_font = clamped(layout.cell_w * 0.8, 7.0, 12.0);
  for (std::size_t r = 0; r < layout.rows; ++r) {
    layout.row_labels.push_back(shortened(names.object(c.objects[r].index), label_characters_max));
    layout.row_label_w =
        std::max(layout.row_label_w, text_width(layout.row_labels.back(), layout.row_font));
  }
  for (std::size_t k = 0; k < layout.columns; ++k) {
    layout.column_labels.push_back(
        shortened(names.variable(c.variables[k].index), label_characters_max));
    layout.column_label_w = std::max(layout.column_label_w,
                                     text_width(layout.column_labels.back(), layout.column_font));
  }
  layout.upright = layout.column_label_w <= layout.cell_w - 4.0;

  // From the left: the row labels, the cells, the key.
  const double margin = layout.margin, small = layout.small_font;
  layout.heat_x = margin + layout.row_label_w + 8.0;
  layout.key_x = layout.heat_x + layout.heat_w + 24.0;
  const double right = layout.key_x + key_width(layout.key);
  const double text_w = std::max(right - margin, caption_width_min);
  layout.width = std::ceil(margin + text_w + margin);

  // From the top: A and B, what the cells show, the column labels, the
  // cells, the caption, in lines as wide as the rest.
  for (const std::string& line : {ordination_title(picture, "A", picture.a),
                                  ordination_title(picture, "B", picture.b)}) {
    for (std::string& part : wrapped(line, layout.title_font, text_w)) {
      layout.title.push_back(std::move(part));
    }
  }
  layout.subtitle = wrapped("weight in A minus weight in B; " + picture.distance_line, small, text_w);
  layout.heat_y = margin + static_cast<double>(layout.title.size()) * (layout.title_font + 6.0) +
                  static_cast<double>(layout.subtitle.size()) * layout.line_step() + 10.0 +
                  (layout.upright ? layout.column_font + 8.0 : layout.column_label_w + 10.0);
  layout.key_y = layout.heat_y - key_title_height(layout.key);
  layout.key_bar = clamped(layout.heat_h, 120.0, 320.0);

  const std::vector<std::string> caption = {
      picture.run_line,
      "rows: the " + std::to_string(layout.rows) + " of " + std::to_string(c.objects.size()) +
          " objects, columns: the " + std::to_string(layout.columns) + " of " +
          std::to_string(c.variables.size()) + " variables, largest share first",
      "the cells drawn hold " + percent_text(layout.shown_share) + " of the squared distance",
      layout.numbers ? std::string("colour and number: the weight difference A \xe2\x88\x92 B")
                     : "colour: the weight difference A \xe2\x88\x92 B (the cells are too small for "
                       "their numbers: each cell's tooltip gives its weights)"};
  for (const std::string& line : caption) {
    for (std::string& part : wrapped(line, small, text_w)) layout.caption.push_back(std::move(part));
  }
  layout.caption_y =
      std::max(layout.heat_y + layout.heat_h, layout.heat_y + layout.key_bar) + 16.0 + small;
  layout.height = std::ceil(layout.caption_y +
                            static_cast<double>(layout.caption.size() - 1) * layout.line_step() +
                            small * 0.35 + margin);
  return layout;
}

// The document's title, and the headings: A, B, and what the cells show.
void draw_title(SvgWriter& svg, const Layout& layout, const DifferencePicture& picture) {
  const double margin = layout.margin, title_font = layout.title_font;
  svg.text_element("title", {},
                   "Weight differences A \xe2\x88\x92 B: " + ordination_title(picture, "A", picture.a) +
                       "; " + ordination_title(picture, "B", picture.b));
  double y = margin + title_font;
  for (const std::string& line : layout.title) {
    svg.text(margin, y, title_font, line, {{"font-weight", "bold"}});
    y += title_font + 6.0;
  }
  y += layout.small_font - title_font + 2.0;
  for (const std::string& line : layout.subtitle) {
    svg.text(margin, y, layout.small_font, line);
    y += layout.line_step();
  }
}

// The labels: the objects at the left of their rows, the variables above.
void draw_labels(SvgWriter& svg, const Layout& layout) {
  svg.open("g", {{"font-size", svg_number(layout.row_font, 1)}, {"text-anchor", "end"}});
  for (std::size_t r = 0; r < layout.rows; ++r) {
    const double y =
        layout.heat_y + layout.cell_h * (static_cast<double>(r) + 0.5) + layout.row_font * 0.35;
    svg.text_element("text", {{"x", svg_number(layout.heat_x - 5.0)}, {"y", svg_number(y)}},
                     layout.row_labels[r]);
  }
  svg.close();
  svg.open("g", {{"font-size", svg_number(layout.column_font, 1)},
                 {"text-anchor", layout.upright ? "middle" : "start"}});
  for (std::size_t k = 0; k < layout.columns; ++k) {
    column_label(svg, layout.heat_x + layout.cell_w * (static_cast<double>(k) + 0.5),
                 layout.heat_y - 6.0, layout.column_font, layout.upright, layout.column_labels[k]);
  }
  svg.close();
}

// The cells, each with the weights and the share of its pair in its
// tooltip and, where there is room, its difference written in it; and their
// frame.
void draw_cells(SvgWriter& svg, const Layout& layout, const DifferencePicture& picture) {
  const Contributions& c = *picture.contributions;
  const Names& names = *picture.names;
  const int digits = picture.digits;
  svg.open("g", {{"id", "cells"}, {"shape-rendering", "crispEdges"}});
  for (std::size_t r = 0; r < layout.rows; ++r) {
    const std::string object = shortened(names.object(c.objects[r].index), tooltip_characters_max);
    for (std::size_t k = 0; k < layout.columns; ++k) {
      const std::int32_t p = pair_of(picture, r, k);
      const float wa = (*picture.weights)(picture.a, p);
      const float wb = (*picture.weights)(picture.b, p);
      const std::size_t at = r * layout.columns + k;
      const double d = layout.differences[at];
      const double share = d * d / c.squared_total * 100.0;
      const Rgb colour = layout.key.colour(d);
      const double x = layout.heat_x + layout.cell_w * static_cast<double>(k);
      const double y = layout.heat_y + layout.cell_h * static_cast<double>(r);
      svg.open("rect", {{"x", svg_number(x)},
                        {"y", svg_number(y)},
                        {"width", svg_number(layout.cell_w)},
                        {"height", svg_number(layout.cell_h)},
                        {"fill", hex_colour(colour)}});
      svg.text_element("title", {},
                       object + ", " +
                           shortened(names.variable(c.variables[k].index), tooltip_characters_max) +
                           ": A " + plain_number(wa, digits) + ", B " + plain_number(wb, digits) +
                           ", A \xe2\x88\x92 B " + layout.values[at] + ", " + percent_text(share));
      svg.close();
      if (layout.numbers) {
        cell_number(svg, x, y, layout.cell_w, layout.cell_h, layout.values[at], colour);
      }
    }
  }
  svg.close();
  frame(svg, layout.heat_x, layout.heat_y, layout.heat_w, layout.heat_h);
}

void draw_caption(SvgWriter& svg, const Layout& layout) {
  for (std::size_t k = 0; k < layout.caption.size(); ++k) {
    svg.text(layout.margin, layout.caption_y + static_cast<double>(k) * layout.line_step(),
             layout.small_font, layout.caption[k]);
  }
}

}  // namespace

DifferencePicture difference_picture(const LoadedRun& run, std::int32_t a, std::int32_t b,
                                     const Contributions& c, float normalized, int digits) {
  DifferencePicture picture;
  picture.weights = &run.arrays.pair_weights;
  picture.a = a;
  picture.b = b;
  picture.variable_count = run.parameters.variable_count;
  picture.contributions = &c;
  picture.names = &run.names;
  picture.digits = digits;
  picture.distance_line = "distance " + plain_number(run.arrays.distances(a, b), digits) +
                          ", normalized " + plain_number(normalized, digits);
  picture.run_line = run_summary(run, data_file_own_name(run));
  return picture;
}

std::string difference_heatmap_svg(const DifferencePicture& picture) {
  const Layout layout = lay_out(picture);
  SvgWriter svg(layout.width, layout.height, picture.id_prefix);
  draw_title(svg, layout, picture);
  draw_labels(svg, layout);
  draw_cells(svg, layout, picture);
  draw_key(svg, layout.key, layout.key_x, layout.key_y, layout.key_bar);
  draw_caption(svg, layout);
  return svg.finish();
}

}  // namespace tools
