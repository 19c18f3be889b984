// The number conversions on arbitrary text: never a crash, and the results
// keep their invariants. The first four bytes, as a float, also go through
// the writer and back through the reader.

#include <cmath>
#include <cstdint>
#include <cstring>
#include <string_view>

#include "fuzz_support.h"
#include "textio/free_format_input.h"
#include "textio/free_format_output.h"

namespace {

using fuzzsupport::check;

bool is_digit(char c) { return c >= '0' && c <= '9'; }

void check_int32(std::string_view text) {
  std::size_t i = 0;
  if (i < text.size() && (text[i] == '+' || text[i] == '-')) ++i;
  bool legal = true;
  std::uint32_t value = 0;
  for (std::size_t k = i; k < text.size(); ++k) {
    if (!is_digit(text[k])) legal = false;
    value = value * 10u + static_cast<std::uint32_t>(text[k] - '0');
  }
  if (!text.empty() && text[0] == '-') value = 0u - value;
  const auto parsed = textio::parse_int32(text);
  check(parsed.has_value() == legal, "parse_int32: character test");
  if (parsed) check(static_cast<std::uint32_t>(*parsed) == value, "parse_int32: wrapped value");
}

void check_real32(std::string_view text) {
  std::size_t i = 0;
  if (i < text.size() && (text[i] == '+' || text[i] == '-')) ++i;
  const char first = i < text.size() ? text[i] : '\0';
  const bool named = first == 'I' || first == 'i' || first == 'N' || first == 'n';
  bool legal = true;
  bool plain_digits = i == 0 && !text.empty() && text.size() <= 7;
  if (!named) {
    for (std::size_t k = i; k < text.size(); ++k) {
      const char c = text[k];
      if (!is_digit(c)) plain_digits = false;
      if (!is_digit(c) && std::strchr("+-.EeDd", c) == nullptr) legal = false;
      if (c == '\0') legal = false;
    }
  }
  const auto parsed = textio::parse_real32(text);
  check(parsed.has_value() == legal, "parse_real32: character test");
  if (!parsed) return;
  const float v = *parsed;
  std::uint32_t bits;
  std::memcpy(&bits, &v, sizeof bits);
  const bool negative = !text.empty() && text[0] == '-';
  if (first == 'N' || first == 'n') {
    check(bits == 0xFFFFFFFFu, "parse_real32: a NaN has all bits set");
  } else if (first == 'I' || first == 'i') {
    check(std::isinf(v) && std::signbit(v) == negative, "parse_real32: infinity");
  } else {
    check(!std::isnan(v), "parse_real32: a number is never a NaN");
    check(std::signbit(v) == negative, "parse_real32: the sign");
  }
  if (plain_digits && !named) {
    long exact = 0;
    for (const char c : text) exact = exact * 10 + (c - '0');
    check(v == static_cast<float>(exact), "parse_real32: a small integer is exact");
  }
}

void check_round_trip(const std::uint8_t* data) {
  float v;
  std::memcpy(&v, data, sizeof v);
  char out[textio::item_buffer_size];
  const int n = textio::format_real32(v, out);
  std::string_view item(out, static_cast<std::size_t>(n));
  check(item.substr(0, 2) == (std::signbit(v) ? " -" : "  "), "format_real32: sign lead");
  if (!std::isfinite(v)) {
    check(n == 5, "format_real32: INF and NaN take 5 characters");
    return;
  }
  const bool exponent_form = item.find('E') != std::string_view::npos;
  check(exponent_form ? n == 14 : (n == 9 || n == 10), "format_real32: field length");
  const auto back = textio::parse_real32(item.substr(item[1] == '-' ? 1 : 2));
  check(back.has_value(), "format_real32: the reader takes what the writer wrote");
  const double error = std::fabs(static_cast<double>(*back) - static_cast<double>(v));
  check(error <= 1e-5 * std::fabs(static_cast<double>(v)) + 1.5e-45 ||
            (std::isinf(*back) && std::fabs(v) > 3.40282e38f),
        "format_real32: seven digits come back");
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const std::string_view text(reinterpret_cast<const char*>(data), size);
  check_int32(text);
  check_real32(text);
  if (size >= 4) check_round_trip(data);
  return 0;
}
