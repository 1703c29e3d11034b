/*
 * Reduces a frame to a smaller pixel format in place, choosing the method by the frame's storage
 * form and present depth. Plain frames are converted into a packed buffer, after which the frame
 * is created anew and filled from it. Run-length frames have their five layers copied out, the
 * affected ones rewritten by ConvertRunLengthLayer, and the whole set stored back at the new
 * depth. The frame is not rebuilt until conversion is finished, because the sources are its own
 * buffers. Combinations without a branch leave the frame as it was, so asking for a greater depth
 * than a frame with pixels has changes nothing.
 */
#include "frame/BitDepth.h"

#include <cstring>
#include <vector>

#include "blit/BlendArithmetic.h"
#include "blit/BlitTables.h"
#include "blit/ColorQuantizer.h"
#include "blit/Palette.h"
#include "frame/Frame.h"
#include "frame/FrameProcessSteps.h"

namespace {

inline float ToUnit(uint8_t c) { return float(c) / 255.0f; }

// A run-length frame's five blocks with their row tables, copied out so that they can change
// size, then stored back in one piece.
struct RunLayers {
  std::vector<uint8_t> data[5];
  std::vector<uint32_t> rows[5];
};

void CopyLayers(CFrame& frame, RunLayers& layers) {
  uint8_t* const data[5] = {frame.GetPixels(), frame.GetPlane1(), frame.GetPlane2(), frame.GetPlane3(),
                            frame.GetPlane4()};
  const uint32_t* const rows[5] = {frame.GetRowTable(), frame.GetPlane1RowTable(), frame.GetPlane2RowTable(),
                                   frame.GetPlane3RowTable(), frame.GetPlane4RowTable()};
  // Index 0 is the main pixel block and 1 to 4 are the extra planes, the same numbering
  // GetPlaneDataSize and the LayerWork lists use. A missing plane leaves its vectors empty.
  for (int32_t i = 0; i < 5; ++i) {
    if (data[i] == nullptr || rows[i] == nullptr) continue;
    layers.data[i].assign(data[i], data[i] + frame.GetPlaneDataSize(i));
    layers.rows[i].assign(rows[i], rows[i] + frame.GetHeight());
  }
}

void ConvertLayer(RunLayers& layers, int32_t plane, int32_t width, int32_t height, bool keepControls,
                  ERunLengthPayload payload, CPalette* palette) {
  std::vector<uint8_t>& data = layers.data[plane];
  // A frame need not have all five layers; an absent one stays absent.
  if (data.empty()) return;
  const uint32_t size = ConvertRunLengthLayer(data.data(), uint32_t(data.size()), layers.rows[plane].data(),
                                              width, height, keepControls, payload, palette);
  // The rewrite never grows a layer, so this only cuts off the unused tail. A block too short for
  // its size word comes back as 0 and ends up empty.
  data.resize(size);
}

// The frame takes the converted layers at its new depth; offsets and flags outside the depth
// stay, and the storage is its own from now on.
void StoreLayers(CFrame& frame, RunLayers& layers, int32_t bits) {
  // The offset is read before the frame is created again and set afterwards, so its position does
  // not depend on what creation does to it.
  const int32_t x = frame.GetOffsetX(), y = frame.GetOffsetY();
  const uint32_t format =
      (frame.GetFormat() & ~(uint32_t(kFormatDepthMask) | uint32_t(kFormatBorrowed))) | FormatDepthBits(bits);
  frame.CreateRunLength(frame.GetWidth(), frame.GetHeight(), format, layers.data, layers.rows);
  frame.SetOffset(x, y);
}

// Converts the listed layers (plane, payload, keep) of a run-length frame and gives it the new
// depth.
struct LayerWork {
  int32_t plane;
  ERunLengthPayload payload;
  bool keepControls;
};

// N comes from the braced list at the call. Layers that are not listed are stored back byte for
// byte, which is right only if their contents do not depend on the depth.
template <size_t N>
void ConvertRunFrame(CFrame& frame, const LayerWork (&work)[N], int32_t bits, CPalette* palette) {
  RunLayers layers;
  CopyLayers(frame, layers);
  for (const LayerWork& item : work) {
    ConvertLayer(layers, item.plane, frame.GetWidth(), frame.GetHeight(), item.keepControls, item.payload,
                 palette);
  }
  StoreLayers(frame, layers, bits);
}

// Size of one value before conversion. A new payload kind must be entered here, in PayloadOutBytes
// and in WritePayload, or the read and write positions drift apart.
uint32_t PayloadInBytes(ERunLengthPayload payload) {
  return payload == kPayload24To8 || payload == kPayload24To16 ? 3 : 4;
}

uint32_t PayloadOutBytes(ERunLengthPayload payload) {
  switch (payload) {
    case kPayload24To16:
    case kPayload32To16:
      return 2;
    case kPayload32To24:
      return 3;
    // Palette indices and alpha values both take one byte.
    default:
      return 1;
  }
}

void WritePayload(const uint8_t* in, uint8_t* out, ERunLengthPayload payload, CPalette* palette) {
  switch (payload) {
    case kPayload24To8:
    case kPayload32To8:
      // Source bytes lie blue, green, red, so they are passed in reverse. The search leaves out
      // indices 0 and 255; index 0 is written only when there is no palette.
      out[0] = palette != nullptr ? palette->FindColor(in[2], in[1], in[0], 1, 255) : 0;
      break;
    case kPayload24To16:
    case kPayload32To16:
      PixelStore16(out, PackColor565(in[2], in[1], in[0]));
      break;
    case kPayload32To24:
      std::memcpy(out, in, 3);
      break;
    case kPayload32ToAlpha:
      out[0] = in[3];
      break;
  }
}

// The plain frame takes the narrowed pixels (packed rows of width pixels) at its new depth.
void StorePlainPixels(CFrame& frame, const std::vector<uint8_t>& pixels, int32_t bits) {
  const int32_t x = frame.GetOffsetX(), y = frame.GetOffsetY();
  const int32_t width = frame.GetWidth(), height = frame.GetHeight();
  frame.Create(width, height, bits);
  // The pixels are copied as one block, which fits only when the new plane has exactly the packed
  // size, with no padding between rows.
  if (frame.GetPixels() != nullptr && frame.GetPlaneDataSize(0) == pixels.size()) {
    std::memcpy(frame.GetPixels(), pixels.data(), pixels.size());
  }
  frame.SetOffset(x, y);
}

// Red, green and blue of a plain 16-, 24- or 32-bit pixel.
void PixelColour(const uint8_t* pixel, int32_t bits, uint8_t& red, uint8_t& green, uint8_t& blue) {
  // 16-bit pixels are widened to 8 bits a channel first, so the callers handle one range for the
  // three depths.
  if (bits == 16) {
    const uint32_t rgb = Expand565To24(PixelLoad16(pixel));
    red = uint8_t(rgb >> 16);
    green = uint8_t(rgb >> 8);
    blue = uint8_t(rgb);
    return;
  }
  blue = pixel[0];
  green = pixel[1];
  red = pixel[2];
}

// Adding a half rounds to nearest for values that are not negative: 15/31 gives 123.387 and
// becomes 123.
inline int32_t RoundUnitToByte(float c) { return int32_t(c * 255.0f + 0.5f); }

void ConvertPixelsTo16(CFrame& frame, bool dither) {
  const int32_t bits = frame.GetBitsPerPixel();
  if ((bits != 24 && bits != 32) || !IsPlainFrameOfDepth(frame, bits)) return;
  const int32_t width = frame.GetWidth(), height = frame.GetHeight();
  const size_t bytes = size_t(bits / 8);
  std::vector<uint8_t> out(size_t(width) * size_t(height) * 2);
  // The dither carries error from pixel to pixel, so the loops below must visit the pixels in row
  // order with this one object.
  CErrorDiffusionDither ditherer(uint32_t(width), 0.5f, nullptr, nullptr);
  uint8_t* to = out.data();
  for (int32_t y = 0; y < height; ++y) {
    const uint8_t* pixel = PlainFrameRow(frame, y);
    for (int32_t x = 0; x < width; ++x, pixel += bytes, to += 2) {
      if (!dither) {
        PixelStore16(to, PackColor565(pixel[2], pixel[1], pixel[0]));
        continue;
      }
      float red = ToUnit(pixel[2]), green = ToUnit(pixel[1]), blue = ToUnit(pixel[0]);
      ditherer.BeginPixel(red, green, blue);
      // Each pass quantises the current values and hands them to DiffuseError, whose answer
      // decides whether another pass follows.
      do {
        // 32 levels a channel, green included.
        red = float(int32_t(red * 31.0f)) * 0.032258064f;
        green = float(int32_t(green * 31.0f)) * 0.032258064f;
        blue = float(int32_t(blue * 31.0f)) * 0.032258064f;
      } while (ditherer.DiffuseError(red, green, blue));
      PixelStore16(to, PackColor565(uint32_t(RoundUnitToByte(red)), uint32_t(RoundUnitToByte(green)),
                                    uint32_t(RoundUnitToByte(blue))));
    }
  }
  StorePlainPixels(frame, out, 16);
}

void ConvertPixelsTo24(CFrame& frame) {
  if (!IsPlainFrameOfDepth(frame, 32)) return;
  const int32_t width = frame.GetWidth(), height = frame.GetHeight();
  // The whole frame is checked before anything is converted, so one translucent pixel leaves it
  // untouched. Alpha from 250 to 255 counts as opaque and is dropped.
  for (int32_t y = 0; y < height; ++y) {
    const uint8_t* pixel = PlainFrameRow(frame, y);
    for (int32_t x = 0; x < width; ++x, pixel += 4) {
      // Translucency needs the alpha byte: such a frame stays 32 bits.
      if (pixel[3] < 250) return;
    }
  }
  std::vector<uint8_t> out(size_t(width) * size_t(height) * 3);
  uint8_t* to = out.data();
  for (int32_t y = 0; y < height; ++y) {
    const uint8_t* pixel = PlainFrameRow(frame, y);
    for (int32_t x = 0; x < width; ++x, pixel += 4, to += 3) std::memcpy(to, pixel, 3);
  }
  StorePlainPixels(frame, out, 24);
}

uint32_t FrameForm(CFrame& frame) { return frame.GetFormat() & kFormatCompressedMask; }

}  // namespace

