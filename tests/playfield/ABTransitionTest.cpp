#include "playfield/ABTransition.h"

#include <cmath>
#include <vector>

#include <gtest/gtest.h>

#include "blit/BlitDispatch.h"
#include "object/ClassList.h"
#include "platform/sound/AudioObjects.h"
#include "playfield/TransitionFrames.h"

namespace {

// Counts the plays and makes no sound. It reports the class info of its base, so it needs no
// registration of its own.
class CCountingAudio : public CAudio {
 public:
  ClassInfo* GetClassInfo() const override { return CAudio::SGetClassInfo(); }
  void Play(const CAudioPlayParams&) override { ++m_Plays; }
  int m_Plays = 0;
};

// The mix of b over a at alpha, channel by channel.
uint32_t Mix(uint32_t a, uint32_t b, float alpha) {
  // The loop stops at 24 bits, so the top byte stays 0. Halves round away from zero: 0x10 and 0x21
  // at 0.5 give 24.5, which becomes 25.
  uint32_t out = 0;
  for (int shift = 0; shift < 24; shift += 8) {
    const float ca = static_cast<float>((a >> shift) & 0xFF);
    const float cb = static_cast<float>((b >> shift) & 0xFF);
    out |= static_cast<uint32_t>(std::lround(ca + (cb - ca) * alpha)) << shift;
  }
  return out;
}

// Checks that target shows source shifted by dx, dy inside the given area, whose upper bounds are
// excluded. The caller must keep x - dx and y - dy inside the source. A failed assertion leaves
// only this helper; the calling test goes on.
void ExpectShows(CFrame& target, CFrame& source, int32_t dx, int32_t dy, int32_t fromX, int32_t toX,
                 int32_t fromY, int32_t toY) {
  for (int32_t y = fromY; y < toY; ++y)
    for (int32_t x = fromX; x < toX; ++x)
      ASSERT_EQ(PixelAt(target, x, y), PixelAt(source, x - dx, y - dy)) << x << "," << y;
}

}  // namespace

TEST(ABTransition, BaseIsAbstractAndKindsAreCreatedByName) {
  // The base class can be looked up by name but not created, so the result is null.
  EXPECT_EQ(GetClassList()->CreateObjectByName("CABTransition", 0, -1, false), nullptr);
  for (const char* name : {"CABAlphaTransition", "CABScrollTransition"}) {
    CObject* object = GetClassList()->CreateObjectByName(name, 0, -1, false);
    ASSERT_NE(object, nullptr) << name;
    EXPECT_NE(dynamic_cast<CABTransition*>(object), nullptr);
    delete object;
  }
}

TEST(ABAlphaTransition, ZeroTimeShowsBAtOnceAndHalfWayMixesHalf) {
  auto a = MakeRandomFrame(16, 9, 1);
  auto b = MakeRandomFrame(16, 9, 2);
  auto target = MakeFlatFrame(16, 9, 0xFF000000u);

  CABAlphaTransition instant;
  instant.m_fTimeToFade = 0.0f;
  instant.Start(a.get(), b.get());
  // A fade of zero seconds is over straight after Start, with no Update needed.
  EXPECT_TRUE(instant.IsFinished());
  instant.Draw(target.get());
  ExpectShows(*target, *b, 0, 0, 0, 16, 0, 9);

  CABAlphaTransition fade;
  fade.Start(a.get(), b.get());
  // 0.625 seconds is half of the default fade time of 1.25, so the mix is 0.5 and a second step of
  // the same size ends the fade.
  fade.Update(0.625f);
  EXPECT_FALSE(fade.IsFinished());
  EXPECT_FLOAT_EQ(fade.GetMix(), 0.5f);
  fade.Draw(target.get());
  // The blit type is shared, so Draw must put its alpha back to 1, or later users of it would blit
  // half transparent.
  EXPECT_EQ(GetTransparentMaskBlitType()->GetAlpha(), 1.0f);
  for (int32_t y = 0; y < 9; ++y)
    for (int32_t x = 0; x < 16; ++x)
      ASSERT_LE(ChannelGap(PixelAt(*target, x, y), Mix(PixelAt(*a, x, y), PixelAt(*b, x, y), 0.5f)), 4);

  fade.Update(0.625f);
  EXPECT_TRUE(fade.IsFinished());
  // Started again with the frames swapped, the clock restarts.
  fade.Start(b.get(), a.get());
  EXPECT_FALSE(fade.IsFinished());
  // At time zero only the first frame shows, and after the swap that is b.
  fade.Draw(target.get());
  ExpectShows(*target, *b, 0, 0, 0, 16, 0, 9);
}

