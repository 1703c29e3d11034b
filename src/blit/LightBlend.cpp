/*
 * Blends 8-bit pixels through a 256 x 256 table, and amplifies or level-blends 5-6-5 pixels. Plain
 * sources go through RunPlainKernel with a row function; run-length sources are clipped here and
 * passed to a run-frame drawer together with span sets. Spans have no parameter for a table, so
 * the 8-bit kernels share it in CurrentLightTable, set just before a draw and cleared after it;
 * two such draws must not overlap. FillLightSpanSets has to run before a run-length kernel draws,
 * and BuildAmplifyTables before an amplifying one.
 */
#include "blit/LightBlend.h"

#include "blit/BlendArithmetic.h"
#include "blit/BlitDispatch.h"
#include "blit/NormalBlitType.h"
#include "blit/Palette.h"
#include "blit/RunLength.h"

const uint8_t* CurrentLightTable = nullptr;
uint16_t AmplifyRed565[1024];
uint16_t AmplifyGreen565[1024];
uint16_t AmplifyBlue565[1024];
const uint32_t* LightOffsetTables[4] = {nullptr, nullptr, nullptr, nullptr};

SpanKernelSet LightTable8Spans;
SpanKernelSet LightOffset8Spans[4];
SpanKernelSet Amplify565Spans;
SpanKernelSet White565Spans;

namespace {

constexpr uint32_t kBlendTableSize = 65536;

// Null stands for a palette with no data or too little of it, and the 8-bit kernels then return
// without drawing. A 768-byte colour palette fails here instead of being read past its end.
const uint8_t* BlendTableOf(CBlitType* blitType) {
  const CPalette* palette = blitType->GetPalette();
  return palette->GetData() != nullptr && palette->GetDataSize() >= kBlendTableSize ? palette->GetData()
                                                                                    : nullptr;
}

void TableLiteral(uint8_t* d, const uint8_t* s, const uint8_t*, int n) {
  if (CurrentLightTable != nullptr) TableBlend8(d, s, n, CurrentLightTable);
}

// A fill has one source index for the whole run, so its table row is worked out once: v = 3 gives
// row 768, and a destination of 10 becomes t[778]. The mask keeps the row inside the table
// whatever the upper bits of v hold.
void TableFill(uint8_t* d, uint32_t v, uint32_t, int n) {
  const uint8_t* t = CurrentLightTable;
  if (t == nullptr) return;
  const uint32_t row = (v & 0xFF) * 256;
  for (int i = 0; i < n; ++i) d[i] = t[row + d[i]];
}

// Offsets past the last full row of the table are ignored rather than read beyond it.
template <int Slot>
void OffsetLiteral(uint8_t* d, const uint8_t* s, const uint8_t*, int n) {
  // The slot is a template argument because the span signature has no room for it. The largest
  // accepted offset, 65,280, plus a destination of 255 reaches 65,535, the last byte of the table.
  const uint8_t* t = CurrentLightTable;
  const uint32_t* offsets = LightOffsetTables[Slot];
  if (t == nullptr || offsets == nullptr) return;
  for (int i = 0; i < n; ++i) {
    const uint32_t o = offsets[s[i]];
    if (o <= kBlendTableSize - 256) d[i] = t[d[i] + o];
  }
}

template <int Slot>
void OffsetFill(uint8_t* d, uint32_t v, uint32_t, int n) {
  const uint8_t* t = CurrentLightTable;
  const uint32_t* offsets = LightOffsetTables[Slot];
  if (t == nullptr || offsets == nullptr) return;
  const uint32_t o = offsets[v & 0xFF];
  if (o > kBlendTableSize - 256) return;
  for (int i = 0; i < n; ++i) d[i] = t[d[i] + o];
}

void AmplifyLiteral(uint8_t* d, const uint8_t* s, const uint8_t*, int n) {
  for (int i = 0; i < n; ++i)
    PixelStore16(d + 2 * i, AmplifyLight565(PixelLoad16(d + 2 * i), PixelLoad16(s + 2 * i)));
}

void AmplifyFill(uint8_t* d, uint32_t v, uint32_t, int n) {
  for (int i = 0; i < n; ++i) PixelStore16(d + 2 * i, AmplifyLight565(PixelLoad16(d + 2 * i), v));
}

void WhiteLiteral(uint8_t* d, const uint8_t*, const uint8_t*, int n) {
  for (int i = 0; i < n; ++i) PixelStore16(d + 2 * i, 0xFFFF);
}

void WhiteFill(uint8_t* d, uint32_t, uint32_t, int n) { WhiteLiteral(d, nullptr, nullptr, n); }

void TableRow(uint8_t* d, const uint8_t* s, int32_t n, const uint8_t* table, int32_t, int32_t) {
  TableBlend8(d, s, n, table);
}

void CopyRow16(uint8_t* d, const uint8_t* s, int32_t n, const uint8_t*, int32_t, int32_t) {
  for (int32_t i = 0; i < n; ++i) PixelStore16(d + 2 * i, PixelLoad16(s + 2 * i));
}

// The whole row as one literal run of the four-pixel level blend.
void LevelRowMmx(uint8_t* d, const uint8_t* s, int32_t n, const uint8_t*, int32_t, int32_t) {
  // One level serves the whole row; RunPlainKernel sets the level row before it calls this. Groups
  // of four go first and the loop finishes the rest: n = 10 gives two groups, then pixels 8 and 9.
  const uint32_t level = AlphaLevelRow[255];
  const int32_t groups = n / 4;
  Blend565x4Const(d, s, level, groups);
  for (int32_t i = groups * 4; i < n; ++i)
    PixelStore16(d + 2 * i, Blend565(PixelLoad16(d + 2 * i), PixelLoad16(s + 2 * i), level));
}

void AmplifyPlanes(CFrameInterface* source, const CRect& sourceRect, CFrameInterface* dest,
                   const CRect& destRect, CBlitType* blitType, SpanSet levelSet) {
  CRect s = sourceRect, d = destRect;
  if (!ClipKernelRects(source, s, dest, d)) return;
  // At full opacity the first span set amplifies; at other alphas a level blend takes its place.
  // The second set writes solid white in both cases, whatever the alpha.
  if (blitType->GetAlpha() == 1.0f) {
    DrawTranslucentRunFrame(source, s, dest, d, Amplify565Spans, White565Spans);
  } else {
    SetAlphaLevelRow(blitType);
    DrawTranslucentRunFrame(source, s, dest, d, SpanKernelTable[levelSet], White565Spans);
  }
}

}  // namespace

