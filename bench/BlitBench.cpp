// The blitter's hot pairs against SDL2's SDL_BlitSurface and pixman's pixman_image_composite on
// the same formats and against memcpy of the same destination bytes (the limit: row by row as
// the engine writes them, and as many bytes in one hot memcpy), at 640x480, 1024x768 and for
// batches of 64 sprites of 64x64. Every run reports Mpixel/s; the table
// printed at the end gives the engine's rate as a share of each rival's, from the medians of
// the repetitions (or the one run without repetitions).
//
// clang-format off
//   pair            engine                                 SDL / pixman
//   Alpha32To32     "Transparent Mask", per-pixel alpha    BLENDMODE_BLEND ARGB8888 / OVER a8r8g8b8
//   Convert32To16   "Normal", truncating                   ARGB8888 to RGB565 / SRC a8r8g8b8 to r5g6b5
//   Convert24To16   "Normal", rounding                     BGR24 to RGB565 (SDL's generic path) / SRC r8g8b8
//   Palette8To16    "Normal" through the palette table     INDEX8 to RGB565 / -
//   RunLength16     translucent run-length 5-6-5 sprite    RLE ARGB8888 onto RGB565 / OVER a8r8g8b8 onto r5g6b5
//   Brighten16      the screen's brighten type (adds)      - (SDL cannot brighten) / SRC, then ADD of the amount
//   Darken16        the screen's darken type               colour-modulated RGB565 copy (SDL's generic path)
//                                                          / SRC through a component-alpha grey mask
//   Copy16, Copy32  "Normal" between frames of one format  BLENDMODE_NONE copy / SRC
//   WrapTiled16     a 64x64 tile wrapped over the area     one BlitSurface per tile / SRC with repeat
// clang-format on
#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <map>
#include <memory>
#include <random>
#include <string>
#include <vector>

#include <SDL.h>
#include <benchmark/benchmark.h>
#include <pixman.h>

#include "blit/BlitDispatch.h"
#include "blit/BlitTables.h"
#include "blit/BrightnessBlitTypes.h"
#include "blit/NormalBlitType.h"
#include "blit/Palette.h"
#include "blit/WrapBlitType.h"
#include "frame/Frame.h"

