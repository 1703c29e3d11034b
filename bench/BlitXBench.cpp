// Transformed sprite draws against what a user would otherwise reach for, in the same run:
// the engine's BlitX (position 200.5, rotation 30 degrees, scale 0.7, bilinear on) against
// SDL_RenderCopyEx of SDL's software renderer (linear scaling) and pixman's transformed
// composite (bilinear OVER), for 64x64 and 256x256 32-bit sprites with a soft-edged disc;
// and the fast path (a whole-pixel translation) against SDL_BlitSurface with alpha blending.
// The destination is a 640x480 32-bit frame in every case. Rates are in Mpixel/s of sprite.
#include <cmath>
#include <cstdint>
#include <cstring>
#include <vector>

#include <SDL.h>
#include <benchmark/benchmark.h>
#include <pixman.h>

#include "blit/Color.h"
#include "frame/BlitX.h"
#include "frame/Frame.h"

namespace {

// Times the same generated sprite through several drawing libraries. Each case builds a Disc
// image, prepares its source, target and transform once, and loops over the draw alone;
// DoNotOptimize on the target's pixels keeps that draw from being dropped. The target is not
// cleared between iterations, so each draw blends over the last. Report then turns the iteration
// count into a rate by source area, so a draw at scale 0.7 is credited with the full sprite though
// it covers about half as many pixels.
constexpr int kWidth = 640, kHeight = 480;
constexpr float kAngle = 30.0f, kScale = 0.7f, kX = 200.5f, kY = 180.0f;

// Returns rows from the top down as 0xAARRGGBB with straight alpha, the colour kept even where
// alpha is 0. The pixman case must premultiply it first.
std::vector<uint32_t> Disc(int size) {
  std::vector<uint32_t> argb(size_t(size) * size);
  for (int y = 0; y < size; ++y) {
    for (int x = 0; x < size; ++x) {
      // Measures from pixel centres, so the disc is symmetric: at size 64, x = 0 gives -31.5 and x
      // = 63 gives 31.5.
      const float dx = x - size / 2.0f + 0.5f, dy = y - size / 2.0f + 0.5f;
      const float r = std::sqrt(dx * dx + dy * dy) / (size / 2.0f);
      // Alpha falls from 255 at r = 0.8 to 0 at the rim; r = 0.9 gives about 127. Testing r >= 1
      // first keeps a negative float out of the unsigned conversion.
      const uint32_t alpha = r >= 1.0f ? 0 : r > 0.8f ? uint32_t((1.0f - r) * 5.0f * 255.0f) : 255;
      const uint32_t rgb =
          uint32_t((x * 255 / size) << 16) | uint32_t((y * 255 / size) << 8) | uint32_t((x ^ y) & 0xFF);
      argb[size_t(y) * size + x] = (alpha << 24) | rgb;
    }
  }
  return argb;
}

// One memcpy fills the frame, which relies on its 32-bit rows lying back to back without padding:
// 16384 bytes at size 64.
void FillFrame(CFrame& frame, const std::vector<uint32_t>& argb, int size) {
  frame.Create(size, size, 32);
  std::memcpy(frame.GetPixels(), argb.data(), argb.size() * 4);  // bytes blue, green, red, alpha
}

// Call after the loop, when the iteration count is final. At size 64 each iteration adds 4096
// pixels.
void Report(benchmark::State& state, int size) {
  state.counters["Mpixel/s"] =
      benchmark::Counter(double(size) * size * double(state.iterations()) / 1e6, benchmark::Counter::kIsRate);
}

void BM_BlitX_Transformed(benchmark::State& state) {
  const int size = int(state.range(0));
  CFrame sprite, target;
  FillFrame(sprite, Disc(size), size);
  target.Create(kWidth, kHeight, 32);
  // The switch is global, so its value is saved here and put back after the loop; otherwise later
  // cases would run with it changed.
  const uint8_t smooth = BlitXSmoothSwitchProps;
  BlitXSmoothSwitchProps = 1;
  CBlitXParams params(&sprite, kX, kY, kAngle, kScale, kScale, ColorWhite, 0, size / 2.0f, size / 2.0f, 1);
  for (auto _ : state) {
    params.Draw(&target);
    benchmark::DoNotOptimize(target.GetPixels());
  }
  BlitXSmoothSwitchProps = smooth;
  Report(state, size);
}

void BM_SDL_RenderCopyEx(benchmark::State& state) {
  const int size = int(state.range(0));
  std::vector<uint32_t> argb = Disc(size);
  SDL_Surface* target = SDL_CreateRGBSurfaceWithFormat(0, kWidth, kHeight, 32, SDL_PIXELFORMAT_ARGB8888);
  SDL_Renderer* renderer = SDL_CreateSoftwareRenderer(target);
  // The surface borrows argb's memory, so the vector must outlive it.
  SDL_Surface* sprite =
      SDL_CreateRGBSurfaceWithFormatFrom(argb.data(), size, size, 32, size * 4, SDL_PIXELFORMAT_ARGB8888);
  SDL_Texture* texture = SDL_CreateTextureFromSurface(renderer, sprite);
  SDL_SetTextureBlendMode(texture, SDL_BLENDMODE_BLEND);
  SDL_SetTextureScaleMode(texture, SDL_ScaleModeLinear);
  const float scaled = size * kScale;
  // The rectangle is placed by its corner, so half the scaled size is taken off to centre it on
  // (kX, kY): at size 64 it is 44.8 wide and starts at 178.1, 157.6. The pivot below is relative
  // to that corner.
  const SDL_FRect destination{kX - scaled / 2, kY - scaled / 2, scaled, scaled};
  const SDL_FPoint centre{scaled / 2, scaled / 2};
  for (auto _ : state) {
    SDL_RenderCopyExF(renderer, texture, nullptr, &destination, kAngle, &centre, SDL_FLIP_NONE);
    // SDL may queue render commands; flushing inside the loop makes the timing include the drawing
    // itself.
    SDL_RenderFlush(renderer);
    benchmark::DoNotOptimize(target->pixels);
  }
  // The texture belongs to the renderer and the renderer draws into target, so they are released
  // in that order.
  SDL_DestroyTexture(texture);
  SDL_FreeSurface(sprite);
  SDL_DestroyRenderer(renderer);
  SDL_FreeSurface(target);
  Report(state, size);
}

void BM_Pixman_Transformed(benchmark::State& state) {
  const int size = int(state.range(0));
  std::vector<uint32_t> argb = Disc(size);
  for (uint32_t& p : argb) {  // pixman's formats are premultiplied
    const uint32_t a = p >> 24;
    // Adding 127 rounds to nearest: 200 at alpha 128 becomes 100. The lambda reads p by reference,
    // which works because p is assigned only after all three channels are computed.
    auto channel = [&](int shift) { return ((((p >> shift) & 0xFF) * a + 127) / 255) << shift; };
    p = (a << 24) | channel(16) | channel(8) | channel(0);
  }
  std::vector<uint32_t> pixels(size_t(kWidth) * kHeight);
  pixman_image_t* source = pixman_image_create_bits(PIXMAN_a8r8g8b8, size, size, argb.data(), size * 4);
  pixman_image_t* target =
      pixman_image_create_bits(PIXMAN_a8r8g8b8, kWidth, kHeight, pixels.data(), kWidth * 4);
  // Destination to source: about the sprite's centre, rotated back and scaled up.
  const double a = -kAngle * M_PI / 180.0, c = std::cos(a) / kScale, s = std::sin(a) / kScale;
  const double half = size / 2.0;
  // Half the diagonal of the scaled sprite, with 0.7072 just above half the root of 2, plus a
  // pixel of margin. Size 64 gives 33, hence a 66x66 box that holds the sprite at any angle.
  const int reach = int(std::ceil(size * kScale * 0.7072)) + 1;
  const int left = int(std::floor(kX)) - reach, top = int(std::floor(kY)) - reach;
  // Source point of destination pixel (left + u, top + v), u and v from the composite's origin.
  const double ox = left - kX, oy = top - kY;
  pixman_transform_t transform;
  pixman_transform_init_identity(&transform);
  transform.matrix[0][0] = pixman_double_to_fixed(c);
  transform.matrix[0][1] = pixman_double_to_fixed(-s);
  // The offsets make the destination point (kX, kY) land on the sprite's centre: at size 64, u =
  // 33.5 and v = 33 cancel ox and oy, leaving 32.
  transform.matrix[0][2] = pixman_double_to_fixed(c * ox - s * oy + half);
  transform.matrix[1][0] = pixman_double_to_fixed(s);
  transform.matrix[1][1] = pixman_double_to_fixed(c);
  transform.matrix[1][2] = pixman_double_to_fixed(s * ox + c * oy + half);
  pixman_image_set_transform(source, &transform);
  pixman_image_set_filter(source, PIXMAN_FILTER_BILINEAR, nullptr, 0);
  // Samples outside the sprite read as transparent, so OVER leaves the box's corners unchanged.
  pixman_image_set_repeat(source, PIXMAN_REPEAT_NONE);
  for (auto _ : state) {
    pixman_image_composite32(PIXMAN_OP_OVER, source, nullptr, target, 0, 0, 0, 0, left, top, 2 * reach,
                             2 * reach);
    benchmark::DoNotOptimize(pixels.data());
  }
  pixman_image_unref(source);
  pixman_image_unref(target);
  Report(state, size);
}

void BM_BlitX_Fast(benchmark::State& state) {
  const int size = int(state.range(0));
  CFrame sprite, target;
  FillFrame(sprite, Disc(size), size);
  target.Create(kWidth, kHeight, 32);
  // Whole coordinates, no rotation and unit scale, with a zero origin so that the sprite covers
  // the same rectangle as in the SDL_BlitSurface case.
  CBlitXParams params(&sprite, 200, 180, 0, 1, 1, ColorWhite, 0, 0, 0, 1);
  for (auto _ : state) {
    params.Draw(&target);
    benchmark::DoNotOptimize(target.GetPixels());
  }
  Report(state, size);
}

void BM_SDL_BlitSurface(benchmark::State& state) {
  const int size = int(state.range(0));
  std::vector<uint32_t> argb = Disc(size);
  SDL_Surface* target = SDL_CreateRGBSurfaceWithFormat(0, kWidth, kHeight, 32, SDL_PIXELFORMAT_ARGB8888);
  SDL_Surface* sprite =
      SDL_CreateRGBSurfaceWithFormatFrom(argb.data(), size, size, 32, size * 4, SDL_PIXELFORMAT_ARGB8888);
  SDL_SetSurfaceBlendMode(sprite, SDL_BLENDMODE_BLEND);
  for (auto _ : state) {
    // SDL_BlitSurface writes the clipped rectangle back into its argument, so it is set afresh for
    // every draw.
    SDL_Rect destination{200, 180, size, size};
    SDL_BlitSurface(sprite, nullptr, target, &destination);
    benchmark::DoNotOptimize(target->pixels);
  }
  SDL_FreeSurface(sprite);
  SDL_FreeSurface(target);
  Report(state, size);
}

}  // namespace

BENCHMARK(BM_BlitX_Transformed)->Arg(64)->Arg(256);
BENCHMARK(BM_SDL_RenderCopyEx)->Arg(64)->Arg(256);
BENCHMARK(BM_Pixman_Transformed)->Arg(64)->Arg(256);
BENCHMARK(BM_BlitX_Fast)->Arg(64)->Arg(256);
BENCHMARK(BM_SDL_BlitSurface)->Arg(64)->Arg(256);
