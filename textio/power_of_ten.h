#pragma once
#include <cstdint>

namespace textio {

// 10^n as a double for n >= 1, by binary powering from the lowest bit of n.
// Exact up to 10^22; above that it carries the roundings of its own steps
// (it differs from the correctly rounded power for n = 33, 34, 37, 39, 45).
// Powers beyond the double range are +infinity.
[[nodiscard]] double power_of_ten(std::uint32_t n);

}  // namespace textio
