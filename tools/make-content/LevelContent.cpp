// The levels of the story and bonus sets and of the tutorial set, one tiling per set, and what
// they bring in one by one: power-ups on the belt and on the board, the obelisk's pulley and
// weight, falcons and eggs, the trap's arrows, worms and the stomper, chain lightning and the
// lightning destroyer, metashapes, speed changes, and levels of two or three glyphs that move
// on from each glyph with each of the seven transitions.
//
// A glyph is a few whole cells of its tiling near the middle of the board, so that every lone
// shape of the tiling has somewhere to go until the glyph fills; what it reveals is its cells
// painted in the glyph's colours.
#include <algorithm>
#include <cmath>
#include <cstdio>
#include <functional>
#include <map>
#include <string>
#include <vector>

#include "ContentKit.h"
#include "ScriptKit.h"
#include "game/BoardPrimitive.h"
#include "game/GlyphStyleSheet.h"
#include "game/GridTypes.h"
#include "game/LevelSet.h"
#include "game/LevelStyleSheet.h"
#include "game/MetaShape.h"
#include "game/TazelData.h"
#include "game/elements/PowerUps.h"
#include "object/ClassList.h"
#include "playfield/ABBurnTransition.h"
#include "game/ABGlowTransition.h"
#include "playfield/ParticlePlugin.h"
#include "playfield/PlayfieldLayer.h"
#include "playfield/PlayfieldLayout.h"
#include "script/PolygonProps.h"
#include "script/Prop.h"
#include "script/PropPluginKinds.h"
#include "vector/Polygon2D.h"

