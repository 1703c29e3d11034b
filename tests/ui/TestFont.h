// A font of fixed metrics for the toolkit's tests: every character 6 pixels wide unless asked
// otherwise, a line height of 10 (so a unit of 2 pixels), each glyph a solid 4 x 8 block.
#pragma once

#include "frame/Frame.h"
#include "vector/Font.h"

class CTestFont : public CFont {
 public:
  explicit CTestFont(int32_t advance = 6) {
    SetKnownLineHeight(10);
    m_Block.Create(4, 8, 32);
    m_Block.FillAll(CColor::CColorRGBA(255, 255, 255, 255));
    m_Glyph.m_pFrame = &m_Block;
    m_Glyph.m_Advance = advance;
    m_Glyph.m_InkBottom = 8;
  }
  ~CTestFont() override { m_Glyph.m_pFrame = nullptr; }
  const CFontGlyph& GetCharGlyph(uint8_t) override { return m_Glyph; }
  const CFontGlyph& GetWideCharGlyph(uint16_t) override { return m_Glyph; }
  const CFontGlyph& GetGlyph(uint32_t) override { return m_Glyph; }

 private:
  CFrame m_Block;
  CFontGlyph m_Glyph;
};
