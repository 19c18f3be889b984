#pragma once
// Text on an HTML page: what the inputs give (names, file names, messages)
// shown as the companion shows it everywhere and escaped, so that no input
// can add markup, a script or a link to the page; and the bytes of a file
// as a data URL, which the page offers for download without a file beside
// it.

#include <string>
#include <string_view>

namespace tools {

// `text` as shown_text shows it (tools/text/shown_text.h: control characters
// written out, bytes that are not UTF-8 as U+FFFD), then fit for HTML
// character data and for an attribute value in double quotes, as xml_text
// makes it (tools/svg/svg_writer.h): & < > " ' as character references,
// noncharacters as U+FFFD. "<script>" becomes "&lt;script&gt;", "]]>"
// "]]&gt;", and "javascript:x" stays text, never a link.
[[nodiscard]] std::string html_text(std::string_view text);

// The bytes in base64 (RFC 4648: A-Z a-z 0-9 + /, padded with =), in one
// line.
[[nodiscard]] std::string base64(std::string_view bytes);

// A data URL holding a tab-separated table's exact bytes:
// "data:text/tab-separated-values;charset=utf-8;base64,...".
[[nodiscard]] std::string tsv_data_url(std::string_view tsv);

// A word of a command line as a POSIX shell reads it back: as it is where
// it holds only letters, digits and _ . / : = + - , @ %, else in single
// quotes (a quote within as '\''); the empty word as ''.
[[nodiscard]] std::string shell_word(std::string_view word);

}  // namespace tools
