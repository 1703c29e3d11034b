/*
 * Runs the ghost recorder from recorded input to files on disk and back to pixels on a screen
 * frame. The fixture fills the global recording, layout and sequence lists and the playfield stack
 * for each test and empties them afterwards, because the recorder and the script statements work
 * on those shared objects. Tests record through RecordSomething, save, then start playback with a
 * statement. Time moves only through AdvanceTime, and the following DrawFrame acts on it. Each
 * test sequence has its own red value, so reading a pixel tells which one was drawn.
 */
#include "player/GhostRecordings.h"

#include <cstdio>
#include <filesystem>
#include <memory>
#include <string>

#include <gtest/gtest.h>

#include "core/FileOpen.h"
#include "frame/DirtyRectFrame.h"
#include "frame/Frame.h"
#include "frame/Sequence.h"
#include "frame/SequenceList.h"
#include "game/GameRoot.h"
#include "object/ClassList.h"
#include "platform/ScreenFrame.h"
#include "player/GhostRecorder.h"
#include "playfield/PlayfieldLayout.h"
#include "script/ExpressionValue.h"
#include "support/TestSupport.h"

namespace {

// A single solid 4x4 frame, whatever frame index is asked for. It reports the class info of
// CSequence, so the test type needs no registration of its own.
class CTestSequence : public CSequence {
 public:
  explicit CTestSequence(uint8_t red) {
    m_Frame.Create(4, 4, 32);
    m_Frame.FillAll(CColor::CColorRGBA(red, 0, 0, 255));
  }
  ClassInfo* GetClassInfo() const override { return CSequence::SGetClassInfo(); }
  CFrame* GetFrame(uint32_t) override { return &m_Frame; }
  CFrame* GetFrameAtTime() override { return &m_Frame; }
  uint32_t GetFrameCount() override { return 1; }
  CFrame m_Frame;
};

// The level editor is enabled by the marker file in the current folder, read once.
void EnableLevelEditor(const testsupport::TempDataFolder& folder, bool enabled) {
  const std::string marker = folder.File("Enable Unsupported Level Editor.txt");
  if (enabled) {
    folder.Write("Enable Unsupported Level Editor.txt", "");
  } else {
    std::remove(marker.c_str());
  }
  // The marker is read once and the answer kept, so without this reset a later change of the file
  // would have no effect.
  ResetLevelEditorEnabledForTest();
}

class RecordingsFixture : public ::testing::Test {
 protected:
  void SetUp() override {
    // The list is set up once per process; later tests only empty it.
    static bool s_bListSetUp = false;
    if (!s_bListSetUp) SetUpGhostRecordingList();
    s_bListSetUp = true;
    GetGhostRecordingList().RemoveAll();
    m_PreviousDataFolder = GetDataFolder();
    SetDataFolder(m_Folder.Path().c_str());
    // Recordings are named after the stack's background layout.
    GetPlayfieldLayoutList().RemoveAll();
    // The order matters: MenuMain becomes layout 0 and PlayGame layout 1, the numbers that
    // PushLayoutCopy takes and that m_Playfield is checked against.
    GetPlayfieldLayoutList().AddWithObject(new CPlayfieldLayout, DString("Levels/MenuMain"));
    GetPlayfieldLayoutList().AddWithObject(new CPlayfieldLayout, DString("Levels/PlayGame"));
    GetPlayfieldStack().PushLayoutCopy(0);
    EnableLevelEditor(m_Folder, true);
    m_Screen.Create(800, 600, 32);
    m_Screen.FillAll(CColor::CColorRGBA(0, 0, 0, 255));
    // Drawing goes to the current dirty-rect frame, so RedAt can read the result from m_Screen.
    // TearDown clears the pointer before m_Screen is destroyed.
    SetCurrentDirtyRectFrame(&m_Screen);
    GetSequenceList().AddWithObject(new CTestSequence(10), "!None");
    // Red 50 at a pixel means the ghost mouse was drawn there, and red 90 means the recorded Walk
    // blit.
    GetSequenceList().AddWithObject(new CTestSequence(50), "ShowMouse");
    m_Walk = GetSequenceList().AddWithObject(new CTestSequence(90), "Walk");
    R().Reset();
  }
  void TearDown() override {
    // The recorder is reset first, while the recordings and sequences it may be using still exist.
    R().Reset();
    GetGhostRecordingList().RemoveAll();
    GetSequenceList().RemoveAll();
    SetCurrentDirtyRectFrame(nullptr);
    ResetLevelEditorEnabledForTest();
    GetPlayfieldStack().Clear();
    GetPlayfieldLayoutList().RemoveAll();
    SetDataFolder(m_PreviousDataFolder.c_str());
  }
  static CPlayerGhostRecorder& R() { return *GetPlayerGhostRecorder(); }
  // Adds one frame lasting half a second, with a mouse position and a blit. Two calls therefore
  // make a recording of 1.0 second. Outside a recording it would leave nothing to save.
  void RecordSomething() {
    R().RecordMouse(300.0f, 200.0f, false, false);
    R().RecordSequenceBlit(false, m_Walk, 0, 100.0f, 100.0f, 0.0f, 1.0f, ColorWhite, 0, 0, 0);
    R().AdvanceTime(0.5f);
    R().DrawFrame();
  }
  int32_t RedAt(int32_t x, int32_t y) {
    CColor colour;
    m_Screen.GetPixel(x, y, colour);
    return colour.GetRed();
  }

