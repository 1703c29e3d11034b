// Generated 32-bit frames for the screen-transition tests: opaque random pixels from a seeded
// R250, read back by position.
#pragma once

#include <algorithm>
#include <cstdint>
#include <memory>

#include "core/Random.h"
#include "frame/Frame.h"

// The same size and seed always give the same picture, because pixels are drawn from the generator
// row by row, left to right. The row table counts in pixels, not bytes, so it is added after the
// cast.
inline std::unique_ptr<CFrame> MakeRandomFrame(int32_t width, int32_t height, uint32_t seed) {
  auto frame = std::make_unique<CFrame>();
  frame->Create(width, height, 32);
  CRandom random;
  random.Seed(seed);
  for (int32_t y = 0; y < height; ++y) {
    auto* row = reinterpret_cast<uint32_t*>(frame->GetPixels()) + frame->GetRowTable()[y];
    for (int32_t x = 0; x < width; ++x) row[x] = 0xFF000000u | (random.NextWord() & 0xFFFFFFu);
  }
  return frame;
}

// Stores argb as given, alpha included.
inline std::unique_ptr<CFrame> MakeFlatFrame(int32_t width, int32_t height, uint32_t argb) {
  auto frame = std::make_unique<CFrame>();
  frame->Create(width, height, 32);
  for (int32_t y = 0; y < height; ++y) {
    auto* row = reinterpret_cast<uint32_t*>(frame->GetPixels()) + frame->GetRowTable()[y];
    for (int32_t x = 0; x < width; ++x) row[x] = argb;
  }
  return frame;
}

// Drops alpha, so comparisons and checksums see colour only. Coordinates are not checked and must
// lie inside the frame.
inline uint32_t PixelAt(CFrame& frame, int32_t x, int32_t y) {
  return (reinterpret_cast<const uint32_t*>(frame.GetPixels()) + frame.GetRowTable()[y])[x] & 0xFFFFFFu;
}

// Takes the largest difference of the three channels, not their sum: 0x102030 against 0x132010
// differs by 3, 0 and 32 and gives 32.
inline int ChannelGap(uint32_t a, uint32_t b) {
  int worst = 0;
  for (int shift = 0; shift < 24; shift += 8) {
    const int d = static_cast<int>((a >> shift) & 0xFF) - static_cast<int>((b >> shift) & 0xFF);
    worst = std::max(worst, d < 0 ? -d : d);
  }
  return worst;
}

// Copies whole pixels with their alpha, going through each frame's own row table, so the two may
// order their rows differently.
inline std::unique_ptr<CFrame> CopyFrame(CFrame& source) {
  auto frame = MakeFlatFrame(source.GetWidth(), source.GetHeight(), 0);
  for (int32_t y = 0; y < source.GetHeight(); ++y)
    for (int32_t x = 0; x < source.GetWidth(); ++x)
      (reinterpret_cast<uint32_t*>(frame->GetPixels()) + frame->GetRowTable()[y])[x] =
          (reinterpret_cast<const uint32_t*>(source.GetPixels()) + source.GetRowTable()[y])[x];
  return frame;
}

// The largest channel gap between the frames' colours over their common size.
inline int WorstGap(CFrame& a, CFrame& b) {
  // Frames without a common area give 0, just like equal ones.
  int worst = 0;
  for (int32_t y = 0; y < std::min(a.GetHeight(), b.GetHeight()); ++y)
    for (int32_t x = 0; x < std::min(a.GetWidth(), b.GetWidth()); ++x)
      worst = std::max(worst, ChannelGap(PixelAt(a, x, y), PixelAt(b, x, y)));
  return worst;
}

// FNV-1a over the colours, row by row.
inline uint32_t ColourChecksum(CFrame& frame) {
  // Size is not hashed, so 2x1 and 1x2 frames with the same colours match.
  uint32_t hash = 2166136261u;
  for (int32_t y = 0; y < frame.GetHeight(); ++y)
    for (int32_t x = 0; x < frame.GetWidth(); ++x) {
      const uint32_t pixel = PixelAt(frame, x, y);
      for (int shift = 0; shift < 24; shift += 8) hash = (hash ^ ((pixel >> shift) & 0xFF)) * 16777619u;
    }
  return hash;
}
