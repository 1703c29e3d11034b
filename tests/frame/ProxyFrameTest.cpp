/*
 * Draws through proxy frames that clip, move, fade or record calls, and checks what reaches the
 * frame behind them. CRecordingFrame is that final target: it logs alphas and counts renderables,
 * then lets CFrame do the real drawing, so tests can compare both the calls and the pixels.
 * CPixelRenderer does the same from the renderable's side, copying the state it was handed while
 * Render runs. Batches add an order of calls: record, EndBatch, change clip or alpha if wanted,
 * then ReplayBatch, possibly more than once.
 */
#include "frame/ProxyFrame.h"

#include <cmath>
#include <vector>

#include <gtest/gtest.h>

#include "blit/NormalBlitType.h"
#include "frame/BatchedProxyFrame.h"
#include "frame/Frame.h"

namespace {

// A 32-bit frame that keeps what reached it, so the tests see what a proxy passed on.
class CRecordingFrame : public CFrame {
 public:
  CRecordingFrame(int32_t width, int32_t height) { Create(width, height, 32); }

  bool Blit(CFrameInterface* source, const CRect& sourceRect, const CRect& destRect,
            CBlitType* blitType) override {
    // The alpha is read during the call, because a proxy may change the shared blit type for one
    // blit and restore it afterwards. -1 marks a call without a blit type.
    blitAlphas.push_back(blitType ? blitType->GetAlpha() : -1.0f);
    return CFrame::Blit(source, sourceRect, destRect, blitType);
  }
  void FillRect(const CRect& rect, const CColor& colour) override {
    // Logged before CFrame clips, so a fill that changes no pixel still counts as having arrived.
    fillAlphas.push_back(colour.GetAlpha());
    CFrame::FillRect(rect, colour);
  }
  bool DrawRenderable(CRenderableObject* renderable) override {
    ++renders;
    return CFrame::DrawRenderable(renderable);
  }

  std::vector<float> blitAlphas;
  std::vector<uint32_t> fillAlphas;
  int32_t renders = 0;
};

// Writes one pixel at its position and notes the state the frame handed it.
class CPixelRenderer : public CRenderableObject {
 public:
  bool Render(CFrameInterface* frame) override {
    // The state is copied here because the proxies put the renderer's own values back once Render
    // returns; looking at the members afterwards would show nothing of it.
    seenAlpha = m_Colour.GetAlpha();
    seenX = m_X;
    seenClipped = m_Clipped;
    seenClip = m_ClipRect;
    frame->SetPixel(int32_t(m_X), int32_t(m_Y), ColorWhite);
    return true;
  }
  uint32_t seenAlpha = 0;
  float seenX = 0.0f;
  uint8_t seenClipped = 0;
  CRect seenClip{0, 0, 0, 0};
};

uint32_t Pixel(CFrame& frame, int32_t x, int32_t y) { return frame.GetPixelValue(x, y); }

// A source of w x h opaque pixels of one colour.
void MakeSource(CFrame& source, int32_t w, int32_t h, uint32_t argb) {
  source.Create(w, h, 32);
  // The 0xAARRGGBB value is taken apart into the red, green, blue, alpha order that CColorRGBA
  // expects.
  source.FillAll(
      CColor::CColorRGBA(uint8_t(argb >> 16), uint8_t(argb >> 8), uint8_t(argb), uint8_t(argb >> 24)));
}

const CColor kRed = CColor::CColorRGBA(255, 0, 0, 255);

}  // namespace

TEST(ClippedProxyFrame, BlitCutsTheCallersRectanglesToTheClip) {
  CRecordingFrame target(20, 20);
  CFrame source;
  MakeSource(source, 8, 8, 0xFF00FF00);
  CClippedProxyFrame clipped(&target);
  clipped.SetClipRect(CRect{4, 5, 10, 10});

  // The destination starts 2 columns left of the clip and 3 rows above it, so the same 2 and 3
  // must come off the source, giving {2, 3, 8, 8}. Without that the picture would shift instead of
  // being cut.
  CRect sourceRect{0, 0, 8, 8}, destRect{2, 2, 10, 10};
  EXPECT_TRUE(clipped.BlitInPlace(&source, sourceRect, destRect, GetNormalBlitType()));
  EXPECT_EQ(destRect, (CRect{4, 5, 10, 10}));
  EXPECT_EQ(sourceRect, (CRect{2, 3, 8, 8}));
  EXPECT_EQ(Pixel(target, 4, 5), 0xFF00FF00u);
  EXPECT_EQ(Pixel(target, 3, 5), 0u);
  EXPECT_EQ(Pixel(target, 4, 4), 0u);

  // Wholly outside: nothing reaches the target, and the cut so far stays in the caller's rectangles.
  const size_t blits = target.blitAlphas.size();
  // The destination begins at 12, past the clip's right and bottom edge at 10, so nothing is left
  // to draw and the answer is false.
  CRect outSource{0, 0, 8, 8}, outDest{12, 12, 20, 20};
  EXPECT_FALSE(clipped.BlitInPlace(&source, outSource, outDest, GetNormalBlitType()));
  EXPECT_FALSE(clipped.Blit(&source, CRect{0, 0, 8, 8}, CRect{12, 12, 20, 20}, GetNormalBlitType()));
  EXPECT_EQ(target.blitAlphas.size(), blits);
}