namespace {

enum class Case {
  Alpha32To32,
  Convert32To16,
  Convert24To16,
  Palette8To16,
  RunLength16,
  Brighten16,
  Darken16,
  Copy16,
  Copy32,
  WrapTiled16
};
enum class Size { VGA, XGA, Sprites };
enum class Impl { Engine, Sdl, Pixman, Memcpy, MemcpyWhole };

const char* CaseName(Case c) {
  static const char* names[] = {"Alpha32To32", "Convert32To16", "Convert24To16", "Palette8To16",
                                "RunLength16", "Brighten16",    "Darken16",      "Copy16",
                                "Copy32",      "WrapTiled16"};
  return names[static_cast<int>(c)];
}
const char* SizeName(Size s) {
  static const char* names[] = {"640x480", "1024x768", "64x64x64"};
  return names[static_cast<int>(s)];
}
const char* ImplName(Impl i) {
  static const char* names[] = {"engine", "sdl", "pixman", "memcpy", "memcpy1"};
  return names[static_cast<int>(i)];
}

constexpr int kSprite = 64;
constexpr int kSprites = 64;

int SourceBits(Case c) {
  switch (c) {
    case Case::Alpha32To32:
    case Case::Convert32To16:
      return 32;
    case Case::Convert24To16:
      return 24;
    case Case::Palette8To16:
      return 8;
    case Case::Copy32:
      return 32;
    default:
      return 16;
  }
}
int DestBits(Case c) { return c == Case::Alpha32To32 || c == Case::Copy32 ? 32 : 16; }

Uint32 SdlFormat(int bits) {
  switch (bits) {
    case 8:
      return SDL_PIXELFORMAT_INDEX8;
    case 16:
      return SDL_PIXELFORMAT_RGB565;
    case 24:
      return SDL_PIXELFORMAT_BGR24;  // bytes blue, green, red
    default:
      return SDL_PIXELFORMAT_ARGB8888;  // bytes blue, green, red, alpha
  }
}

// Colour data shaped like game art: smooth gradients, and for sprites a disc with a soft edge
// (opaque inside, translucent ring, transparent outside).
struct Picture {
  int width, height;
  std::vector<uint32_t> argb;
  Picture(int w, int h, bool disc) : width(w), height(h), argb(size_t(w) * h) {
    std::mt19937 rng(7);
    for (int y = 0; y < h; ++y) {
      for (int x = 0; x < w; ++x) {
        uint32_t alpha = 255;
        if (disc) {
          const float dx = x - w / 2.0f + 0.5f, dy = y - h / 2.0f + 0.5f;
          const float r = std::sqrt(dx * dx + dy * dy) / (w / 2.0f);
          alpha = r >= 1.0f ? 0 : r > 0.8f ? static_cast<uint32_t>((1.0f - r) * 5.0f * 255.0f) : 255;
        } else if (rng() % 4 == 0) {
          alpha = rng() & 0xFF;
        }
        const uint32_t rgb = ((x * 255 / w) << 16) | ((y * 255 / h) << 8) | ((x ^ y) & 0xFF);
        argb[size_t(y) * w + x] = (alpha << 24) | rgb;
      }
    }
  }
};

uint32_t To565(uint32_t argb) {
  return ((argb >> 8) & 0xF800) | ((argb >> 5) & 0x07E0) | ((argb >> 3) & 0x1F);
}

pixman_format_code_t PixmanFormat(int bits) {
  switch (bits) {
    case 16:
      return PIXMAN_r5g6b5;
    case 24:
      return PIXMAN_r8g8b8;  // bytes blue, green, red
    default:
      return PIXMAN_a8r8g8b8;
  }
}

// One engine frame, one SDL surface and one pixman image holding the same picture in the same
// format (the pixman image shares the SDL surface's pixels).
struct Image {
  std::unique_ptr<CFrame> frame;
  SDL_Surface* surface = nullptr;
  pixman_image_t* image = nullptr;
  ~Image() {
    if (image != nullptr) pixman_image_unref(image);
    SDL_FreeSurface(surface);
  }
};

void Fill(Image& image, const Picture& picture, int bits, SDL_Palette* palette) {
  image.frame = std::make_unique<CFrame>();
  image.frame->Create(picture.width, picture.height, bits);
  image.surface = SDL_CreateRGBSurfaceWithFormat(0, picture.width, picture.height, bits, SdlFormat(bits));
  if (palette != nullptr) SDL_SetSurfacePalette(image.surface, palette);
  if (bits != 8)
    image.image =
        pixman_image_create_bits(PixmanFormat(bits), picture.width, picture.height,
                                 static_cast<uint32_t*>(image.surface->pixels), image.surface->pitch);
  uint8_t* pixels = image.frame->GetPixels();
  const int bytes = bits / 8;
  for (int y = 0; y < picture.height; ++y) {
    for (int x = 0; x < picture.width; ++x) {
      const uint32_t argb = picture.argb[size_t(y) * picture.width + x];
      uint32_t value = argb;
      if (bits == 16) value = To565(argb);
      if (bits == 8) value = (argb ^ (argb >> 8)) & 0xFF;
      std::memcpy(pixels + (size_t(y) * picture.width + x) * bytes, &value, bytes);
      std::memcpy(
          static_cast<uint8_t*>(image.surface->pixels) + size_t(y) * image.surface->pitch + size_t(x) * bytes,
          &value, bytes);
    }
  }
}

// A translucent run-length 5-6-5 frame of the picture: opaque runs in plane 0, translucent
// runs in plane 4 with their alpha bytes in plane 3.
std::unique_ptr<CFrame> RunLengthFrame(const Picture& picture) {
  std::vector<uint8_t> planes[5];
  std::vector<uint32_t> rows[5];
  auto emit = [](std::vector<uint8_t>& plane, int kind, std::vector<uint16_t>& values) {
    size_t at = 0;
    while (at < values.size()) {
      const size_t n = std::min<size_t>(63, values.size() - at);
      if (kind == 0) {
        plane.push_back(static_cast<uint8_t>(0x80 | n));
      } else {
        plane.push_back(static_cast<uint8_t>(0x40 | n));
        for (size_t i = 0; i < n; ++i) {
          plane.push_back(static_cast<uint8_t>(values[at + i]));
          plane.push_back(static_cast<uint8_t>(values[at + i] >> 8));
        }
      }
      at += n;
    }
    values.clear();
  };
  for (int y = 0; y < picture.height; ++y) {
    rows[0].push_back(static_cast<uint32_t>(planes[0].size()));
    rows[4].push_back(static_cast<uint32_t>(planes[4].size()));
    rows[3].push_back(static_cast<uint32_t>(planes[3].size()));
    // Each pixel belongs to one class: 0 transparent, 1 opaque, 2 translucent. Each plane skips
    // what the other draws.
    for (int plane : {0, 4}) {
      std::vector<uint16_t> run;
      int runKind = -1;
      for (int x = 0; x < picture.width; ++x) {
        const uint32_t argb = picture.argb[size_t(y) * picture.width + x];
        const uint32_t a = argb >> 24;
        const bool mine = plane == 0 ? a == 255 : (a != 0 && a != 255);
        const int kind = mine ? 1 : 0;
        if (kind != runKind && !run.empty()) emit(planes[plane], runKind, run);
        runKind = kind;
        run.push_back(static_cast<uint16_t>(To565(argb)));
        if (mine && plane == 4) planes[3].push_back(static_cast<uint8_t>(a));
      }
      if (!run.empty()) emit(planes[plane], runKind, run);
    }
  }
  auto frame = std::make_unique<CFrame>();
  frame->CreateRunLength(picture.width, picture.height, kFormat16 | kFormatRunLengthTranslucent, planes,
                         rows);
  return frame;
}

struct Fixture {
  Case c;
  Size size;
  int destWidth = 640, destHeight = 480;
  Image source, dest;
  std::unique_ptr<CFrame> runLength;
  SDL_Palette* palette = nullptr;
  CPalette gamePalette;
  std::vector<SDL_Rect> positions;
  std::vector<uint8_t> copyFrom;
  std::vector<uint8_t> whole, wholeTo;
  CBlitType* blitType = nullptr;
  pixman_op_t pixmanOp = PIXMAN_OP_SRC;
  pixman_image_t* pixmanMask = nullptr;    // Darken16: the grey factor per channel
  pixman_image_t* pixmanAmount = nullptr;  // Brighten16: the amount added

