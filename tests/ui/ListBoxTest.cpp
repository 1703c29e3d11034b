/*
 * Drives a list box over a small in-memory tree and checks its rows, selection, scrolling and
 * drawn pixels. The tree source answers the list's queries from a flat vector, and the fixture
 * refills that vector before each test, so ids and expected row orders can be written as plain
 * numbers. Keys are handed straight to the list box and time comes from a fake clock, so the pause
 * that ends a type-to-find search takes no real waiting. A message handler counts the error sounds
 * a failed search raises. After a test changes the vector it must call Refresh before it reads
 * rows again.
 */
#include "ui/ListBox.h"

#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "TestFont.h"
#include "core/Message.h"
#include "frame/Frame.h"
#include "frame/ProxyFrame.h"
#include "platform/InputMessages.h"
#include "port/Clock.h"

namespace {

// A small tree: ids 0.. are items; -1 is the root.
class TreeSource : public CListItemSource {
 public:
  // An item's id is its index in the vector, and parent holds such an id or -1 for the top level.
  // Removing or inserting in the middle would therefore shift ids and break parent links; the
  // tests append, cut the tail or replace the whole vector.
  struct Item {
    std::string name;
    int32_t parent;
  };
  std::vector<Item> items;
  int32_t GetRoot() override { return -1; }
  // The root answers with itself as its parent, so the index is used for real items alone.
  int32_t GetParent(int32_t entry) override { return entry >= 0 ? items[size_t(entry)].parent : -1; }
  void GetEntryText(DString& out, int32_t entry) override {
    out = entry >= 0 ? items[size_t(entry)].name.c_str() : "";
  }
  int32_t GetChildCount(int32_t entry) override {
    int32_t n = 0;
    // The comparison adds 1 for each item whose parent matches. With the fixture's data the root
    // has 5 children, Folder has 3 and the others none.
    for (const Item& i : items) n += i.parent == entry;
    return n;
  }
  int32_t GetChild(int32_t entry, int32_t index) override {
    for (size_t k = 0; k < items.size(); ++k) {
      // The index counts down on matching items alone, because && skips the decrement for the
      // others. GetChild(-1, 1) passes Folder (1 becomes 0), skips cat, dog and emu, and returns 4
      // for Zeta.
      if (items[k].parent == entry && index-- == 0) return int32_t(k);
    }
    return -1;
  }
};

// Returning false for other message types leaves them unclaimed, so the count reflects sound
// requests and nothing else.
class ErrorSounds : public CMessageHandler {
 public:
  bool HandleMessage(CMessage& message) override {
    if (message.GetType() != PlaySoundMessageType()) return false;
    ++count;
    return true;
  }
  int count = 0;
};

class ListBoxes : public ::testing::Test {
 protected:
  void SetUp() override {
    // The font is a member of the fixture, so TearDown has to clear the default before the fixture
    // and its font are destroyed.
    CJWindow::SetDefaultFont(&font);
    // 0 Folder (3 children), 4 Zeta, 5 alpha, 6 Beta, 7 abc
    source.items = {{"Folder", -1}, {"cat", 0},    {"dog", 0},   {"emu", 0},
                    {"Zeta", -1},   {"alpha", -1}, {"Beta", -1}, {"abc", -1}};
  }
  void TearDown() override { CJWindow::SetDefaultFont(nullptr); }
  CTestFont font;
  TreeSource source;
  ErrorSounds sounds;
};

// Joins the shown rows in display order with a space after each one, the last included, which is
// why the expected strings end in a space. Children of closed items are not rows and do not
// appear.
std::string Rows(CJListBox& list) {
  std::string out;
  DString text;
  for (int32_t i = 0; i < list.GetRowCount(); ++i) {
    list.GetRowText(text, i);
    out += text.GetText();
    out += ' ';
  }
  return out;
}

}  // namespace

TEST_F(ListBoxes, SortedBatchesAndRevealing) {
  CJWindow root(nullptr);
  CJListBox list(&root, &source, 50, 1);
  // Capitals sort before small letters: Zeta comes ahead of abc. Folder starts closed, so its
  // three children are missing.
  EXPECT_EQ(Rows(list), "Beta Folder Zeta abc alpha ");
  EXPECT_TRUE(list.SelectItemById(2, true));  // inside the closed folder
  EXPECT_EQ(Rows(list), "Beta Folder cat dog emu Zeta abc alpha ");
  EXPECT_EQ(list.GetSelectedId(), 2);
  list.Refresh();  // the rows are rebuilt, the selection follows its item
  EXPECT_EQ(list.GetSelectedId(), 2);
}

