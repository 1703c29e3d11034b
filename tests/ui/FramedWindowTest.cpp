/*
 * Exercises framed windows, message boxes, dialogs, picture windows and grip windows by sending
 * mouse and key events and reading back rectangles, cursors and titles. Mouse events go to the
 * root in its own coordinates and are passed down to the window hit, while HitTestEdges and
 * GetCursorAt take points relative to the window. Many expected sizes depend on a unit derived
 * from the font's line height, so a default font must be set before windows are made. Closing
 * takes effect at the next root.Update.
 */
#include "ui/FramedWindow.h"

#include <string>

#include <gtest/gtest.h>

#include "TestFont.h"
#include "frame/Frame.h"
#include "ui/Button.h"

namespace {

// The unnamed namespace keeps this class apart from others of the same name in the test program.
class CountingCallback : public CCallback {
 public:
  explicit CountingCallback(int* count) : m_pCount(count) {}
  void Invoke() override { ++*m_pCount; }

 private:
  int* m_pCount;
};

class Framed : public ::testing::Test {
 protected:
  void SetUp() override {
    CJWindow::SetDefaultFont(&font);
    root.SetRectXYWH(0, 0, 800, 600);
    root.SetActive(true);
  }
  // Clears the pointer before the font, a member of the fixture, is destroyed.
  void TearDown() override { CJWindow::SetDefaultFont(nullptr); }
  CTestFont font;  // line height 10: unit 2
  CJWindow root{nullptr};
};

}  // namespace

TEST_F(Framed, MinimumSizeAndEdgeDrag) {
  auto* window = new CJFramedWindow(&root);
  window->SetRectXYWH(0, 0, 4, 4);
  auto* small = new CJFramedWindow(&root);
  // A window without a title has this minimum even though no size was ever set.
  EXPECT_EQ(small->GetMinWidth(), 10);
  EXPECT_EQ(small->GetMinHeight(), 10);
  // Neither window was added to the root's children, so the test deletes both itself.
  delete small;
  delete window;

  window = new CJFramedWindow(&root, DString("Tools"));
  // The line height of 10, then four units of 2 pixels, then 2 more.
  EXPECT_EQ(window->GetTopInset(), 10 + 8 + 2);
  window->SetRectXYWH(100, 100, 200, 150);
  window->SetMinWidth(200);
  window->SetMinHeight(150);
  window->SetResizable(true);
  root.AddChild(window, 0, nullptr, 0, 0, 1);
  // Near the top-left corner along the top edge both top and left are taken.
  EXPECT_EQ(window->HitTestEdges(CJPoint{10, 1}), 3u);
  EXPECT_EQ(window->HitTestEdges(CJPoint{100, 1}), 2u);
  // Right and bottom together: 4 + 8 = 12.
  EXPECT_EQ(window->HitTestEdges(CJPoint{199, 149}), 12u);
  EXPECT_EQ(window->GetCursorAt(CJPoint{0, 75}), 7);

  // Dragging the bottom-right corner 30 px outwards, then 80 px inwards: never below the minimum.
  EXPECT_TRUE(root.OnMouseDown(0, CJPoint{299, 249}));
  int32_t cursor = 0;
  root.OnMouseMove(CJPoint{329, 279}, CJPoint{30, 30}, cursor);
  // This 12 is a cursor number, not an edge mask: the cursor shown while a diagonal edge is
  // dragged.
  EXPECT_EQ(cursor, 12);
  EXPECT_EQ(window->GetWidth(), 230);
  EXPECT_EQ(window->GetHeight(), 180);
  // Without a limit the size would be 230 - 80 = 150 by 180 - 80 = 100; both are held at the
  // minimum.
  root.OnMouseMove(CJPoint{249, 199}, CJPoint{-80, -80}, cursor);
  EXPECT_EQ(window->GetWidth(), 200);
  EXPECT_EQ(window->GetHeight(), 150);
  root.OnMouseUp(0, CJPoint{249, 199});

  // The left edge dragged past the minimum keeps the right edge where it was.
  window->ResizeByDrag(CRect{250, 100, 300, 250}, 1, CJPoint{250, 150});
  EXPECT_EQ(window->GetRect().right, 300);
  EXPECT_EQ(window->GetWidth(), 200);

  // A press in the middle moves the window.
  EXPECT_TRUE(root.OnMouseDown(0, CJPoint{200, 175}));
  root.OnMouseMove(CJPoint{210, 180}, CJPoint{10, 5}, cursor);
  EXPECT_EQ(window->GetRect().left, 110);
  EXPECT_EQ(window->GetRect().top, 105);
  root.OnMouseUp(0, CJPoint{210, 180});
}

