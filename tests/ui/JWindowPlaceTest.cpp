/*
 * Checks the arithmetic that positions and sizes windows: placement modes with their gaps, growing
 * a parent, button rows, and saving and reloading a window's rectangle. The Placement fixture
 * installs a font with fixed metrics, so the expected rectangles can be worked out by hand from a
 * spacing of 8 and a unit of 2. Windows come from Sized and get their position when AddChild or
 * Place runs with a mode number, a neighbour, two gaps and flags.
 */
#include <gtest/gtest.h>

#include "TestFont.h"
#include "core/ConfigFile.h"
#include "support/TestSupport.h"
#include "ui/JWindow.h"

namespace {

// Windows in these tests use the fixed-metric font: spacing 8, unit 2.
class Placement : public ::testing::Test {
 protected:
  void SetUp() override { CJWindow::SetDefaultFont(&font); }
  // The static default points at a member of this fixture, so it must be cleared before the
  // fixture is destroyed.
  void TearDown() override { CJWindow::SetDefaultFont(nullptr); }
  CTestFont font;
};

// Only sets the parent pointer and size; the caller still has to link the window with AddChild.
CJWindow* Sized(CJWindow* parent, int32_t w, int32_t h) {
  auto* window = new CJWindow(parent);
  window->SetSize(w, h);
  return window;
}

}  // namespace

TEST_F(Placement, ModesAndGaps) {
  CJWindow parent(nullptr);
  parent.SetSize(200, 100);
  ASSERT_EQ(parent.GetSpacingX(), 8);
  CJWindow* first = Sized(&parent, 20, 10);
  parent.AddChild(first, 8, nullptr, CJWindow::kDefaultGap, CJWindow::kDefaultGap, 1);  // no previous: mode 1
  EXPECT_EQ(first->GetRect(), (CRect{8, 8, 28, 18}));
  first->Place(1, nullptr, 2, 2, 1);
  EXPECT_EQ(first->GetRect().left, 4);  // 2 units
  // Flag 2 makes the gaps count in pixels instead of units, so 2 stays 2 rather than becoming 4.
  first->Place(1, nullptr, 2, 2, 1 | 2);
  EXPECT_EQ(first->GetRect().left, 2);  // 2 pixels
  CJWindow* below = Sized(&parent, 30, 10);
  // Without a named neighbour, mode 8 goes below the previous child. That one now spans 2..22 by
  // 2..12, so the left edge is 2 and the top 12 + 8 = 20.
  parent.AddChild(below, 8, nullptr, CJWindow::kDefaultGap, CJWindow::kDefaultGap, 1);
  EXPECT_EQ(below->GetRect(), (CRect{2, 20, 32, 30}));
  CJWindow* right = Sized(&parent, 10, 10);
  // Mode 2 aligns with the parent's right edge: 200 - 10 = 190.
  parent.AddChild(right, 2, nullptr, 0, 0, 1);
  EXPECT_EQ(right->GetRect(), (CRect{190, 0, 200, 10}));
  CJWindow* beside = Sized(&parent, 10, 20);
  // Mode 15 puts the window right of the named neighbour and centres it vertically: 32 + 1 pixel =
  // 33, and a height of 20 around the middle at y 25 gives 15..35.
  parent.AddChild(beside, 15, below, 1, CJWindow::kDefaultGap, 1 | 2);
  EXPECT_EQ(beside->GetRect(), (CRect{33, 15, 43, 35}));
}

TEST_F(Placement, GrowToFitNeverShrinksAndStopsAtFlagOne) {
  CJWindow outer(nullptr);
  outer.SetSize(50, 50);
  outer.SetChildPlaceFlags(1);
  auto* parent = Sized(&outer, 100, 100);
  outer.AddChild(parent, 0, nullptr, 0, 0, 1);
  auto* child = Sized(parent, 10, 10);
  parent->AddChild(child, 0, nullptr, 0, 0, 1);
  // The child needs only 10 + 8 = 18, so the width of 100 must stay.
  parent->GrowToFit(child, CJWindow::kDefaultGap);
  EXPECT_EQ(parent->GetWidth(), 100);
  child->MoveTo(150, 20);
  parent->GrowToFit(child, CJWindow::kDefaultGap);
  EXPECT_EQ(parent->GetWidth(), 168);  // right 160 plus one spacing
  // The axes grow separately: the child's bottom at 30 plus 8 is still within 100.
  EXPECT_EQ(parent->GetHeight(), 100);
  EXPECT_EQ(outer.GetWidth(), 50);  // flag 1 stops the growth here
}