TEST(ClippedProxyFrame, BoundsPixelsLinesAndClears) {
  CRecordingFrame target(10, 10);
  CClippedProxyFrame clipped(&target);
  CRect bounds;
  clipped.GetBounds(bounds);
  EXPECT_EQ(bounds, (CRect{0, 0, 10, 10}));

  // This clip lies wholly outside the 10 x 10 target. The bounds are the overlap of the two and so
  // empty, while the width and height still come from the clip: 30 - 20 = 10 and 35 - 20 = 15.
  clipped.SetClipRect(CRect{20, 20, 30, 35});
  clipped.GetBounds(bounds);
  EXPECT_EQ(bounds.GetWidth(), 0);
  EXPECT_EQ(bounds.GetHeight(), 0);
  EXPECT_EQ(clipped.GetWidth(), 10);  // the clip's own size
  EXPECT_EQ(clipped.GetHeight(), 15);

  CRecordingFrame other(4, 6);
  // Changing the source frame resets the clip to the new frame's full size, so a caller who wants
  // a narrower clip has to set it again after this call.
  clipped.SetSourceFrame(&other);
  EXPECT_EQ(clipped.GetClipRect(), (CRect{0, 0, 4, 6}));
  clipped.SetSourceFrame(&target);

  clipped.SetClipRect(CRect{2, 2, 5, 5});
  // Left and top edges belong to the clip, right and bottom edges do not: of x = 1, 2 and 5
  // against {2, 2, 5, 5}, just 2 gets through.
  clipped.SetPixel(1, 1, kRed);
  clipped.SetPixel(2, 2, kRed);
  clipped.SetPixel(5, 2, kRed);
  EXPECT_EQ(Pixel(target, 1, 1), 0u);
  EXPECT_NE(Pixel(target, 2, 2), 0u);
  EXPECT_EQ(Pixel(target, 5, 2), 0u);
  EXPECT_EQ(clipped.GetPixelValue(1, 1), 0u);
  EXPECT_TRUE(clipped.IsPixelSet(2, 2));
  // A read outside the clip returns false and must leave the caller's colour as it was, here still
  // 0x04010203 in ARGB order.
  CColor untouched = CColor::CColorRGBA(1, 2, 3, 4);
  EXPECT_FALSE(clipped.GetPixel(0, 0, untouched));
  EXPECT_EQ(untouched.GetARGB(), 0x04010203u);
  EXPECT_TRUE(clipped.GetPixel(2, 2, untouched));

  // The line runs from x = 0 to 9 but may mark just columns 2 to 4 of row 3.
  clipped.DrawLineThin(0, 3, 9, 3, kRed);
  EXPECT_EQ(Pixel(target, 1, 3), 0u);
  EXPECT_NE(Pixel(target, 2, 3), 0u);
  EXPECT_NE(Pixel(target, 4, 3), 0u);
  EXPECT_EQ(Pixel(target, 5, 3), 0u);

  // ClearRect reaches the source unclipped; ClearRectMapped clears only inside the clip.
  target.FillAll(kRed);
  clipped.ClearRectMapped(CRect{0, 0, 10, 10});
  EXPECT_NE(Pixel(target, 1, 1), 0u);
  EXPECT_EQ(Pixel(target, 3, 3), 0u);
  clipped.ClearRect(CRect{0, 0, 10, 10});
  EXPECT_EQ(Pixel(target, 1, 1), 0u);
}

