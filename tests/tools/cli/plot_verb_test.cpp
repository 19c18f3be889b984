// plot end to end: its picture rendered by a real SVG renderer, with the
// colours it means and names that hold markup, and its errors.
#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <vector>

#include "support/run_harness.h"
#include "support/svg_rendering.h"
#include "support/usarrests_example.h"
#include "tools/svg/palette_colours.h"

namespace {

using testsupport::attribute_of;
using testsupport::Example;
using testsupport::have_renderer;
using testsupport::nan_answers;
using testsupport::nan_data;
using testsupport::render;
using testsupport::RunResult;
using testsupport::svg_size;
#ifdef BIPLOT_HAVE_PNG
using testsupport::decode;
using testsupport::Image;
#endif

// The plot of USArrests: it renders at the size it declares, and the
// diagonal cell of an ordination (0) shows the foot of the scale and the
// largest distance its top.
TEST(PlotVerb, RendersWithTheExpectedColours) {
  if (!have_renderer()) GTEST_SKIP() << "rsvg-convert is not installed";
  Example example;
  const RunResult r = example.tool({"plot", "answers0.txt", "--names", "names.tsv", "-o", "plot.svg"});
  ASSERT_EQ(r.exit_status, 0) << r.err;
  EXPECT_EQ(r.out, "");
  const std::string svg = example.dir.read_file("plot.svg");
  for (const char* label : {"correlations, scale 1", "correlations, scale 0.5", "covariances, scale 1",
                            ".160045", "2.377646E-02", "28.2843", "average-linkage"}) {
    EXPECT_NE(svg.find(label), std::string::npos) << label;
  }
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
  EXPECT_EQ(tools::hex_colour(corner("cell-2-2")), tools::hex_colour(tools::viridis(0.0)));
  EXPECT_EQ(tools::hex_colour(corner("cell-1-4")), tools::hex_colour(tools::viridis(1.0)));
  EXPECT_EQ(tools::hex_colour(corner("cell-4-1")), tools::hex_colour(tools::viridis(1.0)));
#endif
  // The same inputs, the same bytes.
  const RunResult again = example.tool({"plot", "answers0.txt", "--names", "names.tsv"});
  EXPECT_EQ(again.out, svg);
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
  EXPECT_NE(svg.find("ordination 2 has NaN distances (hatched): kept out of the dendrogram"),
            std::string::npos);
  EXPECT_NE(svg.find("id=\"dendrogram\""), std::string::npos);
  EXPECT_FALSE(render(example.dir, "odd.svg").empty()) << example.dir.read_file("render.err");
}

// Usage errors and pictures that cannot be written: status 2 and a message.
TEST(PlotVerb, ErrorsEndWithStatusTwo) {
  Example example;
  struct Case {
    std::vector<std::string> arguments;
    std::string message;
  };
  const Case cases[] = {
      {{"plot", "answers0.txt", "--linkage", "ward"}, ""},
      {{"plot", "answers0.txt", "-o", "no-such-dir/x.svg"}, "no-such-dir/x.svg: error"},
  };
  for (const Case& c : cases) {
    const RunResult r = example.tool(c.arguments);
    EXPECT_EQ(r.exit_status, 2) << testing::PrintToString(c.arguments) << r.err;
    EXPECT_NE(r.err.find(c.message), std::string::npos) << r.err;
  }
}

}  // namespace
