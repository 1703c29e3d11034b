/*
 * Draws small window trees into a 64 by 48 frame and reads single pixels back to check stacking,
 * clipping, opacity and the focus outline; the last tests cover the alpha fade, the bevel and the
 * shared textures without a tree. A tree test makes a Screen, links Swatch windows below its root,
 * calls Screen::Draw and then compares At() values or the log of titles. The focus flag, the mask
 * blit type and the image list are shared between tests, so a test that changes one resets it
 * before it ends.
 */
#include <string>

#include <gtest/gtest.h>

#include "blit/BlitDispatch.h"
#include "blit/BlitType.h"
#include "frame/Frame.h"
#include "frame/ProxyFrame.h"
#include "object/ResourceList.h"
#include "ui/JWindow.h"

namespace {

// Fills its whole content with one colour and records the order of drawing.
class Swatch : public CJWindow {
 public:
  Swatch(CJWindow* parent, const char* name, CColor colour, std::string* log)
      : CJWindow(parent, name), m_Colour(colour), m_pLog(log) {}
  void Draw(COffsetClippedProxyFrame* target) override {
    if (m_pLog) *m_pLog += GetTitleText();
    // The rectangle moves with the scroll position, so the visible part stays covered in a
    // scrolled window too.
    target->FillRect(CRect{GetScrollX(), GetScrollY(), GetWidth() + GetScrollX(), GetHeight() + GetScrollY()},
                     m_Colour);
    // The base call draws the children, so it must follow the fill; otherwise the fill would cover
    // them. It also puts a parent's title in the log before those of its children.
    CJWindow::Draw(target);
  }
  void MakeOnTopLayer() { m_bOnTopLayer = true; }
  void MakeOutlined() { m_bAlwaysOutlined = true; }

 private:
  CColor m_Colour;
  std::string* m_pLog;
};

// The root is declared last and so destroyed first, while the proxy and the frame still exist.
struct Screen {
  Screen() {
    frame.Create(64, 48, 32);
    frame.ClearAll();
    proxy.SetSourceFrame(&frame);
    root.SetRectXYWH(0, 0, 64, 48);
    root.SetActive(true);
  }
  void Draw() {
    // Offset and clip are set afresh on each pass, so a second Draw in one test does not depend on
    // what the first left in the proxy.
    proxy.SetOffset(0, 0);
    proxy.SetClipRect(root.GetVisibleRect());
    root.Draw(&proxy);
  }
  // Drops the top byte, so comparisons see only the colour, with red highest: (250, 0, 0) reads as
  // 0xFA0000.
  uint32_t At(int32_t x, int32_t y) { return frame.GetPixelValue(x, y) & 0xFFFFFF; }
  CFrame frame;
  COffsetClippedProxyFrame proxy;
  CJWindow root{nullptr};
};

}  // namespace

TEST(JWindowDraw, BackToFrontTopLayerLastAndClippedToParent) {
  Screen s;
  std::string log;
  auto* a = new Swatch(&s.root, "A", CColor::CColorRGBA(255, 0, 0, 255), &log);
  auto* b = new Swatch(&s.root, "B", CColor::CColorRGBA(0, 255, 0, 255), &log);
  auto* c = new Swatch(&s.root, "C", CColor::CColorRGBA(0, 0, 255, 255), &log);
  c->MakeOnTopLayer();
  for (CJWindow* w : {static_cast<CJWindow*>(c), static_cast<CJWindow*>(a), static_cast<CJWindow*>(b)}) {
    w->SetRectXYWH(10, 10, 20, 20);
    s.root.AddChild(w, 0, nullptr, 0, 0, 0);
  }
  // A panel with a child half outside it.
  auto* panel = new Swatch(&s.root, "P", CColor::CColorRGBA(9, 9, 9, 255), &log);
  panel->SetRectXYWH(40, 0, 10, 10);
  s.root.AddChild(panel, 0, nullptr, 0, 0, 1);
  auto* inner = new Swatch(panel, "I", CColor::CColorRGBA(200, 200, 200, 255), &log);
  // On screen this spans 45..65 by 5..25, and the panel ends at x 50 and y 10, so only 45..50 by
  // 5..10 may show.
  inner->SetRectXYWH(5, 5, 20, 20);
  panel->AddChild(inner, 0, nullptr, 0, 0, 1);
  s.Draw();
  // Children are kept front first, here C, A, B, P. Drawing from the back gives P with its child
  // I, then B, A and C.
  EXPECT_EQ(log, "PIBAC");
  EXPECT_EQ(s.At(15, 15), 0x0000FFu);  // the top layer wins though it is the first child
  EXPECT_EQ(s.At(47, 7), 200u * 0x010101u);
  EXPECT_EQ(s.At(51, 7), 0u);  // outside the panel
  EXPECT_EQ(s.At(47, 12), 0u);
}

