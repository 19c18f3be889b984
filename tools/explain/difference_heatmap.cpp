#include "tools/explain/difference_heatmap.h"

#include <algorithm>
#include <cmath>

#include "tools/run/report_numbers.h"
#include "tools/svg/palette_colours.h"
#include "tools/svg/svg_writer.h"

namespace tools {

namespace {

constexpr std::size_t label_characters_max = 32;

double clamp(double v, double low, double high) { return std::min(std::max(v, low), high); }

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
  const Contributions& c = *picture.contributions;
  const Names& names = *picture.names;
  const std::size_t rows = std::min(c.objects.size(), heatmap_rows_max);
  const std::size_t columns = std::min(c.variables.size(), heatmap_columns_max);
  const auto pair_of = [&](std::size_t r, std::size_t k) {
    return (c.objects[r].index - 1) * picture.variable_count + c.variables[k].index;
  };
  const auto difference = [&](std::size_t r, std::size_t k) {
    const std::int32_t p = pair_of(r, k);
    return (*picture.weights)(picture.a, p) - (*picture.weights)(picture.b, p);
  };
  double largest = 0.0;
  double shown_share = 0.0;
  for (std::size_t r = 0; r < rows; ++r) {
    for (std::size_t k = 0; k < columns; ++k) {
      const double d = difference(r, k);
      largest = std::max(largest, std::fabs(d));
      shown_share += d * d / c.squared_total * 100.0;
    }
  }
  if (!(largest > 0.0)) largest = 1.0;

  // Sizes: the cells shrink as their number grows, the text with them.
  const double cell_h = clamp(640.0 / static_cast<double>(rows), 9.0, 28.0);
  const double cell_w = clamp(560.0 / static_cast<double>(columns), 12.0, 64.0);
  const double row_font = std::min(12.0, cell_h * 0.8);
  const double column_font = std::min(12.0, cell_w * 0.8);
  std::vector<std::string> row_labels, column_labels;
  double row_label_w = 0.0, column_label_w = 0.0;
  for (std::size_t r = 0; r < rows; ++r) {
    row_labels.push_back(shortened(names.object(c.objects[r].index), label_characters_max));
    row_label_w = std::max(row_label_w, text_width(row_labels.back(), row_font));
  }
  for (std::size_t k = 0; k < columns; ++k) {
    column_labels.push_back(shortened(names.variable(c.variables[k].index), label_characters_max));
    column_label_w = std::max(column_label_w, text_width(column_labels.back(), column_font));
  }
  const bool upright = column_label_w <= cell_w - 4.0;
  const double title_font = 14.0, small_font = 11.0;
  const std::string title_a = "A: " + names.labelled(Names::Kind::ordination, picture.a);
  const std::string title_b = "B: " + names.labelled(Names::Kind::ordination, picture.b);
  const std::string caption_rows =
      "rows: the " + std::to_string(rows) + " of " + std::to_string(c.objects.size()) +
      " objects, columns: the " + std::to_string(columns) + " of " +
      std::to_string(c.variables.size()) + " variables, largest share first";
  const std::string caption_share =
      "the cells drawn hold " + fixed_decimals(shown_share, 2) + "% of the squared distance";

  const double margin = 16.0;
  const double heat_x = margin + row_label_w + 8.0;
  const double heat_y = margin + 3 * (title_font + 6.0) + (upright ? column_font + 8.0
                                                                   : column_label_w + 10.0);
  const double heat_w = cell_w * static_cast<double>(columns);
  const double heat_h = cell_h * static_cast<double>(rows);
  const double legend_x = heat_x + heat_w + 24.0;
  const double legend_h = std::min(std::max(heat_h, 120.0), 320.0);
  const double caption_y = std::max(heat_y + heat_h, heat_y + legend_h) + 24.0;
  const double text_right = std::max(
      {legend_x + 140.0, margin + text_width(title_a, title_font), margin + text_width(title_b, title_font),
       margin + text_width(picture.run_line, small_font), margin + text_width(caption_rows, small_font)});
  const double width = std::ceil(text_right + margin);
  const double height = std::ceil(caption_y + 3 * (small_font + 5.0) + margin);

  SvgWriter svg(width, height);
  svg.text_element("title", {}, "Weight differences A - B: " + title_a + "; " + title_b);
  svg.text(margin, margin + title_font, title_font, title_a, {{"font-weight", "bold"}});
  svg.text(margin, margin + 2 * title_font + 6.0, title_font, title_b, {{"font-weight", "bold"}});
  svg.text(margin, margin + 3 * title_font + 12.0, small_font,
           "weight in A minus weight in B; " + picture.distance_line);

