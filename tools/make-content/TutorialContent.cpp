// The tutorials: a menu of one lesson per element, each a level of the set "Tutorial" played on
// a copy of the play screen with a tutorial prop over the board. A lesson's first tutorial says
// what to do, its stages changing by time; once the game shows that the player did it (a shape
// placed, the tower up, a falcon hatched, a worm stomped, lightning struck, a figure built) the
// guide's script switches to the lesson's second tutorial. A solution of the first lesson,
// recorded as a ghost, plays back on a screen of its own.
#include <cstdio>
#include <string>
#include <utility>
#include <vector>

#include "ContentKit.h"
#include "ScriptKit.h"
#include "game/BoardPrimitive.h"
#include "frame/Sequence.h"
#include "frame/SequenceList.h"
#include "game/GlyphStyleSheet.h"
#include "game/GridTypes.h"
#include "game/LevelSet.h"
#include "game/LevelStyleSheet.h"
#include "game/elements/Trap.h"
#include "object/ClassList.h"
#include "player/GhostRecorder.h"
#include "player/GhostRecordings.h"
#include "playfield/PlayfieldLayer.h"
#include "playfield/PlayfieldLayout.h"
#include "playfield/TutorialMovie.h"
#include "script/PolygonProps.h"
#include "script/Prop.h"
#include "script/PropButton.h"
#include "script/PropText.h"
#include "vector/Polygon2D.h"

