/*
 * Copies and converts pixel rectangles between the 8, 16, 24 and 32-bit formats. A typical kernel
 * picks a row function and, where needed, a lookup table, then hands both to RunPlainKernel, which
 * trims the rectangles, prepares the level row and calls the function row by row. Kernels that
 * need a table of a certain size return without drawing when it is missing or short. Some faster
 * twins walk the rows themselves but keep the same trimming and level-row steps. The constructor
 * at the end registers the kernels by format pair.
 */
#include "blit/NormalBlitType.h"

#include <cstdint>
#include <cstring>

#include "blit/BlendArithmetic.h"
#include "blit/BlitTables.h"
#include "blit/FrameInterface.h"
#include "blit/Palette.h"
#include "blit/RowLoops.h"
#include "blit/RunLength.h"
#include "blit/SpanKernels.h"
#include "blit/VectorSpans.h"
#include "port/RowCopy.h"

namespace {

// The caller passes the number of bytes its largest index can reach, so the row functions can
// index without a test of their own: 768 for 256 three-byte colours, 65,536 for two 8-bit indices
// or one 16-bit pixel, 32,768 for a 15-bit colour.
const uint8_t* FullTable(const CPalette& palette, uint32_t size) {
  return palette.GetData() != nullptr && palette.GetDataSize() >= size ? palette.GetData() : nullptr;
}

void CopyBytes8(uint8_t* d, const uint8_t* s, int32_t n, const uint8_t*, int32_t, int32_t) {
  std::memcpy(d, s, n);
}
void CopyBytes16(uint8_t* d, const uint8_t* s, int32_t n, const uint8_t*, int32_t, int32_t) {
  std::memcpy(d, s, 2 * static_cast<size_t>(n));
}
void CopyBytes32(uint8_t* d, const uint8_t* s, int32_t n, const uint8_t*, int32_t, int32_t) {
  std::memcpy(d, s, 4 * static_cast<size_t>(n));
}

// The destination picks the row and the source the column: destination 2 and source 5 read entry
// 517. TableBlend8 of the light kernels has it the other way round and would read 1,282, so the
// two kinds of table are not interchangeable.
void Lookup8(uint8_t* d, const uint8_t* s, int32_t n, const uint8_t* table, int32_t, int32_t) {
  for (int32_t i = 0; i < n; ++i) d[i] = table[d[i] * 256 + s[i]];
}

// Reads the global 5-6-5 table and not the table argument, which is why its caller passes null.
void Palette8To16(uint8_t* d, const uint8_t* s, int32_t n, const uint8_t*, int32_t, int32_t) {
  for (int32_t i = 0; i < n; ++i) PixelStore16(d + 2 * i, Palette565Table[s[i]]);
}

// Index 255 reads bytes 765 to 767, the end of the 768 bytes that BlitTypeColours demands. The
// bytes keep their order.
void Palette8To24(uint8_t* d, const uint8_t* s, int32_t n, const uint8_t* palette, int32_t, int32_t) {
  for (int32_t i = 0; i < n; ++i) std::memcpy(d + 3 * i, palette + 3 * s[i], 3);
}

// Palette colours have no alpha, so the top byte is set to 255 to make the pixel opaque.
void Palette8To32(uint8_t* d, const uint8_t* s, int32_t n, const uint8_t* palette, int32_t, int32_t) {
  for (int32_t i = 0; i < n; ++i) PixelStore32(d + 4 * i, PixelLoad24(palette + 3 * s[i]) | 0xFF000000u);
}

void IndexMap16To8(uint8_t* d, const uint8_t* s, int32_t n, const uint8_t* map, int32_t, int32_t) {
  for (int32_t i = 0; i < n; ++i) d[i] = map[PixelLoad16(s + 2 * i)];
}

// 5-6-5 pixels carry no alpha of their own, so one level, entry 255, serves the whole row. The
// entry is valid only after SetAlphaLevelRow, which RunPlainKernel calls before it chooses this
// function.
void Level16To16(uint8_t* d, const uint8_t* s, int32_t n, const uint8_t*, int32_t, int32_t) {
  const uint32_t level = AlphaLevelRow[255];
  for (int32_t i = 0; i < n; ++i)
    PixelStore16(d + 2 * i, Blend565(PixelLoad16(d + 2 * i), PixelLoad16(s + 2 * i), level));
}

void Expand16To24(uint8_t* d, const uint8_t* s, int32_t n, const uint8_t*, int32_t, int32_t) {
  for (int32_t i = 0; i < n; ++i) PixelStore24(d + 3 * i, Expand565To24(PixelLoad16(s + 2 * i)));
}

// The three channel entries add up to the map index; the caller checks for 32,768 entries, one for
// each 5-5-5 colour.
void IndexMap24To8(uint8_t* d, const uint8_t* s, int32_t n, const uint8_t* map, int32_t, int32_t) {
  for (int32_t i = 0; i < n; ++i, s += 3)
    d[i] = map[Blue5Table[s[0]] + Green555Table[s[1]] + Red555Table[s[2]]];
}

void Round24To16(uint8_t* d, const uint8_t* s, int32_t n, const uint8_t*, int32_t, int32_t) {
  for (int32_t i = 0; i < n; ++i, s += 3)
    PixelStore16(d + 2 * i, Blue5Table[s[0]] + Green565Table[s[1]] + Red565Table[s[2]]);
}

void Truncate32To16(uint8_t* d, const uint8_t* s, int32_t n, const uint8_t*, int32_t, int32_t) {
  for (int32_t i = 0; i < n; ++i, s += 4) PixelStore16(d + 2 * i, Truncate32To565(s));
}

void Truncate32To16Sse2(uint8_t* d, const uint8_t* s, int32_t n, const uint8_t*, int32_t, int32_t) {
  SpanTruncate32To565Sse2(d, s, n);
}

void Round24To16Sse2(uint8_t* d, const uint8_t* s, int32_t n, const uint8_t*, int32_t, int32_t) {
  SpanRound24To565Sse2(d, s, n);
}

// The fourth source byte, alpha, is dropped, so at full opacity even a pixel with alpha 0
// overwrites the destination.
void Copy32To24(uint8_t* d, const uint8_t* s, int32_t n, const uint8_t*, int32_t, int32_t) {
  for (int32_t i = 0; i < n; ++i) std::memcpy(d + 3 * i, s + 4 * i, 3);
}

void ArgbLevel32To24(uint8_t* d, const uint8_t* s, int32_t n, const uint8_t*, int32_t, int32_t) {
  SpanArgbOver24Level(d, s, n);
}

// Same conversion at every alpha.
void RunSameAtAnyAlpha(CFrameInterface* source, const CRect& sourceRect, CFrameInterface* dest,
                       const CRect& destRect, CBlitType* blitType, RowSpan span, const uint8_t* table) {
  // Passing the function twice makes the alpha choice in RunPlainKernel irrelevant to the pixels;
  // the level row is still set when alpha is not 1.
  RunPlainKernel(source, sourceRect, dest, destRect, blitType, span, span, table);
}

}  // namespace

