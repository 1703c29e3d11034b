/*
 * Checks how a tutorial steps through its stages, either by the frame of a movie or by time when
 * there is no player, and how voice-overs, drawing and dirty rectangles follow along. The fixture
 * builds sound files, movie files and a tutorial list, and replaces the global sound device and
 * audio output until TearDown. Tests then set a scripted movie frame or pass seconds to Update and
 * read the prop's stage, voice-over and finished flag. The lists and the flash player manager are
 * process-wide, so the fixture empties them around each test.
 */
#include "playfield/TutorialMovie.h"

#include <algorithm>
#include <filesystem>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "core/FileOpen.h"
#include "frame/DirtyRectDrawingSwitch.h"
#include "frame/DirtyRectFrame.h"
#include "object/DataBuildLog.h"
#include "platform/FileList.h"
#include "platform/FlashPlayer.h"
#include "platform/ScreenFrame.h"
#include "platform/SoundTestFiles.h"
#include "platform/sound/SoundDevice.h"
#include "platform/sound/SoundList.h"
#include "playfield/PlayfieldLayer.h"
#include "playfield/PlayfieldLayout.h"
#include "port/AudioOutput.h"
#include "script/PropServices.h"
#include "support/FakeMovie.h"
#include "support/TestSupport.h"

namespace {

// Times are in seconds and the starting frame counts movie frames. A starting frame of 0 leaves
// the stage to be placed by the times of those before it.
CTutorialMovieStage* Stage(float seconds, uint32_t frame, int32_t voiceOver) {
  auto* stage = new CTutorialMovieStage;
  stage->m_fTimeInStage = seconds;
  stage->m_StartingFrame = frame;
  stage->m_VoiceOverSound = voiceOver;
  return stage;
}

// A tutorial list of "!None" and "Intro", a movie list of "a.swf" (none) and "b.swf", and the
// sound list "0 none", "One", "Two", "Three" on the fake audio output.
class Tutorials : public ::testing::Test {
 protected:
  // The order matters: the files must exist before the sound scan and before a new flash player
  // manager lists the movies. The old manager is destroyed first, because it would still hold the
  // list it read earlier.
  void SetUp() override {
    m_PreviousOutput = port::SetAudioOutput(&m_Output);
    m_PreviousDevice = GetSoundDevice();
    SetSoundDevice(&m_Device);
    SetDataFolder("Data");
    // One channel at 22050 Hz with 22050 samples makes each sound last one second.
    const std::string wave =
        soundtest::PcmWave(1, 16, 22050, soundtest::Samples16(std::vector<int16_t>(22050, 1000)));
    for (const char* name : {"0 none", "One", "Three", "Two"})
      m_Folder.Write(std::string("Data/Sounds/") + name + ".wav", wave);
    m_Folder.Write("Data/Movies/a.swf", "FWS none");
    m_Folder.Write("Data/Movies/b.swf", "FWS intro");
    ASSERT_TRUE(m_Device.Init());
    ASSERT_EQ(GetSoundList().Scan("Sounds", "Sounds", ".wav", ".ogg"), 4);
    DestroyFlashPlayerManager();
    ASSERT_EQ(GetFlashPlayerManager()->GetMovieList().GetCount(), 2);
    GetTutorialList().DeleteAllEntries();
    GetTutorialList().AddWithObject(new CTutorialMovieInfo, DString("!None"));
    m_pInfo = new CTutorialMovieInfo;
    // Index 1 is "b.swf". At 20 frames a second the times of 3 and 4.5 s put the later stages at
    // frames 60 and 150, the numbers the movie tests use.
    m_pInfo->m_FlashMovie = 1;
    m_pInfo->AddStage(Stage(3.0f, 0, Sound("One.wav")));
    m_pInfo->AddStage(Stage(4.5f, 0, Sound("Two.wav")));
    m_pInfo->AddStage(Stage(5.0f, 0, Sound("Three.wav")));
    GetTutorialList().AddWithObject(m_pInfo, DString("Intro"));
  }
  // Works back from the users to what they use: props leave with the stack before the tutorials,
  // movies and sounds go, and the device shuts down before the earlier device and output return.
  void TearDown() override {
    GetPlayfieldStack().Clear();
    GetTutorialList().DeleteAllEntries();
    DestroyFlashPlayerManager();
    GetSoundList().RemoveAll();
    m_Device.Shutdown();
    SetDataFolder(".");
    SetSoundDevice(m_PreviousDevice);
    port::SetAudioOutput(m_PreviousOutput);
  }
  // Tests look sounds up by name, so they do not depend on the order of the scan.
  static int32_t Sound(const char* name) { return GetSoundList().FindSound(name); }