TEST(JWindowDraw, NestedOpacitiesMultiply) {
  Screen s;
  auto* outer = new Swatch(&s.root, "O", CColor::CColorRGBA(0, 0, 0, 255), nullptr);
  outer->SetRectXYWH(0, 0, 32, 32);
  outer->SetOpacity(0.5f);
  s.root.AddChild(outer, 0, nullptr, 0, 0, 0);
  auto* inner = new Swatch(outer, "I", CColor::CColorRGBA(255, 255, 255, 255), nullptr);
  inner->SetRectXYWH(0, 0, 8, 8);
  inner->SetOpacity(0.5f);
  outer->AddChild(inner, 0, nullptr, 0, 0, 1);
  // The outer window is black on black, so the pixel read below gets its brightness from the inner
  // one alone.
  s.frame.FillAll(CColor::CColorRGBA(0, 0, 0, 255));
  s.Draw();
  const uint32_t v = s.At(2, 2) & 0xFF;
  // 0.5 times 0.5 is 0.25, and 255 times 0.25 is about 64; the tolerance of 3 absorbs rounding in
  // the blends.
  EXPECT_NEAR(int(v), 64, 3);  // white at a quarter over black
  // Drawing with opacity must leave the proxy on the frame it started with.
  EXPECT_EQ(s.proxy.GetSourceFrame(), &s.frame);
}

TEST(JWindowDraw, FocusFrameOnlyAfterKeyboardFocusMoves) {
  Screen s;
  auto* a = new Swatch(&s.root, "A", CColor::CColorRGBA(1, 1, 1, 255), nullptr);
  auto* b = new Swatch(&s.root, "B", CColor::CColorRGBA(1, 1, 1, 255), nullptr);
  a->SetFocusable(true);
  b->SetFocusable(true);
  a->SetRectXYWH(4, 4, 10, 10);
  b->SetRectXYWH(30, 4, 10, 10);
  s.root.AddChild(a, 0, nullptr, 0, 0, 0);
  s.root.AddChild(b, 0, nullptr, 0, 0, 0);
  s.root.SetFocusColourRGB(250, 0, 0);
  // The flag is static, so it is cleared first in case an earlier test left it set.
  CJWindow::SetKeyboardFocusVisible(false);
  s.Draw();
  // The outline lies one pixel outside a window: A starts at (4, 4), so its corner would be at (3,
  // 3), and B's at (29, 3).
  EXPECT_EQ(s.At(3, 3), 0u);
  EXPECT_TRUE(s.root.OnKeyDown(9));
  s.Draw();
  EXPECT_EQ(s.At(29, 3), 0xFA0000u);  // around B, now in front
  EXPECT_EQ(s.At(3, 3), 0u);
  CJWindow::SetKeyboardFocusVisible(false);  // as a press does
  // The outline is outside the windows, where a redraw paints nothing, so the old one would remain
  // without this clear.
  s.frame.ClearAll();
  s.Draw();
  EXPECT_EQ(s.At(29, 3), 0u);
}

TEST(JWindowDraw, FadedDrawingGivesAlphasBack) {
  CBlitType* mask = GetTransparentMaskBlitType();
  mask->SetAlpha(0.8f);
  {
    // The fade halves the alpha while the object lives, 0.8 to 0.4, and its destructor gives the
    // old value back at the closing brace.
    CFadedDrawing fade(nullptr, true);
    EXPECT_FLOAT_EQ(mask->GetAlpha(), 0.4f);
  }
  EXPECT_FLOAT_EQ(mask->GetAlpha(), 0.8f);
  mask->SetAlpha(1.0f);
}

TEST(JWindowDraw, BevelNeedsALineHeightOfFive) {
  CFrame frame;
  frame.Create(16, 16, 32);
  frame.ClearAll();
  DrawJWindowFrame(nullptr, &frame, CRect{0, 0, 16, 16}, true, 15, 0);
  // ASSERT ends the test at the first painted pixel instead of reporting up to 256 failures.
  for (int32_t y = 0; y < 16; ++y)
    for (int32_t x = 0; x < 16; ++x) ASSERT_EQ(frame.GetPixelValue(x, y), 0u);
}

TEST(JWindowDraw, TheSharedTexturesComeByNameFromTheImageList) {
  CResourceList<CFrame> images;
  auto add = [&](const char* name) {
    auto* frame = new CFrame;
    frame->Create(4, 4, 32);
    images.AddWithObject(frame, DString(name));
    return frame;
  };
  CFrame* window = add("Window Texture");
  CFrame* title = add("Window Title Tile");
  CFrame* inactiveTitle = add("Inactive Window Title Tile");
  add("Something Else");
  CJWindow::SetImageList(&images);
  // The first argument picks the active or inactive look, the second the title or the window
  // texture. Pointers are compared, so the very frame from the list must come back.
  EXPECT_EQ(CJWindow::GetSharedTexture(true, false), window);
  EXPECT_EQ(CJWindow::GetSharedTexture(true, true), title);
  EXPECT_EQ(CJWindow::GetSharedTexture(false, false), window) << "no inactive texture: the active one";
  EXPECT_EQ(CJWindow::GetSharedTexture(false, true), inactiveTitle);
  // The list is a local, so the static pointer to it must be cleared before the test returns.
  CJWindow::SetImageList(nullptr);
  EXPECT_EQ(CJWindow::GetSharedTexture(true, false), nullptr);
  EXPECT_EQ(CJWindow::GetSharedTexture(false, true), nullptr);
}
