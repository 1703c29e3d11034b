/*
 * Row kernels here brighten or darken pixels, or repack them as 5-5-5, and the blit types register
 * them by source and destination depth. Setting a level stores 16-bit amounts in a variable
 * belonging to the type and a byte factor in BlitTint, which the levelled types share; rows read
 * both when they run. A level must therefore be set before the blit, and setting it on another
 * type in between replaces the byte factor. For the screen, ChooseScreenBlit turns a factor into a
 * kind and level, and ApplyScreenBlitChoice turns those into a type ready to draw.
 */
#include "blit/BrightnessBlitTypes.h"

#include <cstring>

#include "blit/BlendArithmetic.h"
#include "blit/BlitDispatch.h"
#include "blit/BlitTables.h"
#include "blit/NormalBlitType.h"
#include "blit/RunLength.h"
#include "blit/SpanKernels.h"

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

namespace {

// The amounts of the last level of each levelled class.
struct Amounts {
  // Step for the five-bit channels, 0..31: level 100 gives 100 >> 3 = 12.
  uint32_t a5 = 0;
  // Step for the six-bit green, 0..63: level 100 gives 100 >> 2 = 25.
  uint32_t a6 = 0;
};
// These need static storage because the row templates take them by reference as template
// arguments, which ties a kernel to its class's amounts at compile time.
Amounts BrightenAmounts;
Amounts DarkenAmounts;
Amounts Brighten555Amounts;
Amounts Darken555Amounts;

// Clamps the level, keeps the class's amounts and puts the byte factor into BlitTint: the level
// itself when brightening, 255 - level when darkening.
int32_t ApplyLevel(int32_t level, Amounts& amounts, bool darken) {
  const uint32_t l = static_cast<uint32_t>(level < 0 ? 0 : (level > 255 ? 255 : level));
  amounts.a5 = l >> 3;
  amounts.a6 = l >> 2;
  // Darkening at level 100 gives the factor 155, and DarkenByte then turns a byte of 200 into 200
  // * 155 >> 8 = 121.
  const uint32_t f = darken ? 255u - l : l;
  // The top byte is 255 at any level; it matters to the kernels that run their rule on alpha.
  BlitTint = f | (f << 8) | (f << 16) | 0xFF000000u;
  return static_cast<int32_t>(l);
}

uint32_t SatAdd(uint32_t c, uint32_t amount, uint32_t max) { return c + amount > max ? max : c + amount; }
// The comparison comes first because an unsigned difference below zero would wrap to a huge value.
uint32_t SatSub(uint32_t c, uint32_t amount) { return c > amount ? c - amount : 0; }

// Converts first and then adds the five-bit step to all three channels, so green loses its low bit
// before the addition. The converted value has bit 15 clear, which is why v >> 10 needs no mask.
uint32_t Brighten555Plain(uint32_t p, const Amounts& a) {
  const uint32_t v = ConvertPixel555(p);
  return (SatAdd(v >> 10, a.a5, 31) << 10) | (SatAdd((v >> 5) & 31, a.a5, 31) << 5) |
         SatAdd(v & 31, a.a5, 31);
}

uint32_t Darken555Plain(uint32_t p, const Amounts& a) {
  const uint32_t v = ConvertPixel555(p);
  return (SatSub(v >> 10, a.a5) << 10) | (SatSub((v >> 5) & 31, a.a5) << 5) | SatSub(v & 31, a.a5);
}

// Rows copy the class's amounts once: stores through byte pointers would otherwise make the
// compiler read them again for every pixel.
using PixelRule = uint32_t (*)(uint32_t, const Amounts&);

uint32_t BrightenRule(uint32_t p, const Amounts& a) { return BrightenPixel565(p, a.a5, a.a6); }
uint32_t DarkenRule(uint32_t p, const Amounts& a) { return DarkenPixel565(p, a.a5, a.a6); }
uint32_t ConvertRule(uint32_t p, const Amounts&) { return ConvertPixel555(p); }
// The four-pixel forms of the 5-5-5 kernels saturate the 6-bit green before dropping its low bit.
uint32_t Brighten555Group(uint32_t p, const Amounts& a) {
  // The order can change green by one step: at level 12 (a5 = 1, a6 = 3) a green of 21 becomes (21
  // + 3) >> 1 = 12 here, but (21 >> 1) + 1 = 11 in Brighten555Plain.
  return ConvertPixel555(BrightenPixel565(p, a.a5, a.a6));
}
// Here too the order shows: at level 12 a green of 20 becomes (20 - 3) >> 1 = 8, while
// Darken555Plain gives 10 - 1 = 9.
uint32_t Darken555Group(uint32_t p, const Amounts& a) {
  return ConvertPixel555(DarkenPixel565(p, a.a5, a.a6));
}

// Applies one rule to a whole row of 16-bit pixels. The three unnamed parameters are there to fit
// the row signature and do not affect the result.
template <PixelRule Rule, const Amounts& Which>
void Row16(uint8_t* d, const uint8_t* s, int32_t n, const uint8_t*, int32_t, int32_t) {
  const Amounts a = Which;
  for (int32_t i = 0; i < n; ++i) PixelStore16(d + 2 * i, Rule(PixelLoad16(s + 2 * i), a));
}

// The group rule of the four-pixel kernels, as saturating 16-bit lane arithmetic with each field
// moved to the top of its lane: eight pixels (two groups) per step. Answers how many it did.
enum class GroupOp { Brighten, Darken, Brighten555, Darken555, Convert555 };

// Without SSE2 this answers 0 and the caller's scalar loop does the groups instead. The caller
// passes a multiple of four pixels, so at most one group of four is left over.
template <GroupOp Op>
int32_t WideGroups(uint8_t* d, const uint8_t* s, int32_t n, const Amounts& a) {
  int32_t i = 0;
#if defined(__SSE2__)
  // The steps are shifted to the top of the 16-bit lane like the fields themselves, so the lane's
  // own saturation at 0xFFFF or 0 doubles as the channel's limit.
  const __m128i red = _mm_set1_epi16(static_cast<int16_t>(a.a5 << 11));
  const __m128i green = _mm_set1_epi16(static_cast<int16_t>(a.a6 << 10));
  const __m128i top5 = _mm_set1_epi16(static_cast<int16_t>(0xF800)),
                top6 = _mm_set1_epi16(static_cast<int16_t>(0xFC00));
  const __m128i mask555 = _mm_set1_epi16(0x7FE0), low5 = _mm_set1_epi16(0x1F);
  // Lane form of ConvertPixel555, with the same two masks.
  auto convert = [&](__m128i v) {
    return _mm_or_si128(_mm_and_si128(_mm_srli_epi16(v, 1), mask555), _mm_and_si128(v, low5));
  };
  for (; i + 8 <= n; i += 8) {
    const __m128i p = _mm_loadu_si128(reinterpret_cast<const __m128i*>(s + 2 * i));
    __m128i out;
    if constexpr (Op == GroupOp::Convert555) {
      out = convert(p);
    } else {
      __m128i r = _mm_and_si128(p, top5);
      // Green moves from bits 5..10 to 10..15; the mask removes the blue bits that moved up
      // beneath it.
      __m128i g = _mm_and_si128(_mm_slli_epi16(p, 5), top6);
      // Shifting by 11 pushes red and green out of the lane, so blue needs no mask.
      __m128i b = _mm_slli_epi16(p, 11);
      if constexpr (Op == GroupOp::Brighten || Op == GroupOp::Brighten555) {
        // A red of 30 plus a step of 3 is 0xF000 + 0x1800, which saturates to 0xFFFF; masking with
        // top5 later leaves 31.
        r = _mm_adds_epu16(r, red);
        g = _mm_adds_epu16(g, green);
        b = _mm_adds_epu16(b, red);
      } else {
        r = _mm_subs_epu16(r, red);
        g = _mm_subs_epu16(g, green);
        b = _mm_subs_epu16(b, red);
      }
      // Saturated lanes can have ones below their field, so red and green are masked before they
      // are joined. Blue loses those bits in its right shift.
      out = _mm_or_si128(_mm_or_si128(_mm_and_si128(r, top5), _mm_srli_epi16(_mm_and_si128(g, top6), 5)),
                         _mm_srli_epi16(b, 11));
      // Converting after the saturation keeps the order of the scalar group rules; doing it
      // earlier would give different greens from the leftover group.
      if constexpr (Op == GroupOp::Brighten555 || Op == GroupOp::Darken555) out = convert(out);
    }
    _mm_storeu_si128(reinterpret_cast<__m128i*>(d + 2 * i), out);
  }
#else
  (void)d;
  (void)s;
  (void)n;
  (void)a;
#endif
  return i;
}

// Single pixels until the destination address is a multiple of 8, then groups of four, then the
// rest one by one: which pixels take the group rule depends on the destination's alignment.
template <PixelRule Single, PixelRule Group, GroupOp Op, const Amounts& Which>
void Row16Mmx(uint8_t* d, const uint8_t* s, int32_t n, const uint8_t*, int32_t, int32_t) {
  const Amounts a = Which;
  int32_t i = 0;
  // A destination address ending in 2 takes three single pixels to reach a multiple of 8. An odd
  // address never gets there, so the whole row then goes through Single.
  while (i < n && (reinterpret_cast<uintptr_t>(d + 2 * i) & 7) != 0) {
    PixelStore16(d + 2 * i, Single(PixelLoad16(s + 2 * i), a));
    ++i;
  }
  // With i = 3 and n = 25 the groups end at 3 + 22 / 4 * 4 = 23: WideGroups does 16 of those
  // pixels, the next loop 4, and the last 2 go through Single.
  const int32_t groupsEnd = i + (n - i) / 4 * 4;
  i += WideGroups<Op>(d + 2 * i, s + 2 * i, groupsEnd - i, a);
  // Takes the groups WideGroups left, with the same rule, so the output does not depend on whether
  // SSE2 was compiled in.
  for (; i < groupsEnd; ++i) PixelStore16(d + 2 * i, Group(PixelLoad16(s + 2 * i), a));
  for (; i < n; ++i) PixelStore16(d + 2 * i, Single(PixelLoad16(s + 2 * i), a));
}

template <PixelRule Rule, const Amounts& Which>
void Row16To32(uint8_t* d, const uint8_t* s, int32_t n, const uint8_t*, int32_t, int32_t) {
  const Amounts a = Which;
  for (int32_t i = 0; i < n; ++i) {
    // The destination's alpha byte is read back and kept, unlike in BytesRow, which writes a new
    // one.
    const uint32_t alpha = PixelLoad32(d + 4 * i) & 0xFF000000u;
    PixelStore32(d + 4 * i, Expand565To24(Rule(PixelLoad16(s + 2 * i), a)) | alpha);
  }
}

uint32_t BrightenByte(uint32_t c, uint32_t tint) { return SatAdd(c, tint, 255); }
// The shift divides by 256, not 255, so even the factor 255 of level 0 lowers nonzero bytes by
// one: 255 * 255 >> 8 = 254.
uint32_t DarkenByte(uint32_t c, uint32_t tint) { return (c * tint) >> 8; }
// Ignoring the tint lets BytesTo16Row serve as a plain conversion, whatever level was last put
// into BlitTint.
uint32_t KeepByte(uint32_t c, uint32_t) { return c; }

using ByteRule = uint32_t (*)(uint32_t, uint32_t);

// The factor of each byte from BlitTint (blue, green, red, alpha).
struct TintBytes {
  // The order matches the bytes of a pixel in memory, so t[i] belongs to byte i.
  uint32_t t[4];
  TintBytes() : t{BlitTint & 0xFF, (BlitTint >> 8) & 0xFF, (BlitTint >> 16) & 0xFF, BlitTint >> 24} {}
};

// Byte pixels of SourceUnit bytes into DestUnit bytes; a 4-byte destination gets alpha 0, or
// with RuleOnAlpha the rule applied to the source alpha (the four-pixel 32-bit forms).
template <ByteRule Rule, int SourceUnit, int DestUnit, bool RuleOnAlpha>
void BytesRow(uint8_t* d, const uint8_t* s, int32_t n, const uint8_t*, int32_t, int32_t) {
  // The factors are unpacked once for the row, so a new level takes effect from the next row call.
  const TintBytes tint;
  for (int32_t i = 0; i < n; ++i, d += DestUnit, s += SourceUnit) {
    d[0] = static_cast<uint8_t>(Rule(s[0], tint.t[0]));
    d[1] = static_cast<uint8_t>(Rule(s[1], tint.t[1]));
    d[2] = static_cast<uint8_t>(Rule(s[2], tint.t[2]));
    // RuleOnAlpha reads s[3] and so needs a four-byte source. Brightening adds 255 and saturates
    // alpha to 255; darkening multiplies by 255 and shifts, which lowers a nonzero alpha by one.
    if constexpr (DestUnit == 4) d[3] = RuleOnAlpha ? static_cast<uint8_t>(Rule(s[3], tint.t[3])) : 0;
  }
}

// Applies the rule to the bytes first and packs them through the channel tables afterwards. The
// rules return at most 255, so a result remains a valid byte index.
template <ByteRule Rule, int SourceUnit, bool To555>
void BytesTo16Row(uint8_t* d, const uint8_t* s, int32_t n, const uint8_t*, int32_t, int32_t) {
  const TintBytes tint;
  for (int32_t i = 0; i < n; ++i, s += SourceUnit) {
    const uint32_t b = Rule(s[0], tint.t[0]), g = Rule(s[1], tint.t[1]), r = Rule(s[2], tint.t[2]);
    PixelStore16(d + 2 * i, To555 ? Red555Table[r] + Green555Table[g] + Blue5Table[b]
                                  : Red565Table[r] + Green565Table[g] + Blue5Table[b]);
  }
}

// Keeps the top five bits of each colour byte without rounding and reads no tint. For example
// 0x00FF8040 becomes 0x7C00 | 0x200 | 8 = 0x7E08.
void Truncate32To555Row(uint8_t* d, const uint8_t* s, int32_t n, const uint8_t*, int32_t, int32_t) {
  for (int32_t i = 0; i < n; ++i, s += 4) {
    const uint32_t p = PixelLoad32(s);
    PixelStore16(d + 2 * i, ((p >> 9) & 0x7C00) | ((p >> 6) & 0x3E0) | ((p >> 3) & 0x1F));
  }
}

// Neither the amounts nor BlitTint is read here, so the level of a 5-5-5 type has no effect in
// this row; the colours come from Palette555Table as it stands.
void Palette8To555Row(uint8_t* d, const uint8_t* s, int32_t n, const uint8_t*, int32_t, int32_t) {
  for (int32_t i = 0; i < n; ++i) PixelStore16(d + 2 * i, Palette555Table[s[i]]);
}

// Both span arguments get the same row function, and the rows used with it ignore their last three
// parameters, so an alpha value handed to them cannot change the pixels.
template <RowSpan Span>
void SameAtAnyAlpha(CFrameInterface* source, const CRect& sourceRect, CFrameInterface* dest,
                    const CRect& destRect, CBlitType* blitType) {
  RunPlainKernel(source, sourceRect, dest, destRect, blitType, Span, Span);
}

// Run-length spans of the brighten type: every source colour is brightened before use.
uint32_t Bright(uint32_t v) { return BrightenRule(v & 0xFFFF, BrightenAmounts); }

// Literal spans bring a colour for each pixel, so the brightening has to happen inside the loop.
void OpaqueLiteral(uint8_t* d, const uint8_t* s, const uint8_t*, int n) {
  for (int i = 0; i < n; ++i) PixelStore16(d + 2 * i, Bright(PixelLoad16(s + 2 * i)));
}
// A fill repeats one colour, so it is brightened once before the loop.
void OpaqueFill(uint8_t* d, uint32_t v, uint32_t, int n) {
  const uint32_t b = Bright(v);
  for (int i = 0; i < n; ++i) PixelStore16(d + 2 * i, b);
}
// The source colour is brightened before blending; the destination pixel enters the blend as it
// is, so the background shows through at its own brightness.
void AlphaLiteral(uint8_t* d, const uint8_t* s, const uint8_t* a, int n) {
  for (int i = 0; i < n; ++i)
    PixelStore16(d + 2 * i, Blend565(PixelLoad16(d + 2 * i), Bright(PixelLoad16(s + 2 * i)), a[i]));
}
void AlphaFill(uint8_t* d, uint32_t v, uint32_t a, int n) {
  const uint32_t b = Bright(v);
  for (int i = 0; i < n; ++i) PixelStore16(d + 2 * i, Blend565(PixelLoad16(d + 2 * i), b, a & 0xFF));
}
// Uses the row's entry for alpha 255, the weight of a fully opaque pixel at the blit type's alpha.
// SetAlphaLevelRow must have run before.
void LevelLiteral(uint8_t* d, const uint8_t* s, const uint8_t*, int n) {
  for (int i = 0; i < n; ++i)
    PixelStore16(d + 2 * i,
                 Blend565(PixelLoad16(d + 2 * i), Bright(PixelLoad16(s + 2 * i)), AlphaLevelRow[255]));
}
void LevelFill(uint8_t* d, uint32_t v, uint32_t, int n) {
  const uint32_t b = Bright(v);
  for (int i = 0; i < n; ++i)
    PixelStore16(d + 2 * i, Blend565(PixelLoad16(d + 2 * i), b, AlphaLevelRow[255]));
}
// Maps the pixel's own alpha through AlphaLevelRow, so both that alpha and the type's alpha count
// in one blend.
void ScaledLiteral(uint8_t* d, const uint8_t* s, const uint8_t* a, int n) {
  for (int i = 0; i < n; ++i)
    PixelStore16(d + 2 * i,
                 Blend565(PixelLoad16(d + 2 * i), Bright(PixelLoad16(s + 2 * i)), AlphaLevelRow[a[i]]));
}
void ScaledFill(uint8_t* d, uint32_t v, uint32_t a, int n) {
  const uint32_t b = Bright(v);
  // The run has one alpha, so its weight is looked up once.
  const uint32_t w = AlphaLevelRow[a & 0xFF];
  for (int i = 0; i < n; ++i) PixelStore16(d + 2 * i, Blend565(PixelLoad16(d + 2 * i), b, w));
}

// Shared by the brighten type's run-length kernels, which BrightenRun picks in pairs: one set for
// opaque runs and one for runs with alpha.
SpanKernelSet BrightenOpaqueSpans;
SpanKernelSet BrightenAlphaSpans;
SpanKernelSet BrightenLevelSpans;
SpanKernelSet BrightenScaledSpans;

// Must run before a run-length blit draws; the CBrightenBlitType constructor calls it ahead of
// registering the kernels that use the sets.
void FillBrightenSpanSets() {
  FillSpanKernelSet(BrightenOpaqueSpans, OpaqueLiteral, OpaqueFill, 2, 2);
  FillSpanKernelSet(BrightenAlphaSpans, AlphaLiteral, AlphaFill, 2, 2);
  FillSpanKernelSet(BrightenLevelSpans, LevelLiteral, LevelFill, 2, 2);
  FillSpanKernelSet(BrightenScaledSpans, ScaledLiteral, ScaledFill, 2, 2);
}

// The four-pixel form brightens by the same per-channel saturation, so both forms share spans.
void BrightenRun(CFrameInterface* source, const CRect& sourceRect, CFrameInterface* dest,
                 const CRect& destRect, CBlitType* blitType) {
  // Clipping changes the rectangles, so it works on copies and the caller's stay as they were.
  CRect s = sourceRect, d = destRect;
  if (!ClipKernelRects(source, s, dest, d)) return;
  // An alpha of exactly 1 skips the level table; other values take the second pair of sets.
  if (blitType->GetAlpha() == 1.0f) {
    DrawTranslucentRunFrame(source, s, dest, d, BrightenOpaqueSpans, BrightenAlphaSpans);
  } else {
    // Has to come before the draw, because the level and scaled spans read AlphaLevelRow for their
    // weights.
    SetAlphaLevelRow(blitType);
    DrawTranslucentRunFrame(source, s, dest, d, BrightenLevelSpans, BrightenScaledSpans);
  }
}

void BrightenRun565(CFrameInterface* source, const CRect& sourceRect, CFrameInterface* dest,
                    const CRect& destRect, CBlitType* blitType) {
  BrightenRun(source, sourceRect, dest, destRect, blitType);
}

void BrightenRun565Mmx(CFrameInterface* source, const CRect& sourceRect, CFrameInterface* dest,
                       const CRect& destRect, CBlitType* blitType) {
  BrightenRun(source, sourceRect, dest, destRect, blitType);
}

}  // namespace

