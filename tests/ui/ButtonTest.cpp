/*
 * Drives push, radio and toggle buttons, check boxes, image buttons and static labels through a
 * parent window, and checks sizes, notices, sounds and drawn pixels. Input enters at the parent's
 * mouse and character handlers or at a control's Press, and the outcome is read from recorded
 * notices, sound names and the control's own state. Looks are checked by drawing the parent into
 * an off-screen frame and reading single pixels. The fixture installs a test font and line spacing
 * first, because the expected sizes are sums of 6-pixel glyphs, 10-pixel lines and margins.
 */
#include "ui/Button.h"

#include <memory>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "TestFont.h"
#include "core/Message.h"
#include "frame/Frame.h"
#include "frame/ProxyFrame.h"
#include "platform/InputMessages.h"
#include "ui/Callback.h"
#include "ui/TextEdit.h"

namespace {

class SoundCounter : public CMessageHandler {
 public:
  bool HandleMessage(CMessage& message) override {
    // The type test must come before the static_cast, which checks nothing itself. Returning false
    // leaves other messages unhandled.
    if (message.GetType() != PlaySoundMessageType()) return false;
    names.push_back(static_cast<CPlaySoundMessage&>(message).m_SoundName.GetText());
    return true;
  }
  std::vector<std::string> names;
};

// Root window that records each notice with its sender, in arrival order. The recorded pointers
// are only for comparing; they do not keep a child alive.
class Parent : public CJWindow {
 public:
  Parent() : CJWindow(nullptr) { SetRectXYWH(0, 0, 400, 300); }
  void OnChildNotify(CJWindow* child, int32_t code) override { notices.push_back({child, code}); }
  std::vector<std::pair<CJWindow*, int32_t>> notices;
};

class Buttons : public ::testing::Test {
 protected:
  void SetUp() override {
    // The default font is a static pointer to a member of this fixture, so TearDown has to clear
    // it before the member is destroyed.
    CJWindow::SetDefaultFont(&font);
    // The toolkit's default spacing is the first window's, unless a window set its own since:
    // two units of this font, whatever ran before.
    CJWindow probe(nullptr);
    probe.SetFont(&font);
    probe.SetLineSpacing(2);
  }
  void TearDown() override { CJWindow::SetDefaultFont(nullptr); }
  CTestFont font;
};

}  // namespace

TEST_F(Buttons, PressReleaseInsideOnlyAndDragBack) {
  SoundCounter sounds;
  Parent parent;
  auto* button = new CJButton(&parent, "OK", nullptr);
  // "OK" becomes 2 x 6 + 8 + 2 = 22 wide and 20 high, so at (10, 10) the points (12, 12) and (13,
  // 13) are inside and (200, 200) is outside.
  button->SizeToTitle();
  button->MoveTo(10, 10);
  parent.AddChild(button, 0, nullptr, 0, 0, 1);
  int32_t cursor = 0;
  EXPECT_TRUE(parent.OnMouseDown(0, CJPoint{12, 12}));
  parent.OnMouseMove(CJPoint{200, 200}, CJPoint{}, cursor);
  // A release outside is still consumed by the button that took the press, but it sends no notice.
  EXPECT_TRUE(parent.OnMouseUp(0, CJPoint{200, 200}));
  EXPECT_TRUE(parent.notices.empty());
  EXPECT_TRUE(parent.OnMouseDown(0, CJPoint{12, 12}));
  parent.OnMouseMove(CJPoint{200, 200}, CJPoint{}, cursor);
  parent.OnMouseMove(CJPoint{13, 13}, CJPoint{}, cursor);
  parent.OnMouseUp(0, CJPoint{13, 13});
  ASSERT_EQ(parent.notices.size(), 1u);
  EXPECT_EQ(parent.notices[0].first, button);
  EXPECT_EQ(parent.notices[0].second, 0);
  // WasClicked clears the click as it reports it, so the second call returns false.
  EXPECT_TRUE(button->WasClicked());
  EXPECT_FALSE(button->WasClicked());
  ASSERT_EQ(sounds.names.size(), 1u);
  EXPECT_EQ(sounds.names[0], "UI/Button Action.wav");
}

