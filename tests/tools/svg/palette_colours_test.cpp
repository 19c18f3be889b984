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
  EXPECT_EQ(tools::blue_red(-2.0), tools::blue_red(-1.0));
  EXPECT_EQ(tools::blue_red(NAN), tools::blue_red(0.0));  // not a difference to either side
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

// In greyscale (the luminance of the colours, as a printer without colour
// gives them) viridis still runs from dark to light, and the diverging scale
// from light at 0 to dark at either end, equally dark at equal distances.
TEST(Palettes, ReadableInGreyscale) {
  const auto grey = [](tools::Rgb c) {
    const auto linear = [](std::uint8_t v) { return std::pow(v / 255.0, 2.2); };
    return 0.2126 * linear(c.r) + 0.7152 * linear(c.g) + 0.0722 * linear(c.b);
  };
  for (int k = 1; k <= 100; ++k) {
    SCOPED_TRACE(k);
    EXPECT_GT(grey(tools::viridis(k / 100.0)), grey(tools::viridis((k - 1) / 100.0)));
    EXPECT_LT(grey(tools::blue_red(k / 100.0)), grey(tools::blue_red((k - 1) / 100.0)));
    EXPECT_LT(grey(tools::blue_red(-k / 100.0)), grey(tools::blue_red(-(k - 1) / 100.0)));
    EXPECT_NEAR(grey(tools::blue_red(k / 100.0)), grey(tools::blue_red(-k / 100.0)), 0.08);
  }
}

}  // namespace
