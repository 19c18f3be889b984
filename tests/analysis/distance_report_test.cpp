// Distances between ordinations and their normalization.

#include "analysis/distance_report.h"

#include <gtest/gtest.h>

#include <bit>
#include <cmath>
#include <cstdint>
#include <vector>

#include "analysis/analysis_fixture.h"
#include "analysis/pair_weights.h"

namespace {

using testsupport::Biplots;
using testsupport::example_biplots;
using testsupport::example_parameters;
using testsupport::RunArrays;

TEST(DistanceReport, NormalizingConstants) {
  const struct {
    std::int32_t pairs;
    float constant;
  } cases[] = {{1, 2.0f}, {2, 2.828427f}, {3, 3.4641016f}, {4, 4.0f},
               {6, 4.8989797f}, {12, 6.928203f}, {100, 20.0f}, {0, 0.0f}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.pairs);
    EXPECT_EQ(analysis::normalizing_constant(c.pairs), c.constant);
  }
  const float negative = analysis::normalizing_constant(-4);
  EXPECT_TRUE(std::isnan(negative));
  EXPECT_TRUE(std::signbit(negative));
}

// Fills the distances row by row and normalizes them, as the report does.
std::vector<float> distances_of(RunArrays& run, bool normalized) {
  EXPECT_TRUE(analysis::compute_pair_weights(run.parameters, run.counts, run.arrays));
  const auto& d = run.arrays.distances;
  EXPECT_TRUE(analysis::compute_distances(run.arrays.pair_weights, d, run.counts.pair_count));
  if (normalized) {
    const float constant = analysis::normalizing_constant(run.counts.pair_count);
    for (std::int32_t i = 1; i <= d.ordinations; ++i) analysis::normalize_distance_row(i, d, constant);
  }
  return run.distances;
}

TEST(DistanceReport, WorkedExampleUnderEachOption) {
  const struct {
    std::int32_t option;
    float distance, normalized;
  } cases[] = {{0, 1.1653779f, 0.29134446f}, {1, 1.2054802f, 0.30137005f},
               {2, 0.49935517f, 0.12483879f}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.option);
    RunArrays raw(example_parameters(c.option), example_biplots());
    EXPECT_EQ(distances_of(raw, false), (std::vector<float>{0, c.distance, c.distance, 0}));
    RunArrays normalized(example_parameters(c.option), example_biplots());
    EXPECT_EQ(distances_of(normalized, true), (std::vector<float>{0, c.normalized, c.normalized, 0}));
  }
}

TEST(DistanceReport, DiagonalIsNeverSummedAndNaNsStayOffIt) {
  // Ordination 2 has a zero object point: its weights are NaNs.
  RunArrays run({1, 3, 1, 1, 0}, Biplots{{{1}, {2}}, {{0}, {1}}, {{2}, {1}}});
  const std::vector<float> d = distances_of(run, true);
  auto at = [&](int i, int l) { return d[static_cast<std::size_t>((i - 1) + 3 * (l - 1))]; };
  for (int i = 1; i <= 3; ++i) EXPECT_EQ(at(i, i), 0.0f);
  EXPECT_TRUE(std::isnan(at(1, 2)) && std::signbit(at(1, 2)));
  EXPECT_TRUE(std::isnan(at(2, 3)) && std::isnan(at(3, 2)));
  EXPECT_EQ(at(1, 3), 0.0f) << "identical finite weights are exactly 0 apart";
}

TEST(DistanceReport, NoPairsGiveZeroDistancesAndNaNsAfterNormalizing) {
  RunArrays run({2, 2, 0, 3, 0}, Biplots{});
  const std::vector<float> d = distances_of(run, true);
  ASSERT_EQ(d.size(), 4u);
  for (const float value : d) EXPECT_TRUE(std::isnan(value) && std::signbit(value)) << value;
}

TEST(DistanceReport, TheLowerTriangleIsACopy) {
  RunArrays run({2, 3, 2, 2, 0},
                Biplots{{{1, 0}, {0, 2}, {3, 4}, {1, 1}},
                        {{1, 1}, {2, 0}, {0, 1}, {-1, 2}},
                        {{2, 1}, {1, 3}, {1, -1}, {0.5f, 2}}});
  const std::vector<float> d = distances_of(run, false);
  for (int i = 0; i < 3; ++i) {
    for (int l = 0; l < 3; ++l) EXPECT_EQ(d[static_cast<std::size_t>(i + 3 * l)], d[static_cast<std::size_t>(l + 3 * i)]);
  }
  EXPECT_GT(d[1], 0.0f);
}

}  // namespace

namespace {

// The sums are gathered in float operations; each must give the bits of the
// double operation rounded to 32 bits, for every kind of value. Every NaN of
// a run has its sign bit set (the data file's and the processor's default
// NaN alike), and which of two NaNs an operation passes on depends on the
// order the processor takes its operands in: so the NaNs here have the sign
// bit set, and a NaN sum need only be a NaN with it set.
TEST(DistanceReport, FloatStepsGiveTheBitsOfDoubleSteps) {
  std::uint32_t state = 12345;
  auto random_float = [&state] {
    state = state * 1664525u + 1013904223u;
    std::uint32_t bits = state;
    // Now and then a special value, an extreme or a near neighbour of 1.
    switch ((state >> 28) & 7u) {
      case 0: bits = 0x7F800000u | (state & 0x80000000u); break;  // infinity
      case 1: bits = 0xFFFFFFFFu; break;                          // NaN, all bits set
      case 2: bits &= 0x807FFFFFu; break;                         // subnormal or zero
      case 3: bits = 0x3F800000u + (state & 0xFFu) - 0x80u; break;
      default: break;
    }
    if ((bits & 0x7F800000u) == 0x7F800000u && (bits & 0x007FFFFFu) != 0) bits |= 0x80000000u;
    return std::bit_cast<float>(bits);
  };
  for (int n = 0; n < 1600000; ++n) {
    const float own = random_float();
    const float other = random_float();
    const float before = random_float();
    float sum = before;
    analysis::add_squared_difference(own, other, sum);
    const float difference =
        static_cast<float>(static_cast<double>(own) - static_cast<double>(other));
    const float expected = static_cast<float>(
        static_cast<double>(analysis::square_real(difference)) + static_cast<double>(before));
    if (std::isnan(expected)) {
      ASSERT_TRUE(std::isnan(sum) && std::signbit(sum)) << own << " " << other << " " << before;
    } else {
      ASSERT_EQ(std::bit_cast<std::uint32_t>(sum), std::bit_cast<std::uint32_t>(expected))
          << own << " " << other << " " << before;
    }
  }
}

}  // namespace
