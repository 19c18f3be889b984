#pragma once
// The start and the very end of the process.

#include <cstdint>

namespace textio {

// Round to nearest, all floating-point exceptions masked, subnormals kept
// (no flush-to-zero, no denormals-are-zero).
void set_floating_point_environment();

// Sets the floating-point environment, ignores SIGPIPE and SIGXFSZ (a closed
// output and a file-size limit are write failures that get their report),
// registers the standard-stream console hooks and calls `run`, which must end
// the process.
[[noreturn]] void run_program(void (*run)());

// Ends the process with `status` (-1 is reported as 255). Tests may install
// an ending of their own, for example one that throws; if it returns, the
// process ends all the same.
using ProcessEnding = void (*)(std::int32_t status);
void set_process_ending(ProcessEnding ending);
[[noreturn]] void end_process(std::int32_t status);

}  // namespace textio
