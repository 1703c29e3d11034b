/*
 * Drives list and tree drop-downs: a box showing the selected entry, and a pop-up that it opens
 * for browsing. Entries come from small in-memory sources or a name list, addressed by id, with -1
 * as the root. Choices travel from the pop-up to the box and on to the owner window, which records
 * the notice codes. A closed pop-up leaves the box at once but stays a child of the owner until
 * its next Update.
 */
#include "ui/DropDown.h"

#include <algorithm>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "TestFont.h"
#include "ui/FileNameDialog.h"

namespace {

class FlatSource : public CListItemSource {
 public:
  explicit FlatSource(int32_t n) {
    // Counting from 100 keeps the names equally long, so sorting them by text leaves them in id
    // order.
    for (int32_t i = 0; i < n; ++i) names.push_back("Item " + std::to_string(100 + i));
  }
  std::vector<std::string> names;
  int32_t GetRoot() override { return -1; }
  int32_t GetParent(int32_t) override { return -1; }
  void GetEntryText(DString& out, int32_t entry) override {
    out = entry >= 0 ? names[size_t(entry)].c_str() : "";
  }
  int32_t GetChildCount(int32_t entry) override { return entry == -1 ? int32_t(names.size()) : 0; }
  // The root is the only entry with children, so the index is already the id.
  int32_t GetChild(int32_t, int32_t index) override { return index; }
};

class Owner : public CJWindow {
 public:
  Owner() : CJWindow(nullptr) {
    SetRectXYWH(0, 0, 800, 600);
    SetActive(true);
  }
  void OnChildNotify(CJWindow*, int32_t code) override { codes.push_back(code); }
  std::vector<int32_t> codes;
};

class DropDowns : public ::testing::Test {
 protected:
  void SetUp() override { CJWindow::SetDefaultFont(&font); }
  void TearDown() override { CJWindow::SetDefaultFont(nullptr); }
  CTestFont font;
};

}  // namespace

// Browsing sends code 1 for each step and code 0 for a final choice. Escape puts the old selection
// back and sends one more code 1.
TEST_F(DropDowns, EscapeRestoresWithNotices) {
  FlatSource source(5);
  Owner owner;
  auto* box = new CJListBoxFrame(&owner, &source, 60);
  owner.AddChild(box, 0, nullptr, -1000, -1000, 1);
  box->SelectItemById(1, true);
  box->OpenPopup();
  CJListBoxPopup* popup = box->GetPopup();
  ASSERT_NE(popup, nullptr);
  EXPECT_EQ(popup->GetSelectedId(), 1);
  // Each key 10 moves one row down, from 1 to 2 and then 3.
  popup->OnKeyDown(10);
  popup->OnKeyDown(10);
  EXPECT_EQ(box->GetSelectedId(), 3);  // the display follows while browsing
  popup->OnKeyDown(27);
  EXPECT_EQ(box->GetPopup(), nullptr);
  EXPECT_EQ(box->GetSelectedId(), 1);
  // Two steps and the restore. The SelectItemById call before them sent nothing.
  EXPECT_EQ(owner.codes, (std::vector<int32_t>{1, 1, 1}));
  owner.Update(0.0f);  // the pop-up closes itself
  EXPECT_EQ(owner.GetFirstChild(), box);

  box->OpenPopup();
  box->GetPopup()->OnKeyDown(10);
  box->GetPopup()->OnKeyDown(13);  // chosen
  EXPECT_EQ(box->GetSelectedId(), 2);
  EXPECT_EQ(owner.codes.back(), 0);
  owner.Update(0.0f);
}

// A pop-up over a source shows at most 20 rows and opens below its box unless the owner's 600
// pixels leave no room there.
TEST_F(DropDowns, PopupRowsAndPlacement) {
  FlatSource many(40), few(3);
  Owner owner;
  auto* low = new CJListBoxFrame(&owner, &many, 60);
  low->MoveTo(10, 560);
  owner.AddChild(low, 0, nullptr, -1000, -1000, 1);
  low->OpenPopup();
  CJListBoxPopup* popup = low->GetPopup();
  ASSERT_NE(popup, nullptr);
  // The margin on each side, from the line height of 10: 10 / 5 + 1 = 3.
  const int32_t m = 10 / 5 + 1;
  EXPECT_EQ(popup->GetHeight(), popup->GetRowHeight() * 20 + 2 * m);
  EXPECT_EQ(popup->GetRect().bottom, low->GetScreenRect().top);  // no room below: above the box
  low->ClosePopup(true);

  auto* small = new CJListBoxFrame(&owner, &few, 60);
  small->MoveTo(10, 10);
  owner.AddChild(small, 0, nullptr, -1000, -1000, 1);
  small->OpenPopup();
  // Fewer entries than the limit, so the height follows the 3 rows.
  EXPECT_EQ(small->GetPopup()->GetHeight(), small->GetPopup()->GetRowHeight() * 3 + 2 * m);
  EXPECT_EQ(small->GetPopup()->GetRect().top, small->GetScreenRect().bottom);
}

