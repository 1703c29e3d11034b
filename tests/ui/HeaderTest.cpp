/*
 * Clicks and drags a column header inside a small owner window and checks column widths, the sort
 * column, saved widths and column images. The header reports to its parent through OnChildNotify,
 * where the owner keeps separate counts of clicks and other notices. Mouse events go to the owner,
 * which passes them down, so the header has to be added as its child first.
 */
#include "ui/Header.h"

#include <filesystem>

#include <gtest/gtest.h>

#include "TestFont.h"
#include "core/ConfigFile.h"
#include "frame/Frame.h"
#include "frame/ProxyFrame.h"
#include "frame/TgaFileIO.h"
#include "support/TestSupport.h"

namespace {

class Owner : public CJWindow {
 public:
  Owner() : CJWindow(nullptr) { SetRectXYWH(0, 0, 400, 300); }
  // Code 0 means a click on a heading; any other code is counted as a change of width.
  void OnChildNotify(CJWindow*, int32_t code) override { ++(code == 0 ? clicks : widths); }
  int clicks = 0;
  int widths = 0;
};

}  // namespace

TEST(Header, FitWidthAndDragging) {
  Owner owner;
  auto* header = new CJHeader(&owner);
  header->SetWidth(300);
  owner.AddChild(header, 0, nullptr, 0, 0, 1);
  header->AddColumn("Name", 100, nullptr, 0, true, 0);
  header->AddColumn("Size", 100, nullptr, 2, false, 0);
  header->AddColumn("Date", 50, nullptr, 0, true, 0);
  header->m_FitWidth = 300;
  header->UpdateColumnOffsets();
  // The columns add up to 250, so the last one takes the missing 50 to fill the fit width of 300.
  EXPECT_EQ(header->GetColumnWidth(2), 100);
  int32_t cursor = 0;
  ASSERT_TRUE(owner.OnMouseDown(0, CJPoint{99, 0}));  // on the first column's edge
  owner.OnMouseMove(CJPoint{249, 0}, CJPoint{150, 0}, cursor);
  owner.OnMouseUp(0, CJPoint{249, 0});
  // The drag asks for 100 + 150 = 250. The second column keeps its 100 and the last shrinks to its
  // minimum of 4, which leaves 300 - 100 - 4 = 196.
  EXPECT_EQ(header->GetColumnWidth(0), 196);
  EXPECT_EQ(header->GetColumnWidth(2), 4);
  EXPECT_EQ(owner.clicks, 0);
  header->SetColumnWidth(1, 1, true);
  EXPECT_EQ(header->GetColumnWidth(1), 4);
  // An index past the last column gives 0 or false instead of failing.
  EXPECT_EQ(header->GetColumnWidth(9), 0);
  EXPECT_FALSE(header->IsColumnNumeric(9));
  EXPECT_TRUE(header->IsColumnNumeric(1));
}

TEST(Header, ClicksChooseAndFlipTheSortColumn) {
  Owner owner;
  auto* header = new CJHeader(&owner);
  header->SetWidth(300);
  owner.AddChild(header, 0, nullptr, 0, 0, 1);
  header->AddColumn("A", 100, nullptr, 0, true, 0);
  header->AddColumn("B", 100, nullptr, 0, true, 0);
  auto click = [&](int32_t x) {
    owner.OnMouseDown(0, CJPoint{x, 0});
    owner.OnMouseUp(0, CJPoint{x, 0});
  };
  click(50);
  // The first click on A already flips its direction, while the first click on B only makes it the
  // sort column and leaves the direction at 0.
  EXPECT_EQ(header->GetColumnDirection(0), 1);
  click(50);
  EXPECT_EQ(header->GetColumnDirection(0), 0);
  click(150);
  EXPECT_EQ(header->m_SortColumn, 1);
  EXPECT_EQ(header->GetColumnDirection(1), 0);
  EXPECT_EQ(owner.clicks, 3);
  int32_t cursor = 0;
  owner.OnMouseDown(0, CJPoint{50, 0});
  // Released over another heading, the press counts for neither column.
  owner.OnMouseMove(CJPoint{150, 0}, CJPoint{100, 0}, cursor);  // off the heading
  owner.OnMouseUp(0, CJPoint{150, 0});
  EXPECT_EQ(header->m_SortColumn, 1);
  EXPECT_EQ(owner.clicks, 3);
}

