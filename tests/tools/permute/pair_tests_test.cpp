// The test of every pair from its null distances: quantiles and Holm's
// adjustment as R computes them, the statistics of a pair, and the whole test
// on a copy of a biplot and on shuffled copies.
#include "tools/permute/pair_tests.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <limits>
#include <numeric>
#include <span>
#include <vector>

#include "support/random_runs.h"
#include "tools/permute/null_distances.h"
#include "tools/random/random_stream.h"

namespace {

using testsupport::Biplots;
using testsupport::Computed;
using testsupport::parameters_of;
using testsupport::random_biplots;

TEST(Quantiles, LinearBetweenOrderStatisticsAsRsDefault) {
  const float nan = std::numeric_limits<float>::quiet_NaN();
  struct Case {
    std::vector<float> sorted;
    double q, expected;
  };
  const Case cases[] = {
      {{1, 2, 3, 4}, 0.025, 1.075},  // quantile(1:4, .025)
      {{1, 2, 3, 4}, 0.975, 3.925},
      {{1, 2, 3, 4}, 0.5, 2.5},
      {{1, 2, 3, 4}, 1.0, 4.0},
      {{1, 2, 3, 4}, 0.0, 1.0},
      {{5}, 0.975, 5.0},
      {{}, 0.5, nan},
  };
  for (const Case& c : cases) {
    const double got = tools::quantile_of_sorted(c.sorted, c.q);
    if (std::isnan(c.expected)) {
      EXPECT_TRUE(std::isnan(got));
    } else {
      EXPECT_DOUBLE_EQ(got, c.expected) << c.q;
    }
  }
}

TEST(Holm, AsRsPAdjust) {
  const double nan = std::numeric_limits<double>::quiet_NaN();
  struct Case {
    std::vector<double> p, expected;
  };
  const Case cases[] = {
      // p.adjust(c(.01, .04, .03, .005), "holm")
      {{0.01, 0.04, 0.03, 0.005}, {0.03, 0.06, 0.06, 0.02}},
      // capped at 1; ties keep their order
      {{0.5, 0.5, 0.2}, {1.0, 1.0, 0.6}},
      // NaN stays NaN and is not counted: as p.adjust(c(.01, .02)) around it
      {{0.01, nan, 0.02}, {0.02, nan, 0.02}},
      {{}, {}},
  };
  for (const Case& c : cases) {
    const std::vector<double> got = tools::holm_adjusted(c.p);
    ASSERT_EQ(got.size(), c.expected.size());
    for (std::size_t k = 0; k < got.size(); ++k) {
      if (std::isnan(c.expected[k])) {
        EXPECT_TRUE(std::isnan(got[k]));
      } else {
        EXPECT_DOUBLE_EQ(got[k], c.expected[k]) << k;
      }
    }
  }
}

TEST(PairTests, TheStatisticsOfEachPair) {
  // Three ordinations: distances 1-2 = 2, 1-3 = 3, 2-3 = NaN.
  const float nan = std::numeric_limits<float>::quiet_NaN();
  std::vector<float> values(9, 0.0f);
  const analysis::DistanceMatrix d{values.data(), 3};
  d(1, 2) = d(2, 1) = 2.0f;
  d(1, 3) = d(3, 1) = 3.0f;
  d(2, 3) = d(3, 2) = nan;
  // Four permutations each: a tie with the observed counts.
  const std::vector<float> null = {4, 2, 6, 8, 1, 2, 3, 4, 5, 6, 7, 8};
  const std::vector<tools::PairTest> t = tools::pair_tests(d, 4, null, 4);
  ASSERT_EQ(t.size(), 3u);
  EXPECT_EQ(t[0].first, 1);
  EXPECT_EQ(t[0].second, 2);
  EXPECT_EQ(t[0].normalized, 0.5f);  // the constant of 4 pairs is 4
  EXPECT_EQ(t[0].at_most, 1);
  EXPECT_DOUBLE_EQ(t[0].p_value, 2.0 / 5.0);
  EXPECT_EQ(t[0].null_mean, 5.0f);
  EXPECT_DOUBLE_EQ(t[0].score, 1.0 - 2.0 / 5.0);
  EXPECT_FLOAT_EQ(t[0].null_lower, 2.15f);  // quantile(c(2, 4, 6, 8), .025)
  EXPECT_FLOAT_EQ(t[0].null_upper, 7.85f);
  EXPECT_EQ(t[1].at_most, 3);
  EXPECT_DOUBLE_EQ(t[1].p_value, 4.0 / 5.0);
  EXPECT_DOUBLE_EQ(t[1].score, 1.0 - 3.0 / 2.5);  // farther than chance: negative
  // Holm over the two defined p-values.
  EXPECT_DOUBLE_EQ(t[0].holm, 0.8);
  EXPECT_DOUBLE_EQ(t[1].holm, 0.8);
  EXPECT_TRUE(std::isnan(t[2].p_value) && std::isnan(t[2].score) && std::isnan(t[2].holm));
  EXPECT_TRUE(std::isnan(t[2].null_mean));
}

TEST(PermutationTest, TheSameBiplotScoresOneWithTheSmallestP) {
  Biplots points = random_biplots(1, 12, 5, 8);
  points.push_back(points[0]);
  const Computed computed(parameters_of(points, 12), points);
  tools::NullSettings settings;
  settings.permutations = 199;
  const std::vector<float> null = tools::null_distances(computed.rows(), settings);
  const auto t = tools::pair_tests(computed.run.arrays.distances, computed.run.counts.pair_count, null, 199);
  ASSERT_EQ(t.size(), 1u);
  EXPECT_EQ(t[0].distance, 0.0f);
  EXPECT_EQ(t[0].score, 1.0);
  EXPECT_EQ(t[0].p_value, 1.0 / 200.0);
}

TEST(PermutationTest, AShuffledCopyGetsPValuesSpreadOverZeroToOne) {
  // Each trial: a copy of one biplot with its objects in an order of its
  // own, tested with a seed of its own. Under the null hypothesis p is
  // uniform on the 20 values k / 20: a coarse check.
  const int objects = 10, variables = 4, trials = 200;
  const Biplots base = random_biplots(1, objects, variables, 31);
  std::vector<double> p;
  for (int trial = 0; trial < trials; ++trial) {
    Biplots points = base;
    points.push_back(base[0]);
    tools::SplitMix64 random(1000 + static_cast<std::uint64_t>(trial));
    tools::shuffle(std::span(points[1].data(), static_cast<std::size_t>(objects)), random);
    const Computed computed(parameters_of(points, objects), points);
    tools::NullSettings settings;
    settings.permutations = 19;
    settings.seed = static_cast<std::uint64_t>(trial);
    const auto t = tools::pair_tests(computed.run.arrays.distances, computed.run.counts.pair_count,
                                     tools::null_distances(computed.rows(), settings), 19);
    p.push_back(t[0].p_value);
  }
  const double mean = std::accumulate(p.begin(), p.end(), 0.0) / trials;
  const auto at_most = [&](double x) { return std::count_if(p.begin(), p.end(), [x](double v) { return v <= x; }); };
  EXPECT_NEAR(mean, 0.525, 0.08);
  EXPECT_NEAR(static_cast<double>(at_most(0.25)), 0.25 * trials, 0.1 * trials);
  EXPECT_NEAR(static_cast<double>(at_most(0.5)), 0.5 * trials, 0.1 * trials);
  EXPECT_GT(*std::min_element(p.begin(), p.end()), 0.0);
  EXPECT_LE(*std::max_element(p.begin(), p.end()), 1.0);
}

}  // namespace
