// A designer who closes the game with the editors still open finds the work in the next run:
// the glyph editor's changes that saved nothing of their own (an undo), the levels reordered in
// the "Levels" window, a change made while the property window is open, and a layout edited with
// F6 and never left with Escape. Each run is a
// program of its own, forked from this one over the same folder, and leaves through Alt+F4.
#include <cstdio>
#include <string>

#include <SDL.h>
#include <gtest/gtest.h>

#include "GameFixture.h"
#include "editor/EditorToolPalette.h"
#include "editor/LevelEditorSwitches.h"
#include "editor/LevelEditorWindow.h"
#include "editor/LevelSetEditorWindow.h"
#include "editor/PropertyWindow.h"
#include "game/BoardPrimitive.h"
#include "game/GlyphStyleSheet.h"
#include "game/GridTypes.h"
#include "game/LevelSet.h"
#include "game/LevelStyleSheet.h"
#include "game/manager/GameManager.h"
#include "playfield/PlayfieldLayout.h"
#include "support/SdlKeyEvent.h"

namespace {

using testsupport::SdlKeyEvent;

constexpr const char* kMarker = "Enable Unsupported Level Editor.txt";
constexpr const char* kSetFile = "Levels/Kept.VarnelOrv";
constexpr const char* kMenuFile = "Data/Resources/Levels/MenuMain.PlayfieldLayout";

std::string Level(const char* name) {
  return std::string("\t\tLevel=CPropTazelLevelStyleSheet\r\n\t\t{\r\n\t\t\tName=") + name +
         "\r\n\t\t\tShape Set To Play=Demo Rhombuses\r\n\t\t\tGlyphs=Array\r\n\t\t\t{\r\n"
         "\t\t\t\tGlyph=CPropTazelGlyphStyleSheet\r\n\t\t\t\t{\r\n\t\t\t\t}\r\n\t\t\t}\r\n\t\t}\r\n";
}

size_t Count(const std::string& text, const std::string& what) {
  size_t count = 0;
  for (size_t at = text.find(what); at != std::string::npos; at = text.find(what, at + 1)) ++count;
  return count;
}

[[noreturn]] void Fail(int code, const char* what) {
  std::fprintf(stderr, "%s\n", what);
  std::_Exit(code);
}

class EditsKeptAtExit : public GameFixture {
 protected:
  void SetUp() override {
    GameFixture::SetUp();
    InstallEditorHooks();
    m_Folder.Write(kMarker, "");
    m_Folder.Write(kSetFile, "CPropTazelLevelSetUserMade\r\n{\r\n\tName=Kept\r\n\tLevels=Array\r\n\t{\r\n" +
                                 Level("First") + Level("Second") + "\t}\r\n}\r\n");
    GTEST_FLAG_SET(death_test_style, "fast");
  }

  static void Mouse(CGameBase* game, uint32_t message, uintptr_t buttons, int x, int y) {
    port::PostWindowMessage(port::GetMainWindow(), message, buttons, port::MakeLParam(x, y));
    Frames(game, 2);
  }
  static void ClickAt(CGameBase* game, int x, int y) {
    Mouse(game, port::WM_MOUSEMOVE, 0, x, y);
    Mouse(game, port::WM_LBUTTONDOWN, port::MK_LBUTTON, x, y);
    Mouse(game, port::WM_LBUTTONUP, 0, x, y);
  }
  static void ClickOn(CGameBase* game, CJWindow* window) {
    const CRect& r = window->GetScreenRect();
    ClickAt(game, (r.left + r.right) / 2, (r.top + r.bottom) / 2);
  }
  static void Key(CGameBase* game, bool down, SDL_Scancode scan, SDL_Keycode sym, uint16_t mod) {
    port::QueueMessagesForSdlEvent(SdlKeyEvent(down ? SDL_KEYDOWN : SDL_KEYUP, scan, sym, mod));
    Frames(game, 2);
  }
  // As a person leaves: Alt down, F4 down; the close path ends the program.
  static void AltF4(CGameBase* game) {
    Key(game, true, SDL_SCANCODE_LALT, SDLK_LALT, KMOD_LALT);
    Key(game, true, SDL_SCANCODE_F4, SDLK_F4, KMOD_LALT);
    Frames(game, 10);
    Fail(3, "Alt+F4 did not end the game");
  }
  static CGameBase* Start() {
    ResetLevelEditorEnabledForTest();
    CPlayerProfileSet::GetInstance()->LoadPlayerFile();
    CGameBase* game = CreateGameApplication();
    if (game == nullptr) Fail(4, "no game");
    Frames(game, 10);
    return game;
  }
  // A player in the glyph editor on the set, on the board's cells.
  static CGameBase* StartInTheGlyphEditor(const char* set = "Kept") {
    CGameBase* game = Start();
    CreatePlayer(game, "Ada");
    if (CPlayerProfileSet::GetInstance()->GetCurrentProfile() == nullptr) Fail(5, "no player");
    ChooseLevelSet(set);
    ClickAt(game, 400, 560);  // "Edit Levels"
    if (TopName() != "EditorGlyphs") Fail(6, "not in the glyph editor");
    ClickAt(game, 650, 150);  // "Board"
    return game;
  }

