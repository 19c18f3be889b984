#include "tools/plot/distance_heatmap.h"

#include <algorithm>
#include <cmath>

#include "analysis/distance_report.h"
#include "tools/run/report_numbers.h"
#include "tools/svg/heatmap_parts.h"
#include "tools/svg/palette_colours.h"
#include "tools/svg/svg_writer.h"
#include "tools/text/plain_numbers.h"

namespace tools {

namespace {

std::string list_of(const std::vector<std::int32_t>& numbers) {
  std::string text;
  for (std::size_t k = 0; k < numbers.size(); ++k) {
    if (k != 0) text += k + 1 == numbers.size() ? " and " : ", ";
    text += std::to_string(numbers[k]);
  }
  return text;
}

// Where everything of the picture goes, and its sizes: the cells shrink as
// their number grows, the text with them.
struct Layout {
  std::size_t size = 0;     // ordinations
  double scale_top = 1.0;   // the distance at the top of the colour scale
  double cell = 0.0;
  double value_font = 0.0, label_font = 0.0;
  double title_font = 15.0, small_font = 11.0;
  std::vector<std::string> labels;  // ordination i at i - 1, shortened
  double label_w = 0.0;
  bool upright = true;  // the column labels stand upright
  bool has_tree = false;
  std::vector<std::string> caption;
  double margin = 16.0;
  double tree_w = 0.0;
  double heat_x = 0.0, heat_y = 0.0, heat_w = 0.0;
  double legend_x = 0.0, legend_h = 0.0;
  double caption_y = 0.0;
  double width = 0.0, height = 0.0;
  std::vector<std::size_t> place;  // where ordination i is drawn: its place in the order

