#pragma once
// The answers of the dialogue, the data file's name and five numbers, and the
// counts derived from them.

#include <cstdint>

namespace analysis {

// The data file's name: the first characters of its line, padded with blanks.
inline constexpr int data_file_name_length = 25;
// The unit the data file is connected to: the dialogue opens it, the
// coordinates are read from it.
inline constexpr std::int32_t data_file_unit = 1;

struct RunParameters {
  std::int32_t dimension_count = 0;   // coordinates of every biplot point
  std::int32_t ordination_count = 0;  // biplots compared
  std::int32_t object_count = 0;      // object points in every biplot
  std::int32_t variable_count = 0;    // variable points in every biplot
  std::int32_t weighting_option = 0;  // 0: squared lengths; 1: lengths; others: see pair weights
};

struct DerivedCounts {
  std::int32_t point_count = 0;  // objects first, then variables
  std::int32_t pair_count = 0;   // object-variable pairs per ordination
};

// point_count and pair_count in 32-bit arithmetic, wrapping on purpose.
constexpr DerivedCounts derive_counts(const RunParameters& p) {
  const auto objects = static_cast<std::uint32_t>(p.object_count);
  const auto variables = static_cast<std::uint32_t>(p.variable_count);
  return {static_cast<std::int32_t>(objects + variables),
          static_cast<std::int32_t>(objects * variables)};
}

}  // namespace analysis
