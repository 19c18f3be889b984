// The null distances of permute: each permutation drawn from its own
// stream, the permuted distance against the report's own sums, and the same
// distances whatever the lanes and threads.
#include "tools/permute/null_distances.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <numeric>
#include <utility>
#include <vector>

#include "support/random_runs.h"
#include "tools/random/random_stream.h"

namespace {

using testsupport::Biplots;
using testsupport::bits_of;
using testsupport::Computed;
using testsupport::parameters_of;
using testsupport::random_biplots;
using tools::Permuted;

// Draws permutations, computes the distances they give, and holds both against the report's own
// computation. Random biplots go through Computed, which yields the report's distances and the
// weight rows that permuted_distance and null_distances read. The tests build on each other: a
// single draw, then the distance under a given order, then the whole batch, which is recomputed
// draw by draw with the first two. Distances are mostly compared by their bits, so a change in the
// order of the float sums can fail here. The identity order stands for points left in place.
std::vector<std::int32_t> identity(std::size_t n) {
  std::vector<std::int32_t> v(n);
  std::iota(v.begin(), v.end(), 0);
  return v;
}

TEST(DrawPermutation, MovesWhatItIsToldFromItsOwnStream) {
  struct Case {
    Permuted what;
    bool objects_move, variables_move;
  };
  for (const Case c : {Case{Permuted::objects, true, false}, Case{Permuted::variables, false, true},
                       Case{Permuted::both, true, true}}) {
    std::vector<std::int32_t> o(40), v(30), o2(40), v2(30);
    // The arguments after the choice are seed, pair and permutation number. Both vectors come in
    // filled with zeros, so the draw must also write the identity into the one it does not move.
    tools::draw_permutation(c.what, 9, 4, 17, o, v);
    EXPECT_EQ(o != identity(40), c.objects_move);
    EXPECT_EQ(v != identity(30), c.variables_move);
    // Sorting back to the identity shows that each index occurs exactly once, with none lost or
    // repeated.
    std::vector<std::int32_t> sorted_o = o, sorted_v = v;
    std::sort(sorted_o.begin(), sorted_o.end());
    std::sort(sorted_v.begin(), sorted_v.end());
    EXPECT_EQ(sorted_o, identity(40));
    EXPECT_EQ(sorted_v, identity(30));
    // The same seed, pair and number give the same draw, whatever came before.
    tools::draw_permutation(c.what, 9, 4, 18, o2, v2);
    // o2 and v2 still hold draw 18 here, so they match only if the draw starts afresh and does not
    // shuffle what it finds.
    tools::draw_permutation(c.what, 9, 4, 17, o2, v2);
    EXPECT_EQ(o2, o);
    EXPECT_EQ(v2, v);
  }
}

TEST(PermutedDistance, IdentityIsTheReportsDistanceBitForBit) {
  struct Case {
    int ordinations, objects, variables, option;
  };
  // The shapes run down to one object and one variable, and the options vary too, since the rows
  // must match the report under each of them.
  for (const Case c : {Case{3, 7, 5, 0}, Case{4, 13, 9, 1}, Case{2, 1, 1, 0}, Case{3, 20, 3, 2}}) {
    const Biplots points = random_biplots(c.ordinations, c.objects, c.variables, 100 + c.objects);
    const Computed computed(parameters_of(points, c.objects, c.option), points);
    const tools::WeightRows rows = computed.rows();
    for (std::int32_t i = 1; i <= c.ordinations; ++i) {
      for (std::int32_t l = i + 1; l <= c.ordinations; ++l) {
        // An empty span for the variables means they stay in place, the same as passing their
        // identity.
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
  // The first object of the second ordination moves to the origin. Its weights become NaN, which
  // must reach the distance and not be skipped.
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
  // Reordering indices into finished weights must equal moving the points and computing the
  // weights anew. That is what lets permute reuse one set of weights for all its draws.
  for (const Permuted what : {Permuted::objects, Permuted::variables, Permuted::both}) {
    std::vector<std::int32_t> o(objects), v(variables);
    tools::draw_permutation(what, 3, 0, 1, o, v);
    // Object j of the moved ordination is object o[j] of the original, and
    // variable m is variable v[m].
    Biplots moved = points;
    for (int j = 0; j < objects; ++j) moved[1][static_cast<std::size_t>(j)] = points[1][static_cast<std::size_t>(o[static_cast<std::size_t>(j)])];
    for (int m = 0; m < variables; ++m) {
      // Variables are stored after the objects: with 11 objects, variable 2 sits at index 13 and
      // takes the point at 11 + v[2]. Using the inverse order here would describe a different
      // permutation.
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
    // Four ordinations make 4 * 3 / 2 = 6 pairs, each with its 13 distances side by side.
    ASSERT_EQ(one.size(), 6u * 13u);
    // Each is the distance of its own draw.
    std::size_t at = 0;
    for (std::int32_t i = 1; i <= 4; ++i) {
      for (std::int32_t l = i + 1; l <= 4; ++l) {
        // Pairs count from 0 in the order of these loops, permutations from 1. Index 40, for
        // example, is pair 3 (ordinations 2 and 3) with r = 2, as 3 * 13 + 1 = 40.
        const std::uint64_t pair = at / 13;
        for (std::uint64_t r = 1; r <= 13; ++r, ++at) {
          std::vector<std::int32_t> o(objects), v(variables);
          tools::draw_permutation(what, 77, pair, r, o, v);
          ASSERT_EQ(bits_of(one[at]), bits_of(tools::permuted_distance(rows.row(i), rows.row(l), o, v, variables)))
              << tools::permuted_name(what) << " pair " << pair << " r " << r;
        }
      }
    }
    // Eight threads are more than the six pairs, so the split of the work must not show in the
    // result either.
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
  // The vector grows without a lock, so this relies on progress calls not overlapping.
  settings.progress = [&](std::int64_t done, std::int64_t total) { calls.emplace_back(done, total); };
  (void)tools::null_distances(computed.rows(), settings);
  ASSERT_FALSE(calls.empty());
  // Three pairs of 20 permutations make 60. Only the last call is fixed; how many come before it
  // is left open.
  EXPECT_EQ(calls.back(), std::make_pair(std::int64_t{60}, std::int64_t{60}));
}

}  // namespace
