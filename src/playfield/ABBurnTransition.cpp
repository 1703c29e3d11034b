/*
 * Burns frame A away to uncover frame B. Begin sizes two byte maps to frame A, builds the palette
 * and lights a first pixel; each Update then runs two burn steps, which lower the burning values,
 * spread them to neighbours and copy every changed value into the draw map. Draw reads only that
 * map, and uses each value both as blend weight and as palette index. The finished flag is raised
 * at the start of Update and taken back by whatever still burns. The noise table and the palette
 * are shared, so a burn begun later changes the look of one still running.
 */
#include "playfield/ABBurnTransition.h"

#include <algorithm>
#include <cmath>
#include <cstring>

#include "blit/ColorProperty.h"
#include "core/Random.h"
#include "object/ArrayProperty.h"
#include "object/BoolProperty.h"
#include "object/IntProperty.h"
#include "object/ResourceReferenceProperty.h"
#include "platform/sound/AudioObjects.h"
#include "playfield/ABTransitionPixels.h"

namespace {

// Shared by every burn: the noise that shapes the flames and the palette of the last begun.
uint8_t g_Noise[512];
// Runs on without being reset by a new burn. When the counter wraps at 2^32, a multiple of 512,
// the sequence continues without a jump.
uint32_t g_NoiseCursor = 0;
uint8_t g_FirePalette[256][4];

uint8_t NextNoise() { return g_Noise[g_NoiseCursor++ % 512]; }

// Index 0 stands for no sound.
void PlaySound(int32_t index) {
  if (index != 0) GetAudioList().PlayAudio(index, CAudioPlayParams{1.0f, 1.0f});
}

// Compares four bytes at once: 0x2A times 0x01010101 gives 0x2A2A2A2A, the same in either byte
// order. The memcpy makes the read valid at any alignment.
bool IsQuadAll(const uint8_t* p, uint8_t value) {
  uint32_t quad;
  std::memcpy(&quad, p, 4);
  return quad == value * 0x01010101u;
}

// A group of up to four map bytes is all one value; the tail of a row is a shorter group.
bool IsGroupAll(const uint8_t* p, int32_t count, uint8_t value) {
  if (count == 4) return IsQuadAll(p, value);
  for (int32_t i = 0; i < count; ++i)
    if (p[i] != value) return false;
  return true;
}

}  // namespace

CResourceList<CABBurnTransitionStyleSheet>& GetBurnStyleSheetList() {
  static CResourceList<CABBurnTransitionStyleSheet> s_List(
      "ABBurnTransitionStyleSheet", "Resources/ABBurnTransitionStyleSheets", "ABBurnTransitionStyleSheet");
  return s_List;
}

void CABBurnTransitionStyleSheet::RegisterProperties(ClassInfo* info) {
  using S = CABBurnTransitionStyleSheet;
  info->AddProperty(new ArrayProperty(
      "Color/Colors", PROPERTY_OFFSET(S, m_ColorArray.m_Count), sizeof(uint32_t),
      PROPERTY_OFFSET(S, m_ColorArray.m_Capacity), sizeof(uint32_t), PROPERTY_OFFSET(S, m_ColorArray.m_pData),
      sizeof(CColor*), "m_ColorArray", false,
      new CColorProperty("Color/Color", 0, sizeof(CColor), 0, kPropertyShown, 255, 255, 255, 255, nullptr),
      kPropertyShown, nullptr));
  info->AddProperty(new CResourceReferenceProperty("Sounds/Start Sound", PROPERTY_OFFSET(S, m_StartSound),
                                                   sizeof(int32_t), 0, &GetAudioList(), kPropertyShown,
                                                   "AB Burn Start"));
  info->AddProperty(new CResourceReferenceProperty("Sounds/New Burn Sound",
                                                   PROPERTY_OFFSET(S, m_NewBurnSound), sizeof(int32_t), 0,
                                                   &GetAudioList(), kPropertyShown, "AB Burn New"));
  info->AddProperty(new CBoolProperty("Intense Fire Blend", PROPERTY_OFFSET(S, m_bIntenseFireBlend), 1, 0,
                                      kPropertyShown, 1, nullptr));
  // The range lets 0 and 1 through, but Begin raises them to 2, so a burn always moves forward.
  info->AddProperty(new CIntProperty("Burn Speed", "alpha decrement", PROPERTY_OFFSET(S, m_BurnSpeed),
                                     sizeof(int32_t), 0, kPropertyShown, 3, nullptr, 0, 128));
  info->AddProperty(new CIntProperty("Fire Grittiness", PROPERTY_OFFSET(S, m_FireGrittiness), sizeof(int32_t),
                                     0, kPropertyShown, 10, nullptr, 0, 64));
}

