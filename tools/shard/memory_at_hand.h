#pragma once
// The memory the settings of a run are held against, so that a count of
// replicates too large for the machine is refused before any work starts.

#include <cstdint>

namespace tools {

// The machine's physical memory in bytes, or 2^64 - 1 where the system does
// not say.
[[nodiscard]] std::uint64_t physical_memory_bytes();

// n MiB, rounded up, for messages.
[[nodiscard]] std::uint64_t mebibytes(long double bytes);

}  // namespace tools
