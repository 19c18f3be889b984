#pragma once
// The support of a dendrogram's clusters read back from the tab-separated
// table of `biplot-tools bootstrap --tsv` (plot --support FILE): its cluster
// rows, one for each merge of the tree in merge order, each of exactly the
// ordinations below that merge, so that the support of another run, or of
// another linkage, is refused rather than drawn at the wrong node.

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "tools/bootstrap/bootstrap_summary.h"

namespace tools {

// The cell "ordinations" of a cluster row: the numbers one space apart,
// "1 3 4".
[[nodiscard]] std::string cluster_members_text(const std::vector<std::int32_t>& ordinations);

// The column "share" of the cluster rows, merge 1 first. InputError
// "FILE:LINE:COLUMN: error: ..." where the text is not such a table, a
// cluster row is damaged, or its merges are not those of `tree`.
[[nodiscard]] std::vector<double> read_support_table(std::string_view text, const std::string& file,
                                                     const ObservedTree& tree);

}  // namespace tools