TEST_F(ListBoxes, KeysAndTypeToFind) {
  port::FakeClock clock;
  CJWindow root(nullptr);
  CJListBox list(&root, &source, 50, 1);
  list.SetVisibleRows(3);
  // With no selection yet, key 10 picks the first row. Further down, the same key on the last of
  // the five rows stays at 4 and does not wrap round.
  list.OnKeyDown(10);
  EXPECT_EQ(list.GetSelectedRow(), 0);
  list.OnKeyDown(14);
  EXPECT_EQ(list.GetSelectedRow(), 4);
  list.OnKeyDown(10);
  EXPECT_EQ(list.GetSelectedRow(), 4);
  list.OnKeyDown(5);
  EXPECT_EQ(list.GetSelectedRow(), 0);

  list.OnKeyDown('a');
  list.OnKeyDown('l');
  EXPECT_STREQ(list.GetFindBuffer().GetText(), "al");
  // Both abc and alpha begin with "a"; the second letter narrows the search to alpha, id 5.
  EXPECT_EQ(list.GetSelectedId(), 5);
  list.OnKeyDown('q');  // nothing matches "alq"
  // A letter that leads to no match is not kept, so the buffer stays "al" and one error sound is
  // raised.
  EXPECT_STREQ(list.GetFindBuffer().GetText(), "al");
  EXPECT_EQ(sounds.count, 1);
  // 2.1 seconds on the fake clock is long enough to end the search. Without the pause "z" would
  // extend "al" instead of starting over. The match also shows that case is ignored, as "z" finds
  // Zeta.
  clock.AdvanceMicroseconds(2'100'000);
  list.OnKeyDown('z');  // a new search after the pause
  EXPECT_EQ(list.GetSelectedId(), 4);
  EXPECT_STREQ(list.GetFindBuffer().GetText(), "z");
}

TEST_F(ListBoxes, EmptySourceHasNoSelection) {
  TreeSource empty;
  CJWindow root(nullptr);
  CJListBox list(&root, &empty, 50, 1);
  EXPECT_EQ(list.GetRowCount(), 0);
  list.OnKeyDown(10);
  // Row -1 stands for no selection. With nothing to search, a typed letter makes no error sound
  // either.
  EXPECT_EQ(list.GetSelectedRow(), -1);
  list.OnKeyDown('x');
  EXPECT_EQ(sounds.count, 0);
}

TEST_F(ListBoxes, TreeKeysAndCollapsingKeepsTheItem) {
  // A deeper tree: 8 Sub under Folder, 9 deep under Sub.
  source.items.push_back({"Sub", 0});
  source.items.push_back({"deep", 8});
  CJWindow root(nullptr);
  CJListBox list(&root, &source, 50, 1);
  list.OnKeyDown('*');  // every level at once
  EXPECT_EQ(list.GetRowCount(), 10);
  // Showing id 9 needs both its ancestors open, Sub (8) and Folder (0). Closing Folder then hides
  // the selected row, so the selection has to climb to an item that still has a row.
  EXPECT_TRUE(list.SelectItemById(9, true));
  list.CollapseRow(list.RowOfId(0));
  EXPECT_EQ(list.GetSelectedId(), 0);  // the nearest shown ancestor
  // Rows vanished below Folder, so a row index kept from before the collapse could lie past the
  // end.
  EXPECT_LT(list.GetSelectedRow(), list.GetRowCount());
  EXPECT_TRUE(list.SelectItemById(9, true));
  EXPECT_EQ(list.GetSelectedId(), 9);
  list.OnKeyDown(11);  // a collapsed child row selects its parent
  EXPECT_EQ(list.GetSelectedId(), 8);
  list.OnKeyDown(11);  // now the expanded row closes
  EXPECT_EQ(list.GetSelectedId(), 8);
  EXPECT_LT(list.RowOfId(9), 0);
  // Closes the whole tree, leaving the 5 top-level rows. Sub was selected and is now hidden, so
  // the selection moves up to Folder.
  list.OnKeyDown('/');
  EXPECT_EQ(list.GetRowCount(), 5);
  EXPECT_EQ(list.GetSelectedId(), 0);
  list.SelectItemById(4, true);
  list.OnKeyDown(11);  // depth 0 and closed: nothing
  EXPECT_EQ(list.GetSelectedId(), 4);
}

TEST_F(ListBoxes, SelectLastJumpsAndTheKeepSwitchHoldsTheOffsetThroughARefresh) {
  CJWindow root(nullptr);
  CJListBox list(&root, &source, 50, 1);
  list.SetVisibleRows(3);
  // The largest offset at which the 3 visible rows are still filled: 5 rows less 3 gives 2 row
  // heights.
  const int32_t bottom = (list.GetRowCount() - 3) * list.GetRowHeight();
  ASSERT_GT(bottom, 0);
  EXPECT_TRUE(list.SelectLastAndJump());
  EXPECT_EQ(list.GetSelectedRow(), list.GetRowCount() - 1);
  EXPECT_EQ(list.GetScrollOffset(), bottom);  // no glide

  list.Refresh();
  // With the keep switch off, rebuilding the rows goes back to the top.
  EXPECT_EQ(list.GetScrollOffset(), 0);
  list.ScrollTo(bottom);
  CJListBox::SetKeepScrollPosition(true);
  list.Refresh();
  EXPECT_EQ(list.GetScrollOffset(), bottom);
  // Folder and cat remain, at most 2 rows for a view of 3, so the largest possible offset is 0.
  source.items.resize(2);  // a shorter list clamps the kept offset
  list.Refresh();
  // The switch is static and shared by all list boxes, so it is turned off again here; left on, it
  // would change the last check below and leak into later tests.
  CJListBox::SetKeepScrollPosition(false);
  EXPECT_EQ(list.GetScrollOffset(), 0);
  source.items = {{"a", -1}, {"b", -1}, {"c", -1}, {"d", -1}, {"e", -1}};
  list.Refresh();
  list.ScrollTo(bottom);
  list.Refresh();
  EXPECT_EQ(list.GetScrollOffset(), 0);
}

