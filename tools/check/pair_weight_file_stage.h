#pragma once
// The last stage the program meets: Q.TXT, the file of pair weights it
// opens in the current folder once all reading is done.

#include "tools/check/findings.h"
#include "tools/run/unit_file_access.h"

namespace tools {

// What the program's open of Q.TXT will do, found without opening it.
[[nodiscard]] UnitFileAccess examine_pair_weight_file();

// An open that fails, or a Q.TXT the run will overwrite.
void tell_pair_weight_file(const UnitFileAccess& access, Findings& findings);

}  // namespace tools