const uint8_t* BlitTypeColours(CBlitType* blitType) { return FullTable(*blitType->GetPalette(), 768); }

void RunPlainKernel(CFrameInterface* source, const CRect& sourceRect, CFrameInterface* dest,
                    const CRect& destRect, CBlitType* blitType, RowSpan opaque, RowSpan other,
                    const uint8_t* palette) {
  // Trimming rewrites the rectangles, so it works on copies. When it leaves nothing to draw, the
  // return comes before the shared level row is touched.
  CRect s = sourceRect, d = destRect;
  KernelView from, to;
  if (!PrepareKernelViews(source, s, dest, d, from, to)) return;
  RowSpan span = opaque;
  // The comparison is exact: 1.0 alone selects the opaque function, and 0.999 already takes the
  // other one. The level row must be set before the loop, since the row functions receive no
  // level.
  if (blitType->GetAlpha() != 1.0f) {
    SetAlphaLevelRow(blitType);
    span = other;
  }
  ForEachTrimmedRow(from, s, to, d,
                    [span, palette](uint8_t* dst, const uint8_t* src, int32_t width, int32_t x, int32_t y) {
                      span(dst, src, width, palette, x, y);
                    });
}

void NormalBlit8To8(CFrameInterface* source, const CRect& sourceRect, CFrameInterface* dest,
                    const CRect& destRect, CBlitType* blitType) {
  // Full opacity copies the indices and needs no table, so it still draws when the lookup table is
  // missing.
  if (blitType->GetAlpha() == 1.0f) {
    RunPlainKernel(source, sourceRect, dest, destRect, blitType, CopyBytes8, CopyBytes8);
    return;
  }
  // Lookup8 reads no level, so with the same table alpha 0.3 and alpha 0.9 give the same picture.
  const uint8_t* table = FullTable(LookupTableA, 65536);
  if (table == nullptr) return;
  RunPlainKernel(source, sourceRect, dest, destRect, blitType, Lookup8, Lookup8, table);
}

