// The level statements: voice-overs one at a time and in sequence over the real sound list on
// the fake audio output, and the levels' reveal texts built from their glyphs.
#include "game/LevelStatements.h"

#include <map>
#include <memory>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "core/FileOpen.h"
#include "game/BoardTestSupport.h"
#include "game/GlyphStyleSheet.h"
#include "game/LevelSet.h"
#include "game/LevelStyleSheet.h"
#include "game/TestPlayerData.h"
#include "platform/SoundTestFiles.h"
#include "platform/sound/AudioObjects.h"
#include "platform/sound/Sound.h"
#include "platform/sound/SoundDevice.h"
#include "platform/sound/SoundList.h"
#include "port/AudioOutput.h"
#include "script/ExpressionTestSupport.h"
#include "script/GenericExpressions.h"
#include "support/TestSupport.h"

namespace {

using scripttest::Number;

// Finish relies on this length to run a voice-over to its end.
constexpr uint32_t kVoiceFrames = 2205;  // 0.1 s at 22050 Hz

// Sounds "L0" to "L2" (0.1 s each) and a set of three levels speaking them.
class LevelVoiceOver : public ::testing::Test {
 protected:
  // The order matters: the fake output is in place before the device starts, the files are written
  // before the scan, and the audio entries are made from the scanned sounds before the levels look
  // them up by name.
  void SetUp() override {
    m_PreviousOutput = port::SetAudioOutput(&m_Output);
    m_PreviousDevice = GetSoundDevice();
    SetSoundDevice(&m_Device);
    SetDataFolder("Data");
    const std::string wave =
        soundtest::PcmWave(1, 16, 22050, soundtest::Samples16(std::vector<int16_t>(kVoiceFrames, 1000)));
    for (const char* name : {"L0", "L1", "L2"})
      m_Folder.Write(std::string("Data/Sounds/") + name + ".wav", wave);
    ASSERT_TRUE(m_Device.Init());
    ASSERT_EQ(GetSoundList().Scan("Sounds", "Sounds", ".wav", ".ogg"), 3);
    GetAudioList().AddAutomaticSounds();

    // Empties what earlier tests left, so that "Anubis" becomes set 0, the index the statements
    // are given.
    GetLevelSetList().DeleteAllEntries();
    m_pSet = new CPropTazelLevelSet;
    m_pSet->SetName(DString("Anubis"));
    const char* const voices[] = {"L0", "L1", "L2"};
    for (uint32_t i = 0; i < 3; ++i) {
      auto* level = new CPropTazelLevelStyleSheet;
      // A name that is not found would turn into a huge unsigned index here, so the levels depend
      // on the scan above having found its three sounds.
      level->m_LevelVoiceOverAudio = static_cast<uint32_t>(GetAudioList().FindAudio(voices[i]));
      m_pSet->InsertLevel(i, level);
    }
    // The list takes the set in; m_pSet is kept only for reaching its levels, and the fixture
    // never deletes it.
    GetLevelSetList().AddWithObject(m_pSet, DString("Anubis"));
  }
  // Takes things down against the order of SetUp, with the sounds gone before the device stops and
  // the previous device and output put back last.
  void TearDown() override {
    StopLevelVoiceOver();
    // Stopping the voice-over leaves the sequence standing, so a single-play statement is run to
    // cancel it; otherwise the next test would start with a sequence over a deleted set.
    CStatementPlayLevelVoiceOverAudioForCurrentLevel cancel;
    m_Player.SetPlayer(false);
    Run(cancel);
    GetLevelSetList().DeleteAllEntries();
    GetAudioList().RemoveAll();
    GetSoundList().RemoveAll();
    m_Device.Shutdown();
    SetDataFolder(".");
    SetSoundDevice(m_PreviousDevice);
    port::SetAudioOutput(m_PreviousOutput);
  }
  // No prop takes part. The seconds are the frame's length, which only matters where a pause is
  // running out.
  void Run(CStatement& statement, float seconds = 0.0f) {
    CStatement::ExecuteForProp(&statement, nullptr, seconds);
  }
  // The level whose voice-over plays; -1 without one.
  int32_t Speaking() {
    // Turns the playing sound back into a level by comparing it with "L0.wav" to "L2.wav". The
    // check for a negative index keeps "nothing plays" from matching a sound that was not found.
    const int32_t sound = GetLevelVoiceOverSoundIndex();
    for (int32_t i = 0; i < 3; ++i)
      if (sound >= 0 && sound == GetSoundList().FindSound(("L" + std::to_string(i) + ".wav").c_str()))
        return i;
    return -1;
  }
  // Four times the file's frames, 8820, is more than enough even when the output runs at a higher
  // rate than the file's 22050 Hz.
  void Finish() {
    m_Output.Advance(kVoiceFrames * 4);
    ASSERT_FALSE(IsLevelVoiceOverPlaying());
  }
  // Editing glyph 1 gives the level two glyphs, so the text lands on the last one, whose ending
  // decides the pause.
  void SetLastGlyphText(uint32_t level, const char* text) {
    CPropTazelLevelStyleSheet* sheet = m_pSet->GetLevel(static_cast<int32_t>(level));
    ASSERT_TRUE(sheet->SetRecentlyEditedGlyph(1));
    sheet->GetGlyph(1)->SetRevealText(DString(text));
  }

