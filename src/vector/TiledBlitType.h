// The wallpaper blit type: the destination rectangle is covered with repeated copies of the whole
// source, each drawn as a "Transparent Mask" blit at this type's alpha. The source rectangle's
// left and top are the tiling phase: the first tile starts that far left of and above the
// rectangle's corner. One program-wide instance; any frame blit takes it as its blit type.
#pragma once

#include "blit/BlitType.h"

class CFrameInterface;

class CTiledBlitType : public CBlitType {
 public:
  CTiledBlitType();
  ~CTiledBlitType() override;
};

CTiledBlitType* GetTiledBlitType();

void TileBlitKernel(CFrameInterface* source, const CRect& sourceRect, CFrameInterface* dest,
                    const CRect& destRect, CBlitType* blitType);
