/*
 * Reduces true-colour pixels to a small set of colours and dithers pixels to a palette.
 * AddFramePixels or AddColor fill the histogram; QuantizeHistogram then runs a Quantizer over the
 * counts, which wraps the occupied cells in one box, splits boxes taken from a max-heap and writes
 * out their mean colours. The Quantizer holds just a pointer to the counts, so the histogram must
 * not change during that call. The ditherer keeps its place in the scan between calls: each pixel
 * needs one BeginPixel, then DiffuseError until it answers false, which DitherToIndex does by
 * itself.
 */
#include "blit/ColorQuantizer.h"

#include <algorithm>
#include <cmath>
#include <limits>
#include <memory>
#include <new>

#include "blit/FrameInterface.h"
#include "blit/Palette.h"

CColorHistogram::CColorHistogram() : m_Counts(kCellCount, 0u) {}

void CColorHistogram::Clear() { std::fill(m_Counts.begin(), m_Counts.end(), 0u); }

uint32_t CColorHistogram::AddColor(uint8_t b0, uint8_t b1, uint8_t b2) {
  return ++m_Counts[CellIndex(b0, b1, b2)];
}

void CColorHistogram::AddFramePixels(CFrameInterface& frame) {
  const int32_t bits = frame.GetBitsPerPixel();
  if ((bits != 24 && bits != 32) || (frame.GetFormat() & kFormatCompressedMask) != 0) return;
  const uint8_t* pixels = frame.GetPixels();
  const uint32_t* rows = frame.GetRowTable();
  if (pixels == nullptr || rows == nullptr) return;
  const size_t bytes = size_t(bits / 8);
  const size_t width = size_t(std::max(frame.GetWidth(), 0));
  const size_t size = frame.GetPlaneDataSize(0);
  for (int32_t y = 0; y < frame.GetHeight(); ++y) {
    const size_t start = size_t(rows[y]) * bytes;
    // Row table entries count pixels, not bytes. Testing start first keeps the unsigned size -
    // start from wrapping. With 3 bytes a pixel, width 10 and 60 bytes of data, a row at pixel 10
    // starts at byte 30 and just fits; one at pixel 20 starts at byte 60 and is skipped.
    if (start > size || width * bytes > size - start) continue;
    for (const uint8_t *p = pixels + start, *end = p + width * bytes; p != end; p += bytes)
      AddColor(p[0], p[1], p[2]);
  }
}

// The sums are 64-bit: a 32-bit sum of squares wraps from about 360,000 bright pixels on, and a
// wrapped sum makes every variance after it meaningless.
namespace {

constexpr int32_t kSide = 64;

// Plain sums, so one half of a box follows from the whole and the other half by subtraction. Minus
// needs other to be a part of this one, or the unsigned sums wrap.
struct Moments {
  uint64_t count = 0;
  uint64_t sumSquares = 0;  // of the cell coordinates, weighted by the cell counts
  uint64_t sum[3] = {};

  void Add(const Moments& other) {
    count += other.count;
    sumSquares += other.sumSquares;
    for (int k = 0; k < 3; ++k) sum[k] += other.sum[k];
  }
  Moments Minus(const Moments& other) const {
    Moments m;
    m.count = count - other.count;
    m.sumSquares = sumSquares - other.sumSquares;
    for (int k = 0; k < 3; ++k) m.sum[k] = sum[k] - other.sum[k];
    return m;
  }
};

struct VarianceBox {
  uint64_t key;  // the box's variance; orders the heap
  Moments moments;
  int32_t min[3];  // inclusive cell bounds, axis 0 blue, 1 green, 2 red
  int32_t max[3];

  bool SpansCells() const { return (max[0] - min[0]) + (max[1] - min[1]) + (max[2] - min[2]) != 0; }
};

// The sum of squared distances from the mean, not divided by the count, so populous boxes weigh
// more. One pixel at 10 and one at 12 on one axis, 0 on the others, give 244 - 22 * 22 / 2 = 2.
// Fractions are cut off, rounding below zero gives 0, and values too large for a uint64_t are
// capped, since converting them would be undefined.
uint64_t BoxVariance(const Moments& m) {
  if (m.count == 0) return 0;
  const double s0 = double(m.sum[0]), s1 = double(m.sum[1]), s2 = double(m.sum[2]);
  const double v = double(m.sumSquares) - (s0 * s0 + s1 * s1 + s2 * s2) / double(m.count);
  if (!(v > 0.0)) return 0;
  if (v >= 18446744073709551615.0) return std::numeric_limits<uint64_t>::max();
  return uint64_t(v);
}

class Quantizer {
 public:
  Quantizer(const uint32_t* counts, int32_t wanted) : m_Counts(counts), m_Wanted(wanted) {}

