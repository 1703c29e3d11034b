/*
 * Checks the zone profiler, mostly against a fake clock so that the expected times are exact.
 * Scopes enter and leave zones between the begin and end of a frame, and the frame end adds the
 * frame's figures to running sums over recent frames. Requests to switch profiling or focus a zone
 * also wait for a frame end, which is why many tests run empty frames. The zones and the switch
 * are global, so tests that change them must put them back.
 */
#include "core/Profiling.h"

#include <cmath>
#include <limits>

#include <gtest/gtest.h>

#include "port/Clock.h"

namespace {

// Counter ticks in one millisecond, the unit of the expected times.
constexpr int64_t kMs = port::kPerformanceFrequency / 1000;

// Constructing a zone enters it in the registry, where the tests find it by name. Only the third
// zone sets a display flag and a call weight.
CProfileZone g_ZoneA("Test_A");
CProfileZone g_ZoneB("Test_B");
CProfileZone g_ZoneC("Test_C", 1, 2.0f);

// Runs each test with profiling already on and turns it off afterwards.
class ProfilingTest : public ::testing::Test {
 protected:
  void SetUp() override {
    // The request only takes effect at a frame end, so one empty frame has to pass before
    // profiling is on.
    RequestProfiling(true);
    BeginProfileFrame();
    EndProfileFrame();
    ASSERT_TRUE(CProfileZone::IsProfilingOn());
  }
  void TearDown() override {
    // Focus is withdrawn before the closing frame, so that a test that stops early does not leave
    // later ones measuring only inside a focused zone.
    for (CProfileZone* zone : {&g_ZoneA, &g_ZoneB, &g_ZoneC}) zone->RequestFocus(false);
    RequestProfiling(false);
    BeginProfileFrame();
    EndProfileFrame();
  }
  void Wait(int64_t ms) { clock.Advance(ms * kMs); }

