/*
 * Feeds the global mouse and keyboard with scripted input and checks what a screen window passes
 * on to the windows in its tree. Mouse changes are collected between frames and delivered by
 * Update, so a test sets positions and buttons, calls Update and then reads the log of a recording
 * window. Key tests call the key handler directly while a scan code is held down. Cursor and tool
 * tip tests read the mouse's image, the tip's rectangle or the pixels of the frame. Mouse,
 * keyboard and cursor table outlive a test and must be put back.
 */
#include "ui/ScreenWindow.h"

#include <string>

#include <gtest/gtest.h>

#include "TestFont.h"
#include "frame/Frame.h"
#include "frame/Sequence.h"
#include "object/ResourceList.h"
#include "platform/Keyboard.h"
#include "ui/Button.h"
#include "ui/Callback.h"
#include "ui/Cursors.h"
#include "ui/TabControl.h"

namespace {

// Records which of the tree's operations reached it.
class Recorder : public CJWindow {
 public:
  // Made focusable so that the edit operations can find it; the clipboard test types keys without
  // giving any window the focus itself.
  explicit Recorder(CJWindow* parent) : CJWindow(parent, "Recorder") { m_bFocusable = true; }
  bool OnMouseDown(int32_t, CJPoint) override {
    log += "down ";
    return true;
  }
  bool OnDoubleClick(int32_t, CJPoint, bool&) override {
    log += "double ";
    return true;
  }
  bool Cut() override { return Note("cut "); }
  bool Copy() override { return Note("copy "); }
  bool Paste() override { return Note("paste "); }
  bool Delete() override { return Note("delete "); }
  std::string log;

 private:
  bool Note(const char* what) {
    log += what;
    return true;
  }
};

// Sets up an 800 by 600 screen window whose top-left 100 by 100 pixels belong to the recorder,
// with the pointer resting over it at 10, 10.
struct ScreenFixture : public ::testing::Test {
  void SetUp() override {
    frame.Create(800, 600, 32);
    screen = new CScreenWindow(&frame, nullptr);
    recorder = new Recorder(screen);
    recorder->SetRectXYWH(0, 0, 100, 100);
    screen->AddChild(recorder, 0, nullptr, 0, 0, 1);
    GetMouse()->SetPositionFromSystem(10, 10);
    // Lets the screen window take in the new pointer position before the test begins, so the first
    // press finds the recorder already under the pointer.
    screen->Update(0.0f);
  }
  void TearDown() override {
    // The first argument lists buttons that go down, the second those that go up; 31 releases the
    // lowest five. The mouse is global, so a button left down would carry over into the next test.
    GetMouse()->SetButtonBits(0, 31);
    GetKeyboard()->Reset(false);
    // The screen window draws into the frame, so it goes first, while the frame member still
    // exists.
    delete screen;
  }
  // Holds the scan code down just while the key is handled, as the same key can mean different
  // things depending on what else is held. A scan code of 0 holds nothing.
  void Type(int32_t key, uint32_t scanCode = 0) {
    if (scanCode) GetKeyboard()->KeyDown(scanCode);
    screen->OnKeyDown(key);
    if (scanCode) GetKeyboard()->KeyUp(scanCode);
  }
  CFrame frame;
  CScreenWindow* screen = nullptr;
  Recorder* recorder = nullptr;
};

}  // namespace

TEST_F(ScreenFixture, IsTheCurrentScreenWindowAndCoversTheFrame) {
  EXPECT_EQ(GetScreenWindow(), screen);
  EXPECT_EQ(screen->GetRect(), (CRect{0, 0, 800, 600}));
  EXPECT_EQ(recorder->GetScreenRoot(), screen);
}

TEST_F(ScreenFixture, AHandledDoubleClickDropsThePress) {
  GetMouse()->SetButtonBits(CMouse::BUTTON_LEFT, 0);
  // The button goes down and is marked as a double click in the same frame. As the recorder takes
  // the double click, no "down" follows it; the next ordinary press must arrive as usual.
  GetMouse()->SetDoubleClickBits(CMouse::BUTTON_LEFT);
  screen->Update(0.0f);
  EXPECT_EQ(recorder->log, "double ");
  GetMouse()->SetButtonBits(0, CMouse::BUTTON_LEFT);
  screen->Update(0.0f);
  GetMouse()->SetButtonBits(CMouse::BUTTON_LEFT, 0);
  screen->Update(0.0f);
  EXPECT_EQ(recorder->log, "double down ");
}