  testsupport::TempDataFolder m_Folder;
  std::string m_PreviousDataFolder;
  CDirtyRectFrame m_Screen;
  int32_t m_Walk = 0;
};

TEST_F(RecordingsFixture, NewRecordingNamesTakeTheFirstFreeNumber) {
  CGhostRecordingList& list = GetGhostRecordingList();
  // Number 2 is taken in advance, so the first new recording gets 1 and the next has to skip to 3.
  list.AddWithObject(new CGhostRecording, "MenuMain-2");
  CGhostRecording* first = list.CreateNewRecording();
  ASSERT_NE(first, nullptr);
  EXPECT_STREQ(list.GetItemNameText(list.IndexOfObject(first)), "MenuMain-1");
  EXPECT_EQ(first->m_Playfield, 0);
  // The file exists at once.
  DString path;
  list.GetItemFilePath(path, list.IndexOfObject(first));
  EXPECT_TRUE(std::filesystem::exists(GetDataPath(path.GetText()).GetText())) << path.GetText();
  CGhostRecording* third = list.CreateNewRecording();
  EXPECT_STREQ(list.GetItemNameText(list.IndexOfObject(third)), "MenuMain-3");
}

TEST_F(RecordingsFixture, EmptyNameReadsAsSolutionPackAndBytesSurviveTheFile) {
  CGhostRecording* recording = GetGhostRecordingList().CreateNewRecording();
  ASSERT_NE(recording, nullptr);
  const uint8_t bytes[] = {1, 2, 3, 250};
  // No save is called after this, so the second list can find the bytes only if setting them also
  // writes the file.
  recording->SetRecordingData(bytes, 4);
  CGhostRecordingList again;
  again.SetSource(nullptr, "Resources/Recordings", 0);
  ASSERT_EQ(again.GetCount(), 1);
  CGhostRecording* read = again.GetAt(0);
  ASSERT_NE(read, nullptr);
  EXPECT_STREQ(read->m_Name.GetText(), "Solution Pack");
  ASSERT_EQ(read->m_RecordingLength, 4u);
  // 250 does not fit a signed byte, so a sign error on the way through the file would show here.
  EXPECT_EQ(read->m_pRecording[3], 250);
}

TEST_F(RecordingsFixture, EmptyStreamSavesNothing) {
  // SetUp has reset the recorder and nothing was recorded, so the save returns null and adds no
  // list entry.
  EXPECT_EQ(SaveGhostRecordingAsNew(), nullptr);
  EXPECT_EQ(GetGhostRecordingList().GetCount(), 0);
}

TEST_F(RecordingsFixture, F9RecordsAndSavesThenPlayGhostPlaysItWithTheMouse) {
  GetPlayfieldStack().Clear();
  // With layout 1 on the stack the recording must be named PlayGame-1 and store playfield 1.
  GetPlayfieldStack().PushLayoutCopy(1);
  EnableLevelEditor(m_Folder, false);
  ToggleManualGhostRecording();  // only with the editor enabled
  EXPECT_FALSE(R().IsRecording());
  EnableLevelEditor(m_Folder, true);
  ToggleManualGhostRecording();
  ASSERT_EQ(R().GetMode(), 0u);
  RecordSomething();
  RecordSomething();
  // The second toggle both stops and saves; the test makes no save call of its own.
  ToggleManualGhostRecording();
  EXPECT_EQ(R().GetMode(), 2u);
  CGhostRecordingList& list = GetGhostRecordingList();
  int32_t index = list.Find("PlayGame-1");
  ASSERT_GE(index, 0);
  CGhostRecording* recording = list.GetAt(index);
  EXPECT_EQ(recording->m_Playfield, 1);
  EXPECT_FLOAT_EQ(recording->m_fRecordingTime, 1.0f);
  EXPECT_EQ(recording->m_RecordingLength, R().GetRecordStream().GetSize());

  recording->m_Name = DString("Ann");
  CStatementPlayGhost play;
  play.m_Ghost = static_cast<uint32_t>(index);
  play.m_PlaybackColor = ColorWhite;
  ScriptExecutionContext context;
  play.Execute(context);
  EXPECT_TRUE(R().IsPlaying());
  CExpressionGhostOwnersName owner;
  CExpressionValue value;
  owner.Evaluate(context, value);
  EXPECT_STREQ(value.GetText().GetText(), "Ann");
  // Cleared so that the colours checked below can come only from playback.
  m_Screen.FillAll(CColor::CColorRGBA(0, 0, 0, 255));
  // No time has been advanced yet: the first recorded frame is drawn at once.
  R().DrawFrame();
  // The blit was recorded at (100, 100), so (101, 101) lies inside its 4x4 frame; the mouse check
  // uses the same one-pixel offset.
  EXPECT_EQ(RedAt(101, 101), 90);  // the ghost's blit
  EXPECT_EQ(RedAt(301, 201), 50);  // the ghost mouse
  // Steps of 0.6 pass the end of the 1.0-second recording on the second round, at 1.2. The loop
  // relies on the recorder ending playback by itself.
  while (R().IsPlaying()) {
    R().AdvanceTime(0.6f);
    R().DrawFrame();
  }
  owner.Evaluate(context, value);
  EXPECT_STREQ(value.GetText().GetText(), "");
}

TEST_F(RecordingsFixture, PlayLevelSolutionPlaysTheFirstRecordingThenItsMultiplier) {
  R().StartRecording(false);
  RecordSomething();
  R().StopRecording();
  ASSERT_NE(SaveGhostRecordingAsNew(), nullptr);
  CStatementPlayLevelSolution play;
  // The multiplier becomes the recorder's playback rate. 2.5 is exact in a float, so plain
  // equality is enough.
  play.m_fPlaybackMultiplier = 2.5f;
  ScriptExecutionContext context;
  play.Execute(context);
  EXPECT_TRUE(R().IsPlaying());
  EXPECT_EQ(R().GetPlaybackRate(), 2.5f);

  // Past the end of the list: nothing starts.
  R().Reset();
  CStatementPlayGhost missing;
  missing.m_Ghost = 5;
  missing.Execute(context);
  EXPECT_FALSE(R().IsPlaying());
  DString description;
  // A ghost index without a recording is described as "{None}" instead of by a name.
  missing.GetDescription(description, nullptr);
  EXPECT_NE(std::string(description.GetText()).find("{None}"), std::string::npos);
}

TEST_F(RecordingsFixture, WhenDoneRunsOnceAndMayStartAnotherPlayback) {
  R().StartRecording(false);
  RecordSomething();
  R().StopRecording();
  ASSERT_NE(SaveGhostRecordingAsNew(), nullptr);
  // Play, then when done play again with a "When Done" that plays nothing more.
  auto* inner = new CStatementPlayGhost;
  auto* stop = new CStatementStopGhost;
  // Neither play statement sets m_Ghost, so both use the default index, which must reach the one
  // recording saved above.
  inner->m_pWhenDone = stop;
  CStatementPlayGhost outer;
  outer.m_pWhenDone = inner;
  ScriptExecutionContext context;
  outer.Execute(context);
  // The recording lasts 0.5 seconds, so one step of 1.0 runs past its end.
  R().AdvanceTime(1.0f);
  R().DrawFrame();  // plays it all; "When Done" starts the second playback
  // Ending the first playback must not cancel the one that its "When Done" has just started.
  EXPECT_TRUE(R().IsPlaying());
  R().AdvanceTime(1.0f);
  R().DrawFrame();
  EXPECT_FALSE(R().IsPlaying());
}

TEST_F(RecordingsFixture, AutomaticRecordingStatementDropsAManualOne) {
  R().StartRecording(false);
  RecordSomething();
  CStatementStartAutomaticGhostRecording statement;
  ScriptExecutionContext context;
  statement.Execute(context);
  // Mode 0 together with an empty stream means that recording is running but has started afresh,
  // without the manual data.
  EXPECT_EQ(R().GetMode(), 0u);
  EXPECT_EQ(R().GetRecordStream().GetSize(), 0u);
  CStatementSetGhostPlaybackRate rate;
  rate.m_fValue = 3.0f;
  // The statement and the expression share no object here but the recorder, so the value has to
  // pass through it.
  rate.Execute(context);
  CExpressionGetGhostPlaybackRate get;
  CExpressionValue value;
  get.Evaluate(context, value);
  EXPECT_EQ(value.GetFloat(), 3.0f);
}

TEST(GhostVocabulary, FifteenClassesAreRegistered) {
  const char* names[] = {"CStatementPlayGhostBaseClass",
                         "CStatementPlayGhost",
                         "CStatementPlayLevelSolution",
                         "CStatementStopGhost",
                         "CStatementSetGhostPlaybackRate",
                         "CStatementJogGhostPlaybackByTime",
                         "CStatementStartAutomaticGhostRecording",
                         "CExpressionIsGhostPlaying",
                         "CExpressionIsGhostPlayingInsteadOfGameplay",
                         "CExpressionGhostOwnersName",
                         "CExpressionGetGhostPlaybackRate",
                         "CExpressionLevelHasSolution",
                         "CExpressionGetOwnerOfBestLevelSolution",
                         "CExpressionGetTimeOfBestSolution",
                         "CExpressionGetCountOfLevelSolutions"};
  // Classes are looked up by their text names, so renaming one breaks this check, and the message
  // tells which.
  for (const char* name : names) EXPECT_NE(GetClassList()->Find(name), nullptr) << name;
  CStatementPlayGhost play;
  play.ResetAllPropertiesToDefault();
  // In alpha, red, green, blue order this is 192, 220, 230, 255: a pale blue, partly transparent.
  EXPECT_EQ(play.m_PlaybackColor.GetARGB(), 0xC0DCE6FFu);
}

}  // namespace
