// Playing a level: the "Demo" set, the play screen and the level-complete screen.
#include <algorithm>
#include <string>
#include <vector>

#include "ContentKit.h"
#include "ScriptKit.h"
#include "game/BoardLists.h"
#include "game/BoardPrimitive.h"
#include "game/ClickArea.h"
#include "game/Conveyor.h"
#include "game/GlyphStyleSheet.h"
#include "game/GridTypes.h"
#include "game/LevelProp.h"
#include "game/LevelSet.h"
#include "game/LevelStyleSheet.h"
#include "game/LevelText.h"
#include "game/ShapePlaySet.h"
#include "game/ShapeStyleSheet.h"
#include "game/elements/Trap.h"
#include "game/manager/GameManager.h"
#include "game/manager/GameManagerVocabulary.h"
#include "object/ObjectPointerProperty.h"
#include "player/PlayerVocabulary.h"
#include "playfield/ABTransition.h"
#include "playfield/PlayfieldLayer.h"
#include "playfield/PlayfieldLayout.h"
#include "script/FlowStatements.h"
#include "script/GenericExpressions.h"
#include "script/PolygonProps.h"
#include "script/PropButton.h"
#include "script/PropCredits.h"
#include "script/PropText.h"
#include "script/Script.h"
#include "script/SmallProps.h"
#include "vector/Polygon2D.h"