TEST_F(Framed, CloseButtonAndConsumedPresses) {
  auto* behind = new CJButton(&root, "Behind", nullptr);
  behind->SetRectXYWH(0, 0, 400, 400);
  root.AddChild(behind, 0, nullptr, 0, 0, 1);
  auto* window = new CJFramedWindow(&root, DString("Panel"));
  window->SetRectXYWH(50, 50, 200, 100);
  window->AddCloseButton();
  root.AddChildInFront(window, 0, nullptr, 0, 0, 1);
  ASSERT_NE(window->GetCloseButton(), nullptr);
  EXPECT_EQ(window->GetCloseButton()->GetRect().right, 200 - 2);
  EXPECT_EQ(window->GetCloseButton()->GetRect().top, 2);

  // The point lies inside both windows. The one in front takes the press even where it has no
  // control, so the button behind never sees a click.
  EXPECT_TRUE(root.OnMouseDown(0, CJPoint{100, 120}));
  root.OnMouseUp(0, CJPoint{100, 120});
  EXPECT_FALSE(behind->WasClicked());

  window->GetCloseButton()->Press();
  root.Update(0.0f);
  EXPECT_EQ(root.GetFirstChild(), behind);
}

TEST_F(Framed, MessageBoxButtons) {
  int ok = 0, other = 0;
  // The box puts itself in front of the other children of the root; no AddChild call is needed.
  auto* box = new CJMessageBox(&root, DString("Question"), DString("Go on?"), &root, nullptr,
                               new CountingCallback(&ok), true);
  EXPECT_EQ(root.GetFirstChild(), box);
  EXPECT_TRUE(box->StopsInput());
  EXPECT_STREQ(box->GetOkButton()->GetTitleText(), "OK");
  CJButton* more = box->AddButton("More", new CountingCallback(&other));
  // Further buttons are lined up to the right of OK in the same row.
  EXPECT_GT(more->GetRect().left, box->GetOkButton()->GetRect().right);
  EXPECT_EQ(more->GetRect().top, box->GetOkButton()->GetRect().top);
  EXPECT_TRUE(box->OnKeyDown(27));  // Escape presses OK
  // The handler runs at once during the key press, while the box itself stays until the update.
  EXPECT_EQ(ok, 1);
  EXPECT_EQ(root.GetFirstChild(), box);  // closes at the next update
  root.Update(0.0f);
  EXPECT_EQ(root.GetFirstChild(), nullptr);

  // A long message is wrapped to lines no wider than 500 pixels.
  std::string words;
  while (words.size() < 170) words += "word ";
  box = new CJMessageBox(&root, DString("Long"), DString(words.c_str()), &root, nullptr, nullptr, false);
  CJWindow* text = nullptr;
  for (CJWindow* w = box->GetFirstChild(); w; w = w->GetNextSibling()) {
    if (dynamic_cast<CJStaticText*>(w)) text = w;
  }
  ASSERT_NE(text, nullptr);
  std::string shown = text->GetTitleText();
  EXPECT_NE(shown.find('\n'), std::string::npos);
  // Measures the lines one by one. The last has no line break, so its end is the end of the text,
  // and the step past it ends the loop.
  size_t start = 0;
  while (start < shown.size()) {
    size_t end = shown.find('\n', start);
    if (end == std::string::npos) end = shown.size();
    EXPECT_LE(int32_t(end - start) * 6, 500);
    start = end + 1;
  }
  box->GetOkButton()->Press();  // no handler: the notice closes the box
  root.Update(0.0f);
  EXPECT_EQ(root.GetFirstChild(), nullptr);
  // Escape pressed only OK; the handler of the added button was never called.
  EXPECT_EQ(other, 0);
}

