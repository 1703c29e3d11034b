/*
 * Checks sliders, scroll bars and the progress bar by their arithmetic, their input and their
 * drawn pixels. Input is sent to the control or to its parent window, and the tests read back the
 * value, the position and the notices the parent received. Windows that scroll make and drop their
 * own bars during Update, so those tests call Update before looking. The font, the window textures
 * and the mouse repeat are shared by all windows and are reset after use.
 */
#include "ui/Slider.h"

#include <vector>

#include <gtest/gtest.h>

#include "TestFont.h"
#include "frame/Frame.h"
#include "frame/ProxyFrame.h"

namespace {

class Parent : public CJWindow {
 public:
  Parent() : CJWindow(nullptr) { SetRectXYWH(0, 0, 800, 600); }
  // Keeps the notices in order of arrival, so a test can check both their number and their code.
  void OnChildNotify(CJWindow* child, int32_t code) override { notices.push_back({child, code}); }
  std::vector<std::pair<CJWindow*, int32_t>> notices;
};

class Sliders : public ::testing::Test {
 protected:
  void SetUp() override { CJWindow::SetDefaultFont(&font); }
  // The shared default font points into this fixture, so it must be cleared before the fixture
  // goes.
  void TearDown() override { CJWindow::SetDefaultFont(nullptr); }
  CTestFont font;
};

}  // namespace

TEST_F(Sliders, StepsFromTheCount) {
  CJWindow root(nullptr);
  // A step of 0 asks for one derived from the count. The results fit a twentieth of it, rounded
  // down: 21 gives 1 and 100 gives 5. A step other than 0 is kept.
  CJSlider a(&root, 21, 0);
  EXPECT_EQ(a.GetStep(), 1);
  CJSlider b(&root, 100, 0);
  EXPECT_EQ(b.GetStep(), 5);
  CJSlider c(&root, 100, 7);
  EXPECT_EQ(c.GetStep(), 7);
}

TEST_F(Sliders, ClickKeysAndWheel) {
  Parent parent;
  auto* slider = new CJSlider(&parent, 11, 0);
  slider->SetRectXYWH(0, 0, 111, 20);  // D = 111 - 10 - 1 = 100
  parent.AddChild(slider, 0, nullptr, 0, 0, 1);
  // Eleven values over 100 pixels are 10 pixels apart, so a press at the far right gives the last
  // value, 10. It is sent through the parent, which must route it to the slider and get a single
  // notice back.
  EXPECT_TRUE(parent.OnMouseDown(0, CJPoint{110, 5}));
  EXPECT_EQ(slider->GetValue(), 10);
  ASSERT_EQ(parent.notices.size(), 1u);
  EXPECT_EQ(parent.notices[0].second, 1);
  parent.OnMouseUp(0, CJPoint{110, 5});
  // Keys 5 and 14 jump to the two ends, 11 and 12 step down and up. A step at an end is still
  // handled but leaves the value where it is. With 11 values the derived step must not fall to 0,
  // which the wheel's move to 1 shows.
  EXPECT_TRUE(slider->OnKeyDown(5));
  EXPECT_EQ(slider->GetValue(), 0);
  slider->OnKeyDown(11);
  EXPECT_EQ(slider->GetValue(), 0);
  slider->OnMouseWheel(120, CJPoint{});
  EXPECT_EQ(slider->GetValue(), 1);
  slider->OnKeyDown(14);
  EXPECT_EQ(slider->GetValue(), 10);
  slider->OnKeyDown(12);
  EXPECT_EQ(slider->GetValue(), 10);
  EXPECT_FALSE(slider->OnKeyDown('x'));
}

