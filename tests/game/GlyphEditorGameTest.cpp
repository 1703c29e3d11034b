// The glyph editor end to end on the shipped content, in two programs over one folder: the
// first makes a player and a set of its own, paints a level's glyph with undo and redo, draws a
// shape and saves; the second picks that set, plays its level through and has it recorded.
// And a glyph added to a new set's level, whose first glyph's default transitions then play
// in the editor's preview; and the level's metashapes chosen from the palette under the board.
#include <cmath>
#include <cstdio>
#include <filesystem>
#include <optional>
#include <string>
#include <vector>

#include <SDL.h>
#include <gtest/gtest.h>

#include "GameFixture.h"
#include "core/Application.h"
#include "core/Message.h"
#include "editor/SelectLevelSetWindow.h"
#include "game/BoardPrimitive.h"
#include "game/BoardServices.h"
#include "game/BoardState.h"
#include "game/Conveyor.h"
#include "game/GameRoot.h"
#include "game/GlyphStyleSheet.h"
#include "game/GridTypes.h"
#include "game/LevelProp.h"
#include "game/LevelSet.h"
#include "game/LevelStyleSheet.h"
#include "game/MetaShape.h"
#include "game/Shape.h"
#include "game/manager/GameManager.h"
#include "game/manager/GlyphShapeEditHost.h"
#include "platform/InputMessages.h"
#include "platform/MainWindow.h"
#include "player/LevelInProgress.h"
#include "player/PlayerProfileSet.h"
#include "player/PlayerRecords.h"
#include "playfield/PlayfieldLayout.h"
#include "port/Clock.h"
#include "port/Window.h"
#include "script/PropButton.h"
#include "script/PropShape.h"
#include "script/PropText.h"
#include "support/SdlKeyEvent.h"
#include "ui/Button.h"
#include "ui/ListBox.h"
#include "ui/TextEdit.h"

