// An item opened from the asset browser in the running game is saved into its own file when
// its property window closes, so the edit is there after a restart; a save that fails says so.
#include <filesystem>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "GameFixture.h"
#include "core/ObjectFileNames.h"
#include "editor/AssetBrowser.h"
#include "editor/PropertyWindow.h"
#include "game/elements/GamePlayMode.h"
#include "object/ClassInfo.h"
#include "port/MessageBox.h"

namespace {

class AssetEditGame : public GameFixture {
 protected:
  static int32_t CellNamed(CImageBrowserWindow* grid, const char* name) {
    for (int32_t i = 0; i < grid->GetCellCount(); ++i)
      if (grid->GetCell(i)->m_Name == name) return i;
    return -1;
  }
  // Opens "Normal" of the play modes from a browser and sets its chance of a random shape.
  static void EditNormalThroughTheBrowser(CGameBase* game, const char* value, bool editable = true) {
    auto* browser =
        new CAssetBrowserWindow(nullptr, DString("Image Browser"), CAssetBrowserWindow::kModeListChooser,
                                nullptr, nullptr, &GetPlayModeList());
    game->AddWindow(browser, false);
    Frames(game, 2);
    CImageBrowserWindow* grid = browser->GetImageBrowser();
    const int32_t cell = CellNamed(grid, "Normal");
    ASSERT_GE(cell, 0);
    grid->SelectCell(cell);
    grid->OnKeyDown(13);
    CEditorPropertyWindow* window = GetCurrentPropertyWindow();
    ASSERT_NE(window, nullptr);
    CObject* mode = GetPlayModeList().GetObject(GetPlayModeList().Find("Normal"));
    ASSERT_EQ(window->GetEditedObject(), mode);
    EXPECT_EQ(window->IsEditable(), editable);
    CProperty* flag = mode->GetClassInfo()->FindProperty("Chance To Give Random Shape");
    ASSERT_NE(flag, nullptr);
    flag->ValueFromText(mode, DString(value), nullptr);
    window->Close();
    Frames(game, 2);
  }
};

}  // namespace

TEST_F(AssetEditGame, AnEditMadeFromTheBrowserSurvivesARestart) {
  CGameBase* game = CreateGameApplication();
  ASSERT_NE(game, nullptr);
  Frames(game, 5);
  EditNormalThroughTheBrowser(game, "40");
  delete game;
  const std::string saved = m_Folder.Read("Data/Resources/PlayModes/Normal.TazelGamePlayMode");
  EXPECT_NE(saved.find("Chance To Give Random Shape=40"), std::string::npos) << saved;

  game = CreateGameApplication();
  Frames(game, 5);
  CObject* mode = GetPlayModeList().GetObject(GetPlayModeList().Find("Normal"));
  ASSERT_NE(mode, nullptr);
  DString text;
  mode->GetClassInfo()->FindProperty("Chance To Give Random Shape")->ValueToText(mode, text);
  EXPECT_STREQ(text.GetText(), "40");
  delete game;
}

TEST_F(AssetEditGame, ASaveThatFailsSaysSo) {
  std::vector<std::string> boxes;
  static std::vector<std::string>* s_Boxes = nullptr;
  s_Boxes = &boxes;
  port::SetMessageBoxSink([](const char* title, const char* text, uint32_t) {
    s_Boxes->push_back(std::string(title) + ": " + text);
    return 1;
  });
  CGameBase* game = CreateGameApplication();
  Frames(game, 5);
  // Once the item is read, its file becomes a folder that no save can replace.
  ASSERT_NE(GetPlayModeList().GetObject(GetPlayModeList().Find("Normal")), nullptr);
  const std::string file = m_Folder.File("Data/Resources/PlayModes/Normal.TazelGamePlayMode");
  std::filesystem::remove(file);
  std::filesystem::create_directories(file + "/in the way");
  EditNormalThroughTheBrowser(game, "1",
                              CanSaveObject(GetPlayModeList().GetObject(GetPlayModeList().Find("Normal"))));
  delete game;
  port::SetMessageBoxSink(nullptr);
  bool said = false;
  for (const std::string& box : boxes)
    said = said || box.find("Normal.TazelGamePlayMode") != std::string::npos;
  EXPECT_TRUE(said) << (boxes.empty() ? std::string("no box") : boxes.front());
}
