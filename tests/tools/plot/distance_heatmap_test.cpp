// plot's picture in process: the numbers of its cells as the ordinations
// grow, and the support drawn at the nodes of its dendrogram.
#include "tools/plot/distance_heatmap.h"

#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

#include "support/symmetric_matrix.h"
#include "tools/plot/distance_arrangement.h"

namespace {

// A picture of n ordinations whose distances all differ.
tools::DistancePicture picture_of(std::int32_t n) {
  tools::DistancePicture picture;
  picture.n = n;
  std::vector<float> upper;
  for (std::int32_t k = 0; k < n * (n - 1) / 2; ++k) {
    upper.push_back(0.01f + 0.001f * static_cast<float>((k * 37) % 101));
  }
  picture.normalized = testsupport::symmetric_matrix(n, upper);
  return picture;
}

// How often `needle` stands in `svg`.
std::size_t count(const std::string& svg, const std::string& needle) {
  std::size_t found = 0;
  for (std::size_t at = svg.find(needle); at != std::string::npos; at = svg.find(needle, at + 1)) ++found;
  return found;
}

// Every cell writes its number at the one size of cell numbers, the cells
// growing for it, up to the ordinations whose cells would grow too wide;
// from there no cell writes a number and the caption says why.
TEST(DistancePicture, CellNumbersHaveOneSizeOrAreLeftOut) {
  struct Case {
    std::int32_t n;
    bool numbers;
  };
  for (const Case c : {Case{1, true}, Case{3, true}, Case{9, true}, Case{20, true}, Case{40, false},
                       Case{120, false}}) {
    SCOPED_TRACE(c.n);
    const std::string svg = tools::distance_heatmap_svg(picture_of(c.n));
    const std::size_t cells = static_cast<std::size_t>(c.n) * static_cast<std::size_t>(c.n);
    EXPECT_EQ(count(svg, "id=\"cell-"), cells);
    EXPECT_EQ(count(svg, "font-size=\"10\" text-anchor=\"middle\""), c.numbers ? cells : 0u);
    EXPECT_EQ(svg.find("too small for their numbers") != std::string::npos, !c.numbers);
    if (c.numbers && c.n > 1) {
      // The widest number, "0.011" to "0.11" at 4 digits, fits in its cell.
      const std::size_t at = svg.find("id=\"cell-1-2\"");
      const double width = std::stod(svg.substr(svg.find("width=\"", at) + 7));
      EXPECT_GE(width, 5 * 0.6 * 10.0 + 6.0);
    }
  }
  // More digits, wider numbers: cells of 20 no longer hold them.
  tools::DistancePicture wide = picture_of(20);
  wide.digits = 9;
  wide.normalized[1] = wide.normalized[20] = 0.0123456789f;
  EXPECT_NE(tools::distance_heatmap_svg(wide).find("too small for their numbers"), std::string::npos);
}

// The share of each merge's cluster, as a whole percentage rounded down
// (100% only when every replicate holds it), at the node of its merge; a
// NaN share is left out; a list of another length than the merges, or none,
// draws nothing and the caption says nothing of it.
TEST(DistancePicture, SupportIsDrawnAtTheNodesOfTheTree) {
  tools::DistancePicture picture = picture_of(5);
  const tools::DistanceArrangement arrangement =
      tools::arrange_distances(picture.normalized, picture.n, picture.linkage);
  ASSERT_EQ(arrangement.tree.merges.size(), 4u);
  picture.support = {0.999, 1.0, std::nan(""), 0.004};
  const std::string svg = tools::distance_heatmap_svg(picture, arrangement);
  const std::size_t group = svg.find("<g id=\"support\"");
  ASSERT_NE(group, std::string::npos);
  const std::string drawn = svg.substr(group, svg.find("</g>", group) - group);
  EXPECT_EQ(count(drawn, "<text"), 3u);
  for (const char* label : {">99%<", ">100%<", ">0%<"}) EXPECT_NE(drawn.find(label), std::string::npos) << label;
  EXPECT_NE(svg.find("the share of bootstrap replicates that hold its cluster"), std::string::npos);
  // Each label stands just left of and above the node of its merge, where
  // the branch of that merge meets the branch to its parent: the path of
  // merge 2 ends its vertical stroke at the label's x + 2.
  const std::size_t second = drawn.find(">100%<");
  const std::size_t label_x = drawn.rfind("x=\"", second);
  const double x = std::stod(drawn.substr(label_x + 3));
  std::size_t path = svg.find("<path d=\"M", svg.find("id=\"dendrogram\""));
  path = svg.find("<path d=\"M", path + 1);  // merge 2
  const std::size_t h = svg.find('H', path);
  EXPECT_NEAR(std::stod(svg.substr(h + 1)), x + 2.0, 0.01);
  for (const std::vector<double>& other : {std::vector<double>{}, std::vector<double>{0.5, 0.5}}) {
    picture.support = other;
    const std::string plain = tools::distance_heatmap_svg(picture, arrangement);
    EXPECT_EQ(plain.find("id=\"support\""), std::string::npos);
    EXPECT_EQ(plain.find("bootstrap"), std::string::npos);
  }
}

}  // namespace
