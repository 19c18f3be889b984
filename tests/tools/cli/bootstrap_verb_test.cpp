// `biplot-tools bootstrap` end to end: a replicate against the program's
// report on a data file of the drawn points, the same bytes whatever the
// threads, NaN replicates counted and reported, its errors; and plot's
// --support, from bootstrap's table or computed, drawn at the nodes.

#include <gtest/gtest.h>

#include <cmath>
#include <cstdlib>
#include <string>
#include <vector>

#include "support/report_values.h"
#include "support/statistics_runs.h"
#include "support/svg_rendering.h"
#include "support/usarrests_example.h"
#include "tools/bootstrap/bootstrap_replicates.h"
#include "tools/text/plain_numbers.h"

namespace {

using testsupport::PlanePoints;
using testsupport::read_tsv;
using testsupport::run_tool;
using testsupport::RunResult;
using testsupport::RunSetup;
using testsupport::TsvTable;

// Runs the command-line tool on generated runs and on example data, and judges its exit status,
// its messages and the tables or pictures it writes. A generated run of more than one ordination
// lists seven objects and then five variables for each ordination, and the tests reach points by
// that position. Tables come back through read_tsv, rows_of keeps one kind of row, and the tests
// index the pair rows in the order 1-2, 1-3, 2-3. The picture tests work in one directory, where
// bootstrap must write its table before plot reads it.
constexpr int objects = 7, variables = 5;

// The rows of one kind of the table.
std::vector<std::map<std::string, std::string>> rows_of(const TsvTable& table, const std::string& kind) {
  // The rows keep their order in the table, which the callers rely on when they index pairs by
  // number or compare clusters merge by merge. A table without a column "table" makes at() throw,
  // so a broken header fails the test instead of giving an empty result.
  std::vector<std::map<std::string, std::string>> rows;
  for (const auto& row : table.rows) {
    if (row.at("table") == kind) rows.push_back(row);
  }
  return rows;
}

TEST(BootstrapVerb, AReplicateIsTheProgramsReportOnADataFileOfTheDrawnPoints) {
  // Three ordinations give three pairs, and so the three rows expected below.
  const PlanePoints points = testsupport::random_plane_points(3, objects + variables, 8);
  const std::uint64_t seed = 2024;
  for (const tools::Resample what : {tools::Resample::objects, tools::Resample::variables, tools::Resample::both}) {
    SCOPED_TRACE(tools::resample_name(what));
    // With one replicate, its mean is that replicate's distance.
    const RunResult result =
        run_tool(testsupport::plane_run(points, objects),
                 {"bootstrap", "answers.txt", "--tsv", "--replicates", "1", "--seed", std::to_string(seed),
                  "--resample", tools::resample_name(what)});
    ASSERT_EQ(result.exit_status, 0) << result.err;
    const auto pairs = rows_of(read_tsv(result.out), "pair");
    ASSERT_EQ(pairs.size(), 3u);

    // Zero-based indices of the points drawn, one for each place. Both vectors are applied below
    // whatever is resampled, so draw_replicate has to fill the side that is not resampled as well:
    // left at its zeros, it would put the first point in every place.
    std::vector<std::int32_t> o(objects), v(variables);
    tools::draw_replicate(what, seed, 1, o, v);
    // The copy is overwritten place by place, but the source of each point is the untouched
    // original. Were o to begin 2, 0, 0, reading from the copy would give place 2 the point
    // already put in place 0, not the run's first object.
    PlanePoints drawn = points;
    for (std::size_t i = 0; i < points.size(); ++i) {
      for (int j = 0; j < objects; ++j) drawn[i][static_cast<std::size_t>(j)] = points[i][static_cast<std::size_t>(o[static_cast<std::size_t>(j)])];
      for (int m = 0; m < variables; ++m) {
        // Variables follow the objects, so both sides are shifted by the seven objects: v[1] = 3
        // copies column 10 into column 8.
        drawn[i][static_cast<std::size_t>(objects + m)] =
            points[i][static_cast<std::size_t>(objects + v[static_cast<std::size_t>(m)])];
      }
    }
    const RunSetup drawn_run = testsupport::plane_run(drawn, objects);
    const RunResult report = testsupport::run_compare(drawn_run, drawn_run.files.at("answers.txt"));
    ASSERT_EQ(report.exit_status, 0) << report.err;
    const testsupport::Report printed = testsupport::read_report(report.out, 3);
    // Counts through the table's rows while i and l walk the upper triangle: row 0 is pair 1-2,
    // row 1 is 1-3 and row 2 is 2-3.
    std::size_t at = 0;
    for (std::size_t i = 0; i < 3; ++i) {
      for (std::size_t l = i + 1; l < 3; ++l, ++at) {
        // The table's number is read as a float and written again as the report writes it, so the
        // two are compared as text, to the last digit the report shows.
        EXPECT_EQ(testsupport::report_text(std::strtof(pairs[at].at("mean").c_str(), nullptr)), printed.raw[i][l]);
        EXPECT_EQ(testsupport::report_text(std::strtof(pairs[at].at("normalized_mean").c_str(), nullptr)),
                  printed.normalized[i][l]);
        // An interval over a single replicate has nowhere to spread, so both of its ends are that
        // replicate's distance.
        EXPECT_EQ(pairs[at].at("lower"), pairs[at].at("mean"));
        EXPECT_EQ(pairs[at].at("upper"), pairs[at].at("mean"));
      }
    }
  }
}

TEST(BootstrapVerb, TheSameBytesWhateverTheThreadsAndOnASecondRun) {
  const RunSetup setup = testsupport::plane_run(testsupport::random_plane_points(5, objects + variables, 13), objects);
  // The second value is not a format but an option that stands in its place: without --tsv the
  // tool writes its text report, so both kinds of output are compared.
  for (const char* format : {"--tsv", "--resample=both"}) {
    SCOPED_TRACE(format);
    // Every call shares the run, the format and the 150 replicates, so only the options passed in
    // can make a difference. As 150 is not a multiple of 8, eight threads cannot all be given the
    // same number of replicates.
    const auto with = [&](std::vector<std::string> more) {
      std::vector<std::string> arguments = {"bootstrap", "answers.txt", format, "--replicates", "150"};
      arguments.insert(arguments.end(), more.begin(), more.end());
      return run_tool(setup, arguments);
    };
    const RunResult one = with({"--threads", "1"});
    ASSERT_EQ(one.exit_status, 0) << one.err;
    for (const char* threads : {"2", "8"}) EXPECT_EQ(with({"--threads", threads}).out, one.out) << threads;
    EXPECT_EQ(with({"--threads", "1"}).out, one.out);
    // Another seed has to change the output. Without this line the equalities above would also
    // hold for a tool that ignored its random draws.
    EXPECT_NE(with({"--seed", "2"}).out, one.out);
  }
}

TEST(BootstrapVerb, ReplicatesWithANaNDistanceAreCountedAndReported) {
  // Ordination 2's third object at the origin: its weights and distances
  // are NaN, and so are those of every replicate that draws it.
  PlanePoints points = testsupport::random_plane_points(3, objects + variables, 5);
  // Ordination 2 takes part in pairs 1-2 and 2-3, so those two become NaN while pair 1-3 stays
  // finite.
  points[1][2] = {0.0, 0.0};
  const RunSetup setup = testsupport::plane_run(points, objects);
  const RunResult result = run_tool(setup, {"bootstrap", "answers.txt", "--tsv", "--replicates", "60"});
  // The status is 1 because of the warnings, yet the table is still written and is read below.
  EXPECT_EQ(result.exit_status, 1);
  EXPECT_NE(result.err.find("biplot-tools bootstrap: warning: ordination 1 and ordination 2: the run's distance is NaN\n"),
            std::string::npos)
      << result.err;
  EXPECT_NE(result.err.find("warning: ordination 2 and ordination 3: the run's distance is NaN\n"), std::string::npos);
  const TsvTable table = read_tsv(result.out);
  const auto pairs = rows_of(table, "pair");
  ASSERT_EQ(pairs.size(), 3u);
  // Some replicates leave the object out, the others are NaN.
  const long undefined = std::strtol(pairs[0].at("nan_replicates").c_str(), nullptr, 10);
  // Both bounds follow from the draw: seven uniform draws out of seven objects miss a given one
  // with probability (6/7)^7, about 0.34, so about 20 of the 60 replicates stay finite and about
  // 40 are NaN.
  EXPECT_GT(undefined, 0);
  EXPECT_LT(undefined, 60);
  // The distance is that of the run itself, which holds the bad point, while the mean is taken
  // over the finite replicates and so remains a number.
  EXPECT_EQ(pairs[0].at("distance"), "NaN");
  EXPECT_NE(pairs[0].at("mean"), "NaN");
  EXPECT_EQ(pairs[1].at("nan_replicates"), "0");
  // Pairs 1-2 and 2-3 fail in the same replicates, those that draw the bad object, so their counts
  // must be equal.
  EXPECT_EQ(pairs[2].at("nan_replicates"), std::to_string(undefined));
  // Ordination 1's nearest is unknown where its distance to 2 is NaN.
  for (const auto& row : rows_of(table, "nearest")) {
    // This column holds an ordination's label, whereas the cluster rows further down list bare
    // numbers.
    if (row.at("first") == "ordination 1") {
      EXPECT_EQ(row.at("nan_replicates"), std::to_string(undefined));
    }
  }
  // The tree holds 1 and 3 alone: ordination 2 is kept out of it.
  const auto clusters = rows_of(table, "cluster");
  // Two leaves allow one merge. Its cluster is the whole tree, which any tree of the same two
  // leaves holds too, hence the share of exactly 1.
  ASSERT_EQ(clusters.size(), 1u);
  EXPECT_EQ(clusters[0].at("ordinations"), "1 3");
  EXPECT_EQ(clusters[0].at("share"), "1");

  const RunResult text = run_tool(setup, {"bootstrap", "answers.txt", "--replicates", "60"});
  EXPECT_EQ(text.exit_status, 1);
  EXPECT_NE(text.out.find("NaN: replicates whose distance is NaN"), std::string::npos) << text.out;
  EXPECT_NE(text.out.find("kept out of the dendrogram for their NaN distances: ordination 2"), std::string::npos);
  EXPECT_NE(text.out.find("(NaN)"), std::string::npos);
}

TEST(BootstrapVerb, UsageErrorsAndRunsItCannotDraw) {
  const RunSetup usarrests = testsupport::example_run("usarrests", {"usarrests.dat", "answers0.txt"});
  // One ordination of six points, four objects and two variables: a run that can be read but has
  // no pair to compare.
  const RunSetup one = testsupport::plane_run(testsupport::random_plane_points(1, 6, 1), 4);
  // Each case is a run, its arguments and a piece of the expected message. The level is an open
  // interval, so 0 and 1 are refused along with 1.5 and nan. Part numbers start at 0, so with two
  // parts 0/2 and 1/2 are valid and 3/2 is not. The count 1099511627776, which is 2^40, is refused
  // for the memory it needs, not as a malformed number.
  testsupport::expect_refused({
      {usarrests, {"bootstrap", "answers0.txt", "--replicates", "0"}, "--replicates"},
      {usarrests, {"bootstrap", "answers0.txt", "--replicates", "1099511627776"}, "MiB of memory at hand"},
      {usarrests, {"bootstrap", "answers0.txt", "--level", "0"}, "--level: the level of the intervals lies between 0 and 1"},
      {usarrests, {"bootstrap", "answers0.txt", "--level", "1"}, "--level: the level"},
      {usarrests, {"bootstrap", "answers0.txt", "--level", "1.5"}, "--level: the level"},
      {usarrests, {"bootstrap", "answers0.txt", "--level", "-0.5"}, "--level"},
      {usarrests, {"bootstrap", "answers0.txt", "--level", "nan"}, "--level: the level"},
      {usarrests, {"bootstrap", "answers0.txt", "--resample", "rows"}, "--resample"},
      {usarrests, {"bootstrap", "answers0.txt", "--linkage", "ward"}, "--linkage"},
      {usarrests, {"bootstrap", "answers0.txt", "--seed", "-1"}, "the seed is a whole number"},
      {usarrests, {"bootstrap", "answers0.txt", "--shard", "3/2"}, "the part number 3 must be below the number of parts 2"},
      {usarrests, {"bootstrap", "answers0.txt", "--shard", "0/0"}, "at least 1 part"},
      {usarrests, {"bootstrap", "answers0.txt", "--shard", "1/2", "--tsv"}, "--tsv: a part file holds numbers"},
      {one, {"bootstrap", "answers.txt"}, "answers.txt: error: bootstrap compares ordinations two by two; the run has 1 ordination"},
  });
}

// The texts of the group "support" of a picture, in order.
std::vector<std::string> support_texts(const std::string& svg) {
  std::vector<std::string> texts;
  // The tag is left open in the search so that other attributes may follow the id. A picture
  // without the group gives an empty list, which is what the plot without --support is checked
  // for.
  const std::size_t group = svg.find("<g id=\"support\"");
  if (group == std::string::npos) return texts;
  // The first closing tag ends the search, so the texts must lie directly in the group, with no
  // group nested before them.
  const std::size_t end = svg.find("</g>", group);
  // When no text is left, find gives npos, the largest value, so the same comparison ends the
  // loop. Starting again at at + 1 steps past the tag just read.
  for (std::size_t at = svg.find("<text", group); at < end; at = svg.find("<text", at + 1)) {
    // The text starts after the end of its opening tag, whatever attributes that tag carries.
    const std::size_t open = svg.find('>', at) + 1;
    texts.push_back(svg.substr(open, svg.find("</text>", open) - open));
  }
  return texts;
}

TEST(PlotSupport, TheBootstrapsSupportAtEachNodeFromItsTableOrComputed) {
  testsupport::Example example;
  const RunResult table =
      example.tool({"bootstrap", "answers0.txt", "--replicates", "200", "--tsv", "-o", "support.tsv"});
  ASSERT_EQ(table.exit_status, 0) << table.err;
  const RunResult from_file = example.tool({"plot", "answers0.txt", "--support", "support.tsv", "-o", "a.svg"});
  ASSERT_EQ(from_file.exit_status, 0) << from_file.err;
  // A number after --support makes plot compute the replicates itself. With the same count and
  // default options it must draw what bootstrap's table gave, so the two pictures are compared
  // byte by byte.
  const RunResult computed = example.tool({"plot", "answers0.txt", "--support", "200", "-o", "b.svg"});
  ASSERT_EQ(computed.exit_status, 0) << computed.err;
  const std::string svg = example.dir.read_file("a.svg");
  EXPECT_EQ(example.dir.read_file("b.svg"), svg);
  // Merge by merge, the share of the table's cluster rows, as a whole
  // percentage rounded down (100% only where every replicate holds it).
  std::vector<std::string> shares;
  for (const auto& row : rows_of(read_tsv(example.dir.read_file("support.tsv")), "cluster")) {
    // Rounding down keeps 0.995 at 99%, where rounding to the nearest would show 100% for a
    // cluster that some replicates lack.
    const double share = std::strtod(row.at("share").c_str(), nullptr);
    shares.push_back(std::to_string(static_cast<int>(std::floor(share * 100.0))) + "%");
  }
  // Three merges join the example's four ordinations, one text for each node.
  ASSERT_EQ(shares.size(), 3u);
  EXPECT_EQ(support_texts(svg), shares);
  EXPECT_NE(svg.find("at each node of the dendrogram: the share of bootstrap replicates"), std::string::npos);
  // Rendering is an extra check, made just where a renderer is installed; the comparisons above do
  // not depend on it.
  if (testsupport::have_renderer()) {
    EXPECT_FALSE(testsupport::render(example.dir, "a.svg").empty());
  }

  // Without --support, none of it.
  const RunResult plain = example.tool({"plot", "answers0.txt", "-o", "c.svg"});
  ASSERT_EQ(plain.exit_status, 0) << plain.err;
  EXPECT_TRUE(support_texts(example.dir.read_file("c.svg")).empty());
  EXPECT_EQ(example.dir.read_file("c.svg").find("bootstrap"), std::string::npos);
}

TEST(PlotSupport, ATableOfAnotherRunOrDamagedIsRefused) {
  testsupport::Example example;
  // varespec's tree clusters other ordinations than USArrests'.
  const RunSetup varespec = testsupport::example_run("varespec", {"varespec.dat", "answers.txt"});
  const RunResult other = run_tool(varespec, {"bootstrap", "answers.txt", "--replicates", "20", "--tsv"});
  ASSERT_EQ(other.exit_status, 0) << other.err;
  example.dir.write_file("other.tsv", other.out);
  example.dir.write_file("damaged.tsv", "table\tfirst\tmerge\nx\ty\tz\n");
  const RunResult own = example.tool({"bootstrap", "answers0.txt", "--replicates", "20", "--tsv"});
  ASSERT_EQ(own.exit_status, 0) << own.err;
  // Cuts the table where its last cluster row begins. The rows before it keep their line ends, so
  // the table is well formed and fails for its count alone, two clusters against three merges.
  example.dir.write_file("short.tsv", own.out.substr(0, own.out.rfind("cluster")));
  struct Case {
    std::string support, in_err;
  };
  // The first four values are taken as file names and the last two as counts. 1099511627777 is one
  // above the largest count allowed, 2^40.
  const Case cases[] = {
      {"other.tsv", "error: cluster 1 of the table holds the ordinations 3 4, merge 1 of the dendrogram 1 3"},
      {"damaged.tsv", "damaged.tsv:1:1: error: not a table of biplot-tools bootstrap --tsv: its header has no column \"share\""},
      {"short.tsv", "the table holds the support of 2 clusters, the dendrogram has 3 merges"},
      {"missing.tsv", "missing.tsv: error: cannot read the support table"},
      {"0", "--support: the number of replicates must be at least 1"},
      {"1099511627777", "--support: a count of replicates is a whole number from 1 to 1099511627776"},
  };
  for (const Case& c : cases) {
    const RunResult result = example.tool({"plot", "answers0.txt", "--support", c.support, "-o", "p.svg"});
    EXPECT_EQ(result.exit_status, 2) << c.support;
    EXPECT_NE(result.err.find(c.in_err), std::string::npos) << c.support << ": " << result.err;
    // A refusal must come before the picture is opened for writing, so that no empty or partial
    // file is left behind.
    EXPECT_FALSE(example.dir.exists("p.svg")) << c.support;
  }
}

}  // namespace
