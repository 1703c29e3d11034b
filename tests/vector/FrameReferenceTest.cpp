/*
 * Checks the scrolling column of text and frame lines, from reading the file to the pixels of each
 * kind of line. A line's prefix selects its frame, font, bars or split, and the elapsed time sets
 * its height: the column starts at the bottom edge of the target and rises. Place puts a single
 * line at a wanted height, and tests compare the result with the same text drawn directly by a
 * font. Drawing also fades lines near the edges through the shared blit type and restarts a column
 * that has left the target.
 */
#include "vector/FrameReference.h"

#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "FontTestData.h"
#include "blit/BlitDispatch.h"
#include "blit/Color.h"
#include "frame/Frame.h"
#include "frame/StandAloneFrame.h"
#include "vector/Font.h"
#include "vector/FontList.h"

using fonttest::FontDataFolder;
using fonttest::FontText;
using fonttest::SamePixels;

namespace {

void Clear(CFrame& frame, int32_t width = 200, int32_t height = 120) {
  ASSERT_TRUE(frame.Create(width, height, 32));
  // Opaque black, so an untouched pixel reads 0xFF000000 in the colour checks.
  frame.FillAll(ColorBlack);
}

class FrameReferenceTest : public FontDataFolder {
 protected:
  void SetUp() override {
    FontDataFolder::SetUp();
    WriteDefaultFonts();
    WriteData("Resources/Fonts/!None.FONT.TXT", FontText(""));
    WriteData("Resources/Fonts/Small.FONT.TXT", FontText("\tPoint Size=10\r\n"));
    WriteData("Resources/Fonts/Large.FONT.TXT", FontText("\tPoint Size=20\r\n"));
    static bool s_Registered = false;
    if (!s_Registered) {
      s_Registered = true;
      GetFontList().Init("Fonts", "Resources|Fonts", 0);
    } else {
      GetFontList().SetSource(nullptr, "Resources|Fonts", 0);
    }
    // The indices are looked up after the scan, and the fonts themselves load when they are first
    // fetched.
    m_Small = GetFontList().Find("Small");
    m_Large = GetFontList().Find("Large");
    ASSERT_GE(m_Small, 0);
    ASSERT_GE(m_Large, 0);
  }
  void TearDown() override {
    GetFontList().RemoveAll();
    FontDataFolder::TearDown();
  }
  CFont* Small() { return GetFontList().GetAt(m_Small); }
  CFont* Large() { return GetFontList().GetAt(m_Large); }
  // A list of one line whose top stands at y in a 120-pixel target, scrolling at 10 a second.
  void Place(CFrameReferenceList& list, const char* line, int32_t y) {
    list.Add(CFrameReference(DString(line)));
    list.SetScrollSpeed(10.0f);
    list.ResetScroll();
    // The line starts at y = 120 and rises 10 pixels a second, so reaching y = 50 takes 70 / 10 =
    // 7 seconds.
    list.AdvanceScroll(float(120 - y) / 10.0f);
  }
  int32_t m_Small = -1, m_Large = -1;
};

}  // namespace

TEST_F(FrameReferenceTest, TheFileGivesOneReferencePerLineWithoutComments) {
  WriteData("Credits.txt", "// made by\r\nFRAME:Nowhere\r\nHello\r\n\r\n&Big\r\n");
  CFrameReferenceList list("Credits.txt", 12.0f);
  // Of the five lines the comment is dropped, while the blank one stays as an empty reference and
  // keeps its place in the column.
  ASSERT_EQ(list.GetCount(), 4);
  EXPECT_STREQ(list.GetReference(0).m_Text.GetText(), "Nowhere");
  // No frame has this name, so the reference falls back to text, with the prefix already removed.
  EXPECT_EQ(list.GetReference(0).m_pFrame, nullptr);
  EXPECT_STREQ(list.GetReference(1).m_Text.GetText(), "Hello");
  EXPECT_STREQ(list.GetReference(2).m_Text.GetText(), "");
  EXPECT_EQ(list.GetScrollSpeed(), 12.0f);
  EXPECT_EQ(list.GetElapsed(), 0.0f);
  // A text line is as high as the font's point size, here 20.
  EXPECT_EQ(list.GetLineHeight(list.GetReference(1), m_Large), 20);

  // A file that does not exist gives an empty list and no error.
  CFrameReferenceList missing("NoSuchFile.txt", 1.0f);
  EXPECT_EQ(missing.GetCount(), 0);
  // The array grows by a fifth, at least by one.
  CFrameReferenceList grown;
  for (int i = 0; i < 7; ++i) EXPECT_EQ(grown.Add(CFrameReference(DString("x"))), i);
  // A fifth of 6 or less is at most 1, so the array grew by one each time and ends at exactly 7.
  EXPECT_EQ(grown.GetCapacity(), 7);
  grown.Clear();
  EXPECT_EQ(grown.GetCount(), 0);
  // Clearing keeps the memory for the next lines.
  EXPECT_EQ(grown.GetCapacity(), 7);
}

