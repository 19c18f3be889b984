#include "textio/power_of_ten.h"

namespace textio {

double power_of_ten(std::uint32_t n) {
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
