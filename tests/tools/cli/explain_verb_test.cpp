// explain end to end: every figure held against the program's own run on
// the same files, and its picture rendered by a real SVG renderer.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <map>
#include <string>
#include <vector>

#include "support/in_process.h"
#include "support/records.h"
#include "support/report_values.h"
#include "support/run_harness.h"
#include "support/svg_rendering.h"
#include "support/usarrests_example.h"
#include "tools/check/load_run.h"
#include "tools/output/picture_output.h"
#include "tools/svg/palette_colours.h"
#include "tools/text/plain_numbers.h"

namespace {

using testsupport::Example;
using testsupport::is_report_value;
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

// The values of explain's table, read back as 32-bit reals, have the bits of
// those the program's code computes, and the program's writer gives them the
// characters of its report and Q.TXT: its summary rows (the distances and the
// normalizing constant) and the weights of every pair, for both weighting
// options and for several pairs of ordinations, either way round. Its shares
// add up to the whole, and the text shows the same distances rounded.
TEST(ExplainVerb, FiguresAreTheProgramsOwn) {
  Example example;
  for (const char* answers : {"answers0.txt", "answers1.txt"}) {
    const RunResult run = example.program(answers);
    ASSERT_EQ(run.exit_status, 0) << run.err;
    const Report report = read_report(run.out, 4);
    ASSERT_EQ(report.raw.size(), 4u);
    const auto q = lines(run.files.at("Q.TXT"));
    std::string constant;
    for (const auto& line : lines(run.out)) {
      if (line.find("NORMALIZING CONSTANT =") != std::string::npos) constant = words(line).back();
    }
    // The same run in process, by the program's code (the example's folder
    // is the current one while it lives).
    const tools::LoadResult loaded = tools::load_run({answers});
    const tools::LoadedRun& computed = loaded.run;
    const std::vector<float> normalized = tools::normalized_distances(computed);
    for (const auto& [a, b] : {std::pair{1, 4}, {4, 1}, {2, 3}, {1, 2}}) {
      SCOPED_TRACE(testing::Message() << answers << " " << a << " " << b);
      const auto ai = static_cast<std::size_t>(a - 1), bi = static_cast<std::size_t>(b - 1);
      const RunResult tsv = example.tool({"explain", answers, std::to_string(a), std::to_string(b), "--tsv"});
      ASSERT_EQ(tsv.exit_status, 0) << tsv.err;
      const auto weights_a = words(q[static_cast<std::size_t>(1 + a)]);
      const auto weights_b = words(q[static_cast<std::size_t>(1 + b)]);
      ASSERT_EQ(weights_a.size(), 200u);
      std::map<std::string, std::string> summary;
      double pair_shares = 0.0, object_shares = 0.0, variable_shares = 0.0;
      int pairs = 0;
      const auto rows = lines(tsv.out);
      ASSERT_FALSE(rows.empty());
      EXPECT_EQ(rows[0], "kind\trank\tobject\tobject_name\tvariable\tvariable_name\tweight_a\t"
                         "weight_b\tdifference\tshare\tcumulative_share\tstatistic\tvalue");
      for (const auto& line : rows) {
        const auto f = split_tabs(line);
        ASSERT_EQ(f.size(), 13u) << line;
        if (f[0] == "summary") {
          EXPECT_EQ(pairs, 0) << "a summary row after the pairs: " << line;
          summary[f[11]] = f[12];
        } else if (f[0] == "pair") {
          ++pairs;
          const int object = std::stoi(f[2]), variable = std::stoi(f[4]);
          const auto p = (object - 1) * 4 + variable;
          const auto k = static_cast<std::size_t>(p - 1);
          EXPECT_TRUE(is_report_value(f[6], weights_a[k], computed.arrays.pair_weights(a, p))) << line;
          EXPECT_TRUE(is_report_value(f[7], weights_b[k], computed.arrays.pair_weights(b, p))) << line;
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
      ASSERT_EQ(summary.size(), 4u);
      EXPECT_TRUE(is_report_value(summary["distance"], report.raw[ai][bi], computed.arrays.distances(a, b)));
      EXPECT_TRUE(is_report_value(summary["normalized_distance"], report.normalized[ai][bi],
                                  normalized[ai + 4 * bi]));
      EXPECT_TRUE(is_report_value(summary["normalizing_constant"], constant));
      const float squared = *testsupport::read_float(summary["squared_distance"]);
      // The report's distance is the root of that sum.
      EXPECT_EQ(static_cast<float>(std::sqrt(static_cast<double>(squared))), computed.arrays.distances(a, b));

      // The text: the same figures with 4 significant digits, or --digits.
      const RunResult text = example.tool({"explain", answers, std::to_string(a), std::to_string(b)});
      ASSERT_EQ(text.exit_status, 0) << text.err;
      const float distance = *testsupport::read_float(summary["distance"]);
      const auto shown_distance = [](const std::string& out) {
        for (const auto& line : lines(out)) {
          if (line.rfind("distance  ", 0) == 0) return words(line).back();
        }
        return std::string();
      };
      EXPECT_EQ(shown_distance(text.out), tools::plain_number(distance)) << text.out;
      const RunResult wide = example.tool({"explain", answers, std::to_string(a), std::to_string(b), "--digits", "9"});
      EXPECT_EQ(shown_distance(wide.out), tools::plain_number(distance, 9)) << wide.out;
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
  EXPECT_NE(r.out.find("... and 1 more variable, 5.9%"), std::string::npos);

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
      {{"explain", "answers0.txt", "1", "2", "--digits", "0"}, "--digits"},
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
// its distance to every other, and explain says so with status 1; its table
// still gives the distances and every pair's weights, NaN as NaN. Where
// there is nothing to rank (equal weights, no pairs) it says why. The small
// run's whole text is held here as it is printed.
TEST(ExplainVerb, NaNEqualWeightsAndNoPairsAreTold) {
  Example example;
  example.dir.write_file("nan.dat", nan_data);
  example.dir.write_file("nan.txt", nan_answers);
  const RunResult nan = example.tool({"explain", "nan.txt", "1", "2"});
  EXPECT_EQ(nan.exit_status, 1) << nan.err;
  EXPECT_EQ(nan.out,
            "A: ordination 1\n"
            "B: ordination 2\n"
            "nan.dat: 2 objects, 2 variables, 4 pairs, 3 ordinations, weighting option 0\n"
            "\n"
            "distance              NaN\n"
            "normalized distance   NaN\n"
            "normalizing constant    4\n"
            "squared distance      NaN\n"
            "\n"
            "The distance is NaN: 2 of 4 pairs have a NaN weight in A or in B, so no share can be "
            "told (biplot-tools check nan.txt tells where the NaNs come from).\n");
  const RunResult nan_tsv = example.tool({"explain", "nan.txt", "1", "2", "--tsv"});
  EXPECT_EQ(nan_tsv.exit_status, 1) << nan_tsv.err;
  const auto table = lines(nan_tsv.out);
  ASSERT_EQ(table.size(), 9u) << nan_tsv.out;
  EXPECT_EQ(table[1], "summary\t\t\t\t\t\t\t\t\t\t\tdistance\tNaN");
  EXPECT_EQ(table[3], "summary\t\t\t\t\t\t\t\t\t\t\tnormalizing_constant\t4");
  // Every pair in pair order, without rank or share.
  EXPECT_EQ(table[5], "pair\t\t1\tobject 1\t1\tvariable 1\t0.375\tNaN\tNaN\t\t\t\t");
  EXPECT_EQ(table[7], "pair\t\t2\tobject 2\t1\tvariable 1\t0.8\t0\t0.8\t\t\t\t");

  const RunResult fine = example.tool({"explain", "nan.txt", "1", "3"});
  EXPECT_EQ(fine.exit_status, 0) << fine.err;
  EXPECT_EQ(fine.out,
            "A: ordination 1\n"
            "B: ordination 3\n"
            "nan.dat: 2 objects, 2 variables, 4 pairs, 3 ordinations, weighting option 0\n"
            "\n"
            "distance              0.6653\n"
            "normalized distance   0.1663\n"
            "normalizing constant  4\n"
            "squared distance      0.4426\n"
            "\n"
            "The 4 pairs of largest share, of 4\n"
            "rank  object    variable    weight A  weight B    A - B  share  cumulative\n"
            "   1  object 2  variable 1    0.8       0.246    0.554   69.4%       69.4%\n"
            "   2  object 2  variable 2    0.3818    0.1414   0.2404  13.1%       82.4%\n"
            "   3  object 1  variable 1    0.375     0.1768   0.1982   8.9%       91.3%\n"
            "   4  object 1  variable 2    0.1167    0.313   -0.1964   8.7%      100%\n"
            "\n"
            "Objects by share: the first 1 of 2 make half of the squared distance, the first 1 four fifths\n"
            "rank  object    share  cumulative\n"
            "   1  object 2  82.4%       82.4%\n"
            "   2  object 1  17.6%      100%\n"
            "\n"
            "Variables by share: the first 1 of 2 make half of the squared distance, the first 2 four fifths\n"
            "rank  variable    share  cumulative\n"
            "   1  variable 1  78.2%       78.2%\n"
            "   2  variable 2  21.8%      100%\n");
  const RunResult same = example.tool({"explain", "nan.txt", "3", "3", "-o", "same.svg"});
  EXPECT_EQ(same.exit_status, 0) << same.err;
  EXPECT_NE(same.out.find("the same weights"), std::string::npos) << same.out;
  EXPECT_NE(same.err.find("no picture"), std::string::npos);
  const RunResult same_tsv = example.tool({"explain", "nan.txt", "3", "3", "--tsv"});
  EXPECT_EQ(same_tsv.exit_status, 0) << same_tsv.err;
  EXPECT_EQ(lines(same_tsv.out).size(), 9u) << same_tsv.out;
  example.dir.write_file("none.txt", "nan.dat\n2\n3\n4\n0\n0\n");
  const RunResult none = example.tool({"explain", "none.txt", "1", "2"});
  EXPECT_EQ(none.exit_status, 0) << none.err;
  EXPECT_NE(none.out.find("no object-variable pairs"), std::string::npos) << none.out;
  const RunResult none_tsv = example.tool({"explain", "none.txt", "1", "2", "--tsv"});
  EXPECT_EQ(none_tsv.exit_status, 0) << none_tsv.err;
  EXPECT_EQ(lines(none_tsv.out).size(), 5u) << none_tsv.out;  // the header and the summary
}

// The picture: its key titled, from -1 to 1 in round ticks, A larger above
// and B larger below; its numbers plain; every cell's difference written
// in it at the one size of cell numbers; the largest difference in the
// colour of its value on that scale.
TEST(ExplainVerb, PictureRendersWithTheDifferenceColours) {
  if (!have_renderer()) GTEST_SKIP() << "rsvg-convert is not installed";
  Example example;
  const RunResult r = example.tool(
      {"explain", "answers0.txt", "1", "4", "--names", "names.tsv", "-o", "explain.svg"});
  ASSERT_EQ(r.exit_status, 0) << r.err;
  const std::string svg = example.dir.read_file("explain.svg");
  for (const char* label : {">Nevada<", ">Wyoming<", ">Murder<", ">Assault<", ">UrbanPop<", ">Rape<",
                            ">weight difference A \xe2\x88\x92 B<", ">A larger<", ">B larger<",
                            ">-1.0<", ">-0.5<", ">0.0<", ">0.5<", ">1.0<", ">0.6172<", ">-0.5841<",
                            "distance 4.527, normalized 0.16", ">usarrests.dat: 50 objects, 4 variables",
                            "the cells drawn hold 100% of the squared distance"}) {
    EXPECT_NE(svg.find(label), std::string::npos) << label;
  }
  EXPECT_EQ(svg.find("E-0"), std::string::npos) << "a number in the program's form";
  EXPECT_EQ(svg.find("too small for their numbers"), std::string::npos);
  // 200 cells, each with its number.
  const std::size_t cells = svg.find("id=\"cells\"");
  const std::string group = svg.substr(cells, svg.find("</g>", cells) - cells);
  std::size_t numbers = 0;
  for (std::size_t at = group.find("font-size=\"10\""); at != std::string::npos;
       at = group.find("font-size=\"10\"", at + 1)) {
    ++numbers;
  }
  EXPECT_EQ(numbers, 200u);
  const RunResult piped = example.tool(
      {"explain", "answers0.txt", "1", "4", "--names", "names.tsv", "-o", "-"});
  EXPECT_EQ(piped.out, svg);
  const std::string png = render(example.dir, "explain.svg");
  ASSERT_FALSE(png.empty()) << example.dir.read_file("render.err");
#ifdef BIPLOT_HAVE_PNG
  const Image image = decode(png);
  ASSERT_EQ(image.width, static_cast<std::uint32_t>(svg_size(svg, "width")));
  // California's UrbanPop is the largest difference, A above B: 0.61721843
  // of the scale's reach, 1. Its cell is the first in that colour.
  const std::string red = tools::hex_colour(tools::blue_red(0.61721843));
  const std::size_t cell = svg.find("fill=\"" + red + "\"", cells);
  ASSERT_NE(cell, std::string::npos);
  const std::size_t start = svg.rfind("<rect", cell);
  const double x = std::stod(svg.substr(svg.find(" x=\"", start) + 4));
  const double y = std::stod(svg.substr(svg.find(" y=\"", start) + 4));
  EXPECT_EQ(tools::hex_colour(image.at(x + 2, y + 2)), red);
  EXPECT_NE(svg.find("California, UrbanPop: A 0.8518, B 0.2346, A \xe2\x88\x92 B 0.6172, 1.9%"),
            std::string::npos);
#endif
}

// --max: the picture holds the objects and variables of largest share up to
// it, and says so on standard error and in its caption; names in tooltips
// and titles are cut, so that however long a name, the picture stays small.
TEST(ExplainVerb, APictureHoldsAtMostMaxObjectsAndVariables) {
  Example example;
  const RunResult three = example.tool({"explain", "answers0.txt", "1", "4", "--max", "3", "-o", "three.svg"});
  ASSERT_EQ(three.exit_status, 0) << three.err;
  EXPECT_EQ(three.err,
            "biplot-tools explain: note: the picture holds the 3 of 50 objects and the 3 of 4 "
            "variables, those of largest share: --max 50 draws them all, --tsv gives every pair as "
            "a table\n");
  const std::string svg = example.dir.read_file("three.svg");
  EXPECT_NE(svg.find("rows: the 3 of 50 objects, columns: the 3 of 4 variables"), std::string::npos);
  EXPECT_EQ(svg.find("the cells drawn hold 100%"), std::string::npos);
  const RunResult all = example.tool({"explain", "answers0.txt", "1", "4", "-o", "all.svg"});
  EXPECT_EQ(all.err, "");
  EXPECT_NE(example.dir.read_file("all.svg").find("rows: the 50 of 50 objects"), std::string::npos);

  // As long as a line of a names file may be.
  const std::string long_name(65000, 'x');
  example.dir.write_file("long.tsv", "kind\tindex\tname\nordination\t1\t" + long_name +
                                         "\nobject\t1\t" + long_name + "\nvariable\t1\t" + long_name + "\n");
  const RunResult named = example.tool({"explain", "answers0.txt", "1", "4", "--names", "long.tsv", "-o", "long.svg"});
  ASSERT_EQ(named.exit_status, 0) << named.err;
  const std::string picture = example.dir.read_file("long.svg");
  EXPECT_LT(picture.size(), 2 * example.dir.read_file("all.svg").size());
  EXPECT_EQ(picture.find(std::string(101, 'x')), std::string::npos);
  EXPECT_NE(picture.find(std::string(99, 'x') + "\xe2\x80\xa6"), std::string::npos);  // cut, an ellipsis after
}

// The companion manual's section on the pictures: its explain block is what
// explain prints, and its two pictures are the PNG files of the commands it
// shows, as they draw today (of the same size, so not of an older layout).
TEST(ExplainVerb, TheManualShowsWhatTheCommandsMake) {
  const std::string manual = testsupport::read_whole_file(testsupport::source_dir() + "/doc/biplot-tools.md");
  const std::string marker = "<!-- explained: usarrests-1-4 -->\n```\n";
  const std::size_t start = manual.find(marker);
  ASSERT_NE(start, std::string::npos) << "doc/biplot-tools.md has no block marked usarrests-1-4";
  const std::size_t end = manual.find("```\n", start + marker.size());
  std::vector<std::string> shown;
  std::vector<std::vector<std::string>> commands;
  for (const auto& line : lines(manual.substr(start + marker.size(), end - start - marker.size()))) {
    if (line.rfind("$ ", 0) == 0) {
      commands.push_back(words(line.substr(2)));
    } else {
      shown.push_back(line);
    }
  }
  // The plot command, an indented line of its own.
  for (const auto& line : lines(manual)) {
    if (line.rfind("    biplot-tools plot answers0.txt ", 0) == 0) commands.push_back(words(line));
  }
  ASSERT_EQ(commands.size(), 2u);
  Example example;
  for (auto command : commands) {
    SCOPED_TRACE(testing::PrintToString(command));
    ASSERT_EQ(command.front(), "biplot-tools");
    command.erase(command.begin());
    const auto o = std::find(command.begin(), command.end(), "-o");
    const auto width = std::find(command.begin(), command.end(), "--width");
    ASSERT_TRUE(o != command.end() && o + 1 != command.end() && width + 1 < command.end());
    const std::string name = *(o + 1);
    ASSERT_EQ(name.substr(name.size() - 4), ".png");
    EXPECT_NE(manual.find("](" + name + ")"), std::string::npos) << name << " is not shown";
    if (tools::raster_pictures_built()) {
      const RunResult r = example.tool(command);
      ASSERT_EQ(r.exit_status, 0) << r.err;
    }
    // The text, and the picture's size from its SVG.
    *(o + 1) = "picture.svg";
    const RunResult r = example.tool(command);
    ASSERT_EQ(r.exit_status, 0) << r.err;
    if (command.front() == "explain") {
      EXPECT_EQ(shown, lines(r.out));
    }
    const std::string svg = example.dir.read_file("picture.svg");
    const double pixels = std::stod(*(width + 1));
    const auto expected_height = static_cast<std::uint32_t>(
        std::lround(pixels * svg_size(svg, "height") / svg_size(svg, "width")));
#ifdef BIPLOT_HAVE_PNG
    const Image image = decode(testsupport::read_whole_file(testsupport::source_dir() + "/doc/" + name));
    EXPECT_EQ(image.width, static_cast<std::uint32_t>(pixels)) << name;
    EXPECT_EQ(image.height, expected_height) << name;
    if (tools::raster_pictures_built()) {
      const Image made = decode(example.dir.read_file(name));
      EXPECT_EQ(made.width, image.width);
      EXPECT_EQ(made.height, image.height);
    }
#endif
  }
}

}  // namespace
