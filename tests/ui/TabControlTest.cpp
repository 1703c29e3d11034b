/*
 * Checks the tab control's layout, selection, keys and drawing, and the command list that runs
 * several callbacks as one. The fixture builds a control with one page per title, and the fixed
 * character width lets tab positions be worked out by hand. Switching tabs by mouse or key sends a
 * sound message, which a handler collects so that tests can tell these switches from silent ones.
 */
#include "ui/TabControl.h"

#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "TestFont.h"
#include "core/Message.h"
#include "frame/Frame.h"
#include "frame/ProxyFrame.h"
#include "platform/InputMessages.h"
#include "platform/Keyboard.h"
#include "vector/Font.h"

namespace {

// Every character 10 pixels wide, a line height of 10.
class WideFont : public CTestFont {
 public:
  WideFont() : CTestFont(10) {}
};

class Sounds : public CMessageHandler {
 public:
  // Returning true claims the sound message; other types are refused and so left to other
  // handlers.
  bool HandleMessage(CMessage& message) override {
    if (message.GetType() != PlaySoundMessageType()) return false;
    names.push_back(static_cast<CPlaySoundMessage&>(message).m_SoundName.GetText());
    return true;
  }
  std::vector<std::string> names;
};

class Counting : public CCallback {
 public:
  // The enabled argument has three states: -1 has no enabled test and counts as enabled, 0 has one
  // that says no, and 1 has one that says yes.
  Counting(std::vector<int>& log, int id, int enabled) : m_Log(log), m_Id(id), m_Enabled(enabled) {}
  void Invoke() override { m_Log.push_back(m_Id); }
  bool IsCommandEnabled() override { return m_Enabled != 0; }
  bool HasEnabledQuery() override { return m_Enabled >= 0; }

 private:
  std::vector<int>& m_Log;
  int m_Id;
  int m_Enabled;  // -1: no enabled test (counts as enabled)
};

class Tabs : public ::testing::Test {
 protected:
  void SetUp() override {
    CJWindow::SetDefaultFont(&font);
    root.SetRectXYWH(0, 0, 800, 600);
  }
  void TearDown() override {
    // A test may end early with a key still down, so the shared keyboard is reset here.
    GetKeyboard()->Reset(false);
    CJWindow::SetDefaultFont(nullptr);
  }
  // Margin 4: a title of n characters makes a tab 10 n + 10 wide; the strip is 20 high.
  CJTabControl* Control(int32_t width, std::vector<const char*> titles) {
    auto* tabs = new CJTabControl(&root);
    tabs->SetLineSpacingPixels(4);
    root.AddChild(tabs, 0, nullptr, 0, 0, 1);
    tabs->SetRectXYWH(0, 0, width, 100);
    for (const char* title : titles) {
      auto* page = new CJWindow(tabs, title);
      // A page becomes the current one when it is added, so a control built here starts on its
      // last tab.
      tabs->AddTab(page);
    }
    return tabs;
  }
  WideFont font;
  CJWindow root{nullptr};
  Sounds sounds;
};

}  // namespace

TEST_F(Tabs, TabsOverlapEvenlyWhenTooWideAndPagesFillTheRest) {
  CJTabControl* tabs = Control(150, {"AAAAA", "AAAAAA", "AAAAAAA"});
  EXPECT_EQ(tabs->GetStripHeight(), 20);
  // The tabs want 60, 70 and 80 pixels, 210 in all, which is 60 too many for 150. Shared between
  // the two joins that is an overlap of 30: the tabs start at 0, at 60 - 30 = 30 and at 30 + 70 -
  // 30 = 70, and the last ends exactly at 150.
  EXPECT_EQ(tabs->GetOverlapStep(), 30);
  const int32_t expected[3][2] = {{0, 60}, {30, 100}, {70, 150}};
  for (uint32_t i = 0; i < 3; ++i) {
    EXPECT_EQ(tabs->GetTabRect(i).left, expected[i][0]) << i;
    EXPECT_EQ(tabs->GetTabRect(i).right, expected[i][1]) << i;
    EXPECT_EQ(tabs->GetTabRect(i).bottom, 20);
    const CRect& page = tabs->GetTabWindow(i)->GetRect();
    EXPECT_EQ(page.top, 20);
    EXPECT_EQ(page.GetWidth(), 150);
    EXPECT_EQ(page.GetHeight(), 80);
  }
  // The last added is current and the only page shown.
  EXPECT_EQ(tabs->GetCurrentTab(), 2u);
  EXPECT_FALSE(tabs->GetTabWindow(0)->IsVisible());
  EXPECT_FALSE(tabs->GetTabWindow(1)->IsVisible());
  EXPECT_TRUE(tabs->GetTabWindow(2)->IsVisible());
  // Wide enough again: no overlap.
  tabs->SetRectXYWH(0, 0, 300, 100);
  EXPECT_EQ(tabs->GetOverlapStep(), 0);
  // Without overlap the third tab starts after 60 + 70 = 130 pixels.
  EXPECT_EQ(tabs->GetTabRect(2).left, 130);
}

TEST_F(Tabs, ASingleTabWiderThanTheControlIsNotSqueezed) {
  CJTabControl* tabs = Control(50, {"AAAAAAAAAA"});
  // The tab is 110 wide in a control of 50, but one tab has no join to share the excess, so the
  // overlap stays 0 and the tab runs past the edge.
  EXPECT_EQ(tabs->GetOverlapStep(), 0);
  EXPECT_EQ(tabs->GetTabRect(0).right, 110);
}

