// The splash shows a picture's overlays, drawn by the toolkit, with markers off.
#include <gtest/gtest.h>

#include "frame/Frame.h"
#include "frame/StandAloneFrame.h"
#include "platform/ScreenFrame.h"
#include "platform/Splash.h"
#include "port/Presenter.h"
#include "support/ScreenTestWindow.h"
#include "support/TestSupport.h"
#include "ui/FrameOverlays.h"

TEST(SplashOverlays, TheSplashDrawsThePicturesOverlaysWithoutMarkers) {
  testsupport::TempDataFolder folder;
  port::FakePresenter presenter;
  // The presenter is declared before the screen window opens and stays alive until it is closed.
  // The macro ends the test if opening fails, since a failed assertion inside a helper would not.
  ASSERT_NO_FATAL_FAILURE(testsupport::OpenScreenTestWindow(&presenter));
  CFrame picture;
  picture.Create(100, 50, 32);
  picture.FillAll(CColor::CColorRGBA(200, 100, 50, 255));
  auto* shown = new CFrame;
  shown->Create(10, 10, 32);
  shown->FillAll(CColor::CColorRGBA(0, 0, 250, 255));
  // The overlay names its image by the number this list returns, so the frame has to be added
  // before the overlay is filled in.
  const int32_t image = GetStandAloneFrameList().AddWithObject(shown, DString("Splash Overlay Test"));
  CFrameOverlayOptions options;
  auto* overlay = new CFrameOverlayFrameOverlay;
  overlay->m_Image = image;
  overlay->m_Position = CIntPair{5, 5};
  options.AddOverlay(overlay);
  auto* marker = new CFrameOverlayPositionMarker;
  marker->m_Position = CIntPair{50, 20};
  options.AddOverlay(marker);
  {
    CSplash splash;
    splash.SetHoldTime(0.0f);
    splash.ShowSplashFrame(&picture, &options, 0);
    CFrame* held = splash.GetPicture();
    ASSERT_NE(held, nullptr);
    EXPECT_NE(held, &picture) << "the caller's picture is left as it was";
    CColor colour;
    // The 10 by 10 overlay at (5, 5) covers pixels 5 to 14, so (7, 7) must show its blue of 250.
    held->GetPixel(7, 7, colour);
    EXPECT_EQ(colour.GetBlue(), 250);
    // (55, 25) is just beside the marker's position of (50, 20) and still has the picture's red.
    held->GetPixel(55, 25, colour);
    EXPECT_EQ(colour.GetRed(), 200) << "no marker on the splash";
    // The same pixel in the caller's picture keeps its blue of 50: the overlay was drawn on a
    // copy.
    picture.GetPixel(7, 7, colour);
    EXPECT_EQ(colour.GetBlue(), 50);
  }
  testsupport::CloseScreenTestWindow();
}
