// The parts of the report's page: text from the inputs escaped, base64 and
// data URLs, shell words, tables, commands and pictures as HTML.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "tools/report/html_parts.h"
#include "tools/report/html_text.h"

namespace {

// The bytes of a base64 text, or "?" where it is no base64.
std::string from_base64(const std::string& text) {
  // A digit's place in this string is its 6-bit value. The "=" is not among them and has to be
  // told apart below.
  const std::string digits = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/";
  // Encoded text comes in whole groups of four. An empty text passes and gives no bytes.
  if (text.size() % 4 != 0) return "?";
  std::string bytes;
  for (std::size_t i = 0; i < text.size(); i += 4) {
    std::uint32_t group = 0;
    int padding = 0;
    for (std::size_t k = 0; k < 4; ++k) {
      const char c = text[i + k];
      std::size_t value = digits.find(c);
      // Padding is taken only in the last group and only at its third or fourth place, since one
      // byte already needs two digits. A digit after padding, as in "Zg=x", makes the text
      // invalid.
      if (c == '=' && i + 4 == text.size() && k >= 2) {
        ++padding;
        // Zero bits stand in for the padding, so the group is still shifted to its full 24 bits.
        value = 0;
      } else if (value == std::string::npos || padding > 0) {
        return "?";
      }
      group = group << 6 | static_cast<std::uint32_t>(value);
    }
    // Each padding sign takes one byte off the three. For "Zg==", Z is 25 and g is 32, the group
    // is 0x660000, and the one byte kept is 0x66, "f".
    for (int k = 0; k < 3 - padding; ++k) bytes += static_cast<char>(group >> (16 - 8 * k) & 0xffu);
  }
  return bytes;
}

TEST(Base64, TheStandardsVectorsAndEveryByte) {
  struct Case {
    const char* bytes;
    const char* text;
  };
  const Case cases[] = {{"", ""},         {"f", "Zg=="},         {"fo", "Zm8="},        {"foo", "Zm9v"},
                        {"foob", "Zm9vYg=="}, {"fooba", "Zm9vYmE="}, {"foobar", "Zm9vYmFy"}};
  for (const Case& c : cases) EXPECT_EQ(tools::base64(c.bytes), c.text) << c.bytes;
  // Every byte value, at every place in a group of three.
  for (std::size_t shift = 0; shift < 3; ++shift) {
    // The leading bytes move every value through the three places of a group. They also make the
    // lengths 256, 257 and 258, which end in two, one and no padding signs.
    std::string bytes(shift, 'x');
    for (int b = 0; b < 256; ++b) bytes += static_cast<char>(b);
    const std::string text = tools::base64(bytes);
    // Checked apart from the decoding: the text must hold neither line breaks nor the digits of
    // the URL variant, "-" and "_".
    EXPECT_EQ(text.find_first_not_of("ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/="),
              std::string::npos);
    EXPECT_EQ(from_base64(text), bytes) << shift;
  }
  // Holds what could break a URL or an attribute if it were not encoded: a tab, a newline, quotes
  // and a letter of two bytes.
  const std::string tsv = "first\tsecond\n\xc3\xa9\t\"x\"\n";
  const std::string url = tools::tsv_data_url(tsv);
  const std::string head = "data:text/tab-separated-values;charset=utf-8;base64,";
  // Fatal, because the substr() below throws when the URL is shorter than this head.
  ASSERT_EQ(url.substr(0, head.size()), head);
  EXPECT_EQ(from_base64(url.substr(head.size())), tsv);
}

TEST(HtmlText, NoInputBecomesMarkupAScriptOrALink) {
  struct Case {
    std::string in;
    std::string out;
  };
  // Three treatments meet here: markup characters become entities, "&" included even where the
  // input looks escaped already; control characters are spelled out; and what a page may not hold
  // becomes U+FFFD for each byte, three for U+FDD0. The C1 case is split into two literals because
  // "\x9b2" would be read as one longer escape.
  const Case cases[] = {
      {"Alabama", "Alabama"},
      {"<script>alert(1)</script>", "&lt;script&gt;alert(1)&lt;/script&gt;"},
      {"</td></tr></table>", "&lt;/td&gt;&lt;/tr&gt;&lt;/table&gt;"},
      {"]]>", "]]&gt;"},
      {"<!-- x -->", "&lt;!-- x --&gt;"},
      {"\" onmouseover=\"x", "&quot; onmouseover=&quot;x"},
      {"it's", "it&apos;s"},
      {"javascript:alert(1)", "javascript:alert(1)"},  // text, and never an attribute of a link
      {"&amp; &#60;", "&amp;amp; &amp;#60;"},
      {"\x1b[31mred", "\\x1b[31mred"},              // written out, as everywhere
      {"tab\there", "tab\\x09here"},
      {"\xc2\x9b" "2J", "\\u009b2J"},               // a C1 control
      {"\xef\xb7\x90", "\xef\xbf\xbd\xef\xbf\xbd\xef\xbf\xbd"},  // U+FDD0, which a page may not hold
      {"Latin-1 \xe9", "Latin-1 \xef\xbf\xbd"},
  };
  for (const Case& c : cases) EXPECT_EQ(tools::html_text(c.in), c.out) << c.in;
}

TEST(ShellWord, WordsAShellReadsBackAsTheyWere) {
  struct Case {
    const char* word;
    const char* shown;
  };
  // Words of plain characters stay bare; others go into single quotes, within which a shell
  // expands nothing. A single quote cannot stand inside them, so "it's" closes the quotes, adds \'
  // and opens them again. The empty word needs its quotes, or it would vanish from the command.
  const Case cases[] = {
      {"answers0.txt", "answers0.txt"},   {"../data/run-1.txt", "../data/run-1.txt"},
      {"my answers.txt", "'my answers.txt'"}, {"it's", "'it'\\''s'"},
      {"", "''"},                         {"$HOME", "'$HOME'"},
      {"a;rm x", "'a;rm x'"},             {"-", "-"},
      {"x=1,y@z%", "x=1,y@z%"},           {"*.txt", "'*.txt'"},
  };
  for (const Case& c : cases) EXPECT_EQ(tools::shell_word(c.word), c.shown) << c.word;
}

TEST(PeopleTableHtml, TitleHeaderCellsAlignedAndNotes) {
  tools::PeopleTable table;
  table.title = "Pairs <by> share";
  table.header = {"rank", "name", "value"};
  table.aligns = {tools::Align::right, tools::Align::left, tools::Align::point};
  // The last row is one cell short and must still give three cells, the third one empty. The
  // values 0.0238 and 12.5 are padded to a common width of 7, " 0.0238" and "12.5   ", which puts
  // their points in one column.
  table.rows = {{"1", "Alabama & co", "0.0238"}, {"2", "<b>", "12.5"}, {"10", "x"}};
  // The empty note leaves no paragraph behind; only the second one appears below.
  table.notes = {"", "the notes & more"};
  EXPECT_EQ(tools::people_table_html(table, "t"),
            "<p class=\"table-title\" id=\"t-title\">Pairs &lt;by&gt; share</p>\n"
            "<div class=\"scroll\">\n"
            "<table id=\"t\" aria-labelledby=\"t-title\">\n"
            "<thead><tr><th scope=\"col\" class=\"count\">rank</th><th scope=\"col\">name</th>"
            "<th scope=\"col\" class=\"num\">value</th></tr></thead>\n"
            "<tbody>\n"
            "<tr><td class=\"count\">1</td><td>Alabama &amp; co</td><td class=\"num\"> 0.0238</td></tr>\n"
            "<tr><td class=\"count\">2</td><td>&lt;b&gt;</td><td class=\"num\">12.5   </td></tr>\n"
            "<tr><td class=\"count\">10</td><td>x</td><td class=\"num\"></td></tr>\n"
            "</tbody>\n"
            "</table>\n"
            "</div>\n"
            "<p class=\"note\">the notes &amp; more</p>\n");
  // Without a title or a header: the rows alone.
  tools::PeopleTable bare;
  // With no title there is nothing for aria-labelledby to point at, so the attribute goes too, and
  // cells without an alignment carry no class.
  bare.rows = {{"a", "b"}};
  EXPECT_EQ(tools::people_table_html(bare, "b"),
            "<div class=\"scroll\">\n<table id=\"b\">\n<tbody>\n<tr><td>a</td><td>b</td></tr>\n</tbody>\n"
            "</table>\n</div>\n");
}

TEST(PageParts, CommandsDownloadsPicturesAndSizes) {
  // The words arrive already quoted for the shell and are then escaped for HTML, so the quotes of
  // the second word show as entities. Each word has a span of its own.
  EXPECT_EQ(tools::command_html({"biplot-tools", "plot", "'a <b>.txt'", "--tsv"}),
            "<code class=\"command\"><span>biplot-tools</span> <span>plot</span> "
            "<span>&apos;a &lt;b&gt;.txt&apos;</span> <span>--tsv</span></code>");
  EXPECT_EQ(tools::tsv_download_html("distances.tsv", "a\tb\n", {"biplot-tools", "plot", "x", "--tsv"}),
            "<p class=\"download\"><a download=\"distances.tsv\" type=\"text/tab-separated-values\" "
            "href=\"data:text/tab-separated-values;charset=utf-8;base64,YQliCg==\">distances.tsv</a> (4 bytes), "
            "the bytes of <code class=\"command\"><span>biplot-tools</span> <span>plot</span> <span>x</span> "
            "<span>--tsv</span></code></p>\n");
  // The XML declaration is dropped, as it has no place inside an HTML page. The picture itself
  // goes in as markup, unescaped, while the caption is text and is escaped.
  EXPECT_EQ(tools::figure_html("<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<svg x=\"1\">\n</svg>\n", "a <b>"),
            "<figure>\n<svg x=\"1\">\n</svg>\n<figcaption>a &lt;b&gt;</figcaption>\n</figure>\n");
  EXPECT_EQ(tools::figure_html("<svg/>\n", ""), "<figure>\n<svg/>\n</figure>\n");
  struct Size {
    std::size_t bytes;
    const char* words;
  };
  // Units step by 1000, not 1024, and are rounded to one decimal, with a zero decimal left off:
  // 1000 gives "1 kB", 1234 gives "1.2 kB" and 2160000, or 2.16 million, gives "2.2 MB".
  for (const Size& s : {Size{0, "0 bytes"}, Size{1, "1 byte"}, Size{999, "999 bytes"}, Size{1000, "1 kB"},
                        Size{1234, "1.2 kB"}, Size{2160000, "2.2 MB"}}) {
    EXPECT_EQ(tools::size_words(s.bytes), s.words) << s.bytes;
  }
}

}  // namespace
