#pragma once
// The files of a run as a verb is given them, and the one setting of the
// environment that changes how the program reads them.

#include <cstdint>
#include <optional>
#include <string>

#include "textio/units.h"

namespace tools {

struct RunFiles {
  // The answers file: the text given to biplot-compare; "-" reads standard
  // input. Relative names, and the data file it names, resolve from the
  // current folder, as the program's do.
  std::string answers;
  // The names file, when there is one.
  std::optional<std::string> names{};
  // The tab stop distance of the program's records (from TABSIZE, as
  // textio::tab_size_from reads it).
  std::int32_t tab_size = textio::default_tab_size;
};

}  // namespace tools