TEST(ABScrollTransition, EasedProgressAndPlacementByDirection) {
  CABScrollTransition scroll;
  auto a = MakeRandomFrame(16, 9, 3);
  auto b = MakeRandomFrame(16, 9, 4);
  scroll.Start(a.get(), b.get());
  scroll.Update(0.5f);
  // The progress follows (1 - cos(pi * t)) / 2, where t is the share of the time gone. With the
  // default of 2 seconds, 0.5 seconds give t = 0.25 and a progress of about 0.146; at t = 0.5 the
  // eased and the linear value meet.
  EXPECT_NEAR(scroll.GetProgress(), (1.0 - std::cos(M_PI / 4)) / 2, 1e-6);
  scroll.Update(0.5f);
  EXPECT_FLOAT_EQ(scroll.GetProgress(), 0.5f);

  struct Case {
    int32_t direction;
    int32_t ax, ay, bx, by;
  };
  // Half-way: d is 8 across and 4 down.
  const Case cases[] = {{0, 8, 0, -8, 0}, {1, -8, 0, 8, 0}, {2, 0, -4, 0, 5}, {3, 0, 4, 0, -5}};
  for (const Case& c : cases) {
    scroll.m_Direction = c.direction;
    auto target = MakeFlatFrame(16, 9, 0xFF000000u);
    scroll.Draw(target.get());
    for (int32_t y = 0; y < 9; ++y)
      for (int32_t x = 0; x < 16; ++x) {
        // A pixel belongs to A if it falls inside the shifted A, and to B otherwise; together they
        // cover the whole target.
        const bool inA = x - c.ax >= 0 && x - c.ax < 16 && y - c.ay >= 0 && y - c.ay < 9;
        CFrame& from = inA ? *a : *b;
        const int32_t dx = inA ? c.ax : c.bx;
        const int32_t dy = inA ? c.ay : c.by;
        ASSERT_EQ(PixelAt(*target, x, y), PixelAt(from, x - dx, y - dy))
            << c.direction << " " << x << "," << y;
      }
  }
  // A direction outside 0 to 3 draws nothing. PixelAt leaves out the alpha byte, hence 0x123456
  // below.
  scroll.m_Direction = 7;
  auto untouched = MakeFlatFrame(16, 9, 0xFF123456u);
  scroll.Draw(untouched.get());
  EXPECT_EQ(PixelAt(*untouched, 5, 5), 0x123456u);
}

TEST(ABScrollTransition, DistanceComesFromAAndSoundsPlayOnce) {
  auto* none = new CCountingAudio;
  auto* start = new CCountingAudio;
  auto* stop = new CCountingAudio;
  GetAudioList().AddWithObject(none, "!None");
  GetAudioList().AddWithObject(start, "AB Scroll Start");
  GetAudioList().AddWithObject(stop, "AB Scroll Stop");
  CABScrollTransition scroll;
  // The transition keeps list indices, so the sounds must be in the list before they are looked
  // up.
  scroll.m_StartSound = GetAudioList().Find("AB Scroll Start");
  scroll.m_FinishSound = GetAudioList().Find("AB Scroll Stop");
  auto a = MakeRandomFrame(13, 7, 5);
  auto b = MakeRandomFrame(3, 3, 6);
  scroll.Start(a.get(), b.get());
  EXPECT_EQ(start->m_Plays, 1);
  // Five steps make 3 seconds against a run of 2. The fourth step, at 2.4, passes the end, and the
  // fifth would reveal a second play of the finish sound.
  for (int i = 0; i < 5; ++i) scroll.Update(0.6f);
  EXPECT_TRUE(scroll.IsFinished());
  EXPECT_EQ(stop->m_Plays, 1);
  // Finished: A slid out by its own width, B at the origin.
  auto target = MakeFlatFrame(13, 7, 0xFF000000u);
  scroll.Draw(target.get());
  ExpectShows(*target, *b, 0, 0, 0, 3, 0, 3);
  // Outside the 3 by 3 B nothing is left of A. Had the distance come from B's width of 3, A would
  // still cover this pixel.
  EXPECT_EQ(PixelAt(*target, 5, 5), 0u);
  EXPECT_EQ(none->m_Plays, 0);
  GetAudioList().RemoveAll();
}
