/*
 * Checks the list box with flat lists and with folder trees: which rows exist, their sort order,
 * filters, typed search, icons, the scroll bar, column clipping and tips. FolderedList supplies
 * the tree, giving elements and folders ids in one number range, and OnlyWithA decides which
 * elements stay. The list box turns such a source into rows, which the tests look up with RowOfId
 * and GetRowId. The Lists fixture installs a font with fixed metrics, so pixel positions and
 * scroll offsets can be calculated by hand.
 */
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "TestFont.h"
#include "frame/Frame.h"
#include "frame/ProxyFrame.h"
#include "object/ResourceList.h"
#include "ui/FileNameDialog.h"
#include "ui/Header.h"
#include "ui/ListBox.h"
#include "ui/Slider.h"

namespace {

// Elements first, then folders: folder f holds the elements listed for it.
class FolderedList : public CListItemSource {
 public:
  FolderedList(int32_t elements, std::vector<std::vector<int32_t>> folders) : m_Folders(std::move(folders)) {
    // Numbering from 100 gives the names the same number of digits, so text order and number order
    // agree.
    for (int32_t i = 0; i < elements; ++i) m_List.Add(("Element " + std::to_string(100 + i)).c_str());
  }
  // Folder ids start at the current element count, so they shift if the list changes length.
  int32_t FolderId(int32_t f) const { return m_List.GetCount() + f; }
  int32_t GetRoot() override { return -1; }
  // Searches the folders for the id; the first one holding it is the parent. A folder can be
  // nested by listing its id, and an id found nowhere belongs to the root, -1.
  int32_t GetParent(int32_t e) override {
    for (size_t f = 0; f < m_Folders.size(); ++f) {
      for (int32_t c : m_Folders[f])
        if (c == e) return FolderId(int32_t(f));
    }
    return -1;
  }
  void GetEntryText(DString& out, int32_t e) override {
    out = e < m_List.GetCount() ? m_List.GetName(e)
                                : ("Folder " + std::to_string(e - m_List.GetCount())).c_str();
  }
  int32_t GetChildCount(int32_t e) override {
    if (e == -1) return int32_t(Roots().size());
    if (e >= m_List.GetCount()) return int32_t(m_Folders[size_t(e - m_List.GetCount())].size());
    return 0;
  }
  // Valid only for the root or a folder, with i below GetChildCount; the indexes are not checked.
  int32_t GetChild(int32_t e, int32_t i) override {
    if (e == -1) return Roots()[size_t(i)];
    return m_Folders[size_t(e - m_List.GetCount())][size_t(i)];
  }
  VirtualArray* GetList() override { return &m_List; }
  CClassEntryList m_List;

 private:
  // Works out the top level on each call: folders come before loose elements, leaving out those
  // that sit in another folder.
  std::vector<int32_t> Roots() {
    std::vector<int32_t> out;
    for (int32_t f = 0; f < int32_t(m_Folders.size()); ++f)
      if (GetParent(FolderId(f)) == -1) out.push_back(FolderId(f));
    for (int32_t e = 0; e < m_List.GetCount(); ++e)
      if (GetParent(e) == -1) out.push_back(e);
    return out;
  }
  std::vector<std::vector<int32_t>> m_Folders;
};

class OnlyWithA : public CListBoxFilter {
 public:
  bool AcceptsElement(VirtualArray* list, int32_t index) override {
    return list->GetItemName(index).FindChar('a') >= 0;
  }
  // Folder paths are all accepted, so only HidesEmptyFolders decides whether a folder without
  // matches disappears.
  bool AcceptsFolderPath(const DString&) override { return true; }
  bool HidesEmptyFolders() override { return hideEmpty; }
  bool hideEmpty = false;
};

class Lists : public ::testing::Test {
 protected:
  void SetUp() override { CJWindow::SetDefaultFont(&font); }
  void TearDown() override { CJWindow::SetDefaultFont(nullptr); }
  CTestFont font;
  // Declared after the font, so it is destroyed before it.
  CJWindow root{nullptr};
};

}  // namespace

