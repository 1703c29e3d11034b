// The scan that finds line ends in 8-bit text, shared by the line readers of the memory and
// host-file streams.
#pragma once

#include <cstdint>
#include <cstring>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

// The first CR or LF at or after from, or size; sixteen bytes at a time where SSE2 is there
// (x86-64 always), eight otherwise. stopAtNul: a NUL ends the search too.
inline uint32_t FindLineEnd(const uint8_t* bytes, uint32_t from, uint32_t size, bool stopAtNul) {
  uint32_t at = from;
#if defined(__SSE2__)
  const __m128i cr = _mm_set1_epi8('\r');
  const __m128i lf = _mm_set1_epi8('\n');
  const __m128i nul = stopAtNul ? _mm_setzero_si128() : _mm_set1_epi8('\n');
  for (; size - at >= 16; at += 16) {
    const __m128i chunk = _mm_loadu_si128(reinterpret_cast<const __m128i*>(bytes + at));
    const __m128i hits = _mm_or_si128(_mm_or_si128(_mm_cmpeq_epi8(chunk, cr), _mm_cmpeq_epi8(chunk, lf)),
                                      _mm_cmpeq_epi8(chunk, nul));
    if (const int mask = _mm_movemask_epi8(hits)) {
      return at + static_cast<uint32_t>(__builtin_ctz(static_cast<unsigned>(mask)));
    }
  }
#else
  constexpr uint64_t kOnes = 0x0101010101010101ull;
  constexpr uint64_t kHighs = 0x8080808080808080ull;
  const uint64_t nulMask = stopAtNul ? ~0ull : 0;
  for (; size - at >= 8; at += 8) {
    uint64_t word;
    std::memcpy(&word, bytes + at, 8);
    const uint64_t cr = word ^ (kOnes * '\r');
    const uint64_t lf = word ^ (kOnes * '\n');
    const uint64_t nul = ((word - kOnes) & ~word) & nulMask;
    if ((((cr - kOnes) & ~cr) | ((lf - kOnes) & ~lf) | nul) & kHighs) {
      break;
    }
  }
#endif
  while (at < size && bytes[at] != '\r' && bytes[at] != '\n' && (!stopAtNul || bytes[at] != 0)) {
    ++at;
  }
  return at;
}
