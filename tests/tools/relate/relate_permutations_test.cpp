// relate's permutation test: a permuted statistic is the statistic of the
// relabelled configuration, the same values whatever the threads and the
// parts, the p-value's side and ties, Holm's adjustment per statistic, and
// configurations without statistics.

#include <gtest/gtest.h>

#if defined(BIPLOT_HAVE_EIGEN)

#include <cmath>
#include <cstring>
#include <limits>
#include <set>
#include <vector>

#include "analysis/analysis_fixture.h"
#include "tools/permute/pair_tests.h"
#include "tools/random/random_stream.h"
#include "tools/relate/relate_permutations.h"

namespace {

using testsupport::Biplots;
using testsupport::RunArrays;
using tools::PointSet;
using tools::RelateStatistic;

// Also the stride from one pair to the next within a permutation's values.
constexpr std::size_t statistics = tools::relate_statistics;

// Biplots of `ordinations` × (objects + variables) points in 2 dimensions:
// one configuration seen with noise, so that the pairs agree to a degree.
Biplots related_biplots(int ordinations, int objects, int variables, std::uint64_t seed, float noise) {
  tools::SplitMix64 random(seed);
  const auto uniform = [&] { return static_cast<double>(random.next() >> 11) * 0x1p-52 - 0.5; };
  std::vector<std::vector<float>> base(static_cast<std::size_t>(objects + variables));
  // Braced lists are evaluated from left to right, so the draws are taken in a fixed order and a
  // seed gives the same points with every compiler.
  for (auto& point : base) point = {static_cast<float>(uniform()), static_cast<float>(uniform())};
  Biplots points(static_cast<std::size_t>(ordinations));
  for (auto& ordination : points) {
    // Each ordination adds fresh draws to the same base points. A noise of 0 would make all
    // ordinations equal; a larger one weakens their agreement.
    for (const auto& point : base) {
      ordination.push_back({point[0] + noise * static_cast<float>(uniform()),
                            point[1] + noise * static_cast<float>(uniform())});
    }
  }
  return points;
}

// Always two dimensions. The variables are whatever points remain after the objects, read from the
// first ordination, so there must be at least one.
analysis::RunParameters parameters_of(const Biplots& points, int objects) {
  return {2, static_cast<std::int32_t>(points.size()), objects,
          static_cast<std::int32_t>(points[0].size()) - objects, 0};
}

// Comparing bits is stricter than == on doubles: 0.0 and -0.0 differ, while a NaN equals a NaN of
// the same bits. The tests use it to ask for identical results, not close ones.
std::uint64_t bits(double v) {
  std::uint64_t b;
  std::memcpy(&b, &v, sizeof b);
  return b;
}

std::vector<std::uint64_t> all_bits(const std::vector<double>& values) {
  std::vector<std::uint64_t> b;
  for (const double v : values) b.push_back(bits(v));
  return b;
}

// The values lie by permutation, then pair, then statistic. With 3 ordinations there are 3 pairs
// and 12 values per permutation, so n = 2 and pair = 1 start at 2 * 12 + 4 = 28. Here n counts
// from 0, while the permutations' own numbers start at 1.
double value_of(const std::vector<double>& null, std::int32_t ordinations, std::size_t n, std::size_t pair,
                RelateStatistic statistic) {
  return null[n * tools::relate_values_per_permutation(ordinations) + pair * statistics +
              static_cast<std::size_t>(statistic)];
}

// Each value of the null is worked out a second time the long way: the same draw is replayed, the
// coordinates are moved by it, and the ordinary agreement is measured on the result.
TEST(RelatePermutations, APermutedStatisticIsTheStatisticOfTheRelabelledConfiguration) {
  const int objects = 9, variables = 6;
  const Biplots points = related_biplots(3, objects, variables, 21, 0.3f);
  const RunArrays run(parameters_of(points, objects), points);
  const tools::RelateInput input = tools::relate_input(run.arrays.coordinates, objects, variables);
  tools::RelateNullSettings settings;
  settings.permutations = 6;
  settings.seed = 77;
  const std::vector<double> null = tools::relate_null(input, settings);
  ASSERT_EQ(null.size(), 6 * 3 * statistics);

  // Pairs (1,2), (1,3), (2,3).
  const std::int32_t firsts[] = {1, 1, 2}, seconds[] = {2, 3, 3};
  for (std::size_t pair = 0; pair < 3; ++pair) {
    for (std::size_t n = 0; n < 6; ++n) {
      // Draws are numbered from 1, so slot n of the null belongs to permutation n + 1.
      const std::uint64_t r = n + 1;
      for (const PointSet set : {PointSet::objects, PointSet::variables}) {
        // Points are numbered from 1 through objects and variables together: with 9 objects the
        // first variable is point 10.
        const std::int32_t first_point = set == PointSet::objects ? 1 : objects + 1;
        const std::int32_t count = set == PointSet::objects ? objects : variables;
        std::vector<std::int32_t> order(static_cast<std::size_t>(count));
        // The draw depends on the seed, the pair, the set and the permutation's number alone,
        // which is why it can be replayed here outside relate_null().
        tools::draw_relate_permutation(settings.seed, pair, set, r, order);
        // The second ordination's points moved by the draw, from the
        // coordinates themselves.
        tools::Configuration moved =
            tools::configuration_of(run.arrays.coordinates, seconds[pair], first_point, count);
        // The points are read from this copy while moved is overwritten; moving them in place
        // would read points already replaced.
        const tools::Configuration original = moved;
        for (std::int32_t j = 0; j < count; ++j) {
          for (std::int32_t k = 0; k < 2; ++k) {
            // Point j takes the place of point order[j]: the order 2, 0, 1 puts the third point's
            // coordinates first.
            moved.values[static_cast<std::size_t>(j * 2 + k)] = original.at(order[static_cast<std::size_t>(j)], k);
          }
        }
        const tools::Agreement direct = tools::measure_agreement(
            tools::configuration_of(run.arrays.coordinates, firsts[pair], first_point, count), moved);
        const bool o = set == PointSet::objects;
        // The null keeps the sum of singular values for Procrustes, not m12² or r, so that is the
        // field to compare.
        EXPECT_EQ(bits(value_of(null, 3, n, pair, o ? RelateStatistic::procrustes_objects
                                                   : RelateStatistic::procrustes_variables)),
                  bits(direct.singular_value_sum))
            << "pair " << pair << " permutation " << r;
        EXPECT_EQ(bits(value_of(null, 3, n, pair, o ? RelateStatistic::rv_objects : RelateStatistic::rv_variables)),
                  bits(direct.rv))
            << "pair " << pair << " permutation " << r;
      }
    }
  }
  // The two sets and the pairs draw from streams of their own.
  std::set<std::uint64_t> firsts_drawn;
  for (std::uint64_t pair = 0; pair < 3; ++pair) {
    for (const PointSet set : {PointSet::objects, PointSet::variables}) {
      for (std::uint64_t r = 1; r <= 3; ++r) firsts_drawn.insert(tools::relate_stream(77, pair, set, r).next());
    }
  }
  // 3 pairs × 2 sets × 3 permutations make 18 streams; two that began with the same value would
  // leave fewer in the set.
  EXPECT_EQ(firsts_drawn.size(), 18u);
}

TEST(RelatePermutations, TheSameValuesWhateverTheThreadsAndTheParts) {
  const int objects = 30, variables = 12;
  const Biplots points = related_biplots(5, objects, variables, 8, 0.5f);
  const RunArrays run(parameters_of(points, objects), points);
  const tools::RelateInput input = tools::relate_input(run.arrays.coordinates, objects, variables);
  tools::RelateNullSettings settings;
  settings.permutations = 37;
  settings.threads = 1;
  // The run on one thread is the yardstick for every comparison below, bit for bit, so a sum taken
  // in another order would show.
  const std::vector<double> one = tools::relate_null(input, settings);
  for (const int threads : {2, 8}) {
    settings.threads = threads;
    EXPECT_EQ(all_bits(tools::relate_null(input, settings)), all_bits(one)) << threads << " threads";
  }
  // Part K of N holds the whole run's permutations K, K + N, ... (N, 2N, ...
  // for K = 0), in order.
  const std::size_t width = tools::relate_values_per_permutation(5);
  // The 37 permutations divide evenly by neither 3 nor 7, and with 40 parts some hold nothing:
  // parts 0, 38 and 39 would begin at permutations 40, 38 and 39. The thread count is still 8 from
  // the loop above.
  for (const std::int64_t parts : {1, 3, 7, 40}) {
    for (std::int64_t k = 0; k < parts; ++k) {
      const tools::Shard shard{k, parts};
      const std::vector<double> part = tools::relate_null(input, settings, shard);
      ASSERT_EQ(part.size(), static_cast<std::size_t>(tools::shard_size(37, shard)) * width);
      for (std::size_t n = 0; n * width < part.size(); ++n) {
        // Maps a place in the part back to the permutation's number in the whole run: part 0 of 3
        // holds 3, 6, 9 and so on.
        const auto r = static_cast<std::size_t>(tools::shard_replicate(shard, static_cast<std::int64_t>(n)));
        ASSERT_EQ(r % static_cast<std::size_t>(parts), static_cast<std::size_t>(k));
        for (std::size_t v = 0; v < width; ++v) {
          // The whole run starts with permutation 1, so permutation r is its block r - 1.
          ASSERT_EQ(bits(part[n * width + v]), bits(one[(r - 1) * width + v])) << tools::shard_text(shard);
        }
      }
    }
  }
  // Shows that the seed reaches the draws; without this, values that ignored it would pass all the
  // comparisons above.
  settings.seed = 2;
  EXPECT_NE(all_bits(tools::relate_null(input, settings)), all_bits(one));
}

// A pair of made-up observed statistics and null values, for the counts.
tools::PairAgreement agreement(double s, double rv) {
  // Objects and variables get the same agreement, so one pair of numbers tests both sides.
  return {1, 2, tools::agreement_from(s, rv), tools::agreement_from(s, rv)};
}

TEST(RelatePermutations, PValuesCountPermutationsAtLeastAsCloseWithTheFieldsTies) {
  // Procrustes counts s_perm >= r - 2^-26 (protest's sqrt of the epsilon);
  // RV counts rv_perm >= RV exactly (RV.rtest). r here is sqrt(1 - (1 - s²)),
  // which is s to within rounding.
  const double s = 0.75, rv = 0.5;
  // Taken from agreement_from() and not from s, because the tie cases below sit within 2^-25 of
  // the value that is really compared.
  const double r = tools::agreement_from(s, rv).r;
  struct Case {
    const char* name;
    double procrustes, rv;
    bool procrustes_counts, rv_counts;
  };
  // The Procrustes cases step around the tolerance: 2^-40 below r is well within 2^-26, a
  // difference of exactly 2^-26 still counts, and 2^-25 is twice too far. RV has no tolerance, so
  // even the next double below it does not count.
  const std::vector<Case> cases = {
      {"equal", r, rv, true, true},
      {"above", r + 0.1, rv + 0.1, true, true},
      {"a hair below", r - 0x1p-40, std::nextafter(rv, 0.0), true, false},
      {"just within the tie", r - 0x1p-26, rv - 1e-12, true, false},
      {"just beyond the tie", r - 0x1p-25, rv - 0.25, false, false},
      {"far below", 0.1, 0.01, false, false},
  };
  std::vector<double> null;
  std::int64_t procrustes_count = 0, rv_count = 0;
  // Each case is tested alone with one permutation, which names the case that fails, and is also
  // added to a null of all six for the totals after the loop.
  for (const Case& c : cases) {
    // Objects and variables alike.
    null.insert(null.end(), {c.procrustes, c.procrustes, c.rv, c.rv});
    procrustes_count += c.procrustes_counts;
    rv_count += c.rv_counts;
    const std::vector<tools::PairAgreement> observed = {agreement(s, rv)};
    const std::vector<double> one = {c.procrustes, c.procrustes, c.rv, c.rv};
    const tools::PairRelation t = tools::relate_tests(observed, one, 1)[0];
    EXPECT_EQ(t.procrustes_objects.at_least, c.procrustes_counts ? 1 : 0) << c.name;
    EXPECT_EQ(t.procrustes_variables.at_least, c.procrustes_counts ? 1 : 0) << c.name;
    EXPECT_EQ(t.rv_objects.at_least, c.rv_counts ? 1 : 0) << c.name;
    EXPECT_EQ(t.rv_variables.at_least, c.rv_counts ? 1 : 0) << c.name;
  }
  const std::vector<tools::PairAgreement> observed = {agreement(s, rv)};
  const auto n = static_cast<std::int64_t>(cases.size());
  const tools::PairRelation t = tools::relate_tests(observed, null, n)[0];
  EXPECT_EQ(t.procrustes_objects.at_least, procrustes_count);
  // The observed labelling counts as one permutation more, above and below. Of the six cases four
  // count for Procrustes, giving 5/7, and two for RV, giving 3/7.
  EXPECT_DOUBLE_EQ(t.procrustes_objects.p, static_cast<double>(1 + procrustes_count) / static_cast<double>(1 + n));
  EXPECT_EQ(t.rv_variables.at_least, rv_count);
  EXPECT_DOUBLE_EQ(t.rv_variables.p, static_cast<double>(1 + rv_count) / static_cast<double>(1 + n));
  // One pair: Holm changes nothing.
  EXPECT_EQ(t.procrustes_objects.holm, t.procrustes_objects.p);
}

TEST(RelatePermutations, TheSymmetriesOfASquareAreTiesOfItsPerfectFit) {
  // Four points at the corners of a square against themselves: the eight
  // relabellings that are its rotations and reflections fit it perfectly,
  // up to rounding, and count; the sixteen others do not.
  const Biplots points = {{{1, 1}, {-1, 1}, {-1, -1}, {1, -1}, {1, 0}, {0, 2}},
                          {{1, 1}, {-1, 1}, {-1, -1}, {1, -1}, {1, 0}, {0, 2}}};
  // The first four points are the corners, taken as objects; the last two are the variables, which
  // only need to vary.
  const RunArrays run(parameters_of(points, 4), points);
  const tools::RelateInput input = tools::relate_input(run.arrays.coordinates, 4, 2);
  tools::RelateNullSettings settings;
  settings.permutations = 600;
  settings.seed = 5;
  const std::vector<double> null = tools::relate_null(input, settings);
  const std::vector<tools::PairAgreement> observed = tools::observed_agreements(input);
  ASSERT_EQ(observed.size(), 1u);
  // The symmetries: corner j goes to corner (j + t) mod 4, or (t - j) mod 4.
  const auto is_symmetry = [](const std::vector<std::int32_t>& order) {
    // The corners are listed in order around the square, so shifting the index is a quarter turn
    // and reversing it a reflection. For t = 1 the orders are 1, 2, 3, 0 and 1, 0, 3, 2.
    for (int t = 0; t < 4; ++t) {
      bool rotation = true, reflection = true;
      for (int j = 0; j < 4; ++j) {
        rotation = rotation && order[static_cast<std::size_t>(j)] == (j + t) % 4;
        // The 4 added keeps the remainder from going negative: for t = 0 and j = 3, -3 becomes 1.
        reflection = reflection && order[static_cast<std::size_t>(j)] == (t - j + 4) % 4;
      }
      if (rotation || reflection) return true;
    }
    return false;
  };
  std::int64_t symmetries = 0;
  // Replays the draws of relate_null() with its seed 5 and the only pair, 0, so the symmetries
  // counted are those of the very permutations tested.
  for (std::uint64_t r = 1; r <= 600; ++r) {
    std::vector<std::int32_t> order(4);
    tools::draw_relate_permutation(5, 0, PointSet::objects, r, order);
    symmetries += is_symmetry(order);
  }
  // 8 of the 24 orders are symmetries, so about 200 of 600 draws are expected, with a standard
  // deviation near 11.5. The limits lie more than four of those away on either side.
  EXPECT_GT(symmetries, 150);
  EXPECT_LT(symmetries, 250);
  const tools::PairRelation t = tools::relate_tests(observed, null, 600)[0];
  // Exact equality needs the tie tolerance: a perfect fit reached through another order can round
  // to slightly less than the observed one, and would be lost to a plain comparison.
  EXPECT_EQ(t.procrustes_objects.at_least, symmetries);
  EXPECT_NEAR(t.objects.m12_squared, 0.0, 1e-15);
}

TEST(RelatePermutations, HolmAdjustsEachStatisticOverThePairs) {
  const int objects = 12, variables = 5;
  Biplots points = related_biplots(4, objects, variables, 3, 0.8f);
  const RunArrays run(parameters_of(points, objects), points);
  const tools::RelateInput input = tools::relate_input(run.arrays.coordinates, objects, variables);
  tools::RelateNullSettings settings;
  // With 19 permutations each p-value is a multiple of 1/20 and none is below 0.05, which the
  // checks in the loop below use.
  settings.permutations = 19;
  const std::vector<double> null = tools::relate_null(input, settings);
  const std::vector<tools::PairAgreement> observed = tools::observed_agreements(input);
  const std::vector<tools::PairRelation> tests = tools::relate_tests(observed, null, 19);
  ASSERT_EQ(tests.size(), 6u);
  // Takes a pointer to one of the four test fields of PairRelation and gathers its p-values over
  // all pairs, in the pairs' order.
  const auto column = [&](auto field) {
    std::vector<double> p;
    for (const tools::PairRelation& t : tests) p.push_back((t.*field).p);
    return p;
  };
  using R = tools::PairRelation;
  for (auto field : {&R::procrustes_objects, &R::procrustes_variables, &R::rv_objects, &R::rv_variables}) {
    const std::vector<double> p = column(field);
    // The adjustment is worked out again over the six p-values of one statistic. Pooling the four
    // statistics would give a family of 24 and larger values.
    const std::vector<double> holm = tools::holm_adjusted(p);
    for (std::size_t k = 0; k < tests.size(); ++k) {
      EXPECT_EQ((tests[k].*field).holm, holm[k]);
      EXPECT_GE((tests[k].*field).p, 1.0 / 20.0);
      EXPECT_EQ((tests[k].*field).p, static_cast<double>(1 + (tests[k].*field).at_least) / 20.0);
    }
  }
  // The pairs in order, with their observed statistics.
  for (std::size_t k = 0; k < tests.size(); ++k) {
    EXPECT_EQ(tests[k].first, observed[k].first);
    EXPECT_EQ(tests[k].second, observed[k].second);
    EXPECT_EQ(bits(tests[k].objects.r), bits(observed[k].objects.r));
    EXPECT_EQ(bits(tests[k].variables.rv), bits(observed[k].variables.rv));
  }
  // No permutation: no p-value.
  for (const tools::PairRelation& t : tools::relate_tests(observed, {}, 0)) {
    // With no permutations the formula would give (1 + 0) / (1 + 0) = 1, which looks like a
    // result; NaN says that no test was made.
    EXPECT_TRUE(std::isnan(t.procrustes_objects.p));
    EXPECT_TRUE(std::isnan(t.rv_variables.holm));
  }
  // Null values of another number of permutations.
  EXPECT_THROW((void)tools::relate_tests(observed, null, 18), std::invalid_argument);
}

TEST(RelatePermutations, AConfigurationWithoutStatisticsIsNamedAndItsPairsHaveNone) {
  // Ordination 2's variables all sit at one place; ordination 3 has a NaN
  // among its objects.
  const int objects = 6, variables = 3;
  Biplots points = related_biplots(3, objects, variables, 4, 0.2f);
  // Points that all coincide leave nothing once their mean is taken away, so there is no size to
  // scale by and neither statistic is defined.
  for (int m = 0; m < variables; ++m) points[1][static_cast<std::size_t>(objects + m)] = {0.5f, -0.25f};
  // Indices from 0: the third ordination, its fourth object, the second coordinate. One such value
  // is enough to spoil the whole configuration of objects.
  points[2][3][1] = std::numeric_limits<float>::quiet_NaN();
  const RunArrays run(parameters_of(points, objects), points);
  const tools::RelateInput input = tools::relate_input(run.arrays.coordinates, objects, variables);
  // Ordinations are numbered from 1 here, one more than the index into points. The comparison
  // covers the order of the list too.
  const std::vector<tools::FaultyConfiguration> expected = {
      {2, PointSet::variables, tools::ConfigurationFault::zero_variance},
      {3, PointSet::objects, tools::ConfigurationFault::not_finite}};
  EXPECT_EQ(tools::faulty_configurations(input), expected);

  tools::RelateNullSettings settings;
  settings.permutations = 9;
  const std::vector<tools::PairAgreement> observed = tools::observed_agreements(input);
  const std::vector<tools::PairRelation> tests =
      tools::relate_tests(observed, tools::relate_null(input, settings), 9);
  ASSERT_EQ(tests.size(), 3u);
  // (1,2): objects fine, variables none; (1,3), (2,3): objects none.
  EXPECT_FALSE(std::isnan(tests[0].objects.r));
  EXPECT_FALSE(std::isnan(tests[0].procrustes_objects.p));
  EXPECT_TRUE(std::isnan(tests[0].variables.m12_squared));
  EXPECT_TRUE(std::isnan(tests[0].rv_variables.p));
  // The faults stay on their own side: ordination 3 lacks its objects' statistics only, so its
  // variables still agree with those of ordination 1.
  EXPECT_FALSE(std::isnan(tests[1].variables.rv));
  // Pairs (1,3) and (2,3), the two that hold ordination 3.
  for (const std::size_t k : {1u, 2u}) {
    EXPECT_TRUE(std::isnan(tests[k].objects.rv));
    EXPECT_TRUE(std::isnan(tests[k].procrustes_objects.p));
    EXPECT_TRUE(std::isnan(tests[k].rv_objects.holm));
  }
  // The NaN p-values do not count among Holm's tests: (1,2)'s object p
  // stands alone.
  EXPECT_EQ(tests[0].procrustes_objects.holm, tests[0].procrustes_objects.p);
}

// An empty text means the settings can be used. The number of permutations to hold and the limit
// in bytes are passed beside the settings, so the memory check can be tried with other counts than
// settings.permutations.
TEST(RelatePermutations, SettingsThatCannotBeUsedAreRefused) {
  tools::RelateNullSettings settings;
  EXPECT_EQ(tools::relate_settings_error(settings, 20, 999, std::uint64_t{1} << 30), "");
  settings.permutations = -1;
  EXPECT_NE(tools::relate_settings_error(settings, 20, 0, std::uint64_t{1} << 30).find("0 or more"),
            std::string::npos);
  // Each fault is put right before the next is set, so that the message found belongs to one
  // cause.
  settings.permutations = 999;
  settings.threads = 0;
  EXPECT_NE(tools::relate_settings_error(settings, 20, 999, std::uint64_t{1} << 30).find("thread"),
            std::string::npos);
  settings.threads = 1;
  // 190 pairs, 4 statistics, 8 bytes: 6080 bytes per permutation.
  EXPECT_EQ(tools::relate_settings_error(settings, 20, 1000, 6080000), "");
  const std::string error = tools::relate_settings_error(settings, 20, 1001, 6080000);
  EXPECT_NE(error.find("1001 permutations of 190 pairs"), std::string::npos) << error;
}

}  // namespace

#else

// Keeps the suite's name in a build without Eigen, so the report shows a skip with its reason
// instead of no tests at all.
TEST(RelatePermutations, LeftOutWithoutEigen) {
  GTEST_SKIP() << "Procrustes and RV are left out of this build: Eigen was not found "
                  "(Debian: apt-get install libeigen3-dev)";
}

#endif
