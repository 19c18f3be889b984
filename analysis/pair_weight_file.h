#pragma once
// The pair-weight file Q.TXT: the data file's name, the two counts, then one
// record of pair weights per ordination.

#include "analysis/ordination_data.h"
#include "analysis/run_parameters.h"

namespace analysis {

void write_pair_weight_file(const char (&data_file_name)[data_file_name_length],
                            const RunParameters& parameters, const DerivedCounts& counts,
                            const PairWeightMatrix& pair_weights);

}  // namespace analysis