TEST_F(ScreenFixture, ClipboardKeys) {
  struct Case {
    int32_t key;
    uint32_t scanCode;
    const char* expected;
  };
  // Key 16 pastes with 42 held, copies with 29 held and does nothing alone. Key 17 cuts with 54
  // held and deletes alone. The last three keys need nothing held.
  const Case cases[] = {
      {16, 42, "paste "}, {16, 29, "copy "}, {16, 0, ""},       {17, 54, "cut "},
      {17, 0, "delete "}, {3, 0, "copy "},   {22, 0, "paste "}, {24, 0, "cut "},
  };
  for (const Case& c : cases) {
    // Each case starts with an empty log, so an operation left from the case before cannot pass
    // for this one.
    recorder->log.clear();
    Type(c.key, c.scanCode);
    EXPECT_EQ(recorder->log, c.expected) << c.key << " " << c.scanCode;
  }
}

namespace {

class TextArea : public CJWindow {
 public:
  explicit TextArea(CJWindow* parent) : CJWindow(parent, "Text") {}
  int32_t GetCursorAt(CJPoint) override { return 1; }
};

}  // namespace

TEST_F(ScreenFixture, TheWindowUnderThePointerChoosesTheCursor) {
  // The mouse keeps the last cursor it was given (it takes no null), so these live on.
  static CResourceList<CSequence> sequences;
  sequences.AddWithObject(new CSequence, DString("MouseCursor"));
  sequences.AddWithObject(new CSequence, DString("Text Cursor"));
  // Slots without a name are skipped. The list holds two sequences, so the other named slots find
  // nothing and fall back to the default cursor, as slot 12 shows below.
  for (int32_t i = 0; i < kJWindowCursorCount; ++i)
    if (GetJWindowCursorName(i)) SetJWindowCursorByName(i, GetJWindowCursorName(i), &sequences);
  ASSERT_NE(GetJWindowCursor(1), nullptr);
  EXPECT_EQ(GetJWindowCursor(12), GetJWindowCursor(0));  // absent: the default cursor
  EXPECT_EQ(GetJWindowCursorName(15), nullptr);

  auto* text = new TextArea(screen);
  text->SetRectXYWH(200, 200, 100, 50);
  screen->AddChild(text, 0, nullptr, 0, 0, 1);
  GetMouse()->SetPositionFromSystem(210, 210);
  screen->Update(0.0f);
  EXPECT_EQ(GetMouse()->GetCursorImage(), GetJWindowCursor(1));
  GetMouse()->SetPositionFromSystem(400, 400);
  screen->Update(0.0f);
  EXPECT_EQ(GetMouse()->GetCursorImage(), GetJWindowCursor(0));
  // The cursor table is global, so its slots are given no name again before another test looks at
  // them.
  for (int32_t i = 0; i < kJWindowCursorCount; ++i) SetJWindowCursorByName(i, nullptr, &sequences);
}

TEST_F(ScreenFixture, ToolTipsSitBelowTheCursorAndInsideTheScreen) {
  CTestFont font;
  screen->SetFont(&font);
  GetMouse()->SetPositionFromSystem(100, 100);
  screen->Update(0.0f);
  // A position of -1, -1 places the tip by the pointer, which stands at 100, 100; a real position,
  // as in the last call, is used directly.
  screen->ShowRootToolTip(1, DString("Tip"), -1, -1);
  CRect box;
  ASSERT_TRUE(screen->GetToolTipRect(box));
  EXPECT_EQ(box.left, 100);
  EXPECT_EQ(box.top, 120);  // no cursor frame: 20 pixels below

  // Static because the mouse goes on pointing at its cursor after this test has returned.
  static struct TallCursor : CCursorSequence {
    uint32_t GetFrameCount() const override { return 1; }
    float GetFramesPerSecond() const override { return 0; }
    uint32_t GetCurrentFrame() const override { return 0; }
    bool DrawFrameAt(CFrameInterface*, uint32_t, int32_t, int32_t) override { return false; }
    bool GetFrameBounds(uint32_t, CMouseRect* rect) const override {
      *rect = CMouseRect{-2, -2, 6, 28};
      return true;
    }
  } tall;
  GetMouse()->SetCursorImage(&tall, true, false, false);
  // Takes the first tip down so that the next rectangle belongs to a newly placed one, now that
  // the cursor has a frame whose height can be measured.
  screen->HideToolTip();
  screen->ShowRootToolTip(1, DString("Tip"), -1, -1);
  ASSERT_TRUE(screen->GetToolTipRect(box));
  EXPECT_EQ(box.top, 130);
  screen->ShowRootToolTip(1, DString("Far right"), 799, 599);
  ASSERT_TRUE(screen->GetToolTipRect(box));
  // Asked for at the last pixel of the screen, the tip is pushed back until 3 pixels remain free
  // at the right and at the bottom.
  EXPECT_EQ(box.right, 800 - 3);
  EXPECT_EQ(box.bottom, 600 - 3);
  screen->HideToolTip();
}

