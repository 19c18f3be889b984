#include "tools/plot/distance_heatmap.h"

#include <algorithm>
#include <cmath>

#include "analysis/distance_report.h"
#include "tools/svg/heatmap_parts.h"
#include "tools/svg/nice_ticks.h"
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

// A share of replicates as a whole percentage, rounded down so that 100%
// means every replicate: "93%".
std::string support_label(double share) {
  return std::to_string(static_cast<int>(std::floor(clamped(share, 0.0, 1.0) * 100.0))) + "%";
}

// The widest the cells grow to have room for their numbers; beyond it the
// numbers are left out.
constexpr double heat_width_for_numbers = 960.0;
constexpr double support_font = 9.0;

// Where everything of the picture goes, and its sizes.
struct Layout {
  std::size_t size = 0;             // ordinations
  std::vector<std::string> labels;  // ordination i at i - 1, shortened
  std::vector<std::string> values;  // the text of cell (i, l) at i - 1 + n·(l - 1)
  bool numbers = false;             // the cells show their values
  double cell = 0.0;
  double label_font = 12.0, title_font = 15.0, small_font = 11.0;
  double label_w = 0.0;
  bool upright = true;  // the column labels stand upright
  bool has_tree = false, has_support = false;
  TickScale heights;  // the dendrogram's axis
  ColourKey key;
  std::vector<std::string> title, caption;
  double margin = 16.0;
  double tree_w = 0.0, per_unit = 0.0;
  double heat_x = 0.0, heat_y = 0.0, heat_w = 0.0;
  double key_x = 0.0, key_y = 0.0, key_bar = 0.0;
  double axis_y = 0.0, caption_y = 0.0;
  double width = 0.0, height = 0.0;
  std::vector<std::size_t> place;  // where ordination i is drawn: its place in the order

  // The middle of ordination i's row (and column).
  [[nodiscard]] double centre(std::int32_t i) const {
    return heat_y + cell * (static_cast<double>(place[static_cast<std::size_t>(i - 1)]) + 0.5);
  }
  [[nodiscard]] double line_step() const { return small_font + 5.0; }
};

// The caption: the picture's own lines, what the colour shows, the order of
// the rows and columns, the ordinations kept out of the tree, and the
// support at its nodes.
std::vector<std::string> caption_of(const DistancePicture& picture,
                                    const DistanceArrangement& arrangement, const Layout& layout) {
  std::vector<std::string> caption = picture.caption;
  caption.push_back(layout.numbers ? std::string("colour and number: the normalized distance")
                                   : "colour: the normalized distance (the cells are too small "
                                     "for their numbers: each cell's tooltip gives it)");
  caption.push_back(layout.has_tree ? std::string("rows and columns in the leaf order of the ") +
                                          linkage_name(picture.linkage) +
                                          "-linkage dendrogram of the normalized distances"
                                    : std::string("no dendrogram: fewer than two ordinations have "
                                                  "finite distances"));
  if (!arrangement.kept_out.empty()) {
    caption.push_back(std::string(arrangement.kept_out.size() == 1 ? "ordination " : "ordinations ") +
                      list_of(arrangement.kept_out) +
                      (arrangement.kept_out.size() == 1 ? " has" : " have") +
                      " NaN distances (hatched): kept out of the dendrogram, drawn last");
  }
  if (layout.has_support) {
    caption.push_back("at each node of the dendrogram: the share of bootstrap replicates that "
                      "hold its cluster");
  }
  return caption;
}