// Walks the control bytes of each row and copies them while narrowing the values behind them. From
// 32 to 16 bits, a row of 0x82, 0x42 and two 4-byte values takes 10 bytes: skip two pixels, then
// two separate ones. It becomes 0x82, 0x42 and two 2-byte values, 6 bytes; without keepControls
// just the 4 value bytes remain. Rows are packed one behind the other, so the old offsets are
// useless afterwards.
uint32_t ConvertRunLengthLayer(uint8_t* block, uint32_t blockSize, uint32_t* rows, int32_t width,
                               int32_t height, bool keepControls, ERunLengthPayload payload,
                               CPalette* palette) {
  // A block below 4 bytes cannot even hold its size word.
  if (block == nullptr || rows == nullptr || blockSize < 4) return 0;
  // Read from a copy: damaged row offsets may point anywhere, even behind what is written.
  const std::vector<uint8_t> source(block, block + blockSize);
  const uint8_t* const end = source.data() + blockSize;
  const uint32_t in = PayloadInBytes(payload), out = PayloadOutBytes(payload);
  // The first 4 bytes are left free for the total size, which is known only at the end.
  uint32_t position = 4;
  for (int32_t y = 0; y < height; ++y) {
    // The old offset must be read before its entry is overwritten. The new one is set even for a
    // damaged row, which then is empty and shares its start with the next row.
    const uint32_t start = rows[y];
    rows[y] = position;
    if (start >= blockSize) continue;
    const uint8_t* p = source.data() + start;
    int32_t x = 0;
    // The data end is tested as well as the width, because a control with a zero count consumes
    // bytes without moving x.
    while (x < width && p < end) {
      const uint8_t control = *p++;
      uint32_t count = 0;
      // With the high bit set the low seven bits are a count of skipped pixels and no values
      // follow.
      if (control & 0x80) {
        x += control & 0x7F;
      } else {
        // With 0x40 set, one value follows per pixel: 0x43 covers three pixels with three values.
        // With it clear, a single value covers the run: 0x05 covers five pixels with one.
        count = (control & 0x40) ? uint32_t(control & 0x3F) : 1;
        x += control & 0x3F;
        // A run whose values are cut short is dropped whole; its control byte has not been written
        // yet, so no control is left without values.
        if (uint64_t(end - p) < uint64_t(count) * in) break;
      }
      // Codes only narrow, but damaged rows may share their codes: never write past the block.
      const uint64_t need = (keepControls ? 1u : 0u) + uint64_t(count) * out;
      if (position + need > blockSize) break;
      if (keepControls) block[position++] = control;
      for (uint32_t i = 0; i < count; ++i, p += in, position += out)
        WritePayload(p, block + position, payload, palette);
    }
  }
  // The size is written last, as a copy of bytes so that the block need not be aligned.
  std::memcpy(block, &position, 4);
  return position;
}

