#include "frame/RunLengthEncode.h"

#include <algorithm>
#include <cstring>
#include <vector>

#include "blit/BlendArithmetic.h"
#include "blit/BlitTables.h"
#include "blit/ColorQuantizer.h"
#include "blit/Palette.h"
#include "frame/Frame.h"
#include "frame/FrameProcessSteps.h"

namespace {

uint8_t g_EncodingEnabled = 1;
uint32_t g_MinimumFillLength = 8;
int32_t g_MemorySaved = 0;

// Which neighbouring values may share one fill run.
enum class FillRule {
  kSameValue,     // 8- and 16-bit values
  kSameIndex,     // 32-bit values with one default-palette index
  kSame565,       // 32-bit values with one 5-6-5 value
  kSame565Alpha,  // the same, and the same top five bits of alpha
  kNever,         // literal runs only
};

// One encoded layer: the block (its size first) and its row table.
struct EncodedLayer {
  std::vector<uint8_t> data;
  std::vector<uint32_t> rows;
};

uint32_t FillKey(const uint8_t* pixel, int32_t bytes, FillRule rule) {
  switch (rule) {
    case FillRule::kSameValue:
      return bytes == 1 ? pixel[0] : PixelLoad16(pixel);
    case FillRule::kSameIndex:
      return GetDefaultPalette().FindColor(pixel[2], pixel[1], pixel[0], 1, 256);
    case FillRule::kSame565:
      return PackColor565(pixel[2], pixel[1], pixel[0]);
    case FillRule::kSame565Alpha:
      return PackColor565(pixel[2], pixel[1], pixel[0]) | uint32_t(pixel[3] >> 3) << 16;
    case FillRule::kNever:
      break;
  }
  return 0;
}

inline bool IsTransparent(const uint8_t* pixel, int32_t bytes) {
  switch (bytes) {
    case 1:
      return pixel[0] == 0;
    case 2:
      return PixelLoad16(pixel) == 0;
    default:
      return pixel[3] == 0;
  }
}

// Appends one row's codes. run[i] is how many visible pixels from i on share pixel i's fill key
// (1 when fills are not allowed).
void EncodeRow(const uint8_t* row, int32_t width, int32_t bytes, FillRule rule, std::vector<uint32_t>& keys,
               std::vector<int32_t>& run, std::vector<uint8_t>& out) {
  const bool fills = rule != FillRule::kNever;
  for (int32_t x = width - 1; x >= 0; --x) {
    const uint8_t* pixel = row + size_t(x) * size_t(bytes);
    if (IsTransparent(pixel, bytes)) {
      run[size_t(x)] = 0;
      continue;
    }
    keys[size_t(x)] = fills ? FillKey(pixel, bytes, rule) : 0;
    const bool joins =
        fills && x + 1 < width && run[size_t(x) + 1] > 0 && keys[size_t(x) + 1] == keys[size_t(x)];
    run[size_t(x)] = joins ? run[size_t(x) + 1] + 1 : 1;
  }
  const int32_t minimum = int32_t(std::min<uint32_t>(g_MinimumFillLength, 0x7FFFFFFF));
  auto put = [&](const uint8_t* pixel, int32_t count) {
    out.insert(out.end(), pixel, pixel + size_t(count) * size_t(bytes));
  };
  int32_t x = 0;
  while (x < width) {
    int32_t skip = 0;
    while (x + skip < width && skip < 127 && run[size_t(x + skip)] == 0) ++skip;
    if (skip > 0) {
      out.push_back(uint8_t(0x80 + skip));
      x += skip;
    }
    int32_t spanEnd = x;
    while (spanEnd < width && run[size_t(spanEnd)] > 0) ++spanEnd;
    while (x < spanEnd) {
      const int32_t most = std::min(spanEnd - x, 63);
      const int32_t fill = std::min(run[size_t(x)], most);
      if (fills && fill > minimum) {
        out.push_back(uint8_t(fill));
        put(row + size_t(x) * size_t(bytes), 1);
        x += fill;
        continue;
      }
      // A literal run ends before a run of at least the minimum fill length.
      int32_t length = 1;
      while (length < 63 && x + length < spanEnd && !(fills && run[size_t(x + length)] >= minimum)) ++length;
      out.push_back(uint8_t(0x40 + length));
      put(row + size_t(x) * size_t(bytes), length);
      x += length;
    }
  }
}

// Encodes a plain frame of 1-, 2- or 4-byte pixels; false when a row is missing.
bool EncodeLayer(CFrame& frame, FillRule rule, EncodedLayer& layer) {
  const int32_t width = frame.GetWidth(), height = frame.GetHeight();
  const int32_t bytes = frame.GetBytesPerPixel();
  if (!IsPlainFrameOfDepth(frame, bytes * 8)) return false;
  layer.data.clear();
  layer.data.reserve(std::max<size_t>(1024, size_t(width) * size_t(height) * size_t(bytes)));
  layer.data.resize(4);
  layer.rows.assign(size_t(height), 0);
  std::vector<uint32_t> keys(static_cast<size_t>(width));
  std::vector<int32_t> run(static_cast<size_t>(width));
  for (int32_t y = 0; y < height; ++y) {
    layer.rows[size_t(y)] = uint32_t(layer.data.size());
    EncodeRow(PlainFrameRow(frame, y), width, bytes, rule, keys, run, layer.data);
    // Offsets and the size word are 32 bits.
    if (layer.data.size() > 0xFFFFFFFFu) return false;
  }
  const uint32_t size = uint32_t(layer.data.size());
  std::memcpy(layer.data.data(), &size, 4);
  // A 32-bit counter that may wrap on a long run, as the counter it stands for does.
  g_MemorySaved =
      int32_t(uint32_t(g_MemorySaved) + uint32_t(int64_t(width) * height * bytes - int64_t(size)));
  return true;
}

// The colours of a 32-bit frame snapped to the game palette through the ditherer, alpha kept.
void SnapToGamePalette(CFrame& frame) {
  CPalette& game = GetGamePalette();
  CErrorDiffusionDither dither(uint32_t(frame.GetWidth()), 0.5f, &game, &GetDefaultPalette());
  for (int32_t y = 0; y < frame.GetHeight(); ++y) {
    uint8_t* pixel = PlainFrameRow(frame, y);
    for (int32_t x = 0; x < frame.GetWidth(); ++x, pixel += 4) {
      const uint8_t index = DitherColorToIndex(dither, pixel[2], pixel[1], pixel[0]);
      game.GetEntry(index, pixel[2], pixel[1], pixel[0]);
    }
  }
}

// The colours of a 32-bit frame dithered to the 5-6-5 levels, alpha kept.
void DitherTo565Levels(CFrame& frame) {
  CErrorDiffusionDither dither(uint32_t(frame.GetWidth()), 100.8f, nullptr, nullptr);
  auto toByte = [](float c) { return uint8_t(std::clamp(int32_t(c * 255.0f + 0.5f), 0, 255)); };
  for (int32_t y = 0; y < frame.GetHeight(); ++y) {
    uint8_t* pixel = PlainFrameRow(frame, y);
    for (int32_t x = 0; x < frame.GetWidth(); ++x, pixel += 4) {
      float red = float(pixel[2]) / 255.0f, green = float(pixel[1]) / 255.0f, blue = float(pixel[0]) / 255.0f;
      dither.BeginPixel(red, green, blue);
      do {
        red = float(int32_t(red * 31.0f)) / 31.0f;
        green = float(int32_t(green * 63.0f)) / 63.0f;
        blue = float(int32_t(blue * 31.0f)) / 31.0f;
      } while (dither.DiffuseError(red, green, blue));
      pixel[0] = toByte(blue);
      pixel[1] = toByte(green);
      pixel[2] = toByte(red);
    }
  }
}

bool HasAnyAlpha(CFrame& frame) {
  for (int32_t y = 0; y < frame.GetHeight(); ++y) {
    const uint8_t* pixel = PlainFrameRow(frame, y);
    for (int32_t x = 0; x < frame.GetWidth(); ++x, pixel += 4) {
      if (pixel[3] != 0) return true;
    }
  }
  return false;
}

// The frame takes the encoded layers (index = the frame's plane) in run-length form kind.
void StoreLayers(CFrame& frame, EncodedLayer (&layers)[5], uint32_t kind) {
  std::vector<uint8_t> data[5];
  std::vector<uint32_t> rows[5];
  for (int32_t i = 0; i < 5; ++i) {
    data[i] = std::move(layers[i].data);
    rows[i] = std::move(layers[i].rows);
  }
  const uint32_t keep = ~(uint32_t(kFormatDepthMask) | uint32_t(kFormatKindMask) | uint32_t(kFormatBorrowed));
  const uint32_t format = (frame.GetFormat() & keep) | FormatDepthBits(frame.GetBitsPerPixel()) | kind;
  frame.CreateRunLength(frame.GetWidth(), frame.GetHeight(), format, data, rows);
}

// 32-bit pixels in five layers by alpha, each a five-level plane once the depth step has made
// its values indices.
bool EncodeFiveLevel(CFrame& frame, bool dither) {
  static constexpr int32_t kLimits[5][3] = {
      {0, 229, 255}, {4, 178, 229}, {3, 127, 178}, {2, 76, 127}, {1, 25, 76}};  // plane, low, high
  EncodedLayer layers[5];
  for (const auto& limit : kLimits) {
    CFrame part;
    SplitFrameByAlpha(part, frame, limit[1], limit[2]);
    const int32_t plane = limit[0];
    if (plane != 0 && !HasAnyAlpha(part)) continue;
    if (plane == 0 && dither) SnapToGamePalette(part);
    if (!EncodeLayer(part, FillRule::kSameIndex, layers[plane])) return false;
  }
  StoreLayers(frame, layers, kFormatRunLength5Level);
  return true;
}

// 32-bit pixels as opaque runs (alpha above 250) and translucent runs (5 to 250), which layer 3
// repeats so that the depth step can turn it into their alpha bytes.
bool EncodeTranslucent(CFrame& frame, bool dither) {
  EncodedLayer layers[5];
  CFrame opaque, translucent;
  SplitFrameByAlpha(opaque, frame, 250, 255);
  SplitFrameByAlpha(translucent, frame, 5, 250);
  if (dither) DitherTo565Levels(opaque);
  if (!EncodeLayer(opaque, FillRule::kSame565, layers[0])) return false;
  if (HasAnyAlpha(translucent)) {
    if (!EncodeLayer(translucent, FillRule::kSame565Alpha, layers[4])) return false;
    if (!EncodeLayer(translucent, FillRule::kSame565Alpha, layers[3])) return false;
  }
  StoreLayers(frame, layers, kFormatRunLengthTranslucent);
  return true;
}

// The form a 24- or 32-bit frame is encoded in: the one the step's mode asks for where a kernel
// draws it at the target depth, else the one the blitter draws there; -1 leaves the frame plain.
// The blitter draws runs as 8-bit five-level frames and as 16- and 24-bit translucent frames,
// and the depth step makes those of five-level runs at target 8 and of translucent runs at 16
// and 24 (from 32 bits) only; so a translucent step at 8 bits and a five-level step at 16 take
// the other form, and at 24 and 32 bits the frame stays plain (a five-level frame would not be
// drawn; a 32-bit translucent frame is left plain, a 24-bit source is not encoded there).
int32_t DrawnMode(int32_t mode, int32_t targetDepth) {
  struct Choice {
    int32_t target, mode, drawn;
  };
  static constexpr Choice kChoices[] = {
      {8, CRunLengthEncodeStep::kModeFiveLevel, CRunLengthEncodeStep::kModeFiveLevel},
      {8, CRunLengthEncodeStep::kModeTranslucent, CRunLengthEncodeStep::kModeFiveLevel},
      {16, CRunLengthEncodeStep::kModeFiveLevel, CRunLengthEncodeStep::kModeTranslucent},
      {16, CRunLengthEncodeStep::kModeTranslucent, CRunLengthEncodeStep::kModeTranslucent},
  };
  for (const Choice& choice : kChoices) {
    if (choice.target == targetDepth && choice.mode == mode) return choice.drawn;
  }
  return -1;
}

}  // namespace

