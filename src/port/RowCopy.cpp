#include "port/RowCopy.h"

#include <cstring>

#if defined(__x86_64__)
#include <immintrin.h>
#endif

namespace port {

namespace {

#if defined(__x86_64__)
bool HasAvx() {
  static const bool has = __builtin_cpu_supports("avx");
  return has;
}

// Rows of 32 to 256 bytes, 32 at a time onto 32-byte boundaries of the destination, so no store
// splits a cache line; the bytes before the first boundary and after the last go as one
// unaligned move each, which overlaps the aligned ones. For rows this short the library's
// call and its size dispatch cost as much as the copy.
__attribute__((target("avx"))) void CopyShortRowsAvx(uint8_t* to, size_t toPitch, const uint8_t* from,
                                                     size_t fromPitch, size_t bytes, int32_t rows) {
  for (int32_t y = 0; y < rows; ++y, from += fromPitch, to += toPitch) {
    const size_t lead = (uintptr_t{0} - reinterpret_cast<uintptr_t>(to)) & 31;
    const __m256i head = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(from));
    const __m256i tail = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(from + bytes - 32));
    size_t at = lead;
    for (; at + 32 <= bytes; at += 32)
      _mm256_store_si256(reinterpret_cast<__m256i*>(to + at),
                         _mm256_loadu_si256(reinterpret_cast<const __m256i*>(from + at)));
    if (lead != 0) _mm256_storeu_si256(reinterpret_cast<__m256i*>(to), head);
    if (at != bytes) _mm256_storeu_si256(reinterpret_cast<__m256i*>(to + bytes - 32), tail);
  }
}
#endif

}  // namespace

void CopyRows(uint8_t* to, size_t toPitch, const uint8_t* from, size_t fromPitch, size_t bytes,
              int32_t rows) {
#if defined(__x86_64__)
  if (bytes >= 32 && bytes <= 256 && HasAvx())
    return CopyShortRowsAvx(to, toPitch, from, fromPitch, bytes, rows);
#endif
  for (int32_t y = 0; y < rows; ++y, from += fromPitch, to += toPitch) std::memcpy(to, from, bytes);
}

}  // namespace port