  Fixture(Case cs, Size sz) : c(cs), size(sz) {
    BuildBlitColorTables();
    if (size == Size::XGA) destWidth = 1024, destHeight = 768;
    const bool sprites = size == Size::Sprites;
    const int sw = c == Case::WrapTiled16 || sprites ? kSprite : destWidth;
    const int sh = c == Case::WrapTiled16 || sprites ? kSprite : destHeight;
    // A full-screen run-length source keeps the sprites' transparent parts.
    const Picture sourcePicture(sw, sh, sprites || c == Case::RunLength16);
    const Picture destPicture(destWidth, destHeight, false);

    palette = SDL_AllocPalette(256);
    gamePalette.SetKind(CPalette::kColors);
    SDL_Color colours[256];
    for (int i = 0; i < 256; ++i) {
      colours[i] =
          SDL_Color{static_cast<Uint8>(i), static_cast<Uint8>(255 - i), static_cast<Uint8>(i * 7), 255};
      gamePalette.SetEntry(i, colours[i].r, colours[i].g, colours[i].b);
    }
    SDL_SetPaletteColors(palette, colours, 0, 256);
    BuildPaletteColorTables(gamePalette);

    const int sourceBits = c == Case::RunLength16 ? 32 : SourceBits(c);
    Fill(source, sourcePicture, sourceBits, sourceBits == 8 ? palette : nullptr);
    Fill(dest, destPicture, DestBits(c), nullptr);
    copyFrom.assign(size_t(destWidth) * destHeight * (DestBits(c) / 8), 0x5A);

    switch (c) {
      case Case::Alpha32To32:
        blitType = GetTransparentMaskBlitType();
        SDL_SetSurfaceBlendMode(source.surface, SDL_BLENDMODE_BLEND);
        pixmanOp = PIXMAN_OP_OVER;
        break;
      case Case::RunLength16:
        runLength = RunLengthFrame(sourcePicture);
        blitType = GetTransparentMaskBlitType();
        SDL_SetSurfaceBlendMode(source.surface, SDL_BLENDMODE_BLEND);
        SDL_SetSurfaceRLE(source.surface, 1);
        pixmanOp = PIXMAN_OP_OVER;
        break;
      case Case::Brighten16: {
        GetBrightenBlitType()->SetBrightnessLevel(32);
        blitType = GetBrightenBlitType();
        // The kernel adds 32 >> 3 to red and blue and 32 >> 2 to green, in 5-6-5 units.
        const pixman_color_t amount{4 << 11, 8 << 10, 4 << 11, 0xFFFF};
        pixmanAmount = pixman_image_create_solid_fill(&amount);
        break;
      }
      case Case::Darken16: {
        GetDarkenBlitType()->SetBrightnessLevel(32);
        blitType = GetDarkenBlitType();
        SDL_SetSurfaceColorMod(source.surface, 223, 223, 223);
        const pixman_color_t grey{223 * 257, 223 * 257, 223 * 257, 0xFFFF};
        pixmanMask = pixman_image_create_solid_fill(&grey);
        pixman_image_set_component_alpha(pixmanMask, 1);
        break;
      }
      case Case::WrapTiled16:
        blitType = GetWrapBlitType();
        pixman_image_set_repeat(source.image, PIXMAN_REPEAT_NORMAL);
        break;
      default:
        blitType = GetNormalBlitType();
        SDL_SetSurfaceBlendMode(source.surface, SDL_BLENDMODE_NONE);
        break;
    }
    if (sprites && c != Case::WrapTiled16) {
      std::mt19937 rng(11);
      for (int i = 0; i < kSprites; ++i)
        positions.push_back(SDL_Rect{static_cast<int>(rng() % (destWidth - kSprite)),
                                     static_cast<int>(rng() % (destHeight - kSprite)), kSprite, kSprite});
    }
  }
  ~Fixture() {
    if (pixmanMask != nullptr) pixman_image_unref(pixmanMask);
    if (pixmanAmount != nullptr) pixman_image_unref(pixmanAmount);
    SDL_FreePalette(palette);
    CPalette empty;
    BuildPaletteColorTables(empty);
  }

