/*
 * Keeps each table in one malloc block and derives most tables by computing a colour per cell and
 * asking FindColor for the nearest entry. Builders and loaders call SetKind first, since it fixes
 * the size and allocates; a failed allocation leaves the kind set and m_Data null, so later steps
 * test the pointer. Inverse tables replace that search with a lookup by packed colour, and the
 * lazy one fills its cells from a source palette that must outlive it. The colour-space functions
 * below hold no state and serve the lightness, tint and hue builders.
 */
#include "blit/Palette.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <cstring>

#include "blit/BlitTables.h"
#include "blit/ColorQuantizer.h"
#include "core/File.h"
#include "core/FileOpen.h"

CPalette::~CPalette() { FreeData(); }

uint32_t CPalette::GetKindSize(int32_t kind) {
  switch (kind) {
    case kColors:
      return 768;
    case kRemap:
      return 256;
    case kQuad:
      return 1024;
    case kPairTable:
    case kInverse565:
      return 65536;
    case kInverse555:
    case kLazyInverse555:
      return 32768;
    default:
      return 0;
  }
}

// A table of the same kind keeps its block and its bytes, so the identity fill happens only on a
// fresh allocation. A builder that returns early can therefore leave older contents in place.
void CPalette::SetKind(int32_t kind) {
  if (kind != m_Kind || kind == kEmpty) FreeData();
  m_Kind = kind;
  uint32_t size = GetKindSize(kind);
  if (m_Data == nullptr && size != 0) {
    m_Data = static_cast<uint8_t*>(std::malloc(size));
    if (m_Data == nullptr) return;
    for (uint32_t n = 0; n < size; ++n) m_Data[n] = uint8_t(n);
  }
}

void CPalette::FreeData() {
  std::free(m_Data);
  m_Data = nullptr;
}

// A source without data leaves this palette untouched. The source-palette pointer is not copied,
// so a copied lazy table goes on searching whatever source this object already had.
void CPalette::CopyFrom(const CPalette& other) {
  if (other.m_Data == nullptr || &other == this) return;
  SetKind(other.m_Kind);
  if (m_Data != nullptr) std::memcpy(m_Data, other.m_Data, GetDataSize());
}

bool CPalette::Differs(const CPalette& other) const {
  if (m_Kind != other.m_Kind) return true;
  uint32_t size = GetDataSize();
  if (size == 0) return false;
  // With a size but a missing table, two nulls count as equal and one null counts as different.
  if (m_Data == nullptr || other.m_Data == nullptr) return m_Data != other.m_Data;
  return std::memcmp(m_Data, other.m_Data, size) != 0;
}

void CPalette::SetEntry(int32_t index, uint8_t red, uint8_t green, uint8_t blue) {
  if (m_Kind != kColors || m_Data == nullptr || index < 0 || index > 255) return;
  m_Data[3 * index] = blue;
  m_Data[3 * index + 1] = green;
  m_Data[3 * index + 2] = red;
}

void CPalette::GetEntry(int32_t index, uint8_t& red, uint8_t& green, uint8_t& blue) const {
  if (m_Kind != kColors || m_Data == nullptr || index < 0 || index > 255) {
    red = green = blue = 0;
    return;
  }
  blue = m_Data[3 * index];
  green = m_Data[3 * index + 1];
  red = m_Data[3 * index + 2];
}

namespace {

struct SquareTable {
  uint32_t values[256];
  constexpr SquareTable() : values() {
    for (uint32_t n = 0; n < 256; ++n) values[n] = n * n;
  }
};
constexpr SquareTable Squares;

// The entry is stored blue, green, red. The weights add up to 100, so the largest result is 255 *
// 255 * 100 = 6502500, well inside 32 bits.
uint32_t Distance(const uint8_t* entry, uint8_t red, uint8_t green, uint8_t blue) {
  auto diff = [](int32_t a, int32_t b) { return uint32_t(a > b ? a - b : b - a); };
  return Squares.values[diff(green, entry[1])] * 59 + Squares.values[diff(red, entry[2])] * 30 +
         Squares.values[diff(blue, entry[0])] * 11;
}

// Adding a half rounds to nearest: 0.5 gives 127.5 + 0.5 = 128. The clamp absorbs channels
// slightly outside 0..1.
uint8_t ToByte(float channel) { return uint8_t(std::clamp(int32_t(channel * 255.0f + 0.5f), 0, 255)); }

}  // namespace

