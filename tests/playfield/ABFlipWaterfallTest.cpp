/*
 * Drives the flip and the waterfall step by step and compares what they draw with frames A and B.
 * Each run goes Start, then Update and Draw in turn; for the flip the order matters, since time
 * and sound advance in Update while the finished flag is raised in Draw. The frames come from
 * fixed seeds, so results can be compared exactly, or within 1 where the flip applies its light.
 */
#include <cmath>

#include <gtest/gtest.h>

#include "object/ClassList.h"
#include "platform/sound/AudioObjects.h"
#include "playfield/ABFlipTransition.h"
#include "playfield/ABWaterfallTransition.h"
#include "playfield/TransitionFrames.h"

namespace {

// Counts the calls to Play instead of making a sound. It reports the class info of CAudio, so it
// passes for an ordinary entry of the audio list.
class CPlayCountingAudio : public CAudio {
 public:
  ClassInfo* GetClassInfo() const override { return CAudio::SGetClassInfo(); }
  void Play(const CAudioPlayParams&) override { ++m_Plays; }
  int m_Plays = 0;
};

}  // namespace

TEST(ABFlipTransition, TurnsToPiThenFinishesOnTheNextDrawWithOneFinishSound) {
  auto* none = new CPlayCountingAudio;
  auto* stop = new CPlayCountingAudio;
  // The "!None" entry is there to show that it is not played when another finish sound is chosen.
  GetAudioList().AddWithObject(none, "!None");
  GetAudioList().AddWithObject(stop, "AB Flip Stop");
  auto a = MakeRandomFrame(16, 9, 11);
  auto b = MakeRandomFrame(16, 9, 12);
  auto target = MakeFlatFrame(16, 9, 0xFF000000u);
  CABFlipTransition flip;
  flip.m_FinishSound = GetAudioList().Find("AB Flip Stop");
  flip.Start(a.get(), b.get());
  // At rest A covers the screen at full light.
  flip.Draw(target.get());
  EXPECT_LE(WorstGap(*target, *a), 1);
  EXPECT_FALSE(flip.IsFinished());

  // theta = a t^2 / 2 reaches pi at sqrt(2 pi / a).
  const float turn = std::sqrt(2.0f * 3.1415927f / flip.m_fRotationAcceleration);
  float elapsed = 0.0f;
  // Steps of 0.01 overshoot the exact moment by up to one step, hence the tolerance of 0.02. The
  // limit of ten seconds ends the loop if the flag is never raised.
  while (!flip.IsFinished() && elapsed < 10.0f) {
    flip.Update(0.01f);
    elapsed += 0.01f;
    flip.Draw(target.get());
  }
  EXPECT_NEAR(elapsed, turn, 0.02f);
  EXPECT_LE(WorstGap(*target, *b), 1);
  // Time going on after the end must not play the sound again.
  for (int i = 0; i < 10; ++i) flip.Update(1.0f);
  EXPECT_EQ(stop->m_Plays, 1);

  // Updated but never drawn: the sound plays, the flag waits for a draw.
  flip.Start(a.get(), b.get());
  // One step of ten seconds passes pi at once. The second play also shows that Start makes the
  // sound ready again.
  flip.Update(10.0f);
  EXPECT_EQ(stop->m_Plays, 2);
  EXPECT_FALSE(flip.IsFinished());
  flip.Draw(target.get());
  EXPECT_TRUE(flip.IsFinished());
  EXPECT_EQ(none->m_Plays, 0);
  // The counters are read through plain pointers, so the list is emptied only after the last
  // check.
  GetAudioList().RemoveAll();
}

TEST(ABFlipTransition, NoAccelerationNeverTurnsAndEdgeOnShowsTheUnderlay) {
  auto a = MakeRandomFrame(16, 9, 13);
  auto b = MakeRandomFrame(16, 9, 14);
  auto target = MakeFlatFrame(16, 9, 0xFF000000u);
  CABFlipTransition still;
  // With no acceleration the angle stays 0 however much time passes, so the flip must not report
  // an end.
  still.m_fRotationAcceleration = 0.0f;
  still.Start(a.get(), b.get());
  still.Update(100.0f);
  still.Draw(target.get());
  EXPECT_FALSE(still.IsFinished());

  CABFlipTransition edgeOn;
  edgeOn.Start(a.get(), b.get());
  // Putting t = sqrt(pi / a) into a t^2 / 2 gives pi / 2, where the picture is seen exactly from
  // the side.
  edgeOn.Update(std::sqrt(3.1415927f / edgeOn.m_fRotationAcceleration));
  EXPECT_NEAR(edgeOn.GetAngle(), 1.5707964f, 1e-4f);
  edgeOn.Draw(target.get());
  // No face covers the screen here, so both outer columns show the underlay colour and not the
  // black that the target started with.
  EXPECT_EQ(PixelAt(*target, 0, 4), 0x080400u);
  EXPECT_EQ(PixelAt(*target, 15, 4), 0x080400u);
  // A face turned to the light is full; one turned away is ambient.
  EXPECT_FLOAT_EQ(edgeOn.GetBrightness(1.0f, 0.0f), 1.0f);
  EXPECT_NEAR(edgeOn.GetBrightness(-1.0f, 0.0f), 0.2f, 1e-6f);
}