TEST_F(Framed, ResizeControlDragsTheCornerDownToTheMinimum) {
  auto* window = new CJFramedWindow(&root, DString("Sizes"));
  window->SetRectXYWH(100, 100, 200, 150);
  window->SetMinWidth(120);
  window->SetMinHeight(100);
  window->AddResizeControl();
  root.AddChild(window, 0, nullptr, 0, 0, 1);
  CJWindow* grip = window->GetResizeControl();
  ASSERT_NE(grip, nullptr);
  // The grip keeps 1 pixel of distance from the right and bottom edges of the window.
  EXPECT_EQ(grip->GetRect().right, 200 - 1);
  EXPECT_EQ(grip->GetRect().bottom, 150 - 1);
  EXPECT_EQ(grip->GetCursorAt(CJPoint{0, 0}), 11);
  // Mouse events for the root need root coordinates, so the point is taken from the grip's screen
  // rectangle.
  const CJPoint at{grip->GetScreenRect().left + 1, grip->GetScreenRect().top + 1};
  ASSERT_TRUE(root.OnMouseDown(0, at));
  int32_t cursor = 0;
  // The 40 and 10 pixels are added to the window: 200 becomes 240 and 150 becomes 160.
  root.OnMouseMove(CJPoint{at.x + 40, at.y + 10}, CJPoint{40, 10}, cursor);
  EXPECT_EQ(cursor, 12);
  EXPECT_EQ(window->GetWidth(), 240);
  EXPECT_EQ(window->GetHeight(), 160);
  EXPECT_EQ(grip->GetRect().right, 240 - 1);  // the grip follows the corner
  // The first argument is the new position, the second the step from the previous one: from +40 to
  // -200 is -240. That would leave a width of 240 - 240 = 0, so the minimum of 120 by 100 applies.
  root.OnMouseMove(CJPoint{at.x - 200, at.y - 200}, CJPoint{-240, -210}, cursor);
  EXPECT_EQ(window->GetWidth(), 120);
  EXPECT_EQ(window->GetHeight(), 100);
  EXPECT_EQ(window->GetRect().left, 100);  // the other edges stay
  root.OnMouseUp(0, at);
}

namespace {

// Line height 15: a unit of 3 pixels.
class CTallTestFont : public CTestFont {
 public:
  CTallTestFont() { SetKnownLineHeight(15); }
};

}  // namespace

