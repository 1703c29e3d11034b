/*
 * Draws sequence frames through a prop and checks both the pixels on screen and what reaches the
 * ghost recorder. The sequences live in memory, so no picture files are needed, and a fake
 * recorder keeps the numbers it is given. Screen, recorder, blit flag and sequence list are
 * global, so the test sets them up first and resets them at the end.
 */
#include <memory>
#include <vector>

#include <gtest/gtest.h>

#include "blit/Color.h"
#include "blit/PropBlitFlag.h"
#include "frame/DirtyRectFrame.h"
#include "frame/Frame.h"
#include "frame/Sequence.h"
#include "frame/SequenceList.h"
#include "platform/ScreenFrame.h"
#include "script/Prop.h"
#include "script/PropServices.h"

namespace {

// A sequence of frames held in memory.
class CHeldSequence : public CSequence {
 public:
  // A count of 0 is allowed and makes a sequence without frames, used for the cases where nothing
  // can be drawn.
  explicit CHeldSequence(uint32_t count) {
    for (uint32_t i = 0; i < count; ++i) {
      auto frame = std::make_unique<CFrame>();
      frame->Create(4, 4, 32);
      frame->FillAll(CColor::CColorRGBA(200, 0, 0, 255));
      m_Frames.push_back(std::move(frame));
    }
  }
  ClassInfo* GetClassInfo() const override { return CSequence::SGetClassInfo(); }
  // An index past the end gives null. The pointer stays owned by the sequence and is valid as long
  // as the sequence lives.
  CFrame* GetFrame(uint32_t index) override {
    return index < m_Frames.size() ? m_Frames[index].get() : nullptr;
  }
  uint32_t GetFrameCount() override { return static_cast<uint32_t>(m_Frames.size()); }
  uint32_t IndexOfFrame(CFrame* frame) override {
    for (uint32_t i = 0; i < m_Frames.size(); ++i)
      if (m_Frames[i].get() == frame) return i;
    return 0xFFFFFFFFu;
  }
  std::vector<std::unique_ptr<CFrame>> m_Frames;
};

// Reports that it is recording, so props pass their blits on, and keeps sequence and frame in call
// order for comparison.
class RecordingRecorder : public CGhostRecorder {
 public:
  bool IsRecording() override { return true; }
  void RecordSequenceBlit(bool, int32_t sequence, int32_t frame, float x, float, float, float, const CColor&,
                          uint32_t, uint32_t, uint32_t) override {
    m_Frames.push_back(frame);
    m_Sequences.push_back(sequence);
    m_X = x;
  }
  std::vector<int32_t> m_Frames, m_Sequences;
  float m_X = 0;
};

// Opts out of ghost recording, to show that a prop can draw without being recorded.
class CUnrecordedProp : public CProp {
 public:
  bool IsRecordedForGhost() override { return false; }
};

}  // namespace

TEST(PropBlit, FramesAreDrawnAndRecorded) {
  CDirtyRectFrame screen;
  screen.Create(800, 600, 32);
  SetCurrentDirtyRectFrame(&screen);
  GetSequenceList().AddWithObject(new CHeldSequence(0), "!None");
  GetSequenceList().AddWithObject(new CHeldSequence(3), "Gem");
  GetSequenceList().AddWithObject(new CHeldSequence(0), "Hollow");
  // Looked up by name, so the test does not rely on the order of adding.
  const int32_t gem = GetSequenceList().Find("Gem");
  const int32_t hollow = GetSequenceList().Find("Hollow");
  RecordingRecorder recorder;
  SetGhostRecorder(&recorder);
  SetPropBlitFlag(0);

  CProp prop;
  const CColor white = CColor::CColorRGBA(255, 255, 255, 255);
  // Fractions are held within the sequence: of three frames, 1.0 picks the last (2), -0.5 the
  // first (0) and 0.5 the middle (1). The hollow sequence and frame 7 have nothing to show, so
  // five calls leave three records.
  prop.BlitSequenceAtFraction(gem, 1.0f, 100, 100, 0, 1, white, 0, 0, 0);
  prop.BlitSequenceAtFraction(gem, -0.5f, 120, 100, 0, 1, white, 0, 0, 0);
  prop.BlitSequenceAtFraction(gem, 0.5f, 140, 100, 0, 1, white, 0, 0, 0);
  prop.BlitSequenceAtFraction(hollow, 0.5f, 160, 100, 0, 1, white, 0, 0, 0);
  prop.BlitSequenceFrameAndRecord(gem, 7, 180, 100, 0, 1, white, 0, 0, 0);
  EXPECT_EQ(recorder.m_Frames, (std::vector<int32_t>{2, 0, 1}));
  EXPECT_EQ(recorder.m_Sequences, (std::vector<int32_t>{gem, gem, gem}));
  EXPECT_EQ(GetPropBlitFlag(), 1);
  CColor drawn;
  screen.GetPixel(101, 101, drawn);
  EXPECT_EQ(drawn.GetRed(), 200);

  // Scaled through the transformed blit: a 4-pixel frame covers 8 pixels.
  prop.BlitSequenceFrameAndRecord(gem, 0, 300, 300, 0, 2.0f, white, 0, 0, 0);
  // Unscaled, the frame would end at 303. At double size it covers 300 to 307, so 306 is lit and
  // 309 is not.
  screen.GetPixel(306, 306, drawn);
  EXPECT_EQ(drawn.GetRed(), 200);
  screen.GetPixel(309, 309, drawn);
  EXPECT_EQ(drawn.GetRed(), 0);
  // Drops the record of the scaled draw, so the checks below again start from three.
  recorder.m_Frames.pop_back();

  CUnrecordedProp quiet;
  quiet.BlitSequenceAtFraction(gem, 0.0f, 200, 100, 0, 1, white, 0, 0, 0);
  EXPECT_EQ(recorder.m_Frames.size(), 3u);

  // A draw that only marks its area shows nothing, so the ghost does not show it either: a
  // moving prop marks the place it left with such a draw.
  screen.SetBlitMode(0);
  prop.BlitSequenceAtFraction(gem, 0.0f, 220, 100, 0, 1, white, 0, 0, 0);
  // Back to real drawing, so that the mode does not outlast this check.
  screen.SetBlitMode(1);
  EXPECT_EQ(recorder.m_Frames.size(), 3u);

  // The recorder and the screen are locals, so the globals must let go of them before the function
  // returns.
  SetGhostRecorder(nullptr);
  SetPropBlitFlag(0);
  GetSequenceList().RemoveAll();
  SetCurrentDirtyRectFrame(nullptr);
}
