/*
 * Takes a line in float coordinates, turns its ends into 16.16 values relative to the frame's
 * offset, clips them to the pixel area and hands them to a walker picked by colour depth. One
 * walker template serves the three depths; a small policy struct tells it the pixel size and how
 * to load, mix and store one pixel. Clipping has to come first, because the walker's fast path
 * drops its bounds tests and trusts the major coordinate to lie within the frame. The 8-bit path
 * mixes through two global palettes, while the others mix the channel values directly.
 */
#include "frame/AntialiasedLine.h"

#include <climits>
#include <cstdlib>
#include <cstring>
#include <utility>

#include "blit/BlendArithmetic.h"
#include "blit/BlitTables.h"
#include "blit/FrameInterface.h"
#include "blit/Palette.h"

// Works on magnitudes and puts the sign back last: 7 * 1 / 2 becomes (7 + 1) / 2 = 4, and -7 gives
// -4. The product is held in 64 bits, but the quotient is cut to 32, so callers must pass values
// whose result fits.
int32_t MulDiv(int32_t a, int32_t b, int32_t c) {
  if (c == 0) return -1;
  const int64_t product = int64_t(a) * int64_t(b);
  const bool negative = (product < 0) != (c < 0);
  const int64_t magnitude = (std::llabs(product) + std::llabs(int64_t(c)) / 2) / std::llabs(int64_t(c));
  return int32_t(negative ? -magnitude : magnitude);
}

uint8_t BlendPaletteIndices(uint8_t destIndex, uint8_t lineIndex, uint32_t weight) {
  const CPalette& colours = GetGamePalette();
  const CPalette& inverse = GetDefaultPalette();
  // Mixing needs real colours and a full inverse table of 32 * 32 * 32 entries. Without them the
  // index with the larger weight wins outright, so the line is still drawn, only with hard edges.
  if (colours.GetKind() != CPalette::kColors || colours.GetData() == nullptr ||
      inverse.GetDataSize() < 32768 || inverse.GetData() == nullptr) {
    return weight >= 128 ? lineIndex : destIndex;
  }
  uint8_t dr, dg, db, sr, sg, sb;
  colours.GetEntry(destIndex, dr, dg, db);
  colours.GetEntry(lineIndex, sr, sg, sb);
  const int32_t w = int32_t(weight);
  // The weight is signed here because s - d can be negative. Dividing by 256 means the line colour
  // is approached but not reached: d = 0, s = 255 and weight 255 give 254.
  auto mix = [w](int32_t d, int32_t s) { return uint32_t(d + (s - d) * w / 256); };
  return inverse.GetData()[PackColor555(mix(dr, sr), mix(dg, sg), mix(db, sb)) & 0x7FFF];
}

