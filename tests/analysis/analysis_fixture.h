#pragma once
// Arrays of a run held in vectors, filled from points listed per ordination.

#include <cstdint>
#include <cstring>
#include <vector>

#include "analysis/ordination_data.h"
#include "analysis/run_parameters.h"

namespace testsupport {

// points[i][j] = the coordinates of point j + 1 of ordination i + 1.
using Biplots = std::vector<std::vector<std::vector<float>>>;

struct RunArrays {
  analysis::RunParameters parameters;
  analysis::DerivedCounts counts;
  std::vector<float> coordinates, pair_weights, squared_lengths, distances;
  analysis::Arrays arrays;

  RunArrays(const analysis::RunParameters& p, const Biplots& points) : parameters(p) {
    counts = analysis::derive_counts(p);
    const auto sizes = analysis::array_sizes(p, counts);
    coordinates.assign(static_cast<std::size_t>(sizes.coordinates), 0.0f);
    pair_weights.assign(static_cast<std::size_t>(sizes.pair_weights), 0.0f);
    squared_lengths.assign(static_cast<std::size_t>(sizes.squared_lengths), 0.0f);
    distances.assign(static_cast<std::size_t>(sizes.distances), 0.0f);
    using analysis::extent;
    arrays.coordinates = {coordinates.data(), extent(p.ordination_count),
                          extent(counts.point_count), extent(p.dimension_count)};
    arrays.pair_weights = {pair_weights.data(), extent(p.ordination_count),
                           extent(counts.pair_count)};
    arrays.squared_lengths = {squared_lengths.data(), extent(counts.point_count)};
    arrays.distances = {distances.data(), extent(p.ordination_count)};
    for (std::size_t i = 0; i < points.size(); ++i) {
      for (std::size_t j = 0; j < points[i].size(); ++j) {
        for (std::size_t k = 0; k < points[i][j].size(); ++k) {
          arrays.coordinates(static_cast<std::int32_t>(i + 1), static_cast<std::int32_t>(j + 1),
                             static_cast<std::int32_t>(k + 1)) = points[i][j][k];
        }
      }
    }
  }
  RunArrays(const RunArrays&) = delete;
  RunArrays& operator=(const RunArrays&) = delete;

  // The weights of ordination i, pairs 1 to pair_count.
  std::vector<float> weights(std::int32_t i) const {
    std::vector<float> row;
    for (std::int32_t p = 1; p <= counts.pair_count; ++p) row.push_back(arrays.pair_weights(i, p));
    return row;
  }
};

inline std::uint32_t bits_of(float value) {
  std::uint32_t bits;
  std::memcpy(&bits, &value, sizeof bits);
  return bits;
}

// The worked example: 2 dimensions, 2 ordinations, 2 objects, 2 variables.
inline const Biplots& example_biplots() {
  static const Biplots points = {
      {{1, 0}, {0, 2}, {3, 4}, {1, 1}},
      {{1, 1}, {2, 0}, {0, 1}, {-1, 2}},
  };
  return points;
}

inline analysis::RunParameters example_parameters(std::int32_t option) {
  return {2, 2, 2, 2, option};
}

}  // namespace testsupport
