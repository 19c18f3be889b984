#pragma once
// Scratch memory of the loops over the arrays.

#include <cstddef>
#include <cstdlib>
#include <memory>

namespace analysis {

struct FreeScratch {
  void operator()(void* storage) const { std::free(storage); }
};
// Scratch that goes back when it leaves scope.
template <typename T>
using Scratch = std::unique_ptr<T[], FreeScratch>;

// Room for `count` values, not cleared, or an empty pointer when it cannot
// be had. Every count asked for is at least 1, so an empty pointer is always
// a failure, which the caller reports.
template <typename T>
[[nodiscard]] Scratch<T> scratch(std::size_t count) {
  return Scratch<T>(static_cast<T*>(std::malloc(count * sizeof(T))));
}

}  // namespace analysis
