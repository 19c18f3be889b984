// The shipped example, examples/usarrests/: four ordinations of 50 states and
// 4 variables, run end to end with both answers files. Checks the layout of
// the report and of Q.TXT, and that the two agree with each other.

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <string>
#include <utility>
#include <vector>

#include "support/example_run.h"
#include "support/records.h"
#include "support/run_harness.h"

namespace {

using testsupport::crlf_records;
using testsupport::read_whole_file;
using testsupport::run_program;
using testsupport::RunResult;
using testsupport::RunSetup;
using testsupport::words;

constexpr int ordinations = 4;
constexpr int pairs = 200;  // 50 objects x 4 variables

std::string example_file(const std::string& name) {
  return read_whole_file(testsupport::source_dir() + "/examples/usarrests/" + name);
}

// A finite real as the program writes it (".375000", "5.166133E-02"); a
// failure for anything else.
double real_field(const std::string& text) {
  char* end = nullptr;
  const double v = std::strtod(text.c_str(), &end);
  EXPECT_TRUE(end == text.c_str() + text.size() && std::isfinite(v)) << "not a finite real: " << text;
  return v;
}

using Matrix = std::vector<std::vector<std::string>>;

// Rows of the report, "   i" then ordinations reals; the texts of the reals.
Matrix report_rows(const std::vector<std::string>& records, std::size_t first) {
  Matrix rows;
  for (int i = 1; i <= ordinations; ++i) {
    const std::string& record = records.at(first + static_cast<std::size_t>(i) - 1);
    SCOPED_TRACE(record);
    EXPECT_EQ(record.rfind("   " + std::to_string(i) + "  ", 0), 0u) << "row number " << i;
    std::vector<std::string> f = words(record);
    EXPECT_EQ(f.size(), static_cast<std::size_t>(ordinations) + 1);
    f.resize(ordinations + 1);
    EXPECT_EQ(f[0], std::to_string(i));
    rows.emplace_back(f.begin() + 1, f.end());
    for (const std::string& value : rows.back()) EXPECT_GE(real_field(value), 0.0) << value;
  }
  return rows;
}

void expect_zero_diagonal_and_symmetric(const Matrix& m) {
  for (int i = 0; i < ordinations; ++i) {
    EXPECT_EQ(m[i][i], ".000000") << "diagonal " << i + 1;
    for (int l = 0; l < ordinations; ++l) {
      EXPECT_EQ(m[i][l], m[l][i]) << "(" << i + 1 << "," << l + 1 << ")";
    }
  }
}

struct ExampleRun {
  RunResult result;
  std::vector<std::string> console;  // standard output, record by record
  std::vector<std::string> q;        // Q.TXT, record by record
};

ExampleRun run_example(const std::string& answers_file) {
  RunSetup setup;
  setup.files["usarrests.dat"] = example_file("usarrests.dat");
  setup.input = example_file(answers_file);
  ExampleRun run{run_program(setup), {}, {}};
  run.console = crlf_records(run.result.out);
  if (run.result.files.count("Q.TXT") != 0) run.q = crlf_records(run.result.files.at("Q.TXT"));
  return run;
}

// Each case runs one answers file: weighting option 0 or 1.
class UsArrestsRun : public testing::TestWithParam<const char*> {};

TEST(UsArrestsExample, TheShippedFilesAreThere) {
  const std::string data = example_file("usarrests.dat");
  EXPECT_EQ(crlf_records(data).size(), 216u) << "4 ordinations x 54 points, lines ending CR LF";
  EXPECT_EQ(example_file("answers0.txt"), "usarrests.dat\n2\n4\n50\n4\n0\n");
  EXPECT_EQ(example_file("answers1.txt"), "usarrests.dat\n2\n4\n50\n4\n1\n");
  const std::string points = example_file("points.txt");
  EXPECT_EQ(std::count(points.begin(), points.end(), '\n'), 54);
  EXPECT_NE(points.find("1 object Alabama\n"), std::string::npos);
  EXPECT_NE(points.find("54 variable Rape\n"), std::string::npos);
}

TEST_P(UsArrestsRun, ReportLayout) {
  const ExampleRun run = run_example(GetParam());
  EXPECT_EQ(run.result.exit_status, 0) << run.result.err;
  EXPECT_EQ(run.result.err, " STOP  \n");
  // Nine prompts, then the report: nine fixed records and two rows per ordination.
  ASSERT_EQ(run.console.size(), 9u + 9u + 2u * ordinations) << run.result.out;

  EXPECT_EQ(std::vector<std::string>(run.console.begin(), run.console.begin() + 9),
            testsupport::dialogue_prompts());

  // The report: fixed records around two blocks of four rows.
  const std::vector<std::string> report(run.console.begin() + 9, run.console.end());
  const std::pair<std::size_t, std::string> fixed[] = {
      {0, " "},
      {1, "  EUCLIDEAN DISTANCES BETWEEN BIPLOTS "},
      {2, " "},
      {7, " "},
      {8, "  NORMALIZING CONSTANT =   28.2843"},  // 2 * sqrt(200) = 28.28427
      {9, " "},
      {10, "  NORMALIZED EUCLIDEAN DISTANCES BETWEEN BIPLOTS "},
      {11, " "},
      {16, " "},
  };
  for (const auto& [index, text] : fixed) EXPECT_EQ(report[index], text) << "report record " << index + 1;

  const Matrix raw = report_rows(report, 3);
  const Matrix normalized = report_rows(report, 12);
  expect_zero_diagonal_and_symmetric(raw);
  expect_zero_diagonal_and_symmetric(normalized);

  const double constant = 2.0 * std::sqrt(static_cast<double>(pairs));
  for (int i = 0; i < ordinations; ++i) {
    for (int l = 0; l < ordinations; ++l) {
      const double d = real_field(raw[i][l]);
      const double n = real_field(normalized[i][l]);
      EXPECT_NEAR(n, d / constant, 1e-5 * (d / constant) + 1e-9) << "(" << i + 1 << "," << l + 1 << ")";
      // Every weight of options 0 and 1 lies in [-1, 1], so no normalized
      // distance can exceed 1.
      EXPECT_LT(n, 1.0);
    }
  }

  // What the example is about: the three correlation biplots (1 to 3) are
  // closer to one another than any of them is to the covariance biplot (4).
  double farthest_among_correlation = 0.0;
  for (int i = 0; i < 3; ++i) {
    for (int l = 0; l < 3; ++l) farthest_among_correlation = std::max(farthest_among_correlation, real_field(raw[i][l]));
  }
  for (int i = 0; i < 3; ++i) EXPECT_GT(real_field(raw[i][3]), 2.0 * farthest_among_correlation) << i + 1;
}

TEST_P(UsArrestsRun, PairWeightFileLayoutAndAgreementWithTheReport) {
  const ExampleRun run = run_example(GetParam());
  ASSERT_EQ(run.result.exit_status, 0) << run.result.err;
  ASSERT_EQ(run.q.size(), 2u + ordinations);
  EXPECT_EQ(run.q[0], " usarrests.dat            ") << "the 25-character name field after one blank";
  EXPECT_EQ(run.q[1], "   4  200");

  std::vector<std::vector<double>> weights;
  for (int i = 0; i < ordinations; ++i) {
    const std::string& record = run.q[2 + static_cast<std::size_t>(i)];
    SCOPED_TRACE("ordination " + std::to_string(i + 1));
    const std::vector<std::string> f = words(record);
    ASSERT_EQ(f.size(), static_cast<std::size_t>(pairs));
    weights.emplace_back();
    for (const std::string& value : f) {
      weights.back().push_back(real_field(value));
      EXPECT_LE(std::fabs(weights.back().back()), 1.0) << value;
    }
  }

  // The report's distances are those between the rows of Q.TXT, up to the
  // six or seven digits written.
  const Matrix raw = report_rows(
      std::vector<std::string>(run.console.begin() + 9, run.console.end()), 3);
  for (int i = 0; i < ordinations; ++i) {
    for (int l = 0; l < ordinations; ++l) {
      double sum = 0.0;
      for (int p = 0; p < pairs; ++p) sum += (weights[i][p] - weights[l][p]) * (weights[i][p] - weights[l][p]);
      EXPECT_NEAR(real_field(raw[i][l]), std::sqrt(sum), 1e-4) << "(" << i + 1 << "," << l + 1 << ")";
    }
  }
  EXPECT_EQ(run.result.files.at("usarrests.dat"), example_file("usarrests.dat")) << "the data file is left as it was";
}

INSTANTIATE_TEST_SUITE_P(BothWeightingOptions, UsArrestsRun, testing::Values("answers0.txt", "answers1.txt"),
                         [](const testing::TestParamInfo<const char*>& info) {
                           return std::string(info.param).substr(0, 8);
                         });

TEST(UsArrestsExample, TheTwoOptionsGiveDifferentWeights) {
  const ExampleRun squared = run_example("answers0.txt");
  const ExampleRun plain = run_example("answers1.txt");
  ASSERT_EQ(squared.q.size(), 2u + ordinations);
  ASSERT_EQ(plain.q.size(), 2u + ordinations);
  EXPECT_EQ(squared.q[0], plain.q[0]);
  EXPECT_EQ(squared.q[1], plain.q[1]);
  for (std::size_t i = 2; i < squared.q.size(); ++i) EXPECT_NE(squared.q[i], plain.q[i]) << "record " << i + 1;
}

}  // namespace
