// The trap: the platform following the belt, the countdown and its steps, the loop sounds,
// the eyes and the statements that reach the game's trap.
#include "game/elements/Trap.h"

#include <algorithm>
#include <cmath>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "core/FileOpen.h"
#include "frame/DirtyRectFrame.h"
#include "frame/Frame.h"
#include "frame/Sequence.h"
#include "frame/SequenceList.h"
#include "game/GameManagerState.h"
#include "game/LevelProp.h"
#include "game/LevelSet.h"
#include "game/LevelStyleSheet.h"
#include "game/TestBelt.h"
#include "game/TestPlayerData.h"
#include "game/elements/GamePlayMode.h"
#include "game/manager/GameManager.h"
#include "platform/ScreenFrame.h"
#include "platform/SoundTestFiles.h"
#include "platform/sound/AudioObjects.h"
#include "platform/sound/Sound.h"
#include "platform/sound/SoundDevice.h"
#include "platform/sound/SoundList.h"
#include "player/PlayerProfileSet.h"
#include "playfield/PlayfieldLayer.h"
#include "playfield/PlayfieldLayout.h"
#include "port/AudioOutput.h"
#include "support/TestSupport.h"

namespace {

// Notes the countdown each time it runs.
class CNoteStatement : public CStatement {
 public:
  // The list is borrowed and must outlive the statement.
  explicit CNoteStatement(std::vector<float>* times) : m_pTimes(times) {}
  void Begin() override { ++m_Begins; }
  void Execute(ScriptExecutionContext& context) override {
    auto* trap = dynamic_cast<CPropTazelTrap*>(context.m_pProp);
    // A context whose prop is not a trap is noted as -1, which fails the delay checks instead of
    // passing unseen.
    m_pTimes->push_back(trap ? trap->GetCountdown() : -1.0f);
  }
  std::vector<float>* m_pTimes;
  int m_Begins = 0;
};

// A power of two, so adding steps up in a float brings no rounding error: 64 steps make exactly 1.
constexpr float kStep = 1.0f / 64.0f;

// Builds a small game around one trap: seven sound files on a fake audio output, a playfield with
// a belt and the trap, and a level in play. Tests fill the belt, step the trap by hand through Run
// or FillAndSettle, and read the countdown values that the five noting statements wrote down.
class TrapTest : public ::testing::Test {
 protected:
  void SetUp() override {
    // The fake output and the test's device are put in place before Init. The earlier ones are
    // kept so that TearDown can restore them for the tests that follow.
    m_PreviousOutput = port::SetAudioOutput(&m_Output);
    m_PreviousDevice = GetSoundDevice();
    SetSoundDevice(&m_Device);
    SetDataFolder("Data");
    const std::string wave =
        soundtest::PcmWave(1, 16, 22050, soundtest::Samples16(std::vector<int16_t>(22050, 1000)));
    // Seven names, matched by the 7 that the scan below must find.
    for (const char* name : {"0 none", "Down", "Down Begin", "Down End", "Up", "Up Begin", "Up End"})
      m_Folder.Write(std::string("Data/Sounds/") + name + ".wav", wave);
    ASSERT_TRUE(m_Device.Init());
    ASSERT_EQ(GetSoundList().Scan("Sounds", "Sounds", ".wav", ".ogg"), 7);
    // Has to follow the scan. The two loops are taken from the sound list below, but the begin and
    // end sounds are looked up in the audio list, under the names of the wave files.
    GetAudioList().AddAutomaticSounds();

    auto* layout = new CPlayfieldLayout;
    m_pLayer = new CPlayfieldLayer;
    layout->AddLayer(m_pLayer);
    GetPlayfieldStack().Push(layout);
    m_pBelt = new gametest::CTestBelt;
    // The trap finds its belt by this name, so it must equal m_ConveyorName below.
    m_pBelt->SetName(DString("Belt"));
    m_pLayer->AddProp(m_pBelt);
    m_pTrap = new CPropTazelTrap;
    m_pTrap->m_ConveyorName = DString("Belt");
    m_pTrap->m_PlatformEndOffset = CFloatPair{0.0f, 50.0f};
    m_pTrap->m_PlatformDownLoop = GetSoundList().FindSound("Down.wav");
    m_pTrap->m_PlatformUpLoop = GetSoundList().FindSound("Up.wav");
    m_pTrap->m_PlatformDownBeginSound = GetAudioList().FindAudio("Down Begin.wav");
    m_pTrap->m_PlatformDownEndSound = GetAudioList().FindAudio("Down End.wav");
    m_pTrap->m_PlatformUpBeginSound = GetAudioList().FindAudio("Up Begin.wav");
    m_pTrap->m_PlatformUpEndSound = GetAudioList().FindAudio("Up End.wav");
    // The order of these five calls fixes the indices used by the tests: 0 to 2 are the warnings,
    // 3 is the begin of the fire and 4 its end, both in m_Times and in m_Notes.
    m_pTrap->m_pFirstWarningEvent = Note();
    m_pTrap->m_pSecondWarningEvent = Note();
    m_pTrap->m_pFinalWarningEvent = Note();
    m_pTrap->m_pBeginFireEvent = Note();
    m_pTrap->m_pEndFireEvent = Note();
    m_pLayer->AddProp(m_pTrap);
    m_pTrap->SetEnabled(true);
    // Run once belt and trap are on the layer, so that the manager knows the trap. The reset and
    // stop statements and the eyes reach it that way.
    GetGameManager().FindKeyProps();
    // The belt's items move only with a level in play.
    GetLevelSetList().SetSource(nullptr, "Resources/NoLevelSets", 0);
    GetLevelSetList().GetCount();
    auto* set = new CPropTazelLevelSet;
    set->InsertLevel(0, new CPropTazelLevelStyleSheet);
    GetGameManager().m_LevelSetIndex = GetLevelSetList().AddWithObject(set, DString("Trap Level"));
    // The level is a member of the fixture and is not on the playfield, so it is registered by
    // hand, after the search above.
    GetGameManager().SetKeyProp(KEY_PROP_LEVEL, &m_Level);
  }
  void TearDown() override {
    GetLevelInProgressBoard()->ClearConveyor();
    // The props go first, and only then are the key props searched again, so the manager does not
    // keep a pointer to the deleted trap. The sound lists are emptied while the device still
    // exists, and the previous output comes back last.
    GetPlayfieldStack().Clear();
    GetLevelSetList().RemoveAll();
    GetGameManager().FindKeyProps();
    GetAudioList().RemoveAll();
    GetSoundList().RemoveAll();
    m_Device.Shutdown();
    SetDataFolder(".");
    SetSoundDevice(m_PreviousDevice);
    port::SetAudioOutput(m_PreviousOutput);
  }
  CStatement* Note() {
    // The statement keeps a pointer to this new inner list, so the outer vector must not move its
    // elements later; see the constructor.
    m_Times.emplace_back();
    auto* statement = new CNoteStatement(&m_Times.back());
    m_Notes.push_back(statement);
    return statement;
  }
  // Steps until the time has passed; answers the frames run.
  int Run(float seconds) {
    int frames = 0;
    // The half step taken off rounds the time to the nearest whole number of steps. Run(0.2f)
    // makes 13 steps, as 0.2 * 64 is 12.8, and so covers about 0.203 seconds. The trap alone is
    // updated, not the belt.
    for (float t = 0.0f; t < seconds - kStep * 0.5f; t += kStep, ++frames) m_pTrap->Update(kStep);
    return frames;
  }
  // Fills the belt and waits until the platform is down; the countdown has then begun.
  void FillAndSettle() {
    // The loop below has no limit, so the trap must be able to find its belt; with a wrong
    // conveyor name the platform never moves and the loop would not end. When the platform is
    // already down, no step is made.
    m_pBelt->Fill(1.0f);
    while (m_pTrap->GetPlatformLevel() < 1.0f) m_pTrap->Update(kStep);
  }
  bool Playing(const char* name) {
    // Used for the begin and end sounds. Whether a loop plays is asked of the trap itself, as it
    // plays a copy from the list.
    CSound* sound = GetSoundList().GetSound(GetSoundList().FindSound(name));
    return sound != nullptr && sound->IsPlaying();
  }