TEST(ClippedProxyFrame, RenderersDrawWithTheClipAndGetTheirOwnBack) {
  CRecordingFrame target(10, 10);
  CClippedProxyFrame clipped(&target);
  clipped.SetClipRect(CRect{1, 1, 4, 4});
  CPixelRenderer renderer;
  // The renderer's own rectangle shares no pixel with the proxy's clip, so the checks can tell
  // which of the two was in force during Render and which came back afterwards.
  renderer.m_ClipRect = CRect{7, 7, 8, 8};
  EXPECT_TRUE(clipped.DrawRenderable(&renderer));  // the renderer's answer comes back
  EXPECT_EQ(renderer.seenClipped, 1);
  EXPECT_EQ(renderer.seenClip, (CRect{1, 1, 4, 4}));
  EXPECT_EQ(renderer.m_Clipped, 0);
  EXPECT_EQ(renderer.m_ClipRect, (CRect{7, 7, 8, 8}));
}

TEST(OffsetProxyFrame, MovesEveryCoordinate) {
  CRecordingFrame target(20, 20);
  COffsetProxyFrame moved(&target, 5, 3);
  // The offset is subtracted on the way to the target: (6, 4) becomes (1, 1), and the fill {5, 3,
  // 7, 5} below becomes {0, 0, 2, 2}.
  moved.SetPixel(6, 4, kRed);
  EXPECT_NE(Pixel(target, 1, 1), 0u);
  EXPECT_TRUE(moved.IsPixelSet(6, 4));
  moved.FillRect(CRect{5, 3, 7, 5}, kRed);
  EXPECT_NE(Pixel(target, 0, 0), 0u);
  EXPECT_EQ(Pixel(target, 2, 0), 0u);
  CRect bounds;
  // Bounds travel the other way, from target to caller, so the offset is added: {0, 0, 20, 20}
  // becomes {5, 3, 25, 23}.
  moved.GetBounds(bounds);
  EXPECT_EQ(bounds, (CRect{5, 3, 25, 23}));
  EXPECT_EQ(moved.GetOffsetX(), 5);

  CFrame source;
  MakeSource(source, 2, 2, 0xFF0000FF);
  EXPECT_TRUE(moved.Blit(&source, CRect{0, 0, 2, 2}, CRect{15, 13, 17, 15}, GetNormalBlitType()));
  EXPECT_EQ(Pixel(target, 10, 10), 0xFF0000FFu);

  CPixelRenderer renderer;
  renderer.m_X = 8.0f;
  renderer.m_Y = 4.0f;
  // The renderer sees 8 - 5 = 3 while it draws and has its own 8 again afterwards, so it can be
  // drawn repeatedly without drifting.
  moved.DrawRenderable(&renderer);
  EXPECT_EQ(renderer.seenX, 3.0f);
  EXPECT_EQ(renderer.m_X, 8.0f);
}

TEST(OffsetClippedProxyFrame, MovesThenClips) {
  CRecordingFrame target(200, 100);
  COffsetClippedProxyFrame proxy(&target);
  proxy.SetOffset(-100, -50);
  // Subtracting a negative offset moves right and down: 0 - (-100) = 100 and 0 - (-50) = 50.
  proxy.SetPixel(0, 0, kRed);
  EXPECT_NE(Pixel(target, 100, 50), 0u);
  EXPECT_EQ(proxy.GetOffsetX(), -100);

  // The clip is given in the proxy's coordinates and stored minus the offset in force.
  proxy.SetClipRect(CRect{-100, -50, -10, -10});
  // The stored clip is {0, 0, 90, 40} in target coordinates. This pixel lands at (101, 51),
  // outside it; (-91, -41) lands at (9, 9), inside; and x = -10 lands on the excluded right edge
  // at 90.
  proxy.SetPixel(1, 1, kRed);
  EXPECT_EQ(Pixel(target, 101, 51), 0u);
  proxy.SetPixel(-91, -41, kRed);
  EXPECT_NE(Pixel(target, 9, 9), 0u);
  proxy.SetPixel(-10, -41, kRed);
  EXPECT_EQ(Pixel(target, 90, 9), 0u);
  CRect bounds;
  proxy.GetBounds(bounds);
  EXPECT_EQ(bounds, (CRect{-100, -50, -10, -10}));
  EXPECT_EQ(proxy.GetWidth(), 90);

  CFrame source;
  MakeSource(source, 20, 20, 0xFF00FF00);
  CRect sourceRect{0, 0, 20, 20}, destRect{-20, -20, 0, 0};
  // The destination moves to {80, 30, 100, 50} and is then cut to {80, 30, 90, 40}. The caller's
  // rectangle is left in target coordinates, not the proxy's, so it must not be passed to the
  // proxy a second time.
  EXPECT_TRUE(proxy.BlitInPlace(&source, sourceRect, destRect, GetNormalBlitType()));
  EXPECT_EQ(destRect, (CRect{80, 30, 90, 40}));
  EXPECT_EQ(sourceRect, (CRect{0, 0, 10, 10}));
  EXPECT_EQ(Pixel(target, 80, 30), 0xFF00FF00u);
  EXPECT_NE(Pixel(target, 90, 30), 0xFF00FF00u);

  // Earlier pixels are wiped so that the zero checks below speak for this fill alone.
  target.ClearAll();
  proxy.FillRect(CRect{-100, -50, 100, 100}, kRed);
  EXPECT_NE(Pixel(target, 0, 0), 0u);
  EXPECT_NE(Pixel(target, 89, 39), 0u);
  EXPECT_EQ(Pixel(target, 90, 39), 0u);
  EXPECT_EQ(Pixel(target, 0, 40), 0u);
}

