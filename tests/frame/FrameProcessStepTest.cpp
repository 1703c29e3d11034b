/*
 * A chain is a head object followed by processing steps, which are added by kind number, kept
 * sorted and applied in turn to a frame. The first tests cover the chain itself: order,
 * duplicates, steps that bring others along, copying and the default chain. The later ones run
 * single steps on tiny frames and compare the resulting bytes. The target depth has to be set
 * before steps are added, because it decides which steps and modes an addition produces.
 */
#include "frame/FrameProcessStep.h"

#include <vector>

#include <gtest/gtest.h>

#include "blit/BlitTables.h"
#include "blit/Palette.h"
#include "frame/BitDepth.h"
#include "frame/Frame.h"
#include "frame/FrameProcessSteps.h"
#include "frame/RunLengthEncode.h"

namespace {

// The head is no step itself, so the list starts at its successor.
std::vector<int32_t> Kinds(const CFrameProcessStep& head) {
  std::vector<int32_t> kinds;
  for (const CFrameProcessStep* step = head.GetNext(); step != nullptr; step = step->GetNext()) {
    kinds.push_back(step->GetKind());
  }
  return kinds;
}

// Restores the default frame depth a test changes.
struct DefaultDepthScope {
  // The initialiser runs before the constructor body, so this holds the depth from before the
  // change.
  uint32_t saved = GetDefaultFrameBitDepth();
  explicit DefaultDepthScope(uint32_t bits) { SetDefaultFrameBitDepth(bits); }
  // A saved 8 is put back as 0, the setting that gives eight-bit steps in the default chain test
  // below.
  ~DefaultDepthScope() { SetDefaultFrameBitDepth(saved == 8 ? 0 : saved); }
};

}  // namespace

TEST(FrameProcessChain, StepsKeepKindOrderAndOneStepPerKind) {
  CFrameProcessStep head;
  // Added out of order on purpose; the chain sorts them to 2, 3, 8, 11.
  for (int32_t kind : {11, 3, 8, 2}) EXPECT_TRUE(head.AddStep(kind)) << kind;
  EXPECT_EQ(Kinds(head), (std::vector<int32_t>{2, 3, 8, 11}));
  EXPECT_FALSE(head.AddStep(3));
  // A dithering depth step is stored as kind 11, so it cannot join a plain one.
  EXPECT_FALSE(head.AddStep(12));
  EXPECT_FALSE(head.RemoveStep(12));
  // Kind 9 is stored as kind 8, which is already taken.
  EXPECT_FALSE(head.AddStep(9));  // a second run-length step
  // Kinds 2 to 12 are the ones that can be added; these lie just outside or further below.
  for (int32_t kind : {-1, 0, 1, 13}) EXPECT_FALSE(head.AddStep(kind)) << kind;
  EXPECT_TRUE(head.RemoveStep(11));
  EXPECT_FALSE(head.DepthStepDithers());
  // With the plain depth step gone, kind 12 can join. It is listed and found as kind 11, and only
  // its dither flag tells the two apart.
  EXPECT_TRUE(head.AddStep(12));
  EXPECT_TRUE(head.DepthStepDithers());
  auto* depth = dynamic_cast<CBitDepthStep*>(head.FindStep(11));
  ASSERT_NE(depth, nullptr);
  EXPECT_TRUE(depth->GetDither());
  EXPECT_EQ(Kinds(head), (std::vector<int32_t>{2, 3, 8, 11}));

  // This step is of kind 2, which the chain already has. A step that is accepted passes to the
  // chain, so only a refused one may be deleted here.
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
    // Removing a step that is not there answers false, which shows that kind 7 was absent before
    // kind 4 brought it.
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
  // Without an explicit target, both getters answer the default depth.
  EXPECT_EQ(head.GetBitDepth(), 16);
  EXPECT_EQ(head.GetTargetBitDepth(), 16);
  head.SetTargetDepth(8);
  EXPECT_EQ(head.GetBitDepth(), 8);
  // The target of 8 set above selects the five-level mode at the moment the step is added.
  EXPECT_TRUE(head.AddStep(8));
  EXPECT_EQ(dynamic_cast<CRunLengthEncodeStep*>(head.FindStep(8))->GetMode(),
            CRunLengthEncodeStep::kModeFiveLevel);
  EXPECT_TRUE(head.AddStep(11));  // made at the default depth, 16
  // A depth step in the chain overrides the target for this getter, while GetBitDepth keeps
  // answering the 8 that was set.
  EXPECT_EQ(head.GetTargetBitDepth(), 16);
  EXPECT_EQ(head.GetBitDepth(), 8);

  CFrameProcessStep other;
  // Kind 9 asks for the translucent mode, and the step is then found under kind 8.
  EXPECT_TRUE(other.AddStep(9));
  EXPECT_EQ(dynamic_cast<CRunLengthEncodeStep*>(other.FindStep(8))->GetMode(),
            CRunLengthEncodeStep::kModeTranslucent);
}

