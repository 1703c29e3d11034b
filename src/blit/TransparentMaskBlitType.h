// "Transparent Mask": colour keys (index 0 of 8-bit sources and value 0 of 16-bit sources draw
// nothing), 32-bit sources drawn by their own alpha, and the run-length sources of RunLength.h.
// Its constructor also completes the span-kernel table, so the global object is built at start-up.
#pragma once

#include "blit/BlitType.h"

class CFrameInterface;

class CTransparentMaskBlitType : public CBlitType {
 public:
  CTransparentMaskBlitType();
  ~CTransparentMaskBlitType() override;
};

// The global "Transparent Mask" object, built on first use.
CTransparentMaskBlitType* GetTransparentMaskBlitType();

// Kernels for plain sources, one per pair; shared with the other blit types that draw a pair the
// same way.
void TransparentBlit8To8(CFrameInterface*, const CRect&, CFrameInterface*, const CRect&, CBlitType*);
void TransparentBlit8To16(CFrameInterface*, const CRect&, CFrameInterface*, const CRect&, CBlitType*);
void TransparentBlit8To24(CFrameInterface*, const CRect&, CFrameInterface*, const CRect&, CBlitType*);
void TransparentBlit8To32(CFrameInterface*, const CRect&, CFrameInterface*, const CRect&, CBlitType*);
void TransparentBlit16To16(CFrameInterface*, const CRect&, CFrameInterface*, const CRect&, CBlitType*);
void TransparentBlit16To24(CFrameInterface*, const CRect&, CFrameInterface*, const CRect&, CBlitType*);
void TransparentBlit16To32(CFrameInterface*, const CRect&, CFrameInterface*, const CRect&, CBlitType*);
void TransparentBlit24To24(CFrameInterface*, const CRect&, CFrameInterface*, const CRect&, CBlitType*);
void TransparentBlit24To32(CFrameInterface*, const CRect&, CFrameInterface*, const CRect&, CBlitType*);
void TransparentBlit32To24(CFrameInterface*, const CRect&, CFrameInterface*, const CRect&, CBlitType*);
// Per pixel with alpha a: below 4 skips, 251 and more copies, else every byte (alpha included)
// moves by (s - d) * (a / 2) / 128 rounded down. The plain form and its SSE2 twin, four pixels
// at a time, give the same bytes.
void TransparentBlit32To32(CFrameInterface*, const CRect&, CFrameInterface*, const CRect&, CBlitType*);
void TransparentBlit32To32Sse2(CFrameInterface*, const CRect&, CFrameInterface*, const CRect&, CBlitType*);
void TransparentBlit32To16(CFrameInterface*, const CRect&, CFrameInterface*, const CRect&, CBlitType*);
