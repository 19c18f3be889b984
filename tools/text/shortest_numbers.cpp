#include "tools/text/shortest_numbers.h"

#include <charconv>
#include <cmath>

namespace tools {

namespace {

// The characters to_chars gives in its shortest form; the non-finite values
// as R writes them, where to_chars would give "nan", "-nan" or "inf".
template <typename Real>
std::string shortest(Real value) {
  if (std::isnan(value)) return "NaN";
  if (std::isinf(value)) return value < 0 ? "-Inf" : "Inf";
  char buffer[64];
  const auto result = std::to_chars(buffer, buffer + sizeof buffer, value);
  return std::string(buffer, result.ptr);
}

}  // namespace

std::string shortest_number(float value) { return shortest(value); }

std::string shortest_number(double value) { return shortest(value); }

}  // namespace tools
