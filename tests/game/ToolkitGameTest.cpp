// The window toolkit in the running game over the shipped content: its shared textures come
// from the image list, so a menu opened over the game wears the window texture.
#include <gtest/gtest.h>

#include "GameFixture.h"
#include "frame/StandAloneFrame.h"
#include "ui/Menu.h"

using ToolkitGame = GameFixture;

TEST_F(ToolkitGame, AMenuOpenedOverTheGameDrawsTheWindowTexture) {
  CGameBase* game = CreateGameApplication();
  ASSERT_NE(game, nullptr);
  Frames(game, 5);
  CStandAloneFrameList& images = GetStandAloneFrameList();
  ASSERT_GE(images.Find("Window Texture"), 0) << "the content set carries the texture";
  ASSERT_NE(CJWindow::GetSharedTexture(true, false), nullptr);
  ASSERT_NE(CJWindow::GetSharedTexture(true, true), nullptr);

  CJWindow* root = game->GetRootWindow();
  ASSERT_NE(root, nullptr);
  auto* menu = new CJPopupMenu(root);
  menu->AddEntry(new CJMenuEntry(menu, "Cut", nullptr, 0));
  menu->AddEntry(new CJMenuEntry(menu, "Paste", nullptr, 0));
  game->AddWindow(menu, false);
  menu->MoveTo(200, 150);
  Frames(game, 2);
  // The texture is a slate blue weave (make-content), unlike the menu screen's dark ground.
  const CRect r = menu->GetScreenRect();
  ASSERT_GT(r.GetWidth(), 20);
  int slate = 0, all = 0;
  for (int y = r.top + 3; y < r.bottom - 3; ++y)
    for (int x = r.left + 3; x < r.right - 3; ++x) {
      const CColor c = At(x, y);
      ++all;
      if (std::abs(c.GetRed() - 58) <= 14 && std::abs(c.GetGreen() - 66) <= 14 &&
          std::abs(c.GetBlue() - 92) <= 14)
        ++slate;
    }
  EXPECT_GT(slate * 2, all) << slate << " of " << all;
  delete game;
}
