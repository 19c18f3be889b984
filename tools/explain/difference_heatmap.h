#pragma once
// The picture of explain: the weight differences of two ordinations, objects
// by variables, in the blue-red scale centred on 0, each cell's difference
// written in it where the cells have room for it, the objects and the
// variables of largest share first so that they stand together at the top
// left, and a titled colour key with round ticks.

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#include "analysis/ordination_data.h"
#include "tools/explain/contributions.h"
#include "tools/run/loaded_run.h"
#include "tools/run/names.h"
#include "tools/text/plain_numbers.h"

namespace tools {

// At most this many objects and variables are drawn unless more are asked
// for (explain --max): those of largest share.
inline constexpr std::size_t heatmap_rows_max = 80;
inline constexpr std::size_t heatmap_columns_max = 60;

struct DifferencePicture {
  const analysis::PairWeightMatrix* weights = nullptr;
  std::int32_t a = 0, b = 0;
  std::int32_t variable_count = 0;
  const Contributions* contributions = nullptr;  // ranked
  const Names* names = nullptr;
  std::string distance_line;  // "distance 4.527, normalized 0.16"
  std::string run_line;       // the data file's own name, the counts and option of the run
  int digits = default_digits;  // significant digits of the cells' numbers
  std::size_t rows_max = heatmap_rows_max;        // objects drawn at most
  std::size_t columns_max = heatmap_columns_max;  // variables drawn at most
  // Put before every id of the document (SvgWriter), where a page holds it
  // beside other pictures.
  std::string id_prefix;
};

// The picture of ordinations a and b of `run`, whose contributions `c` are
// ranked, with their normalized distance, its numbers with `digits`
// significant digits. It points into `run` and `c`.
[[nodiscard]] DifferencePicture difference_picture(const LoadedRun& run, std::int32_t a,
                                                   std::int32_t b, const Contributions& c,
                                                   float normalized, int digits = default_digits);

// The whole SVG document.
[[nodiscard]] std::string difference_heatmap_svg(const DifferencePicture& picture);

}  // namespace tools