uint8_t CPalette::FindColor(uint8_t red, uint8_t green, uint8_t blue, int32_t first, int32_t last) {
  if (m_Data == nullptr) return 0;
  switch (m_Kind) {
    case kColors: {
      first = std::clamp(first, 0, 256);
      last = std::clamp(last, first, 256);
      // The byte cast matters at the top end: first = 256 gives an empty range and answers 0.
      if (first == last) return uint8_t(first);
      uint32_t best = 0xFFFFFFFFu;
      int32_t answer = first;
      for (int32_t i = first; i < last; ++i) {
        const uint32_t distance = Distance(m_Data + 3 * i, red, green, blue);
        // The strict comparison keeps the lowest index on a tie, which is also why an exact match
        // can end the search at once.
        if (distance < best) {
          best = distance;
          answer = i;
          if (distance == 0) break;
        }
      }
      return uint8_t(answer);
    }
    case kInverse555:
      return m_Data[PackColor555(red, green, blue) & 0x7FFF];
    case kLazyInverse555: {
      uint8_t& cell = m_Data[PackColor555(red, green, blue) & 0x7FFF];
      // Entry 0 is left out of the search, so a result from a filled colour palette is never 0 and
      // the cell is computed once. The first exact colour asked for decides the answer for all
      // colours sharing its 15-bit key. The test against this prevents endless recursion.
      if (cell == 0 && m_SourcePalette != nullptr && m_SourcePalette != this) {
        cell = m_SourcePalette->FindColor(red, green, blue, 1, 255);
      }
      return cell;
    }
    case kInverse565:
      return m_Data[PackColor565(red, green, blue) & 0xFFFF];
    default:
      return 0;
  }
}

void CPalette::BuildInverseTable(CPalette* colours, int32_t kind, int32_t first, int32_t last) {
  if (kind != kInverse555 && kind != kLazyInverse555 && kind != kInverse565) return;
  SetKind(kind);
  m_SourcePalette = colours;
  if (m_Data == nullptr) return;
  // Zero marks a lazy cell as not yet computed. For the other kinds, a null source makes every
  // lookup answer index 0.
  if (kind == kLazyInverse555 || colours == nullptr) {
    std::memset(m_Data, 0, GetDataSize());
    return;
  }
  const int32_t greenCells = kind == kInverse565 ? 64 : 32;
  const int32_t greenStep = kind == kInverse565 ? 4 : 8;
  uint8_t* out = m_Data;
  // The nesting must match the packed key FindColor uses: in the 5-6-5 table, cell (r, g, b) lands
  // at r * 2048 + g * 32 + b. Each cell is searched by its lowest colour, so the last one stands
  // for (248, 252, 248).
  for (int32_t r = 0; r < 32; ++r) {
    for (int32_t g = 0; g < greenCells; ++g) {
      for (int32_t b = 0; b < 32; ++b) {
        *out++ = colours->FindColor(uint8_t(r * 8), uint8_t(g * greenStep), uint8_t(b * 8), first, last);
      }
    }
  }
}

void CPalette::BuildFromHistogram(const CColorHistogram& histogram, int32_t first, int32_t count) {
  SetKind(kColors);
  if (m_Data == nullptr) return;
  std::memset(m_Data, 0, GetDataSize());
  // White goes in before the quantiser runs, so a range that reaches entry 255 may overwrite it.
  SetEntry(255, 255, 255, 255);
  if (first < 0 || first > 255) return;
  int32_t found = 0;
  // The count is cut to the room left: first = 250 with count = 20 asks for at most 6 colours.
  QuantizeHistogram(histogram, std::min(count, 256 - first), m_Data + 3 * first, found);
}

void CPalette::BuildLightnessRemap(const CPalette& colours, int32_t lightness, int32_t factorB,
                                   int32_t factorC, int32_t remapFirst, int32_t remapEnd, int32_t searchFirst,
                                   int32_t searchEnd, CPalette* searchPalette) {
  (void)factorB;
  (void)factorC;
  SetKind(kRemap);
  if (m_Data == nullptr) return;
  // Indices outside the remap range keep this identity value. Lightness 128 is a factor of 1 and
  // stops here, since a search could still move duplicate colours to their lowest index.
  for (int32_t i = 0; i < 256; ++i) m_Data[i] = uint8_t(i);
  if (lightness == 128) return;
  // FindColor is not const because a lazy table writes its cells while being searched; searching a
  // kColors palette changes nothing, so the cast is harmless for one.
  CPalette* search = searchPalette ? searchPalette : const_cast<CPalette*>(&colours);
  remapFirst = std::clamp(remapFirst, 0, 256);
  remapEnd = std::clamp(remapEnd, remapFirst, 256);
  for (int32_t i = remapFirst; i < remapEnd; ++i) {
    uint8_t r8, g8, b8;
    colours.GetEntry(i, r8, g8, b8);
    float h, s, l, r, g, b;
    RgbToHsl(float(r8) * 0.003921569f, float(g8) * 0.003921569f, float(b8) * 0.003921569f, h, s, l);
    // The factor is lightness / 128. A grey of 0.8 at lightness 192 becomes 0.8 * 1.5 = 1.2, which
    // the clamp below turns into white.
    l *= float(lightness) * 0.0078125f;
    HslToRgb(h, s, l, r, g, b);
    ClampUnit3(r, g, b);
    m_Data[i] = search->FindColor(ToByte(r), ToByte(g), ToByte(b), searchFirst, searchEnd);
  }
}

