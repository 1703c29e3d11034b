// The blitter's hot pairs against SDL2 on the same formats and against memcpy of the same
// destination bytes (the limit), at 640x480, 1024x768 and for batches of 64 sprites of 64x64.
// Every run reports Mpixel/s; the table printed at the end gives the engine's rate as a share of
// SDL's and of memcpy's.
//
//   Alpha32To32     "Transparent Mask", per-pixel alpha      SDL: BLENDMODE_BLEND ARGB8888
//   Convert32To16   "Normal", truncating                     SDL: ConvertPixels / BlitSurface to RGB565
//   Convert24To16   "Normal", rounding                       SDL: BGR24 to RGB565
//   Palette8To16    "Normal" through the palette table       SDL: INDEX8 to RGB565
//   RunLength16     translucent run-length 5-6-5 sprite      SDL: RLE-accelerated ARGB8888 onto RGB565
//   Brighten16      the screen's brighten type               SDL: colour-modulated RGB565 copy
//   WrapTiled16     a 64x64 tile wrapped over the area       SDL: one BlitSurface per tile
#include <SDL.h>
#include <benchmark/benchmark.h>

#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <map>
#include <memory>
#include <random>
#include <string>
#include <vector>

#include "blit/BlitDispatch.h"
#include "blit/BlitTables.h"
#include "blit/BrightnessBlitTypes.h"
#include "blit/NormalBlitType.h"
#include "blit/WrapBlitType.h"
#include "frame/Frame.h"
#include "blit/Palette.h"

namespace {

enum class Case {
  Alpha32To32,
  Convert32To16,
  Convert24To16,
  Palette8To16,
  RunLength16,
  Brighten16,
  WrapTiled16
};
enum class Size { VGA, XGA, Sprites };
enum class Impl { Engine, Sdl, Memcpy };

const char* CaseName(Case c) {
  static const char* names[] = {"Alpha32To32", "Convert32To16", "Convert24To16", "Palette8To16",
                                "RunLength16", "Brighten16",    "WrapTiled16"};
  return names[static_cast<int>(c)];
}
const char* SizeName(Size s) {
  static const char* names[] = {"640x480", "1024x768", "64x64x64"};
  return names[static_cast<int>(s)];
}
const char* ImplName(Impl i) {
  static const char* names[] = {"engine", "sdl", "memcpy"};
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
    default:
      return 16;
  }
}
int DestBits(Case c) { return c == Case::Alpha32To32 ? 32 : 16; }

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

// One engine frame and one SDL surface holding the same picture in the same format.
struct Image {
  std::unique_ptr<CFrame> frame;
  SDL_Surface* surface = nullptr;
  ~Image() { SDL_FreeSurface(surface); }
};

void Fill(Image& image, const Picture& picture, int bits, SDL_Palette* palette) {
  image.frame = std::make_unique<CFrame>();
  image.frame->Create(picture.width, picture.height, bits);
  image.surface = SDL_CreateRGBSurfaceWithFormat(0, picture.width, picture.height, bits, SdlFormat(bits));
  if (palette != nullptr) SDL_SetSurfacePalette(image.surface, palette);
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
  CBlitType* blitType = nullptr;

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
        break;
      case Case::RunLength16:
        runLength = RunLengthFrame(sourcePicture);
        blitType = GetTransparentMaskBlitType();
        SDL_SetSurfaceBlendMode(source.surface, SDL_BLENDMODE_BLEND);
        SDL_SetSurfaceRLE(source.surface, 1);
        break;
      case Case::Brighten16:
        GetBrightenBlitType()->SetBrightnessLevel(32);
        blitType = GetBrightenBlitType();
        SDL_SetSurfaceColorMod(source.surface, 224, 224, 224);
        break;
      case Case::WrapTiled16:
        blitType = GetWrapBlitType();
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
    const bool plainConversion = c == Case::Convert32To16 || c == Case::Convert24To16;
    if (plainConversion) {
      SDL_ConvertPixels(destWidth, destHeight, source.surface->format->format, source.surface->pixels,
                        source.surface->pitch, dest.surface->format->format, dest.surface->pixels,
                        dest.surface->pitch);
      return;
    }
    SDL_BlitSurface(source.surface, nullptr, dest.surface, nullptr);
  }

  void RunMemcpy() { std::memcpy(dest.frame->GetPixels(), copyFrom.data(), copyFrom.size()); }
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
      case Impl::Memcpy:
        fixture.RunMemcpy();
        break;
    }
    benchmark::ClobberMemory();
  }
  state.counters["Mpixel/s"] = benchmark::Counter(double(fixture.Pixels()) * double(state.iterations()) / 1e6,
                                                  benchmark::Counter::kIsRate);
}

// The console output plus, at the end, each engine rate as a share of SDL's and of memcpy's.
class RatioReporter : public benchmark::ConsoleReporter {
 public:
  void ReportRuns(const std::vector<Run>& runs) override {
    ConsoleReporter::ReportRuns(runs);
    for (const Run& run : runs) {
      auto found = run.counters.find("Mpixel/s");
      if (found != run.counters.end() && run.run_type == Run::RT_Iteration)
        m_Rates[run.benchmark_name()] = found->second.value;
    }
  }
  void Finalize() override {
    ConsoleReporter::Finalize();
    std::printf("\n%-28s %12s %12s %12s %10s %10s\n", "pair", "engine", "sdl", "memcpy", "vs sdl",
                "vs memcpy");
    for (int c = 0; c <= static_cast<int>(Case::WrapTiled16); ++c) {
      for (int s = 0; s <= static_cast<int>(Size::Sprites); ++s) {
        const std::string base = std::string(CaseName(Case(c))) + "/" + SizeName(Size(s)) + "/";
        const double engine = Rate(base + "engine"), sdl = Rate(base + "sdl"), copy = Rate(base + "memcpy");
        if (engine <= 0) continue;
        std::printf("%-28s %12.1f %12.1f %12.1f %10.2f %10.2f\n", (base.substr(0, base.size() - 1)).c_str(),
                    engine, sdl, copy, sdl > 0 ? engine / sdl : 0.0, copy > 0 ? engine / copy : 0.0);
      }
    }
  }

 private:
  double Rate(const std::string& name) const {
    auto found = m_Rates.find(name);
    return found == m_Rates.end() ? 0.0 : found->second;
  }
  std::map<std::string, double> m_Rates;
};

void RegisterAll() {
  for (int c = 0; c <= static_cast<int>(Case::WrapTiled16); ++c) {
    for (int s = 0; s <= static_cast<int>(Size::Sprites); ++s) {
      // A tile covers a full screen: no sprite batch of it.
      if (Case(c) == Case::WrapTiled16 && Size(s) == Size::Sprites) continue;
      for (int i = 0; i <= static_cast<int>(Impl::Memcpy); ++i) {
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
