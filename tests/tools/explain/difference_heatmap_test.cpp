// explain's picture in process: what is drawn when there is much to draw.
#include "tools/explain/difference_heatmap.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "tools/explain/contributions.h"
#include "tools/run/names.h"

namespace {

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