namespace {

using testsupport::SdlKeyEvent;

constexpr const char* kMarker = "Enable Unsupported Level Editor.txt";

// Counts the sounds the game is asked to play by name.
class CSoundCount : public CMessageHandler {
 public:
  explicit CSoundCount(const char* name) : m_Name(name) {}
  bool HandleMessage(CMessage& message) override {
    if (message.GetType() == PlaySoundMessageType() &&
        static_cast<CPlaySoundMessage&>(message).m_SoundName.CompareNoCaseToText(m_Name.c_str()) == 0)
      ++m_Count;
    return false;
  }
  std::string m_Name;
  int m_Count = 0;
};

template <typename Window>
Window* FindWindow(CJWindow* parent) {
  for (CJWindow* w = parent ? parent->GetFirstChild() : nullptr; w; w = w->GetNextSibling()) {
    if (auto* found = dynamic_cast<Window*>(w)) return found;
    if (auto* found = FindWindow<Window>(w)) return found;
  }
  return nullptr;
}

class GlyphEditorGame : public GameFixture {
 protected:
  void Step(int count = 1) {
    for (int i = 0; i < count; ++i) {
      m_Clock->AdvanceMicroseconds(16667);
      RunMainLoopPass();
    }
  }
  void Post(uint32_t message, uintptr_t wParam, port::LPARAM lParam) {
    port::PostWindowMessage(MainWindowHandle(), message, wParam, lParam);
  }
  void MoveTo(int x, int y) {
    m_X = x;
    m_Y = y;
    Post(port::WM_MOUSEMOVE, 0, port::MakeLParam(x, y));
    Step(2);
  }
  void LeftClick() {
    Post(port::WM_LBUTTONDOWN, port::MK_LBUTTON, port::MakeLParam(m_X, m_Y));
    Step(2);
    Post(port::WM_LBUTTONUP, 0, port::MakeLParam(m_X, m_Y));
    Step(2);
  }
  void RightClick() {
    Post(port::WM_RBUTTONDOWN, 0x0002, port::MakeLParam(m_X, m_Y));
    Step(2);
    Post(port::WM_RBUTTONUP, 0, port::MakeLParam(m_X, m_Y));
    Step(2);
  }
  void ClickAt(int x, int y) {
    MoveTo(x, y);
    LeftClick();
  }
  void ClickAt(const FPoint& p) { ClickAt(int(std::lround(p.x)), int(std::lround(p.y))); }
  void ClickOn(CJWindow* window) {
    const CRect& r = window->GetScreenRect();
    ClickAt((r.left + r.right) / 2, (r.top + r.bottom) / 2);
  }
  void Drag(const FPoint& from, const FPoint& to) {
    MoveTo(int(from.x), int(from.y));
    Post(port::WM_LBUTTONDOWN, port::MK_LBUTTON, port::MakeLParam(m_X, m_Y));
    Step(2);
    for (int i = 1; i <= 4; ++i) {
      m_X = int(from.x + (to.x - from.x) * float(i) / 4.0f);
      m_Y = int(from.y + (to.y - from.y) * float(i) / 4.0f);
      Post(port::WM_MOUSEMOVE, port::MK_LBUTTON, port::MakeLParam(m_X, m_Y));
      Step(2);
    }
    Post(port::WM_LBUTTONUP, 0, port::MakeLParam(m_X, m_Y));
    Step(2);
  }
  void Key(bool down, uint32_t virtualKey, uint32_t scan) {
    Post(down ? port::WM_KEYDOWN : port::WM_KEYUP, virtualKey,
         port::LPARAM(1u | (scan << 16) | (down ? 0u : (3u << 30))));
    Step(1);
  }
  void Char(uint32_t character) {
    Post(port::WM_CHAR, character, 1);
    Step(2);
  }
  void ControlChar(uint32_t character) {
    Key(true, 0x11, 29);
    Char(character);
    Key(false, 0x11, 29);
  }
  // The row of the selection window whose set is named so; -1 without one.
  static int32_t RowOf(CSelectLevelSetWindow* window, const char* name) {
    CLevelSetRowList& rows = window->GetRows();
    for (int32_t i = 0; i < rows.GetCount(); ++i)
      if (std::string(rows.GetItemNameText(i)).rfind(std::string(name) + "\t", 0) == 0) return i;
    return -1;
  }
  void PickSet(CSelectLevelSetWindow* window, const char* name) {
    const int32_t row = RowOf(window, name);
    ASSERT_GE(row, 0) << name << " is not offered";
    window->GetListBox()->SelectItemById(row, false);
    ClickOn(window->GetSelectButton());
    Step(2);
  }
  static std::string CurrentSetName() {
    CPropTazelLevelSet* set = GetLevelSetList().GetAt(GetGameManager().GetLevelSetIndex());
    return set ? set->GetName().GetText() : std::string();
  }
  CGameBase* StartGame() {
    MouseParty::Reset();
    CGameBase* game = CreateGameApplication();
    if (game == nullptr) return nullptr;
    // A run forked from this program holds the player data the fork found; a program of its own
    // reads "Player.dat" as it starts, once the level sets its records name are known.
    CPlayerProfileSet::GetInstance()->Reload();
    SetLevelInProgressBoard(CLevelInProgress::GetInstance());
    m_Clock.emplace(port::PortPerformanceCounter() + 1, port::PortTickCount() + 1);
    Step(10);
    return game;
  }

  void EditANewSet(CGameBase* game);
  void MakeANewSetAndLeave();
  void ReopenTheEditor();
  void EditTheSet();
  void TestTheNewGlyphsTransitions();
  void ChooseMetaShapesFromThePalette();
  void PlayTheSet();
  void PlayTheLevel();
  void EditWithoutAPlayer();

