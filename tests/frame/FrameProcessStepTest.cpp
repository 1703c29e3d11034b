#include <gtest/gtest.h>

#include <vector>

#include "frame/BitDepth.h"
#include "frame/Frame.h"
#include "frame/FrameProcessStep.h"
#include "frame/FrameProcessSteps.h"
#include "frame/RunLengthEncode.h"

namespace {

std::vector<int32_t> Kinds(const CFrameProcessStep& head) {
  std::vector<int32_t> kinds;
  for (const CFrameProcessStep* step = head.GetNext(); step != nullptr; step = step->GetNext()) {
    kinds.push_back(step->GetKind());
  }
  return kinds;
}

// Restores the default frame depth a test changes.
struct DefaultDepthScope {
  uint32_t saved = GetDefaultFrameBitDepth();
  explicit DefaultDepthScope(uint32_t bits) { SetDefaultFrameBitDepth(bits); }
  ~DefaultDepthScope() { SetDefaultFrameBitDepth(saved == 8 ? 0 : saved); }
};

}  // namespace

TEST(FrameProcessChain, StepsKeepKindOrderAndOneStepPerKind) {
  CFrameProcessStep head;
  for (int32_t kind : {11, 3, 8, 2}) EXPECT_TRUE(head.AddStep(kind)) << kind;
  EXPECT_EQ(Kinds(head), (std::vector<int32_t>{2, 3, 8, 11}));
  EXPECT_FALSE(head.AddStep(3));
  // A dithering depth step is stored as kind 11, so it cannot join a plain one.
  EXPECT_FALSE(head.AddStep(12));
  EXPECT_FALSE(head.RemoveStep(12));
  EXPECT_FALSE(head.AddStep(9));  // a second run-length step
  for (int32_t kind : {-1, 0, 1, 13}) EXPECT_FALSE(head.AddStep(kind)) << kind;
  EXPECT_TRUE(head.RemoveStep(11));
  EXPECT_TRUE(head.AddStep(12));
  auto* depth = dynamic_cast<CBitDepthStep*>(head.FindStep(11));
  ASSERT_NE(depth, nullptr);
  EXPECT_TRUE(depth->GetDither());
  EXPECT_EQ(Kinds(head), (std::vector<int32_t>{2, 3, 8, 11}));

  CFrameProcessStep* extra = new CCentreHotSpotStep;
  EXPECT_FALSE(head.InsertStep(extra));  // refused: still the caller's
  delete extra;
  EXPECT_TRUE(head.RemoveStep(3));
  EXPECT_EQ(Kinds(head), (std::vector<int32_t>{2, 8, 11}));
  head.Clear();
  EXPECT_EQ(head.GetNext(), nullptr);
}

TEST(FrameProcessChain, BrightnessToAlphaBringsRemoveBlackBlendingUnlessTargetIs8) {
  {
    CFrameProcessStep head;
    head.SetTargetDepth(16);
    EXPECT_FALSE(head.RemoveStep(7));
    EXPECT_TRUE(head.AddStep(4));
    EXPECT_EQ(Kinds(head), (std::vector<int32_t>{4, 7}));
  }
  {
    CFrameProcessStep head;
    head.SetTargetDepth(8);
    EXPECT_TRUE(head.AddStep(4));
    EXPECT_EQ(Kinds(head), (std::vector<int32_t>{4}));
  }
}

TEST(FrameProcessChain, TargetDepthAndRunLengthMode) {
  DefaultDepthScope depth(16);
  CFrameProcessStep head;
  EXPECT_EQ(head.GetBitDepth(), 16);
  EXPECT_EQ(head.GetTargetBitDepth(), 16);
  head.SetTargetDepth(8);
  EXPECT_EQ(head.GetBitDepth(), 8);
  EXPECT_TRUE(head.AddStep(8));
  EXPECT_EQ(dynamic_cast<CRunLengthEncodeStep*>(head.FindStep(8))->GetMode(), CRunLengthEncodeStep::kModeFiveLevel);
  EXPECT_TRUE(head.AddStep(11));  // made at the default depth, 16
  EXPECT_EQ(head.GetTargetBitDepth(), 16);
  EXPECT_EQ(head.GetBitDepth(), 8);

  CFrameProcessStep other;
  EXPECT_TRUE(other.AddStep(9));
  EXPECT_EQ(dynamic_cast<CRunLengthEncodeStep*>(other.FindStep(8))->GetMode(), CRunLengthEncodeStep::kModeTranslucent);
}

TEST(FrameProcessChain, CopiesCloneEveryStep) {
  CFrameProcessStep source;
  for (int32_t kind : {2, 3, 5, 6, 9, 10, 12}) ASSERT_TRUE(source.AddStep(kind));
  CFrameProcessStep copy;
  copy.AddStep(2);  // already there: its clone is dropped
  CFrameProcessStep::CopyChainInto(&source, &copy);
  EXPECT_EQ(Kinds(copy), Kinds(source));
  EXPECT_NE(copy.FindStep(3), source.FindStep(3));
  EXPECT_EQ(dynamic_cast<CAlphaFloorStep*>(copy.FindStep(3))->GetThreshold(), 5u);
  EXPECT_EQ(dynamic_cast<CDarkCutStep*>(copy.FindStep(5))->GetThreshold(), 15u);
  EXPECT_EQ(dynamic_cast<CRunLengthEncodeStep*>(copy.FindStep(8))->GetMode(), CRunLengthEncodeStep::kModeTranslucent);
  EXPECT_TRUE(dynamic_cast<CBitDepthStep*>(copy.FindStep(11))->GetDither());
}

TEST(FrameProcessChain, DefaultFrameChainFollowsTheDefaultDepth) {
  {
    DefaultDepthScope depth(0);
    CFrameProcessStep* chain = GetDefaultFrameChain();
    EXPECT_EQ(Kinds(*chain), (std::vector<int32_t>{3, 6, 7, 8, 11}));
    EXPECT_FALSE(dynamic_cast<CBitDepthStep*>(chain->FindStep(11))->GetDither());
    EXPECT_EQ(dynamic_cast<CBitDepthStep*>(chain->FindStep(11))->GetDepth(), 8);
  }
  DefaultDepthScope depth(24);
  CFrameProcessStep* chain = GetDefaultFrameChain();
  EXPECT_EQ(Kinds(*chain), (std::vector<int32_t>{3, 6, 7, 8, 11}));
  EXPECT_TRUE(dynamic_cast<CBitDepthStep*>(chain->FindStep(11))->GetDither());
  EXPECT_EQ(dynamic_cast<CBitDepthStep*>(chain->FindStep(11))->GetDepth(), 24);
  chain->RemoveStep(3);
  EXPECT_TRUE(GetDefaultFrameChain()->HasStep(3));  // refilled on every call
}

TEST(FrameProcessChain, CentreHotSpotUsesTheLoadedSize) {
  CFrame frame;
  ASSERT_TRUE(frame.Create(33, 20, 32));
  CFrameProcessStep head;
  head.AddStep(2);
  EXPECT_TRUE(head.ApplyChain(&frame));
  EXPECT_EQ(frame.GetOffsetX(), -16);
  EXPECT_EQ(frame.GetOffsetY(), -10);
}