namespace {

// Draws one window alone into a black 200 by 200 frame and reads a pixel back. The offset cancels
// the window's own position, so x and y count from its top-left corner, and both must stay below
// 200.
CColor DrawnPixel(CJWindow& window, int32_t x, int32_t y) {
  CFrame target;
  target.Create(200, 200, 32);
  target.FillAll(CColor::CColorRGBA(0, 0, 0, 255));
  COffsetClippedProxyFrame proxy(&target);
  proxy.SetOffset(-window.GetRect().left, -window.GetRect().top);
  proxy.SetClipRect(CRect{0, 0, window.GetWidth(), window.GetHeight()});
  window.Draw(&proxy);
  CColor got;
  target.GetPixel(x, y, got);
  return got;
}

}  // namespace

TEST_F(ListBoxes, TheTypedMatchIsUnderlaidInTheHighlightColour) {
  port::FakeClock clock;
  CJWindow root(nullptr);
  CJListBox list(&root, &source, 50, 1);
  list.SetVisibleRows(3);
  list.SetRectXYWH(0, 0, 150, list.GetHeight());
  // The rows sort to Beta, Folder, Zeta, abc, alpha: "et" is inside "Beta", the first row.
  list.OnKeyDown('e');
  list.OnKeyDown('t');
  // Zeta contains "et" as well; Beta is taken because it is the earlier row.
  ASSERT_EQ(list.GetSelectedRow(), 0);
  EXPECT_EQ(list.GetMatchOffset(), 1);
  // Unit 2: margin 3, row height 14; text at the margin, 6 pixels a character.
  const int32_t y = 3 + 13;  // the row's last line: under the glyphs, over the fills
  const CColor fill = list.GetColour(CJWindow::kColourFill);
  const CColor highlight = list.GetColour(CJWindow::kColourHighlight);
  // The samples sit in the middle of a character cell. "e" covers x 9 to 14 and is read at 12;
  // "a", the fourth character, covers 21 to 26 and is read at 24, just past the match.
  EXPECT_EQ(DrawnPixel(list, 3 + 6 + 3, y).GetBlue(), highlight.GetBlue());  // "et"
  EXPECT_EQ(DrawnPixel(list, 3 + 18 + 3, y).GetBlue(), fill.GetBlue());      // "a"
  EXPECT_EQ(DrawnPixel(list, 4, y).GetBlue(), fill.GetBlue());               // "B"
  clock.AdvanceMicroseconds(2'100'000);  // an old buffer shows no match and is forgotten
  EXPECT_EQ(DrawnPixel(list, 3 + 6 + 3, y).GetBlue(), fill.GetBlue());
  EXPECT_TRUE(list.GetFindBuffer().IsEmpty());
  DString text;
  list.GetSelectedText(text);
  EXPECT_STREQ(text.GetText(), "Beta");
  EXPECT_EQ(list.GetSelectedItem(), list.GetSelectedId());
}

TEST_F(ListBoxes, APopupIsDrawnRaisedAndTheBevelCanBeLeftOut) {
  CJWindow root(nullptr);
  CJListBox list(&root, &source, 50, 1);
  list.SetRectXYWH(0, 0, 100, 60);
  // The bevel's top-left ring: dark when sunken, light when raised, none without the box.
  CFrame target;
  target.Create(100, 60, 32);
  // Starts from a flat grey of 100, so a result below it means a dark edge, above it a light one,
  // and exactly 100 means nothing was drawn there. The pixel is on the left edge, halfway down.
  auto corner = [&](bool popup) {
    target.FillAll(CColor::CColorRGBA(100, 100, 100, 255));
    COffsetClippedProxyFrame proxy(&target);
    proxy.SetOffset(0, 0);
    proxy.SetClipRect(CRect{0, 0, 100, 60});
    list.DrawContents(&proxy, popup);
    CColor got;
    target.GetPixel(0, 30, got);
    return int32_t(got.GetRed());
  };
  EXPECT_LT(corner(false), 100);
  EXPECT_GT(corner(true), 100);
  list.SetDrawBackgroundBox(false);
  EXPECT_EQ(corner(true), 100);
}
