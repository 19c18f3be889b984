// `biplot-tools permute` end to end: its distances against the program's
// report, bit for bit, a permuted distance against the report of a run whose
// points were moved the same way, the same bytes whatever the threads, its
// table for people, names, and the errors.

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <map>
#include <numeric>
#include <sstream>
#include <string>
#include <tuple>
#include <vector>

#include "support/in_process.h"
#include "support/records.h"
#include "support/report_values.h"
#include "support/run_harness.h"
#include "tools/check/load_run.h"
#include "tools/random/random_stream.h"
#include "tools/permute/null_distances.h"

namespace {

using testsupport::is_report_value;
using testsupport::read_whole_file;
using testsupport::RunResult;
using testsupport::RunSetup;

// Takes the setup by value, so one setup can serve several runs and `usarrests()` can be passed
// directly.
RunResult run_tool(RunSetup setup, std::vector<std::string> arguments) {
  setup.program = BIPLOT_TOOLS_PATH;
  setup.arguments = std::move(arguments);
  return testsupport::run_program(setup);
}

// Runs the main program, not the tools. It gets its answers on standard input, while the data file
// they name has to be among the setup's files.
RunResult run_compare(RunSetup setup, const std::string& answers) {
  setup.program = BIPLOT_COMPARE_PATH;
  setup.input = answers;
  return testsupport::run_program(setup);
}

// Empty parts in the middle are kept, but a separator at the very end adds none: "a\n\nb\n" gives
// "a", "" and "b". Empty text gives no parts, so line counts in the tests do not include one for
// the final line end.
std::vector<std::string> split(const std::string& text, char separator) {
  std::vector<std::string> parts;
  std::string part;
  std::istringstream in(text);
  while (std::getline(in, part, separator)) parts.push_back(part);
  return parts;
}

using testsupport::words;

// The tab-separated table: its rows, each a map from column to cell.
std::vector<std::map<std::string, std::string>> tsv_rows(const std::string& out) {
  // Cells are looked up by column name, so the tests do not depend on the order of the columns. A
  // column that is absent makes a later `at` throw.
  const std::vector<std::string> lines = split(out, '\n');
  std::vector<std::map<std::string, std::string>> rows;
  if (lines.empty()) return rows;
  const std::vector<std::string> header = split(lines[0], '\t');
  for (std::size_t k = 1; k < lines.size(); ++k) {
    const std::vector<std::string> cells = split(lines[k], '\t');
    EXPECT_EQ(cells.size(), header.size()) << lines[k];
    std::map<std::string, std::string> row;
    // Bounded by both lengths, because the EXPECT above does not stop on a row that is too short
    // or too long.
    for (std::size_t c = 0; c < cells.size() && c < header.size(); ++c) row[header[c]] = cells[c];
    rows.push_back(row);
  }
  return rows;
}

// Distance (i, l) of the program's raw and normalized matrices, as printed.
struct ReportDistances {
  // Kept as text, since the digits as printed are what is compared. The first word of a row is its
  // label, so with rows counted from 0 the distance (i, l) is found at [i - 1][l].
  std::vector<std::vector<std::string>> raw, normalized;
};
// Reads the report line by line with `matrix` as its state: a heading chooses the matrix, and the
// rows after it go there until the next heading.
ReportDistances report_distances(const std::string& out) {
  ReportDistances d;
  std::vector<std::vector<std::string>>* matrix = nullptr;
  for (std::string line : split(out, '\n')) {
    // A line that ends in CR LF still has the CR after the split.
    if (!line.empty() && line.back() == '\r') line.pop_back();
    // Has to be tested before the plain heading: "NORMALIZED EUCLIDEAN DISTANCES" contains
    // "EUCLIDEAN DISTANCES" too, and would otherwise be taken for the raw matrix.
    if (line.find("NORMALIZED EUCLIDEAN") != std::string::npos) {
      matrix = &d.normalized;
    } else if (line.find("EUCLIDEAN DISTANCES") != std::string::npos) {
      matrix = &d.raw;
    } else if (matrix != nullptr && words(line).size() > 1 && line.find('=') == std::string::npos) {
      // Only lines of two words or more without a "=" get here, which leaves out blank lines and
      // lines of settings. The tests assert the number of rows, so a stray line taken for a row
      // would show.
      matrix->push_back(words(line));
    }
  }
  return d;
}

// A small run: `ordinations` biplots of 7 objects and 5 variables in 2
// dimensions, coordinates from a seed, one point to a line.
constexpr int objects = 7, variables = 5;
using Points = std::vector<std::vector<std::pair<double, double>>>;

// The same seed gives the same points in every run, with the objects first and then the variables
// in each ordination.
Points small_points(int ordinations, std::uint64_t seed) {
  tools::SplitMix64 random(seed);
  Points points(static_cast<std::size_t>(ordinations));
  for (auto& ordination : points) {
    for (int j = 0; j < objects + variables; ++j) {
      // The shift leaves 24 bits, 0 to 16777215, and the division by 2^24 brings them into [0, 1)
      // before 0.5 is taken off. A draw of 4194304 gives 0.25 - 0.5 = -0.25. Each value is a
      // multiple of 2^-24 and fits a 32-bit real exactly. x and y are drawn in separate
      // statements, as C++ does not fix the order in which arguments are evaluated.
      const double x = static_cast<double>(random.next() >> 40) / 16777216.0 - 0.5;
      const double y = static_cast<double>(random.next() >> 40) / 16777216.0 - 0.5;
      ordination.emplace_back(x, y);
    }
  }
  return points;
}

RunSetup small_run(const Points& points) {
  std::string data;
  char line[64];
  for (const auto& ordination : points) {
    for (const auto& [x, y] : ordination) {
      // Nine significant digits are enough for a 32-bit real to be read back with the same bits,
      // so writing the points as text loses nothing.
      std::snprintf(line, sizeof line, "%.9g %.9g\n", x, y);
      data += line;
    }
  }
  RunSetup setup;
  setup.files["run.dat"] = data;
  // The answers in the order they are asked for: data file, dimensions, ordinations, objects,
  // variables and a last 0. For three ordinations the numbers are 2, 3, 7, 5, 0.
  setup.files["answers.txt"] = "run.dat\n2\n" + std::to_string(points.size()) + "\n" +
                               std::to_string(objects) + "\n" + std::to_string(variables) + "\n0\n";
  return setup;
}

RunSetup usarrests() {
  RunSetup setup;
  const std::string folder = testsupport::source_dir() + "/examples/usarrests/";
  for (const char* name : {"usarrests.dat", "answers0.txt", "answers1.txt"}) {
    setup.files[name] = read_whole_file(folder + name);
  }
  // Names made up here, with blanks in them, so that the expected table does not hang on the
  // example's own names file. The tests against the manual and the manual page replace them with
  // that file.
  setup.files["names.tsv"] =
      "kind\tindex\tname\nordination\t1\tscale 1\nordination\t2\tscale 0\n"
      "ordination\t3\tscale 0.5\nordination\t4\tcovariances\n";
  return setup;
}

// The observed distances are the run's own, as load_run computes them with
// the program's code: read back as 32-bit reals they have the bits of those
// the program computes, which its writer prints as the report does.
TEST(PermuteVerb, DistancesAreTheReportsBitForBit) {
  for (const char* answers : {"answers0.txt", "answers1.txt"}) {
    RunSetup setup = usarrests();
    // The answers are passed as text for standard input, while the tool further down opens the
    // same file by its name.
    const RunResult report = run_compare(setup, setup.files[answers]);
    ASSERT_EQ(report.exit_status, 0) << report.err;
    const ReportDistances expected = report_distances(report.out);
    ASSERT_EQ(expected.raw.size(), 4u);
    ASSERT_EQ(expected.normalized.size(), 4u);
    const RunResult result = run_tool(setup, {"permute", answers, "--tsv", "--permutations", "99"});
    ASSERT_EQ(result.exit_status, 0) << result.err;
    EXPECT_EQ(result.err, "");  // no progress when standard error is not a terminal
    const auto rows = tsv_rows(result.out);
    // Four ordinations make 4 * 3 / 2 = 6 pairs.
    ASSERT_EQ(rows.size(), 6u);
    // The same run in process, by the program's code.
    testsupport::TempDir dir;
    for (const auto& [name, bytes] : setup.files) dir.write_file(name, bytes);
    const tools::LoadedRun run = tools::load_run({answers}).run;
    const std::vector<float> normalized = tools::normalized_distances(run);
    // `at` walks the rows in the order the two loops give: (1,2), (1,3), (1,4), (2,3), (2,4),
    // (3,4). The verb has to print them in this order.
    std::size_t at = 0;
    for (std::int32_t i = 1; i <= 4; ++i) {
      for (std::int32_t l = i + 1; l <= 4; ++l, ++at) {
        SCOPED_TRACE(testing::Message() << answers << " " << i << "," << l);
        // No names file is given here, so the labels are the default ones, counted from 1.
        EXPECT_EQ(rows[at].at("first"), "ordination " + std::to_string(i));
        EXPECT_EQ(rows[at].at("second"), "ordination " + std::to_string(l));
        // Row i is at i - 1, but column l is at l, as the row's label takes place 0.
        const auto ri = static_cast<std::size_t>(i - 1), rl = static_cast<std::size_t>(l);
        EXPECT_TRUE(is_report_value(rows[at].at("distance"), expected.raw[ri][rl],
                                    run.arrays.distances(i, l)));
        // The normalized matrix is one flat array in which the first index runs fastest: the pair
        // (1,3) is at 0 + 4 * 2 = 8 and (2,3) at 1 + 4 * 2 = 9.
        EXPECT_TRUE(is_report_value(rows[at].at("normalized"), expected.normalized[ri][rl],
                                    normalized[static_cast<std::size_t>(i - 1 + 4 * (l - 1))]));
      }
    }
  }
}

TEST(PermuteVerb, APermutedDistanceIsTheReportOfARunWithThosePointsMoved) {
  // With one permutation the null mean is that permutation's distance; the
  // run whose second ordination has its points moved by the same draw gives
  // it in its report.
  const Points points = small_points(3, 4);
  // Given both to the verb and to `draw_permutation` below; the two sides agree only if they draw
  // from the same seed.
  const std::uint64_t seed = 12345;
  for (const char* what : {"objects", "variables", "both"}) {
    // Turns the word given to --permute into the library's own value; "both" is what is left after
    // the other two.
    const tools::Permuted kind = std::string(what) == "objects"     ? tools::Permuted::objects
                                 : std::string(what) == "variables" ? tools::Permuted::variables
                                                                    : tools::Permuted::both;
    const RunResult result = run_tool(small_run(points), {"permute", "answers.txt", "--tsv", "--permutations", "1",
                                                          "--seed", std::to_string(seed), "--permute", what});
    ASSERT_EQ(result.exit_status, 0) << result.err;
    const auto rows = tsv_rows(result.out);
    ASSERT_EQ(rows.size(), 3u);
    // Pairs (1,2), (1,3), (2,3) are numbers 0, 1, 2; take (1,3) and (2,3).
    for (const auto& [pair, first, second] : {std::tuple{1, 1, 3}, std::tuple{2, 2, 3}}) {
      // Asks for permutation number 1 of this pair, with pairs counted from 0 and permutations
      // from 1. The verb's single permutation has to be this very draw.
      std::vector<std::int32_t> o(objects), v(variables);
      tools::draw_permutation(kind, seed, static_cast<std::uint64_t>(pair), 1, o, v);
      // Moves a copy. `source` stays bound to the points as they were, so a place already
      // overwritten is never read again as if it were the original.
      Points moved = points;
      auto& target = moved[static_cast<std::size_t>(second - 1)];
      const auto& source = points[static_cast<std::size_t>(second - 1)];
      // Place j receives the point numbered o[j], not the other way round: with o[0] = 2, the
      // first object gets the third one's coordinates. Swapping the roles would apply the inverse
      // permutation.
      for (int j = 0; j < objects; ++j) target[static_cast<std::size_t>(j)] = source[static_cast<std::size_t>(o[static_cast<std::size_t>(j)])];
      for (int m = 0; m < variables; ++m) {
        // The variables come after the 7 objects, so with v[0] = 3 point 7 receives what point 10
        // held.
        target[static_cast<std::size_t>(objects + m)] =
            source[static_cast<std::size_t>(objects + v[static_cast<std::size_t>(m)])];
      }
      // Runs the main program on the moved points, so the expected distance does not come from the
      // code that computes the null distances.
      RunSetup setup = small_run(moved);
      const RunResult report = run_compare(setup, setup.files["answers.txt"]);
      ASSERT_EQ(report.exit_status, 0) << report.err;
      const ReportDistances d = report_distances(report.out);
      ASSERT_EQ(d.raw.size(), 3u);
      // Only the row at first - 1 and the column at `second` count here: for the pair (1,3) that
      // is [0][3]. In both pairs the moved ordination is the third, the second one of the pair.
      EXPECT_TRUE(is_report_value(rows[static_cast<std::size_t>(pair)].at("null_mean"),
                                  d.raw[static_cast<std::size_t>(first - 1)][static_cast<std::size_t>(second)]))
          << what << " pair " << first << "," << second;
    }
  }
}

TEST(PermuteVerb, TheSameBytesWhateverTheThreadsAndOnEveryRun) {
  const RunSetup setup = small_run(small_points(5, 9));
  // The second entry stands in the place of a format: it leaves the text table on and permutes
  // both kinds of points, so the two rounds cover both outputs.
  for (const char* format : {"--tsv", "--permute=both"}) {
    // 301 permutations do not divide evenly: two threads would have one left over, and eight would
    // have 8 * 37 = 296 and five more. A result that hung on how the work is shared out would show
    // here.
    const RunResult one = run_tool(setup, {"permute", "answers.txt", format, "--threads", "1", "--permutations", "301"});
    ASSERT_EQ(one.exit_status, 0) << one.err;
    for (const char* threads : {"2", "8"}) {
      const RunResult many = run_tool(setup, {"permute", "answers.txt", format, "--threads", threads, "--permutations", "301"});
      EXPECT_EQ(many.out, one.out) << threads;
    }
    const RunResult again = run_tool(setup, {"permute", "answers.txt", format, "--threads", "1", "--permutations", "301"});
    EXPECT_EQ(again.out, one.out);
    // The answers from standard input.
    RunSetup piped = setup;
    // "-" in place of the file name reads the answers from here. --threads is left out, so the
    // default number of threads has to give the same bytes as well.
    piped.input = setup.files.at("answers.txt");
    EXPECT_EQ(run_tool(piped, {"permute", "-", format, "--permutations", "301"}).out, one.out);
    // Shows that the seed reaches the draws; without this, output that ignored it would pass every
    // comparison above.
    const RunResult other_seed =
        run_tool(setup, {"permute", "answers.txt", format, "--permutations", "301", "--seed", "2"});
    EXPECT_NE(other_seed.out, one.out);
  }
}

TEST(PermuteVerb, TheSameBiplotTwiceScoresOneWithTheSmallestP) {
  // Both ordinations hold the same points, so the one pair has distance 0 and the score 1 - 0 /
  // null mean is 1. No permutation reaches 0, which leaves p = (1 + 0) / (1 + 999) = 0.001, and
  // Holm's adjustment over one pair multiplies by 1.
  Points points = small_points(1, 3);
  points.push_back(points[0]);
  const RunResult result = run_tool(small_run(points), {"permute", "answers.txt", "--tsv"});
  ASSERT_EQ(result.exit_status, 0) << result.err;
  const auto rows = tsv_rows(result.out);
  ASSERT_EQ(rows.size(), 1u);
  EXPECT_EQ(rows[0].at("distance"), "0");
  EXPECT_EQ(rows[0].at("normalized"), "0");
  EXPECT_EQ(rows[0].at("score"), "1");
  EXPECT_EQ(rows[0].at("p"), "0.001");
  EXPECT_EQ(rows[0].at("p_holm"), "0.001");
  // No option but --tsv was given, so this and the next two lines pin the defaults.
  EXPECT_EQ(rows[0].at("permuted"), "objects");
  EXPECT_EQ(rows[0].at("permutations"), "999");
  EXPECT_EQ(rows[0].at("seed"), "1");
}

// The table for people: names to the left, every number with 4 significant
// digits (or --digits) aligned on its point, p-values at their floor as
// "< 0.005" with the floor stated once, and what was done.
TEST(PermuteVerb, TheTextTableIsLabelledByNameAndSaysWhatWasDone) {
  const std::vector<std::string> arguments = {"permute",       "answers0.txt", "--names",
                                              "names.tsv",     "--permutations", "199",
                                              "--seed",        "42"};
  const RunResult result = run_tool(usarrests(), arguments);
  ASSERT_EQ(result.exit_status, 0) << result.err;
  // The figures can be followed by hand. In the first row the score is 1 - 1.461 / 8.087 = 0.8193.
  // The floor is 1 / 200 = 0.005, and Holm's adjustment over six pairs turns it into 6 * 0.005 =
  // 0.03.
  EXPECT_EQ(result.out,
            "first      second       distance  normalized  null mean  null 2.5%  null 97.5%   score        p  Holm p\n"
            "scale 1    scale 0        1.461      0.05166      8.087      7.27        8.87   0.8193  < 0.005    0.03\n"
            "scale 1    scale 0.5      0.6725     0.02378      8.623      7.577       9.481  0.922   < 0.005    0.03\n"
            "scale 1    covariances    4.527      0.16         7.175      6.665       7.605  0.3691  < 0.005    0.03\n"
            "scale 0    scale 0.5      0.8294     0.02932      7.721      6.908       8.519  0.8926  < 0.005    0.03\n"
            "scale 0    covariances    3.581      0.1266       6.087      5.619       6.534  0.4117  < 0.005    0.03\n"
            "scale 0.5  covariances    4.14       0.1464       6.723      6.217       7.238  0.3842  < 0.005    0.03\n"
            "< 0.005: the smallest p-value 199 permutations can give, 1 / (1 + 199)\n"
            "\n"
            "Permuted: the objects of the second ordination of each pair\n"
            "Number of permutations: 199 per pair, seed 42\n"
            "p: (1 + permutations with a distance at most the observed) / (1 + 199); Holm-adjusted over 6 pairs\n"
            "Score: 1 - distance / null mean (0: no closer than chance, 1: the same pair weights)\n");
  // Where no p-value reaches the floor, no floor is stated; --digits sets
  // the digits of every number.
  std::vector<std::string> variables = arguments;
  // Added to the same arguments, so the names, seed and number of permutations stay those of the
  // run above.
  variables.insert(variables.end(), {"--permute", "variables", "--digits", "2"});
  const RunResult few = run_tool(usarrests(), variables);
  ASSERT_EQ(few.exit_status, 0) << few.err;
  const std::vector<std::string> lines = split(few.out, '\n');
  // One heading, six rows, a blank line and four lines of explanation. A line stating the floor
  // would make it 13.
  ASSERT_EQ(lines.size(), 12u) << few.out;
  // Each name here is two words, so the distance is word 4, counted from 0. 1.461 with two digits
  // is 1.5.
  EXPECT_EQ(words(lines[1]).at(4), "1.5") << lines[1];  // "scale 1", "scale 0", then the distance
  EXPECT_EQ(lines[7], "");
  EXPECT_EQ(lines[8], "Permuted: the variables of the second ordination of each pair");
  EXPECT_EQ(few.out.find("< 0."), std::string::npos) << few.out;
}

TEST(PermuteVerb, ANaNDistanceGetsNaNStatisticsAndNamesAlignByCharacter) {
  // Ordination 3 has an object at the origin: its distances are NaN.
  RunSetup setup;
  // Two objects and two variables make four points to an ordination, so the ninth point, "0 0", is
  // the first object of the third.
  setup.files["n.dat"] = "1 0\n0 2\n3 4\n1 1\n1 1\n2 0\n0 1\n-1 2\n0 0\n2 0\n0 1\n-1 2\n";
  setup.files["answers.txt"] = "n.dat\n2\n3\n2\n2\n0\n";
  // The names hold letters that take two bytes in UTF-8 but one column on screen. The second
  // ordination is left without a name.
  setup.files["names.tsv"] = "kind\tindex\tname\nordination\t1\tQuébec\nordination\t3\tZürich\n";
  const RunResult result = run_tool(setup, {"permute", "answers.txt", "--names", "names.tsv"});
  ASSERT_EQ(result.exit_status, 0) << result.err;
  // The NaN is warned of, yet the status above is still 0 and the table is printed.
  EXPECT_NE(result.err.find("warning"), std::string::npos) << result.err;
  const std::vector<std::string> lines = split(result.out, '\n');
  ASSERT_GE(lines.size(), 4u);
  // The column is as wide as "ordination 2", 12 characters, and two blanks follow, so "Québec"
  // with its 6 characters gets 8 blanks. Padding by bytes would give 7 and set the row one place
  // off.
  EXPECT_EQ(lines[1].rfind("Québec        ordination 2", 0), 0u) << lines[1];
  EXPECT_EQ(lines[2].rfind("Québec        Zürich ", 0), 0u) << lines[2];
  // Two names and eight numbers: with the distance NaN, the null statistics, the score and both
  // p-values are NaN too, not left empty.
  EXPECT_EQ(words(lines[2]), (std::vector<std::string>{"Québec", "Zürich", "NaN", "NaN", "NaN",
                                                        "NaN", "NaN", "NaN", "NaN", "NaN"}));
  const RunResult tsv = run_tool(setup, {"permute", "answers.txt", "--tsv"});
  ASSERT_EQ(tsv.exit_status, 0) << tsv.err;
  const auto rows = tsv_rows(tsv.out);
  ASSERT_EQ(rows.size(), 3u);
  for (const char* column : {"distance", "normalized", "null_mean", "null_2.5%", "null_97.5%", "score", "p", "p_holm"}) {
    // Row 1 is the pair (1,3), the first of the two that involve the third ordination.
    EXPECT_EQ(rows[1].at(column), "NaN") << column;
  }
}

TEST(PermuteVerb, UsageErrorsAndRunsItCannotTest) {
  RunSetup one = small_run(small_points(1, 1));
  // Each case brings its own files, because the last one needs a run with a single ordination
  // while the others fail on a run that is otherwise good.
  struct Case {
    RunSetup setup;
    std::vector<std::string> arguments;
    std::string in_err;
  };
  // The numbers lie just outside their ranges: 0 where counting starts at 1, and 0 and 18 around
  // the 1 to 17 digits. The last case wants the whole sentence, with "ordination" in the singular.
  const Case cases[] = {
      {usarrests(), {"permute", "answers0.txt", "--permute", "rows"}, "--permute"},
      {usarrests(), {"permute", "answers0.txt", "--permutations", "0"}, "--permutations"},
      {usarrests(), {"permute", "answers0.txt", "--threads", "0"}, "--threads"},
      {usarrests(), {"permute", "answers0.txt", "--seed", "-1"}, "--seed"},
      {usarrests(), {"permute", "answers0.txt", "--digits", "0"}, "--digits"},
      {usarrests(), {"permute", "answers0.txt", "--digits", "18"}, "--digits"},
      {usarrests(), {"permute"}, "ANSWERS"},
      {usarrests(), {"permute", "missing.txt"}, "missing.txt"},
      {one, {"permute", "answers.txt"}, "answers.txt: error: permute compares ordinations two by two; the run has 1 ordination"},
  };
  for (const Case& c : cases) {
    const RunResult result = run_tool(c.setup, c.arguments);
    EXPECT_EQ(result.exit_status, 2) << testing::PrintToString(c.arguments);
    EXPECT_NE(result.err.find(c.in_err), std::string::npos) << result.err;
    // A refused call must leave standard output empty, so a script that reads the table never gets
    // half of one.
    EXPECT_EQ(result.out, "") << testing::PrintToString(c.arguments);
  }
  EXPECT_NE(run_tool(usarrests(), {"--help"}).out.find("permute"), std::string::npos);
  const RunResult help = run_tool(usarrests(), {"permute", "--help"});
  EXPECT_EQ(help.exit_status, 0);
  for (const char* option : {"--permutations", "--seed", "--permute", "--threads", "--digits", "--tsv", "--names"}) {
    EXPECT_NE(help.out.find(option), std::string::npos) << option;
  }
}

TEST(PermuteVerb, TheManualsTableIsWhatTheVerbPrints) {
  // The block marked "<!-- biplot-tools output: usarrests-permute -->", its
  // "$ " command lines left out.
  const std::string manual = read_whole_file(testsupport::source_dir() + "/doc/biplot-tools.md");
  // The opening fence belongs to the marker, so the text shown starts right behind it.
  const std::string marker = "<!-- biplot-tools output: usarrests-permute -->\n```\n";
  const std::size_t start = manual.find(marker);
  ASSERT_NE(start, std::string::npos);
  const std::size_t end = manual.find("```", start + marker.size());
  ASSERT_NE(end, std::string::npos);
  std::string shown;
  for (const std::string& line : split(manual.substr(start + marker.size(), end - start - marker.size()), '\n')) {
    // Puts back the line end that `split` removed; the final line end makes no extra empty line,
    // so `shown` can be compared byte for byte.
    if (line.rfind("$ ", 0) != 0) shown += line + "\n";
  }
  RunSetup setup = usarrests();
  setup.files["names.tsv"] = read_whole_file(testsupport::source_dir() + "/examples/usarrests/names.tsv");
  // Neither the seed nor the number of permutations is given, so the manual shows a run with the
  // defaults. A change to these or to the table's wording needs the manual's block brought up to
  // date.
  const RunResult result = run_tool(setup, {"permute", "answers0.txt", "--names", "names.tsv"});
  ASSERT_EQ(result.exit_status, 0) << result.err;
  EXPECT_EQ(shown, result.out);
}

TEST(PermuteVerb, TheManualPagesExampleIsWhatTheVerbPrints) {
  // The lines after the command, up to "\\&...", each its columns 1, 2 and 9
  // of the table, set apart by two blanks or more.
  const std::string page = read_whole_file(testsupport::source_dir() + "/man/biplot-tools.1");
  // Searches the source of the page, not the page as displayed, so the hyphen appears with its
  // backslash as roff writes it.
  const std::string command = "| cut \\-f 1,2,9\n";
  const std::size_t start = page.find(command);
  ASSERT_NE(start, std::string::npos);
  const std::size_t end = page.find("\\&...", start);
  ASSERT_NE(end, std::string::npos);
  const std::vector<std::string> shown = split(page.substr(start + command.size(), end - start - command.size()), '\n');
  RunSetup setup = usarrests();
  setup.files["names.tsv"] = read_whole_file(testsupport::source_dir() + "/examples/usarrests/names.tsv");
  const RunResult result = run_tool(setup, {"permute", "answers0.txt", "--names", "names.tsv", "--tsv"});
  ASSERT_EQ(result.exit_status, 0) << result.err;
  const std::vector<std::string> table = split(result.out, '\n');
  ASSERT_GE(table.size(), shown.size());
  for (std::size_t k = 0; k < shown.size(); ++k) {
    std::vector<std::string> columns;
    std::string line = shown[k];
    // Cuts at two blanks or more, so the single blank inside a name stays: "scale 1  scale 0
    // 0.001" gives "scale 1", "scale 0" and "0.001". What is left after the last gap is the final
    // column, added behind the loop.
    for (std::size_t at; (at = line.find("  ")) != std::string::npos;) {
      columns.push_back(line.substr(0, at));
      line = line.substr(line.find_first_not_of(' ', at));
    }
    columns.push_back(line);
    const std::vector<std::string> cells = split(table[k], '\t');
    // `cut` counts columns from 1, so its 1, 2 and 9 are the cells 0, 1 and 8, and nine cells are
    // needed before they are read.
    ASSERT_GE(cells.size(), 9u);
    EXPECT_EQ(columns, (std::vector<std::string>{cells[0], cells[1], cells[8]})) << shown[k];
  }
}

}  // namespace