namespace content {

namespace {

const LayoutNames kPlayLayouts{"PlayGame",    "LevelComplete", "LevelLost",
                               "LevelSelect", "EditorGlyphs",  "MenuMain"};

constexpr uint32_t kRhombuses = 6;
constexpr int kBoardLeft = 150, kBoardWidth = 500, kBoardHeight = 477;
constexpr float kShapeScale = 28.0f;  // board pixels per shape-width unit
// The glyph: the three rhombuses of each of the two cells.
constexpr uint32_t kGlyphCells[2][2] = {{2, 2}, {3, 2}};
const char kRevealedColour[] = "255,140,0,255";

// Hands an owned object to an object property of the owner (named without its category);
// the one held before goes.
void SetOwned(CObject* owner, const char* property, CObject* object) {
  auto* descriptor = dynamic_cast<CObjectPointerProperty*>(owner->GetClassInfo()->FindProperty(property));
  if (descriptor == nullptr) {
    Fail(std::string("no object property \"") + property + "\" in " + owner->GetClassInfo()->GetName());
    delete object;
    return;
  }
  descriptor->SetPointer(owner, object);
}

void Polyline(CPropPolygon* prop, std::initializer_list<FPoint> points) {
  Polygon2D& polygon = prop->GetPolygonRef();
  polygon.Clear();
  for (const FPoint& point : points) polygon.AppendPoints(&point, 1);
}

// The board's cells of the glyph, relative to the board's top left.
std::vector<FPoint> GlyphCellPositions() {
  std::vector<FPoint> positions;
  for (const auto& cell : kGlyphCells)
    for (uint32_t w = 0; w < 3; ++w)
      if (CTazelPrimitive* made =
              CreateBoardPrimitive(kRhombuses, cell[0], cell[1], w, PRIMITIVE_UNDEFINED)) {
        positions.push_back(made->GetPositionRef());
        delete made;
      }
  return positions;
}

// A shape of rhombuses of one hexagon, its origin at their middle.
void AddRhombusShape(const char* name, std::initializer_list<uint32_t> corners) {
  CShapeStyleSheetList& shapes = GetShapeStyleSheetList();
  auto* shape = new CPropTazelShapeStyleSheet;
  FPoint middle{0.0f, 0.0f};
  uint32_t count = 0;
  for (uint32_t w : corners) {
    CTazelPrimitive* cell = CreateBoardPrimitive(kRhombuses, 1, 1, w, PRIMITIVE_TRANSITION);
    if (cell == nullptr) {
      Fail(std::string("no rhombus cell for ") + name);
      continue;
    }
    middle.x += cell->GetPositionRef().x;
    middle.y += cell->GetPositionRef().y;
    ++count;
    shape->AddPrimitive(cell);
  }
  if (count) shape->m_OffsetToOrigin = {middle.x / count / kShapeScale, middle.y / count / kShapeScale};
  shape->m_SymmetryOrder = count == 1 ? 2 : 1;
  // The tower rises by a step one sees for each cell placed.
  shape->m_fObeliskSuccessPlacement = 6.0f * static_cast<float>(count);
  shape->m_fObeliskSuccessFoldOut = 2.0f;
  for (float angle = 0.0f; angle < 359.0f; angle += 60.0f) shape->AddMatchingAngle(angle);
  shapes.AddWithObject(shape, DString(name));
  Save(shape, std::string("Resources/ShapeStyleSheets/") + name + ".TazelShapeStyleSheet");
}

// The demo's play set: the lone rhombus and a pair of them.
void WriteDemoPlaySet() {
  AddRhombusShape("Double Rhombus", {0, 1});
  auto* set = new CPropTazelShapePlaySet;
  set->m_GridForSet = static_cast<int32_t>(kRhombuses);
  auto* group = new CPropTazelShapePriorityGroup;
  group->AddShape(GetShapeStyleSheetList().Find("Single Rhombus"));
  group->AddShape(GetShapeStyleSheetList().Find("Double Rhombus"));
  set->AddPriorityGroup(group);
  GetShapePlaySetList().AddWithObject(set, DString("Demo Rhombuses"));
  Save(set, "Resources/ShapePlaySets/Demo Rhombuses.TazelShapePlaySet");
}

void WriteDemoLevelSet() {
  CPropTazelLevelSet* set = ContentLevelSet("Demo");
  Set(set, "Sort Rank", "-100");
  auto* level = new CPropTazelLevelStyleSheet;
  level->ResetAllPropertiesToDefault();
  level->m_Name = "First Light";
  Set(level, "Shape Set To Play", "Demo Rhombuses");
  Set(level, "Chain Lightning Chance", "0");
  Set(level, "Fold Out Chance", "0");
  level->SetRecentlyEditedGlyph(0);
  CPropTazelGlyphStyleSheet* glyph = level->GetGlyph(0);
  glyph->SetName(DString("Hexagons"));
  for (const auto& cell : kGlyphCells)
    for (uint32_t w = 0; w < 3; ++w)
      if (CTazelPrimitive* made = CreateBoardPrimitive(kRhombuses, cell[0], cell[1], w, PRIMITIVE_UNDEFINED))
        glyph->AddPrimitive(made);
  // What the glyph turns into: one colour over its cells, in board coordinates.
  const std::vector<FPoint> cells = GlyphCellPositions();
  float left = 1e9f, top = 1e9f, right = -1e9f, bottom = -1e9f;
  for (const FPoint& at : cells) {
    left = std::min(left, at.x);
    top = std::min(top, at.y);
    right = std::max(right, at.x);
    bottom = std::max(bottom, at.y);
  }
  glyph->AddProp(
      0, Panel("Revealed", left - 30.0f, top - 30.0f, right + 30.0f, bottom + 30.0f, kRevealedColour));
  SetOwned(glyph, "Reveal", new CABAlphaTransition);
  SetOwned(glyph, "Next Glyph", new CABAlphaTransition);
  level->SetRevealText(DString("WELL DONE"));
  level->DistributeRevealText();
  if (set->InsertLevel(0, level) < 0) {
    Fail("could not add the demo level");
    delete level;
  }
}

void WritePlayGame() {
  CPlayfieldLayout* layout = ContentLayout("PlayGame");
  CPlayfieldLayer* background = ContentLayer(layout, "Background");
  background->AppendProp(Panel("Backdrop", 0, 0, 800, 600, "24,40,24,255"));
  background->AppendProp(Panel("Belt Track", 30, 0, 80, 535, "44,48,58,255"));

  CPlayfieldLayer* board = ContentLayer(layout, "Board");
  auto* level = new CPropTazelLevel;
  level->SetName("play level");
  level->SetInitialPositionInt({kBoardLeft, 0});
  Set(level, "Is Play Mode", "1");
  Set(level, "Board Sequence", "Board");
  Set(level, "Shape Placed", "Game/Shape Placed Varied");
  Set(level, "Glyph Completed", "Game/Glyph Completed");
  Set(level, "Level Completed", "Game/Level Completed");
  // A win: the rank rises when the next level was still locked, the next level opens, the game
  // enters the high scores, and the level-complete screen comes over the board. The rank's
  // statement leaves the flag alone outside the story sets, so an old story win's flag is
  // cleared first and a bonus win announces no rank.
  SetOwned(level, "When Level Completed",
           Seq({SetPlayerVar("new rank", Num(0)), St("CStatementIncreaseRankIfNextLevelIsLocked"), St("CStatementUnlockNextLevel"),
                St("CStatementSaveDataForEndOfGame"), PushLayout("LevelComplete")}));
  board->AppendProp(level);
  // For whoever opens the play screen in the level editor: the places the game's tests and
  // tutorials point at stay where they are.
  auto* note = new CPropDesignNote;
  note->SetName("Layout Note");
  // Below the belt, in the corner where nothing is clicked.
  note->SetInitialPositionInt({2, 590});
  Set(note, "Note Line 1", "Play screen: belt at the left, board from x 150.");
  Set(note, "Note Line 2", "Trash can at 250,545; Stomp at 430,570.");
  Set(note, "Note Line 3", "Tutorials and tests aim at these places:");
  Set(note, "Note Line 4", "move them only together.");
  board->AppendProp(note);

  auto* area = new CPropTazelClickOnGlyphArea;
  area->SetName("board area");
  area->SetInitialPositionInt({kBoardLeft, 0});
  Rectangle(area, 0.0f, 0.0f, static_cast<float>(kBoardWidth), static_cast<float>(kBoardHeight));
  board->AppendProp(area);

  auto* belt = new CPropTazelShapeConveyor;
  belt->SetName("Belt");
  belt->SetInitialPositionInt({55, 0});
  Polyline(belt, {{0.0f, 0.0f}, {0.0f, 520.0f}});
  Set(belt, "Shape Attached To Mouse", "UI/Button Switch");
  board->AppendProp(belt);

  auto* trap = new CPropTazelTrap;
  trap->SetName("Trap");
  trap->SetInitialPositionInt({55, 540});
  trap->m_ConveyorName = DString("Belt");
  board->AppendProp(trap);

  CPlayfieldLayer* front = ContentLayer(layout, "Front");
  auto* start = new CPropPositionMarker;
  start->SetName("start play");
  start->SetInitialPositionInt({0, 0});
  auto* play = new CStatementSetGameManagerMode;
  play->m_ModeToSet = CGameManager::MODE_PLAY;
  SetPropScript(start, RunOnce({play, new CStatementResetLevelText}));
  front->AppendProp(start);
  // Leaving the board keeps the attempt: "Play" then offers to go on with it.
  front->AppendProp(Button(
      "Back", "Menu", 690, 570,
      Seq({St("CStatementSaveSuspendedGame"), SetMode(CGameManager::MODE_IDLE), GotoLayout("MenuMain")})));

  ContentLayer(layout, "chain lightning");
  ContentLayer(layout, "effects");
  ContentLayer(layout, "particles");
  CPlayfieldLayer* hud = ContentLayer(layout, "hud");
  auto* text = new CPropTazelLevelText;
  text->SetName("level text");
  text->SetInitialPositionInt({kBoardLeft + kBoardWidth / 2, 479});
  Set(text, "Font", "Small White");
  hud->AppendProp(text);
  // The running score and the level's name beside the board, over everything the hud's layer
  // is given in play: the obelisk's pulley hangs its rope down through this column.
  CPlayfieldLayer* details = ContentLayer(layout, "details");
  details->AppendProp(Text("Score Label", "Score", 725, 120, "Small Blue"));
  CPropText* score = Text("Score", "", 725, 145, "Small White");
  Apply(score, {{"Scripted Text",
                 Ex("CExpressionGetCurrentStatistic", {{"Statistic", "Score"}, {"Return As String", 1}})}});
  details->AppendProp(score);
  CPropText* name = Text("Level Name", "", 725, 185, "Editor Small");
  Apply(name, {{"Scripted Text", Ex("CExpressionGetLevelName")}});
  details->AppendProp(name);
}

// The lessons of the tutorial set play on their own screen.
CStatement* PlayScreen() {
  ContentLevelSet("Tutorial");
  return If(Ex("CExpressionIsCurrentLevelSet", {{"Level Set", "Tutorial"}}), GotoLayout("TutorialPlay"),
            GotoLayout("PlayGame"));
}

// An overlay with the level's score under its caption.
CPlayfieldLayout* ScoreOverlay(const char* name, const char* caption) {
  CPlayfieldLayout* layout = Overlay(name, caption);
  CPlayfieldLayer* front = ContentLayer(layout, "Front");
  CPropText* score = Text("Score", "", 400, 215, "Small Blue");
  Apply(score,
        {{"Scripted Text", Plus(Str("Score: "), Ex("CExpressionGetCurrentStatistic",
                                                   {{"Statistic", "Score"}, {"Return As String", 1}}))}});
  front->AppendProp(score);
  return layout;
}

// The board is left idle by the level prop once the level is complete.
void WriteLevelComplete() {
  CPlayfieldLayout* layout = ScoreOverlay("LevelComplete", "Level complete");
  CPlayfieldLayer* front = ContentLayer(layout, "Front");
  // A plain prop: nothing of its own to draw, only the place where the fireworks go up.
  auto* fireworks = static_cast<CProp*>(Make("CProp"));
  fireworks->SetName("fireworks");
  fireworks->SetInitialPositionInt({400, 140});
  SetPropScript(fireworks,
                RunOnce({St("CStatementActivateParticleSystem", {{"Particle System", "Win Fireworks"}})}));
  front->AppendProp(fireworks);
  CPropText* rank = Text("New Rank", "", 400, 240, "Small White");
  Apply(rank, {{"Scripted Text", Plus(Str("You are now "), Ex("CExpressionPlayerRankTitle"))},
               {"Invisible If", Not(Eq(PlayerVar("new rank"), Num(1)))}});
  front->AppendProp(rank);
  CPropText* place = Text("High Score Place", "", 400, 262, "Small White");
  Apply(place,
        {{"Scripted Text", Plus(Str("High score place: "), Ex("CExpressionHighScoreRankOfLastGame"))}});
  front->AppendProp(place);
  front->AppendProp(
      Button("Next", "Next", 400, 350, Seq({SetMode(CGameManager::MODE_IDLE), NextLevel(), PlayScreen()})));
  CPropButton* map =
      Button("Map", "Map", 290, 405, Seq({SetMode(CGameManager::MODE_IDLE), GotoLayout("LevelSelect")}));
  Rectangle(map, -80.0f, -20.0f, 80.0f, 20.0f);
  front->AppendProp(map);
  CPropButton* menu =
      Button("Menu", "Menu", 510, 405, Seq({SetMode(CGameManager::MODE_IDLE), GotoLayout("MenuMain")}));
  Rectangle(menu, -80.0f, -20.0f, 80.0f, 20.0f);
  front->AppendProp(menu);
}

// Pushed when the trap's fire has ended the attempt.
void WriteLevelLost() {
  CPlayfieldLayout* layout = ScoreOverlay("LevelLost", "The trap has fired: the level is lost");
  CPlayfieldLayer* front = ContentLayer(layout, "Front");
  CPropText* place = Text("High Score Place", "", 400, 260, "Small White");
  Apply(place,
        {{"Scripted Text", Plus(Str("High score place: "), Ex("CExpressionHighScoreRankOfLastGame"))}});
  front->AppendProp(place);
  front->AppendProp(
      Button("Try again", "Try again", 400, 330, Seq({SetMode(CGameManager::MODE_IDLE), PlayScreen()})));
  front->AppendProp(
      Button("Menu", "Menu", 400, 400, Seq({SetMode(CGameManager::MODE_IDLE), GotoLayout("MenuMain")})));
}

void WriteMenuAndEditor() {
  // The editor's board, where the level editor shows the glyph being edited.
  auto* level = new CPropTazelLevel;
  level->SetName("edit level");
  // The tilings' templates lie at its position; the glyphs' cells are stored from (0, 0).
  level->SetInitialPositionInt({0, 0});
  Set(level, "Board Sequence", "Board");
  ContentLayer(ContentLayout("EditorGlyphs"), "Glyphs")->AppendProp(level);
}

}  // namespace

void WritePlayFiles() {
  // The board's ground: one band of the board's size with a faint hexagon-row pattern.
  WriteImage("Resources/-Board/a.tga", kBoardWidth, kBoardHeight, [](int x, int y) {
    const bool line = (y % 42) == 0 || (x % 48) == 0;
    return line ? CColor::CColorRGBA(44, 52, 70, 255) : CColor::CColorRGBA(30, 36, 52, 255);
  });
  // The board's edge, seen side on while the default next-glyph transition flips the board.
  WriteImage("Resources/-boardedge/a.tga", 16, kBoardHeight, [](int x, int) {
    const auto shade = static_cast<uint8_t>(60 + 10 * (x < 8 ? x : 15 - x));
    return CColor::CColorRGBA(shade, static_cast<uint8_t>(shade + 8), static_cast<uint8_t>(shade + 24), 255);
  });
  const long rate = 22050;
  // The sounds the transitions name by default: a glyph without a transition of its own gets
  // the burn to reveal it and the flip to the next glyph.
  WriteBytes("Sounds/AB Burn Start.wav", PcmWave(Tone(0.25, rate, {196.0, 247.0}, 0.3), rate));
  WriteBytes("Sounds/AB Burn New.wav", PcmWave(Tone(0.05, rate, {392.0}, 0.2), rate));
  WriteBytes("Sounds/AB Flip Start.wav", PcmWave(Tone(0.2, rate, {330.0, 440.0}, 0.3), rate));
  WriteBytes("Sounds/AB Flip Stop.wav", PcmWave(Tone(0.12, rate, {440.0, 330.0}, 0.3), rate));
  WriteBytes("Sounds/AB Scroll Start.wav", PcmWave(Tone(0.15, rate, {294.0, 370.0}, 0.3), rate));
  WriteBytes("Sounds/AB Scroll Stop.wav", PcmWave(Tone(0.1, rate, {370.0, 294.0}, 0.3), rate));
  WriteBytes("Sounds/Game/Shape Placed.wav", PcmWave(Tone(0.08, rate, {660.0}, 0.4), rate));
  WriteBytes("Sounds/Game/Glyph Completed.wav", PcmWave(Tone(0.3, rate, {523.3, 659.3, 784.0}, 0.35), rate));
  WriteBytes("Sounds/Game/Level Completed.wav",
             PcmWave(Tone(0.8, rate, {523.3, 659.3, 784.0, 1046.5}, 0.35), rate));
  WriteBytes("Sounds/Game/Level Lost.wav",
             PcmWave(Tone(0.9, rate, {392.0, 329.6, 261.6, 196.0}, 0.35), rate));
}

void WritePlayObjects() {
  WriteDemoPlaySet();
  WriteDemoLevelSet();
  WritePlayGame();
  WriteLevelComplete();
  WriteLevelLost();
  WriteMenuAndEditor();
}

}  // namespace content