IMPLEMENT_CLASS(CABBurnTransitionStyleSheet, 1.0f, &CABBurnTransitionStyleSheet::RegisterProperties);

// Refills the noise table for every burn, not just for this one.
CABBurnTransition::CABBurnTransition() {
  ConstructOwnProperties();
  for (uint8_t& noise : g_Noise) noise = static_cast<uint8_t>(GetGlobalRandom().Random(64));
}

CABBurnTransition::~CABBurnTransition() { DestructOwnProperties(); }

const uint8_t* CABBurnTransition::GetFirePalette() { return &g_FirePalette[0][0]; }

void CABBurnTransition::RewindNoiseForTest() { g_NoiseCursor = 0; }

// When the list has no sheet for this index, one lasting default sheet is used, so callers need no
// null test and must not delete the result.
CABBurnTransitionStyleSheet* CABBurnTransition::GetStyleSheet() {
  if (CABBurnTransitionStyleSheet* sheet = GetBurnStyleSheetList().GetAt(static_cast<int32_t>(m_StyleSheet)))
    return sheet;
  static CABBurnTransitionStyleSheet s_Defaults;
  return &s_Defaults;
}

// Entries are indexed by map value and filled backwards: fresh fire with high values takes the
// first colours, dying fire the last. Without colours the palette stays black, with strength equal
// to the index.
void CABBurnTransition::BuildFirePalette(CABBurnTransitionStyleSheet* sheet) {
  for (int k = 0; k < 256; ++k) {
    g_FirePalette[k][0] = g_FirePalette[k][1] = g_FirePalette[k][2] = 0;
    g_FirePalette[k][3] = static_cast<uint8_t>(k);
  }
  const auto n = static_cast<int32_t>(sheet->m_ColorArray.m_Count);
  if (n == 0 || sheet->m_ColorArray.m_pData == nullptr) return;
  const CColor* colours = sheet->m_ColorArray.m_pData;
  for (int32_t i = 0; i < 256; ++i) {
    const float t = static_cast<float>(i) / 256.0f;
    // Finds the colour pair around t. With three colours and i = 192, t is 0.75, j is 1 and f is
    // 0.5, halfway from the second colour to the third.
    const int32_t j = n > 2 ? static_cast<int32_t>(std::floor(static_cast<float>(n - 1) * t)) : 0;
    const CColor& c = colours[j];
    float red = c.GetRed(), green = c.GetGreen(), blue = c.GetBlue();
    if (n > 1) {
      const CColor& next = colours[std::min(j + 1, n - 1)];
      const float f = (t - static_cast<float>(j) / static_cast<float>(n - 1)) * static_cast<float>(n - 1);
      red = red + (static_cast<float>(next.GetRed()) - red) * f;
      green = green + (static_cast<float>(next.GetGreen()) - green) * f;
      blue = blue + (static_cast<float>(next.GetBlue()) - blue) * f;
    }
    uint8_t* entry = g_FirePalette[255 - i];
    entry[0] = static_cast<uint8_t>(static_cast<int32_t>(blue));
    entry[1] = static_cast<uint8_t>(static_cast<int32_t>(green));
    entry[2] = static_cast<uint8_t>(static_cast<int32_t>(red));
    // Strength rises, holds and fades: i = 32 gives 128, i = 100 gives 254, i = 200 gives 110 and
    // i = 255 gives 0, so fire vanishes as its value reaches 0.
    entry[3] = static_cast<uint8_t>(i < 64 ? 4 * i : (i < 128 ? 254 : 2 * (255 - i)));
  }
}

