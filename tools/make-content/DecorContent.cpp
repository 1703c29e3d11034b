// The play screen's torches, the rings that ripple out beside "Level complete", and the seals
// laid on the menu's title band.
// The torches: flames that light up as a level starts and keep their own pace
// while "Slow Time" holds the game back, so that the slowing reads as the game's, not the
// screen's.
#include <cmath>
#include <cstdio>

#include "ContentKit.h"
#include "ScriptKit.h"
#include "frame/SequenceList.h"
#include "playfield/PlayfieldLayer.h"
#include "playfield/PlayfieldLayout.h"
#include "playfield/PropGenerator.h"
#include "script/PropFrameSequence.h"
#include "script/SmallProps.h"

namespace content {

void WriteDecorFiles() {
  // A seal: a gold rhombus round a blue one. Its first picture is the seal being drawn; a decal
  // shows the last, the finished seal.
  Frames("Title Seal", 2, 40, 40, [](int frame, int x, int y) {
    const int d = std::abs(x - 20) + std::abs(y - 20);
    if (frame == 0) return d == 18 ? CColor::CColorRGBA(255, 214, 120, 255) : CColor::CColorRGBA(0, 0, 0, 0);
    if (d > 19) return CColor::CColorRGBA(0, 0, 0, 0);
    if (d > 15) return CColor::CColorRGBA(255, 214, 120, 255);
    return d > 12 ? CColor::CColorRGBA(32, 44, 96, 255) : CColor::CColorRGBA(110, 160, 255, 255);
  });
  constexpr int kFrames = 6, kWidth = 16, kHeight = 32;
  Frames("Torch Flame", kFrames, kWidth, kHeight, [](int frame, int x, int y) {
    // A tear drop that sways and breathes from frame to frame; the bowl below stays.
    if (y >= 26) {
      const bool bowl = y < 30 && std::abs(x - 7.5f) < 7.5f - (y - 26);
      return bowl ? CColor::CColorRGBA(150, 110, 60, 255) : CColor::CColorRGBA(0, 0, 0, 0);
    }
    const float sway = 1.5f * std::sin(frame * 1.047f);
    const float height = 22.0f + 3.0f * std::sin(frame * 2.094f + 0.5f);
    const float t = (26.0f - y) / height;  // 0 at the bowl, 1 at the tip
    if (t < 0.0f || t > 1.0f) return CColor::CColorRGBA(0, 0, 0, 0);
    const float half = 6.0f * std::sqrt(1.0f - t) * (0.4f + 0.6f * (1.0f - t));
    const float dx = std::fabs(x + 0.5f - (8.0f + sway * t));
    if (dx > half) return CColor::CColorRGBA(0, 0, 0, 0);
    const float core = dx / (half + 0.01f);
    const auto green = static_cast<uint8_t>(230 - 150 * core - 60 * t);
    return CColor::CColorRGBA(255, green, static_cast<uint8_t>(80 * (1.0f - core)), 235);
  });
}

void WriteLevelCompleteRings();

void WriteDecorObjects() {
  WriteLevelCompleteRings();
  CPlayfieldLayer* band = ContentLayer(ContentLayout("MenuMain"), "Background");
  for (int x : {190, 610}) {
    auto* seal = new CPropDecal;
    seal->SetName("Title Seal");
    seal->SetInitialPositionInt({x, 165});
    Set(seal, "Frame Sequence", "Title Seal");
    band->AppendProp(seal);
  }
  CPlayfieldLayer* hud = ContentLayer(ContentLayout("PlayGame"), "hud");
  for (int x : {680, 770}) {
    auto* torch = new CPropOutsideOfTimeFrameSequence;
    torch->SetName(x < 725 ? "Torch Left" : "Torch Right");
    torch->SetInitialPositionInt({x, 62});
    Set(torch, "Frame Sequence", "Torch Flame");
    Set(torch, "Should Animate", "1");
    Set(torch, "Clock to Run at", "Game Time");
    Set(torch, "Current Alpha Level", "0");
    Set(torch, "Target Alpha Level", "1");
    Set(torch, "Alpha Change Rate", "0.5");
    hud->AppendProp(torch);
  }
}

// Beside the caption of the level-complete screen, rings ripple out one after another a few
// times, and each goes when it has played.
void WriteLevelCompleteRings() {
  CPlayfieldLayer* front = ContentLayer(ContentLayout("LevelComplete"), "Front");
  for (int x : {232, 568}) {
    auto* ring = new CPropFrameSequence;
    ring->SetName("Ring");
    Set(ring, "Frame Sequence", "Fold Out Small");
    Set(ring, "Should Animate", "1");
    Set(ring, "Delete When Done", "1");
    auto* rings = new CPropGenerator;
    rings->SetName(x < 400 ? "Rings Left" : "Rings Right");
    rings->SetInitialPositionInt({x, 180});
    Apply(rings, {{"How Many To Generate", Num(6)},
                  {"Seconds Between Generating", Num(0.45f)},
                  {"Prop To Generate", ring},
                  {"Is Enabled", "1"}});
    front->AppendProp(rings);
  }
}

}  // namespace content
