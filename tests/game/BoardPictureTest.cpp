// What the play screen shows of the board and its elements, on the shipped content through
// the window's queue: a placed shape in its picture's colours, the pieces of a fold-out at
// once, the obelisk's tower higher after placements and the trash can's body; and a level of
// two glyphs without a next-glyph transition of its own, its phrases typed into the level's
// property window, scrolls to its second glyph with the first phrase shown and plays on.
#include <algorithm>
#include <string>

#include <gtest/gtest.h>

#include "PlayDriver.h"
#include "editor/PropertyEditors.h"
#include "editor/PropertyWindow.h"
#include "game/GlyphStyleSheet.h"
#include "game/LevelProp.h"
#include "game/LevelSet.h"
#include "game/LevelStyleSheet.h"
#include "game/LevelText.h"
#include "game/elements/Obelisk.h"
#include "game/elements/TrashCan.h"
#include "game/manager/GameManager.h"
#include "object/ObjectPointerProperty.h"
#include "playfield/ParticlePlugin.h"
#include "playfield/PlayfieldLayout.h"
#include "ui/Button.h"
#include "ui/TextEdit.h"

namespace {

// The demo shapes' pictures: a blue fill in a darker rim.
bool IsPictureColour(const CColor& c) {
  const auto near = [](int a, int b) { return std::abs(a - b) <= 12; };
  return (near(c.GetRed(), 90) && near(c.GetGreen(), 140) && near(c.GetBlue(), 230)) ||
         (near(c.GetRed(), 40) && near(c.GetGreen(), 70) && near(c.GetBlue(), 150));
}

std::string Describe(const CColor& c) {
  return std::to_string(c.GetRed()) + "," + std::to_string(c.GetGreen()) + "," + std::to_string(c.GetBlue());
}

class BoardPictureTest : public PlayDriver {
 protected:
  // The middle of a board cell on the screen.
  static CIntPair Middle(const CTazelPrimitive* cell) {
    const Polygon2D& outline = cell->GetOutline();
    const uint32_t corners = outline.GetCount() > 1 ? outline.GetCount() - 1 : outline.GetCount();
    FPoint sum{0.0f, 0.0f};
    for (uint32_t i = 0; i < corners; ++i) {
      sum.x += outline.GetPoint(i).x;
      sum.y += outline.GetPoint(i).y;
    }
    const FPoint at = cell->GetPositionRef();
    const float n = corners ? static_cast<float>(corners) : 1.0f;
    return {static_cast<int32_t>(std::lround(at.x + sum.x / n)),
            static_cast<int32_t>(std::lround(at.y + sum.y / n))};
  }
  static CColor ScreenAt(const CIntPair& at) { return At(at.x, at.y); }
  // Much of the box around the cell's middle in the picture's colours: a floating score rising
  // from the placement covers a band of it, never the whole box.
  static bool ShowsPicture(const CTazelPrimitive* cell, std::string& seen) {
    const CIntPair m = Middle(cell);
    int picture = 0, all = 0;
    for (int dy = -6; dy <= 6; dy += 2)
      for (int dx = -6; dx <= 6; dx += 2) {
        ++all;
        if (IsPictureColour(At(m.x + dx, m.y + dy))) ++picture;
      }
    seen = Describe(ScreenAt(m)) + " (" + std::to_string(picture) + " of " + std::to_string(all) +
           " in the picture)";
    return picture * 3 >= all;
  }
  // The highest row of the tower's picture in its middle column, above the obelisk's base.
  static int TowerTop(CPropTazelObelisk* obelisk) {
    FPoint base;
    obelisk->GetPosition(base);
    const int x = static_cast<int>(base.x);
    // Below the hint eye, which stands above the obelisk.
    for (int y = 150; y < static_cast<int>(base.y); ++y) {
      const CColor c = At(x, y);
      // The stone's warm grey, not the backdrop's dark green.
      if (c.GetRed() >= 110 && c.GetRed() > c.GetBlue() + 15 && c.GetGreen() > 80) return y;
    }
    return static_cast<int>(base.y);
  }