// Costs 65536 searches of up to 254 entries, so it belongs in setup and not in drawing. If colours
// is not a kColors palette, a freshly allocated table keeps its fill, in which the pair (i, j)
// gives j.
void CPalette::BuildBlendTable(CPalette& colours, float opacity) {
  SetKind(kPairTable);
  if (m_Data == nullptr || colours.GetKind() != kColors) return;
  for (int32_t i = 0; i < 256; ++i) {
    uint8_t ri, gi, bi;
    colours.GetEntry(i, ri, gi, bi);
    float w = opacity;
    float ci[3] = {float(ri), float(gi), float(bi)};
    // Opacity 0 derives the weight from colour i: the colour is stretched until its largest
    // channel is 255, and its brightness becomes the weight. For (100, 20, 0), m is about 0.392,
    // the colour becomes (255, 51, 0) and w is about 0.25.
    if (opacity == 0.0f) {
      const float m = float(std::max({ri, gi, bi})) / 255.0f;
      if (m <= 0.0f) {
        ci[0] = ci[1] = ci[2] = 0.0f;
      } else {
        for (float& c : ci) c = float(std::min(int32_t(c / m + 0.5f), 255));
        if (ci[0] == 0.0f && ci[1] == 0.0f && ci[2] == 0.0f) ci[2] = 1.0f;
      }
      w = m > 0.0f ? std::pow(m, 1.5f) : 0.0f;
    }
    // Row 0 lays white over colour j, but w was already taken from entry 0's real colour. With
    // opacity 0 and a black entry 0, w is 0 and the row finds the nearest match to each colour j.
    if (i == 0) ci[0] = ci[1] = ci[2] = 255.0f;
    for (int32_t j = 0; j < 256; ++j) {
      uint8_t rj, gj, bj;
      colours.GetEntry(j, rj, gj, bj);
      auto mix = [w](float inner, float outer) {
        return uint8_t(std::clamp(int32_t(inner * (1.0f - w) + outer * w), 0, 255));
      };
      m_Data[i * 256 + j] = colours.FindColor(mix(rj, ci[0]), mix(gj, ci[1]), mix(bj, ci[2]), 1, 255);
    }
  }
}

void CPalette::BuildLightTable(CPalette& colours) {
  SetKind(kPairTable);
  if (m_Data == nullptr || colours.GetKind() != kColors) return;
  for (int32_t i = 0; i < 256; ++i) {
    uint8_t ri, gi, bi;
    colours.GetEntry(i, ri, gi, bi);
    for (int32_t j = 0; j < 256; ++j) {
      uint8_t rj, gj, bj;
      colours.GetEntry(j, rj, gj, bj);
      // Colour i acts as a light on colour j: channel 0 leaves the other unchanged and 255 doubles
      // it, so 100 becomes 200 and 200 stops at 255.
      auto lit = [](uint8_t outer, uint8_t inner) {
        return uint8_t(std::min(255, int32_t((float(outer) / 255.0f + 1.0f) * float(inner))));
      };
      m_Data[i * 256 + j] = colours.FindColor(lit(ri, rj), lit(gi, gj), lit(bi, bj), 1, 255);
    }
  }
}