TEST(FrameProcessChain, CopiesCloneEveryStep) {
  CFrameProcessStep source;
  for (int32_t kind : {2, 3, 5, 6, 9, 10, 12}) ASSERT_TRUE(source.AddStep(kind));
  CFrameProcessStep copy;
  copy.AddStep(2);  // already there: its clone is dropped
  CFrameProcessStep::CopyChainInto(&source, &copy);
  EXPECT_EQ(Kinds(copy), Kinds(source));
  // The copies must be separate objects, as each chain owns its own steps.
  EXPECT_NE(copy.FindStep(3), source.FindStep(3));
  // The thresholds 5 and 15 are what AddStep gives these kinds; the clone has to carry them along.
  EXPECT_EQ(dynamic_cast<CAlphaFloorStep*>(copy.FindStep(3))->GetThreshold(), 5u);
  EXPECT_EQ(dynamic_cast<CDarkCutStep*>(copy.FindStep(5))->GetThreshold(), 15u);
  EXPECT_EQ(dynamic_cast<CRunLengthEncodeStep*>(copy.FindStep(8))->GetMode(),
            CRunLengthEncodeStep::kModeTranslucent);
  EXPECT_TRUE(dynamic_cast<CBitDepthStep*>(copy.FindStep(11))->GetDither());
}