void SetRunLengthEncodingEnabled(uint8_t enabled) { g_EncodingEnabled = enabled; }
bool IsRunLengthEncodingEnabled() { return g_EncodingEnabled != 0; }
void SetMinimumFillLength(uint32_t length) { g_MinimumFillLength = length; }
uint32_t GetMinimumFillLength() { return g_MinimumFillLength; }
int32_t GetRunLengthMemorySaved() { return g_MemorySaved; }

uint8_t DitherColorToIndex(CErrorDiffusionDither& dither, uint8_t red, uint8_t green, uint8_t blue) {
  return dither.DitherToIndex(float(red) / 255.0f, float(green) / 255.0f, float(blue) / 255.0f);
}

void SplitFrameByAlpha(CFrame& destination, CFrame& source, int32_t low, int32_t high) {
  const int32_t width = source.GetWidth(), height = source.GetHeight();
  destination.Create(width, height, 32);
  destination.SetOffset(source.GetOffsetX(), source.GetOffsetY());
  if (!IsPlainFrameOfDepth(source, 32) || !IsPlainFrameOfDepth(destination, 32)) return;
  const int32_t top = std::min(high, 255);
  for (int32_t y = 0; y < height; ++y) {
    const uint8_t* from = PlainFrameRow(source, y);
    uint8_t* to = PlainFrameRow(destination, y);
    for (int32_t x = 0; x < width; ++x, from += 4, to += 4) {
      const int32_t alpha = from[3];
      if (alpha > low && alpha <= top) {
        std::memcpy(to, from, 4);
      } else {
        std::fill(to, to + 4, 0);
      }
    }
  }
}