Layout lay_out(const DistancePicture& picture, const DistanceArrangement& arrangement) {
  Layout layout;
  const std::int32_t n = std::max<std::int32_t>(picture.n, 0);
  layout.size = static_cast<std::size_t>(n);

  // The colours from 0 to the round tick at or above the largest distance.
  const auto range = finite_range(std::span<const float>(picture.normalized));
  const TickScale scale = nice_ticks(0.0, range ? std::max(range->second, 0.0) : 0.0);
  const double low = scale.ticks.front().value, high = scale.ticks.back().value;
  layout.key.title = "normalized distance";
  layout.key.scale = scale;
  layout.key.colour = [low, high](double v) { return viridis((v - low) / (high - low)); };
  layout.key.font_size = layout.small_font;

  // The cells: as large as 560 units allow, 12 to 72 each, grown where
  // that gives their numbers room, without them where nothing does.
  layout.values.reserve(picture.normalized.size());
  std::string widest = "NaN";
  for (const float v : picture.normalized) {
    layout.values.push_back(plain_number(v, picture.digits));
    if (layout.values.back().size() > widest.size()) widest = layout.values.back();
  }
  const double count = std::max(1.0, static_cast<double>(n));
  layout.cell = clamped(560.0 / count, 12.0, 72.0);
  layout.numbers = cell_holds(layout.cell, layout.cell, widest);
  const double roomy = text_width(widest, cell_number_font) + 6.0;
  if (!layout.numbers && roomy * count <= heat_width_for_numbers) {
    layout.cell = std::max(roomy, cell_number_font + 3.0);
    layout.numbers = true;
  }
  layout.label_font = clamped(layout.cell * 0.8, 7.0, 12.0);
  layout.labels.resize(layout.size);
  for (std::size_t i = 0; i < layout.size; ++i) {
    const std::string& given = i < picture.labels.size() ? picture.labels[i] : std::string();
    layout.labels[i] = shortened(given.empty() ? "ordination " + std::to_string(i + 1) : given,
                                 label_characters_max);
    layout.label_w = std::max(layout.label_w, text_width(layout.labels[i], layout.label_font));
  }
  layout.upright = layout.label_w <= layout.cell - 4.0;
  const auto& merges = arrangement.tree.merges;
  layout.has_tree = !merges.empty();
  layout.has_support = layout.has_tree && picture.support.size() == merges.size();

  // From the left: the dendrogram with its axis, the cells, the row labels,
  // the key.
  const double margin = layout.margin, small = layout.small_font;
  double left = 0.0;
  if (layout.has_tree) {
    double top = 0.0;
    for (const auto& merge : merges) top = std::max(top, merge.height);
    layout.heights = nice_ticks(0.0, top);
    layout.tree_w = 170.0;
    layout.per_unit = (layout.tree_w - 8.0) / layout.heights.ticks.back().value;
    // Room for the label of the axis's last tick, centred on the tree's
    // left end, and for a support label at the root.
    left = text_width(layout.heights.ticks.back().label, small) / 2.0;
    if (layout.has_support) left = std::max(left, text_width("100%", support_font) + 2.0);
    left += layout.tree_w + 6.0;
  }
  layout.heat_x = margin + left;
  layout.heat_w = layout.cell * count;
  layout.key_x = layout.heat_x + layout.heat_w + 6.0 + layout.label_w + 12.0;
  const double right = layout.key_x + key_width(layout.key);
  layout.width = std::ceil(right + margin);

  // From the top: the title, the column labels, the cells; beneath, the
  // axis of the dendrogram and the caption, in lines as wide as the rest.
  const double text_w = std::max(right - margin, caption_width_min);
  layout.width = std::max(layout.width, std::ceil(margin + text_w + margin));
  const std::string title = "Normalized Euclidean distances between biplots" +
                            (picture.title.empty() ? std::string() : ": " + picture.title);
  layout.title = wrapped(title, layout.title_font, text_w);
  layout.heat_y = margin + static_cast<double>(layout.title.size()) * (layout.title_font + 6.0) +
                  8.0 + (layout.upright ? layout.label_font + 8.0 : layout.label_w + 10.0);
  layout.key_y = layout.heat_y - key_title_height(layout.key);
  layout.key_bar = clamped(layout.heat_w, 120.0, 320.0);
  layout.axis_y = layout.heat_y + layout.heat_w + 8.0;
  double bottom = std::max(layout.heat_y + layout.heat_w, layout.heat_y + layout.key_bar);
  if (layout.has_tree) bottom = std::max(bottom, layout.axis_y + 4.0 + 2.0 * small + 14.0);
  for (const std::string& line : caption_of(picture, arrangement, layout)) {
    for (std::string& part : wrapped(line, small, text_w)) layout.caption.push_back(std::move(part));
  }
  layout.caption_y = bottom + 16.0 + small;
  layout.height = std::ceil(layout.caption_y +
                            static_cast<double>(layout.caption.size() - 1) * layout.line_step() +
                            small * 0.35 + margin);

  layout.place.assign(layout.size, 0);
  for (std::size_t k = 0; k < arrangement.order.size(); ++k) {
    layout.place[static_cast<std::size_t>(arrangement.order[k] - 1)] = k;
  }
  return layout;
}

