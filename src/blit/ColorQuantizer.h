// Colour reduction for the 8- and 16-bit display modes.
//
// The variance quantiser counts colours into a 64x64x64 grid (6 bits a channel), then cuts the
// box of largest variance in two, on the axis and at the place where the two halves' variances
// add up least, until it has the colours asked for or no box spans more than one cell. Each
// box's colour is the mean of its cells, scaled back to 8 bits.
//
// The error-diffusion ditherer takes float colours one pixel at a time in scan order and spreads
// each pixel's error to its four unvisited neighbours with the Floyd-Steinberg weights. It keeps
// one ring of width + 1 errors per channel: the slot a pixel reads and clears is the one its
// lower-right share goes to, width + 1 pixels on. A pixel whose chosen colour lands further than the radius
// from its own colour is quantised once more from its own colour, without the carried error, so that errors
// cannot build up into a colour the image never had.
#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

class CFrameInterface;
class CPalette;

class CColorHistogram {
 public:
  static constexpr uint32_t kCellCount = 64 * 64 * 64;

  CColorHistogram();

  void Clear();
  // b0, b1, b2 in the frame's byte order (blue, green, red); the new count of the cell.
  uint32_t AddColor(uint8_t b0, uint8_t b1, uint8_t b2);
  // Every pixel of a plain 24-bit frame (32-bit frames count their first three bytes); frames
  // of other depths and run-length frames add nothing.
  void AddFramePixels(CFrameInterface& frame);

  // The cell of (b0, b1, b2) is (b0 >> 2) * 4096 + (b1 >> 2) * 64 + (b2 >> 2).
  static uint32_t CellIndex(uint8_t b0, uint8_t b1, uint8_t b2) {
    return (uint32_t(b0) >> 2) * 4096u + (uint32_t(b1) >> 2) * 64u + (uint32_t(b2) >> 2);
  }
  uint32_t GetCount(uint32_t cell) const { return cell < kCellCount ? m_Counts[cell] : 0; }
  const uint32_t* GetCounts() const { return m_Counts.data(); }

 private:
  std::vector<uint32_t> m_Counts;
};

// Up to wanted colours of 3 bytes each (axis 0, 1, 2: blue, green, red) into outEntries; found
// is how many. 0 on success, 1 when the working memory cannot be had. A histogram without a
// counted pixel, or wanted below 1, gives no colours.
int32_t QuantizeHistogram(const CColorHistogram& histogram, int32_t wanted, uint8_t* outEntries,
                          int32_t& found);

class CErrorDiffusionDither {
 public:
  // Either palette may be null (the 16-bit conversion quantises by itself between BeginPixel and
  // DiffuseError); DitherToIndex then answers 0 and reads black.
  CErrorDiffusionDither(uint32_t width, float radius, CPalette* entriesPalette, CPalette* searchPalette);
  CErrorDiffusionDither(const CErrorDiffusionDither&) = delete;
  CErrorDiffusionDither& operator=(const CErrorDiffusionDither&) = delete;

  // Channels 0..1; the search palette's index over entries 1 .. 255.
  uint8_t DitherToIndex(float red, float green, float blue);
  // Takes the pixel's colour, leaves the colour with the carried error, clamped to 0..1.
  void BeginPixel(float& red, float& green, float& blue);
  // Given the colour chosen for the pixel: true, with the pixel's own colour left in the
  // arguments, when it should be quantised again; else spreads the error and answers false.
  bool DiffuseError(float& red, float& green, float& blue);
  uint32_t WrapIndex(uint32_t i) const { return i < m_RingSize ? i : i - m_RingSize; }

 private:
  void AddError(uint32_t slot, float share, const float error[3]);

  uint32_t m_Width;
  uint32_t m_RingSize;
  uint32_t m_RingPosition = 0;     // slot of the next pixel
  uint32_t m_Column = 0;           // of the next pixel
  std::vector<float> m_Errors[3];  // red, green, blue rings
  float m_Corrected[3] = {};
  float m_Input[3] = {};
  float m_RadiusSquared;
  bool m_Retried = false;
  CPalette* m_EntriesPalette;  // not owned
  CPalette* m_SearchPalette;   // not owned
};

// Takes the element at from out and puts it at to; the elements between move one place up or
// down to fill the gap. Positions count elements of elementSize bytes.
void MoveArrayElement(void* array, size_t elementSize, uint32_t to, uint32_t from);
