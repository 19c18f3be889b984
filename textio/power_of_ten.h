#pragma once
#include <cstdint>

namespace textio {

// 10^n as a double for n >= 1, by binary powering from the lowest bit of n.
// Exact up to 10^22; above that it carries the roundings of its own steps
// (it differs from the correctly rounded power for n = 33, 34, 37, 39, 45).
// Powers beyond the double range are +infinity. The same steps whether it
// runs in a constant expression or when called, so a table made from it at
// compile time holds the very powers a call gives.
[[nodiscard]] constexpr double power_of_ten(std::uint32_t n) {
  double result = 1.0;
  double x = 10.0;
  for (;;) {
    const std::uint32_t bit = n & 1u;
    n >>= 1;
    if (n == 0) return x * result;
    if (bit != 0) result = x * result;
    x = x * x;
  }
}

}  // namespace textio
