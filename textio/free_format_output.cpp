#include "textio/free_format_output.h"

#include <algorithm>
#include <bit>
#include <cstddef>
#include <cstring>
#include <utility>

#include "textio/console_hooks.h"
#include "textio/power_of_ten.h"
#include "textio/run_time_errors.h"
#include "textio/vector_clones.h"

#if defined(BIPLOT_VECTOR_UNITS)
#include <immintrin.h>
#endif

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
// Runs of reals in lanes: format_real32's steps, written for a vector of
// values side by side with selections in place of its branches, so that they
// run in vector lanes. Every lane goes through the same IEEE operations as
// format_real32 (the division by 10 done as a double division here, on the
// integer significand there: the same quotient, as the exhaustive check
// shows) and the same exact integer steps, so it gives the same characters.
//
// The steps are written once, for vectors of a vector unit's register width
// (steps on 64-bit lanes take half the values at a time), and compiled for
// each unit; the few that plain vector operations cannot say well (a table
// looked up lane by lane, products whose high half is wanted, whether any
// lane is set) are the unit's own, as plain operations in the baseline's.
// The masks of a selection are made from signs (all ones where a difference
// is negative) rather than comparisons, which some compilers take apart lane
// by lane. The steps are written in GCC's vector extensions, and the lanes'
// words laid out for a little-endian machine: elsewhere the items are
// formatted one by one.
#if defined(__GNUC__) && !defined(__clang__)
#define BIPLOT_REAL_LANES 1
#endif

// Every vector helper below is inlined into its vector unit's one function:
// no call passes a vector from the code of one unit to another's, so the
// warning that such a call would change the calling convention does not
// apply (to the end of the file, where the compiler gives it).
#if defined(BIPLOT_REAL_LANES)
#pragma GCC diagnostic ignored "-Wpsabi"

