// The level's elements in one frame against what a user would otherwise reach for, in the
// same run: a trap (platform and base), 5 falcons on the wing (rotated, scaled), 3 eggs
// (rotated, scaled), 10 belt power-ups, the shape-hint eye with its clock of 20 ticks, the
// trash can's two mallets and 20 floating scores drawn into an 800x600 dirty-rectangle frame,
// against SDL2's software renderer drawing as many sprites with SDL_RenderCopyEx (32x32, the
// ticks 8x8; the same angles and scales; a score counts as one sprite). PlayFrame is the whole
// frame as the play screen runs it (marks, restore, draw into the marks, present). Rates are in
// frames per second.
#include <cmath>
#include <cstdint>
#include <cstring>
#include <memory>
#include <vector>

#include <SDL.h>
#include <benchmark/benchmark.h>

#include "blit/NormalBlitType.h"
#include "frame/DirtyRectFrame.h"
#include "frame/Frame.h"
#include "frame/Sequence.h"
#include "frame/SequenceList.h"
#include "game/Conveyor.h"
#include "game/Shape.h"
#include "game/elements/Falcons.h"
#include "game/elements/FloatingScore.h"
#include "game/elements/PowerUps.h"
#include "game/elements/ShapeHintEye.h"
#include "game/elements/Trap.h"
#include "game/elements/TrashCan.h"
#include "platform/ScreenFrame.h"
#include "player/LevelInProgress.h"
#include "playfield/PlayfieldLayer.h"
#include "playfield/PlayfieldLayout.h"
#include "ui/TestFont.h"
#include "vector/FontList.h"
#include "vector/Polygon2D.h"

