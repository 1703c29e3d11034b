#include "playfield/PerformanceGraph.h"

#include <vector>

#include <gtest/gtest.h>

#include "blit/Color.h"
#include "frame/Frame.h"

namespace {

std::vector<uint32_t> Held(const CSampleHistory& history) {
  std::vector<uint32_t> held;
  for (uint32_t i = 0; i < history.GetCount(); ++i) held.push_back(history.GetSample(i));
  return held;
}

bool IsLine(CFrame& frame, int32_t x, int32_t y) {
  CColor colour;
  return frame.GetPixel(x, y, colour) && colour.GetRed() == 200 && colour.GetGreen() == 200 &&
         colour.GetBlue() == 0;
}

}  // namespace

TEST(SampleHistory, WindowSumAndLifetimeExtremes) {
  CSampleHistory history(3);
  for (uint32_t value : {5u, 1u, 9u, 2u}) history.AddSample(value);
  EXPECT_EQ(Held(history), (std::vector<uint32_t>{1, 9, 2}));
  EXPECT_EQ(history.GetSum(), 12u);
  EXPECT_EQ(history.GetMinimum(), 1u);
  EXPECT_EQ(history.GetMaximum(), 9u);
  for (int i = 0; i < 3; ++i) history.AddSample(0);
  EXPECT_EQ(Held(history), (std::vector<uint32_t>{0, 0, 0}));
  EXPECT_EQ(history.GetSum(), 0u);
  EXPECT_EQ(history.GetMinimum(), 0u);
  EXPECT_EQ(history.GetMaximum(), 9u);

  CSampleHistory none(0);
  none.AddSample(7);
  EXPECT_EQ(none.GetCount(), 0u);
  EXPECT_EQ(none.GetSum(), 0u);
}

TEST(PerformanceGraph, LinesAgainstTheLargestSampleEver) {
  CFrame frame;
  frame.Create(320, 240, 32);
  CPerformanceGraph graph;
  graph.Init(10, 20, 200, 100);
  graph.AddSample(0, 6000);
  for (int i = 0; i < 250; ++i) graph.AddSample(0, 3000);
  EXPECT_EQ(graph.GetScale(), 6000u);
  EXPECT_EQ(graph.GetHistory(0)->GetCount(), 200u);  // the last 200, the spike gone
  graph.Draw(&frame);
  EXPECT_TRUE(IsLine(frame, 60, 70));    // half the scale: half way up
  EXPECT_FALSE(IsLine(frame, 60, 120));  // not the bottom edge
  CColor edge;
  ASSERT_TRUE(frame.GetPixel(10, 19, edge));
  EXPECT_EQ(edge.GetBlue(), 240);

  // Before the window is full the line drops to the bottom after the last sample; a series
  // that got no samples has no average to divide by.
  CFrame second;
  second.Create(320, 240, 32);
  graph.Init(10, 20, 200, 100);
  for (int i = 0; i < 50; ++i) graph.AddSample(1, 100);
  EXPECT_EQ(graph.GetHistoryCount(), 2u);
  EXPECT_EQ(graph.GetHistory(0)->GetCount(), 0u);
  graph.Draw(&second);
  EXPECT_TRUE(IsLine(second, 30, 20));    // series 1 at full scale
  EXPECT_TRUE(IsLine(second, 100, 120));  // past its samples: the bottom
}