  bool Allocate() {
    m_Boxes.reset(new (std::nothrow) VarianceBox[size_t(m_Wanted)]);
    m_Heap.reset(new (std::nothrow) int32_t[size_t(m_Wanted) + 1]);
    return m_Boxes && m_Heap;
  }

  // False when no cell holds a pixel.
  bool InitQuantizer() {
    VarianceBox& box = m_Boxes[0];
    for (int k = 0; k < 3; ++k) {
      box.min[k] = 0;
      box.max[k] = kSide - 1;
    }
    if (!ShrinkBox(box)) return false;
    box.moments = BoxMoments(box);
    box.key = 1;
    m_BoxCount = 1;
    if (box.SpansCells()) m_Heap[++m_HeapSize] = 0;
    return true;
  }

  void Run() {
    while (m_BoxCount < m_Wanted && m_HeapSize > 0) SplitBox();
  }

  int32_t BoxColors(uint8_t* out) const {
    for (int32_t i = 0; i < m_BoxCount; ++i) {
      const Moments& m = m_Boxes[i].moments;
      // A cell is 4 levels wide, hence the 4; count / 2 rounds to nearest. Cells 10, 11 and 11
      // give (1 + 128) / 3 = 43. The highest cell, 63, gives 252, which fits the byte.
      for (int k = 0; k < 3; ++k) *out++ = uint8_t((m.count / 2 + 4 * m.sum[k]) / m.count);
    }
    return m_BoxCount;
  }

 private:
  uint32_t Count(int32_t a0, int32_t a1, int32_t a2) const {
    return m_Counts[(a0 * kSide + a1) * kSide + a2];
  }

  // Calls visit(a0, a1, a2, count) for every occupied cell inside the box's bounds.
  template <typename Visit>
  void ForEachCell(const VarianceBox& box, Visit visit) const {
    for (int32_t a0 = box.min[0]; a0 <= box.max[0]; ++a0) {
      for (int32_t a1 = box.min[1]; a1 <= box.max[1]; ++a1) {
        for (int32_t a2 = box.min[2]; a2 <= box.max[2]; ++a2) {
          if (const uint32_t n = Count(a0, a1, a2)) visit(a0, a1, a2, n);
        }
      }
    }
  }

  static Moments CellMoments(int32_t a0, int32_t a1, int32_t a2, uint32_t n) {
    Moments m;
    m.count = n;
    m.sumSquares = uint64_t(n) * uint64_t(a0 * a0 + a1 * a1 + a2 * a2);
    m.sum[0] = uint64_t(n) * uint64_t(a0);
    m.sum[1] = uint64_t(n) * uint64_t(a1);
    m.sum[2] = uint64_t(n) * uint64_t(a2);
    return m;
  }

  // The tightest bounds within the box's own that hold all its occupied cells; false for none.
  bool ShrinkBox(VarianceBox& box) const {
    // The bounds start crossed, so the first cell found sets them all. If hi is still -1 no cell
    // was found, and the box stays unchanged.
    int32_t lo[3] = {kSide, kSide, kSide}, hi[3] = {-1, -1, -1};
    ForEachCell(box, [&](int32_t a0, int32_t a1, int32_t a2, uint32_t) {
      const int32_t a[3] = {a0, a1, a2};
      for (int k = 0; k < 3; ++k) {
        lo[k] = std::min(lo[k], a[k]);
        hi[k] = std::max(hi[k], a[k]);
      }
    });
    if (hi[0] < 0) return false;
    for (int k = 0; k < 3; ++k) {
      box.min[k] = lo[k];
      box.max[k] = hi[k];
    }
    return true;
  }

  Moments BoxMoments(const VarianceBox& box) const {
    Moments m;
    ForEachCell(box,
                [&](int32_t a0, int32_t a1, int32_t a2, uint32_t n) { m.Add(CellMoments(a0, a1, a2, n)); });
    return m;
  }

