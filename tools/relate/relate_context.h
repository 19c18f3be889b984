#pragma once
// What a part of a relate run carries besides its permuted statistics: the
// observed statistics of every pair and the configurations without any, as
// context records,
//
//   agreement FIRST SECOND S M12 R RV S M12 R RV   the objects' s, m12², r and RV, then the variables'
//   fault ORDINATION SET KIND                      SET objects or variables, KIND zero-variance or not-finite
//
// every number written exactly, so that the merged run's table is the
// unsplit run's.

#include <span>
#include <string>
#include <vector>

#include "tools/relate/relate_permutations.h"
#include "tools/shard/part_file.h"

namespace tools {

[[nodiscard]] std::vector<std::string> relate_context(std::span<const PairAgreement> observed,
                                                      std::span<const FaultyConfiguration> faults);

struct RelateContext {
  std::vector<PairAgreement> observed;  // every pair, in pair order
  std::vector<FaultyConfiguration> faults;
};

// The records among a part's context (others are passed over).
// PartFileError "FILE:LINE: ..." at a damaged record, or where the pairs are
// not every pair of some number of ordinations in their order.
[[nodiscard]] RelateContext read_relate_context(const ParsedPart& part);

}  // namespace tools
