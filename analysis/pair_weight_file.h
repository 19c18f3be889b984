#pragma once
// The pair-weight file Q.TXT: the data file's name, the two counts, then one
// record of pair weights per ordination.

#include <cstddef>

#include "analysis/ordination_data.h"
#include "analysis/run_parameters.h"

namespace analysis {

// A row of weights lies across the whole matrix; while one is written, the
// rows of the next ordinations are copied out of the same cache lines into
// scratch of at most `rows_ahead_limit` bytes, and written from there (with
// no scratch to be had, every row is read from the matrix).
inline constexpr std::size_t pair_weight_rows_ahead_limit = std::size_t{8} << 20;
void write_pair_weight_file(const char (&data_file_name)[data_file_name_length],
                            const RunParameters& parameters, const DerivedCounts& counts,
                            const PairWeightMatrix& pair_weights,
                            std::size_t rows_ahead_limit = pair_weight_rows_ahead_limit);

}  // namespace analysis
