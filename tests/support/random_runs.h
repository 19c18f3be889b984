#pragma once
// Runs of random points for the tests of permute's cores: their pair weights
// and the report's raw distances computed by the program's own code.

#include <gtest/gtest.h>

#include <cstdint>
#include <vector>

#include "analysis/analysis_fixture.h"
#include "analysis/distance_report.h"
#include "analysis/pair_weights.h"
#include "tools/permute/null_distances.h"
#include "tools/random/random_stream.h"

namespace testsupport {

// Biplots of `ordinations` x (objects + variables) points in 3 dimensions,
// coordinates in [-1, 1) from a seed.
inline Biplots random_biplots(int ordinations, int objects, int variables, std::uint64_t seed) {
  tools::SplitMix64 random(seed);
  Biplots points(static_cast<std::size_t>(ordinations));
  for (auto& ordination : points) {
    ordination.resize(static_cast<std::size_t>(objects + variables));
    for (auto& point : ordination) {
      for (int k = 0; k < 3; ++k) {
        point.push_back(static_cast<float>(static_cast<double>(random.next() >> 11) * 0x1p-52 - 1.0));
      }
    }
  }
  return points;
}

inline analysis::RunParameters parameters_of(const Biplots& points, int objects, int option = 0) {
  const auto n = static_cast<std::int32_t>(points.size());
  const auto o = static_cast<std::int32_t>(objects);
  const auto v = static_cast<std::int32_t>(points[0].size()) - o;
  return {3, n, o, v, option};
}

// The weights and the report's raw distances of a run.
struct Computed {
  RunArrays run;
  Computed(const analysis::RunParameters& p, const Biplots& points) : run(p, points) {
    EXPECT_TRUE(analysis::compute_pair_weights(run.parameters, run.counts, run.arrays));
    EXPECT_TRUE(analysis::compute_distances(run.arrays.pair_weights, run.arrays.distances, run.counts.pair_count));
  }
  tools::WeightRows rows() const {
    return tools::WeightRows(run.arrays.pair_weights, run.parameters.object_count,
                             run.parameters.variable_count);
  }
  float distance(std::int32_t i, std::int32_t l) const { return run.arrays.distances(i, l); }
};

}  // namespace testsupport