  // Pixels written per iteration.
  int64_t Pixels() const {
    if (!positions.empty()) return int64_t(positions.size()) * kSprite * kSprite;
    return int64_t(destWidth) * destHeight;
  }

  void RunEngine() {
    CFrame* from = runLength ? runLength.get() : source.frame.get();
    if (!positions.empty()) {
      for (const SDL_Rect& p : positions)
        dest.frame->Blit(from, CRect{0, 0, kSprite, kSprite}, CRect{p.x, p.y, p.x + kSprite, p.y + kSprite},
                         blitType);
      return;
    }
    const CRect area{0, 0, destWidth, destHeight};
    dest.frame->Blit(from, area, area, blitType);
  }

  void RunSdl() {
    if (!positions.empty()) {
      for (const SDL_Rect& p : positions) {
        SDL_Rect at = p;
        SDL_BlitSurface(source.surface, nullptr, dest.surface, &at);
      }
      return;
    }
    if (c == Case::WrapTiled16) {
      for (int y = 0; y < destHeight; y += kSprite) {
        for (int x = 0; x < destWidth; x += kSprite) {
          SDL_Rect at{x, y, kSprite, kSprite};
          SDL_BlitSurface(source.surface, nullptr, dest.surface, &at);
        }
      }
      return;
    }
    SDL_BlitSurface(source.surface, nullptr, dest.surface, nullptr);
  }