  svg.open("g", {{"font-size", svg_number(row_font, 1)}, {"text-anchor", "end"}});
  for (std::size_t r = 0; r < rows; ++r) {
    const double y = heat_y + cell_h * (static_cast<double>(r) + 0.5) + row_font * 0.35;
    svg.text_element("text", {{"x", svg_number(heat_x - 5.0)}, {"y", svg_number(y)}},
                     row_labels[r]);
  }
  svg.close();
  svg.open("g", {{"font-size", svg_number(column_font, 1)},
                 {"text-anchor", upright ? "middle" : "start"}});
  for (std::size_t k = 0; k < columns; ++k) {
    const double x = heat_x + cell_w * (static_cast<double>(k) + 0.5);
    if (upright) {
      svg.text_element("text", {{"x", svg_number(x)}, {"y", svg_number(heat_y - 6.0)}},
                       column_labels[k]);
    } else {
      const double xx = x + column_font * 0.35, yy = heat_y - 6.0;
      svg.text_element("text",
                       {{"x", svg_number(xx)},
                        {"y", svg_number(yy)},
                        {"transform", "rotate(-90 " + svg_number(xx) + " " + svg_number(yy) + ")"}},
                       column_labels[k]);
    }
  }
  svg.close();

  svg.open("g", {{"id", "cells"}});
  for (std::size_t r = 0; r < rows; ++r) {
    for (std::size_t k = 0; k < columns; ++k) {
      const std::int32_t p = pair_of(r, k);
      const float wa = (*picture.weights)(picture.a, p);
      const float wb = (*picture.weights)(picture.b, p);
      const float d = wa - wb;
      const double share = static_cast<double>(d) * static_cast<double>(d) / c.squared_total * 100.0;
      svg.open("rect", {{"x", svg_number(heat_x + cell_w * static_cast<double>(k))},
                        {"y", svg_number(heat_y + cell_h * static_cast<double>(r))},
                        {"width", svg_number(cell_w)},
                        {"height", svg_number(cell_h)},
                        {"fill", hex_colour(blue_red(static_cast<double>(d) / largest))}});
      svg.text_element("title", {},
                       names.object(c.objects[r].index) + ", " +
                           names.variable(c.variables[k].index) + ": A " + report_number(wa) +
                           ", B " + report_number(wb) + ", A - B " + report_number(d) + ", " +
                           fixed_decimals(share, 2) + "%");
      svg.close();
    }
  }
  svg.close();
  svg.rect(heat_x, heat_y, heat_w, heat_h, "none", {{"stroke", "#606060"}, {"stroke-width", "0.5"}});

  // The scale: +largest at the top, 0 in the middle, -largest at the foot.
  constexpr int steps = 64;
  svg.open("g", {{"id", "legend"}});
  for (int s = 0; s < steps; ++s) {
    const double t = 1.0 - 2.0 * (static_cast<double>(s) + 0.5) / steps;
    svg.rect(legend_x, heat_y + legend_h * s / steps, 16.0, legend_h / steps + 0.3,
             hex_colour(blue_red(t)));
  }
  svg.rect(legend_x, heat_y, 16.0, legend_h, "none", {{"stroke", "#606060"}, {"stroke-width", "0.5"}});
  const float top_value = static_cast<float>(largest);
  std::string a_larger = "+";
  a_larger += report_number(top_value);
  a_larger += " A larger";
  std::string b_larger = report_number(-top_value);
  b_larger += " B larger";
  const std::pair<double, std::string> ticks[] = {{0.0, a_larger}, {0.5, "0"}, {1.0, b_larger}};
  for (const auto& [at, label] : ticks) {
    const double y = heat_y + legend_h * at;
    svg.line(legend_x + 16.0, y, legend_x + 20.0, y, {{"stroke", "#606060"}});
    svg.text(legend_x + 22.0, y + small_font * 0.35, small_font, label);
  }
  svg.close();

  svg.text(margin, caption_y, small_font, picture.run_line);
  svg.text(margin, caption_y + small_font + 5.0, small_font, caption_rows);
  svg.text(margin, caption_y + 2 * (small_font + 5.0), small_font, caption_share);
  return svg.finish();
}

}  // namespace tools
