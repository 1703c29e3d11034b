/*
 * Runs the worm transition from Start through alternating Update and Draw calls until it reports
 * itself finished, and compares the target with the second frame. The target is never cleared
 * between draws, so the revealed pixels build up over the run. Trail colour and trail ageing are
 * also called directly, apart from any run.
 */
#include <gtest/gtest.h>

#include "core/Random.h"
#include "playfield/ABLaserWormTransition.h"
#include "playfield/TransitionFrames.h"

TEST(ABLaserWormTransition, IdenticalFramesEndAfterOneDrawWithNothingPainted) {
  auto a = MakeRandomFrame(16, 9, 61);
  auto target = CopyFrame(*a);
  CABLaserWormTransition worms;
  worms.Start(a.get(), a.get());
  // Start alone doesn't finish the transition, even with no pixel to change; the end shows only
  // after the first Update and Draw.
  EXPECT_FALSE(worms.IsFinished());
  worms.Update(1.0f / 60.0f);
  worms.Draw(target.get());
  EXPECT_TRUE(worms.IsFinished());
  EXPECT_EQ(ColourChecksum(*target), ColourChecksum(*a));
  for (const CLaserWorm& worm : worms.GetWorms()) EXPECT_TRUE(worm.m_Trail.empty());
}

TEST(ABLaserWormTransition, WormsRevealBAndTheirTrailsFade) {
  // The worms draw on the global random generator, so a fixed seed makes the runs repeatable.
  GetGlobalRandom().Seed(3);
  struct Case {
    uint32_t lasers, spawn, move;
  };
  const Case cases[] = {{4, CABLaserWormTransition::kRandom, CABLaserWormTransition::kNormal},
                        {1, CABLaserWormTransition::kFromTop, CABLaserWormTransition::kStraightLine},
                        {12, CABLaserWormTransition::kFromEdges, CABLaserWormTransition::kStayApart},
                        {3, CABLaserWormTransition::kFromCenter, CABLaserWormTransition::kScatter}};
  for (const Case& c : cases)
    for (auto [w, h] : {std::pair{16, 9}, std::pair{13, 7}, std::pair{3, 3}}) {
      auto a = MakeRandomFrame(w, h, 62);
      auto b = MakeRandomFrame(w, h, 63);
      auto target = CopyFrame(*a);
      CABLaserWormTransition worms;
      worms.m_LaserCount = c.lasers;
      worms.m_SpawnType = c.spawn;
      worms.m_MoveType = c.move;
      worms.Start(a.get(), b.get());
      ASSERT_EQ(worms.GetWorms().size(), c.lasers);
      int frames = 0;
      // The cap of 3000 frames, 50 seconds at 60 per second, turns a run that never ends into a
      // failure instead of a hang.
      for (; !worms.IsFinished() && frames < 3000; ++frames) {
        worms.Update(1.0f / 60.0f);
        worms.Draw(target.get());
      }
      ASSERT_LT(frames, 3000) << c.lasers << " " << w;
      EXPECT_LE(WorstGap(*target, *b), 5) << c.lasers << " " << w;
    }
}

TEST(ABLaserWormTransition, TrailColoursRunFromTheLaserToTransparent) {
  CABLaserWormTransition worms;
  CColor colour;
  worms.GetTrailColor(0.0f, colour);
  EXPECT_EQ(colour.GetRed(), 255);
  EXPECT_EQ(colour.GetBlue(), 96);
  EXPECT_EQ(colour.GetAlpha(), 255);
  worms.GetTrailColor(1.0f, colour);
  EXPECT_EQ(colour.GetAlpha(), 0);
  EXPECT_EQ(colour.GetGreen(), 240);
  worms.GetTrailColor(0.5f, colour);
  // Half of 255 is 127.5, which is cut down to 127 rather than rounded.
  EXPECT_EQ(colour.GetAlpha(), 127);
  // A last trail colour of alpha 0 ends the fade itself.
  CColor stops[1] = {CColor::CColorRGBA(0, 0, 0, 0)};
  // The pointer borrows a local array that is destroyed before worms, so it is cleared again
  // below; otherwise the destructor of worms would find it dangling.
  worms.m_TrailColors.m_pData = stops;
  worms.m_TrailColors.m_Count = 1;
  worms.GetTrailColor(0.5f, colour);
  // The fade now runs from red 255 to the stop's red 0, so the middle is 127.5, cut to 127.
  EXPECT_EQ(colour.GetRed(), 127);
  worms.m_TrailColors.m_pData = nullptr;
  worms.m_TrailColors.m_Count = 0;
}

TEST(ABLaserWormTransition, NoTrailLengthDropsPointsAtTheirFirstAgeing) {
  CABLaserWormTransition worms;
  worms.m_DesiredTrailLength = 0;
  auto a = MakeRandomFrame(3, 3, 64);
  worms.Start(a.get(), a.get());
  EXPECT_EQ(worms.GetTrailLifetime(), 0.0f);
  CLaserWorm worm;
  worm.m_Trail.push_back(CLaserWormTrailPoint{1.0f, 1.0f, 0.0f});
  // Ageing by zero seconds keeps the point although the lifetime is 0: a point must be older than
  // the lifetime to be dropped.
  worms.AgeTrail(worm, 0.0f);
  EXPECT_EQ(worm.m_Trail.size(), 1u);
  worms.AgeTrail(worm, 0.01f);
  EXPECT_TRUE(worm.m_Trail.empty());
}
