// The level in progress: shape actions, the fresh start, and suspended games through
// "Player.dat".
#include <string>

#include <gtest/gtest.h>

#include "PlayerTestSupport.h"
#include "game/Conveyor.h"
#include "game/Shape.h"
#include "game/manager/GameManager.h"
#include "script/Prop.h"

using namespace playertest;

namespace {

TEST(LevelInProgress, ShapeActionsCountOncePerPieceAndPlacementsNeedTime) {
  CLevelInProgress level;
  level.RecordShapeAction(CLevelInProgress::ACTION_WHEEL_ROTATED, 4);
  level.RecordShapeAction(CLevelInProgress::ACTION_WHEEL_ROTATED, 4);
  // Looking up a shape that already has a record returns that record, so the count stays at 1 and
  // the pointer can be used for the checks below.
  CPerShapeStats* stats = level.FindOrAddShapeStats(4);
  EXPECT_EQ(stats->m_WheelRotated, 1u);
  EXPECT_EQ(level.m_LevelStats.m_ShapeStats.m_Count, 1u);

  // Placed in the update of the last action: not counted, but the flags clear.
  level.RecordShapeAction(CLevelInProgress::ACTION_PLACED, 4);
  EXPECT_EQ(stats->m_Placed, 0u);
  // With the flag cleared, the next rotation belongs to a new piece and raises the count from 1 to
  // 2.
  EXPECT_EQ(level.m_bWheelRotatedPiece, 0);
  level.RecordShapeAction(CLevelInProgress::ACTION_WHEEL_ROTATED, 4);
  EXPECT_EQ(stats->m_WheelRotated, 2u);

  // AddTime feeds two counters: the total play time and the time since the last action. The next
  // action that uses the second one sets it back to zero.
  level.AddTime(3.5f);
  EXPECT_EQ(level.m_LevelStats.m_fPlayTime, 3.5f);
  level.RecordShapeAction(CLevelInProgress::ACTION_POWER_UP_USED, 99);
  EXPECT_EQ(level.m_LevelStats.m_PowerUpsUsed, 1u);
  EXPECT_EQ(level.m_LevelStats.m_fTimeUsingPowerUps, 3.5f);
  EXPECT_EQ(level.m_fTimeSinceLastAction, 0.0f);
  EXPECT_EQ(level.m_bWheelRotatedPiece, 1);  // kept
  EXPECT_EQ(level.FindOrAddShapeStats(4), stats);
  EXPECT_EQ(level.m_LevelStats.m_ShapeStats.m_Count, 1u);  // no record for a power-up

  level.AddTime(2.0f);
  level.RecordShapeAction(CLevelInProgress::ACTION_PLACED, 4);
  // Only the 2.0 seconds since the power-up count as placing time, not the full 5.5, because the
  // power-up used up the first 3.5.
  EXPECT_EQ(stats->m_Placed, 1u);
  EXPECT_EQ(stats->m_fTimePlacing, 2.0f);
  level.RecordShapeAction(42, 5);  // unknown: a record, the time and flags cleared
  EXPECT_EQ(level.m_LevelStats.m_ShapeStats.m_Count, 2u);

  level.m_LevelStats.m_LevelSet = 2;
  level.m_LevelStats.m_WhichLevel = 3;
  level.m_NumFalconsGenerated = 4;
  level.m_fShapeHintPulseRatio = 0.5f;
  // The fresh start clears the statistics and the falcon count but keeps which level is played and
  // the hint pulse ratio.
  level.ResetForLevelStart();
  EXPECT_EQ(level.m_LevelStats.m_LevelSet, 2);
  EXPECT_EQ(level.m_LevelStats.m_WhichLevel, 3u);
  EXPECT_EQ(level.m_LevelStats.m_ShapeStats.m_Count, 0u);
  EXPECT_EQ(level.m_LevelStats.m_fPlayTime, 0.0f);
  EXPECT_EQ(level.m_NumFalconsGenerated, 0u);
  EXPECT_EQ(level.m_fShapeHintPulseRatio, 0.5f);
}

// The level of the current set that the game plays.
void SetLevelIndex(int32_t index) { GetCurrentPlayerProfile()->SetIntegerVariable("level index", index); }

// Gives members of the level and its parts distinct values, so that one lost in saving or loading
// shows up as a difference.
void FillLevel(CLevelInProgress& level) {
  level.m_VerticalScroll = -477;
  level.m_WhichMetashapeIsCurrent = 2;
  level.m_CurrentLevelScore = 1250;
  level.m_LastShapeAddedPosition = {12.5f, -3.0f};
  level.m_fSecondsSinceGeneration = 1.25f;
  level.m_Obelisk.m_fSuccessLevel = 0.75f;
  level.m_Obelisk.m_State = CObeliskProgress::STATE_AT_MAXIMUM;
  level.m_Obelisk.m_RemainingMagicShapes = 3;
  level.m_TrashCan.m_State = CTrashCanProgress::STATE_COMPACTING;
  level.m_TrashCan.m_fRetractionSpeed = 40.0f;
  auto* caught = new CPropTazelShape;
  // Loading builds new shapes, so the tests recognise them by name and not by pointer.
  caught->SetName(DString("Caught"));
  level.m_TrashCan.SetShapeTarget(caught);
  auto* carried = new CPropTazelShape;
  carried->SetName(DString("Carried"));
  level.SetShapeOnSystemMouse(carried);
  level.m_NumFalconsGenerated = 5;
  level.m_ShapeHintEyeState = CLevelInProgress::HINT_DECAY;
  level.m_fDecayTime = 2.5f;
  level.m_fShapeHintPulseRatio = 0.25f;
  level.m_bClickRotatedPiece = 1;
  level.m_LevelStats.m_ObelisksRaised = 2;
  // This count and the board power-up added below are expected back as zero: neither survives the
  // trip through the file.
  level.m_LevelStats.m_WormsStomped = 6;
  level.FindOrAddShapeStats(1)->m_Crushed = 7;
  auto* onBelt = new CPropTazelShape;
  onBelt->SetName(DString("On Belt"));
  // The belt holds wrappers, not bare shapes; the wrapper carries the distance along the belt,
  // which must be stored with the shape.
  CWrappedPropOnConveyor* item = CWrappedPropOnConveyor::Wrap(onBelt);
  item->SetDistance(180.0f);
  level.InsertConveyorItem(0, item);
  level.AddBoardPowerUp(new CProp);  // the list owns it
}

TEST(LevelInProgress, ASuspendedGameComesBackFromTheFileWithEveryStoredMember) {
  PlayerFolder folder;
  CPlayerProfileSet* set = folder.LoadSet();
  set->AddPlayer(DString("Ada"));
  FillLevel(folder.Level());
  // Saving takes the level set and level number from here, not from FillLevel, so both must be set
  // before SaveSuspendedGame. The level index is kept in the current profile, so a player has to
  // exist first.
  GetGameManager().SetLevelSetIndex(2);
  SetLevelIndex(3);
  set->GetCurrentProfile()->SaveSuspendedGame();
  // The argument picks the slot: false for the regular game, true for a user-made one. Level set 2
  // saves to the regular slot.
  EXPECT_TRUE(set->GetCurrentProfile()->HasSuspendedGame(false));
  EXPECT_FALSE(set->GetCurrentProfile()->HasSuspendedGame(true));

  // Loads the players again from "Player.dat", so the checks below see what was written and not
  // the objects still in memory.
  CPlayerProfileSet* again = folder.LoadSet();
  CPlayerProfile* profile = again->GetCurrentProfile();
  ASSERT_NE(profile, nullptr);
  CSuspendedGame* game = profile->GetSuspendedGame(false);
  ASSERT_NE(game, nullptr);
  CLevelInProgress* back = game->m_pSuspendedLevel;
  ASSERT_NE(back, nullptr);
  CLevelInProgress expected;
  // The expected level goes through CopyFrom as well, so members it does not carry over stand at
  // their defaults here.
  expected.CopyFrom(&folder.Level());
  EXPECT_TRUE(back->IsEqualTo(&expected));
  EXPECT_EQ(back->m_LevelStats.m_LevelSet, 2);
  EXPECT_EQ(back->m_LevelStats.m_WhichLevel, 3u);
  ASSERT_NE(back->m_TrashCan.GetShapeTarget(), nullptr);
  EXPECT_EQ(back->m_TrashCan.GetShapeTarget()->GetName(), DString("Caught"));
  ASSERT_NE(back->m_pShapeOnSystemMouse, nullptr);
  EXPECT_EQ(back->m_pShapeOnSystemMouse->GetName(), DString("Carried"));
  EXPECT_EQ(back->m_Obelisk.m_State, CObeliskProgress::STATE_AT_MAXIMUM);
  // A missing record would be added here with a count of zero, so 7 proves that it was loaded.
  EXPECT_EQ(back->FindOrAddShapeStats(1)->m_Crushed, 7u);
  EXPECT_EQ(back->GetNumBoardPowerUps(), 0u);
  EXPECT_EQ(back->m_LevelStats.m_WormsStomped, 0u);
  // The belt the board plays with is the one stored.
  ASSERT_EQ(back->GetNumConveyorItems(), 1u);
  ASSERT_NE(back->GetConveyorItem(0)->GetShape(), nullptr);
  EXPECT_EQ(back->GetConveyorItem(0)->GetShape()->GetName(), DString("On Belt"));
  EXPECT_EQ(back->GetConveyorItem(0)->GetDistance(), 180.0f);
  EXPECT_EQ(back->m_fSecondsSinceGeneration, 1.25f);
  back->CountShapesLeftOnConveyor();
  // The shape on the belt was never given a kind, so it is counted under record 0.
  EXPECT_EQ(back->FindOrAddShapeStats(0)->m_LeftOnConveyor, 1u);

  // Resuming copies it back and asks the next level reset for the resume path, once.
  CLevelInProgress& level = folder.Level();
  // The live level and the level set index are changed first, so the values checked next can come
  // only from resuming.
  level.ResetAllPropertiesToDefault();
  GetGameManager().SetLevelSetIndex(0);
  EXPECT_TRUE(profile->ResumeSuspendedGame(false));
  EXPECT_EQ(level.m_CurrentLevelScore, 1250);
  EXPECT_EQ(level.GetNumBoardPowerUps(), 0u);
  ASSERT_EQ(level.GetNumConveyorItems(), 1u);
  EXPECT_EQ(level.GetConveyorItem(0)->GetShape()->GetName(), DString("On Belt"));
  EXPECT_EQ(GetGameManager().GetLevelSetIndex(), 2);
  // Resuming updates the game manager and the profile variables alike; the two must agree on the
  // level set.
  EXPECT_EQ(profile->GetIntegerVariable("level set"), 2);
  EXPECT_EQ(profile->GetIntegerVariable("level index"), 3);
  EXPECT_TRUE(GetGameManager().IsResumePending());
  // Nothing was saved to the user-made slot, so resuming it fails and returns false.
  EXPECT_FALSE(profile->ResumeSuspendedGame(true));
  EXPECT_TRUE(profile->HasSuspendedGame(false));  // resuming keeps it
  profile->DeleteSuspendedGame(false);
  EXPECT_FALSE(profile->HasSuspendedGame(false));
  // No save follows the deletion, so deleting must rewrite the file itself.
  EXPECT_EQ(folder.Folder().Read("Player.dat").find("Suspended"), std::string::npos);
}

TEST(LevelInProgress, UserMadeSuspendedGamesUseTheirOwnSlotAndMustFitTheLevelSets) {
  PlayerFolder folder;
  CPlayerProfileSet* set = folder.LoadSet();
  set->AddPlayer(DString("Ada"));
  CPlayerProfile* profile = set->GetCurrentProfile();
  GetGameManager().SetLevelSetIndex(1);
  profile->SaveSuspendedGame();
  // Kept to show by pointer that a save to the user-made slot does not replace this game.
  CSuspendedGame* own = profile->GetSuspendedGame(false);

  struct Case {
    const char* name;
    int32_t levelSet;
    int32_t level;
    bool kept;
  };
  // Whether a user-made game fits is seen after loading: level 2 of set 3 stays, while level 4 of
  // that set and anything in set 0 are dropped. The last case follows a kept one, so it also shows
  // that the older game does not linger.
  const Case cases[] = {
      {"level set 0", 0, 1, false},
      {"a fitting set and level", 3, 2, true},
      {"a level past the set's end", 3, 4, false},
  };
  for (const Case& c : cases) {
    GetGameManager().SetLevelSetIndex(c.levelSet);
    SetLevelIndex(c.level);
    set = folder.Set();
    set->GetCurrentProfile()->SaveSuspendedGame();
    // The pointer is compared in the first case only, because the LoadSet below replaces the
    // objects it refers to.
    if (&c == &cases[0]) {
      EXPECT_EQ(set->GetCurrentProfile()->GetSuspendedGame(false), own)
          << c.name;  // the other slot untouched
    }
    set = folder.LoadSet();
    EXPECT_EQ(set->GetCurrentProfile()->HasSuspendedGame(true), c.kept) << c.name;
    // Dropping a user-made game must leave the regular one in place, after every reload.
    EXPECT_TRUE(set->GetCurrentProfile()->HasSuspendedGame(false)) << c.name;
  }
}

}  // namespace