// Limits each channel separately, so no carry spills into its neighbour. At level 16 (a5 = 2, a6 =
// 4) the pixel 0x8410, with channels 16, 32, 16, becomes 18, 36, 18, or 0x9492.
uint32_t BrightenPixel565(uint32_t p, uint32_t a5, uint32_t a6) {
  return (SatAdd((p >> 11) & 31, a5, 31) << 11) | (SatAdd((p >> 5) & 63, a6, 63) << 5) |
         SatAdd(p & 31, a5, 31);
}

// The counterpart stops at zero: with the same amounts 0x8410 becomes 14, 28, 14, or 0x738E.
uint32_t DarkenPixel565(uint32_t p, uint32_t a5, uint32_t a6) {
  return (SatSub((p >> 11) & 31, a5) << 11) | (SatSub((p >> 5) & 63, a6) << 5) | SatSub(p & 31, a5);
}

// The mask 0x7FE0 also clears the bit that red's lowest bit does not need: 0xFFFF becomes 0x7FFF,
// and 0x0020, the lowest green bit alone, becomes 0.
uint32_t ConvertPixel555(uint32_t p) { return ((p >> 1) & 0x7FE0) | (p & 0x1F); }

CBrightnessBlitType::~CBrightnessBlitType() = default;

namespace {

// The last column holds the second form of a kernel, or nullptr where there is none. The two
// 32-to-32 forms differ in alpha: the first writes 0, the second applies the rule to the source's
// alpha. The closing entry is the run-length kernel, which the other tables here do not have.
constexpr KernelRegistration kBrightenKernels[] = {
    {8, 0, 16, 0, NormalBlit8To16, nullptr},
    {16, 0, 16, 0, SameAtAnyAlpha<Row16<BrightenRule, BrightenAmounts>>,
     SameAtAnyAlpha<Row16Mmx<BrightenRule, BrightenRule, GroupOp::Brighten, BrightenAmounts>>},
    {16, 0, 32, 0, SameAtAnyAlpha<Row16To32<BrightenRule, BrightenAmounts>>, nullptr},
    {24, 0, 16, 0, NormalBlit24To16, nullptr},
    {24, 0, 24, 0, SameAtAnyAlpha<BytesRow<BrightenByte, 3, 3, false>>, nullptr},
    {24, 0, 32, 0, SameAtAnyAlpha<BytesRow<BrightenByte, 3, 4, false>>, nullptr},
    {32, 0, 16, 0, SameAtAnyAlpha<BytesTo16Row<BrightenByte, 4, false>>, nullptr},
    {32, 0, 24, 0, SameAtAnyAlpha<BytesRow<BrightenByte, 4, 3, false>>, nullptr},
    {32, 0, 32, 0, SameAtAnyAlpha<BytesRow<BrightenByte, 4, 4, false>>,
     SameAtAnyAlpha<BytesRow<BrightenByte, 4, 4, true>>},
    {16, 4, 16, 0, BrightenRun565, BrightenRun565Mmx},
};

constexpr KernelRegistration kDarkenKernels[] = {
    {8, 0, 16, 0, NormalBlit8To16, nullptr},
    {16, 0, 16, 0, SameAtAnyAlpha<Row16<DarkenRule, DarkenAmounts>>,
     SameAtAnyAlpha<Row16Mmx<DarkenRule, DarkenRule, GroupOp::Darken, DarkenAmounts>>},
    {16, 0, 32, 0, SameAtAnyAlpha<Row16To32<DarkenRule, DarkenAmounts>>, nullptr},
    {24, 0, 16, 0, SameAtAnyAlpha<BytesTo16Row<DarkenByte, 3, false>>, nullptr},
    {24, 0, 24, 0, SameAtAnyAlpha<BytesRow<DarkenByte, 3, 3, false>>, nullptr},
    {24, 0, 32, 0, SameAtAnyAlpha<BytesRow<DarkenByte, 3, 4, false>>, nullptr},
    {32, 0, 16, 0, SameAtAnyAlpha<BytesTo16Row<DarkenByte, 4, false>>, nullptr},
    {32, 0, 24, 0, SameAtAnyAlpha<BytesRow<DarkenByte, 4, 3, false>>, nullptr},
    {32, 0, 32, 0, SameAtAnyAlpha<BytesRow<DarkenByte, 4, 4, false>>,
     SameAtAnyAlpha<BytesRow<DarkenByte, 4, 4, true>>},
};

// Brighten555Amounts only fills the template parameter: ConvertRule and the Convert555 group
// ignore the amounts, so this type has no level.
constexpr KernelRegistration kConvert555Kernels[] = {
    {8, 0, 16, 0, SameAtAnyAlpha<Palette8To555Row>, nullptr},
    {16, 0, 16, 0, SameAtAnyAlpha<Row16<ConvertRule, Brighten555Amounts>>,
     SameAtAnyAlpha<Row16Mmx<ConvertRule, ConvertRule, GroupOp::Convert555, Brighten555Amounts>>},
    {24, 0, 16, 0, SameAtAnyAlpha<BytesTo16Row<KeepByte, 3, true>>, nullptr},
    {32, 0, 16, 0, SameAtAnyAlpha<Truncate32To555Row>, nullptr},
};

// The 16-bit pair uses different rules for single and grouped pixels, so neighbouring pixels of
// one colour can differ by a green step.
constexpr KernelRegistration kBrighten555Kernels[] = {
    {8, 0, 16, 0, SameAtAnyAlpha<Palette8To555Row>, nullptr},
    {16, 0, 16, 0, SameAtAnyAlpha<Row16<Brighten555Plain, Brighten555Amounts>>,
     SameAtAnyAlpha<Row16Mmx<Brighten555Plain, Brighten555Group, GroupOp::Brighten555, Brighten555Amounts>>},
    {24, 0, 16, 0, SameAtAnyAlpha<BytesTo16Row<BrightenByte, 3, true>>, nullptr},
    {32, 0, 16, 0, SameAtAnyAlpha<BytesTo16Row<BrightenByte, 4, true>>, nullptr},
};

constexpr KernelRegistration kDarken555Kernels[] = {
    {8, 0, 16, 0, SameAtAnyAlpha<Palette8To555Row>, nullptr},
    {16, 0, 16, 0, SameAtAnyAlpha<Row16<Darken555Plain, Darken555Amounts>>,
     SameAtAnyAlpha<Row16Mmx<Darken555Plain, Darken555Group, GroupOp::Darken555, Darken555Amounts>>},
    {24, 0, 16, 0, SameAtAnyAlpha<BytesTo16Row<DarkenByte, 3, true>>, nullptr},
    {32, 0, 16, 0, SameAtAnyAlpha<BytesTo16Row<DarkenByte, 4, true>>, nullptr},
};

}  // namespace

