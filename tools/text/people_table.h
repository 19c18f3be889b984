#pragma once
// A table for people as rows of cells, with the line above it and the notes
// below it, so that the text a verb prints and a page that shows the same
// table (an HTML report) are made from the same rows.

#include <span>
#include <string>
#include <vector>

#include "tools/text/text_columns.h"

namespace tools {

struct PeopleTable {
  std::string title;                          // the line above the table; none where empty
  std::vector<std::string> header;
  std::vector<std::vector<std::string>> rows;
  std::vector<Align> aligns;                  // one per column
  std::vector<std::string> notes;             // the lines below it
};

// The title, the table as text_table lays it out, then the notes; every line
// ended by '\n'.
[[nodiscard]] std::string people_table_text(const PeopleTable& table);

// The tables one after the other, a blank line between two.
[[nodiscard]] std::string people_tables_text(std::span<const PeopleTable> tables);

}  // namespace tools
