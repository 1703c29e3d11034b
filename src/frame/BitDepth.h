// Depth conversion of frames, plain or run-length, to 8 bits (palette indices), 16 bits
// (5-6-5) or 24 bits, optionally with error-diffusion dithering. Every conversion narrows the
// pixel, so plain buffers are rewritten from their start and run-length payloads shrink behind
// their control bytes: the row structure stays, the row tables and block sizes follow.
#pragma once

#include <cstdint>

#include "frame/FrameProcessStep.h"

class CFrame;
class CPalette;

class CBitDepthStep : public CFrameProcessStep {
 public:
  CBitDepthStep(bool dither, int32_t targetDepth);

  CFrameProcessStep* Clone() const override;
  // Always true; the rectangle is not used.
  bool Apply(CFrame* frame, const CRect& rect) override;

  int32_t GetDepth() const { return m_Depth; }
  bool GetDither() const { return m_bDither; }

 private:
  int32_t m_Depth;  // bits per pixel: 8, 16, 24 or 32
  bool m_bDither;
};

// The conversions CBitDepthStep::Apply runs for its target; palette is the one run-length
// payloads are matched in (the step hands over the default palette). A frame of a form and
// depth these do not convert is left as it is.
void ConvertFrameTo8(CFrame* frame, CPalette* palette, bool dither);
void ConvertFrameTo16(CFrame* frame, CPalette* palette, bool dither);
void ConvertFrameTo24(CFrame* frame, CPalette* palette, bool dither);
// Plain 16-, 24- and 32-bit pixels to indices of the default palette (dithered through the game
// palette's colours when asked).
void ConvertPixelsTo8(CFrame* frame, bool dither);

// How one run-length layer's payload values change.
enum ERunLengthPayload : int32_t {
  kPayload24To8,   // blue, green, red -> nearest index 1 .. 254 of the palette
  kPayload32To8,   // the same, alpha ignored
  kPayload24To16,  // -> 5-6-5
  kPayload32To16,
  kPayload32To24,     // the first three bytes
  kPayload32ToAlpha,  // the alpha byte alone
};

// Rewrites one layer in place: each row from the first on is written at the current position
// (from byte 4), the row table takes the new offsets and the first word the new total size.
// Without keepControls only the payloads are written. A row whose codes are damaged (a row
// offset outside the block, a run past the block's end) ends where the damage starts. Answers
// the new size in bytes (0 for a null block).
uint32_t ConvertRunLengthLayer(uint8_t* block, uint32_t blockSize, uint32_t* rows, int32_t width,
                               int32_t height, bool keepControls, ERunLengthPayload payload,
                               CPalette* palette);