TEST_F(Sliders, ScrollBarThumbAndRangeZero) {
  Parent parent;
  auto* bar = new CJScrollBar(&parent, 1);
  parent.AddChild(bar, 0, nullptr, 0, 0, 1);
  // The bar's 415 pixels are two arrows of 15 and a track of 385.
  EXPECT_EQ(bar->GetHeight(), 415);
  EXPECT_EQ(bar->GetTrackRect().GetHeight(), 385);
  bar->SetScrollRange(0, 1000);
  // The thumb shows the visible share of the content: 385 * 385 / (385 + 1000) is 107. For a range
  // of 100000 the same sum gives 1, so a minimum of 9 takes over and the thumb can still be
  // grabbed.
  EXPECT_EQ(bar->GetThumbRect().GetHeight(), 107);
  bar->SetScrollRange(0, 100000);
  EXPECT_EQ(bar->GetThumbRect().GetHeight(), 9);
  bar->SetScrollRange(0, 0);  // nothing to scroll: the thumb fills the track
  EXPECT_EQ(bar->GetThumbRect(), bar->GetTrackRect());
  // With no range there is nothing to divide by, and the scale is reported as 0.
  EXPECT_EQ(bar->GetPixelsPerUnit(), 0.0f);
  bar->SetScrollRange(0, 1000);
  bar->SetSteps(1.0f, 10.0f);
  bar->OnMouseWheel(-1, CJPoint{});
  EXPECT_FLOAT_EQ(bar->GetPosition(), 12.0f);
  // y = 410 falls in the last 15 pixels. The press moves by the small step at once, 12 to 13, and
  // also makes this bar the window whose press repeats while the button is held.
  EXPECT_TRUE(bar->OnMouseDown(0, CJPoint{5, 410}));  // the second arrow
  EXPECT_FLOAT_EQ(bar->GetPosition(), 13.0f);
  EXPECT_EQ(CJWindow::GetMouseRepeatWindow(), bar);
  bar->OnMouseUp(0, CJPoint{5, 410});
  // The repeat window is kept outside the bar, so it is cleared before the bar is destroyed.
  CJWindow::ClearMouseRepeat();
}

TEST_F(Sliders, WindowsThatScrollGetABar) {
  Parent parent;
  auto* pane = new CJWindow(&parent);
  pane->SetRectXYWH(0, 0, 200, 100);
  parent.AddChild(pane, 0, nullptr, 0, 0, 1);
  // The content is 180 by 400 in a pane of 200 by 100. Only the height is too large, and the 180
  // still fit beside a bar 15 wide, so no horizontal bar follows from the vertical one.
  pane->SetScrollRange(180, 400);
  pane->SetScrollBarsEnabled(true);
  pane->Update(0.0f);
  CJScrollState* state = pane->GetScrollState();
  ASSERT_NE(state->m_pVerticalBar, nullptr);
  EXPECT_EQ(state->m_pHorizontalBar, nullptr);
  pane->SetScrollY(50);
  EXPECT_EQ(pane->GetScrollY(), 50);
  // A child's rectangle is in content coordinates, so the bar has to move down by the scroll
  // offset to keep its place on the screen.
  EXPECT_EQ(state->m_pVerticalBar->GetRect().top, 50);  // stays put while the content scrolls
  // A content height of 80 fits into 100. The bar goes at the next Update, and the offset of 50
  // must return to 0 or the content would stay shifted with no bar to bring it back.
  pane->SetScrollRange(180, 80);
  pane->Update(0.0f);
  EXPECT_EQ(state->m_pVerticalBar, nullptr);
  EXPECT_EQ(pane->GetScrollY(), 0);
}

TEST_F(Sliders, ProgressLabel) {
  CJWindow root(nullptr);
  CJProgressBar bar(&root, 0.0f, 20.0f);
  bar.SetLabel("%d of %d");
  bar.SetValue(5.0f);
  EXPECT_STREQ(bar.GetTitleText(), "5 of 20");
  EXPECT_FLOAT_EQ(bar.GetFraction(), 0.25f);
}

