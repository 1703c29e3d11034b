// The run-length encoder: turns a plain frame into the run-length form that the blitter's
// run-length sources draw (blit/RunLength.h has the codes). Each layer is a block that starts
// with its own size in bytes, rows following from byte 4, and a row table of byte offsets.
//
// Values are written at the frame's own width: 1 byte on 8 bits, 2 on 16, 4 (blue, green, red,
// alpha) on 32 bits. A 32-bit frame is split by alpha into layers that the depth conversion
// after this step (BitDepth.h) turns into one of the blitter's forms:
//   target depth 8, five-level form: alpha 229 to 255 in the main layer, then 178 to 229,
//     127 to 178, 76 to 127 and 25 to 76 in layers 4, 3, 2 and 1; alpha 25 and below is dropped.
//   target depth 16, translucent form: alpha 250 to 255 in the main layer, 5 to 250 in layer 4
//     and once more in layer 3, whose values become the alpha bytes of layer 4's runs; alpha 5
//     and below is dropped.
// (Ranges are open below and closed above.) The target depth decides which pixels are equal for
// a fill: the same default-palette index on 8 bits, the same 5-6-5 value on 16 bits (and, in
// the translucent layer, the same top five bits of alpha).
#pragma once

#include <cstdint>

#include "frame/FrameProcessStep.h"

class CErrorDiffusionDither;
class CFrame;

// The step's mode chooses a 24- or 32-bit frame's form where the blitter draws that form at the
// chain's target depth; where it does not (a translucent step at 8 bits, a five-level step at
// 16), the frame takes the form that is drawn there, and at 24 and 32 bits it stays plain.
class CRunLengthEncodeStep : public CFrameProcessStep {
 public:
  enum : int32_t {
    kModeFiveLevel = 0,
    kModeTranslucent = 1,
  };

  explicit CRunLengthEncodeStep(int32_t mode);

  CFrameProcessStep* Clone() const override;
  // True when the frame is encoded, when encoding is off or when there is nothing to encode;
  // false for a frame already in run-length form, a depth it cannot encode, or a target depth
  // whose run-length form the blitter cannot draw (the frame is then left plain).
  bool Apply(CFrame* frame, const CRect& rect) override;

  int32_t GetMode() const { return m_Mode; }

 private:
  int32_t m_Mode;
};

// Process-wide: encoding on (the default) or off; the game switches it off once the engine has
// started, so that frames loaded during play stay plain.
void SetRunLengthEncodingEnabled(uint8_t enabled);
bool IsRunLengthEncodingEnabled();
// A fill run is written only when longer than this (8 by default).
void SetMinimumFillLength(uint32_t length);
uint32_t GetMinimumFillLength();
// Bytes saved by every encoded layer so far (plain size minus encoded size).
int32_t GetRunLengthMemorySaved();

// The palette index the ditherer chooses for a colour of 8-bit channels.
uint8_t DitherColorToIndex(CErrorDiffusionDither& dither, uint8_t red, uint8_t green, uint8_t blue);
// destination becomes a 32-bit frame of source's size and offsets holding each pixel of the
// plain 32-bit source whose alpha a has low < a <= min(high, 255), and 0 elsewhere.
void SplitFrameByAlpha(CFrame& destination, CFrame& source, int32_t low, int32_t high);