  // Built with the fixture, before SetUp runs, so its first frame already reads the fake time.
  port::FakeClock clock;
};

TEST_F(ProfilingTest, RecursionCountsOneCallAndTheOutermostStay) {
  BeginProfileFrame();
  {
    CProfileZoneScope outer(g_ZoneA);
    Wait(1);
    {
      CProfileZoneScope middle(g_ZoneA);
      Wait(1);
      {
        CProfileZoneScope inner(g_ZoneA);
        Wait(1);
        EXPECT_EQ(g_ZoneA.GetDepth(), 3u);
      }
    }
    Wait(1);
  }
  // Three nested entries of one zone count as one call, and all four waits are its self time,
  // because no other zone took any of it.
  EXPECT_EQ(g_ZoneA.GetCalls(), 1u);
  EXPECT_EQ(g_ZoneA.GetInclusiveTime(), 4 * kMs);
  EXPECT_EQ(g_ZoneA.GetSelfTime(), 4 * kMs);
  EndProfileFrame();
  EXPECT_EQ(g_ZoneA.GetCallSum(), 1);
  EXPECT_EQ(g_ZoneA.GetInclusiveTimeSum(), 4 * kMs);
  EXPECT_EQ(GetRootProfileZone().GetInclusiveTimeSum(), 4 * kMs);
  EXPECT_EQ(GetRootProfileZone().GetSelfTimeSum(), 0);
}

TEST_F(ProfilingTest, ChildTimeLeavesTheParentsSelfTime) {
  BeginProfileFrame();
  {
    CProfileZoneScope a(g_ZoneA);
    Wait(1);
    {
      CProfileZoneScope b(g_ZoneB);
      Wait(2);
    }
    Wait(2);
  }
  Wait(3);
  EndProfileFrame();
  // A waits 1 + 2 = 3 ms itself and includes B's 2 ms, giving 5. The root keeps the 3 ms spent
  // outside both zones, 8 in total.
  EXPECT_EQ(g_ZoneA.GetSelfTimeSum(), 3 * kMs);
  EXPECT_EQ(g_ZoneA.GetInclusiveTimeSum(), 5 * kMs);
  EXPECT_EQ(g_ZoneB.GetSelfTimeSum(), 2 * kMs);
  EXPECT_EQ(g_ZoneB.GetInclusiveTimeSum(), 2 * kMs);
  EXPECT_EQ(GetRootProfileZone().GetSelfTimeSum(), 3 * kMs);
  EXPECT_EQ(GetRootProfileZone().GetInclusiveTimeSum(), 8 * kMs);
  EXPECT_EQ(g_ZoneA.GetSampleCount(), 1u);
}

// Frame n lasts n ms, so the sum shows which frames are held. After 90 frames the ring index is
// back at 0, and frame 91 replaces frame 1: 4186 - 1 = 4185 ms.
TEST_F(ProfilingTest, RingKeepsTheLastNinetyFrames) {
  for (int frame = 1; frame <= 91; ++frame) {
    BeginProfileFrame();
    {
      CProfileZoneScope a(g_ZoneA);
      Wait(frame);
    }
    EndProfileFrame();
    if (frame == 90) {
      EXPECT_EQ(g_ZoneA.GetSampleCount(), 90u);
      EXPECT_EQ(g_ZoneA.GetInclusiveTimeSum(), 90 * 91 / 2 * kMs);
      EXPECT_EQ(g_ZoneA.GetRingIndex(), 0u);
    }
  }
  EXPECT_EQ(g_ZoneA.GetSampleCount(), 90u);
  EXPECT_EQ(g_ZoneA.GetRingIndex(), 1u);
  EXPECT_EQ(g_ZoneA.GetInclusiveTimeSum(), (91 * 92 / 2 - 1) * kMs);
  EXPECT_EQ(g_ZoneA.GetCallSum(), 90);
  EXPECT_DOUBLE_EQ(g_ZoneA.GetAverageCalls(), 1.0);
}

TEST_F(ProfilingTest, FocusMeasuresOnlyInsideFocusedZones) {
  g_ZoneB.RequestFocus(true);
  // The request is pending until the next frame ends.
  EXPECT_FALSE(g_ZoneB.IsFocused());
  BeginProfileFrame();
  EndProfileFrame();
  ASSERT_TRUE(g_ZoneB.IsFocused());

  BeginProfileFrame();
  {
    CProfileZoneScope c(g_ZoneC);
    Wait(4);
  }
  {
    CProfileZoneScope b(g_ZoneB);
    Wait(2);
    {
      CProfileZoneScope a(g_ZoneA);
      Wait(1);
    }
  }
  EndProfileFrame();
  // C ran outside the focused zone and records nothing, while A is measured because it ran inside
  // B, without being focused itself.
  EXPECT_EQ(g_ZoneC.GetInclusiveTimeSum(), 0);
  EXPECT_EQ(g_ZoneC.GetCallSum(), 0);
  EXPECT_EQ(g_ZoneB.GetInclusiveTimeSum(), 3 * kMs);
  EXPECT_EQ(g_ZoneB.GetSelfTimeSum(), 2 * kMs);
  EXPECT_EQ(g_ZoneA.GetInclusiveTimeSum(), 1 * kMs);

  // Dropping the focus clears the statistics at the next frame end.
  g_ZoneB.RequestFocus(false);
  BeginProfileFrame();
  EndProfileFrame();
  EXPECT_EQ(g_ZoneB.GetSampleCount(), 0u);
  EXPECT_EQ(g_ZoneB.GetInclusiveTimeSum(), 0);
}

TEST_F(ProfilingTest, MasterSwitchTakesEffectAtFrameEnd) {
  RequestProfiling(false);
  BeginProfileFrame();
  {
    CProfileZoneScope a(g_ZoneA);
    Wait(2);
  }
  // The switch-off is only requested so far, so this frame still counts the call. Its end then
  // turns profiling off and drops the sample.
  EXPECT_EQ(g_ZoneA.GetCalls(), 1u);
  EndProfileFrame();
  EXPECT_FALSE(CProfileZone::IsProfilingOn());
  EXPECT_EQ(g_ZoneA.GetSampleCount(), 0u);

  BeginProfileFrame();
  {
    CProfileZoneScope a(g_ZoneA);
    Wait(2);
  }
  EXPECT_EQ(g_ZoneA.GetCalls(), 0u);
  RequestProfiling(true);
  EndProfileFrame();
  EXPECT_TRUE(CProfileZone::IsProfilingOn());
  // The frame that turns profiling on ran unmeasured, so it leaves no sample, not even for the
  // calibration zone.
  EXPECT_EQ(g_ZoneA.GetSampleCount(), 0u);
  EXPECT_EQ(GetCalibrationProfileZone().GetSampleCount(), 0u);

  // A scope opened before the switch went on leaves without corrupting the nesting.
  RequestProfiling(false);
  BeginProfileFrame();
  EndProfileFrame();
  {
    CProfileZoneScope a(g_ZoneA);
    RequestProfiling(true);
    BeginProfileFrame();
    EndProfileFrame();
  }
  EXPECT_EQ(g_ZoneA.GetDepth(), 0u);

  // A scope open across a frame end stops being measured and leaves the next frame's
  // times alone.
  {
    CProfileZoneScope a(g_ZoneA);
    BeginProfileFrame();
    EndProfileFrame();
    BeginProfileFrame();
    {
      CProfileZoneScope b(g_ZoneB);
      Wait(2);
    }
    EndProfileFrame();
  }
  EXPECT_EQ(g_ZoneB.GetSelfTimeSum(), 2 * kMs);
  EXPECT_EQ(g_ZoneA.GetSelfTimeSum(), 0);
  EXPECT_EQ(GetRootProfileZone().GetInclusiveTimeSum(), 2 * kMs);
}

TEST_F(ProfilingTest, SortPutsTheCostliestFirst) {
  BeginProfileFrame();
  {
    CProfileZoneScope a(g_ZoneA);
    Wait(1);
  }
  {
    CProfileZoneScope b(g_ZoneB);
    Wait(6);
  }
  EndProfileFrame();
  SortProfileZones();
  CProfileZoneRegistry& zones = GetProfileZones();
  // Indexes are looked up after the sort because sorting moves the zones. The cost weighs self
  // time four times and inclusive time once, over the frame's total time.
  int32_t indexA = zones.Find("Test_A"), indexB = zones.Find("Test_B"), indexRoot = zones.Find("Everything");
  EXPECT_EQ(zones.GetZone(indexA), &g_ZoneA);
  EXPECT_EQ(zones.GetZone(indexB), &g_ZoneB);
  // B: (4 x 6 + 6) / 7 ms; the root: 7 / 7; A: (4 x 1 + 1) / 7; calls add 1/1000 each.
  EXPECT_LT(indexB, indexRoot);
  EXPECT_LT(indexRoot, indexA);
}

TEST(ProfileZone, RegistryAndCallWeights) {
  CProfileZoneRegistry& zones = GetProfileZones();
  // Lookup by name ignores case.
  EXPECT_EQ(zones.FindZone("everything"), &GetRootProfileZone());
  EXPECT_EQ(zones.FindZone("Test_C"), &g_ZoneC);
  EXPECT_EQ(zones.FindZone("No Such Zone"), nullptr);
  EXPECT_EQ(zones.GetZone(zones.GetCount()), nullptr);
  EXPECT_EQ(zones.GetZone(-1), nullptr);
  int32_t index = zones.Find("Test_C");
  ASSERT_GE(index, 0);
  EXPECT_STREQ(zones.GetItemNameText(index), "Test_C");
  EXPECT_STREQ(zones.GetItemName(index).GetText(), "Test_C");
  // Zones of the rest of the engine are in the same registry.
  EXPECT_NE(zones.FindZone("VirtualArray_Find"), nullptr);
  EXPECT_NE(zones.FindZone("File_Read"), nullptr);
  EXPECT_EQ(g_ZoneC.GetDisplayFlag(), 1u);
  EXPECT_FLOAT_EQ(g_ZoneC.GetCallWeight(), 2.0f);
  EXPECT_FLOAT_EQ(g_ZoneA.GetCallWeight(), 1000.0f);
  EXPECT_FLOAT_EQ(GetRootProfileZone().GetCallWeight(), 1000.0f);
  // Static, because the registry keeps pointers to its zones and these must outlive the test. A
  // negative or NaN weight falls back to the default of 1000.
  static CProfileZone negative("Test_Negative", 0, -3.0f);
  static CProfileZone nan("Test_NaN", 0, std::numeric_limits<float>::quiet_NaN());
  EXPECT_FLOAT_EQ(negative.GetCallWeight(), 1000.0f);
  EXPECT_FLOAT_EQ(nan.GetCallWeight(), 1000.0f);
  EXPECT_EQ(negative.GetSampleCount(), 1u);
}

TEST(FakeClock, DrivesCounterAndTick) {
  // The tick starts at its largest 32-bit value. Half a millisecond does not move it, and the
  // second half completes the millisecond and wraps it to 0.
  port::FakeClock clock(500, 0xFFFFFFFFu);
  EXPECT_EQ(GetPerformanceCounter(), 500);
  EXPECT_EQ(GetPerformanceFrequency(), port::kPerformanceFrequency);
  clock.Advance(kMs / 2);
  EXPECT_EQ(port::PortTickCount(), 0xFFFFFFFFu);
  clock.Advance(kMs / 2);
  EXPECT_EQ(port::PortTickCount(), 0u);
}

TEST(Clock, RealCounterIsMonotonic) {
  int64_t a = GetPerformanceCounter();
  int64_t b = GetPerformanceCounter();
  EXPECT_GT(a, 0);
  EXPECT_GE(b, a);
}

// A call adds one over the zone's weight to its cost, so ten calls add 10 at weight 1 but only
// 0.01 at the default 1000.
CProfileZone g_Frequent("Cost_Frequent", 0, 1.0f);
CProfileZone g_FrequentDefault("Cost_FrequentDefault");
CProfileZone g_Heavy("Cost_Heavy");

TEST(ProfileCost, CallWeightsDecideHowMuchCallsCount) {
  port::FakeClock clock;
  const int64_t ms = port::kPerformanceFrequency / 1000;
  RequestProfiling(true);
  BeginProfileFrame();
  EndProfileFrame();

  BeginProfileFrame();
  // The clock stands still here, so these two zones differ only in what their calls cost.
  for (int i = 0; i < 10; ++i) {
    CProfileZoneScope frequent(g_Frequent);
    CProfileZoneScope frequentDefault(g_FrequentDefault);
  }
  {
    CProfileZoneScope heavy(g_Heavy);
    clock.Advance(6 * ms);
  }
  clock.Advance(ms);
  EndProfileFrame();
  SortProfileZones();

  // Costs: Frequent 10 / 1; Heavy (4 x 6 + 6) / 7; the root (4 x 1 + 7) / 7; FrequentDefault
  // 10 / 1000.
  CProfileZoneRegistry& zones = GetProfileZones();
  const int32_t frequent = zones.Find("Cost_Frequent");
  const int32_t heavy = zones.Find("Cost_Heavy");
  const int32_t root = zones.Find("Everything");
  const int32_t frequentDefault = zones.Find("Cost_FrequentDefault");
  EXPECT_LT(frequent, heavy);
  EXPECT_LT(heavy, root);
  EXPECT_LT(root, frequentDefault);

  // This test has no fixture to turn profiling off, so it does so itself, with a frame to make the
  // request take effect.
  RequestProfiling(false);
  BeginProfileFrame();
  EndProfileFrame();
}

}  // namespace
