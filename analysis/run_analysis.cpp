#include "analysis/run_analysis.h"

#include "textio/units.h"

namespace analysis {

void run_analysis() { textio::stop_run(" "); }

}  // namespace analysis