// The document's title, the hatching of NaN cells, and the heading.
void draw_title(SvgWriter& svg, const Layout& layout, const DistancePicture& picture) {
  svg.text_element("title", {},
                   "Normalized Euclidean distances between biplots" +
                       (picture.title.empty() ? std::string() : ": " + picture.title));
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
  for (std::size_t k = 0; k < layout.title.size(); ++k) {
    svg.text(layout.margin,
             layout.margin + layout.title_font + static_cast<double>(k) * (layout.title_font + 6.0),
             layout.title_font, layout.title[k], {{"font-weight", "bold"}});
  }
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

// The cells, each with its value in its tooltip and, where there is room,
// written in it; and their frame.
void draw_cells(SvgWriter& svg, const Layout& layout, const DistancePicture& picture,
                const DistanceArrangement& arrangement) {
  const double cell = layout.cell;
  svg.open("g", {{"id", "cells"}, {"shape-rendering", "crispEdges"}});
  for (std::size_t r = 0; r < arrangement.order.size(); ++r) {
    for (std::size_t k = 0; k < arrangement.order.size(); ++k) {
      const std::int32_t i = arrangement.order[r], l = arrangement.order[k];
      const std::size_t at =
          static_cast<std::size_t>(i - 1) + layout.size * static_cast<std::size_t>(l - 1);
      const float v = picture.normalized[at];
      const bool nan = std::isnan(v);
      const Rgb colour = layout.key.colour(static_cast<double>(v));
      const double x = layout.heat_x + cell * static_cast<double>(k);
      const double y = layout.heat_y + cell * static_cast<double>(r);
      const std::string& text = layout.values[at];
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
      if (layout.numbers) cell_number(svg, x, y, cell, cell, text, nan ? Rgb{255, 255, 255} : colour);
    }
  }
  svg.close();
  frame(svg, layout.heat_x, layout.heat_y, layout.heat_w, layout.heat_w);
}

// The dendrogram, leaves at the left edge of the rows, the root leftmost,
// the support of each cluster at its node, and the axis of its heights
// under it.
void draw_dendrogram(SvgWriter& svg, const Layout& layout, const DistancePicture& picture,
                     const DistanceArrangement& arrangement) {
  const auto& merges = arrangement.tree.merges;
  const double leaf_x = layout.heat_x - 6.0;
  const auto at_height = [&](double h) { return leaf_x - std::max(h, 0.0) * layout.per_unit; };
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
    const double x = at_height(merges[m].height);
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
  if (layout.has_support) {
    // Each on a white halo, so that it reads where it crosses a branch.
    svg.open("g", {{"id", "support"}, {"font-size", svg_number(support_font)},
                   {"text-anchor", "end"}, {"fill", "#303030"}, {"stroke", "#ffffff"},
                   {"stroke-width", "2.5"}, {"paint-order", "stroke"}});
    for (std::size_t m = 0; m < merges.size(); ++m) {
      if (std::isnan(picture.support[m])) continue;
      svg.text_element("text", {{"x", svg_number(node_x[m] - 2.0)}, {"y", svg_number(node_y[m] - 3.0)}},
                       support_label(picture.support[m]));
    }
    svg.close();
  }
  const double small = layout.small_font;
  const double axis_y = layout.axis_y;
  const std::vector<Tick>& ticks = layout.heights.ticks;
  svg.open("g", {{"id", "height-axis"}});
  svg.line(at_height(ticks.back().value), axis_y, leaf_x, axis_y, {{"stroke", "#606060"}});
  // Every tick labelled where the labels have room, else every other one
  // from 0.
  double widest = 0.0;
  for (const Tick& tick : ticks) widest = std::max(widest, text_width(tick.label, small));
  const double spacing = ticks.size() > 1 ? at_height(ticks[0].value) - at_height(ticks[1].value) : widest;
  const std::size_t every = spacing >= widest + 4.0 ? 1 : 2;
  for (std::size_t k = 0; k < ticks.size(); ++k) {
    const double x = at_height(ticks[k].value);
    svg.line(x, axis_y, x, axis_y + 4.0, {{"stroke", "#606060"}});
    if (k % every == 0) {
      svg.text(x, axis_y + 6.0 + small, small, ticks[k].label, {{"text-anchor", "middle"}});
    }
  }
  svg.text((at_height(ticks.back().value) + leaf_x) / 2.0, axis_y + 12.0 + 2.0 * small, small,
           std::string(linkage_name(picture.linkage)) + "-linkage height",
           {{"text-anchor", "middle"}});
  svg.close();
}

void draw_caption(SvgWriter& svg, const Layout& layout) {
  for (std::size_t k = 0; k < layout.caption.size(); ++k) {
    svg.text(layout.margin, layout.caption_y + static_cast<double>(k) * layout.line_step(),
             layout.small_font, layout.caption[k]);
  }
}

}  // namespace

DistancePicture distance_picture(const LoadedRun& run, Linkage linkage, int digits) {
  DistancePicture picture;
  picture.n = run.arrays.distances.ordinations;
  picture.normalized = normalized_distances(run);
  for (std::int32_t i = 1; i <= picture.n; ++i) picture.labels.push_back(run.names.ordination(i));
  picture.linkage = linkage;
  picture.digits = digits;
  picture.title = data_file_own_name(run);
  picture.caption.push_back(run_summary(run, picture.title));
  picture.caption.push_back(
      "normalized distance: the distance divided by the normalizing constant " +
      plain_number(analysis::normalizing_constant(run.counts.pair_count), digits) +
      ", 2 times the root of the number of pairs");
  return picture;
}

std::string distance_heatmap_svg(const DistancePicture& picture) {
  return distance_heatmap_svg(picture,
                              arrange_distances(picture.normalized, picture.n, picture.linkage));
}

std::string distance_heatmap_svg(const DistancePicture& picture,
                                 const DistanceArrangement& arrangement) {
  const Layout layout = lay_out(picture, arrangement);
  SvgWriter svg(layout.width, layout.height, picture.id_prefix);
  draw_title(svg, layout, picture);
  draw_labels(svg, layout, arrangement);
  draw_cells(svg, layout, picture, arrangement);
  if (layout.has_tree) draw_dendrogram(svg, layout, picture, arrangement);
  draw_key(svg, layout.key, layout.key_x, layout.key_y, layout.key_bar);
  draw_caption(svg, layout);
  return svg.finish();
}

}  // namespace tools
