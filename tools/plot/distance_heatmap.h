#pragma once
// The picture of plot: the normalized distance matrix of a run as a heatmap
// in viridis, each cell's value written in it, rows and columns in the leaf
// order of a dendrogram drawn beside it.

#include <cstdint>
#include <string>
#include <vector>

#include "tools/plot/dendrogram_linkage.h"
#include "tools/plot/distance_arrangement.h"
#include "tools/run/loaded_run.h"

namespace tools {

struct DistancePicture {
  std::int32_t n = 0;
  std::vector<float> normalized;     // as for arrange_distances
  std::vector<std::string> labels;   // ordination i at i - 1
  Linkage linkage = Linkage::average;
  std::string title;                 // the data file
  std::vector<std::string> caption;  // the run's counts, option and constant
  // The bootstrap support of every merge of the dendrogram, in merge order
  // (from biplot-tools bootstrap), drawn at its node; empty: none.
  std::vector<double> support;
};

// The picture of `run`: its normalized distances, its ordinations by name,
// the data file as the title and the run's counts and constant beneath.
[[nodiscard]] DistancePicture distance_picture(const LoadedRun& run, Linkage linkage);

// The whole SVG document. Cell (i, l) is the rect with id "cell-i-l".
[[nodiscard]] std::string distance_heatmap_svg(const DistancePicture& picture);
// The same, given the picture's arrangement: arrange_distances of its
// normalized distances, its n and its linkage.
[[nodiscard]] std::string distance_heatmap_svg(const DistancePicture& picture,
                                               const DistanceArrangement& arrangement);

}  // namespace tools
