// explain end to end: every figure held against the program's own run on
// the same files, and its picture rendered by a real SVG renderer.
#include <gtest/gtest.h>

#include <cstdint>
#include <map>
#include <string>
#include <vector>

#include "support/records.h"
#include "support/run_harness.h"
#include "support/svg_rendering.h"
#include "support/usarrests_example.h"
#include "tools/svg/palette_colours.h"

namespace {

using testsupport::Example;
using testsupport::have_renderer;
using testsupport::lines;
using testsupport::nan_answers;
using testsupport::nan_data;
using testsupport::read_report;
using testsupport::render;
using testsupport::Report;
using testsupport::RunResult;
using testsupport::split_tabs;
using testsupport::svg_size;
using testsupport::words;
#ifdef BIPLOT_HAVE_PNG
using testsupport::decode;
using testsupport::Image;
#endif

// explain's distances are the report's, character for character, and its
// weights those of Q.TXT, for both weighting options and for several pairs
// of ordinations, either way round.
TEST(ExplainVerb, FiguresAreTheProgramsOwn) {
  Example example;
  for (const char* answers : {"answers0.txt", "answers1.txt"}) {
    const RunResult run = example.program(answers);
    ASSERT_EQ(run.exit_status, 0) << run.err;
    const Report report = read_report(run.out, 4);
    ASSERT_EQ(report.raw.size(), 4u);
    const auto q = lines(run.files.at("Q.TXT"));
    for (const auto& [a, b] : {std::pair{1, 4}, {4, 1}, {2, 3}, {1, 2}}) {
      SCOPED_TRACE(testing::Message() << answers << " " << a << " " << b);
      const RunResult text = example.tool({"explain", answers, std::to_string(a), std::to_string(b)});
      ASSERT_EQ(text.exit_status, 0) << text.err;
      std::map<std::string, std::string> figures;
      for (const auto& line : lines(text.out)) {
        for (const char* key : {"distance", "normalized distance", "normalizing constant"}) {
          if (line.rfind(std::string(" ") + key + "  ", 0) == 0) figures[key] = words(line).back();
        }
      }
      const auto ai = static_cast<std::size_t>(a - 1), bi = static_cast<std::size_t>(b - 1);
      EXPECT_EQ(figures["distance"], report.raw[ai][bi]);
      EXPECT_EQ(figures["normalized distance"], report.normalized[ai][bi]);
      EXPECT_NE(run.out.find("NORMALIZING CONSTANT =   " + figures["normalizing constant"]),
                std::string::npos);

      const RunResult tsv = example.tool({"explain", answers, std::to_string(a), std::to_string(b), "--tsv"});
      ASSERT_EQ(tsv.exit_status, 0) << tsv.err;
      const auto weights_a = words(q[static_cast<std::size_t>(1 + a)]);
      const auto weights_b = words(q[static_cast<std::size_t>(1 + b)]);
      ASSERT_EQ(weights_a.size(), 200u);
      double pair_shares = 0.0, object_shares = 0.0, variable_shares = 0.0;
      int pairs = 0;
      for (const auto& line : lines(tsv.out)) {
        const auto f = split_tabs(line);
        ASSERT_EQ(f.size(), 11u) << line;
        if (f[0] == "pair") {
          ++pairs;
          const int object = std::stoi(f[2]), variable = std::stoi(f[4]);
          const auto p = static_cast<std::size_t>((object - 1) * 4 + variable);
          EXPECT_EQ(f[6], weights_a[p - 1]) << line;
          EXPECT_EQ(f[7], weights_b[p - 1]) << line;
          pair_shares += std::stod(f[9]);
        } else if (f[0] == "object") {
          object_shares += std::stod(f[9]);
        } else if (f[0] == "variable") {
          variable_shares += std::stod(f[9]);
        }
      }
      EXPECT_EQ(pairs, 200);
      EXPECT_NEAR(pair_shares, 100.0, 1e-9);
      EXPECT_NEAR(object_shares, 100.0, 1e-9);
      EXPECT_NEAR(variable_shares, 100.0, 1e-9);
    }
  }
}

TEST(ExplainVerb, NamesRankingsAndTheTopCount) {
  Example example;
  const RunResult r = example.tool({"explain", "answers0.txt", "correlations, scale 1",
                                    "covariances, scale 1", "--names", "names.tsv", "--top", "3"});
  ASSERT_EQ(r.exit_status, 0) << r.err;
  EXPECT_NE(r.out.find("A: ordination 1 (correlations, scale 1)"), std::string::npos) << r.out;
  EXPECT_NE(r.out.find("The 3 pairs of largest share, of 200"), std::string::npos);
  EXPECT_NE(r.out.find("... and 47 more objects"), std::string::npos);
  EXPECT_NE(r.out.find("Murder"), std::string::npos);
  EXPECT_NE(r.out.find("... and 1 more variable, 5.94%"), std::string::npos);

  // The answers from standard input, "-", as the program takes them.
  testsupport::RunSetup setup;
  setup.program = BIPLOT_TOOLS_PATH;
  setup.arguments = {"explain", "-", "1", "4", "--names", "names.tsv", "--top", "3"};
  setup.input = example.dir.read_file("answers0.txt");
  setup.working_dir = example.dir.path();
  const RunResult piped = testsupport::run_program(setup);
  EXPECT_EQ(piped.exit_status, 0) << piped.err;
  EXPECT_EQ(piped.out, r.out);
}

// Usage errors and inputs that cannot be used: status 2 and a message.
TEST(ExplainVerb, ErrorsEndWithStatusTwo) {
  Example example;
  example.dir.write_file("bad-names.tsv", "kind\tindex\tname\nspecies\t1\tx\n");
  struct Case {
    std::vector<std::string> arguments;
    std::string message;
  };
  const Case cases[] = {
      {{"explain", "answers0.txt", "1", "9"}, "ordination 9 is not in the run: it has 4 ordinations"},
      {{"explain", "answers0.txt", "1", "nobody"}, "no ordination is named 'nobody'"},
      {{"explain", "missing.txt", "1", "2"}, "missing.txt"},
      {{"explain", "answers0.txt", "1", "2", "--names", "bad-names.tsv"}, "bad-names.tsv:2:1: error"},
      {{"explain", "answers0.txt", "1", "2", "--top", "0"}, ""},
      {{"explain", "answers0.txt", "1"}, ""},
      {{"explain", "answers0.txt", "1", "2", "-o", "no-such-dir/x.svg"}, "no-such-dir/x.svg: error"},
  };
  for (const Case& c : cases) {
    const RunResult r = example.tool(c.arguments);
    EXPECT_EQ(r.exit_status, 2) << testing::PrintToString(c.arguments) << r.err;
    EXPECT_NE(r.err.find(c.message), std::string::npos) << r.err;
  }
}

// One ordination with a point at the origin: its weights are NaN, so is
// its distance to every other, and explain says so with status 1. Where
// there is nothing to rank (equal weights, no pairs) it says why.
TEST(ExplainVerb, NaNEqualWeightsAndNoPairsAreTold) {
  Example example;
  example.dir.write_file("nan.dat", nan_data);
  example.dir.write_file("nan.txt", nan_answers);
  const RunResult nan = example.tool({"explain", "nan.txt", "1", "2"});
  EXPECT_EQ(nan.exit_status, 1) << nan.err;
  EXPECT_NE(nan.out.find("The distance is NaN: 2 of 4 pairs"), std::string::npos) << nan.out;
  const RunResult run = example.program("nan.txt");
  ASSERT_EQ(run.exit_status, 0) << run.err;
  const Report report = read_report(run.out, 3);
  ASSERT_EQ(report.raw.size(), 3u);
  EXPECT_NE(nan.out.find(" distance              " + report.raw[0][1] + "\n"), std::string::npos)
      << nan.out;
  EXPECT_NE(nan.out.find(" normalized distance   " + report.normalized[0][1] + "\n"),
            std::string::npos);
  const RunResult fine = example.tool({"explain", "nan.txt", "1", "3"});
  EXPECT_EQ(fine.exit_status, 0) << fine.err;
  const RunResult same = example.tool({"explain", "nan.txt", "3", "3", "-o", "same.svg"});
  EXPECT_EQ(same.exit_status, 0) << same.err;
  EXPECT_NE(same.out.find("the same weights"), std::string::npos) << same.out;
  EXPECT_NE(same.err.find("no picture"), std::string::npos);
  example.dir.write_file("none.txt", "nan.dat\n2\n3\n4\n0\n0\n");
  const RunResult none = example.tool({"explain", "none.txt", "1", "2"});
  EXPECT_EQ(none.exit_status, 0) << none.err;
  EXPECT_NE(none.out.find("no object-variable pairs"), std::string::npos) << none.out;
}

TEST(ExplainVerb, PictureRendersWithTheDifferenceColours) {
  if (!have_renderer()) GTEST_SKIP() << "rsvg-convert is not installed";
  Example example;
  const RunResult r = example.tool(
      {"explain", "answers0.txt", "1", "4", "--names", "names.tsv", "-o", "explain.svg"});
  ASSERT_EQ(r.exit_status, 0) << r.err;
  const std::string svg = example.dir.read_file("explain.svg");
  for (const char* label : {"Nevada", "Wyoming", "Murder", "Assault", "UrbanPop", "Rape",
                            "+.617218 A larger", "distance 4.52675, normalized .160045"}) {
    EXPECT_NE(svg.find(label), std::string::npos) << label;
  }
  const RunResult piped = example.tool(
      {"explain", "answers0.txt", "1", "4", "--names", "names.tsv", "-o", "-"});
  EXPECT_EQ(piped.out, svg);
  const std::string png = render(example.dir, "explain.svg");
  ASSERT_FALSE(png.empty()) << example.dir.read_file("render.err");
#ifdef BIPLOT_HAVE_PNG
  const Image image = decode(png);
  ASSERT_EQ(image.width, static_cast<std::uint32_t>(svg_size(svg, "width")));
  // California's UrbanPop is the largest difference, A above B: the top of
  // the scale. Its cell is the first with that colour in the cells group.
  const std::string red = tools::hex_colour(tools::blue_red(1.0));
  const std::size_t cell = svg.find("fill=\"" + red + "\"", svg.find("id=\"cells\""));
  ASSERT_NE(cell, std::string::npos);
  const std::size_t start = svg.rfind("<rect", cell);
  const double x = std::stod(svg.substr(svg.find(" x=\"", start) + 4));
  const double y = std::stod(svg.substr(svg.find(" y=\"", start) + 4));
  EXPECT_EQ(tools::hex_colour(image.at(x + 3, y + 3)), red);
  EXPECT_NE(svg.find("California, UrbanPop: A .851776, B .234558"), std::string::npos);
#endif
}

// The companion manual's section on the pictures: its explain block is what explain
// prints, and its two pictures are renderings of what the commands it shows
// draw today (of the same size, so not of an older layout).
TEST(ExplainVerb, TheManualShowsWhatTheCommandsMake) {
  const std::string readme = testsupport::read_whole_file(testsupport::source_dir() + "/doc/biplot-tools.md");
  const std::string marker = "<!-- explained: usarrests-1-4 -->\n```\n";
  const std::size_t start = readme.find(marker);
  ASSERT_NE(start, std::string::npos) << "doc/biplot-tools.md has no block marked usarrests-1-4";
  const std::size_t end = readme.find("```\n", start + marker.size());
  std::vector<std::string> shown;
  for (const auto& line : lines(readme.substr(start + marker.size(), end - start - marker.size()))) {
    if (line.rfind("$ ", 0) != 0) shown.push_back(line);
  }
  Example example;
  const RunResult r = example.tool({"explain", "answers0.txt", "1", "4", "--names", "names.tsv",
                                    "--top", "5", "-o", "usarrests-explain.svg"});
  ASSERT_EQ(r.exit_status, 0) << r.err;
  EXPECT_EQ(shown, lines(r.out));
  const RunResult plot =
      example.tool({"plot", "answers0.txt", "--names", "names.tsv", "-o", "usarrests-plot.svg"});
  ASSERT_EQ(plot.exit_status, 0) << plot.err;
#ifdef BIPLOT_HAVE_PNG
  for (const char* name : {"usarrests-explain", "usarrests-plot"}) {
    EXPECT_NE(readme.find(std::string("(") + name + ".png)"), std::string::npos) << name;
    const Image image =
        decode(testsupport::read_whole_file(testsupport::source_dir() + "/doc/" + name + ".png"));
    const std::string svg = example.dir.read_file(std::string(name) + ".svg");
    EXPECT_EQ(image.width, static_cast<std::uint32_t>(svg_size(svg, "width"))) << name;
    EXPECT_EQ(image.height, static_cast<std::uint32_t>(svg_size(svg, "height"))) << name;
  }
#endif
}

}  // namespace
