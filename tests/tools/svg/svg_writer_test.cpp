// The SVG writer's numbers, text and elements.
#include <gtest/gtest.h>

#include <cmath>
#include <string>

#include "tools/svg/svg_writer.h"

namespace {

// A value that rounds to nothing loses its sign: -0.001 at two decimals would be "-0.00" and must
// come out as "0".
TEST(SvgNumber, FixedDecimalsWithoutTrailingZerosOrNegativeZero) {
  struct Case {
    double value;
    int decimals;
    const char* text;
  };
  // 0.125 is exact in binary, so it is a true tie, and "0.13" pins rounding away from zero;
  // printf's usual rounding to even would give 0.12. NaN, infinity and a value as large as 1e13
  // are expected as "0", so an attribute still holds a number.
  const Case cases[] = {
      {12.5, 2, "12.5"},     {3.0, 2, "3"},         {-0.25, 2, "-0.25"},   {-0.001, 2, "0"},
      {0.125, 2, "0.13"},    {2.675, 1, "2.7"},     {1234567.891, 2, "1234567.89"},
      {-7.0, 0, "-7"},       {1.0 / 3.0, 6, "0.333333"},
      {NAN, 2, "0"},         {INFINITY, 2, "0"},    {1e13, 2, "0"},
  };
  for (const Case& c : cases) EXPECT_EQ(tools::svg_number(c.value, c.decimals), c.text) << c.value;
}

TEST(XmlText, EscapesMarkupAndRepairsWhatXmlCannotHold) {
  // These are std::string and not const char* because one input holds a nul byte, which needs its
  // length given: "nul\0x" is 5 bytes.
  struct Case {
    std::string in;
    std::string out;
  };
  // Text goes in raw: "&amp;" is escaped again to "&amp;amp;", so escaping twice changes it.
  // Replacement is byte by byte, so a three-byte surrogate gives three U+FFFD, while a control
  // character gives one blank, even U+009B with its two bytes. Literals are split after \xa9
  // because a hex escape would take the following e as another digit.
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
      {"\xef\xb7\x90", "\xef\xbf\xbd\xef\xbf\xbd\xef\xbf\xbd"}, // U+FDD0, a noncharacter
      {"\xef\xb7\xaf", "\xef\xbf\xbd\xef\xbf\xbd\xef\xbf\xbd"}, // U+FDEF
      {"\xef\xb7\xb0", "\xef\xb7\xb0"},                             // U+FDF0, a character
      {"\xf0\x9f\xbf\xbe", std::string(4, '?')},                     // U+1FFFE
      {"\xf4\x8f\xbf\xbf", std::string(4, '?')},                     // U+10FFFF
      {"\xf0\x9f\x98\x80", "\xf0\x9f\x98\x80"},                     // an emoji
      {"C1 \xc2\x9b[2J \xc2\x80", "C1  [2J  "},                        // CSI, PAD
      {"\xc2\xa0nbsp", "\xc2\xa0nbsp"},                                 // U+00A0 stays
      {"cut \xe2\x82", "cut \xef\xbf\xbd\xef\xbf\xbd"},
  };
  std::string replaced;
  for (int k = 0; k < 4; ++k) replaced += "\xef\xbf\xbd";
  for (const Case& c : cases) {
    EXPECT_EQ(tools::xml_text(c.in), c.out == std::string(4, '?') ? replaced : c.out) << c.in;
  }
}

TEST(XmlText, LengthsAndShortenedLabelsCountCharacters) {
  EXPECT_EQ(tools::shown_length("Achill\xc3\xa9" "e"), 8u);
  EXPECT_EQ(tools::shortened("Rhode Island", 20), "Rhode Island");
  // The ellipsis counts towards the limit: five letters and the ellipsis make 6.
  EXPECT_EQ(tools::shortened("Rhode Island", 6), "Rhode\xe2\x80\xa6");
  EXPECT_EQ(tools::shortened("\xc3\xa9\xc3\xa9\xc3\xa9\xc3\xa9", 3), "\xc3\xa9\xc3\xa9\xe2\x80\xa6");
  // 4 characters x size 10 x 0.6 = 24.
  EXPECT_DOUBLE_EQ(tools::text_width("abcd", 10.0), 24.0);
}

TEST(SvgWriter, ElementsNestAndAttributesAreEscaped) {
  tools::SvgWriter svg(100, 50.5);
  svg.open("g", {{"id", "a\"b"}});
  svg.text(1, 2, 11, "x < y");
  svg.close();
  // This group is left open on purpose: finish() has to write its closing tag before that of the
  // svg element.
  svg.open("g");
  const std::string document = svg.finish();
  // The whole text is compared, which also fixes the white background, the order of attributes and
  // one blank of indent per level.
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
  // The XML declaration is dropped, and text without one comes back unchanged.
  EXPECT_EQ(tools::svg_element(document).substr(0, 5), "<svg ");
  EXPECT_EQ(tools::svg_element("<svg/>"), "<svg/>");
}

// Two pictures in one page: every id, and every reference to one, carries
// the picture's own prefix; nothing else changes.
TEST(SvgWriter, IdsAndTheirReferencesTakeThePrefix) {
  tools::SvgWriter svg(10, 10, "closest-");
  svg.open("pattern", {{"id", "nan"}, {"width", "6"}});
  svg.close();
  svg.rect(0, 0, 1, 1, "url(#nan)", {{"id", "cell-1-2"}});
  // Text that only looks like a reference or an id must stay without the prefix.
  svg.text(1, 2, 11, "url(#nan) id=\"x\"");
  const std::string document = svg.finish();
  for (const char* part : {"<pattern id=\"closest-nan\" width=\"6\">",
                           "fill=\"url(#closest-nan)\" id=\"closest-cell-1-2\"/>",
                           ">url(#nan) id=&quot;x&quot;</text>"}) {
    EXPECT_NE(document.find(part), std::string::npos) << part << "\nin\n" << document;
  }
  // Without a prefix argument, ids and references are written as given.
  tools::SvgWriter plain(10, 10);
  plain.rect(0, 0, 1, 1, "url(#nan)", {{"id", "cell"}});
  EXPECT_NE(plain.finish().find("fill=\"url(#nan)\" id=\"cell\"/>"), std::string::npos);
}

}  // namespace
