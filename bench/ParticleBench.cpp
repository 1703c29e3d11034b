// Particles against what a user would otherwise reach for, in the same run: 10 running systems
// of 1,000 live 32x32 particles each (tinted, faded, rotated, additive) on an 800x600
// dirty-rectangle frame. The engine's three costs are measured apart: the update (ageing and
// moving, out of play so nothing is marked), the mark-only passes that play adds before and
// after the move, and the draw. The reference is SDL2's software renderer drawing the same
// 10,000 sprites with SDL_RenderCopyEx and colour and alpha modulation. Rates are in
// particles per second.
#include <cmath>
#include <cstdint>
#include <cstring>
#include <memory>
#include <vector>

#include <SDL.h>
#include <benchmark/benchmark.h>

#include "frame/DirtyRectDrawingSwitch.h"
#include "frame/DirtyRectFrame.h"
#include "frame/Frame.h"
#include "frame/Sequence.h"
#include "frame/SequenceList.h"
#include "platform/ScreenFrame.h"
#include "playfield/ParticleSystem.h"

namespace {

// One pass over all systems covers kSystems * kPerSystem = 10,000 particles, the number Report
// counts for each iteration.
constexpr int kWidth = 800, kHeight = 600, kSize = 32, kSystems = 10, kPerSystem = 1000;
constexpr float kStep = 1.0f / 60.0f;

// A soft white disc.
std::vector<uint32_t> Disc() {
  std::vector<uint32_t> argb(size_t(kSize) * kSize);
  for (int y = 0; y < kSize; ++y)
    for (int x = 0; x < kSize; ++x) {
      // Measures from the pixel's centre to the middle of the image: x = 0 gives -15.5 and x = 31
      // gives 15.5, so the disc is symmetric.
      const float dx = x - kSize / 2.0f + 0.5f, dy = y - kSize / 2.0f + 0.5f;
      const float r = std::sqrt(dx * dx + dy * dy) / (kSize / 2.0f);
      // Fades linearly to the rim. Pixel (15, 15) has r of about 0.044 and alpha 243; a corner has
      // r of about 1.37 and gets 0. The test for r >= 1 also keeps a negative value from being
      // converted to unsigned.
      const uint32_t alpha = r >= 1.0f ? 0 : uint32_t((1.0f - r) * 255.0f);
      argb[size_t(y) * kSize + x] = (alpha << 24) | 0xFFFFFFu;
    }
  return argb;
}

// A sequence of one image, held by value, so the pointer from GetFrame is good only while the
// sequence lives.
class CDiscSequence : public CSequence {
 public:
  CDiscSequence() {
    m_Frame.Create(kSize, kSize, 32);
    const std::vector<uint32_t> argb = Disc();
    // Copies all 32 rows in one block of 4,096 bytes, which relies on the frame's rows following
    // one another without padding.
    std::memcpy(m_Frame.GetPixels(), argb.data(), argb.size() * 4);
    m_Frame.SetOffset(-kSize / 2, -kSize / 2);  // drawn about its centre
  }
  ClassInfo* GetClassInfo() const override { return CSequence::SGetClassInfo(); }
  CFrame* GetFrame(uint32_t index) override { return index == 0 ? &m_Frame : nullptr; }
  uint32_t GetFrameCount() override { return 1; }
  CFrame m_Frame;
};

// The target, the image and 10 systems with their particles emitted.
struct Scene {
  Scene() {
    target.Create(kWidth, kHeight, 32);
    SetCurrentDirtyRectFrame(&target);
    GetSequenceList().AddWithObject(new CDiscSequence, DString("ParticleBasicBlur"));
    for (int s = 0; s < kSystems; ++s) {
      auto* source = new CParticleSystem;
      source->m_fHowLongToGenerate = 0.0f;  // one burst
      source->m_fSpeed = 6.0f;
      source->m_EmitFrom = CParticleSystem::EMIT_INSIDE_POLYGON;
      Polygon2D& area = source->GetEmitterPolygon();
      area.Clear();
      const FPoint corners[] = {{-60, -60}, {60, -60}, {60, 60}, {-60, 60}};
      area.AppendPoints(corners, 4);
      area.Close();
      const float count = kPerSystem;
      SetParticleKeys(source, "Generate Counts", &count, 1);
      auto* def = new CParticleDefinition;
      def->m_fTimeToLive = 1e9f;  // they stay for the whole run
      def->m_DirectionOverTime = CParticleDefinition::TURN_ADD_RELATIVE;
      const float angles[] = {45.0f};
      SetParticleKeys(def, "Angles", angles, 1);
      const CColor colours[] = {CColor::CColorRGBA(255, 160, 96, 255), CColor::CColorRGBA(96, 160, 255, 255)};
      SetParticleColourKeys(def, "Colors", colours, 2);
      const float alphas[] = {200.0f, 40.0f};
      SetParticleKeys(def, "Alphas", alphas, 2);
      const float scales[] = {1.0f, 0.5f};
      SetParticleKeys(def, "Scales", scales, 2);
      source->AddDefinition(def);
      sources.emplace_back(source);
      auto running = std::make_unique<CParticleSystem>();
      running->SetTemplate(source);
      running->Restart();
      // Spreads the systems diagonally, from (80, 150) for the first to (710, 420) for the tenth,
      // all within the 800x600 target.
      running->SetPosition(80.0f + 70.0f * s, 150.0f + 30.0f * s);
      running->AllocateParticlePool(kPerSystem);
      // Switched off around the first update, which emits the burst, and on again afterwards so
      // that the next system and the benchmarks start from the same state.
      SetDirtyRectDrawingSwitch(0);
      running->UpdateParticles(kStep);
      SetDirtyRectDrawingSwitch(1);
      systems.push_back(std::move(running));
    }
  }
  ~Scene() {
    // The running systems go before the sources they were given as templates. Clearing both here,
    // and not leaving it to member destruction, means they are gone before the sequence list is
    // emptied and the current frame is unset.
    systems.clear();
    sources.clear();
    GetSequenceList().RemoveAll();
    SetCurrentDirtyRectFrame(nullptr);
  }
  CDirtyRectFrame target;
  std::vector<std::unique_ptr<CParticleSystem>> sources;
  std::vector<std::unique_ptr<CParticleSystem>> systems;
};

void Report(benchmark::State& state) {
  state.counters["particles/s"] = benchmark::Counter(
      double(kSystems) * kPerSystem * double(state.iterations()), benchmark::Counter::kIsRate);
}

void BM_Particles_Update(benchmark::State& state) {
  Scene scene;
  // The switch is global, so it is set back after the loop for the benchmarks that follow.
  SetDirtyRectDrawingSwitch(0);
  for (auto _ : state)
    for (auto& system : scene.systems) system->UpdateParticles(kStep);
  SetDirtyRectDrawingSwitch(1);
  benchmark::DoNotOptimize(scene.systems[0]->GetLiveParticles()->m_X);
  Report(state);
}

void BM_Particles_MarkOnlyPasses(benchmark::State& state) {
  Scene scene;
  for (auto _ : state) {
    for (auto& system : scene.systems) {
      system->MarkParticleRectangles();  // before the move
      system->MarkParticleRectangles();  // after it
    }
    // Empties the grid after each frame's worth of marks, so that every iteration starts from an
    // unmarked grid.
    scene.target.ClearDirtyGrid();
  }
  Report(state);
}

// The particles are not updated between iterations, so each one draws the same set in the same
// places.
void BM_Particles_Draw(benchmark::State& state) {
  Scene scene;
  for (auto _ : state) {
    for (auto& system : scene.systems) system->Draw();
    benchmark::DoNotOptimize(scene.target.GetPixels());
  }
  Report(state);
}

void BM_SDL_RenderCopyEx_Particles(benchmark::State& state) {
  Scene scene;  // the same particles, read off the engine's systems
  struct Sprite {
    SDL_FRect destination;
    double angle;
    uint8_t r, g, b, a;
  };
  std::vector<Sprite> sprites;
  for (auto& system : scene.systems)
    for (CParticle* p = system->GetLiveParticles(); p; p = p->m_pNext) {
      CColor colour;
      float scale = 1.0f;
      // Particles without a look are left out, so the list can be shorter than 10,000. The rate at
      // the end therefore uses sprites.size() and not Report.
      if (!p->GetLook(colour, scale)) continue;
      const float side = kSize * scale;
      // SDL wants the top left corner, while the particle's position is its centre: at scale 0.5
      // the side is 16 and the corner lies 8 pixels up and left.
      sprites.push_back({{p->m_X - side / 2, p->m_Y - side / 2, side, side},
                         double(p->m_Angle),
                         colour.GetRed(),
                         colour.GetGreen(),
                         colour.GetBlue(),
                         colour.GetAlpha()});
    }
  std::vector<uint32_t> argb = Disc();
  SDL_Surface* target = SDL_CreateRGBSurfaceWithFormat(0, kWidth, kHeight, 32, SDL_PIXELFORMAT_ARGB8888);
  SDL_Renderer* renderer = SDL_CreateSoftwareRenderer(target);
  // This surface uses the pixels of argb without copying them, so the vector must outlive it. The
  // pitch is 32 * 4 = 128 bytes.
  SDL_Surface* image =
      SDL_CreateRGBSurfaceWithFormatFrom(argb.data(), kSize, kSize, 32, kSize * 4, SDL_PIXELFORMAT_ARGB8888);
  SDL_Texture* texture = SDL_CreateTextureFromSurface(renderer, image);
  SDL_SetTextureBlendMode(texture, SDL_BLENDMODE_ADD);
  for (auto _ : state) {
    for (const Sprite& sprite : sprites) {
      SDL_SetTextureColorMod(texture, sprite.r, sprite.g, sprite.b);
      SDL_SetTextureAlphaMod(texture, sprite.a);
      // The null centre makes SDL rotate about the middle of the destination.
      SDL_RenderCopyExF(renderer, texture, nullptr, &sprite.destination, sprite.angle, nullptr,
                        SDL_FLIP_NONE);
    }
    // SDL may queue draw commands. Flushing makes the drawing happen inside the iteration that is
    // being timed.
    SDL_RenderFlush(renderer);
    benchmark::DoNotOptimize(target->pixels);
  }
  // Released in order of dependence: the texture belongs to the renderer, and the renderer draws
  // into the target surface.
  SDL_DestroyTexture(texture);
  SDL_FreeSurface(image);
  SDL_DestroyRenderer(renderer);
  SDL_FreeSurface(target);
  state.counters["particles/s"] =
      benchmark::Counter(double(sprites.size()) * double(state.iterations()), benchmark::Counter::kIsRate);
}

}  // namespace

BENCHMARK(BM_Particles_Update);
BENCHMARK(BM_Particles_MarkOnlyPasses);
BENCHMARK(BM_Particles_Draw);
BENCHMARK(BM_SDL_RenderCopyEx_Particles);
