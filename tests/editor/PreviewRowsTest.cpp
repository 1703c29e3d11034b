#include "editor/PreviewRows.h"

#include <gtest/gtest.h>

#include "../support/TestSupport.h"
#include "../ui/TestFont.h"
#include "ui/FramedWindow.h"

namespace {

// Glyphs as wide as asked: a grid of sixteen of them can outgrow any frame.
class CWideGlyphFont : public CFont {
 public:
  explicit CWideGlyphFont(int32_t width) {
    SetKnownLineHeight(10);
    m_Block.Create(width, 8, 32);
    m_Glyph.m_pFrame = &m_Block;
    m_Glyph.m_Advance = uint32_t(width);
  }
  ~CWideGlyphFont() override { m_Glyph.m_pFrame = nullptr; }
  const CFontGlyph& GetCharGlyph(uint8_t) override { return m_Glyph; }
  const CFontGlyph& GetWideCharGlyph(uint16_t) override { return m_Glyph; }
  const CFontGlyph& GetGlyph(uint32_t) override { return m_Glyph; }

 private:
  CFrame m_Block;
  CFontGlyph m_Glyph;
};

}  // namespace

TEST(FontPreviewRow, SixteenBySixteenCellsOfTheWidestGlyphAndBothPointSizes) {
  CTestFont pageFont;
  CJWindow::SetDefaultFont(&pageFont);
  const uint32_t depth = GetDefaultFrameBitDepth();
  SetDefaultFrameBitDepth(32);
  {
    CJWindow page(nullptr);
    page.SetRectXYWH(0, 0, 600, 600);
    CWideGlyphFont shown(7);
    CFontPreviewRow row(&shown);
    EXPECT_STREQ(row.GetCategory().GetText(), "Load");
    row.Build(&page, nullptr, &shown, nullptr);
    // W: the wider glyph of the two fonts (7 against 4); H: both point sizes (12 + 12).
    EXPECT_EQ(row.GetCellWidth(), 7);
    EXPECT_EQ(row.GetCellHeight(), 24);
    ASSERT_NE(row.GetPicture(), nullptr);
    EXPECT_EQ(row.GetPicture()->GetWidth(), 16 * 7);
    EXPECT_EQ(row.GetPicture()->GetHeight(), 16 * 24);
    CFrame& grid = const_cast<CFrame&>(row.GetGrid());
    CColor corner, beside;
    // The first 20 codes show only their white corner.
    ASSERT_TRUE(grid.GetPixel(7, 0, corner));
    ASSERT_TRUE(grid.GetPixel(8, 1, beside));
    EXPECT_EQ(corner.GetRed(), 255);
    EXPECT_EQ(beside.GetAlpha(), 0);
    EXPECT_STREQ(page.GetFirstChild()->GetTitleText(), "Preview:");
  }
  {
    CJWindow page(nullptr);
    CWideGlyphFont huge(3000);
    CFontPreviewRow row(&huge);
    row.Build(&page, nullptr, &huge, nullptr);
    EXPECT_EQ(row.GetPicture(), nullptr);  // no picture beyond the largest frame
  }
  SetDefaultFrameBitDepth(depth);
  CJWindow::SetDefaultFont(nullptr);
}