TEST(FramedWindow, TitleBarEdgesAndCursorsOfALineHeightOf15) {
  CTallTestFont tall;
  // There is no fixture here, so the test sets the default font itself and clears it at the end.
  CJWindow::SetDefaultFont(&tall);
  {
    // The inner block destroys the root and its windows while their font is still set and alive.
    CJWindow root(nullptr);
    root.SetRectXYWH(0, 0, 800, 600);
    auto* window = new CJFramedWindow(&root, DString("Edges"));
    window->SetRectXYWH(0, 0, 200, 100);
    window->SetResizable(true);
    // 15 + 4 * 3 + 2 = 29, the same sum as for the line height of 10, with a unit of 3.
    EXPECT_EQ(window->GetTopInset(), 29);
    // Points are relative to the window, here 200 by 100. At 197, 97 both distances to the far
    // edges are 3, one unit, so right and bottom are taken: 4 + 8 = 12. The middle takes no edge
    // at all.
    struct Case {
      CJPoint at;
      uint32_t edges;
      int32_t cursor;
    };
    // clang-format off
    const Case cases[] = {
        {{10, 3}, 3, 11},    {{100, 3}, 2, 9},   {{100, 97}, 8, 9},   {{2, 50}, 1, 7},
        {{198, 50}, 4, 7},   {{197, 97}, 12, 11}, {{197, 3}, 6, 13},  {{3, 97}, 9, 13},
        {{100, 50}, 0, 0},
    };
    // clang-format on
    for (const Case& c : cases) {
      SCOPED_TRACE(testing::Message() << c.at.x << "," << c.at.y);
      EXPECT_EQ(window->HitTestEdges(c.at), c.edges);
      // A cursor of 0 in the table means that the cursor is not checked for that point.
      if (c.cursor) EXPECT_EQ(window->GetCursorAt(c.at), c.cursor);
    }
    // Each edge kind's drag cursor is its hover cursor + 1.
    root.AddChild(window, 0, nullptr, 0, 0, 1);
    // One grab for each kind of edge: left, top, top-left corner and top-right corner.
    const CJPoint grabs[] = {{2, 50}, {100, 3}, {3, 3}, {197, 3}};
    const int32_t drag[] = {8, 10, 12, 14};
    for (int i = 0; i < 4; ++i) {
      // The previous round has moved an edge, and the grab points fit only this rectangle.
      window->SetRectXYWH(0, 0, 200, 100);
      int32_t cursor = 0;
      ASSERT_TRUE(root.OnMouseDown(0, grabs[i]));
      root.OnMouseMove(CJPoint{grabs[i].x + 1, grabs[i].y + 1}, CJPoint{1, 1}, cursor);
      EXPECT_EQ(cursor, drag[i]) << i;
      root.OnMouseUp(0, grabs[i]);
    }
  }
  CJWindow::SetDefaultFont(nullptr);
}

TEST_F(Framed, TransparencyToggleTwiceRestoresEveryChild) {
  auto* window = new CJFramedWindow(&root, DString("Panel"));
  window->SetRectXYWH(0, 0, 200, 100);
  auto* inner = new CJButton(window, "Inner", nullptr);
  window->AddChild(inner, 1, nullptr, CJWindow::kDefaultGap, CJWindow::kDefaultGap, 0);
  inner->SetTransparent(true);  // a child that starts otherwise
  window->AddCloseButton();
  window->AddTransparencyButton();
  window->AddTransparencyButton();  // a second call adds nothing
  CJSwitchButton* toggle = window->GetTransparencyButton();
  ASSERT_NE(toggle, nullptr);
  EXPECT_STREQ(toggle->GetTitleText(), "T");
  // The toggle sits to the left of the close button with a gap of 5 pixels, so the close button is
  // added first.
  EXPECT_EQ(toggle->GetRect().right, window->GetCloseButton()->GetRect().left - 5);
  int switches = 0;
  // Adds 1 for each child that is the toggle, so a sum of 1 means it was put in the list once.
  for (CJWindow* w = window->GetFirstChild(); w; w = w->GetNextSibling()) switches += w == toggle;
  EXPECT_EQ(switches, 1);

  toggle->Press();
  EXPECT_TRUE(window->IsTransparent());
  // The children are given the window's new state instead of being flipped one by one. The inner
  // button started out transparent, so a flip would have made it opaque here.
  EXPECT_TRUE(inner->IsTransparent());
  EXPECT_TRUE(toggle->IsChecked());
  toggle->Press();
  EXPECT_FALSE(window->IsTransparent());
  EXPECT_FALSE(inner->IsTransparent());
  EXPECT_FALSE(toggle->IsChecked());
  // The window was never added to the root's children, so it is deleted by hand.
  delete window;
}

