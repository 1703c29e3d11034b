// The screen's back surface and its way to the window: a system-memory surface in the
// screen's depth, shown whole or by rectangles, always through the window surface (SDL's copy
// in system memory that goes to the display by rectangles) unless a test or the vertical-blank
// wait asks for SDL's renderer.
//
// A window of the surface's own size is sent only the changed rectangles; where the pixel
// layouts match, the window surface is the back surface itself (else a copy converts into it).
// A larger window (the desktop full screen) shows the picture scaled to the largest size that
// fits with its sides kept, centred between black bars (port/PictureScaler.h), and each changed
// rectangle is scaled again alone. Mouse positions in the window map back to the picture's
// pixels (WindowToPicture), and the other way for warping the pointer.
// Rectangles that are all empty show nothing, unless the window was exposed or resized since
// the last present: then the whole picture is shown again.
// A fake presenter keeps the last picture for tests.
#pragma once

#include <cstdint>
#include <vector>

#include "port/PictureScaler.h"
#include "port/Window.h"

namespace port {

struct PresentRect {
  int32_t left, top, right, bottom;
};

class Presenter {
 public:
  virtual ~Presenter() = default;
  // A back surface of width x height at 16 (5-6-5 or 5-5-5), 24 or 32 bits per pixel.
  virtual bool Open(HWND window, int width, int height, int bitsPerPixel, bool is565) = 0;
  virtual void Close() = 0;
  virtual bool IsOpen() const = 0;
  virtual uint8_t* Pixels() = 0;
  virtual int Pitch() const = 0;  // bytes per row
  virtual int Width() const = 0;
  virtual int Height() const = 0;
  virtual int BitsPerPixel() const = 0;
  // Shows the surface; with rectangles only those parts are uploaded (count 0: all).
  virtual bool Present(const PresentRect* rects, int count) = 0;
  // While set, presents wait for the vertical blank.
  virtual void SetWaitForVerticalBlank(bool wait) { m_bWaitForVerticalBlank = wait; }
  bool WaitsForVerticalBlank() const { return m_bWaitForVerticalBlank; }

  // Copies those parts of another picture of the same size and depth (pitch bytes a row)
  // into the surface, then shows them; all of it when the window needs repainting. Pixels that
  // are the surface itself (a caller drawing straight into it) are shown without a copy.
  bool PresentFrom(const uint8_t* pixels, int pitch, const PresentRect* rects, int count);

  // True once after the surface may have lost its picture (a resize took it, or the window asked
  // for all of it while the caller draws in place): a caller drawing into Pixels() draws
  // everything again.
  bool TakePictureLost() {
    const bool lost = m_PictureLost;
    m_PictureLost = false;
    return lost;
  }

  // The window was exposed or resized: the next PresentFrom shows the whole surface.
  void InvalidateWindow() { m_RepaintAll = true; }
  bool NeedsRepaint() const { return m_RepaintAll; }
  // Presents that sent pixels to the window (not those that had nothing to show).
  uint64_t FramesShown() const { return m_FramesShown; }

  // A point of the window (SDL's window coordinates) as a pixel of the picture, kept inside it
  // when it lies on a bar; and a picture pixel's centre as a point of the window.
  virtual void WindowToPicture(int& x, int& y) const {
    (void)x;
    (void)y;
  }
  virtual void PictureToWindow(int& x, int& y) const {
    (void)x;
    (void)y;
  }
  // Where the picture is shown, in the window's output pixels (its own size when unscaled).
  virtual PictureRect ShownArea() const { return {0, 0, Width(), Height()}; }

 protected:
  // True when a rectangle list (count 0: the whole surface) has something to show.
  bool AnyToShow(const PresentRect* rects, int count) const;
  // Called before PresentFrom writes into Pixels(): the surface may move to another place.
  virtual bool PrepareSurface() { return true; }

  bool m_bWaitForVerticalBlank = false;
  bool m_RepaintAll = false;
  bool m_PictureLost = false;
  uint64_t m_FramesShown = 0;
};

// The presenter the screen uses: the SDL one unless a test installed another.
Presenter* GetPresenter();
// Installs a presenter (null restores the SDL one); returns the previous.
Presenter* SetPresenter(Presenter* presenter);
// The SDL presenter draws through its renderer even where the window surface would do
// (benchmarks and tests compare the two ways).
void SetPresentThroughRenderer(bool always);

// Keeps the last presented picture and counts presents.
class FakePresenter : public Presenter {
 public:
  bool Open(HWND window, int width, int height, int bitsPerPixel, bool is565) override;
  void Close() override;
  bool IsOpen() const override { return m_Open; }
  uint8_t* Pixels() override { return m_Open ? m_Surface.data() : nullptr; }
  int Pitch() const override { return m_Pitch; }
  int Width() const override { return m_Width; }
  int Height() const override { return m_Height; }
  int BitsPerPixel() const override { return m_Bits; }
  bool Present(const PresentRect* rects, int count) override;

  // At the next present the surface moves to new, black memory, as a resize moves SDL's window
  // surface: the picture drawn into the old one is lost.
  void LoseSurfaceAtNextPresent() { m_LoseSurface = true; }

  const std::vector<uint8_t>& LastPicture() const { return m_Shown; }
  int PresentCount() const { return m_Presents; }
  const std::vector<PresentRect>& LastRects() const { return m_LastRects; }
  bool Is565() const { return m_565; }

 private:
  bool m_Open = false;
  bool m_565 = true;
  int m_Width = 0, m_Height = 0, m_Bits = 0, m_Pitch = 0;
  int m_Presents = 0;
  std::vector<uint8_t> m_Surface;
  std::vector<uint8_t> m_Shown;
  std::vector<PresentRect> m_LastRects;
  bool m_LoseSurface = false;

 protected:
  bool PrepareSurface() override;
};

}  // namespace port