namespace content {

namespace {

constexpr float kBoardWidth = 500.0f, kBoardHeight = 477.0f;

// The pulley's axle and wheel, and the rope on the weight's side with the tower at 0 %: the
// weight hangs below the details beside the board (down to y 235) however high the tower rises.
// The wheel is wide enough, and the weight's swing small enough, that the weight hangs clear of
// the tower's side and of the board.
constexpr int kPulleyY = 26, kPulleyRadius = 25, kPulleyRopeAtStart = 240;

// What a level brings in, besides its cells.
enum : uint32_t {
  HINTS = 1u << 0,         // the shape hint on the belt
  BOARD_POWER = 1u << 1,   // power-ups on the board
  PULLEY = 1u << 2,        // a glyph's completion raises the obelisk through the pulley
  EGGS = 1u << 3,          // falcon eggs on the belt
  ARROWS = 1u << 4,        // the trap's arrows
  WORMS = 1u << 5,         // worms, and the stomper against them
  LIGHTNING = 1u << 6,     // chain lightning
  DESTROYER = 1u << 7,     // the lightning that clears the belt, on the belt
  METASHAPE = 1u << 8,     // a figure to build
  SLOW_TIME = 1u << 9,     // the speed change, on the belt
  BOOST = 1u << 10,        // the obelisk's boost, on the belt
};

struct SLevelPlan {
  const char* m_pReveal;  // "|" between the glyphs' phrases
  uint32_t m_Elements;
  const char* m_pPattern;  // the cells of each glyph, see CellsOf
  int m_Glyphs;
  const char* m_pTransition;  // the next-glyph (and reveal) transition
};

struct SSetPlan {
  const char* m_pName;
  const char* m_pPlaySet;
  uint32_t m_Grid;
  const char* m_pColours[2];  // the revealed mosaic's two colours
  std::vector<SLevelPlan> m_Levels;
};

// The story sets are played three levels at a time, Anubis, Isis and Ra in turn; each element
// comes in at its own level, in that order of play.
const std::vector<SSetPlan>& Plans() {
  // clang-format off
  static const std::vector<SSetPlan> s_Plans = {
      {"Anubis", "Kites", 0, {"212,160,60,255", "120,60,20,255"}, {
          {"THE JACKAL WAKES", 0, "pair", 1, "Alpha"},
          {"EYES OF THE NIGHT", HINTS, "pair", 1, "Alpha"},
          {"TWO DOORS | ONE KEY", HINTS, "one", 2, "Alpha"},
          {"WORMS IN THE SAND", WORMS | HINTS, "four", 1, "Burn"},
          {"STORM OVER THE DUNES", LIGHTNING | DESTROYER, "pair", 1, "Glow"},
          {"THE RIVER | THE DESERT", WORMS | EGGS, "one", 2, "Waterfall"}}},
      {"Isis", "Miniamonds", 1, {"90,170,230,255", "30,60,130,255"}, {
          {"THE MOTHER OF STARS", BOARD_POWER, "pair", 1, "Alpha"},
          {"THE ROPE AND THE STONE", PULLEY | BOOST, "pair", 1, "Alpha"},
          {"DAWN | DUSK", BOARD_POWER | HINTS, "one", 2, "Scroll"},
          {"THE FIGURE IN THE STARS", METASHAPE, "pair", 1, "Alpha"},
          {"TIME RUNS SLOW", SLOW_TIME | EGGS, "pair", 1, "Alpha"},
          {"FIRE | ASH", PULLEY | WORMS, "one", 2, "Burn"}}},
      {"Ra", "Cairoes", 3, {"250,200,70,255", "200,80,30,255"}, {
          {"THE FALCON HATCHES", EGGS, "trio", 1, "Alpha"},
          {"ARROWS OF THE SUN", ARROWS, "trio", 1, "Alpha"},
          {"NOON | MIDNIGHT", EGGS | HINTS, "one", 2, "Flip"},
          {"THE SERPENT AND THE SUN", WORMS | LIGHTNING, "trio", 1, "Alpha"},
          {"ALL THE GODS", HINTS | BOARD_POWER | EGGS | PULLEY, "trio", 1, "Burn"},
          {"GOLD | LIGHT", ARROWS | SLOW_TIME, "one", 2, "Glow"}}},
      {"Tutankhamun", "Polypons", 4, {"60,190,170,255", "20,90,80,255"}, {
          {"THE BOY KING", HINTS | METASHAPE, "pair", 1, "Alpha"},
          {"THE TOMB | THE TREASURE | THE CURSE", ARROWS, "one", 3, "LaserWorm"},
          {"THE GOLDEN MASK", WORMS | DESTROYER, "pair", 1, "Glow"},
          {"WINGS OF GOLD", EGGS | BOOST, "pair", 1, "Alpha"},
          {"SAND | STONE", LIGHTNING | SLOW_TIME, "one", 2, "Scroll"},
          {"THE KING SLEEPS", PULLEY | BOARD_POWER | WORMS, "pair", 1, "Burn"}}},
      {"Bonus1", "Equillaterals", 5, {"230,110,160,255", "110,30,80,255"}, {
          {"A GIFT OF STARS", BOARD_POWER | HINTS, "pair", 1, "Alpha"},
          {"ONE | TWO | THREE", LIGHTNING, "one", 3, "Flip"},
          {"THE HUNGRY SANDS", WORMS | METASHAPE, "pair", 1, "Alpha"},
          {"FEATHERS", EGGS | ARROWS, "pair", 1, "Waterfall"},
          {"SLOW WATER", SLOW_TIME | DESTROYER, "pair", 1, "Alpha"},
          {"HIGH | HIGHER", PULLEY | BOOST, "one", 2, "LaserWorm"}}},
      {"Bonus2", "Diponominoes", 2, {"160,120,240,255", "60,30,120,255"}, {
          {"THE LAST GATE", HINTS, "pair", 1, "Alpha"},
          {"STARS | STONES", LIGHTNING | BOARD_POWER, "one", 2, "Glow"},
          {"THE WORM KING", WORMS | EGGS, "pair", 1, "Burn"},
          {"THE WHOLE SKY", METASHAPE | SLOW_TIME, "pair", 1, "Alpha"},
          {"EAST | WEST | HOME", ARROWS | BOOST, "one", 3, "Waterfall"},
          {"THE END OF THE ROAD", PULLEY | DESTROYER | WORMS, "pair", 1, "Glow"}}},
      // One level per element, in the order the tutorial menu lists them.
      {"Tutorial", "Demo Rhombuses", 6, {"255,140,0,255", "120,60,0,255"}, {
          {"PLACE THE SHAPES", 0, "four", 1, "Alpha"},
          {"THE OBELISK RISES", PULLEY | BOOST, "four", 1, "Alpha"},
          {"THE TRASH CAN", 0, "four", 1, "Alpha"},
          {"POWER-UPS", HINTS | BOARD_POWER, "four", 1, "Alpha"},
          {"FALCONS", EGGS, "four", 1, "Alpha"},
          {"WORMS", WORMS, "four", 1, "Alpha"},
          {"LIGHTNING", LIGHTNING | DESTROYER, "four", 1, "Alpha"},
          {"FIGURES", METASHAPE, "four", 1, "Alpha"},
          {"THE TRAP", ARROWS, "four", 1, "Alpha"},
          {"SLOW TIME | NEXT GLYPH", SLOW_TIME, "pair", 2, "Flip"}}},
  };
  // clang-format on
  return s_Plans;
}

struct SCell {
  uint32_t u, v;
  FPoint centre;
};

// Every whole cell of the tiling that lies well inside the board.
std::vector<SCell> BoardCells(uint32_t grid) {
  std::vector<SCell> cells;
  for (uint32_t u = 0; u < 24; ++u)
    for (uint32_t v = 0; v < 32; ++v) {
      FPoint sum{0.0f, 0.0f};
      uint32_t tiles = 0;
      bool inside = true;
      for (uint32_t w = 0; w < 8; ++w) {
        CTazelPrimitive* tile = CreateBoardPrimitive(grid, u, v, w, PRIMITIVE_UNDEFINED);
        if (!tile) break;
        const FPoint at = tile->GetPositionRef();
        inside = inside && at.x > 40.0f && at.y > 40.0f && at.x < kBoardWidth - 40.0f && at.y < kBoardHeight - 40.0f;
        sum.x += at.x;
        sum.y += at.y;
        ++tiles;
        delete tile;
      }
      if (tiles && inside) cells.push_back({u, v, {sum.x / float(tiles), sum.y / float(tiles)}});
    }
  return cells;
}

float Distance(const FPoint& a, const FPoint& b) { return std::hypot(a.x - b.x, a.y - b.y); }

// The cells of a pattern about the middle of the board, as offsets in cell pitches.
std::vector<SCell> CellsOf(uint32_t grid, const char* pattern) {
  const std::vector<SCell> all = BoardCells(grid);
  std::vector<SCell> chosen;
  if (all.empty()) {
    Fail("no cells of grid " + std::to_string(grid) + " inside the board");
    return chosen;
  }
  const FPoint middle{kBoardWidth / 2.0f, kBoardHeight / 2.0f};
  const auto nearest = [&](const FPoint& to) {
    const SCell* best = nullptr;
    for (const SCell& cell : all) {
      bool taken = false;
      for (const SCell& c : chosen) taken = taken || (c.u == cell.u && c.v == cell.v);
      if (!taken && (!best || Distance(cell.centre, to) < Distance(best->centre, to))) best = &cell;
    }
    return best;
  };
  const SCell* centre = nearest(middle);
  float pitch = 1e9f;
  for (const SCell& cell : all)
    if (&cell != centre) pitch = std::min(pitch, Distance(cell.centre, centre->centre));
  std::vector<FPoint> offsets;
  const std::string name = pattern;
  if (name == "one") offsets = {{0, 0}};
  if (name == "pair") offsets = {{-0.5f, 0}, {0.5f, 0}};
  if (name == "trio") offsets = {{-1, 0}, {0, 0}, {1, 0}};
  if (name == "four") offsets = {{-0.5f, -0.45f}, {0.5f, -0.45f}, {-0.5f, 0.45f}, {0.5f, 0.45f}};
  for (const FPoint& offset : offsets)
    if (const SCell* cell = nearest({middle.x + offset.x * pitch, middle.y + offset.y * pitch}))
      chosen.push_back(*cell);
  return chosen;
}

CColor Blend(const CColor& a, const CColor& b, float t) {
  const auto mix = [t](uint8_t x, uint8_t y) { return static_cast<uint8_t>(std::lround(x + (y - x) * t)); };
  return CColor::CColorRGBA(mix(a.GetRed(), b.GetRed()), mix(a.GetGreen(), b.GetGreen()),
                            mix(a.GetBlue(), b.GetBlue()), 255);
}

CColor ParseColour(const char* text) {
  unsigned r = 0, g = 0, b = 0, a = 0;
  std::sscanf(text, "%u,%u,%u,%u", &r, &g, &b, &a);
  return CColor::CColorRGBA(uint8_t(r), uint8_t(g), uint8_t(b), uint8_t(a));
}

// The glyph's cells and, for its reveal, each cell's outline filled in the glyph's colours.
void FillGlyph(CPropTazelGlyphStyleSheet* glyph, uint32_t grid, const std::vector<SCell>& cells,
               const SSetPlan& set, int variant) {
  const CColor light = ParseColour(set.m_pColours[0]), dark = ParseColour(set.m_pColours[1]);
  uint32_t index = 0;
  for (const SCell& cell : cells)
    for (uint32_t w = 0; w < 8; ++w) {
      CTazelPrimitive* tile = CreateBoardPrimitive(grid, cell.u, cell.v, w, PRIMITIVE_UNDEFINED);
      if (!tile) break;
      tile->RebuildOutline();
      const FPoint at = tile->GetPositionRef();
      const Polygon2D& outline = tile->GetOutline();
      auto* piece = static_cast<CPropPolygonFilled*>(Make("CPropPolygonFilled"));
      char name[48];
      std::snprintf(name, sizeof name, "revealed %u", index);
      piece->SetName(DString(name));
      piece->SetInitialPositionInt({0, 0});
      Polygon2D& polygon = piece->GetPolygonRef();
      polygon.Clear();
      for (uint32_t p = 0; p < outline.GetCount(); ++p) {
        const FPoint point{outline.GetPoint(p).x + at.x, outline.GetPoint(p).y + at.y};
        polygon.AppendPoints(&point, 1);
      }
      if (!polygon.IsClosed()) polygon.Close();
      const float t = float((index * 7 + uint32_t(variant) * 3) % 5) / 4.0f;
      const CColor colour = Blend(light, dark, t);
      char text[32];
      std::snprintf(text, sizeof text, "%u,%u,%u,255", colour.GetRed(), colour.GetGreen(), colour.GetBlue());
      Set(piece, "Color", text);
      glyph->AddProp(0, piece);
      glyph->AddPrimitive(tile);
      ++index;
    }
}

CObject* Transition(const std::string& kind) {
  if (kind == "Burn") return Make("CABBurnTransition", {{"Style Sheet", "Fire"}});
  if (kind == "Glow") return Make("CABGlowTransition", {{"Style Sheet", "Gold Glow"}});
  if (kind == "Scroll") return Make("CABScrollTransition");
  if (kind == "Flip") return Make("CABFlipTransition");
  if (kind == "Waterfall") return Make("CABWaterfallTransition");
  if (kind == "LaserWorm") return Make("CABLaserWormTransition");
  return Make("CABAlphaTransition");
}

// The glyph's win: sparks over its middle when it is revealed.
CProp* WinSparks(const std::vector<SCell>& cells) {
  FPoint middle{0.0f, 0.0f};
  for (const SCell& cell : cells) {
    middle.x += cell.centre.x / float(cells.size());
    middle.y += cell.centre.y / float(cells.size());
  }
  auto* marker = static_cast<CProp*>(Make("CPropPositionMarker"));
  marker->SetName(DString("win sparks"));
  marker->SetInitialPositionInt({int32_t(middle.x), int32_t(middle.y)});
  if (CPropPluginParticleSystem* plugin = CPropPluginParticleSystem::FindForProp(marker, true))
    plugin->m_ParticleSystem = static_cast<uint32_t>(ParticleSystem("Glyph Sparks"));
  return marker;
}

CObject* WormSpawner() {
  return Make("CWormSpawner", {{"Info by Type", Make("CWormTypeSpawnInfo", {{"Style Sheet", "Sand Worm"},
                                                                             {"Max to Spawn of Type", 2}})},
                               {"Initial Wait before Spawning", "3"},
                               {"Min Time Between Spawns", "8"},
                               {"Max Time Between Spawns", "14"},
                               {"Num Open Pieces Needed to Spawn", 4}});
}

CObject* Chance(const char* kind, int weight) {
  return Make("CPowerUpProbability", {{"Power Up", kind}, {"Appearance Probability", weight}});
}

// The trap's arrows, one from each side, placed by the first glyph's script when the level starts.
CProp* Arrow(const char* side, int x, int y) {
  auto* arrow = static_cast<CProp*>(Make("CPropTazelArrow", {{"Idle Sequence", "Arrow Idle"},
                                                             {"Drawn Sequence", "Arrow Drawn"},
                                                             {"Shot Sequence", "Arrow Shot"},
                                                             {"Stuck Sequence", "Arrow Stuck"},
                                                             {"Stuck Effect Sequence Index", "Arrow Thud"},
                                                             {"Engage Sound", "Elements/Arrow Engage"},
                                                             {"Disengage Sound", "Elements/Arrow Engage"},
                                                             {"Shot Sound", "Elements/Arrow Shot"},
                                                             {"Jiggle Sound", "Elements/Arrow Jiggle"},
                                                             {"Stuck Sound", "Elements/Arrow Stuck"},
                                                             {"Comes From Side Of Screen", side},
                                                             {"Number Of Pixels To Peek On Engage", 40},
                                                             {"Minimum Distance To Stick", "260"},
                                                             {"Maximum Distance To Stick", "420"}}));
  arrow->SetName(DString("trap arrow"));
  arrow->SetInitialPositionInt({x, y});
  return arrow;
}

CStatement* SpawnArrows() {
  return Seq({St("CStatementSpawnObject", {{"Object to Spawn", Arrow("From Left Side Of Screen", -30, 250)}}),
              St("CStatementSpawnObject", {{"Object to Spawn", Arrow("From Right Side Of Screen", 830, 330)}})});
}

CPropTazelLevelStyleSheet* MakeLevel(const SSetPlan& set, const SLevelPlan& plan, int number) {
  auto* level = new CPropTazelLevelStyleSheet;
  level->ResetAllPropertiesToDefault();
  level->m_Name = (std::string(set.m_pName) + " " + std::to_string(number)).c_str();
  Set(level, "Shape Set To Play", set.m_pPlaySet);
  Set(level, "Level Voice Over Audio", ("VoiceOvers/" + std::string(set.m_pName) + " " + std::to_string(number)).c_str());
  Set(level, "Fold Out Chance", "35");
  Set(level, "Chain Lightning Chance", plan.m_Elements & LIGHTNING ? "60" : "0");
  // A lesson goes at a reader's pace: its belt runs slow and brings shapes seldom, so that the
  // text is read and tried before the belt fills.
  if (std::string(set.m_pName) == "Tutorial")
    Apply(level, {{"Conveyor Generate Rate", "Slowest"},
                  {"Conveyor Belt Speed Modifier", "70"},
                  {"Max Conveyor Fullness For Accelerated Generation", "0"}});
  const uint32_t e = plan.m_Elements;
  if (e & WORMS) Apply(level, {{"Worm Spawner", WormSpawner()}});
  // The belt's power-ups besides the first hint come only from board power-ups that shapes
  // cover, so every level with a kind of its own puts them on the board.
  if (e & (BOARD_POWER | EGGS | DESTROYER | SLOW_TIME | BOOST))
    Apply(level, {{"Power Up Power Up Spawner", Make("CPowerUpPowerUpSpawner", {{"Min Time Between Spawns", "2"},
                                                                             {"Max Time Between Spawns", "6"}})}});
  const std::pair<uint32_t, const char*> kinds[] = {{HINTS, "Shape Hint"},     {EGGS, "Falcon Egg"},
                                                    {DESTROYER, "Lightning"},  {SLOW_TIME, "Slow Time"},
                                                    {BOOST, "Obelisk Boost"}};
  for (const auto& [flag, kind] : kinds)
    if (e & flag) Apply(level, {{"Power Up Propabilities", Chance(kind, 20)}});
  // A board power-up draws its kind from the level's list; the hint serves when there is none.
  if ((e & BOARD_POWER) && !(e & (HINTS | EGGS | DESTROYER | SLOW_TIME | BOOST)))
    Apply(level, {{"Power Up Propabilities", Chance("Shape Hint", 20)}});
  if (e & METASHAPE)
    Apply(level, {{"Metashape List", set.m_Grid == 6 ? std::string("Rhombus Pair") : std::string(set.m_pPlaySet) + " Pair"}});

  for (int g = 0; g < plan.m_Glyphs; ++g) {
    level->SetRecentlyEditedGlyph(static_cast<uint32_t>(g));
    CPropTazelGlyphStyleSheet* glyph = level->GetGlyph(g);
    glyph->SetName(DString((std::string(set.m_pName) + " glyph " + std::to_string(number) + "." +
                            std::to_string(g + 1))
                               .c_str()));
    const std::vector<SCell> cells = CellsOf(set.m_Grid, plan.m_pPattern);
    FillGlyph(glyph, set.m_Grid, cells, set, number + g);
    Apply(glyph, {{"Reveal", Transition(plan.m_pTransition)}, {"Next Glyph", Transition(plan.m_pTransition)},
                  {"Particle Systems", WinSparks(cells)}});
    if (e & PULLEY)
      Apply(glyph,
            {{"Glyph Completion Statement", St("CStatementObeliskSuccess", {{"Success Amount", "3"},
                                                                            {"Obelisk Pulley To Clone", Pulley()}})}});
    if (g == 0 && (e & ARROWS)) Apply(glyph, {{"Glyph Script", RunOnce({SpawnArrows()})}});
  }
  level->SetRecentlyEditedGlyph(0);
  level->SetRevealText(DString(plan.m_pReveal));
  level->DistributeRevealText();
  return level;
}

// Each tiling's figure: two of its first lone shape side by side, a cell apart.
void WriteMetaShapes() {
  for (const SSetPlan& set : Plans()) {
    if (set.m_Grid == 6) continue;  // the rhombuses' figure is the demo's
    CTazelMetaShapeStyleSheet pair;
    Set(&pair, "Shape Scale", "0.5");
    CTazelPrimitive* first = CreateBoardPrimitive(set.m_Grid, 1, 1, 0, PRIMITIVE_UNDEFINED);
    CTazelPrimitive* second = CreateBoardPrimitive(set.m_Grid, 2, 1, 0, PRIMITIVE_UNDEFINED);
    if (!first || !second) {
      Fail(std::string("no cells for the figure of ") + set.m_pPlaySet);
    } else {
      CPropTazelShapePrimitiveStyleSheet* style = first->GetStyleSheet();
      const std::string shape = style ? std::string("Single ") + style->GetName().GetText() : "";
      for (CTazelPrimitive* at : {first, second}) {
        auto* element = new CTazelMetaShapeElement;
        Set(element, "Shape Type", shape.c_str());
        element->m_ShapeOffset =
            CFloatPair{at->GetPositionRef().x - first->GetPositionRef().x, at->GetPositionRef().y - first->GetPositionRef().y};
        pair.AddElement(element);
      }
    }
    delete first;
    delete second;
    Save(&pair, std::string("Resources/MetaShapes/") + set.m_pPlaySet + " Pair.MetaShapeStyleSheet");
  }
  CMetaShapeList& list = GetMetaShapeList();
  list.SetSource("MetaShapeStyleSheet", "Resources/MetaShapes", 0);
  for (int32_t i = 0; i < list.GetCount(); ++i)
    if (!list.GetObject(i)) Fail(std::string("could not load ") + list.GetItemNameText(i));
}

void WriteTransitionStyleSheets() {
  CABBurnTransitionStyleSheet fire;
  for (const char* colour : {"255,250,200,255", "255,200,60,255", "230,90,20,255", "120,20,10,255", "30,10,5,255"})
    Apply(&fire, {{"Colors", colour}});
  Save(&fire, "Resources/ABBurnTransitionStyleSheets/Fire.ABBurnTransitionStyleSheet");
  CABGlowTransitionStyleSheet glow;
  Set(&glow, "Inner Glow Color", "255,255,230,255");
  Set(&glow, "Outer Glow Color", "255,190,40,255");
  Save(&glow, "Resources/ABBurnTransitionStyleSheets/Gold Glow.ABGlowTransitionStyleSheet");
  GetBurnStyleSheetList().SetSource("ABBurnTransitionStyleSheet", "Resources/ABBurnTransitionStyleSheets", 0);
  GetGlowStyleSheetList().SetSource("ABGlowTransitionStyleSheet", "Resources/ABBurnTransitionStyleSheets", 0);
}

CColor Clear() { return CColor::CColorRGBA(0, 0, 0, 0); }

void Sound(const char* name, double seconds, const std::vector<double>& notes) {
  const long rate = 22050;
  WriteBytes(std::string("Sounds/") + name + ".wav", PcmWave(Tone(seconds, rate, notes, 0.35), rate));
}

// An arrow pointing right, its head at the picture's right edge.
CColor ArrowPicture(int x, int y, const CColor& shaft, bool feathers) {
  const int w = 48, mid = 7;
  const bool head = x >= w - 10 && std::abs(y - mid) <= (w - 1 - x) / 2 + 1;
  const bool body = x >= 4 && x < w - 10 && std::abs(y - mid) <= 1;
  const bool feather = feathers && x < 10 && std::abs(y - mid) <= 4 && (x + y) % 3 != 0;
  if (head) return CColor::CColorRGBA(200, 200, 210, 255);
  if (body) return shaft;
  if (feather) return CColor::CColorRGBA(220, 60, 40, 255);
  return Clear();
}

CPropPluginToolTip* HoverText(const char* text) {
  auto* tip = static_cast<CPropPluginToolTip*>(Make("CPropPluginToolTip", {{"Display Text", text},
                                                                          {"Font", "Small White"},
                                                                          {"Offset Position", "18,-22"},
                                                                          {"Max Text Width", "260"},
                                                                          {"Extra Line Height", "4"},
                                                                          {"Print For Help System", "1"}}));
  return tip;
}

// The kinds the levels add to the hint and the egg: the belt's lightning, slow time and the
// obelisk's boost.
void WritePowerUpKinds() {
  CObject* destroyer = Make("CPropTazelLightningDestroyer", {{"Lightning Sequence", "Belt Lightning"}});
  static_cast<CProp*>(destroyer)->SetInitialPositionInt({55, 270});
  const struct {
    const char* name;
    const char* icon;
    CStatement* effect;
    const char* tip;
  } kinds[] = {
      {"Lightning", "Lightning Power Up", St("CStatementDestroyAllShapesOnConveyor", {{"Lightning Destroyer To Clone", destroyer}}),
       "Lightning: clears the belt"},
      {"Slow Time", "Slow Time Power Up", SlowTime(), "Slow time: the game runs at half speed for a while"},
      {"Obelisk Boost", "Boost Power Up",
       St("CStatementObeliskSuccess", {{"Success Amount", "5"}, {"Bonus Shapes", 1}, {"Obelisk Pulley To Clone", Pulley()}}),
       "Obelisk boost: the pulley raises the tower"},
  };
  for (const auto& kind : kinds) {
    CObject* sheet = Make("CPropTazelPowerUpStyleSheet", {{"Conveyor Icon Sequence", kind.icon}});
    Apply(sheet, {{"On Selection Statement", kind.effect}, {"Tool Tip", HoverText(kind.tip)}});
    Save(sheet, std::string("Resources/PowerUpStyleSheets/") + kind.name + ".PowerUpStyleSheet");
    delete sheet;
  }
  GetPowerUpStyleSheetList().SetSource("PowerUpStyleSheet", "Resources/PowerUpStyleSheets", 0);
}

}  // namespace

// Half speed for six seconds, eased in and out over one each; the belt's sound marks it.
CStatement* SlowTime() {
  CStatement* statement = St("CStatementSetCurrentSpeedChange");
  CObject* change = Embedded(statement, "Speed Change");
  if (!change) return statement;
  const struct {
    const char* time;
    const char* general;
  } stages[] = {{"1", "1.0"}, {"6", "0.5"}, {"1", "0.5"}};
  for (const auto& stage : stages)
    Apply(change, {{"Check Point List", Make("CSpeedChangeCheckPoint", {{"Time in CheckPoint", stage.time},
                                                                        {"General Multiplier", stage.general},
                                                                        {"Exempt Multiplier", "1.0"}})}});
  Apply(change, {{"Moving Objects Exempt", 1}});
  return statement;
}

void WriteLevelFiles() {
  // With the files, before any area's objects: levels hold figures by their places in the
  // list, which a figure written later would move.
  WriteMetaShapes();
  const CColor shaft = CColor::CColorRGBA(150, 110, 60, 255);
  WriteImage("Resources/-Arrow Idle/a.tga", 48, 15, [&](int x, int y) { return ArrowPicture(x, y, shaft, true); });
  WriteImage("Resources/-Arrow Drawn/a.tga", 48, 15,
             [&](int x, int y) { return ArrowPicture(x, y, CColor::CColorRGBA(220, 170, 90, 255), true); });
  WriteImage("Resources/-Arrow Shot/a.tga", 48, 15, [&](int x, int y) {
    const CColor c = ArrowPicture(x, y, shaft, true);
    return c.GetAlpha() ? c : ((y == 3 || y == 11) && x < 20 ? CColor::CColorRGBA(255, 255, 255, 120) : Clear());
  });
  WriteImage("Resources/-Arrow Stuck/a.tga", 48, 15, [&](int x, int y) { return ArrowPicture(x, y, shaft, false); });
  Frames("Arrow Thud", 4, 24, 24, [](int frame, int x, int y) {
    const float d = std::hypot(x - 11.5f, y - 11.5f), r = 3.0f + frame * 3.0f;
    return std::fabs(d - r) < 1.5f ? CColor::CColorRGBA(255, 230, 180, uint8_t(230 - frame * 50)) : Clear();
  });
  // The pulley: a hanger from the screen's top to the axle, a spoked wheel whose groove the
  // rope runs in, the rope's texture, the knot and the weight.
  WriteImage("Resources/-Pulley Bracket/a.tga", 34, 2 * kPulleyY, [](int x, int y) {
    const bool plate = y < 4 && std::abs(x - 17) < 14;
    const bool stem = std::abs(x - 17) < 3 && y <= kPulleyY;
    return plate || stem ? CColor::CColorRGBA(110, 90, 60, 255) : Clear();
  });
  constexpr int kWheel = 2 * kPulleyRadius + 2;
  WriteImage("Resources/-Pulley Wheel/a.tga", kWheel, kWheel, [](int x, int y) {
    const float middle = (kWheel - 1) / 2.0f, dx = x - middle, dy = y - middle, d = std::hypot(dx, dy);
    const float rim = kPulleyRadius - 2.0f;
    if (d > rim) return Clear();
    const bool spoke = std::fabs(dx) < 1.5f || std::fabs(dy) < 1.5f || std::fabs(std::fabs(dx) - std::fabs(dy)) < 1.5f;
    if (d > rim - 3.5f || d < 3.5f || spoke) return CColor::CColorRGBA(170, 140, 90, 255);
    return Clear();
  });
  WriteImage("Resources/-Pulley Rope/a.tga", 8, 8, [](int x, int y) {
    return (x + y) % 4 < 2 ? CColor::CColorRGBA(200, 170, 110, 255) : CColor::CColorRGBA(150, 120, 70, 255);
  });
  WriteImage("Resources/-Pulley Knot/a.tga", 10, 10, [](int x, int y) {
    return std::hypot(x - 4.5f, y - 4.5f) < 5.0f ? CColor::CColorRGBA(160, 130, 80, 255) : Clear();
  });
  WriteImage("Resources/-Obelisk Weight/a.tga", 22, 30, [](int x, int y) {
    const bool ring = y < 8 && std::fabs(std::hypot(x - 10.5f, y - 4.5f) - 3.5f) < 1.2f;
    const bool block = y >= 8 && std::abs(x - 10) <= 3 + (y - 8) / 3;
    if (ring) return CColor::CColorRGBA(140, 140, 150, 255);
    return block ? CColor::CColorRGBA(70, 70, 80, 255) : Clear();
  });
  // The power-ups' coins: a bolt, an hourglass and a rising tower.
  const auto coin = [](const char* name, const std::function<bool(int, int)>& mark, const CColor& ink) {
    WriteImage(std::string("Resources/-") + name + "/a.tga", 28, 28, [&](int x, int y) {
      if (std::hypot(x - 13.5f, y - 13.5f) >= 13.5f) return Clear();
      return mark(x, y) ? ink : CColor::CColorRGBA(230, 180, 60, 255);
    });
  };
  coin("Lightning Power Up", [](int x, int y) { return std::abs(x - (20 - y * 12 / 27) - (y > 13 ? 3 : 0)) < 2; },
       CColor::CColorRGBA(40, 60, 200, 255));
  coin("Slow Time Power Up", [](int x, int y) { return std::abs(x - 13) <= std::abs(y - 13) * 7 / 9 && y > 4 && y < 23; },
       CColor::CColorRGBA(120, 60, 20, 255));
  coin("Boost Power Up", [](int x, int y) { return std::abs(x - 13) <= (y - 4) / 4 && y > 4 && y < 24; },
       CColor::CColorRGBA(90, 70, 40, 255));
  // The lightning that runs down the belt: a bolt that flickers.
  Frames("Belt Lightning", 4, 40, 520, [](int frame, int x, int y) {
    const float centre = 19.5f + 9.0f * std::sin(y * 0.05f + frame * 1.7f) + 4.0f * std::sin(y * 0.23f + frame);
    const float d = std::fabs(x - centre);
    if (d < 1.5f) return CColor::CColorRGBA(255, 255, 255, 255);
    if (d < 5.0f) return CColor::CColorRGBA(140, 190, 255, uint8_t(200 - d * 30));
    return Clear();
  });
  Sound("Elements/Arrow Engage", 0.1, {440.0, 330.0});
  Sound("Elements/Arrow Jiggle", 0.05, {880.0});
  Sound("Elements/Arrow Shot", 0.2, {1200.0, 600.0});
  Sound("Elements/Arrow Stuck", 0.12, {160.0});
  Sound("Elements/Pulley Raise", 0.4, {196.0, 261.6, 329.6});
  Sound("Elements/Pulley Clack", 0.04, {700.0});
  Sound("Elements/Pulley Fade", 0.3, {329.6, 261.6});
}

// The pulley that raises the obelisk: it comes in, the weight flies to its rope, the tower rises.
// The wheel hangs at the screen's top with its right side over the obelisk's tip, so the rope
// runs straight down to the tip; the weight on the wheel's left drops between the board and the
// tower as the tower rises, below the column of the level's details and clear of the board.
CObject* Pulley() {
  CObject* weight = Make("CPropTazelWeight", {{"Sequence Index", "Obelisk Weight"}, {"Offset", "0,-14"}});
  const int tipAtTop = kObeliskY + kObeliskPeek - kObeliskRise - kObeliskTowerHeight / 2;
  const std::string at = std::to_string(kObeliskX - kPulleyRadius) + "," + std::to_string(kPulleyY);
  return Make("CPropTazelObeliskPulley", {{"Initial Position", at},
                                          {"Bracket Sequence", "Pulley Bracket"},
                                          {"Wheel Sequence", "Pulley Wheel"},
                                          {"Rope Texture", "Pulley Rope"},
                                          {"Rope Knot Sequence", "Pulley Knot"},
                                          {"Raising Sound", "Elements/Pulley Raise"},
                                          {"Clack Sound", "Elements/Pulley Clack"},
                                          {"Fading Sound", "Elements/Pulley Fade"},
                                          {"Weight To Clone", weight},
                                          {"Initial Rope Length Left Side", kPulleyRopeAtStart},
                                          {"Wheel Radius", kPulleyRadius},
                                          {"Obelisk Rope Length Offset", tipAtTop - kPulleyY},
                                          {"Rope Swing Angle Damper", "0.04"}});
}

const std::vector<std::pair<std::string, int>>& LevelSetSizes() {
  static std::vector<std::pair<std::string, int>> s_Sizes = [] {
    std::vector<std::pair<std::string, int>> sizes;
    for (const SSetPlan& set : Plans()) sizes.emplace_back(set.m_pName, static_cast<int>(set.m_Levels.size()));
    return sizes;
  }();
  return s_Sizes;
}

void WriteLevelPowerUpKinds() { WritePowerUpKinds(); }

void WriteLevelObjects() {
  WriteTransitionStyleSheets();
  int rank = 10;
  for (const SSetPlan& set : Plans()) {
    CPropTazelLevelSet* levels = ContentLevelSet(set.m_pName);
    Set(levels, "Sort Rank", std::to_string(set.m_pName == std::string("Tutorial") ? -50 : rank++).c_str());
    for (size_t i = 0; i < set.m_Levels.size(); ++i) {
      CPropTazelLevelStyleSheet* level = MakeLevel(set, set.m_Levels[i], static_cast<int>(i + 1));
      if (levels->InsertLevel(static_cast<uint32_t>(i), level) < 0) {
        Fail(std::string("could not add a level to ") + set.m_pName);
        delete level;
      }
    }
  }
}

}  // namespace content
