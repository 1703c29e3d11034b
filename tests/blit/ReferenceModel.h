// A plain scalar model of the blitter's pixel rules, written independently of the engine's
// kernels: channels are split and recombined one at a time, divisions are exact rational ones
// with explicit floor or truncation, and run-length rows are decoded into runs by a decoder of
// its own. The randomized comparison (ReferenceModelTest.cpp) runs every registered kernel of
// every blit type against it; the fixtures here build the frames both sides draw.
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "blit/BlitType.h"
#include "blit/Clip.h"
#include "frame/Frame.h"

namespace refmodel {

std::unique_ptr<CFrame> MakeFrame(int32_t width, int32_t height, int32_t bitsPerPixel);
uint32_t GetRaw(CFrame& frame, int32_t x, int32_t y);  // buffer coordinates, raw stored value
void SetRaw(CFrame& frame, int32_t x, int32_t y, uint32_t value);
// Blits one source value onto one destination value (1 x 1 frames) and answers the result.
uint32_t BlitOne(int32_t sourceBits, uint32_t source, int32_t destBits, uint32_t dest, CBlitType* type);

// One run-length plane under construction: rows of control bytes with their values.
class RunPlaneBuilder {
 public:
  explicit RunPlaneBuilder(int32_t unit) : m_Unit(unit) {}
  void BeginRow() { m_Rows.push_back(static_cast<uint32_t>(m_Bytes.size())); }
  void Skip(int32_t n);
  void Literal(const std::vector<uint32_t>& values);
  void Fill(int32_t n, uint32_t value);
  std::vector<uint8_t>& Bytes() { return m_Bytes; }
  std::vector<uint32_t>& Rows() { return m_Rows; }
  bool Empty() const { return m_Rows.empty(); }

 private:
  int32_t m_Unit;
  std::vector<uint8_t> m_Bytes;
  std::vector<uint32_t> m_Rows;
};

// Alpha bytes of a translucent plane, one row-table entry per row.
struct AlphaPlaneBuilder {
  std::vector<uint8_t> bytes;
  std::vector<uint32_t> rows;
  void BeginRow() { rows.push_back(static_cast<uint32_t>(bytes.size())); }
  void Add(uint8_t a) { bytes.push_back(a); }
};

// planes[i] may be null (absent); plane 3 of a translucent frame comes from alpha.
std::unique_ptr<CFrame> MakeRunFrame(int32_t width, int32_t height, uint32_t format,
                                     RunPlaneBuilder* planes[5], AlphaPlaneBuilder* alpha = nullptr);

// Pixel rules.
uint32_t Blend565(uint32_t d, uint32_t s, uint32_t a);
uint32_t Blend565Group(uint32_t d, uint32_t s, uint32_t a);  // the four-pixel form
uint32_t Blend24(uint32_t d, uint32_t s, uint32_t a);
uint32_t ArgbOver24(uint32_t d, uint32_t s, uint32_t a);
uint32_t ArgbOver565(uint32_t d, uint32_t s, uint32_t scale);
uint32_t Expand565(uint32_t p);                        // to 0x00RRGGBB
uint32_t AlphaRow(uint32_t level, uint32_t a);         // floor(a * level / 255)
uint32_t Pack565(uint32_t r, uint32_t g, uint32_t b);  // to nearest
uint32_t Pack555(uint32_t r, uint32_t g, uint32_t b);

// The state a blit reads beyond its frames.
struct BlitState {
  float alpha = 1.0f;
  int32_t level = 255;  // the blit type's alpha level
  int32_t step = 0;
  const uint8_t* palette = nullptr;  // the blit type's palette data (768 bytes) or null
  const uint8_t* table = nullptr;    // the blit type's palette data as a 65,536-byte table or null
  uint32_t tint = 0xFFFFFFFF;
  int32_t brightness = 0;                // the levelled brightness types' level
  const uint8_t* gamePalette = nullptr;  // 768 bytes behind the 16-bit palette tables
  const uint8_t* lookupA = nullptr;      // the 8-bit blend tables, 65,536 bytes, or null
  const uint8_t* lookupB = nullptr;
  const uint8_t* indexMap565 = nullptr;  // 65,536 bytes or null
  const uint8_t* indexMap555 = nullptr;  // 32,768 bytes or null
  uintptr_t destBase = 0;                // the real destination's pixel address (some kernels align on it)
};

// Which blit types the model knows, by the object the engine registers.
enum class Kind {
  TransparentMask,
  Tinted32,
  TintedAdd32,
  Normal,
  Amplify,
  BlackBias,
  Wrap,
  WrapVertical,
  WrapHorizontal,
  Brighten,
  Darken,
  Convert555,
  Brighten555,
  Darken555
};

// Draws sourceRect of source into destRect of expected (a copy of the destination before the
// blit), the rectangles already clipped, in buffer coordinates. mmx: the twin the blit type was
// built with. Answers false when the model has no rule for the pair.
bool ModelBlit(Kind kind, bool mmx, const BlitState& state, CFrame& source, const CRect& sourceRect,
               CFrame& expected, const CRect& destRect);

}  // namespace refmodel