CBrightenBlitType::CBrightenBlitType() {
  FillBrightenSpanSets();
  AddKernels(kBrightenKernels);
}
CBrightenBlitType::~CBrightenBlitType() = default;

void CBrightenBlitType::SetBrightnessLevel(int32_t level) {
  // m_Level keeps the clamped level, so GetBrightnessLevel may answer less than was asked for: 300
  // is stored as 255.
  m_Level = ApplyLevel(level, BrightenAmounts, false);
}

CDarkenBlitType::CDarkenBlitType() { AddKernels(kDarkenKernels); }
CDarkenBlitType::~CDarkenBlitType() = default;

void CDarkenBlitType::SetBrightnessLevel(int32_t level) { m_Level = ApplyLevel(level, DarkenAmounts, true); }

CConvert555BlitType::CConvert555BlitType() { AddKernels(kConvert555Kernels); }
CConvert555BlitType::~CConvert555BlitType() = default;

CBrighten555BlitType::CBrighten555BlitType() { AddKernels(kBrighten555Kernels); }
CBrighten555BlitType::~CBrighten555BlitType() = default;

void CBrighten555BlitType::SetBrightnessLevel(int32_t level) {
  m_Level = ApplyLevel(level, Brighten555Amounts, false);
}

CDarken555BlitType::CDarken555BlitType() { AddKernels(kDarken555Kernels); }
CDarken555BlitType::~CDarken555BlitType() = default;

