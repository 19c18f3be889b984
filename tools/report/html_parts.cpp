/*
 * Builds pieces of an HTML page as strings: tables, sizes, commands, download links and figures.
 * Table text, notes, captions and command words pass through html_text, while markup that is
 * already built goes in as it is. tsv_download_html draws on size_words and command_html; the
 * other builders can be used on their own.
 */
#include "tools/report/html_parts.h"

#include <algorithm>
#include <vector>

#include "tools/report/html_text.h"
#include "tools/svg/svg_writer.h"
#include "tools/text/plain_numbers.h"
#include "tools/text/text_columns.h"

namespace tools {

namespace {

Align align_of(const PeopleTable& table, std::size_t column) {
  // A table may give fewer alignments than it has columns; the remaining ones are left-aligned.
  return column < table.aligns.size() ? table.aligns[column] : Align::left;
}

const char* cell_class(Align align) {
  switch (align) {
    // The leading space lets the result follow the tag name directly; left needs no class.
    case Align::point: return " class=\"num\"";
    case Align::right: return " class=\"count\"";
    case Align::left: break;
  }
  return "";
}

}  // namespace

std::string people_table_html(const PeopleTable& table, std::string_view id) {
  std::size_t columns = table.header.size();
  // The widest row counts, so short rows are filled with empty cells and a row longer than the
  // header is not cut.
  for (const auto& row : table.rows) columns = std::max(columns, row.size());
  // Every number column padded so that its points line up.
  std::vector<std::vector<std::string>> cells(table.rows.size(), std::vector<std::string>(columns));
  for (std::size_t c = 0; c < columns; ++c) {
    std::vector<std::string> column;
    column.reserve(table.rows.size());
    for (const auto& row : table.rows) column.push_back(c < row.size() ? row[c] : std::string());
    // Works by column because the padding of one number depends on the others in its column.
    const std::vector<std::string> aligned =
        align_of(table, c) == Align::point ? aligned_on_point(column) : column;
    for (std::size_t r = 0; r < column.size(); ++r) {
      if (!column[r].empty()) cells[r][c] = aligned[r];  // an empty cell stays empty
    }
  }
  const std::string name(id);
  std::string html;
  // An id of "pairs" gives the title "pairs-title", which aria-labelledby names below; both are
  // written under the same condition, so the reference has its target.
  if (!table.title.empty()) {
    html += "<p class=\"table-title\" id=\"" + name + "-title\">" + html_text(table.title) + "</p>\n";
  }
  html += "<div class=\"scroll\">\n<table id=\"" + name + "\"";
  if (!table.title.empty()) html += " aria-labelledby=\"" + name + "-title\"";
  html += ">\n";
  if (!table.header.empty()) {
    html += "<thead><tr>";
    for (std::size_t c = 0; c < columns; ++c) {
      html += "<th scope=\"col\"";
      html += cell_class(align_of(table, c));
      html += ">";
      if (c < table.header.size()) html += html_text(table.header[c]);
      html += "</th>";
    }
    html += "</tr></thead>\n";
  }
  html += "<tbody>\n";
  for (const auto& row : cells) {
    html += "<tr>";
    for (std::size_t c = 0; c < columns; ++c) {
      html += "<td";
      html += cell_class(align_of(table, c));
      html += ">";
      html += html_text(row[c]);
      html += "</td>";
    }
    html += "</tr>\n";
  }
  html += "</tbody>\n</table>\n</div>\n";
  for (const std::string& note : table.notes) {
    // Empty notes only space out plain text and get no paragraph here.
    if (!note.empty()) html += "<p class=\"note\">" + html_text(note) + "</p>\n";
  }
  return html;
}

std::string size_words(std::size_t bytes) {
  // Units are decimal: 999 stays in bytes, 1500 is divided to 1.5 kB, and MB starts at 1000000.
  if (bytes < 1000) return std::to_string(bytes) + (bytes == 1 ? " byte" : " bytes");
  if (bytes < 1000000) return plain_number(static_cast<double>(bytes) / 1e3, 2) + " kB";
  return plain_number(static_cast<double>(bytes) / 1e6, 2) + " MB";
}

std::string command_html(const std::vector<std::string>& words) {
  std::string html = "<code class=\"command\">";
  for (std::size_t k = 0; k < words.size(); ++k) {
    // The space stands between the spans, not inside them, so the words stay apart in the text.
    if (k > 0) html += ' ';
    html += "<span>" + html_text(words[k]) + "</span>";
  }
  return html + "</code>";
}

std::string tsv_download_html(std::string_view file_name, std::string_view tsv,
                              const std::vector<std::string>& command) {
  std::string html = "<p class=\"download\"><a download=\"";
  html += file_name;
  html += "\" type=\"text/tab-separated-values\" href=\"";
  html += tsv_data_url(tsv);
  html += "\">";
  html += file_name;
  // The size is that of the table itself, not of the data URL that carries it.
  html += "</a> (" + size_words(tsv.size()) + "), the bytes of " + command_html(command) + "</p>\n";
  return html;
}

std::string figure_html(std::string_view svg, std::string_view caption) {
  std::string html = "<figure>\n";
  // Goes in as markup; html_text would turn its tags into visible text.
  html += svg_element(svg);
  if (!caption.empty()) html += "<figcaption>" + html_text(caption) + "</figcaption>\n";
  html += "</figure>\n";
  return html;
}

}  // namespace tools
