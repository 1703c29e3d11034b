// Every shipped level played to its win through the window's message queue, a set per program:
// the level chosen as the map's dot chooses it, "Play" on the menu, the shapes aimed from the
// board's open cells, and "Menu" on the level-complete screen back to the next one. While they
// play, what their elements do is watched: each element acts in the level that brings it in.
#include <map>
#include <set>
#include <string>
#include <utility>

#include <gtest/gtest.h>

#include "LevelPlayer.h"
#include "game/GlyphStyleSheet.h"
#include "game/LevelSet.h"
#include "game/LevelStyleSheet.h"
#include "game/MetaShape.h"
#include "game/elements/Arrow.h"
#include "game/elements/ObeliskPulley.h"
#include "game/elements/PowerUps.h"
#include "player/LevelInProgress.h"
#include "player/PlayerProfile.h"
#include "player/PlayerRecords.h"
#include "playfield/ABTransition.h"
#include "playfield/PlayfieldLayout.h"
#include "playfield/SpeedChange.h"

namespace {

// What the elements of a level were seen doing.
enum : uint32_t {
  WORM_ATE = 1u << 0,
  WORM_STOMPED = 1u << 1,
  LIGHTNING_STRUCK = 1u << 2,
  BELT_CLEARED = 1u << 3,  // the lightning destroyer took shapes off the belt
  EGG_HATCHED = 1u << 4,   // a falcon came out of an egg power-up
  BELT_POWER_UP = 1u << 5,
  BOARD_POWER_UP = 1u << 6,  // covered, it flew off to be used
  WEIGHT_FELL = 1u << 7,     // the pulley's weight went down as the obelisk rose
  ARROW_FLEW = 1u << 8,
  ARROW_STUCK = 1u << 9,
  FIGURE_DONE = 1u << 10,  // the metashape was completed
  TIME_SLOWED = 1u << 11,
};

struct SElementCase {
  const char* m_pSet;
  uint32_t m_Level;  // from 0
  uint32_t m_Acts;
  const char* m_pNextGlyph;  // the class of next-glyph transition that must run, or null
};

// The level of each set that brings an element in, and each next-glyph transition.
// clang-format off
const SElementCase kCases[] = {
    {"Anubis", 1, BELT_POWER_UP, nullptr},
    {"Anubis", 2, 0, "CABAlphaTransition"},
    {"Anubis", 3, WORM_ATE | WORM_STOMPED, nullptr},
    {"Anubis", 4, LIGHTNING_STRUCK | BELT_CLEARED, nullptr},
    {"Anubis", 5, 0, "CABWaterfallTransition"},
    {"Isis", 0, BOARD_POWER_UP, nullptr},
    {"Isis", 1, WEIGHT_FELL, nullptr},
    {"Isis", 2, 0, "CABScrollTransition"},
    {"Isis", 3, FIGURE_DONE, nullptr},
    {"Isis", 5, 0, "CABBurnTransition"},
    {"Ra", 0, EGG_HATCHED, nullptr},
    {"Ra", 2, 0, "CABFlipTransition"},
    {"Ra", 5, 0, "CABGlowTransition"},
    {"Tutankhamun", 1, 0, "CABLaserWormTransition"},
    {"Tutankhamun", 4, TIME_SLOWED, nullptr},
};
// The arrows fly only when the trap fires: the level is left alone until it is lost.
const SElementCase kLossCases[] = {{"Ra", 1, ARROW_FLEW | ARROW_STUCK, nullptr}};
// clang-format on

class ShippedLevelsTest : public LevelPlayer {
 protected:
  struct SSeen {
    uint32_t m_Acts = 0;
    std::set<std::string> m_NextGlyph;  // transitions seen running between glyphs
    uint32_t m_Falcons = 0;             // the stock at the level's start
    float m_fWeightAt = -1.0f;          // the weight's height when the rise began
    uint32_t m_BeltAtLightning = 0;     // belt shapes when the destroyer came
    bool m_bDestroyer = false;
    std::set<std::string> m_BeltKinds;  // the power-ups that came on the belt, for the failures' words
  };

  static uint32_t BeltShapes() {
    CLevelInProgressBoard* board = GetLevelInProgressBoard();
    uint32_t count = 0;
    for (uint32_t i = 0; i < board->GetNumConveyorItems(); ++i)
      if (board->GetConveyorItem(i)->GetShape()) ++count;
    return count;
  }
  static CProp* Visible(ClassInfo* info) { return GetPlayfieldStack().FindVisiblePropOfClass(info); }

