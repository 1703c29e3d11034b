/*
 * Runs the level text prop against a hand-built board and a level set with one level, and checks
 * which words it lays out, when they are uncovered and where they stand. The phrases live in the
 * level's glyph style sheets while a glyph's progress lives in the board's status, so a test fills
 * both before it calls Update. An update with zero time does the layout; later ones advance the
 * clock and uncover words. The second fixture brings in real font data, since positions depend on
 * measured widths.
 */
#include "game/LevelText.h"

#include <gtest/gtest.h>

#include "BoardTestSupport.h"
#include "game/GlyphStyleSheet.h"
#include "game/LevelProp.h"
#include "game/LevelSet.h"
#include "game/LevelStyleSheet.h"
#include "playfield/PlayfieldLayer.h"
#include "vector/Font.h"
#include "vector/FontList.h"
#include "vector/FontTestData.h"

using namespace boardtest;

namespace {

// A level prop of its own as the manager's level.
class CManager : public CBoardManager {
 public:
  CManager() { Hold(KEY_PROP_LEVEL, &m_Level); }
  CPropTazelLevel m_Level;
};

// A level whose glyphs carry the given phrases (null: a glyph without cells).
class LevelText : public BoardFixture {
 protected:
  void SetUp() override {
    BoardFixture::SetUp();
    GetLevelSetList().SetSource(nullptr, "Resources/NoLevelSets", 0);
    GetLevelSetList().GetCount();
    auto* set = new CPropTazelLevelSet;
    m_Level = new CPropTazelLevelStyleSheet;
    set->InsertLevel(0, m_Level);
    GetLevelSetList().AddWithObject(set, DString("Test"));
    m_Services.Hold(KEY_PROP_LEVEL_TEXT, &m_Text);
  }
  void TearDown() override {
    GetPlayfieldStack().Clear();
    GetLevelSetList().RemoveAll();
    BoardFixture::TearDown();
  }
  void Phrases(std::initializer_list<const char*> phrases) {
    // The highest index goes in before GetGlyph asks for glyphs 0 up to it. The list must not be
    // empty: a size of 0 would wrap to 4294967295 here.
    m_Level->SetRecentlyEditedGlyph(uint32_t(phrases.size()) - 1);
    m_Board.SetUpGlyphs(uint32_t(phrases.size()));
    uint32_t g = 0;
    for (const char* phrase : phrases) {
      CPropTazelGlyphStyleSheet* glyph = m_Level->GetGlyph(int32_t(g));
      m_Board.GetGlyphStatus(g)->m_Status = GLYPH_EDIT_PLAY;
      if (phrase) {
        glyph->SetRevealText(DString(phrase));
        auto* cell = new CTazelPrimitive;
        cell->SetGridPosition(6, 3, 3, 0);
        glyph->AddPrimitive(cell);
      }
      ++g;
    }
  }
  std::vector<std::string> Words() {
    std::vector<std::string> words;
    for (uint32_t i = 0; i < m_Text.GetWordCount(); ++i) words.push_back(m_Text.GetWord(i).GetText());
    return words;
  }
  CManager m_Services;
  CPropTazelLevelStyleSheet* m_Level = nullptr;
  CPropTazelLevelText m_Text;
};

TEST_F(LevelText, TwoPhrasesGiveFourWordsAndOneMark) {
  Phrases({"THE CAT", "SAT DOWN"});
  m_Text.Update(0.0f);
  EXPECT_EQ(Words(), (std::vector<std::string>{"THE", "CAT", "SAT", "DOWN"}));
  EXPECT_EQ(m_Text.GetMarkCount(), 1u);
  EXPECT_FALSE(m_Text.NeedsLayout());
}

TEST_F(LevelText, SpacesAndEmptyGlyphs) {
  // Splitting at spaces gives an empty word in front of the leading one, then A and B, while the
  // trailing space adds nothing. The mark stands between phrases, so two phrases with text give
  // one.
  Phrases({" A B ", nullptr, "C"});
  m_Text.Update(0.0f);
  EXPECT_EQ(Words(), (std::vector<std::string>{"", "A", "B", "C"})) << "a leading space, no empty last word";
  EXPECT_EQ(m_Text.GetMarkCount(), 1u) << "the glyph without cells takes no phrase";
}

TEST_F(LevelText, NoLevelInPlayNoLayout) {
  m_Services.Hold(KEY_PROP_LEVEL, nullptr);
  Phrases({"THE CAT"});
  m_Text.Update(1.0f);
  EXPECT_TRUE(m_Text.NeedsLayout());
  EXPECT_EQ(m_Text.GetWordCount(), 0u);
}

TEST_F(LevelText, TheDueCountUncoversWordsInReadingOrderOnePerInterval) {
  Phrases({"THE CAT", "SAT DOWN"});
  m_Text.Update(0.0f);
  m_Board.GetGlyphStatus(1)->m_Status = GLYPH_REVEAL_WORDS;  // glyph 2 of 2 completed first
  // Two words are due, the count of glyph 2, but they are taken from the front of the text: THE
  // and CAT show, not SAT and DOWN.
  m_Text.Update(0.5f);
  EXPECT_TRUE(m_Text.IsWordRevealed(0));
  EXPECT_FALSE(m_Text.IsGlyphRevealDone(1)) << "the hold runs after each reveal";
  m_Text.Update(0.5f);
  EXPECT_TRUE(m_Text.IsWordRevealed(1)) << "0.5 s per update: one word a frame";
  EXPECT_FALSE(m_Text.IsWordRevealed(2));
  m_Text.Update(0.5f);
  EXPECT_EQ(m_Text.GetWordsRevealed(), 2u) << "as many as glyph 2 has";
  EXPECT_FALSE(m_Text.IsGlyphRevealDone(1));
  m_Text.Update(0.31f);
  EXPECT_TRUE(m_Text.IsGlyphRevealDone(1)) << "0.81 s after the last reveal";
  EXPECT_FALSE(m_Text.IsLevelRevealDone());
  m_Board.GetGlyphStatus(0)->m_Status = GLYPH_COMPLETE;
  // With glyph 1 complete, 2 + 2 words are due. The first two updates uncover SAT and DOWN, the
  // other two let 1.0 s pass, which outlasts the hold.
  for (int i = 0; i < 4; ++i) m_Text.Update(0.5f);
  EXPECT_EQ(m_Text.GetWordsRevealed(), 4u);
  EXPECT_TRUE(m_Text.IsLevelRevealDone());
  m_Text.Reset();
  EXPECT_FALSE(m_Text.IsWordRevealed(0));
  EXPECT_TRUE(m_Text.NeedsLayout());
}

TEST_F(LevelText, TheCloneGoesToEveryHudLayerAndNowhereWithoutOne) {
  Phrases({"A"});
  m_Text.m_pCloneWhenWordRevealed = new CProp;
  auto* layout = new CPlayfieldLayout;
  CPlayfieldLayer* huds[2];
  for (CPlayfieldLayer*& hud : huds) {
    hud = new CPlayfieldLayer;
    hud->SetName(DString("hud"));
    layout->AddLayer(hud);
  }
  GetPlayfieldStack().Push(layout);
  m_Text.Update(0.0f);
  m_Board.GetGlyphStatus(0)->m_Status = GLYPH_COMPLETE;
  m_Text.Update(0.5f);
  EXPECT_EQ(huds[0]->GetPropCount(), 1u);
  EXPECT_EQ(huds[1]->GetPropCount(), 1u);
  EXPECT_NE(huds[0]->GetProp(0), huds[1]->GetProp(0)) << "the first owns it, the second a clone";
  GetPlayfieldStack().Clear();
  // The glyph is still complete after the reset, so the zero update lays the word out anew and the
  // next uncovers it, now with the layers gone.
  m_Text.Reset();
  m_Text.Update(0.0f);
  m_Text.Update(0.5f);
  EXPECT_EQ(m_Text.GetWordsRevealed(), 1u) << "no layer: the clone is destroyed";
}

// With a real font: the line is centred on the prop for the phrases joined by single spaces.
class LevelTextWidths : public fonttest::FontDataFolder {
 protected:
  void SetUp() override {
    FontDataFolder::SetUp();
    WriteDefaultFonts();
    // A game started earlier in this process leaves the list over its own font folder.
    GetFontList().SetSource(nullptr, "Resources/NoFonts", 0);
    GetFontList().RemoveAll();
    GetFontList().AddWithObject(new CFont, "!None");
    // This fixture has no board fixture beneath it, so it installs its own board and must withdraw
    // the pointer in TearDown, before the member is destroyed.
    SetLevelInProgressBoard(&m_Board);
    GetLevelSetList().SetSource(nullptr, "Resources/NoLevelSets", 0);
    GetLevelSetList().GetCount();
    auto* set = new CPropTazelLevelSet;
    auto* level = new CPropTazelLevelStyleSheet;
    level->SetRecentlyEditedGlyph(1);
    set->InsertLevel(0, level);
    GetLevelSetList().AddWithObject(set, DString("Test"));
    m_Board.SetUpGlyphs(2);
    const char* phrases[] = {"THE CAT", "SAT DOWN"};
    for (int32_t g = 0; g < 2; ++g) {
      level->GetGlyph(g)->SetRevealText(DString(phrases[g]));
      auto* cell = new CTazelPrimitive;
      cell->SetGridPosition(6, 3, 3, 0);
      level->GetGlyph(g)->AddPrimitive(cell);
    }
  }
  void TearDown() override {
    GetLevelSetList().RemoveAll();
    SetLevelInProgressBoard(nullptr);
    GetFontList().RemoveAll();
    FontDataFolder::TearDown();
  }
  CManager m_Services;
  CLevelInProgressBoard m_Board;
};

TEST_F(LevelTextWidths, TheLineStartsAtMinusHalfTheJoinedWidth) {
  CPropTazelLevelText text;
  text.SetPosition(FPoint{400.0f, 100.0f});
  text.Update(0.0f);
  ASSERT_EQ(text.GetWordCount(), 4u);
  CFont* font = GetFontList().GetAt(0);
  ASSERT_NE(font, nullptr);
  // Half the width is cut to a whole pixel: a width of 121 gives 60, not 60.5.
  const float joined = float(uint32_t(font->GetStringWidth(DString("THE CAT SAT DOWN"))) >> 1);
  // With zero widths the x checks below would come down to 400 = 400 and prove nothing.
  ASSERT_GT(joined, 10.0f);
  const float first = float(font->GetStringWidth(DString("THE")));
  // A word's position is its middle, so half its width is taken off to get the left edge of the
  // line.
  EXPECT_FLOAT_EQ(text.GetWordPosition(0).x - first * 0.5f, 400.0f - joined);
  EXPECT_FLOAT_EQ(text.GetWordPosition(0).y, 107.0f);
  const float space = float(font->GetStringWidth(DString(" ")));
  const float cat = float(font->GetStringWidth(DString("CAT")));
  // Counted from the left edge: THE, a space, CAT, a space, then half a space more. With a half
  // width of 60 and widths of 30, 6 and 28 that is 340 + 30 + 6 + 28 + 6 + 3 = 413.
  EXPECT_FLOAT_EQ(text.GetMarkPosition(0).x, 400.0f - joined + first + space + cat + space + space * 0.5f);
}

}  // namespace