TEST(OpacityProxyFrame, FadesWhatPassesAndDropsEverythingAtZero) {
  CRecordingFrame target(4, 4);
  COpacityProxyFrame faded(&target, 0.5f);
  faded.FillRect(CRect{0, 0, 1, 1}, kRed);
  ASSERT_EQ(target.fillAlphas.size(), 1u);
  EXPECT_EQ(target.fillAlphas[0], 128u);  // 127.5 rounds to even

  CPixelRenderer renderer;
  renderer.m_Colour = CColor::CColorRGBA(10, 20, 30, 255);
  // Fills round the faded alpha but renderables truncate it, so 255 at half opacity gives 128 in
  // one case and 127 in the other.
  EXPECT_TRUE(faded.DrawRenderable(&renderer));
  EXPECT_EQ(renderer.seenAlpha, 127u);  // truncated
  EXPECT_EQ(renderer.m_Colour.GetAlpha(), 255u);

  CFrame source;
  MakeSource(source, 2, 2, 0xFF0000FF);
  CBlitType* normal = GetNormalBlitType();
  EXPECT_TRUE(faded.Blit(&source, CRect{0, 0, 2, 2}, CRect{0, 0, 2, 2}, normal));
  ASSERT_EQ(target.blitAlphas.size(), 1u);
  // The blit type carries the faded alpha just for the duration of the blit. It is a shared
  // object, so leaving 0.5 in it would fade later, unrelated blits.
  EXPECT_EQ(target.blitAlphas[0], 0.5f);
  EXPECT_EQ(normal->GetAlpha(), 1.0f);

  faded.SetOpacity(1.0f);
  faded.FillRect(CRect{0, 0, 1, 1}, CColor::CColorRGBA(1, 2, 3, 77));
  EXPECT_EQ(target.fillAlphas.back(), 77u);

  // NaN is included because it fails ordered comparisons: a plain "opacity <= 0" test would let it
  // through.
  for (float nothing : {0.0f, -0.25f, std::nanf("")}) {
    faded.SetOpacity(nothing);
    const size_t fills = target.fillAlphas.size();
    const int32_t renders = target.renders;
    faded.FillRect(CRect{0, 0, 4, 4}, kRed);
    EXPECT_FALSE(faded.DrawRenderable(&renderer));
    EXPECT_FALSE(faded.Blit(&source, CRect{0, 0, 2, 2}, CRect{0, 0, 2, 2}, normal));
    EXPECT_EQ(target.fillAlphas.size(), fills) << nothing;
    EXPECT_EQ(target.renders, renders) << nothing;
  }
}

TEST(ProxyFrame, QueriesReachTheFrameAtTheEndOfTheChain) {
  CRecordingFrame target(6, 3);
  target.SetOffset(2, 1);
  CClippedProxyFrame clipped(&target);
  // Calls run from plain through moved and clipped to target. Queries about pixels and format pass
  // straight down, while the three proxies together add 12 bytes to the memory figure.
  COffsetProxyFrame moved(&clipped, 1, 1);
  CProxyFrame plain(&moved);
  EXPECT_EQ(plain.GetFrame(), &target);
  EXPECT_EQ(plain.GetFormat(), target.GetFormat());
  EXPECT_EQ(plain.GetPixels(), target.GetPixels());
  EXPECT_EQ(plain.GetRowTable(), target.GetRowTable());
  EXPECT_EQ(plain.GetMemoryUsage(), target.GetMemoryUsage() + 12);
  EXPECT_EQ(plain.GetAttachedPalette(), nullptr);
  // A proxy without a frame reports width 0 and must take a drawing call without reaching for a
  // target.
  CProxyFrame unset;
  EXPECT_EQ(unset.GetWidth(), 0);
  unset.FillRect(CRect{0, 0, 1, 1}, kRed);
}