// Passing an existing button as the last constructor argument joins its ring. In a ring of switch
// buttons the checked member is the focusable one, and pressing another member moves both the
// check and the focus to it.
TEST_F(Buttons, RadioRingCheckedMemberDoesNothing) {
  SoundCounter sounds;
  Parent parent;
  auto* a = new CJSwitchButton(&parent, "A", nullptr);
  auto* b = new CJSwitchButton(&parent, "B", a);
  auto* c = new CJSwitchButton(&parent, "C", a);
  for (CJButton* w : {a, b, c}) parent.AddChild(w, 0, nullptr, 0, 0, 1);
  a->SetChecked(true);
  EXPECT_TRUE(a->IsFocusable());
  EXPECT_FALSE(b->IsFocusable());
  // The member that is already checked swallows the press: no sound, no notice, and it stays
  // checked.
  a->Press();
  EXPECT_TRUE(sounds.names.empty());
  EXPECT_TRUE(parent.notices.empty());
  c->Press();
  EXPECT_TRUE(c->IsChecked());
  EXPECT_FALSE(a->IsChecked());
  EXPECT_FALSE(b->IsChecked());
  EXPECT_TRUE(c->IsFocusable());
  EXPECT_FALSE(a->IsFocusable());
  ASSERT_EQ(sounds.names.size(), 1u);
  EXPECT_EQ(sounds.names[0], "UI/Button Switch.wav");
  delete b;  // the ring closes around a deleted member
  // With b gone, the walk from a must still arrive at c to uncheck it.
  a->Press();
  EXPECT_TRUE(a->IsChecked());
  EXPECT_FALSE(c->IsChecked());

  auto* t1 = new CJToggleButton(&parent, "T1", nullptr);
  auto* t2 = new CJToggleButton(&parent, "T2", t1);
  parent.AddChild(t1, 0, nullptr, 0, 0, 1);
  parent.AddChild(t2, 0, nullptr, 0, 0, 1);
  t1->Press();
  // Unlike a switch button, a checked toggle button is released by a second press, even in a ring.
  t1->Press();
  EXPECT_FALSE(t1->IsChecked());
}

// The box takes its first state from the flag and writes each change back through the pointer, so
// flag and box agree after every press.
TEST_F(Buttons, CheckBoxBoundToAFlag) {
  Parent parent;
  uint8_t flag = 1;
  auto* box = new CJCheckBox(&parent, DString("Mute"), &flag, nullptr);
  parent.AddChild(box, 0, nullptr, 0, 0, 1);
  EXPECT_TRUE(box->IsChecked());
  EXPECT_EQ(box->GetBoxSize(), 12);
  // Box 12, four glyphs of 6 for "Mute", and 1 more.
  EXPECT_EQ(box->GetWidth(), 12 + 24 + 1);
  box->Press();
  EXPECT_EQ(flag, 0);
  EXPECT_FALSE(box->IsChecked());
  box->Press();
  EXPECT_EQ(flag, 1);
  // One notice for each press; taking the first state from the flag sent none.
  EXPECT_EQ(parent.notices.size(), 2u);
}

TEST_F(Buttons, CheckBoxSizedToItsTitleKeepsRoomForTheBox) {
  Parent parent;
  auto* box = new CJCheckBox(&parent, "Show Hot Spot", nullptr);
  // 12 + 13 x 6 + 1 = 91 for the whole title. The shorter "Show" below gives 12 + 24 + 1 = 37, so
  // SizeToTitle shrinks a box as well.
  const int32_t full = box->GetBoxSize() + 13 * 6 + 1;
  EXPECT_EQ(box->GetWidth(), full);
  box->SizeToTitle();  // callers size every control this way; the label must not be cut short
  EXPECT_EQ(box->GetWidth(), full);
  EXPECT_EQ(box->GetHeight(), 12);
  box->SetTitle(DString("Show"));
  box->SizeToTitle();
  EXPECT_EQ(box->GetWidth(), box->GetBoxSize() + 4 * 6 + 1);
  delete box;  // never added to the parent, which would own it
}

// The button takes over the handler, so the test never deletes one. With a handler set, a press
// runs it instead of sending a notice to the parent.
TEST_F(Buttons, HandlersAreOwnedAndQueried) {
  struct Owner {
    void Run() { ++runs; }
    bool Enabled() { return false; }
    int runs = 0;
  } owner;
  Parent parent;
  auto* button = new CJButton(&parent, "Go", nullptr);
  parent.AddChild(button, 0, nullptr, 0, 0, 1);
  button->SetClickHandler(new CMemberCallback<Owner>(&owner, &Owner::Run, &Owner::Enabled));
  button->SetClickHandler(new CMemberCallback<Owner>(&owner, &Owner::Run, &Owner::Enabled));  // replaces
  // Has to come before RefreshCommandState, while the button is still enabled. One run proves that
  // the first handler was replaced and not chained.
  button->Press();
  EXPECT_EQ(owner.runs, 1);
  EXPECT_TRUE(parent.notices.empty());
  // Asks the handler's Enabled query, which returns false here; the button is disabled and from
  // then on refuses its hot key too.
  parent.RefreshCommandState();
  EXPECT_FALSE(button->IsEnabled());
  EXPECT_FALSE(button->OnHotKey());
}