CRunLengthEncodeStep::CRunLengthEncodeStep(int32_t mode)
    : CFrameProcessStep(kFrameStepRunLength), m_Mode(mode) {}

CFrameProcessStep* CRunLengthEncodeStep::Clone() const { return new CRunLengthEncodeStep(m_Mode); }

bool CRunLengthEncodeStep::Apply(CFrame* frame, const CRect&) {
  if (!g_EncodingEnabled || frame == nullptr || frame->GetPixels() == nullptr) return true;
  if (frame->GetFormat() & kFormatCompressedMask) return false;
  const int32_t x = frame->GetOffsetX(), y = frame->GetOffsetY();
  bool result = false;
  const int32_t bits = frame->GetBitsPerPixel();
  if (bits == 8 || bits == 16) {
    EncodedLayer layers[5];
    result = EncodeLayer(*frame, FillRule::kSameValue, layers[0]);
    if (result) StoreLayers(*frame, layers, bits == 8 ? kFormatRunLength5Level : kFormatRunLengthTranslucent);
  } else if (bits == 24 || bits == 32) {
    const int32_t mode =
        DrawnMode(m_Mode == kModeFiveLevel ? kModeFiveLevel : kModeTranslucent, GetChainTargetDepth());
    if (mode >= 0) {
      if (bits == 24) MakeFrame32(*frame);
      const bool dither = ChainDithers();
      result = mode == kModeFiveLevel ? EncodeFiveLevel(*frame, dither) : EncodeTranslucent(*frame, dither);
    }
  }
  frame->SetOffset(x, y);
  return result;
}