  // Whether the rival runs this pair at all.
  static bool SdlRuns(Case c) { return c != Case::Brighten16; }
  static bool PixmanRuns(Case c) { return c != Case::Palette8To16; }

  void Composite(int x, int y, int width, int height) {
    pixman_image_composite32(pixmanOp, source.image, pixmanMask, dest.image, 0, 0, 0, 0, x, y, width, height);
    if (pixmanAmount != nullptr)
      pixman_image_composite32(PIXMAN_OP_ADD, pixmanAmount, nullptr, dest.image, 0, 0, 0, 0, x, y, width,
                               height);
  }

  void RunPixman() {
    if (!positions.empty()) {
      for (const SDL_Rect& p : positions) Composite(p.x, p.y, kSprite, kSprite);
      return;
    }
    Composite(0, 0, destWidth, destHeight);
  }

  // As many bytes as the engine writes in one hot memcpy: the speed of memory itself.
  void RunMemcpyWhole() {
    const size_t bytes = size_t(Pixels()) * size_t(DestBits(c) / 8);
    if (whole.size() < bytes) whole.assign(bytes, 0x5A), wholeTo.assign(bytes, 0);
    std::memcpy(wholeTo.data(), whole.data(), bytes);
  }

  // The bytes the engine writes: each sprite's rows, or the whole destination. Sprites are
  // copied from one sprite's worth of bytes, as the engine and SDL read one sprite: the source
  // itself where the formats match.
  void RunMemcpy() {
    uint8_t* to = dest.frame->GetPixels();
    const int bytes = DestBits(c) / 8;
    if (!positions.empty()) {
      const size_t pitch = size_t(destWidth) * bytes;
      // The library's memcpy, not the compiler's inline copy of a size it knows.
      size_t row = size_t(kSprite) * bytes;
      benchmark::DoNotOptimize(row);
      const uint8_t* from = copyFrom.data();
      if (SourceBits(c) == DestBits(c) && !runLength) from = source.frame->GetPixels();
      for (const SDL_Rect& p : positions)
        for (int y = 0; y < kSprite; ++y)
          std::memcpy(to + size_t(p.y + y) * pitch + size_t(p.x) * bytes, from + size_t(y) * row, row);
      return;
    }
    std::memcpy(to, copyFrom.data(), copyFrom.size());
  }
};

void RunBenchmark(benchmark::State& state, Case c, Size size, Impl impl) {
  Fixture fixture(c, size);
  for (auto _ : state) {
    switch (impl) {
      case Impl::Engine:
        fixture.RunEngine();
        break;
      case Impl::Sdl:
        fixture.RunSdl();
        break;
      case Impl::Pixman:
        fixture.RunPixman();
        break;
      case Impl::Memcpy:
        fixture.RunMemcpy();
        break;
      case Impl::MemcpyWhole:
        fixture.RunMemcpyWhole();
        break;
    }
    benchmark::ClobberMemory();
  }
  state.counters["Mpixel/s"] = benchmark::Counter(double(fixture.Pixels()) * double(state.iterations()) / 1e6,
                                                  benchmark::Counter::kIsRate);
}

// The console output plus, at the end, each engine rate as a share of SDL's, pixman's and
// memcpy's. Rates are the medians: the median aggregate when repetitions ran, else the median
// of the runs seen.
class RatioReporter : public benchmark::ConsoleReporter {
 public:
  void ReportRuns(const std::vector<Run>& runs) override {
    ConsoleReporter::ReportRuns(runs);
    for (const Run& run : runs) {
      auto found = run.counters.find("Mpixel/s");
      if (found == run.counters.end() || run.error_occurred) continue;
      const std::string name = run.run_name.str();
      if (run.run_type == Run::RT_Iteration)
        m_Runs[name].push_back(found->second.value);
      else if (run.aggregate_name == "median")
        m_Medians[name] = found->second.value;
    }
  }
  void Finalize() override {
    ConsoleReporter::Finalize();
    std::printf("\n%-26s %10s %10s %10s %10s %10s %8s %9s %9s %9s\n", "pair", "engine", "sdl", "pixman",
                "memcpy", "memcpy1", "vs sdl", "vs pixman", "vs memcpy", "vs 1 copy");
    for (int c = 0; c <= static_cast<int>(Case::WrapTiled16); ++c) {
      for (int s = 0; s <= static_cast<int>(Size::Sprites); ++s) {
        const std::string base = std::string(CaseName(Case(c))) + "/" + SizeName(Size(s)) + "/";
        const double engine = Rate(base + "engine"), sdl = Rate(base + "sdl"), pixman = Rate(base + "pixman"),
                     copy = Rate(base + "memcpy"), one = Rate(base + "memcpy1");
        if (engine <= 0) continue;
        std::printf("%-26s %10.1f %10.1f %10.1f %10.1f %10.1f %8.2f %9.2f %9.2f %9.2f\n",
                    base.substr(0, base.size() - 1).c_str(), engine, sdl, pixman, copy, one,
                    sdl > 0 ? engine / sdl : 0.0, pixman > 0 ? engine / pixman : 0.0,
                    copy > 0 ? engine / copy : 0.0, one > 0 ? engine / one : 0.0);
      }
    }
  }

