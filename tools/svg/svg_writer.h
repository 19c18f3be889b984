#pragma once
// An SVG document built as text. Every number is written with fixed
// decimals by the writer itself and every text is escaped, so the bytes of
// a picture depend on nothing but what is drawn: not on the machine, the
// locale or the library.

#include <cstddef>
#include <initializer_list>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace tools {

// `value` rounded to `decimals` (0 to 6) places, trailing zeros and a
// trailing point dropped, never "-0": 12.5, 3, -0.25. A value that is not
// finite, or beyond 1e12, is written as 0.
[[nodiscard]] std::string svg_number(double value, int decimals = 2);

// Text fit for XML character data and attribute values, and for an HTML
// page that holds the picture: & < > " ' as entities; tabs, line ends and
// every other control character (C0, DEL and C1) as blanks; bytes that are
// not well-formed UTF-8, and the noncharacters (U+FDD0 to U+FDEF, U+FFFE,
// U+FFFF and their like in every plane), as U+FFFD, so that no input can
// make the document ill-formed or add markup to it.
[[nodiscard]] std::string xml_text(std::string_view text);

// The number of characters (code points) `text` shows, and the text cut to
// at most `limit` characters, with an ellipsis in place of the rest.
[[nodiscard]] std::size_t shown_length(std::string_view text);
[[nodiscard]] std::string shortened(std::string_view text, std::size_t limit);

// An estimate of the width of a line of sans-serif text at `font_size`:
// enough room for a label, whatever font the viewer has.
[[nodiscard]] double text_width(std::string_view text, double font_size);

// The svg element of a whole document, without the XML declaration before
// it: what an HTML page holds inline.
[[nodiscard]] std::string_view svg_element(std::string_view document);

class SvgWriter {
 public:
  using Attributes = std::vector<std::pair<std::string_view, std::string>>;

  // The root element, of width × height user units, white behind. Every id
  // the document gives ("cells") becomes `id_prefix` followed by it, and so
  // does every reference to one ("url(#nan)"), so that several pictures in
  // one page keep their ids apart.
  SvgWriter(double width, double height, std::string id_prefix = {});

  void open(std::string_view tag, const Attributes& attributes = {});
  void close();  // the element opened last
  void element(std::string_view tag, const Attributes& attributes);
  // An element holding text only, escaped.
  void text_element(std::string_view tag, const Attributes& attributes, std::string_view text);

  // Shorthands for what the pictures draw.
  void rect(double x, double y, double width, double height, const std::string& fill,
            const Attributes& more = {});
  void line(double x1, double y1, double x2, double y2, const Attributes& more = {});
  void text(double x, double y, double font_size, std::string_view content,
            const Attributes& more = {});

  // Closes every open element and gives the document.
  [[nodiscard]] std::string finish();

 private:
  void start_tag(std::string_view tag, const Attributes& attributes);
  std::string out_;
  std::vector<std::string> open_;
  std::string id_prefix_;
};

}  // namespace tools
