#pragma once
// The picture of explain: the weight differences of two ordinations, objects
// by variables, in the blue-red scale centred on 0, the objects and the
// variables of largest share first so that they stand together at the top
// left.

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#include "analysis/ordination_data.h"
#include "tools/explain/contributions.h"
#include "tools/run/loaded_run.h"
#include "tools/run/names.h"

namespace tools {

// At most this many objects and variables are drawn: those of largest share.
inline constexpr std::size_t heatmap_rows_max = 80;
inline constexpr std::size_t heatmap_columns_max = 60;

struct DifferencePicture {
  const analysis::PairWeightMatrix* weights = nullptr;
  std::int32_t a = 0, b = 0;
  std::int32_t variable_count = 0;
  const Contributions* contributions = nullptr;  // ranked
  const Names* names = nullptr;
  std::string distance_line;  // "distance 1.23 (normalized .0437)"
  std::string run_line;       // the counts and option of the run
};

// The picture of ordinations a and b of `run`, whose contributions `c` are
// ranked, with their normalized distance. It points into `run` and `c`.
[[nodiscard]] DifferencePicture difference_picture(const LoadedRun& run, std::int32_t a,
                                                   std::int32_t b, const Contributions& c,
                                                   float normalized);

// The whole SVG document.
[[nodiscard]] std::string difference_heatmap_svg(const DifferencePicture& picture);

}  // namespace tools
