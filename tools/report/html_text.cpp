/*
 * Turns text, bytes and command words into forms that an HTML page can hold. Text passes through
 * shown_text first and xml_text second, so the escaping acts on what is really displayed. No
 * function keeps any state.
 */
#include "tools/report/html_text.h"

#include <cstdint>

#include "tools/svg/svg_writer.h"
#include "tools/text/shown_text.h"

namespace tools {

std::string html_text(std::string_view text) { return xml_text(shown_text(text)); }

std::string base64(std::string_view bytes) {
  static constexpr char digits[] = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/";
  std::string out;
  out.reserve((bytes.size() + 2) / 3 * 4);
  std::size_t i = 0;
  for (; i + 3 <= bytes.size(); i += 3) {
    // Without the step through unsigned char, a byte of 0x80 or more could be sign-extended over
    // its neighbours' bits.
    const std::uint32_t group = static_cast<std::uint32_t>(static_cast<unsigned char>(bytes[i])) << 16 |
                                static_cast<std::uint32_t>(static_cast<unsigned char>(bytes[i + 1])) << 8 |
                                static_cast<unsigned char>(bytes[i + 2]);
    for (int shift = 18; shift >= 0; shift -= 6) out += digits[(group >> shift) & 0x3fu];
  }
  const std::size_t rest = bytes.size() - i;
  if (rest > 0) {
    // One byte left, 'M' (0x4D), makes the group 0x4D0000: digits 19 and 16, so "TQ==".
    std::uint32_t group = static_cast<std::uint32_t>(static_cast<unsigned char>(bytes[i])) << 16;
    if (rest == 2) group |= static_cast<std::uint32_t>(static_cast<unsigned char>(bytes[i + 1])) << 8;
    out += digits[(group >> 18) & 0x3fu];
    out += digits[(group >> 12) & 0x3fu];
    out += rest == 2 ? digits[(group >> 6) & 0x3fu] : '=';
    out += '=';
  }
  return out;
}

std::string tsv_data_url(std::string_view tsv) {
  return "data:text/tab-separated-values;charset=utf-8;base64," + base64(tsv);
}

std::string shell_word(std::string_view word) {
  const auto plain = [](char c) {
    return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') ||
           std::string_view("_./:=+-,@%").find(c) != std::string_view::npos;
  };
  bool quoted = word.empty();
  for (const char c : word) quoted = quoted || !plain(c);
  if (!quoted) return std::string(word);
  std::string out = "'";
  for (const char c : word) {
    if (c == '\'') {
      // Ends the quotes, adds an escaped quote and opens them again: it's becomes 'it'\''s'.
      out += "'\\''";
    } else {
      out += c;
    }
  }
  return out + "'";
}

}  // namespace tools