TEST_F(ScreenFixture, AStyledToolTipTakesTheCallersColoursAndUnderlinesItsHighlight) {
  CTestFont font;
  recorder->SetFont(&font);
  recorder->SetFillColourRGB(10, 20, 30);
  recorder->SetOutlineColourRGB(200, 0, 0);
  recorder->SetTextColourRGB(0, 0, 250);
  // The colours come from the window the tip is shown for. The last two numbers are the start and
  // length of the highlight: characters 2, 3 and 4 of "abcdef", counted from 0.
  recorder->ShowToolTipTextHighlighted(DString("abcdef"), 100, 100, 2, 3);
  CRect box;
  ASSERT_TRUE(screen->GetToolTipRect(box));
  // Six characters of 6 pixels make 36, hence 100 to 136 across.
  EXPECT_EQ(box, (CRect{100, 100, 136, 112}));  // at least a line and 2 high
  frame.ClearAll();
  screen->DrawTree();
  // The mask drops the top byte, so that pure red, green and blue are compared: 0xC80000 is 200,
  // 0, 0 and 0x0A141E is 10, 20, 30.
  auto at = [&](int32_t x, int32_t y) { return frame.GetPixelValue(x, y) & 0xFFFFFF; };
  EXPECT_EQ(at(99, 99), 0xC80000u);    // the outline round the grown box
  EXPECT_EQ(at(105, 110), 0x0A141Eu);  // the fill, under no glyph
  // The underline starts at 100 + 2 * 6 = 112 and runs for 3 * 6 = 18 pixels, so 129 is its last.
  // The pixels on either side, 111 and 130, must show the fill.
  EXPECT_EQ(at(112, 111), 0x0000FAu);  // the underline from the third character
  EXPECT_EQ(at(129, 111), 0x0000FAu);  // to the end of the fifth
  EXPECT_EQ(at(111, 111), 0x0A141Eu);
  EXPECT_EQ(at(130, 111), 0x0A141Eu);
  screen->SetFont(&font);
  screen->ShowRootToolTip(1, DString("Plain"), 100, 100);  // no style window, no highlight
  frame.ClearAll();
  screen->DrawTree();
  EXPECT_EQ(at(105, 109), 0xFFFFE1u);
  screen->HideToolTip();
}

TEST_F(ScreenFixture, AToolTipDiesWithItsWindowAndHidesWithIt) {
  CTestFont font;
  screen->SetFont(&font);
  auto* dialog = new CJWindow(screen, "Dialog");
  dialog->SetRectXYWH(200, 200, 200, 100);
  screen->AddChild(dialog, 0, nullptr, 0, 0, 1);
  auto* close = new Recorder(dialog);
  close->SetRectXYWH(0, 0, 20, 20);
  dialog->AddChild(close, 0, nullptr, 0, 0, 1);
  CRect box;

  close->ShowToolTipText(1, DString("Close"), 300, 300);
  ASSERT_TRUE(screen->GetToolTipRect(box));
  // The tip belongs to the button, not to the dialog being destroyed, so it has to go when an
  // ancestor dies as well. Neither pointer may be used after this.
  dialog->Destroy();  // its close button with it
  EXPECT_FALSE(screen->GetToolTipRect(box)) << "the tip outlived its window";

  // Another window's tip of the same text is its own; a hidden window's tip goes at the draw.
  recorder->ShowToolTipText(1, DString("Close"), 300, 300);
  ASSERT_TRUE(screen->GetToolTipRect(box));
  recorder->SetVisible(false, 0);
  // The hidden owner is noticed while the tree is drawn, so the draw has to come before the tip is
  // checked.
  screen->DrawTree();
  EXPECT_FALSE(screen->GetToolTipRect(box));
  recorder->SetVisible(true, 0);
  // The tip of a window that still shows stays.
  recorder->ShowToolTipText(1, DString("Stays"), 300, 300);
  screen->DrawTree();
  EXPECT_TRUE(screen->GetToolTipRect(box));
  screen->HideToolTip();
}