  // Cuts the box at the heap's root and puts back the halves that can be cut again. Needs a
  // non-empty heap and a free entry in m_Boxes, which Run checks before each call.
  void SplitBox() {
    const int32_t index = m_Heap[1];
    VarianceBox& box = m_Boxes[index];

    // One pass gives every slab's moments on all three axes; each cut is then a running sum.
    Moments slabs[3][kSide];
    ForEachCell(box, [&](int32_t a0, int32_t a1, int32_t a2, uint32_t n) {
      const Moments cell = CellMoments(a0, a1, a2, n);
      slabs[0][a0].Add(cell);
      slabs[1][a1].Add(cell);
      slabs[2][a2].Add(cell);
    });
    uint64_t bestCost = std::numeric_limits<uint64_t>::max();
    int32_t bestAxis = 0, bestCut = box.min[0];
    Moments bestLower;
    for (int axis = 0; axis < 3; ++axis) {
      Moments lower;
      // The lower half includes the slab at cut, so cut stops short of max and, the bounds being
      // tight, both halves hold a pixel. For single pixels at 0, 1 and 10 on an axis, cut 0 costs
      // 40 and cut 1 costs 0; later cuts tie at 0, and the strict comparison keeps the first.
      for (int32_t cut = box.min[axis]; cut < box.max[axis]; ++cut) {
        lower.Add(slabs[axis][cut]);
        const uint64_t cost = BoxVariance(lower) + BoxVariance(box.moments.Minus(lower));
        if (cost < bestCost) {
          bestCost = cost;
          bestAxis = axis;
          bestCut = cut;
          bestLower = lower;
        }
      }
    }

    const int32_t added = m_BoxCount++;
    VarianceBox& upper = m_Boxes[added];
    upper = box;
    box.max[bestAxis] = bestCut;
    upper.min[bestAxis] = bestCut + 1;
    ShrinkBox(box);
    ShrinkBox(upper);
    // Has to be taken while box.moments still covers the whole box; the next line overwrites it.
    upper.moments = box.moments.Minus(bestLower);
    box.moments = bestLower;
    box.key = BoxVariance(box.moments);
    upper.key = BoxVariance(upper.moments);

    // Slot 1 still names the box just cut. The root has no parent, so sifting down is enough for
    // whatever replaces it. That comes before the new box is appended, because SiftUp needs the
    // other entries to form a heap already.
    const bool keepOld = box.SpansCells(), keepNew = upper.SpansCells();
    if (!keepOld && !keepNew) {
      m_Heap[1] = m_Heap[m_HeapSize--];
      if (m_HeapSize > 0) SiftDown(1);
    } else if (!keepOld) {
      m_Heap[1] = added;
      SiftDown(1);
    } else if (!keepNew) {
      SiftDown(1);
    } else {
      SiftDown(1);
      m_Heap[++m_HeapSize] = added;
      SiftUp(m_HeapSize);
    }
  }

  uint64_t Key(int32_t slot) const { return m_Boxes[m_Heap[slot]].key; }

  void SiftDown(int32_t slot) {
    const int32_t item = m_Heap[slot];
    const uint64_t key = m_Boxes[item].key;
    for (int32_t child = slot * 2; child <= m_HeapSize; child = slot * 2) {
      if (child < m_HeapSize && Key(child + 1) > Key(child)) ++child;
      if (key >= Key(child)) break;
      m_Heap[slot] = m_Heap[child];
      slot = child;
    }
    m_Heap[slot] = item;
  }

  void SiftUp(int32_t slot) {
    const int32_t item = m_Heap[slot];
    const uint64_t key = m_Boxes[item].key;
    while (slot > 1 && Key(slot / 2) < key) {
      m_Heap[slot] = m_Heap[slot / 2];
      slot /= 2;
    }
    m_Heap[slot] = item;
  }

  const uint32_t* m_Counts;
  int32_t m_Wanted;
  std::unique_ptr<VarianceBox[]> m_Boxes;
  std::unique_ptr<int32_t[]> m_Heap;  // box numbers, a max-heap on key from slot 1
  int32_t m_HeapSize = 0;
  int32_t m_BoxCount = 0;
};

}  // namespace

// outEntries needs room for 3 bytes per wanted colour, as BoxColors writes without a check.
int32_t QuantizeHistogram(const CColorHistogram& histogram, int32_t wanted, uint8_t* outEntries,
                          int32_t& found) {
  found = 0;
  if (wanted < 1 || outEntries == nullptr) return 0;
  // No more boxes can be made than there are cells.
  Quantizer quantizer(histogram.GetCounts(), std::min<int32_t>(wanted, int32_t(CColorHistogram::kCellCount)));
  if (!quantizer.Allocate()) return 1;
  if (!quantizer.InitQuantizer()) return 0;
  quantizer.Run();
  found = quantizer.BoxColors(outEntries);
  return 0;
}

CErrorDiffusionDither::CErrorDiffusionDither(uint32_t width, float radius, CPalette* entriesPalette,
                                             CPalette* searchPalette)
    : m_Width(std::max(width, 1u)),
      m_RingSize(m_Width + 1),
      m_RadiusSquared(radius * radius),
      m_EntriesPalette(entriesPalette),
      m_SearchPalette(searchPalette) {
  for (std::vector<float>& ring : m_Errors) ring.assign(m_RingSize, 0.0f);
}