  testsupport::TempDataFolder m_Folder;
  gametest::TestPlayerData m_Player{false};  // a player only where a test makes one current
  gametest::GameManagerState m_State;
  CPropTazelLevel m_Level;
  port::FakeAudioOutput m_Output;
  CSdlSoundDevice m_Device;
  port::AudioOutput* m_PreviousOutput = nullptr;
  CSoundDevice* m_PreviousDevice = nullptr;
  // Layer, belt and trap belong to the playfield stack, which deletes them when TearDown clears
  // it. A test that deletes one earlier must set its pointer to null.
  CPlayfieldLayer* m_pLayer = nullptr;
  gametest::CTestBelt* m_pBelt = nullptr;
  CPropTazelTrap* m_pTrap = nullptr;
  // One list for each noting statement, with one countdown value for each time it ran.
  std::vector<std::vector<float>> m_Times = std::vector<std::vector<float>>();
  std::vector<CNoteStatement*> m_Notes;

 public:
  // Room for exactly the five lists of SetUp. A sixth call of Note could move them all and leave
  // the earlier statements with dangling pointers, so raise this number along with the calls.
  TrapTest() { m_Times.reserve(5); }
};

TEST_F(TrapTest, PlatformTakesFiveSecondsEachWayWhateverTheUpRate) {
  // If this rate counted, the way up would differ from the way down. Both are held to 5 seconds,
  // about 320 steps.
  m_pTrap->m_fPlatformUpRate = 400.0f;
  m_pBelt->Fill(1.0f);
  int frames = 0;
  // The limit of 1000 steps, over 15 seconds, ends the loop if the platform never arrives; the
  // time check below then fails instead of the test hanging.
  while (m_pTrap->GetPlatformLevel() < 1.0f && frames < 1000) {
    m_pTrap->Update(kStep);
    ++frames;
  }
  EXPECT_NEAR(frames * kStep, 5.0f, 2 * kStep);
  // Fully down, the platform has moved by the whole end offset, 50 in y, and the belt's items have
  // dropped with it.
  EXPECT_FLOAT_EQ(m_pBelt->ItemDrop(), 50.0f) << "the platform covers the belt's end";
  EXPECT_TRUE(m_pTrap->IsDownLoopPlaying());
  EXPECT_TRUE(Playing("Down Begin.wav"));

  // An empty belt sends the platform up again.
  m_pBelt->Fill(0.0f);
  frames = 0;
  while (m_pTrap->GetPlatformLevel() > 0.0f && frames < 1000) {
    m_pTrap->Update(kStep);
    ++frames;
  }
  EXPECT_NEAR(frames * kStep, 5.0f, 2 * kStep);
  // Turning round stops the down loop with its end sound and starts the up loop.
  EXPECT_FALSE(m_pTrap->IsDownLoopPlaying());
  EXPECT_TRUE(Playing("Down End.wav"));
  EXPECT_TRUE(m_pTrap->IsUpLoopPlaying());
  EXPECT_TRUE(GetSoundList().GetSound(GetSoundList().FindSound("Up.wav")) != nullptr);
  // Standing still past a tenth of a second stops the loop.
  Run(0.2f);
  EXPECT_FALSE(m_pTrap->IsUpLoopPlaying());
  EXPECT_TRUE(Playing("Up End.wav"));
  // The loop was played from a copy that the sound list handed out; 0 shows that stopping it also
  // gave the copy back.
  EXPECT_EQ(GetSoundList().GetCopiesHandedOut(GetSoundList().FindSound("Up.wav")), 0u);
}

TEST_F(TrapTest, WarningsAndFireComeAtTheirDelays) {
  m_Player.SetPlayer(true);
  FillAndSettle();
  Run(10.5f);
  // These are the trap's default delays, in the order of the Note calls.
  const float delays[] = {0.1f, 1.5f, 3.0f, 6.0f, 10.0f};
  for (int i = 0; i < 5; ++i) {
    ASSERT_EQ(m_Times[i].size(), 1u) << i;
    // A step runs on the first update whose countdown is past its delay, not equal to it. For the
    // delay of 1.5 the noted value must lie above 1.5 and at most one step of 0.015625 later,
    // apart from a small rounding margin.
    EXPECT_GT(m_Times[i][0], delays[i]) << i;
    EXPECT_LE(m_Times[i][0], delays[i] + kStep + 1e-4f) << i;
  }
  // Only the fire's statements are begun again.
  EXPECT_EQ(m_Notes[0]->m_Begins + m_Notes[1]->m_Begins + m_Notes[2]->m_Begins, 0);
  EXPECT_EQ(m_Notes[3]->m_Begins, 1);
  EXPECT_EQ(m_Notes[4]->m_Begins, 1);
  // With a current player the end of the fire reports a loss, and reports it once.
  EXPECT_EQ(m_Player.Results(), std::vector<int32_t>{LEVEL_RESULT_LOST_ON_TIME});
  EXPECT_TRUE(m_pTrap->HasFired(CPropTazelTrap::FIRED_END));
}

TEST_F(TrapTest, RoomBeforeTheFireStartsOverAndAfterItDoesNot) {
  m_Player.Profile();  // a player, not current
  FillAndSettle();
  // Past the last warning at 3 seconds but short of the fire at 6, so the countdown can still be
  // taken back.
  Run(4.0f);
  EXPECT_EQ(m_Times[2].size(), 1u);
  m_pBelt->Fill(0.5f);
  // One step with room on the belt is enough to zero the countdown and forget which warnings have
  // run. The notes in m_Times stay, which is why the first warning counts 2 after the next round.
  m_pTrap->Update(kStep);
  EXPECT_EQ(m_pTrap->GetCountdown(), 0.0f);
  EXPECT_FALSE(m_pTrap->HasFired(CPropTazelTrap::FIRED_FIRST));
  FillAndSettle();
  // Between the begin of the fire at 6 seconds and its end at 10.
  Run(7.0f);
  EXPECT_EQ(m_Times[0].size(), 2u);  // warned again from the start
  ASSERT_TRUE(m_pTrap->HasFireBegun());
  // Emptying the belt no longer helps. The countdown goes on from 7 by another 3.2 seconds and
  // passes 10, where the last statement runs for the first time.
  m_pBelt->Fill(0.0f);
  Run(3.2f);
  ASSERT_EQ(m_Times[4].size(), 1u);
  EXPECT_NEAR(m_Times[4][0], 10.0f, 2 * kStep);
  EXPECT_TRUE(m_Player.Results().empty()) << "a player who is not current loses nothing";
}

TEST_F(TrapTest, WithoutAVisibleConveyorNothingRuns) {
  m_pTrap->m_ConveyorName = DString("Elsewhere");
  // The belt is full, so a trap that could find it would start to sink.
  m_pBelt->Fill(1.0f);
  Run(1.0f);
  EXPECT_EQ(m_pTrap->GetPlatformLevel(), 0.0f);
  EXPECT_FALSE(m_pTrap->IsDownLoopPlaying());
  EXPECT_EQ(m_pBelt->ItemDrop(), 0.0f);
}

TEST_F(TrapTest, BusyBoardHoldsTheCountdownAndSilencesTheLoops) {
  m_pBelt->Fill(1.0f);
  Run(1.0f);
  ASSERT_TRUE(m_pTrap->IsDownLoopPlaying());
  // Disabling stops the loop, with its end sound, within the call itself; no Update is needed.
  m_pTrap->SetEnabled(false);
  EXPECT_FALSE(m_pTrap->IsDownLoopPlaying());
  EXPECT_TRUE(Playing("Down End.wav"));
  Run(8.0f);
  // The platform keeps sinking while disabled: 1 second before and 8 after exceed the 5 it takes.
  // Only the countdown waits at 0.
  EXPECT_EQ(m_pTrap->GetPlatformLevel(), 1.0f);
  EXPECT_EQ(m_pTrap->GetCountdown(), 0.0f);
  EXPECT_FALSE(m_pTrap->IsDownLoopPlaying());
  EXPECT_TRUE(m_Times[0].empty());
  // Without trap arrows in the play mode the countdown is held as well.
  m_pTrap->SetEnabled(true);
  CTazelGamePlayMode* mode = GetCurrentGamePlayMode();
  mode->m_bShowTrapArrows = 0;
  Run(1.0f);
  EXPECT_EQ(m_pTrap->GetCountdown(), 0.0f);
  mode->m_bShowTrapArrows = 1;
  Run(1.0f);
  // Counting starts from 0 once the arrows are back, so one second of steps gives about 1 and
  // nothing is made up for the time held.
  EXPECT_GT(m_pTrap->GetCountdown(), 0.9f);
}

TEST_F(TrapTest, ResetAndItsStatementsReachTheGameTrap) {
  m_pBelt->Fill(1.0f);
  Run(0.5f);
  ASSERT_TRUE(m_pTrap->IsDownLoopPlaying());
  CStatementStopTrapLoopingSounds stop;
  // The context names no prop. The statements therefore cannot be taking the trap from it; they go
  // to the one known to the game manager.
  ScriptExecutionContext context;
  stop.Execute(context);
  EXPECT_FALSE(m_pTrap->IsDownLoopPlaying());
  EXPECT_TRUE(Playing("Down End.wav"));
  FillAndSettle();
  Run(0.5f);
  CStatementResetTrap reset;
  reset.Execute(context);
  EXPECT_EQ(m_pTrap->GetPlatformLevel(), 0.0f);
  EXPECT_EQ(m_pTrap->GetCountdown(), 0.0f);
  EXPECT_FALSE(m_pTrap->HasFired(CPropTazelTrap::FIRED_FIRST));
  // The game manager's fresh start takes the same path.
  FillAndSettle();
  GetGameManager().ResetLevelObjects();
  EXPECT_EQ(m_pTrap->GetPlatformLevel(), 0.0f);
  // Without a game trap the statements do nothing.
  m_pLayer->DeleteProp(m_pTrap);
  m_pTrap = nullptr;
  GetGameManager().FindKeyProps();
  reset.Execute(context);
  stop.Execute(context);
}

TEST(TrapData, OlderNamesLoad) {
  testsupport::TempDataFolder folder;
  const DString path(folder.File("Trap.txt").c_str());
  {
    CPropTazelTrap trap;
    // Differs from the default of 6, so the value checked at the end can come only from the file.
    trap.m_fBeginFireDelay = 7.5f;
    trap.m_pEndFireEvent = new CStatementResetTrap;
    ASSERT_TRUE(trap.SaveToFile(path, kOpenUnchangedName));
  }
  std::string text = folder.Read("Trap.txt");
  // The file is saved under the present names, which are then swapped for the older ones. The
  // assertion on the search also fails if the present names ever change, so the swap cannot
  // silently do nothing.
  for (auto [from, to] : {std::pair<std::string, std::string>{"Begin Fire Delay=", "Trap Fire Delay="},
                          {"End Fire Event=", "Trap Fire Event="}}) {
    const size_t at = text.find(from);
    ASSERT_NE(at, std::string::npos) << from;
    text.replace(at, from.size(), to);
  }
  folder.Write("Trap.txt", text);
  CPropTazelTrap loaded;
  ASSERT_TRUE(loaded.LoadFromFile(path, kOpenUnchangedName));
  EXPECT_EQ(loaded.m_fBeginFireDelay, 7.5f);
  EXPECT_NE(dynamic_cast<CStatementResetTrap*>(loaded.m_pEndFireEvent), nullptr);
}

}  // namespace

