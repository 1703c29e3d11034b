/*
 * Checks two measures of the classic look: the title bar's height with the lines at its lower
 * edge, and the size of a button without a title. Both tests change static toolkit settings, so
 * windows live in an inner block and are gone before the settings are put back.
 */
#include <gtest/gtest.h>

#include "TestFont.h"
#include "frame/Frame.h"
#include "frame/ProxyFrame.h"
#include "ui/Button.h"
#include "ui/FramedWindow.h"

namespace {

class TallFont : public CTestFont {
 public:
  TallFont() { SetKnownLineHeight(15); }
};

}  // namespace

TEST(ClassicDecoration, TitleBarHeightAndTheTwoLinesUnderIt) {
  TallFont font;
  CJWindow::SetDefaultFont(&font);
  const CColor first = CColor::CColorRGBA(10, 20, 30, 255), second = CColor::CColorRGBA(200, 210, 220, 255);
  // Both pairs get the same colours, so the result does not depend on which pair the window draws
  // with.
  CJWindow::SetTitleLineColours(first, second, first, second);
  {
    CJWindow root(nullptr);
    root.SetRectXYWH(0, 0, 400, 300);
    auto* window = new CJFramedWindow(&root, DString("Title"));
    root.AddChild(window, 0, nullptr, 0, 0, 1);
    window->SetRectXYWH(0, 0, 200, 100);
    EXPECT_EQ(window->GetTopInset(), 29);
    CFrame frame;
    frame.Create(200, 100, 32);
    COffsetClippedProxyFrame target(&frame);
    target.SetClipRect(CRect{0, 0, 200, 100});
    window->Draw(&target);
    CColor a, b;
    // The top inset is 29, so row 28 is the last of the title bar and row 29 the first below it;
    // the two lines lie on either side of that edge.
    ASSERT_TRUE(frame.GetPixel(100, 28, a));
    ASSERT_TRUE(frame.GetPixel(100, 29, b));
    EXPECT_NEAR(a.GetRed(), 10, 2);
    EXPECT_NEAR(a.GetBlue(), 30, 2);
    EXPECT_NEAR(b.GetRed(), 200, 2);
    EXPECT_NEAR(b.GetBlue(), 220, 2);

    // Without a title there is no title bar, and the inset falls to 0.
    window->SetTitle(DString());
    EXPECT_EQ(window->GetTopInset(), 0);
  }
  // The colours are static and would otherwise carry over into later tests.
  CJWindow::SetTitleLineColours(CColor::CColorRGBA(96, 96, 96, 255), CColor::CColorRGBA(224, 224, 224, 255),
                                CColor::CColorRGBA(0, 0, 0, 96), CColor::CColorRGBA(255, 255, 255, 96));
  CJWindow::SetDefaultFont(nullptr);
}

TEST(ClassicDecoration, AnEmptyButtonIsSizedAsXXX) {
  CTestFont font;
  CJWindow::SetDefaultFont(&font);
  {
    CJWindow root(nullptr);
    auto* empty = new CJButton(&root, "", nullptr);
    auto* xxx = new CJButton(&root, "XXX", nullptr);
    root.AddChild(empty, 0, nullptr, 0, 0, 1);
    root.AddChild(xxx, 0, nullptr, 0, 0, 1);
    empty->SizeToTitle();
    xxx->SizeToTitle();
    EXPECT_EQ(empty->GetWidth(), xxx->GetWidth());
    EXPECT_EQ(empty->GetHeight(), xxx->GetHeight());
    // Three glyphs alone take 3 x 6 = 18, so the width must include margins too.
    EXPECT_GT(empty->GetWidth(), 18);
  }
  CJWindow::SetDefaultFont(nullptr);
}