namespace {

template <std::size_t Bytes>
struct Vectors;

// Eight 32-bit lanes in 32 bytes: the baseline (in halves of its 16-byte
// registers) and AVX2.
template <>
struct Vectors<32> {
  static constexpr std::size_t lanes = 8;
  using U32 = std::uint32_t __attribute__((vector_size(32)));
  using I32 = std::int32_t __attribute__((vector_size(32)));
  using U16 = std::uint16_t __attribute__((vector_size(32)));
  using U32h = std::uint32_t __attribute__((vector_size(16)));
  using F32h = float __attribute__((vector_size(16)));
  using U64 = std::uint64_t __attribute__((vector_size(32)));
  using I64 = std::int64_t __attribute__((vector_size(32)));
  using F64 = double __attribute__((vector_size(32)));
};

// Sixteen in 64 bytes: AVX-512.
template <>
struct Vectors<64> {
  static constexpr std::size_t lanes = 16;
  using U32 = std::uint32_t __attribute__((vector_size(64)));
  using I32 = std::int32_t __attribute__((vector_size(64)));
  using U16 = std::uint16_t __attribute__((vector_size(64)));
  using U32h = std::uint32_t __attribute__((vector_size(32)));
  using F32h = float __attribute__((vector_size(32)));
  using U64 = std::uint64_t __attribute__((vector_size(64)));
  using I64 = std::int64_t __attribute__((vector_size(64)));
  using F64 = double __attribute__((vector_size(64)));
};

// D = floor(x * 10^7) for x in [1, 10), from x * 2^52 split at bit 26 so
// that each product fits in 64 bits; `times` multiplies the low 32 bits of
// each lane.
template <class Steps, class U64, class Constants>
BIPLOT_CLONE_INLINE U64 cut_by_parts(const U64& x, const Constants& k) {
  const U64 shift = (x >> 52) - k.q_bias;  // 0 to 3
  const U64 m = ((x & k.q_fraction) | k.q_implicit_one) << shift;
  const U64 high = Steps::times(m >> 26, k.q_ten_million);
  const U64 low = Steps::times(m & k.q_low_26, k.q_ten_million);
  return (high + (low >> 26)) >> 26;
}

// The steps each unit says its own way. The baseline's are plain vector
// operations.
struct BaselineSteps {
  using V = Vectors<32>;
  // table[index[l]] in each lane.
  BIPLOT_CLONE_INLINE static V::F64 look_up(const double* table, const V::U64& index) {
    V::F64 found;
    for (std::size_t l = 0; l < V::lanes / 2; ++l) found[l] = table[index[l]];
    return found;
  }
  // The low 32 bits of each lane times those of `factor`, in 64 bits.
  BIPLOT_CLONE_INLINE static V::U64 times(const V::U64& value, const V::U64& factor) {
    return (value & 0xFFFFFFFFu) * (factor & 0xFFFFFFFFu);
  }
  // The high 16 bits of each 16-bit lane times `factor`'s.
  BIPLOT_CLONE_INLINE static V::U16 high_times(const V::U16& value, const V::U16& factor) {
    V::U16 high;
    for (std::size_t l = 0; l < 2 * V::lanes; ++l) {
      high[l] = static_cast<std::uint16_t>((std::uint32_t{value[l]} * factor[l]) >> 16);
    }
    return high;
  }
  // table[index[l]] in each lane, from a vector's lanes.
  BIPLOT_CLONE_INLINE static V::U32 pick(const V::U32& table, const V::U32& index) {
    V::U32 picked;
    for (std::size_t l = 0; l < V::lanes; ++l) picked[l] = table[index[l] % V::lanes];
    return picked;
  }
  BIPLOT_CLONE_INLINE static bool any(const V::I64& mask) {
    bool any = false;
    for (std::size_t l = 0; l < V::lanes / 2; ++l) any = any || mask[l] != 0;
    return any;
  }
  template <class Constants>
  BIPLOT_CLONE_INLINE static V::U64 cut_digits(const V::U64& x, const Constants& k) {
    return cut_by_parts<BaselineSteps>(x, k);
  }
};

#if defined(BIPLOT_VECTOR_UNITS)
struct Avx2Steps {
  using V = Vectors<32>;
  BIPLOT_TARGET_AVX2 static inline V::F64 look_up(const double* table, const V::U64& index) {
    return reinterpret_cast<V::F64>(_mm256_i64gather_pd(table, reinterpret_cast<__m256i>(index), 8));
  }
  BIPLOT_TARGET_AVX2 static inline V::U64 times(const V::U64& value, const V::U64& factor) {
    return reinterpret_cast<V::U64>(
        _mm256_mul_epu32(reinterpret_cast<__m256i>(value), reinterpret_cast<__m256i>(factor)));
  }
  BIPLOT_TARGET_AVX2 static inline V::U16 high_times(const V::U16& value, const V::U16& factor) {
    return reinterpret_cast<V::U16>(
        _mm256_mulhi_epu16(reinterpret_cast<__m256i>(value), reinterpret_cast<__m256i>(factor)));
  }
  BIPLOT_TARGET_AVX2 static inline V::U32 pick(const V::U32& table, const V::U32& index) {
    return reinterpret_cast<V::U32>(
        _mm256_permutevar8x32_epi32(reinterpret_cast<__m256i>(table), reinterpret_cast<__m256i>(index)));
  }
  BIPLOT_TARGET_AVX2 static inline bool any(const V::I64& mask) {
    const auto bits = reinterpret_cast<__m256i>(mask);
    return _mm256_testz_si256(bits, bits) == 0;
  }
  template <class Constants>
  BIPLOT_TARGET_AVX2 static inline V::U64 cut_digits(const V::U64& x, const Constants& k) {
    return cut_by_parts<Avx2Steps>(x, k);
  }
};

struct Avx512Steps {
  using V = Vectors<64>;
  BIPLOT_TARGET_AVX512 static inline V::F64 look_up(const double* table, const V::U64& index) {
    return reinterpret_cast<V::F64>(_mm512_mask_i64gather_pd(
        _mm512_setzero_pd(), 0xFF, reinterpret_cast<__m512i>(index), table, 8));
  }
  BIPLOT_TARGET_AVX512 static inline V::U64 times(const V::U64& value, const V::U64& factor) {
    return reinterpret_cast<V::U64>(_mm512_maskz_mul_epu32(
        0xFF, reinterpret_cast<__m512i>(value), reinterpret_cast<__m512i>(factor)));
  }
  BIPLOT_TARGET_AVX512 static inline V::U16 high_times(const V::U16& value, const V::U16& factor) {
    return reinterpret_cast<V::U16>(
        _mm512_mulhi_epu16(reinterpret_cast<__m512i>(value), reinterpret_cast<__m512i>(factor)));
  }
  BIPLOT_TARGET_AVX512 static inline V::U32 pick(const V::U32& table, const V::U32& index) {
    return reinterpret_cast<V::U32>(_mm512_maskz_permutexvar_epi32(
        0xFFFF, reinterpret_cast<__m512i>(index), reinterpret_cast<__m512i>(table)));
  }
  BIPLOT_TARGET_AVX512 static inline bool any(const V::I64& mask) {
    const auto bits = reinterpret_cast<__m512i>(mask);
    return _mm512_test_epi64_mask(bits, bits) != 0;
  }
  // With the 52-bit multiply-add: x = (2^52 + f) 2^s / 2^52, so D = c +
  // floor(f c / 2^52) for c = 10^7 2^s, the high half of one product.
  template <class Constants>
  BIPLOT_TARGET_AVX512 static inline V::U64 cut_digits(const V::U64& x, const Constants& k) {
    const V::U64 c = k.q_ten_million << ((x >> 52) - k.q_bias);
    return reinterpret_cast<V::U64>(_mm512_madd52hi_epu64(
        reinterpret_cast<__m512i>(c), reinterpret_cast<__m512i>(x & k.q_fraction),
        reinterpret_cast<__m512i>(c)));
  }
};
#endif

// The lanes first to first + size - 1 of `whole`, as a vector of `size`.
template <class Part, std::size_t first, class Whole, std::size_t... I>
BIPLOT_CLONE_INLINE Part lanes_from(const Whole& whole, std::index_sequence<I...>) {
  return __builtin_shufflevector(whole, whole, (first + I)...);
}
// The low 32 bits of the 64-bit lanes of `low`, then of `high`.
template <class Narrow, class Wide, std::size_t... I>
BIPLOT_CLONE_INLINE Narrow narrowed(const Wide& low, const Wide& high, std::index_sequence<I...>) {
  return __builtin_shufflevector(__builtin_bit_cast(Narrow, low), __builtin_bit_cast(Narrow, high),
                                 (2 * I)...);
}

// All ones in the lanes where `value` is negative, as a 32-bit mask.
template <class I32, class Vec>
BIPLOT_CLONE_INLINE I32 negative_lanes(const Vec& value) {
  return __builtin_bit_cast(I32, value) >> 31;
}

// A vector with `value` in every lane, whose value the compiler takes as it
// comes: the constants of the steps are read from memory where they are
// used, rather than built anew in a register for each use, and products by
// them stay multiplications.
template <class Vec, class T, std::size_t... I>
BIPLOT_CLONE_INLINE Vec unknown_lanes(T value, std::index_sequence<I...>) {
  Vec lanes = {(static_cast<void>(I), value)...};
#if defined(__GNUC__)
  __asm__("" : "+m"(lanes));
#endif
  return lanes;
}
template <class Vec, class T>
BIPLOT_CLONE_INLINE Vec unknown(T value) {
  return unknown_lanes<Vec>(value, std::make_index_sequence<sizeof(Vec) / sizeof(T)>{});
}

// The constants of the steps: 32-bit lanes, 16-bit lanes (w_), 64-bit lanes
// (q_) and doubles (d_).
template <class V>
struct LaneConstants {
  using U32 = typename V::U32;
  using I32 = typename V::I32;
  using U16 = typename V::U16;
  using U64 = typename V::U64;
  using F64 = typename V::F64;
  U32 magnitude = unknown<U32>(0x7FFFFFFFu);
  U32 all_exponent = unknown<U32>(0x7F800000u);
  U32 fraction = unknown<U32>(0x007FFFFFu);
  U32 one_float = unknown<U32>(0x3F800000u);
  U32 one = unknown<U32>(1u);
  I32 bias = unknown<I32>(1023);
  I32 log10_of_2 = unknown<I32>(19728);
  I32 eight = unknown<I32>(8);
  I32 six = unknown<I32>(6);
  I32 lane_bits = unknown<I32>(static_cast<std::int32_t>(V::lanes - 1));
  I32 just_below_carry = unknown<I32>(static_cast<std::int32_t>(carry_limit - 1));
  U32 halves_at = halves_at_positions();
  U32 five = unknown<U32>(5u);
  U32 forty_five = unknown<U32>(45u);
  U32 four_ninety_five = unknown<U32>(495u);
  U32 ten_million = unknown<U32>(carry_limit / 10);
  U64 q_ten_thousandth = unknown<U64>(std::uint64_t{0xD1B71759u});
  U64 q_high_halves = unknown<U64>(std::uint64_t{0xFFFFFFFF00000000u});
  U32 ten_thousand = unknown<U32>(10000u);
  U16 w_hundredth = unknown<U16>(std::uint16_t{5243});
  U16 w_hundred = unknown<U16>(std::uint16_t{100});
  U16 w_tenth = unknown<U16>(std::uint16_t{103});
  U16 w_ten = unknown<U16>(std::uint16_t{10});
  U32 low_halves = unknown<U32>(0x0000FFFFu);
  U32 high_halves = unknown<U32>(0xFFFF0000u);
  U32 zeros = unknown<U32>(0x30303030u);
  I32 three = unknown<I32>(3);
  U32 point = unknown<U32>(static_cast<std::uint32_t>('.'));
  U32 infinity_word = unknown<U32>(0x464E49u);  // INF
  U32 nan_word = unknown<U32>(0x4E614Eu);       // NaN
  I32 exponent_base = unknown<I32>('E' | '+' << 8 | '0' << 16 | '0' << 24);
  I32 minus_from_plus = unknown<I32>(0x200);
  I32 tenth_of_size = unknown<I32>(205);
  I32 ten = unknown<I32>(10);
  U32 blanks = unknown<U32>(0x2020u);
  U32 minus_from_blank = unknown<U32>(0x0D00u);
  I32 five_lanes = unknown<I32>(5);
  I32 fourteen = unknown<I32>(14);
  U64 q_biased_offset = unknown<U64>(static_cast<std::uint64_t>(1023 + lowest_binary_exponent));
  U64 q_divide_below = unknown<U64>(std::uint64_t{1023 + 3});
  F64 d_ten = unknown<F64>(10.0);
  U64 q_bias = unknown<U64>(std::uint64_t{1023});
  U64 q_fraction = unknown<U64>(fraction_mask);
  U64 q_implicit_one = unknown<U64>(std::uint64_t{1} << 52);
  U64 q_low_26 = unknown<U64>((std::uint64_t{1} << 26) - 1);
  U64 q_ten_million = unknown<U64>(std::uint64_t{10000000u});

