// The registered object that lets a frame carry a palette of its own: frames keep one in their
// dynamic object-pointer property "Palette", which owns it.
#pragma once

#include "blit/Palette.h"
#include "object/Object.h"

class CPaletteHolder : public CObject {
  DECLARE_CLASS_INFO(CPaletteHolder, CObject)

 public:
  CPaletteHolder() = default;
  ~CPaletteHolder() override = default;

  CPalette& GetPalette() { return m_Palette; }

 private:
  CPalette m_Palette;
};