namespace {

// 16.16 of a frame coordinate, truncated toward zero; far-off points stay far off without
// overflowing, and the clipping moves them in.
int32_t ToFixed(float value, float origin) {
  const float scaled = (value - origin) * 65536.0f;
  // Both tests are negated so that a NaN fails the first one and ends up as INT32_MIN instead of
  // reaching the cast. 2147483520 is the largest float below 2^31, so what passes both tests fits
  // an int32_t.
  if (!(scaled > -2147483520.0f)) return INT32_MIN;
  if (!(scaled < 2147483520.0f)) return INT32_MAX;
  return int32_t(scaled);
}

struct Blend8 {
  static constexpr int32_t kBytes = 1;
  static void Apply(uint8_t* pixel, uint32_t colour, uint32_t weight) {
    pixel[0] = BlendPaletteIndices(pixel[0], uint8_t(colour), weight);
  }
};

struct Blend16 {
  static constexpr int32_t kBytes = 2;
  static void Apply(uint8_t* pixel, uint32_t colour, uint32_t weight) {
    uint16_t value;
    // Copying bytes avoids any demand on the pixel's alignment.
    std::memcpy(&value, pixel, 2);
    value = uint16_t(Blend565(value, colour, weight));
    std::memcpy(pixel, &value, 2);
  }
};

struct Blend24Bytes {
  static constexpr int32_t kBytes = 3;
  static void Apply(uint8_t* pixel, uint32_t colour, uint32_t weight) {
    const uint32_t value = uint32_t(pixel[0]) | uint32_t(pixel[1]) << 8 | uint32_t(pixel[2]) << 16;
    const uint32_t mixed = Blend24(value, colour, weight);
    pixel[0] = uint8_t(mixed);
    pixel[1] = uint8_t(mixed >> 8);
    pixel[2] = uint8_t(mixed >> 16);
  }
};

template <typename Pixel>
void WalkWuLine(CFrameInterface* frame, int32_t x1, int32_t y1, int32_t x2, int32_t y2, uint32_t colour) {
  uint8_t* pixels = frame->GetPixels();
  const uint32_t* rows = frame->GetRowTable();
  const int32_t width = frame->GetWidth(), height = frame->GetHeight();
  if (pixels == nullptr || rows == nullptr || width <= 0 || height <= 0) return;
  const int32_t pitch = frame->GetPitch();

  int32_t dx = x2 - x1, dy = y2 - y1;
  // The axis with the larger extent becomes the major one, so the slope stays within one pixel per
  // step and the line has no gaps. A 45 degree line counts as flat.
  const bool steep = std::abs(dx) < std::abs(dy);
  int32_t major1 = steep ? y1 : x1, minor1 = steep ? x1 : y1;
  int32_t major2 = steep ? y2 : x2, minor2 = steep ? x2 : y2;
  int32_t dMajor = steep ? dy : dx, dMinor = steep ? dx : dy;
  // The loop below only counts upward, so a line running backwards has its ends exchanged and both
  // differences negated.
  if (dMajor < 0) {
    std::swap(major1, major2);
    std::swap(minor1, minor2);
    dMajor = -dMajor;
    dMinor = -dMinor;
  }
  // A zero major extent implies a zero minor one, since the major is the larger; such a line is a
  // single point and needs no slope.
  int32_t step = dMajor == 0 ? 0 : MulDiv(dMinor, 65536, dMajor);
  // Rounding the slope up could carry the walk past the end point. With dMajor 3.0 and dMinor 2.0
  // the slope rounds to 43691, three steps make 131073 against 131072, and so it is pulled back to
  // 43690.
  if (std::llabs(int64_t(dMajor >> 16) * step) > std::llabs(int64_t(dMinor))) step += step < 0 ? 1 : -1;

  const int32_t minorSize = steep ? width : height;
  const int32_t first = minor1 >> 16, last = minor2 >> 16;
  // The margin covers the second pixel and a walk that takes one step more than dMajor >> 16: from
  // 0.9 to 2.1 the loop visits 0, 1 and 2. Lines nearer the border take the tested path.
  const bool inside = first >= 1 && last >= 1 && first <= minorSize - 3 && last <= minorSize - 3;

  int32_t minor = minor1;
  for (int32_t j = major1 >> 16; j <= (major2 >> 16); ++j, minor += step) {
    const int32_t i = minor >> 16;
    // A minor coordinate of 0x34000 is row 3 and a quarter: the fraction is 64, so row 3 gets
    // weight 191 and row 4 gets 64.
    const uint32_t fraction = uint32_t(minor >> 8) & 255;
    const int32_t column = steep ? i : j, row = steep ? j : i;
    // The second pixel lies one column right (steep) or one row down (flat).
    const int32_t column2 = steep ? column + 1 : column, row2 = steep ? row : row + 1;
    if (inside) {
      // Row table entries and the pitch count pixels, so both are scaled by the pixel size.
      uint8_t* pixel = pixels + (size_t(rows[row]) + size_t(column)) * Pixel::kBytes;
      Pixel::Apply(pixel, colour, 255 - fraction);
      Pixel::Apply(steep ? pixel + Pixel::kBytes : pixel + size_t(pitch) * Pixel::kBytes, colour, fraction);
      continue;
    }
    // The two pixels are tested separately, so a line along the border keeps the half that is
    // inside the frame.
    if (column >= 0 && column < width && row >= 0 && row < height) {
      Pixel::Apply(pixels + (size_t(rows[row]) + size_t(column)) * Pixel::kBytes, colour, 255 - fraction);
    }
    if (column2 >= 0 && column2 < width && row2 >= 0 && row2 < height) {
      Pixel::Apply(pixels + (size_t(rows[row2]) + size_t(column2)) * Pixel::kBytes, colour, fraction);
    }
  }
}

}  // namespace

void DrawWuLine8(CFrameInterface* frame, int32_t x1, int32_t y1, int32_t x2, int32_t y2, uint32_t index) {
  WalkWuLine<Blend8>(frame, x1, y1, x2, y2, index);
}

void DrawWuLine16(CFrameInterface* frame, int32_t x1, int32_t y1, int32_t x2, int32_t y2, uint32_t rgb565) {
  WalkWuLine<Blend16>(frame, x1, y1, x2, y2, rgb565);
}

void DrawWuLine24(CFrameInterface* frame, int32_t x1, int32_t y1, int32_t x2, int32_t y2, uint32_t rgb) {
  WalkWuLine<Blend24Bytes>(frame, x1, y1, x2, y2, rgb);
}

void DrawAntialiasedLine(CFrameInterface* frame, float x1, float y1, float x2, float y2,
                         const CColor& colour) {
  if (frame == nullptr || frame->GetPixels() == nullptr || (frame->GetFormat() & kFormatCompressedMask) != 0)
    return;
  const float originX = float(frame->GetOffsetX()), originY = float(frame->GetOffsetY());
  int32_t fx1 = ToFixed(x1, originX), fy1 = ToFixed(y1, originY);
  int32_t fx2 = ToFixed(x2, originX), fy2 = ToFixed(y2, originY);
  // The clip area is in 16.16 units like the end points.
  const CRect area{0, 0, frame->GetWidth() * 65536, frame->GetHeight() * 65536};
  if (!ClipLineToRect(area, fx1, fy1, fx2, fy2)) return;
  switch (frame->GetFormat() & kFormatDepthMask) {
    case kFormat8: {
      // Works on a copy, so whatever the index lookup stores does not reach the caller's colour.
      CColor lookup = colour;
      const uint32_t index = (lookup.GetFlags() & CColor::kPaletteIndexValid) ? lookup.GetCachedPaletteIndex()
                                                                              : lookup.GetPaletteIndex();
      // On 8-bit frames the ends drop their fractions, so a start at 5.75 is walked from 5.0 and
      // the slope runs between whole pixels.
      DrawWuLine8(frame, fx1 & ~0xFFFF, fy1 & ~0xFFFF, fx2 & ~0xFFFF, fy2 & ~0xFFFF, index);
      break;
    }
    case kFormat16:
      DrawWuLine16(frame, fx1, fy1, fx2, fy2, colour.Get565());
      break;
    case kFormat24:
      DrawWuLine24(frame, fx1, fy1, fx2, fy2, colour.GetARGB() & 0xFFFFFF);
      break;
    default:
      break;
  }
}