  // half_at[p] for p = 1 to 8 in lanes 0 to 7, 0 in the others.
  static U32 halves_at_positions() {
    U32 lanes = {};
    for (std::size_t p = 0; p < 8; ++p) lanes[p] = half_at[p + 1];
#if defined(__GNUC__)
    __asm__("" : "+m"(lanes));
#endif
    return lanes;
  }
};

// Half the lanes brought into [1, 10) as scale does it, in double: D, the
// eight digits cut; the biased exponent of the widened value; and all ones
// where the first value reached 10 and was divided by 10.
template <class Steps>
struct ScaledHalf {
  typename Steps::V::U64 digits;
  typename Steps::V::U64 biased;
  typename Steps::V::I64 above;
};

template <class Steps>
BIPLOT_CLONE_INLINE ScaledHalf<Steps> scale_half(const typename Steps::V::U32h& input,
                                                 const LaneConstants<typename Steps::V>& k) {
  using V = typename Steps::V;
  using U64 = typename V::U64;
  using I64 = typename V::I64;
  using F64 = typename V::F64;
  const F64 widened = __builtin_convertvector(__builtin_bit_cast(typename V::F32h, input), F64);
  const U64 biased = __builtin_bit_cast(U64, widened) >> 52;
  const F64 power = Steps::look_up(scale_steps.power, biased - k.q_biased_offset);
  // q > 0 exactly from a binary exponent of 4 on: those lanes divide by the
  // power. Values below 16, all pair weights among them, never do.
  F64 first = widened * power;
  const I64 divide = __builtin_bit_cast(I64, k.q_divide_below - biased) >> 63;
  if (Steps::any(divide)) first = divide ? widened / power : first;
  const I64 above = first >= k.d_ten;
  const F64 tenth = first / k.d_ten;
  first = above ? tenth : first;
  return {Steps::cut_digits(__builtin_bit_cast(U64, first), k), biased, above};
}

// The items of one vector of values as 32-bit words, lane by lane: the sign
// lead and the first two characters, the next four, the last two with "E"
// and the exponent's sign, and the exponent's digits; and each length.
template <class V>
struct ItemWords {
  typename V::U32 words[4];
  typename V::I32 length;
};

// What the roundings start from: the values' bits, all ones where they are
// infinities or NaNs, D and e.
template <class V>
struct CutDigits {
  typename V::U32 bits;
  typename V::I32 special;
  typename V::U32 digits;
  typename V::I32 e;
};

template <class Steps>
BIPLOT_CLONE_INLINE CutDigits<typename Steps::V> cut_lanes(const typename Steps::V::U32& bits,
                                                          const LaneConstants<typename Steps::V>& k) {
  using V = typename Steps::V;
  using U32 = typename V::U32;
  using I32 = typename V::I32;
  using U32h = typename V::U32h;
  constexpr std::size_t lanes = V::lanes;
  constexpr auto low_half = std::make_index_sequence<lanes / 2>{};
  constexpr auto every_lane = std::make_index_sequence<lanes>{};
  // All ones where the exponent bits are all set, and where the magnitude
  // is zero.
  const U32 magnitude = bits & k.magnitude;
  const I32 special = negative_lanes<I32>((~bits & k.all_exponent) - k.one);
  const I32 zero = negative_lanes<I32>(magnitude - k.one);
  const U32 keep = __builtin_bit_cast(U32, ~(special | zero));

  // The scaling, half the lanes at a time; 1.0 stands in for zero,
  // infinities and NaNs.
  const U32 stand_in = (magnitude & keep) | (k.one_float & ~keep);
  const ScaledHalf<Steps> low = scale_half<Steps>(lanes_from<U32h, 0>(stand_in, low_half), k);
  const ScaledHalf<Steps> high = scale_half<Steps>(lanes_from<U32h, lanes / 2>(stand_in, low_half), k);
  const U32 digits = narrowed<U32>(low.digits, high.digits, every_lane) & keep;
  const I32 biased = narrowed<I32>(low.biased, high.biased, every_lane);
  const I32 above = narrowed<I32>(low.above, high.above, every_lane);
  // q = floor(E log10 2), as scale computes it, and e = q + 1, or q + 2
  // after the division by 10; zero has e = 0.
  const I32 q = ((biased - k.bias) * k.log10_of_2) >> 16;
  const I32 e = (q + __builtin_bit_cast(I32, k.one) - above) & __builtin_bit_cast(I32, keep);
  return {bits, special, digits, e};
}

// The items of a vector of values from their cut digits.
template <class Steps>
BIPLOT_CLONE_INLINE ItemWords<typename Steps::V> format_lanes(const CutDigits<typename Steps::V>& cut,
                                                              const LaneConstants<typename Steps::V>& k) {
  using V = typename Steps::V;
  using U32 = typename V::U32;
  using I32 = typename V::I32;
  using U16 = typename V::U16;
  using U64 = typename V::U64;
  const U32& bits = cut.bits;
  const I32& special = cut.special;
  const U32& digits = cut.digits;
  const I32& e = cut.e;
  const I32 one = __builtin_bit_cast(I32, k.one);


  // The two roundings, as in format_real32. The first's half is looked up
  // among positions 1 to 8 (a vector of them), position 0 adding nothing.
  const I32 below_eight = e & (e >> 31);
  const I32 first_position = (k.eight + below_eight) & ~((k.eight + below_eight) >> 31);
  const U32 first_half =
      Steps::pick(k.halves_at, __builtin_bit_cast(U32, (first_position - one) & k.lane_bits)) &
      ~__builtin_bit_cast(U32, negative_lanes<I32>(first_position - one));
  const I32 first_carry =
      negative_lanes<I32>(k.just_below_carry - __builtin_bit_cast(I32, digits + first_half));
  const I32 r = e - first_carry;
  const I32 fixed = ~negative_lanes<I32>(r | (k.six - r));  // 0 <= r <= 6
  // At 8, 7 or 6: 5, 50 or 500.
  const U32 at_seven = __builtin_bit_cast(U32, fixed & ~first_carry);
  const U32 at_six = __builtin_bit_cast(U32, fixed & first_carry);
  const U32 sum = digits + (k.five + (k.forty_five & at_seven) + (k.four_ninety_five & at_six));
  const U32 carried =
      __builtin_bit_cast(U32, negative_lanes<I32>(k.just_below_carry - __builtin_bit_cast(I32, sum)));
  const U32 rounded = (sum & ~carried) | (k.ten_million & carried);
  const I32 ke = e - __builtin_bit_cast(I32, carried);

  // The digits. rounded / 10^4, exact below 2^32: the product with
  // ceil(2^45 / 10^4), the even lanes and the odd ones each in 64 bits.
  const U64 pairs_of_lanes = __builtin_bit_cast(U64, rounded);
  const U64 even = Steps::times(pairs_of_lanes, k.q_ten_thousandth) >> 45;
  const U64 odd = Steps::times(pairs_of_lanes >> 32, k.q_ten_thousandth) >> 13;
  const U32 upper = __builtin_bit_cast(U32, even | (odd & k.q_high_halves));
  const U32 lower = rounded - upper * k.ten_thousand;
  // Both four-digit halves in 16-bit lanes: hundreds, then tens.
  const U16 fours = __builtin_bit_cast(U16, upper | (lower << 16));
  const U16 hundreds = Steps::high_times(fours, k.w_hundredth) >> 3;
  const U32 hundred_parts = __builtin_bit_cast(U32, hundreds);
  const U32 rest = __builtin_bit_cast(U32, fours - hundreds * k.w_hundred);
  U32 chars[2];
  const U32 two_pairs[2] = {(hundred_parts & k.low_halves) | (rest << 16),
                            (hundred_parts >> 16) | (rest & k.high_halves)};
  for (int h = 0; h < 2; ++h) {
    const U16 pairs = __builtin_bit_cast(U16, two_pairs[h]);
    const U16 tens = (pairs * k.w_tenth) >> 10;
    chars[h] = __builtin_bit_cast(U32, tens | ((pairs - tens * k.w_ten) << 8)) | k.zeros;
  }

  // The point after the integer digits (none below 1, one in exponent
  // form), the eighth digit dropped: it goes into the word of digits 1 to 4
  // or into that of digits 5 to 8, and what follows it moves up a byte.
  const I32 integer_digits = one + ((ke - one) & fixed);
  const U32 in_second = __builtin_bit_cast(U32, negative_lanes<I32>(integer_digits << 29));
  const U32 word = (chars[1] & in_second) | (chars[0] & ~in_second);
  const U32 point_shift = __builtin_bit_cast(U32, (integer_digits & k.three) << 3);
  const U32 below_point = (k.one << point_shift) - k.one;
  const U32 with_point =
      (word & below_point) | (k.point << point_shift) | ((word & ~below_point) << 8);
  const U32 moved_up = (chars[0] >> 24) | (chars[1] << 8);
  const U32 shown_second = (with_point & in_second) | (moved_up & ~in_second);
  const U32 infinite = __builtin_bit_cast(U32, negative_lanes<I32>((bits & k.fraction) - k.one));
  const U32 special_word = (k.infinity_word & infinite) | (k.nan_word & ~infinite);
  const U32 is_special = __builtin_bit_cast(U32, special);
  const U32 shown_first = (special_word & is_special) |
                          (((chars[0] & in_second) | (with_point & ~in_second)) & ~is_special);

  // "E", the exponent's sign, two digits; k - 1 lies in -45..39. The sign
  // is '+', or '-' two above it.
  const I32 x10 = ke - one;
  const I32 negative = x10 >> 31;
  const I32 size = (x10 ^ negative) - negative;
  const I32 size_tens = (size * k.tenth_of_size) >> 11;
  const U32 exponent = __builtin_bit_cast(
      U32, k.exponent_base + (negative & k.minus_from_plus) + (size_tens << 16) +
               ((size - size_tens * k.ten) << 24));

  const U32 sign = __builtin_bit_cast(U32, negative_lanes<I32>(bits));
  const U32 lead = k.blanks | (k.minus_from_blank & sign);  // ' ' then ' ' or '-'
  return {{lead | (shown_first << 16), (shown_first >> 16) | (shown_second << 16),
           (shown_second >> 16) | (exponent << 16), exponent >> 16},
          (k.five_lanes & special) |
              (~special & ((fixed & (k.three + ke + k.six - r)) | (~fixed & k.fourteen)))};
}

// Lane i of a shuffle that interleaves, within each group of four lanes,
// the 32-bit lanes (pairs false) or the pairs of lanes (pairs true) of its
// two vectors of n lanes: the first half of each group (high false) or the
// second.
template <std::size_t n>
constexpr int interleaved(std::size_t i, bool high, bool pairs) {
  const std::size_t group = i / 4 * 4 + (high ? 2 : 0);
  const std::size_t p = i % 4;
  return static_cast<int>(pairs ? group + p % 2 + p / 2 * n : group + p / 2 + p % 2 * n);
}

// Items 0 to count - 1 one after the other at `out`; returns their length.
// The words are turned so that each item's four lie side by side (item
// 4c + j in the c-th group of four lanes of row j), the rows and lengths
// are put in memory, and each item is copied as its 16 bytes, the next one
// overwriting what lies past its end.
template <class V, std::size_t... I>
BIPLOT_CLONE_INLINE std::size_t store_items(const ItemWords<V>& items, std::size_t count,
                                            char* out, std::index_sequence<I...>) {
  using U32 = typename V::U32;
  constexpr std::size_t n = V::lanes;
  const U32* w = items.words;
  const U32 w01_low = __builtin_shufflevector(w[0], w[1], interleaved<n>(I, false, false)...);
  const U32 w01_high = __builtin_shufflevector(w[0], w[1], interleaved<n>(I, true, false)...);
  const U32 w23_low = __builtin_shufflevector(w[2], w[3], interleaved<n>(I, false, false)...);
  const U32 w23_high = __builtin_shufflevector(w[2], w[3], interleaved<n>(I, true, false)...);
  struct alignas(64) Laid {
    U32 rows[4];
    typename V::I32 lengths;
  } laid = {{__builtin_shufflevector(w01_low, w23_low, interleaved<n>(I, false, true)...),
             __builtin_shufflevector(w01_low, w23_low, interleaved<n>(I, true, true)...),
             __builtin_shufflevector(w01_high, w23_high, interleaved<n>(I, false, true)...),
             __builtin_shufflevector(w01_high, w23_high, interleaved<n>(I, true, true)...)},
            items.length};
  // Read back from memory, item by item, rather than taken out of the
  // vectors lane by lane.
  __asm__("" : "+m"(laid));
  const char* rows = reinterpret_cast<const char*>(laid.rows);
  std::int32_t lengths[n];
  std::memcpy(lengths, &laid.lengths, sizeof lengths);
  std::size_t at = 0;
  if (count == n) {
    ((std::memcpy(out + at, rows + (I % 4) * sizeof(U32) + (I / 4) * 16, 16),
      at += static_cast<std::size_t>(lengths[I])),
     ...);
    return at;
  }
  for (std::size_t i = 0; i < count; ++i) {
    std::memcpy(out + at, rows + (i % 4) * sizeof(U32) + (i / 4) * 16, 16);
    at += static_cast<std::size_t>(lengths[i]);
  }
  return at;
}

// A run of values at `stride`, a vector of them at a time. Across a matrix
// a run touches a new cache line at every value: the values some vectors
// ahead are fetched while those at hand are formatted.
template <class Steps>
BIPLOT_CLONE_INLINE std::size_t format_run_in(const float* values, std::size_t count,
                                              std::size_t stride, char* out) {
  using V = typename Steps::V;
  using U32 = typename V::U32;
  constexpr std::size_t lanes = V::lanes;
  constexpr std::size_t ahead = 128;
  constexpr auto every_lane = std::make_index_sequence<lanes>{};
  const LaneConstants<V> k;
  char* at = out;
  std::size_t n = 0;
  for (; n + lanes <= count; n += lanes) {
    const float* first = values + n * stride;
    U32 bits;
    if (stride == 1) {
      std::memcpy(&bits, first, sizeof bits);
    } else {
      if (n + ahead + lanes <= count) {
        for (std::size_t l = 0; l < lanes; ++l) fetch_ahead(first + (ahead + l) * stride);
      }
      for (std::size_t l = 0; l < lanes; ++l) bits[l] = std::bit_cast<std::uint32_t>(first[l * stride]);
    }
    at += store_items(format_lanes<Steps>(cut_lanes<Steps>(bits, k), k), lanes, at, every_lane);
  }
  if (n < count) {
    // The last values, the spare lanes zero.
    U32 bits = {};
    for (std::size_t l = 0; n + l < count; ++l) bits[l] = std::bit_cast<std::uint32_t>(values[(n + l) * stride]);
    at += store_items(format_lanes<Steps>(cut_lanes<Steps>(bits, k), k), count - n, at, every_lane);
  }
  return static_cast<std::size_t>(at - out);
}

std::size_t format_run_baseline(const float* values, std::size_t count, std::size_t stride,
                                char* out) {
  return format_run_in<BaselineSteps>(values, count, stride, out);
}

#if defined(BIPLOT_VECTOR_UNITS)
BIPLOT_TARGET_AVX2
std::size_t format_run_avx2(const float* values, std::size_t count, std::size_t stride, char* out) {
  return format_run_in<Avx2Steps>(values, count, stride, out);
}

BIPLOT_TARGET_AVX512
std::size_t format_run_avx512(const float* values, std::size_t count, std::size_t stride, char* out) {
  return format_run_in<Avx512Steps>(values, count, stride, out);
}
#endif

}  // namespace
#endif  // BIPLOT_REAL_LANES