TEST_F(Tabs, ClicksSelectOtherTabsWithASoundAndIgnoreTheCurrentOne) {
  CJTabControl* tabs = Control(300, {"A", "B", "C"});  // tabs at 0, 20, 40, each 20 wide
  ASSERT_EQ(tabs->GetCurrentTab(), 2u);
  // A press on the current tab is handled, yet makes no sound because nothing changes.
  EXPECT_TRUE(tabs->OnMouseDown(0, CJPoint{45, 5}));
  EXPECT_TRUE(sounds.names.empty());
  EXPECT_TRUE(tabs->OnMouseDown(0, CJPoint{5, 5}));
  EXPECT_EQ(tabs->GetCurrentTab(), 0u);
  EXPECT_TRUE(tabs->GetTabWindow(0)->IsVisible());
  EXPECT_FALSE(tabs->GetTabWindow(2)->IsVisible());
  // Selecting a page also moves it to the front of the control's children.
  EXPECT_EQ(tabs->GetFirstChild(), tabs->GetTabWindow(0));
  ASSERT_EQ(sounds.names.size(), 1u);
  EXPECT_EQ(sounds.names[0], "UI/Button Switch.wav");
  // The right button and points below the strip select nothing.
  tabs->OnMouseDown(1, CJPoint{25, 5});
  tabs->OnMouseDown(0, CJPoint{25, 50});
  EXPECT_EQ(tabs->GetCurrentTab(), 0u);
  // Silent selection and selection by page.
  tabs->SelectTabWindow(tabs->GetTabWindow(1));
  EXPECT_EQ(tabs->GetCurrentTab(), 1u);
  // Selection from code adds no sound: the count is still the one from the click.
  EXPECT_EQ(sounds.names.size(), 1u);
}

TEST_F(Tabs, ControlTabWrapsBothWaysAndHiddenTabsIgnoreIt) {
  CJTabControl* tabs = Control(300, {"A", "B", "C"});
  // Key 9 steps forward and wraps from 2 to 0. With key 42 held it steps back, from 0 round to 2
  // and then to 1. The three moves make three sounds.
  EXPECT_TRUE(tabs->OnKeyDown(9));
  EXPECT_EQ(tabs->GetCurrentTab(), 0u);
  GetKeyboard()->KeyDown(42);
  tabs->OnKeyDown(9);
  EXPECT_EQ(tabs->GetCurrentTab(), 2u);
  tabs->OnKeyDown(9);
  EXPECT_EQ(tabs->GetCurrentTab(), 1u);
  GetKeyboard()->KeyUp(42);
  EXPECT_EQ(sounds.names.size(), 3u);

  // Hiding the tabs takes away the strip's height and the tab rectangles. A click at the top or
  // key 9 must then leave tab 1 current, as the user could not see what was being chosen.
  tabs->SetShowTabs(false);
  EXPECT_EQ(tabs->GetStripHeight(), 0);
  EXPECT_EQ(tabs->GetTabRect(0).right, 0);
  tabs->OnKeyDown(9);
  tabs->OnMouseDown(0, CJPoint{5, 5});
  EXPECT_EQ(tabs->GetCurrentTab(), 1u);
}

TEST_F(Tabs, DrawsTheStripAndPages) {
  CJTabControl* tabs = Control(150, {"AAAAA", "AAAAAA", "AAAAAAA"});
  CFrame frame;
  frame.Create(150, 100, 32);
  frame.FillAll(CColor::CColorRGBA(0, 0, 0, 255));
  COffsetClippedProxyFrame target(&frame);
  target.SetClipRect(CRect{0, 0, 150, 100});
  tabs->Draw(&target);
  // The current tab's raised top edge is lighter than the black under it; the hidden tabs sit
  // a pixel lower.
  CColor top, outside;
  // x = 100 lies on the current tab, which spans 70 to 150; x = 10 lies on the first tab alone,
  // which spans 0 to 60.
  ASSERT_TRUE(frame.GetPixel(100, 0, top));
  ASSERT_TRUE(frame.GetPixel(10, 0, outside));
  EXPECT_GT(top.GetRed(), 0);
  EXPECT_EQ(outside.GetRed(), 0);
}

TEST(CommandList, RunsInOrderAndCombinesTheTests) {
  std::vector<int> log;
  CJCommandList empty;
  empty.Invoke();
  // An empty list counts as enabled and reports no enabled test, the same as a callback without
  // one.
  EXPECT_TRUE(empty.IsCommandEnabled());
  EXPECT_FALSE(empty.HasEnabledQuery());

  CJCommandList list(new Counting(log, 1, -1));
  list.Add(new Counting(log, 2, -1));
  EXPECT_TRUE(list.IsCommandEnabled());
  EXPECT_FALSE(list.HasEnabledQuery());
  list.Add(new Counting(log, 3, 0));
  // One member that says no disables the whole list, and one member with a test is enough for the
  // list to report that it has one.
  EXPECT_FALSE(list.IsCommandEnabled());
  EXPECT_TRUE(list.HasEnabledQuery());
  // Invoke runs all three although the list is disabled: asking first is up to the caller.
  list.Invoke();
  EXPECT_EQ(log, (std::vector<int>{1, 2, 3}));
}