void CDarken555BlitType::SetBrightnessLevel(int32_t level) {
  // Writes this class's own amounts, so 16-bit kernels of the other types keep their level, while
  // the BlitTint they share changes.
  m_Level = ApplyLevel(level, Darken555Amounts, true);
}

// The instance is built on the first call and lives until the program ends; callers share it,
// level included, and must not delete it.
CBrightenBlitType* GetBrightenBlitType() {
  static CBrightenBlitType type;
  return &type;
}
CDarkenBlitType* GetDarkenBlitType() {
  static CDarkenBlitType type;
  return &type;
}
CConvert555BlitType* GetConvert555BlitType() {
  static CConvert555BlitType type;
  return &type;
}
CBrighten555BlitType* GetBrighten555BlitType() {
  static CBrighten555BlitType type;
  return &type;
}
CDarken555BlitType* GetDarken555BlitType() {
  static CDarken555BlitType type;
  return &type;
}

int32_t ScreenBrightnessLevel(float factor) {
  // A NaN factor fails the next comparison and becomes -100, so it ends up as the darkest level
  // rather than an undefined integer conversion.
  float change = factor - 1.0f;
  // Far outside the level range the result only needs to stay outside it.
  if (!(change > -100.0f)) change = -100.0f;
  if (change > 100.0f) change = 100.0f;
  // Factor 1.5 gives 64 and factor 2 gives 128, so brightening rises at about half the rate of
  // darkening.
  int32_t level = static_cast<int32_t>(change * 128.0f);
  // Tests the already truncated value: factor 0.5 first gives -64 and then -127, but 0.995 gives 0
  // and stays there, although 255 times its change would truncate to -1.
  if (level < 0) level = static_cast<int32_t>(change * 255.0f);
  return level;
}

