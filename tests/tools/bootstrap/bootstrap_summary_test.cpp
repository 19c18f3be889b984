// What the bootstrap says of its replicates: the quantiles against R's
// quantile(type = 7) bit for bit, intervals that count their NaN
// replicates, the nearest ordination with its ties, the support of every
// cluster of the observed tree, and identical ordinations supported
// everywhere.

#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>
#include <cstring>
#include <limits>
#include <numeric>
#include <sstream>
#include <string>
#include <vector>

#include "analysis/analysis_fixture.h"
#include "analysis/distance_report.h"
#include "support/run_harness.h"
#include "tools/bootstrap/bootstrap_replicates.h"
#include "tools/bootstrap/bootstrap_summary.h"
#include "tools/random/random_stream.h"

namespace {

const float nan_value = std::numeric_limits<float>::quiet_NaN();

// Compares doubles as whole bit patterns: a difference in the last place, or of 0 and -0, counts.
std::uint64_t bits(double v) {
  std::uint64_t b;
  std::memcpy(&b, &v, sizeof b);
  return b;
}

// A square matrix of distances for 4 ordinations, given row by row over
// the upper triangle: (1,2) (1,3) (1,4) (2,3) (2,4) (3,4).
using Pairs4 = std::vector<float>;

// Builds the tree that the replicates are held against. The pairs must number n(n-1)/2 for the n
// given; despite the alias, 2 and 5 ordinations are passed too. Leaf k stands for ordination k +
// 1. The linkage is kept with the tree because summarize_bootstrap is told of it in no other way.
tools::ObservedTree tree_of(const Pairs4& pairs, std::int32_t ordinations, tools::Linkage linkage) {
  const std::vector<float> square = tools::square_matrix(pairs, ordinations);
  tools::ObservedTree tree;
  tree.tree = tools::cluster(std::vector<double>(square.begin(), square.end()), ordinations, linkage);
  tree.leaves.resize(static_cast<std::size_t>(ordinations));
  std::iota(tree.leaves.begin(), tree.leaves.end(), 1);
  tree.linkage = linkage;
  return tree;
}

TEST(BootstrapSummary, Type7QuantilesByHand) {
  struct Case {
    std::vector<double> sorted;
    double q, expected;
  };
  // Counted from 1, the index is 1 + (n - 1)q, and its fraction weighs the two neighbours. For 0
  // to 40 and q = 0.975 it is 1 + 4 · 0.975 = 4.9, a tenth of the fourth value and nine tenths of
  // the fifth: 3 + 36 = 39. A single value is its own quantile for any q, and the infinite
  // neighbour must give infinity, not NaN.
  const std::vector<Case> cases = {
      {{5}, 0.025, 5},
      {{1, 2}, 0.5, 1.5},
      {{1, 2, 3, 4}, 0.25, 1.75},        // index 1.75: 0.25 · 1 + 0.75 · 2
      {{1, 2, 3, 4}, 0.0, 1},
      {{1, 2, 3, 4}, 1.0, 4},
      {{1, 2, 2, 4}, 0.5, 2},            // equal neighbours: the value itself
      {{0, 10, 20, 30, 40}, 0.975, 39},  // index 4.9
      {{-1, INFINITY}, 0.5, INFINITY},
      {{1, 2, 3}, -0.5, 1},  // taken into [0, 1], as R takes it
      {{1, 2, 3}, 1.5, 3},
  };
  for (const Case& c : cases) EXPECT_EQ(tools::type7_quantile(c.sorted, c.q), c.expected) << c.q;
  // No values, no quantile: NaN and not an error, which the pairs whose replicates are all NaN
  // depend on.
  EXPECT_TRUE(std::isnan(tools::type7_quantile({}, 0.5)));
}

TEST(BootstrapSummary, PercentileIntervalsAreRsQuantilesBitForBit) {
  // Replicate distances as a bootstrap gives them, and levels the users ask
  // for; R reads the values and writes its quantiles with 17 digits.
  std::vector<std::vector<float>> samples;
  tools::SplitMix64 random(99);
  // From a single value, where there is no neighbour to weigh, to sizes at which the index falls
  // on or between values for the levels below.
  for (const std::size_t n : {1u, 2u, 7u, 19u, 100u, 999u, 1000u, 4999u}) {
    std::vector<float> sample;
    for (std::size_t k = 0; k < n; ++k) {
      // The shift leaves 24 bits, taken into [0, 1), then spread to about 0.01 to 3.01, so the
      // values are positive like distances.
      sample.push_back(static_cast<float>(static_cast<double>(random.next() >> 40) * 0x1p-24 * 3.0 + 0.01));
    }
    if (n == 19) sample[3] = sample[4];  // ties
    samples.push_back(sample);
  }
  const std::vector<double> levels = {0.95, 0.9, 0.99, 0.5, 0.8, 0.123};
  std::string values;
  char text[64];
  for (const auto& sample : samples) {
    for (std::size_t k = 0; k < sample.size(); ++k) {
      // 17 digits bring each double back unchanged in R. The blank goes before each value but the
      // first, because a leading blank would make strsplit give an empty first word, and so an NA.
      std::snprintf(text, sizeof text, k == 0 ? "%.17g" : " %.17g", static_cast<double>(sample[k]));
      values += text;
    }
    values += "\n";
  }
  std::string level_text;
  for (const double level : levels) {
    std::snprintf(text, sizeof text, "%.17g\n", level);
    level_text += text;
  }
  // The script writes its results to a file, which the run hands back. It leaves with status 77
  // when Rscript is not found, to keep a missing R apart from one that failed.
  testsupport::RunSetup setup;
  setup.files = {{"values.txt", values}, {"levels.txt", level_text}};
  setup.program = "/bin/sh";
  setup.arguments = {
      "-c",
      "command -v Rscript >/dev/null 2>&1 || exit 77; exec Rscript --vanilla -e '"
      "levels <- scan(\"levels.txt\", quiet = TRUE); out <- character();"
      "for (line in readLines(\"values.txt\")) { x <- as.numeric(strsplit(line, \" \")[[1]]);"
      "  for (L in levels) out <- c(out, sprintf(\"%.17g %.17g\", "
      "    quantile(x, (1 - L) / 2, type = 7, names = FALSE), quantile(x, (1 + L) / 2, type = 7, names = FALSE))) };"
      "writeLines(out, \"quantiles.txt\")'"};
  const testsupport::RunResult result = testsupport::run_program(setup);
  // Must come before the check of the status, or a machine without R would fail the test instead
  // of skipping it.
  if (result.exit_status == 77) GTEST_SKIP() << "R is not installed (Debian: apt-get install r-base-core)";
  ASSERT_EQ(result.exit_status, 0) << result.err;
  // R writes one line for each sample and level, the levels running inside the samples; the loops
  // below read in the same nesting.
  std::istringstream in(result.files.at("quantiles.txt"));
  for (const auto& sample : samples) {
    // type7_quantile wants its values sorted, and R sorts for itself, so R was given them as
    // drawn.
    std::vector<double> sorted(sample.begin(), sample.end());
    std::sort(sorted.begin(), sorted.end());
    for (const double level : levels) {
      double lower = 0, upper = 0;
      ASSERT_TRUE(in >> lower >> upper);
      // The probability is worked out by the same operations as in the script. Another form of it
      // could differ in the last bit and move the quantile.
      EXPECT_EQ(bits(tools::type7_quantile(sorted, (1.0 - level) / 2.0)), bits(lower))
          << sample.size() << " values, level " << level;
      EXPECT_EQ(bits(tools::type7_quantile(sorted, (1.0 + level) / 2.0)), bits(upper))
          << sample.size() << " values, level " << level;
    }
  }
}

TEST(BootstrapSummary, IntervalsCountTheirNaNReplicatesAndLeaveThemOut) {
  // Two ordinations, one pair, eight replicates of which two are NaN.
  const tools::ObservedDistances observed{2, 16, {0.5f}};
  const std::vector<float> replicates = {0.4f, nan_value, 0.6f, 0.5f, 0.7f, nan_value, 0.3f, 0.55f};
  const tools::ObservedTree tree = tree_of({0.5f}, 2, tools::Linkage::average);
  // Level 0.5 puts the bounds at the quantiles 0.25 and 0.75.
  const tools::BootstrapSummary s = tools::summarize_bootstrap(observed, replicates, 8, 0.5, tree);
  ASSERT_EQ(s.pairs.size(), 1u);
  const tools::PairInterval& p = s.pairs[0];
  EXPECT_EQ(p.undefined, 2);
  EXPECT_EQ(p.distance, 0.5f);
  // The constant is 2 √16 = 8.
  EXPECT_EQ(p.normalized, 0.0625f);
  // In the order of the replicates, not sorted: the mean is compared exactly, and a sum of doubles
  // can change with its order.
  const std::vector<double> defined = {0.4f, 0.6f, 0.5f, 0.7f, 0.3f, 0.55f};
  double sum = 0;
  for (const double v : defined) sum += v;
  EXPECT_EQ(p.raw_spread.mean, sum / 6);
  std::vector<double> sorted = defined;
  std::sort(sorted.begin(), sorted.end());
  EXPECT_EQ(p.raw_spread.lower, tools::type7_quantile(sorted, 0.25));
  EXPECT_EQ(p.raw_spread.upper, tools::type7_quantile(sorted, 0.75));
  // Each replicate is divided and rounded to float first, then the quantiles are taken; dividing
  // the raw bounds instead could give other last digits. The division keeps the order, so no
  // second sort is needed.
  for (double& v : sorted) v = static_cast<float>(v / 8.0);
  EXPECT_EQ(p.normalized_spread.lower, tools::type7_quantile(sorted, 0.25));
  EXPECT_EQ(p.normalized_spread.upper, tools::type7_quantile(sorted, 0.75));
  // The NaN replicates have no tree: they hold no cluster.
  EXPECT_EQ(s.untreed, 2);
  ASSERT_EQ(s.clusters.size(), 1u);
  EXPECT_EQ(s.clusters[0].held, 6);
  // Divided by all 8 replicates, not by the 6 with a tree: an undefined replicate counts against
  // the support.
  EXPECT_EQ(s.clusters[0].support, 6.0 / 8.0);

  // All NaN: no interval at all.
  const std::vector<float> none = {nan_value, nan_value};
  const tools::BootstrapSummary empty = tools::summarize_bootstrap(observed, none, 2, 0.95, tree);
  EXPECT_EQ(empty.pairs[0].undefined, 2);
  EXPECT_TRUE(std::isnan(empty.pairs[0].raw_spread.mean));
  EXPECT_TRUE(std::isnan(empty.pairs[0].normalized_spread.upper));

  // Replicates or a tree that are not of the run.
  EXPECT_THROW((void)tools::summarize_bootstrap(observed, none, 3, 0.95, tree), std::invalid_argument);
  tools::ObservedTree other = tree;
  // The run has 2 ordinations, so a leaf for ordination 3 points outside it.
  other.leaves = {1, 3};
  EXPECT_THROW((void)tools::summarize_bootstrap(observed, none, 2, 0.95, other), std::invalid_argument);
}

TEST(BootstrapSummary, TheNearestOrdinationWithTiesAndNaNs) {
  struct Case {
    const char* name;
    Pairs4 pairs;
    std::int32_t nearest[4];
  };
  // Two marks that stand in place of an ordination's number, so a result has to be tested for them
  // before it is used as one.
  const std::int32_t tied = tools::nearest_tied, undefined = tools::nearest_undefined;
  // Ordination i looks at the three pairs it is part of. In the NaN case only (1,4) is undefined,
  // so 1 and 4 have no nearest, although their other distances are known, while 2 and 3 are not
  // touched. An infinity is an ordinary, very large distance: ordination 2 has infinity, 4 and
  // infinity, and its nearest is 3.
  const std::vector<Case> cases = {
      {"distinct", {1, 2, 3, 4, 5, 6}, {2, 1, 1, 1}},
      {"a tie for 1", {1, 1, 3, 4, 5, 6}, {tied, 1, 1, 1}},
      {"zeros", {0, 0, 0, 0, 0, 0}, {tied, tied, tied, tied}},
      {"a NaN", {1, 2, nan_value, 4, 5, 6}, {undefined, 1, 1, undefined}},
      {"an infinity", {INFINITY, 2, 3, 4, INFINITY, 6}, {3, 3, 1, 1}},
  };
  std::vector<float> replicates;
  for (const Case& c : cases) {
    for (std::int32_t i = 1; i <= 4; ++i) {
      EXPECT_EQ(tools::nearest_ordination(c.pairs, 4, i), c.nearest[i - 1]) << c.name << " ordination " << i;
    }
    // The five cases, end to end, also serve as five replicates of one run, so the counts below
    // can be checked against the table.
    replicates.insert(replicates.end(), c.pairs.begin(), c.pairs.end());
  }
  const tools::ObservedDistances observed{4, 10, {1, 2, 3, 4, 5, 6}};
  const tools::BootstrapSummary s =
      tools::summarize_bootstrap(observed, replicates, 5, 0.95, tree_of(observed.raw, 4, tools::Linkage::average));
  // times[k] counts ordination k + 1, and an ordination's own place stays 0.
  ASSERT_EQ(s.nearest.size(), 4u);
  // Ordination 1: 2 once, 3 once; tied twice; undefined once.
  EXPECT_EQ(s.nearest[0].times, (std::vector<std::int64_t>{0, 1, 1, 0}));
  EXPECT_EQ(s.nearest[0].tied, 2);
  EXPECT_EQ(s.nearest[0].undefined, 1);
  // Ordination 4: 1 three times; tied once; undefined once: every
  // replicate counted once.
  EXPECT_EQ(s.nearest[3].times, (std::vector<std::int64_t>{3, 0, 0, 0}));
  EXPECT_EQ(s.nearest[3].tied, 1);
  EXPECT_EQ(s.nearest[3].undefined, 1);
}

TEST(BootstrapSummary, ClusterSupportIsTheShareOfReplicatesHoldingExactlyThatSet) {
  // Observed: {1,2} close, {3,4} close: merges {1,2}, {3,4}, {1,2,3,4}.
  const Pairs4 observed_pairs = {1, 5, 5, 5, 5, 1};
  // The 25 object-variable pairs only set the normalizing constant; the trees are built from the
  // distances.
  const tools::ObservedDistances observed{4, 25, observed_pairs};
  const tools::ObservedTree tree = tree_of(observed_pairs, 4, tools::Linkage::average);
  // Replicates: the same tree; {1,3} and {2,4}; {1,2} and then 3 joining
  // it (a chain); a NaN.
  const Pairs4 same = {1, 6, 6, 6, 6, 2};
  const Pairs4 crossed = {5, 1, 5, 5, 1, 5};
  const Pairs4 chain = {1, 2, 7, 3, 7, 7};
  const Pairs4 broken = {1, 5, nan_value, 5, 5, 1};
  std::vector<float> replicates;
  for (const Pairs4* r : {&same, &crossed, &chain, &broken, &same}) replicates.insert(replicates.end(), r->begin(), r->end());
  const tools::BootstrapSummary s = tools::summarize_bootstrap(observed, replicates, 5, 0.95, tree);
  ASSERT_EQ(s.clusters.size(), 3u);
  // Looked up by the set: {1,2} and {3,4} merge at the same height, so the test does not rely on
  // which comes first.
  std::map<std::vector<std::int32_t>, std::int64_t> held;
  for (const tools::ClusterSupport& c : s.clusters) {
    held[c.ordinations] = c.held;
    EXPECT_EQ(c.support, static_cast<double>(c.held) / 5.0);
  }
  EXPECT_EQ(held.at({1, 2}), 3);  // same, chain, same
  EXPECT_EQ(held.at({3, 4}), 2);  // same twice
  EXPECT_EQ(held.at({1, 2, 3, 4}), 4);  // every tree but the NaN replicate's
  EXPECT_EQ(s.untreed, 1);
  // Merges are numbered from 1, and the last one, which joins everything, comes at the end.
  EXPECT_EQ(s.clusters.back().merge, 3);

  // The leaves of a tree over some ordinations only: ordination 2 kept out,
  // leaves 1, 2, 3 are ordinations 1, 3, 4; a NaN of ordination 2 does not
  // take a replicate's tree away.
  tools::ObservedTree partial;
  // Only one triangle of the matrix is filled in: leaves 2 and 3 are 1 apart, and both are 5 from
  // leaf 1.
  partial.tree = tools::cluster({0, 0, 0, 5, 0, 0, 5, 1, 0}, 3, tools::Linkage::average);
  partial.leaves = {1, 3, 4};
  // The three pairs with ordination 2 are NaN, the others as in the partial tree.
  const Pairs4 without_2 = {nan_value, 5, 5, nan_value, nan_value, 1};
  const tools::BootstrapSummary p = tools::summarize_bootstrap(observed, without_2, 1, 0.95, partial);
  ASSERT_EQ(p.clusters.size(), 2u);
  // Clusters are told in ordination numbers: the tree's leaves 2 and 3 come out as 3 and 4.
  EXPECT_EQ(p.clusters[0].ordinations, (std::vector<std::int32_t>{3, 4}));
  EXPECT_EQ(p.clusters[0].support, 1.0);
  EXPECT_EQ(p.clusters[1].ordinations, (std::vector<std::int32_t>{1, 3, 4}));
  EXPECT_EQ(p.untreed, 0);
}

TEST(BootstrapSummary, IdenticalOrdinationsHaveDistanceZeroAndSupportOneEverywhere) {
  tools::SplitMix64 random(17);
  testsupport::Biplots points(1);
  for (int j = 0; j < 20; ++j) {
    // Eighths between -6 and 6.375, which a float holds exactly.
    points[0].push_back({static_cast<float>(random.below(100)) / 8.0f - 6.0f,
                         static_cast<float>(random.below(100)) / 8.0f - 6.0f});
  }
  for (int i = 0; i < 4; ++i) points.push_back(points[0]);
  // 12 objects and 8 variables are the 20 points made above, in 2 dimensions for 5 ordinations.
  const analysis::RunParameters p{2, 5, 12, 8, 0};
  const testsupport::RunArrays run(p, points);
  tools::BootstrapSettings settings;
  settings.replicates = 40;
  settings.what = tools::Resample::both;
  const tools::ObservedDistances observed = tools::observed_distances(p, run.arrays.coordinates);
  const std::vector<float> replicates = tools::bootstrap_distances(p, run.arrays.coordinates, settings);
  // With all distances 0, each merge is a tie. Support 1 therefore needs the ties to be broken
  // alike in the observed tree and in each replicate's, for all three linkages.
  for (const tools::Linkage linkage : {tools::Linkage::average, tools::Linkage::complete, tools::Linkage::single}) {
    const tools::BootstrapSummary s =
        tools::summarize_bootstrap(observed, replicates, 40, 0.95, tree_of(observed.raw, 5, linkage));
    for (const tools::PairInterval& pair : s.pairs) {
      EXPECT_EQ(pair.distance, 0.0f);
      EXPECT_EQ(pair.raw_spread.mean, 0.0);
      EXPECT_EQ(pair.raw_spread.lower, 0.0);
      EXPECT_EQ(pair.normalized_spread.upper, 0.0);
    }
    ASSERT_EQ(s.clusters.size(), 4u);
    for (const tools::ClusterSupport& c : s.clusters) EXPECT_EQ(c.support, 1.0) << c.merge;
    // Each ordination has four others at distance 0, so no single one is nearest in any of the 40
    // replicates.
    for (const tools::NearestCounts& n : s.nearest) EXPECT_EQ(n.tied, 40);
  }
}

TEST(BootstrapSummary, NormalizedDistancesAreTheReportsDivision) {
  const std::vector<float> raw = {0.0f, 1.0f, 0.3f, 123.456f, nan_value, INFINITY};
  // The constant is twice the root of the number of pairs. For 1 it is 2 and halves exactly; for 7
  // it is not a whole number, so the rounding must agree too.
  for (const std::int32_t pairs : {1, 7, 1000000}) {
    const std::vector<float> normalized = tools::normalized_distances(raw, pairs);
    const float constant = analysis::normalizing_constant(pairs);
    for (std::size_t k = 0; k < raw.size(); ++k) {
      // The report's division works in place, so each value gets a row of its own and raw stays as
      // it was.
      std::vector<float> row = {raw[k]};
      analysis::normalize_distance_row(1, analysis::DistanceMatrix{row.data(), 1}, constant);
      // Compared by bytes, because the NaN would not equal itself.
      EXPECT_EQ(std::memcmp(&row[0], &normalized[k], sizeof(float)), 0) << raw[k] << " over " << pairs;
    }
  }
  // The square form: symmetric, diagonal 0.
  const std::vector<float> upper = {1, 2, 3};
  const std::vector<float> square = tools::square_matrix(upper, 3);
  EXPECT_EQ(square, (std::vector<float>{0, 1, 2, 1, 0, 3, 2, 3, 0}));
}

}  // namespace