namespace {

// Takes a press for a drag and names its cursor on the press only.
class Grip : public CJWindow {
 public:
  explicit Grip(CJWindow* parent) : CJWindow(parent, "Grip") {}
  bool OnDrag(CJPoint, CJPoint, uint32_t buttonBits, int32_t& cursor) override {
    // While the press itself is handled its button is not yet among the captured ones; on later
    // moves it is. That difference tells the first call from the rest.
    if (!(GetCapturedButtons() & buttonBits)) cursor = 8;
    return true;
  }
};

}  // namespace

TEST_F(ScreenFixture, APressThatStartsADragShowsItsCursorAtOnce) {
  static CResourceList<CSequence> sequences;
  sequences.AddWithObject(new CSequence, DString("MouseCursor"));
  sequences.AddWithObject(new CSequence, DString("Moving X Cursor"));
  for (int32_t i = 0; i < kJWindowCursorCount; ++i)
    if (GetJWindowCursorName(i)) SetJWindowCursorByName(i, GetJWindowCursorName(i), &sequences);
  // The test means nothing if both slots hold the same sequence, so this is settled first.
  ASSERT_NE(GetJWindowCursor(8), GetJWindowCursor(0));
  auto* grip = new Grip(screen);
  grip->SetRectXYWH(300, 300, 50, 50);
  screen->AddChild(grip, 0, nullptr, 0, 0, 1);
  // Starts from the default cursor, so that finding slot 8 below proves the press changed it. No
  // Update is called in between: the change has to happen inside OnMouseDown.
  GetMouse()->SetCursorImage(GetJWindowCursor(0), true, false, false);
  EXPECT_TRUE(screen->OnMouseDown(0, CJPoint{310, 310}));
  EXPECT_EQ(GetMouse()->GetCursorImage(), GetJWindowCursor(8));
  screen->OnMouseUp(0, CJPoint{310, 310});
  for (int32_t i = 0; i < kJWindowCursorCount; ++i) SetJWindowCursorByName(i, nullptr, &sequences);
}

namespace {

// Logs each press and release with its point.
class Clicks : public CJWindow {
 public:
  explicit Clicks(CJWindow* parent) : CJWindow(parent, "Clicks") {}
  bool OnMouseDown(int32_t button, CJPoint point) override { return Note("down", button, point); }
  bool OnMouseUp(int32_t button, CJPoint point) override { return Note("up", button, point); }
  std::string log;

 private:
  // Writes entries such as "down0@210,210 ", where 0 is the left button and 1 the right. The
  // points are in screen coordinates: a window placed at 200, 200 logs 210, 210 and not 10, 10.
  bool Note(const char* what, int32_t button, CJPoint point) {
    log += std::string(what) + std::to_string(button) + "@" + std::to_string(point.x) + "," +
           std::to_string(point.y) + " ";
    return true;
  }
};

struct Counter {
  void Count() { ++count; }
  int count = 0;
};

}  // namespace

// The mouse is looked at once a frame; a click that begins and ends in between still works
// the button or tab under it.
TEST_F(ScreenFixture, AClickQuickerThanAFrameReachesButtonsAndTabs) {
  CTestFont font;
  CJWindow::SetDefaultFont(&font);
  Counter counter;
  auto* button = new CJButton(screen, "OK", nullptr);
  button->SetRectXYWH(200, 200, 80, 30);
  button->SetClickHandler(MakeCallback(&counter, &Counter::Count));
  screen->AddChild(button, 0, nullptr, 0, 0, 1);
  auto* tabs = new CJTabControl(screen);
  screen->AddChild(tabs, 0, nullptr, 0, 0, 1);
  tabs->SetRectXYWH(400, 100, 300, 200);
  for (const char* title : {"A", "B", "C"}) tabs->AddTab(new CJWindow(tabs, title));
  // Each added tab becomes the current one, so after three the last is shown, and a click on the
  // first makes a visible change.
  ASSERT_EQ(tabs->GetCurrentTab(), 2u);
  CMouse* mouse = GetMouse();
  const auto quickClick = [&](int32_t x, int32_t y) {
    mouse->SetPositionFromSystem(x, y);
    screen->Update(0.0f);
    mouse->SetButtonBits(CMouse::BUTTON_LEFT, 0);
    // The button is already up again when Update runs, so the click is lost unless the mouse
    // remembers changes and not just its present state.
    mouse->SetButtonBits(0, CMouse::BUTTON_LEFT);
    screen->Update(0.0f);
  };
  quickClick(240, 215);
  EXPECT_EQ(counter.count, 1);
  const CRect first = tabs->GetTabRect(0);
  // The tab's rectangle counts from the control's corner, so the control's position, 400, 100, is
  // added; 3 more pixels put the pointer inside the tab.
  quickClick(400 + first.left + 3, 100 + first.top + 3);
  EXPECT_EQ(tabs->GetCurrentTab(), 0u);
  // Nothing is left over for the next frame.
  screen->Update(0.0f);
  EXPECT_EQ(counter.count, 1);
  EXPECT_EQ(tabs->GetCurrentTab(), 0u);
  CJWindow::SetDefaultFont(nullptr);
}

