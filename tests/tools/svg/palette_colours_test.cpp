// The colour scales: their ends and middle, clamping, and the text colour
// each wants.
#include "tools/svg/palette_colours.h"

#include <gtest/gtest.h>

#include <cmath>

namespace {

TEST(Palettes, EndsMiddleAndClamping) {
  using tools::hex_colour;
  EXPECT_EQ(hex_colour(tools::viridis(0.0)), "#440154");
  EXPECT_EQ(hex_colour(tools::viridis(128.0 / 255.0)), "#21918c");  // an entry of the map
  EXPECT_EQ(hex_colour(tools::viridis(1.0)), "#fde725");
  EXPECT_EQ(tools::viridis(-3.0), tools::viridis(0.0));
  EXPECT_EQ(tools::viridis(NAN), tools::viridis(0.0));
  EXPECT_EQ(tools::viridis(7.0), tools::viridis(1.0));
  EXPECT_EQ(hex_colour(tools::blue_red(-1.0)), "#053061");
  EXPECT_EQ(hex_colour(tools::blue_red(0.0)), "#f7f7f7");
  EXPECT_EQ(hex_colour(tools::blue_red(1.0)), "#67001f");
  EXPECT_EQ(tools::blue_red(2.0), tools::blue_red(1.0));
  // Text stays readable: white on the dark ends, black on the light ones.
  EXPECT_FALSE(tools::wants_dark_text(tools::viridis(0.0)));
  EXPECT_TRUE(tools::wants_dark_text(tools::viridis(1.0)));
  EXPECT_TRUE(tools::wants_dark_text(tools::blue_red(0.0)));
  EXPECT_FALSE(tools::wants_dark_text(tools::blue_red(-1.0)));
}

// Viridis grows lighter step by step: its green channel never falls.
TEST(Palettes, ViridisGrowsLighterAllTheWay) {
  for (int k = 1; k <= 255; ++k) {
    EXPECT_GE(tools::viridis(k / 255.0).g, tools::viridis((k - 1) / 255.0).g) << k;
  }
}

}  // namespace
