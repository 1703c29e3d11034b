// The level's elements in one frame against what a user would otherwise reach for, in the
// same run: a trap (platform and base), 5 falcons on the wing (rotated, scaled), 3 eggs
// (rotated, scaled), 10 belt power-ups and 20 floating scores drawn into an 800x600
// dirty-rectangle frame, against SDL2's software renderer drawing as many 32x32 sprites with
// SDL_RenderCopyEx (the same angles and scales; a score counts as one sprite). The shape-hint
// eye and the trash can are not in the frame yet. Rates are in frames per second.
#include <cmath>
#include <cstdint>
#include <cstring>
#include <memory>
#include <vector>

#include <SDL.h>
#include <benchmark/benchmark.h>

#include "frame/DirtyRectFrame.h"
#include "frame/Frame.h"
#include "frame/Sequence.h"
#include "frame/SequenceList.h"
#include "game/Conveyor.h"
#include "game/PlayerServices.h"
#include "game/Shape.h"
#include "game/elements/Falcons.h"
#include "game/elements/FloatingScore.h"
#include "game/elements/PowerUps.h"
#include "game/elements/Trap.h"
#include "platform/ScreenFrame.h"
#include "ui/TestFont.h"
#include "vector/FontList.h"

namespace {

constexpr int kWidth = 800, kHeight = 600, kSize = 32;
constexpr int kFalcons = 5, kEggs = 3, kPowerUps = 10, kScores = 20, kTrapParts = 2;
constexpr int kSprites = kTrapParts + kFalcons + kEggs + kPowerUps + kScores;

// A soft disc, opaque in the middle.
std::vector<uint32_t> Disc() {
  std::vector<uint32_t> argb(size_t(kSize) * kSize);
  for (int y = 0; y < kSize; ++y)
    for (int x = 0; x < kSize; ++x) {
      const float dx = x - kSize / 2.0f + 0.5f, dy = y - kSize / 2.0f + 0.5f;
      const float r = std::sqrt(dx * dx + dy * dy) / (kSize / 2.0f);
      const uint32_t alpha = r >= 1.0f ? 0 : r < 0.7f ? 255 : uint32_t((1.0f - r) / 0.3f * 255.0f);
      argb[size_t(y) * kSize + x] = (alpha << 24) | 0xC08040u;
    }
  return argb;
}

class CDiscSequence : public CSequence {
 public:
  CDiscSequence() {
    m_Frame.Create(kSize, kSize, 32);
    const std::vector<uint32_t> argb = Disc();
    std::memcpy(m_Frame.GetPixels(), argb.data(), argb.size() * 4);
    m_Frame.SetOffset(-kSize / 2, -kSize / 2);
  }
  ClassInfo* GetClassInfo() const override { return CSequence::SGetClassInfo(); }
  CFrame* GetFrame(uint32_t index) override { return index == 0 ? &m_Frame : nullptr; }
  CFrame* GetFrameAtTime() override { return &m_Frame; }
  uint32_t GetFrameCount() override { return 1; }
  CFrame m_Frame;
};

struct Scene {
  Scene() {
    target.Create(kWidth, kHeight, 32);
    SetCurrentDirtyRectFrame(&target);
    GetSequenceList().AddWithObject(new CSequence, DString("!None"));
    const int32_t disc = GetSequenceList().AddWithObject(new CDiscSequence, DString("Disc"));
    GetFontList().AddWithObject(new CTestFont, DString("Score"));
    const int32_t font = GetFontList().Find("Score");

    trap.m_BaseSequence = trap.m_PlatformSequence = disc;
    trap.SetPosition(FPoint{60.0f, 40.0f});

    generator.m_pFalconTemplate = new CPropTazelFalcon;
    generator.m_pFalconTemplate->m_FlightSequence = disc;
    generator.m_pFalconTemplate->m_fScale = 1.25f;
    generator.m_ExitPosition = CFloatPair{860.0f, -80.0f};
    generator.m_SpawnPosition = CFloatPair{-40.0f, 320.0f};
    GetPlayerServices().NumFalconsGenerated() = kFalcons;
    for (int i = 0; i < kFalcons; ++i) {
      targets.push_back(std::make_unique<CPropTazelShape>());
      targets.back()->SetPosition(FPoint{200.0f + 100.0f * i, 250.0f + 30.0f * i});
      generator.SendFalconToBoardShape(0, targets.back().get());
    }
    for (int i = 0; i < 30; ++i) generator.Update(1.0f / 60.0f);  // on the wing, turned

    for (int i = 0; i < kEggs; ++i) {
      auto egg = std::make_unique<CPropTazelFalconEgg>();
      egg->m_EggSequence = disc;
      egg->SetPosition(FPoint{40.0f, 200.0f + 60.0f * i});
      egg->SetFlight(20.0f, 10.0f, 0.5f + i);
      egg->Update(0.3f);
      eggs.push_back(std::move(egg));
    }

    auto* sheet = new CPropTazelPowerUpStyleSheet;
    sheet->m_ConveyorIconSequence = disc;
    GetPowerUpStyleSheetList().AddWithObject(sheet, DString("Bench"));
    for (int i = 0; i < kPowerUps; ++i) {
      auto powerUp = std::make_unique<CPropTazelPowerUp>();
      powerUp->SetPosition(FPoint{50.0f, 60.0f + 45.0f * i});
      powerUp->m_fScale = i % 2 ? 1.0f : 0.75f;
      powerUps.push_back(std::move(powerUp));
    }

    for (int i = 0; i < kScores; ++i) {
      auto score = std::make_unique<CPropTazelFloatingScore>();
      score->m_Font = font;
      score->m_Text.m_Localized.FormatThousands(250 * (i + 1));
      score->SetPosition(FPoint{150.0f + 30.0f * i, 500.0f - 10.0f * i});
      scores.push_back(std::move(score));
    }
  }
  ~Scene() {
    scores.clear();
    powerUps.clear();
    eggs.clear();
    GetPowerUpStyleSheetList().DeleteAllEntries();
    GetFontList().RemoveAll();
    GetSequenceList().RemoveAll();
    SetCurrentDirtyRectFrame(nullptr);
  }
  void Draw() {
    trap.Draw();
    generator.Draw();
    for (auto& egg : eggs) egg->Draw();
    for (auto& powerUp : powerUps) powerUp->Draw();
    for (auto& score : scores) score->Draw();
  }