std::size_t format_real32_run(const float* values, std::size_t count, std::size_t stride,
                              char* out, VectorUnit unit) {
#if defined(BIPLOT_REAL_LANES)
  if constexpr (std::endian::native == std::endian::little) {
#if defined(BIPLOT_VECTOR_UNITS)
    if (unit == VectorUnit::avx512) return format_run_avx512(values, count, stride, out);
    if (unit == VectorUnit::avx2) return format_run_avx2(values, count, stride, out);
#endif
    return format_run_baseline(values, count, stride, out);
  }
#endif
  static_cast<void>(unit);
  std::size_t at = 0;
  for (std::size_t n = 0; n < count; ++n) {
    at += static_cast<std::size_t>(format_real32(values[n * stride], out + at));
  }
  return at;
}

std::size_t format_real32_run(const float* values, std::size_t count, std::size_t stride,
                              char* out) {
  return format_real32_run(values, count, stride, out, widest_vector_unit());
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

// A real item has at most this many characters.
constexpr std::size_t longest_real_item = 14;
// A run placed straight into a unit's block has a multiple of this many
// values, whole vectors on every unit; its items, written item_buffer_size
// bytes at a time, stay within the block's slack past the room counted.
constexpr std::size_t run_values = 16;
static_assert((run_values - 1) * longest_real_item + item_buffer_size <= block_slack);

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
  Unit& unit = *writer.unit;
  RecordBuffer& record = *writer.record;
  // On a file, the values that surely end within the record's limit are
  // formatted straight into the unit's blocks, the record so far going
  // first; the rest, and every value on the console, take put_item's way.
  std::size_t n = 0;
  if (!unit.is_console && count > 0) {
    const std::size_t length = record_length(record);
    const std::size_t room = writer.limit > length ? writer.limit - length : 0;
    const std::size_t direct = std::min(count, room / longest_real_item);
    if (direct > 0) {
      writer.moved += record.length;
      write_record_part(unit);
      const VectorUnit vector_unit = widest_vector_unit();
      while (n < direct) {
        // Whole runs of vectors where the block has room for them; the items
        // of a run may reach past the block's end by less than its slack.
        const BlockRoom block = block_room(unit);
        const std::size_t fits = block.room / longest_real_item / run_values * run_values;
        const std::size_t here = std::min(direct - n, std::max(fits, run_values));
        const std::size_t placed = format_real32_run(values + n * stride, here, stride, block.at, vector_unit);
        advance_block(unit, placed);
        writer.moved += placed;
        n += here;
      }
      writer.after_text = false;
    }
  }
  for (; n < count; ++n) put_item(values[n * stride]);
}

void finish_write() {
  end_record(*writer.unit);
  end_statement();
}

}  // namespace textio
