#pragma once
// Text from the inputs as people and scripts are shown it: names, file
// names and quoted values in tables, messages and tab-separated fields.
// Bytes that a terminal obeys instead of showing them, and bytes that are
// not text, are written out, so that nothing read from an input can move
// the cursor, retitle or clear a terminal, or split a table's line:
//
//   - a C0 control character (0x00 to 0x1f) and DEL (0x7f) as \xHH, two
//     lowercase hexadecimal digits: ESC is "\x1b", a tab "\x09", a line
//     feed "\x0a";
//   - a C1 control character (U+0080 to U+009F, the UTF-8 bytes c2 80 to
//     c2 9f) as \u00HH: "\u009b";
//   - each byte that is not part of well-formed UTF-8 (a Latin-1 byte, a
//     stray continuation byte, an overlong form, a surrogate, a code point
//     past U+10FFFF, a character cut short) as U+FFFD, the replacement
//     character;
//   - everything else, the backslash included, as it is.
//
// What comes out is well-formed UTF-8 without a control character, and
// showing it again leaves it as it is; a backslash is not doubled, so the
// four characters \x1b and the byte ESC are shown alike.

#include <cstddef>
#include <string>
#include <string_view>
#include <utility>

namespace tools {

// `text` as it is shown.
[[nodiscard]] std::string shown_text(std::string_view text);

// Whether shown_text leaves `text` as it is.
[[nodiscard]] bool is_shown_text(std::string_view text);

// The character that starts at text[i] (i < text.size()) and the bytes it
// takes. A byte that does not start a well-formed sequence (a stray
// continuation byte, an overlong form, a surrogate, a code point past
// U+10FFFF, a character cut short) is a character of its own: U+FFFD, one
// byte.
[[nodiscard]] std::pair<char32_t, std::size_t> utf8_character(std::string_view text,
                                                              std::size_t i);

}  // namespace tools