TEST_F(Lists, SmallListsOpenEveryFolder) {
  // Folder 0 holds 3 elements and folder 1, which holds 3 more: two levels.
  for (int32_t elements : {14, 15}) {
    // The id elements + 1 is folder 1, which nests it in folder 0.
    FolderedList source(elements, {{0, 1, 2, elements + 1}, {3, 4, 5}});
    CJListBox list(&root, &source, 50, 1);
    // Element 3 has a row only if both folders are open, element 0 if the outer one is. A negative
    // row means not shown. At 14 elements both open by themselves, at 15 neither does.
    const bool second = list.RowOfId(3) >= 0;
    const bool first = list.RowOfId(0) >= 0;
    EXPECT_EQ(first, elements == 14) << elements;
    EXPECT_EQ(second, elements == 14) << elements;
  }
}

TEST_F(Lists, NumericColumnsAndDirection) {
  CClassEntryList names;
  // The tab separates the columns, and a row's id is its index here.
  for (const char* n : {"Level\t10", "Level\t9", "Level\t100", "Level\t 2"}) names.Add(n);
  CJListBox list(&root, &names, nullptr, 50, 1);
  CJHeader header(&root);
  header.AddColumn("Name", 100, nullptr, 0, true, 0);
  header.AddColumn("Moves", 50, nullptr, 0, false, 0);
  header.m_SortColumn = 1;
  list.SetHeader(&header);
  list.SortAllRows();
  std::vector<int32_t> order;
  for (int32_t r = 0; r < list.GetRowCount(); ++r) order.push_back(list.GetRowId(r));
  // Compared as text, "100" would come before "9" and the order would be 3, 0, 2, 1.
  EXPECT_EQ(order, (std::vector<int32_t>{3, 1, 0, 2}));  // 2, 9, 10, 100
  // Direction 1 turns the order round, so 100 (id 2) comes first; the rows are sorted again by the
  // explicit call below.
  header.SetColumnDirection(1, 1);
  list.SortAllRows();
  EXPECT_EQ(list.GetRowId(0), 2);
  EXPECT_EQ(list.GetRowId(3), 3);
}

TEST_F(Lists, FiltersKeepNoneAndCanHideEmptyFolders) {
  FolderedList source(5, {{1, 2}, {3}});
  CClassEntryList& l = source.m_List;
  l.Clear();
  // Five names replace five, so the folder ids 5 and 6 stay the same. Folder 0 now holds pear and
  // fig, folder 1 only kiwi.
  for (const char* n : {"None", "pear", "fig", "kiwi", "plum"}) l.Add(n);
  OnlyWithA filter;
  // A bare nullptr would not say which constructor is meant; the cast picks the one taking a
  // source.
  CJListBox list(&root, static_cast<CListItemSource*>(nullptr), 50, 0);
  list.SetSource(&source, &filter, false);
  EXPECT_GE(list.RowOfId(0), 0);  // "None" always stays
  EXPECT_GE(list.RowOfId(1), 0);
  EXPECT_LT(list.RowOfId(2), 0);
  EXPECT_LT(list.RowOfId(4), 0);
  EXPECT_GE(list.RowOfId(source.FolderId(1)), 0);  // an empty folder is shown by its path
  filter.hideEmpty = true;
  // The filter object cannot tell the list that its answer changed, so the rows have to be
  // rebuilt. Folder 0 survives because pear still matches.
  list.Refresh();
  EXPECT_LT(list.RowOfId(source.FolderId(1)), 0);
  EXPECT_GE(list.RowOfId(source.FolderId(0)), 0);
}

TEST_F(Lists, TabFindsTheNextElementAndDoubleClickToggles) {
  CClassEntryList names;
  for (const char* n : {"None", "banana", "mango", "tangerine"}) names.Add(n);
  CJListBox list(&root, &names, nullptr, 50, 0);
  // Typed letters add up to "an", which is looked for anywhere in the name: banana, mango and
  // tangerine match, and the first one is selected.
  list.OnKeyDown('a');
  list.OnKeyDown('n');
  EXPECT_EQ(list.GetSelectedId(), 1);
  list.OnKeyDown(9);
  EXPECT_EQ(list.GetSelectedId(), 2);
  list.OnKeyDown(9);
  EXPECT_EQ(list.GetSelectedId(), 3);
  list.OnKeyDown(9);  // wraps
  EXPECT_EQ(list.GetSelectedId(), 1);

  // Twenty elements are too many for folders to open by themselves, so this one starts closed.
  FolderedList tree(20, {{0, 1}});
  CJListBox folders(&root, &tree, 50, 1);
  folders.SelectItemById(tree.FolderId(0), true);
  const int32_t before = folders.GetRowCount();
  bool alsoPress = false;
  // The point is outside the list, so the toggle works on the selected row and not on one under
  // the mouse.
  EXPECT_TRUE(folders.OnDoubleClick(0, CJPoint{-100, -100}, alsoPress));
  EXPECT_NE(folders.GetRowCount(), before);
}

