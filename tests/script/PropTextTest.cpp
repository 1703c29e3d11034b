/*
 * Tests a prop that shows a line or block of text: which words it shows, the box it is hit in, how
 * it is cut or broken into lines, and which screen cells it marks when it moves. AfterRead and
 * Update settle the shown text, and Draw measures it. The tests that draw use a generated font and
 * a black frame, and then look at the pixels or the dirty grid.
 */
#include "script/PropText.h"

#include <gtest/gtest.h>

#include "frame/DirtyRectFrame.h"
#include "platform/ScreenFrame.h"
#include "vector/Font.h"
#include "vector/FontList.h"
#include "vector/FontTestData.h"

namespace {

// Provides a font and a drawing target. The base SetUp runs first because the font files go into
// its folder, and TearDown undoes the steps in reverse. The frame is filled with black so that lit
// pixels can only come from the text.
class PropTextFontTest : public fonttest::FontDataFolder {
 protected:
  void SetUp() override {
    FontDataFolder::SetUp();
    WriteDefaultFonts();
    GetFontList().AddWithObject(new CFont, "Test Font");
    m_Font = GetFontList().Find("Test Font");
    m_Screen.Create(800, 600, 32);
    m_Screen.FillAll(CColor::CColorRGBA(0, 0, 0, 255));
    SetCurrentDirtyRectFrame(&m_Screen);
  }
  void TearDown() override {
    SetCurrentDirtyRectFrame(nullptr);
    GetFontList().RemoveAll();
    FontDataFolder::TearDown();
  }
  // The first and last columns with any lit pixel, -1 when none.
  void LitColumns(int32_t& first, int32_t& last) {
    first = last = -1;
    // Rows 250 to 399 alone are searched, so the text under test must be drawn near y = 300. One
    // lit pixel settles a column, hence the break.
    for (int32_t x = 0; x < 800; ++x)
      for (int32_t y = 250; y < 400; ++y) {
        CColor colour;
        m_Screen.GetPixel(x, y, colour);
        if (colour.GetRed() + colour.GetGreen() + colour.GetBlue() > 0) {
          if (first < 0) first = x;
          last = x;
          break;
        }
      }
  }
  CDirtyRectFrame m_Screen;
  int32_t m_Font = 0;
};

}  // namespace

TEST(PropText, WithoutDisplayTextTheNameShows) {
  CPropText text;
  text.SetName("Start Game");
  // An empty display text takes over the prop's name here, after loading; a given text is left
  // alone, as the second half shows.
  text.AfterRead(nullptr);
  EXPECT_EQ(text.m_DisplayText.m_Text.Compare(DString("Start Game")), 0);
  text.Update(0.1f);
  EXPECT_EQ(text.GetShownText().Compare(DString("Start Game")), 0);
  // A given text is kept.
  CPropText given;
  given.SetName("Name");
  given.m_DisplayText.m_Text = "Given";
  given.AfterRead(nullptr);
  EXPECT_EQ(given.m_DisplayText.m_Text.Compare(DString("Given")), 0);
}

TEST(PropText, BoundsHitLeftAndTopAndMissRightAndBottom) {
  CPropText text;
  text.SetInitialPositionInt(CIntPair{100, 200});
  // Before any drawing the measured size is 64 x 64.
  const CRect bounds = text.GetBounds();
  // A margin of 4 surrounds the 64 x 64 text: 100 - 4 = 96 and 100 + 64 + 4 = 168. Left and top
  // belong to the box, right and bottom do not.
  EXPECT_EQ(bounds, (CRect{96, 196, 168, 268}));
  EXPECT_TRUE(text.HitTestPoint(CIntPair{96, 196}));
  EXPECT_FALSE(text.HitTestPoint(CIntPair{168, 200}));
  EXPECT_FALSE(text.HitTestPoint(CIntPair{100, 268}));
  // Centring puts half of the 64 on each side of x = 100; justification 2 ends the text at 100,
  // leaving just the margin to its right.
  text.m_Justification = 1;
  EXPECT_EQ(text.GetBounds().left, 100 - 32 - 4);
  text.m_Justification = 2;
  EXPECT_EQ(text.GetBounds().right, 100 + 4);
}

