#pragma once
// A field of a tab-separated table, as the verbs write their tables for R,
// pandas and spreadsheets.

#include <string>
#include <string_view>

namespace tools {

// `text` as shown_text shows it (tools/text/shown_text.h): a tab, a line
// end and every other control character written out ("\x09", "\x0a"), so
// that a field never splits its row, and bytes that are not UTF-8 as
// U+FFFD.
[[nodiscard]] std::string tsv_field(std::string_view text);

}  // namespace tools
