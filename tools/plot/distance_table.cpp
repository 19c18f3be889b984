#include "tools/plot/distance_table.h"

#include <vector>

#include "analysis/distance_report.h"
#include "tools/run/tsv_field.h"
#include "tools/text/shortest_numbers.h"

namespace tools {

std::string distance_table_tsv(const LoadedRun& run) {
  const std::int32_t n = run.arrays.distances.ordinations;
  const std::vector<float> normalized = normalized_distances(run);
  std::string table = "first\tsecond\tdistance\tnormalized\n";
  for (std::int32_t i = 1; i <= n; ++i) {
    for (std::int32_t l = i + 1; l <= n; ++l) {
      table += tsv_field(run.names.ordination(i));
      table += '\t';
      table += tsv_field(run.names.ordination(l));
      table += '\t';
      table += shortest_number(run.arrays.distances(i, l));
      table += '\t';
      table += shortest_number(
          normalized[static_cast<std::size_t>(i - 1) + static_cast<std::size_t>(n) * (l - 1)]);
      table += '\n';
    }
  }
  return table;
}

PeopleTable distance_people_table(const LoadedRun& run, int digits) {
  const std::int32_t n = run.arrays.distances.ordinations;
  const std::vector<float> normalized = normalized_distances(run);
  PeopleTable table;
  table.header = {"first", "second", "distance", "normalized"};
  table.aligns = {Align::left, Align::left, Align::point, Align::point};
  for (std::int32_t i = 1; i <= n; ++i) {
    for (std::int32_t l = i + 1; l <= n; ++l) {
      table.rows.push_back(
          {run.names.ordination(i), run.names.ordination(l), plain_number(run.arrays.distances(i, l), digits),
           plain_number(normalized[static_cast<std::size_t>(i - 1) + static_cast<std::size_t>(n) * (l - 1)],
                        digits)});
    }
  }
  table.notes.push_back("normalized: the distance divided by the normalizing constant " +
                        plain_number(analysis::normalizing_constant(run.counts.pair_count), digits) +
                        ", 2 times the root of the number of pairs");
  return table;
}

}  // namespace tools
