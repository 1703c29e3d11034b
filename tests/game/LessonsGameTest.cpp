// The lessons of the shipped content as a new player meets them, through the window's message
// queue on a fake clock: the obelisk lesson's pulley hangs by the obelisk and its weight falls
// beside the tower, clear of the texts and of the win box; and a lesson left alone goes at a
// reader's pace while the story's levels keep theirs.
#include <algorithm>
#include <string>

#include <gtest/gtest.h>

#include "LevelPlayer.h"
#include "frame/Sequence.h"
#include "frame/SequenceList.h"
#include "game/LevelSet.h"
#include "game/elements/Obelisk.h"
#include "game/elements/ObeliskPulley.h"
#include "game/elements/Trap.h"
#include "playfield/PlayfieldLayer.h"
#include "playfield/PlayfieldLayout.h"
#include "script/PolygonProps.h"
#include "script/PropText.h"

namespace {

class LessonsGame : public LevelPlayer {
 protected:
  // "Tutorial" on the menu, then the lesson's button: two columns of five.
  void OpenLesson(int lesson) {
    ClickAt(670, 490);
    ASSERT_EQ(TopName(), "Tutorial");
    ClickAt(lesson < 5 ? 250 : 550, 110 + 60 * (lesson % 5));
    Step(10);
    ASSERT_EQ(TopName(), "TutorialPlay");
  }
  static CRect TextBounds(const char* name) {
    auto* text = dynamic_cast<CPropText*>(GetPlayfieldStack().FindVisiblePropByName(DString(name)));
    EXPECT_NE(text, nullptr) << name;
    return text ? text->GetBounds() : CRect{0, 0, 0, 0};
  }
  // The place in the drawing order of the play screen's layer that holds the prop; -1 when none.
  static int32_t LayerOf(CProp* prop) {
    CPlayfieldLayout* layout = GetCurrentPlayfieldLayout();
    for (uint32_t l = 0; layout && prop && l < layout->GetLayerCount(); ++l)
      for (uint32_t p = 0; p < layout->GetLayer(l)->GetPropCount(); ++p)
        if (layout->GetLayer(l)->GetProp(p) == prop) return int32_t(l);
    return -1;
  }
  static bool Meet(const CRect& a, const CRect& b) {
    return a.left < b.right && b.left < a.right && a.top < b.bottom && b.top < a.bottom;
  }
  // Seconds until the lesson or level, left alone, has a full belt and until its trap fires.
  struct SPace {
    float m_fBeltFull = -1.0f, m_fFire = -1.0f;
  };
  SPace LeaveAlone(int seconds) {
    SPace pace;
    CPropTazelTrap* trap = GetGameTrap();
    EXPECT_NE(trap, nullptr);
    for (int i = 0; trap && i < 60 * seconds && pace.m_fFire < 0.0f; i += 6) {
      Pass(6);
      if (pace.m_fBeltFull < 0.0f && trap->GetPlatformLevel() >= 1.0f) pace.m_fBeltFull = float(i) / 60.0f;
      if (trap->HasFireBegun()) pace.m_fFire = float(i) / 60.0f;
    }
    return pace;
  }

