// The level editor's and glyph editor's screens. The glyph editor is "EditorGlyphs": the board
// on the left (the edit level prop, placed by the play content), the game manager's prop that
// runs the editor, and a panel of buttons that set the editor's per-player variables (tool,
// prop layer, depth, what shows), pick colours and run the glyph editor's statements.
#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <initializer_list>
#include <string>

#include "ContentKit.h"
#include "ScriptKit.h"
#include "game/manager/GameManager.h"
#include "game/manager/GameManagerVocabulary.h"
#include "editor/LevelEditorVocabulary.h"
#include "editor/SelectLevelSetWindow.h"
#include "game/GlyphStyleSheet.h"
#include "game/LevelProp.h"
#include "game/LevelSet.h"
#include "game/LevelStyleSheet.h"
#include "game/MetaShape.h"
#include "game/elements/GameStateExpressions.h"
#include "object/ObjectPointerProperty.h"
#include "player/PlayerVocabulary.h"
#include "playfield/PlayfieldLayer.h"
#include "playfield/PlayfieldLayout.h"
#include "script/FlowStatements.h"
#include "script/GenericExpressions.h"
#include "script/PolygonProps.h"
#include "script/PropButton.h"
#include "script/PropText.h"
#include "script/Script.h"
#include "script/SmallProps.h"

