#include "textio/free_format_output.h"

#include <algorithm>
#include <bit>
#include <cstddef>
#include <cstring>

#include "textio/console_hooks.h"
#include "textio/power_of_ten.h"
#include "textio/run_time_errors.h"
#include "textio/vector_clones.h"

namespace textio {

// ---------------------------------------------------------------------------
// The conversions. They take values and return values; nothing here touches
// a unit or a record.

namespace {

// 32-bit values need the powers 10^1 to 10^45 (q lies in -45..38). They are
// taken from power_of_ten, with its roundings, when the program is compiled;
// 10^0 is 1.
constexpr std::uint32_t largest_power = 45;

struct PowerTable {
  double powers[largest_power + 1];
  constexpr PowerTable() : powers{} {
    powers[0] = 1.0;
    for (std::uint32_t n = 1; n <= largest_power; ++n) powers[n] = power_of_ten(n);
  }
};

constexpr PowerTable power_table{};

constexpr std::uint64_t fraction_mask = (std::uint64_t{1} << 52) - 1;

// A nonzero finite value brought into [1, 10): |v| ~ x * 10^(exponent - 1),
// with the roundings of the double operations that get it there.
struct Scaled {
  double x;
  std::int32_t exponent;
};

Scaled scale(float value) {
  const double widened = static_cast<double>(value);  // exact, subnormals included
  const std::uint64_t bits = std::bit_cast<std::uint64_t>(widened);
  // floor(E * log10 2) from the double's power-of-two exponent: the 32-bit
  // product shifted right arithmetically.
  const std::int32_t binary_exponent = static_cast<std::int32_t>((bits >> 52) & 0x7FF) - 1023;
  const std::int32_t q = (binary_exponent * 19728) >> 16;

  double x = std::bit_cast<double>(bits & ~(std::uint64_t{1} << 63));
  const double* powers = power_table.powers;
  if (q > 0) {
    x = x / powers[q];
  } else if (q < 0) {
    x = x * powers[-q];
  }
  if (x >= 10.0) return {x / 10.0, q + 2};
  return {x, q + 1};
}

// The significand of x in [1, 10), shifted so that its integer part sits in
// bits 52 and up: x * 2^52 exactly.
std::uint64_t fixed_point(double x) {
  const std::uint64_t bits = std::bit_cast<std::uint64_t>(x);
  const int shift = static_cast<int>((bits >> 52) & 0x7FF) - 1023;  // 0 to 3
  return ((bits & fraction_mask) | (std::uint64_t{1} << 52)) << shift;
}

// The writer works on the eight digits as one integer d1d2...d8, which is
// floor(x * 10^7): the same digits as make_digits takes one at a time.

// floor(m * multiplier / 2^shift) for m < 2^57, multiplier < 2^24 and a shift
// of 26 to 64: one wide multiply where the compiler has one, else m split at
// bit 26 so that each product fits in 64 bits.
std::uint64_t multiply_shift(std::uint64_t m, std::uint64_t multiplier, int shift) {
#if defined(__SIZEOF_INT128__)
  __extension__ using Wide = unsigned __int128;
  return static_cast<std::uint64_t>((static_cast<Wide>(m) * multiplier) >> shift);
#else
  const std::uint64_t high = (m >> 26) * multiplier;
  const std::uint64_t low = ((m & ((std::uint64_t{1} << 26) - 1)) * multiplier) >> 26;
  return (high + low) >> (shift - 26);
#endif
}

// What format_real32 needs to bring a value into [1, 10), for each
// power-of-two exponent E of its widened form (-149 to 127): the power of ten
// that scale divides or multiplies by, the decimal exponent the value then
// has, and the smallest magnitude (as float bits) whose first scaled value
// reaches 10, so that it is divided by 10 once more. The scaled value grows
// with the magnitude (each is one correctly rounded operation), so that
// magnitude is found by bisection with the very operation scale uses.
constexpr std::int32_t lowest_binary_exponent = -149;
constexpr std::int32_t highest_binary_exponent = 127;

constexpr std::size_t scale_step_count = highest_binary_exponent - lowest_binary_exponent + 1;

struct ScaleSteps {
  double power[scale_step_count];
  // The rest in one word, read by one load: the magnitude bits from which
  // the first value reaches 10 in the low half, then the decimal exponent of
  // a first value below 10 as a byte (offset by 64), then all ones when the
  // power divides (q > 0) rather than multiplies.
  std::uint64_t packed[scale_step_count];
  constexpr ScaleSteps() : power{}, packed{} {
    const double* powers = power_table.powers;
    for (std::int32_t e = lowest_binary_exponent; e <= highest_binary_exponent; ++e) {
      const auto n = static_cast<std::size_t>(e - lowest_binary_exponent);
      const std::int32_t q = (e * 19728) >> 16;
      const bool divide = q > 0;
      power[n] = powers[q < 0 ? -q : q];
      const auto first = [this, n, divide](std::uint32_t magnitude) {
        const double widened = static_cast<double>(std::bit_cast<float>(magnitude));
        return divide ? widened / power[n] : widened * power[n];
      };
      // The magnitudes whose widened exponent is e: [lowest, lowest * 2).
      const std::uint32_t lowest =
          e >= -126 ? static_cast<std::uint32_t>(e + 127) << 23 : std::uint32_t{1} << (e + 149);
      const std::uint32_t end = e >= -126 ? lowest + (std::uint32_t{1} << 23) : lowest * 2;
      std::uint32_t low = lowest, high = end;  // the answer lies in [low, high]
      while (low < high) {
        const std::uint32_t middle = low + (high - low) / 2;
        if (first(middle) >= 10.0) {
          high = middle;
        } else {
          low = middle + 1;
        }
      }
      // None: above every finite magnitude.
      const std::uint32_t tenth_from = low == end ? 0x7F800000u : low;
      packed[n] = tenth_from | std::uint64_t{static_cast<std::uint32_t>(q + 1 + 64)} << 32 |
                  (divide ? std::uint64_t{0xFFFFFF} << 40 : 0);
    }
  }
};

// The parts of a packed step.
constexpr bool divides(std::uint64_t packed) { return (packed >> 63) != 0; }
constexpr std::uint32_t tenth_from_of(std::uint64_t packed) {
  return static_cast<std::uint32_t>(packed);
}
constexpr std::int32_t exponent_below_ten(std::uint64_t packed) {
  return static_cast<std::int32_t>((packed >> 32) & 0xFFu) - 64;
}

// Made when the program is compiled, by the same IEEE operations the writer
// performs (a constant expression rounds each one to nearest, as the machine
// does): the writer reads it without a guard, from any point of the
// program's start.
constexpr ScaleSteps scale_steps{};

constexpr std::uint32_t powers_of_ten_u32[] = {1,         10,         100,     1000,
                                               10000,     100000,     1000000, 10000000,
                                               100000000, 1000000000};

// round_digits on the integer form, at a position p in 1..8 (0: none):
// adding 5 at digit p rounds half up, and the digits before p come out as
// round_digits leaves them; those from p on are never shown. The sum reaches
// 10^8 exactly when the carry leaves d1, and then the digits are 1 followed
// by zeros.
constexpr std::uint32_t half_at[9] = {0,    50000000, 5000000, 500000, 50000,
                                      5000, 500,      50,      5};
constexpr std::uint32_t carry_limit = 100000000u;

// A value the compiler has to take as it comes: without it, it splits the
// rest of format_real32 into copies for zero, for a carry, for each form,
// and branches between them on the value's digits.
template <typename T>
T opaque(T value) {
#if defined(__GNUC__)
  __asm__("" : "+r"(value));
#endif
  return value;
}

// Asks for the cache line at `address` ahead of its use, where the compiler
// has a way to; elsewhere nothing.
void fetch_ahead(const void* address) {
#if defined(__GNUC__)
  __builtin_prefetch(address);
#else
  static_cast<void>(address);
#endif
}

// The eight digits of n < 10^8 as characters, d1 in the lowest byte: the two
// halves, then hundreds, then tens, split in all lanes at once.
std::uint64_t digit_chars(std::uint32_t n) {
  const std::uint32_t high = n / 10000;
  std::uint64_t lanes = high | (std::uint64_t{n - high * 10000} << 32);
  std::uint64_t quotient = ((lanes * 5243) >> 19) & 0x0000007F0000007Fu;  // / 100
  lanes = quotient | ((lanes - quotient * 100) << 16);
  quotient = ((lanes * 103) >> 10) & 0x000F000F000F000Fu;  // / 10
  lanes = quotient | ((lanes - quotient * 10) << 8);
  return lanes | 0x3030303030303030u;
}

// Stores the eight characters of `chars`, the lowest byte first.
void store_chars(char* out, std::uint64_t chars) {
  if constexpr (std::endian::native == std::endian::little) {
    std::memcpy(out, &chars, 8);
  } else {
    for (int i = 0; i < 8; ++i) out[i] = static_cast<char>(chars >> (8 * i));
  }
}

// "E", the exponent's sign and its two digits as four characters, the
// lowest byte first, for exponents -64 to 63.
struct ExponentChars {
  std::uint32_t chars[128];
  constexpr ExponentChars() : chars{} {
    for (int x = -64; x < 64; ++x) {
      const auto magnitude = static_cast<std::uint32_t>(x < 0 ? -x : x);
      chars[x + 64] = std::uint32_t{'E'} | static_cast<std::uint32_t>(x < 0 ? '-' : '+') << 8 |
                      (std::uint32_t{'0'} + magnitude / 10) << 16 |
                      (std::uint32_t{'0'} + magnitude % 10) << 24;
    }
  }
};
constexpr ExponentChars exponent_chars;

}  // namespace

DigitString make_digits(float value) {
  DigitString d{};
  if ((std::bit_cast<std::uint32_t>(value) << 1) == 0) return d;  // either zero
  const Scaled scaled = scale(value);
  d.exponent = scaled.exponent;
  // x lies in [1, 10): the digits come out exactly, one per multiplication
  // by 10 of what lies below bit 52.
  std::uint64_t m = fixed_point(scaled.x);
  for (int i = 0; i < 8; ++i) {
    d.digits[i] = static_cast<std::uint8_t>(m >> 52);
    m = (m & fraction_mask) * 10;
  }
  return d;
}

DigitString round_digits(DigitString digits, std::int32_t position) {
  if (position <= 0) return digits;
  const int p = position < 8 ? position : 8;
  if (digits.digits[p - 1] <= 4) return digits;
  // Half up on the one digit: it becomes 0 and the carry runs left over nines.
  digits.digits[p - 1] = 0;
  int i = p - 2;
  while (i >= 0 && digits.digits[i] == 9) {
    digits.digits[i] = 0;
    --i;
  }
  if (i >= 0) {
    ++digits.digits[i];
  } else {
    digits.digits[0] = 1;  // the carry left d1: one more integer digit
    ++digits.exponent;
  }
  return digits;
}

// The bytes of `out` past the returned count are scratch: both forms are
// assembled in fixed places and only the count says which one holds. Apart
// from the choice between dividing and multiplying by a power of ten, no
// branch depends on the value: the candidates are formed and the right one
// selected, so values with mixed digits and forms cost no mispredictions.
int format_real32(float value, char* out) {
  const std::uint32_t bits = std::bit_cast<std::uint32_t>(value);
  out[0] = ' ';
  out[1] = (bits >> 31) != 0 ? '-' : ' ';

  if ((bits & 0x7F800000u) == 0x7F800000u) {
    std::memcpy(out + 2, (bits & 0x007FFFFFu) == 0 ? "INF" : "NaN", 3);
    return 5;
  }

  // The magnitude, 1.0 standing in for zero, brought into [1, 10) exactly as
  // scale does it: one division by 10^q (q > 0) or one multiplication by
  // 10^-q (x * 1 is x for q = 0), then, when that gives 10 or more, the
  // division by 10. Whether it does is known from the magnitude beforehand,
  // and that division is done on the integer significand: so the digits of
  // both cases come from the first value at once, each by one wide multiply.
  const std::uint32_t magnitude = bits & 0x7FFFFFFFu;
  const std::uint32_t zero = opaque(static_cast<std::uint32_t>(magnitude == 0));
  const std::uint32_t nonzero_mask = zero - 1;
  const std::uint32_t stand_in = (magnitude & nonzero_mask) | (0x3F800000u & ~nonzero_mask);
  const double widened = static_cast<double>(std::bit_cast<float>(stand_in));
  const std::int32_t binary_exponent =
      static_cast<std::int32_t>(std::bit_cast<std::uint64_t>(widened) >> 52) - 1023;
  const auto step = static_cast<std::size_t>(binary_exponent - lowest_binary_exponent);
  // A branch: values below 10 (all pair weights) always take the same way,
  // and a division done for every value costs more than the branch.
  const double power = scale_steps.power[step];
  const std::uint64_t packed = scale_steps.packed[step];
  const double first = divides(packed) ? widened / power : widened * power;
  const bool above = stand_in >= tenth_from_of(packed);

  // first lies in [1, 20): its significand F, first = F * 2^(s - 52), s in
  // 0..4. Below 10, D = floor(first * 10^7). From 10 on, first / 10 rounded
  // to nearest is X * 2^-52 with X = round(F * 2^(s-1) / 5), a quotient by 5
  // that never ties; D = floor(X * 10^7 / 2^52).
  const std::uint64_t first_bits = std::bit_cast<std::uint64_t>(first);
  const std::uint64_t significand = (first_bits & fraction_mask) | (std::uint64_t{1} << 52);
  const int s = static_cast<int>(first_bits >> 52) - 1023;
  const std::uint64_t below_ten = multiply_shift(significand, 10000000u, 52 - s);
  const std::uint64_t fifth = ((significand << ((s - 1) & 3)) + 2) / 5;
  const std::uint64_t from_ten = multiply_shift(fifth, 10000000u, 52);
  const std::uint64_t above_mask = 0 - static_cast<std::uint64_t>(above);
  const auto cut = static_cast<std::uint32_t>((from_ten & above_mask) | (below_ten & ~above_mask));

  // D, the eight digits cut, and its exponent; zero is 00000000 with e = 0.
  const std::uint32_t digits = cut & nonzero_mask;
  const std::int32_t e = static_cast<std::int32_t>(
      static_cast<std::uint32_t>(exponent_below_ten(packed) + static_cast<std::int32_t>(above)) &
      nonzero_mask);

  // The first rounding, seven places after the point and at most seven
  // significant digits (at 8 + e), decides the form; only its exponent r is
  // used.
  const std::int32_t below_eight = e & (e >> 31);               // min(e, 0)
  const std::int32_t first_position = (8 + below_eight) & ~((8 + below_eight) >> 31);  // 0..8
  const std::int32_t first_carry = digits + half_at[first_position] >= carry_limit;
  const std::int32_t r = e + first_carry;
  const std::int32_t fixed = opaque(0 - static_cast<std::int32_t>(static_cast<std::uint32_t>(r) <= 6));
  const std::int32_t f = 6 - r;  // places after the point in fixed form

  // The second rounding of the same D gives the digits: at f + 1 + e in
  // fixed form, that is at 7 less the first carry; at 8, seven significant
  // digits, in exponent form. A carry into a new integer digit keeps f and
  // shows one digit more.
  const std::uint32_t sum = digits + half_at[8 - ((1 + first_carry) & fixed)];
  const std::uint32_t carried = opaque(static_cast<std::uint32_t>(sum >= carry_limit));
  const std::uint32_t rounded = sum ^ ((sum ^ (carry_limit / 10)) & (0 - carried));
  const std::int32_t k = e + static_cast<std::int32_t>(carried);

  // The digits with the point after the integer digits (none below 1, one
  // in exponent form), the eighth dropped.
  const int integer_digits = 1 + ((k - 1) & fixed);
  const std::uint64_t chars = digit_chars(rounded);
  const std::uint64_t below_point = (std::uint64_t{1} << (8 * integer_digits)) - 1;
  store_chars(out + 2, (chars & below_point) | (std::uint64_t{'.'} << (8 * integer_digits)) |
                           ((chars & ~below_point) << 8));

  // Exponent form: "E", the sign, two digits; k - 1 lies in -45..39.
  const std::uint32_t exponent = exponent_chars.chars[(k - 1 + 64) & 127];
  if constexpr (std::endian::native == std::endian::little) {
    std::memcpy(out + 10, &exponent, 4);
  } else {
    for (int i = 0; i < 4; ++i) out[10 + i] = static_cast<char>(exponent >> (8 * i));
  }

  return 14 + ((3 + k + f - 14) & fixed);
}

// ---------------------------------------------------------------------------
// Reals in lanes: format_real32's steps, written for real_lanes values side
// by side with selections in place of its branches, so that they run in
// vector lanes. Every lane goes through the same IEEE operations as
// format_real32 (the division by 10 done as a double division here, on the
// integer significand there: the same quotient, as the exhaustive check
// shows) and the same exact integer steps, so it gives the same characters.

namespace {

// A lane's item as words: the sign lead (two characters), the digits with
// the point or the word INF or NaN (eight), the exponent part (four), and
// the item's length.
struct RealLanes {
  std::uint32_t lead[real_lanes];
  std::uint64_t chars[real_lanes];
  std::uint32_t exponent[real_lanes];
  std::int32_t length[real_lanes];
};

// Eight lanes of each kind the steps use (__builtin_bit_cast reinterprets
// one kind as another). A comparison gives a lane all ones when true and
// zero when false; every selection below is made with such masks.
using U32s = std::uint32_t __attribute__((vector_size(4 * real_lanes)));
using I32s = std::int32_t __attribute__((vector_size(4 * real_lanes)));
using F32s = float __attribute__((vector_size(4 * real_lanes)));
using U64s = std::uint64_t __attribute__((vector_size(8 * real_lanes)));
using I64s = std::int64_t __attribute__((vector_size(8 * real_lanes)));
using F64s = double __attribute__((vector_size(8 * real_lanes)));

// Half of them, for the steps on 64-bit lanes.
constexpr std::size_t half_lanes = real_lanes / 2;
using U32h = std::uint32_t __attribute__((vector_size(4 * half_lanes)));
using I32h = std::int32_t __attribute__((vector_size(4 * half_lanes)));
using F32h = float __attribute__((vector_size(4 * half_lanes)));
using U64h = std::uint64_t __attribute__((vector_size(8 * half_lanes)));
using I64h = std::int64_t __attribute__((vector_size(8 * half_lanes)));
using F64h = double __attribute__((vector_size(8 * half_lanes)));

BIPLOT_VECTOR_CLONES
void real_lanes_of(const float* values, std::size_t stride, RealLanes& out) {
  const ScaleSteps& t = scale_steps;
  // The values gathered straight into the lanes.
  static_assert(real_lanes == 8);
  const auto bits_of = [values, stride](std::size_t l) {
    return std::bit_cast<std::uint32_t>(values[l * stride]);
  };
  const U32s bits = {bits_of(0), bits_of(1), bits_of(2), bits_of(3),
                     bits_of(4), bits_of(5), bits_of(6), bits_of(7)};
  const U32s magnitude = bits & 0x7FFFFFFFu;
  const I32s special = (bits & 0x7F800000u) == 0x7F800000u;
  const auto usable = __builtin_bit_cast(U32s, special) == 0u && magnitude != 0u;
  const auto keep = __builtin_bit_cast(U32s, usable);

  // The scaling: 1.0 stands in for zero, infinities and NaNs. The steps in
  // doubles and 64-bit integers run on four lanes at a time, a vector
  // register's worth, and their results are joined into eight 32-bit lanes.
  const U32s stand_in = (magnitude & keep) | (0x3F800000u & ~keep);
  U32h digit_halves[2];
  I32h exponent_halves[2];
  I32h above_halves[2];
  for (int h = 0; h < 2; ++h) {
    const U32h in = h == 0 ? __builtin_shufflevector(stand_in, stand_in, 0, 1, 2, 3)
                           : __builtin_shufflevector(stand_in, stand_in, 4, 5, 6, 7);
    const F64h widened = __builtin_convertvector(__builtin_bit_cast(F32h, in), F64h);
    const auto widened_bits = __builtin_bit_cast(U64h, widened);
    const I64h step = __builtin_bit_cast(I64h, widened_bits >> 52) - (1023 + lowest_binary_exponent);
    F64h power;
    U64h packed;
    for (std::size_t l = 0; l < half_lanes; ++l) {
      const auto n = static_cast<std::size_t>(step[l]);
      power[l] = t.power[n];
      packed[l] = t.packed[n];
    }
    const U64h divide = __builtin_bit_cast(U64h, __builtin_bit_cast(I64h, packed) >> 63);
    const auto tenth_from = __builtin_bit_cast(I32h, __builtin_convertvector(packed, U32h));
    exponent_halves[h] = __builtin_bit_cast(
        I32h, __builtin_convertvector((packed >> 32) & 0xFFu, U32h) - 64u);
    // The division by the power only when some lane needs it (values of 10
    // and more): a run of pair weights never does.
    const F64h product = widened * power;
    U64h first = __builtin_bit_cast(U64h, product);
    bool any_divide = false;
    for (std::size_t l = 0; l < half_lanes; ++l) any_divide = any_divide || divide[l] != 0;
    if (any_divide) {
      const F64h quotient = widened / power;
      first = (__builtin_bit_cast(U64h, quotient) & divide) | (first & ~divide);
    }
    // Magnitudes and thresholds lie below 2^31: compared as signed 32-bit lanes.
    const I32h above32 = __builtin_bit_cast(I32h, in) >= tenth_from;
    above_halves[h] = above32;
    const auto above = __builtin_bit_cast(U64h, __builtin_convertvector(above32, I64h));
    const F64h tenth = __builtin_bit_cast(F64h, first) / 10.0;
    const U64h x = (__builtin_bit_cast(U64h, tenth) & above) | (first & ~above);

    // D = floor(x * 10^7) from x * 2^52, split at bit 26 so that each product
    // fits in 64 bits.
    const U64h shift = ((x >> 52) & 0x7FFu) - 1023u;  // 0 to 3
    const U64h m = ((x & fraction_mask) | (std::uint64_t{1} << 52)) << shift;
    const U64h high = (m >> 26) * 10000000u;
    const U64h low = ((m & ((std::uint64_t{1} << 26) - 1)) * 10000000u) >> 26;
    digit_halves[h] = __builtin_convertvector((high + low) >> 26, U32h);
  }
  const U32s digits =
      __builtin_shufflevector(digit_halves[0], digit_halves[1], 0, 1, 2, 3, 4, 5, 6, 7) & keep;
  const I32s exponent =
      __builtin_shufflevector(exponent_halves[0], exponent_halves[1], 0, 1, 2, 3, 4, 5, 6, 7);
  const I32s above32 =
      __builtin_shufflevector(above_halves[0], above_halves[1], 0, 1, 2, 3, 4, 5, 6, 7);
  const I32s e = (exponent - above32) & __builtin_bit_cast(I32s, keep);

  // The two roundings, as in format_real32.
  const I32s below_eight = e & (e >> 31);
  const I32s first_position = (8 + below_eight) & ~((8 + below_eight) >> 31);
  U32s first_half;
  for (std::size_t l = 0; l < real_lanes; ++l) first_half[l] = half_at[first_position[l]];
  const I32s first_carry = 0 - __builtin_bit_cast(I32s, digits + first_half >= carry_limit);
  const I32s r = e + first_carry;
  const I32s fixed = __builtin_bit_cast(U32s, r) <= 6u;
  // At 8, 7 or 6: 5, 50 or 500.
  const auto at_seven = __builtin_bit_cast(U32s, fixed & (first_carry - 1));
  const auto at_six = __builtin_bit_cast(U32s, fixed & -first_carry);
  const U32s second_half = 5u + (45u & at_seven) + (495u & at_six);
  const U32s sum = digits + second_half;
  const I32s carried = sum >= carry_limit;
  const U32s rounded = (sum & ~__builtin_bit_cast(U32s, carried)) |
                       ((carry_limit / 10) & __builtin_bit_cast(U32s, carried));
  const I32s k = e - carried;

  // The characters: four digits in each half, the first in the lowest byte
  // (hundreds, then tens, split in both halves of each word at once).
  // rounded / 10^4, exact below 2^32: the product with ceil(2^45 / 10^4).
  const U32s upper =
      __builtin_convertvector((__builtin_convertvector(rounded, U64s) * 0xD1B71759u) >> 45, U32s);
  const U32s lower = rounded - upper * 10000u;
  U64s chars = {};
  {
    const U32s halves[2] = {upper, lower};
    for (int h = 0; h < 2; ++h) {
      const U32s y = halves[h];
      const U32s hundreds = (y * 5243u) >> 19;
      const U32s pairs = hundreds | ((y - hundreds * 100u) << 16);
      const U32s tens = ((pairs * 103u) >> 10) & 0x000F000Fu;
      const U32s four = (tens | ((pairs - tens * 10u) << 8)) | 0x30303030u;
      chars |= __builtin_convertvector(four, U64s) << (32 * h);
    }
  }
  const I32s integer_digits = 1 + ((k - 1) & fixed);
  const U64s point_shift = __builtin_convertvector(8 * integer_digits, U64s);
  const U64s below_point = ((U64s{} + 1u) << point_shift) - 1u;
  const U64s placed =
      (chars & below_point) | ((U64s{} + '.') << point_shift) | ((chars & ~below_point) << 8);
  const auto infinite = __builtin_bit_cast(U64s, __builtin_convertvector((bits & 0x007FFFFFu) == 0u, I64s));
  const U64s word = (0x464E49u & infinite) | (0x4E614Eu & ~infinite);  // INF, NaN
  const auto special64 = __builtin_bit_cast(U64s, __builtin_convertvector(special, I64s));

  // "E", the exponent's sign, two digits; k - 1 lies in -45..39.
  const I32s x10 = k - 1;
  const I32s negative = x10 >> 31;
  const I32s size = (x10 ^ negative) - negative;
  const I32s size_tens = (size * 205) >> 11;
  const I32s exponent_chars_of = 'E' | ((('-' & negative) | ('+' & ~negative)) << 8) |
                                 (('0' + size_tens) << 16) | (('0' + size - size_tens * 10) << 24);

  const I32s sign = __builtin_bit_cast(I32s, bits) >> 31;
  const U32s lead = 0x2020u | (0x0D00u & __builtin_bit_cast(U32s, sign));  // ' ' then ' ' or '-'
  const U64s shown = (word & special64) | (placed & ~special64);
  const I32s length = (5 & special) | (~special & ((fixed & (3 + k + 6 - r)) | (~fixed & 14)));
  std::memcpy(out.lead, &lead, sizeof out.lead);
  std::memcpy(out.chars, &shown, sizeof out.chars);
  std::memcpy(out.exponent, &exponent_chars_of, sizeof out.exponent);
  std::memcpy(out.length, &length, sizeof out.length);
}

// Stores lane l's item at `at`; returns its length.
inline int store_lane(const RealLanes& lanes, std::size_t l, char* at) {
  std::memcpy(at, &lanes.lead[l], 2);
  std::memcpy(at + 2, &lanes.chars[l], 8);
  std::memcpy(at + 10, &lanes.exponent[l], 4);
  return lanes.length[l];
}

// The lanes' words are laid out for a little-endian machine; elsewhere the
// items are formatted one by one.
constexpr bool lanes_in_use = std::endian::native == std::endian::little;

// The lanes of values[l * stride] for l < count, count at most real_lanes:
// taken straight from the values when there are real_lanes of them, else
// from a copy padded with zeros, whose lanes are never used.
void lanes_of_run(const float* values, std::size_t count, std::size_t stride, RealLanes& lanes) {
  if (count == real_lanes) {
    real_lanes_of(values, stride, lanes);
    return;
  }
  float padded[real_lanes] = {};
  for (std::size_t l = 0; l < count; ++l) padded[l] = values[l * stride];
  real_lanes_of(padded, 1, lanes);
}

}  // namespace

void format_real32_lanes(const float* values, std::size_t count, std::size_t stride, char* out,
                         int* lengths) {
  if (!lanes_in_use) {
    for (std::size_t n = 0; n < count; ++n) {
      lengths[n] = format_real32(values[n * stride], out + n * item_buffer_size);
    }
    return;
  }
  RealLanes lanes;
  lanes_of_run(values, count, stride, lanes);
  for (std::size_t n = 0; n < count; ++n) lengths[n] = store_lane(lanes, n, out + n * item_buffer_size);
}

int format_int32(std::int32_t value, char* out) {
  // The magnitude in unsigned arithmetic, so that -2147483648 keeps all its
  // digits.
  const bool negative = value < 0;
  std::uint32_t magnitude = static_cast<std::uint32_t>(value);
  if (negative) magnitude = 0u - magnitude;

  int count = 1;
  while (count < 10 && magnitude >= powers_of_ten_u32[count]) ++count;

  out[0] = ' ';
  out[1] = negative ? '-' : ' ';
  for (int i = count; i > 0; --i) {
    out[1 + i] = static_cast<char>('0' + magnitude % 10);
    magnitude /= 10;
  }
  return 2 + count;
}

// ---------------------------------------------------------------------------
// The statement layer: items placed into the statement's record.

namespace {

FreeFormatWriter writer;

// The unit's maximum record length as a count of characters.
std::size_t record_limit(const Unit& unit) {
  return unit.record_length_limit > 0 ? static_cast<std::size_t>(unit.record_length_limit) : 0;
}

// Appends `count` characters at the end of the record, growing it if needed.
// The writer only ever appends: its position is the record's length.
void append(RecordBuffer& record, const char* chars, std::size_t count) {
  const std::size_t needed = record.length + count;
  if (needed > record.capacity) reserve_record(needed);
  std::memcpy(record.data + record.length, chars, count);
  record.length = needed;
}

void append_blank(RecordBuffer& record) { append(record, " ", 1); }

// A long record on a file moves to its unit in parts as it grows, so that
// the RecordBuffer stays small and in cache; its bytes reach the file in the
// same blocks as a whole record would.
constexpr std::size_t part_length = 65536;

// The length of the record so far: the parts already moved and the rest.
std::size_t record_length(const RecordBuffer& record) { return writer.moved + record.length; }

// Ends the record: the rest of it goes to the unit with the line end.
void end_record(Unit& unit) {
  write_record(unit);
  writer.moved = 0;
}

// Places a number, formatted straight into the record. A number that takes
// the record past the limit moves, sign lead and all, to a new record of its
// own after one blank.
template <typename Format>
void place_item(Format format) {
  Unit& unit = *writer.unit;
  RecordBuffer& record = *writer.record;
  const std::size_t start = record.length;
  if (start + item_buffer_size > record.capacity) reserve_record(start + item_buffer_size);
  const auto size = static_cast<std::size_t>(format(record.data + start));
  record.length = start + size;

  const std::size_t limit = writer.limit;
  if (record_length(record) > limit) {
    char chars[item_buffer_size];
    std::memcpy(chars, record.data + start, size);
    record.length = start;
    end_record(unit);
    append_blank(record);
    if (1 + size > limit) report_error(error_record_too_long);
    append(record, chars, size);
  }
  if (record.length >= part_length && !unit.is_console) {
    writer.moved += record.length;
    write_record_part(unit);
  }
  writer.after_text = false;
}

// Places lanes 0 to count - 1 as place_item places each, with the record's
// length and room held at hand between the items: an item that reaches the
// limit, the record's capacity or a part's length takes place_item's way.
void place_lanes(const RealLanes& lanes, std::size_t count) {
  RecordBuffer& record = *writer.record;
  const bool in_parts = !writer.unit->is_console;
  std::size_t l = 0;
  while (l < count) {
    char* const data = record.data;
    std::size_t length = record.length;
    // Every item at hand ends within the limit and below a part's length.
    const std::size_t limit_room = writer.limit - writer.moved;
    const std::size_t part_room = in_parts ? part_length - 1 : ~std::size_t{0};
    const std::size_t room = std::min(limit_room, part_room);
    for (; l < count && length + item_buffer_size <= record.capacity; ++l) {
      const auto size = static_cast<std::size_t>(store_lane(lanes, l, data + length));
      if (length + size > room) break;
      length += size;
    }
    record.length = length;
    if (l < count) {
      place_item([&lanes, l](char* at) { return store_lane(lanes, l, at); });
      ++l;
    }
  }
  writer.after_text = false;
}

template <typename Value>
void place_number(Value value, int (*format)(Value, char*)) {
  place_item([value, format](char* at) { return format(value, at); });
}

}  // namespace

void start_write(UnitDesignation unit) {
  console_hooks().poll_events();
  begin_statement(StatementKind::write, unit);
  Unit& found = find_unit(unit, Direction::write);
  RecordBuffer& record = record_buffer();
  writer.unit = &found;
  writer.record = &record;
  writer.limit = record_limit(found);
  writer.moved = 0;
  record.length = 0;
  record.position = 0;
  append_blank(record);
  writer.after_text = true;
}

void put_item(std::string_view text) {
  Unit& unit = *writer.unit;
  RecordBuffer& record = *writer.record;
  const std::size_t limit = writer.limit;

  if (!writer.after_text) {
    // A record with no room left for the blank and one character is written
    // first, and the blank opens the next record.
    if (record_length(record) + 1 >= limit) end_record(unit);
    append_blank(record);
  }

  // The characters go in as they come; whenever one fills the record to the
  // limit, the record is written and the next begins with one blank. Runs of
  // characters that fit are copied at once.
  const char* chars = text.data();
  std::size_t left = text.size();
  while (left > 0) {
    const std::size_t length = record_length(record);
    const std::size_t room = limit > length ? limit - length : 0;
    const std::size_t chunk = room == 0 ? 1 : (left < room ? left : room);
    append(record, chars, chunk);
    chars += chunk;
    left -= chunk;
    if (record_length(record) >= limit) {
      end_record(unit);
      append_blank(record);
    }
  }
  writer.after_text = true;
}

void put_item(std::int32_t value) { place_number(value, &format_int32); }

void put_item(float value) { place_number(value, &format_real32); }

void put_items(const float* values, std::size_t count, std::size_t stride) {
  // A run across a matrix touches a new cache line at every value: the
  // values ahead are fetched while those at hand are written.
  constexpr std::size_t ahead = 32;
  if (!lanes_in_use) {
    for (std::size_t n = 0; n < count; ++n, values += stride) {
      if (n + ahead < count) fetch_ahead(values + ahead * stride);
      place_number(*values, &format_real32);
    }
    return;
  }
  // real_lanes values at a time go through the lanes, then into the record
  // one by one.
  RealLanes lanes;
  for (std::size_t n = 0; n < count; n += real_lanes, values += real_lanes * stride) {
    const std::size_t here = count - n < real_lanes ? count - n : real_lanes;
    for (std::size_t l = 0; l < here; ++l) {
      if (n + l + ahead < count) fetch_ahead(values + (l + ahead) * stride);
    }
    lanes_of_run(values, here, stride, lanes);
    place_lanes(lanes, here);
  }
}

void finish_write() {
  end_record(*writer.unit);
  end_statement();
}

}  // namespace textio
