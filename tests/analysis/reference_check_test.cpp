// compute_pair_weights and the distance rows, bit for bit against the
// formulas computed in the test on a generated data set.

#include <gtest/gtest.h>

#include <algorithm>
#include <bit>
#include <cmath>

#include "analysis/analysis_fixture.h"
#include "analysis/distance_report.h"
#include "analysis/pair_weights.h"
#include "support/reference_analysis.h"
#include "textio/free_format_input.h"

namespace {

using namespace testsupport;

// Shapes whose ordinations fill the vector lanes in different ways: fewer
// than a lane group, exactly whole groups, and groups with a remainder.
struct Shape {
  std::int32_t dimensions, ordinations, objects, variables, option;
};

TEST(ReferenceCheck, WeightsAndDistancesBitForBit) {
  const Shape shapes[] = {{4, 5, 40, 30, 0}, {4, 5, 40, 30, 1}, {4, 5, 40, 30, 2},
                          {5, 20, 12, 9, 0},  {3, 8, 10, 7, 1},  {2, 23, 9, 11, 2},
                          {1, 1, 6, 5, 0},    {6, 17, 5, 8, 1}};
  for (const Shape& shape : shapes) {
    const std::int32_t option = shape.option;
    SCOPED_TRACE(testing::Message() << shape.dimensions << " x " << shape.ordinations << " x "
                                    << shape.objects << " x " << shape.variables << ", option "
                                    << option);
    const GeneratedRun g =
        generate_run(shape.dimensions, shape.ordinations, shape.objects, shape.variables, option,
                     77u + static_cast<std::uint32_t>(shape.ordinations * 3 + option));
    const auto points =
        read_coordinates(g, [](const std::string& text) { return *textio::parse_real32(text); });
    const ReferenceResult expected = reference_analysis(points, g.objects, option);
    // All ordinations in one group, and small groups.
    const std::size_t three_ordinations =
        3 * analysis::pair_weight_scratch_per_ordination(
                {g.dimensions, g.ordinations, g.objects, g.variables, option},
                analysis::derive_counts({g.dimensions, g.ordinations, g.objects, g.variables, option}));
    for (const std::size_t scratch_limit :
         {analysis::pair_weight_scratch_limit, std::size_t{1}, three_ordinations}) {
      SCOPED_TRACE(scratch_limit);
      RunArrays run({g.dimensions, g.ordinations, g.objects, g.variables, option}, points);
      ASSERT_TRUE(analysis::compute_pair_weights(run.parameters, run.counts, run.arrays, scratch_limit));
      for (std::int32_t i = 1; i <= g.ordinations; ++i) {
        const std::vector<float> weights = run.weights(i);
        const auto& reference = expected.weights[static_cast<std::size_t>(i - 1)];
        ASSERT_EQ(weights.size(), reference.size());
        for (std::size_t p = 0; p < weights.size(); ++p) {
          ASSERT_EQ(bits_of(weights[p]), bits_of(reference[p])) << "ordination " << i << " pair " << p + 1;
        }
      }
      // The distances from the finished weights: all blocks of sums at once,
      // one block at a time, and a few blocks at a time.
      const auto& d = run.arrays.distances;
      for (const std::size_t distance_limit :
           {analysis::distance_scratch_limit, std::size_t{1},
            3 * analysis::distance_lanes * sizeof(float)}) {
        SCOPED_TRACE(distance_limit);
        std::fill(run.distances.begin(), run.distances.end(), -1.0f);
        ASSERT_TRUE(analysis::compute_distances(run.arrays.pair_weights, d, run.counts.pair_count, distance_limit));
        for (std::int32_t i = 1; i <= g.ordinations; ++i) {
          for (std::int32_t l = 1; l <= g.ordinations; ++l) {
            EXPECT_EQ(bits_of(d(i, l)), bits_of(expected.distances[static_cast<std::size_t>(i - 1)]
                                                                   [static_cast<std::size_t>(l - 1)]));
          }
        }
      }
    }
  }
}

}  // namespace

namespace {

// The same value: the same bits, or both NaNs with the same sign. Which NaN
// comes out of an operation on two NaNs depends on the order the processor
// takes its operands in; every NaN of a run has its sign bit set, and that is
// all that is ever written of it.
testing::AssertionResult same_value(float actual, float expected) {
  if (bits_of(actual) == bits_of(expected)) return testing::AssertionSuccess();
  if (std::isnan(actual) && std::isnan(expected) && std::signbit(actual) == std::signbit(expected)) {
    return testing::AssertionSuccess();
  }
  return testing::AssertionFailure() << std::hex << bits_of(actual) << " vs " << bits_of(expected);
}

// NaNs, infinities and zero points in some lanes of a full lane group: each
// ordination's weights and distances stay those of the formulas.
TEST(ReferenceCheck, SpecialValuesInSomeLanes) {
  const std::int32_t ordinations = 20, objects = 3, variables = 2, dimensions = 2;
  Biplots points(ordinations, std::vector<std::vector<float>>(objects + variables));
  for (std::int32_t i = 0; i < ordinations; ++i) {
    for (std::int32_t j = 0; j < objects + variables; ++j) {
      points[i][j] = {0.25f * static_cast<float>((i + 2 * j) % 7) - 0.5f,
                      0.5f * static_cast<float>((3 * i + j) % 5) - 1.0f};
    }
  }
  points[3][0] = {0.0f, 0.0f};                               // a zero object point
  points[7][4] = {std::bit_cast<float>(0xFFFFFFFFu), 1.0f};  // a NaN, last variable
  points[8][1] = {std::bit_cast<float>(0xFFFFFFFFu), 1.0f};  // a NaN, not the last object
  points[12][2] = {3e30f, 1.0f};                             // a square past the range
  points[15][3] = {0.0f, 0.0f};                              // a zero variable point
  for (const std::int32_t option : {0, 1, 2}) {
    SCOPED_TRACE(option);
    const ReferenceResult expected = reference_analysis(points, objects, option);
    RunArrays run({dimensions, ordinations, objects, variables, option}, points);
    ASSERT_TRUE(analysis::compute_pair_weights(run.parameters, run.counts, run.arrays));
    ASSERT_TRUE(analysis::compute_distances(run.arrays.pair_weights, run.arrays.distances, run.counts.pair_count));
    for (std::int32_t i = 1; i <= ordinations; ++i) {
      const auto& reference = expected.weights[static_cast<std::size_t>(i - 1)];
      const std::vector<float> weights = run.weights(i);
      for (std::size_t p = 0; p < weights.size(); ++p) {
        EXPECT_TRUE(same_value(weights[p], reference[p])) << "ordination " << i << " pair " << p + 1;
      }
      for (std::int32_t l = 1; l <= ordinations; ++l) {
        const float want = expected.distances[static_cast<std::size_t>(i - 1)][static_cast<std::size_t>(l - 1)];
        EXPECT_TRUE(same_value(run.arrays.distances(i, l), want)) << i << ", " << l;
      }
    }
  }
}

}  // namespace
