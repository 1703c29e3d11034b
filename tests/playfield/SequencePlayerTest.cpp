/*
 * Checks the player that a prop carries to show a sequence: play counts, direction, hiding,
 * stopping, random starts, drawing and loading from text. A test starts a play through the static
 * functions or the script hooks, advances it with the prop's Update and reads the shown frame from
 * the player attached to that prop. Drawing is observed through a recorder installed in a global
 * slot, which takes down each blit. The test sequence has ten frames at 20 per second, so one
 * update of 0.05 s moves one frame.
 */
#include "playfield/SequencePlayer.h"

#include <cstdlib>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "PresentationFixtures.h"
#include "object/ObjectSaveLoad.h"
#include "script/Prop.h"
#include "script/PropSequencePlayer.h"
#include "script/PropServices.h"
#include "support/TestSupport.h"

namespace {

// Stands in for the ghost recorder and keeps the blits. IsRecording answers true so that draws are
// passed on to it.
class CBlitRecorder : public CGhostRecorder {
 public:
  bool IsRecording() override { return true; }
  void RecordSequenceBlit(bool, int32_t sequence, int32_t frame, float x, float y, float, float,
                          const CColor& colour, uint32_t flags, uint32_t word1, uint32_t) override {
    m_Blits.push_back({sequence, frame, x, y, colour.GetARGB(), flags, word1});
  }
  struct Blit {
    int32_t sequence, frame;
    float x, y;
    uint32_t argb, flags, word1;
  };
  std::vector<Blit> m_Blits;
};

class SequencePlayerFixture : public ::testing::Test {
 protected:
  void SetUp() override { m_Ten = static_cast<uint32_t>(m_Scene.AddSequence("Ten", 10, 20.0f)); }
  // The recorder is a local of the test that installed it, so the global pointer must not outlast
  // that test.
  void TearDown() override { SetGhostRecorder(nullptr); }
  // The frames shown by successive updates of step seconds.
  std::vector<int32_t> Frames(CProp& prop, int updates, float step) {
    std::vector<int32_t> shown;
    CSequencePlayer* player = CSequencePlayer::FindForProp(&prop);
    for (int i = 0; i < updates; ++i) {
      // Read before the update, so the first entry is the frame shown when the play starts. The
      // prop must already have a player.
      shown.push_back(player->GetShownFrameIndex());
      prop.Update(step);
    }
    return shown;
  }
  CPresentationScene m_Scene;
  uint32_t m_Ten = 0;
};

}  // namespace

TEST_F(SequencePlayerFixture, PlayCountsAndDirections) {
  struct Case {
    uint32_t count, flags;
    std::vector<int32_t> firstFrames;
    int32_t restsOn;
  };
  // A count of 0 plays once, just like 1. In reverse the play starts at frame 9 and comes to rest
  // on 0.
  const Case cases[] = {
      {2, 0, {0, 1, 2}, 9},
      {0, 0, {0, 1, 2}, 9},
      {1, CSequencePlayer::FLAG_REVERSE, {9, 8, 7}, 0},
  };
  for (const Case& c : cases) {
    CProp prop;
    CSequencePlayer::PlayForProp(&prop, m_Ten, c.count, c.flags);
    const std::vector<int32_t> first = Frames(prop, 3, 0.05f);
    EXPECT_EQ(first, c.firstFrames) << c.count;
    CSequencePlayer* player = CSequencePlayer::FindForProp(&prop);
    // Ten updates of 1/20 s play the ten frames once.
    for (int i = 3; i < 10; ++i) prop.Update(0.05f);
    if (c.count == 2)
      EXPECT_EQ(player->GetShownFrameIndex(), 0) << "the second play begins";
    else
      EXPECT_EQ(player->GetShownFrameIndex(), c.restsOn) << "one play only";
    // Another 1.5 s is the length of three plays, enough to finish the case with two. After that
    // the last frame shown must stay.
    for (int i = 0; i < 30; ++i) prop.Update(0.05f);
    EXPECT_EQ(player->GetShownFrameIndex(), c.restsOn);
    EXPECT_EQ(player->m_PlaysDone >= (c.count ? c.count : 1), true);
  }
}

