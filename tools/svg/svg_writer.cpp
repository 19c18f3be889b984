/*
 * Builds an SVG document by appending to one string, with helpers that turn numbers and text into
 * bytes fit for it. SvgWriter keeps the output and a stack of the tags still open; the stack's
 * depth gives both the indentation and the end tags to write. Each start tag passes through
 * start_tag, which escapes attribute values and prefixes ids, while element content goes through
 * xml_text. The constructor opens the root, drawing calls append in paint order, and finish closes
 * what is left and hands the string over, so it comes last.
 */
#include "tools/svg/svg_writer.h"

#include <cmath>
#include <cstdint>
#include <utility>

namespace tools {

std::string svg_number(double value, int decimals) {
  if (decimals < 0) decimals = 0;
  if (decimals > 6) decimals = 6;
  // The bound also keeps the product below in range: 1e12 times the largest scale, 1e6, is 1e18,
  // which fits 64 signed bits.
  if (!std::isfinite(value) || std::fabs(value) > 1e12) value = 0.0;
  std::int64_t scale = 1;
  for (int d = 0; d < decimals; ++d) scale *= 10;
  const auto units = static_cast<std::int64_t>(std::llround(value * static_cast<double>(scale)));
  // Tested after rounding, so -0.004 at 2 decimals gives "0" and no sign.
  if (units == 0) return "0";
  const bool negative = units < 0;
  const std::uint64_t magnitude =
      negative ? static_cast<std::uint64_t>(-units) : static_cast<std::uint64_t>(units);
  std::string text = std::to_string(magnitude / static_cast<std::uint64_t>(scale));
  std::string fraction;
  std::uint64_t rest = magnitude % static_cast<std::uint64_t>(scale);
  for (int d = 0; d < decimals; ++d) {
    // Taken from the last digit forward, one per decimal, which keeps inner zeros: 305 units at
    // scale 100 leave 5, written as "05", hence "3.05".
    fraction.insert(fraction.begin(), static_cast<char>('0' + rest % 10));
    rest /= 10;
  }
  while (!fraction.empty() && fraction.back() == '0') fraction.pop_back();
  if (!fraction.empty()) text += "." + fraction;
  return negative ? "-" + text : text;
}

namespace {

// Whether `code` is a noncharacter: U+FDD0 to U+FDEF, and the last two code
// points of every plane (U+FFFE, U+FFFF, U+1FFFE, ...), which XML does not
// allow (U+FFFE, U+FFFF) or an HTML page may not hold.
bool noncharacter(std::uint32_t code) {
  // The mask drops the plane and the lowest bit, so 0x1fffe and 0x1ffff both reduce to 0xfffe.
  return (code >= 0xfdd0 && code <= 0xfdef) || (code & 0xfffeu) == 0xfffeu;
}

// The length of the well-formed UTF-8 sequence at text[i], or 0. Overlong
// forms, surrogates, code points past U+10FFFF and noncharacters are not
// well-formed here.
std::size_t utf8_sequence(std::string_view text, std::size_t i) {
  const auto byte = [&](std::size_t k) { return static_cast<unsigned char>(text[k]); };
  const unsigned char lead = byte(i);
  std::size_t length;
  std::uint32_t code;
  if (lead < 0x80) return 1;
  // Leads 0xc0 and 0xc1 could only start overlong forms, so two-byte sequences need no check of
  // their minimum further down.
  if (lead >= 0xc2 && lead <= 0xdf) {
    length = 2;
    code = lead & 0x1fu;
  } else if (lead >= 0xe0 && lead <= 0xef) {
    length = 3;
    code = lead & 0x0fu;
  } else if (lead >= 0xf0 && lead <= 0xf4) {
    length = 4;
    code = lead & 0x07u;
  } else {
    return 0;
  }
  // Must precede the loop, which would otherwise read past the end of a sequence cut short.
  if (i + length > text.size()) return 0;
  for (std::size_t k = 1; k < length; ++k) {
    if ((byte(i + k) & 0xc0u) != 0x80u) return 0;
    code = (code << 6) | (byte(i + k) & 0x3fu);
  }
  if ((length == 3 && code < 0x800) || (length == 4 && code < 0x10000) || code > 0x10ffff ||
      (code >= 0xd800 && code <= 0xdfff) || noncharacter(code)) {
    return 0;
  }
  return length;
}

}  // namespace

std::string xml_text(std::string_view text) {
  std::string out;
  out.reserve(text.size());
  for (std::size_t i = 0; i < text.size();) {
    const char c = text[i];
    const std::size_t length = utf8_sequence(text, i);
    if (length == 0) {
      out += "\xef\xbf\xbd";  // U+FFFD
      // Skips one byte only, so a valid character right after a bad byte survives. A rejected
      // three-byte sequence such as EF BF BE therefore yields three U+FFFD.
      ++i;
      continue;
    }
    if (length == 2 && static_cast<unsigned char>(c) == 0xc2 &&
        static_cast<unsigned char>(text[i + 1]) < 0xa0) {
      out += ' ';  // a C1 control character, U+0080 to U+009F
    } else if (length > 1) {
      out.append(text.substr(i, length));
    } else if (c == '&') {
      out += "&amp;";
    } else if (c == '<') {
      out += "&lt;";
    } else if (c == '>') {
      out += "&gt;";
    } else if (c == '"') {
      out += "&quot;";
    } else if (c == '\'') {
      out += "&apos;";
    } else if (static_cast<unsigned char>(c) < 0x20 || c == 0x7f) {
      out += ' ';
    } else {
      out += c;
    }
    i += length;
  }
  return out;
}

// Steps through the text as xml_text does, a malformed byte counting as one character, so the
// count matches what is displayed, with an entity taken as one.
std::size_t shown_length(std::string_view text) {
  std::size_t count = 0;
  for (std::size_t i = 0; i < text.size(); ++count) {
    const std::size_t length = utf8_sequence(text, i);
    i += length == 0 ? 1 : length;
  }
  return count;
}

std::string shortened(std::string_view text, std::size_t limit) {
  if (shown_length(text) <= limit || limit == 0) return std::string(limit == 0 ? "" : text);
  std::size_t i = 0;
  // Keeps limit - 1 characters to leave room for the ellipsis: "abcdef" at limit 4 becomes "abc"
  // and the ellipsis. The text is known to be longer than the limit, so i stays inside it, and the
  // cut never splits a valid sequence.
  for (std::size_t count = 0; count + 1 < limit; ++count) {
    const std::size_t length = utf8_sequence(text, i);
    i += length == 0 ? 1 : length;
  }
  return std::string(text.substr(0, i)) + "\xe2\x80\xa6";  // U+2026
}

double text_width(std::string_view text, double font_size) {
  // Takes 0.6 of the font size per code point: 10 characters at size 12 give 72.
  return static_cast<double>(shown_length(text)) * font_size * 0.6;
}

// The result is a view into the caller's document, which must outlive it. A declaration without
// its end leaves an empty view.
std::string_view svg_element(std::string_view document) {
  if (document.substr(0, 5) == "<?xml") {
    const std::size_t end = document.find("?>");
    document.remove_prefix(end == std::string_view::npos ? document.size() : end + 2);
    while (!document.empty() && (document.front() == '\n' || document.front() == '\r')) {
      document.remove_prefix(1);
    }
  }
  return document;
}

SvgWriter::SvgWriter(double width, double height, std::string id_prefix)
    : id_prefix_(std::move(id_prefix)) {
  out_ = "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n";
  const std::string w = svg_number(width), h = svg_number(height);
  // The root is pushed on the stack only after its start tag, so it stands unindented and its
  // children are indented by one. The white rectangle comes first among them because later
  // elements paint over earlier ones.
  start_tag("svg", {{"xmlns", "http://www.w3.org/2000/svg"},
                    {"width", w},
                    {"height", h},
                    {"viewBox", "0 0 " + w + " " + h},
                    {"font-family", "DejaVu Sans, Verdana, Arial, sans-serif"}});
  out_ += ">\n";
  open_.emplace_back("svg");
  rect(0, 0, width, height, "#ffffff");
}

// Leaves the tag unfinished: the caller adds ">" or "/>". Names are written as given and only
// values are escaped, so names must already be valid XML.
void SvgWriter::start_tag(std::string_view tag, const Attributes& attributes) {
  out_ += std::string(open_.size(), ' ');
  out_ += '<';
  out_ += tag;
  for (const auto& [name, value] : attributes) {
    out_ += ' ';
    out_ += name;
    out_ += "=\"";
    // With the prefix "a-", the id "cells" becomes "a-cells" and "url(#nan)" becomes
    // "url(#a-nan)". Only a value that begins with "url(#" counts as a reference.
    if (name == "id") {
      out_ += xml_text(id_prefix_);
    } else if (value.rfind("url(#", 0) == 0) {
      out_ += "url(#";
      out_ += xml_text(id_prefix_);
      out_ += xml_text(std::string_view(value).substr(5));
      out_ += '"';
      continue;
    }
    out_ += xml_text(value);
    out_ += '"';
  }
}

void SvgWriter::open(std::string_view tag, const Attributes& attributes) {
  start_tag(tag, attributes);
  out_ += ">\n";
  open_.emplace_back(tag);
}

void SvgWriter::close() {
  if (open_.empty()) return;
  const std::string tag = std::move(open_.back());
  // Popped before indenting, so the end tag lines up with its start tag.
  open_.pop_back();
  out_ += std::string(open_.size(), ' ') + "</" + tag + ">\n";
}

void SvgWriter::element(std::string_view tag, const Attributes& attributes) {
  start_tag(tag, attributes);
  out_ += "/>\n";
}

void SvgWriter::text_element(std::string_view tag, const Attributes& attributes,
                             std::string_view text) {
  start_tag(tag, attributes);
  // No line break or indentation goes inside the element, since it would become part of the text.
  out_ += '>';
  out_ += xml_text(text);
  out_ += "</";
  out_ += tag;
  out_ += ">\n";
}

void SvgWriter::rect(double x, double y, double width, double height, const std::string& fill,
                     const Attributes& more) {
  Attributes attributes = {{"x", svg_number(x)},
                           {"y", svg_number(y)},
                           {"width", svg_number(width)},
                           {"height", svg_number(height)},
                           {"fill", fill}};
  // Extra attributes are appended without merging, so they must not repeat a name set above: XML
  // forbids the same attribute twice in one tag.
  attributes.insert(attributes.end(), more.begin(), more.end());
  element("rect", attributes);
}

void SvgWriter::line(double x1, double y1, double x2, double y2, const Attributes& more) {
  Attributes attributes = {{"x1", svg_number(x1)},
                           {"y1", svg_number(y1)},
                           {"x2", svg_number(x2)},
                           {"y2", svg_number(y2)}};
  attributes.insert(attributes.end(), more.begin(), more.end());
  element("line", attributes);
}

void SvgWriter::text(double x, double y, double font_size, std::string_view content,
                     const Attributes& more) {
  Attributes attributes = {
      {"x", svg_number(x)}, {"y", svg_number(y)}, {"font-size", svg_number(font_size, 1)}};
  attributes.insert(attributes.end(), more.begin(), more.end());
  text_element("text", attributes, content);
}

std::string SvgWriter::finish() {
  while (!open_.empty()) close();
  // The string is moved out, so the writer is spent after this call.
  return std::move(out_);
}

}  // namespace tools
