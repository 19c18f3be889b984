// plot's picture in process: how its text is sized as the ordinations grow.
#include "tools/plot/distance_heatmap.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "support/symmetric_matrix.h"

namespace {

// The font size of the first cell's value in a plot of n ordinations.
double value_font(std::int32_t n) {
  tools::DistancePicture picture;
  picture.n = n;
  std::vector<float> upper;
  for (std::int32_t k = 0; k < n * (n - 1) / 2; ++k) upper.push_back(0.01f * static_cast<float>(k + 1));
  picture.normalized = testsupport::symmetric_matrix(n, upper);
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

}  // namespace
