// A small frame over a byte buffer for blitter tests: any format word, optional run-length
// planes, offsets, and guard bytes around every buffer so that a write outside the pixels shows.
#pragma once

#include <cstdint>
#include <cstring>
#include <vector>

#include "blit/BlitDispatch.h"
#include "blit/FrameInterface.h"

namespace blittest {

// Depth bits joined with a run-length kind, ready for the second constructor of CTestFrame.
constexpr uint32_t kFiveLevel8 = kFormat8 | kFormatRunLength5Level;
constexpr uint32_t kTranslucent16 = kFormat16 | kFormatRunLengthTranslucent;
constexpr uint32_t kTranslucent24 = kFormat24 | kFormatRunLengthTranslucent;

// Holds either a plain pixel buffer or up to five run-length planes. Whether plane 0 is empty
// decides which of the two GetPixels and GetRowTable hand out. At, Value, Put and FillValue work
// on the plain buffer and must not be used on a run-length frame, whose m_Rows is empty.
class CTestFrame : public CFrameInterface {
 public:
  static constexpr size_t kGuard = 64;
  static constexpr uint8_t kGuardByte = 0xA5;

  // A plain frame; pitch in pixels (0: the width).
  CTestFrame(int32_t width, int32_t height, int32_t bitsPerPixel, int32_t pitch = 0)
      : m_Width(width), m_Height(height), m_Pitch(pitch > 0 ? pitch : width) {
    m_Format = FormatDepthBits(bitsPerPixel);
    m_Bytes = bitsPerPixel / 8;
    // Fills the whole buffer with guard bytes and then zeroes the middle. A 4 by 4 frame at 16
    // bits has 32 pixel bytes and 160 in total. Padding between width and pitch belongs to the
    // zeroed part, so the guards do not notice a write there.
    m_Pixels.assign(size_t(m_Pitch) * size_t(height) * size_t(m_Bytes) + 2 * kGuard, kGuardByte);
    std::memset(m_Pixels.data() + kGuard, 0, m_Pixels.size() - 2 * kGuard);
    m_Rows.resize(size_t(height));
    // Row offsets count pixels, not bytes; At multiplies by the pixel size afterwards.
    for (int32_t y = 0; y < height; ++y) m_Rows[size_t(y)] = uint32_t(y * m_Pitch);
  }

  // A run-length frame: format is depth | kind; planes[i] empty means absent.
  CTestFrame(int32_t width, int32_t height, uint32_t format, const std::vector<std::vector<uint8_t>>& planes,
             const std::vector<std::vector<uint32_t>>& rowTables)
      : m_Width(width), m_Height(height), m_Pitch(width), m_Format(format) {
    m_Bytes = FormatBytesPerPixel(format);
    // Each plane that is not empty needs a row table at the same index, since rowTables is read
    // without a size check.
    for (size_t i = 0; i < 5 && i < planes.size(); ++i) {
      if (planes[i].empty()) continue;
      m_Planes[i].assign(kGuard, kGuardByte);
      m_Planes[i].insert(m_Planes[i].end(), planes[i].begin(), planes[i].end());
      m_Planes[i].insert(m_Planes[i].end(), kGuard, kGuardByte);
      // The size leaves out the guards, so it matches the data that callers see behind the
      // pointer.
      m_PlaneSize[i] = uint32_t(planes[i].size());
      m_PlaneRows[i] = rowTables[i];
    }
  }

