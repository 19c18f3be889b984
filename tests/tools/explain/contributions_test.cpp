// The shares of two ordinations' squared distance, on arrays made here.
#include <gtest/gtest.h>

#include <cmath>
#include <numeric>

#include "analysis/analysis_fixture.h"
#include "analysis/distance_report.h"
#include "analysis/pair_weights.h"
#include "tools/explain/contributions.h"

namespace {

using testsupport::Biplots;
using testsupport::RunArrays;

// Three ordinations of 3 objects and 2 variables, each a little different.
const Biplots& three_biplots() {
  // In each ordination the first three points are the objects and the last two the variables.
  static const Biplots points = {
      {{1, 0}, {0, 2}, {1, 1}, {3, 4}, {1, -1}},
      {{1, 1}, {2, 0}, {0.5, 1}, {0, 1}, {-1, 2}},
      {{1, 0.1f}, {0, 2}, {1, 1.5f}, {3, 3}, {1, -2}},
  };
  return points;
}

TEST(ExplainContributions, SquaredDistanceIsTheProgramsSum) {
  const analysis::RunParameters p{2, 3, 3, 2, 0};
  RunArrays run(p, three_biplots());
  // Fills the pair weights, which both the distances and the contributions read, so it must come
  // first.
  ASSERT_TRUE(analysis::compute_pair_weights(p, run.counts, run.arrays));
  ASSERT_TRUE(analysis::compute_distances(run.arrays.pair_weights, run.arrays.distances, run.counts.pair_count));
  // Takes in a pair in both orders, 1-2 and 2-1, and an ordination against itself.
  for (const auto& [a, b] : {std::pair{1, 2}, {2, 1}, {1, 3}, {3, 2}, {2, 2}}) {
    const auto c = tools::contributions(run.arrays.pair_weights, 3, 2, a, b, 100);
    // The root is taken in double and then rounded to float, and must match the program's distance
    // bit for bit, with no tolerance.
    const float root = static_cast<float>(std::sqrt(static_cast<double>(c.squared_distance)));
    EXPECT_EQ(testsupport::bits_of(root), testsupport::bits_of(run.arrays.distances(a, b)))
        << a << " " << b;
  }
}

TEST(ExplainContributions, PairsAreNumberedObjectByObject) {
  const analysis::RunParameters p{2, 3, 3, 2, 0};
  RunArrays run(p, three_biplots());
  ASSERT_TRUE(analysis::compute_pair_weights(p, run.counts, run.arrays));
  const auto c = tools::contributions(run.arrays.pair_weights, 3, 2, 1, 3, 100);
  // 3 objects by 2 variables; the limit of 100 cuts nothing off.
  ASSERT_EQ(c.pairs.size(), 6u);
  for (const auto& pair : c.pairs) {
    // Object 2 with variable 1 is pair (2 - 1) * 2 + 1 = 3.
    EXPECT_EQ(pair.pair, (pair.object - 1) * 2 + pair.variable);
    EXPECT_EQ(pair.weight_a, run.arrays.pair_weights(1, pair.pair));
    EXPECT_EQ(pair.weight_b, run.arrays.pair_weights(3, pair.pair));
    // The sign is kept: positive means that the first ordination asked for has the larger weight.
    EXPECT_EQ(pair.difference, pair.weight_a - pair.weight_b);
  }
}

TEST(ExplainContributions, SharesAddUpAndRankingsAreOrdered) {
  const analysis::RunParameters p{2, 3, 3, 2, 1};
  RunArrays run(p, three_biplots());
  ASSERT_TRUE(analysis::compute_pair_weights(p, run.counts, run.arrays));
  const auto c = tools::contributions(run.arrays.pair_weights, 3, 2, 2, 3, 100);
  // Must hold before the rankings are read, because `back()` on an empty list is undefined.
  ASSERT_TRUE(c.ranked());
  for (const auto* ranking : {&c.objects, &c.variables}) {
    double sum = 0.0;
    for (std::size_t k = 0; k < ranking->size(); ++k) {
      sum += (*ranking)[k].share;
      EXPECT_NEAR((*ranking)[k].cumulative, sum, 1e-9);
      if (k > 0) {
        EXPECT_GE((*ranking)[k - 1].share, (*ranking)[k].share);
      }
    }
    EXPECT_NEAR(sum, 100.0, 1e-9);
    // Exactly 100, although adding rounded shares need only come within 1e-9 of it.
    EXPECT_EQ(ranking->back().cumulative, 100.0);
  }
  double sum = 0.0;
  for (const auto& pair : c.pairs) sum += pair.share;
  EXPECT_NEAR(sum, 100.0, 1e-9);
  // True of the pairs here because all six are kept; a smaller limit could end the list below 100.
  EXPECT_EQ(c.pairs.back().cumulative, 100.0);
  // An object's share is the sum over its pairs.
  for (const auto& object : c.objects) {
    double own = 0.0;
    for (const auto& pair : c.pairs) {
      if (pair.object == object.index) own += pair.share;
    }
    EXPECT_NEAR(own, object.share, 1e-9);
  }
}

// Weights set by hand: the largest differences first, a tie to the lower
// pair; only as many pairs as asked for are kept.
TEST(ExplainContributions, RankingAndTiesOnWeightsSetByHand) {
  // The two ordinations' weights for a pair lie side by side: 0.5 and 0 for pair 1, 0.25 and 0 for
  // pair 2, -0.5 and 0 for pair 3, up to 0 and 0.25 for pair 6.
  std::vector<float> data = {0.5f, 0.0f,  0.25f, 0.0f, -0.5f, 0.0f,
                             0.0f, 0.0f,  1.0f,  0.0f, 0.0f,  0.25f};
  const analysis::PairWeightMatrix w{data.data(), 2, 6};  // 3 objects, 2 variables
  const auto c = tools::contributions(w, 3, 2, 1, 2, 3);
  ASSERT_EQ(c.pairs.size(), 3u);
  EXPECT_EQ(c.pairs[0].pair, 5);  // 1.0 - 0
  EXPECT_EQ(c.pairs[1].pair, 1);  // 0.5, before pair 3's 0.5 on the tie
  EXPECT_EQ(c.pairs[2].pair, 3);
  EXPECT_EQ(c.pairs[1].difference, 0.5f);
  EXPECT_EQ(c.pairs[2].difference, -0.5f);
  // The total covers all six pairs although three were kept: 1 + 0.25 + 0.25 + 0.125 = 1.625.
  EXPECT_DOUBLE_EQ(c.squared_total, 1.0 + 0.25 + 0.25 + 0.0625 * 2);
  EXPECT_EQ(c.objects.front().index, 3);  // 1 + 1/16
  // Variable 1 has pairs 1, 3 and 5, so 0.25 + 0.25 + 1 = 1.5 of the 1.625.
  EXPECT_EQ(c.variables.front().index, 1);
  // Object 3 alone has 1.0625 of 1.625, about 65 percent, which reaches 50. Objects 3 and 1
  // together reach about 85, so 100 takes all three.
  EXPECT_EQ(tools::leading_count(c.objects, 50.0), 1u);
  EXPECT_EQ(tools::leading_count(c.objects, 100.0), 3u);
}

TEST(ExplainContributions, NaNAndEqualWeightsLeaveNothingToRank) {
  // Pair 1 is 0.5 against NaN, pair 2 is 0.25 against 0.25. The one NaN makes the whole sum NaN,
  // so no share can be worked out and the list of pairs stays empty.
  std::vector<float> data = {0.5f, NAN, 0.25f, 0.25f};
  const analysis::PairWeightMatrix w{data.data(), 2, 2};
  const auto nan = tools::contributions(w, 1, 2, 1, 2, 10);
  EXPECT_EQ(nan.nan_pairs, 1);
  EXPECT_TRUE(std::isnan(nan.squared_distance));
  EXPECT_FALSE(nan.ranked());
  EXPECT_TRUE(nan.pairs.empty());
  const auto same = tools::contributions(w, 1, 2, 2, 2, 10);
  EXPECT_TRUE(std::isnan(same.squared_distance));  // NaN - NaN
  // With 0 objects there are no pairs: the sum is 0 and the NaN in the data is not reached.
  const auto none = tools::contributions(w, 0, 2, 1, 2, 10);
  EXPECT_EQ(none.squared_distance, 0.0f);
  EXPECT_FALSE(none.ranked());
}

}  // namespace
