#pragma once

namespace analysis {

// The whole run: the dialogue, the data, the pair weights, Q.TXT, the
// distance report and the stop. Never returns.
[[noreturn]] void run_analysis();

}  // namespace analysis