namespace {

// Folder 0 holds items 1 and 2; item 3 stands alone.
class SmallTree : public CListItemSource {
 public:
  int32_t GetRoot() override { return -1; }
  // Entries 1 and 2 lie in folder 0; the folder and entry 3 lie directly under the root.
  int32_t GetParent(int32_t e) override { return e == 1 || e == 2 ? 0 : -1; }
  void GetEntryText(DString& out, int32_t e) override {
    static const char* const kNames[] = {"Folder", "apple", "berry", "zebra"};
    out = e >= 0 ? kNames[e] : "";
  }
  int32_t GetChildCount(int32_t e) override { return e == -1 ? 2 : e == 0 ? 2 : 0; }
  // Under the root, index 0 is the folder and index 1 is entry 3. Under the folder, indexes 0 and
  // 1 give entries 1 and 2.
  int32_t GetChild(int32_t e, int32_t i) override { return e == -1 ? (i == 0 ? 0 : 3) : 1 + i; }
};

}  // namespace

TEST_F(DropDowns, TreeBoxOpensFromItsDisplayAndFoldersToggle) {
  SmallTree tree;
  Owner owner;
  auto* box = new CJTreeBoxFrame(&owner, &tree, 60);
  box->MoveTo(10, 10);
  owner.AddChild(box, 0, nullptr, -1000, -1000, 1);
  const CRect& display = box->GetDisplay()->GetScreenRect();
  EXPECT_TRUE(owner.OnMouseDown(0, CJPoint{display.left + 2, display.top + 2}));
  CJListBoxPopup* popup = box->GetPopup();
  ASSERT_NE(popup, nullptr);
  // The press already opened the pop-up; releasing over the display must not close it again.
  owner.OnMouseUp(0, CJPoint{display.left + 2, display.top + 2});
  ASSERT_EQ(popup->GetRowId(0), 0);  // sorted: the folder first
  const int32_t rows = popup->GetRowCount();
  // A press and release on the folder row opens it and keeps the pop-up.
  const CRect& area = popup->GetScreenRect();
  // 3 pixels of margin and 2 more reach into the first row.
  const CJPoint onFolder{area.left + 5, area.top + 3 + 2};
  EXPECT_TRUE(owner.OnMouseDown(0, onFolder));
  owner.OnMouseUp(0, onFolder);
  EXPECT_EQ(box->GetPopup(), popup);
  // Toggling the folder shows or hides its two entries, so the number of rows has to change.
  EXPECT_NE(popup->GetRowCount(), rows);
  popup->OnKeyDown(27);
  owner.Update(0.0f);
  EXPECT_EQ(box->GetPopup(), nullptr);
}

// A pop-up over a name list stops at 14 rows, where one over a source goes up to 20.
TEST_F(DropDowns, ListBasedPopupsShowFourteenRowsAndStayOnTheScreen) {
  CClassEntryList names;
  for (int32_t i = 0; i < 30; ++i) names.Add(("Name " + std::to_string(100 + i)).c_str());
  Owner owner;
  auto* box = new CJListBoxFrame(&owner, &names, 60);
  box->MoveTo(10, 560);
  owner.AddChild(box, 0, nullptr, -1000, -1000, 1);
  box->OpenPopup();
  const int32_t m = 10 / 5 + 1;
  ASSERT_NE(box->GetPopup(), nullptr);
  EXPECT_EQ(box->GetPopup()->GetHeight(), box->GetPopup()->GetRowHeight() * 14 + 2 * m);
  EXPECT_LE(box->GetPopup()->GetRect().bottom, 600);  // no room below: above the box
  // As wide as its widest name ("Name 100": 8 glyphs of 6) and its margins, or the box.
  EXPECT_EQ(box->GetPopup()->GetWidth(), std::max(2 + 48 + 3 + 2, box->GetWidth()));
  box->ClosePopup(true);
}

TEST_F(DropDowns, ADoubleClickOnTheDisplayGoesUpAsCodeZero) {
  FlatSource source(5);
  Owner owner;
  auto* box = new CJListBoxFrame(&owner, &source, 60);
  owner.AddChild(box, 0, nullptr, -1000, -1000, 1);
  // Id 2 is the third name, "Item 102".
  box->SelectItemById(2, true);
  DString text;
  box->GetSelectedText(text);
  EXPECT_STREQ(text.GetText(), "Item 102");
  const CRect display = box->GetDisplay()->GetScreenRect();
  bool alsoPress = false;
  // The click goes through the owner, so it reaches the display by its screen position as real
  // input would.
  owner.OnDoubleClick(0, CJPoint{display.left + 4, display.top + 4}, alsoPress);
  ASSERT_FALSE(owner.codes.empty());
  EXPECT_EQ(owner.codes.back(), 0);
}
