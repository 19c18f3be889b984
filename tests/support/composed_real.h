#pragma once
// A real item composed step by step from make_digits and round_digits, the
// slow and plain statement of what format_real32 writes: the first rounding
// of the eight digits picks the form, the second, of the same digits, gives
// the digits shown.

#include <bit>
#include <cstdint>
#include <cstring>

#include "textio/free_format_output.h"

namespace testsupport {

// Writes the item into `out` (textio::item_buffer_size bytes); returns its
// length.
inline int composed_real(float value, char* out) {
  const std::uint32_t bits = std::bit_cast<std::uint32_t>(value);
  int n = 0;
  out[n++] = ' ';
  out[n++] = (bits >> 31) != 0 ? '-' : ' ';
  if ((bits & 0x7F800000u) == 0x7F800000u) {
    std::memcpy(out + n, (bits & 0x007FFFFFu) == 0 ? "INF" : "NaN", 3);
    return n + 3;
  }
  const textio::DigitString d = textio::make_digits(value);
  const std::int32_t r = textio::round_digits(d, 8 + d.exponent).exponent;
  if (r >= 0 && r <= 6) {
    // Fixed form: f places after the point, the integer digits before it.
    const std::int32_t f = 6 - r;
    const textio::DigitString fixed = textio::round_digits(d, f + 1 + d.exponent);
    for (std::int32_t i = 0; i < fixed.exponent; ++i) out[n++] = static_cast<char>('0' + fixed.digits[i]);
    out[n++] = '.';
    for (std::int32_t i = 0; i < f; ++i) {
      out[n++] = static_cast<char>('0' + fixed.digits[fixed.exponent + i]);
    }
    return n;
  }
  // Exponent form: d.ddddddE+xx.
  const textio::DigitString g = textio::round_digits(d, 8);
  const std::int32_t x = g.exponent - 1;
  const std::int32_t magnitude = x < 0 ? -x : x;
  out[n++] = static_cast<char>('0' + g.digits[0]);
  out[n++] = '.';
  for (int i = 1; i < 7; ++i) out[n++] = static_cast<char>('0' + g.digits[i]);
  out[n++] = 'E';
  out[n++] = x < 0 ? '-' : '+';
  out[n++] = static_cast<char>('0' + magnitude / 10);
  out[n++] = static_cast<char>('0' + magnitude % 10);
  return n;
}

}  // namespace testsupport