 public:
  void WatchTheObelisksWeight();
  void LeaveALessonAndALevelAlone();
};

// Where the weight stood, and whether anything it was drawn over was met.
struct SWeightSeen {
  int m_Samples = 0;
  float m_fTop = 1e9f, m_fBottom = -1e9f;
  std::string m_Fault;
};

void LessonsGame::WatchTheObelisksWeight() {
  CGameBase* game = StartWithNewPlayer();
  ASSERT_NE(game, nullptr);
  OpenLesson(1);  // "The obelisk"
  CPropTazelObelisk* obelisk = GetGameObelisk();
  ASSERT_NE(obelisk, nullptr);
  FPoint base;
  obelisk->GetPosition(base);
  CSequence* tower = GetSequenceList().GetAt(obelisk->m_TowerSequence);
  ASSERT_TRUE(tower && tower->GetFrameCount() > 0);
  const float towerHalfWidth = float(tower->GetFrame(0)->GetWidth()) / 2.0f;
  const float towerHalfHeight = float(tower->GetFrame(0)->GetHeight()) / 2.0f;
  // What the weight must stay clear of on the play screen: the board, the line under it and
  // the level's details beside it.
  const CRect glyphs = TextBounds("Glyphs");
  std::vector<std::pair<const char*, CRect>> texts;
  for (const char* name :
       {"Glyphs", "Set Name", "Score", "Score Label", "Level Name", "Level Number", "Play Time"})
    texts.emplace_back(name, TextBounds(name));
  ASSERT_GT(glyphs.right, glyphs.left);

  SWeightSeen seen;
  CRect band{0, 0, 0, 0};
  m_Watch = [&] {
    auto* pulley = static_cast<CPropTazelObeliskPulley*>(
        GetPlayfieldStack().FindVisiblePropOfClass(CPropTazelObeliskPulley::SGetClassInfo()));
    if (!pulley || !pulley->GetWeight() || !seen.m_Fault.empty()) return;
    if (pulley->GetState() != CPropTazelObeliskPulley::STATE_RAISING &&
        pulley->GetState() != CPropTazelObeliskPulley::STATE_FADING)
      return;
    FPoint wheel, weight;
    pulley->GetPosition(wheel);
    pulley->GetWeight()->GetPosition(weight);
    ++seen.m_Samples;
    seen.m_fTop = std::min(seen.m_fTop, weight.y);
    seen.m_fBottom = std::max(seen.m_fBottom, weight.y);
    // The rope comes off the wheel's right side straight down to the tower's tip.
    const float v = std::clamp(obelisk->Progress().m_fVisualSuccessPercent, 0.0f, 100.0f);
    const float end =
        wheel.y + obelisk->m_fTowerSlideRange * (1.0f - v / 100.0f) + pulley->m_fObeliskRopeLengthOffset;
    const float tip = obelisk->GetTowerPosition().y - towerHalfHeight;
    if (std::abs(wheel.x + pulley->m_fWheelRadius - base.x) > 1.0f || std::abs(end - tip) > 2.0f)
      seen.m_Fault = "the rope's end is at " + std::to_string(int(wheel.x + pulley->m_fWheelRadius)) + "," +
                     std::to_string(int(end)) + ", the tower's tip at " + std::to_string(int(base.x)) + "," +
                     std::to_string(int(tip));
    // The weight hangs between the board and the tower's side.
    CSequence* picture = GetSequenceList().GetAt(pulley->GetWeight()->m_Sequence);
    const float half =
        picture && picture->GetFrameCount() ? float(picture->GetFrame(0)->GetWidth()) / 2.0f : 0.0f;
    if (weight.x - half < 650.0f || weight.x + half > base.x - towerHalfWidth)
      seen.m_Fault = "the weight hangs at x " + std::to_string(int(weight.x)) + ", off the obelisk's side";
    const CRect drawn{int32_t(weight.x) - 20, int32_t(weight.y) - 34, int32_t(weight.x) + 20,
                      int32_t(weight.y) + 20};
    for (const auto& [name, bounds] : texts)
      if (Meet(drawn, bounds))
        seen.m_Fault =
            std::string("the weight lies on the text \"") + name + "\" at y " + std::to_string(int(weight.y));
    if (band.right > band.left && Meet(drawn, band)) seen.m_Fault = "the weight lies on the win box";
    // The rope runs down through the column of details: they are drawn over it.
    const int32_t rope = int32_t(wheel.x + pulley->m_fWheelRadius);
    const int32_t pulleyLayer = LayerOf(pulley);
    for (const auto& [name, bounds] : texts)
      if (pulleyLayer >= 0 && bounds.left < rope + 4 && rope - 4 < bounds.right &&
          bounds.bottom > int32_t(wheel.y) &&
          LayerOf(GetPlayfieldStack().FindVisiblePropByName(DString(name))) <= pulleyLayer)
        seen.m_Fault = std::string("the rope is drawn over the text \"") + name + "\"";
  };
  ASSERT_TRUE(PlayToWin()) << "the lesson was not won, " << TopName() << " on top";
  auto* panel =
      dynamic_cast<CPropPolygon*>(GetPlayfieldStack().GetTopLayout()->FindPropByName(DString("Band")));
  ASSERT_NE(panel, nullptr);
  band = panel->GetPolygonRef().GetBounds();
  Pass(60 * 6);  // the win box stands over the board, the weight where it came to rest
  m_Watch = nullptr;
  EXPECT_GT(seen.m_Samples, 0) << "no pulley raised the obelisk";
  EXPECT_TRUE(seen.m_Fault.empty()) << seen.m_Fault;
  EXPECT_GT(seen.m_fBottom, seen.m_fTop + 10.0f) << "the weight did not fall";
  delete game;
}

TEST_F(LessonsGame, TheObelisksWeightFallsBesideTheTowerClearOfTheTextsAndTheWinBox) {
  PLAY_IN_OWN_PROCESS(WatchTheObelisksWeight());
}

// Left alone, a lesson's belt fills and its trap fires well after its stages have been read;
// the story's first level keeps the pace it had.
void LessonsGame::LeaveALessonAndALevelAlone() {
  CGameBase* game = StartWithNewPlayer();
  ASSERT_NE(game, nullptr);
  OpenLesson(0);  // "Placing shapes"
  const SPace lesson = LeaveAlone(300);
  ASSERT_GT(lesson.m_fFire, 0.0f) << "the lesson's trap never fired";
  EXPECT_GE(lesson.m_fBeltFull, 60.0f) << "the lesson's belt filled too soon";
  EXPECT_GE(lesson.m_fFire, 90.0f) << "the lesson's trap fired too soon";
  ClickAt(690, 570);  // "Lessons"
  ASSERT_EQ(TopName(), "Tutorial");
  ClickAt(400, 550);  // "Back"
  ASSERT_EQ(TopName(), "MenuMain");
  ChooseLevelSet("Anubis");
  PressPlay();
  ASSERT_EQ(TopName(), "PlayGame");
  const SPace story = LeaveAlone(300);
  ASSERT_GT(story.m_fFire, 0.0f) << "the level's trap never fired";
  EXPECT_LE(story.m_fFire, 65.0f) << "the story's level lost its pace";
  EXPECT_LE(story.m_fFire, lesson.m_fFire - 30.0f);
  delete game;
}

TEST_F(LessonsGame, ALessonLeftAloneGoesAtAReadersPaceAndTheStoryKeepsItsOwn) {
  PLAY_IN_OWN_PROCESS(LeaveALessonAndALevelAlone());
}

}  // namespace
