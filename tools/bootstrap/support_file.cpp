/*
 * Writes and reads the ordinations cell of a cluster row, and reads the supports back from a whole
 * table while checking it against a dendrogram. The text is cut into lines and the lines into
 * cells, all of them views into the caller's text, so nothing is copied until a message or a
 * number is made. Cluster rows must match the tree's merges one by one, and the first mismatch
 * ends the reading with an error at its line and column.
 */
#include "tools/bootstrap/support_file.h"

#include <algorithm>
#include <charconv>
#include <cmath>
#include <limits>
#include <optional>

#include "tools/run/diagnostics.h"

namespace tools {

namespace {

// Always gives one part more than there are separators, so empty parts are kept: "1  3" with two
// spaces splits into "1", "" and "3", and an empty text into one empty part. The parts are valid
// only as long as the text is.
std::vector<std::string_view> split(std::string_view text, char separator) {
  std::vector<std::string_view> parts;
  std::size_t at = 0;
  for (;;) {
    const std::size_t end = text.find(separator, at);
    parts.push_back(text.substr(at, end == std::string_view::npos ? std::string_view::npos : end - at));
    if (end == std::string_view::npos) return parts;
    at = end + 1;
  }
}

// The column (from 1) where cell c of a line starts.
std::int64_t column_of(const std::vector<std::string_view>& cells, std::size_t c) {
  // Each earlier cell adds its bytes and one for the tab after it: behind "cluster" and an empty
  // cell, the third cell starts at 1 + 8 + 1 = 10.
  std::int64_t column = 1;
  for (std::size_t k = 0; k < c; ++k) column += static_cast<std::int64_t>(cells[k].size()) + 1;
  return column;
}

std::optional<std::vector<std::int32_t>> ordination_numbers(std::string_view cell) {
  std::vector<std::int32_t> numbers;
  for (const std::string_view word : split(cell, ' ')) {
    std::int32_t i = 0;
    const auto read = std::from_chars(word.data(), word.data() + word.size(), i);
    // from_chars stops at the first character it cannot use, so the end is compared too: "3a" is
    // refused, as are 0, a number too large for 32 bits and the empty word left by a doubled
    // space.
    if (word.empty() || read.ec != std::errc() || read.ptr != word.data() + word.size() || i < 1) {
      return std::nullopt;
    }
    numbers.push_back(i);
  }
  return numbers;
}

std::optional<double> share_value(std::string_view cell) {
  if (cell == "NaN") return std::numeric_limits<double>::quiet_NaN();
  double value = 0.0;
  const auto read = std::from_chars(cell.data(), cell.data() + cell.size(), value);
  // from_chars also reads spellings such as "nan". Comparisons with NaN are false, so the negated
  // range test refuses them; value < 0 || value > 1 would let them through. Only the exact "NaN"
  // above is taken.
  if (cell.empty() || read.ec != std::errc() || read.ptr != cell.data() + cell.size() || !(value >= 0.0 && value <= 1.0)) {
    return std::nullopt;
  }
  return value;
}

}  // namespace

std::string cluster_members_text(const std::vector<std::int32_t>& ordinations) {
  std::string text;
  for (const std::int32_t i : ordinations) {
    if (!text.empty()) text += ' ';
    text += std::to_string(i);
  }
  return text;
}

std::vector<double> read_support_table(std::string_view text, const std::string& file, const ObservedTree& tree) {
  std::vector<std::string_view> lines = split(text, '\n');
  // A final newline leaves one empty part, which is no row. Only one is dropped, so a further
  // blank line fails the cell count below. An empty text ends up with no lines at all.
  if (!lines.empty() && lines.back().empty()) lines.pop_back();
  for (std::string_view& line : lines) {
    if (!line.empty() && line.back() == '\r') line.remove_suffix(1);
  }
  // Only builds the error; the caller has to throw it.
  const auto fail = [&](std::int64_t line, std::int64_t column, const std::string& message) {
    return input_error(file, message, Place{line, column});
  };
  if (lines.empty()) throw input_error(file, "the support table is empty: write it with biplot-tools bootstrap --tsv");
  const std::vector<std::string_view> header = split(lines[0], '\t');
  const auto column = [&](std::string_view name) {
    const auto at = std::find(header.begin(), header.end(), name);
    if (at == header.end()) {
      throw fail(1, 1, "not a table of biplot-tools bootstrap --tsv: its header has no column \"" +
                           std::string(name) + "\"");
    }
    return static_cast<std::size_t>(at - header.begin());
  };
  const std::size_t table = column("table"), merge = column("merge"), share = column("share"),
                    members = column("ordinations");
  const std::vector<std::vector<std::int32_t>> clusters = tree_clusters(tree);
  std::vector<double> support;
  for (std::size_t k = 1; k < lines.size(); ++k) {
    const auto line = static_cast<std::int64_t>(k + 1);
    const std::vector<std::string_view> cells = split(lines[k], '\t');
    // The column places come from the header, so the row must be as wide before any cell is
    // indexed. This holds for pair and nearest rows too, which are skipped only afterwards.
    if (cells.size() != header.size()) {
      throw fail(line, 1, "a row of " + std::to_string(cells.size()) + " cells under a header of " +
                              std::to_string(header.size()));
    }
    if (cells[table] != "cluster") continue;
    // Counts the cluster rows accepted so far, not lines, so a missing, repeated or misplaced
    // merge shows up at once. The comparison is of text: "01" is not merge 1.
    const std::size_t wanted = support.size() + 1;
    if (cells[merge] != std::to_string(wanted)) {
      throw fail(line, column_of(cells, merge), "merge " + std::to_string(wanted) + " expected here, not \"" +
                                                    std::string(cells[merge]) + "\"");
    }
    // Has to precede the lookup of clusters[wanted - 1], which would otherwise run past the end.
    if (wanted > clusters.size()) {
      throw fail(line, column_of(cells, merge),
                 "the table holds more clusters than the dendrogram's " + std::to_string(clusters.size()) +
                     " merges: it is of another run");
    }
    const std::optional<std::vector<std::int32_t>> numbers = ordination_numbers(cells[members]);
    if (!numbers) {
      throw fail(line, column_of(cells, members), "the ordinations of a cluster are numbers one space apart");
    }
    // The tree's sets are ascending and the comparison goes by position, so "3 1" does not match
    // the cluster 1 3.
    if (*numbers != clusters[wanted - 1]) {
      throw fail(line, column_of(cells, members),
                 "cluster " + std::to_string(wanted) + " of the table holds the ordinations " + cluster_members_text(*numbers) +
                     ", merge " + std::to_string(wanted) + " of the dendrogram " + cluster_members_text(clusters[wanted - 1]) +
                     ": the table is of another run or linkage");
    }
    const std::optional<double> value = share_value(cells[share]);
    if (!value) throw fail(line, column_of(cells, share), "the support of a cluster is a share from 0 to 1");
    support.push_back(*value);
  }
  // Too many clusters were refused in the loop; this finds too few, as in a table cut short, and
  // points at the last line. A tree without merges accepts a table without cluster rows and yields
  // no supports.
  if (support.size() != clusters.size()) {
    throw fail(static_cast<std::int64_t>(lines.size()), 1,
               "the table holds the support of " + std::to_string(support.size()) +
                   (support.size() == 1 ? " cluster" : " clusters") + ", the dendrogram has " +
                   std::to_string(clusters.size()) + (clusters.size() == 1 ? " merge" : " merges"));
  }
  return support;
}

}  // namespace tools