// Noise makes neighbours start unevenly. With a grittiness of 11, noise 40 is cut to 11 and gives
// 244, while noise 0 is raised to 1 and gives 254; the result stays within 127 to 254.
void CABBurnTransition::Light(uint8_t& pixel) {
  int32_t g = NextNoise();
  g = std::max(std::min(g, m_Grittiness), 1);
  pixel = static_cast<uint8_t>(255 - g);
}

// The unsigned comparison also turns away every point of an empty map. False for a pixel already
// lit lets BurnStep stay silent.
bool CABBurnTransition::IgniteAt(uint32_t x, uint32_t y) {
  if (x >= static_cast<uint32_t>(m_Width) || y >= static_cast<uint32_t>(m_Height)) return false;
  uint8_t& pixel = m_BurnMap[static_cast<size_t>(y) * m_Width + x];
  if (pixel != kUnburnt) return false;
  Light(pixel);
  return true;
}

void CABBurnTransition::Begin() {
  m_bFinished = 0;
  CABBurnTransitionStyleSheet* sheet = GetStyleSheet();
  BuildFirePalette(sheet);
  m_Width = m_pFrameA ? std::max(0, m_pFrameA->GetWidth()) : 0;
  m_Height = m_pFrameA ? std::max(0, m_pFrameA->GetHeight()) : 0;
  m_BurnMap.assign(static_cast<size_t>(m_Width) * m_Height, kUnburnt);
  m_DrawMap.assign(static_cast<size_t>(m_Width) * m_Height, kUnburnt);
  PlaySound(sheet->m_StartSound);
  m_BurnSpeed = std::clamp(sheet->m_BurnSpeed, 2, 128);
  // Must be set before IgniteAt below, because Light reads it.
  m_Grittiness = std::clamp(sheet->m_FireGrittiness + 1, 0, 128);
  CRandom& random = GetGlobalRandom();
  // Keeps the first flame near the middle: for a height of 480, a draw with bound 240 is added to
  // 120.
  const uint32_t y = random.Random(static_cast<uint32_t>(m_Height / 2)) + static_cast<uint32_t>(m_Height / 4);
  const uint32_t x = random.Random(static_cast<uint32_t>(m_Width / 2)) + static_cast<uint32_t>(m_Width / 4);
  IgniteAt(x, y);
}

void CABBurnTransition::Update(float) {
  // Raised before the steps so that BurnPixel can take it back; set afterwards, it would end the
  // burn at once. The elapsed time is ignored, so speed depends on how often Update is called.
  m_bFinished = 1;
  BurnStep();
  BurnStep();
}

// Lights the unburnt part of a 5 by 5 square, clipped to the map. Pixels to the right or below are
// reached later in the same scan, so they start burning in the same step.
void CABBurnTransition::SpreadAround(int32_t x, int32_t y) {
  for (int32_t sy = y - 2; sy <= y + 2; ++sy) {
    if (sy < 0 || sy >= m_Height) continue;
    uint8_t* row = &m_BurnMap[static_cast<size_t>(sy) * m_Width];
    for (int32_t sx = x - 2; sx <= x + 2; ++sx)
      if (sx >= 0 && sx < m_Width && row[sx] == kUnburnt) Light(row[sx]);
  }
}

void CABBurnTransition::BurnPixel(int32_t x, int32_t y) {
  const size_t at = static_cast<size_t>(y) * m_Width + x;
  const int32_t v = m_BurnMap[at];
  if (v == kUnburnt || v == kBurntOut) return;
  const uint8_t r = NextNoise();
  // Low noise spreads the fire early. The second condition makes every pixel spread before it
  // dies, so the fire cannot stop short of unburnt neighbours.
  if (r < 2 || v <= m_BurnSpeed) SpreadAround(x, y);
  // Stops at 0, since 2 - 3 would wrap to 255 in a byte. From 254 at speed 3, a pixel lasts 85
  // steps.
  const auto next = static_cast<uint8_t>(v < m_BurnSpeed ? 0 : v - m_BurnSpeed);
  m_BurnMap[at] = next;
  m_DrawMap[at] = next;
  m_bFinished = 0;
}

