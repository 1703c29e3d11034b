/*
 * Checks the two parts of the level map: CPropTazelMapPaths, which picks a path piece from the
 * levels a player has opened, and CPropTazelMapWalker, which moves to the marker of the current
 * level. The fixture fills the global level set and sequence lists, and the tests then change the
 * player's progress, call Update and look at the piece, the position or a drawn pixel. Because
 * those lists are shared by the whole process, they are emptied before and after each test.
 */
#include "game/LevelSetMap.h"

#include <map>
#include <memory>
#include <string>

#include <gtest/gtest.h>

#include "frame/DirtyRectFrame.h"
#include "frame/Sequence.h"
#include "frame/SequenceList.h"
#include "game/BoardTestSupport.h"
#include "game/LevelSet.h"
#include "game/LevelStyleSheet.h"
#include "game/TestPlayerData.h"
#include "playfield/PlayfieldLayer.h"
#include "playfield/PlayfieldLayout.h"

namespace {

// A sequence of solid red 4x4 frames, so that one pixel tells whether anything was drawn. The
// count and speed are chosen freely, and a count of 0 gives a sequence without frames.
class CFrames : public CSequence {
 public:
  CFrames(uint32_t count, float fps) : m_Count(count), m_Fps(fps) {
    for (auto& frame : m_Frames) {
      frame.Create(4, 4, 32);
      frame.FillAll(CColor::CColorRGBA(255, 0, 0, 255));
    }
  }
  CFrame* GetFrame(uint32_t index) override {
    // The index is held against the array size as well as the count, since m_Count is not limited
    // to the ten frames that exist.
    return index < m_Count && index < 10 ? &m_Frames[index] : nullptr;
  }
  uint32_t GetFrameCount() override { return m_Count; }
  float GetFramesPerSecond() override { return m_Fps; }
  uint32_t m_Count;
  float m_Fps;
  CFrame m_Frames[10];
};

class LevelSetMap : public ::testing::Test {
 protected:
  void SetUp() override {
    GetLevelSetList().DeleteAllEntries();
    for (const char* name : {"Anubis", "Bonus1", "Bonus2", "Isis Level Set"}) {
      auto* set = new CPropTazelLevelSet;
      set->SetName(DString(name));
      for (uint32_t i = 0; i < 12; ++i) set->InsertLevel(i, new CPropTazelLevelStyleSheet);
      GetLevelSetList().AddWithObject(set, DString(name));
    }
    GetSequenceList().AddWithObject(new CSequence, DString("!None"));
    // Adding the digit to '0' gives the names Piece1 to Piece5, which Pieces() looks up again.
    for (int i = 1; i <= 5; ++i)
      GetSequenceList().AddWithObject(new CFrames(1, 0.0f), DString("Piece") += char('0' + i));
    GetSequenceList().AddWithObject(new CFrames(10, 20.0f), DString("Walk"));
    GetSequenceList().AddWithObject(new CFrames(0, 20.0f), DString("Empty"));
  }
  void TearDown() override {
    GetPlayfieldStack().Clear();
    GetSequenceList().RemoveAll();
    GetLevelSetList().DeleteAllEntries();
  }
  static int32_t Sequence(const char* name) { return GetSequenceList().Find(DString(name)); }
  void Pieces(CPropTazelMapPaths& paths, int count) {
    // The array has room for five, so count must not exceed 5. Index 0 gets Piece1, which makes
    // piece n belong to level index n.
    int32_t pieces[5];
    for (int i = 0; i < count; ++i) pieces[i] = Sequence((std::string("Piece") + char('1' + i)).c_str());
    paths.SetPieces(pieces, static_cast<uint32_t>(count));
  }
  gametest::GameManagerState m_Manager;
  gametest::TestPlayers m_Player;  // the run's own set comes back after the test
};

TEST_F(LevelSetMap, ThePathShowsTheHighestOpenLevelThatHasAPiece) {
  const int32_t anubis = GetLevelSetList().Find("Anubis");
  CPropTazelMapPaths paths;
  paths.m_LevelSet = anubis;
  Pieces(paths, 5);
  m_Player.OpenUpTo(anubis, 3);
  paths.Update(0.1f);
  EXPECT_EQ(paths.GetCurrentPiece(), 3u);
  m_Player.Profile().GetLevelStats(anubis, 4)->Unlock();
  paths.Update(0.1f);
  EXPECT_EQ(paths.GetCurrentPiece(), 4u);
  // The reads made the first 15 records of the set, and no more.
  EXPECT_TRUE(m_Player.HasRecord(anubis, 14));
  EXPECT_FALSE(m_Player.HasRecord(anubis, 15));

  CPropTazelMapPaths few;
  few.m_LevelSet = anubis;
  Pieces(few, 3);
  // Level index 7 is open, but three pieces end at index 2, so the highest piece is shown.
  m_Player.OpenUpTo(anubis, 7);
  few.Update(0.1f);
  EXPECT_EQ(few.GetCurrentPiece(), 2u);

  // Without a player, or with nothing open, the piece stays.
  m_Player.SetPlayer(false);
  few.Update(0.1f);
  EXPECT_EQ(few.GetCurrentPiece(), 2u);
  m_Player.SetPlayer(true);
  // Nothing has been opened in Bonus1, so the 2 found for Anubis remains.
  few.m_LevelSet = GetLevelSetList().Find("Bonus1");
  few.Update(0.1f);
  EXPECT_EQ(few.GetCurrentPiece(), 2u);
}

TEST_F(LevelSetMap, ThePathDrawsFrameZeroOfItsPieceAndNothingForAnEmptyOne) {
  CDirtyRectFrame screen;
  screen.Create(40, 40, 32);
  SetCurrentDirtyRectFrame(&screen);
  CPropTazelMapPaths paths;
  paths.m_LevelSet = GetLevelSetList().Find("Anubis");
  // The second piece is sequence index 0, which stands for a piece without a picture.
  const int32_t pieces[2] = {Sequence("Piece1"), 0};
  paths.SetPieces(pieces, 2);
  paths.SetPosition(FPoint{10.0f, 10.0f});
  // The frame is drawn at (10, 10), so pixel (11, 11) lies within it.
  auto red = [&screen] {
    CColor colour;
    screen.GetPixel(11, 11, colour);
    return colour.GetRed();
  };
  screen.FillAll(CColor::CColorRGBA(0, 0, 0, 255));
  // No Update has run yet, so this draws the piece a new object starts with, the first one.
  paths.Draw();
  EXPECT_EQ(red(), 255);
  m_Player.OpenUpTo(paths.m_LevelSet, 1);
  paths.Update(0.1f);
  ASSERT_EQ(paths.GetCurrentPiece(), 1u);
  // The red of the first draw must be wiped, or the check for an empty piece would read the old
  // pixel.
  screen.FillAll(CColor::CColorRGBA(0, 0, 0, 255));
  paths.Draw();
  EXPECT_EQ(red(), 0);
  SetCurrentDirtyRectFrame(nullptr);
}

TEST_F(LevelSetMap, TheWalkerStandsOnTheMarkerOfTheCurrentLevel) {
  struct Case {
    const char* set;
    int32_t level;
    const char* marker;
  };
  // The marker name is the set's name, without " Level Set" where it has that, followed by the
  // level index plus one. Level 0 of Bonus1 therefore gives "Bonus11".
  const Case cases[] = {{"Isis Level Set", 2, "Isis3"}, {"Bonus1", 0, "Bonus11"}, {"Anubis", 11, "Anubis12"}};
  auto* layout = new CPlayfieldLayout;
  auto* layer = new CPlayfieldLayer;
  layer->SetName("Map");
  layout->AddLayer(layer);
  for (const Case& c : cases) {
    auto* marker = new CProp;
    marker->SetName(DString(c.marker));
    // The x position encodes the level, giving 20, 0 and 110, so the position alone tells which
    // marker was found.
    marker->SetPosition(FPoint{static_cast<float>(c.level * 10), 50.0f});
    layer->AppendProp(marker);
  }
  GetPlayfieldStack().Push(layout);
  CPropTazelMapWalker walker;
  // The start lies on no marker, so even the move to x = 0 is a visible change.
  walker.SetPosition(FPoint{1.0f, 2.0f});
  for (const Case& c : cases) {
    GetGameManager().SetLevelSetIndex(GetLevelSetList().Find(c.set));
    m_Player.SetVariable("level index", c.level);
    EXPECT_STREQ(CPropTazelMapWalker::GetMarkerName().GetText(), c.marker);
    // The position is set even when no time has passed.
    walker.Update(0.0f);
    FPoint at;
    walker.GetPosition(at);
    EXPECT_EQ(at.x, static_cast<float>(c.level * 10)) << c.marker;
  }
  // No marker of the name (the names are compared with case): the walker stays.
  GetGameManager().SetLevelSetIndex(GetLevelSetList().Find("Isis Level Set"));
  // Level index 6 asks for "Isis7", which no marker has, so x keeps the 110 of Anubis12 from the
  // last round of the loop.
  m_Player.SetVariable("level index", 6);
  walker.Update(0.0f);
  FPoint at;
  walker.GetPosition(at);
  EXPECT_EQ(at.x, 110.0f);
  // Without a player the level index is -1, which names marker 0.
  m_Player.SetPlayer(false);
  EXPECT_STREQ(CPropTazelMapWalker::GetMarkerName().GetText(), "Isis0");
}

TEST_F(LevelSetMap, TheWalkerAnimatesInFractionsOfItsSequenceAndWraps) {
  CPropTazelMapWalker walker;
  walker.m_Sequence = Sequence("Walk");
  // Ten frames at 20 per second last 0.5 seconds, so a step of 0.05 seconds advances the fraction
  // by 0.1.
  walker.Update(0.05f);
  EXPECT_NEAR(walker.GetFraction(), 0.1f, 1e-6f);
  for (int i = 0; i < 8; ++i) walker.Update(0.05f);
  EXPECT_NEAR(walker.GetFraction(), 0.9f, 1e-5f);
  // The tenth step completes the pass, and the fraction starts again near 0 instead of resting at
  // 1.
  walker.Update(0.05f);
  EXPECT_LT(walker.GetFraction(), 0.01f);
  // 0.075 of 0.5 seconds is 0.15, which shows that the fraction is not rounded to whole frames.
  walker.Update(0.075f);
  EXPECT_NEAR(walker.GetFraction(), 0.15f, 1e-5f);
  // No frames: no step.
  CPropTazelMapWalker still;
  still.m_Sequence = Sequence("Empty");
  // A sequence without frames has no duration to divide the time by, so the fraction stays at 0.
  still.Update(1.0f);
  EXPECT_EQ(still.GetFraction(), 0.0f);
}

TEST_F(LevelSetMap, TheWalkerIsGoneOnceTheLastBonusLevelIsOpen) {
  CDirtyRectFrame screen;
  screen.Create(40, 40, 32);
  SetCurrentDirtyRectFrame(&screen);
  CPropTazelMapWalker walker;
  walker.m_Sequence = Sequence("Walk");
  walker.SetPosition(FPoint{10.0f, 10.0f});
  // Each call starts from a black screen, so red can only come from this draw.
  auto drawnRed = [&] {
    screen.FillAll(CColor::CColorRGBA(0, 0, 0, 255));
    walker.Draw();
    CColor colour;
    screen.GetPixel(11, 11, colour);
    return colour.GetRed() == 255;
  };
  EXPECT_TRUE(drawnRed());
  m_Player.OpenUpTo(GetLevelSetList().Find("Bonus2"), 9);
  EXPECT_TRUE(drawnRed());
  // Opening Bonus2 up to index 9 leaves the walker visible; index 10 is the one that removes it,
  // although the fixture's sets go on to index 11.
  m_Player.Profile().GetLevelStats(GetLevelSetList().Find("Bonus2"), 10)->Unlock();
  EXPECT_TRUE(CPropTazelMapWalker::IsGone());
  EXPECT_FALSE(drawnRed());
  // Without a player it is drawn.
  m_Player.SetPlayer(false);
  EXPECT_TRUE(drawnRed());
  // The global pointer refers to a local frame and has to be cleared before that frame is
  // destroyed.
  SetCurrentDirtyRectFrame(nullptr);
}

}  // namespace