void CPalette::BuildTintTable(CPalette& colours) {
  SetKind(kPairTable);
  if (m_Data == nullptr || colours.GetKind() != kColors) return;
  for (int32_t i = 0; i < 256; ++i) {
    uint8_t ri, gi, bi;
    colours.GetEntry(i, ri, gi, bi);
    float hi0, si, li;
    RgbToHsl(float(ri) / 255.0f, float(gi) / 255.0f, float(bi) / 255.0f, hi0, si, li);
    // The hue weight grows with lightness up to 0.25 and with saturation: lightness 0.1 at full
    // saturation gives 0.4. A grey has weight 0, so it adds lightness but no hue.
    const float w = std::clamp(4.0f * li, 0.0f, 1.0f) * si;
    for (int32_t j = 0; j < 256; ++j) {
      uint8_t rj, gj, bj;
      colours.GetEntry(j, rj, gj, bj);
      // hi restarts from hi0 for each j because the adjustment below may add to it.
      float hj, sj, lj, hi = hi0;
      RgbToHsl(float(rj) / 255.0f, float(gj) / 255.0f, float(bj) / 255.0f, hj, sj, lj);
      if (hi - hj > 171.064f) hj += 342.128f;
      if (hj - hi > 171.064f) hi += 342.128f;
      float h = hj * (1.0f - w) + hi * w;
      if (h >= 342.128f) h -= 342.128f;
      const float s = std::max(si, sj);
      const float l = std::clamp(li * 0.33333334f + lj, 0.0f, 1.0f);
      float r, g, b;
      HslToRgb(h, s, l, r, g, b);
      auto byte = [](float c) { return uint8_t(std::clamp(int32_t(c * 255.0f), 0, 255)); };
      m_Data[i * 256 + j] = colours.FindColor(byte(r), byte(g), byte(b), 1, 255);
    }
  }
}

// The file holds only the raw bytes, with no kind or size. A palette without a table still creates
// the file, and the result then comes from Close.
bool CPalette::SaveToFile(const char* path, uint32_t flags) {
  CFile file;
  if (!CFile_Open(file, path, flags | 3)) return false;
  if (m_Data != nullptr) file.Write(m_Data, GetDataSize());
  return file.Close();
}

bool CPalette::LoadFromFile(const char* path, int32_t kind) {
  // The kind changes before the file is opened, so a failed open still leaves a table of the
  // requested kind. LoadArrayFromFile opens first and leaves its palettes alone on failure.
  SetKind(kind);
  CFile file;
  if (!CFile_Open(file, path, 4)) return false;
  if (m_Data != nullptr) file.Read(m_Data, GetDataSize());
  file.Close();
  return true;
}

bool CPalette::SaveArrayToFile(CPalette* palettes, int32_t count, const char* path) {
  CFile file;
  if (!CFile_Open(file, path, 3)) return false;
  for (int32_t i = 0; i < count; ++i) {
    // A palette without a table takes no space in the file, so later tables move up.
    // LoadArrayFromFile expects tables of one kind back to back.
    if (palettes[i].m_Data != nullptr) file.Write(palettes[i].m_Data, palettes[i].GetDataSize());
  }
  return file.Close();
}

bool CPalette::LoadArrayFromFile(CPalette* palettes, int32_t count, const char* path, int32_t kind) {
  CFile file;
  if (!CFile_Open(file, path, 4)) return false;
  for (int32_t i = 0; i < count; ++i) {
    palettes[i].SetKind(kind);
    if (palettes[i].m_Data != nullptr) file.Read(palettes[i].m_Data, palettes[i].GetDataSize());
  }
  file.Close();
  return true;
}

void CPalette::ReadArrayFromMemory(CPalette* palettes, int32_t count, const uint8_t*& cursor, int32_t kind) {
  for (int32_t i = 0; i < count; ++i) {
    palettes[i].SetKind(kind);
    const uint32_t size = palettes[i].GetDataSize();
    if (palettes[i].m_Data != nullptr) std::memcpy(palettes[i].m_Data, cursor, size);
    // The cursor advances even when an allocation failed, keeping the following tables aligned.
    cursor += size;
  }
}

namespace {

// The hue, in degrees, of a colour whose largest channel is high and whose spread d is not 0.
float HueOf(float red, float green, float blue, float high, float d) {
  float hue;
  // Exact comparison works because high is a copy of one of the channels. Each channel owns a
  // 120-degree sector around 0, 120 or 240; (1, 0, 0.5) gives -0.5 * 60 = -30, returned as 330.
  if (red == high) {
    hue = (green - blue) / d;
  } else if (green == high) {
    hue = 2.0f + (blue - red) / d;
  } else {
    hue = 4.0f + (red - green) / d;
  }
  hue *= 60.0f;
  return hue < 0.0f ? hue + 360.0f : hue;
}

}  // namespace

void RgbToHsl(float red, float green, float blue, float& hue, float& saturation, float& lightness) {
  const float high = std::max({red, green, blue}), low = std::min({red, green, blue});
  lightness = (high + low) * 0.5f;
  // Greys have no hue, and leaving here avoids dividing by a zero spread.
  if (high == low) {
    saturation = hue = 0.0f;
    return;
  }
  const float d = high - low;
  saturation = lightness <= 0.5f ? d / (high + low) : d / (2.0f - high - low);
  hue = HueOf(red, green, blue, high, d);
}

