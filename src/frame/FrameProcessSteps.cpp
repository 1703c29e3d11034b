/*
 * Changes a frame in place, one effect per processing step: its offsets, its pixels or its
 * palette. The pixel effects share one walker, which proves the depth and every row before the
 * first visit, so the code for a single pixel needs no checks of its own. Pixels are blue, green,
 * red and, at 32 bits, alpha. Clone gives a new heap object with the same threshold, where the
 * step has one, and Apply answers false for a null frame.
 */
#include "frame/FrameProcessSteps.h"

#include <algorithm>
#include <memory>

#include "blit/BlitTables.h"
#include "blit/ColorQuantizer.h"
#include "blit/NormalBlitType.h"
#include "blit/Palette.h"
#include "frame/Frame.h"
#include "frame/PaletteHolder.h"

namespace {

inline uint8_t Brightest(const uint8_t* pixel) { return std::max({pixel[0], pixel[1], pixel[2]}); }

// Calls visit on every pixel of a plain frame of bits bits per pixel; false (nothing visited)
// for any other frame.
template <typename Visit>
bool ForEachPixel(CFrame& frame, int32_t bits, Visit&& visit) {
  // All rows are tested before the first visit, so a frame is changed whole or not at all and no
  // row pointer below is null.
  if (!IsPlainFrameOfDepth(frame, bits)) return false;
  const size_t bytes = size_t(bits / 8);
  for (int32_t y = 0; y < frame.GetHeight(); ++y) {
    uint8_t* pixel = PlainFrameRow(frame, y);
    for (int32_t x = 0; x < frame.GetWidth(); ++x, pixel += bytes) visit(pixel);
  }
  return true;
}

}  // namespace

uint8_t* PlainFrameRow(CFrame& frame, int32_t y) {
  uint8_t* pixels = frame.GetPixels();
  const uint32_t* rows = frame.GetRowTable();
  const uint32_t format = frame.GetFormat();
  if (pixels == nullptr || rows == nullptr || (format & kFormatCompressedMask) != 0) return nullptr;
  if (y < 0 || y >= frame.GetHeight()) return nullptr;
  const uint64_t bytes = uint64_t(FormatBytesPerPixel(format));
  // Row table entries count pixels: entry 200 of a 32-bit frame starts at byte 800. 64-bit
  // arithmetic keeps a large entry from wrapping round and passing the bounds test.
  const uint64_t start = uint64_t(rows[y]) * bytes;
  if (start + uint64_t(frame.GetWidth()) * bytes > frame.GetPlaneDataSize(0)) return nullptr;
  return pixels + start;
}

bool IsPlainFrameOfDepth(CFrame& frame, int32_t bits) {
  if (frame.GetBitsPerPixel() != bits || frame.GetWidth() <= 0) return false;
  for (int32_t y = 0; y < frame.GetHeight(); ++y) {
    if (PlainFrameRow(frame, y) == nullptr) return false;
  }
  // A frame of height 0 gets here without any row having been tested.
  return frame.GetHeight() > 0;
}

bool MakeFrame32(CFrame& frame) {
  if (frame.GetPixels() == nullptr || (frame.GetFormat() & kFormatCompressedMask) != 0) return false;
  const int32_t width = frame.GetWidth(), height = frame.GetHeight();
  CFrame wide;
  if (!wide.Create(width, height, 32)) return false;
  wide.SetOffset(frame.GetOffsetX(), frame.GetOffsetY());
  const CRect all{0, 0, width, height};
  wide.BlitCore(&frame, all, all, GetNormalBlitType());
  frame.CreateLike(&wide);
  return true;
}

CFrameProcessStep* CCentreHotSpotStep::Clone() const { return new CCentreHotSpotStep; }

bool CCentreHotSpotStep::Apply(CFrame* frame, const CRect& rect) {
  if (frame == nullptr) return false;
  // The move is relative to the present offset, so applying the step twice moves twice. Halves are
  // whole numbers: a width of 65 moves the offset by 32.
  frame->MoveOffset(-(rect.GetWidth() / 2), -(rect.GetHeight() / 2));
  return true;
}

CFrameProcessStep* CAlphaFloorStep::Clone() const { return new CAlphaFloorStep(m_Threshold); }

bool CAlphaFloorStep::Apply(CFrame* frame, const CRect&) {
  if (frame == nullptr) return false;
  return ForEachPixel(*frame, 32, [this](uint8_t* pixel) {
    if (pixel[3] < m_Threshold) pixel[3] = 0;
  });
}

CFrameProcessStep* CBrightnessToAlphaStep::Clone() const { return new CBrightnessToAlphaStep; }