namespace content {

namespace {

// The cells of the first lesson's glyph, new copies for the caller to delete.
std::vector<CTazelPrimitive*> FirstLessonCells() {
  std::vector<CTazelPrimitive*> cells;
  CPropTazelLevelStyleSheet* level = ContentLevelSet("Tutorial")->GetNumLevels() ? ContentLevelSet("Tutorial")->GetLevel(0) : nullptr;
  CPropTazelGlyphStyleSheet* glyph = level ? level->GetGlyph(0) : nullptr;
  for (uint32_t i = 0; glyph && i < glyph->GetNumPrimitives(); ++i)
    cells.push_back(static_cast<CTazelPrimitive*>(glyph->GetPrimitive(i)->Clone()));
  if (cells.empty()) Fail("the first lesson has no cells");
  return cells;
}

const LayoutNames kTutorialLayouts{"Tutorial", "TutorialPlay", "Attract", "PlayGame", "MenuMain"};

struct SLesson {
  const char* m_pButton;
  const char* m_pName;  // its tutorials are "<name> 1" and "<name> 2"
  std::vector<const char*> m_First;
  std::vector<const char*> m_Second;
};

// In the order of the tutorial set's levels.
// clang-format off
const std::vector<SLesson> kLessons = {
    {"Placing shapes", "Shapes",
     {"Click a shape on the belt at the left to pick it up.", "Move it over the glyph: it shows where it would land.",
      "Click to drop it on the open cells that match it. The right button turns it."},
     {"Well done! Fill every cell of the glyph to reveal it.", "Hold the button down after a drop to fold the shape out."}},
    {"The obelisk", "Obelisk",
     {"Every shape you place raises the obelisk at the right.", "It sinks again while you wait: keep placing."},
     {"The tower is rising. A finished glyph sends the pulley to pull it higher.",
      "At the top the obelisk throws magic shapes onto the glyph."}},
    {"The trash can", "Trash",
     {"A shape that fits nowhere can go into the trash can below the board.", "Drop it between the mallets."},
     {"The mallets crush it. They need a moment to charge again."}},
    {"Power-ups", "Power Ups",
     {"Coins ride the belt among the shapes: click one to use it.", "A ring on the board is a power-up: cover its cell in time."},
     {"The eye shows where a carried shape fits while its hint lasts.", "Covered rings send a new coin to the belt."}},
    {"Falcons", "Falcons",
     {"Cover the ring's cell with a shape: it sends an egg coin to the belt.",
      "Click the egg coin: the egg hatches a falcon at the perch."},
     {"A falcon is ready. Click the perch to take it, then click a shape on the belt to send it.",
      "Falcons carry shapes away for you."}},
    {"Worms", "Worms",
     {"Worms crawl over the glyph and eat the cells you filled.", "Press Stomp to send a foot after them."},
     {"Squashed! Every worm stomped is worth points."}},
    {"Lightning", "Lightning",
     {"Some shapes carry a spark. Place two of them on one glyph...", "...and lightning fills the cells between them."},
     {"Lightning struck! The lightning coin clears the whole belt."}},
    {"Figures", "Figures",
     {"The figure at the right is made of shapes.", "Place those shapes side by side on the glyph to build it."},
     {"The figure is built!"}},
    {"The trap", "Trap",
     {"Leave the belt to fill and the trap at its end begins to count.", "Arrows peek in to warn you; when it fires, the level is lost."},
     {"Keep the belt moving and the trap stays quiet."}},
    {"Slow time", "Slow Time",
     {"The hourglass coin slows the game down for a while.", "This level has two glyphs: finish one and the board moves on."},
     {"Time runs at its own pace again. On to the next glyph!"}},
};
// clang-format on

constexpr size_t kTrapLesson = 8;
// The stages' text box, two lines at most, ends above this.
constexpr int32_t kBelowLessonText = 70;

// What shows that the lesson's first part is done.
CExpression* Done(size_t lesson) {
  const auto statistic = [](const char* name) {
    return Ex("CExpressionGetCurrentStatistic", {{"Statistic", name}});
  };
  switch (lesson) {
    case 0: return Gt(statistic("Score"), Num(0));
    case 1: return Gt(Ex("CExpressionGetObeliskPercent"), Num(15));
    case 2: return Gt(Ex("CExpressionVariableSecondsExecutingCurrentState"), Num(20));
    case 3: return Gt(statistic("Score"), Num(240));
    case 4: return Gt(Ex("CExpressionGetNumFalcons"), Num(0));
    case 5: return Gt(statistic("NumWormsStomped"), Num(0));
    case 6: return Gt(statistic("NumChainLightnings"), Num(0));
    case 7: return Ex("CExpressionIsCurrentMetaShapeCompleted");
    default: return Gt(Ex("CExpressionVariableSecondsExecutingCurrentState"), Num(25));
  }
}

void WriteTutorialInfo(const std::string& name, const std::vector<const char*>& texts) {
  CTutorialMovieInfo info;
  Set(&info, "Tutorial Font", "Small White");
  // The small font's lines stand close: without more room a descender meets the next line.
  Set(&info, "Extra Line Spacing", "8");
  for (const char* text : texts) {
    auto* stage = new CTutorialMovieStage;
    Set(stage, "Tutorial Text", text);
    // The box reaches 8 pixels above the text: all of it on the screen.
    Set(stage, "Tutorial Text Position", "165,10");
    Set(stage, "Tutorial Text Width", "470");
    Set(stage, "Time In Stage", "5");
    info.AddStage(stage);
  }
  Save(&info, "Movies/" + name + ".Tutorial");
}

CStatement* Tutorial(const std::string& name) {
  return St("CStatementSetCurrentTutorial", {{"Flash Movie Play Info", name.c_str()}});
}

void WriteTutorialMenu() {
  CPlayfieldLayout* layout = ContentLayout("Tutorial");
  ContentLayer(layout, "Background")->AppendProp(Panel("Backdrop", 0, 0, 800, 600, "16,28,36,255"));
  CPlayfieldLayer* front = ContentLayer(layout, "Front");
  front->AppendProp(Text("Title", "How to play: choose a lesson", 400, 30, "Small White"));
  for (size_t i = 0; i < kLessons.size(); ++i) {
    const int x = i < 5 ? 250 : 550, y = 110 + 60 * static_cast<int>(i % 5);
    CPropButton* button = Button(kLessons[i].m_pButton, kLessons[i].m_pButton, x, y,
                                 If(NoPlayer(), Seq({SetTrigger("player needed"), GotoLayout("Players")}),
                                    Seq({St("CStatementSetGameManagerLevelSet", {{"Level Set", "Tutorial"}}),
                                         St("CStatementSetCurrentEditingLevel", {{"Level Index", Num(float(i))}}),
                                         SetMode(1), GotoLayout("TutorialPlay")})));
    Rectangle(button, -130.0f, -22.0f, 130.0f, 22.0f);
    front->AppendProp(button);
  }
  front->AppendProp(Button("Watch", "Watch a solution", 400, 430, GotoLayout("Attract")));
  front->AppendProp(Button("Back", "Back", 400, 550, GotoLayout("MenuMain")));
}

// The guide: the lesson's first tutorial, and its second once the first part is done.
CScript* Guide() {
  CStatement* choose = Seq({});
  std::vector<CState*> states;
  for (size_t i = 0; i < kLessons.size(); ++i) {
    const std::string state = std::string("Lesson ") + std::to_string(i + 1);
    Apply(choose, {{"Statements", If(Eq(Ex("CExpressionGetCurrentEditingLevel"), Num(float(i))), ToState(state.c_str()))}});
    CState* stage = State(state.c_str(), {Tutorial(std::string(kLessons[i].m_pName) + " 1")}, true);
    // The first lesson asks the belt for a shape at once; this game's belt is full from the
    // level's start, so the request changes nothing.
    if (i == 0) stage->AddStatement(St("CStatementForceCreateObjectOnConveyor"));
    stage->AddStatement(WaitFor(Done(i)));
    stage->AddStatement(Tutorial(std::string(kLessons[i].m_pName) + " 2"));
    states.push_back(stage);
  }
  CScript* script = Script({State("Choose", {choose}, true)});
  for (CState* state : states) script->AddState(state);
  return script;
}

// The play screen with the lesson over it; leaving goes back to the lessons, and no lesson is
// kept as a suspended game.
void WriteTutorialPlay() {
  CPlayfieldLayout* play = ContentLayout("PlayGame");
  auto* layout = static_cast<CPlayfieldLayout*>(play->Clone());
  layout->SetName("TutorialPlay");
  for (uint32_t l = 0; l < layout->GetLayerCount(); ++l) {
    CPlayfieldLayer* layer = layout->GetLayer(l);
    for (uint32_t p = 0; layer && p < layer->GetPropCount(); ++p)
      if (auto* button = dynamic_cast<CPropButton*>(layer->GetProp(p)); button && button->GetName() == DString("Back")) {
        delete button->m_pLeftReleased;
        button->m_pLeftReleased = Seq({SetMode(1), GotoLayout("Tutorial")});
        Set(button, "Button Text", "Lessons");
      }
  }
  // Only the trap's own lesson is lost to its fire: elsewhere a player reading the lesson while
  // the belt fills hears the warnings, and the fire's end sets the trap back instead.
  auto* trap = dynamic_cast<CPropTazelTrap*>(layout->FindPropByName(DString("Trap")));
  if (!trap || !trap->m_pEndFireEvent || std::string(kLessons[kTrapLesson].m_pName) != "Trap") {
    Fail("the lessons' play screen has no trap that ends the level");
  } else {
    trap->m_pEndFireEvent = If(Eq(Ex("CExpressionGetCurrentEditingLevel"), Num(float(kTrapLesson))),
                               trap->m_pEndFireEvent,
                               Seq({St("CStatementStopTrapLoopingSounds"), St("CStatementResetTrap")}));
    // Once the belt is full the warnings come seconds apart, so that a player who is reading
    // has time to hear them and take a shape before the fire.
    for (const auto& [delay, seconds] : {std::pair{"Delay Until First Warning", "2"},
                                         std::pair{"Delay Until Second Warning", "8"},
                                         std::pair{"Delay Until Final Warning", "14"},
                                         std::pair{"Begin Fire Delay", "20"},
                                         std::pair{"End Fire Delay", "24"}})
      Set(trap, delay, seconds);
  }
  // The warnings over the board's top edge would stand in the lesson's text: they go below it.
  for (const char* warning : {"Insane", "Falcon Warning", "Cheat Warning"}) {
    CProp* prop = layout->FindPropByName(DString(warning));
    if (!prop) {
      Fail(std::string("the lessons' play screen has no ") + warning);
      continue;
    }
    prop->GetInitialPositionRef().y = kBelowLessonText;
  }
  CPlayfieldLayer* lesson = Layer("lesson");
  auto* movie = static_cast<CProp*>(Make("CPropTutorialMovie"));
  movie->SetName(DString("tutorial movie"));
  lesson->AppendProp(movie);
  lesson->AppendProp(ScriptProp("tutorial guide", Guide()));
  layout->AddLayer(lesson);
  ReplaceContentLayout("TutorialPlay", layout);
}

// A solution of the first lesson as a ghost: the mouse takes each shape from the belt to its
// cell and clicks; the placed shapes stay drawn; the glyph's sparks close it.
void WriteSolutionGhost() {
  CPlayerGhostRecorder* recorder = GetPlayerGhostRecorder();
  if (!recorder) {
    Fail("no ghost recorder");
    return;
  }
  recorder->Reset();
  recorder->StartRecording(false);
  const int32_t shape = GetSequenceList().Find("Shape Single Rhombus");
  const int32_t sparks = ParticleSystem("Glyph Sparks");
  constexpr float kBoardLeft = 150.0f, kFrame = 1.0f / 30.0f;
  std::vector<CTazelPrimitive*> cells = FirstLessonCells();
  std::vector<std::pair<FPoint, float>> placed;
  const auto frame = [&](float x, float y, bool left, const FPoint* carried, float angle) {
    for (const auto& [at, turn] : placed) recorder->WriteBlitBlock(true, shape, 0.0f, at.x, at.y, turn, 1.0f, 0, 0, 0);
    if (carried) recorder->WriteBlitBlock(true, shape, 0.0f, carried->x, carried->y, angle, 1.0f, 0, 0, 0);
    recorder->WriteDrawMouseBlock(x, y, left, false);
    recorder->AdvanceTime(kFrame);
    recorder->DrawFrame();
  };
  for (CTazelPrimitive* cell : cells) {
    const FPoint target{kBoardLeft + cell->GetPositionRef().x, cell->GetPositionRef().y};
    const float angle = -cell->GetAngle();
    const FPoint belt{55.0f, 420.0f};
    for (int i = 0; i < 8; ++i) frame(belt.x, belt.y - float(8 - i) * 6.0f, false, nullptr, 0.0f);
    frame(belt.x, belt.y, true, nullptr, 0.0f);
    for (int i = 0; i <= 24; ++i) {
      const float t = float(i) / 24.0f;
      const FPoint at{belt.x + (target.x - belt.x) * t, belt.y + (target.y - belt.y) * t};
      frame(at.x, at.y, false, &at, angle * t);
    }
    frame(target.x, target.y, true, &target, angle);
    placed.emplace_back(target, angle);
  }
  recorder->WriteSpawnParticlesBlock(true, kBoardLeft + 130.0f, 150.0f, sparks);
  for (int i = 0; i < 45; ++i) frame(700.0f, 300.0f, false, nullptr, 0.0f);
  recorder->StopRecording();
  for (CTazelPrimitive* cell : cells) delete cell;

  CMessageStream& stream = recorder->GetRecordStream();
  auto* recording = static_cast<CGhostRecording*>(Make("CGhostRecording"));
  Apply(recording, {{"Name", "Trovel"}, {"Playfield", "Attract"}, {"Is a Solution", 1}});
  recording->m_fRecordingTime = recorder->GetRecordingTime();
  recording->SetRecordingData(stream.GetData(), stream.GetSize());
  Save(recording, "Resources/Recordings/First Steps.Ghost");
  delete recording;
  recorder->Reset();
  GetGhostRecordingList().SetSource("Ghost", "Resources/Recordings", 0);
}

// The screen on which the solution plays: the first lesson's glyph's cells drawn dim, the ghost
// over it, back to the lessons when it ends.
void WriteAttract() {
  CPlayfieldLayout* layout = ContentLayout("Attract");
  // Drawn whole every frame under the ghost, which leaves nothing of its last frame behind.
  ContentLayer(layout, "Background")->AppendProp(Panel("Backdrop", 0, 0, 800, 600, "24,40,24,255"));
  // The belt and the board as a picture that turns over every frame, so that everything under
  // the ghost's path is drawn again each time.
  CPlayfieldLayer* ground = ContentLayer(layout, "Board");
  auto* board = static_cast<CProp*>(Make("CPropFrameSequence", {{"Frame Sequence", "Attract Board"}}));
  board->SetName(DString("board"));
  board->SetInitialPositionInt({30, 0});
  ground->AppendProp(board);
  for (CTazelPrimitive* cell : FirstLessonCells()) {
    cell->RebuildOutline();
    if (cell->GetOutline().GetCount() < 3) {
      Fail("a cell of the first lesson has no outline");
      delete cell;
      continue;
    }
    auto* outline = static_cast<CPropPolygon*>(Make("CPropPolygonFilled", {{"Color", "60,80,130,255"}}));
    outline->SetInitialPositionInt({0, 0});
    Polygon2D& polygon = outline->GetPolygonRef();
    for (uint32_t p = 0; p < cell->GetOutline().GetCount(); ++p) {
      const FPoint point{150.0f + cell->GetOutline().GetPoint(p).x + cell->GetPositionRef().x,
                         cell->GetOutline().GetPoint(p).y + cell->GetPositionRef().y};
      polygon.AppendPoints(&point, 1);
    }
    polygon.Close();
    ground->AppendProp(outline);
    delete cell;
  }
  CPlayfieldLayer* front = ContentLayer(layout, "Front");
  front->AppendProp(Text("Caption", "A solution of the first lesson", 400, 500, "Small White"));
  CPropText* owner = Text("Owner", "", 400, 525, "Small Blue");
  Apply(owner, {{"Scripted Text", Plus(Str("played by "), Ex("CExpressionGhostOwnersName"))},
                {"Invisible If", Not(Ex("CExpressionIsGhostPlaying"))}});
  front->AppendProp(owner);
  front->AppendProp(Button("Back", "Back", 690, 570, Seq({St("CStatementStopGhost"), GotoLayout("Tutorial")})));
  front->AppendProp(ScriptProp("solution", RunOnce({St("CStatementPlayGhost", {{"Ghost", "First Steps"},
                                                                              {"Stop Action", 1},
                                                                              {"When Done", GotoLayout("Tutorial")}})})));
}

}  // namespace

void WriteTutorialFiles() {
  for (int frame = 0; frame < 2; ++frame) {
    char path[64];
    std::snprintf(path, sizeof path, "Resources/-Attract Board/f%02d.tga", frame);
    WriteImage(path, 620, 540, [](int x, int y) {
      if (x < 50) return CColor::CColorRGBA(44, 48, 58, 255);
      if (x >= 120 && y < 477) return CColor::CColorRGBA(30, 36, 52, 255);
      return CColor::CColorRGBA(24, 40, 24, 255);
    });
  }
  CSequence properties;
  Apply(&properties, {{"Center Hot Spot", 0}, {"Frames Per Second", "60"}});
  Save(&properties, "Resources/-Attract Board/Properties.txt");
}

void WriteTutorialObjects() {
  CTutorialMovieInfo none;
  Save(&none, "Movies/!None.Tutorial");
  for (const SLesson& lesson : kLessons) {
    WriteTutorialInfo(std::string(lesson.m_pName) + " 1", lesson.m_First);
    WriteTutorialInfo(std::string(lesson.m_pName) + " 2", lesson.m_Second);
  }
  GetTutorialList().SetSource("Tutorial", "Movies", 0);
  for (int32_t i = 1; i < GetTutorialList().GetCount(); ++i)
    if (!GetTutorialList().GetAt(i)) Fail(std::string("the tutorial ") + GetTutorialList().GetItemNameText(i) + " does not load");
  WriteTutorialMenu();
  WriteSolutionGhost();
  WriteAttract();
}

// After every area has filled the play screen.
void WriteTutorialPlayScreen() {
  // The boxes over the board (paused, won, lost) take the input while the
  // level stands still: the board's buttons behind them look disabled then.
  CPlayfieldLayout* play = ContentLayout("PlayGame");
  for (uint32_t l = 0; l < play->GetLayerCount(); ++l)
    for (uint32_t p = 0; p < play->GetLayer(l)->GetPropCount(); ++p)
      if (auto* button = dynamic_cast<CPropButton*>(play->GetLayer(l)->GetProp(p)); button && !button->m_pDisableIf)
        Apply(button, {{"Disabled/Disable If", Not(Ex("CExpressionIsInGameManagerModePlay"))}});
  WriteTutorialPlay();
}

}  // namespace content
