/*
 * Checks window behaviour that needs no drawing: title markers and hot keys, sibling order and
 * activation, geometry, the routing of input, and what children inherit. Most tests link Probe
 * windows below a plain root, send a key, character or press to the root, and then read the Probe
 * counters or the sibling order from Order. SoundCounter listens for the error sound of a refused
 * hot key. Input is sent to a root that was made active first, since activation passes from the
 * parent to its first child.
 */
#include "ui/JWindow.h"

#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "core/Message.h"
#include "platform/InputMessages.h"
#include "ui/SkinTheme.h"

namespace {

// A window that records what reaches it.
class Probe : public CJWindow {
 public:
  Probe(CJWindow* parent, const char* name, bool focusable = true) : CJWindow(parent, name) {
    m_bFocusable = focusable;
  }
  bool OnMouseDown(int32_t button, CJPoint point) override {
    ++presses;
    // The base handler runs first whatever takesPress says; the flag only decides the answer when
    // the base did not take the press.
    return CJWindow::OnMouseDown(button, point) || takesPress;
  }
  bool OnHotKey() override {
    ++hotKeys;
    return true;
  }
  bool Close() override {
    // Returns before the base class does anything, so a refused close leaves the window linked to
    // its parent.
    if (refuseClose) return false;
    return CJWindow::Close();
  }
  int presses = 0;
  int hotKeys = 0;
  bool takesPress = true;
  bool refuseClose = false;
};

// Joins the titles from front to back, so "CDAB" means that C is in front.
std::string Order(CJWindow& parent) {
  std::string order;
  for (CJWindow* w = parent.GetFirstChild(); w; w = w->GetNextSibling()) order += w->GetTitleText();
  return order;
}

// Counts the interface sounds sent to the handlers.
class SoundCounter : public CMessageHandler {
 public:
  // The type test must come before the cast, and false leaves other messages to other handlers.
  // Constructing the object is enough to receive messages; the tests do not register it.
  bool HandleMessage(CMessage& message) override {
    if (message.GetType() != PlaySoundMessageType()) return false;
    names.push_back(static_cast<CPlaySoundMessage&>(message).m_SoundName.GetText());
    return true;
  }
  std::vector<std::string> names;
};

}  // namespace

TEST(JWindowTitle, AmpersandMarkers) {
  struct Case {
    const char* text;
    const char* title;
    int pos;
    int len;
    char hotKey;
  };
  // One marker gives a hot key, stored in upper case: "Sa&ve as" has V at position 2. Two markers
  // only enclose a span, so "a&bc&d" marks two letters from position 1 and has no hot key.
  // Position 255 means that there is no marker.
  const Case cases[] = {
      {"&Open", "Open", 0, 1, 'O'}, {"Sa&ve as", "Save as", 2, 1, 'V'}, {"a&bc&d", "abcd", 1, 2, 0},
      {"x&&y", "xy", 1, 0, 0},      {"plain", "plain", 255, 0, 0},      {"", "", 255, 0, 0},
  };
  CJWindow root(nullptr);
  for (const Case& c : cases) {
    CJWindow w(&root, c.text);
    EXPECT_STREQ(w.GetTitleText(), c.title) << c.text;
    EXPECT_EQ(w.GetHotKeyPos(), c.pos) << c.text;
    EXPECT_EQ(w.GetHotKeyLen(), c.len) << c.text;
    EXPECT_EQ(w.GetHotKey(), uint8_t(c.hotKey)) << c.text;
  }
  CJWindow raw(&root);
  // Parsing happens when the title is set, so it has to be switched off before SetTitle.
  raw.SetParseAmpersand(false);
  raw.SetTitle("&Open");
  EXPECT_STREQ(raw.GetTitleText(), "&Open");
  EXPECT_EQ(raw.GetHotKey(), 0);
}

TEST(JWindowTitle, HotKeyWithLabel) {
  CJWindow root(nullptr);
  CJWindow ok(&root, "OK");
  // Enter has no letter in the title, so its name is appended in brackets; the marked part starts
  // after "OK (" at 4 and is 5 long.
  ok.SetHotKeyWithLabel(13);
  EXPECT_STREQ(ok.GetTitleText(), "OK (Enter)");
  EXPECT_EQ(ok.GetHotKeyPos(), 4);
  EXPECT_EQ(ok.GetHotKeyLen(), 5);
  EXPECT_EQ(ok.GetHotKey(), 13);

  CJWindow open(&root, "Open");
  // The letter is found in the title regardless of case, so no label is added and the key is
  // stored as 'O'.
  open.SetHotKeyWithLabel('o');
  EXPECT_STREQ(open.GetTitleText(), "Open");
  EXPECT_EQ(open.GetHotKeyPos(), 0);
  EXPECT_EQ(open.GetHotKeyLen(), 1);
  EXPECT_EQ(open.GetHotKey(), 'O');

  CJWindow title(&root);
  title.SetTitle("Name");
  title.SetHotKeyFromTitle('m');
  EXPECT_EQ(title.GetHotKeyPos(), 2);
  EXPECT_EQ(title.GetHotKey(), 'M');
}

