/*
 * Turns a matrix of distances into a drawing order in three passes: drop ordinations until no NaN
 * is left between those remaining, cluster the rest, then append the dropped ones. The tree
 * numbers its leaves within the submatrix, so its order is mapped back through `clustered`.
 */
#include "tools/plot/distance_arrangement.h"

#include <algorithm>
#include <cmath>

namespace tools {

DistanceArrangement arrange_distances(const std::vector<float>& normalized, std::int32_t n,
                                      Linkage linkage) {
  DistanceArrangement result;
  const auto size = static_cast<std::size_t>(std::max<std::int32_t>(n, 0));
  const auto value = [&](std::size_t i, std::size_t l) { return normalized[i + size * l]; };
  std::vector<bool> in(size, true);
  for (;;) {
    // `worst` staying at `size` means no NaN was found, which ends the loop; otherwise each pass
    // removes one ordination, so it terminates.
    std::size_t worst = size, worst_count = 0;
    for (std::size_t i = 0; i < size; ++i) {
      if (!in[i]) continue;
      std::size_t count = 0;
      for (std::size_t l = 0; l < size; ++l) {
        // Counts are retaken among those still in, so one bad ordination does not drag out the
        // others.
        if (l != i && in[l] && std::isnan(value(i, l))) ++count;
      }
      if (count > worst_count) {
        worst = i;
        worst_count = count;
      }
    }
    if (worst == size) break;
    in[worst] = false;
  }
  // One ordination left of several has nothing but NaN distances too.
  const auto left = static_cast<std::size_t>(std::count(in.begin(), in.end(), true));
  // With n = 2 and a NaN between them, 1 leaves on the tie, then 2 here. A lone ordination with n
  // = 1 stays clustered.
  if (left == 1 && size > 1) in.assign(size, false);
  for (std::size_t i = 0; i < size; ++i) {
    (in[i] ? result.clustered : result.kept_out).push_back(static_cast<std::int32_t>(i + 1));
  }
  const auto k = static_cast<std::int32_t>(result.clustered.size());
  if (k >= 2) {
    std::vector<double> sub(static_cast<std::size_t>(k) * static_cast<std::size_t>(k), 0.0);
    for (std::int32_t x = 0; x < k; ++x) {
      for (std::int32_t y = 0; y < k; ++y) {
        // The diagonal is copied unchecked, but cluster() reads only x < y.
        sub[static_cast<std::size_t>(x) + static_cast<std::size_t>(k) * static_cast<std::size_t>(y)] =
            value(static_cast<std::size_t>(result.clustered[static_cast<std::size_t>(x)] - 1),
                  static_cast<std::size_t>(result.clustered[static_cast<std::size_t>(y)] - 1));
      }
    }
    result.tree = cluster(sub, k, linkage);
    for (const std::int32_t leaf : result.tree.order) {
      // With `clustered` {1, 3, 4}, leaf 2 is ordination 3.
      result.order.push_back(result.clustered[static_cast<std::size_t>(leaf - 1)]);
    }
  } else {
    result.order = result.clustered;
  }
  result.order.insert(result.order.end(), result.kept_out.begin(), result.kept_out.end());
  return result;
}

}  // namespace tools