TEST_F(ScreenFixture, PressesAndReleasesBetweenFramesArriveInOrderAtTheirPoints) {
  auto* clicks = new Clicks(screen);
  clicks->SetRectXYWH(200, 200, 200, 200);
  screen->AddChild(clicks, 0, nullptr, 0, 0, 1);
  CMouse* mouse = GetMouse();
  mouse->SetPositionFromSystem(210, 210);
  screen->Update(0.0f);
  // Pressed at one point and released at another, all between two frames.
  mouse->SetButtonBits(CMouse::BUTTON_RIGHT, 0);
  mouse->SetPositionFromSystem(220, 230);
  mouse->SetButtonBits(0, CMouse::BUTTON_RIGHT);
  mouse->SetPositionFromSystem(240, 250);
  screen->Update(0.0f);
  // Each event keeps the point where it happened. The pointer had moved on to 240, 250 by the time
  // of the update, and that must not show up here.
  EXPECT_EQ(clicks->log, "down1@210,210 up1@220,230 ");
  // A held button is pressed once and released once, however many frames it stays down.
  clicks->log.clear();
  mouse->SetButtonBits(CMouse::BUTTON_LEFT, 0);
  for (int i = 0; i < 3; ++i) screen->Update(0.0f);
  EXPECT_EQ(clicks->log, "down0@240,250 ");
  // Let go and pressed again before the next frame: the release comes first.
  mouse->SetPositionFromSystem(260, 270);
  mouse->SetButtonBits(0, CMouse::BUTTON_LEFT);
  mouse->SetButtonBits(CMouse::BUTTON_LEFT, 0);
  screen->Update(0.0f);
  // Taken as a state, the button is down before and after; the release and new press between the
  // two frames must still both be logged.
  EXPECT_EQ(clicks->log, "down0@240,250 up0@260,270 down0@260,270 ");
  mouse->SetButtonBits(0, CMouse::BUTTON_LEFT);
  screen->Update(0.0f);
  screen->Update(0.0f);
  EXPECT_EQ(clicks->log, "down0@240,250 up0@260,270 down0@260,270 up0@260,270 ");
}

TEST_F(ScreenFixture, ADoubleClickNobodyTakesLeavesTheButtonHeld) {
  // Clicks does not handle double clicks, so the screen window has to fall back to an ordinary
  // press.
  auto* clicks = new Clicks(screen);
  clicks->SetRectXYWH(200, 200, 200, 200);
  screen->AddChild(clicks, 0, nullptr, 0, 0, 1);
  CMouse* mouse = GetMouse();
  mouse->SetPositionFromSystem(210, 210);
  mouse->SetButtonBits(CMouse::BUTTON_LEFT, 0);
  screen->Update(0.0f);
  mouse->SetButtonBits(0, CMouse::BUTTON_LEFT);
  screen->Update(0.0f);
  // The second press comes as a double click and stays down.
  mouse->SetDoubleClickBits(CMouse::BUTTON_LEFT);
  mouse->SetButtonBits(CMouse::BUTTON_LEFT, 0);
  for (int i = 0; i < 3; ++i) screen->Update(0.0f);
  // The second press is logged once although three frames pass with the button down.
  EXPECT_EQ(clicks->log, "down0@210,210 up0@210,210 down0@210,210 ");
  EXPECT_EQ(mouse->GetButtons() & CMouse::BUTTON_LEFT, CMouse::BUTTON_LEFT);
}