CBitDepthStep::CBitDepthStep(bool dither, int32_t targetDepth)
    : CFrameProcessStep(kFrameStepBitDepth), m_Depth(targetDepth), m_bDither(dither) {}

CFrameProcessStep* CBitDepthStep::Clone() const { return new CBitDepthStep(m_bDither, m_Depth); }

bool CBitDepthStep::Apply(CFrame* frame, const CRect&) {
  if (frame == nullptr) return true;
  if (frame->GetPixels() == nullptr) {
    // Nothing to convert; an empty frame only takes the depth.
    if (frame->GetWidth() == 0 || frame->GetHeight() == 0) {
      const int32_t x = frame->GetOffsetX(), y = frame->GetOffsetY();
      frame->Create(frame->GetWidth(), frame->GetHeight(), m_Depth);
      frame->SetOffset(x, y);
    }
    return true;
  }
  // A frame already at the target depth is not rebuilt, whatever its form.
  if (frame->GetBitsPerPixel() == m_Depth) return true;
  switch (m_Depth) {
    case 8:
      ConvertFrameTo8(frame, &GetDefaultPalette(), m_bDither);
      break;
    case 16:
      ConvertFrameTo16(frame, &GetDefaultPalette(), m_bDither);
      break;
    case 24:
      ConvertFrameTo24(frame, &GetDefaultPalette(), m_bDither);
      break;
    // A target of 32 ends here without work, as no conversion adds bytes.
    default:
      break;
  }
  return true;
}