ScreenBlitChoice ChooseScreenBlit(float factor, uint32_t bitsPerPixel, bool is565) {
  if (bitsPerPixel != 16 && bitsPerPixel != 24 && bitsPerPixel != 32) return {ScreenBlitKind::Normal, 0};
  const int32_t level = ScreenBrightnessLevel(factor);
  const bool fiveSixFive = bitsPerPixel == 16 && is565;
  // Below these levels the 16-bit step is zero: 4 is the first level where a6 = level >> 2 reaches
  // 1, and 8 the first where a5 = level >> 3 does.
  const int32_t threshold = fiveSixFive ? 4 : 8;
  // A 5-5-5 screen needs its pixels repacked even at normal brightness, so this branch ends in a
  // conversion instead of Normal.
  if (bitsPerPixel == 16 && !is565) {
    if (level >= threshold) return {ScreenBlitKind::Brighten555, level};
    if (level <= -threshold) return {ScreenBlitKind::Darken555, -level};
    return {ScreenBlitKind::Convert555, 0};
  }
  if (level >= threshold) return {ScreenBlitKind::Brighten, level};
  // The level is passed on as a positive amount, since SetBrightnessLevel clamps negative values
  // to 0. Large ones are cut to 255 there.
  if (level <= -threshold) return {ScreenBlitKind::Darken, -level};
  return {ScreenBlitKind::Normal, 0};
}

CBlitType* ApplyScreenBlitChoice(const ScreenBlitChoice& choice, CBlitType* requested) {
  // Compares the pointer itself, so just the shared normal instance is replaced.
  if (requested != GetNormalBlitType()) return requested;
  CBrightnessBlitType* levelled = nullptr;
  switch (choice.kind) {
    case ScreenBlitKind::Normal:
      return requested;
    case ScreenBlitKind::Convert555:
      return GetConvert555BlitType();
    case ScreenBlitKind::Brighten:
      levelled = GetBrightenBlitType();
      break;
    case ScreenBlitKind::Darken:
      levelled = GetDarkenBlitType();
      break;
    case ScreenBlitKind::Brighten555:
      levelled = GetBrighten555BlitType();
      break;
    case ScreenBlitKind::Darken555:
      levelled = GetDarken555BlitType();
      break;
  }
  // Set on each use, not just when the choice changes, because another levelled type may have
  // overwritten BlitTint since the last blit.
  levelled->SetBrightnessLevel(choice.level);
  return levelled;
}
