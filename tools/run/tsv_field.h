#pragma once
// A field of a tab-separated table, as the verbs write their tables for R,
// pandas and spreadsheets.

#include <string>
#include <vector>

namespace tools {

// `text` with its tabs and line ends, which would break the table, as blanks.
[[nodiscard]] std::string tsv_field(std::string text);

// A whole table: the header line, then one line per row, the cells
// tab-separated, each through tsv_field, every line ended by '\n'.
[[nodiscard]] std::string tsv_table(const std::vector<std::string>& header,
                                    const std::vector<std::vector<std::string>>& rows);

}  // namespace tools