TEST_F(SequencePlayerFixture, NewPlaysHidingAndRandomStarts) {
  CProp prop;
  CSequencePlayer::PlayForProp(&prop, m_Ten, 0xFFFFFFFFu, 0);
  for (int i = 0; i < 4; ++i) prop.Update(0.05f);
  CSequencePlayer* player = CSequencePlayer::FindForProp(&prop);
  EXPECT_EQ(player->GetShownFrameIndex(), 4);
  // PlayNewForProp leaves a running play of the same sequence alone, so neither the count of 1 nor
  // the reverse flag takes effect.
  CSequencePlayer::PlayNewForProp(&prop, m_Ten, 1, CSequencePlayer::FLAG_REVERSE);
  EXPECT_EQ(player->GetShownFrameIndex(), 4) << "the same sequence goes on";
  EXPECT_EQ(player->m_PlayCount, 0xFFFFFFFFu);

  // Hidden: nothing shown or advanced; the next play, even of the same index, shows again.
  CSequencePlayer::HideForProp(&prop);
  // Half a second would be a whole play if the player were not hidden.
  prop.Update(0.5f);
  EXPECT_EQ(player->GetShownFrameIndex(), -1);
  EXPECT_EQ(player->m_SequenceIndex, m_Ten);
  // The index still equals m_Ten from before, so comparing indices alone would wrongly skip this
  // play; being hidden has to count as well.
  CSequencePlayer::PlayNewForProp(&prop, m_Ten, 1, 0);
  EXPECT_EQ(player->GetShownFrameIndex(), 0);

  // Stopped: no advance until a new play clears the bit.
  CSequencePlayer::PlayForProp(&prop, m_Ten, 1, CSequencePlayer::FLAG_STOPPED);
  prop.Update(0.2f);
  EXPECT_EQ(player->GetShownFrameIndex(), 0);

  // A random start still ends after the rest of its first pass.
  CSequencePlayer::PlayForProp(&prop, m_Ten, 1, CSequencePlayer::FLAG_RANDOM_START);
  const int32_t start = player->GetShownFrameIndex();
  ASSERT_GE(start, 0);
  // From a start at 6, three updates reach frame 9. The pass counts as done with the update after
  // that, not on arrival. A start at 9 skips the loop.
  for (int32_t i = start; i < 9; ++i) prop.Update(0.05f);
  EXPECT_EQ(player->GetShownFrameIndex(), 9);
  EXPECT_EQ(player->m_PlaysDone, 0u);
  prop.Update(0.05f);
  EXPECT_EQ(player->m_PlaysDone, 1u);
}

TEST_F(SequencePlayerFixture, DrawsThroughThePropAndTheScriptHooks) {
  CBlitRecorder recorder;
  SetGhostRecorder(&recorder);
  CProp prop;
  prop.SetPosition(FPoint{30.0f, 40.0f});
  // The script hook takes -1 for an endless play, which the player stores as 0xFFFFFFFF.
  PlaySequenceForProp(&prop, static_cast<int32_t>(m_Ten), -1,
                      CSequencePlayer::FLAG_BLIT_4 | CSequencePlayer::FLAG_BLIT_8);
  SetSequenceColourForProp(&prop, CColor::CColorRGBA(1, 2, 3, 4));
  // 0.1 s at 20 frames per second leads to frame 2.
  prop.Update(0.1f);
  prop.Draw();
  const FPoint offset{5.0f, 6.0f};
  // The offset is added to the prop's position: 30 + 5 = 35 and 40 + 6 = 46.
  DrawSequenceForProp(&prop, &offset);
  ASSERT_EQ(recorder.m_Blits.size(), 2u);
  EXPECT_EQ(recorder.m_Blits[0].frame, 2);
  EXPECT_EQ(recorder.m_Blits[0].x, 30.0f);
  EXPECT_EQ(recorder.m_Blits[0].flags, 12u);
  EXPECT_EQ(recorder.m_Blits[0].argb, CColor::CColorRGBA(1, 2, 3, 4).GetARGB());
  EXPECT_EQ(recorder.m_Blits[1].x, 35.0f);
  EXPECT_EQ(recorder.m_Blits[1].y, 46.0f);
  EXPECT_EQ(CSequencePlayer::FindForProp(&prop)->m_PlayCount, 0xFFFFFFFFu);
  StopSequenceForProp(&prop);
  // A stopped sequence adds no blit, so the count remains at two.
  prop.Draw();
  EXPECT_EQ(recorder.m_Blits.size(), 2u);
}

TEST_F(SequencePlayerFixture, ThePropSlotTakesPlayersOnly) {
  CProp prop;
  CSequencePlayer::PlayForProp(&prop, m_Ten, 1, 0);
  uint32_t size = 0;
  void* data = prop.WriteTextToMemory(size);
  // Copied by length, since the size comes back separately; the buffer itself is released with
  // free, not delete.
  std::string text(static_cast<const char*>(data), size);
  std::free(data);
  const size_t at = text.find("CSequencePlayer");
  ASSERT_NE(at, std::string::npos) << text;
  CObject* loaded = CreateObjectFromMemory(text.data(), static_cast<uint32_t>(text.size()));
  ASSERT_NE(loaded, nullptr);
  EXPECT_NE(CSequencePlayer::FindForProp(static_cast<CProp*>(loaded)), nullptr);
  delete loaded;

  // 15 is the length of "CSequencePlayer". The text now names a class that is not a player in the
  // prop's slot, and loading it must end the program with -1.
  text.replace(at, 15, "CScript");
  testsupport::FatalCapture capture;
  EXPECT_EQ(testsupport::CaptureExit(
                [&] { delete CreateObjectFromMemory(text.data(), static_cast<uint32_t>(text.size())); }),
            -1);
}
