/*
 * Checks the path from a source picture to the screen: FitPicture chooses the centred area,
 * SetSizes prepares a scaler for one pair of sizes, and Scale fills an output rectangle. Whole
 * multiples must repeat pixels exactly, other sizes must blend neighbours, and redrawing a changed
 * part must equal redrawing everything. Pictures are random but seeded, so a failure can be
 * repeated.
 */
#include "port/PictureScaler.h"

#include <algorithm>
#include <cstdint>
#include <random>
#include <vector>

#include <gtest/gtest.h>

namespace {

using port::FitPicture;
using port::PictureRect;
using port::PictureScaler;

TEST(PictureScaler, ThePictureFillsTheLargestCentredAreaWithItsSidesKept) {
  struct Case {
    int width, height;
    PictureRect area;
  };
  const Case cases[] = {
      {800, 600, {0, 0, 800, 600}},        // its own size
      {1024, 768, {0, 0, 1024, 768}},      // the same sides, larger
      {1920, 1080, {240, 0, 1680, 1080}},  // wide: bars left and right
      {1280, 1024, {0, 32, 1280, 992}},    // tall: bars above and below
      {1600, 1200, {0, 0, 1600, 1200}},    // twice its size
      {640, 480, {0, 0, 640, 480}},        // smaller
      {1366, 768, {171, 0, 1195, 768}},    // an odd difference: the extra pixel to the right
      {0, 768, {0, 0, 0, 0}},
  };
  for (const Case& c : cases) {
    // Right and bottom are exclusive. For 1920x1080 the height limits the size: 1080 * 800 / 600 =
    // 1440 columns, leaving 240 on either side, so the area runs from 240 to 1680. A zero width
    // gives an empty area.
    const PictureRect r = FitPicture(800, 600, c.width, c.height);
    EXPECT_TRUE(r.left == c.area.left && r.top == c.area.top && r.right == c.area.right &&
                r.bottom == c.area.bottom)
        << c.width << "x" << c.height << ": " << r.left << "," << r.top << "," << r.right << "," << r.bottom;
  }
}

std::vector<uint32_t> RandomPicture(int width, int height, uint32_t seed) {
  std::mt19937 random(seed);
  std::vector<uint32_t> picture(size_t(width) * height);
  for (uint32_t& pixel : picture) pixel = random();
  return picture;
}

// Scales into a fresh buffer, so nothing from an earlier call can hide a pixel that was not
// written. Row strides are in bytes, four per pixel.
std::vector<uint32_t> ScaleWhole(PictureScaler& scaler, const std::vector<uint32_t>& picture) {
  std::vector<uint32_t> out(size_t(scaler.Width()) * scaler.Height(), 0);
  scaler.Scale(reinterpret_cast<const uint8_t*>(picture.data()), scaler.SourceWidth() * 4,
               reinterpret_cast<uint8_t*>(out.data()), scaler.Width() * 4,
               {0, 0, scaler.Width(), scaler.Height()});
  return out;
}

uint8_t Channel(uint32_t pixel, int channel) { return static_cast<uint8_t>(pixel >> (channel * 8)); }

TEST(PictureScaler, WholeMultiplesRepeatPixelsAndOtherSizesBlendNeighbours) {
  const std::vector<uint32_t> picture = RandomPicture(8, 6, 1);
  PictureScaler scaler;
  scaler.SetSizes(8, 6, 16, 12);
  ASSERT_TRUE(scaler.IsWholeMultiple());
  std::vector<uint32_t> out = ScaleWhole(scaler, picture);
  for (int y = 0; y < 12; ++y) {
    for (int x = 0; x < 16; ++x)
      ASSERT_EQ(out[size_t(y) * 16 + x], picture[size_t(y / 2) * 8 + x / 2]) << x << "," << y;
  }

  // 8 to 10 columns and 6 to 6 rows: each output pixel lies between its two source pixels.
  scaler.SetSizes(8, 6, 10, 6);
  // The row count stays at 6, so rows do not blend and the check needs to look only along row y.
  ASSERT_FALSE(scaler.IsWholeMultiple());
  out = ScaleWhole(scaler, picture);
  for (int y = 0; y < 6; ++y) {
    for (int x = 0; x < 10; ++x) {
      // Maps the output pixel's centre back to the source. x = 1 gives 1.5 * 0.8 - 0.5 = 0.7,
      // between columns 0 and 1; x = 0 gives -0.1 and x = 9 gives 7.1, which the clamp holds to
      // the edge columns.
      const double centre = std::clamp((x + 0.5) * 8.0 / 10.0 - 0.5, 0.0, 7.0);
      const int a = static_cast<int>(centre), b = std::min(a + 1, 7);
      for (int channel = 0; channel < 4; ++channel) {
        const int low = std::min(Channel(picture[size_t(y) * 8 + a], channel),
                                 Channel(picture[size_t(y) * 8 + b], channel));
        const int high = std::max(Channel(picture[size_t(y) * 8 + a], channel),
                                  Channel(picture[size_t(y) * 8 + b], channel));
        const int v = Channel(out[size_t(y) * 10 + x], channel);
        // Testing for a range leaves the scaler free in its weights and rounding.
        ASSERT_TRUE(v >= low && v <= high) << x << "," << y << " channel " << channel;
      }
    }
  }

  // One colour stays that colour everywhere, edges included.
  const std::vector<uint32_t> flat(8 * 6, 0xFF102030u);
  // Both directions blend here, so weights that do not add up to a whole would shift the colour.
  scaler.SetSizes(8, 6, 13, 9);
  for (uint32_t pixel : ScaleWhole(scaler, flat)) ASSERT_EQ(pixel, 0xFF102030u);
}

// A change scaled alone, over the output rectangle it reaches, leaves what scaling the whole
// changed picture gives: no seams, nothing stale.
TEST(PictureScaler, AChangedRectangleScaledAloneMatchesTheWholePictureScaledAgain) {
  struct Case {
    int width, height;
  };
  const Case sizes[] = {{1024, 768}, {1440, 1080}, {1600, 1200}, {640, 480}, {1000, 600}};
  // A corner pixel, a block, the opposite corner, a full row and a full column, so that the edges
  // and long thin areas are covered.
  const PictureRect changes[] = {
      {0, 0, 1, 1}, {100, 50, 132, 82}, {799, 599, 800, 600}, {0, 300, 800, 301}, {400, 0, 401, 600}};
  for (const Case& size : sizes) {
    PictureScaler scaler;
    scaler.SetSizes(800, 600, size.width, size.height);
    std::vector<uint32_t> picture = RandomPicture(800, 600, 2);
    std::vector<uint32_t> shown = ScaleWhole(scaler, picture);
    uint32_t seed = 3;
    for (const PictureRect& change : changes) {
      std::mt19937 random(seed++);
      for (int y = change.top; y < change.bottom; ++y) {
        for (int x = change.left; x < change.right; ++x) picture[size_t(y) * 800 + x] = random();
      }
      // This rectangle has to include the output pixels that blend in a changed source pixel from
      // next door; one too small would leave old colours at its border.
      const PictureRect out = scaler.OutputRectFor(change);
      // Both pointers address the whole pictures, not the rectangle's corner. The result stays in
      // shown for the next change, so an error would carry forward.
      scaler.Scale(reinterpret_cast<const uint8_t*>(picture.data()), 800 * 4,
                   reinterpret_cast<uint8_t*>(shown.data()), size.width * 4, out);
      ASSERT_EQ(shown, ScaleWhole(scaler, picture))
          << size.width << "x" << size.height << " change at " << change.left << "," << change.top;
    }
  }
}

}  // namespace
