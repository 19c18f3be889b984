// plot end to end: its picture rendered by a real SVG renderer, with the
// colours, ticks and numbers it means and names that hold markup; its
// pictures as PNG and PDF; its table; its limit; and its errors. The
// pictures of plot and explain alike are written whole or not at all.
#include <gtest/gtest.h>

#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <filesystem>
#include <map>
#include <string>
#include <vector>

#include "support/output_checks.h"
#include "support/report_values.h"
#include "support/run_harness.h"
#include "support/svg_rendering.h"
#include "support/usarrests_example.h"
#include "tools/output/picture_output.h"
#include "tools/svg/palette_colours.h"

namespace {

using testsupport::attribute_of;
using testsupport::entries;
using testsupport::Example;
using testsupport::have_renderer;
using testsupport::lines;
using testsupport::nan_answers;
using testsupport::nan_data;
using testsupport::output_of;
using testsupport::pdf_field;
using testsupport::render;
using testsupport::RunResult;
using testsupport::split_tabs;
using testsupport::svg_size;
#ifdef BIPLOT_HAVE_PNG
using testsupport::decode;
using testsupport::Image;
#endif

// The text of every <text> element of `svg` (markup as it stands).
std::vector<std::string> texts(const std::string& svg) {
  std::vector<std::string> found;
  for (std::size_t at = svg.find("<text"); at != std::string::npos; at = svg.find("<text", at + 1)) {
    const std::size_t start = svg.find('>', at) + 1;
    found.push_back(svg.substr(start, svg.find("</text>", start) - start));
  }
  return found;
}

bool has_text(const std::string& svg, const std::string& text) {
  for (const std::string& t : texts(svg)) {
    if (t == text) return true;
  }
  return false;
}

// The plot of USArrests: it renders at the size it declares; the colour key
// runs from 0 to the round 0.20 above the largest distance, ticked every
// 0.05 and titled; the dendrogram's axis is ticked and names its linkage;
// every cell writes its distance with 4 significant digits, in one size;
// the diagonal cell of an ordination (0) shows the foot of the key and the
// largest distance its colour at 0.16004466 / 0.20.
TEST(PlotVerb, RendersWithTheExpectedColoursTicksAndNumbers) {
  if (!have_renderer()) GTEST_SKIP() << "rsvg-convert is not installed";
  Example example;
  const RunResult r = example.tool({"plot", "answers0.txt", "--names", "names.tsv", "-o", "plot.svg"});
  ASSERT_EQ(r.exit_status, 0) << r.err;
  EXPECT_EQ(r.out, "");
  const std::string svg = example.dir.read_file("plot.svg");
  for (const char* text : {"correlations, scale 1", "correlations, scale 0.5", "covariances, scale 1",
                           "0.16", "0.02378", "0.1464", "0", "normalized distance", "0.00", "0.05",
                           "0.10", "0.15", "0.20", "average-linkage height",
                           "Normalized Euclidean distances between biplots: usarrests.dat"}) {
    EXPECT_TRUE(has_text(svg, text)) << text;
  }
  EXPECT_NE(svg.find("normalizing constant 28.28"), std::string::npos);
  EXPECT_EQ(svg.find("E-0"), std::string::npos) << "a number in the program's form";
  // The 16 numbers of the cells, each at the one size of cell numbers.
  std::size_t numbers = 0;
  for (std::size_t at = svg.find("id=\"cell-"); at != std::string::npos; at = svg.find("id=\"cell-", at + 1)) {
    const std::size_t text = svg.find("<text", at);
    EXPECT_NE(svg.find("font-size=\"10\"", text), std::string::npos);
    EXPECT_LT(svg.find("font-size=\"10\"", text), svg.find('>', text));
    ++numbers;
  }
  EXPECT_EQ(numbers, 16u);
  const std::string png = render(example.dir, "plot.svg");
  ASSERT_FALSE(png.empty()) << example.dir.read_file("render.err");
#ifdef BIPLOT_HAVE_PNG
  const Image image = decode(png);
  ASSERT_EQ(image.width, static_cast<std::uint32_t>(svg_size(svg, "width")));
  ASSERT_EQ(image.height, static_cast<std::uint32_t>(svg_size(svg, "height")));
  // Near a corner, away from the number written in the middle.
  const auto corner = [&](const char* id) {
    return image.at(attribute_of(svg, id, "x") + 3, attribute_of(svg, id, "y") + 3);
  };
  const std::string largest = tools::hex_colour(tools::viridis(0.16004466 / 0.2));
  EXPECT_EQ(tools::hex_colour(corner("cell-2-2")), tools::hex_colour(tools::viridis(0.0)));
  EXPECT_EQ(tools::hex_colour(corner("cell-1-4")), largest);
  EXPECT_EQ(tools::hex_colour(corner("cell-4-1")), largest);
#endif
  // The same inputs, the same bytes; another linkage names its axis.
  const RunResult again = example.tool({"plot", "answers0.txt", "--names", "names.tsv"});
  EXPECT_EQ(again.out, svg);
  const RunResult complete = example.tool({"plot", "answers0.txt", "--linkage", "complete", "--digits", "2"});
  EXPECT_TRUE(has_text(complete.out, "complete-linkage height"));
  EXPECT_TRUE(has_text(complete.out, "0.024"));
  EXPECT_FALSE(has_text(complete.out, "0.02378"));
}

// Names are text, whatever they hold; a NaN ordination is drawn hatched and
// kept out of the dendrogram, with a note.
TEST(PlotVerb, HostileNamesAndNaNRows) {
  if (!have_renderer()) GTEST_SKIP() << "rsvg-convert is not installed";
  Example example;
  example.dir.write_file("nan.dat", nan_data);
  example.dir.write_file("nan.txt", nan_answers);
  example.dir.write_file("odd.tsv",
                         "kind\tindex\tname\n"
                         "ordination\t1\t<script>alert(\"x\")</script>\n"
                         "ordination\t2\tA & B's \xe9t\xe9\n"
                         "ordination\t3\t]]> <!-- \xc3\xa9t\xc3\xa9\n");
  const RunResult r = example.tool({"plot", "nan.txt", "--names", "odd.tsv", "-o", "odd.svg"});
  ASSERT_EQ(r.exit_status, 0) << r.err;
  EXPECT_NE(r.err.find("note: kept out of the dendrogram"), std::string::npos) << r.err;
  EXPECT_NE(r.err.find("ordination 2"), std::string::npos) << r.err;
  const std::string svg = example.dir.read_file("odd.svg");
  EXPECT_EQ(svg.find("<script"), std::string::npos);
  EXPECT_EQ(svg.find("<!--"), std::string::npos);
  EXPECT_NE(svg.find("&lt;script&gt;alert(&quot;x&quot;)&lt;/script&gt;"), std::string::npos);
  EXPECT_NE(svg.find("A &amp; B&apos;s \xef\xbf\xbdt\xef\xbf\xbd"), std::string::npos);
  EXPECT_NE(svg.find("]]&gt; &lt;!-- \xc3\xa9t\xc3\xa9"), std::string::npos);
  EXPECT_NE(svg.find("url(#nan)"), std::string::npos);
  EXPECT_TRUE(has_text(svg, "NaN"));
  EXPECT_EQ(svg.find("-NaN"), std::string::npos);
  EXPECT_NE(svg.find("ordination 2 has NaN distances (hatched): kept out of the dendrogram"),
            std::string::npos);
  EXPECT_NE(svg.find("id=\"dendrogram\""), std::string::npos);
  EXPECT_FALSE(render(example.dir, "odd.svg").empty()) << example.dir.read_file("render.err");
}

// A run of `ordinations` biplots of 6 objects and 3 variables whose
// points drift from one ordination to the next.
void write_drifting_run(const testsupport::TempDir& dir, const std::string& name, int ordinations) {
  std::string data;
  for (int i = 0; i < ordinations; ++i) {
    for (int p = 0; p < 9; ++p) {
      data += std::to_string(1 + (p * 5) % 7 + (i * (p + 1)) % 3) + " " +
              std::to_string(1 + (p * 3 + i) % 5) + "\n";
    }
  }
  dir.write_file(name + ".dat", data);
  dir.write_file(name + ".txt", name + ".dat\n2\n" + std::to_string(ordinations) + "\n6\n3\n0\n");
}

// No empty margins: whatever the number of ordinations, the picture's ink
// reaches to within a seventh of its right edge and its margin of its
// bottom edge, so that no third of it is left blank.
TEST(PlotVerb, PicturesHaveNoEmptyMargins) {
  if (!have_renderer()) GTEST_SKIP() << "rsvg-convert is not installed";
#ifdef BIPLOT_HAVE_PNG
  Example example;
  for (const int n : {2, 20, 60}) write_drifting_run(example.dir, "drift" + std::to_string(n), n);
  const std::vector<std::vector<std::string>> commands = {
      {"plot", "answers0.txt", "--names", "names.tsv"},
      {"plot", "drift2.txt"},
      {"plot", "drift20.txt"},
      {"plot", "drift60.txt"},
      {"explain", "answers0.txt", "1", "4", "--names", "names.tsv"},
      {"explain", "drift2.txt", "1", "2"}};
  for (auto command : commands) {
    SCOPED_TRACE(testing::PrintToString(command));
    command.insert(command.end(), {"-o", "margins.svg"});
    const RunResult r = example.tool(command);
    ASSERT_EQ(r.exit_status, 0) << r.err;
    const Image image = decode(render(example.dir, "margins.svg"));
    ASSERT_GT(image.width, 0u);
    std::uint32_t right = 0, bottom = 0;
    for (std::uint32_t y = 0; y < image.height; ++y) {
      for (std::uint32_t x = 0; x < image.width; ++x) {
        const tools::Rgb c = image.at(x, y);
        if (c.r < 240 || c.g < 240 || c.b < 240) {
          right = std::max(right, x);
          bottom = std::max(bottom, y);
        }
      }
    }
    EXPECT_GE(right, image.width * 6 / 7);  // the estimate of a text's width is generous
    EXPECT_GE(bottom + 16 + 12, image.height);
  }
#else
  GTEST_SKIP() << "built without libpng";
#endif
}

// -o by extension: a PNG of --width pixels (1600 by default) with the
// picture's proportions and its colours where the SVG puts them, a PDF of
// one page of the picture's size.
TEST(PlotVerb, PngAndPdfByTheExtension) {
  if (!tools::raster_pictures_built()) GTEST_SKIP() << "built without librsvg";
  Example example;
  const RunResult svg_run = example.tool({"plot", "answers0.txt", "--names", "names.tsv", "-o", "plot.svg"});
  ASSERT_EQ(svg_run.exit_status, 0) << svg_run.err;
  const std::string svg = example.dir.read_file("plot.svg");
  const double width = svg_size(svg, "width"), height = svg_size(svg, "height");
  for (const auto& [arguments, pixels] :
       {std::pair{std::vector<std::string>{"-o", "plot.png"}, 1600},
        std::pair{std::vector<std::string>{"-o", "Plot.PNG", "--width", "800"}, 800}}) {
    std::vector<std::string> command = {"plot", "answers0.txt", "--names", "names.tsv"};
    command.insert(command.end(), arguments.begin(), arguments.end());
    const RunResult r = example.tool(command);
    ASSERT_EQ(r.exit_status, 0) << r.err;
    const std::string png = example.dir.read_file(arguments[1]);
    ASSERT_EQ(png.substr(0, 8), "\x89PNG\r\n\x1a\n");
#ifdef BIPLOT_HAVE_PNG
    const Image image = decode(png);
    EXPECT_EQ(image.width, static_cast<std::uint32_t>(pixels));
    EXPECT_NEAR(image.height, height * pixels / width, 1.0);
    const double scale = pixels / width;
    const auto corner = [&](const char* id) {
      return image.at((attribute_of(svg, id, "x") + 4) * scale, (attribute_of(svg, id, "y") + 4) * scale);
    };
    EXPECT_EQ(tools::hex_colour(corner("cell-2-2")), tools::hex_colour(tools::viridis(0.0)));
    EXPECT_EQ(tools::hex_colour(corner("cell-1-4")), tools::hex_colour(tools::viridis(0.16004466 / 0.2)));
#endif
  }
  const RunResult pdf = example.tool({"plot", "answers0.txt", "--names", "names.tsv", "-o", "plot.pdf"});
  ASSERT_EQ(pdf.exit_status, 0) << pdf.err;
  EXPECT_EQ(example.dir.read_file("plot.pdf").substr(0, 5), "%PDF-");
  const std::string info = output_of("pdfinfo '" + example.dir.path() + "/plot.pdf' 2>&1");
  if (info.empty()) GTEST_SKIP() << "pdfinfo is not installed (Debian: poppler-utils)";
  EXPECT_EQ(pdf_field(info, "Pages"), "1") << info;
  // CSS pixels are 3/4 of a point.
  char size[64];
  std::snprintf(size, sizeof size, "%g x %g pts", width * 0.75, height * 0.75);
  EXPECT_EQ(pdf_field(info, "Page size"), size) << info;
}

// --tsv: the distances of every pair, read back as 32-bit reals, are the
// report's bit for bit; no picture unless -o names its file.
TEST(PlotVerb, TheTableOfDistancesIsTheReports) {
  Example example;
  const RunResult run = example.program("answers0.txt");
  ASSERT_EQ(run.exit_status, 0) << run.err;
  const testsupport::Report report = testsupport::read_report(run.out, 4);
  const RunResult r = example.tool({"plot", "answers0.txt", "--names", "names.tsv", "--tsv"});
  ASSERT_EQ(r.exit_status, 0) << r.err;
  const auto rows = lines(r.out);
  ASSERT_EQ(rows.size(), 7u) << r.out;
  EXPECT_EQ(rows[0], "first\tsecond\tdistance\tnormalized");
  EXPECT_EQ(rows[1].rfind("correlations, scale 1\tcorrelations, scale 0\t", 0), 0u) << rows[1];
  std::size_t at = 1;
  for (std::size_t i = 0; i < 4; ++i) {
    for (std::size_t l = i + 1; l < 4; ++l, ++at) {
      const auto f = split_tabs(rows[at]);
      ASSERT_EQ(f.size(), 4u) << rows[at];
      EXPECT_TRUE(testsupport::is_report_value(f[2], report.raw[i][l])) << rows[at];
      EXPECT_TRUE(testsupport::is_report_value(f[3], report.normalized[i][l])) << rows[at];
    }
  }
  EXPECT_FALSE(example.dir.exists("plot.svg"));
  const RunResult both = example.tool({"plot", "answers0.txt", "--tsv", "-o", "plot.svg"});
  ASSERT_EQ(both.exit_status, 0) << both.err;
  EXPECT_EQ(lines(both.out).size(), 7u) << both.out;
  EXPECT_EQ(example.dir.read_file("plot.svg").rfind("<?xml", 0), 0u);
}

// A picture holds at most 400 ordinations unless --max asks for more; the
// message says how to draw them all, and the table is there for the rest.
TEST(PlotVerb, APictureHoldsAtMostMaxOrdinations) {
  Example example;
  const RunResult over = example.tool({"plot", "answers0.txt", "--max", "3", "-o", "plot.svg"});
  EXPECT_EQ(over.exit_status, 2);
  EXPECT_EQ(over.err,
            "biplot-tools plot: answers0.txt: error: the run has 4 ordinations, more than a "
            "picture holds (3): --max 4 draws them all, --tsv gives their distances as a table\n");
  EXPECT_FALSE(example.dir.exists("plot.svg"));
  const RunResult lifted = example.tool({"plot", "answers0.txt", "--max", "4", "-o", "plot.svg"});
  EXPECT_EQ(lifted.exit_status, 0) << lifted.err;
  EXPECT_TRUE(example.dir.exists("plot.svg"));
  const RunResult table = example.tool({"plot", "answers0.txt", "--max", "3", "--tsv"});
  EXPECT_EQ(table.exit_status, 0) << table.err;
  EXPECT_EQ(lines(table.out).size(), 7u);
  const RunResult help = example.tool({"plot", "--help"});
  EXPECT_NE(help.out.find("(default 400)"), std::string::npos) << help.out;
}

// Usage errors and pictures that cannot be written: status 2 and a message,
// given before the run is read.
TEST(PlotVerb, ErrorsEndWithStatusTwo) {
  Example example;
  struct Case {
    std::vector<std::string> arguments;
    std::string message;
  };
  const Case cases[] = {
      {{"plot", "answers0.txt", "--linkage", "ward"}, ""},
      {{"plot", "answers0.txt", "--digits", "18"}, "--digits"},
      {{"plot", "answers0.txt", "--width", "15", "-o", "x.png"}, "--width"},
      {{"plot", "answers0.txt", "--width", "8193", "-o", "x.png"}, "--width"},
      {{"plot", "answers0.txt", "--max", "0"}, "--max"},
      {{"plot", "answers0.txt", "-o", "no-such-dir/x.svg"}, "no-such-dir/x.svg: error"},
      {{"plot", "missing.txt", "-o", "x.jpg"},
       "biplot-tools plot: x.jpg: error: unknown picture format: the name must end in .svg, .png or .pdf"},
      {{"plot", "answers0.txt", "--tsv", "-o", "-"}, "--tsv and -o - would both write to standard output"},
  };
  for (const Case& c : cases) {
    const RunResult r = example.tool(c.arguments);
    EXPECT_EQ(r.exit_status, 2) << testing::PrintToString(c.arguments) << r.err;
    EXPECT_NE(r.err.find(c.message), std::string::npos) << r.err;
    EXPECT_EQ(r.out, "") << testing::PrintToString(c.arguments);
  }
  EXPECT_FALSE(example.dir.exists("x.jpg"));
  EXPECT_FALSE(example.dir.exists("x.png"));
  if (!tools::raster_pictures_built()) {
    const RunResult r = example.tool({"plot", "answers0.txt", "-o", "x.png"});
    EXPECT_EQ(r.exit_status, 2);
    EXPECT_NE(r.err.find("x.png: error: this build of biplot-tools writes no PNG: it needs librsvg "
                         "and cairo when it is built (Debian: apt-get install librsvg2-dev"),
              std::string::npos) << r.err;
  }
}

// A picture of plot or explain that cannot be written leaves the picture
// that was there as it was, and no file beside it: a folder in its place,
// a full device, a folder that may not be written (as a user who may not,
// where the tests run as root), an interrupt at any moment of the work.
TEST(PlotVerb, PictureFilesAreWrittenWholeOrNotAtAll) {
  Example example;
  // Readable and writable by a user who may not write pictures/ (the
  // program opens its data file for reading and writing).
  ::chmod(example.dir.path().c_str(), 0755);
  for (const char* name : {"usarrests.dat", "answers0.txt", "names.tsv"}) ::chmod(name, 0666);
  const std::vector<std::vector<std::string>> verbs = {
      {"plot", "answers0.txt", "--names", "names.tsv"},
      {"explain", "answers0.txt", "1", "4", "--names", "names.tsv"}};
  std::filesystem::create_directory("pictures");
  std::filesystem::create_directory("pictures/folder.svg");
  for (const std::string name : {"plot.svg", "plot.png", "plot.pdf"}) {
    example.dir.write_file("pictures/" + name, "old picture");
  }
  ::chmod("pictures", 0555);
  const bool raster = tools::raster_pictures_built();
  const bool root = ::geteuid() == 0;
  for (const auto& verb : verbs) {
    for (const std::string target : {"pictures/folder.svg", "/dev/full", "pictures/plot.svg",
                                     "pictures/plot.png", "pictures/plot.pdf"}) {
      if (!raster && target.find(".svg") == std::string::npos && target != "/dev/full") continue;
      SCOPED_TRACE(verb[0] + " -o " + target);
      testsupport::RunSetup setup;
      setup.program = BIPLOT_TOOLS_PATH;
      setup.arguments = verb;
      setup.arguments.insert(setup.arguments.end(), {"-o", target});
      setup.working_dir = example.dir.path();
      // The folder pictures/ may not be written: as a user who may not.
      if (root) setup.command_prefix = {"/usr/bin/setpriv", "--reuid=65534", "--regid=65534", "--clear-groups"};
      const RunResult r = testsupport::run_program(setup);
      EXPECT_EQ(r.exit_status, 2) << r.err;
      const std::string reason = target == "/dev/full"                     ? "No space left on device"
                                 : target == "pictures/folder.svg"         ? "Is a directory"
                                                                           : "Permission denied";
      EXPECT_NE(r.err.find(target + ": error: "), std::string::npos) << r.err;
      EXPECT_NE(r.err.find(reason), std::string::npos) << r.err;
    }
  }
  for (const std::string name : {"plot.svg", "plot.png", "plot.pdf"}) {
    EXPECT_EQ(example.dir.read_file("pictures/" + name), "old picture") << name;
  }
  EXPECT_EQ(entries("pictures"), (std::vector<std::string>{"folder.svg", "plot.pdf", "plot.png", "plot.svg"}));
  EXPECT_TRUE(std::filesystem::is_empty("pictures/folder.svg"));
  ::chmod("pictures", 0755);

  // An interrupt (SIGINT, as a terminal's ^C sends) after 0 to 0.3 seconds
  // of a run that draws 150 ordinations: the picture is the old one or the
  // whole new one, never a part, and nothing is left beside it.
  std::string data;
  for (int i = 0; i < 150; ++i) {
    for (int p = 0; p < 5; ++p) data += std::to_string(1 + (i * 7 + p * 3) % 11) + " " + std::to_string(p + 1) + "\n";
  }
  example.dir.write_file("many.dat", data);
  example.dir.write_file("many.txt", "many.dat\n2\n150\n3\n2\n0\n");
  const RunResult whole = example.tool({"plot", "many.txt", "-o", "whole.svg"});
  ASSERT_EQ(whole.exit_status, 0) << whole.err;
  const std::string complete = example.dir.read_file("whole.svg");
  for (const char* delay : {"0.001", "0.02", "0.05", "0.08", "0.12", "0.16", "0.2", "0.3"}) {
    SCOPED_TRACE(delay);
    example.dir.write_file("interrupted.svg", "old picture");
    testsupport::RunSetup setup;
    setup.program = BIPLOT_TOOLS_PATH;
    setup.arguments = {"plot", "many.txt", "-o", "interrupted.svg"};
    setup.working_dir = example.dir.path();
    setup.command_prefix = {"/usr/bin/timeout", "-s", "INT", delay};
    const RunResult r = testsupport::run_program(setup);
    const std::string now = example.dir.read_file("interrupted.svg");
    EXPECT_TRUE(now == "old picture" || now == complete) << "a picture of " << now.size() << " bytes";
    for (const std::string& name : entries(example.dir.path())) {
      EXPECT_NE(name[0], '.') << "left beside the picture: " << name;
    }
  }
}

}  // namespace