TEST_F(FrameReferenceTest, AFrameLineNamesAFrameOfTheFrameList) {
  auto* logo = new CFrame;
  ASSERT_TRUE(logo->Create(6, 9, 32));
  logo->FillAll(CColor::CColorRGBA(255, 0, 0, 255));
  CStandAloneFrameList& frames = GetStandAloneFrameList();
  // The reference looks the frame up while it is constructed, so the frame must be in the list
  // before that.
  frames.AddWithObject(logo, DString("CreditsLogo"));
  CFrameReference reference(DString("FRAME:CreditsLogo"));
  EXPECT_EQ(reference.m_pFrame, logo);
  CFrameReferenceList list;
  list.Add(reference);
  // The height comes from the frame, not from the font passed in.
  EXPECT_EQ(list.GetLineHeight(reference, m_Small), 9);
  list.SetScrollSpeed(10.0f);
  list.AdvanceScroll(7.0f);  // y = 50
  CFrame target;
  Clear(target);
  list.DrawScrolling(&target, m_Small, m_Large);
  CColor c;
  target.GetPixel(100 - 3, 50, c);
  EXPECT_EQ(c.GetARGB(), 0xFFFF0000u);
  target.GetPixel(100 + 2, 58, c);
  EXPECT_EQ(c.GetARGB(), 0xFFFF0000u);
  // The frame is 6 wide and 9 high and centred on x = 100, so it covers x from 97 to 102 and y
  // from 50 to 58; row 59 is black again.
  target.GetPixel(100 + 2, 59, c);
  EXPECT_EQ(c.GetARGB(), 0xFF000000u);
}

// Each line drawn by the scroll against the same text drawn directly.
TEST_F(FrameReferenceTest, LinesDrawAsTheirPrefixesSay) {
  struct Case {
    const char* line;
    int32_t y;
    std::vector<std::pair<const char*, int32_t>> parts;  // text and alignment, at (100, y)
    bool large;
    float opacity;
  };
  // A tilde inside the text splits it at the centre: the left part ends there and the right part
  // begins there, with its tilde kept. A tilde in front is ordinary text. The faded lines are 10
  // high, so one placed at 100 ends at 110 and gets 10 / 15 of full opacity.
  const Case cases[] = {
      {"Hello", 50, {{"Hello", CFont::kAlignCentre}}, false, 1.0f},
      {"&Big", 50, {{"Big", CFont::kAlignCentre}}, true, 1.0f},
      {"~Tilde", 50, {{"~Tilde", CFont::kAlignCentre}}, false, 1.0f},
      {"Left~Right", 50, {{"Left", CFont::kAlignRight}, {"~Right", CFont::kAlignLeft}}, false, 1.0f},
      {"FRAME:Nowhere", 50, {{"Nowhere", CFont::kAlignCentre}}, false, 1.0f},
      // The lower band is 120 / 8 = 15 pixels: a line ending at 110 shows at (120 - 110) / 15.
      {"Hello", 100, {{"Hello", CFont::kAlignCentre}}, false, 10.0f / 15.0f},
      // The upper band: a line starting at 6 shows at 6 / 15.
      {"Hello", 6, {{"Hello", CFont::kAlignCentre}}, false, 6.0f / 15.0f},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.line) + " at " + std::to_string(c.y));
    CFrameReferenceList list;
    Place(list, c.line, c.y);
    CFrame target, expected;
    Clear(target);
    Clear(expected);
    list.DrawScrolling(&target, m_Small, m_Large);
    // The blit type is shared by all drawing, so the fade must be undone before DrawScrolling
    // returns.
    EXPECT_EQ(GetTransparentMaskBlitType()->GetAlpha(), 1.0f);
    GetTransparentMaskBlitType()->SetAlpha(c.opacity);
    for (const auto& part : c.parts)
      (c.large ? Large() : Small())->DrawText(&expected, 100, c.y, DString(part.first), part.second, 0);
    // Reset by hand for the same reason: the next case would otherwise draw faded.
    GetTransparentMaskBlitType()->SetAlpha(1.0f);
    EXPECT_TRUE(SamePixels(target, expected));
    CFrame blank;
    Clear(blank);
    // Rules out that both frames match because nothing was drawn.
    EXPECT_FALSE(SamePixels(target, blank));
  }
}