  // Painted and saved by the release, then undone: the undo alone saves nothing.
  static void PaintUndoAndLeave() {
    CGameBase* game = StartInTheGlyphEditor();
    CGameManager& manager = GetGameManager();
    CTazelGridType* grid = GetGridType(manager.GetCurrentGridType());
    CTazelPrimitive* cell = grid ? grid->GetTemplatePrimitive(3, 3, 0) : nullptr;
    if (cell == nullptr) Fail(7, "no grid cell");
    FPoint origin = manager.GetLevelOrigin();
    const CRect& b = cell->GetOutline().GetBounds();
    const FPoint& at = cell->GetPositionRef();
    ClickAt(game, 555, 20);  // "Paint"
    ClickAt(game, int(origin.x + at.x + float(b.left + b.right) * 0.5f),
            int(origin.y + at.y + float(b.top + b.bottom) * 0.5f));
    if (manager.GetCurrentGlyph()->GetNumPrimitives() != 1) Fail(8, "nothing painted");
    Key(game, true, SDL_SCANCODE_LCTRL, SDLK_LCTRL, KMOD_LCTRL);
    Key(game, true, SDL_SCANCODE_Z, SDLK_z, KMOD_LCTRL);
    Key(game, false, SDL_SCANCODE_Z, SDLK_z, KMOD_LCTRL);
    Key(game, false, SDL_SCANCODE_LCTRL, SDLK_LCTRL, KMOD_NONE);
    if (manager.GetCurrentGlyph()->GetNumPrimitives() != 0) Fail(9, "Ctrl+Z undid nothing");
    AltF4(game);
  }

  // "Second" moved above "First" in the "Levels" window, which stays open.
  static void ReorderAndLeave() {
    CGameBase* game = StartInTheGlyphEditor();
    ClickAt(game, 555, 490);  // "Levels"
    CLevelSetEditorWindow* window = nullptr;
    for (CJWindow* w = game->GetRootWindow()->GetFirstChild(); w && !window; w = w->GetNextSibling())
      window = dynamic_cast<CLevelSetEditorWindow*>(w);
    if (window == nullptr) Fail(10, "no \"Levels\" window");
    window->SelectRow(1);
    ClickOn(game, window->GetButton(CLevelSetEditorWindow::kMoveUp));
    if (GetCurrentLevelSet()->GetLevel(0)->GetName() != "Second") Fail(11, "Move Up moved nothing");
    AltF4(game);
  }

  // "Level Props" opens the property window on a shipped set's level, whose name changes while
  // it is open. The set's file lies in the data folder, which the game's teardown lets go of.
  static void RenameInThePropertyWindowAndLeave() {
    CGameBase* game = StartInTheGlyphEditor("Demo");
    ClickAt(game, 555, 460);  // "Level Props"
    CEditorPropertyWindow* window = GetCurrentPropertyWindow();
    if (window == nullptr || window->GetEditedObject() != GetCurrentLevelStyleSheet())
      Fail(15, "no property window");
    GetCurrentLevelStyleSheet()->m_Name = "Renamed";
    AltF4(game);
  }

  // F6 on the menu, "Play" selected on the front layer and nudged right with the arrow key.
  static void NudgeInTheLayoutEditorAndLeave() {
    CGameBase* game = Start();
    Key(game, true, SDL_SCANCODE_F6, SDLK_F6, KMOD_NONE);
    Key(game, false, SDL_SCANCODE_F6, SDLK_F6, KMOD_NONE);
    CLevelEditorWindow* editor = GetLevelEditorWindow();
    if (editor == nullptr) Fail(12, "F6 opened no editor");
    ClickOn(game, editor->GetPalette()->GetLayerPanel()->GetButton(1));  // "Front"
    ClickAt(game, 400, 330);
    CProp* play = GetEditedLayout()->FindPropByName(DString("Play"));
    if (play == nullptr || editor->GetSelection().GetFirstSelectedProp() != play)
      Fail(13, "\"Play\" not selected");
    for (int i = 0; i < 5; ++i) {
      Key(game, true, SDL_SCANCODE_RIGHT, SDLK_RIGHT, KMOD_NONE);
      Key(game, false, SDL_SCANCODE_RIGHT, SDLK_RIGHT, KMOD_NONE);
    }
    FPoint at;
    play->GetPosition(at);
    if (int(at.x) != 405) Fail(14, "the arrow key moved nothing");
    AltF4(game);
  }
};

TEST_F(EditsKeptAtExit, AnUndoInTheGlyphEditorIsWhatTheNextRunFinds) {
  EXPECT_EXIT(PaintUndoAndLeave(), ::testing::ExitedWithCode(0), "");
  const std::string set = m_Folder.Read(kSetFile);
  EXPECT_EQ(Count(set, "CTazelPrimitive"), 0u) << "the undone cell came back:\n" << set;
}

TEST_F(EditsKeptAtExit, LevelsReorderedInAnOpenLevelsWindowStaySo) {
  EXPECT_EXIT(ReorderAndLeave(), ::testing::ExitedWithCode(0), "");
  const std::string set = m_Folder.Read(kSetFile);
  EXPECT_LT(set.find("Name=Second"), set.find("Name=First")) << set;
}

TEST_F(EditsKeptAtExit, AnEditInAnOpenPropertyWindowIsSaved) {
  EXPECT_EXIT(RenameInThePropertyWindowAndLeave(), ::testing::ExitedWithCode(0), "");
  const std::string demo = m_Folder.Read("Data/Resources/LevelSets/Demo.VarnelOrv");
  EXPECT_NE(demo.find("Name=Renamed"), std::string::npos) << demo;
}

TEST_F(EditsKeptAtExit, ALayoutEditedWithF6IsSavedWhenTheGameClosesInsideTheEditor) {
  EXPECT_EXIT(NudgeInTheLayoutEditorAndLeave(), ::testing::ExitedWithCode(0), "");
  const std::string menu = m_Folder.Read(kMenuFile);
  const size_t play = menu.find("Name=Play\r\n");
  ASSERT_NE(play, std::string::npos) << menu;
  const size_t at = menu.find("Initial Position=", play);
  EXPECT_EQ(menu.substr(at, 24), "Initial Position=405,330") << menu.substr(play, 120);
}

}  // namespace
