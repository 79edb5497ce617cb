// Looking at sixteen bytes in one step: which of them equal given bytes, with SSE2 (the
// x86-64 baseline) where the build targets it and one byte at a time elsewhere.
#pragma once

#include <cstddef>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

namespace tabulon {

inline constexpr std::size_t kStep = 16;

// Bit i is set when byte i of the sixteen at `at` is one of `bytes`; all sixteen must
// be readable.
template <char... bytes>
inline unsigned Matches16(const char* at) {
#if defined(__SSE2__)
  const __m128i block = _mm_loadu_si128(reinterpret_cast<const __m128i*>(at));
  const __m128i equal = (_mm_cmpeq_epi8(block, _mm_set1_epi8(bytes)) | ...);
  return static_cast<unsigned>(_mm_movemask_epi8(equal));
#else
  unsigned mask = 0;
  for (std::size_t i = 0; i < kStep; ++i)
    if (((at[i] == bytes) || ...)) mask |= 1u << i;
  return mask;
#endif
}

}  // namespace tabulon