TEST_F(Lists, TreeRowsDrawTheirIcons) {
  CResourceList<CFrame> images;
  const CColor colours[3] = {CColor::CColorRGBA(255, 0, 0, 255), CColor::CColorRGBA(0, 255, 0, 255),
                             CColor::CColorRGBA(0, 0, 255, 255)};
  const char* names[3] = {"Folder Open Icon", "Folder Closed Icon", "File Icon"};
  for (int32_t i = 0; i < 3; ++i) {
    auto* icon = new CFrame;
    icon->Create(6, 6, 32);
    icon->FillAll(colours[i]);
    images.AddWithObject(icon, DString(names[i]));
  }
  // Set before the list box is built, so that it finds the icons by name.
  CJWindow::SetImageList(&images);
  FolderedList tree(20, {{0, 1, 2}});
  CJListBox list(&root, &tree, 50, 0);
  list.SetRectXYWH(0, 0, 200, 200);
  EXPECT_EQ(list.GetIconWidth(), 6);
  CFrame frame;
  frame.Create(200, 200, 32);
  // Repaints the whole list on black for each sample, so the pixel shows the state at that moment
  // and nothing left from the last call.
  auto pixelAt = [&](int32_t x, int32_t y) {
    frame.FillAll(CColor::CColorRGBA(0, 0, 0, 255));
    COffsetClippedProxyFrame proxy(&frame);
    proxy.SetOffset(0, 0);
    proxy.SetClipRect(CRect{0, 0, 200, 200});
    list.Draw(&proxy);
    CColor got;
    frame.GetPixel(x, y, got);
    return got;
  };
  // Unit 2: margin 3, indent 8, row height 14; icons centred in their rows.
  ASSERT_EQ(list.GetRowId(0), tree.FolderId(0));
  // x is the margin 3 plus half the 6 pixel icon; y is 3 plus half the row height of 14.
  EXPECT_EQ(pixelAt(6, 10).GetGreen(), 255);  // closed folder
  list.ExpandRow(0);
  EXPECT_EQ(pixelAt(6, 10).GetRed(), 255);                   // open folder
  // One indent further right and one row lower, at (14, 24), since the first file follows its
  // folder.
  EXPECT_EQ(pixelAt(3 + 8 + 3, 3 + 14 + 7).GetBlue(), 255);  // its first file
  // The list box tests share this static pointer, and the image list is a local about to be
  // destroyed.
  CJWindow::SetImageList(nullptr);
}

TEST_F(Lists, AScrollBarComesAndGoesWithTheRows) {
  CClassEntryList names;
  for (int32_t i = 0; i < 50; ++i) names.Add(("Row " + std::to_string(100 + i)).c_str());
  CJListBox list(&root, &names, nullptr, 50, 0);
  list.SetRectXYWH(0, 0, 200, 14 * 10 + 6);  // ten rows of 14 and the margins
  const int32_t width = list.GetWidth();
  auto* bar = dynamic_cast<CJScrollBar*>(list.GetScrollBar());
  ASSERT_NE(bar, nullptr);
  EXPECT_EQ(list.GetWidth(), width);
  // The bar sits inside the list at its right edge and does not widen it.
  EXPECT_EQ(bar->GetRect().right, width);
  EXPECT_EQ(bar->GetHeight(), list.GetHeight());
  bar->SetPosition(14 * 5, false);  // the bar drives the list
  EXPECT_EQ(list.GetScrollOffset(), 14 * 5);
  list.SelectItemById(49, true);
  // Bringing the selected row into view is spread over several draws. Twenty are enough to arrive,
  // and the proxy needs no frame because only the scrolling matters.
  for (int i = 0; i < 20; ++i) {
    COffsetClippedProxyFrame none(nullptr);
    list.Draw(&none);
  }
  // 50 rows of 14 make 700 pixels and 140 are visible, so the last row is reached at 560.
  EXPECT_EQ(list.GetScrollOffset(), 14 * 40);
  EXPECT_EQ(int32_t(bar->GetPosition()), 14 * 40);  // and follows it

  CClassEntryList few;
  few.Add("only");
  list.SetList(&few, nullptr);
  // A single row fits, so the bar must be gone.
  EXPECT_EQ(list.GetScrollBar(), nullptr);
}

