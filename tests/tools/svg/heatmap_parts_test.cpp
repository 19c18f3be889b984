// The parts both heatmaps draw: lines wrapped to a width, the room of a
// cell's number, and the colour key's ticks and colours.
#include "tools/svg/heatmap_parts.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

using Lines = std::vector<std::string>;

// At 10 units a character takes 6 (text_width's estimate): a width of 60
// holds 10 characters.
TEST(HeatmapParts, WrappedAtBlanksToTheWidth) {
  struct Case {
    const char* text;
    double width;
    Lines lines;
  };
  const Case cases[] = {
      {"", 60, {""}},
      {"short", 60, {"short"}},
      {"exactly 10", 60, {"exactly 10"}},
      {"one two three four", 60, {"one two", "three four"}},
      {"  blanks   between  ", 60, {"blanks", "between"}},
      // No word alone on the last line where the line before can spare one.
      {"aaa bbb ccc d", 60, {"aaa bbb", "ccc d"}},
      {"aaaaaaaaa b", 60, {"aaaaaaaaa", "b"}},  // "aaaaaaaaa b" is too wide for one
      // A word wider than a line, broken where it must; UTF-8 kept whole.
      {"abcdefghijklmnopqrstuvwxyz", 60, {"abcdefghij", "klmnopqrst", "uvwxyz"}},
      {"\xc3\xa9\xc3\xa9\xc3\xa9\xc3\xa9\xc3\xa9\xc3\xa9", 30,
       {"\xc3\xa9\xc3\xa9\xc3\xa9\xc3\xa9\xc3\xa9", "\xc3\xa9"}},
      {"x", 1, {"x"}},  // a line holds one character at least
  };
  for (const Case& c : cases) {
    EXPECT_EQ(tools::wrapped(c.text, 10.0, c.width), c.lines) << c.text;
  }
}

TEST(HeatmapParts, ACellHoldsItsNumberWithRoomAround) {
  // "0.1234" at 10 takes 36 units; 3 to either side; the font's height and
  // 3 more.
  EXPECT_TRUE(tools::cell_holds(42.0, 13.0, "0.1234"));
  EXPECT_FALSE(tools::cell_holds(41.9, 13.0, "0.1234"));
  EXPECT_FALSE(tools::cell_holds(42.0, 12.9, "0.1234"));
}

// The key's bar runs from the first tick at its foot to the last at its
// top: each band in the colour of the value at its middle, each tick at
// the height of its value.
TEST(HeatmapParts, TheKeyDrawsItsTicksWhereTheirValuesAre) {
  tools::ColourKey key;
  key.title = "normalized distance";
  key.scale = tools::nice_ticks(0.0, 0.16);  // 0, 0.05, ..., 0.20
  key.colour = [](double v) { return tools::viridis(v / 0.2); };
  key.top_note = "A larger";
  tools::SvgWriter svg(400, 400);
  tools::draw_key(svg, key, 10.0, 20.0, 200.0);
  const std::string drawn = svg.finish();
  const double top = 20.0 + tools::key_title_height(key);
  for (const auto& [label, value] : {std::pair{"0.00", 0.0}, std::pair{"0.10", 0.1}, std::pair{"0.20", 0.2}}) {
    const std::size_t at = drawn.find(std::string(">") + label + "<");
    ASSERT_NE(at, std::string::npos) << label;
    const std::size_t y = drawn.rfind(" y=\"", at);
    const double expected = top + 200.0 * (0.2 - value) / 0.2 + key.font_size * 0.35;
    EXPECT_NEAR(std::stod(drawn.substr(y + 4)), expected, 0.01) << label;
  }
  // The first band is the top's colour, the last the foot's, nearly.
  const std::size_t first = drawn.find("fill=\"", drawn.find("id=\"legend\""));
  EXPECT_EQ(drawn.substr(first + 6, 7), tools::hex_colour(tools::viridis(1.0 - 0.5 / tools::key_bands)));
  EXPECT_NE(drawn.find(">normalized distance<"), std::string::npos);
  EXPECT_NE(drawn.find(">A larger<"), std::string::npos);
  EXPECT_GE(tools::key_width(key), tools::key_bar_width + 6.0 + 4 * 0.6 * key.font_size + 8.0 +
                                       8 * 0.6 * key.font_size);
}

}  // namespace
