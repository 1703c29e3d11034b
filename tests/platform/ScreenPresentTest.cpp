#include <cstring>

#include <SDL.h>
#include <gtest/gtest.h>

#include "blit/Color.h"
#include "blit/NormalBlitType.h"
#include "frame/DirtyRectFrame.h"
#include "frame/Frame.h"
#include "platform/MessagePump.h"
#include "platform/ScreenFrame.h"
#include "port/Presenter.h"
#include "port/Window.h"
#include "support/ScreenTestWindow.h"
#include "support/TestSupport.h"

namespace {

// What reaches the window on each present: only the rectangles written since the last one.
class ScreenPresentTest : public ::testing::Test {
 protected:
  void SetUp() override {
    ASSERT_NO_FATAL_FAILURE(testsupport::OpenScreenTestWindow(&m_Presenter));
    m_Screen = GetScreenFrame();
    ASSERT_TRUE(m_Screen->Present());  // whatever the mode set left
    m_Sprite.Create(16, 16, 32);
    m_Sprite.FillAll(CColor::CColorRGBA(200, 40, 40, 255));
  }
  void TearDown() override {
    port::SetPresentThroughRenderer(false);
    testsupport::CloseScreenTestWindow();
  }
  // The present showed nothing new.
  bool ShowedNothing(uint64_t shownBefore) const {
    if (m_Presenter.FramesShown() != shownBefore) return false;
    for (const port::PresentRect& r : m_Presenter.LastRects()) {
      if (r.left < r.right && r.top < r.bottom) return false;
    }
    return !m_Presenter.LastRects().empty();
  }
  // The shown picture holds the screen's pixels in rect.
  void ExpectShown(const CRect& rect) {
    const std::vector<uint8_t>& shown = m_Presenter.LastPicture();
    for (int32_t y = rect.top; y < rect.bottom; ++y) {
      const uint8_t* row =
          m_Screen->GetPixels() + (size_t(m_Screen->GetRowTable()[y]) + size_t(rect.left)) * 4;
      ASSERT_EQ(std::memcmp(shown.data() + size_t(y) * m_Presenter.Pitch() + size_t(rect.left) * 4, row,
                            size_t(rect.GetWidth()) * 4),
                0)
          << "row " << y;
    }
  }
  static uint32_t PixelAt(const std::vector<uint8_t>& picture, int32_t x, int32_t y) {
    uint32_t v = 0;
    std::memcpy(&v, picture.data() + (size_t(y) * 800 + size_t(x)) * 4, 4);
    return v & 0xFFFFFF;
  }
  testsupport::TempDataFolder m_Folder;
  port::FakePresenter m_Presenter;
  CScreenFrame* m_Screen = nullptr;
  CFrame m_Sprite;
};

TEST_F(ScreenPresentTest, ABlitSendsOnlyTheRectangleItWrote) {
  struct Case {
    CRect dest;
    CRect sent;  // empty: nothing
  };
  const Case cases[] = {
      {{100, 50, 116, 66}, {100, 50, 116, 66}},
      {{790, 590, 806, 606}, {790, 590, 800, 600}},  // cut at the screen's edges
      {{-8, -4, 8, 12}, {0, 0, 8, 12}},
      {{900, 10, 916, 26}, {0, 0, 0, 0}},  // outside: nothing written, nothing sent
  };
  for (const Case& c : cases) {
    m_Screen->Blit(&m_Sprite, CRect{0, 0, 16, 16}, c.dest, GetNormalBlitType());
    const uint64_t shown = m_Presenter.FramesShown();
    ASSERT_TRUE(m_Screen->Present());
    if (c.sent.GetWidth() <= 0) {
      EXPECT_TRUE(ShowedNothing(shown)) << c.dest.left;
      continue;
    }
    ASSERT_EQ(m_Presenter.LastRects().size(), 1u) << c.dest.left;
    const port::PresentRect& r = m_Presenter.LastRects()[0];
    EXPECT_TRUE(r.left == c.sent.left && r.top == c.sent.top && r.right == c.sent.right &&
                r.bottom == c.sent.bottom)
        << c.dest.left << ": " << r.left << "," << r.top << "," << r.right << "," << r.bottom;
    ExpectShown(c.sent);
  }
}

TEST_F(ScreenPresentTest, WritesTheScreenCannotFollowSendTheWholePicture) {
  m_Screen->FillRect(CRect{10, 10, 20, 20}, CColor::CColorRGBA(0, 255, 0, 255));
  ASSERT_TRUE(m_Screen->Present());
  EXPECT_TRUE(m_Presenter.LastRects().empty()) << "no rectangles: all of it";
  ExpectShown(CRect{0, 0, 800, 600});
}

void PaintSquare(CDirtyRectFrame* target) {
  target->FillRect(CRect{100, 100, 110, 110}, CColor::CColorRGBA(255, 0, 0, 255));
}

TEST_F(ScreenPresentTest, TheGamesDrawSendsTheChangedCellsThenNothing) {
  // Whatever earlier draws left dirty is sent and then the slot is clean.
  for (int i = 0; i < 3; ++i) {
    DrawThroughCurrentTarget(nullptr);
    ASSERT_TRUE(m_Screen->Present());
  }
  DrawThroughCurrentTarget(PaintSquare);
  ASSERT_TRUE(m_Screen->Present());
  ASSERT_EQ(m_Presenter.LastRects().size(), 1u);
  EXPECT_EQ(m_Presenter.LastRects()[0].left, 100);
  EXPECT_EQ(m_Presenter.LastRects()[0].bottom, 110);
  ExpectShown(CRect{100, 100, 110, 110});

  // A present copies the cells of the slot's last present once more, then nothing.
  DrawThroughCurrentTarget(nullptr);
  ASSERT_TRUE(m_Screen->Present());
  ASSERT_EQ(m_Presenter.LastRects().size(), 1u);
  const int presents = m_Presenter.PresentCount();
  const uint64_t shown = m_Presenter.FramesShown();
  for (int i = 0; i < 5; ++i) {
    DrawThroughCurrentTarget(nullptr);
    ASSERT_TRUE(m_Screen->Present());
  }
  EXPECT_TRUE(ShowedNothing(shown));
  EXPECT_EQ(m_Presenter.PresentCount(), presents + 5) << "the screen still presents each frame";
}

// The screen's pixels are the presenter's surface: nothing is copied between them, and a
// surface that moves without its picture is drawn again from the drawing target.
TEST_F(ScreenPresentTest, TheScreenDrawsIntoTheSurfaceAndRedrawsWhatAMoveLost) {
  DrawThroughCurrentTarget(PaintSquare);
  ASSERT_TRUE(m_Screen->Present());
  ASSERT_EQ(m_Screen->GetPixels(), m_Presenter.Pixels());
  const CRect square{100, 100, 110, 110};
  const uint32_t red = PixelAt(m_Presenter.LastPicture(), 105, 105);
  EXPECT_NE(red, 0u);

  m_Presenter.LoseSurfaceAtNextPresent();
  DrawThroughCurrentTarget(nullptr);
  ASSERT_TRUE(m_Screen->Present());
  EXPECT_EQ(m_Screen->GetPixels(), m_Presenter.Pixels()) << "the screen follows the moved surface";
  EXPECT_EQ(PixelAt(m_Presenter.LastPicture(), 105, 105), 0u) << "the move lost the picture";

  // The next frame draws everything again (the square included, the scene draws it each frame).
  DrawThroughCurrentTarget(PaintSquare);
  ASSERT_TRUE(m_Screen->Present());
  EXPECT_EQ(PixelAt(m_Presenter.LastPicture(), 105, 105), red);
  ExpectShown(CRect{0, 0, 800, 600});

  // A closed presenter leaves the screen its own pixels, with the picture kept by the target.
  m_Presenter.Close();
  CScreenFrame* screen = GetScreenFrame();
  EXPECT_NE(screen->GetPixels(), nullptr);
  EXPECT_NE(screen->GetPixels(), m_Presenter.Pixels());
  screen->FillRect(square, CColor::CColorRGBA(0, 255, 0, 255));
}

TEST_F(ScreenPresentTest, AnExposeOrResizeRepaintsTheWholePicture) {
  for (bool fullScreen : {false, true}) {
    ASSERT_TRUE(m_Screen->SetMode(fullScreen));
    ASSERT_TRUE(m_Screen->Present());
    for (uint8_t event : {SDL_WINDOWEVENT_EXPOSED, SDL_WINDOWEVENT_SIZE_CHANGED}) {
      SDL_Event e{};
      e.type = SDL_WINDOWEVENT;
      e.window.event = event;
      port::QueueMessagesForSdlEvent(e);
      // Nothing changed on the screen, yet all of it is shown again, once.
      const uint64_t shown = m_Presenter.FramesShown();
      ASSERT_TRUE(m_Screen->Present());
      EXPECT_EQ(m_Presenter.FramesShown(), shown + 1) << fullScreen;
      EXPECT_TRUE(m_Presenter.LastRects().empty()) << fullScreen;
      ExpectShown(CRect{0, 0, 800, 600});
      ASSERT_TRUE(m_Screen->Present());
      EXPECT_TRUE(ShowedNothing(shown + 1)) << fullScreen;
      port::ClearMessageQueue();
    }
  }
  // A window's paint message shows the whole picture too.
  ASSERT_TRUE(m_Screen->SetMode(false));
  const uint64_t shown = m_Presenter.FramesShown();
  MainWindowProcedure(port::GetMainWindow(), port::WM_PAINT, 0, 0);
  EXPECT_EQ(m_Presenter.FramesShown(), shown + 1);
  ASSERT_EQ(m_Presenter.LastRects().size(), 1u);
  EXPECT_EQ(m_Presenter.LastRects()[0].right, 800);
}

}  // namespace