  // Coordinates are not checked and ignore the frame offset; x may run up to the pitch to reach
  // the padding.
  uint8_t* At(int32_t x, int32_t y) {
    return m_Pixels.data() + kGuard + (size_t(m_Rows[size_t(y)]) + size_t(x)) * size_t(m_Bytes);
  }
  uint32_t Value(int32_t x, int32_t y) {
    // Starting from zero keeps the unread high bytes clear, so a 24-bit pixel compares equal to a
    // plain 0xRRGGBB number on a little-endian machine.
    uint32_t v = 0;
    std::memcpy(&v, At(x, y), size_t(m_Bytes));
    return v;
  }
  void Put(int32_t x, int32_t y, uint32_t v) { std::memcpy(At(x, y), &v, size_t(m_Bytes)); }
  void FillValue(uint32_t v) {
    for (int32_t y = 0; y < m_Height; ++y)
      for (int32_t x = 0; x < m_Pitch; ++x) Put(x, y, v);
  }
  bool GuardsIntact() const {
    auto intact = [](const std::vector<uint8_t>& b) {
      // Absent planes have no guards and count as intact.
      if (b.empty()) return true;
      for (size_t i = 0; i < kGuard; ++i)
        if (b[i] != kGuardByte || b[b.size() - 1 - i] != kGuardByte) return false;
      return true;
    };
    bool ok = intact(m_Pixels);
    for (const auto& p : m_Planes) ok = ok && intact(p);
    return ok;
  }
  void SetOffset(int32_t x, int32_t y) {
    m_OffsetX = x;
    m_OffsetY = y;
  }
  // Changes the reported word alone; the buffer and the bytes per pixel keep their first values.
  void SetFormat(uint32_t format) { m_Format = format; }
  // Lets a test report a size that differs from the stored data, which stays as it is. On a plain
  // frame plane 0 ignores it, because GetPlaneDataSize uses the buffer there.
  void SetReportedPlaneSize(int32_t plane, uint32_t size) { m_PlaneSize[plane] = size; }

  uint32_t GetMemoryUsage() override { return uint32_t(sizeof(*this) + m_Pixels.size()); }
  bool Blit(CFrameInterface* source, const CRect& sourceRect, const CRect& destRect,
            CBlitType* blitType) override {
    // PrepareBlitRects works on these copies, so the caller's rectangles stay as they were and the
    // kernel receives the prepared ones.
    CRect s = sourceRect, d = destRect;
    if (!PrepareBlitRects(source, s, this, d)) return false;
    // The result is true once the rectangles are accepted, whatever the kernel lookup yields.
    RunBlitKernel(source, s, this, d, blitType);
    return true;
  }
  bool DrawRenderable(CRenderableObject* renderable) override { return renderable->Render(this); }
  void ClearRect(const CRect&) override {}
  void ClearAll() override {}
  void FillAll(const CColor&) override {}
  void FillBytes(uint8_t) override {}
  void FillRect(const CRect&, const CColor&) override {}
  uint8_t* GetPixels() override {
    if (!m_Planes[0].empty()) return m_Planes[0].data() + kGuard;
    return m_Pixels.empty() ? nullptr : m_Pixels.data() + kGuard;
  }
  uint8_t* GetPlane1() override { return PlaneData(1); }
  uint8_t* GetPlane2() override { return PlaneData(2); }
  uint8_t* GetPlane3() override { return PlaneData(3); }
  uint8_t* GetPlane4() override { return PlaneData(4); }
  uint32_t GetFormat() override { return m_Format; }
  int32_t GetHeight() override { return m_Height; }
  int32_t GetWidth() override { return m_Width; }
  int32_t GetWidthShift() override { return Shift(m_Width); }
  int32_t GetHeightShift() override { return Shift(m_Height); }
  int32_t GetOffsetX() override { return m_OffsetX; }
  int32_t GetOffsetY() override { return m_OffsetY; }
  const uint32_t* GetRowTable() override {
    if (!m_Planes[0].empty()) return m_PlaneRows[0].data();
    return m_Rows.empty() ? nullptr : m_Rows.data();
  }
  const uint32_t* GetPlane1RowTable() override { return PlaneRows(1); }
  const uint32_t* GetPlane2RowTable() override { return PlaneRows(2); }
  const uint32_t* GetPlane3RowTable() override { return PlaneRows(3); }
  const uint32_t* GetPlane4RowTable() override { return PlaneRows(4); }
  uint32_t GetPlaneDataSize(int32_t plane) override {
    if (plane == 0 && m_Planes[0].empty()) return uint32_t(m_Pixels.size() - 2 * kGuard);
    return plane >= 0 && plane < 5 ? m_PlaneSize[plane] : 0;
  }
  void DrawLineThin(int32_t, int32_t, int32_t, int32_t, const CColor&) override {}
  void DrawLine(float, float, float, float, const CColor&, float) override {}
  bool GetPixel(int32_t, int32_t, CColor&) override { return false; }
  // Takes frame coordinates including the offset: with an offset of 10, x = 12 reads column 2.
  // Value takes columns counted from zero.
  uint32_t GetPixelValue(int32_t x, int32_t y) override { return Value(x - m_OffsetX, y - m_OffsetY); }
  void SetPixel(int32_t, int32_t, const CColor&) override {}
  bool IsPixelSet(int32_t x, int32_t y) override { return GetPixelValue(x, y) != 0; }
  void FillRectBlended(const CRect&, const CColor&) override {}