TEST(Header, WidthsInTheParentsSection) {
  testsupport::TempDataFolder folder;
  const std::string file = folder.File("Trovel.ini");
  CJWindow::SetSettingsFileName(file.c_str());
  {
    Owner owner;
    // The title serves as the section name in the settings file, so it has to be set before widths
    // are loaded or saved.
    owner.SetTitle("Browser");
    owner.LoadSettings(nullptr, false);
    auto* header = new CJHeader(&owner);
    owner.AddChild(header, 0, nullptr, 0, 0, 1);
    header->AddColumn("Name", 120, nullptr, 0, true, 0);
    header->LoadColumnWidths();
    // Nothing is stored yet, so loading keeps the width given to AddColumn.
    EXPECT_EQ(header->GetColumnWidth(0), 120);
    header->SetColumnWidth(0, 77, false);
    header->SaveColumnWidths();
    EXPECT_EQ(ReadConfigInt(file.c_str(), "Browser", "Name Column Width", 0), 77);
  }
  // The settings file name is shared by all windows and points into a folder that goes away with
  // this test.
  CJWindow::SetSettingsFileName("");
}

TEST(Header, AColumnShowsItsImageInsteadOfItsTitle) {
  testsupport::TempDataFolder folder;
  const uint32_t depth = GetDefaultFrameBitDepth();
  SetDefaultFrameBitDepth(32);  // as the game has it: images load in true colour
  CFrame source;
  source.Create(6, 4, 24);
  source.FillAll(CColor::CColorRGBA(0, 200, 0, 255));
  // The folder is given as a relative path here and to SetColumnImage, so writing and loading must
  // run in the same working directory.
  std::filesystem::create_directories("Icons");
  ASSERT_TRUE(WriteFrameAsTGA(&source, "Icons/Sorted.tga", 0));
  Owner owner;
  auto* header = new CJHeader(&owner);
  owner.AddChild(header, 0, nullptr, 0, 0, 1);
  header->SetRectXYWH(0, 0, 100, 12);
  header->AddColumn("Name", 40, nullptr, 0, true, 0);
  header->AddColumn("Size", 60, nullptr, 0, false, 0);
  header->SetColumnImage(1, "Missing", "Icons");  // a failed load keeps what the column had
  EXPECT_EQ(header->GetColumnImage(1), nullptr);
  header->SetColumnImage(1, "Sorted", "Icons");
  ASSERT_NE(header->GetColumnImage(1), nullptr);
  CFrame target;
  target.Create(100, 12, 32);
  target.FillAll(CColor::CColorRGBA(0, 0, 0, 255));
  COffsetClippedProxyFrame proxy(&target);
  proxy.SetOffset(0, 0);
  // The clip rectangle covers the whole target, so nothing the header draws is cut off.
  proxy.SetClipRect(CRect{0, 0, 100, 12});
  header->Draw(&proxy);
  // Centred in the column: from 40 + (60 - 6) / 2 = 67, and (12 - 4) / 2 = 4 down.
  CColor inside, outside;
  // The image covers x from 67 to 72 and y from 4 to 7. The first point lies inside; the second is
  // still in the column but left of the image.
  target.GetPixel(69, 5, inside);
  target.GetPixel(65, 5, outside);
  EXPECT_EQ(inside.GetGreen(), 200);
  EXPECT_EQ(outside.GetGreen(), 0);
  SetDefaultFrameBitDepth(depth);
}