void BuildAmplifyTables() {
  const float inverse31 = 1.0f / 31.0f;
  for (int32_t d = 0; d < 32; ++d) {
    for (int32_t s = 0; s < 32; ++s) {
      // Adding 0.5 before the cast rounds to nearest, since the value is not negative. With d = 16
      // and s = 16 the sum is 16 + 8.26 + 0.5 = 24.76, stored as 24; d = 20 and s = 31 gives 40.5,
      // held to 31.
      const float exact = static_cast<float>(d) + static_cast<float>(d * s) * inverse31 + 0.5f;
      int32_t v = static_cast<int32_t>(exact);
      if (v > 31) v = 31;
      AmplifyRed565[d * 32 + s] = static_cast<uint16_t>(v << 11);
      AmplifyGreen565[d * 32 + s] = static_cast<uint16_t>(v << 6);
      AmplifyBlue565[d * 32 + s] = static_cast<uint16_t>(v);
    }
  }
}

void FillLightSpanSets() {
  FillSpanKernelSet(LightTable8Spans, TableLiteral, TableFill, 1, 1);
  FillSpanKernelSet(LightOffset8Spans[0], OffsetLiteral<0>, OffsetFill<0>, 1, 1);
  FillSpanKernelSet(LightOffset8Spans[1], OffsetLiteral<1>, OffsetFill<1>, 1, 1);
  FillSpanKernelSet(LightOffset8Spans[2], OffsetLiteral<2>, OffsetFill<2>, 1, 1);
  FillSpanKernelSet(LightOffset8Spans[3], OffsetLiteral<3>, OffsetFill<3>, 1, 1);
  FillSpanKernelSet(Amplify565Spans, AmplifyLiteral, AmplifyFill, 2, 2);
  FillSpanKernelSet(White565Spans, WhiteLiteral, WhiteFill, 2, 2);
}

uint32_t AmplifyLight565(uint32_t dest, uint32_t source) {
  // The three entries occupy separate bits, so OR joins them. For source 0x8410 on destination
  // 0x8410 each channel is 16 on 16, which gives 24, and the result is 0xC618.
  const uint32_t red = AmplifyRed565[((dest >> 11) & 31) * 32 + ((source >> 11) & 31)];
  const uint32_t green = AmplifyGreen565[((dest >> 6) & 31) * 32 + ((source >> 6) & 31)];
  const uint32_t blue = AmplifyBlue565[(dest & 31) * 32 + (source & 31)];
  return red | green | blue;
}

void TableBlend8(uint8_t* dest, const uint8_t* source, int32_t count, const uint8_t* table) {
  for (int32_t i = 0; i < count; ++i) dest[i] = table[source[i] * 256 + dest[i]];
}

void LightTableBlend8(CFrameInterface* source, const CRect& sourceRect, CFrameInterface* dest,
                      const CRect& destRect, CBlitType* blitType) {
  const uint8_t* table = BlendTableOf(blitType);
  if (table == nullptr) return;
  CurrentLightTable = table;
  // The same row function serves both alpha cases, so the blit type's alpha does not change the
  // result.
  RunPlainKernel(source, sourceRect, dest, destRect, blitType, TableRow, TableRow, table);
  CurrentLightTable = nullptr;
}

void LightPlaneBlend8(CFrameInterface* source, const CRect& sourceRect, CFrameInterface* dest,
                      const CRect& destRect, CBlitType* blitType) {
  const uint8_t* table = BlendTableOf(blitType);
  if (table == nullptr) return;
  CRect s = sourceRect, d = destRect;
  // Both early returns come before CurrentLightTable is set, so neither can leave it pointing at
  // the table.
  if (!ClipKernelRects(source, s, dest, d)) return;
  const SpanKernelSet* const slots[5] = {&LightTable8Spans, &LightOffset8Spans[0], &LightOffset8Spans[1],
                                         &LightOffset8Spans[2], &LightOffset8Spans[3]};
  CurrentLightTable = table;
  DrawFiveLevelRunFrame(source, s, dest, d, blitType->GetAlphaStep(), slots);
  CurrentLightTable = nullptr;
}

void AmplifyPlaneBlend565Mmx(CFrameInterface* source, const CRect& sourceRect, CFrameInterface* dest,
                             const CRect& destRect, CBlitType* blitType) {
  AmplifyPlanes(source, sourceRect, dest, destRect, blitType, SpanLevel565Mmx);
}

void AmplifyPlaneBlend565(CFrameInterface* source, const CRect& sourceRect, CFrameInterface* dest,
                          const CRect& destRect, CBlitType* blitType) {
  AmplifyPlanes(source, sourceRect, dest, destRect, blitType, SpanLevel565);
}

void LightLevelBlend565(CFrameInterface* source, const CRect& sourceRect, CFrameInterface* dest,
                        const CRect& destRect, CBlitType* blitType) {
  RunPlainKernel(source, sourceRect, dest, destRect, blitType, CopyRow16, LevelRowMmx);
}