TEST(BatchedProxyFrame, RecordsAndReplaysInOrder) {
  CRecordingFrame target(10, 10);
  CBatchedProxyFrame batch(&target);
  // Ending and replaying before anything has been recorded must draw nothing.
  batch.EndBatch();
  batch.ReplayBatch();
  EXPECT_TRUE(target.fillAlphas.empty());

  batch.ClearBatch();
  batch.FillRect(CRect{0, 0, 2, 2}, CColor::CColorRGBA(255, 0, 0, 100));
  EXPECT_EQ(Pixel(target, 0, 0), 0u);  // recorded, not drawn
  batch.SetPixel(5, 5, CColor::CColorRGBA(0, 255, 0, 10));
  batch.DrawLineThin(0, 9, 3, 9, CColor::CColorRGBA(0, 0, 255, 1));
  batch.EndBatch();
  // Replay draws with full alpha whatever was recorded: 100, 10 and 1 all come out as 255. Just
  // one fill is logged, so the pixel and the line do not arrive as FillRect calls.
  batch.ReplayBatch();
  EXPECT_EQ(Pixel(target, 1, 1), 0xFFFF0000u);
  EXPECT_EQ(Pixel(target, 5, 5), 0xFF00FF00u);
  EXPECT_EQ(Pixel(target, 3, 9), 0xFF0000FFu);
  EXPECT_EQ(target.fillAlphas, (std::vector<uint32_t>{255}));
}

TEST(BatchedProxyFrame, BlitsKeepTheAlphaTheyWereRecordedWith) {
  CRecordingFrame target(10, 10);
  CBatchedProxyFrame batch(&target);
  CFrame source;
  MakeSource(source, 2, 2, 0xFF0000FF);
  CBlitType* normal = GetNormalBlitType();
  normal->SetAlpha(0.5f);
  // The destination lies outside the 10 x 10 target, yet the replayed call still reaches its Blit,
  // which logs the alpha before anything is clipped.
  EXPECT_TRUE(batch.Blit(&source, CRect{0, 0, 2, 2}, CRect{50, 50, 52, 52}, normal));  // clipped away later
  // Changing the shared alpha between recording and replay proves that the batch kept its own copy
  // of 0.5; the replay must also leave this 1.0 in place.
  normal->SetAlpha(1.0f);
  batch.EndBatch();
  batch.ReplayBatch();
  ASSERT_EQ(target.blitAlphas.size(), 1u);
  EXPECT_EQ(target.blitAlphas[0], 0.5f);
  EXPECT_EQ(normal->GetAlpha(), 1.0f);
}

TEST(BatchedProxyFrame, OneRecordingReplayedThroughTwoClips) {
  CRecordingFrame target(20, 10);
  CClippedProxyFrame region(&target);
  CBatchedProxyFrame batch(&region);
  CPixelRenderer renderer;
  renderer.m_X = 19.0f;
  renderer.m_Y = 9.0f;
  batch.ClearBatch();
  batch.FillRect(CRect{0, 0, 20, 10}, kRed);
  batch.DrawRenderable(&renderer);  // drawn at once, never replayed
  EXPECT_EQ(target.renders, 1);
  batch.EndBatch();

  // The clip belongs to the proxy beneath the batch, so moving it between replays lets one
  // full-frame fill paint two separate 5 x 5 squares.
  region.SetClipRect(CRect{0, 0, 5, 5});
  batch.ReplayBatch();
  region.SetClipRect(CRect{10, 5, 15, 10});
  batch.ReplayBatch();
  EXPECT_EQ(target.renders, 1);
  for (int32_t y = 0; y < 10; ++y) {
    for (int32_t x = 0; x < 20; ++x) {
      const bool inside = (x < 5 && y < 5) || (x >= 10 && x < 15 && y >= 5);
      // The renderer drew this pixel while recording, when the region still covered the whole
      // target, so it is set although it lies in neither clip.
      if (x == 19 && y == 9) continue;
      EXPECT_EQ(Pixel(target, x, y) != 0, inside) << x << "," << y;
    }
  }
}

TEST(BatchedProxyFrame, ABatchNeverEndedStopsAtItsLastRecord) {
  CRecordingFrame target(4, 4);
  CBatchedProxyFrame batch(&target);
  batch.SetPixel(1, 1, kRed);
  // Replay without EndBatch must find the end of the records by itself and draw the one pixel.
  batch.ReplayBatch();
  EXPECT_NE(Pixel(target, 1, 1), 0u);
}