  // The middle of ordination i's row (and column).
  [[nodiscard]] double centre(std::int32_t i) const {
    return heat_y + cell * (static_cast<double>(place[static_cast<std::size_t>(i - 1)]) + 0.5);
  }
};

// The caption: the picture's own lines, the order of the rows and columns,
// and the ordinations kept out of the tree.
std::vector<std::string> caption_of(const DistancePicture& picture,
                                    const DistanceArrangement& arrangement, bool has_tree) {
  std::vector<std::string> caption = picture.caption;
  caption.push_back(has_tree ? std::string("rows and columns in the leaf order of the ") +
                                   linkage_name(picture.linkage) +
                                   "-linkage dendrogram of the normalized distances"
                             : std::string("no dendrogram: fewer than two ordinations have finite distances"));
  if (has_tree && !picture.support.empty()) {
    caption.push_back("at each node: its bootstrap support, the share of the replicates whose dendrogram "
                      "holds that cluster");
  }
  if (!arrangement.kept_out.empty()) {
    caption.push_back(std::string(arrangement.kept_out.size() == 1 ? "ordination " : "ordinations ") +
                      list_of(arrangement.kept_out) +
                      (arrangement.kept_out.size() == 1 ? " has" : " have") +
                      " NaN distances (hatched): kept out of the dendrogram, drawn last");
  }
  return caption;
}

Layout lay_out(const DistancePicture& picture, const DistanceArrangement& arrangement) {
  Layout layout;
  const std::int32_t n = std::max<std::int32_t>(picture.n, 0);
  layout.size = static_cast<std::size_t>(n);
  double largest = 0.0;
  for (const float v : picture.normalized) {
    if (std::isfinite(v)) largest = std::max(largest, static_cast<double>(v));
  }
  layout.scale_top = largest > 0.0 ? largest : 1.0;

  std::size_t value_characters = 3;  // "NaN"
  for (const float v : picture.normalized) {
    if (!std::isnan(v)) value_characters = std::max(value_characters, report_number(v).size());
  }
  // Cells shrink as their number grows, but never so far that the value
  // written in them is smaller than 6 units.
  const double value_width = 0.6 * static_cast<double>(value_characters) / 0.9;
  layout.cell =
      clamped(560.0 / std::max(1.0, static_cast<double>(n)), std::max(26.0, 6.0 * value_width), 72.0);
  layout.value_font = std::min(13.0, layout.cell / value_width);
  layout.label_font = std::min(13.0, layout.cell * 0.45);
  layout.labels.resize(layout.size);
  for (std::size_t i = 0; i < layout.size; ++i) {
    const std::string& given = i < picture.labels.size() ? picture.labels[i] : std::string();
    layout.labels[i] = shortened(given.empty() ? "ordination " + std::to_string(i + 1) : given,
                                 label_characters_max);
    layout.label_w = std::max(layout.label_w, text_width(layout.labels[i], layout.label_font));
  }
  layout.upright = layout.label_w <= layout.cell - 4.0;
  layout.has_tree = !arrangement.tree.merges.empty();
  layout.caption = caption_of(picture, arrangement, layout.has_tree);

  const double margin = layout.margin;
  layout.tree_w = layout.has_tree ? 150.0 : 0.0;
  // Room at the left for the height scale's labels under the root.
  layout.heat_x = margin + (layout.has_tree ? 28.0 + layout.tree_w + 6.0 : 0.0);
  layout.heat_y = margin + layout.title_font + 14.0 +
                  (layout.upright ? layout.label_font + 8.0 : layout.label_w + 10.0);
  layout.heat_w = layout.cell * static_cast<double>(n);
  layout.legend_x = layout.heat_x + layout.heat_w + 8.0 + layout.label_w + 24.0;
  layout.legend_h = std::min(std::max(layout.heat_w, 120.0), 320.0);
  layout.caption_y = std::max(layout.heat_y + layout.heat_w, layout.heat_y + layout.legend_h) +
                     (layout.has_tree ? 54.0 : 24.0);
  double text_right = layout.legend_x + 110.0;
  for (const std::string& line : layout.caption) {
    text_right = std::max(text_right, margin + text_width(line, layout.small_font));
  }
  text_right = std::max(text_right, margin + text_width(picture.title, layout.title_font));
  layout.width = std::ceil(text_right + margin);
  layout.height = std::ceil(layout.caption_y +
                            static_cast<double>(layout.caption.size()) * (layout.small_font + 5.0) +
                            margin);

  layout.place.assign(layout.size, 0);
  for (std::size_t k = 0; k < arrangement.order.size(); ++k) {
    layout.place[static_cast<std::size_t>(arrangement.order[k] - 1)] = k;
  }
  return layout;
}

// The document's title, the hatching of NaN cells, and the heading.
void draw_title(SvgWriter& svg, const Layout& layout, const DistancePicture& picture) {
  svg.text_element("title", {}, "Normalized Euclidean distances between biplots: " + picture.title);
  svg.open("defs");
  svg.open("pattern", {{"id", "nan"},
                       {"width", "6"},
                       {"height", "6"},
                       {"patternUnits", "userSpaceOnUse"},
                       {"patternTransform", "rotate(45)"}});
  svg.rect(0, 0, 6, 6, "#d9d9d9");
  svg.line(0, 0, 0, 6, {{"stroke", "#969696"}, {"stroke-width", "3"}});
  svg.close();
  svg.close();
  svg.text(layout.margin, layout.margin + layout.title_font, layout.title_font,
           "Normalized Euclidean distances between biplots: " + picture.title,
           {{"font-weight", "bold"}});
}

// The labels: the rows at the right, the columns above.
void draw_labels(SvgWriter& svg, const Layout& layout, const DistanceArrangement& arrangement) {
  svg.open("g", {{"font-size", svg_number(layout.label_font, 1)}});
  for (std::size_t k = 0; k < arrangement.order.size(); ++k) {
    const std::int32_t i = arrangement.order[k];
    const std::string& label = layout.labels[static_cast<std::size_t>(i - 1)];
    svg.text_element("text", {{"x", svg_number(layout.heat_x + layout.heat_w + 6.0)},
                              {"y", svg_number(layout.centre(i) + layout.label_font * 0.35)}},
                     label);
    column_label(svg, layout.heat_x + layout.cell * (static_cast<double>(k) + 0.5),
                 layout.heat_y - 6.0, layout.label_font, layout.upright, label,
                 {{"text-anchor", "middle"}});
  }
  svg.close();
}

// The cells, each with its value as the report prints it, and their frame.
void draw_cells(SvgWriter& svg, const Layout& layout, const DistancePicture& picture,
                const DistanceArrangement& arrangement) {
  const auto value = [&](std::int32_t i, std::int32_t l) {
    return picture.normalized[static_cast<std::size_t>(i - 1) +
                              layout.size * static_cast<std::size_t>(l - 1)];
  };
  const double cell = layout.cell;
  svg.open("g", {{"id", "cells"}});
  for (std::size_t r = 0; r < arrangement.order.size(); ++r) {
    for (std::size_t k = 0; k < arrangement.order.size(); ++k) {
      const std::int32_t i = arrangement.order[r], l = arrangement.order[k];
      const float v = value(i, l);
      const bool nan = std::isnan(v);
      const Rgb colour = viridis(static_cast<double>(v) / layout.scale_top);
      const double x = layout.heat_x + cell * static_cast<double>(k);
      const double y = layout.heat_y + cell * static_cast<double>(r);
      const std::string text = table_number(v);
      svg.open("rect", {{"id", "cell-" + std::to_string(i) + "-" + std::to_string(l)},
                        {"x", svg_number(x)},
                        {"y", svg_number(y)},
                        {"width", svg_number(cell)},
                        {"height", svg_number(cell)},
                        {"fill", nan ? std::string("url(#nan)") : hex_colour(colour)}});
      svg.text_element("title", {},
                       layout.labels[static_cast<std::size_t>(i - 1)] + " and " +
                           layout.labels[static_cast<std::size_t>(l - 1)] + ": " + text);
      svg.close();
      svg.text(x + cell / 2.0, y + cell / 2.0 + layout.value_font * 0.35, layout.value_font, text,
               {{"text-anchor", "middle"},
                {"fill", nan || wants_dark_text(colour) ? "#000000" : "#ffffff"}});
    }
  }
  svg.close();
  frame(svg, layout.heat_x, layout.heat_y, layout.heat_w, layout.heat_w);
}

// The dendrogram, leaves at the left edge of the rows, the root leftmost,
// and its height scale under it.
void draw_dendrogram(SvgWriter& svg, const Layout& layout, const DistanceArrangement& arrangement,
                     const std::vector<double>& support) {
  const auto& merges = arrangement.tree.merges;
  const double top = std::max(merges.back().height, 0.0);
  const double per_unit = top > 0.0 ? (layout.tree_w - 8.0) / top : 0.0;
  const double leaf_x = layout.heat_x - 6.0;
  std::vector<double> node_x(merges.size()), node_y(merges.size());
  const auto x_of = [&](std::int32_t node) {
    return node < 0 ? leaf_x : node_x[static_cast<std::size_t>(node - 1)];
  };
  const auto y_of = [&](std::int32_t node) {
    return node < 0 ? layout.centre(arrangement.clustered[static_cast<std::size_t>(-node - 1)])
                    : node_y[static_cast<std::size_t>(node - 1)];
  };
  svg.open("g", {{"id", "dendrogram"}, {"stroke", "#303030"}, {"stroke-width", "1.2"},
                 {"fill", "none"}});
  for (std::size_t m = 0; m < merges.size(); ++m) {
    const double x = leaf_x - std::max(merges[m].height, 0.0) * per_unit;
    const double y1 = y_of(merges[m].left), y2 = y_of(merges[m].right);
    node_x[m] = x;
    node_y[m] = (y1 + y2) / 2.0;
    std::string path = "M";
    path += svg_number(x_of(merges[m].left));
    path += ' ';
    path += svg_number(y1);
    path += 'H';
    path += svg_number(x);
    path += 'V';
    path += svg_number(y2);
    path += 'H';
    path += svg_number(x_of(merges[m].right));
    svg.element("path", {{"d", path}});
  }
  svg.close();
  if (support.size() == merges.size()) {
    // Each beside its node, between the node's two branches.
    const double font = layout.small_font * 0.85;
    svg.open("g", {{"id", "support"}, {"font-size", svg_number(font, 1)}});
    for (std::size_t m = 0; m < merges.size(); ++m) {
      svg.text_element("text", {{"x", svg_number(node_x[m] + 3.0)}, {"y", svg_number(node_y[m] + font * 0.35)}},
                       percent_text(100.0 * support[m]));
    }
    svg.close();
  }
  const double axis_y = layout.heat_y + layout.heat_w + 10.0;
  svg.line(leaf_x - top * per_unit, axis_y, leaf_x, axis_y, {{"stroke", "#606060"}});
  for (const double h : {0.0, top}) {
    const double x = leaf_x - h * per_unit;
    svg.line(x, axis_y, x, axis_y + 4.0, {{"stroke", "#606060"}});
    svg.text(x, axis_y + 6.0 + layout.small_font, layout.small_font,
             report_number(static_cast<float>(h)), {{"text-anchor", "middle"}});
  }
}

// The colour scale: 0 at the foot, the largest distance at the top.
void draw_legend(SvgWriter& svg, const Layout& layout) {
  std::vector<ScaleTick> ticks;
  for (const double at : {0.0, 0.5, 1.0}) {
    ticks.push_back({1.0 - at, report_number(static_cast<float>(layout.scale_top * at))});
  }
  colour_legend(
      svg, layout.legend_x, layout.heat_y, layout.legend_h,
      [](int s) { return viridis(1.0 - (static_cast<double>(s) + 0.5) / legend_bands); }, ticks,
      layout.small_font);
}

void draw_caption(SvgWriter& svg, const Layout& layout) {
  for (std::size_t k = 0; k < layout.caption.size(); ++k) {
    svg.text(layout.margin, layout.caption_y + static_cast<double>(k) * (layout.small_font + 5.0),
             layout.small_font, layout.caption[k]);
  }
}

}  // namespace

DistancePicture distance_picture(const LoadedRun& run, Linkage linkage) {
  DistancePicture picture;
  picture.n = run.arrays.distances.ordinations;
  picture.normalized = normalized_distances(run);
  for (std::int32_t i = 1; i <= picture.n; ++i) picture.labels.push_back(run.names.ordination(i));
  picture.linkage = linkage;
  picture.title = data_file(run);
  picture.caption.push_back(run_summary(run));
  std::string constant = "normalizing constant ";
  constant += report_number(analysis::normalizing_constant(run.counts.pair_count));
  constant += " (2 times the root of the number of pairs); colour and number: the normalized distance";
  picture.caption.push_back(constant);
  return picture;
}

std::string distance_heatmap_svg(const DistancePicture& picture) {
  return distance_heatmap_svg(picture,
                              arrange_distances(picture.normalized, picture.n, picture.linkage));
}

std::string distance_heatmap_svg(const DistancePicture& picture,
                                 const DistanceArrangement& arrangement) {
  const Layout layout = lay_out(picture, arrangement);
  SvgWriter svg(layout.width, layout.height);
  draw_title(svg, layout, picture);
  draw_labels(svg, layout, arrangement);
  draw_cells(svg, layout, picture, arrangement);
  if (layout.has_tree) draw_dendrogram(svg, layout, arrangement, picture.support);
  draw_legend(svg, layout);
  draw_caption(svg, layout);
  return svg.finish();
}

}  // namespace tools