TEST_F(Lists, ColumnsClipTheirFields) {
  CClassEntryList names;
  // Twenty glyphs of 6 pixels need 120, twice the width of the first column.
  names.Add("aaaaaaaaaaaaaaaaaaaa\tcd");
  CJListBox list(&root, &names, nullptr, 50, 0);
  list.SetRectXYWH(0, 0, 200, 40);
  CJHeader header(&root);
  header.AddColumn("Name", 60, nullptr, 0, true, 0);
  header.AddColumn("Value", 60, nullptr, 0, true, 0);
  list.SetHeader(&header);
  CFrame frame;
  frame.Create(200, 40, 32);
  frame.FillAll(CColor::CColorRGBA(0, 0, 0, 255));
  COffsetClippedProxyFrame proxy(&frame);
  proxy.SetOffset(0, 0);
  proxy.SetClipRect(CRect{0, 0, 200, 40});
  list.Draw(&proxy);
  auto white = [&](int32_t x, int32_t y) {
    CColor c;
    frame.GetPixel(x, y, c);
    return c.GetRed() == 255;
  };
  // Unit 2: row text at x 3 + margin 3, y 3 + 2; glyphs are 4 x 8 blocks every 6 pixels.
  EXPECT_TRUE(white(6, 8));
  // The ninth glyph starts at 6 + 8 * 6 = 54 and still lies within the column.
  EXPECT_TRUE(white(54, 8));
  // The tenth glyph would start at 60, so this pixel would be white if the field were not clipped.
  EXPECT_FALSE(white(61, 8));  // the long first field stops at its column
  EXPECT_TRUE(white(66, 8));   // "cd" in the second column
}

namespace {

// Reports itself as the screen window, so a tip request from a child ends here, where it is
// recorded instead of shown.
class TipRoot : public CJWindow {
 public:
  TipRoot() : CJWindow(nullptr) { SetRectXYWH(0, 0, 800, 600); }
  bool IsScreenWindow() override { return true; }
  void ShowRootToolTip(int32_t, const DString& text, int32_t x, int32_t y) override {
    tip = text.GetText();
    at = CJPoint{x, y};
  }
  std::string tip;
  CJPoint at;
};

}  // namespace

TEST_F(Lists, CutOffRowsShowTheirTextAsATip) {
  TipRoot tips;
  CClassEntryList names;
  names.Add("short");
  names.Add("a much longer row than the list is wide");
  auto* list = new CJListBox(&tips, &names, nullptr, 50, 0);
  list->SetRectXYWH(100, 50, 80, 40);
  tips.AddChild(list, 0, nullptr, 0, 0, 1);
  // The point falls in the second row, whose 39 characters need 234 pixels in a list 80 wide.
  EXPECT_TRUE(list->ShowToolTip(CJPoint{110, 50 + 3 + 14 + 2}));
  EXPECT_EQ(tips.tip, "a much longer row than the list is wide");
  // x comes from the row's left edge, not from the mouse at 110, so the tip lies over the cut
  // text.
  EXPECT_EQ(tips.at.x, 100 + 3);
  EXPECT_EQ(tips.at.y, 50 + 3 + 14 + 2);
  // Cleared so that the earlier tip cannot be mistaken for a new one; "short" needs only 30
  // pixels.
  tips.tip.clear();
  list->ShowToolTip(CJPoint{110, 50 + 3 + 2});  // fits: no tip of its own
  EXPECT_EQ(tips.tip, "");
}
