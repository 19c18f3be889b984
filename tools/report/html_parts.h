#pragma once
// The parts of the report's page: a table for people as an HTML table, a
// table for scripts as a link that downloads its bytes, a picture inline.
// Every text from the inputs goes through html_text (tools/report/html_text.h).

#include <string>
#include <string_view>
#include <vector>

#include "tools/text/people_table.h"

namespace tools {

// The table's title as a paragraph "ID-title" that labels the table, then
// the table as `<table id="ID">` inside a block that scrolls sideways where
// the page is narrower: its header (none where empty), one row per row; a
// number column (Align::point) in a fixed-width font with its cells aligned
// on their points as aligned_on_point pads them, a count column
// (Align::right) to the right. Then each note that is not empty as a
// paragraph. `id` is the page's own ([a-z0-9-]).
[[nodiscard]] std::string people_table_html(const PeopleTable& table, std::string_view id);

// A command line as code, each word whole on a line where it fits (the
// line breaks between words, never within "--seed").
[[nodiscard]] std::string command_html(const std::vector<std::string>& words);

// A paragraph with a link that downloads `tsv` as the file `file_name` (the
// page's own name, [a-z0-9-.]), its size, and the command that writes the
// same bytes.
[[nodiscard]] std::string tsv_download_html(std::string_view file_name, std::string_view tsv,
                                            const std::vector<std::string>& command);

// A figure holding the SVG document `svg` inline (its svg element, without
// the XML declaration), with `caption` beneath it where it is not empty.
[[nodiscard]] std::string figure_html(std::string_view svg, std::string_view caption);

// "512 bytes", "1.2 kB", "3.4 MB".
[[nodiscard]] std::string size_words(std::size_t bytes);

}  // namespace tools
