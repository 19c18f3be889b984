// Text from the inputs as it is shown: control characters written out,
// bytes that are not UTF-8 replaced, everything else as it is.
#include "tools/text/shown_text.h"

#include <gtest/gtest.h>

#include <string>

#include "tools/run/names.h"
#include "tools/run/tsv_field.h"

namespace {

const std::string replacement = "\xef\xbf\xbd";  // U+FFFD

TEST(ShownText, ControlCharactersWrittenOutAndOtherBytesReplaced) {
  struct Case {
    std::string text;
    std::string shown;
  };
  const Case cases[] = {
      {"", ""},
      {"Alaska", "Alaska"},
      {"Qu\xc3\xa9" "bec \xe6\x9d\xb1\xe4\xba\xac \xf0\x9f\x8c\xb2", "Qu\xc3\xa9" "bec \xe6\x9d\xb1\xe4\xba\xac \xf0\x9f\x8c\xb2"},
      // A terminal's title set and its screen cleared.
      {"\x1b]0;pwned\x07\x1b[2J", "\\x1b]0;pwned\\x07\\x1b[2J"},
      {std::string("a\0b", 3), "a\\x00b"},
      {"tab\there", "tab\\x09here"},
      {"two\nlines\r\n", "two\\x0alines\\x0d\\x0a"},
      {"\x1f\x7f", "\\x1f\\x7f"},
      // C1 controls, as UTF-8: CSI, NEL and the last of them.
      {"\xc2\x9b" "31m \xc2\x85 \xc2\x9f", "\\u009b31m \\u0085 \\u009f"},
      {"\xc2\xa0", "\xc2\xa0"},  // a no-break space is no control
      // Bytes that are not UTF-8: each one replaced.
      {"Latin-1 \xe9t\xe9", "Latin-1 " + replacement + "t" + replacement},
      {"\x9b" "2J", replacement + "2J"},                      // a C1 control as one byte
      {"\xc0\xaf", replacement + replacement},                // an overlong slash
      {"\xed\xa0\x80", replacement + replacement + replacement},  // a surrogate
      {"cut \xe2\x82", "cut " + replacement + replacement},
      {"\xf4\x90\x80\x80", replacement + replacement + replacement + replacement},
      {"\xef\xbf\xbd", "\xef\xbf\xbd"},  // U+FFFD itself stays
      // A backslash stands for itself.
      {"C:\\x1b", "C:\\x1b"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::PrintToString(c.text));
    const std::string shown = tools::shown_text(c.text);
    EXPECT_EQ(shown, c.shown);
    EXPECT_TRUE(tools::is_shown_text(shown));
    EXPECT_EQ(tools::is_shown_text(c.text), shown == c.text);
    EXPECT_EQ(tools::shown_text(shown), shown) << "shown twice, it changes";
    EXPECT_EQ(tools::tsv_field(c.text), shown);
  }
}

// Every byte value, alone and after a lead byte: what comes out is
// printable UTF-8 and comes out again unchanged.
TEST(ShownText, NoByteComesOutAsAControl) {
  for (int first = 0; first < 256; ++first) {
    for (int second = 0; second < 256; second += 5) {
      const std::string text{static_cast<char>(first), static_cast<char>(second)};
      const std::string shown = tools::shown_text(text);
      for (const char c : shown) {
        const auto byte = static_cast<unsigned char>(c);
        ASSERT_TRUE(byte >= 0x20 && byte != 0x7f) << first << " " << second;
      }
      ASSERT_TRUE(tools::is_shown_text(shown)) << first << " " << second;
      ASSERT_EQ(tools::shown_text(shown), shown) << first << " " << second;
    }
  }
}

// The names file's names are shown so wherever they are labels; the names
// themselves stay as the file holds them, so that an ordination is found by
// the name the file gives it.
TEST(ShownText, NamesAreShownSoAndKeptAsGiven) {
  tools::Names names;
  const std::string hostile = "\x1b]0;pwned\x07";
  names.set(tools::Names::Kind::ordination, 1, hostile);
  names.set(tools::Names::Kind::object, 2, "A\tB");
  names.set(tools::Names::Kind::variable, 3, "\xc2\x9b" "2J");
  EXPECT_EQ(names.ordination(1), "\\x1b]0;pwned\\x07");
  EXPECT_EQ(names.labelled(tools::Names::Kind::ordination, 1), "ordination 1 (\\x1b]0;pwned\\x07)");
  EXPECT_EQ(names.object(2), "A\\x09B");
  EXPECT_EQ(names.variable(3), "\\u009b2J");
  EXPECT_EQ(names.object(1), "object 1");
  ASSERT_NE(names.find(tools::Names::Kind::ordination, 1), nullptr);
  EXPECT_EQ(*names.find(tools::Names::Kind::ordination, 1), hostile);
}

}  // namespace