// Skips groups where nothing can change; a mixed group is tested pixel by pixel.
void CABBurnTransition::BurnSpan(int32_t y, int32_t from, int32_t to) {
  const uint8_t* group = &m_BurnMap[static_cast<size_t>(y) * m_Width + from];
  const int32_t count = to - from;
  if (IsGroupAll(group, count, kUnburnt) || IsGroupAll(group, count, kBurntOut)) return;
  for (int32_t x = from; x < to; ++x) BurnPixel(x, y);
}

void CABBurnTransition::BurnStep() {
  CABBurnTransitionStyleSheet* sheet = GetStyleSheet();
  CRandom& random = GetGlobalRandom();
  if (random.Random(20) == 0) {
    const uint32_t y = random.Random(static_cast<uint32_t>(m_Height));
    const uint32_t x = random.Random(static_cast<uint32_t>(m_Width));
    if (IgniteAt(x, y)) PlaySound(sheet->m_NewBurnSound);
  }
  // The tail of a row narrower than a group burns by the same rule as the groups.
  for (int32_t y = 0; y < m_Height; ++y)
    for (int32_t x = 0; x < m_Width; x += 4) BurnSpan(y, x, std::min(x + 4, m_Width));
}

void CABBurnTransition::Draw(CFrameInterface* target) {
  const bool intense = GetStyleSheet()->m_bIntenseFireBlend != 0;
  const Pixels32 a = ReadPixels32(m_pFrameA);
  const Pixels32 b = ReadPixels32(m_pFrameB);
  Pixels32 out = ReadPixels32(target);
  const int32_t w = std::min(CommonWidth({&a, &b, &out}), m_Width);
  const int32_t h = std::min(CommonHeight({&a, &b, &out}), m_Height);
  for (int32_t y = 0; y < h; ++y) {
    uint8_t* row = &m_DrawMap[static_cast<size_t>(y) * m_Width];
    int32_t first = -1, last = -1;
    for (int32_t x = 0; x < w; x += 4) {
      const int32_t end = std::min(x + 4, w);
      if (IsGroupAll(row + x, end - x, kUnburnt)) continue;
      // Widens one span per row from the first changed group to the last; untouched pixels in
      // between are skipped below.
      if (first < 0) first = x;
      last = end;
    }
    if (first < 0) continue;
    out = WritePixels32(target, CRect{first, y, last, y + 1});
    if (!out.IsValid()) return;
    const uint32_t* rowA = a.Row(y);
    const uint32_t* rowB = b.Row(y);
    uint32_t* rowOut = out.Row(y);
    for (int32_t x = first; x < last; ++x) {
      const int32_t v = row[x];
      if (v == kUnburnt) continue;
      const uint8_t* fire = g_FirePalette[v];
      const auto* pa = reinterpret_cast<const uint8_t*>(rowA + x);
      const auto* pb = reinterpret_cast<const uint8_t*>(rowB + x);
      auto* po = reinterpret_cast<uint8_t*>(rowOut + x);
      for (int i = 0; i < 3; ++i) {
        int32_t channel;
        // Intense adds fire to a fade from A to B: A 200, B 100, v 128, fire 100 and strength 254
        // give 250. The other branch fades from fire to B and never uses A: B 100, fire 200 and v
        // 51 give 120.
        if (intense)
          channel = pb[i] + ((pa[i] - pb[i]) * v + fire[i] * fire[3] + 255) / 256;
        else
          channel = pb[i] + (fire[i] - pb[i]) * v / 255;
        po[i] = static_cast<uint8_t>(std::clamp(channel, 0, 255));
      }
      po[3] = 0;
      if (intense) m_bFinished = 0;
      // A burnt-out pixel is drawn one last time and then unmarked, so later draws leave it alone
      // and rely on the target keeping it.
      if (v == kBurntOut) row[x] = kUnburnt;
    }
  }
}

void CABBurnTransition::RegisterProperties(ClassInfo* info) {
  info->AddProperty(
      new CResourceReferenceProperty("Style Sheet", PROPERTY_OFFSET(CABBurnTransition, m_StyleSheet),
                                     sizeof(uint32_t), 0, &GetBurnStyleSheetList(), kPropertyShown, nullptr));
}

IMPLEMENT_CLASS(CABBurnTransition, 0.0f, &CABBurnTransition::RegisterProperties);
