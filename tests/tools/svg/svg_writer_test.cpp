// The SVG writer's numbers, text and elements.
#include <gtest/gtest.h>

#include <cmath>
#include <string>

#include "tools/svg/svg_writer.h"

namespace {

TEST(SvgNumber, FixedDecimalsWithoutTrailingZerosOrNegativeZero) {
  struct Case {
    double value;
    int decimals;
    const char* text;
  };
  const Case cases[] = {
      {12.5, 2, "12.5"},     {3.0, 2, "3"},         {-0.25, 2, "-0.25"},   {-0.001, 2, "0"},
      {0.125, 2, "0.13"},    {2.675, 1, "2.7"},     {1234567.891, 2, "1234567.89"},
      {-7.0, 0, "-7"},       {1.0 / 3.0, 6, "0.333333"},
      {NAN, 2, "0"},         {INFINITY, 2, "0"},    {1e13, 2, "0"},
  };
  for (const Case& c : cases) EXPECT_EQ(tools::svg_number(c.value, c.decimals), c.text) << c.value;
}

TEST(XmlText, EscapesMarkupAndRepairsWhatXmlCannotHold) {
  struct Case {
    std::string in;
    std::string out;
  };
  const Case cases[] = {
      {"Alaska", "Alaska"},
      {"<script>alert('x')</script>", "&lt;script&gt;alert(&apos;x&apos;)&lt;/script&gt;"},
      {"a & b \"c\"", "a &amp; b &quot;c&quot;"},
      {"&amp;", "&amp;amp;"},
      {"tab\tline\nend\r", "tab line end "},
      {std::string("nul\0x", 5), "nul x"},
      {"Achill\xc3\xa9" "e", "Achill\xc3\xa9" "e"},            // é, well-formed
      {"\xe2\x82\xac 5", "\xe2\x82\xac 5"},                     // €
      {"Latin-1 \xe9t\xe9", "Latin-1 \xef\xbf\xbdt\xef\xbf\xbd"},  // stray bytes
      {"\xc0\xaf", "\xef\xbf\xbd\xef\xbf\xbd"},                 // overlong '/'
      {"\xed\xa0\x80", "\xef\xbf\xbd\xef\xbf\xbd\xef\xbf\xbd"}, // a surrogate
      {"\xef\xbf\xbf", "\xef\xbf\xbd\xef\xbf\xbd\xef\xbf\xbd"}, // U+FFFF
      {"cut \xe2\x82", "cut \xef\xbf\xbd\xef\xbf\xbd"},
  };
  for (const Case& c : cases) EXPECT_EQ(tools::xml_text(c.in), c.out) << c.in;
}

TEST(XmlText, LengthsAndShortenedLabelsCountCharacters) {
  EXPECT_EQ(tools::shown_length("Achill\xc3\xa9" "e"), 8u);
  EXPECT_EQ(tools::shortened("Rhode Island", 20), "Rhode Island");
  EXPECT_EQ(tools::shortened("Rhode Island", 6), "Rhode\xe2\x80\xa6");
  EXPECT_EQ(tools::shortened("\xc3\xa9\xc3\xa9\xc3\xa9\xc3\xa9", 3), "\xc3\xa9\xc3\xa9\xe2\x80\xa6");
  EXPECT_DOUBLE_EQ(tools::text_width("abcd", 10.0), 24.0);
}

TEST(SvgWriter, ElementsNestAndAttributesAreEscaped) {
  tools::SvgWriter svg(100, 50.5);
  svg.open("g", {{"id", "a\"b"}});
  svg.text(1, 2, 11, "x < y");
  svg.close();
  svg.open("g");
  const std::string document = svg.finish();
  EXPECT_EQ(document,
            "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n"
            "<svg xmlns=\"http://www.w3.org/2000/svg\" width=\"100\" height=\"50.5\" "
            "viewBox=\"0 0 100 50.5\" font-family=\"DejaVu Sans, Verdana, Arial, sans-serif\">\n"
            " <rect x=\"0\" y=\"0\" width=\"100\" height=\"50.5\" fill=\"#ffffff\"/>\n"
            " <g id=\"a&quot;b\">\n"
            "  <text x=\"1\" y=\"2\" font-size=\"11\">x &lt; y</text>\n"
            " </g>\n"
            " <g>\n"
            " </g>\n"
            "</svg>\n");
}

}  // namespace
