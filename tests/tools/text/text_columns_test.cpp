// Text in columns: terminal widths of UTF-8, points in line, whole tables.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "tools/text/text_columns.h"

namespace {

using tools::Align;

TEST(DisplayWidth, ColumnsATerminalGivesEachCharacter) {
  struct Case {
    std::string text;
    std::size_t width;
  };
  const Case cases[] = {
      {"", 0},
      {"Alaska", 6},
      {"Achill\xc3\xa9" "e", 8},                       // é, two bytes, one column
      {"Achille\xcc\x81", 7},                          // e and a combining acute
      {"\xe6\x9d\xb1\xe4\xba\xac", 4},                 // 東京: wide
      {"\xef\xbc\xa1", 2},                             // Ａ: full width
      {"\xf0\x9f\x8c\xb2 tree", 7},                    // 🌲: an emoji, wide
      {"a\xe2\x80\x8b" "b", 2},                        // a zero-width space
      {"\xef\xbb\xbfname", 4},                         // a byte order mark
      {"tab\there", 7},                                // a control character takes none
      {"Latin-1 \xe9t\xe9", 11},                       // stray bytes: one each
      {"\xc0\xaf", 2},                                 // an overlong form
      {"\xed\xa0\x80", 3},                             // a surrogate
      {"cut \xe2\x82", 6},                             // a character cut short
      {"\xf4\x90\x80\x80", 4},                         // beyond U+10FFFF
  };
  for (const Case& c : cases) EXPECT_EQ(tools::display_width(c.text), c.width) << c.text;
}

TEST(PointColumn, ThePointOrWhereItWouldStand) {
  struct Case {
    const char* cell;
    std::size_t column;
  };
  const Case cases[] = {
      {"0.0238", 1}, {"-12.5", 3}, {"12", 2},   {"1e+06", 1},  {"1.2e-05", 1},
      {"2.3%", 1},   {"12%", 2},   {"< 0.001", 3}, {"NaN", 3}, {"-Inf", 4},
      {"", 0},
  };
  for (const Case& c : cases) EXPECT_EQ(tools::point_column(c.cell), c.column) << c.cell;
}

TEST(AlignedOnPoint, PointsInLineAndEveryCellAsWide) {
  // Three columns at most before a point ("NaN", "< 0."), six after it
  // ("1.2e-05").
  const std::vector<std::string> cells = {"0.0238", "12.5", "-1", "NaN", "1.2e-05", "< 0.001"};
  const std::vector<std::string> aligned = {"  0.0238 ", " 12.5    ", " -1      ",
                                            "NaN      ", "  1.2e-05", "< 0.001  "};
  EXPECT_EQ(tools::aligned_on_point(cells), aligned);
  // Widths count columns, not bytes.
  EXPECT_EQ(tools::aligned_on_point(std::vector<std::string>{"\xc3\xa9.5", "10.25"}),
            (std::vector<std::string>{" \xc3\xa9.5 ", "10.25"}));
  EXPECT_TRUE(tools::aligned_on_point(std::vector<std::string>{}).empty());
}

TEST(TextTable, NamesLeftCountsRightNumbersOnTheirPoints) {
  const std::vector<std::string> header = {"first", "second", "pairs", "distance", "p"};
  const std::vector<std::vector<std::string>> rows = {
      {"rda", "pca", "12", "0.0238", "< 0.001"},
      {"Achill\xc3\xa9" "e", "cca", "3", "1.461", "0.038"},
      {"\xe6\x9d\xb1\xe4\xba\xac", "nmds", "120", "NaN"},  // a short row
  };
  const Align aligns[] = {Align::left, Align::left, Align::right, Align::point, Align::point};
  EXPECT_EQ(tools::text_table(header, rows, aligns),
            "first     second  pairs  distance        p\n"
            "rda       pca        12    0.0238  < 0.001\n"
            "Achill\xc3\xa9" "e  cca         3    1.461     0.038\n"
            "\xe6\x9d\xb1\xe4\xba\xac      nmds      120  NaN\n");
}

TEST(TextTable, WithoutAHeaderAndBeyondTheAlignments) {
  const std::vector<std::vector<std::string>> rows = {{"1.5", "x"}, {"10", "long"}};
  const Align aligns[] = {Align::point};
  EXPECT_EQ(tools::text_table({}, rows, aligns), " 1.5  x\n10    long\n");
  EXPECT_EQ(tools::text_table({}, {}, aligns), "");
}

}  // namespace