TEST_F(Placement, SettingsRoundTripAndCascade) {
  testsupport::TempDataFolder folder;
  const std::string file = folder.File("Trovel.ini");
  CJWindow::SetSettingsFileName(file.c_str());
  CJWindow parent(nullptr);
  parent.SetRectXYWH(0, 0, 800, 600);
  {
    auto* window = Sized(&parent, 120, 80);
    window->SetTitle("Browser");
    parent.AddChild(window, 0, nullptr, 0, 0, 1);
    // No section name is passed, so the settings go under the title, which is set beforehand.
    window->LoadSettings(nullptr, true);
    window->SetRectXYWH(40, 30, 200, 150);
    window->SetVisible(false, 0);
    window->SetTransparent(true);
    window->Destroy();  // saves
  }
  EXPECT_EQ(ReadConfigInt(file.c_str(), "Browser", "Width", 0), 200);
  EXPECT_EQ(ReadConfigInt(file.c_str(), "Browser", "Height", 0), 150);
  EXPECT_EQ(ReadConfigInt(file.c_str(), "Browser", "Position X", 0), 40);
  EXPECT_EQ(ReadConfigInt(file.c_str(), "Browser", "Position Y", 0), 30);
  EXPECT_EQ(ReadConfigInt(file.c_str(), "Browser", "Show Window", 1), 0);
  EXPECT_EQ(ReadConfigInt(file.c_str(), "Browser", "Transparent Window", 0), 1);
  // Undoes the saved hidden state, so the windows loaded next do not take it over.
  WriteConfigInt(file.c_str(), "Browser", "Show Window", 1);

  auto* a = Sized(&parent, 10, 10);
  parent.AddChild(a, 0, nullptr, 0, 0, 1);
  a->LoadSettings("Browser", true);
  EXPECT_EQ(a->GetRect(), (CRect{40, 30, 240, 180}));
  EXPECT_TRUE(a->IsTransparent());
  auto* b = Sized(&parent, 10, 10);
  parent.AddChild(b, 0, nullptr, 0, 0, 1);
  b->LoadSettings("Browser", true);
  // The first window already sits at the saved position, so this one moves 10 right and 10 down
  // and keeps the saved size of 200 by 150.
  EXPECT_EQ(b->GetRect(), (CRect{50, 40, 250, 190}));

  WriteConfigInt(file.c_str(), "Far", "Position X", 5000);
  auto* far = Sized(&parent, 100, 20);
  parent.AddChild(far, 0, nullptr, 0, 0, 1);
  far->LoadSettings("Far", false);
  // 5000 is far outside the parent, so the window is pulled back until its right edge meets the
  // parent's at 800.
  EXPECT_EQ(far->GetRect().right, 800);
  CJWindow::SetSettingsFileName("");
}

TEST_F(Placement, SameWidthAndRows) {
  CJWindow dialog(nullptr);
  dialog.SetSize(300, 100);
  auto* ok = Sized(&dialog, 40, 20);
  auto* cancel = Sized(&dialog, 60, 20);
  ok->MoveTo(100, 0);
  dialog.AddChild(ok, 0, nullptr, 0, 0, 1);
  dialog.AddChild(cancel, 0, nullptr, 0, 0, 1);
  // Both get the larger width, 60. With 2 the right edge stays at 140, so ok grows to the left,
  // from 100 to 80.
  dialog.MakeSameWidth(ok, cancel, 2);
  EXPECT_EQ(ok->GetRect().right, 140);
  EXPECT_EQ(ok->GetWidth(), 60);
  dialog.ArrangeRow(ok, cancel, 0, true, false, -999);  // the default gap is -999
  // The row is 60 + 8 + 60 = 128 wide and centred: (300 - 128) / 2 = 86. One spacing stays free
  // below: 100 - 8 - 20 = 72.
  EXPECT_EQ(ok->GetRect(), (CRect{86, 72, 146, 92}));
  EXPECT_EQ(cancel->GetRect().left, 154);
  // The gap works out as 0, so the buttons touch: the row is 120 wide, starts at 90, and cancel
  // follows at 150.
  dialog.ArrangeRow(ok, cancel, 0, false, false, -1000 + 1000);
  EXPECT_EQ(cancel->GetRect().left, 150);
}