// One channel as a function of hue: it climbs from m1 to m2 over 0..60, holds until 180, falls
// back by 240 and stays at m1. A single wrap each way is enough for the 120-degree offsets
// HslToRgb applies.
float HueToRgb(float m1, float m2, float hue) {
  if (hue > 360.0f) hue -= 360.0f;
  if (hue < 0.0f) hue += 360.0f;
  if (hue < 60.0f) return m1 + (m2 - m1) * hue * 0.016666668f;
  if (hue < 180.0f) return m2;
  if (hue < 240.0f) return m1 + (m2 - m1) * (240.0f - hue) * 0.016666668f;
  return m1;
}

void HslToRgb(float hue, float saturation, float lightness, float& red, float& green, float& blue) {
  // m2 and m1 are the highest and lowest channels. Hue 0, saturation 1 and lightness 0.5 give 1
  // and 0, and the three offsets then yield pure red.
  const float m2 =
      lightness <= 0.5f ? lightness * (1.0f + saturation) : lightness + saturation - lightness * saturation;
  const float m1 = 2.0f * lightness - m2;
  if (saturation == 0.0f) {
    red = green = blue = lightness;
    return;
  }
  red = HueToRgb(m1, m2, hue + 120.0f);
  green = HueToRgb(m1, m2, hue);
  blue = HueToRgb(m1, m2, hue - 120.0f);
}

void RgbToHsv(float red, float green, float blue, float& hue, float& saturation, float& value) {
  const float high = std::max({red, green, blue}), low = std::min({red, green, blue});
  value = high;
  if (high == 0.0f) {
    saturation = hue = 0.0f;
    return;
  }
  saturation = (high - low) / high;
  // Zero saturation means a zero spread, which HueOf cannot divide by.
  if (saturation == 0.0f) {
    hue = 0.0f;
    return;
  }
  const float d = high - low;
  hue = HueOf(red, green, blue, high, d);
}

void HsvToRgb(float hue, float saturation, float value, float& red, float& green, float& blue) {
  if (saturation == 0.0f) {
    red = green = blue = value;
    return;
  }
  if (hue == 360.0f) hue = 0.0f;
  const float h = hue / 60.0f;
  // The clamp keeps the table row valid for hues outside the circle. Hue 90 at full saturation and
  // value gives sector 1 and f = 0.5, hence (0.5, 1, 0).
  const int32_t sector = std::clamp(int32_t(std::floor(h)), 0, 5);
  const float f = h - float(sector);
  const float p = value * (1.0f - saturation);
  const float q = value * (1.0f - saturation * f);
  const float t = value * (1.0f - saturation * (1.0f - f));
  const float table[6][3] = {{value, t, p}, {q, value, p}, {p, value, t},
                             {p, q, value}, {t, p, value}, {value, p, q}};
  red = table[sector][0];
  green = table[sector][1];
  blue = table[sector][2];
}

void ClampUnit3(float& a, float& b, float& c) {
  a = std::clamp(a, 0.0f, 1.0f);
  b = std::clamp(b, 0.0f, 1.0f);
  c = std::clamp(c, 0.0f, 1.0f);
}

// The weights are not divided by their sum, so a true mean needs weights that add up to 1.
float BlendHue(float hueA, float weightA, float hueB, float weightB) {
  if (hueA - hueB > 171.064f) hueB += 342.128f;
  if (hueB - hueA > 171.064f) hueA += 342.128f;
  float hue = hueA * weightA + hueB * weightB;
  if (hue > 342.128f) hue -= 342.128f;
  return hue;
}

bool ReplaceHueInRange(uint8_t red, uint8_t green, uint8_t blue, float hueCentre, float newHue,
                       float hueRange, CPalette& colours, uint8_t& index) {
  float h, s, l;
  RgbToHsl(float(red) * 0.003921569f, float(green) * 0.003921569f, float(blue) * 0.003921569f, h, s, l);
  // The hue is cut down to tenths before the test, so 30.27 is compared as 30.2. On a miss, index
  // keeps its old value.
  const float tenth = std::floor(h * 10.0f) * 0.1f;
  if (tenth < hueCentre - hueRange || tenth > hueCentre + hueRange) return false;
  float r, g, b;
  HslToRgb(newHue, s, l, r, g, b);
  auto byte = [](float c) { return uint8_t(int32_t(c * 255.0f) & 255); };
  index = colours.FindColor(byte(r), byte(g), byte(b), 0, 256);
  return true;
}
