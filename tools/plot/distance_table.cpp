#include "tools/plot/distance_table.h"

#include <vector>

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

}  // namespace tools