  std::optional<port::FakeClock> m_Clock;
  int m_X = 0, m_Y = 0;
};

// A new player in the glyph editor, on a new set made there: "Sets", "New", the name typed,
// saved, then picked.
void GlyphEditorGame::EditANewSet(CGameBase* game) {
  ASSERT_EQ(TopName(), "MenuMain");
  MakePlayer([this](int x, int y) { ClickAt(x, y); }, [this] { Step(); }, "Ada");
  ChooseLevelSet("Demo");
  ASSERT_NE(CPlayerProfileSet::GetInstance()->GetCurrentProfile(), nullptr);
  ClickAt(400, 560);  // "Edit Levels"
  ASSERT_EQ(TopName(), "EditorGlyphs");
  Step(5);
  ASSERT_EQ(GetGameManager().m_Mode, CGameManager::MODE_LEVEL_EDIT_GLYPHS);

  ClickAt(650, 490);
  auto* sets = FindWindow<CSelectLevelSetWindow>(game->GetRootWindow());
  ASSERT_NE(sets, nullptr) << "\"Sets\" opened no window";
  ASSERT_NE(sets->GetNewButton(), nullptr);
  ClickOn(sets->GetNewButton());
  auto* dialog = FindWindow<CNewLevelSetDialog>(game->GetRootWindow());
  ASSERT_NE(dialog, nullptr);
  ClickOn(dialog->GetNameField());
  for (char c : std::string("My Set")) Char(uint32_t(c));
  EXPECT_STREQ(dialog->GetNameField()->GetTitle().GetText(), "My Set");
  ClickOn(dialog->GetSaveButton());
  EXPECT_EQ(FindWindow<CNewLevelSetDialog>(game->GetRootWindow()), nullptr);
  PickSet(sets, "My Set");
  ASSERT_EQ(CurrentSetName(), "My Set");
  EXPECT_EQ(FindWindow<CSelectLevelSetWindow>(game->GetRootWindow()), nullptr);
  Step(5);
}

void GlyphEditorGame::MakeANewSetAndLeave() {
  CGameBase* game = StartGame();
  ASSERT_NE(game, nullptr);
  EditANewSet(game);
  if (HasFatalFailure()) return;
  ASSERT_STREQ(GetLevelSetList().GetItemNameText(GetGameManager().GetLevelSetIndex()), "./Levels/My Set")
      << "made at the list's end";
  ClickAt(745, 490);  // "Save"
  if (HasFailure()) return;
  // Left as a person leaves, Alt+F4: the close path saves the player data and ends the program.
  port::QueueMessagesForSdlEvent(SdlKeyEvent(SDL_KEYDOWN, SDL_SCANCODE_LALT, SDLK_LALT, KMOD_LALT));
  port::QueueMessagesForSdlEvent(SdlKeyEvent(SDL_KEYDOWN, SDL_SCANCODE_F4, SDLK_F4, KMOD_LALT));
  Step(10);
  ADD_FAILURE() << "Alt+F4 did not end the game";
}

// The next run sorts the new set before the shipped ones; "Edit Levels" goes back to it.
void GlyphEditorGame::ReopenTheEditor() {
  CGameBase* game = StartGame();
  ASSERT_NE(game, nullptr);
  ASSERT_EQ(TopName(), "MenuMain");
  ClickAt(400, 560);  // "Edit Levels"
  ASSERT_EQ(TopName(), "EditorGlyphs");
  Step(5);
  EXPECT_EQ(CurrentSetName(), "My Set");
  EXPECT_STREQ(GetLevelSetList().GetItemNameText(GetGameManager().GetLevelSetIndex()), "./Levels/My Set");
  EXPECT_NE(GetLevelSetList().Find("./Levels/My Set"), GetLevelSetList().GetCount() - 1) << "not sorted";
  delete game;
}

void GlyphEditorGame::EditTheSet() {
  CGameBase* game = StartGame();
  ASSERT_NE(game, nullptr);
  EditANewSet(game);
  if (HasFatalFailure()) return;
  CGameManager& manager = GetGameManager();

  CPropTazelGlyphStyleSheet* glyph = manager.GetCurrentGlyph();
  ASSERT_NE(glyph, nullptr) << "the new set has no level to edit";
  CProp* board = GetPlayfieldStack().FindVisiblePropByName(DString("edit level"));
  ASSERT_NE(board, nullptr);
  FPoint origin;
  board->GetPosition(origin);
  CTazelGridType* grid = GetGridType(manager.GetCurrentGridType());
  ASSERT_NE(grid, nullptr);
  std::vector<FPoint> cells;
  for (int32_t u : {2, 3})
    for (uint32_t w = 0; w < 3; ++w) {
      CTazelPrimitive* cell = grid->GetTemplatePrimitive(u, 2, w);
      ASSERT_NE(cell, nullptr);
      const CRect& b = cell->GetOutline().GetBounds();
      const FPoint& at = cell->GetPositionRef();
      cells.push_back(FPoint{origin.x + at.x + float(b.left + b.right) * 0.5f,
                             origin.y + at.y + float(b.top + b.bottom) * 0.5f});
    }
  // Undo and redo swap the glyph object, so it is asked for afresh.
  const auto Painted = [&] { return manager.GetCurrentGlyph()->GetNumPrimitives(); };
  const auto paint = [&] {
    ClickAt(555, 20);  // "Paint"
    for (const FPoint& p : cells) ClickAt(p);
  };
  paint();
  ASSERT_EQ(Painted(), 6u);

  CSoundCount errors("Player Error.wav");
  ControlChar(26);  // Ctrl+Z
  EXPECT_EQ(Painted(), 5u);
  ControlChar(25);  // Ctrl+Y
  EXPECT_EQ(Painted(), 6u);
  for (int i = 0; i < 6; ++i) ControlChar(26);
  EXPECT_EQ(Painted(), 0u);
  EXPECT_EQ(errors.m_Count, 0);
  ControlChar(26);
  EXPECT_EQ(errors.m_Count, 1) << "undo past the history is silent";
  paint();
  ASSERT_EQ(Painted(), 6u);

  // As a person types them: Control down, the letter down and up, Control up, all queued
  // before the game looks at any of them. Each undoes or redoes one step and takes no shot;
  // F11 alone, which types the same code, is the screen shot.
  const auto ShotCount = [&] {
    int count = 0;
    for (const auto& entry : std::filesystem::directory_iterator(m_Folder.Path()))
      count += entry.path().filename().string().rfind("Screen Shot", 0) == 0;
    return count;
  };
  const auto Typed = [&](SDL_Scancode scan, SDL_Keycode sym, bool control) {
    const uint16_t held = control ? KMOD_LCTRL : KMOD_NONE;
    if (control)
      port::QueueMessagesForSdlEvent(SdlKeyEvent(SDL_KEYDOWN, SDL_SCANCODE_LCTRL, SDLK_LCTRL, held));
    port::QueueMessagesForSdlEvent(SdlKeyEvent(SDL_KEYDOWN, scan, sym, held));
    port::QueueMessagesForSdlEvent(SdlKeyEvent(SDL_KEYUP, scan, sym, held));
    if (control)
      port::QueueMessagesForSdlEvent(SdlKeyEvent(SDL_KEYUP, SDL_SCANCODE_LCTRL, SDLK_LCTRL, KMOD_NONE));
    Step(2);
  };
  Typed(SDL_SCANCODE_Z, SDLK_z, true);
  EXPECT_EQ(Painted(), 5u);
  Typed(SDL_SCANCODE_Z, SDLK_z, true);
  EXPECT_EQ(Painted(), 4u);
  Typed(SDL_SCANCODE_Y, SDLK_y, true);
  EXPECT_EQ(Painted(), 5u);
  Typed(SDL_SCANCODE_Y, SDLK_y, true);
  EXPECT_EQ(Painted(), 6u);
  EXPECT_EQ(ShotCount(), 0) << "Ctrl+Z or Ctrl+Y saved a screen shot";
  Typed(SDL_SCANCODE_F11, SDLK_F11, false);
  EXPECT_EQ(Painted(), 6u);
  EXPECT_EQ(ShotCount(), 1) << "F11 is still the screen shot";

  // A triangle away from the cells, closed on its first point, then a corner dragged.
  ClickAt(555, 110);  // "Shape"
  const FPoint corners[3] = {{origin.x + 40.0f, origin.y + 400.0f},
                             {origin.x + 100.0f, origin.y + 400.0f},
                             {origin.x + 70.0f, origin.y + 450.0f}};
  for (const FPoint& p : corners) ClickAt(p);
  ClickAt(corners[0]);
  ASSERT_EQ(manager.GetCurrentGlyph()->GetNumProps(1), 1u);
  auto* shape = dynamic_cast<CPropShape*>(manager.GetCurrentGlyph()->GetProp(1, 0));
  ASSERT_NE(shape, nullptr);
  ASSERT_TRUE(shape->GetShape().IsClosed());
  ASSERT_GE(shape->GetShape().GetPointCount(), 3u);
  const CShapePoint before = shape->GetShape().GetPoint(1);
  Drag(corners[1], FPoint{corners[1].x + 10.0f, corners[1].y + 6.0f});
  EXPECT_NEAR(shape->GetShape().GetPoint(1).x, before.x + 10.0f, 1.0f);
  EXPECT_NEAR(shape->GetShape().GetPoint(1).y, before.y + 6.0f, 1.0f);

  ClickAt(745, 490);  // "Save"
  delete game;
}

// A glyph added to the new set's level: the first glyph's transitions, the defaults that a
// glyph without its own gets, play through in the editor's preview.
void GlyphEditorGame::TestTheNewGlyphsTransitions() {
  CGameBase* game = StartGame();
  ASSERT_NE(game, nullptr);
  EditANewSet(game);
  if (HasFatalFailure()) return;
  CPropTazelLevelStyleSheet* level = GetCurrentLevelStyleSheet();
  ASSERT_NE(level, nullptr);
  ASSERT_EQ(level->GetNumGlyphs(), 1u);
  ClickAt(555, 340);  // "Add Glyph"
  ASSERT_EQ(level->GetNumGlyphs(), 2u);
  auto* board =
      dynamic_cast<CPropTazelLevel*>(GetPlayfieldStack().FindVisiblePropByName(DString("edit level")));
  ASSERT_NE(board, nullptr);
  for (const auto& [x, label] : {std::pair{650, "Test Next"}, std::pair{555, "Test Reveal"}}) {
    ClickAt(x, 400);
    EXPECT_TRUE(board->IsTransitionPreviewShown()) << label << " showed nothing";
    // The board's ground between the pictures, never a blank.
    CColor shown;
    GetCurrentDirtyRectFrame()->GetPixel(250, 300, shown);
    EXPECT_GT(shown.GetRed() + shown.GetGreen() + shown.GetBlue(), 60) << label << " shows a blank board";
    for (int i = 0; i < 60 * 10 && board->IsTransitionPreviewShown(); ++i) Step();
    EXPECT_FALSE(board->IsTransitionPreviewShown()) << label << " never ended";
    ClickAt(300, 550);  // away from the board: the preview goes
  }
  EXPECT_EQ(TopName(), "EditorGlyphs");
  delete game;
}

// The palette's tiles under the board, opened and closed by "Meta Palette": a click makes the
// tile's figure the level's current metashape, and the tile is lit while its figure is current.
// Figures of other tilings are greyed and take no click.
void GlyphEditorGame::ChooseMetaShapesFromThePalette() {
  CGameBase* game = StartGame();
  ASSERT_NE(game, nullptr);
  EditANewSet(game);
  if (HasFatalFailure()) return;
  CPropTazelLevelStyleSheet* level = GetCurrentLevelStyleSheet();
  ASSERT_NE(level, nullptr);
  ASSERT_EQ(level->GetNumMetaShapesForGrid(), 0u);
  ClickAt(650, 520);  // "Meta Palette"
  ASSERT_EQ(TopName(), "EditorMetaShapes");
  const auto tile = [](const char* figure) {
    const std::string name = std::string("metashape tile ") + figure;
    return dynamic_cast<CPropButton*>(GetPlayfieldStack().FindVisiblePropByName(DString(name.c_str())));
  };
  CPropButton* rhombus = tile("Rhombus Pair");
  CPropButton* kites = tile("Kites Pair");
  ASSERT_NE(rhombus, nullptr);
  ASSERT_NE(kites, nullptr);
  const auto click = [&](CPropButton* button) {
    FPoint at;
    button->GetPosition(at);
    ClickAt(at);
    Step(2);
  };
  const int32_t rhombusPair = GetMetaShapeList().Find("Rhombus Pair", -1);
  ASSERT_GT(rhombusPair, 0);

  ClickAt(555, 430);  // "Add Meta": a blank entry
  ASSERT_EQ(level->GetNumMetaShapesForGrid(), 1u);
  EXPECT_EQ(level->GetMetaShapeForGrid(0), 0u);
  EXPECT_NE(rhombus->GetState(), CPropButton::kHeld);
  click(rhombus);
  EXPECT_EQ(level->GetMetaShapeForGrid(0), uint32_t(rhombusPair));
  EXPECT_EQ(rhombus->GetState(), CPropButton::kHeld) << "the chosen figure's tile is not lit";
  MoveTo(300, 300);
  EXPECT_EQ(rhombus->GetState(), CPropButton::kHeld) << "the tile went out when the mouse left it";
  EXPECT_TRUE(kites->IsDisabled()) << "a figure of another tiling is offered on the rhombuses";
  click(kites);
  EXPECT_EQ(level->GetMetaShapeForGrid(0), uint32_t(rhombusPair));
  EXPECT_NE(kites->GetState(), CPropButton::kHeld);

  // A second entry after the first, and "Next Meta" on to it: the tile goes out until chosen.
  ClickAt(555, 430);
  ASSERT_EQ(level->GetNumMetaShapesForGrid(), 2u);
  ClickAt(745, 430);  // "Next Meta"
  EXPECT_EQ(GetLevelInProgressBoard()->GetCurrentMetaShapeIndex(), 1);
  Step(2);
  EXPECT_NE(rhombus->GetState(), CPropButton::kHeld);
  click(rhombus);
  EXPECT_EQ(level->GetMetaShapeForGrid(1), uint32_t(rhombusPair));
  EXPECT_EQ(rhombus->GetState(), CPropButton::kHeld);
  ClickAt(745, 430);  // round to the first again
  EXPECT_EQ(GetLevelInProgressBoard()->GetCurrentMetaShapeIndex(), 0);
  ClickAt(650, 520);
  EXPECT_EQ(TopName(), "EditorGlyphs");
  delete game;
}

void GlyphEditorGame::PlayTheLevel() {
  CLevelInProgressBoard* board = GetLevelInProgressBoard();
  const auto carried = [] {
    CObject* onMouse = CLevelInProgress::GetInstance()->m_pShapeOnSystemMouse;
    return onMouse ? dynamic_cast<CPropTazelShape*>(onMouse) : nullptr;
  };
  const auto fits = [&](CPropTazelShape* shape) {
    std::vector<CTazelPrimitive*> matched;
    FPoint snap;
    shape->MatchToOpenPrimitives(board->m_GlyphOpen.GetAt(0)->m_Primitives, matched, snap);
    return !matched.empty() && matched.size() == shape->GetPrimitiveCount();
  };
  // Moves the carried shape so that one of its cells lies on an open one, each turn tried.
  const auto aim = [&] {
    for (int turn = 0; turn < 6; ++turn) {
      CPropTazelShape* shape = carried();
      if (shape == nullptr) return false;
      for (uint32_t c = 0; c < board->GetNumOpenPrimitives(0); ++c)
        for (uint32_t p = 0; p < shape->GetPrimitiveCount(); ++p) {
          const FPoint cell = board->GetOpenPrimitive(0, c)->GetPositionRef();
          const FPoint at = shape->GetPrimitive(p)->GetPositionRef();
          MoveTo(m_X + int(std::lround(cell.x - at.x)), m_Y + int(std::lround(cell.y - at.y)));
          if (fits(shape)) return true;
        }
      RightClick();
      Step(40);
    }
    return false;
  };
  for (int attempt = 0; attempt < 60 && board->GetNumOpenPrimitives(0) > 0; ++attempt) {
    CPropTazelShape* onBelt = nullptr;
    for (int wait = 0; wait < 600 && !onBelt; ++wait) {
      for (uint32_t i = 0; i < board->GetNumConveyorItems() && !onBelt; ++i)
        onBelt = board->GetConveyorItem(i)->GetShape();
      if (!onBelt) Step();
    }
    ASSERT_NE(onBelt, nullptr) << "the belt brought no shape";
    Step(30);
    FPoint at;
    onBelt->GetPosition(at);
    ClickAt(at);
    ASSERT_NE(carried(), nullptr) << "the belt shape was not picked up";
    if (aim()) {
      LeftClick();
      Step(5);
    } else {
      ClickAt(55, 300);  // back onto the belt
    }
  }
  ASSERT_EQ(board->GetNumOpenPrimitives(0), 0u);
}

void GlyphEditorGame::PlayTheSet() {
  CGameBase* game = StartGame();
  ASSERT_NE(game, nullptr);
  ASSERT_EQ(TopName(), "MenuMain");
  CPlayerProfile* player = CPlayerProfileSet::GetInstance()->GetCurrentProfile();
  ASSERT_NE(player, nullptr) << "the first run's player is gone";
  ClickAt(400, 490);  // "Level Sets"
  auto* sets = FindWindow<CSelectLevelSetWindow>(game->GetRootWindow());
  ASSERT_NE(sets, nullptr);
  PickSet(sets, "My Set");
  ASSERT_EQ(CurrentSetName(), "My Set");
  ClickAt(400, 330);  // "Play"
  ASSERT_EQ(TopName(), "PlayGame");
  Step(10);
  CLevelInProgressBoard* board = GetLevelInProgressBoard();
  ASSERT_EQ(board->GetNumGlyphs(), 1u);
  ASSERT_EQ(board->GetNumOpenPrimitives(0), 6u) << "the painted cells did not come back";
  PlayTheLevel();
  for (int i = 0; i < 1200 && TopName() != "LevelComplete"; ++i) Step();
  ASSERT_EQ(TopName(), "LevelComplete");
  CPlayerLevelStats* stats = player->FindLevelStats(GetGameManager().GetLevelSetIndex(), 0);
  ASSERT_NE(stats, nullptr);
  EXPECT_EQ(stats->m_Successes, 1u);
  delete game;
}

// "Edit Levels" with no player chosen asks for one as "Play" does; once there is one it opens the
// editor.
void GlyphEditorGame::EditWithoutAPlayer() {
  CGameBase* game = StartGame();
  ASSERT_NE(game, nullptr);
  ASSERT_EQ(TopName(), "MenuMain");
  ASSERT_EQ(CPlayerProfileSet::GetInstance()->GetCurrentProfile(), nullptr);
  const auto asked = [] {
    auto* text =
        dynamic_cast<CPropText*>(GetPlayfieldStack().FindVisiblePropByName(DString("player needed")));
    return text != nullptr && text->IsVisible();
  };
  ClickAt(400, 560);  // "Edit Levels"
  Step(5);
  EXPECT_EQ(TopName(), "Players") << "\"Edit Levels\" without a player did not ask for one";
  EXPECT_TRUE(asked());
  ClickAt(400, 560);  // "Back"
  ASSERT_EQ(TopName(), "MenuMain");
  ClickAt(400, 330);  // "Play" asks the same
  Step(5);
  EXPECT_EQ(TopName(), "Players");
  EXPECT_TRUE(asked());
  ClickAt(400, 560);
  ASSERT_EQ(TopName(), "MenuMain");
  MakePlayer([this](int x, int y) { ClickAt(x, y); }, [this] { Step(); }, "Ada");
  ChooseLevelSet("Demo");
  ClickAt(400, 560);
  ASSERT_EQ(TopName(), "EditorGlyphs");
  Step(5);
  EXPECT_EQ(GetGameManager().m_Mode, CGameManager::MODE_LEVEL_EDIT_GLYPHS);
  delete game;
}

// Each run a program of its own, forked from this one so that both share the test's folder.
TEST_F(GlyphEditorGame, ASetMadeAndPaintedInTheEditorIsPlayedThroughInTheNextRun) {
  GTEST_FLAG_SET(death_test_style, "fast");
  m_Folder.Write(kMarker, "");
  // A game that ran earlier in this program looked for the marker before it was written.
  ResetLevelEditorEnabledForTest();
  EXPECT_EXIT(
      {
        EditTheSet();
        TellFailuresOfOwnProcess();
        std::fflush(nullptr);
        std::_Exit(::testing::Test::HasFailure() ? 1 : 0);
      },
      ::testing::ExitedWithCode(0), "");
  const std::string saved = m_Folder.Read("Levels/My Set.VarnelOrv");
  EXPECT_NE(saved.find("CTazelPrimitive"), std::string::npos);
  EXPECT_NE(saved.find("CPropShape"), std::string::npos);
  EXPECT_EXIT(
      {
        PlayTheSet();
        TellFailuresOfOwnProcess();
        std::fflush(nullptr);
        std::_Exit(::testing::Test::HasFailure() ? 1 : 0);
      },
      ::testing::ExitedWithCode(0), "");
  EXPECT_NE(m_Folder.Read("Player.dat").find("Successes"), std::string::npos);
}

TEST_F(GlyphEditorGame, TheEditorReopensOnASetMadeInTheLastRun) {
  GTEST_FLAG_SET(death_test_style, "fast");
  m_Folder.Write(kMarker, "");
  ResetLevelEditorEnabledForTest();
  EXPECT_EXIT(
      {
        MakeANewSetAndLeave();
        TellFailuresOfOwnProcess();
        std::fflush(nullptr);
        std::_Exit(::testing::Test::HasFailure() ? 1 : 0);
      },
      ::testing::ExitedWithCode(0), "");
  EXPECT_EXIT(
      {
        ReopenTheEditor();
        TellFailuresOfOwnProcess();
        std::fflush(nullptr);
        std::_Exit(::testing::Test::HasFailure() ? 1 : 0);
      },
      ::testing::ExitedWithCode(0), "");
}

TEST_F(GlyphEditorGame, AGlyphAddedInTheEditorTestsItsDefaultTransitions) {
  GTEST_FLAG_SET(death_test_style, "threadsafe");
  m_Folder.Write(kMarker, "");
  EXPECT_EXIT(
      {
        TestTheNewGlyphsTransitions();
        TellFailuresOfOwnProcess();
        std::fflush(nullptr);
        std::_Exit(::testing::Test::HasFailure() ? 1 : 0);
      },
      ::testing::ExitedWithCode(0), "");
}

TEST_F(GlyphEditorGame, TheMetaShapePaletteChoosesTheLevelsCurrentMetaShape) {
  GTEST_FLAG_SET(death_test_style, "threadsafe");
  m_Folder.Write(kMarker, "");
  EXPECT_EXIT(
      {
        ChooseMetaShapesFromThePalette();
        std::fflush(nullptr);
        std::_Exit(::testing::Test::HasFailure() ? 1 : 0);
      },
      ::testing::ExitedWithCode(0), "");
}

TEST_F(GlyphEditorGame, EditLevelsWithoutAPlayerAsksForOneAsPlayDoes) {
  GTEST_FLAG_SET(death_test_style, "threadsafe");
  m_Folder.Write(kMarker, "");
  EXPECT_EXIT(
      {
        EditWithoutAPlayer();
        TellFailuresOfOwnProcess();
        std::fflush(nullptr);
        std::_Exit(::testing::Test::HasFailure() ? 1 : 0);
      },
      ::testing::ExitedWithCode(0), "");
}

}  // namespace