 private:
  // Base-two logarithm rounded down: 4 gives 2, 5 gives 2, and 0 or 1 gives 0.
  static int32_t Shift(int32_t v) {
    int32_t s = 0;
    while ((1 << (s + 1)) <= v) ++s;
    return s;
  }
  uint8_t* PlaneData(int32_t i) { return m_Planes[i].empty() ? nullptr : m_Planes[i].data() + kGuard; }
  // Null goes together with a null data pointer, so an absent plane looks absent through either
  // getter.
  const uint32_t* PlaneRows(int32_t i) { return m_Planes[i].empty() ? nullptr : m_PlaneRows[i].data(); }

  int32_t m_Width;
  int32_t m_Height;
  int32_t m_Pitch;
  uint32_t m_Format = 0;
  int32_t m_Bytes = 0;
  int32_t m_OffsetX = 0;
  int32_t m_OffsetY = 0;
  std::vector<uint8_t> m_Pixels;
  std::vector<uint32_t> m_Rows;
  std::vector<uint8_t> m_Planes[5];
  std::vector<uint32_t> m_PlaneRows[5];
  uint32_t m_PlaneSize[5] = {0, 0, 0, 0, 0};
};

// Run-length rows written by hand: Skip(3).Literal({..}).Fill(v) per row; values in the unit size.
class CRunRowWriter {
 public:
  // The unit is the number of bytes per value, 1 for 8-bit data and 2 for 16-bit.
  explicit CRunRowWriter(int32_t unit) : m_Unit(unit) {}
  CRunRowWriter& Skip(int32_t n) {
    // The top bit marks a skip and the low seven hold the length, so n must stay below 128:
    // Skip(3) writes 0x83.
    m_Bytes.push_back(uint8_t(0x80 | n));
    return *this;
  }
  CRunRowWriter& Literal(const std::vector<uint32_t>& values) {
    // Bit 6 marks a literal, leaving six bits for the count. More than 63 values would run into
    // the marker bits.
    m_Bytes.push_back(uint8_t(0x40 | values.size()));
    for (uint32_t v : values) PushValue(v);
    return *this;
  }
  CRunRowWriter& Fill(int32_t n, uint32_t value) {
    // A fill has both top bits clear, so n must stay below 64. With a unit of 2, Fill(5, 0x1234)
    // writes 05 34 12.
    m_Bytes.push_back(uint8_t(n));
    PushValue(value);
    return *this;
  }
  // Adds a byte as it is, for sequences that the other calls do not produce.
  CRunRowWriter& Raw(uint8_t byte) {
    m_Bytes.push_back(byte);
    return *this;
  }
  const std::vector<uint8_t>& Bytes() const { return m_Bytes; }

 private:
  void PushValue(uint32_t v) {
    // Low byte first; bits of v above the unit are dropped.
    for (int32_t i = 0; i < m_Unit; ++i) m_Bytes.push_back(uint8_t(v >> (8 * i)));
  }
  int32_t m_Unit;
  std::vector<uint8_t> m_Bytes;
};

// Joins rows into one plane with its row table.
struct CPlaneBuilder {
  std::vector<uint8_t> data;
  std::vector<uint32_t> rows;
  void AddRow(const std::vector<uint8_t>& row) {
    // The offset has to be taken before the bytes are added: rows of 5 and 3 bytes start at 0 and
    // 5. An empty row shares its offset with the one after it.
    rows.push_back(uint32_t(data.size()));
    data.insert(data.end(), row.begin(), row.end());
  }
};

}  // namespace blittest