TEST_F(Buttons, StaticTextLayout) {
  CJWindow root(nullptr);
  CJStaticText one(&root, "Name");
  EXPECT_FALSE(one.IsMultiLine());
  EXPECT_EQ(one.GetWidth(), 24 + 2 * one.GetLineSpacing());
  CJStaticText two(&root, "Line one\nLine");
  EXPECT_TRUE(two.IsMultiLine());
  // The longest line counts: "Line one" is 8 x 6 = 48. A text of several lines gets 2 extra
  // pixels.
  EXPECT_EQ(two.GetWidth(), 48 + 2 * two.GetLineSpacing() + 2);
  one.SetTitle("No");  // only grows
  EXPECT_EQ(one.GetWidth(), 24 + 2 * one.GetLineSpacing());
}

namespace {

// The caller owns the returned frame. The hole runs from a quarter to three quarters of each side
// in integer division: 20 x 10 gives the transparent rectangle {5, 2, 15, 7}.
CFrame* Solid(int32_t w, int32_t h, CColor colour, bool holeInTheMiddle = false) {
  auto* frame = new CFrame;
  frame->Create(w, h, 32);
  frame->FillAll(colour);
  if (holeInTheMiddle) frame->ClearRect(CRect{w / 4, h / 4, w * 3 / 4, h * 3 / 4});
  return frame;
}

// Draws the whole window tree once into a fresh black frame and reads one pixel in root
// coordinates. Each call is a real draw, so a state that lasts for one drawn frame is used up by
// it.
CColor PixelAfterDraw(CJWindow& root, int32_t x, int32_t y) {
  CFrame target;
  target.Create(root.GetWidth(), root.GetHeight(), 32);
  target.FillAll(CColor::CColorRGBA(0, 0, 0, 255));
  COffsetClippedProxyFrame proxy(&target);
  proxy.SetOffset(0, 0);
  proxy.SetClipRect(CRect{0, 0, root.GetWidth(), root.GetHeight()});
  root.Draw(&proxy);
  CColor got;
  target.GetPixel(x, y, got);
  return got;
}

}  // namespace

TEST_F(Buttons, ImagesSizeAndDrawTheButton) {
  Parent parent;
  std::unique_ptr<CFrame> normal(Solid(20, 10, CColor::CColorRGBA(200, 0, 0, 255)));
  std::unique_ptr<CFrame> pressed(Solid(20, 10, CColor::CColorRGBA(0, 200, 0, 255), true));
  std::unique_ptr<CFrame> hover(Solid(20, 10, CColor::CColorRGBA(0, 0, 200, 255)));
  auto* plain = new CJButton(&parent, "Go", nullptr);
  plain->SizeToTitle();  // the look: "Go" + 2 x spacing 4 + 2, line height + 2 x 4 + 2
  EXPECT_EQ(plain->GetWidth(), 12 + 8 + 2);
  EXPECT_EQ(plain->GetHeight(), 10 + 8 + 2);
  EXPECT_FALSE(plain->LookQuery(0));

  auto* pictured = new CJButton(&parent, "Pic", nullptr);
  parent.AddChild(pictured, 0, nullptr, 0, 0, 1);
  // The button takes the image's size and the given position: 20 x 10 at (50, 60) ends at (70,
  // 70).
  pictured->SetImages(normal.get(), nullptr, nullptr, true, 50, 60);
  EXPECT_EQ(pictured->GetRect(), (CRect{50, 60, 70, 70}));
  EXPECT_STREQ(pictured->GetToolTip().GetText(), "Pic");  // the title becomes the tool tip
  EXPECT_EQ(PixelAfterDraw(parent, 55, 65).GetRed(), 200);

  // With a pressed and a hover image the hit area is the pressed image's opaque pixels.
  auto* shaped = new CJButton(&parent, "Shape", nullptr);
  parent.AddChild(shaped, 0, nullptr, 0, 0, 1);
  shaped->SetImages(normal.get(), pressed.get(), hover.get(), true, 100, 100);
  EXPECT_TRUE(parent.OnMouseDown(0, CJPoint{101, 101}));
  EXPECT_EQ(PixelAfterDraw(parent, 101, 101).GetGreen(), 200);  // down: the pressed image
  parent.OnMouseUp(0, CJPoint{101, 101});
  EXPECT_TRUE(shaped->WasClicked());
  // Local point (10, 5) lies in the cleared {5, 2, 15, 7}, so the press goes through the button
  // and nobody takes it. Point (101, 101) above was local (1, 1), on an opaque pixel.
  EXPECT_FALSE(parent.OnMouseDown(0, CJPoint{110, 105}));  // the hole
  delete plain;
}

