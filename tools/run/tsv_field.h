#pragma once
// A field of a tab-separated table, as the verbs write their tables for R,
// pandas and spreadsheets.

#include <string>

namespace tools {

// `text` with its tabs and line ends, which would break the table, as blanks.
[[nodiscard]] std::string tsv_field(std::string text);

}  // namespace tools
