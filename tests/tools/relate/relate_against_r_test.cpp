// relate's statistics held against the field's own: vegan's protest() and
// procrustes(symmetric = TRUE), ade4's RV and FactoMineR's coeffRV, on
// ordinations of real data sets (vegan's varespec and dune, ade4's doubs)
// made in R. The statistics agree within 1e-9 relative; the permuted
// statistics, drawn by other generators, agree in distribution. Skipped,
// with what to install, where R or one of the packages is missing.

#include <gtest/gtest.h>

#if defined(BIPLOT_HAVE_EIGEN)

#include <algorithm>
#include <cmath>
#include <sstream>
#include <string>
#include <vector>

#include "analysis/analysis_fixture.h"
#include "support/run_harness.h"
#include "tools/relate/relate_permutations.h"

namespace {

using testsupport::RunResult;
using testsupport::RunSetup;

// The reference files the R script writes, NAME -> bytes; a skip message
// instead where R cannot make them.
struct Reference {
  // Keyed by set name joined to a suffix, as file() asks for them: "dune.points",
  // "dune.statistics", "dune.null".
  std::map<std::string, std::string> files;
  // Empty when the files can be used; any other text makes SetUp() skip every test of the fixture
  // and is shown as the reason.
  std::string skip;
};

// The function-local static runs its lambda on the first call only, so R starts at most once per
// process and all sets and tests read the same files. The returned reference stays valid until the
// program ends.
const Reference& reference() {
  static const Reference made = [] {
    RunSetup setup;
    setup.program = "/bin/sh";
    // The argument after the -c text becomes $0, so the script's path reaches Rscript quoted,
    // whatever characters it holds. The exec puts Rscript in the shell's place, so the exit status
    // seen below is its own.
    setup.arguments = {"-c",
                       "command -v Rscript >/dev/null 2>&1 || { echo 'R is not installed (Debian: apt-get "
                       "install r-base-core)' >&2; exit 77; }; exec Rscript --vanilla \"$0\" .",
                       testsupport::source_dir() + "/tests/tools/relate/relate_reference.R"};
    setup.timeout_seconds = 600;
    const RunResult result = testsupport::run_program(setup);
    Reference reference;
    // 77 is what the shell line above exits with when Rscript is not found; its message on
    // standard error then becomes the reason for the skip. Another nonzero status is a failure,
    // not a skip.
    if (result.exit_status == 77) {
      reference.skip = result.err;
    } else {
      // EXPECT and not ASSERT: a fatal assertion returns void, which this lambda cannot do. The
      // files are stored after a failure too, and a missing one then throws from at() in file().
      EXPECT_EQ(result.exit_status, 0) << result.err;
      reference.files = result.files;
    }
    return reference;
  }();
  return made;
}

// Reading ends at the first word that is no number, without an error; leading blanks are skipped,
// which the p-value cut out with its space further down relies on.
std::vector<double> numbers(const std::string& text) {
  std::istringstream in(text);
  std::vector<double> values;
  for (double v; in >> v;) values.push_back(v);
  return values;
}

// A newline at the end of the text adds no empty line, so the line counts checked by the tests are
// those of the rows written.
std::vector<std::string> lines_of(const std::string& text) {
  std::vector<std::string> lines;
  std::istringstream in(text);
  for (std::string line; std::getline(in, line);) lines.push_back(line);
  return lines;
}

// The ordinations of one set as a run's arrays.
struct Set {
  std::int32_t ordinations = 0, objects = 0, variables = 0, dimensions = 0;
  testsupport::Biplots points;
};

// The first line holds the four counts; then comes one line per point, objects before variables,
// ordination after ordination.
Set read_set(const std::string& text) {
  Set set;
  const std::vector<std::string> lines = lines_of(text);
  const std::vector<double> shape = numbers(lines.at(0));
  set.ordinations = static_cast<std::int32_t>(shape.at(0));
  set.objects = static_cast<std::int32_t>(shape.at(1));
  set.variables = static_cast<std::int32_t>(shape.at(2));
  set.dimensions = static_cast<std::int32_t>(shape.at(3));
  const std::size_t points = static_cast<std::size_t>(set.objects + set.variables);
  EXPECT_EQ(lines.size(), 1 + static_cast<std::size_t>(set.ordinations) * points);
  set.points.resize(static_cast<std::size_t>(set.ordinations));
  for (std::size_t n = 1; n < lines.size(); ++n) {
    std::vector<float> point;
    for (const double v : numbers(lines[n])) {
      // The values are 32-bit ones already: the narrowing is exact.
      point.push_back(static_cast<float>(v));
      // Fails when the text holds a value a float cannot represent. The library would then work on
      // other numbers than R did, and a bound of 1e-9 could not be met.
      EXPECT_EQ(static_cast<double>(point.back()), v);
    }
    set.points[(n - 1) / points].push_back(point);
  }
  return set;
}

// The bound scales with the reference value, so a reference of zero demands exact equality. A NaN
// on either side fails, since its comparison is false.
void expect_relative(double ours, double theirs, const std::string& what) {
  EXPECT_LE(std::fabs(ours - theirs), 1e-9 * std::fabs(theirs)) << what << ": " << ours << " against " << theirs;
}

// The two-sample Kolmogorov-Smirnov statistic: the largest difference of
// the empirical distribution functions.
double ks_statistic(std::vector<double> a, std::vector<double> b) {
  // Both samples come by value, so sorting leaves the caller's vectors alone.
  std::sort(a.begin(), a.end());
  std::sort(b.begin(), b.end());
  std::size_t i = 0, j = 0;
  double largest = 0.0;
  // The loop may stop when one sample is used up: its function is then 1, and the other only rises
  // towards it, so the difference cannot grow again.
  while (i < a.size() && j < b.size()) {
    // Both samples step past every value equal to this one before they are compared, or ties would
    // count as differences. For {1, 2} and {2, 3}: at 1 the difference is 1/2 - 0, at 2 it is 1 -
    // 1/2, so the statistic is 0.5.
    const double at = std::min(a[i], b[j]);
    while (i < a.size() && a[i] <= at) ++i;
    while (j < b.size() && b[j] <= at) ++j;
    largest = std::max(largest, std::fabs(static_cast<double>(i) / static_cast<double>(a.size()) -
                                          static_cast<double>(j) / static_cast<double>(b.size())));
  }
  return largest;
}

class RelateAgainstR : public testing::TestWithParam<const char*> {
 protected:
  // A skip in SetUp() keeps the test's body from running, so file() is never asked for files that
  // were not made.
  void SetUp() override {
    if (!reference().skip.empty()) GTEST_SKIP() << "R reference statistics skipped: " << reference().skip;
  }
  const std::string& file(const std::string& suffix) const {
    return reference().files.at(std::string(GetParam()) + suffix);
  }
};

TEST_P(RelateAgainstR, ProcrustesAndRVAreTheFieldsWithin1e9) {
  const Set set = read_set(file(".points"));
  // Filled by position: dimensions come first, then ordinations, objects and variables.
  const analysis::RunParameters p{set.dimensions, set.ordinations, set.objects, set.variables, 0};
  const testsupport::RunArrays run(p, set.points);
  const tools::RelateInput input = tools::relate_input(run.arrays.coordinates, set.objects, set.variables);
  EXPECT_TRUE(tools::faulty_configurations(input).empty());
  const std::vector<tools::PairAgreement> observed = tools::observed_agreements(input);
  const std::vector<std::string> lines = lines_of(file(".statistics"));
  // Two lines for each pair, one per side. This must hold before the loop, which finds the pair as
  // n / 2.
  ASSERT_EQ(lines.size(), observed.size() * 2);
  for (std::size_t n = 0; n < lines.size(); ++n) {
    std::istringstream in(lines[n]);
    std::int32_t first = 0, second = 0;
    std::string side;
    double protest_ss, protest_r, procrustes_ss, rv_ade4, rv_factominer, p_protest;
    in >> first >> second >> side >> protest_ss >> protest_r >> procrustes_ss >> rv_ade4 >> rv_factominer >> p_protest;
    ASSERT_TRUE(in) << lines[n];
    const tools::PairAgreement& pair = observed[n / 2];
    ASSERT_EQ(pair.first, first);
    ASSERT_EQ(pair.second, second);
    // Any side other than "objects" is taken as the variables.
    const tools::Agreement& a = side == "objects" ? pair.objects : pair.variables;
    // The label is the line up to the first space from index 6 on, which lies inside the side's
    // name: "1 2 objects 0.3 ..." gives "1 2 objects".
    const std::string what = std::string(GetParam()) + " " + lines[n].substr(0, lines[n].find(' ', 6));
    expect_relative(a.m12_squared, protest_ss, what + " m12² (protest)");
    expect_relative(a.m12_squared, procrustes_ss, what + " m12² (procrustes)");
    expect_relative(a.r, protest_r, what + " r");
    expect_relative(a.rv, rv_ade4, what + " RV (ade4)");
    expect_relative(a.rv, rv_factominer, what + " RV (FactoMineR)");
  }
}

TEST_P(RelateAgainstR, PermutedStatisticsFollowTheFieldsDistribution) {
  const Set set = read_set(file(".points"));
  const analysis::RunParameters p{set.dimensions, set.ordinations, set.objects, set.variables, 0};
  const testsupport::RunArrays run(p, set.points);
  const tools::RelateInput input = tools::relate_input(run.arrays.coordinates, set.objects, set.variables);
  tools::RelateNullSettings settings;
  settings.permutations = 999;
  settings.threads = 4;
  const std::vector<double> null = tools::relate_null(input, settings);
  const std::size_t width = tools::relate_values_per_permutation(set.ordinations);
  const auto ours = [&](tools::RelateStatistic statistic) {
    std::vector<double> values;
    // The first pair stands at the start of each permutation's block, so its statistic is found
    // without a pair offset.
    for (std::size_t r = 0; r < 999; ++r) values.push_back(null[r * width + static_cast<std::size_t>(statistic)]);
    return values;
  };
  // The first pair's permuted statistics in R, by side and statistic.
  std::map<std::string, std::vector<double>> theirs;
  // Each line is a side, a statistic and then its permuted values.
  for (const std::string& line : lines_of(file(".null"))) {
    std::istringstream in(line);
    std::string side, statistic;
    in >> side >> statistic;
    for (double v; in >> v;) theirs[side + " " + statistic].push_back(v);
  }
  using S = tools::RelateStatistic;
  const std::pair<const char*, S> compared[] = {{"sites procrustes", S::procrustes_objects},
                                                {"sites rv", S::rv_objects},
                                                {"species procrustes", S::procrustes_variables},
                                                {"species rv", S::rv_variables}};
  // Two samples of 999 from one distribution: the statistic exceeds
  // 2.23 √(2/999) = 0.0998 with probability 1e-4.
  for (const auto& [name, statistic] : compared) {
    // The bound below is worked out for 999 values on each side. A name the file lacks shows up
    // here too, as operator[] gives an empty vector for it.
    ASSERT_EQ(theirs[name].size(), 999u) << name;
    EXPECT_LT(ks_statistic(ours(statistic), theirs[name]), 0.0998) << GetParam() << " " << name;
  }

  // The p-values of the first pair: each a share of 999 permutations, within
  // binomial error of each other.
  const std::vector<tools::PairRelation> tests =
      tools::relate_tests(tools::observed_agreements(input), null, 999);
  const std::vector<std::string> lines = lines_of(file(".statistics"));
  // The first two lines are the first pair's, objects and then variables; the choice by n below
  // rests on that order.
  for (std::size_t n = 0; n < 2; ++n) {
    const double p_protest = numbers(lines[n].substr(lines[n].rfind(' '))).at(0);
    const double p_ours = n == 0 ? tests[0].procrustes_objects.p : tests[0].procrustes_variables.p;
    // The floor keeps the allowance from vanishing for p-values near 0 or 1. At p = 0.001 the
    // variance term 0.000999 is raised to 0.001, the spread is about 0.001 and the allowed
    // difference 0.005.
    const double spread = std::sqrt(std::max(p_protest * (1 - p_protest), 0.001) / 999.0);
    EXPECT_LE(std::fabs(p_ours - p_protest), 5 * spread) << lines[n];
  }
}

// The names are both the test parameters and the prefixes of the reference files, so a new set
// needs files under its name from the R script.
INSTANTIATE_TEST_SUITE_P(RealSets, RelateAgainstR, testing::Values("varespec", "dune", "doubs"));

}  // namespace

#endif