void NormalBlit8To16(CFrameInterface* source, const CRect& sourceRect, CFrameInterface* dest,
                     const CRect& destRect, CBlitType* blitType) {
  RunSameAtAnyAlpha(source, sourceRect, dest, destRect, blitType, Palette8To16, nullptr);
}

namespace {

void RunWithPalette(CFrameInterface* source, const CRect& sourceRect, CFrameInterface* dest,
                    const CRect& destRect, CBlitType* blitType, RowSpan span) {
  const uint8_t* palette = BlitTypeColours(blitType);
  if (palette == nullptr) return;
  // The global palette pointer is valid during this draw only; clearing it afterwards keeps it
  // from outliving the palette data. The row function gets the same pointer as its table argument.
  CurrentBlitPalette = palette;
  RunSameAtAnyAlpha(source, sourceRect, dest, destRect, blitType, span, palette);
  CurrentBlitPalette = nullptr;
}

}  // namespace

void NormalBlit8To24(CFrameInterface* source, const CRect& sourceRect, CFrameInterface* dest,
                     const CRect& destRect, CBlitType* blitType) {
  RunWithPalette(source, sourceRect, dest, destRect, blitType, Palette8To24);
}

void NormalBlit8To32(CFrameInterface* source, const CRect& sourceRect, CFrameInterface* dest,
                     const CRect& destRect, CBlitType* blitType) {
  RunWithPalette(source, sourceRect, dest, destRect, blitType, Palette8To32);
}

void NormalBlit16To8(CFrameInterface* source, const CRect& sourceRect, CFrameInterface* dest,
                     const CRect& destRect, CBlitType* blitType) {
  const uint8_t* map = FullTable(ColourIndexMap565, 65536);
  if (map == nullptr) return;
  RunSameAtAnyAlpha(source, sourceRect, dest, destRect, blitType, IndexMap16To8, map);
}

void NormalBlit16To16(CFrameInterface* source, const CRect& sourceRect, CFrameInterface* dest,
                      const CRect& destRect, CBlitType* blitType) {
  RunPlainKernel(source, sourceRect, dest, destRect, blitType, CopyBytes16, Level16To16);
}

void NormalBlit16To24(CFrameInterface* source, const CRect& sourceRect, CFrameInterface* dest,
                      const CRect& destRect, CBlitType* blitType) {
  RunSameAtAnyAlpha(source, sourceRect, dest, destRect, blitType, Expand16To24, nullptr);
}

void NormalBlit24To8(CFrameInterface* source, const CRect& sourceRect, CFrameInterface* dest,
                     const CRect& destRect, CBlitType* blitType) {
  // The default palette's data serves here as a map from 15-bit colour to index, not as a list of
  // colours.
  const uint8_t* map = FullTable(GetDefaultPalette(), 32768);
  if (map == nullptr) return;
  RunSameAtAnyAlpha(source, sourceRect, dest, destRect, blitType, IndexMap24To8, map);
}

