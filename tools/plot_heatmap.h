#pragma once
// The picture of plot: the normalized distance matrix of a run as a heatmap
// in viridis, each cell's value written in it, rows and columns in the leaf
// order of a dendrogram drawn beside it.

#include <cstdint>
#include <string>
#include <vector>

#include "tools/dendrogram_linkage.h"

namespace tools {

// Where each ordination goes. Ordinations with NaN distances are kept out of
// the tree: while a NaN remains among the distances of the others, the
// ordination with the most NaN distances to the others (the lower number
// on a tie) leaves; where a single one would be left, it leaves too, as all
// its distances are NaN.
struct DistanceArrangement {
  std::vector<std::int32_t> kept_out;   // ordinations from 1, in number order
  std::vector<std::int32_t> clustered;  // leaf k of the tree is ordination clustered[k - 1]
  Dendrogram tree;                      // empty with fewer than two ordinations clustered
  std::vector<std::int32_t> order;      // every ordination: the tree's leaves, then those kept out
};

// `normalized` holds n × n values, (i, l) at i - 1 + n·(l - 1).
[[nodiscard]] DistanceArrangement arrange_distances(const std::vector<float>& normalized,
                                                    std::int32_t n, Linkage linkage);

struct DistancePicture {
  std::int32_t n = 0;
  std::vector<float> normalized;     // as for arrange_distances
  std::vector<std::string> labels;   // ordination i at i - 1
  Linkage linkage = Linkage::average;
  std::string title;                 // the data file
  std::vector<std::string> caption;  // the run's counts, option and constant
};

// The whole SVG document. Cell (i, l) is the rect with id "cell-i-l".
[[nodiscard]] std::string distance_heatmap_svg(const DistancePicture& picture);
// The same, given the picture's arrangement: arrange_distances of its
// normalized distances, its n and its linkage.
[[nodiscard]] std::string distance_heatmap_svg(const DistancePicture& picture,
                                               const DistanceArrangement& arrangement);

}  // namespace tools
