// The two pictures in process: where each ordination goes, what is drawn
// when there is much to draw, and how the text is sized.
#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

#include "tools/explain/contributions.h"
#include "tools/explain/difference_heatmap.h"
#include "tools/plot/distance_heatmap.h"

namespace {

using tools::arrange_distances;
using tools::Linkage;

// A symmetric matrix from its upper triangle, row by row; the diagonal 0.
std::vector<float> matrix(std::int32_t n, const std::vector<float>& upper) {
  std::vector<float> m(static_cast<std::size_t>(n * n), 0.0f);
  std::size_t k = 0;
  for (std::int32_t i = 0; i < n; ++i) {
    for (std::int32_t l = i + 1; l < n; ++l) {
      m[static_cast<std::size_t>(i + n * l)] = m[static_cast<std::size_t>(l + n * i)] = upper[k++];
    }
  }
  return m;
}

TEST(DistanceArrangement, NaNOrdinationsAreKeptOutAndDrawnLast) {
  struct Case {
    std::int32_t n;
    std::vector<float> upper;
    std::vector<std::int32_t> kept_out;
    std::vector<std::int32_t> order;
  };
  const float nan = NAN;
  const Case cases[] = {
      // No NaN: 1 and 3 are close, 2 apart.
      {3, {0.9f, 0.1f, 0.8f}, {}, {2, 1, 3}},
      // Ordination 2's weights are NaN: its row and column.
      {4, {nan, 0.1f, 0.5f, nan, nan, 0.4f}, {2}, {4, 1, 3, 2}},
      // Two NaN ordinations, 1 and 4.
      {4, {nan, nan, nan, 0.2f, nan, nan}, {1, 4}, {2, 3, 1, 4}},
      // Nothing but NaN: no tree, all kept out, in number order.
      {3, {nan, nan, nan}, {1, 2, 3}, {1, 2, 3}},
      // A single ordination: no tree, nothing kept out.
      {1, {}, {}, {1}},
  };
  for (const Case& c : cases) {
    const auto a = arrange_distances(matrix(c.n, c.upper), c.n, Linkage::average);
    EXPECT_EQ(a.kept_out, c.kept_out) << c.n;
    EXPECT_EQ(a.order, c.order) << c.n;
    EXPECT_EQ(a.tree.merges.size(), a.clustered.size() < 2 ? 0u : a.clustered.size() - 1);
  }
}

// The font size of the first cell's value in a plot of n ordinations.
double value_font(std::int32_t n) {
  tools::DistancePicture picture;
  picture.n = n;
  std::vector<float> upper;
  for (std::int32_t k = 0; k < n * (n - 1) / 2; ++k) upper.push_back(0.01f * static_cast<float>(k + 1));
  picture.normalized = matrix(n, upper);
  const std::string svg = tools::distance_heatmap_svg(picture);
  const std::size_t cell = svg.find("id=\"cell-");
  const std::size_t font = svg.find("font-size=\"", cell);
  return std::stod(svg.substr(font + 11));
}

TEST(DistancePicture, TextShrinksAsOrdinationsGrow) {
  const double few = value_font(3), some = value_font(9), many = value_font(40);
  EXPECT_GT(few, some);
  EXPECT_GT(some, many);
  EXPECT_GE(many, 6.0);  // still readable
}

// 100 objects and 70 variables: the 80 and 60 of largest share are drawn,
// the largest first, and the caption says so.
TEST(DifferencePicture, DrawsTheLargestContributorsFirstWithinItsLimits) {
  const std::int32_t objects = 100, variables = 70;
  std::vector<float> data(static_cast<std::size_t>(2 * objects * variables), 0.0f);
  const tools::Names names;
  const analysis::PairWeightMatrix w{data.data(), 2, objects * variables};
  for (std::int32_t j = 1; j <= objects; ++j) {
    for (std::int32_t m = 1; m <= variables; ++m) {
      // Object 37 and variable 5 differ most.
      w(1, (j - 1) * variables + m) = 0.001f * static_cast<float>((j * 7 + m * 3) % 11) +
                                      (j == 37 ? 0.5f : 0.0f) + (m == 5 ? 0.25f : 0.0f);
    }
  }
  const auto c = tools::contributions(w, objects, variables, 1, 2, 10);
  tools::DifferencePicture picture;
  picture.weights = &w;
  picture.a = 1;
  picture.b = 2;
  picture.variable_count = variables;
  picture.contributions = &c;
  picture.names = &names;
  const std::string svg = tools::difference_heatmap_svg(picture);
  EXPECT_NE(svg.find("rows: the 80 of 100 objects, columns: the 60 of 70 variables"), std::string::npos);
  std::size_t titles = 0;
  for (std::size_t at = svg.find("<title>object "); at != std::string::npos;
       at = svg.find("<title>object ", at + 1)) {
    ++titles;
  }
  EXPECT_EQ(titles, 80u * 60u);
  EXPECT_NE(svg.find("<title>object 37, variable 5: A "), std::string::npos);
  EXPECT_LT(svg.find(">object 37</text>"), svg.find(">object 1</text>"));
  EXPECT_EQ(svg, tools::difference_heatmap_svg(picture));
}

}  // namespace
