// The cores of `biplot-tools permute`: the generator, the shuffle, the
// permuted distance against the report's own sums, the null distances over
// threads, quantiles, Holm's adjustment and the statistics of a pair.

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <limits>
#include <map>
#include <numeric>
#include <vector>

#include "analysis/analysis_fixture.h"
#include "analysis/distance_report.h"
#include "analysis/pair_weights.h"
#include "tools/permute/null_distances.h"
#include "tools/permute/pair_tests.h"
#include "tools/permute/random_stream.h"

namespace {

using testsupport::Biplots;
using testsupport::bits_of;
using testsupport::RunArrays;
using tools::Permuted;

// Biplots of `ordinations` x (objects + variables) points in 3 dimensions,
// coordinates in [-1, 1) from a seed.
Biplots random_biplots(int ordinations, int objects, int variables, std::uint64_t seed) {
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

analysis::RunParameters parameters_of(const Biplots& points, int objects, int option = 0) {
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

std::vector<std::int32_t> identity(std::size_t n) {
  std::vector<std::int32_t> v(n);
  std::iota(v.begin(), v.end(), 0);
  return v;
}

TEST(RandomStream, SplitMix64KnownOutputs) {
  // The first outputs of SplitMix64 from the state 0.
  tools::SplitMix64 random(0);
  EXPECT_EQ(random.next(), 0xE220A8397B1DCDAFull);
  EXPECT_EQ(random.next(), 0x6E789E6AA1B965F4ull);
  EXPECT_EQ(random.next(), 0x06C45D188009454Full);
  // Each permutation's stream is its own function of seed, pair and number.
  std::map<std::uint64_t, int> firsts;
  for (std::uint64_t seed : {0ull, 1ull})
    for (std::uint64_t pair : {0ull, 1ull, 2ull})
      for (std::uint64_t r : {1ull, 2ull, 3ull}) ++firsts[tools::permutation_stream(seed, pair, r).next()];
  EXPECT_EQ(firsts.size(), 18u);
  EXPECT_EQ(tools::permutation_stream(5, 3, 9).next(), tools::permutation_stream(5, 3, 9).next());
}

TEST(RandomStream, BoundedDrawsAreInRangeAndEven) {
  tools::SplitMix64 random(42);
  // A bound of 1 takes no draw.
  tools::SplitMix64 copy = random;
  EXPECT_EQ(random.below(1), 0u);
  EXPECT_EQ(random.next(), copy.next());
  // Bounds just past a power of two and near 2^32 reject many products.
  for (std::uint64_t bound : {2ull, 3ull, 7ull, (1ull << 31) + 1, (1ull << 32) - 1, 1ull << 32}) {
    for (int n = 0; n < 2000; ++n) ASSERT_LT(random.below(bound), bound) << bound;
  }
  // Six values, 60000 draws: each within 5% of its share.
  std::vector<int> counts(6);
  for (int n = 0; n < 60000; ++n) ++counts[random.below(6)];
  for (int c : counts) EXPECT_NEAR(c, 10000, 500);
  // Bound 3 * 2^30: a multiply-and-shift without the second draws would give
  // one value in three twice the chance of the others, so that one class of
  // the values modulo 3 would come up half of the time.
  std::vector<int> classes(3);
  for (int n = 0; n < 30000; ++n) ++classes[random.below(3ull << 30) % 3];
  for (int c : classes) EXPECT_NEAR(c, 10000, 500);
}

TEST(RandomStream, FisherYatesGivesEveryOrderEvenly) {
  tools::SplitMix64 random(7);
  std::map<std::vector<int>, int> orders;
  for (int n = 0; n < 60000; ++n) {
    std::vector<int> v{0, 1, 2};
    tools::shuffle(std::span<int>(v), random);
    ++orders[v];
  }
  ASSERT_EQ(orders.size(), 6u);
  for (const auto& [order, count] : orders) EXPECT_NEAR(count, 10000, 500);
  // Empty and one-element spans are left alone.
  std::vector<int> one{5};
  tools::shuffle(std::span<int>(one), random);
  EXPECT_EQ(one, std::vector<int>{5});
}

TEST(DrawPermutation, MovesWhatItIsToldFromItsOwnStream) {
  struct Case {
    Permuted what;
    bool objects_move, variables_move;
  };
  for (const Case c : {Case{Permuted::objects, true, false}, Case{Permuted::variables, false, true},
                       Case{Permuted::both, true, true}}) {
    std::vector<std::int32_t> o(40), v(30), o2(40), v2(30);
    tools::draw_permutation(c.what, 9, 4, 17, o, v);
    EXPECT_EQ(o != identity(40), c.objects_move);
    EXPECT_EQ(v != identity(30), c.variables_move);
    std::vector<std::int32_t> sorted_o = o, sorted_v = v;
    std::sort(sorted_o.begin(), sorted_o.end());
    std::sort(sorted_v.begin(), sorted_v.end());
    EXPECT_EQ(sorted_o, identity(40));
    EXPECT_EQ(sorted_v, identity(30));
    // The same seed, pair and number give the same draw, whatever came before.
    tools::draw_permutation(c.what, 9, 4, 18, o2, v2);
    tools::draw_permutation(c.what, 9, 4, 17, o2, v2);
    EXPECT_EQ(o2, o);
    EXPECT_EQ(v2, v);
  }
}

TEST(PermutedDistance, IdentityIsTheReportsDistanceBitForBit) {
  struct Case {
    int ordinations, objects, variables, option;
  };
  for (const Case c : {Case{3, 7, 5, 0}, Case{4, 13, 9, 1}, Case{2, 1, 1, 0}, Case{3, 20, 3, 2}}) {
    const Biplots points = random_biplots(c.ordinations, c.objects, c.variables, 100 + c.objects);
    const Computed computed(parameters_of(points, c.objects, c.option), points);
    const tools::WeightRows rows = computed.rows();
    for (std::int32_t i = 1; i <= c.ordinations; ++i) {
      for (std::int32_t l = i + 1; l <= c.ordinations; ++l) {
        EXPECT_EQ(bits_of(tools::permuted_distance(rows.row(i), rows.row(l),
                                                   identity(static_cast<std::size_t>(c.objects)), {},
                                                   c.variables)),
                  bits_of(computed.distance(i, l)))
            << c.objects << "x" << c.variables << " pair " << i << "," << l;
      }
    }
  }
  // The worked example, and a NaN weight (an object at the origin).
  const Computed example(testsupport::example_parameters(0), testsupport::example_biplots());
  const tools::WeightRows rows = example.rows();
  EXPECT_EQ(tools::permuted_distance(rows.row(1), rows.row(2), identity(2), identity(2), 2), 1.1653779f);
  Biplots with_zero = testsupport::example_biplots();
  with_zero[1][0] = {0, 0};
  const Computed nan_run(testsupport::example_parameters(0), with_zero);
  EXPECT_TRUE(std::isnan(tools::permuted_distance(nan_run.rows().row(1), nan_run.rows().row(2),
                                                  identity(2), {}, 2)));
}

TEST(PermutedDistance, IsTheReportOfARunWithTheSecondOrdinationsPointsMoved) {
  const int objects = 11, variables = 6;
  const Biplots points = random_biplots(2, objects, variables, 5);
  const Computed original(parameters_of(points, objects), points);
  const tools::WeightRows rows = original.rows();
  for (const Permuted what : {Permuted::objects, Permuted::variables, Permuted::both}) {
    std::vector<std::int32_t> o(objects), v(variables);
    tools::draw_permutation(what, 3, 0, 1, o, v);
    // Object j of the moved ordination is object o[j] of the original, and
    // variable m is variable v[m].
    Biplots moved = points;
    for (int j = 0; j < objects; ++j) moved[1][static_cast<std::size_t>(j)] = points[1][static_cast<std::size_t>(o[static_cast<std::size_t>(j)])];
    for (int m = 0; m < variables; ++m) {
      moved[1][static_cast<std::size_t>(objects + m)] =
          points[1][static_cast<std::size_t>(objects + v[static_cast<std::size_t>(m)])];
    }
    const Computed report(parameters_of(moved, objects), moved);
    EXPECT_EQ(bits_of(tools::permuted_distance(rows.row(1), rows.row(2), o, v, variables)),
              bits_of(report.distance(1, 2)))
        << tools::permuted_name(what);
  }
}

TEST(NullDistances, EveryLaneAndThreadCountGivesTheSameDistances) {
  const int objects = 9, variables = 5;
  const Biplots points = random_biplots(4, objects, variables, 21);
  const Computed computed(parameters_of(points, objects), points);
  const tools::WeightRows rows = computed.rows();
  for (const Permuted what : {Permuted::objects, Permuted::variables, Permuted::both}) {
    tools::NullSettings settings;
    settings.what = what;
    settings.permutations = 13;  // a batch and a part of one
    settings.seed = 77;
    settings.threads = 1;
    const std::vector<float> one = tools::null_distances(rows, settings);
    ASSERT_EQ(one.size(), 6u * 13u);
    // Each is the distance of its own draw.
    std::size_t at = 0;
    for (std::int32_t i = 1; i <= 4; ++i) {
      for (std::int32_t l = i + 1; l <= 4; ++l) {
        const std::uint64_t pair = at / 13;
        for (std::uint64_t r = 1; r <= 13; ++r, ++at) {
          std::vector<std::int32_t> o(objects), v(variables);
          tools::draw_permutation(what, 77, pair, r, o, v);
          ASSERT_EQ(bits_of(one[at]), bits_of(tools::permuted_distance(rows.row(i), rows.row(l), o, v, variables)))
              << tools::permuted_name(what) << " pair " << pair << " r " << r;
        }
      }
    }
    for (int threads : {2, 8}) {
      settings.threads = threads;
      EXPECT_EQ(tools::null_distances(rows, settings), one) << threads;
    }
  }
}

TEST(NullDistances, ProgressIsCalledUntilAllAreDone) {
  const Biplots points = random_biplots(3, 6, 4, 2);
  const Computed computed(parameters_of(points, 6), points);
  tools::NullSettings settings;
  settings.permutations = 20;
  settings.threads = 3;
  std::vector<std::pair<std::int64_t, std::int64_t>> calls;
  settings.progress = [&](std::int64_t done, std::int64_t total) { calls.emplace_back(done, total); };
  (void)tools::null_distances(computed.rows(), settings);
  ASSERT_FALSE(calls.empty());
  EXPECT_EQ(calls.back(), std::make_pair(std::int64_t{60}, std::int64_t{60}));
}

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
