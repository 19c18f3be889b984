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