  void PicturesOnThePlayScreen();
  void TwoGlyphsScrollAndPlayOn();
};

void BoardPictureTest::PicturesOnThePlayScreen() {
  CGameBase* game = StartWithNewPlayer();
  ASSERT_NE(game, nullptr);
  PressPlay();
  ASSERT_EQ(TopName(), "PlayGame");
  CLevelInProgressBoard* board = GetLevelInProgressBoard();
  ASSERT_EQ(board->GetNumGlyphs(), 1u);
  CPropTazelObelisk* obelisk = GetGameObelisk();
  ASSERT_NE(obelisk, nullptr);

  // The trash can's body under its drop area, between its mallets.
  auto* can = static_cast<CPropTazelTrashCan*>(
      GetPlayfieldStack().FindVisiblePropOfClass(CPropTazelTrashCan::SGetClassInfo()));
  ASSERT_NE(can, nullptr);
  FPoint canAt;
  can->GetPosition(canAt);
  // Its lid's grey, above the mallets' heads.
  const CColor lid = At(static_cast<int>(canAt.x), static_cast<int>(canAt.y) - 21);
  EXPECT_TRUE(lid.GetRed() > 120 && lid.GetBlue() > lid.GetRed() && lid.GetGreen() > 120)
      << "no trash can at its place: " << Describe(lid);

  const int towerAtStart = TowerTop(obelisk);
  // A placed shape shows its picture on every cell it covers.
  CPropTazelShape* placed = PlaceOneShape();
  ASSERT_NE(placed, nullptr) << "no shape was placed";
  MoveTo(720, 300);
  Step(3);
  for (uint32_t i = 0; i < placed->GetPrimitiveCount(); ++i) {
    CTazelPrimitive* cell = placed->GetBoardPrimitive(i);
    ASSERT_NE(cell, nullptr);
    std::string shown;
    EXPECT_TRUE(ShowsPicture(cell, shown)) << "cell " << i << " shows " << shown;
  }

  // The next shape folds out: held down on the board, the open cells beside it fill with
  // pieces, and the board shows them, once their sparks are over, without anything else drawn.
  ASSERT_TRUE(PickUpBeltShape());
  ASSERT_TRUE(AimCarried());
  Carried()->SetHasFoldOut();
  const uint32_t shapesBefore = board->GetNumPlacedShapes(0);
  Press();
  for (int i = 0; i < 60 && board->GetNumPlacedShapes(0) <= shapesBefore + 1; ++i) Step();
  Release();
  ASSERT_GT(board->GetNumPlacedShapes(0), shapesBefore + 1) << "nothing folded out";
  // Pieces that fill the glyph's last open cells end its play, and its cells leave the board for
  // the transition: there is then no cell left to look at.
  const bool completed = board->GetGlyphStatus(0)->m_Status != GLYPH_EDIT_PLAY;
  Step(2);
  // Each new piece gives off its sparks; once they are over the pieces show as drawn.
  const auto sparks = [] {
    return GetPlayfieldStack().FindVisiblePropOfClass(
        CPropAutoDeleteWhenAttachedParticleSystemComplete::SGetClassInfo());
  };
  EXPECT_NE(sparks(), nullptr) << "the fold-out gave off no sparks";
  for (int i = 0; i < 120 && sparks(); ++i) Step();
  for (uint32_t s = shapesBefore + 1; !completed && s < board->GetNumPlacedShapes(0); ++s) {
    CPropTazelShape* piece = board->GetPlacedShape(0, s);
    CTazelPrimitive* cell = piece->GetBoardPrimitive(0);
    ASSERT_NE(cell, nullptr);
    std::string shown;
    EXPECT_TRUE(ShowsPicture(cell, shown)) << "fold-out piece " << s << " shows " << shown;
  }

  // The tower stands higher for the placements.
  Wait(60 * 3);
  const int towerAfter = TowerTop(obelisk);
  EXPECT_LT(towerAfter, towerAtStart - 10) << "the tower rose from " << towerAtStart << " to " << towerAfter;
  delete game;
}

void BoardPictureTest::TwoGlyphsScrollAndPlayOn() {
  CGameBase* game = StartWithNewPlayer();
  ASSERT_NE(game, nullptr);
  // The demo level with a second glyph like its first, neither with a next-glyph transition.
  CPropTazelLevelStyleSheet* level = GetCurrentLevelStyleSheet();
  ASSERT_NE(level, nullptr);
  ASSERT_EQ(level->GetNumGlyphs(), 1u);
  CPropTazelGlyphStyleSheet* first = level->GetGlyph(0);
  auto* next = dynamic_cast<CObjectPointerProperty*>(first->GetClassInfo()->FindProperty("Next Glyph"));
  ASSERT_NE(next, nullptr);
  next->SetPointer(first, nullptr);
  level->SetRecentlyEditedGlyph(1);
  CPropTazelGlyphStyleSheet* second = level->GetGlyph(1);
  ASSERT_NE(second, nullptr);
  for (uint32_t i = 0; i < first->GetNumPrimitives(); ++i)
    second->AddPrimitive(static_cast<CTazelPrimitive*>(first->GetPrimitive(i)->Clone()));
  level->SetRecentlyEditedGlyph(0);
  // The level's phrases typed into its property window, one for each glyph.
  CEditorPropertyWindow* window = OpenPropertyWindow(level, GetCurrentLevelSet());
  ASSERT_NE(window, nullptr);
  Step(2);
  CStringPropertyEditor* reveal = nullptr;
  for (CPropertyEditor* row : window->GetRows())
    if (row->GetDescriptor() && std::string(row->GetDescriptor()->GetName().GetText()) == "Reveal Text")
      reveal = dynamic_cast<CStringPropertyEditor*>(row);
  ASSERT_TRUE(reveal && reveal->GetTextField());
  reveal->GetTextField()->SetTitle(DString("SUN AND | MOON"));
  ASSERT_TRUE(reveal->OnControlEvent(reveal->GetTextField(), 1));
  ASSERT_NE(window->GetCloseButton(), nullptr);
  window->GetCloseButton()->Press();
  Step(2);
  ASSERT_EQ(GetCurrentPropertyWindow(), nullptr);

  PressPlay();
  ASSERT_EQ(TopName(), "PlayGame");
  CLevelInProgressBoard* board = GetLevelInProgressBoard();
  ASSERT_EQ(board->GetNumGlyphs(), 2u);
  auto* text = static_cast<CPropTazelLevelText*>(
      GetPlayfieldStack().FindVisiblePropOfClass(CPropTazelLevelText::SGetClassInfo()));
  ASSERT_NE(text, nullptr);
  for (int placed = 0; placed < 12 && board->GetNumOpenPrimitives(0) > 0; ++placed)
    ASSERT_NE(PlaceOneShape(0), nullptr) << "no shape was placed on the first glyph";
  ASSERT_EQ(board->GetNumOpenPrimitives(0), 0u);
  MoveTo(720, 300);
  // Revealed, its words shown, the board flips and scrolls to the second glyph.
  WaitUntil(60 * 30, [&] { return board->GetGlyphStatus(0)->m_Status == GLYPH_COMPLETE; });
  ASSERT_EQ(board->GetGlyphStatus(0)->m_Status, GLYPH_COMPLETE);
  EXPECT_EQ(board->m_VerticalScroll, -CPropTazelLevel::kBandHeight);
  // The first glyph's phrase is shown, the second's still covered.
  ASSERT_EQ(text->GetWordCount(), 3u);
  EXPECT_EQ(std::string(text->GetWord(0).GetText()), "SUN");
  EXPECT_EQ(std::string(text->GetWord(1).GetText()), "AND");
  EXPECT_EQ(std::string(text->GetWord(2).GetText()), "MOON");
  EXPECT_TRUE(text->IsWordRevealed(0) && text->IsWordRevealed(1));
  EXPECT_FALSE(text->IsWordRevealed(2));
  EXPECT_TRUE(board->IsGlyphInPlay(1));
  EXPECT_EQ(TopName(), "PlayGame");
  const uint32_t open = board->GetNumOpenPrimitives(1);
  ASSERT_NE(PlaceOneShape(1), nullptr) << "no shape was placed on the second glyph";
  EXPECT_LT(board->GetNumOpenPrimitives(1), open);
  delete game;
}

TEST_F(BoardPictureTest, PlacedShapesFoldOutsTheObeliskAndTheTrashCanShowAsDrawn) {
  PLAY_IN_OWN_PROCESS(PicturesOnThePlayScreen());
}

TEST_F(BoardPictureTest, ALevelOfTwoGlyphsScrollsByTheDefaultTransitionAndPlaysOn) {
  PLAY_IN_OWN_PROCESS(TwoGlyphsScrollAndPlayOn());
}

}  // namespace
