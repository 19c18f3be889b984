#pragma once
// Scratch memory of the loops over the arrays.

#include <cstddef>
#include <cstdlib>

#include "textio/run_time_errors.h"

namespace analysis {

// Room for `count` values, not cleared; give it back with std::free. A
// failure ends the run like a failed allocation of the arrays. Every count
// asked for is at least 1, so a null pointer is always a failure.
template <typename T>
T* scratch(std::size_t count) {
  void* storage = std::malloc(count * sizeof(T));
  if (storage == nullptr) textio::report_error(textio::error_buffer_allocation);
  return static_cast<T*>(storage);
}

}  // namespace analysis
