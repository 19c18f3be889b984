// Pair weights: weighted cosines with the exact rounding steps.

#include "analysis/pair_weights.h"

#include <gtest/gtest.h>

#include <bit>
#include <cmath>
#include <limits>
#include <vector>

#include "analysis/analysis_fixture.h"

namespace {

using testsupport::bits_of;
using testsupport::Biplots;
using testsupport::example_biplots;
using testsupport::example_parameters;
using testsupport::RunArrays;

// The data file's NaN: all 32 bits set.
const float nan_value = std::bit_cast<float>(0xFFFFFFFFu);
constexpr float infinity = std::numeric_limits<float>::infinity();

// Weights compared bit for bit: each figure is the shortest decimal of its float.
void expect_weights(const std::vector<float>& actual, const std::vector<float>& expected) {
  ASSERT_EQ(actual.size(), expected.size());
  for (std::size_t p = 0; p < expected.size(); ++p) {
    SCOPED_TRACE(p + 1);
    EXPECT_EQ(bits_of(actual[p]), bits_of(expected[p])) << actual[p] << " vs " << expected[p];
  }
}

TEST(PairWeights, WorkedExampleUnderEachOption) {
  const struct {
    std::int32_t option;
    std::vector<float> first, second;
    float object_max_1, variable_max_1, object_max_2, variable_max_2;
  } cases[] = {
      {0, {0.375f, 0.11667262f, 0.8f, 0.38183767f}, {0.24748737f, 0.23717082f, 0.0f, -0.4472136f},
       4, 25, 4, 5},
      {1, {0.45000002f, 0.2767767f, 0.8f, 0.45355338f}, {0.40811387f, 0.26991728f, 0.0f, -0.4472136f},
       2, 5, 2, 2.236068f},
      {2, {0.135f, 0.10838835f, 0.28f, 0.19677669f}, {0.19571067f, 0.12661238f, 0.0f, -0.21180339f},
       4, 25, 4, 5},
      {-1, {0.135f, 0.10838835f, 0.28f, 0.19677669f}, {0.19571067f, 0.12661238f, 0.0f, -0.21180339f},
       4, 25, 4, 5},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.option);
    RunArrays run(example_parameters(c.option), example_biplots());
    ASSERT_TRUE(analysis::compute_pair_weights(run.parameters, run.counts, run.arrays));
    expect_weights(run.weights(1), c.first);
    expect_weights(run.weights(2), c.second);

    const auto first = analysis::measure_points(1, run.arrays.coordinates,
                                                run.arrays.squared_lengths, run.parameters, run.counts);
    EXPECT_EQ(run.squared_lengths, (std::vector<float>{1, 4, 25, 2}));
    const auto second = analysis::measure_points(2, run.arrays.coordinates,
                                                 run.arrays.squared_lengths, run.parameters, run.counts);
    EXPECT_EQ(run.squared_lengths, (std::vector<float>{2, 4, 1, 5}));
    EXPECT_EQ(first.object_length_max, c.object_max_1);
    EXPECT_EQ(first.variable_length_max, c.variable_max_1);
    EXPECT_EQ(second.object_length_max, c.object_max_2);
    EXPECT_EQ(second.variable_length_max, c.variable_max_2);
  }
}

TEST(PairWeights, TheCosineIsOneDoublePrecisionFormula) {
  // Squared lengths 32 and 9, dot 12: rounding 288 or its root to 32 bits
  // before dividing would give 3F3504F4.
  RunArrays run({2, 1, 1, 1, 0}, Biplots{{{4, 4}, {3, 0}}});
  ASSERT_TRUE(analysis::compute_pair_weights(run.parameters, run.counts, run.arrays));
  // Under option 0 both points are the longest of their kind: weight = cosine.
  EXPECT_EQ(bits_of(run.weights(1)[0]), 0x3F3504F3u);
}

