#pragma once
// A field of a tab-separated table, as the verbs write their tables for R,
// pandas and spreadsheets.

#include <string>
#include <string_view>
#include <vector>

namespace tools {

// `text` as shown_text shows it (tools/text/shown_text.h): a tab, a line
// end and every other control character written out ("\x09", "\x0a"), so
// that a field never splits its row, and bytes that are not UTF-8 as
// U+FFFD.
[[nodiscard]] std::string tsv_field(std::string_view text);

// A whole table: the header line, then one line per row, the cells
// tab-separated, each through tsv_field, every line ended by '\n'.
[[nodiscard]] std::string tsv_table(const std::vector<std::string>& header,
                                    const std::vector<std::vector<std::string>>& rows);

}  // namespace tools
