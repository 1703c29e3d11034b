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
#include "script/PolygonProps.h"
#include "script/PropFrameSequence.h"
#include "script/PropText.h"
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
void WriteTitlePlate();

void WriteDecorObjects() {
  WriteLevelCompleteRings();
  WriteTitlePlate();
  CPlayfieldLayer* band = ContentLayer(ContentLayout("MenuMain"), "Background");
  for (int x : {190, 610}) {
    auto* seal = new CPropDecal;
    seal->SetName("Title Seal");
    seal->SetInitialPositionInt({x, 165});
    Set(seal, "Frame Sequence", "Title Seal");
    band->AppendProp(seal);
  }
  CPlayfieldLayer* hud = ContentLayer(ContentLayout("PlayGame"), "hud");
  // The torches flank the belt's mouth: the right column's top holds the hint eye and the
  // pulley's wheel and ropes.
  for (int x : {12, 98}) {
    auto* torch = new CPropOutsideOfTimeFrameSequence;
    torch->SetName(x < 55 ? "Torch Left" : "Torch Right");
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

// The menu's title fades now and then into the game's motto and back. Both pictures are
// snapshots of the menu as drawn: the motto's plate first, then the title over its own cover,
// which hides the motto until the fade.
void WriteTitlePlate() {
  constexpr int kLeft = 250, kTop = 116, kRight = 550, kBottom = 192;
  const char kBand[] = "32,44,96,255";
  const auto marker = [](const char* name, const char* frame) {
    auto* snapshot = static_cast<CProp*>(
        Make("CPropABTransitionMarker", {{"A B Transition Prop Name", "Title Fade"}, {"Which Frame", frame}}));
    snapshot->SetName(DString(name));
    return snapshot;
  };
  CPlayfieldLayer* front = ContentLayer(ContentLayout("MenuMain"), "Front");
  uint32_t title = 0;
  while (title < front->GetPropCount() && front->GetProp(title)->GetName() != DString("Title")) ++title;
  if (title == front->GetPropCount()) {
    Fail("no title on the menu");
    return;
  }
  front->AddProp(marker("Title Snapshot", "A Frame"), title + 1);
  front->AddProp(Panel("Title Cover", kLeft, kTop, kRight, kBottom, kBand), title);
  front->AddProp(marker("Motto Snapshot", "B Frame"), title);
  front->AddProp(Text("Motto", "A puzzle of shapes and glyphs", 400, 140, "Small White"), title);
  front->AddProp(Panel("Motto Plate", kLeft, kTop, kRight, kBottom, kBand), title);
  auto* fade = static_cast<CProp*>(Make("CPropABTransition", {{"Transition", Make("CABAlphaTransition", {{"Time to Fade", "1.5"}})},
                                                              {"Upper Left Point", "250,116"},
                                                              {"Lower Right Point", "550,192"},
                                                              {"Should Wait For Trigger", 1},
                                                              {"Should Transition Reverse", 1},
                                                              {"Time Between Transition Reverse", "4"},
                                                              {"Should Transition Loop", 1},
                                                              {"Time Between Transition Loops", "8"}}));
  fade->SetName(DString("Title Fade"));
  front->AppendProp(fade);
  // The first fade waits until the player has seen the title a while.
  front->AppendProp(ScriptProp(
      "title fade start", RunOnce({Wait(6.0f), St("CStatementTriggerABTransition", {{"A B Transition Prop Name", "Title Fade"}})})));
}

}  // namespace content