TEST(WaterfallFunc, TakesWaterAndDrainsItByTheSheetShare) {
  CWaterfallFunc func;
  struct Case {
    int32_t share;
    uint8_t alphaAfter;
  };
  // 255 / 20 and 255 / 2: the first and the next-to-last of 20 sheets.
  for (const Case& c : {Case{12, 243}, Case{127, 128}}) {
    // The fourth byte is the amount of water, full at 255. The share is taken from it, 255 - 12 =
    // 243 and 255 - 127 = 128, while the empty carried pixel takes over the colour whatever the
    // share.
    uint8_t water[4] = {10, 20, 30, 255};
    uint8_t carried[4] = {0, 0, 0, 0};
    uint32_t weight = 0;
    func.Exchange(water, carried, weight, c.share);
    EXPECT_EQ(weight, 128u) << c.share;
    EXPECT_EQ(carried[0], 10) << c.share;
    EXPECT_EQ(carried[2], 30) << c.share;
    EXPECT_EQ(water[3], c.alphaAfter) << c.share;
  }
  // Nothing in either: nothing happens.
  uint8_t water[4] = {1, 2, 3, 0};
  uint8_t carried[4] = {9, 9, 9, 0};
  // A weight of 7 that comes back unchanged shows that the call returned without writing it.
  uint32_t weight = 7;
  func.Exchange(water, carried, weight, 100);
  EXPECT_EQ(weight, 7u);
  EXPECT_EQ(carried[0], 9);
}

TEST(ABWaterfallTransition, WaterFollowsTheDifferenceAndNoSheetsIsDoneAtOnce) {
  auto a = MakeRandomFrame(13, 7, 21);
  // B differs from A in the lowest bit of one pixel, column 4 of row 3. That is enough for full
  // water of 255 there, while equal pixels still get a little, 5.
  auto b = CopyFrame(*a);
  (reinterpret_cast<uint32_t*>(b->GetPixels()) + b->GetRowTable()[3])[4] ^= 0x000001u;
  CABWaterfallTransition waterfall;
  waterfall.Start(a.get(), b.get());
  CFrame& water = waterfall.GetWaterFrame();
  const auto alphaAt = [&](int32_t x, int32_t y) {
    return (reinterpret_cast<const uint32_t*>(water.GetPixels()) + water.GetRowTable()[y])[x] >> 24;
  };
  EXPECT_EQ(alphaAt(0, 0), 5u);
  EXPECT_EQ(alphaAt(4, 3), 255u);
  EXPECT_FALSE(waterfall.IsFinished());

  CABWaterfallTransition dry;
  // With no sheets there is nothing to wait for: the transition is finished straight from Start,
  // and later calls leave the target as it was.
  dry.m_NumSheets = 0;
  dry.Start(a.get(), b.get());
  EXPECT_TRUE(dry.IsFinished());
  auto target = MakeFlatFrame(13, 7, 0xFF112233u);
  dry.Update(0.1f);
  dry.Draw(target.get());
  EXPECT_EQ(PixelAt(*target, 6, 3), 0x112233u);
}

TEST(ABWaterfallTransition, TheLastSheetLeavesBExactlyAndTheRunIsPinned) {
  for (auto [w, h] : {std::pair{16, 9}, std::pair{13, 7}, std::pair{3, 3}}) {
    auto a = MakeRandomFrame(w, h, 31);
    auto b = MakeRandomFrame(w, h, 32);
    auto target = CopyFrame(*a);
    CABWaterfallTransition waterfall;
    waterfall.Start(a.get(), b.get());
    int frames = 0;
    uint32_t midway = 0;
    for (; !waterfall.IsFinished() && frames < 2000; ++frames) {
      waterfall.Update(1.0f / 60.0f);
      waterfall.Draw(target.get());
      // Taken at the 61st draw, while the water is still falling, because the end picture is just
      // B and would not show a change in the motion.
      if (frames == 60) midway = ColourChecksum(*target);
    }
    ASSERT_LT(frames, 2000) << w;
    // The gap must be 0: no trace of water or rounding may stay behind after the last sheet.
    EXPECT_EQ(WorstGap(*target, *b), 0) << w;
    if (w == 16) {
      EXPECT_EQ(midway, 3669664249u);
    }
  }
  // B and the water smaller than the target: only the common size is touched.
  auto a = MakeRandomFrame(16, 9, 33);
  auto b = MakeRandomFrame(3, 3, 34);
  auto target = CopyFrame(*a);
  CABWaterfallTransition waterfall;
  waterfall.Start(a.get(), b.get());
  for (int i = 0; i < 300; ++i) {
    waterfall.Update(1.0f / 30.0f);
    waterfall.Draw(target.get());
  }
  // The pixel lies outside the 3 by 3 water and B, so it still shows A after ten seconds of
  // falling.
  EXPECT_EQ(PixelAt(*target, 10, 5), PixelAt(*a, 10, 5));
}

TEST(ABWaterfallTransition, KindsAreCreatedByName) {
  // Checks that each class can be found by its name in the class list; the caller owns the object
  // it gets and deletes it.
  for (const char* name : {"CABFlipTransition", "CABWaterfallTransition", "CWaterfallFunc"}) {
    CObject* object = GetClassList()->CreateObjectByName(name, 0, -1, false);
    EXPECT_NE(object, nullptr) << name;
    delete object;
  }
}
