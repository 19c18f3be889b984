#pragma once
// Loops over independent values run in SIMD lanes. Where the compiler can
// make clones of a function for wider vector units and pick one when the
// program starts, the hottest loops get them: every lane still performs the
// same IEEE operations in the same order (no fused multiply-add, which the
// build forbids), so each value's rounding sequence is unchanged.

#if defined(__x86_64__) && defined(__GNUC__) && !defined(__clang__) && \
    !defined(__SANITIZE_ADDRESS__)
#define BIPLOT_VECTOR_CLONES __attribute__((target_clones("avx2", "default")))
#else
#define BIPLOT_VECTOR_CLONES
#endif

// A helper of such a loop, compiled into each clone for that clone's vector
// unit rather than once for the baseline.
#if defined(__GNUC__)
#define BIPLOT_CLONE_INLINE __attribute__((always_inline)) inline
#else
#define BIPLOT_CLONE_INLINE inline
#endif

// A loop may instead have versions of its own for named vector units, one
// function each, chosen by the caller: so that each can be run and checked
// on any machine that has it.
#if defined(__x86_64__) && defined(__GNUC__)
#define BIPLOT_VECTOR_UNITS 1
#define BIPLOT_TARGET_AVX2 __attribute__((target("avx2")))
#define BIPLOT_TARGET_AVX512 \
  __attribute__((target("avx512f,avx512vl,avx512bw,avx512dq,avx512ifma")))
#endif

namespace textio {

// The vector units such versions are written for, narrowest first (AVX-512
// with the 52-bit integer multiply-add).
enum class VectorUnit { baseline, avx2, avx512 };

// Whether this machine can run the version for `unit`; the baseline always.
[[nodiscard]] inline bool vector_unit_available(VectorUnit unit) {
#if defined(BIPLOT_VECTOR_UNITS)
  switch (unit) {
    case VectorUnit::baseline:
      return true;
    case VectorUnit::avx2:
      return __builtin_cpu_supports("avx2");
    case VectorUnit::avx512:
      return __builtin_cpu_supports("avx512f") && __builtin_cpu_supports("avx512vl") &&
             __builtin_cpu_supports("avx512bw") && __builtin_cpu_supports("avx512dq") &&
             __builtin_cpu_supports("avx512ifma");
  }
  return false;
#else
  return unit == VectorUnit::baseline;
#endif
}

// Asks for the cache line at `address` ahead of its use, where the compiler
// has a way to; elsewhere nothing. A loop that reads across a matrix uses
// it to have the lines some values ahead arrive while it works.
inline void fetch_ahead(const void* address) {
#if defined(__GNUC__)
  __builtin_prefetch(address);
#else
  static_cast<void>(address);
#endif
}

// The widest unit this machine can run.
[[nodiscard]] inline VectorUnit widest_vector_unit() {
  if (vector_unit_available(VectorUnit::avx512)) return VectorUnit::avx512;
  if (vector_unit_available(VectorUnit::avx2)) return VectorUnit::avx2;
  return VectorUnit::baseline;
}

}  // namespace textio
