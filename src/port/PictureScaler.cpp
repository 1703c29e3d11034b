/*
 * Works out where a picture fits in an output and redraws chosen parts of it at that size.
 * SetSizes comes first: it builds tables of source positions and weights for each axis.
 * OutputRectFor reads them to find the output pixels a changed source rectangle touches, and Scale
 * reads them to fill those pixels. Scale repeats pixels or blends, first across through
 * HorizontalRow, then down through BlendRows. The two kept rows are scratch state that Scale
 * overwrites, so calls on one scaler must not overlap.
 */
#include "port/PictureScaler.h"

#include <algorithm>
#include <cstring>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

namespace port {

PictureRect FitPicture(int pictureWidth, int pictureHeight, int outputWidth, int outputHeight) {
  if (pictureWidth <= 0 || pictureHeight <= 0 || outputWidth <= 0 || outputHeight <= 0) return {0, 0, 0, 0};
  int64_t width = outputWidth, height = outputHeight;
  // The side that runs out first sets the scale; the other is rounded to the nearest pixel.
  if (int64_t(outputWidth) * pictureHeight <= int64_t(outputHeight) * pictureWidth) {
    // Adding half the divisor rounds to nearest; both terms are doubled so that half stays a whole
    // number.
    height = (int64_t(pictureHeight) * outputWidth * 2 + pictureWidth) / (int64_t(pictureWidth) * 2);
  } else {
    // 640 x 480 in 1920 x 1080 comes here: (640 * 1080 * 2 + 480) / 960 gives 1440, so the picture
    // spans 240 to 1680.
    width = (int64_t(pictureWidth) * outputHeight * 2 + pictureHeight) / (int64_t(pictureHeight) * 2);
  }
  // A very thin picture can round to 0 and would vanish: 1000 x 1 in 100 x 100 gives height 0,
  // raised here to 1.
  width = std::clamp<int64_t>(width, 1, outputWidth);
  height = std::clamp<int64_t>(height, 1, outputHeight);
  // With an odd remainder the right bar is one pixel wider than the left.
  const int32_t left = static_cast<int32_t>((outputWidth - width) / 2);
  const int32_t top = static_cast<int32_t>((outputHeight - height) / 2);
  return {left, top, left + static_cast<int32_t>(width), top + static_cast<int32_t>(height)};
}

// Two source pixels stretched to three blended give first 0, 0, 0 and weights 0, 128, 256; reach
// is then 0, 3, 3.
void PictureScaler::BuildAxis(int sourceSize, int size, bool whole, std::vector<int32_t>& first,
                              std::vector<uint16_t>& weight, std::vector<int32_t>& reach) {
  first.assign(static_cast<size_t>(size), 0);
  weight.assign(static_cast<size_t>(size), 0);
  for (int d = 0; d < size; ++d) {
    if (whole || sourceSize < 2) {
      first[d] = static_cast<int32_t>(int64_t(d) * sourceSize / size);
      continue;
    }
    // The output pixel's centre in source pixels, 16.16: (d + 0.5) x source / size - 0.5.
    int64_t position = ((2 * int64_t(d) + 1) * sourceSize - size) * 65536 / (2 * int64_t(size));
    // The first centres can fall before the first source pixel's centre; they show that pixel
    // unblended.
    if (position < 0) position = 0;
    int32_t at = static_cast<int32_t>(position >> 16);
    uint16_t w = static_cast<uint16_t>((position >> 8) & 0xFF);
    // The two pixels read are always inside: the last one is the second of the last pair.
    if (at >= sourceSize - 1) {
      at = sourceSize - 2;
      w = 256;
    }
    first[d] = at;
    weight[d] = w;
  }
  // first never decreases, so one pass over d fills the whole table. Source positions no output
  // pixel starts at or after keep reach at size.
  reach.assign(static_cast<size_t>(sourceSize) + 1, size);
  int d = 0;
  for (int s = 0; s <= sourceSize; ++s) {
    while (d < size && first[d] < s) ++d;
    reach[s] = d;
  }
}

void PictureScaler::SetSizes(int sourceWidth, int sourceHeight, int width, int height) {
  sourceWidth = std::max(sourceWidth, 0);
  sourceHeight = std::max(sourceHeight, 0);
  // An empty source forces an empty output, so the tables stay empty and nothing divides by zero
  // or reads a missing pixel.
  width = sourceWidth > 0 ? std::max(width, 0) : 0;
  height = sourceHeight > 0 ? std::max(height, 0) : 0;
  m_SourceWidth = sourceWidth;
  m_SourceHeight = sourceHeight;
  // Both axes need the same factor: 640 x 480 at 1280 x 960 repeats pixels, but at 1280 x 480 it
  // blends.
  m_bWhole = sourceWidth > 0 && sourceHeight > 0 && width % sourceWidth == 0 && height % sourceHeight == 0 &&
             width / sourceWidth == height / sourceHeight;
  BuildAxis(sourceWidth, width, m_bWhole, m_Columns, m_ColumnWeights, m_ColumnReach);
  BuildAxis(sourceHeight, height, m_bWhole, m_Rows, m_RowWeights, m_RowReach);
  m_ColumnLanes.assign(static_cast<size_t>(width) * 8, 0);
  for (int x = 0; x < width; ++x) {
    for (int lane = 0; lane < 4; ++lane) {
      m_ColumnLanes[size_t(x) * 8 + lane] = static_cast<uint16_t>(256 - m_ColumnWeights[x]);
      m_ColumnLanes[size_t(x) * 8 + 4 + lane] = m_ColumnWeights[x];
    }
  }
  for (std::vector<uint32_t>& line : m_Line) line.assign(static_cast<size_t>(width), 0);
  // The kept rows were made with the old tables, so no row number may match them.
  m_LineRow[0] = m_LineRow[1] = -1;
}

PictureRect PictureScaler::OutputRectFor(const PictureRect& source) const {
  const int32_t left = std::clamp(source.left, 0, m_SourceWidth),
                right = std::clamp(source.right, 0, m_SourceWidth);
  const int32_t top = std::clamp(source.top, 0, m_SourceHeight),
                bottom = std::clamp(source.bottom, 0, m_SourceHeight);
  if (left >= right || top >= bottom) return {0, 0, 0, 0};
  // A blended pixel also reads the pixel after its first one.
  const int32_t before = m_bWhole ? 0 : 1;
  // With 4 source pixels blended to 6, first is 0, 0, 1, 1, 2, 2. A change in pixel 2 gives
  // reach[1] = 2 to reach[3] = 6: the outputs that start at pixel 1 or 2.
  return {m_ColumnReach[std::max(left - before, 0)], m_RowReach[std::max(top - before, 0)],
          m_ColumnReach[right], m_RowReach[bottom]};
}

namespace {

// Blends each byte separately with w from 0 to 256; 0 returns a and 256 returns b exactly. Bytes
// 10 and 21 at w 128 give (1280 + 2688 + 128) >> 8 = 16.
inline uint32_t Mix(uint32_t a, uint32_t b, uint32_t w) {
  uint32_t out = 0;
  for (int shift = 0; shift < 32; shift += 8) {
    const uint32_t x = (a >> shift) & 0xFF, y = (b >> shift) & 0xFF;
    out |= ((x * (256 - w) + y * w + 128) >> 8) << shift;
  }
  return out;
}

// Two rows blended with the second one's weight w out of 256.
void BlendRows(const uint32_t* a, const uint32_t* b, uint32_t w, uint32_t* out, int count) {
  int i = 0;
#if defined(__SSE2__)
  const __m128i zero = _mm_setzero_si128();
  // The weights add up to 256, so a sum is at most 255 * 256 + 128 = 65408 and fits an unsigned
  // 16-bit lane.
  const __m128i wa = _mm_set1_epi16(static_cast<int16_t>(256 - w)),
                wb = _mm_set1_epi16(static_cast<int16_t>(w));
  const __m128i round = _mm_set1_epi16(128);
  for (; i + 4 <= count; i += 4) {
    const __m128i x = _mm_loadu_si128(reinterpret_cast<const __m128i*>(a + i));
    const __m128i y = _mm_loadu_si128(reinterpret_cast<const __m128i*>(b + i));
    __m128i lo = _mm_add_epi16(_mm_mullo_epi16(_mm_unpacklo_epi8(x, zero), wa),
                               _mm_mullo_epi16(_mm_unpacklo_epi8(y, zero), wb));
    __m128i hi = _mm_add_epi16(_mm_mullo_epi16(_mm_unpackhi_epi8(x, zero), wa),
                               _mm_mullo_epi16(_mm_unpackhi_epi8(y, zero), wb));
    lo = _mm_srli_epi16(_mm_add_epi16(lo, round), 8);
    hi = _mm_srli_epi16(_mm_add_epi16(hi, round), 8);
    _mm_storeu_si128(reinterpret_cast<__m128i*>(out + i), _mm_packus_epi16(lo, hi));
  }
#endif
  // Finishes the last one to three pixels, or the whole row without SSE2, with the same rounding.
  for (; i < count; ++i) out[i] = Mix(a[i], b[i], w);
}

}  // namespace

// A kept row is found by its number alone, so the columns and source must stay the same until
// m_LineRow is reset. Only [left, right) of the returned row is filled.
const uint32_t* PictureScaler::HorizontalRow(const uint8_t* source, int sourcePitch, int row, int left,
                                             int right) {
  for (int slot = 0; slot < 2; ++slot) {
    if (m_LineRow[slot] == row) return m_Line[slot].data();
  }
  // Output rows read source rows in order: the older of the two is the one no longer needed.
  const int slot = m_LineRow[0] < m_LineRow[1] ? 0 : 1;
  m_LineRow[slot] = row;
  uint32_t* out = m_Line[slot].data();
  const uint32_t* pixels = reinterpret_cast<const uint32_t*>(source + static_cast<size_t>(row) * sourcePitch);
  int x = left;
  // A single-column source has no second pixel to load, so its one pixel is repeated.
  if (m_SourceWidth < 2) {
    for (; x < right; ++x) out[x] = pixels[0];
    return out;
  }
#if defined(__SSE2__)
  const __m128i zero = _mm_setzero_si128();
  const __m128i round = _mm_set1_epi16(128);
  for (; x < right; ++x) {
    // Loads two neighbouring pixels at once, widened to 16 bits a channel; the column table stops
    // at the second last pixel, so the load stays inside the row.
    const __m128i pair =
        _mm_unpacklo_epi8(_mm_loadl_epi64(reinterpret_cast<const __m128i*>(pixels + m_Columns[x])), zero);
    const __m128i lanes = _mm_loadu_si128(reinterpret_cast<const __m128i*>(&m_ColumnLanes[size_t(x) * 8]));
    const __m128i product = _mm_mullo_epi16(pair, lanes);
    // The shift brings the second pixel's weighted channels down onto the first's; only the low
    // four lanes matter afterwards.
    __m128i sum = _mm_add_epi16(_mm_add_epi16(product, _mm_srli_si128(product, 8)), round);
    sum = _mm_srli_epi16(sum, 8);
    out[x] = static_cast<uint32_t>(_mm_cvtsi128_si32(_mm_packus_epi16(sum, sum)));
  }
#else
  for (; x < right; ++x) {
    const uint32_t* pair = pixels + m_Columns[x];
    out[x] = Mix(pair[0], pair[1], m_ColumnWeights[x]);
  }
#endif
  return out;
}

void PictureScaler::Scale(const uint8_t* source, int sourcePitch, uint8_t* target, int targetPitch,
                          const PictureRect& out) {
  const int32_t left = std::clamp(out.left, 0, Width()), right = std::clamp(out.right, 0, Width());
  const int32_t top = std::clamp(out.top, 0, Height()), bottom = std::clamp(out.bottom, 0, Height());
  if (left >= right || top >= bottom || source == nullptr || target == nullptr) return;
  const size_t bytes = static_cast<size_t>(right - left) * 4;
  if (m_bWhole) {
    // Null until a row is written in this call: the target row above top may hold something older.
    const uint8_t* previous = nullptr;
    for (int32_t y = top; y < bottom; ++y) {
      uint8_t* row = target + static_cast<size_t>(y) * targetPitch;
      // A row that repeats the one above is a copy of it.
      if (previous != nullptr && m_Rows[y] == m_Rows[y - 1]) {
        std::memcpy(row + size_t(left) * 4, previous + size_t(left) * 4, bytes);
      } else {
        const uint8_t* from = source + static_cast<size_t>(m_Rows[y]) * sourcePitch;
        // Equal widths mean a factor of 1, so the row is copied without the column table.
        if (Width() == m_SourceWidth) {
          std::memcpy(row + size_t(left) * 4, from + size_t(left) * 4, bytes);
        } else {
          const uint32_t* pixels = reinterpret_cast<const uint32_t*>(from);
          uint32_t* to = reinterpret_cast<uint32_t*>(row);
          for (int32_t x = left; x < right; ++x) to[x] = pixels[m_Columns[x]];
        }
      }
      previous = row;
    }
    return;
  }
  // The rows kept from an earlier call cover other columns.
  m_LineRow[0] = m_LineRow[1] = -1;
  for (int32_t y = top; y < bottom; ++y) {
    uint32_t* row = reinterpret_cast<uint32_t*>(target + static_cast<size_t>(y) * targetPitch);
    const int32_t first = m_Rows[y];
    const uint32_t w = m_RowWeights[y];
    const uint32_t* a = HorizontalRow(source, sourcePitch, first, left, right);
    // Weight 0 needs no second row, and a source one row high has none to read.
    if (w == 0 || m_SourceHeight < 2) {
      std::memcpy(row + left, a + left, bytes);
      continue;
    }
    // Fetching this row cannot overwrite a: rows are read in rising order, so the other slot holds
    // either first + 1 already or something older than first.
    const uint32_t* b = HorizontalRow(source, sourcePitch, first + 1, left, right);
    BlendRows(a + left, b + left, w, row + left, right - left);
  }
}

}  // namespace port
