#pragma once
// The order of plot's rows and columns: the leaves of a dendrogram of the
// normalized distances, and the ordinations it cannot take after them.

#include <cstdint>
#include <vector>

#include "tools/plot/dendrogram_linkage.h"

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

}  // namespace tools
