// Looking at sixteen bytes in one step: which of them equal given bytes, with SSE2 (the
// x86-64 baseline) where the build targets it and one byte at a time elsewhere.
#pragma once

#include <cstddef>
#include <cstring>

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

// Copies the sixteen bytes at `from` to `to`.
inline void Copy16(const char* from, char* to) { std::memcpy(to, from, kStep); }

// Copies the sixteen bytes at `from` to `to`, with every `was` turned into `becomes`;
// all sixteen must be readable at `from` and writable at `to`.
template <char was, char becomes>
inline void Turn16(const char* from, char* to) {
#if defined(__SSE2__)
  const __m128i block = _mm_loadu_si128(reinterpret_cast<const __m128i*>(from));
  const __m128i hit = _mm_cmpeq_epi8(block, _mm_set1_epi8(was));
  const __m128i turned = block ^ (hit & _mm_set1_epi8(static_cast<char>(was ^ becomes)));
  _mm_storeu_si128(reinterpret_cast<__m128i*>(to), turned);
#else
  for (std::size_t i = 0; i < kStep; ++i) to[i] = from[i] == was ? becomes : from[i];
#endif
}

}  // namespace tabulon