TEST_F(PropTextFontTest, AnUnwrappedLineIsCutToTheWidthAboutItsCentre) {
  CPropText text;
  text.m_Font = m_Font;
  text.m_DisplayText.m_Text = "WWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWW";
  text.SetPosition(FPoint{400.0f, 300.0f});
  text.SyncCachedPosition();
  CFont* font = GetFontList().GetAt(m_Font);
  // Makes sure the line is far wider than 100, or the cut would go untested.
  ASSERT_GE(font->GetStringWidth(text.m_DisplayText.m_Text), 300);
  text.m_MaxTextWidth = 100;
  text.m_bAllowWrapping = 0;
  text.m_Justification = 1;
  text.Draw();
  EXPECT_EQ(text.GetMeasuredWidth(), 100u);
  int32_t first = 0, last = 0;
  LitColumns(first, last);
  // 100 pixels about x = 400 are columns 350 to 449. Up to three blank columns are allowed at each
  // end, as a letter need not fill its cell.
  EXPECT_GE(first, 350);
  EXPECT_LE(first, 353);
  EXPECT_LE(last, 449);
  EXPECT_GE(last, 446);
}

TEST_F(PropTextFontTest, LineBreakMarksDrawTwoLines) {
  CPropText text;
  text.m_Font = m_Font;
  text.m_DisplayText.m_Text = "Hello<br>World";
  text.m_MaxTextWidth = 400;
  text.SetPosition(FPoint{100.0f, 300.0f});
  text.Draw();
  CFont* font = GetFontList().GetAt(m_Font);
  // More than one and a half point sizes cannot be a single line. Multiplying before dividing
  // avoids losing the half.
  EXPECT_GT(text.GetMeasuredHeight(), static_cast<uint32_t>(font->GetPointSize()) * 3 / 2);
}

// A text that moves marks where it stood, to be drawn over, and where it stands now; a screen
// drawn by dirty rectangles would otherwise keep the old words and never show the new place.
TEST_F(PropTextFontTest, AMovingTextMarksItsOldAndNewPlace) {
  CPropText text;
  text.m_Font = m_Font;
  text.m_DisplayText.m_Text = "Moving";
  text.SetInitialPositionInt({100, 300});
  text.SetPosition(FPoint{100.0f, 300.0f});
  // The first Update settles the shown text, and the grid is cleared later, so the marks checked
  // below come from the move alone.
  text.Update(0.0f);
  ASSERT_EQ(text.GetShownText().Compare(DString("Moving")), 0);
  text.SetVelocity(FPoint{3000.0f, 0.0f});
  m_Screen.ClearDirtyGrid();
  // 3000 * 0.1 moves the text 300 pixels, from x = 100 to 400.
  text.Update(0.1f);
  const CDirtyGrid& grid = m_Screen.GetMainGrid();
  // Grid cells are 32 pixels wide, so x = 100 is column 3, 400 is column 12 and y = 300 is row 9.
  EXPECT_TRUE(grid.IsCellDirty(100 >> 5, 300 >> 5)) << "the old words stay";
  EXPECT_TRUE(grid.IsCellDirty(400 >> 5, 300 >> 5)) << "the new place is not drawn";
  // Column 7 lies between the two places. It stays unmarked because they are marked separately,
  // not as one joined rectangle.
  EXPECT_FALSE(grid.IsCellDirty(250 >> 5, 300 >> 5));
  // Standing still marks nothing.
  text.SetVelocity(FPoint{0.0f, 0.0f});
  m_Screen.ClearDirtyGrid();
  text.Update(0.1f);
  EXPECT_FALSE(grid.AnyDirty());
}
