/*
 * Runs the credits, the channel logo and the design note on a small black screen and looks for lit
 * pixels. The fixture supplies fonts, the screen and a compressed credits file, and undoes the
 * global state after each test. Time is passed in by hand through Update, and Draw follows, so
 * scroll positions can be worked out exactly.
 */
#include "script/PropCredits.h"

#include <cstdlib>
#include <string>

#include <gtest/gtest.h>

#include "core/Application.h"
#include "core/File.h"
#include "core/FileOpen.h"
#include "frame/DirtyRectFrame.h"
#include "platform/ScreenFrame.h"
#include "vector/Font.h"
#include "vector/FontList.h"
#include "vector/FontTestData.h"

namespace {

class CreditsFixture : public fonttest::FontDataFolder {
 protected:
  void SetUp() override {
    FontDataFolder::SetUp();
    // The font files come before the fonts built from them, and the base class has to prepare the
    // folder first.
    WriteDefaultFonts();
    GetFontList().AddWithObject(new CFont, "!None");
    GetFontList().AddWithObject(new CFont, "Small White");
    m_Screen.Create(400, 400, 32);
    m_Screen.FillAll(CColor::CColorRGBA(0, 0, 0, 255));
    SetCurrentDirtyRectFrame(&m_Screen);
  }
  void TearDown() override {
    // The screen is a member, so the global pointer is cleared while it still exists. The editor
    // flag is reset too, or a later test would start with the editor open.
    SetCurrentDirtyRectFrame(nullptr);
    SetLevelEditorWindowOpen(false);
    GetFontList().RemoveAll();
    FontDataFolder::TearDown();
  }
  // As the start-up writes it: the whole text as one compressed block.
  void WriteCredits(const std::string& text) {
    WriteData("Cache/Other.bin", "");
    CFile file;
    ASSERT_TRUE(CFile_Open(file, "Cache/Credits.bin", kOpenWrite | kOpenCreate | kOpenCompressed));
    file.Write(text.data(), static_cast<uint32_t>(text.size()));
    // The file has to be closed before the credits read it, and a failed close ends the helper.
    ASSERT_TRUE(file.Close());
  }
  // Covers the full width, with the bottom row left out. Any pixel that is not pure black counts,
  // which works because the screen is filled with black first.
  bool AnyLit(int32_t top, int32_t bottom) {
    for (int32_t y = top; y < bottom; ++y)
      for (int32_t x = 0; x < 400; ++x) {
        CColor colour;
        m_Screen.GetPixel(x, y, colour);
        if (colour.GetRed() + colour.GetGreen() + colour.GetBlue() > 0) return true;
      }
    return false;
  }
  CDirtyRectFrame m_Screen;
};

}  // namespace

TEST_F(CreditsFixture, TheCompressedFileScrollsUpAndStartsAgainOnceTheLastLineLeavesTheScreen) {
  WriteCredits("// the team\r\nTRO\r\n_\r\nVEL\r\n");
  CPropCredits credits;
  credits.m_Font = GetFontList().Find("Small White");
  credits.AfterRead(nullptr);
  CFrameReferenceList* list = credits.GetCreditsList();
  // Four lines of text give three entries.
  ASSERT_EQ(list->GetCount(), 3);
  EXPECT_EQ(list->GetScrollSpeed(), 20.0f);
  credits.SetScrollSpeed(40.0f);
  EXPECT_EQ(list->GetScrollSpeed(), 40.0f);
  // The positions below are reckoned at 20 pixels a second, so the speed is put back.
  credits.SetScrollSpeed(20.0f);

  // Five seconds at 20 move the text 100 pixels up.
  credits.Update(5.0f);  // the first line's top at 200
  credits.Draw();
  EXPECT_TRUE(AnyLit(190, 260));
  EXPECT_EQ(list->GetElapsed(), 5.0f);
  // Gone from the rectangle but not yet above the screen: no restart.
  credits.Update(10.0f);
  credits.Draw();
  EXPECT_EQ(list->GetElapsed(), 15.0f);
  // After 25 seconds the text has moved 500 pixels, the last line is above the screen and the
  // clock is back at 0.
  credits.Update(10.0f);
  credits.Draw();
  EXPECT_EQ(list->GetElapsed(), 0.0f);
}

TEST_F(CreditsFixture, AMissingFileShowsNothing) {
  CPropCredits credits;
  credits.Update(1.0f);
  credits.Draw();
  EXPECT_EQ(credits.GetCreditsList()->GetCount(), 0);
  EXPECT_FALSE(AnyLit(0, 400));
}

TEST_F(CreditsFixture, TheLogoPicksUpAPictureThatAppearsLater) {
  CPropChannelLogo logo;
  logo.SetPosition(FPoint{50.0f, 50.0f});
  logo.AfterRead(nullptr);
  logo.Update(0.1f);
  EXPECT_EQ(logo.GetLogoFrame().GetWidth(), 0);
  logo.Draw();
  EXPECT_FALSE(AnyLit(0, 400));
  // Writes an 8 by 6 red picture into the current folder, so the test needs the convert tool
  // installed.
  ASSERT_EQ(std::system("convert -size 8x6 xc:red Channel2.jpg"), 0) << "ImageMagick's convert";
  logo.Update(0.1f);
  EXPECT_EQ(logo.GetLogoFrame().GetWidth(), 8);
  logo.Draw();
  CColor colour;
  // Row 48 lies above the logo's position at 50, so the picture does not hang from its top left
  // corner. JPEG is lossy, hence limits and not exact colours.
  m_Screen.GetPixel(52, 48, colour);
  EXPECT_GT(colour.GetRed(), 200);
  EXPECT_LT(colour.GetGreen(), 60);
}

TEST_F(CreditsFixture, TheNoteShowsOnlyInTheEditorAndSizesToItsLines) {
  CPropDesignNote note;
  note.SetInitialPositionInt(CIntPair{100, 100});
  note.m_Lines[0] = "one";
  note.m_Lines[2] = "three";
  note.Draw();
  EXPECT_FALSE(AnyLit(0, 400));
  SetLevelEditorWindowOpen(true);
  note.Draw();
  EXPECT_EQ(note.GetPanelHeight(), 48);
  EXPECT_EQ(note.GetPanelWidth(), 64);
  EXPECT_TRUE(AnyLit(96, 148));
  // The hit area reaches 4 pixels past the panel: 100 + 64 + 4 = 168 across and 100 + 48 + 4 = 152
  // down.
  EXPECT_TRUE(note.HitTestPoint(CIntPair{168, 152}));
  EXPECT_FALSE(note.HitTestPoint(CIntPair{169, 100}));
  note.m_Lines[0] = "";
  note.m_Lines[2] = "";
  note.Draw();
  // With no text left the panel keeps the height of one line.
  EXPECT_EQ(note.GetPanelHeight(), 16);
}
