/*
 * Builds pop-up menus and a menu bar under a root window and checks how entries are laid out,
 * chosen and closed. A small command object stands behind the entries' callbacks: it counts runs
 * and says whether the command is enabled. Choosing an entry runs its callback or opens its
 * sub-menu, and running a command closes the open chain. A top-level pop-up is deleted as it
 * closes, while a bar's sub-menu is only detached and can be opened again, so pointers to the
 * first kind must not be used afterwards.
 */
#include "ui/Menu.h"

#include <gtest/gtest.h>

#include "TestFont.h"
#include "frame/Frame.h"
#include "frame/ProxyFrame.h"
#include "ui/Callback.h"

namespace {

// Callbacks hold the address of this object, so a test can flip enabled after the entry is built
// and still affect what Choose does.
struct Commands {
  void Run() { ++runs; }
  bool Enabled() { return enabled; }
  int runs = 0;
  bool enabled = true;
};

class Menus : public ::testing::Test {
 protected:
  void SetUp() override {
    CJWindow::SetDefaultFont(&font);
    // InkAtArrow makes its frame as large as the root, so the root needs a real size for the
    // sampled pixel to fall inside.
    root.SetRectXYWH(0, 0, 800, 600);
    root.SetActive(true);
  }
  void TearDown() override { CJWindow::SetDefaultFont(nullptr); }
  CTestFont font;
  CJWindow root{nullptr};
  Commands commands;
};

// Whether anything was drawn where an entry's sub-menu arrow goes: the right end of its first line.
bool InkAtArrow(CJWindow& root, CJMenuItem* entry) {
  CFrame target;
  target.Create(root.GetWidth(), root.GetHeight(), 32);
  target.FillAll(CColor::CColorRGBA(0, 0, 0, 255));
  COffsetClippedProxyFrame proxy(&target);
  proxy.SetOffset(0, 0);
  proxy.SetClipRect(CRect{0, 0, root.GetWidth(), root.GetHeight()});
  root.Draw(&proxy);
  const CRect& r = entry->GetClipRect();
  CColor got;
  target.GetPixel(r.right - entry->GetLineSpacing() - 4, r.top + entry->GetLineSpacing() + 4, got);
  // The frame was cleared to black, so a bright red channel means that something light was drawn
  // at this spot.
  return got.GetRed() > 128;
}

}  // namespace

TEST_F(Menus, OnlySidewaysSubMenusShowTheArrow) {
  auto* popup = new CJPopupMenu(&root);
  auto* insert = new CJMenuEntry(popup, "Insert", nullptr, 0);
  popup->AddEntry(insert);
  popup->AddEntry(new CJMenuEntry(popup, "A much longer entry", nullptr, 0));  // widens "Insert"
  // The sub-menu is attached after both entries are in, when "Insert" has already been widened to
  // the longer title; the arrow's place is then clear of the text.
  insert->SetSubMenu(new CJPopupMenu(&root), true);
  root.AddChild(popup, 0, nullptr, -1000, -1000, 1);
  EXPECT_TRUE(InkAtArrow(root, insert));

  // A bar entry opens downwards; even given room past its title it draws no arrow over it.
  CJWindow barRoot(nullptr);
  barRoot.SetRectXYWH(0, 0, 800, 600);
  auto* bar = new CJMenuBar(&barRoot);
  auto* edit = new CJMenuEntry(bar, "Edit", nullptr, 0);
  // The title takes 24 pixels (4 characters of 6) between margins of one line spacing. The sample
  // lies 4 pixels inside the right margin: without the extra 30 it would be 20 pixels into the
  // title and could hit a letter; with them it is 50 pixels in, past the end.
  edit->SetSize(edit->GetWidth() + 30, edit->GetHeight());
  bar->AddEntry(edit);
  barRoot.AddChild(bar, 0, nullptr, -1000, -1000, 1);
  edit->SetSubMenu(new CJPopupMenu(&barRoot), true);
  ASSERT_EQ(edit->GetClipRect().GetWidth(), 4 * 6 + 2 * edit->GetLineSpacing() + 30);
  EXPECT_FALSE(InkAtArrow(barRoot, edit));
}

TEST_F(Menus, ADisabledCommandClosesWithoutRunning) {
  auto* menu = new CJPopupMenu(&root);
  menu->AddSeparator();  // nothing on an empty menu
  EXPECT_FALSE(menu->HasChildren());
  auto* entry =
      new CJMenuEntry(menu, "&Paste", MakeCallback(&commands, &Commands::Run, &Commands::Enabled), 0);
  menu->AddEntry(entry);
  menu->AddSeparator();
  menu->AddSeparator();
  // Two separators in a row collapse into one: the last child is a separator and the entry comes
  // directly before it.
  EXPECT_EQ(menu->GetLastChild()->GetPrevSibling(), entry);
  menu->AddEntry(new CJMenuEntry(menu, "Select All", nullptr, 13));
  // The key code given to the entry is spelled out after its title. The longer title also widens
  // the earlier entry, so both end up equally wide.
  EXPECT_STREQ(menu->GetLastChild()->GetTitleText(), "Select All (Enter)");
  EXPECT_EQ(entry->GetWidth(), menu->GetLastChild()->GetWidth());
  root.AddModalToTopLevel(menu, 0);
  commands.enabled = false;
  // Closes the menu even though the command is disabled. Both menu and entry are gone after this
  // call, so what follows looks at the root and the counter alone.
  entry->Choose();
  EXPECT_EQ(commands.runs, 0);
  EXPECT_EQ(root.GetFirstChild(), nullptr);  // a top menu is deleted when it closes
}

TEST_F(Menus, SubMenusOfABar) {
  auto* bar = new CJMenuBar(&root);
  auto* file = new CJMenuEntry(bar, "&File", nullptr, 0);
  bar->AddEntry(file);
  root.AddChild(bar, 0, nullptr, -1000, -1000, 1);
  auto* sub = new CJPopupMenu(&root);
  sub->AddEntry(new CJMenuEntry(sub, "&Save", MakeCallback(&commands, &Commands::Run), 0));
  file->SetSubMenu(sub, true);

  // The letter comes from the & in "&Save". The bar hands it on to a sub-menu that is not on
  // screen, and the command runs without opening it.
  EXPECT_TRUE(root.OnCharacter('s'));  // the closed sub-menu's hot key chooses at once
  EXPECT_EQ(commands.runs, 1);
  EXPECT_EQ(file->GetSubMenu(), sub);

  file->Choose();  // opens it
  EXPECT_EQ(file->GetOpenSubMenu(), sub);
  EXPECT_EQ(sub->GetParent(), &root);
  // A bar's sub-menu hangs from the root, not from its entry, with its top against the entry's
  // lower edge.
  EXPECT_EQ(sub->GetRect().top, file->GetClipRect().bottom);
  EXPECT_TRUE(sub->OnKeyDown(27));  // Escape closes only the sub-menu
  EXPECT_EQ(file->GetSubMenu(), sub);
  // Closing unhooks the sub-menu from the tree but the entry keeps it, which is what lets the next
  // Choose open the same object.
  EXPECT_EQ(sub->GetParent(), nullptr);
  EXPECT_EQ(bar->GetParent(), &root);

  file->Choose();
  static_cast<CJMenuItem*>(sub->GetFirstChild())->Choose();  // the chain closes up to the bar
  EXPECT_EQ(commands.runs, 2);
  EXPECT_EQ(file->GetSubMenu(), sub);
  EXPECT_EQ(bar->GetParent(), &root);
}
