#include "tools/explain/difference_heatmap.h"

#include <algorithm>
#include <cmath>

#include "tools/run/report_numbers.h"
#include "tools/svg/heatmap_parts.h"
#include "tools/svg/palette_colours.h"
#include "tools/svg/svg_writer.h"

namespace tools {

namespace {

// Where everything of the picture goes, and its sizes: the cells shrink as
// their number grows, the text with them.
struct Layout {
  std::size_t rows = 0, columns = 0;  // the objects and variables drawn
  double largest = 1.0;      // the difference at either end of the colour scale
  double shown_share = 0.0;  // percent of the squared distance in the cells drawn
  double cell_h = 0.0, cell_w = 0.0;
  double row_font = 0.0, column_font = 0.0;
  double title_font = 14.0, small_font = 11.0;
  std::vector<std::string> row_labels, column_labels;
  double row_label_w = 0.0, column_label_w = 0.0;
  bool upright = true;  // the column labels stand upright
  std::string title_a, title_b;
  std::string caption_rows, caption_share;
  double margin = 16.0;
  double heat_x = 0.0, heat_y = 0.0, heat_w = 0.0, heat_h = 0.0;
  double legend_x = 0.0, legend_h = 0.0;
  double caption_y = 0.0;
  double width = 0.0, height = 0.0;
};

// Pair p of the cell in row r, column k.
std::int32_t pair_of(const DifferencePicture& picture, std::size_t r, std::size_t k) {
  const Contributions& c = *picture.contributions;
  return (c.objects[r].index - 1) * picture.variable_count + c.variables[k].index;
}

Layout lay_out(const DifferencePicture& picture) {
  const Contributions& c = *picture.contributions;
  const Names& names = *picture.names;
  Layout layout;
  layout.rows = std::min(c.objects.size(), heatmap_rows_max);
  layout.columns = std::min(c.variables.size(), heatmap_columns_max);
  double largest = 0.0;
  for (std::size_t r = 0; r < layout.rows; ++r) {
    for (std::size_t k = 0; k < layout.columns; ++k) {
      const std::int32_t p = pair_of(picture, r, k);
      const float difference = (*picture.weights)(picture.a, p) - (*picture.weights)(picture.b, p);
      const double d = difference;
      largest = std::max(largest, std::fabs(d));
      layout.shown_share += d * d / c.squared_total * 100.0;
    }
  }
  layout.largest = largest > 0.0 ? largest : 1.0;

  layout.cell_h = clamped(640.0 / static_cast<double>(layout.rows), 9.0, 28.0);
  layout.cell_w = clamped(560.0 / static_cast<double>(layout.columns), 12.0, 64.0);
  layout.row_font = std::min(12.0, layout.cell_h * 0.8);
  layout.column_font = std::min(12.0, layout.cell_w * 0.8);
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
  layout.title_a = "A: " + names.labelled(Names::Kind::ordination, picture.a);
  layout.title_b = "B: " + names.labelled(Names::Kind::ordination, picture.b);
  layout.caption_rows = "rows: the " + std::to_string(layout.rows) + " of " +
                        std::to_string(c.objects.size()) + " objects, columns: the " +
                        std::to_string(layout.columns) + " of " +
                        std::to_string(c.variables.size()) + " variables, largest share first";
  layout.caption_share = "the cells drawn hold " + fixed_decimals(layout.shown_share, 2) +
                         "% of the squared distance";

  const double margin = layout.margin;
  const double title_font = layout.title_font, small_font = layout.small_font;
  layout.heat_x = margin + layout.row_label_w + 8.0;
  layout.heat_y = margin + 3 * (title_font + 6.0) +
                  (layout.upright ? layout.column_font + 8.0 : layout.column_label_w + 10.0);
  layout.heat_w = layout.cell_w * static_cast<double>(layout.columns);
  layout.heat_h = layout.cell_h * static_cast<double>(layout.rows);
  layout.legend_x = layout.heat_x + layout.heat_w + 24.0;
  layout.legend_h = std::min(std::max(layout.heat_h, 120.0), 320.0);
  layout.caption_y = std::max(layout.heat_y + layout.heat_h, layout.heat_y + layout.legend_h) + 24.0;
  const double text_right = std::max({layout.legend_x + 140.0,
                                      margin + text_width(layout.title_a, title_font),
                                      margin + text_width(layout.title_b, title_font),
                                      margin + text_width(picture.run_line, small_font),
                                      margin + text_width(layout.caption_rows, small_font)});
  layout.width = std::ceil(text_right + margin);
  layout.height = std::ceil(layout.caption_y + 3 * (small_font + 5.0) + margin);
  return layout;
}

// The document's title, and the headings: A, B, and what the cells show.
void draw_title(SvgWriter& svg, const Layout& layout, const DifferencePicture& picture) {
  const double margin = layout.margin, title_font = layout.title_font;
  svg.text_element("title", {}, "Weight differences A - B: " + layout.title_a + "; " + layout.title_b);
  svg.text(margin, margin + title_font, title_font, layout.title_a, {{"font-weight", "bold"}});
  svg.text(margin, margin + 2 * title_font + 6.0, title_font, layout.title_b,
           {{"font-weight", "bold"}});
  svg.text(margin, margin + 3 * title_font + 12.0, layout.small_font,
           "weight in A minus weight in B; " + picture.distance_line);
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

// The cells, each with the weights and the share of its pair in its title,
// and their frame.
void draw_cells(SvgWriter& svg, const Layout& layout, const DifferencePicture& picture) {
  const Contributions& c = *picture.contributions;
  const Names& names = *picture.names;
  svg.open("g", {{"id", "cells"}});
  for (std::size_t r = 0; r < layout.rows; ++r) {
    for (std::size_t k = 0; k < layout.columns; ++k) {
      const std::int32_t p = pair_of(picture, r, k);
      const float wa = (*picture.weights)(picture.a, p);
      const float wb = (*picture.weights)(picture.b, p);
      const float d = wa - wb;
      const double share = static_cast<double>(d) * static_cast<double>(d) / c.squared_total * 100.0;
      svg.open("rect", {{"x", svg_number(layout.heat_x + layout.cell_w * static_cast<double>(k))},
                        {"y", svg_number(layout.heat_y + layout.cell_h * static_cast<double>(r))},
                        {"width", svg_number(layout.cell_w)},
                        {"height", svg_number(layout.cell_h)},
                        {"fill", hex_colour(blue_red(static_cast<double>(d) / layout.largest))}});
      svg.text_element("title", {},
                       names.object(c.objects[r].index) + ", " +
                           names.variable(c.variables[k].index) + ": A " + report_number(wa) +
                           ", B " + report_number(wb) + ", A - B " + report_number(d) + ", " +
                           fixed_decimals(share, 2) + "%");
      svg.close();
    }
  }
  svg.close();
  frame(svg, layout.heat_x, layout.heat_y, layout.heat_w, layout.heat_h);
}

// The scale: +largest at the top, 0 in the middle, -largest at the foot.
void draw_legend(SvgWriter& svg, const Layout& layout) {
  const float top_value = static_cast<float>(layout.largest);
  std::string a_larger = "+";
  a_larger += report_number(top_value);
  a_larger += " A larger";
  std::string b_larger = report_number(-top_value);
  b_larger += " B larger";
  const ScaleTick ticks[] = {{0.0, a_larger}, {0.5, "0"}, {1.0, b_larger}};
  colour_legend(
      svg, layout.legend_x, layout.heat_y, layout.legend_h,
      [](int s) { return blue_red(1.0 - 2.0 * (static_cast<double>(s) + 0.5) / legend_bands); },
      ticks, layout.small_font);
}

// The run, the objects and variables drawn, and their share.
void draw_caption(SvgWriter& svg, const Layout& layout, const DifferencePicture& picture) {
  const double margin = layout.margin, small_font = layout.small_font;
  svg.text(margin, layout.caption_y, small_font, picture.run_line);
  svg.text(margin, layout.caption_y + small_font + 5.0, small_font, layout.caption_rows);
  svg.text(margin, layout.caption_y + 2 * (small_font + 5.0), small_font, layout.caption_share);
}

}  // namespace

DifferencePicture difference_picture(const LoadedRun& run, std::int32_t a, std::int32_t b,
                                     const Contributions& c, float normalized) {
  DifferencePicture picture;
  picture.weights = &run.arrays.pair_weights;
  picture.a = a;
  picture.b = b;
  picture.variable_count = run.parameters.variable_count;
  picture.contributions = &c;
  picture.names = &run.names;
  picture.distance_line = "distance " + report_number(run.arrays.distances(a, b)) +
                          ", normalized " + report_number(normalized);
  picture.run_line = run_summary(run);
  return picture;
}

std::string difference_heatmap_svg(const DifferencePicture& picture) {
  const Layout layout = lay_out(picture);
  SvgWriter svg(layout.width, layout.height);
  draw_title(svg, layout, picture);
  draw_labels(svg, layout);
  draw_cells(svg, layout, picture);
  draw_legend(svg, layout);
  draw_caption(svg, layout, picture);
  return svg.finish();
}

}  // namespace tools