void CErrorDiffusionDither::BeginPixel(float& red, float& green, float& blue) {
  float* channels[3] = {&red, &green, &blue};
  for (int k = 0; k < 3; ++k) {
    m_Input[k] = *channels[k];
    *channels[k] -= m_Errors[k][m_RingPosition];
    // Cleared before DiffuseError adds this pixel's lower-right share to the same slot.
    m_Errors[k][m_RingPosition] = 0.0f;
  }
  m_RingPosition = WrapIndex(m_RingPosition + 1);
  m_Column = m_Column + 1 >= m_Width ? 0 : m_Column + 1;
  // Clamping comes before the copy to m_Corrected, so carried error beyond 0..1 is dropped instead
  // of being passed on.
  ClampUnit3(red, green, blue);
  m_Corrected[0] = red;
  m_Corrected[1] = green;
  m_Corrected[2] = blue;
  m_Retried = false;
}

void CErrorDiffusionDither::AddError(uint32_t slot, float share, const float error[3]) {
  for (int k = 0; k < 3; ++k) m_Errors[k][slot] += share * error[k];
}

bool CErrorDiffusionDither::DiffuseError(float& red, float& green, float& blue) {
  float* channels[3] = {&red, &green, &blue};
  if (!m_Retried) {
    float distance = 0.0f;
    for (int k = 0; k < 3; ++k) {
      const float d = m_Input[k] - *channels[k];
      distance += d * d;
    }
    if (distance > m_RadiusSquared) {
      // Set so that a pixel is retried at most once and the caller's loop ends. Its own colour
      // also replaces m_Corrected, so the next error is measured from that.
      m_Retried = true;
      for (int k = 0; k < 3; ++k) *channels[k] = m_Corrected[k] = m_Input[k];
      return true;
    }
  }
  float error[3];
  // Chosen minus wanted, which BeginPixel subtracts: choosing 1.0 for 0.4 takes 0.6 * 0.4375 =
  // 0.2625 from the pixel to the right.
  for (int k = 0; k < 3; ++k) error[k] = *channels[k] - m_Corrected[k];
  // BeginPixel has moved on: the pixel just done sits one slot and one column back.
  const uint32_t p = m_RingPosition;
  const uint32_t x = m_Column == 0 ? m_Width - 1 : m_Column - 1;
  // With width 4 the ring has 5 slots. For a pixel in slot 2, p is 3: the right share goes to slot
  // 3, lower left to 5 - 5 = 0, below to 6 - 5 = 1 and lower right to 7 - 5 = 2. The test x > 0
  // also implies a width of at least 2, so m_Width + p - 2 cannot go below zero.
  AddError(p, 0.4375f, error);
  if (x > 0) AddError(WrapIndex(m_Width + p - 2), 0.1875f, error);
  AddError(WrapIndex(m_Width + p - 1), 0.3125f, error);
  if (x + 1 < m_Width) AddError(WrapIndex(p + m_Width), 0.0625f, error);
  return false;
}

uint8_t CErrorDiffusionDither::DitherToIndex(float red, float green, float blue) {
  BeginPixel(red, green, blue);
  for (;;) {
    auto level = [](float c) { return uint8_t(std::clamp<long>(std::lrint(c * 255.0f), 0, 255)); };
    // The index is sought in one palette and its colour read from the other, so the error is
    // measured against what m_EntriesPalette gives.
    const uint8_t index =
        m_SearchPalette ? m_SearchPalette->FindColor(level(red), level(green), level(blue), 1, 256) : 0;
    uint8_t r = 0, g = 0, b = 0;
    if (m_EntriesPalette) m_EntriesPalette->GetEntry(index, r, g, b);
    red = float(r) * 0.003921569f;
    green = float(g) * 0.003921569f;
    blue = float(b) * 0.003921569f;
    if (!DiffuseError(red, green, blue)) return index;
  }
}

// Moving 0 to 2 turns A B C D into B C A D; moving 3 to 1 gives A D B C. Elements move as raw
// bytes, so their type must allow that, and both positions must lie inside the array, which is not
// checked here.
void MoveArrayElement(void* array, size_t elementSize, uint32_t to, uint32_t from) {
  if (to == from || array == nullptr || elementSize == 0) return;
  uint8_t* base = static_cast<uint8_t*>(array);
  if (from < to) {
    std::rotate(base + from * elementSize, base + (size_t(from) + 1) * elementSize,
                base + (size_t(to) + 1) * elementSize);
  } else {
    std::rotate(base + to * elementSize, base + from * elementSize, base + (size_t(from) + 1) * elementSize);
  }
}
