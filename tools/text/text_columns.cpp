#include "tools/text/text_columns.h"

#include <algorithm>

#include "tools/text/shown_text.h"

namespace tools {

namespace {

struct Range {
  char32_t first, last;
};

// Characters that take no column: combining marks, zero-width spaces and
// joiners, variation selectors, the byte order mark.
constexpr Range zero_width[] = {
    {0x0300, 0x036F}, {0x0483, 0x0489}, {0x0591, 0x05BD}, {0x05BF, 0x05BF},
    {0x05C1, 0x05C2}, {0x05C4, 0x05C5}, {0x05C7, 0x05C7}, {0x0610, 0x061A},
    {0x064B, 0x065F}, {0x0670, 0x0670}, {0x1AB0, 0x1AFF}, {0x1DC0, 0x1DFF},
    {0x200B, 0x200F}, {0x202A, 0x202E}, {0x2060, 0x2064}, {0x20D0, 0x20FF},
    {0xFE00, 0xFE0F}, {0xFE20, 0xFE2F}, {0xFEFF, 0xFEFF},
};

// Characters that take two: East Asian wide and full-width forms, emoji.
constexpr Range double_width[] = {
    {0x1100, 0x115F},   {0x2E80, 0x303E},   {0x3041, 0x33FF},   {0x3400, 0x4DBF},
    {0x4E00, 0x9FFF},   {0xA000, 0xA4CF},   {0xAC00, 0xD7A3},   {0xF900, 0xFAFF},
    {0xFE30, 0xFE4F},   {0xFF00, 0xFF60},   {0xFFE0, 0xFFE6},   {0x1F300, 0x1F64F},
    {0x1F900, 0x1F9FF}, {0x20000, 0x2FFFD}, {0x30000, 0x3FFFD},
};

bool in(std::span<const Range> ranges, char32_t c) {
  return std::any_of(ranges.begin(), ranges.end(),
                     [c](const Range& r) { return c >= r.first && c <= r.last; });
}

std::size_t character_width(char32_t c) {
  if (c < 0x20 || (c >= 0x7F && c < 0xA0)) return 0;
  if (in(zero_width, c)) return 0;
  return in(double_width, c) ? 2 : 1;
}

bool is_digit(char c) { return c >= '0' && c <= '9'; }

}  // namespace

std::size_t display_width(std::string_view text) {
  std::size_t width = 0;
  for (std::size_t i = 0; i < text.size();) {
    const auto [c, length] = utf8_character(text, i);
    width += character_width(c);
    i += length;
  }
  return width;
}

std::size_t point_column(std::string_view cell) {
  std::size_t end = cell.find('.');
  if (end == std::string_view::npos) {
    const std::size_t first = static_cast<std::size_t>(
        std::find_if(cell.begin(), cell.end(), is_digit) - cell.begin());
    end = static_cast<std::size_t>(
        std::find_if_not(cell.begin() + static_cast<std::ptrdiff_t>(first), cell.end(), is_digit) -
        cell.begin());
  }
  return display_width(cell.substr(0, end));
}

std::vector<std::string> aligned_on_point(std::span<const std::string> cells) {
  std::size_t left = 0, right = 0;
  for (const std::string& cell : cells) {
    const std::size_t point = point_column(cell);
    left = std::max(left, point);
    right = std::max(right, display_width(cell) - point);
  }
  std::vector<std::string> aligned;
  aligned.reserve(cells.size());
  for (const std::string& cell : cells) {
    const std::size_t point = point_column(cell);
    const std::size_t after = display_width(cell) - point;
    aligned.push_back(std::string(left - point, ' ') + cell + std::string(right - after, ' '));
  }
  return aligned;
}

std::string text_table(const std::vector<std::string>& header,
                       const std::vector<std::vector<std::string>>& rows,
                       std::span<const Align> aligns) {
  std::size_t columns = header.size();
  for (const auto& row : rows) columns = std::max(columns, row.size());
  const auto align_of = [&](std::size_t c) { return c < aligns.size() ? aligns[c] : Align::left; };
  const auto cell_of = [](const std::vector<std::string>& row, std::size_t c) -> std::string {
    return c < row.size() ? row[c] : std::string();
  };

  // Column by column: the cells of every row made equally wide, the point
  // columns aligned first; then the column widened to its header.
  std::vector<std::vector<std::string>> laid(rows.size(), std::vector<std::string>(columns));
  std::vector<std::size_t> widths(columns, 0);
  for (std::size_t c = 0; c < columns; ++c) {
    std::vector<std::string> cells;
    cells.reserve(rows.size());
    for (const auto& row : rows) cells.push_back(cell_of(row, c));
    if (align_of(c) == Align::point) cells = aligned_on_point(cells);
    std::size_t width = display_width(cell_of(header, c));
    for (const std::string& cell : cells) width = std::max(width, display_width(cell));
    widths[c] = width;
    for (std::size_t r = 0; r < rows.size(); ++r) laid[r][c] = std::move(cells[r]);
  }

  std::string text;
  // The point columns' cells are equally wide: set to the right under their
  // header, their points stay in line.
  const auto add_line = [&](const std::vector<std::string>& cells) {
    std::string line;
    for (std::size_t c = 0; c < columns; ++c) {
      const std::string cell = cell_of(cells, c);
      const std::string pad(widths[c] - display_width(cell), ' ');
      if (c > 0) line += "  ";
      line += align_of(c) == Align::left ? cell + pad : pad + cell;
    }
    while (!line.empty() && line.back() == ' ') line.pop_back();
    text += line;
    text += '\n';
  };
  if (!header.empty()) add_line(header);
  for (const auto& row : laid) add_line(row);
  return text;
}

}  // namespace tools