void NormalBlit24To16(CFrameInterface* source, const CRect& sourceRect, CFrameInterface* dest,
                      const CRect& destRect, CBlitType* blitType) {
  RunSameAtAnyAlpha(source, sourceRect, dest, destRect, blitType, Round24To16, nullptr);
}

void NormalBlit24To16Sse2(CFrameInterface* source, const CRect& sourceRect, CFrameInterface* dest,
                          const CRect& destRect, CBlitType* blitType) {
  // Until the channel tables are built the plain form packs every pixel to 0; the vector form
  // computes the rounding instead of reading the tables, so it runs only once they hold it.
  RunSameAtAnyAlpha(source, sourceRect, dest, destRect, blitType,
                    Blue5Table[128] != 0 ? Round24To16Sse2 : Round24To16, nullptr);
}

void NormalBlit32To16(CFrameInterface* source, const CRect& sourceRect, CFrameInterface* dest,
                      const CRect& destRect, CBlitType* blitType) {
  RunSameAtAnyAlpha(source, sourceRect, dest, destRect, blitType, Truncate32To16, nullptr);
}

void NormalBlit32To16Sse2(CFrameInterface* source, const CRect& sourceRect, CFrameInterface* dest,
                          const CRect& destRect, CBlitType* blitType) {
  RunSameAtAnyAlpha(source, sourceRect, dest, destRect, blitType, Truncate32To16Sse2, nullptr);
}

void NormalBlit32To24(CFrameInterface* source, const CRect& sourceRect, CFrameInterface* dest,
                      const CRect& destRect, CBlitType* blitType) {
  RunPlainKernel(source, sourceRect, dest, destRect, blitType, Copy32To24, ArgbLevel32To24);
}

void NormalBlit32To32(CFrameInterface* source, const CRect& sourceRect, CFrameInterface* dest,
                      const CRect& destRect, CBlitType* blitType) {
  // The blit type's alpha has no effect on this pair: all four bytes are copied, source alpha
  // included.
  RunSameAtAnyAlpha(source, sourceRect, dest, destRect, blitType, CopyBytes32, nullptr);
}

void NormalBlitAlpha16To24(CFrameInterface* source, const CRect& sourceRect, CFrameInterface* dest,
                           const CRect& destRect, CBlitType* blitType) {
  // Unlike RunPlainKernel, this sets the level row before clipping, so the row changes even when
  // nothing is left to draw. The same two span sets are used at every alpha.
  if (blitType->GetAlpha() != 1.0f) SetAlphaLevelRow(blitType);
  CRect s = sourceRect, d = destRect;
  if (!ClipKernelRects(source, s, dest, d)) return;
  DrawTranslucentRunFrame(source, s, dest, d, SpanOpaque565To24Set, SpanAlpha565To24Set);
}

namespace {

// Whole rows copied as bytes, straight from the row loop; the rectangles trimmed as the plain
// twins trim them, the level row set on the translucent path as they set it.
void CopyWholeRows(CFrameInterface* source, const CRect& sourceRect, CFrameInterface* dest,
                   const CRect& destRect, CBlitType* blitType) {
  CRect s = sourceRect, d = destRect;
  KernelView from, to;
  if (!PrepareKernelViews(source, s, dest, d, from, to)) return;
  if (blitType->GetAlpha() != 1.0f) SetAlphaLevelRow(blitType);
  // One unit serves both sides, so source and destination must have the same depth. A rectangle
  // 100 pixels wide copies 200 bytes a row at 16 bits and 400 at 32.
  port::CopyRows(to.At(d.left, d.top), to.pitch, from.At(s.left, s.top), from.pitch,
                 size_t(d.GetWidth()) * to.unit, d.GetHeight());
}

}  // namespace

