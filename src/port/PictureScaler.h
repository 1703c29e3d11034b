// The game's picture shown larger than itself (the desktop full screen): the largest size that
// fits the output with the picture's sides kept, centred between black bars. Whole multiples
// repeat pixels; any other size blends the four nearest source pixels (bilinear, sample centres
// aligned), so a changed source rectangle changes a known, slightly larger output rectangle and
// only that is scaled again. Pixels are 32 bits (blue, green, red, and a byte carried along).
#pragma once

#include <cstdint>
#include <vector>

namespace port {

struct PictureRect {
  int32_t left, top, right, bottom;
};

// Where a picture of pictureWidth x pictureHeight lands in the output: the output's own
// coordinates of the scaled picture. Empty when either size is not positive.
PictureRect FitPicture(int pictureWidth, int pictureHeight, int outputWidth, int outputHeight);

class PictureScaler {
 public:
  // A picture of sourceWidth x sourceHeight drawn at width x height.
  void SetSizes(int sourceWidth, int sourceHeight, int width, int height);
  int SourceWidth() const { return m_SourceWidth; }
  int SourceHeight() const { return m_SourceHeight; }
  int Width() const { return static_cast<int>(m_Columns.size()); }
  int Height() const { return static_cast<int>(m_Rows.size()); }
  // Whole multiples (1 included) repeat source pixels; other sizes blend.
  bool IsWholeMultiple() const { return m_bWhole; }

  // The scaled picture's rectangle that shows anything of the source rectangle.
  PictureRect OutputRectFor(const PictureRect& source) const;
  // Writes the scaled picture's pixels inside out (scaled coordinates, clipped to the picture)
  // to target, which points at the scaled picture's top-left pixel.
  void Scale(const uint8_t* source, int sourcePitch, uint8_t* target, int targetPitch,
             const PictureRect& out);

 private:
  // One axis: for each output position the first of the two source pixels it reads and the
  // second one's weight out of 256; for each source position 0..size the first output position
  // whose first pixel is at or after it.
  static void BuildAxis(int sourceSize, int size, bool whole, std::vector<int32_t>& first,
                        std::vector<uint16_t>& weight, std::vector<int32_t>& reach);
  // The source row horizontally scaled over [left, right) of the output, kept by row number.
  const uint32_t* HorizontalRow(const uint8_t* source, int sourcePitch, int row, int left, int right);

  int m_SourceWidth = 0, m_SourceHeight = 0;
  bool m_bWhole = true;
  std::vector<int32_t> m_Columns, m_Rows;
  std::vector<uint16_t> m_ColumnWeights, m_RowWeights;
  // By column, the two pixels' weights as the blend reads them: 256 - w four times, w four times.
  std::vector<uint16_t> m_ColumnLanes;
  std::vector<int32_t> m_ColumnReach, m_RowReach;
  // Two horizontally scaled rows, reused while consecutive output rows read the same ones.
  std::vector<uint32_t> m_Line[2];
  int32_t m_LineRow[2] = {-1, -1};
};

}  // namespace port
