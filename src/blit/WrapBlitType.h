// Wrapped blits: the source is one tile of an endless pattern. The destination rectangle may be
// larger than the source; source positions wrap around the source's width and height with the
// masks of its width and height shifts (power-of-two sizes). A destination pixel at (x, y) from
// the rectangle's corner, with (sx, sy) the source rectangle's corner, reads:
//
//   CWrapBlitType            column (sx + x) AND Wm, row (sy + y) AND Hm
//   CWrapVerticalBlitType    column x (whole rows from column 0), row (sy + y) AND Hm
//   CWrapHorizontalBlitType  column (sx + x) AND Wm, row sy + y
//
// No position outside the source is ever read: a source whose size is not a power of two wraps
// by its true size, the vertical type repeats the row when the destination is wider than the
// source, and the horizontal type skips rows that fall outside the source.
#pragma once

#include <cstdint>

#include "blit/BlitType.h"

class CWrapBlitType : public CBlitType {
 public:
  CWrapBlitType();
  ~CWrapBlitType() override;
};

class CWrapVerticalBlitType : public CBlitType {
 public:
  CWrapVerticalBlitType();
  ~CWrapVerticalBlitType() override;
};

class CWrapHorizontalBlitType : public CBlitType {
 public:
  CWrapHorizontalBlitType();
  ~CWrapHorizontalBlitType() override;
};

CWrapBlitType* GetWrapBlitType();
CWrapVerticalBlitType* GetWrapVerticalBlitType();
CWrapHorizontalBlitType* GetWrapHorizontalBlitType();

// Each colour channel dc + trunc(((sc - dc) * a + 255) / 256) with a = (source alpha * level + 255)
// >> 8; the result's alpha byte is 255.
uint32_t BlendArgb32Level(uint32_t dest, uint32_t source, uint32_t level);

// Kernels of CWrapBlitType (the other two types have their own row rules, same pixel rules).
void WrapCopy(CFrameInterface*, const CRect&, CFrameInterface*, const CRect&, CBlitType*);
void WrapCopy24To32(CFrameInterface*, const CRect&, CFrameInterface*, const CRect&, CBlitType*);
void WrapBlend32(CFrameInterface*, const CRect&, CFrameInterface*, const CRect&, CBlitType*);
// Recolours the whole 16-bit run-length destination from the wrapped source: control bytes,
// run lengths and alpha bytes stay, so the frame keeps its shape and takes the texture's colours.
void WrapRecolour565(CFrameInterface*, const CRect&, CFrameInterface*, const CRect&, CBlitType*);