TEST(JWindowTree, BringToFrontRotatesAndTabCycles) {
  CJWindow root(nullptr);
  root.SetActive(true);
  auto* a = new Probe(&root, "A");
  auto* b = new Probe(&root, "B");
  auto* c = new Probe(&root, "C");
  auto* d = new Probe(&root, "D");
  for (CJWindow* w : {static_cast<CJWindow*>(a), static_cast<CJWindow*>(b), static_cast<CJWindow*>(c),
                      static_cast<CJWindow*>(d)}) {
    root.AddChild(w, 0, nullptr, CJWindow::kDefaultGap, CJWindow::kDefaultGap, 0);
  }
  EXPECT_TRUE(a->IsActive());  // the first child of an active window
  EXPECT_FALSE(b->IsActive());
  // The whole ring turns until C is in front: ABCD becomes CDAB, not CABD, so the order Tab
  // follows is preserved.
  root.BringChildToFront(c);
  EXPECT_EQ(Order(root), "CDAB");
  EXPECT_TRUE(c->IsActive());
  EXPECT_FALSE(a->IsActive());

  std::string visited;
  // Each Tab sends the front window to the back. From CDAB the new front is D, A, B and then C,
  // one full circle.
  for (int i = 0; i < 4; ++i) {
    EXPECT_TRUE(root.OnKeyDown(9));
    visited += root.GetFirstChild()->GetTitleText();
  }
  EXPECT_EQ(visited, "DABC");
  EXPECT_TRUE(CJWindow::IsKeyboardFocusVisible());
  // Tab switched this static flag on; later tests should not inherit it.
  CJWindow::SetKeyboardFocusVisible(false);
}

TEST(JWindowTree, TabWithOneChildIsNotHandled) {
  CJWindow root(nullptr);
  root.SetActive(true);
  root.AddChild(new Probe(&root, "A"), 0, nullptr, 0, 0, 0);
  // There is no sibling to move to, so the key is reported as unused and a caller may still act on
  // it.
  EXPECT_FALSE(root.OnKeyDown(9));
}

TEST(JWindowTree, RemoveHandsActivationOnAndCloseChildrenStops) {
  CJWindow root(nullptr);
  root.SetActive(true);
  auto* a = new Probe(&root, "A");
  auto* b = new Probe(&root, "B");
  auto* c = new Probe(&root, "C");
  root.AddChild(a, 0, nullptr, 0, 0, 0);
  root.AddChild(b, 0, nullptr, 0, 0, 0);
  root.AddChild(c, 0, nullptr, 0, 0, 0);
  // Deleting a window directly must unlink it from its parent and pass activation to the next
  // sibling.
  delete a;
  EXPECT_TRUE(b->IsActive());
  EXPECT_EQ(Order(root), "BC");
  b->refuseClose = true;
  // A refusal makes the whole call return false, but windows closed before it stay closed.
  EXPECT_FALSE(root.CloseChildren());  // C closes, B refuses
  EXPECT_EQ(Order(root), "B");
  // B must stop refusing before the root goes out of scope with it.
  b->refuseClose = false;
}

TEST(JWindowTree, GeometryFollowsParentAndScroll) {
  CJWindow root(nullptr);
  root.SetRectXYWH(0, 0, 800, 600);
  auto* panel = new CJWindow(&root);
  panel->SetRectXYWH(100, 50, 200, 100);
  root.AddChild(panel, 0, nullptr, 0, 0, 1);
  auto* child = new CJWindow(panel);
  child->SetRectXYWH(150, 10, 100, 20);
  panel->AddChild(child, 0, nullptr, 0, 0, 1);
  // Parent and child positions add up: 100 + 150 = 250 and 50 + 10 = 60. The panel ends at x 300,
  // so 50 of the child's 100 pixels remain in the clip and visible rectangles.
  EXPECT_EQ(child->GetScreenRect(), (CRect{250, 60, 350, 80}));
  EXPECT_EQ(child->GetClipRect(), (CRect{250, 60, 300, 80}));
  EXPECT_EQ(child->GetVisibleRect(), (CRect{0, 0, 50, 20}));
  EXPECT_EQ(child->GetRect(), (CRect{150, 10, 250, 30}));  // mode 0 keeps the child's rectangle
  // The child moves up to 30..50 on screen while the panel begins at 50, so nothing is left; an
  // empty result is reported as all zeros.
  panel->SetScrollPosition(0, 30);
  EXPECT_EQ(child->GetClipRect(), (CRect{0, 0, 0, 0}));  // scrolled out above the panel
  panel->SetScrollPosition(0, 0);
  EXPECT_EQ(panel->GetScrollState()->m_ScrollY, 0);
}