// Each state image has its own red value, so one pixel tells which was drawn: 10 for pressed
// (index 0), 30 for disabled (2) and 40 for normal (3).
TEST_F(Buttons, ImageButtonStates) {
  Parent parent;
  std::unique_ptr<CFrame> images[4] = {
      std::unique_ptr<CFrame>(Solid(8, 8, CColor::CColorRGBA(10, 0, 0, 255))),
      std::unique_ptr<CFrame>(Solid(8, 8, CColor::CColorRGBA(20, 0, 0, 255))),
      std::unique_ptr<CFrame>(Solid(8, 8, CColor::CColorRGBA(30, 0, 0, 255))),
      std::unique_ptr<CFrame>(Solid(12, 12, CColor::CColorRGBA(40, 0, 0, 255)))};
  auto* button = new CJImageButton(&parent, "", nullptr);
  for (int32_t i = 0; i < 4; ++i) button->SetStateImage(i, images[i].get());
  // The largest image decides, here the 12 x 12 one. The pixel read below, (16, 16), is local (6,
  // 6) and so inside the 8 x 8 images as well.
  button->SizeToImages();
  EXPECT_EQ(button->GetWidth(), 12);
  button->MoveTo(10, 10);
  parent.AddChild(button, 0, nullptr, 0, 0, 1);
  EXPECT_EQ(PixelAfterDraw(parent, 16, 16).GetRed(), 40);
  EXPECT_EQ(button->GetState(), 3);
  button->SetEnabled(false);
  EXPECT_EQ(PixelAfterDraw(parent, 16, 16).GetRed(), 30);
  EXPECT_EQ(button->GetState(), 2);
  button->SetEnabled(true);
  button->Press();  // a press made by code shows one pressed frame
  EXPECT_EQ(PixelAfterDraw(parent, 16, 16).GetRed(), 10);
  // The draw before used up the pressed frame, so this one shows the normal image again.
  EXPECT_EQ(PixelAfterDraw(parent, 16, 16).GetRed(), 40);
}

TEST_F(Buttons, ImageCheckBoxDrawsItsImages) {
  Parent parent;
  std::unique_ptr<CFrame> box(Solid(8, 12, CColor::CColorRGBA(90, 0, 0, 255)));
  std::unique_ptr<CFrame> cross(Solid(6, 6, CColor::CColorRGBA(0, 90, 0, 255)));
  auto* check = new CJImageCheckBox(&parent, "Sound", nullptr);
  check->SetBoxImage(CJImageCheckBox::kNormalBox, box.get());
  check->SetBoxImage(CJImageCheckBox::kCross, cross.get());
  // The image's width replaces the built-in box size of 12. The height is that of the 12-pixel
  // image, which is taller than the text line of 10.
  EXPECT_EQ(check->GetBoxSize(), 8);
  EXPECT_EQ(check->GetWidth(), 5 * 6 + 8 + 1);
  EXPECT_EQ(check->GetHeight(), 12);
  parent.AddChild(check, 0, nullptr, 0, 0, 1);
  EXPECT_EQ(PixelAfterDraw(parent, 2, 10).GetRed(), 90);
  check->SetChecked(true);
  EXPECT_EQ(PixelAfterDraw(parent, 2, 2).GetGreen(), 90);  // the cross over the box
}