 private:
  double Rate(const std::string& name) const {
    auto median = m_Medians.find(name);
    if (median != m_Medians.end()) return median->second;
    auto found = m_Runs.find(name);
    if (found == m_Runs.end() || found->second.empty()) return 0.0;
    std::vector<double> values = found->second;
    std::sort(values.begin(), values.end());
    const size_t n = values.size();
    return n % 2 == 1 ? values[n / 2] : (values[n / 2 - 1] + values[n / 2]) / 2;
  }
  std::map<std::string, std::vector<double>> m_Runs;
  std::map<std::string, double> m_Medians;
};

void RegisterAll() {
  for (int c = 0; c <= static_cast<int>(Case::WrapTiled16); ++c) {
    for (int s = 0; s <= static_cast<int>(Size::Sprites); ++s) {
      // A tile covers a full screen: no sprite batch of it.
      if (Case(c) == Case::WrapTiled16 && Size(s) == Size::Sprites) continue;
      for (int i = 0; i <= static_cast<int>(Impl::MemcpyWhole); ++i) {
        if (Impl(i) == Impl::Sdl && !Fixture::SdlRuns(Case(c))) continue;
        if (Impl(i) == Impl::Pixman && !Fixture::PixmanRuns(Case(c))) continue;
        const std::string name =
            std::string(CaseName(Case(c))) + "/" + SizeName(Size(s)) + "/" + ImplName(Impl(i));
        benchmark::RegisterBenchmark(name.c_str(), RunBenchmark, Case(c), Size(s), Impl(i));
      }
    }
  }
}

}  // namespace

int main(int argc, char** argv) {
  RegisterAll();
  benchmark::Initialize(&argc, argv);
  if (benchmark::ReportUnrecognizedArguments(argc, argv)) return 1;
  RatioReporter reporter;
  benchmark::RunSpecifiedBenchmarks(&reporter);
  benchmark::Shutdown();
  return 0;
}