  static void Watch(SSeen& seen) {
    const CLevelAttempt& stats = CLevelInProgress::GetInstance()->m_LevelStats;
    if (stats.m_PiecesEatenByWorm > 0) seen.m_Acts |= WORM_ATE;
    if (stats.m_WormsStomped > 0) seen.m_Acts |= WORM_STOMPED;
    if (stats.m_ChainLightningsUsed > 0) seen.m_Acts |= LIGHTNING_STRUCK;
    if (stats.m_PowerUpsUsed > 0) seen.m_Acts |= BELT_POWER_UP;
    if (CLevelInProgress::GetInstance()->m_NumFalconsGenerated > seen.m_Falcons) seen.m_Acts |= EGG_HATCHED;
    CLevelInProgressBoard* board = GetLevelInProgressBoard();
    for (uint32_t i = 0; i < board->GetNumConveyorItems(); ++i)
      if (CPropTazelPowerUp* item = board->GetConveyorItem(i)->GetPowerUp())
        seen.m_BeltKinds.insert(GetPowerUpStyleSheetList().GetItemNameText(item->m_Kind));
    for (uint32_t i = 0; i < board->GetNumBoardPowerUps(); ++i)
      if (auto* ring = dynamic_cast<CPropTazelPowerupPowerup*>(board->GetBoardPowerUp(i)))
        if (ring->GetState() == CPropTazelPowerupPowerup::STATE_FLYING ||
            ring->GetState() == CPropTazelPowerupPowerup::STATE_ARRIVED)
          seen.m_Acts |= BOARD_POWER_UP;
    if (Visible(CPropTazelLightningDestroyer::SGetClassInfo())) {
      if (!seen.m_bDestroyer) seen.m_BeltAtLightning = BeltShapes();
      seen.m_bDestroyer = true;
      if (BeltShapes() < seen.m_BeltAtLightning) seen.m_Acts |= BELT_CLEARED;
    } else {
      seen.m_bDestroyer = false;
    }
    auto* pulley = static_cast<CPropTazelObeliskPulley*>(Visible(CPropTazelObeliskPulley::SGetClassInfo()));
    if (pulley && pulley->GetWeight() && pulley->GetState() == CPropTazelObeliskPulley::STATE_RAISING) {
      FPoint at;
      pulley->GetWeight()->GetPosition(at);
      if (seen.m_fWeightAt < 0.0f) seen.m_fWeightAt = at.y;
      if (at.y > seen.m_fWeightAt + 2.0f) seen.m_Acts |= WEIGHT_FELL;
    }
    if (auto* arrow = static_cast<CPropTazelArrow*>(Visible(CPropTazelArrow::SGetClassInfo()))) {
      if (arrow->GetState() == CPropTazelArrow::STATE_SHOOTING) seen.m_Acts |= ARROW_FLEW;
      if (arrow->GetState() == CPropTazelArrow::STATE_STUCK) seen.m_Acts |= ARROW_STUCK;
    }
    if (auto* display =
            static_cast<CPropTazelMetaShapeDisplay*>(Visible(CPropTazelMetaShapeDisplay::SGetClassInfo())))
      if (display->IsCompleted()) seen.m_Acts |= FIGURE_DONE;
    const CSpeedChange& speed = GetCurrentSpeedChange();
    if (speed.IsActive() && speed.GetGeneralMultiplier() < 0.99f) seen.m_Acts |= TIME_SLOWED;
    CPropTazelLevelStyleSheet* level = GetCurrentLevelStyleSheet();
    for (uint32_t g = 0; level && g + 1 < board->GetNumGlyphs(); ++g) {
      CGlyphStatus* status = board->GetGlyphStatus(g);
      CPropTazelGlyphStyleSheet* glyph = level->GetGlyph(static_cast<int32_t>(g));
      CABTransition* next = glyph ? glyph->GetNextGlyphTransition() : nullptr;
      if (status && status->m_Status == GLYPH_FORCE_SCROLL && next && !next->IsFinished())
        seen.m_NextGlyph.insert(next->GetClassInfo()->GetName());
    }
  }