TEST_F(Buttons, ADialogsLabelsTakeDistinctHotKeysThatReachTheirControls) {
  Parent parent;
  parent.SetActive(true);
  auto* name = new CJStaticText(&parent, "Name:");
  auto* nameField = new CJTextEdit(&parent, DString("a"));
  auto* number = new CJStaticText(&parent, "Number:");
  auto* numberField = new CJTextEdit(&parent, DString("1"));
  auto* goLabel = new CJStaticText(&parent, "Go:");
  auto* go = new CJButton(&parent, "Go", nullptr);  // a button takes its own letter
  auto* next = new CJButton(&parent, "Next", nullptr);
  for (CJWindow* w :
       std::initializer_list<CJWindow*>{name, nameField, number, numberField, goLabel, go, next})
    parent.AddChild(w, 0, nullptr, 0, 0, 1);
  // Needs all children in place, since letters are shared out among them. "Name:" takes N, so
  // "Number:" moves on to U and "Next" to E. "Go:" stands before a button that takes G itself and
  // gets no key; 0 and 255 mean no key and no position.
  parent.AssignHotKeys();
  // clang-format off
  const struct { CJWindow* window; uint8_t key; uint8_t position; } expected[] = {
      {name, 'N', 0}, {nameField, 0, 255}, {number, 'U', 1}, {numberField, 0, 255},
      {goLabel, 0, 255}, {go, 'G', 0}, {next, 'E', 1}};
  // clang-format on
  for (const auto& e : expected) {
    EXPECT_EQ(e.window->GetHotKey(), e.key) << e.window->GetTitleText();
    EXPECT_EQ(e.window->GetHotKeyPos(), e.position) << e.window->GetTitleText();
  }
  // Alt+U reaches the field behind its label; Alt+E presses the button.
  EXPECT_TRUE(parent.OnCharacter('u'));
  // The field reached by its label's key becomes the first child, which is how the test sees it
  // was activated.
  EXPECT_EQ(parent.GetFirstChild(), numberField);
  EXPECT_TRUE(parent.OnCharacter('e'));
  ASSERT_FALSE(parent.notices.empty());
  // The cast gives the pair the same type as the recorded notices, whose first member is a
  // CJWindow pointer.
  EXPECT_EQ(parent.notices.back(), std::make_pair(static_cast<CJWindow*>(next), 0));
  EXPECT_TRUE(parent.OnCharacter('n'));
  EXPECT_EQ(parent.GetFirstChild(), nameField);
}

TEST_F(Buttons, ToolTipsCarryTheHotKeyUnderline) {
  Parent parent;
  std::unique_ptr<CFrame> image(Solid(8, 8, CColor::CColorRGBA(200, 0, 0, 255)));
  auto* save = new CJButton(&parent, "&Save", nullptr);
  parent.AddChild(save, 0, nullptr, 0, 0, 1);
  // With images and no visible title, the title serves as the tip. The ampersand is dropped from
  // the text and its place becomes the underlined index: "&Save" gives "Save" and 0.
  save->SetImages(image.get(), nullptr, nullptr, true, 0, 0);
  EXPECT_STREQ(save->GetToolTip().GetText(), "Save");
  EXPECT_EQ(save->GetToolTipHotKeyIndex(), 0);
  EXPECT_TRUE(save->GetToolTipUnderline());
  save->SetShowTitle(true);  // the title shows: no tip
  EXPECT_TRUE(save->GetToolTip().IsEmpty());
  EXPECT_EQ(save->GetToolTipHotKeyIndex(), -1);
  EXPECT_FALSE(save->GetToolTipUnderline());
  save->SetToolTip("Open file", 5, 1);
  EXPECT_TRUE(save->GetToolTipUnderline()) << "an index underlines";
  // Replacing only the text drops the index, and the underline goes with it.
  save->SetToolTipText("Plain", 1);
  EXPECT_FALSE(save->GetToolTipUnderline());
}

TEST_F(Buttons, WrappedStaticTextTakesItsStyleWords) {
  Parent parent;
  auto* text = new CJStaticText(&parent, "aaaa bbbb cccc");
  parent.AddChild(text, 0, nullptr, 0, 0, 1);
  const int32_t s = text->GetLineSpacing();
  // The text area is 60 wide: "aaaa bbbb" needs 54 and fits, while all 14 glyphs would need 84, so
  // "cccc" wraps to the second line.
  text->SetWrap(60 + 2 * s, -1);
  // The second line follows the other-lines words: right-aligned.
  text->SetStyleWords(2, 0, 0);
  EXPECT_EQ(text->GetStyleWords()[3], 2);
  // Below the top margin and the first line of 10, then 4 rows down into the glyphs.
  const int32_t secondLine = s + 1 + 10 + 4;
  // "cccc" ends at the right edge: 24 pixels from 36 on, each glyph 4 of its 6.
  EXPECT_EQ(PixelAfterDraw(parent, s + 36 + 1, secondLine).GetRed(), 255);
  // The left end of the line stays black while the text is right-aligned. Clearing the words moves
  // "cccc" back there.
  EXPECT_EQ(PixelAfterDraw(parent, s + 1, secondLine).GetRed(), 0);
  text->SetStyleWords(0, 0, 0);
  EXPECT_EQ(PixelAfterDraw(parent, s + 1, secondLine).GetRed(), 255);
}
