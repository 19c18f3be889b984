#pragma once
// A run as the program makes it: the answers read with the program's own
// reader, every point of the data file read with the program's own reader,
// the pair weights computed by analysis::compute_pair_weights and the raw
// distances (both triangles, diagonal 0) by analysis::compute_distances, so
// that whatever a verb shows agrees with the program's report bit for bit.
// And what the verbs ask of it.
//
// Numbers "as the report prints them" come from textio::format_real32; the
// normalizing constant from analysis::normalizing_constant, a normalized row
// from analysis::normalize_distance_row.

#include <cstdint>
#include <string>
#include <vector>

#include "analysis/ordination_data.h"
#include "analysis/run_parameters.h"
#include "tools/run/names.h"

namespace tools {

struct LoadedRun {
  analysis::RunParameters parameters;
  analysis::DerivedCounts counts;
  std::string data_file_name;  // the 25 characters the program keeps (blank-padded)
  analysis::Arrays arrays;     // owned; released by the destructor
  Names names;

  LoadedRun() = default;
  ~LoadedRun();
  LoadedRun(LoadedRun&& other) noexcept;
  LoadedRun& operator=(LoadedRun&& other) noexcept;
  LoadedRun(const LoadedRun&) = delete;
  LoadedRun& operator=(const LoadedRun&) = delete;
};

// Ordination `given` of the run: a number from 1, or a name of the names
// file that no other ordination has. Throws InputError otherwise.
[[nodiscard]] std::int32_t find_ordination(const std::string& given, const LoadedRun& run);

// The data file's name as the run keeps it, without the blanks that pad it,
// as shown_text shows it (tools/text/shown_text.h).
[[nodiscard]] std::string data_file(const LoadedRun& run);

// The data file's own name, without the folders before it, for captions:
// "usarrests.dat" of "../data/usarrests.dat".
[[nodiscard]] std::string data_file_own_name(const LoadedRun& run);

// "usarrests.dat: 50 objects, 4 variables, 200 pairs, 4 ordinations,
// weighting option 0", with the data file's name as the run keeps it, or
// `name` in its place.
[[nodiscard]] std::string run_summary(const LoadedRun& run);
[[nodiscard]] std::string run_summary(const LoadedRun& run, const std::string& name);

// The distances divided by the normalizing constant, row by row, as the
// report prints them (element (i, l) at i - 1 + n·(l - 1)).
[[nodiscard]] std::vector<float> normalized_distances(const LoadedRun& run);

}  // namespace tools