  CDirtyRectFrame target;
  CPropTazelTrap trap;
  CPropTazelFalconGenerator generator;
  std::vector<std::unique_ptr<CPropTazelShape>> targets;
  std::vector<std::unique_ptr<CPropTazelFalconEgg>> eggs;
  std::vector<std::unique_ptr<CPropTazelPowerUp>> powerUps;
  std::vector<std::unique_ptr<CPropTazelFloatingScore>> scores;
};

void BM_LevelElements_Frame(benchmark::State& state) {
  Scene scene;
  for (auto _ : state) {
    scene.Draw();
    scene.target.ClearDirtyGrid();
    benchmark::ClobberMemory();
  }
  state.counters["frames/s"] = benchmark::Counter(double(state.iterations()), benchmark::Counter::kIsRate);
  state.counters["sprites"] = kSprites;
}

void BM_SDL_RenderCopyEx_LevelElements(benchmark::State& state) {
  SDL_Surface* target = SDL_CreateRGBSurfaceWithFormat(0, kWidth, kHeight, 32, SDL_PIXELFORMAT_ARGB8888);
  SDL_Renderer* renderer = SDL_CreateSoftwareRenderer(target);
  std::vector<uint32_t> argb = Disc();
  SDL_Surface* image =
      SDL_CreateRGBSurfaceWithFormatFrom(argb.data(), kSize, kSize, 32, kSize * 4, SDL_PIXELFORMAT_ARGB8888);
  SDL_Texture* texture = SDL_CreateTextureFromSurface(renderer, image);
  SDL_SetTextureBlendMode(texture, SDL_BLENDMODE_BLEND);
  struct Sprite {
    SDL_FRect destination;
    double angle;
  };
  std::vector<Sprite> sprites;
  for (int i = 0; i < kSprites; ++i) {
    const bool turned = i >= kTrapParts && i < kTrapParts + kFalcons + kEggs;
    const float size = turned ? kSize * 1.25f : float(kSize);
    sprites.push_back({SDL_FRect{40.0f + 35.0f * (i % 20), 60.0f + 120.0f * float(i / 20), size, size},
                       turned ? 30.0 + 17.0 * i : 0.0});
  }
  for (auto _ : state) {
    for (const Sprite& sprite : sprites)
      SDL_RenderCopyExF(renderer, texture, nullptr, &sprite.destination, sprite.angle, nullptr,
                        SDL_FLIP_NONE);
    SDL_RenderFlush(renderer);
    benchmark::ClobberMemory();
  }
  state.counters["frames/s"] = benchmark::Counter(double(state.iterations()), benchmark::Counter::kIsRate);
  state.counters["sprites"] = kSprites;
  SDL_DestroyTexture(texture);
  SDL_FreeSurface(image);
  SDL_DestroyRenderer(renderer);
  SDL_FreeSurface(target);
}

}  // namespace

BENCHMARK(BM_LevelElements_Frame);
BENCHMARK(BM_SDL_RenderCopyEx_LevelElements);