  testsupport::TempDataFolder m_Folder;
  port::FakeAudioOutput m_Output;
  CSdlSoundDevice m_Device;
  port::AudioOutput* m_PreviousOutput = nullptr;
  CSoundDevice* m_PreviousDevice = nullptr;
  CTutorialMovieInfo* m_pInfo = nullptr;
};

TEST_F(Tutorials, StartingFramesBecomeStageTimesWhenATutorialIsRead) {
  // Reading replaces a stage's time by the distance to the next starting frame at 20 frames a
  // second: (60 - 0) / 20 = 3 s and (150 - 60) / 20 = 4.5 s. The times of 1 s given here are
  // overwritten.
  auto* framed = new CTutorialMovieInfo;
  framed->AddStage(Stage(1.0f, 0, 0));
  framed->AddStage(Stage(1.0f, 60, 0));
  framed->AddStage(Stage(2.0f, 150, 0));
  std::filesystem::create_directories("Data/Movies");
  ASSERT_TRUE(framed->SaveToFile(DString("Data/Movies/Framed.Tutorial"), 0x20));
  delete framed;
  // The list is emptied first, so what is found afterwards can only come from the saved file.
  GetTutorialList().DeleteAllEntries();
  GetTutorialList().SetSource("Tutorial", "Movies", 0);
  CTutorialMovieInfo* read = GetTutorialList().GetAt(GetTutorialList().Find("Framed"));
  ASSERT_NE(read, nullptr);
  ASSERT_EQ(read->GetNumStages(), 3u);
  EXPECT_FLOAT_EQ(read->GetStage(0)->m_fTimeInStage, 3.0f);
  EXPECT_FLOAT_EQ(read->GetStage(1)->m_fTimeInStage, 4.5f);
  EXPECT_FLOAT_EQ(read->GetStage(2)->m_fTimeInStage, 2.0f);  // the last keeps its own
  for (uint32_t i = 0; i < 3; ++i) EXPECT_EQ(read->GetStage(i)->m_StartingFrame, 0u);
  EXPECT_EQ(read->GetStageStartFrame(1), 60u);
  EXPECT_EQ(read->GetStageStartFrame(2), 150u);
  // An index past the end adds up the existing stages: 150 frames plus 2 s at 20 a second makes
  // 190.
  EXPECT_EQ(read->GetStageStartFrame(9), 190u);  // missing stages count 0

  // Without a rate the frames cannot become times: the times stay and the data build log says so.
  CTutorialMovieInfo still;
  still.m_MovieRate = 0;
  still.AddStage(Stage(1.5f, 0, 0));
  still.AddStage(Stage(2.5f, 60, 0));
  // The log is shared, so the check compares with the count taken before and not with a fixed
  // number.
  const size_t lines = GetDataBuildLog().GetCount();
  still.ConvertStartingFrames();
  EXPECT_FLOAT_EQ(still.GetStage(0)->m_fTimeInStage, 1.5f);
  EXPECT_EQ(still.GetStage(1)->m_StartingFrame, 0u);
  EXPECT_EQ(GetDataBuildLog().GetCount(), lines + 1);
}

TEST_F(Tutorials, StagesFollowTheMovieAndStartAgainWhenItLoops) {
  for (bool repeats : {false, true}) {
    // Declared before the prop, so the prop is destroyed first while its movie backend still
    // exists.
    testsupport::ScriptedMovieBackend movies;
    movies.Script(200, -1);
    m_pInfo->m_bVoiceOverRepeats = repeats ? 1 : 0;
    CPropTutorialMovie prop;
    prop.m_Tutorial = 1;
    prop.StartScript();
    EXPECT_EQ(prop.GetCurrentStageIndex(), 0u);
    EXPECT_EQ(prop.GetVoiceOverIndex(), Sound("One.wav"));
    prop.Update(0.05f);
    ASSERT_EQ(movies.Movies().size(), 1u);
    // A reference into the player's own frame counter: assigning to it moves the movie, and the
    // next Update sees the new frame.
    int32_t& frame = movies.Movies()[0]->m_Frame;
    struct Step {
      int32_t frame;
      uint32_t stage;
    };
    // Frames 59 and 149 are the last of their stages, 60 and 150 the first of the next, so a
    // boundary that is off by one shows up here.
    for (const Step& s : {Step{59, 0}, Step{60, 1}, Step{149, 1}, Step{150, 2}, Step{199, 2}}) {
      frame = s.frame;
      prop.Update(0.05f);
      EXPECT_EQ(prop.GetCurrentStageIndex(), s.stage) << s.frame;
    }
    EXPECT_EQ(prop.GetVoiceOverIndex(), Sound("Three.wav"));
    EXPECT_FALSE(prop.IsFinished());
    // Falling from 199 to 10 is how a loop is noticed. The stage returns to 0 and the prop counts
    // as finished, although it goes on following the movie.
    frame = 10;
    prop.Update(0.05f);
    EXPECT_EQ(prop.GetCurrentStageIndex(), 0u);
    EXPECT_TRUE(prop.IsFinished());
    frame = 60;
    prop.Update(0.05f);
    EXPECT_EQ(prop.GetCurrentStageIndex(), 1u);
    // After the loop the voice-overs start again only when the tutorial says so.
    EXPECT_EQ(prop.GetVoiceOverIndex(), repeats ? Sound("Two.wav") : Sound("Three.wav")) << repeats;
    EXPECT_TRUE(prop.IsVoiceOverPlaying());
  }
  // Both props went out of scope at the end of their pass, so a copy still counted here would have
  // been kept by a destroyed prop.
  EXPECT_EQ(GetSoundList().GetCopiesHandedOut(Sound("Three.wav")), 0u)
      << "a destroyed prop hands its copy back";
}

TEST_F(Tutorials, TheMovieIsDrawnAtItsPositionAndAFrameOfMinusOneCountsAsVeryLarge) {
  testsupport::ScriptedMovieBackend movies;
  movies.Script(200, -1);
  CDirtyRectFrame screen;
  screen.Create(800, 600, 32);
  SetCurrentDirtyRectFrame(&screen);
  CPropTutorialMovie prop;
  prop.SetTutorial(1);
  // The first Draw already asks for the movie, without an Update before it. x 246 lies just inside
  // the picture and x 244 just left of it.
  prop.Draw();
  ASSERT_EQ(movies.Movies().size(), 1u);
  EXPECT_EQ(movies.Movies()[0]->m_Width, 240);
  movies.Movies()[0]->m_Frame = 4;
  prop.Draw();
  CColor colour;
  screen.GetPixel(246, 11, colour);
  EXPECT_EQ(colour.GetBlue(), 5);  // the scripted picture of frame 4
  screen.GetPixel(244, 11, colour);
  EXPECT_EQ(colour.GetBlue(), 0);
  // Taken as unsigned, -1 lies past the starts of both later stages, yet a single Update moves on
  // by one stage only.
  movies.Movies()[0]->m_Frame = -1;
  prop.Update(0.05f);
  EXPECT_EQ(prop.GetCurrentStageIndex(), 1u);
  // The global pointer must be cleared before the local screen goes out of scope, or later drawing
  // would use a destroyed frame.
  SetCurrentDirtyRectFrame(nullptr);
}

TEST_F(Tutorials, WithoutAMovieStagesCycleByTheirTimes) {
  // The platform's backend plays nothing: the movie of the tutorial gives no player.
  for (int32_t movie : {1, 0}) {
    m_pInfo->m_FlashMovie = movie;
    for (uint32_t i = 0; i < 3; ++i) m_pInfo->GetStage(i)->m_fTimeInStage = 5.0f;
    CPropTutorialMovie prop;
    prop.SetTutorial(1);
    EXPECT_EQ(prop.GetMoviePlayer(), nullptr);
    std::vector<uint32_t> stages;
    // With 5 s stages and steps of 0.5 s, the tenth update reaches exactly 5 s and stays, and the
    // eleventh passes it and moves on. The stage clock then restarts from 0 without carrying the
    // extra half second, so each stage takes 11 updates and the 33rd returns to stage 0.
    for (int i = 0; i < 33; ++i) {
      prop.Update(0.5f);
      stages.push_back(prop.GetCurrentStageIndex());
    }
    // A stage ends once its time is passed, not when it is reached.
    EXPECT_EQ(stages[9], 0u) << movie;
    EXPECT_EQ(stages[10], 1u) << movie;
    EXPECT_EQ(stages[21], 2u) << movie;
    EXPECT_EQ(stages[31], 2u) << movie;
    EXPECT_EQ(stages[32], 0u) << movie;
  }
  // One stage never changes.
  auto* single = new CTutorialMovieInfo;
  single->AddStage(Stage(1.0f, 0, Sound("One.wav")));
  GetTutorialList().AddWithObject(single, DString("Single"));
  CPropTutorialMovie prop;
  // The list now holds "!None", "Intro" and "Single", so index 2 is the new entry. Its time runs
  // out several times over, but there is no other stage to go to.
  prop.SetTutorial(2);
  for (int i = 0; i < 5; ++i) prop.Update(1.0f);
  EXPECT_EQ(prop.GetCurrentStageIndex(), 0u);
}

TEST_F(Tutorials, TheStatementSwitchesTheLayoutsTutorialPropAndAnIndexPastTheListIsNone) {
  auto* layout = new CPlayfieldLayout;
  auto* layer = new CPlayfieldLayer;
  layout->AddLayer(layer);
  GetPlayfieldStack().Push(layout);
  CStatementSetCurrentTutorial statement;
  statement.m_Tutorial = 1;
  CStatement::ExecuteForProp(&statement, nullptr, 0.0f);  // no tutorial prop: nothing

  auto* prop = new CPropTutorialMovie;
  layer->AddProp(prop);
  // No executing prop is passed: the statement finds the tutorial prop in the layout on the stack
  // by itself.
  CStatement::ExecuteForProp(&statement, nullptr, 0.0f);
  EXPECT_EQ(prop->m_Tutorial, 1);
  EXPECT_EQ(prop->GetCurrentStageIndex(), 0u);
  EXPECT_TRUE(prop->IsVoiceOverPlaying());
  // The list has two entries, so 7 lies past its end and is stored as 0, the "none" entry.
  statement.m_Tutorial = 7;
  CStatement::ExecuteForProp(&statement, nullptr, 0.0f);
  EXPECT_EQ(prop->m_Tutorial, 0);
  EXPECT_FALSE(prop->IsVoiceOverPlaying()) << "clearing the tutorial silences it";
  // Without a tutorial the stage clock stands still, even for a step of 10 s.
  prop->Update(10.0f);
  EXPECT_EQ(prop->GetStageTime(), 0.0f);
}

TEST_F(Tutorials, WhileDirtyRectangleDrawingIsOnATransparentMovieMarksItsRectangle) {
  CDirtyRectFrame screen;
  screen.Create(800, 600, 32);
  SetCurrentDirtyRectFrame(&screen);
  m_pInfo->m_bMovieHasTransparency = 1;
  CPropTutorialMovie prop;
  prop.SetTutorial(1);
  // Collects into a new vector on each call, so marks found by an earlier call are not counted
  // again.
  auto dirtyCells = [&screen] {
    std::vector<CRect> cells;
    screen.VisitDirtyCells(cells, CDirtyRectFrame::DIRTY_MAIN);
    return cells;
  };
  // Leaves the grid empty, so that any cell found later was marked by Update and not by the setup.
  screen.ClearDirtyGrid();
  SetDirtyRectDrawingSwitch(0);
  prop.Update(0.05f);
  EXPECT_TRUE(dirtyCells().empty()) << "nothing is marked while the screen is drawn whole";
  // On from the start, whatever the game manager's mode: the menu screens are drawn by
  // dirty rectangles too.
  SetDirtyRectDrawingSwitch(1);
  NoteGameManagerMode(GAME_MODE_IDLE);
  prop.Update(0.05f);
  const std::vector<CRect> cells = dirtyCells();
  ASSERT_FALSE(cells.empty());
  // Joins the cells into one bounding rectangle. The checks allow it to be larger than the movie's
  // 245..485 by 10..190, because whole grid cells are marked and not exact pixels.
  CRect all = cells[0];
  for (const CRect& r : cells) {
    all.left = std::min(all.left, r.left);
    all.top = std::min(all.top, r.top);
    all.right = std::max(all.right, r.right);
    all.bottom = std::max(all.bottom, r.bottom);
  }
  EXPECT_LE(all.left, 245);
  EXPECT_LE(all.top, 10);
  EXPECT_GE(all.right, 485);
  EXPECT_GE(all.bottom, 190);
  SetCurrentDirtyRectFrame(nullptr);
}

}  // namespace
