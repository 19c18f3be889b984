// Where each ordination of plot goes: the leaves of the tree, and the
// ordinations with NaN distances kept out of it and drawn last.
#include "tools/plot/distance_arrangement.h"

#include <gtest/gtest.h>

#include <cmath>
#include <vector>

#include "support/symmetric_matrix.h"

namespace {

using tools::arrange_distances;
using tools::Linkage;

TEST(DistanceArrangement, NaNOrdinationsAreKeptOutAndDrawnLast) {
  struct Case {
    std::int32_t n;
    std::vector<float> upper;
    std::vector<std::int32_t> kept_out;
    std::vector<std::int32_t> order;
  };
  const float nan = NAN;
  const Case cases[] = {
      // No NaN: 1 and 3 are close, 2 apart.
      {3, {0.9f, 0.1f, 0.8f}, {}, {2, 1, 3}},
      // Ordination 2's weights are NaN: its row and column.
      {4, {nan, 0.1f, 0.5f, nan, nan, 0.4f}, {2}, {4, 1, 3, 2}},
      // Two NaN ordinations, 1 and 4.
      {4, {nan, nan, nan, 0.2f, nan, nan}, {1, 4}, {2, 3, 1, 4}},
      // Nothing but NaN: no tree, all kept out, in number order.
      {3, {nan, nan, nan}, {1, 2, 3}, {1, 2, 3}},
      // A single ordination: no tree, nothing kept out.
      {1, {}, {}, {1}},
  };
  for (const Case& c : cases) {
    const auto a = arrange_distances(testsupport::symmetric_matrix(c.n, c.upper), c.n, Linkage::average);
    EXPECT_EQ(a.kept_out, c.kept_out) << c.n;
    EXPECT_EQ(a.order, c.order) << c.n;
    EXPECT_EQ(a.tree.merges.size(), a.clustered.size() < 2 ? 0u : a.clustered.size() - 1);
  }
}

}  // namespace