  void PlayEveryLevelOf(const char* name) {
    CGameBase* game = StartWithNewPlayer();
    ASSERT_NE(game, nullptr);
    const int32_t index = GetLevelSetList().Find(name);
    ASSERT_GT(index, 0) << name;
    CPropTazelLevelSet* set = GetLevelSetList().GetAt(index);
    ASSERT_NE(set, nullptr);
    ASSERT_GT(set->GetNumLevels(), 0u);
    CPlayerProfile* player = CPlayerProfileSet::GetInstance()->GetCurrentProfile();
    for (uint32_t level = 0; level < set->GetNumLevels(); ++level) {
      if (std::string(name) == "Tutorial") {
        // A lesson is played from the lessons' menu, its buttons in two columns of five.
        ClickAt(670, 490);  // "Tutorial"
        ClickAt(level < 5 ? 250 : 550, 110 + 60 * static_cast<int>(level % 5));
        Step(10);
        ASSERT_EQ(TopName(), "TutorialPlay") << name << " " << level + 1;
      } else {
        ChooseLevelSet(name);
        GetCurrentLevelSet()->SetCurrentLevelIndex(static_cast<int32_t>(level));
        PressPlay();
        ASSERT_EQ(TopName(), "PlayGame") << name << " " << level + 1;
      }
      ASSERT_EQ(GetCurrentLevelStyleSheet(), set->GetLevel(static_cast<int32_t>(level)))
          << name << " " << level + 1;
      SSeen seen;
      seen.m_Falcons = CLevelInProgress::GetInstance()->m_NumFalconsGenerated;
      m_Watch = [&seen] { Watch(seen); };
      EXPECT_TRUE(PlayToWin()) << set->GetLevel(static_cast<int32_t>(level))->m_Name.GetText() << " not won, "
                               << TopName() << " on top";
      m_Watch = nullptr;
      for (const SElementCase& c : kCases) {
        if (std::string(c.m_pSet) != name || c.m_Level != level) continue;
        EXPECT_EQ(seen.m_Acts & c.m_Acts, c.m_Acts)
            << name << " " << level + 1 << ": seen " << std::hex << seen.m_Acts << ", wanted " << c.m_Acts
            << "; on the belt: " << [&] {
                 std::string kinds;
                 for (const std::string& kind : seen.m_BeltKinds) kinds += "\"" + kind + "\" ";
                 return kinds;
               }();
        if (c.m_pNextGlyph) {
          EXPECT_TRUE(seen.m_NextGlyph.count(c.m_pNextGlyph))
              << name << " " << level + 1 << ": no " << c.m_pNextGlyph;
        }
      }
      CPlayerLevelStats* stats = player->FindLevelStats(index, static_cast<int32_t>(level));
      ASSERT_NE(stats, nullptr);
      EXPECT_EQ(stats->m_Successes, 1u) << name << " " << level + 1;
      ClickAt(510, 405);  // "Menu"
      Step(5);
      ASSERT_EQ(TopName(), "MenuMain");
    }
    for (const SElementCase& c : kLossCases) {
      if (std::string(c.m_pSet) != name) continue;
      ChooseLevelSet(name);
      GetCurrentLevelSet()->SetCurrentLevelIndex(static_cast<int32_t>(c.m_Level));
      PressPlay();
      ASSERT_EQ(TopName(), "PlayGame") << name << " " << c.m_Level + 1;
      SSeen seen;
      m_Watch = [&seen] { Watch(seen); };
      for (int i = 0; i < 60 * 400 && TopName() == "PlayGame"; i += 60) Pass(60);
      m_Watch = nullptr;
      EXPECT_EQ(TopName(), "LevelLost") << name << " " << c.m_Level + 1 << " left alone";
      EXPECT_EQ(seen.m_Acts & c.m_Acts, c.m_Acts)
          << name << " " << c.m_Level + 1 << " left alone: seen " << std::hex << seen.m_Acts;
    }
    delete game;
  }
};

// clang-format off
TEST_F(ShippedLevelsTest, Demo)        { PlayEveryLevelOf("Demo"); }
TEST_F(ShippedLevelsTest, Tutorial)    { PLAY_IN_OWN_PROCESS(PlayEveryLevelOf("Tutorial")); }
TEST_F(ShippedLevelsTest, Anubis)      { PLAY_IN_OWN_PROCESS(PlayEveryLevelOf("Anubis")); }
TEST_F(ShippedLevelsTest, Isis)        { PLAY_IN_OWN_PROCESS(PlayEveryLevelOf("Isis")); }
TEST_F(ShippedLevelsTest, Ra)          { PLAY_IN_OWN_PROCESS(PlayEveryLevelOf("Ra")); }
TEST_F(ShippedLevelsTest, Tutankhamun) { PLAY_IN_OWN_PROCESS(PlayEveryLevelOf("Tutankhamun")); }
TEST_F(ShippedLevelsTest, Bonus1)      { PLAY_IN_OWN_PROCESS(PlayEveryLevelOf("Bonus1")); }
TEST_F(ShippedLevelsTest, Bonus2)      { PLAY_IN_OWN_PROCESS(PlayEveryLevelOf("Bonus2")); }
// clang-format on

}  // namespace