TEST(JWindowInput, ModalFrontWindowTakesOutsidePressesAndBlocksTheRest) {
  CJWindow root(nullptr);
  root.SetRectXYWH(0, 0, 800, 600);
  root.SetActive(true);
  auto* behind = new Probe(&root, "Behind");
  behind->SetRectXYWH(0, 0, 400, 400);
  root.AddChild(behind, 0, nullptr, 0, 0, 0);
  auto* modal = new Probe(&root, "Modal");
  modal->SetRectXYWH(500, 500, 100, 50);
  root.AddModalToTopLevel(modal, 0);
  EXPECT_EQ(root.GetFirstChild(), modal);
  // The point is inside the window behind and far from the modal one at (500, 500), yet the modal
  // one must get the press.
  EXPECT_TRUE(root.OnMouseDown(0, CJPoint{10, 10}));
  EXPECT_EQ(modal->presses, 1);
  EXPECT_EQ(behind->presses, 0);
  modal->takesPress = false;
  // When the modal window declines, the press goes unhandled instead of falling through to the
  // window behind it.
  EXPECT_FALSE(root.OnMouseDown(0, CJPoint{10, 10}));
  EXPECT_EQ(behind->presses, 0);
}

TEST(JWindowInput, PressBringsAClickedChildForward) {
  CJWindow root(nullptr);
  root.SetRectXYWH(0, 0, 800, 600);
  root.SetActive(true);
  auto* a = new Probe(&root, "A");
  a->SetRectXYWH(0, 0, 100, 100);
  auto* b = new Probe(&root, "B");
  b->SetRectXYWH(200, 0, 100, 100);
  root.AddChild(a, 0, nullptr, 0, 0, 0);
  root.AddChild(b, 0, nullptr, 0, 0, 0);
  // The point lies only in B, which gets the press and moves in front of A; A must not see it at
  // all.
  EXPECT_TRUE(root.OnMouseDown(0, CJPoint{250, 50}));
  EXPECT_EQ(Order(root), "BA");
  EXPECT_EQ(b->presses, 1);
  EXPECT_EQ(a->presses, 0);
}

TEST(JWindowInput, HotKeysReachTheControlBehindALabel) {
  SoundCounter sounds;
  {
    CJWindow root(nullptr);
    root.SetActive(true);
    auto* other = new Probe(&root, "Other");
    // The label cannot take focus, so its hot key goes to the sibling after it. The field
    // therefore has to be added directly behind the label.
    auto* label = new Probe(&root, "&Name", false);
    auto* field = new Probe(&root, "", true);
    auto* off = new Probe(&root, "&Quit");
    off->SetEnabled(false);
    for (CJWindow* w : {static_cast<CJWindow*>(other), static_cast<CJWindow*>(label),
                        static_cast<CJWindow*>(field), static_cast<CJWindow*>(off)}) {
      root.AddChild(w, 0, nullptr, 0, 0, 0);
    }
    // The lower-case letter matches the stored 'N'. The field gets the hot key and comes to the
    // front, without a sound.
    EXPECT_TRUE(root.OnCharacter('n'));
    EXPECT_EQ(field->hotKeys, 1);
    EXPECT_EQ(root.GetFirstChild(), field);
    EXPECT_TRUE(sounds.names.empty());
    // The character still counts as handled, but the disabled window is not called and one error
    // sound is sent instead.
    EXPECT_TRUE(root.OnCharacter('q'));  // only a disabled window carries it
    EXPECT_EQ(off->hotKeys, 0);
    ASSERT_EQ(sounds.names.size(), 1u);
    EXPECT_EQ(sounds.names[0], "Player Error.wav");
    // No window carries this letter, so it stays unhandled.
    EXPECT_FALSE(root.OnCharacter('z'));
  }
}

TEST(JWindowTheme, ChildrenInheritThemeAndFont) {
  CJWindow root(nullptr);
  EXPECT_EQ(root.GetTheme(), GetDefaultTheme());
  EXPECT_STREQ(GetDefaultTheme()->GetClassInfo()->GetName(), "CJWindowClassicTheme");
  CJWindowClassicTheme skin;
  root.SetTheme(&skin);
  // The child is never linked with AddChild: naming the parent in the constructor is enough to
  // take over its theme, and the same goes for transparency below.
  CJWindow child(&root);
  EXPECT_EQ(child.GetTheme(), &skin);
  root.SetTransparent(true);
  CJWindow glass(&root);
  EXPECT_TRUE(glass.IsTransparent());
}

TEST(JWindowTheme, AnEmptySkinListGivesNoTheme) {
  // A precondition: the results below hold only while no skin is loaded, so the test stops here
  // otherwise.
  ASSERT_EQ(GetSkinList().GetCount(), 0);
  CJSkinnedWindow skinned(0);
  EXPECT_EQ(skinned.GetTheme(), nullptr);
  CJWindow child(&skinned);
  // A parent without a theme does not pass null on; the child falls back to the default theme.
  EXPECT_EQ(child.GetTheme(), GetDefaultTheme());
}