  testsupport::TempDataFolder m_Folder;
  port::FakeAudioOutput m_Output;
  CSdlSoundDevice m_Device;
  port::AudioOutput* m_PreviousOutput = nullptr;
  CSoundDevice* m_PreviousDevice = nullptr;
  CPropTazelLevelSet* m_pSet = nullptr;
  gametest::TestPlayers m_Player;
};

// Level n is spoken only if the record of level n + 1 is unlocked. Records 1 and 2 are open, so
// levels 0 and 1 speak; level 2 would need record 3.
TEST_F(LevelVoiceOver, PlayAllSpeaksEachLevelWhoseNextIsOpen) {
  m_Player.Profile().GetLevelStats(0, 1)->Unlock();
  m_Player.Profile().GetLevelStats(0, 2)->Unlock();
  CStatementPlayAllVoiceOverAudiosForLevelSet all;
  all.m_pLevelSetIndex = Number(0.0f);
  CStatementUpdateForPlayAllVoiceOverAudiosForLevelSet update;
  Run(all);
  EXPECT_EQ(Speaking(), 0);
  EXPECT_TRUE(IsLevelVoiceOverPlaying());
  Run(update);
  EXPECT_EQ(GetVoiceOverSequencePosition(), 0) << "waits while the voice-over plays";

  Finish();
  // Only now is the voice-over over, so this update moves on. The copy of L0 has to be given back,
  // or copies would pile up along the sequence.
  Run(update);
  EXPECT_EQ(Speaking(), 1);
  EXPECT_EQ(GetSoundList().GetCopiesHandedOut(GetSoundList().FindSound("L0.wav")), 0u);

  // Level 3 has no record: a locked one is made and the sequence ends at level 2.
  Finish();
  Run(update);
  EXPECT_EQ(Speaking(), -1);
  EXPECT_EQ(GetVoiceOverSequenceLevelSet(), -1);
  EXPECT_TRUE(m_Player.HasRecord(0, 3));
  // A further update after the end must not start anything again.
  Run(update);
  EXPECT_EQ(Speaking(), -1);
}

// Follows one sequence through a stop, then through the single plays that cancel it.
TEST_F(LevelVoiceOver, StoppingKeepsTheSequenceAndSinglePlaysCancelIt) {
  m_Player.Profile().GetLevelStats(0, 1)->Unlock();
  m_Player.Profile().GetLevelStats(0, 2)->Unlock();
  CStatementPlayAllVoiceOverAudiosForLevelSet all;
  all.m_pLevelSetIndex = Number(0.0f);
  CStatementUpdateForPlayAllVoiceOverAudiosForLevelSet update;
  CStatementStopLevelVoiceOverAudio stop;
  Run(all);
  Run(stop);
  EXPECT_EQ(Speaking(), -1);
  Run(update);
  EXPECT_EQ(Speaking(), 1) << "the sequence goes on with the next level";

  // "VoiceOversOff" plays nothing, but the sequence is cancelled all the same.
  m_Player.SetVariable("VoiceOversOff", 1);
  m_Player.SetVariable("level index", 2);
  CStatementPlayLevelVoiceOverAudioForCurrentLevel current;
  // "Speaking" stays at 1 because the level already playing is not stopped; only the sequence
  // behind it is given up.
  Run(current);
  EXPECT_EQ(GetVoiceOverSequenceLevelSet(), -1);
  EXPECT_EQ(Speaking(), 1);
  m_Player.SetVariable("VoiceOversOff", 0);
  Run(current);
  EXPECT_EQ(Speaking(), 2);
  // An index past the set speaks level 0.
  m_Player.SetVariable("level index", 7);
  Run(current);
  EXPECT_EQ(Speaking(), 0);

  // The specific level ignores "VoiceOversOff" and needs both expressions.
  m_Player.SetVariable("VoiceOversOff", 1);
  CStatementPlaySpecificLevelVoiceOverAudio specific;
  specific.m_pLevelSetIndex = Number(5.0f);  // past the list: its first set
  // The level expression is still missing, so nothing changes and level 0 goes on speaking.
  Run(specific);
  EXPECT_EQ(Speaking(), 0);
  specific.m_pLevelIndex = Number(1.0f);
  // Starts a sequence again, so that the specific play after it has one to cancel.
  Run(all);
  Run(specific);
  EXPECT_EQ(Speaking(), 1);
  EXPECT_EQ(GetVoiceOverSequenceLevelSet(), -1);
  EXPECT_EQ(GetSoundList().GetCopiesHandedOut(GetSoundList().FindSound("L1.wav")), 1u) << "one at a time";
}

// The pause depends on how the level's last glyph text ends: a full stop, or a full stop followed
// by a closing quote, gives 0.6 seconds.
TEST_F(LevelVoiceOver, ASentenceEndAddsAPause) {
  m_Player.Profile().GetLevelStats(0, 1)->Unlock();
  m_Player.Profile().GetLevelStats(0, 2)->Unlock();
  CStatementPlayAllVoiceOverAudiosForLevelSet all;
  all.m_pLevelSetIndex = Number(0.0f);
  struct Case {
    const char* text;
    float pause;
  };
  // The one-character and empty texts guard the look at the last two characters, which must not
  // reach before the start.
  const Case cases[] = {{"The end.", 0.6f}, {"The end.\"", 0.6f}, {"The end", 0.0f}, {".", 0.6f}, {"", 0.0f}};
  for (const Case& c : cases) {
    SetLastGlyphText(0, c.text);
    // Starts the sequence over at level 0, so each text gets its pause worked out anew.
    Run(all);
    EXPECT_FLOAT_EQ(GetVoiceOverSequencePause(), c.pause) << c.text;
  }

  // The pause runs out by the frame's seconds once the voice-over has ended.
  SetLastGlyphText(0, "Done.");
  Run(all);
  CStatementUpdateForPlayAllVoiceOverAudiosForLevelSet update;
  Finish();
  // 0.6 less 0.5 leaves 0.1, so the sequence stays at level 0. The next 0.5 uses that up, and one
  // more update gives the step to level 1 time to happen.
  Run(update, 0.5f);
  EXPECT_NEAR(GetVoiceOverSequencePause(), 0.1f, 1e-5f);
  EXPECT_EQ(GetVoiceOverSequencePosition(), 0);
  Run(update, 0.5f);
  Run(update, 0.5f);
  EXPECT_EQ(GetVoiceOverSequencePosition(), 1);
  EXPECT_EQ(Speaking(), 1);
}

TEST_F(LevelVoiceOver, PlayAllNeedsTheSecondLevelOpenAndAPlainSound) {
  CStatementPlayAllVoiceOverAudiosForLevelSet all;
  Run(all);
  EXPECT_EQ(GetVoiceOverSequenceLevelSet(), -1) << "no expression";
  all.m_pLevelSetIndex = Number(0.0f);
  // The sequence is set up for set 0 even though nothing is heard, because the record of level 1
  // is still locked.
  Run(all);
  EXPECT_EQ(GetVoiceOverSequenceLevelSet(), 0);
  EXPECT_EQ(Speaking(), -1) << "level 1 is locked";

  // An entry that is not a plain sound plays nothing and the previous voice-over stays stopped.
  PlayLevelVoiceOver(GetAudioList().FindAudio("L2"));
  EXPECT_EQ(Speaking(), 2);
  auto* other = new CAudioAdjustFrequency;
  GetAudioList().AddWithObject(other, DString("Other"));
  // Stops L2 first, so that silence afterwards can only mean the other entry did not play.
  StopLevelVoiceOver();
  PlayLevelVoiceOver(GetAudioList().FindAudio("Other"));
  EXPECT_EQ(Speaking(), -1);
  // The count is one past the last entry, the nearest index that must be turned away.
  PlayLevelVoiceOver(GetAudioList().GetCount());
  EXPECT_EQ(Speaking(), -1);
}

// Needs neither sound nor player, so it stands outside the fixture and empties the list itself
// before and after.
TEST(LevelRevealText, GlyphTextsJoinWithBars) {
  GetLevelSetList().DeleteAllEntries();
  auto* set = new CPropTazelLevelSet;
  auto* level = new CPropTazelLevelStyleSheet;
  // Makes three glyphs. The middle one gets no text and still takes its place between the bars, so
  // a later split gives each glyph its own piece again.
  ASSERT_TRUE(level->SetRecentlyEditedGlyph(2));
  level->GetGlyph(0)->SetRevealText(DString("Sun"));
  level->GetGlyph(2)->SetRevealText(DString("Moon"));
  level->SetRevealText(DString("old"));
  set->InsertLevel(0, level);
  auto* single = new CPropTazelLevelStyleSheet;
  ASSERT_TRUE(single->SetRecentlyEditedGlyph(0));
  single->GetGlyph(0)->SetRevealText(DString("Alone"));
  set->InsertLevel(1, single);
  GetLevelSetList().AddWithObject(set, DString("Isis"));

  CStatementCreateLevelRevealTextFromGlyphRevealText build;
  // One run covers both levels of the set. The first loses its "old" text, and the single glyph's
  // text is taken over without a bar.
  CStatement::ExecuteForProp(&build, nullptr, 0.0f);
  EXPECT_EQ(std::string(level->GetRevealText().m_Text.GetText()), "Sun |  | Moon");
  EXPECT_EQ(std::string(single->GetRevealText().m_Text.GetText()), "Alone");
  GetLevelSetList().DeleteAllEntries();
}

}  // namespace