namespace {

// Gives a frame count and no pictures, which is enough because the eyes are asked only for the
// index they show.
class CEightFrames : public CSequence {
 public:
  uint32_t GetFrameCount() override { return 8; }
};

TEST_F(TrapTest, EyesOpenWithThePlatformThenCycleAtFifteenPerSecond) {
  // Takes the first place in the list, which stands for no sequence, so that the eyes get an index
  // of their own.
  GetSequenceList().AddWithObject(new CSequence, DString("!None"));
  GetSequenceList().AddWithObject(new CEightFrames, DString("Eyes"));
  // The eyes are handed no trap; they follow the platform of the game's trap.
  CPropTazelTrapEyes eyes;
  eyes.m_OpeningEyesSequence = GetSequenceList().Find(DString("Eyes"));
  eyes.Update(kStep);
  EXPECT_EQ(eyes.GetShownFrame(), -1);                    // platform at the top
  m_pTrap->m_PlatformEndOffset = CFloatPair{0.0f, 0.0f};  // the belt stays half full as it sinks
  m_pBelt->Fill(0.5f);
  // Half of the 5 seconds down gives level 0.5, and so frame 4 of the 8.
  Run(2.5f);
  ASSERT_FLOAT_EQ(m_pTrap->GetPlatformLevel(), 0.5f);
  eyes.Update(kStep);
  EXPECT_EQ(eyes.GetShownFrame(), 4);
  FillAndSettle();
  std::vector<int32_t> shown;
  // At four updates to a frame one round takes 32 updates, so 40 reach into the second round.
  // Frame 0 can be seen five times or more only if the cycle starts again.
  for (int i = 0; i < 40; ++i) {
    eyes.Update(1.0f / 60.0f);
    shown.push_back(eyes.GetShownFrame());
  }
  // Four frames of a 60 Hz game to each eye frame, round 0 to 7 and back.
  EXPECT_EQ(shown[0], 0);
  EXPECT_EQ(shown[4], 1);
  EXPECT_EQ(shown[28], 7);
  EXPECT_EQ(*std::max_element(shown.begin(), shown.end()), 7);
  EXPECT_EQ(std::count(shown.begin(), shown.end(), 0) >= 5, true);
  GetSequenceList().RemoveAll();
}

}  // namespace

