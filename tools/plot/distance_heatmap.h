#pragma once
// The picture of plot: the normalized distance matrix of a run as a heatmap
// in viridis, each cell's value written in it where the cells have room for
// it, rows and columns in the leaf order of a dendrogram drawn beside it
// with its height axis, and a titled colour key with round ticks.

#include <cstdint>
#include <string>
#include <vector>

#include "tools/plot/dendrogram_linkage.h"
#include "tools/plot/distance_arrangement.h"
#include "tools/run/loaded_run.h"
#include "tools/text/plain_numbers.h"

namespace tools {

// The most ordinations a picture holds unless it is asked for more (plot
// --max): 400 make 160,000 cells, an SVG of some 40 MB.
inline constexpr std::int64_t plot_ordinations_max = 400;

struct DistancePicture {
  std::int32_t n = 0;
  std::vector<float> normalized;     // as for arrange_distances
  std::vector<std::string> labels;   // ordination i at i - 1
  Linkage linkage = Linkage::average;
  std::string title;                 // the data file's own name
  std::vector<std::string> caption;  // the run's counts, option and constant
  int digits = default_digits;       // significant digits of the cells' numbers
  // The share of bootstrap replicates, from 0 to 1, that hold the cluster of
  // each merge of the dendrogram drawn (arrange_distances(normalized, n,
  // linkage).tree), in merge order, drawn as a percentage at its node.
  // Empty: none drawn; of another length than the merges: none drawn.
  std::vector<double> support;
  // Put before every id of the document (SvgWriter), where a page holds it
  // beside other pictures.
  std::string id_prefix;
};

// The picture of `run`: its normalized distances, its ordinations by name,
// the data file as the title and the run's counts and constant beneath,
// numbers with `digits` significant digits.
[[nodiscard]] DistancePicture distance_picture(const LoadedRun& run, Linkage linkage,
                                               int digits = default_digits);

// The whole SVG document. Cell (i, l) is the rect with id "cell-i-l" (after
// the picture's id_prefix).
[[nodiscard]] std::string distance_heatmap_svg(const DistancePicture& picture);
// The same, given the picture's arrangement: arrange_distances of its
// normalized distances, its n and its linkage.
[[nodiscard]] std::string distance_heatmap_svg(const DistancePicture& picture,
                                               const DistanceArrangement& arrangement);

}  // namespace tools