namespace content {

namespace {

const LayoutNames kEditorLayouts{"EditorGlyphs", "EditorMetaShapes", "MenuMain"};

// The six cursors of the glyph editor's tools and the decal the decal button places.
const struct {
  const char* name;
  const char* colour;
} kCursors[] = {
    {"cursor paint", "255,200,60,255"},
    {"cursor erase", "240,80,80,255"},
    {"cursor selection", "230,230,230,255"},
    {"cursor selection action", "120,220,120,255"},
    {"cursor something selected", "120,180,255,255"},
    {"cursor hand move", "200,160,120,255"},
};
const char kDecalSequence[] = "Editor Decal Star";
const char kPanelFont[] = "Editor Small";

// The panel right of the board and the strip below it.
constexpr int kPanelLeft = 505;
constexpr int kColumnA = 555, kColumnB = 650, kColumnC = 745;

void SetOwned(CObject* owner, const char* property, CObject* object) {
  auto* descriptor = dynamic_cast<CObjectPointerProperty*>(owner->GetClassInfo()->FindProperty(property));
  if (descriptor == nullptr) {
    Fail(std::string("no object property \"") + property + "\" in " + owner->GetClassInfo()->GetName());
    delete object;
    return;
  }
  descriptor->SetPointer(owner, object);
}

CExpression* Number(float value) {
  auto* number = new CExpressionNumber;
  number->m_fValue = value;
  return number;
}

CStatement* SetVariable(const char* name, CExpression* value) {
  auto* set = new CStatementSetIntegerVariable;
  set->m_VariableName = DString(name);
  set->m_pValue = value;
  return set;
}

CStatement* SetVariable(const char* name, int value) { return SetVariable(name, Number(float(value))); }

// The variable becomes 0 when it is set, else 1.
CStatement* Toggle(const char* name) {
  auto* get = new CExpressionGetIntegerVariable;
  get->m_VariableName = DString(name);
  auto* flipped = new CExpressionNot;
  flipped->m_pOperand = get;
  return SetVariable(name, flipped);
}

CStatement* Sequence(std::initializer_list<CStatement*> statements) {
  auto* sequence = new CStatementSequence;
  for (CStatement* statement : statements) sequence->AddStatement(statement);
  return sequence;
}

CStatement* SetMode(int32_t mode) {
  auto* set = new CStatementSetGameManagerMode;
  set->m_ModeToSet = mode;
  return set;
}

// A 90 x 26 button of the editor's panel, in the panel's smaller font.
CPropButton* SmallButton(const char* label, int x, int y, CStatement* onRelease) {
  CPropButton* button = Button(label, label, x, y, onRelease);
  Rectangle(button, -45.0f, -13.0f, 45.0f, 13.0f);
  for (const char* font : {"Normal Text Font", "Mouse Over Text Font", "Mouse Pressed Text Font"})
    Set(button, font, kPanelFont);
  return button;
}

// A colour the paint tool and new shapes take: the swatch's own colour goes to the editor.
CPropButton* Swatch(int index, const char* colour, int x, int y) {
  std::string name = "colour swatch " + std::to_string(index);
  auto* swatch = new CPropButton;
  swatch->SetName(name.c_str());
  swatch->SetInitialPositionInt({x, y});
  Rectangle(swatch, -12.0f, -12.0f, 12.0f, 12.0f);
  for (const char* key : {"Color", "Over Polygon Color", "Press Polygon Color"}) Set(swatch, key, colour);
  for (const char* fill : {"Normal Fill Polygon", "Over Fill Polygon", "Press Fill Polygon"})
    Set(swatch, fill, "1");
  swatch->m_pLeftReleased = new CStatementSetEditorColorToMyColor;
  return swatch;
}

CScript* RunOnce(std::initializer_list<CStatement*> statements) {
  auto* state = new CState;
  state->SetName(DString("Start"));
  state->SetWhenDoneGoto(CState::STOP_WHEN_DONE);
  for (CStatement* statement : statements) state->AddStatement(statement);
  auto* script = new CScript;
  script->AddState(state);
  return script;
}

template <typename Statement>
CStatement* Make() {
  return new Statement;
}


// The metashape palette, a strip over the one under the board that "Meta Palette" opens and
// closes: each figure of the list on a tile of its own. A click on a tile makes its figure the
// level's current metashape, and the tile stays lit while it is; a figure of another tiling
// than the level's is greyed, since the level would not count it. The palette is a layout of
// its own because the tiles' figures name metashapes, and the glyph editor's layout is read
// (for the tilings' origin) before the metashapes are known. It has no background layer: the
// editor below goes on working while it is open.
void WriteMetaShapePalette() {
  const char* const grids[] = {"Kites",    "Miniamonds",    "Diponominoes", "Cairoes",
                               "Polypons", "Equillaterals", "Rhombuses"};
  CPlayfieldLayer* panel = ContentLayer(ContentLayout("EditorMetaShapes"), "Palette");
  panel->AppendProp(Panel("Palette Backdrop", 0, 516, kPanelLeft - 5, 600, "44,40,30,255"));
  CMetaShapeList& list = GetMetaShapeList();
  constexpr int kTileY = 552, kTileStep = 70;
  int tile = 0;
  for (int32_t i = 1; i < list.GetCount(); ++i) {
    CTazelMetaShapeStyleSheet* figure = list.GetAt(i);
    const int32_t grid = figure ? figure->GetGridType() : -1;
    if (grid < 0 || grid > 6) continue;  // no shapes to show, or none a tiling deals
    // The display puts its first shape at its own place: the tile centres the whole figure.
    FPoint middle{0.0f, 0.0f};
    uint32_t count = 0;
    for (uint32_t e = 0; e < figure->GetElementCount(); ++e)
      if (CTazelMetaShapeElement* element = figure->GetElement(e)) {
        middle.x += element->m_ShapeOffset.x;
        middle.y += element->m_ShapeOffset.y;
        ++count;
      }
    if (count) middle = {middle.x * figure->m_fShapeScale / float(count), middle.y * figure->m_fShapeScale / float(count)};
    const int x = 38 + kTileStep * tile++;
    const std::string name = list.GetItemNameText(i);

    auto* button = new CPropButton;
    button->SetName(("metashape tile " + name).c_str());
    button->SetInitialPositionInt({x, kTileY});
    Rectangle(button, -32.0f, -30.0f, 32.0f, 30.0f);
    Set(button, "Color", "44,48,64,255");
    Set(button, "Over Polygon Color", "70,78,110,255");
    Set(button, "Press Polygon Color", "200,150,40,255");
    for (const char* fill : {"Normal Fill Polygon", "Over Fill Polygon", "Press Fill Polygon"})
      Set(button, fill, "1");
    Set(button, "Disabled Color", "24,24,28,255");
    Set(button, "Release Sound", "UI/Button Click");
    button->m_pLeftReleased =
        new CStatementSetMetaShapeIndexOfCurrentMetaShapeToMetaShapeIndexOfMetaShapeDisplayClosestToThisProp;
    Apply(button, {{"Force Sticky Select When",
                    Ex("CExpressionIsNearestMetaShapeDiplayMetaShapeIndexTheCurrentMetaShapeIndex")},
                   {"Disable If", Ne(Ex("CExpressionGetCurrentLevelGridIndex"),
                                     Ex("CExpressionSpecificGridIndex", {{"Grid", grids[grid]}}))}});
    panel->AppendProp(button);

    auto* display = new CPropTazelMetaShapeDisplay;
    display->SetName(("metashape " + name).c_str());
    display->SetInitialPositionInt({int(std::lround(float(x) - middle.x - figure->m_PositionOffset.x)),
                                    int(std::lround(float(kTileY) - middle.y - figure->m_PositionOffset.y))});
    display->m_OptionalMetaShape = i;
    display->m_NumberOfFlashes = 0;
    panel->AppendProp(display);
  }
  if (tile == 0) Fail("no metashapes for the editor's palette");
  if (tile > 7) Fail("the editor's metashape palette is wider than the strip under the board");
}

void WriteGlyphEditor() {
  CPlayfieldLayout* layout = ContentLayout("EditorGlyphs");
  // The board's picture under the edit level: in the editor the level draws only the glyph.
  auto* board = new CPropTazelLevelBackgroundProxy;
  board->SetName("board background");
  ContentLayer(layout, "Glyphs")->AddProp(board, 0);
  CPlayfieldLayer* panel = ContentLayer(layout, "Editor Panel");
  panel->AppendProp(Panel("Tools Backdrop", kPanelLeft - 5, 0, 800, 600, "28,30,40,255"));
  panel->AppendProp(Panel("Strip Backdrop", 0, 477, kPanelLeft - 5, 600, "28,30,40,255"));

  auto* manager = new CPropTazelGameManager;
  manager->SetName("game manager");
  panel->AppendProp(manager);
  auto* start = new CPropPositionMarker;
  start->SetName("start editing");
  // A player who never edited starts with everything shown, painting on the board's layer.
  auto* firstTime = new CStatementIfCondition;
  auto* edited = new CExpressionGetIntegerVariable;
  edited->m_VariableName = DString("editor settings");
  auto* never = new CExpressionNot;
  never->m_pOperand = edited;
  firstTime->m_pCondition = never;
  firstTime->m_pIfTrue = Sequence({SetVariable("prop layer", 1), SetVariable("edit tool", 1),
                                   SetVariable("primitive depth", 1), SetVariable("show decals", 1),
                                   SetVariable("show shapes", 1), SetVariable("show particles", 1),
                                   SetVariable("show grid", 1), SetVariable("editor settings", 1)});
  SetPropScript(start, RunOnce({firstTime, ClearTrigger("metashape palette"),
                                SetMode(CGameManager::MODE_LEVEL_EDIT_GLYPHS)}));
  panel->AppendProp(start);

  // Tools: the game manager reads "edit tool" at every update.
  const char* tools[] = {"Paint", "Erase", "Select", "Shape", "Particle", "Decal", "Hand"};
  for (int i = 0; i < 7; ++i)
    panel->AppendProp(SmallButton(tools[i], i < 4 ? kColumnA : kColumnB, 20 + 30 * (i % 4),
                                  SetVariable("edit tool", i + 1)));
  auto* decal = SmallButton("decal button 1", kColumnC, 20,
                            Sequence({SetVariable("decal", 1), SetVariable("edit tool", 6)}));
  Set(decal, "Button Text", "");
  Set(decal, "Normal Sequence", kDecalSequence);
  Rectangle(decal, -20.0f, -13.0f, 20.0f, 13.0f);
  panel->AppendProp(decal);

  // What the editor works on and shows.
  panel->AppendProp(SmallButton("Revealed", kColumnA, 150, SetVariable("prop layer", 0)));
  panel->AppendProp(SmallButton("Board", kColumnB, 150, SetVariable("prop layer", 1)));
  for (int depth = 1; depth <= 3; ++depth) {
    std::string label = "Depth " + std::to_string(depth);
    panel->AppendProp(
        SmallButton(label.c_str(), kColumnA + 95 * (depth - 1), 180, SetVariable("primitive depth", depth)));
  }
  const char* shows[][2] = {{"Decals", "show decals"},
                            {"Shapes", "show shapes"},
                            {"Particles", "show particles"},
                            {"Grid", "show grid"}};
  for (int i = 0; i < 4; ++i)
    panel->AppendProp(SmallButton(shows[i][0], i < 2 ? kColumnA + 95 * i : kColumnA + 95 * (i - 2),
                                  i < 2 ? 210 : 240, Toggle(shows[i][1])));

  const char* colours[] = {"255,255,255,255", "20,20,20,255",  "230,60,50,255",  "250,170,40,255",
                           "250,230,70,255",  "70,190,80,255", "60,120,230,255", "160,80,200,255"};
  for (int i = 0; i < 8; ++i) panel->AppendProp(Swatch(i + 1, colours[i], 525 + 32 * i, 275));
  // Takes the editor's colour when pressed, so it shows what the paint tool paints.
  panel->AppendProp(SmallButton("Show Colour", kColumnC, 305, Make<CStatementSetMyColorToEditorColor>()));

  // The glyph and level commands.
  panel->AppendProp(SmallButton("Add Glyph", kColumnA, 340, Make<CStatementAddGlyphToLevel>()));
  panel->AppendProp(SmallButton("Del Glyph", kColumnB, 340, Make<CStatementDeleteGlyphFromLevel>()));
  panel->AppendProp(SmallButton("Glyph Up", kColumnA, 370, Make<CStatementMoveGlyphUp>()));
  panel->AppendProp(SmallButton("Glyph Down", kColumnB, 370, Make<CStatementMoveGlyphDown>()));
  auto* reveal = new CStatementTestTransition;
  auto* next = new CStatementTestTransition;
  next->m_bTestNextGlyphTransition = 1;
  panel->AppendProp(SmallButton("Test Reveal", kColumnA, 400, reveal));
  panel->AppendProp(SmallButton("Test Next", kColumnB, 400, next));
  panel->AppendProp(SmallButton("Add Meta", kColumnA, 430, Make<CStatementAddMetaShapeToLevel>()));
  panel->AppendProp(SmallButton("Del Meta", kColumnB, 430, Make<CStatementDeleteMetaShapeFromLevel>()));
  panel->AppendProp(
      SmallButton("Meta Palette", kColumnB, 520,
                  If(Trigger("metashape palette"), Seq({ClearTrigger("metashape palette"), PopLayout()}),
                     Seq({SetTrigger("metashape palette"), PushLayout("EditorMetaShapes")}))));
  panel->AppendProp(SmallButton(
      "Next Meta", kColumnC, 430,
      St("CStatementSetCurrentMetaShapeOnLevel",
         {{"Current Metashape", Mod(Plus(Ex("CExpressionGetCurrentMetaShapeOnLevel"), Num(1)),
                                    Ex("CExpressionGetNumberOfMetaShapesOnLevel"))}})));
  panel->AppendProp(SmallButton("Level Props", kColumnA, 460, Make<CStatementOpenPropertyEditorWindow>()));
  panel->AppendProp(SmallButton("Glyph Props", kColumnB, 460, Make<CStatementOpenPropertyEditorGlyph>()));
  panel->AppendProp(SmallButton("Close Props", kColumnC, 460, Make<CStatementClosePropertyEditor>()));
  panel->AppendProp(SmallButton("Levels", kColumnA, 490, Make<CStatementOpenLevelSetEditorWindow>()));
  auto* sets = new CStatementOpenSelectLevelSetWindow;
  sets->m_bEditorMode = 1;
  panel->AppendProp(SmallButton("Sets", kColumnB, 490, sets));
  panel->AppendProp(SmallButton("Save", kColumnC, 490, Make<CStatementSaveCurrentLevelSet>()));
  panel->AppendProp(
      SmallButton("Deselect", kColumnA, 520,
                  Sequence({Make<CStatementClearGameManagerSelection>(),
                            Make<CStatementTrashPrimitiveOrShapeAttachedToMouseOrGroupSelection>()})));

  // Leaving saves the set and stops editing.
  panel->AppendProp(
      SmallButton("Back", kColumnC, 570,
                  Sequence({Make<CStatementSaveCurrentLevelSet>(), SetMode(CGameManager::MODE_IDLE), [] {
                              auto* go = new CStatementGotoPlayfieldLayout;
                              go->m_Playfield = LayoutIndex("MenuMain");
                              return static_cast<CStatement*>(go);
                            }()})));
  panel->AppendProp(Text("Editor Title", "Glyph Editor", 250, 500, "Small White"));
  // Which entry of the level's list the palette sets.
  CExpression* text = Ex("CExpressionLocalizedTextFormatter", {{"Formatting String", "Metashape %i% of %n%"}});
  const std::pair<const char*, CExpression*> pieces[] = {
      {"%i%", Plus(Ex("CExpressionGetCurrentMetaShapeOnLevel"), Num(1))},
      {"%n%", Ex("CExpressionGetNumberOfMetaShapesOnLevel")}};
  for (const auto& [id, value] : pieces)
    Apply(text, {{"Text Segments", content::Make("CExpressionLocalizedTextFormatterSegment",
                                        {{"Segment Identifier", id}, {"Segment Expression", value}})}});
  CPropText* which = Text("Metashape Entry", "", 10, 500, kPanelFont);
  Apply(which, {{"Scripted Text", text},
                {"Text Justification", "Justify Left"},
                {"Invisible If", Eq(Ex("CExpressionGetNumberOfMetaShapesOnLevel"), Num(0))}});
  panel->AppendProp(which);
}

// "Edit Levels" shows only where the level editor is enabled by its marker file. The editor keeps
// its settings with the player, so with no player it asks for one as "Play" does.
void WriteMenuEntries() {
  CPlayfieldLayer* front = ContentLayer(ContentLayout("MenuMain"), "Front");
  bool hasLevelSets = false;
  for (uint32_t i = 0; i < front->GetPropCount(); ++i)
    if (CProp* prop = front->GetProp(i); prop && prop->GetName() == DString("Level Sets"))
      hasLevelSets = true;
  if (!hasLevelSets) {
    auto* open = new CStatementOpenSelectLevelSetWindow;
    open->m_bEditorMode = 0;
    front->AppendProp(Button("Level Sets", "Level Sets", 400, 490, open));
  }
  auto* go = new CStatementGotoPlayfieldLayout;
  go->m_Playfield = LayoutIndex("EditorGlyphs");
  CPropButton* edit = Button("Edit Levels", "Edit Levels", 400, 550,
                             If(NoPlayer(), Seq({SetTrigger("player needed"), GotoLayout("Players")}), go));
  auto* hidden = new CExpressionNot;
  hidden->m_pOperand = new CExpressionDoesEnableUnsupportedLevelEditorTextFileExist;
  SetOwned(edit, "Invisible If", hidden);
  front->AppendProp(edit);
}

// The level every new level copies, the demo's play set on the rhombus grid and one glyph
// without cells, is the first level of the list's first set: with no set named "Template" the
// game takes that one, and the level-set window never lists it.
void WriteTemplateLevelSet() {
  CPropTazelLevelSet* set = ContentLevelSet("!None");
  if (set->GetNumLevels() > 0) return;
  auto* level = new CPropTazelLevelStyleSheet;
  level->ResetAllPropertiesToDefault();
  level->m_Name = "New Level";
  Set(level, "Shape Set To Play", "Demo Rhombuses");
  level->SetRecentlyEditedGlyph(0);
  if (set->InsertLevel(0, level) < 0) {
    Fail("could not add the template level");
    delete level;
  }
}

}  // namespace

// The toolkit's own images: the window backgrounds and title tiles, and the tree icons, taken
// by name from the image list.
void WriteToolkitImages() {
  auto background = [](uint8_t r, uint8_t g, uint8_t b) {
    return [=](int x, int y) {
      // A faint weave, so a moved window shows that it moved.
      const int shade = ((x + y) % 8 < 4 ? 6 : 0) - ((x - y + 64) % 16 == 0 ? 10 : 0);
      return CColor::CColorRGBA(uint8_t(r + shade), uint8_t(g + shade), uint8_t(b + shade), 255);
    };
  };
  WriteImage("Resources/Window Texture.tga", 32, 32, background(58, 66, 92));
  WriteImage("Resources/Inactive Window Texture.tga", 32, 32, background(70, 72, 80));
  auto title = [](uint8_t r, uint8_t g, uint8_t b) {
    return [=](int, int y) {
      const int lift = 40 - 2 * y;
      auto c = [&](int v) { return uint8_t(std::clamp(v + lift, 0, 255)); };
      return CColor::CColorRGBA(c(r), c(g), c(b), 255);
    };
  };
  WriteImage("Resources/Window Title Tile.tga", 16, 24, title(54, 86, 170));
  WriteImage("Resources/Inactive Window Title Tile.tga", 16, 24, title(96, 100, 112));
  const CColor folder = CColor::CColorRGBA(232, 196, 96, 255), rim = CColor::CColorRGBA(120, 90, 30, 255);
  const CColor clear = CColor::CColorRGBA(0, 0, 0, 0);
  WriteImage("Resources/Folder Closed Icon.tga", 12, 11, [&](int x, int y) {
    if (y < 2) return x < 5 ? rim : clear;
    const bool edge = y == 2 || y == 10 || x == 0 || x == 11;
    return edge ? rim : folder;
  });
  WriteImage("Resources/Folder Open Icon.tga", 12, 11, [&](int x, int y) {
    if (y < 2) return x < 5 ? rim : clear;
    if (y < 5) return x == 0 || y == 2 ? rim : folder;
    // The open flap leans to the right.
    const int left = (10 - y) / 2;
    if (x < left) return x == 0 ? rim : clear;
    return x == left || y == 5 || y == 10 || x == 11 ? rim : folder;
  });
  WriteImage("Resources/File Icon.tga", 10, 12, [](int x, int y) {
    if (x + (11 - y) > 17) return CColor::CColorRGBA(0, 0, 0, 0);  // the folded corner
    const bool edge = x == 0 || y == 11 || y == 0 || x == 9 || x + (11 - y) == 17;
    return edge ? CColor::CColorRGBA(90, 90, 110, 255) : CColor::CColorRGBA(246, 246, 250, 255);
  });
}

void WriteEditorFiles() {
  WriteFont(kPanelFont, "13", "255,255,255,255");
  WriteToolkitImages();
  for (const auto& cursor : kCursors) {
    unsigned r = 0, g = 0, b = 0, a = 0;
    std::sscanf(cursor.colour, "%u,%u,%u,%u", &r, &g, &b, &a);
    MakeCursor(cursor.name, CColor::CColorRGBA(uint8_t(r), uint8_t(g), uint8_t(b), uint8_t(a)));
  }
  WriteImage(std::string("Resources/-") + kDecalSequence + "/a.tga", 32, 32, [](int x, int y) {
    const int dx = x - 16, dy = y - 16;
    const bool inside =
        dx * dx + dy * dy < 14 * 14 && (std::abs(dx) < 4 || std::abs(dy) < 4 || std::abs(dx) == std::abs(dy));
    return inside ? CColor::CColorRGBA(255, 255, 255, 255) : CColor::CColorRGBA(0, 0, 0, 0);
  });
}

void WriteEditorObjects() {
  WriteGlyphEditor();
  WriteMetaShapePalette();
  WriteMenuEntries();
  WriteTemplateLevelSet();
}

}  // namespace content
