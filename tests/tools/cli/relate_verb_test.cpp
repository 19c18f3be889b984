// `biplot-tools relate` end to end: its statistics against vegan's
// protest(), ade4's RV and FactoMineR's coeffRV on the examples' real data,
// its distances against the program's report, the same bytes whatever the
// threads, its columns, a configuration without variance, and its errors.

#include <gtest/gtest.h>

#if defined(BIPLOT_HAVE_EIGEN)

#include <cmath>
#include <cstdlib>
#include <sstream>
#include <string>
#include <vector>

#include "support/records.h"
#include "support/report_values.h"
#include "support/statistics_runs.h"
#include "support/usarrests_example.h"

namespace {

using testsupport::read_tsv;
using testsupport::run_tool;
using testsupport::RunResult;
using testsupport::RunSetup;
using testsupport::TsvTable;

// Runs `relate` as a child process on real and made-up data, reads its tab-separated table back by
// column name, and holds the cells against another source: the report, R's statistics, or a second
// run of the tool with other options. A RunSetup carries the files and the command line from
// helper to helper, and a RunResult brings back the status, both output streams and the files
// written. The tests share only the constant table of example sets, so they can run in any order.
// All of it is compiled only where BIPLOT_HAVE_EIGEN is defined.
struct ExampleSet {
  const char* folder;
  std::vector<std::string> files;
  // Must also stand in `files`: the distance check looks its text up with `at`, which throws for a
  // file that was not listed.
  const char* answers;
  // R is told these counts as arguments, and `ordinations` also bounds the walk over the pairs, so
  // they must agree with the run that `answers` describes.
  int ordinations, objects, variables;
  const char* data;
};

// The test below expects 6 table rows and 12 reference lines for either set, which is 4 * 3 / 2
// pairs and two sides for each. A set with another number of ordinations needs those two numbers
// changed.
const ExampleSet example_sets[] = {
    {"usarrests", {"usarrests.dat", "answers0.txt", "names.tsv"}, "answers0.txt", 4, 50, 4, "usarrests.dat"},
    {"varespec", {"varespec.dat", "answers.txt", "names.tsv"}, "answers.txt", 4, 24, 44, "varespec.dat"},
};

// R's statistics of a set, one line per pair and side; "" with a skip
// message where R cannot give them.
std::string r_statistics(RunSetup setup, const ExampleSet& set, std::string& skip) {
  // `setup` came by value, so turning it into a shell command leaves the caller's run as it was.
  setup.program = "/bin/sh";
  // With `sh -c`, the word after the script becomes $0 and the rest become "$@", hence the "sh"
  // before the path of the R script. `exec` puts Rscript in the shell's place, so its exit status
  // is the one seen below. Status 77 is kept for "cannot run here", and its message goes to
  // standard error, where `skip` picks it up.
  setup.arguments = {"-c",
                     "command -v Rscript >/dev/null 2>&1 || { echo 'R is not installed (Debian: apt-get install "
                     "r-base-core)' >&2; exit 77; }; exec Rscript --vanilla \"$@\"",
                     "sh", testsupport::source_dir() + "/tests/tools/cli/relate_verb_reference.R", set.data,
                     std::to_string(set.ordinations), std::to_string(set.objects), std::to_string(set.variables),
                     "reference.txt"};
  setup.timeout_seconds = 300;
  const RunResult result = testsupport::run_program(setup);
  // Only this status fills `skip`. Other failures of R fall through to the check below and fail
  // the test.
  if (result.exit_status == 77) {
    skip = result.err;
    return "";
  }
  // EXPECT rather than ASSERT, since ASSERT returns without a value and this function returns a
  // string.
  EXPECT_EQ(result.exit_status, 0) << result.err;
  const auto found = result.files.find("reference.txt");
  // A missing file gives "" with `skip` still empty. The caller then compares no lines, and its
  // count of 12 fails, so the gap does not pass unseen.
  return found == result.files.end() ? "" : found->second;
}

// The tolerance is relative: against 0.5 the two may differ by 5e-10, against 0 not at all. A NaN
// on either side fails too, because a comparison with NaN is false.
void expect_relative(const std::string& ours, double theirs, const std::string& what) {
  const double value = std::strtod(ours.c_str(), nullptr);
  EXPECT_LE(std::fabs(value - theirs), 1e-9 * std::fabs(theirs)) << what << ": " << ours << " against " << theirs;
}

TEST(RelateVerb, StatisticsAreTheFieldsAndDistancesTheReports) {
  for (const ExampleSet& set : example_sets) {
    SCOPED_TRACE(set.folder);
    const RunSetup setup = testsupport::example_run(set.folder, set.files);
    // With 0 permutations there are no p values to work out; this test compares the statistics and
    // distances alone.
    const RunResult result = run_tool(setup, {"relate", set.answers, "--tsv", "--permutations", "0"});
    ASSERT_EQ(result.exit_status, 0) << result.err;
    EXPECT_EQ(result.err, "");
    const TsvTable table = read_tsv(result.out);
    // 4 ordinations make 4 * 3 / 2 = 6 pairs. It is an ASSERT because the loops below index the
    // rows without looking at the size.
    ASSERT_EQ(table.rows.size(), 6u);

    // The distances, as the report prints them.
    const RunResult report = testsupport::run_compare(setup, setup.files.at(set.answers));
    ASSERT_EQ(report.exit_status, 0) << report.err;
    const testsupport::Report printed = testsupport::read_report(report.out, set.ordinations);
    // `at` counts rows while i and l walk the pairs in the order 1-2, 1-3, 1-4, 2-3, 2-4, 3-4;
    // pair 2-3 is row 3.
    std::size_t at = 0;
    for (int i = 1; i < set.ordinations; ++i) {
      for (int l = i + 1; l <= set.ordinations; ++l, ++at) {
        const auto& row = table.rows[at];
        // The command has no --names, so the default name is expected even though names.tsv is
        // among the files.
        EXPECT_EQ(row.at("first"), "ordination " + std::to_string(i));
        EXPECT_EQ(row.at("second"), "ordination " + std::to_string(l));
        // The cell is read back as a float and written the way the report writes it, so the two
        // texts can be compared exactly, with no tolerance. Ordinations count from 1 and the
        // matrix from 0: pair 1-2 is raw[0][1].
        EXPECT_EQ(testsupport::report_text(std::strtof(row.at("distance").c_str(), nullptr)),
                  printed.raw[static_cast<std::size_t>(i - 1)][static_cast<std::size_t>(l - 1)]);
        EXPECT_EQ(testsupport::report_text(std::strtof(row.at("normalized").c_str(), nullptr)),
                  printed.normalized[static_cast<std::size_t>(i - 1)][static_cast<std::size_t>(l - 1)]);
      }
    }

    std::string skip;
    const std::string reference = r_statistics(setup, set, skip);
    // Goes on to the next set instead of skipping the test, so the distance checks made above
    // still count where R is not there.
    if (!skip.empty()) {
      std::cout << "R reference statistics skipped: " << skip;
      continue;
    }
    std::istringstream lines(reference);
    std::size_t compared = 0;
    // `compared` goes up in the loop header, once for each line that passed, and serves both as
    // the line's number and as the final count.
    for (std::string line; std::getline(lines, line); ++compared) {
      std::istringstream in(line);
      int first = 0, second = 0;
      std::string side;
      double m12 = 0, r = 0, rv_ade4 = 0, rv_factominer = 0;
      in >> first >> second >> side >> m12 >> r >> rv_ade4 >> rv_factominer;
      // A line with a field too few, or one that does not read as a number, puts the stream in a
      // failed state and stops the test here.
      ASSERT_TRUE(in) << line;
      const auto& row = table.rows[compared / 2];
      ASSERT_EQ(row.at("first"), "ordination " + std::to_string(first));
      ASSERT_EQ(row.at("second"), "ordination " + std::to_string(second));
      // Keeps the pair and the side for messages. In "1 2 objects 0.3" the side starts at 4 and
      // the blank after it is at 4 + 7 = 11, giving "1 2 objects". This counts on ordination
      // numbers of one digit.
      const std::string what = line.substr(0, line.find(' ', 4 + side.size()));
      // The side's word is part of the column name, so R's "objects" picks procrustes_objects_m2.
      // A word that is no such side makes `at` throw.
      expect_relative(row.at("procrustes_" + side + "_m2"), m12, what + " m12² (protest)");
      expect_relative(row.at("procrustes_" + side + "_r"), r, what + " r (protest)");
      // One column is held against both packages, so they must also agree with each other within
      // the tolerance.
      expect_relative(row.at("rv_" + side), rv_ade4, what + " RV (ade4)");
      expect_relative(row.at("rv_" + side), rv_factominer, what + " RV (FactoMineR)");
    }
    // 6 pairs by 2 sides. Without this an empty reference would pass, as the loop would have
    // nothing to compare.
    EXPECT_EQ(compared, 12u);
  }
}

TEST(RelateVerb, TheSameBytesWhateverTheThreadsAndOnASecondRun) {
  // 5 ordinations of 15 points each, the first 9 being objects and the last 6 variables.
  const RunSetup setup = testsupport::plane_run(testsupport::random_plane_points(5, 9 + 6, 21), 9);
  // Both outputs are held to the rule, the table and the text; the second also gives an option's
  // value after an equals sign.
  for (const char* format : {"--tsv", "--digits=6"}) {
    SCOPED_TRACE(format);
    const std::vector<std::string> command = {"relate", "answers.txt", format, "--permutations", "199"};
    // Adds options at the end of the common command, so the runs differ in nothing but what is
    // passed here.
    const auto with = [&](std::vector<std::string> more) {
      std::vector<std::string> arguments = command;
      arguments.insert(arguments.end(), more.begin(), more.end());
      return run_tool(setup, arguments);
    };
    const RunResult one = with({"--threads", "1"});
    ASSERT_EQ(one.exit_status, 0) << one.err;
    for (const char* threads : {"2", "8"}) EXPECT_EQ(with({"--threads", threads}).out, one.out) << threads;
    EXPECT_EQ(with({"--threads", "1"}).out, one.out);
    // ANSWERS as "-" reads the run from standard input. The output must match that of the named
    // file, so neither the source of the answers nor the default number of threads may show in it.
    RunSetup piped = setup;
    piped.input = setup.files.at("answers.txt");
    EXPECT_EQ(run_tool(piped, {"relate", "-", format, "--permutations", "199"}).out, one.out);
    // Guards the equalities above: if the seed had no effect on the output, equal bytes would say
    // little about the permutations.
    EXPECT_NE(with({"--seed", "2"}).out, one.out);
  }
}

TEST(RelateVerb, TheColumnsAndThePValuesTheyHoldOrNot) {
  const RunSetup setup = testsupport::plane_run(testsupport::random_plane_points(3, 8 + 5, 4), 8);
  // Compared as a whole, so a column added, renamed or moved fails the test.
  const std::vector<std::string> header = {
      "first", "second", "distance", "normalized", "procrustes_objects_m2", "procrustes_objects_r",
      "p_procrustes_objects", "procrustes_variables_m2", "procrustes_variables_r", "p_procrustes_variables",
      "rv_objects", "p_rv_objects", "rv_variables", "p_rv_variables", "p_holm_procrustes_objects",
      "p_holm_procrustes_variables", "p_holm_rv_objects", "p_holm_rv_variables"};
  const std::vector<std::string> p_columns(header.begin() + 14, header.end());
  for (const char* permutations : {"0", "99"}) {
    SCOPED_TRACE(permutations);
    const RunResult tsv = run_tool(setup, {"relate", "answers.txt", "--tsv", "--permutations", permutations});
    ASSERT_EQ(tsv.exit_status, 0) << tsv.err;
    const TsvTable table = read_tsv(tsv.out);
    EXPECT_EQ(table.header, header);
    ASSERT_EQ(table.rows.size(), 3u);
    for (const auto& row : table.rows) {
      for (const char* p : {"p_procrustes_objects", "p_procrustes_variables", "p_rv_objects", "p_rv_variables",
                            "p_holm_procrustes_objects", "p_holm_procrustes_variables", "p_holm_rv_objects",
                            "p_holm_rv_variables"}) {
        // Without permutations the p columns stay in the table and their cells are empty, so a
        // reader finds the same header either way.
        if (std::string(permutations) == "0") {
          EXPECT_EQ(row.at(p), "") << p;
        } else {
          // With 99 permutations the lowest p is (1 + 0) / (1 + 99) = 0.01, reached when no
          // permutation does as well as the data. An empty cell would read as 0 and fail the lower
          // bound; the upper bound holds Holm's products to 1.
          const double value = std::strtod(row.at(p).c_str(), nullptr);
          EXPECT_GE(value, 0.01) << p;
          EXPECT_LE(value, 1.0) << p;
        }
      }
      // Holm's p is never below the p it adjusts.
      if (std::string(permutations) != "0") {
        EXPECT_GE(std::strtod(row.at("p_holm_rv_objects").c_str(), nullptr),
                  std::strtod(row.at("p_rv_objects").c_str(), nullptr));
      }
    }
    // The text names the same columns, without p where there are none.
    const RunResult text = run_tool(setup, {"relate", "answers.txt", "--permutations", permutations});
    ASSERT_EQ(text.exit_status, 0) << text.err;
    const std::vector<std::string> lines = testsupport::lines(text.out);
    // Needed before lines[6] is read. A title, a header and 3 pairs for each side, with one line
    // between the two tables, make 11 lines and put the second title at index 6.
    ASSERT_GE(lines.size(), 11u);
    // The header is split at blanks, so the one column "Holm p(r)" counts as two words here.
    const std::vector<std::string> expected =
        std::string(permutations) == "0"
            ? std::vector<std::string>{"first", "second", "normalized", "m12²", "r", "RV"}
            : std::vector<std::string>{"first", "second", "normalized", "m12²", "r", "p(r)", "Holm", "p(r)",
                                       "RV", "p(RV)", "Holm", "p(RV)"};
    EXPECT_EQ(testsupport::words(lines[1]), expected);
    EXPECT_EQ(lines[0].rfind("Objects: ", 0), 0u) << lines[0];
    EXPECT_EQ(lines[6].rfind("Variables: ", 0), 0u) << lines[6];
    // Both sides are truth values: the legend on p must be missing with 0 permutations and present
    // with 99.
    EXPECT_EQ(text.out.find("p(r): (1 + permutations") == std::string::npos, std::string(permutations) == "0");
  }
}

TEST(RelateVerb, AConfigurationWithoutVarianceHasNaNStatisticsAndIsNamed) {
  // Ordination 2's variables all at one place (not the origin: their
  // weights, and so the distances, stay finite).
  testsupport::PlanePoints points = testsupport::random_plane_points(3, 8 + 5, 6);
  // Points 0 to 7 are the objects and 8 to 12 the five variables; points[1] is ordination 2. The
  // bounds must follow the 8 + 5 above.
  for (int m = 8; m < 13; ++m) points[1][static_cast<std::size_t>(m)] = {0.25, -0.5};
  RunSetup setup = testsupport::plane_run(points, 8);
  // Only ordination 2 gets a name, by which its rows are told apart below.
  setup.files["names.tsv"] = "kind\tindex\tname\nordination\t2\tflat\n";
  const RunResult result = run_tool(setup, {"relate", "answers.txt", "--names", "names.tsv", "--tsv",
                                            "--permutations", "19"});
  // Status 1 goes with a complete table: the NaN statistics are reported, yet the pairs are still
  // printed.
  EXPECT_EQ(result.exit_status, 1);
  // The whole of standard error is compared, so the warning comes once although ordination 2 is in
  // two pairs.
  EXPECT_EQ(result.err,
            "biplot-tools relate: warning: ordination 2 (flat): its variables all lie at one place (zero "
            "variance): Procrustes and RV on the variables of its pairs are NaN\n");
  const TsvTable table = read_tsv(result.out);
  ASSERT_EQ(table.rows.size(), 3u);
  for (const auto& row : table.rows) {
    // True for pairs 1-2 and 2-3, false for 1-3.
    const bool flat = row.at("first") == "flat" || row.at("second") == "flat";
    for (const char* column : {"procrustes_variables_m2", "procrustes_variables_r", "p_procrustes_variables",
                               "rv_variables", "p_rv_variables", "p_holm_rv_variables"}) {
      // Comparing with `flat` checks both directions. Pair 1-3 must keep its numbers, Holm's p
      // included, so the NaN of the other pairs may not spread through the adjustment.
      EXPECT_EQ(row.at(column) == "NaN", flat) << row.at("first") << " " << row.at("second") << " " << column;
    }
    // The flat variables touch one side only; distances and object statistics stay numbers in all
    // three pairs.
    for (const char* column : {"distance", "procrustes_objects_m2", "rv_objects", "p_rv_objects"}) {
      EXPECT_NE(row.at(column), "NaN") << column;
    }
  }
  const RunResult text = run_tool(setup, {"relate", "answers.txt", "--names", "names.tsv", "--permutations", "19"});
  EXPECT_EQ(text.exit_status, 1);
  EXPECT_NE(text.out.find("NaN"), std::string::npos);
  // A NaN can carry a sign bit, which must not reach the text.
  EXPECT_EQ(text.out.find("-NaN"), std::string::npos);
}

TEST(RelateVerb, UsageErrorsAndRunsItCannotRelate) {
  const RunSetup usarrests = testsupport::example_run("usarrests", {"usarrests.dat", "answers0.txt"});
  // A single ordination of 4 objects and 2 variables, which leaves no pair to compare.
  const RunSetup one = testsupport::plane_run(testsupport::random_plane_points(1, 6, 1), 4);
  // Each row gives a run, a command and a piece of the message that names the fault. Numbers must
  // be plain decimal digits, so 0x10 and 1e3 are refused. 18446744073709551616 is 2^64, one above
  // the highest seed, while 1099511627776 permutations read as a number and fail on memory. Parts
  // count from 0, so of 2 parts only 0 and 1 exist. A part file takes neither --tsv nor --digits.
  testsupport::expect_refused({
      {usarrests, {"relate", "answers0.txt", "--permutations", "-1"}, "--permutations"},
      {usarrests, {"relate", "answers0.txt", "--permutations", "0x10"}, "--permutations"},
      {usarrests, {"relate", "answers0.txt", "--permutations", "1099511627776"}, "MiB of memory at hand"},
      {usarrests, {"relate", "answers0.txt", "--seed", "18446744073709551616"},
       "--seed: the seed is a whole number from 0 to 18446744073709551615"},
      {usarrests, {"relate", "answers0.txt", "--seed", "1e3"}, "the seed is a whole number"},
      {usarrests, {"relate", "answers0.txt", "--threads", "0"}, "--threads"},
      {usarrests, {"relate", "answers0.txt", "--digits", "18"}, "--digits"},
      {usarrests, {"relate", "answers0.txt", "--shard", "3/2"}, "the part number 3 must be below the number of parts 2"},
      {usarrests, {"relate", "answers0.txt", "--shard", "2"}, "--shard"},
      {usarrests, {"relate", "answers0.txt", "--shard", "0/2", "--tsv"}, "--tsv: a part file holds numbers"},
      {usarrests, {"relate", "answers0.txt", "--shard", "0/2", "--digits", "3"}, "--digits: a part file holds"},
      {usarrests, {"relate", "answers0.txt", "-o", "no/such/folder.txt"}, "no/such/folder.txt"},
      {usarrests, {"relate"}, "ANSWERS"},
      {usarrests, {"relate", "missing.txt"}, "missing.txt"},
      {one, {"relate", "answers.txt"}, "answers.txt: error: relate compares ordinations two by two; the run has 1 ordination"},
  });
}

}  // namespace

#endif