TEST_F(Sliders, TheCornerBetweenTwoBarsIsTiledWithTheWindowTexture) {
  CFrame texture;
  // One red and one green pixel: the colour of a column then shows where the tiling starts.
  texture.Create(2, 1, 32);
  texture.FillRect(CRect{0, 0, 1, 1}, CColor::CColorRGBA(255, 0, 0, 255));
  texture.FillRect(CRect{1, 0, 2, 1}, CColor::CColorRGBA(0, 255, 0, 255));
  CJWindow::SetWindowTextures(&texture, nullptr, nullptr, nullptr);
  Parent parent;
  auto* pane = new CJWindow(&parent);
  pane->SetRectXYWH(0, 0, 200, 100);
  parent.AddChild(pane, 0, nullptr, 0, 0, 1);
  pane->SetScrollRange(400, 400);
  pane->SetScrollBarsEnabled(true);
  pane->Update(0.0f);
  ASSERT_NE(pane->GetScrollState()->m_pHorizontalBar, nullptr);
  ASSERT_NE(pane->GetScrollState()->m_pVerticalBar, nullptr);
  CFrame screen;
  screen.Create(200, 100, 32);
  screen.ClearAll();
  COffsetClippedProxyFrame proxy;
  proxy.SetSourceFrame(&screen);
  proxy.SetOffset(0, 0);
  proxy.SetClipRect(CRect{0, 0, 200, 100});
  pane->Draw(&proxy);
  // The textures are held by pointer for all windows, so they are cleared while the local frame
  // still exists.
  CJWindow::SetWindowTextures(nullptr, nullptr, nullptr, nullptr);
  const int32_t left = pane->GetClientWidth(), top = pane->GetClientHeight();
  ASSERT_LT(left, 199);
  ASSERT_LT(top, 99);
  // The corner is what both bars leave free, from the client size to the pane's edge. The tiling
  // starts at the corner's own left edge, so even offsets from there are red and odd ones green.
  for (int32_t x = left; x < 200; ++x)
    for (int32_t y = top; y < 100; y += 7)
      EXPECT_EQ(screen.GetPixelValue(x, y) & 0xFFFFFF, (x - left) % 2 ? 0x00FF00u : 0xFF0000u)
          << x << "," << y;
}

TEST_F(Sliders, ImageScrollBarTakesItsArrowLengthsAndLooksFromItsImages) {
  auto solid = [](CFrame& f, int32_t w, int32_t h, uint8_t r, uint8_t g, uint8_t b) {
    f.Create(w, h, 32);
    f.FillRect(CRect{0, 0, w, h}, CColor::CColorRGBA(r, g, b, 255));
  };
  CFrame up, upPressed, down, thumb;
  solid(up, 15, 20, 255, 0, 0);
  solid(upPressed, 15, 20, 0, 255, 0);
  solid(down, 15, 30, 0, 0, 255);
  solid(thumb, 3, 3, 200, 200, 200);
  Parent parent;
  auto* bar = new CJImageScrollBar(&parent, 1);
  parent.AddChild(bar, 0, nullptr, 0, 0, 1);
  bar->SetTransparent(true);
  EXPECT_EQ(bar->GetTrackRect(), (CRect{0, 15, 15, 400}));  // no images yet: the plain bar's
  bar->SetArrowImages(&up, &upPressed);
  bar->SetSecondArrowImages(&down, nullptr);
  bar->SetThumbImage(&thumb);
  bar->SetOutline(CColor::CColorRGBA(255, 255, 0, 255));
  // The arrow lengths come from the image heights, 20 and 30, so the track runs from 20 to 415 -
  // 30 = 385.
  EXPECT_EQ(bar->GetTrackRect(), (CRect{0, 20, 15, 385}));
  // The range equals the track length of 365, so the thumb takes about half of the track and ends
  // near y = 202. The samples at y = 300 further down therefore see the bare track.
  bar->SetScrollRange(0, 365);
  const CRect thumbRect = bar->GetThumbRect();
  EXPECT_EQ(thumbRect.top, 20);

  CFrame screen;
  screen.Create(15, 415, 32);
  screen.ClearAll();
  COffsetClippedProxyFrame proxy;
  proxy.SetSourceFrame(&screen);
  proxy.SetOffset(0, 0);
  proxy.SetClipRect(CRect{0, 0, 15, 415});
  bar->Draw(&proxy);
  auto at = [&](int32_t x, int32_t y) { return screen.GetPixelValue(x, y) & 0xFFFFFF; };
  EXPECT_EQ(at(7, 10), 0xFF0000u);
  EXPECT_EQ(at(7, 400), 0x0000FFu);
  EXPECT_EQ(at(7, thumbRect.top + thumbRect.GetHeight() / 2), 0xC8C8C8u);  // stretched over the thumb
  EXPECT_EQ(at(0, 300), 0xFFFF00u);  // the track's outline, nothing inside it
  EXPECT_EQ(at(7, 300), 0u);
  // The press at y = 5 is on the first arrow, which shows its pressed image until the button is
  // released.
  EXPECT_TRUE(bar->OnMouseDown(0, CJPoint{5, 5}));
  bar->Draw(&proxy);
  EXPECT_EQ(at(7, 10), 0x00FF00u);
  bar->OnMouseUp(0, CJPoint{5, 5});
  CJWindow::ClearMouseRepeat();
}
