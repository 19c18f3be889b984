#include "textio/free_format_input.h"

#include <array>
#include <bit>
#include <cstdlib>
#include <cstring>
#include <limits>

#include "textio/console_hooks.h"
#include "textio/power_of_ten.h"
#include "textio/run_time_errors.h"

namespace textio {

namespace {

// The decimal digit of a character, or a value above 9 for any other byte.
constexpr unsigned digit_of(unsigned char c) { return static_cast<unsigned>(c) - unsigned{'0'}; }

// The characters a real value may hold when it is not an infinity or a NaN.
constexpr std::array<bool, 256> make_real_characters() {
  std::array<bool, 256> allowed{};
  for (unsigned char c = '0'; c <= '9'; ++c) allowed[c] = true;
  for (unsigned char c : {'+', '-', '.', 'E', 'e', 'D', 'd'}) allowed[c] = true;
  return allowed;
}
constexpr std::array<bool, 256> real_characters = make_real_characters();

// The mantissa has room for one more digit while 10 x M + 9 fits in 64 bits.
constexpr std::uint64_t mantissa_room_limit = 0x1999999999999998u;

// power_of_ten(n) for the exponents that real texts use, filled by
// power_of_ten itself when the program starts, so that every power is its
// own to the last bit. (Nothing reads reals before main.)
constexpr std::uint32_t tabulated_powers = 512;
struct PowersOfTen {
  double value[tabulated_powers];
  PowersOfTen() {
    value[0] = 1.0;
    for (std::uint32_t n = 1; n < tabulated_powers; ++n) value[n] = power_of_ten(n);
  }
};
const PowersOfTen powers_of_ten;

inline double tabulated_power_of_ten(std::uint32_t n) {
  return n < tabulated_powers ? powers_of_ten.value[n] : power_of_ten(n);
}

// M as a double, cut (not rounded) to its 53 most significant bits.
inline double truncated_to_double(std::uint64_t m) {
  const int width = 64 - std::countl_zero(m);
  if (width > 53) m &= ~std::uint64_t{0} << (width - 53);
  return static_cast<double>(m);  // exact
}

// A mantissa: up to 19 or 20 significant digits in M, and the decimal
// shift k, which wraps like the exponent it joins.
struct Mantissa {
  std::uint64_t m = 0;
  std::uint32_t k = 0;
  const unsigned char* next = nullptr;  // the first character after it
};

// Digits, an optional point and digits, one digit at a time.
Mantissa scan_mantissa(const unsigned char* p, const unsigned char* end) {
  std::uint64_t m = 0;
  std::uint32_t k = 0;
  for (; p != end; ++p) {
    const unsigned d = digit_of(*p);
    if (d > 9) break;
    if (m <= mantissa_room_limit) {
      m = m * 10u + d;
    } else {
      ++k;  // a dropped digit before the point still counts for the magnitude
    }
  }
  if (p != end && *p == '.') {
    ++p;
    std::size_t zeros = 0;  // zeros of the fraction not brought into M yet
    for (; p != end; ++p) {
      const unsigned d = digit_of(*p);
      if (d > 9) break;
      if (m > mantissa_room_limit) continue;  // no room: the digit is dropped
      if (d == 0) {
        ++zeros;
        continue;
      }
      if (m == 0) {
        k -= static_cast<std::uint32_t>(zeros);  // 10 x 0 stays 0, with room
      } else {
        for (; zeros != 0 && m <= mantissa_room_limit; --zeros) {
          m *= 10u;
          --k;
        }
      }
      zeros = 0;
      if (m <= mantissa_room_limit) {
        m = m * 10u + d;
        --k;
      }
    }
  }
  return {m, k, p};
}

// The same for a mantissa of at most 19 digits, leading zeros included:
// these always have room, so every digit enters and only the zeros at the
// end of the fraction stay out (M and k as they stood after the last nonzero
// digit). False when more digits follow.
inline bool scan_short_mantissa(const unsigned char* p, const unsigned char* end,
                                Mantissa& mantissa) {
  constexpr std::ptrdiff_t digits_with_room = 19;
  std::ptrdiff_t room = digits_with_room;
  const unsigned char* const limit = end - p > room ? p + room : end;
  const unsigned char* const start = p;
  std::uint64_t m = 0;
  for (; p != limit; ++p) {
    const unsigned d = digit_of(*p);
    if (d > 9) break;
    m = m * 10u + d;
  }
  std::uint32_t k = 0;
  if (p != end && *p == '.') {
    room -= p - start;
    const unsigned char* const digits_start = ++p;
    const unsigned char* const fraction_limit = end - p > room ? p + room : end;
    std::uint64_t with_zeros = m;
    for (; p != fraction_limit; ++p) {
      const unsigned d = digit_of(*p);
      if (d > 9) break;
      with_zeros = with_zeros * 10u + d;
      // Without a branch: M and k follow only the nonzero digits.
      const std::uint64_t keep = std::uint64_t{0} - std::uint64_t{d != 0};
      m = (with_zeros & keep) | (m & ~keep);
      k = (static_cast<std::uint32_t>(digits_start - p - 1) & static_cast<std::uint32_t>(keep)) |
          (k & ~static_cast<std::uint32_t>(keep));
    }
  }
  if (p != end && digit_of(*p) <= 9) return false;
  mantissa = {m, k, p};
  return true;
}

}  // namespace

std::optional<std::int32_t> parse_int32(std::string_view value_text) {
  const auto* p = reinterpret_cast<const unsigned char*>(value_text.data());
  const auto* const end = p + value_text.size();
  bool negative = false;
  if (p != end && (*p == '+' || *p == '-')) {
    negative = *p == '-';
    ++p;
  }
  std::uint32_t v = 0;  // wraps modulo 2^32
  for (; p != end; ++p) {
    const unsigned d = digit_of(*p);
    if (d > 9) return std::nullopt;
    v = v * 10u + d;
  }
  if (negative) v = 0u - v;
  return static_cast<std::int32_t>(v);
}

namespace {

// A real's value, or `legal` false when a character is not allowed: what
// parse_real32 gives, kept apart from the optional so that the input
// statements take it without a round trip through memory.
struct ParsedReal {
  float value;
  bool legal;
};

inline ParsedReal parsed_real32(std::string_view value_text) {
  const auto* p = reinterpret_cast<const unsigned char*>(value_text.data());
  const auto* const end = p + value_text.size();

  // The sign, without a branch: coordinates take either sign at random.
  bool negative = false;
  if (p != end) {
    negative = *p == '-';
    p += negative || *p == '+';
  }
  // An infinity or a NaN: the rest of the text is not looked at.
  if (p != end) {
    if (*p == 'I' || *p == 'i') {
      return {negative ? -std::numeric_limits<float>::infinity()
                       : std::numeric_limits<float>::infinity(),
              true};
    }
    if (*p == 'N' || *p == 'n') return {std::bit_cast<float>(std::uint32_t{0xFFFFFFFFu}), true};
  }

  Mantissa mantissa;
  if (!scan_short_mantissa(p, end, mantissa)) mantissa = scan_mantissa(p, end);
  const std::uint64_t m = mantissa.m;
  const std::uint32_t k = mantissa.k;
  p = mantissa.next;

  // Exponent: an optional E or D, an optional sign, digits in 32 bits.
  std::uint32_t x = 0;
  if (p != end) {
    unsigned char c = *p;
    if (c >= 'a' && c <= 'z') c = static_cast<unsigned char>(c - ('a' - 'A'));
    if (c == 'E' || c == 'D') ++p;
    bool negative_exponent = false;
    if (p != end && (*p == '+' || *p == '-')) {
      negative_exponent = *p == '-';
      ++p;
    }
    for (; p != end; ++p) {
      const unsigned d = digit_of(*p);
      if (d > 9) break;
      x = x * 10u + d;
    }
    if (negative_exponent) x = 0u - x;
    // What follows takes no part in the value, but must be of the allowed
    // characters all the same.
    for (; p != end; ++p) {
      if (!real_characters[*p]) return {0.0f, false};
    }
  }

  const std::uint32_t e = x + k;
  double v = 0.0;  // a zero mantissa is zero whatever the exponent
  if (m != 0) {
    v = truncated_to_double(m);
    if (static_cast<std::int32_t>(e) < 0) {
      v = v / tabulated_power_of_ten(0u - e);  // |E| as a magnitude: 2^31 for -2^31
    } else if (e != 0) {
      v = v * tabulated_power_of_ten(e);
    }
  }
  // The sign applied as -v would apply it, by its bit.
  v = std::bit_cast<double>(std::bit_cast<std::uint64_t>(v) ^ (std::uint64_t{negative} << 63));
  return {static_cast<float>(v), true};
}

}  // namespace

std::optional<float> parse_real32(std::string_view value_text) {
  const ParsedReal parsed = parsed_real32(value_text);
  if (!parsed.legal) return std::nullopt;
  return parsed.value;
}

// ---------------------------------------------------------------------------
// Input statements.

namespace {

FreeFormatReader reader;

// Room for `needed` characters in value_text: 1024 at first, then steps of
// 8192. False when that room cannot be had (10004).
[[nodiscard]] bool reserve_value_text(FreeFormatReader& r, std::size_t needed) {
  if (needed <= r.value_capacity) return true;
  std::size_t capacity = r.value_capacity != 0 ? r.value_capacity : record_initial_capacity;
  if (needed > capacity) {
    capacity = grown_capacity(capacity, needed);
    if (capacity == 0) return false;
  }
  void* grown = std::realloc(r.value_text, capacity);
  if (grown == nullptr) return false;
  r.value_text = static_cast<char*>(grown);
  r.value_capacity = capacity;
  return true;
}

// Finds the next value of a free-format statement: its characters in
// value_text (none: a null value), where it starts in value_start and the
// number of items that take it in repeat_count. Takes further records from
// `more` while it seeks the value. Returns 0, or the code of the error that
// ends the statement: the supplier's, or 10004 when value_text cannot grow.
[[nodiscard]] std::int32_t scan_value(FreeFormatReader& r, RecordBuffer& record,
                                      RecordSupplier more) {
  std::int32_t repeat = 1;
  for (;;) {  // once, and again after a repeat count or a separating comma
    r.value_length = 0;
    // Blanks are skipped, and so are the ends of records.
    for (;;) {
      while (record.position < record.length && record.data[record.position] == ' ') {
        ++record.position;
      }
      if (record.position < record.length) break;
      const std::int32_t failure = more.read(more.source, record);
      if (failure != 0) return failure;
    }
    const bool after_record_end = r.ended_at_record_end;
    r.ended_at_record_end = false;

    const char* const data = record.data;
    const std::size_t length = record.length;
    const std::size_t start = record.position;
    const char first = data[start];
    r.value_start = start;
    if (first == '/') break;  // stays in place: this and every later item get no value
    if (first == ',') {
      ++record.position;
      // After a value that ended with its record, the comma completes that
      // value's separator and the value is sought after it, on the following
      // records too. Otherwise the comma stands for a null value.
      if (after_record_end) continue;
      break;
    }

    // A value: its first character is taken whatever it is; the next ones
    // up to a blank, a comma, a slash, an asterisk or the record's end.
    std::size_t stop = start + 1;
    while (stop < length) {
      const char c = data[stop];
      if (c == ' ' || c == ',' || c == '/' || c == '*') break;
      ++stop;
    }
    if (stop < length && data[stop] == '*') {
      // The characters before the asterisk are a repeat count, taken as
      // they stand; the repeated value follows it.
      std::uint32_t count = 0;
      for (std::size_t i = start; i < stop; ++i) {
        count = count * 10u + digit_of(static_cast<unsigned char>(data[i]));
      }
      repeat = static_cast<std::int32_t>(count);
      record.position = stop + 1;
      continue;
    }

    const std::size_t value_length = stop - start;
    if (!reserve_value_text(r, value_length)) return error_buffer_allocation;
    std::memcpy(r.value_text, data + start, value_length);
    r.value_length = value_length;

    if (stop == length) {
      r.ended_at_record_end = true;  // a value never continues on the next record
      record.position = length;
    } else if (data[stop] == ',') {
      record.position = stop + 1;
    } else if (data[stop] == '/') {
      record.position = stop;  // left for the next item: it ends the input
    } else {
      // Blanks, and a comma after them, belong to the separator; the end of
      // the record is left where it is.
      ++stop;
      while (stop < length && data[stop] == ' ') ++stop;
      if (stop < length && data[stop] == ',') ++stop;
      record.position = stop;
    }
    break;
  }
  r.repeat_count = repeat > 1 ? repeat : 1;  // a count of 1 or less: this item only
  return 0;
}

// The statement's unit as a record supplier: read_record raises its own
// errors, so it always delivers.
std::int32_t read_unit_record(void* unit, RecordBuffer&) {
  read_record(*static_cast<Unit*>(unit));
  return 0;
}

// The value for the next free-format item of the statement in progress;
// false for a null value.
bool take_value(FreeFormatReader& r) {
  const std::int32_t failure = next_value(r, *r.record, {&read_unit_record, r.unit});
  if (failure != 0) report_error(failure);
  return r.value_length != 0;
}

}  // namespace

std::int32_t next_value(FreeFormatReader& r, RecordBuffer& record, RecordSupplier more) {
  if (--r.repeat_count > 0) return 0;
  return scan_value(r, record, more);
}

void begin_items(FreeFormatReader& r) {
  r.repeat_count = 0;
  r.value_length = 0;
  r.ended_at_record_end = false;
}

void take_text(RecordBuffer& record, char* text, std::size_t length) {
  const std::size_t available = record.length - record.position;
  const std::size_t taken = length < available ? length : available;
  if (taken != 0) std::memcpy(text, record.data + record.position, taken);
  record.position += taken;
  if (length > taken) std::memset(text + taken, ' ', length - taken);
}

void release_value_text(FreeFormatReader& r) {
  std::free(r.value_text);
  r.value_text = nullptr;
  r.value_capacity = 0;
  r.value_length = 0;
}

FreeFormatReader& free_format_reader() { return reader; }

void start_read(UnitDesignation unit, ReadFormat format) {
  begin_statement(StatementKind::read, unit);
  Unit& u = find_unit(unit, Direction::read);
  if (!(u.is_console && u.stream == Stream::standard_input)) console_hooks().poll_events();
  reader.mode = format;
  reader.unit = &u;
  reader.record = &record_buffer();
  begin_items(reader);
  read_record(u);  // also for a statement without items
}

void get_item(std::int32_t& item) {
  if (!take_value(reader)) return;
  const std::optional<std::int32_t> value = parse_int32({reader.value_text, reader.value_length});
  if (!value) report_error(error_illegal_numeric_character);
  item = *value;
}

void get_item(float& item) {
  if (!take_value(reader)) return;
  const ParsedReal value = parsed_real32({reader.value_text, reader.value_length});
  if (!value.legal) report_error(error_illegal_numeric_character);
  item = value.value;
}

void get_item(char* text, std::size_t length) { take_text(*reader.record, text, length); }

void finish_read() {
  RecordBuffer& record = *reader.record;
  record.length = 0;
  record.position = 0;
  begin_items(reader);
  end_statement();
}

}  // namespace textio