TEST_F(Framed, DialogKeysWalkTheFocusAndPressDefaultAndCancel) {
  auto* dialog = new CJContentHostWindow(&root, DString("Dialog"));
  dialog->SetRectXYWH(0, 0, 300, 200);
  root.AddChild(dialog, 0, nullptr, 0, 0, 1);
  int okCount = 0, cancelCount = 0;
  auto* ok = new CJButton(dialog, "OK", nullptr);
  ok->SetClickHandler(new CountingCallback(&okCount));
  auto* cancel = new CJButton(dialog, "Cancel", nullptr);
  cancel->SetClickHandler(new CountingCallback(&cancelCount));
  auto* field = new CJStaticText(dialog, "Text");
  // Both pointers are cast to the base type, because a braced list in a loop needs elements of one
  // type.
  for (CJWindow* w : {static_cast<CJWindow*>(ok), static_cast<CJWindow*>(cancel)}) {
    w->SetFocusable(true);
    dialog->AddChild(w, 1, nullptr, CJWindow::kDefaultGap, CJWindow::kDefaultGap, 0);
  }
  // The text is not focusable. In front it leaves Enter without an active button, and the arrow
  // keys pass it over.
  dialog->AddChildInFront(field, 1, nullptr, CJWindow::kDefaultGap, CJWindow::kDefaultGap, 0);
  dialog->SetDefaultButton(ok);
  dialog->SetCancelButton(cancel);
  EXPECT_EQ(dialog->GetFirstChild(), field);
  EXPECT_TRUE(dialog->OnKeyDown(13));  // the front child is no button: the default one
  EXPECT_EQ(okCount, 1);
  EXPECT_TRUE(dialog->OnKeyDown(27));
  EXPECT_EQ(cancelCount, 1);
  EXPECT_TRUE(dialog->OnKeyDown(10));  // Down: the next focusable child
  // Focus is shown by order: the focused child moves to the front. Either button may come first,
  // so the checks below follow whichever it was.
  CJWindow* first = dialog->GetFirstChild();
  EXPECT_TRUE(first == ok || first == cancel);
  EXPECT_TRUE(dialog->OnKeyDown(12));  // Right
  EXPECT_NE(dialog->GetFirstChild(), first);
  EXPECT_TRUE(dialog->OnKeyDown(6));  // Up goes back
  EXPECT_EQ(dialog->GetFirstChild(), first);
  const int before = first == ok ? okCount : cancelCount;
  EXPECT_TRUE(dialog->OnKeyDown(13));  // Enter presses the active button
  EXPECT_EQ(first == ok ? okCount : cancelCount, before + 1);
  // Keys with no meaning for the dialog are reported as not handled.
  EXPECT_FALSE(dialog->OnKeyDown('q'));

  // Not movable: a drag in the middle leaves it where it is.
  int32_t cursor = 0;
  // The press is still consumed, so it does not reach what lies behind the dialog.
  ASSERT_TRUE(root.OnMouseDown(0, CJPoint{150, 150}));
  root.OnMouseMove(CJPoint{160, 160}, CJPoint{10, 10}, cursor);
  root.OnMouseUp(0, CJPoint{160, 160});
  EXPECT_EQ(dialog->GetRect().left, 0);
}

TEST_F(Framed, PictureAndGripWindows) {
  CFrame picture;
  picture.Create(40, 30, 32);
  auto* shown = new CJPictureWindow(&root, &picture, 0, 0);
  // Without a title of its own, the window carries its class name.
  EXPECT_STREQ(shown->GetTitleText(), "CJPictureWindow");
  EXPECT_EQ(shown->GetWidth(), 40);
  EXPECT_EQ(shown->GetHeight(), 30);
  CFrame other;
  other.Create(12, 8, 32);
  shown->SetPicture(&other, 2, 3);
  // The window keeps the pointer it was given, so a picture has to outlive its window; here both
  // frames do.
  EXPECT_EQ(shown->GetPicture(), &other);
  EXPECT_EQ(shown->GetWidth(), 12);
  delete shown;

  auto* left = new CJGripWindow(&root, 0);
  EXPECT_EQ(left->GetLeftInset(), 16);  // 8 units of 2 pixels
  EXPECT_EQ(left->GetTopInset(), 0);
  EXPECT_EQ(left->GetSpacingX(), 4);
  EXPECT_EQ(left->GetSpacingY(), 2);
  // The second argument chooses the side of the grip: 0 puts the 16 pixels on the left, 1 on the
  // top.
  auto* top = new CJGripWindow(&root, 1);
  EXPECT_EQ(top->GetLeftInset(), 0);
  EXPECT_EQ(top->GetTopInset(), 16);
  delete top;
  delete left;
}
