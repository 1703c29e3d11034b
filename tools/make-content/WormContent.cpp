// The worms: one kind with the defaults the kinds start from, and its pictures; and the demo's
// second level, where they crawl, with chain lightning, a figure to build and the stomp button.
#include <algorithm>
#include <cmath>
#include <string>

#include "ContentKit.h"
#include "game/BoardPrimitive.h"
#include "game/GlyphStyleSheet.h"
#include "game/GridTypes.h"
#include "game/LevelSet.h"
#include "game/LevelStyleSheet.h"
#include "game/MetaShape.h"
#include "game/elements/Worm.h"
#include "game/elements/WormSpawner.h"
#include "object/ObjectPointerProperty.h"
#include "playfield/ABTransition.h"
#include "playfield/PlayfieldLayer.h"
#include "playfield/PlayfieldLayout.h"
#include "script/PolygonProps.h"
#include "script/PropButton.h"

namespace content {

namespace {

constexpr uint32_t kRhombuses = 6;
constexpr int kBoardLeft = 150;
// Three hexagons across and two down: room for a worm to crawl about.
constexpr uint32_t kFirstU = 2, kLastU = 4, kFirstV = 2, kLastV = 3;

void SetOwned(CObject* owner, const char* property, CObject* object) {
  auto* descriptor = dynamic_cast<CObjectPointerProperty*>(owner->GetClassInfo()->FindProperty(property));
  if (descriptor == nullptr) {
    Fail(std::string("no object property \"") + property + "\" in " + owner->GetClassInfo()->GetName());
    delete object;
    return;
  }
  descriptor->SetPointer(owner, object);
}

FPoint CellPosition(uint32_t u, uint32_t v, uint32_t w) {
  FPoint at{0.0f, 0.0f};
  if (CTazelPrimitive* made = CreateBoardPrimitive(kRhombuses, u, v, w, PRIMITIVE_UNDEFINED)) {
    at = made->GetPositionRef();
    delete made;
  } else {
    Fail("no rhombus cell for the worm level");
  }
  return at;
}

// Two lone rhombuses side by side in the same turn, a hexagon apart. "!None" is item 0: a level
// without a figure shows nothing.
int32_t WriteMetaShapes() {
  CTazelMetaShapeStyleSheet none;
  Save(&none, "Resources/MetaShapes/!None.MetaShapeStyleSheet");
  CTazelMetaShapeStyleSheet pair;
  Set(&pair, "Shape Scale", "0.6");
  const FPoint first = CellPosition(1, 1, 0), second = CellPosition(2, 1, 0);
  for (const FPoint& at : {first, second}) {
    auto* element = new CTazelMetaShapeElement;
    Set(element, "Shape Type", "Single Rhombus");
    element->m_ShapeOffset = CFloatPair{at.x - first.x, at.y - first.y};
    pair.AddElement(element);
  }
  Save(&pair, "Resources/MetaShapes/Rhombus Pair.MetaShapeStyleSheet");
  CMetaShapeList& list = GetMetaShapeList();
  list.SetSource("MetaShapeStyleSheet", "Resources/MetaShapes", 0);
  // Loaded once and so written back in the list's own full form, as the game will read them.
  for (int32_t i = 0; i < list.GetCount(); ++i)
    if (!list.GetObject(i)) Fail(std::string("could not load ") + list.GetItemNameText(i));
  const int32_t index = list.Find("Rhombus Pair");
  if (index <= 0) Fail("no metashape \"Rhombus Pair\"");
  return index;
}

CWormSpawner* MakeWormSpawner() {
  GetWormStyleSheetList().SetSource("WormStyleSheet", "Resources/Worms", 0);
  auto* spawner = new CWormSpawner;
  Set(spawner, "Initial Wait before Spawning", "2");
  Set(spawner, "Min Time Between Spawns", "6");
  Set(spawner, "Max Time Between Spawns", "12");
  auto* kind = new CWormTypeSpawnInfo;
  Set(kind, "Style Sheet", "Garden Worm");
  Set(kind, "Max to Spawn of Type", "2");
  if (GetWormStyleSheetList().GetItemNameText(kind->m_StyleSheet) != std::string("Garden Worm"))
    Fail("the worm spawner names no \"Garden Worm\"");
  spawner->AddSpawnInfo(kind);
  return spawner;
}

void WriteWormLevel(int32_t metaShape) {
  CPropTazelLevelSet* set = ContentLevelSet("Demo");
  auto* level = new CPropTazelLevelStyleSheet;
  level->ResetAllPropertiesToDefault();
  level->m_Name = "Worm Garden";
  Set(level, "Shape Set To Play", "Demo Rhombuses");
  Set(level, "Chain Lightning Chance", "30");
  Set(level, "Fold Out Chance", "0");
  SetOwned(level, "Worm Spawner", MakeWormSpawner());
  level->AddMetaShape(static_cast<uint32_t>(metaShape));
  level->SetRecentlyEditedGlyph(0);
  CPropTazelGlyphStyleSheet* glyph = level->GetGlyph(0);
  glyph->SetName(DString("Garden"));
  float left = 1e9f, top = 1e9f, right = -1e9f, bottom = -1e9f;
  for (uint32_t u = kFirstU; u <= kLastU; ++u)
    for (uint32_t v = kFirstV; v <= kLastV; ++v)
      for (uint32_t w = 0; w < 3; ++w) {
        CTazelPrimitive* made = CreateBoardPrimitive(kRhombuses, u, v, w, PRIMITIVE_UNDEFINED);
        if (made == nullptr) {
          Fail("no rhombus cell for the worm level");
          continue;
        }
        const FPoint at = made->GetPositionRef();
        left = std::min(left, at.x);
        top = std::min(top, at.y);
        right = std::max(right, at.x);
        bottom = std::max(bottom, at.y);
        glyph->AddPrimitive(made);
      }
  glyph->AddProp(
      0, Panel("Revealed", left - 30.0f, top - 30.0f, right + 30.0f, bottom + 30.0f, "120,200,80,255"));
  SetOwned(glyph, "Reveal", new CABAlphaTransition);
  SetOwned(glyph, "Next Glyph", new CABAlphaTransition);
  level->SetRevealText(DString("NO MORE WORMS"));
  level->DistributeRevealText();
  // After the first level, which the play area has written already.
  if (set->GetNumLevels() != 1 || set->InsertLevel(1, level) != 1) {
    Fail("could not add the worm level as the demo's second");
    delete level;
  }
}

// The play screen's part: the figure to build, right of the board between the eye and the
// obelisk, and the stomp button under the board, between the can and "Back".
void WriteWormPlayGame() {
  CPlayfieldLayout* layout = ContentLayout("PlayGame");
  CPlayfieldLayer* hud = ContentLayer(layout, "hud");
  auto* display = new CPropTazelMetaShapeDisplay;
  display->SetName("metashape display");
  // Below the play time and above the obelisk's tip.
  display->SetInitialPositionInt({kBoardLeft + 500 + 75, 252});
  hud->AppendProp(display);

  auto* stomper = new CWormStomper;
  stomper->SetName("stomper");
  Set(stomper, "Stomper Sequence", "Worm Stomper");
  Set(stomper, "Squish Effect Sequence", "Worm Squish");
  auto* stomp = new CStatementStompWorms;
  SetOwned(stomp, "Stomper To Clone", stomper);
  ContentLayer(layout, "Front")->AppendProp(Button("Stomp", "Stomp", 430, 570, stomp));
}

}  // namespace

// A 16-pixel body texture, a head and a tail.
void WriteWormFiles() {
  WriteImage("Resources/-Default Snake Body/a.tga", 16, 16, [](int x, int y) {
    const float across = std::fabs(y - 7.5f) / 8.0f;
    const uint8_t shade = static_cast<uint8_t>(120 + 100 * (1.0f - across) + ((x / 4) % 2) * 20);
    return CColor::CColorRGBA(static_cast<uint8_t>(shade / 3), shade, static_cast<uint8_t>(shade / 4), 255);
  });
  WriteImage("Resources/-Default Snake Head/a.tga", 16, 16, [](int x, int y) {
    const float d = std::hypot(x - 7.5f, y - 7.5f);
    if (d >= 7.5f) return CColor::CColorRGBA(0, 0, 0, 0);
    if ((x == 10 || x == 11) && (y == 5 || y == 10)) return CColor::CColorRGBA(0, 0, 0, 255);
    return CColor::CColorRGBA(70, 200, 60, 255);
  });
  WriteImage("Resources/-Default Snake Tail/a.tga", 16, 16, [](int x, int y) {
    const float half = 7.5f * (1.0f - x / 16.0f);
    return std::fabs(y - 7.5f) <= half ? CColor::CColorRGBA(60, 170, 50, 255)
                                       : CColor::CColorRGBA(0, 0, 0, 0);
  });
  // The stomper seen from above: a grey sole with a darker heel; and the squish it leaves.
  WriteImage("Resources/-Worm Stomper/a.tga", 32, 48, [](int x, int y) {
    const float across = (x - 15.5f) / 14.0f, down = (y - 23.5f) / 22.0f;
    if (across * across + down * down > 1.0f) return CColor::CColorRGBA(0, 0, 0, 0);
    return y > 32 ? CColor::CColorRGBA(90, 80, 70, 255) : CColor::CColorRGBA(150, 140, 128, 255);
  });
  WriteImage("Resources/-Worm Squish/a.tga", 24, 24, [](int x, int y) {
    const float d = std::hypot(x - 11.5f, y - 11.5f);
    const float edge = 8.0f + 3.0f * std::sin(std::atan2(y - 11.5f, x - 11.5f) * 5.0f);
    return d <= edge ? CColor::CColorRGBA(110, 150, 40, 220) : CColor::CColorRGBA(0, 0, 0, 0);
  });
}

void WriteWormObjects() {
  CTazelWormStyleSheet worm;
  Set(&worm, "Move Rate", "1.5");
  Set(&worm, "Body Texture", "Default Snake Body");
  Set(&worm, "Head Sequence Index", "Default Snake Head");
  Set(&worm, "Eating Sequence Index", "Default Snake Head");
  Set(&worm, "Tail Sequence Index", "Default Snake Tail");
  Set(&worm, "Color", "255,255,255,255");
  DressWorm(worm);
  Save(&worm, "Resources/Worms/Garden Worm.WormStyleSheet");
  // The story sets' worm: it goes for the filled cells and is soon through one.
  Set(&worm, "When he Eat", "Every Chance He Gets");
  Set(&worm, "Time to Eat", "2");
  Save(&worm, "Resources/Worms/Sand Worm.WormStyleSheet");

  WriteWormLevel(WriteMetaShapes());
  WriteWormPlayGame();
}

}  // namespace content