namespace {

constexpr int kWidth = 800, kHeight = 600, kSize = 32, kTickSize = 8;
constexpr int kFalcons = 5, kEggs = 3, kPowerUps = 10, kScores = 20, kTrapParts = 2;
constexpr int kTicks = 20, kEyeParts = 1 + kTicks, kMallets = 2;
constexpr int kSprites = kTrapParts + kFalcons + kEggs + kPowerUps + kEyeParts + kMallets + kScores;

// A soft disc, opaque in the middle.
std::vector<uint32_t> Disc(int size = kSize) {
  std::vector<uint32_t> argb(size_t(size) * size);
  for (int y = 0; y < size; ++y)
    for (int x = 0; x < size; ++x) {
      const float dx = x - size / 2.0f + 0.5f, dy = y - size / 2.0f + 0.5f;
      const float r = std::sqrt(dx * dx + dy * dy) / (size / 2.0f);
      const uint32_t alpha = r >= 1.0f ? 0 : r < 0.7f ? 255 : uint32_t((1.0f - r) / 0.3f * 255.0f);
      argb[size_t(y) * size + x] = (alpha << 24) | 0xC08040u;
    }
  return argb;
}

class CDiscSequence : public CSequence {
 public:
  explicit CDiscSequence(int size = kSize) {
    m_Frame.Create(size, size, 32);
    const std::vector<uint32_t> argb = Disc(size);
    std::memcpy(m_Frame.GetPixels(), argb.data(), argb.size() * 4);
    m_Frame.SetOffset(-size / 2, -size / 2);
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
    background.Create(kWidth, kHeight, 32);
    background.FillAll(CColor::CColorRGBA(30, 60, 90, 255));
    screen.Create(kWidth, kHeight, 32);
    SetCurrentDirtyRectFrame(&target);
    GetSequenceList().AddWithObject(new CSequence, DString("!None"));
    const int32_t disc = GetSequenceList().AddWithObject(new CDiscSequence, DString("Disc"));
    const int32_t tick = GetSequenceList().AddWithObject(new CDiscSequence(kTickSize), DString("Tick"));
    GetFontList().AddWithObject(new CTestFont, DString("Score"));
    const int32_t font = GetFontList().Find("Score");

    trap.m_BaseSequence = trap.m_PlatformSequence = disc;
    trap.SetPosition(FPoint{60.0f, 40.0f});

    generator.m_pFalconTemplate = new CPropTazelFalcon;
    generator.m_pFalconTemplate->m_FlightSequence = disc;
    generator.m_pFalconTemplate->m_fScale = 1.25f;
    generator.m_ExitPosition = CFloatPair{860.0f, -80.0f};
    generator.m_SpawnPosition = CFloatPair{-40.0f, 320.0f};
    CLevelInProgress::GetInstance()->m_NumFalconsGenerated = kFalcons;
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

    // The eye in its full period: some ticks lit, the rest off.
    eye.m_EyeSequence = disc;
    eye.m_TickSequence = eye.m_TickGlowSequence = tick;
    eye.m_fTickRadius = 34.0f;
    eye.SetPosition(FPoint{725.0f, 60.0f});
    eye.GiveHint(0.25f, float(kTicks), 3.0f);
    for (int i = 0; i < 60; ++i) eye.Update(1.0f / 60.0f);

    // The can stands on a layout, where its mallets find it and open to either side.
    auto* layout = new CPlayfieldLayout;
    auto* layer = new CPlayfieldLayer;
    layout->AddLayer(layer);
    GetPlayfieldStack().Push(layout);
    can = new CPropTazelTrashCan;
    can->SetPosition(FPoint{250.0f, 545.0f});
    const FPoint corners[] = {{-30.0f, -25.0f}, {30.0f, -25.0f}, {30.0f, 25.0f}, {-30.0f, 25.0f}};
    Polygon2D square;
    square.AppendPoints(corners, 4);
    square.Close();
    can->SetPolygon(&square);
    for (CPropTazelMallet** mallet : {&can->m_pLeftTemplate, &can->m_pRightTemplate}) {
      *mallet = new CPropTazelMallet;
      (*mallet)->m_Sequence = disc;
    }
    can->m_pRightTemplate->m_Side = CPropTazelMallet::SIDE_RIGHT;
    can->m_bStartReady = 1;
    layer->AddProp(can);
    can->Reset();
    for (int i = 0; i < 90; ++i) can->Update(1.0f / 60.0f);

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
    GetPlayfieldStack().Clear();
    GetFontList().RemoveAll();
    GetSequenceList().RemoveAll();
    SetCurrentDirtyRectFrame(nullptr);
  }
  // The marks the props' updates make: each prop's drawn area, measured (mode 0) and marked on
  // the main grid and every slot.
  void MarkAreas() {
    trap.MarkDirtyArea();
    generator.MarkDirtyArea();
    for (auto& egg : eggs) egg->MarkDirtyArea();
    for (auto& powerUp : powerUps) powerUp->MarkDirtyArea();
    eye.MarkDirtyArea();
    can->MarkDirtyArea();
    for (auto& score : scores) score->MarkDirtyArea();
  }
  void Draw() {
    trap.Draw();
    generator.Draw();
    for (auto& egg : eggs) egg->Draw();
    for (auto& powerUp : powerUps) powerUp->Draw();
    eye.Draw();
    can->Draw();
    for (auto& score : scores) score->Draw();
  }