namespace {

// One solid frame.
class CSolidSequence : public CSequence {
 public:
  explicit CSolidSequence(const CColor& colour) {
    m_Frame.Create(10, 10, 32);
    m_Frame.FillAll(colour);
  }
  uint32_t GetFrameCount() override { return 1; }
  CFrame* GetFrame(uint32_t index) override { return index == 0 ? &m_Frame : nullptr; }
  CFrame m_Frame;
};

// Both pictures are 10 by 10. The red platform covers x 50 to 59, and the blue base, shifted by 5,
// covers 55 to 64 and is drawn over it.
TEST(TrapDraw, PlatformFollowsItsLevelUnderTheBaseAlsoAsEditorIcon) {
  GetSequenceList().AddWithObject(new CSequence, DString("!None"));
  GetSequenceList().AddWithObject(new CSolidSequence(CColor::CColorRGBA(255, 0, 0, 255)),
                                  DString("Platform"));
  GetSequenceList().AddWithObject(new CSolidSequence(CColor::CColorRGBA(0, 0, 255, 255)), DString("Base"));
  CDirtyRectFrame screen;
  screen.Create(200, 200, 32);
  // The current frame is a borrowed pointer to a local object, so it is set back to null before
  // the test ends.
  SetCurrentDirtyRectFrame(&screen);
  CPropTazelTrap trap;
  trap.SetPosition(FPoint{50.0f, 50.0f});
  trap.m_PlatformSequence = GetSequenceList().Find(DString("Platform"));
  trap.m_BaseSequence = GetSequenceList().Find(DString("Base"));
  trap.m_PlatformEndOffset = CFloatPair{0.0f, 40.0f};
  trap.m_BaseOffset = CFloatPair{5.0f, 0.0f};
  // Red and blue are enough to tell platform, base and black background apart.
  auto colourAt = [&screen](int32_t x, int32_t y) {
    CColor colour;
    screen.GetPixel(x, y, colour);
    return std::make_pair(static_cast<int>(colour.GetRed()), static_cast<int>(colour.GetBlue()));
  };
  for (bool icon : {false, true}) {
    screen.FillAll(CColor::CColorRGBA(0, 0, 0, 255));
    if (icon)
      trap.DrawEditorIcon();
    else
      trap.Draw();
    // At level 0 the platform shares the base's rows; the base covers it.
    EXPECT_EQ(colourAt(56, 52), std::make_pair(0, 255)) << icon;
    // x 51 lies left of the base, so the platform shows. The same x at y 92 is where a platform at
    // level 1 would be, 40 lower, and must still be black.
    EXPECT_EQ(colourAt(51, 52), std::make_pair(255, 0)) << icon;
    EXPECT_EQ(colourAt(51, 92), std::make_pair(0, 0)) << icon;
  }
  SetCurrentDirtyRectFrame(nullptr);
  GetSequenceList().RemoveAll();
}

}  // namespace