bool CBrightnessToAlphaStep::Apply(CFrame* frame, const CRect&) {
  if (frame == nullptr || frame->GetWidth() == 0) return false;
  if (GetChainTargetDepth() != 8) {
    // A 24-bit pixel has no byte for the alpha, so the frame is widened first. If that fails it
    // stays at 24 bits and the 32-bit walk passes over it.
    if (frame->GetBitsPerPixel() == 24) MakeFrame32(*frame);
    ForEachPixel(*frame, 32, [](uint8_t* pixel) {
      // Alphas of 5 or less stay, so a bright colour cannot make a nearly transparent pixel
      // visible. Colour 10, 200, 30 with alpha 255 gets alpha 200.
      if (pixel[3] > 5) pixel[3] = Brightest(pixel);
    });
    return true;
  }
  // Below this brightness a pixel counts as the black it was drawn on.
  constexpr uint8_t kDark = 40;
  CPalette& game = GetGamePalette();
  // At most one of the three walks below matches the frame's depth; the others visit nothing. An
  // 8-bit pixel is judged by its colour in the game palette.
  ForEachPixel(*frame, 8, [&game](uint8_t* pixel) {
    if (*pixel == 0) return;
    uint8_t red = 0, green = 0, blue = 0;
    game.GetEntry(*pixel, red, green, blue);
    if (std::max({red, green, blue}) < kDark) *pixel = 0;
  });
  ForEachPixel(*frame, 32, [](uint8_t* pixel) {
    if (Brightest(pixel) < kDark) std::fill(pixel, pixel + 4, 0);
  });
  ForEachPixel(*frame, 24, [](uint8_t* pixel) {
    if (Brightest(pixel) < kDark) std::fill(pixel, pixel + 3, 0);
  });
  return true;
}

CFrameProcessStep* CDarkCutStep::Clone() const { return new CDarkCutStep(m_Threshold); }

bool CDarkCutStep::Apply(CFrame* frame, const CRect&) {
  if (frame == nullptr) return false;
  return ForEachPixel(*frame, 32, [this](uint8_t* pixel) {
    if (Brightest(pixel) < m_Threshold) std::fill(pixel, pixel + 4, 0);
  });
}

CFrameProcessStep* CCropToContentStep::Clone() const { return new CCropToContentStep; }

bool CCropToContentStep::Apply(CFrame* frame, const CRect&) {
  if (frame == nullptr) return false;
  const int32_t ox = frame->GetOffsetX(), oy = frame->GetOffsetY();
  // With the offset taken off, the bounds can be compared with the frame's own rectangle and used
  // to cut it. Each branch that keeps pixels sets the offset again: -10 with 4 columns cut on the
  // left becomes -6.
  frame->SetOffset(0, 0);
  CRect content;
  frame->GetContentBounds(content);
  if (content == CRect{0, 0, frame->GetWidth(), frame->GetHeight()}) {
    frame->SetOffset(ox, oy);
  } else if (content.GetWidth() > 0 && content.GetHeight() > 0) {
    CFrame cut;
    cut.CreateFromRect(frame, content);
    frame->CreateLike(&cut);
    frame->SetOffset(ox + content.left, oy + content.top);
  } else {
    frame->Free();  // nothing visible: no storage, offsets (0, 0)
  }
  return true;
}

CFrameProcessStep* CRemoveBlackBlendingStep::Clone() const { return new CRemoveBlackBlendingStep; }

bool CRemoveBlackBlendingStep::Apply(CFrame* frame, const CRect&) {
  if (frame == nullptr) return false;
  constexpr float kByteToUnit = 0.003921569f;
  return ForEachPixel(*frame, 32, [](uint8_t* pixel) {
    const uint8_t alpha = pixel[3];
    // Alpha 0 would divide by zero, and alpha 255 means nothing was darkened.
    if (alpha == 0 || alpha == 255) return;
    const float blue = pixel[0], green = pixel[1], red = pixel[2];
    // The largest of alpha and the channels, over 255: no channel can pass 255.
    float f = float(alpha) * kByteToUnit;
    // Each test uses the f left by the one before, so f can only grow. Alpha 128 with red 100
    // gives red 199. With red 200 and green 50, f rises to 200/255, so red becomes 255 and green
    // 64.
    if (red / f > 255.0f) f = red * kByteToUnit;
    if (green / f > 255.0f) f = green * kByteToUnit;
    if (blue / f > 255.0f) f = blue * kByteToUnit;
    if (f <= 0.0f) {
      std::fill(pixel, pixel + 3, 0);
      return;
    }
    const float scale = 1.0f / f;
    for (int32_t c = 0; c < 3; ++c) {
      const float value = float(pixel[c]) * scale + 0.5f;
      pixel[c] = value >= 255.0f ? 255 : uint8_t(value);
    }
  });
}

CFrameProcessStep* CPaletteFromColoursStep::Clone() const { return new CPaletteFromColoursStep; }

bool CPaletteFromColoursStep::Apply(CFrame* frame, const CRect&) {
  if (frame == nullptr) return false;
  auto histogram = std::make_unique<CColorHistogram>();
  histogram->AddFramePixels(*frame);
  // Entry 0 stays black (the colour key) and 255 white.
  frame->GetOrCreatePaletteHolder()->GetPalette().BuildFromHistogram(*histogram, 1, 254);
  return true;
}