void ConvertFrameTo8(CFrame* frame, CPalette* palette, bool dither) {
  if (frame == nullptr) return;
  const int32_t bits = frame->GetBitsPerPixel();
  const uint32_t form = FrameForm(*frame);
  // Plain pixels are matched in the default palette inside ConvertPixelsTo8, not in the palette
  // passed here. That one serves the run-length branches, which in turn ignore the dither flag.
  if (form == 0) {
    ConvertPixelsTo8(frame, dither);
  } else if (form == kFormatRunLength5Level && bits == 24) {
    // At 24 bits just the main layer holds colours to match; the other four are stored back as
    // they are.
    ConvertRunFrame(*frame, {{0, kPayload24To8, true}}, 8, palette);
  } else if (form == kFormatRunLength5Level && bits == 32) {
    ConvertRunFrame(*frame,
                    {{0, kPayload32To8, true},
                     {4, kPayload32To8, true},
                     {3, kPayload32To8, true},
                     {2, kPayload32To8, true},
                     {1, kPayload32To8, true}},
                    8, palette);
  }
}

void ConvertFrameTo16(CFrame* frame, CPalette*, bool dither) {
  if (frame == nullptr) return;
  const int32_t bits = frame->GetBitsPerPixel();
  const uint32_t form = FrameForm(*frame);
  // The palette argument is unused, since 5-6-5 values are computed from the channels.
  if (form == 0) {
    ConvertPixelsTo16(*frame, dither);
  } else if (form == kFormatRunLengthTranslucent && bits == 24) {
    // Layer 3 holds alpha bytes already, one per run value: they stay as they are.
    ConvertRunFrame(*frame, {{4, kPayload24To16, true}, {0, kPayload24To16, true}}, 16, nullptr);
  } else if (form == kFormatRunLengthTranslucent && bits == 32) {
    // At 32 bits layer 3 holds whole 4-byte values with control bytes. Keeping the alpha byte and
    // dropping the controls leaves one byte per run value, the same layout the 24-bit form has.
    ConvertRunFrame(*frame,
                    {{0, kPayload32To16, true}, {4, kPayload32To16, true}, {3, kPayload32ToAlpha, false}}, 16,
                    nullptr);
  }
}

void ConvertFrameTo24(CFrame* frame, CPalette*, bool) {
  if (frame == nullptr) return;
  const int32_t bits = frame->GetBitsPerPixel();
  const uint32_t form = FrameForm(*frame);
  // Just 32-bit sources are taken: a frame of 8 or 16 bits falls through both branches and keeps
  // its depth.
  if (form == 0 && bits == 32) {
    ConvertPixelsTo24(*frame);
  } else if (form == kFormatRunLengthTranslucent && bits == 32) {
    ConvertRunFrame(*frame,
                    {{0, kPayload32To24, true}, {4, kPayload32To24, true}, {3, kPayload32ToAlpha, false}}, 24,
                    nullptr);
  }
}

void ConvertPixelsTo8(CFrame* frame, bool dither) {
  if (frame == nullptr) return;
  const int32_t bits = frame->GetBitsPerPixel();
  if ((bits != 16 && bits != 24 && bits != 32) || !IsPlainFrameOfDepth(*frame, bits)) return;
  const int32_t width = frame->GetWidth(), height = frame->GetHeight();
  const size_t bytes = size_t(bits / 8);
  CPalette& search = GetDefaultPalette();
  // The dither gets the game palette for the colours and the default palette for the search, so
  // its error is measured against what will be shown.
  CErrorDiffusionDither ditherer(uint32_t(width), 0.5f, &GetGamePalette(), &search);
  std::vector<uint8_t> out(size_t(width) * size_t(height));
  uint8_t* to = out.data();
  for (int32_t y = 0; y < height; ++y) {
    const uint8_t* pixel = PlainFrameRow(*frame, y);
    for (int32_t x = 0; x < width; ++x, pixel += bytes) {
      uint8_t red = 0, green = 0, blue = 0;
      // Undithered pixels are searched with the same index range as run-length values, which keeps
      // 0 and 255 out of the result.
      PixelColour(pixel, bits, red, green, blue);
      *to++ = dither ? ditherer.DitherToIndex(ToUnit(red), ToUnit(green), ToUnit(blue))
                     : search.FindColor(red, green, blue, 1, 255);
    }
  }
  // The frame's old buffer is read until the loops end, so it may be replaced only now.
  StorePlainPixels(*frame, out, 8);
}
