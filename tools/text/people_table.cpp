/*
 * Lays tables out as plain text by appending title, grid and notes in that order to one string.
 */
#include "tools/text/people_table.h"

namespace tools {

std::string people_table_text(const PeopleTable& table) {
  std::string text;
  if (!table.title.empty()) text += table.title + '\n';
  text += text_table(table.header, table.rows, table.aligns);
  for (const std::string& note : table.notes) text += note + '\n';
  return text;
}

std::string people_tables_text(std::span<const PeopleTable> tables) {
  std::string text;
  for (std::size_t k = 0; k < tables.size(); ++k) {
    // Written before each table but the first, so no separator trails the last.
    if (k > 0) text += '\n';
    text += people_table_text(tables[k]);
  }
  return text;
}

}  // namespace tools
