#include "tools/plot/distance_heatmap.h"

#include <algorithm>
#include <cmath>

#include "analysis/distance_report.h"
#include "tools/run/report_numbers.h"
#include "tools/svg/palette_colours.h"
#include "tools/svg/svg_writer.h"

namespace tools {

namespace {

constexpr std::size_t label_characters_max = 32;

double clamp(double v, double low, double high) { return std::min(std::max(v, low), high); }

std::string list_of(const std::vector<std::int32_t>& numbers) {
  std::string text;
  for (std::size_t k = 0; k < numbers.size(); ++k) {
    if (k != 0) text += k + 1 == numbers.size() ? " and " : ", ";
    text += std::to_string(numbers[k]);
  }
  return text;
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
  const std::int32_t n = std::max<std::int32_t>(picture.n, 0);
  const auto size = static_cast<std::size_t>(n);
  const auto value = [&](std::int32_t i, std::int32_t l) {
    return picture.normalized[static_cast<std::size_t>(i - 1) + size * static_cast<std::size_t>(l - 1)];
  };
  double largest = 0.0;
  for (const float v : picture.normalized) {
    if (std::isfinite(v)) largest = std::max(largest, static_cast<double>(v));
  }
  const double scale_top = largest > 0.0 ? largest : 1.0;

  // Sizes: the cells shrink as their number grows, the text with them.
  std::size_t value_characters = 3;  // "NaN"
  for (const float v : picture.normalized) {
    if (!std::isnan(v)) value_characters = std::max(value_characters, report_number(v).size());
  }
  // Cells shrink as their number grows, but never so far that the value
  // written in them is smaller than 6 units.
  const double value_width = 0.6 * static_cast<double>(value_characters) / 0.9;
  const double cell =
      clamp(560.0 / std::max(1.0, static_cast<double>(n)), std::max(26.0, 6.0 * value_width), 72.0);
  const double value_font = std::min(13.0, cell / value_width);
  const double label_font = std::min(13.0, cell * 0.45);
  const double title_font = 15.0, small_font = 11.0;
  std::vector<std::string> labels(size);
  double label_w = 0.0;
  for (std::size_t i = 0; i < size; ++i) {
    const std::string& given = i < picture.labels.size() ? picture.labels[i] : std::string();
    labels[i] = shortened(given.empty() ? "ordination " + std::to_string(i + 1) : given,
                          label_characters_max);
    label_w = std::max(label_w, text_width(labels[i], label_font));
  }
  const bool upright = label_w <= cell - 4.0;

  std::vector<std::string> caption = picture.caption;
  const bool has_tree = !arrangement.tree.merges.empty();
  caption.push_back(has_tree ? std::string("rows and columns in the leaf order of the ") +
                                   linkage_name(picture.linkage) +
                                   "-linkage dendrogram of the normalized distances"
                             : std::string("no dendrogram: fewer than two ordinations have finite distances"));
  if (!arrangement.kept_out.empty()) {
    caption.push_back(std::string(arrangement.kept_out.size() == 1 ? "ordination " : "ordinations ") +
                      list_of(arrangement.kept_out) +
                      (arrangement.kept_out.size() == 1 ? " has" : " have") +
                      " NaN distances (hatched): kept out of the dendrogram, drawn last");
  }

  const double margin = 16.0;
  const double tree_w = has_tree ? 150.0 : 0.0;
  // Room at the left for the height scale's labels under the root.
  const double heat_x = margin + (has_tree ? 28.0 + tree_w + 6.0 : 0.0);
  const double heat_y = margin + title_font + 14.0 + (upright ? label_font + 8.0 : label_w + 10.0);
  const double heat_w = cell * static_cast<double>(n);
  const double legend_x = heat_x + heat_w + 8.0 + label_w + 24.0;
  const double legend_h = std::min(std::max(heat_w, 120.0), 320.0);
  const double caption_y = std::max(heat_y + heat_w, heat_y + legend_h) + (has_tree ? 54.0 : 24.0);
  double text_right = legend_x + 110.0;
  for (const std::string& line : caption) {
    text_right = std::max(text_right, margin + text_width(line, small_font));
  }
  text_right = std::max(text_right, margin + text_width(picture.title, title_font));
  const double width = std::ceil(text_right + margin);
  const double height =
      std::ceil(caption_y + static_cast<double>(caption.size()) * (small_font + 5.0) + margin);

  SvgWriter svg(width, height);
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
  svg.text(margin, margin + title_font, title_font,
           "Normalized Euclidean distances between biplots: " + picture.title,
           {{"font-weight", "bold"}});

  // Where ordination i is drawn: its place in the order.
  std::vector<std::size_t> place(size, 0);
  for (std::size_t k = 0; k < arrangement.order.size(); ++k) {
    place[static_cast<std::size_t>(arrangement.order[k] - 1)] = k;
  }
  const auto centre = [&](std::int32_t i) {
    return heat_y + cell * (static_cast<double>(place[static_cast<std::size_t>(i - 1)]) + 0.5);
  };

  // The labels: the rows at the right, the columns above.
  svg.open("g", {{"font-size", svg_number(label_font, 1)}});
  for (std::size_t k = 0; k < arrangement.order.size(); ++k) {
    const std::int32_t i = arrangement.order[k];
    const std::string& label = labels[static_cast<std::size_t>(i - 1)];
    svg.text_element("text", {{"x", svg_number(heat_x + heat_w + 6.0)},
                              {"y", svg_number(centre(i) + label_font * 0.35)}},
                     label);
    const double x = heat_x + cell * (static_cast<double>(k) + 0.5);
    if (upright) {
      svg.text_element("text", {{"x", svg_number(x)},
                                {"y", svg_number(heat_y - 6.0)},
                                {"text-anchor", "middle"}},
                       label);
    } else {
      const double xx = x + label_font * 0.35, yy = heat_y - 6.0;
      svg.text_element("text", {{"x", svg_number(xx)},
                                {"y", svg_number(yy)},
                                {"transform", "rotate(-90 " + svg_number(xx) + " " + svg_number(yy) + ")"}},
                       label);
    }
  }
  svg.close();

  // The cells, each with its value as the report prints it.
  svg.open("g", {{"id", "cells"}});
  for (std::size_t r = 0; r < arrangement.order.size(); ++r) {
    for (std::size_t k = 0; k < arrangement.order.size(); ++k) {
      const std::int32_t i = arrangement.order[r], l = arrangement.order[k];
      const float v = value(i, l);
      const bool nan = std::isnan(v);
      const Rgb colour = viridis(static_cast<double>(v) / scale_top);
      const double x = heat_x + cell * static_cast<double>(k);
      const double y = heat_y + cell * static_cast<double>(r);
      const std::string text = table_number(v);
      svg.open("rect", {{"id", "cell-" + std::to_string(i) + "-" + std::to_string(l)},
                        {"x", svg_number(x)},
                        {"y", svg_number(y)},
                        {"width", svg_number(cell)},
                        {"height", svg_number(cell)},
                        {"fill", nan ? std::string("url(#nan)") : hex_colour(colour)}});
      svg.text_element("title", {},
                       labels[static_cast<std::size_t>(i - 1)] + " and " +
                           labels[static_cast<std::size_t>(l - 1)] + ": " + text);
      svg.close();
      svg.text(x + cell / 2.0, y + cell / 2.0 + value_font * 0.35, value_font, text,
               {{"text-anchor", "middle"},
                {"fill", nan || wants_dark_text(colour) ? "#000000" : "#ffffff"}});
    }
  }
  svg.close();
  svg.rect(heat_x, heat_y, heat_w, heat_w, "none", {{"stroke", "#606060"}, {"stroke-width", "0.5"}});

  // The dendrogram, leaves at the left edge of the rows, the root leftmost.
  if (has_tree) {
    const auto& merges = arrangement.tree.merges;
    const double top = std::max(merges.back().height, 0.0);
    const double per_unit = top > 0.0 ? (tree_w - 8.0) / top : 0.0;
    const double leaf_x = heat_x - 6.0;
    std::vector<double> node_x(merges.size()), node_y(merges.size());
    const auto x_of = [&](std::int32_t node) {
      return node < 0 ? leaf_x : node_x[static_cast<std::size_t>(node - 1)];
    };
    const auto y_of = [&](std::int32_t node) {
      return node < 0 ? centre(arrangement.clustered[static_cast<std::size_t>(-node - 1)])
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
    // Its height scale, under it.
    const double axis_y = heat_y + heat_w + 10.0;
    svg.line(leaf_x - top * per_unit, axis_y, leaf_x, axis_y, {{"stroke", "#606060"}});
    for (const double h : {0.0, top}) {
      const double x = leaf_x - h * per_unit;
      svg.line(x, axis_y, x, axis_y + 4.0, {{"stroke", "#606060"}});
      svg.text(x, axis_y + 6.0 + small_font, small_font, report_number(static_cast<float>(h)),
               {{"text-anchor", "middle"}});
    }
  }

  // The colour scale: 0 at the foot, the largest distance at the top.
  constexpr int steps = 64;
  svg.open("g", {{"id", "legend"}});
  for (int s = 0; s < steps; ++s) {
    const double t = 1.0 - (static_cast<double>(s) + 0.5) / steps;
    svg.rect(legend_x, heat_y + legend_h * s / steps, 16.0, legend_h / steps + 0.3,
             hex_colour(viridis(t)));
  }
  svg.rect(legend_x, heat_y, 16.0, legend_h, "none", {{"stroke", "#606060"}, {"stroke-width", "0.5"}});
  for (const double at : {0.0, 0.5, 1.0}) {
    const double y = heat_y + legend_h * (1.0 - at);
    svg.line(legend_x + 16.0, y, legend_x + 20.0, y, {{"stroke", "#606060"}});
    svg.text(legend_x + 22.0, y + small_font * 0.35, small_font,
             report_number(static_cast<float>(scale_top * at)));
  }
  svg.close();

  for (std::size_t k = 0; k < caption.size(); ++k) {
    svg.text(margin, caption_y + static_cast<double>(k) * (small_font + 5.0), small_font, caption[k]);
  }
  return svg.finish();
}

}  // namespace tools
