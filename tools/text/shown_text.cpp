#include "tools/text/shown_text.h"

#include <cstdint>

namespace tools {

namespace {

constexpr char hex_digits[] = "0123456789abcdef";

bool is_control(char32_t c) { return c < 0x20 || (c >= 0x7f && c < 0xa0); }

bool is_malformed(char32_t c, std::size_t length) { return c == 0xfffd && length == 1; }

}  // namespace

std::pair<char32_t, std::size_t> utf8_character(std::string_view text, std::size_t i) {
  const auto byte = [&](std::size_t k) { return static_cast<std::uint8_t>(text[k]); };
  const std::uint8_t lead = byte(i);
  if (lead < 0x80) return {lead, 1};
  std::size_t length = 0;
  char32_t c = 0, least = 0;
  if (lead >= 0xc2 && lead <= 0xdf) {
    length = 2, c = lead & 0x1f, least = 0x80;
  } else if (lead >= 0xe0 && lead <= 0xef) {
    length = 3, c = lead & 0x0f, least = 0x800;
  } else if (lead >= 0xf0 && lead <= 0xf4) {
    length = 4, c = lead & 0x07, least = 0x10000;
  } else {
    return {0xfffd, 1};
  }
  if (i + length > text.size()) return {0xfffd, 1};
  for (std::size_t k = 1; k < length; ++k) {
    if ((byte(i + k) & 0xc0) != 0x80) return {0xfffd, 1};
    c = (c << 6) | (byte(i + k) & 0x3f);
  }
  if (c < least || c > 0x10ffff || (c >= 0xd800 && c <= 0xdfff)) return {0xfffd, 1};
  return {c, length};
}

bool is_shown_text(std::string_view text) {
  for (std::size_t i = 0; i < text.size();) {
    const auto [c, length] = utf8_character(text, i);
    if (is_control(c) || is_malformed(c, length)) return false;
    i += length;
  }
  return true;
}

std::string shown_text(std::string_view text) {
  if (is_shown_text(text)) return std::string(text);
  std::string shown;
  shown.reserve(text.size() + 16);
  for (std::size_t i = 0; i < text.size();) {
    const auto [c, length] = utf8_character(text, i);
    if (is_malformed(c, length)) {
      shown += "\xef\xbf\xbd";
    } else if (is_control(c)) {
      shown += c < 0x80 ? "\\x" : "\\u00";
      shown += hex_digits[(c >> 4) & 0xf];
      shown += hex_digits[c & 0xf];
    } else {
      shown.append(text.substr(i, length));
    }
    i += length;
  }
  return shown;
}

}  // namespace tools
