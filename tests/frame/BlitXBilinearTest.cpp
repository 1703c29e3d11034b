/*
 * Draws the same random spans through CBlitXBilinear and through AGG's own bilinear filter and
 * demands equal colours. Each round makes an image and an inverted affine matrix, gives both
 * generators their own interpolator over that matrix, then compares eight spans pixel by pixel.
 * The seed is fixed, so a failing round number names the same case on the next run.
 */
#include "frame/BlitXBilinear.h"

#include <cstdint>
#include <random>
#include <vector>

#include <agg_image_accessors.h>
#include <agg_pixfmt_rgba.h>
#include <agg_span_image_filter_rgba.h>
#include <gtest/gtest.h>

namespace {

// The transformed blit's bilinear spans against AGG's filter on an edge-repeating accessor, over
// random images (one-pixel ones among them), turns, scales, mirrors and spans that reach far
// outside the image.
TEST(BlitXBilinear, GivesAggsBilinearSpansByteForByte) {
  std::mt19937 rng(17);
  for (int round = 0; round < 400; ++round) {
    // Every fourth round limits the width to 1 or 2 and every fifth the height, so that samples
    // meet images with hardly an interior.
    const unsigned w = 1 + rng() % (round % 4 == 0 ? 2 : 40), h = 1 + rng() % (round % 5 == 0 ? 2 : 40);
    std::vector<uint8_t> pixels(size_t(w) * h * 4);
    for (uint8_t& b : pixels) b = uint8_t(rng());
    agg::rendering_buffer image(pixels.data(), w, h, int(w * 4));
    agg::pixfmt_bgra32 format(image);
    agg::image_accessor_clone<agg::pixfmt_bgra32> accessor(format);

    agg::trans_affine m;
    m *= agg::trans_affine_translation(-double(rng() % 50), -double(rng() % 50));
    const double sx = (0.2 + double(rng() % 300) / 100.0) * (rng() % 4 ? 1 : -1);
    const double sy = (0.2 + double(rng() % 300) / 100.0) * (rng() % 4 ? 1 : -1);
    m *= agg::trans_affine_scaling(sx, sy);
    m *= agg::trans_affine_rotation(double(rng() % 6283) / 1000.0);
    m *= agg::trans_affine_translation(double(rng() % 20000) / 100.0, double(rng() % 20000) / 100.0);
    // The matrix was built from image to target; the interpolator walks target pixels and needs
    // the way back.
    m.invert();

    using Interpolator = agg::span_interpolator_linear<agg::trans_affine>;
    Interpolator oursMap(m), aggsMap(m);
    CBlitXBilinear ours(image, oursMap);
    agg::span_image_filter_rgba_bilinear<agg::image_accessor_clone<agg::pixfmt_bgra32>, Interpolator> aggs(
        accessor, aggsMap);
    for (int span = 0; span < 8; ++span) {
      const int x = int(rng() % 300) - 50, y = int(rng() % 300) - 50;
      const unsigned len = 1 + rng() % 120;
      std::vector<agg::rgba8> a(len), b(len);
      ours.generate(a.data(), x, y, len);
      aggs.generate(b.data(), x, y, len);
      for (unsigned i = 0; i < len; ++i) {
        ASSERT_TRUE(a[i].r == b[i].r && a[i].g == b[i].g && a[i].b == b[i].b && a[i].a == b[i].a)
            << "round " << round << ", span " << span << ", pixel " << i << " of an image " << w << "x" << h;
      }
    }
  }
}

}  // namespace
