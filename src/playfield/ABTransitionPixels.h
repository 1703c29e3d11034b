// Direct pixel access for the transitions that work pixel by pixel: a 32-bit frame read through
// its pixel array and row table (blue in the low byte, then green, red, alpha). Every loop is
// bounded by the size that all the frames it touches share.
#pragma once

#include <algorithm>
#include <climits>
#include <cstdint>
#include <initializer_list>

#include "blit/Clip.h"
#include "blit/FrameInterface.h"

struct Pixels32 {
  uint8_t* m_pBase = nullptr;
  const uint32_t* m_pRows = nullptr;
  int32_t m_Width = 0;
  int32_t m_Height = 0;

  bool IsValid() const { return m_pBase != nullptr && m_pRows != nullptr; }
  uint32_t* Row(int32_t y) const { return reinterpret_cast<uint32_t*>(m_pBase) + m_pRows[y]; }
  uint8_t* Bytes(int32_t x, int32_t y) const { return reinterpret_cast<uint8_t*>(Row(y) + x); }
};

// Read access; empty when the frame is missing or not 32-bit.
inline Pixels32 ReadPixels32(CFrameInterface* frame) {
  Pixels32 out;
  if (frame == nullptr || frame->GetBitsPerPixel() != 32 || frame->GetWidth() <= 0 || frame->GetHeight() <= 0)
    return out;
  out.m_pBase = frame->GetPixels();
  out.m_pRows = frame->GetRowTable();
  out.m_Width = frame->GetWidth();
  out.m_Height = frame->GetHeight();
  if (!out.IsValid()) out = Pixels32{};
  return out;
}

// Write access to the rectangle of the frame, which a dirty-rectangle frame marks.
inline Pixels32 WritePixels32(CFrameInterface* frame, const CRect& rect) {
  Pixels32 out = ReadPixels32(frame);
  if (!out.IsValid()) return out;
  uint8_t* base = frame->GetPixelsForWrite(rect);
  if (base == nullptr) return Pixels32{};
  out.m_pBase = base;
  return out;
}

inline int32_t CommonWidth(std::initializer_list<const Pixels32*> frames) {
  int32_t w = INT32_MAX;
  for (const Pixels32* f : frames) w = std::min(w, f->IsValid() ? f->m_Width : 0);
  return w == INT32_MAX ? 0 : w;
}

inline int32_t CommonHeight(std::initializer_list<const Pixels32*> frames) {
  int32_t h = INT32_MAX;
  for (const Pixels32* f : frames) h = std::min(h, f->IsValid() ? f->m_Height : 0);
  return h == INT32_MAX ? 0 : h;
}
