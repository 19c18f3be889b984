#pragma once
// What explain and plot share: an ordination named on the command line, the
// run's summary line, the normalized distances, and writing a picture.

#include <cstdint>
#include <string>
#include <vector>

#include "tools/run_input.h"

namespace tools {

// Ordination `given` of the run: a number from 1, or a name of the names
// file that no other ordination has. Throws InputError otherwise.
[[nodiscard]] std::int32_t find_ordination(const std::string& given, const LoadedRun& run);

// The data file's name as the run keeps it, without the blanks that pad it.
[[nodiscard]] std::string data_file(const LoadedRun& run);

// "usarrests.dat: 50 objects, 4 variables, 200 pairs, 4 ordinations,
// weighting option 0".
[[nodiscard]] std::string run_summary(const LoadedRun& run);

// The distances divided by the normalizing constant, row by row, as the
// report prints them (element (i, l) at i - 1 + n·(l - 1)).
[[nodiscard]] std::vector<float> normalized_distances(const LoadedRun& run);

// Writes `bytes` to `path` ("-": standard output); throws InputError when
// it cannot.
void write_output_file(const std::string& path, const std::string& bytes);

}  // namespace tools