  CDirtyRectFrame target;
  CFrame background, screen;
  CPropTazelTrap trap;
  CPropTazelFalconGenerator generator;
  std::vector<std::unique_ptr<CPropTazelShape>> targets;
  std::vector<std::unique_ptr<CPropTazelFalconEgg>> eggs;
  std::vector<std::unique_ptr<CPropTazelPowerUp>> powerUps;
  CPropTazelShapeHintEye eye;
  CPropTazelTrashCan* can = nullptr;  // the layout's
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

// The play screen's frame as the game runs it: the props' marks, the marked cells restored from
// the background, the props drawn into what is marked (mode 2, as the playfield draws), and the
// dirty runs presented onto an 800x600 frame standing in for the screen.
void BM_LevelElements_PlayFrame(benchmark::State& state) {
  Scene scene;
  CDirtyRectFrame& target = scene.target;
  target.SetHistoryCount(1);
  target.SetBackground(&scene.background);
  for (auto _ : state) {
    scene.MarkAreas();
    target.RedrawBackground();
    target.SetBlitMode(2);
    target.SetDirtyFlags(0);
    scene.Draw();
    target.SetBlitMode(1);
    target.SetDirtyFlags(3);
    target.ClearDirtyGrid();
    target.Present(&scene.screen, GetNormalBlitType());
    target.AdvanceHistory();
    benchmark::ClobberMemory();
  }
  target.SetBackground(nullptr);
  state.counters["frames/s"] = benchmark::Counter(double(state.iterations()), benchmark::Counter::kIsRate);
  state.counters["sprites"] = kSprites;
}

void BM_SDL_RenderCopyEx_LevelElements(benchmark::State& state, const char* quality) {
  SDL_SetHint(SDL_HINT_RENDER_SCALE_QUALITY, quality);
  SDL_Surface* target = SDL_CreateRGBSurfaceWithFormat(0, kWidth, kHeight, 32, SDL_PIXELFORMAT_ARGB8888);
  SDL_Renderer* renderer = SDL_CreateSoftwareRenderer(target);
  std::vector<uint32_t> argb = Disc();
  SDL_Surface* image =
      SDL_CreateRGBSurfaceWithFormatFrom(argb.data(), kSize, kSize, 32, kSize * 4, SDL_PIXELFORMAT_ARGB8888);
  SDL_Texture* texture = SDL_CreateTextureFromSurface(renderer, image);
  SDL_SetTextureBlendMode(texture, SDL_BLENDMODE_BLEND);
  std::vector<uint32_t> tickArgb = Disc(kTickSize);
  SDL_Surface* tickImage = SDL_CreateRGBSurfaceWithFormatFrom(tickArgb.data(), kTickSize, kTickSize, 32,
                                                              kTickSize * 4, SDL_PIXELFORMAT_ARGB8888);
  SDL_Texture* tickTexture = SDL_CreateTextureFromSurface(renderer, tickImage);
  SDL_SetTextureBlendMode(tickTexture, SDL_BLENDMODE_BLEND);
  struct Sprite {
    SDL_Texture* texture;
    SDL_FRect destination;
    double angle;
  };
  std::vector<Sprite> sprites;
  const int firstTick = kTrapParts + kFalcons + kEggs + kPowerUps + 1;
  for (int i = 0; i < kSprites; ++i) {
    const bool turned = i >= kTrapParts && i < kTrapParts + kFalcons + kEggs;
    const bool isTick = i >= firstTick && i < firstTick + kTicks;
    const float size = turned ? kSize * 1.25f : isTick ? float(kTickSize) : float(kSize);
    sprites.push_back({isTick ? tickTexture : texture,
                       SDL_FRect{40.0f + 35.0f * (i % 20), 60.0f + 120.0f * float(i / 20), size, size},
                       turned ? 30.0 + 17.0 * i : 0.0});
  }
  for (auto _ : state) {
    for (const Sprite& sprite : sprites)
      SDL_RenderCopyExF(renderer, sprite.texture, nullptr, &sprite.destination, sprite.angle, nullptr,
                        SDL_FLIP_NONE);
    SDL_RenderFlush(renderer);
    benchmark::ClobberMemory();
  }
  state.counters["frames/s"] = benchmark::Counter(double(state.iterations()), benchmark::Counter::kIsRate);
  state.counters["sprites"] = kSprites;
  SDL_DestroyTexture(tickTexture);
  SDL_FreeSurface(tickImage);
  SDL_DestroyTexture(texture);
  SDL_FreeSurface(image);
  SDL_DestroyRenderer(renderer);
  SDL_FreeSurface(target);
}

}  // namespace

BENCHMARK(BM_LevelElements_Frame);
BENCHMARK(BM_LevelElements_PlayFrame);
// SDL's default sampling (nearest) and its linear filtering, which the engine's transformed
// sprites match (they are filtered bilinearly).
BENCHMARK_CAPTURE(BM_SDL_RenderCopyEx_LevelElements, nearest, "nearest");
BENCHMARK_CAPTURE(BM_SDL_RenderCopyEx_LevelElements, linear, "linear");