TEST_F(FrameReferenceTest, BarsUnderTheLine) {
  CFrameReferenceList list;
  Place(list, "_Team", 50);
  CFrame target;
  Clear(target);
  list.DrawScrolling(&target, m_Small, m_Large);
  const int32_t w = Small()->GetStringWidth(DString("Team")), m = Small()->GetLineStep();
  CColor c;
  // The bar covers two rows, starting one below the line step, and reaches half the text's width
  // to either side, both end columns included.
  target.GetPixel(100 - (w >> 1), 50 + m + 1, c);
  EXPECT_EQ(c.GetARGB(), 0xFF9C0000u);
  target.GetPixel(100 + (w >> 1), 50 + m + 2, c);
  EXPECT_EQ(c.GetARGB(), 0xFF9C0000u);
  target.GetPixel(100 + (w >> 1) + 1, 50 + m + 1, c);
  EXPECT_EQ(c.GetARGB(), 0xFF000000u);
  target.GetPixel(100, 50 + m + 3, c);
  EXPECT_NE(c.GetARGB(), 0xFF9C0000u);

  // "_" alone spans two thirds of the target; "+" is green.
  CFrameReferenceList rule, plus;
  Place(rule, "_", 50);
  Place(plus, "+Go", 50);
  Clear(target);
  rule.DrawScrolling(&target, m_Small, m_Large);
  // Two thirds of 200 is 133, and half of that is 66: column 34 belongs to the bar and column 33
  // does not.
  target.GetPixel(100 - 66, 50 + m + 1, c);
  EXPECT_EQ(c.GetARGB(), 0xFF9C0000u);
  target.GetPixel(100 - 67, 50 + m + 1, c);
  EXPECT_EQ(c.GetARGB(), 0xFF000000u);
  Clear(target);
  plus.DrawScrolling(&target, m_Small, m_Large);
  target.GetPixel(100, 50 + m + 1, c);
  EXPECT_EQ(c.GetARGB(), 0xFF009C00u);
}

TEST_F(FrameReferenceTest, TheColumnRestartsOnceTheLastLineHasPassedTheTop) {
  CFrameReferenceList list;
  list.Add(CFrameReference(DString("One")));
  list.Add(CFrameReference(DString("Two")));
  list.SetScrollSpeed(10.0f);
  CFrame target;
  Clear(target);
  // Start 120 - 139 = -19; the second line ends at -19 + 12 + 10 = 3: not yet.
  list.AdvanceScroll(13.9f);
  list.DrawScrolling(&target, m_Small, m_Large);
  EXPECT_FLOAT_EQ(list.GetElapsed(), 13.9f);
  // After 14.3 seconds the column starts at 120 - 143 = -23, so the second line ends at -23 + 22 =
  // -1. Advancing alone does not restart it; the draw does, since the start depends on the
  // target's height.
  list.AdvanceScroll(0.4f);  // -> -1
  list.DrawScrolling(&target, m_Small, m_Large);
  EXPECT_EQ(list.GetElapsed(), 0.0f);

  // A target lower than eight pixels fades over one pixel instead of dividing by nothing.
  CFrame low;
  // An eighth of 5 is 0 in whole numbers, which would be the divisor of the fade.
  Clear(low, 50, 5);
  CFrameReferenceList short_;
  short_.Add(CFrameReference(DString("Hi")));
  short_.SetScrollSpeed(1.0f);
  short_.AdvanceScroll(3.0f);
  short_.DrawScrolling(&low, m_Small, m_Large);
  EXPECT_EQ(GetTransparentMaskBlitType()->GetAlpha(), 1.0f);
}