TEST(FrameProcessChain, DefaultFrameChainFollowsTheDefaultDepth) {
  {
    // A default of 0 yields a depth step of 8 bits without dithering; the 24 set below yields 24
    // bits with it.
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
  // The change goes to the shared default chain and lasts only until the next call.
  chain->RemoveStep(3);
  EXPECT_TRUE(GetDefaultFrameChain()->HasStep(3));  // refilled on every call
}

TEST(FrameProcessChain, CentreHotSpotUsesTheLoadedSize) {
  CFrame frame;
  ASSERT_TRUE(frame.Create(33, 20, 32));
  CFrameProcessStep head;
  head.AddStep(2);
  EXPECT_TRUE(head.ApplyChain(&frame));
  // Half the size with the fraction dropped, negated: 33 gives -16 and 20 gives -10.
  EXPECT_EQ(frame.GetOffsetX(), -16);
  EXPECT_EQ(frame.GetOffsetY(), -10);
}

namespace {

// Pixels are listed as blue, green, red, alpha. The list may be shorter than the frame, as in the
// blank crop case, but must not be longer, since the copy is not bounded by the frame.
CFrame* Make32(CFrame& frame, int32_t width, int32_t height, const std::vector<uint8_t>& pixels) {
  frame.Create(width, height, 32);
  std::copy(pixels.begin(), pixels.end(), frame.GetPixels());
  return &frame;
}

std::vector<uint8_t> PixelBytes(CFrame& frame) {
  return std::vector<uint8_t>(frame.GetPixels(), frame.GetPixels() + frame.GetPlaneDataSize(0));
}

bool ApplyOne(int32_t kind, CFrame& frame, int32_t targetDepth = -1) {
  CFrameProcessStep head;
  // Set before AddStep, because kinds 4 and 8 look at the target while being added.
  head.SetTargetDepth(targetDepth);
  head.AddStep(kind);
  return head.ApplyChain(&frame);
}

}  // namespace

TEST(FrameProcessSteps, AlphaFloorAndDarkCut) {
  CFrame frame;
  // The floor is 5: alphas 1, 3 and 4 become 0, while 5 and above stay. The colour bytes are not
  // touched.
  Make32(frame, 7, 1, {9, 9, 9, 0, 9, 9, 9, 1, 9, 9, 9, 4, 9, 9, 9, 5, 9, 9, 9, 6, 9, 9, 9, 255, 9, 9, 9, 3});
  EXPECT_TRUE(ApplyOne(3, frame));
  EXPECT_EQ(PixelBytes(frame), (std::vector<uint8_t>{9, 9, 9, 0, 9, 9, 9, 0, 9, 9,   9, 0, 9, 9,
                                                     9, 5, 9, 9, 9, 6, 9, 9, 9, 255, 9, 9, 9, 0}));
  CFrame dark;
  // The brightest channel decides. A maximum of 14 clears the whole pixel including its alpha,
  // while a single channel at 15 keeps it.
  Make32(dark, 3, 1, {14, 3, 14, 200, 15, 0, 0, 200, 0, 0, 16, 9});
  EXPECT_TRUE(ApplyOne(5, dark));
  EXPECT_EQ(PixelBytes(dark), (std::vector<uint8_t>{0, 0, 0, 0, 15, 0, 0, 200, 0, 0, 16, 9}));

  // Other depths are left alone, and the rest of the chain still runs.
  CFrame rgb;
  rgb.Create(4, 2, 24);
  rgb.GetPixels()[0] = 7;
  CFrameProcessStep head;
  head.AddStep(2);
  head.AddStep(3);
  head.AddStep(5);
  head.AddStep(7);
  // The chain reports the failure of the 32-bit steps, yet the centring step has run, as the
  // offset of -2 shows.
  EXPECT_FALSE(head.ApplyChain(&rgb));
  EXPECT_EQ(rgb.GetBitsPerPixel(), 24);
  EXPECT_EQ(rgb.GetPixels()[0], 7);
  EXPECT_EQ(rgb.GetOffsetX(), -2);
}

TEST(FrameProcessSteps, RemoveBlackBlending) {
  CFrame frame;
  // Colours are scaled by 255 / alpha: at alpha 128, 50 becomes 100 and 100 becomes 199. Alphas 0
  // and 255 leave the pixel as it is. In the fourth pixel 200 * 255 / 100 would overflow, so the
  // scale is 255 / 200 and 10 becomes 13.
  Make32(frame, 5, 1, {50, 100, 128, 128, 50, 100, 128, 0, 50, 100, 128, 255, 10, 20, 200, 100, 0, 0, 0, 1});
  EXPECT_TRUE(ApplyOne(7, frame));
  // The red channel of the fourth pixel is brighter than its alpha allows: it sets the scale.
  EXPECT_EQ(PixelBytes(frame), (std::vector<uint8_t>{100, 199, 255, 128, 50,  100, 128, 0, 50, 100,
                                                     128, 255, 13,  25,  255, 100, 0,   0, 0,  1}));
}

TEST(FrameProcessSteps, CropToContentKeepsThePixelsInPlace) {
  CFrame frame;
  frame.Create(30, 20, 32);
  // The only visible pixel is at column 10, row 7. Cropping adds that position to the offset, -20
  // + 10 = -10 and -30 + 7 = -23, so the pixel stays where it was drawn.
  frame.GetPixels()[(7 * 30 + 10) * 4 + 3] = 200;
  frame.GetPixels()[(7 * 30 + 10) * 4] = 77;
  frame.SetOffset(-20, -30);
  EXPECT_TRUE(ApplyOne(6, frame));
  EXPECT_EQ(frame.GetWidth(), 1);
  EXPECT_EQ(frame.GetHeight(), 1);
  EXPECT_EQ(frame.GetOffsetX(), -10);
  EXPECT_EQ(frame.GetOffsetY(), -23);
  EXPECT_EQ(PixelBytes(frame), (std::vector<uint8_t>{77, 0, 0, 200}));

  CFrame full;
  Make32(full, 2, 1, {1, 1, 1, 9, 2, 2, 2, 9});
  full.SetOffset(3, 4);
  EXPECT_TRUE(ApplyOne(6, full));
  EXPECT_EQ(full.GetWidth(), 2);
  EXPECT_EQ(full.GetOffsetX(), 3);

  CFrame blank;
  Make32(blank, 4, 4, {5, 5, 5, 3});  // alpha below 4 does not count
  blank.SetOffset(8, 9);
  EXPECT_TRUE(ApplyOne(6, blank));
  // With nothing to keep, the frame loses its pixels, and its size and offset drop to zero.
  EXPECT_EQ(blank.GetPixels(), nullptr);
  EXPECT_EQ(blank.GetWidth(), 0);
  EXPECT_EQ(blank.GetOffsetX(), 0);
}

TEST(FrameProcessSteps, BrightnessToAlpha) {
  CFrame rgb;
  rgb.Create(2, 1, 24);
  const uint8_t bytes[] = {10, 90, 30, 0, 0, 0};
  std::copy(bytes, bytes + 6, rgb.GetPixels());
  // The step brings black-blending removal along, which then brightens the colour.
  EXPECT_TRUE(ApplyOne(4, rgb, 16));
  ASSERT_EQ(rgb.GetBitsPerPixel(), 32);
  // The brightest channel, 90, becomes the alpha. The scale 255 / 90 then turns 10, 90, 30 into
  // 28, 255, 85.
  EXPECT_EQ(PixelBytes(rgb), (std::vector<uint8_t>{28, 255, 85, 90, 0, 0, 0, 0}));

  CFrame soft;
  Make32(soft, 2, 1, {10, 90, 30, 5, 10, 90, 30, 6});
  DefaultDepthScope depth(16);  // a step applied on its own reads the default depth
  CBrightnessToAlphaStep alone;
  // Applied without a chain, no black-blending removal follows, so the colours stay. A pixel with
  // alpha 5 is skipped, while one with alpha 6 gets its brightness as alpha.
  EXPECT_TRUE(alone.Apply(&soft, CRect{0, 0, 2, 1}));
  EXPECT_EQ(PixelBytes(soft), (std::vector<uint8_t>{10, 90, 30, 5, 10, 90, 30, 90}));

  // The game palette is shared, so it is filled for this case and emptied again afterwards.
  CPalette& game = GetGamePalette();
  game.SetKind(CPalette::kColors);
  game.SetEntry(1, 39, 39, 39);
  game.SetEntry(2, 40, 0, 0);
  CFrame indexed;
  indexed.Create(3, 1, 8);
  indexed.GetPixels()[0] = 1;
  indexed.GetPixels()[1] = 2;
  indexed.GetPixels()[2] = 3;
  EXPECT_TRUE(ApplyOne(4, indexed, 8));
  // For a target of 8 the cut lies at 40: index 1, with a brightest channel of 39, becomes 0, and
  // index 2, with 40, stays.
  EXPECT_EQ(PixelBytes(indexed), (std::vector<uint8_t>{0, 2, 0}));
  game.SetKind(CPalette::kEmpty);

  CFrame deep;
  Make32(deep, 2, 1, {39, 39, 39, 255, 0, 40, 0, 255});
  // The same cut applies to 32-bit pixels: 39 clears the pixel, and 40 keeps it with its alpha
  // unchanged.
  EXPECT_TRUE(ApplyOne(4, deep, 8));
  EXPECT_EQ(PixelBytes(deep), (std::vector<uint8_t>{0, 0, 0, 0, 0, 40, 0, 255}));
}

TEST(FrameProcessSteps, PaletteFromColours) {
  CFrame frame;
  Make32(frame, 2, 1, {0, 0, 200, 255, 0, 200, 0, 255});
  EXPECT_TRUE(ApplyOne(10, frame));
  CPalette* palette = frame.GetAttachedPalette();
  ASSERT_NE(palette, nullptr);
  uint8_t r = 1, g = 1, b = 1;
  palette->GetEntry(0, r, g, b);
  EXPECT_EQ(r + g + b, 0);
  palette->GetEntry(255, r, g, b);
  // The bitwise and reaches 255 only when all three channels are 255, so the last entry must be
  // white.
  EXPECT_EQ(r & g & b, 255);
  bool red = false, green = false;
  // The place of a colour between the fixed black and white ends is left open, and so are small
  // deviations in its channels.
  for (int32_t i = 1; i < 255; ++i) {
    palette->GetEntry(i, r, g, b);
    red |= r > 190 && g < 10 && b < 10;
    green |= g > 190 && r < 10 && b < 10;
  }
  EXPECT_TRUE(red);
  EXPECT_TRUE(green);
}
