#pragma once
// Text laid out in columns for a terminal: the width a text takes there,
// number columns aligned on their decimal points, whole tables.

#include <cstddef>
#include <span>
#include <string>
#include <string_view>
#include <vector>

namespace tools {

// The columns `text` (UTF-8) takes at a terminal: one per character, two
// for the wide characters of East Asian scripts and for emoji, none for
// combining marks, zero-width characters and control characters. Each byte
// that is not part of well-formed UTF-8 takes one, as the replacement
// character a terminal shows for it.
[[nodiscard]] std::size_t display_width(std::string_view text);

// The column in `cell` where its decimal point stands: before the first
// '.'; without one, after the first run of digits ("12" -> 2, "1e+06" -> 1,
// "12%" -> 2); without digits, after the whole text ("NaN" -> 3).
[[nodiscard]] std::size_t point_column(std::string_view cell);

// The cells of one column, each padded with blanks on the left and the
// right so that their points (point_column) line up and all are equally
// wide:
//   "0.0238"      "  0.0238"
//   "12.5"    ->  " 12.5   "
//   "-1"          " -1     "
//   "NaN"         "NaN     "  (its point after its text)
[[nodiscard]] std::vector<std::string> aligned_on_point(std::span<const std::string> cells);

// How a column of a table is aligned: names to the left, counts to the
// right, numbers on their points.
enum class Align { left, right, point };

// The table as lines of text, each ended with '\n': the header line (none
// when `header` is empty) then one line per row. Each column is as wide as
// its widest cell, header included; columns are two blanks apart; no line
// ends with a blank. A header cell stands to the left over a left column
// and to the right over the others; a row with fewer cells than the header
// has empty ones; a column beyond `aligns` is aligned to the left.
[[nodiscard]] std::string text_table(const std::vector<std::string>& header,
                                     const std::vector<std::vector<std::string>>& rows,
                                     std::span<const Align> aligns);

}  // namespace tools
