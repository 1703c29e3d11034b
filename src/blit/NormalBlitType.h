// "Normal": draws a source into a destination unchanged, converting every pixel from the
// source's format to the destination's. Only three pairs blend, and only when the alpha is not
// exactly 1.0: 8 to 8 through the 8-bit blend table, 16 to 16 with Blend565 at the alpha level,
// and 32 to 24 by the source's own alpha scaled by the level.
//
// Conversions to 16 bits differ on purpose: 24-bit sources round each channel to nearest
// through the channel tables, 32-bit sources keep the high bits. Index 0 of an 8-bit source is
// not a key here (it converts like any other index).
//
// Tables the conversions need but nothing may have filled (the 5-6-5 and 15-bit index maps, the
// 8-bit blend table, a blit type's palette) are checked for their full size; while one is
// missing its pair draws nothing.
#pragma once

#include "blit/BlitDispatch.h"
#include "blit/BlitType.h"

class CNormalBlitType : public CBlitType {
 public:
  CNormalBlitType();
  ~CNormalBlitType() override;
};

// The one "Normal" object, built on first use (id 1 of the blit-type list).
CNormalBlitType* GetNormalBlitType();

void NormalBlit8To8(CFrameInterface*, const CRect&, CFrameInterface*, const CRect&, CBlitType*);
void NormalBlit8To16(CFrameInterface*, const CRect&, CFrameInterface*, const CRect&, CBlitType*);
void NormalBlit8To24(CFrameInterface*, const CRect&, CFrameInterface*, const CRect&, CBlitType*);
void NormalBlit8To32(CFrameInterface*, const CRect&, CFrameInterface*, const CRect&, CBlitType*);
void NormalBlit16To8(CFrameInterface*, const CRect&, CFrameInterface*, const CRect&, CBlitType*);
void NormalBlit16To16(CFrameInterface*, const CRect&, CFrameInterface*, const CRect&, CBlitType*);
void NormalBlit16To24(CFrameInterface*, const CRect&, CFrameInterface*, const CRect&, CBlitType*);
void NormalBlit24To8(CFrameInterface*, const CRect&, CFrameInterface*, const CRect&, CBlitType*);
void NormalBlit24To16(CFrameInterface*, const CRect&, CFrameInterface*, const CRect&, CBlitType*);
void NormalBlit32To16(CFrameInterface*, const CRect&, CFrameInterface*, const CRect&, CBlitType*);
// The SSE2 twins of the two conversions to 5-6-5, pixel for pixel the same as the plain ones.
void NormalBlit24To16Sse2(CFrameInterface*, const CRect&, CFrameInterface*, const CRect&, CBlitType*);
void NormalBlit32To16Sse2(CFrameInterface*, const CRect&, CFrameInterface*, const CRect&, CBlitType*);
void NormalBlit32To24(CFrameInterface*, const CRect&, CFrameInterface*, const CRect&, CBlitType*);
void NormalBlit32To32(CFrameInterface*, const CRect&, CFrameInterface*, const CRect&, CBlitType*);
// The vector twins of the copies within one format (each row one wide copy from the row loop;
// a frame copied onto its own pixels takes the plain form) and of the palette lookup onto 5-6-5
// (four lookups a store): the same bytes as the plain twins.
void NormalBlit16To16Wide(CFrameInterface*, const CRect&, CFrameInterface*, const CRect&, CBlitType*);
void NormalBlit32To32Wide(CFrameInterface*, const CRect&, CFrameInterface*, const CRect&, CBlitType*);
void NormalBlit8To16Sse2(CFrameInterface*, const CRect&, CFrameInterface*, const CRect&, CBlitType*);
// A 16-bit translucent run-length source onto 24 bits: both layers drawn at full strength.
void NormalBlitAlpha16To24(CFrameInterface*, const CRect&, CFrameInterface*, const CRect&, CBlitType*);

// The blit type's palette data when it holds 256 colours, else null.
const uint8_t* BlitTypeColours(CBlitType* blitType);

// Runs one of two row spans by the alpha: exactly 1.0 takes opaque; anything else sets
// AlphaLevelRow and takes other. The rectangles are first trimmed to the source.
void RunPlainKernel(CFrameInterface* source, const CRect& sourceRect, CFrameInterface* dest,
                    const CRect& destRect, CBlitType* blitType, RowSpan opaque, RowSpan other,
                    const uint8_t* palette = nullptr);