TEST(PairWeights, ZeroAndNonFiniteLengthsGiveNegativeNaNs) {
  const struct {
    const char* label;
    analysis::RunParameters parameters;
    Biplots points;
    std::vector<bool> nan_pairs;
  } cases[] = {
      {"a zero object point", {2, 1, 2, 2, 0}, {{{0, 0}, {1, 1}, {1, 0}, {0, 1}}},
       {true, true, false, false}},
      {"all variables of zero length", {2, 1, 2, 1, 0}, {{{1, 0}, {0, 1}, {0, 0}}}, {true, true}},
      {"no dimensions", {0, 1, 1, 2, 0}, {{{}, {}, {}}}, {true, true}},
      {"a huge coordinate", {1, 1, 2, 1, 0}, {{{3e30f}, {1}, {2}}}, {true, false}},
      {"a NaN coordinate, not last of its kind", {1, 1, 2, 1, 1}, {{{nan_value}, {2}, {1}}},
       {true, false}},
      {"a NaN coordinate, last of its kind", {1, 1, 2, 1, 1}, {{{2}, {nan_value}, {1}}},
       {true, true}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.label);
    RunArrays run(c.parameters, c.points);
    ASSERT_TRUE(analysis::compute_pair_weights(run.parameters, run.counts, run.arrays));
    const std::vector<float> weights = run.weights(1);
    ASSERT_EQ(weights.size(), c.nan_pairs.size());
    for (std::size_t p = 0; p < weights.size(); ++p) {
      SCOPED_TRACE(p + 1);
      EXPECT_EQ(std::isnan(weights[p]), c.nan_pairs[p]) << weights[p];
      if (c.nan_pairs[p]) {
        EXPECT_TRUE(std::signbit(weights[p])) << "every NaN has its sign bit set";
      }
    }
  }
}

TEST(PairWeights, MaximaFollowTheStrictAndNaNRules) {
  const struct {
    const char* label;
    analysis::RunParameters parameters;
    Biplots points;
    float object_max, variable_max;
  } cases[] = {
      // A NaN point becomes the maximum; the next point of its kind replaces it.
      {"NaN then shorter", {1, 1, 3, 1, 0}, {{{nan_value}, {2}, {1}, {5}}}, 4, 25},
      {"larger, NaN, smaller", {1, 1, 3, 1, 0}, {{{3}, {nan_value}, {1}, {5}}}, 1, 25},
      {"NaN last", {1, 1, 2, 1, 0}, {{{3}, {nan_value}, {5}}}, nan_value, 25},
      {"an infinite square", {1, 1, 1, 2, 0}, {{{1}, {2e20f}, {1}}}, 1, infinity},
      {"no objects: all are variables", {1, 1, 0, 2, 0}, {{{2}, {3}}}, 0, 9},
      {"negative objects: all are variables", {1, 1, -1, 3, 0}, {{{2}, {3}}}, 0, 9},
      {"option 1 roots", {1, 1, 1, 1, 1}, {{{2}, {3}}}, 2, 3},
      {"option 1 root rounded", {2, 1, 1, 1, 1}, {{{1, 2}, {1, 1}}}, 2.236068f, 1.4142135f},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.label);
    RunArrays run(c.parameters, c.points);
    const auto maxima = analysis::measure_points(1, run.arrays.coordinates,
                                                 run.arrays.squared_lengths, run.parameters, run.counts);
    if (std::isnan(c.object_max)) {
      EXPECT_TRUE(std::isnan(maxima.object_length_max));
    } else {
      EXPECT_EQ(maxima.object_length_max, c.object_max);
    }
    EXPECT_EQ(maxima.variable_length_max, c.variable_max);
  }
}

TEST(PairWeights, CountsWithoutPairsStoreNothing) {
  // Both counts negative: pair_count is positive, but no pair is computed.
  RunArrays run({2, 1, -2, -3, 0}, Biplots{});
  ASSERT_EQ(run.counts.pair_count, 6);
  ASSERT_EQ(run.counts.point_count, -5);
  ASSERT_TRUE(analysis::compute_pair_weights(run.parameters, run.counts, run.arrays));
  EXPECT_EQ(run.weights(1), std::vector<float>(6, 0.0f));
}

}  // namespace
