/*
 * Builds tab-separated text in one string, passing header and row cells alike through tsv_field.
 */
#include "tools/run/tsv_field.h"

#include "tools/text/shown_text.h"

namespace tools {

std::string tsv_field(std::string_view text) { return shown_text(text); }

std::string tsv_table(const std::vector<std::string>& header, const std::vector<std::vector<std::string>>& rows) {
  std::string text;
  const auto add_line = [&](const std::vector<std::string>& cells) {
    for (std::size_t c = 0; c < cells.size(); ++c) {
      // The tab goes before each cell but the first, so no line gains an empty last field.
      if (c > 0) text += '\t';
      text += tsv_field(cells[c]);
    }
    text += '\n';
  };
  add_line(header);
  for (const auto& row : rows) add_line(row);
  return text;
}

}  // namespace tools