void NormalBlit16To16Wide(CFrameInterface* source, const CRect& sourceRect, CFrameInterface* dest,
                          const CRect& destRect, CBlitType* blitType) {
  // Rectangles within one buffer can overlap, and a translucent blit has to read the destination;
  // both cases go to the plain kernel, which leaves the byte copy with opaque blits between
  // different buffers.
  if (source->GetPixels() == dest->GetPixels() || blitType->GetAlpha() != 1.0f)
    return NormalBlit16To16(source, sourceRect, dest, destRect, blitType);
  CopyWholeRows(source, sourceRect, dest, destRect, blitType);
}

void NormalBlit32To32Wide(CFrameInterface* source, const CRect& sourceRect, CFrameInterface* dest,
                          const CRect& destRect, CBlitType* blitType) {
  // Alpha needs no test here, because the plain kernel copies at any alpha too.
  if (source->GetPixels() == dest->GetPixels())
    return NormalBlit32To32(source, sourceRect, dest, destRect, blitType);
  CopyWholeRows(source, sourceRect, dest, destRect, blitType);
}

// The span called straight from the row loop: a sprite's rows are short.
void NormalBlit8To16Sse2(CFrameInterface* source, const CRect& sourceRect, CFrameInterface* dest,
                         const CRect& destRect, CBlitType* blitType) {
  CRect s = sourceRect, d = destRect;
  KernelView from, to;
  if (!PrepareKernelViews(source, s, dest, d, from, to)) return;
  // The span takes no level; this leaves the shared level row as the plain twin would leave it.
  if (blitType->GetAlpha() != 1.0f) SetAlphaLevelRow(blitType);
  ForEachTrimmedRow(from, s, to, d, [](uint8_t* dst, const uint8_t* src, int32_t width, int32_t, int32_t) {
    SpanPalette8To565Sse2(dst, src, width);
  });
}

namespace {

// A row holds source depth and kind, destination depth and kind, the plain kernel and its faster
// twin, or null without one. Kind 2 is the five-plane run-length format and 4 the translucent one.
// Pairs such as 24 to 24 borrow the transparent kernels, and 32 to 8 has no row at all.
constexpr KernelRegistration kKernels[] = {
    {8, 0, 8, 0, NormalBlit8To8, nullptr},
    {8, 0, 16, 0, NormalBlit8To16, NormalBlit8To16Sse2},
    {8, 0, 24, 0, NormalBlit8To24, nullptr},
    {8, 0, 32, 0, NormalBlit8To32, nullptr},
    {16, 0, 8, 0, NormalBlit16To8, nullptr},
    {16, 0, 16, 0, NormalBlit16To16, NormalBlit16To16Wide},
    {16, 0, 24, 0, NormalBlit16To24, nullptr},
    {16, 0, 32, 0, TransparentBlit16To32, nullptr},
    {24, 0, 8, 0, NormalBlit24To8, nullptr},
    {24, 0, 16, 0, NormalBlit24To16, NormalBlit24To16Sse2},
    {24, 0, 24, 0, TransparentBlit24To24, nullptr},
    {24, 0, 32, 0, TransparentBlit24To32, nullptr},
    {32, 0, 16, 0, NormalBlit32To16, NormalBlit32To16Sse2},
    {32, 0, 24, 0, NormalBlit32To24, nullptr},
    {32, 0, 32, 0, NormalBlit32To32, NormalBlit32To32Wide},
    {8, 2, 8, 0, RunLengthBlit8To8, nullptr},
    {8, 2, 16, 0, RunLengthBlit8To16, nullptr},
    {16, 4, 16, 0, RunLengthBlit16To16, RunLengthBlit16To16Mmx},
    {16, 4, 24, 0, NormalBlitAlpha16To24, nullptr},
    {16, 4, 32, 0, RunLengthBlit16To32, nullptr},
};

}  // namespace

CNormalBlitType::CNormalBlitType() { AddKernels(kKernels); }

CNormalBlitType::~CNormalBlitType() = default;

CNormalBlitType* GetNormalBlitType() {
  // Built on the first call and shared by every caller, so an alpha or palette set on it stays in
  // force for the next user.
  static CNormalBlitType normal;
  return &normal;
}
