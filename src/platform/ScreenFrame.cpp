/*
 * Holds the game's screen picture and sends it to the window through the presenter. Drawing notes
 * the rectangles it changes, Present uploads them, and FollowSurface then checks whether the
 * presenter's pixels, which the frame borrows when they fit, have moved. SetMode releases the old
 * surface and calls InitSurface for the new one. Fades and brightness take effect in Blit, which
 * may replace the normal blit type. The last part chooses the off-screen frame in which a scene is
 * composed before it goes to the screen.
 */
#include "platform/ScreenFrame.h"

#include <algorithm>
#include <cstring>
#include <memory>

#include "blit/BlitTables.h"
#include "blit/BrightnessBlitTypes.h"
#include "blit/NormalBlitType.h"
#include "core/Application.h"
#include "core/ConfigFile.h"
#include "core/FatalError.h"
#include "frame/DirtyRectFrame.h"
#include "platform/GameBase.h"
#include "platform/Keyboard.h"
#include "platform/VSynchSwitch.h"
#include "port/Clock.h"
#include "port/Display.h"
#include "port/Exit.h"
#include "port/Presenter.h"
#include "port/Window.h"

namespace {

// Kept outside the object, so that asking whether a screen exists does not create one through
// GetScreenFrame.
bool g_bScreenExists = false;

}  // namespace

bool ScreenFrameExists() { return g_bScreenExists; }
void SetScreenFrameExists(bool exists) { g_bScreenExists = exists; }

// Filters the driver's modes, sorts them by width and then height, and keeps one entry for each
// size. PickScreenMode relies on this ascending order.
std::vector<CScreenMode> BuildScreenModeTable(const std::vector<CScreenMode>& driverModes,
                                              uint32_t askedDepth) {
  std::vector<CScreenMode> table;
  for (const CScreenMode& mode : driverModes) {
    bool depthOk = mode.m_BitsPerPixel == askedDepth || (askedDepth == 24 && mode.m_BitsPerPixel == 32);
    if (!depthOk || mode.m_Height == 0) continue;
    float aspect = static_cast<float>(mode.m_Width) / static_cast<float>(mode.m_Height);
    // Lets through shapes near 4:3: 800 x 600 is 1.333 and 1280 x 1024 is 1.25, while 1920 x 1080
    // is 1.778 and is dropped. The height was tested for zero before the division.
    if (!(aspect > 1.233333f && aspect < 1.433333f)) continue;
    if (mode.m_Width < 640 || mode.m_Height < 480 || mode.m_Width > 999999 || mode.m_Height > 999999)
      continue;
    // The limit applies before duplicates are removed, so repeated sizes use up places too.
    if (table.size() >= 100) continue;
    table.push_back(mode);
  }
  // The stable sort keeps the driver's order among equal sizes, and the pass below keeps the first
  // of them. When 24 bits are asked for and a size is listed at both 24 and 32, the one listed
  // first stays.
  std::stable_sort(table.begin(), table.end(), [](const CScreenMode& a, const CScreenMode& b) {
    return a.m_Width != b.m_Width ? a.m_Width < b.m_Width : a.m_Height < b.m_Height;
  });
  std::vector<CScreenMode> unique;
  for (const CScreenMode& mode : table) {
    if (!unique.empty() && unique.back().m_Width == mode.m_Width && unique.back().m_Height == mode.m_Height)
      continue;
    unique.push_back(mode);
  }
  return unique;
}

// Looks for an exact match first, then for the first entry at least as large in both directions,
// and writes the choice back into the arguments. With 640 x 480 and 1024 x 768 in the table, 800 x
// 600 becomes 1024 x 768. On failure all three arguments are set to 0.
bool PickScreenMode(const std::vector<CScreenMode>& table, uint32_t& width, uint32_t& height,
                    uint32_t& depth) {
  for (const CScreenMode& mode : table) {
    if (mode.m_Width == width && mode.m_Height == height && mode.m_BitsPerPixel == depth) return true;
  }
  for (const CScreenMode& mode : table) {
    if (mode.m_Width >= width && mode.m_Height >= height) {
      width = mode.m_Width;
      height = mode.m_Height;
      depth = mode.m_BitsPerPixel;
      return true;
    }
  }
  width = height = depth = 0;
  return false;
}

CScreenFrame::CScreenFrame() {
  // Filled every frame: sized once, so an idle frame allocates nothing.
  m_Changed.reserve(kMaxChangedRects);
  m_PresentRects.reserve(kMaxChangedRects);
}

CScreenFrame::~CScreenFrame() {
  ReleaseSurface();
  g_bScreenExists = false;
}

bool CScreenFrame::HasSurface() const { return port::GetPresenter()->IsOpen(); }

void CScreenFrame::ReleaseSurface() {
  port::Presenter* presenter = port::GetPresenter();
  if (presenter->IsOpen()) {
    // No old picture may stay visible.
    ClearAll();
    for (uint32_t i = 0; i < m_BackBufferCount + 1; ++i) Present();
    presenter->Close();
  }
  // Comes after the clearing, which still needs the pixels, and after the close, when the
  // presenter's memory must no longer be used.
  if (IsBorrowingPixels()) StopBorrowing();
}

// Runs at each GetScreenFrame call, so it compares just the pixel pointer and leaves the full
// check to FollowSurface.
void CScreenFrame::CheckSurface() {
  if (!IsBorrowingPixels()) return;
  port::Presenter* presenter = port::GetPresenter();
  if (!presenter->IsOpen() || presenter->Pixels() != GetPixels()) FollowSurface();
}

// Borrows the presenter's pixels when they match this frame, and stops borrowing when they no
// longer do. Call it after anything that may have remade the surface.
void CScreenFrame::FollowSurface() {
  port::Presenter* presenter = port::GetPresenter();
  const int32_t bytes = GetBytesPerPixel();
  uint8_t* pixels = presenter->IsOpen() ? presenter->Pixels() : nullptr;
  const int32_t pitch = pixels != nullptr ? presenter->Pitch() : 0;
  // The row table counts in pixels, so the pitch must be a whole number of them: 3200 bytes at 4
  // bytes a pixel is 800.
  const bool fits = pixels != nullptr && bytes > 0 && presenter->BitsPerPixel() == 8 * bytes &&
                    presenter->Width() == GetWidth() && presenter->Height() == GetHeight() && pitch > 0 &&
                    pitch % bytes == 0;
  const bool lost = presenter->TakePictureLost();
  // A surface that moved may hold anything (SDL can remake it without a sign), so whatever the
  // presenter carried along, everything is drawn again, once.
  bool moved = false;
  if (fits) {
    const uint32_t* rows = GetRowTable();
    // The second row's offset is the pitch in pixels, so a surface at the same address with
    // another pitch counts as changed. A frame of one row has no such entry to compare.
    const bool same = IsBorrowingPixels() && GetPixels() == pixels && rows != nullptr &&
                      (GetHeight() < 2 || rows[1] == uint32_t(pitch / bytes));
    if (!same) {
      // Remembered before BorrowPixels changes the answer. A first borrowing is not a move and
      // does not ask for a full redraw.
      const bool wasBorrowing = IsBorrowingPixels();
      if (BorrowPixels(pixels, pitch / bytes, size_t(pitch) * size_t(GetHeight()))) {
        moved = wasBorrowing;
      } else if (wasBorrowing) {
        StopBorrowing();
        moved = true;
      }
    }
  } else if (IsBorrowingPixels()) {
    StopBorrowing();
    moved = true;
  }
  // The drawing target sends all of it on its next present.
  if (lost || moved) MarkCurrentDirtyRectFrameChanged();
}

// The size and depth are both input and output. On success depth holds the depth in use, which may
// differ from askedDepth; on failure width and height are 0.
bool CScreenFrame::InitSurface(uint32_t& width, uint32_t& height, uint32_t& depth, uint32_t askedDepth) {
  g_bScreenExists = true;
  port::Presenter* presenter = port::GetPresenter();
  // Nothing is rebuilt when the open surface already has this size, depth and window style.
  if (presenter->IsOpen() && static_cast<uint32_t>(GetWidth()) == width &&
      static_cast<uint32_t>(GetHeight()) == height && presenter->BitsPerPixel() == static_cast<int>(depth) &&
      port::IsWindowFullScreen(port::GetMainWindow()) == IsFullScreen()) {
    return true;
  }
  ReleaseSurface();
  port::HWND window = port::GetMainWindow();
  bool ok = window != nullptr;
  if (ok && !IsFullScreen()) {
    uint32_t desktop = port::GetDesktopDepth();
    if (askedDepth == 16 || askedDepth == 24 || askedDepth == 32) {
      ok = desktop == 16 || desktop == 24 || desktop == 32;
    } else if (askedDepth == 8 && (desktop == 24 || desktop == 32)) {
      ShowFatalDataError(
          "BAD SCREEN MODE",
          "You are tring to run it 8 bit mode.  You must set your screen to 256 (8-bit), 32768 "
          "(15-bit), or 65536 (16-bit) color mode before running this application in a window.");
      port::PortExitProcess(-1);
    }
    // A windowed picture takes the desktop's depth: asking for 16 bits on a 32-bit desktop gives
    // 32.
    depth = desktop;
  }
  if (ok) {
    std::vector<CScreenMode> driver;
    for (const port::DisplayMode& mode : port::GetDisplayModes()) {
      driver.push_back({mode.width, mode.height, mode.bitsPerPixel});
    }
    m_Modes = BuildScreenModeTable(driver, depth);
    if (IsFullScreen()) {
      // The desktop keeps its own mode and the presenter scales the picture to it, so the game
      // stays at its own size: in the depth of the mode picked from the table, or, where the
      // table has none (a wide desktop that lists only itself), in the desktop's own when it is
      // at least 640 x 480 and of the asked depth.
      uint32_t pickedWidth = width, pickedHeight = height;
      // The size goes in as copies, so that a larger mode does not change the game's own size;
      // depth is passed directly and takes the depth of the mode found.
      ok = PickScreenMode(m_Modes, pickedWidth, pickedHeight, depth);
      if (!ok) {
        const port::DisplayMode desktop = port::GetDesktopMode();
        const bool depthFits =
            desktop.bitsPerPixel == askedDepth || (askedDepth == 24 && desktop.bitsPerPixel == 32);
        if (depthFits && desktop.width >= 640 && desktop.height >= 480) {
          // Has to be set here, because the failed pick has zeroed it.
          depth = desktop.bitsPerPixel;
          ok = true;
        }
      }
    }
  }
  if (ok) {
    port::SetWindowFullScreen(window, IsFullScreen());
    m_BackBufferCount = 0;
    m_b565 = 1;
    // Only a 16-bit surface has a colour layout to choose; the user's choice is read (and
    // written back, so that it shows in the file) then, and left alone at other depths.
    if (depth == 16) {
      const CConfigFile& settings = GetSettingsFile();
      const int32_t legacy =
          ReadConfigInt(settings.GetFileName(), settings.GetSection(), "Use Legacy Color Mode", 0);
      WriteConfigInt(settings.GetFileName(), settings.GetSection(), "Use Legacy Color Mode", legacy);
      if (legacy != 0) m_b565 = 0;
    }
    // Create runs only after the presenter has opened. If either one fails, the block below closes
    // the presenter again.
    ok = presenter->Open(window, static_cast<int>(width), static_cast<int>(height), static_cast<int>(depth),
                         m_b565 != 0) &&
         Create(static_cast<int32_t>(width), static_cast<int32_t>(height), static_cast<int32_t>(depth));
  }
  if (!ok) {
    presenter->Close();
    width = height = 0;
    return false;
  }
  // Must follow Create, since it compares the presenter with this frame's size and depth.
  FollowSurface();
  // With no back buffers this makes two rounds of clearing and presenting.
  m_PagesToClear = m_BackBufferCount + 2;
  ClearAllPages();
  return true;
}

void CScreenFrame::ClearAllPages() {
  for (uint32_t i = 0; i < m_PagesToClear; ++i) {
    ClearAll();
    Present();
  }
}

bool CScreenFrame::SetMode(bool fullScreen) {
  // SDL puts the pointer back at its old place in window points, which in a window of another
  // size or scale is another point of the picture: the pointer keeps the game's point instead.
  CMouse* mouse = GetMouse();
  // Asked before ReleaseSurface, after which HasSurface would answer false.
  const bool keepPointer = HasSurface() && port::IsPointerInWindow(port::GetMainWindow());
  const CMousePoint pointer = mouse->GetPosition();
  ReleaseSurface();
  m_bFullScreen = fullScreen ? 1 : 0;
  uint32_t width = 800, height = 600, depth = GetDefaultFrameBitDepth();
  bool ok = InitSurface(width, height, depth, depth);
  // A default of 32 bits is tried again at 24 and then at 16; another default gets one attempt.
  // The size is set anew each time because a failed InitSurface zeroes it.
  if (!ok && GetDefaultFrameBitDepth() == 32) {
    width = 800, height = 600, depth = 24;
    ok = InitSurface(width, height, depth, 24);
    if (!ok) {
      width = 800, height = 600, depth = 16;
      ok = InitSurface(width, height, depth, 16);
    }
  }
  if (ok) {
    // Written after success, so a mode that could not be opened does not replace the stored
    // choice.
    GetSettingsFile().WriteInt("Full Screen", fullScreen ? 1 : 0);
    if (keepPointer) mouse->SetPosition(pointer.x, pointer.y);
  }
  return ok;
}

// Collects what the next Present has to upload. Empty or inverted rectangles are ignored, as is
// everything once the whole screen is marked.
void CScreenFrame::NoteChanged(const CRect& rect) {
  if (m_bWholeChanged || rect.left >= rect.right || rect.top >= rect.bottom) return;
  // The planes of one run-length blit write the same rectangle.
  if (!m_Changed.empty()) {
    // Compared with the last entry alone, which keeps the test cheap: after {0, 0, 100, 50}, a
    // rectangle {10, 10, 20, 20} adds nothing. Overlaps with earlier entries stay in the list.
    const CRect& last = m_Changed.back();
    if (rect.left >= last.left && rect.top >= last.top && rect.right <= last.right &&
        rect.bottom <= last.bottom) {
      return;
    }
  }
  // Past a few hundred pieces one upload of everything is cheaper than many small ones.
  if (m_Changed.size() >= kMaxChangedRects) {
    m_bWholeChanged = true;
    return;
  }
  m_Changed.push_back(rect);
}

bool CScreenFrame::Present() {
  port::Presenter* presenter = port::GetPresenter();
  // Returns before the list is cleared, so changes noted during a full-screen lock go out with a
  // later Present.
  if (!presenter->IsOpen() || (IsFullScreen() && m_bLocked) || GetPixels() == nullptr) return false;
  presenter->SetWaitForVerticalBlank(GetVSynchSwitch() != 0);
  // The pitch in pixels is read from the second row's offset, or is the width when there are fewer
  // than two rows. At 800 pixels and 32 bits, pitchBytes is 3200.
  int32_t pitch =
      GetRowTable() != nullptr && GetHeight() > 1 ? static_cast<int32_t>(GetRowTable()[1]) : GetWidth();
  int32_t pitchBytes = pitch * static_cast<int32_t>(presenter->BitsPerPixel() / 8);
  bool ok;
  if (m_bWholeChanged) {
    ok = presenter->PresentFrom(GetPixels(), pitchBytes, nullptr, 0);
  } else {
    m_PresentRects.clear();
    for (const CRect& r : m_Changed) m_PresentRects.push_back({r.left, r.top, r.right, r.bottom});
    // An empty rectangle when nothing changed: the presenter shows nothing, unless the
    // window lost its picture.
    if (m_PresentRects.empty()) m_PresentRects.push_back({0, 0, 0, 0});
    ok = presenter->PresentFrom(GetPixels(), pitchBytes, m_PresentRects.data(),
                                static_cast<int>(m_PresentRects.size()));
  }
  // Forgotten whatever PresentFrom answered; a lost picture is dealt with by FollowSurface, which
  // has everything drawn again.
  m_Changed.clear();
  m_bWholeChanged = false;
  FollowSurface();
  return ok;
}

// This and the similar overrides below mark the whole screen before they draw, because they do not
// work out which pixels the base method will touch. A new drawing override has to note its change
// as well, or Present would not send it.
bool CScreenFrame::DrawRenderable(CRenderableObject* renderable) {
  NoteAllChanged();
  return CFrame::DrawRenderable(renderable);
}
void CScreenFrame::ClearRect(const CRect& rect) {
  NoteAllChanged();
  CFrame::ClearRect(rect);
}
void CScreenFrame::ClearAll() {
  NoteAllChanged();
  CFrame::ClearAll();
}
void CScreenFrame::FillAll(const CColor& colour) {
  NoteAllChanged();
  CFrame::FillAll(colour);
}
void CScreenFrame::FillBytes(uint8_t value) {
  NoteAllChanged();
  CFrame::FillBytes(value);
}
void CScreenFrame::FillRect(const CRect& rect, const CColor& colour) {
  NoteAllChanged();
  CFrame::FillRect(rect, colour);
}
// The kernels ask with the rectangle they write, in pixel coordinates.
uint8_t* CScreenFrame::GetPixelsForWrite(const CRect& rect) {
  // A rectangle that covers the frame sets the single flag, which spares the list and later
  // entries.
  if (rect.left <= 0 && rect.top <= 0 && rect.right >= GetWidth() && rect.bottom >= GetHeight()) {
    NoteAllChanged();
  } else {
    NoteChanged(rect);
  }
  return CFrame::GetPixelsForWrite(rect);
}
void CScreenFrame::DrawLineThin(int32_t x1, int32_t y1, int32_t x2, int32_t y2, const CColor& colour) {
  NoteAllChanged();
  CFrame::DrawLineThin(x1, y1, x2, y2, colour);
}
void CScreenFrame::DrawLine(float x1, float y1, float x2, float y2, const CColor& colour, float width) {
  NoteAllChanged();
  CFrame::DrawLine(x1, y1, x2, y2, colour, width);
}
void CScreenFrame::SetPixel(int32_t x, int32_t y, const CColor& colour) {
  NoteAllChanged();
  CFrame::SetPixel(x, y, colour);
}
void CScreenFrame::FillRectBlended(const CRect& rect, const CColor& colour) {
  NoteAllChanged();
  CFrame::FillRectBlended(rect, colour);
}
void CScreenFrame::RemapRect(const CRect& rect, CPalette* remap) {
  NoteAllChanged();
  CFrame::RemapRect(rect, remap);
}

// Sends one rectangle at once and leaves the noted changes alone, so the next Present still
// uploads them. Unlike Present, it does not look at the lock.
void CScreenFrame::PresentRect(const CRect& rect) {
  port::Presenter* presenter = port::GetPresenter();
  if (!presenter->IsOpen() || GetPixels() == nullptr) return;
  int32_t pitch =
      GetRowTable() != nullptr && GetHeight() > 1 ? static_cast<int32_t>(GetRowTable()[1]) : GetWidth();
  port::PresentRect r{rect.left, rect.top, rect.right, rect.bottom};
  presenter->PresentFrom(GetPixels(), pitch * static_cast<int32_t>(presenter->BitsPerPixel() / 8), &r, 1);
  FollowSurface();
}

// The lock is a flag and not a count: one Unlock ends it however often Lock was called. It holds
// back Present in full screen only.
bool CScreenFrame::Lock() {
  if (GetPixels() == nullptr) return false;
  m_bLocked = true;
  return true;
}

void CScreenFrame::Unlock() { m_bLocked = false; }

void CScreenFrame::SetBrightness(float value) {
  m_Brightness = value < 0 ? 0.0f : value;
  if (port::GetPresenter()->BitsPerPixel() == 8 && m_ScreenPalette.GetKind() == CPalette::kColors) {
    // Copied because SetScreenPalette writes m_ScreenPalette while it reads its argument.
    CPalette copy;
    copy.CopyFrom(m_ScreenPalette);
    SetScreenPalette(copy);
  }
}

void CScreenFrame::SetScreenPalette(const CPalette& palette) {
  m_ScreenPalette.SetKind(CPalette::kColors);
  // A brightness of 1.5 adds 64 to each channel and 2.0 adds 128, with the sum held at 255. Up to
  // 1.01 nothing is added.
  int32_t lift = m_Brightness > 1.01f ? static_cast<int32_t>((m_Brightness - 1.0f) * 128.0f) : 0;
  for (int32_t i = 0; i < 256; ++i) {
    uint8_t r = 0, g = 0, b = 0;
    if (palette.GetKind() == CPalette::kColors) palette.GetEntry(i, r, g, b);
    // The first and last entries are forced to black and white before the lift, whatever the given
    // palette holds.
    if (i == 0) r = g = b = 0;
    if (i == 255) r = g = b = 255;
    auto up = [lift](uint8_t c) { return static_cast<uint8_t>(std::clamp(c + lift, 0, 255)); };
    m_ScreenPalette.SetEntry(i, up(r), up(g), up(b));
  }
  // Rebuilt after the last entry is set, so that the tables match the finished palette.
  BuildPaletteColorTables(m_ScreenPalette);
}

// Uses the rectangles and the blit type only when all three are given; otherwise the whole picture
// goes to the top left corner with the normal type. The picture must not be null.
void CScreenFrame::DrawPicture(CFrameInterface* picture, const CRect* sourceRect, const CRect* destRect,
                               CBlitType* blitType) {
  if (sourceRect != nullptr && destRect != nullptr && blitType != nullptr) {
    Blit(picture, *sourceRect, *destRect, blitType);
  } else {
    CRect all{0, 0, picture->GetWidth(), picture->GetHeight()};
    Blit(picture, all, all, GetNormalBlitType());
  }
  Present();
}

// Blocks until the fade is done. In a window, or with zero milliseconds, the gradual part is
// skipped and the target is set at once. At 8 bits the palette is changed without drawing the
// picture again.
void CScreenFrame::FadePalette(CFrameInterface* picture, const CRect* sourceRect, const CRect* destRect,
                               CBlitType* blitType, const CPalette* target, uint32_t milliseconds) {
  if (target == nullptr) return;
  bool drawsPicture = picture != nullptr && port::GetPresenter()->BitsPerPixel() != 8;
  if (IsFullScreen() && milliseconds > 0) {
    uint8_t start[768] = {};
    if (m_ScreenPalette.GetKind() == CPalette::kColors) {
      // Each entry is stored as blue, green, red, so red is at offset 2; the mixing below reads it
      // in the same order. Without a colour palette the fade starts from black.
      for (int32_t i = 0; i < 256; ++i)
        m_ScreenPalette.GetEntry(i, start[i * 3 + 2], start[i * 3 + 1], start[i * 3]);
    }
    uint32_t t0 = port::PortTickCount();
    for (;;) {
      uint32_t now = port::PortTickCount();
      // The unsigned difference stays right when the tick counter wraps. After 250 of 1000 ms t is
      // 0.25, so a channel going from 200 to 100 stands at 175.
      float t = std::min(1.0f, static_cast<float>(now - t0) / static_cast<float>(milliseconds));
      CPalette step;
      step.SetKind(CPalette::kColors);
      for (int32_t i = 0; i < 256; ++i) {
        uint8_t r = 0, g = 0, b = 0;
        if (target->GetKind() == CPalette::kColors) target->GetEntry(i, r, g, b);
        auto mix = [t](uint8_t from, uint8_t to) {
          return static_cast<uint8_t>(static_cast<int32_t>(from + (static_cast<int32_t>(to) - from) * t));
        };
        step.SetEntry(i, mix(start[i * 3 + 2], r), mix(start[i * 3 + 1], g), mix(start[i * 3], b));
      }
      SetScreenPalette(step);
      if (drawsPicture) DrawPicture(picture, sourceRect, destRect, blitType);
      // Tested after the step has been set and drawn, so the step with t = 1 is shown before the
      // loop ends.
      if (now - t0 >= milliseconds) break;
      uint32_t frame = now;
      WaitForNextScreenFrame(frame);
    }
  }
  SetScreenPalette(*target);
  if (drawsPicture) {
    for (int i = 0; i < 4; ++i) DrawPicture(picture, sourceRect, destRect, blitType);
  }
}

void CScreenFrame::FadePaletteToBlack(CFrameInterface* picture, const CRect* sourceRect,
                                      const CRect* destRect, CBlitType* blitType, uint32_t milliseconds) {
  CPalette black;
  black.SetKind(CPalette::kColors);
  for (int32_t i = 0; i < 256; ++i) black.SetEntry(i, 0, 0, 0);
  FadePalette(picture, sourceRect, destRect, blitType, &black, milliseconds);
}

// Starts from the full duration whatever the present level is. Without blocking, the fade moves on
// through calls to UpdateFade.
void CScreenFrame::FadeIn(float seconds, bool blocking) {
  m_FadeDuration = m_FadeRemaining = seconds;
  m_FadeState = FADE_IN;
  m_HoldTime = 5.0f;
  if (blocking) RunFadeLoop();
}

void CScreenFrame::FadeOut(float seconds, float holdTime, bool blocking) {
  m_FadeDuration = m_FadeRemaining = seconds;
  m_FadeState = FADE_OUT;
  m_HoldTime = holdTime;
  if (blocking) RunFadeLoop();
}

void CScreenFrame::UpdateFade(float seconds) {
  // The hold time runs down while the screen is practically black, even when no fade is active.
  if (m_FadeLevel <= 0.001f) {
    m_HoldTime -= seconds;
    if (m_HoldTime < 0) {
      // A screen left black too long brightens again by itself.
      m_FadeState = FADE_IN;
      m_FadeDuration = m_FadeRemaining = 1.0f;
      m_HoldTime = 5.0f;
    }
  }
  if (m_FadeState == FADE_IDLE) return;
  m_FadeRemaining -= seconds;
  if (m_FadeRemaining < 0) m_FadeRemaining = 0;
  // With 0.5 s left of 2 s the ratio is 0.25, so a fade-in is at level 0.75 and a fade-out at
  // 0.25. A duration of zero gives ratio 0 and finishes in this call.
  float ratio = m_FadeDuration > 0 ? m_FadeRemaining / m_FadeDuration : 0.0f;
  m_FadeLevel = m_FadeState == FADE_IN ? 1.0f - ratio : ratio;
  if (m_FadeRemaining == 0) {
    m_FadeLevel = m_FadeState == FADE_IN ? 1.0f : 0.0f;
    m_FadeState = FADE_IDLE;
  }
}

void CScreenFrame::RunFadeLoop() {
  if (GetPixels() == nullptr) {
    // With no picture to draw, the fade jumps to its end, so nobody waits for it.
    m_FadeLevel = m_FadeState == FADE_IN ? 1.0f : 0.0f;
    m_FadeState = FADE_IDLE;
    return;
  }
  // Each step draws from this untouched copy. Drawing from the screen itself would darken a
  // picture that was already darkened by the step before.
  CFrame copy;
  if (!copy.Create(GetWidth(), GetHeight(), static_cast<int32_t>(port::GetPresenter()->BitsPerPixel())))
    return;
  CRect all{0, 0, GetWidth(), GetHeight()};
  copy.Blit(this, all, all, nullptr);
  uint32_t last = port::PortTickCount();
  uint32_t frame = last;
  while (m_FadeState != FADE_IDLE) {
    uint32_t now = port::PortTickCount();
    UpdateFade(static_cast<float>(now - last) * 0.001f);
    last = now;
    // The null blit type stands for the normal one, which this class's Blit adjusts to the present
    // fade level.
    Blit(&copy, all, all, nullptr);
    Present();
    WaitForNextScreenFrame(frame);
  }
}

void WaitForNextScreenFrame(uint32_t& frameStart) {
  // 16 ms: a little faster than the display, never slower.
  const uint32_t elapsed = port::PortTickCount() - frameStart;
  // If 10 ms have passed it sleeps 6 ms; after 16 ms or more it does not sleep. The next frame
  // counts from the end of the wait, so lost time is not made up.
  if (elapsed < 16) port::SleepMilliseconds(16 - elapsed);
  frameStart = port::PortTickCount();
}

// Fade and brightness cost nothing on the ordinary path: they only change the blit type
// of a "Normal" blit, and only when the change is large enough to see.
bool CScreenFrame::Blit(CFrameInterface* source, const CRect& sourceRect, const CRect& destRect,
                        CBlitType* blitType) {
  // Null counts as the normal type. Any other type is passed on unchanged, so fade and brightness
  // do not affect it.
  CBlitType* requested = blitType != nullptr ? blitType : GetNormalBlitType();
  if (requested == GetNormalBlitType()) {
    ScreenBlitChoice choice = ChooseScreenBlit(
        GetEffectiveLevel(), static_cast<uint32_t>(port::GetPresenter()->BitsPerPixel()), Is565());
    CBlitType* chosen = ApplyScreenBlitChoice(choice, requested);
    // The brightness types draw the screen's own depth; any other source keeps "Normal"
    // rather than drawing nothing.
    if (chosen->SelectKernel(source, this) != nullptr) requested = chosen;
  }
  // The kernel notes the rectangle it writes (GetPixelsForWrite).
  return CFrame::Blit(source, sourceRect, destRect, requested);
}

// Creates the screen at the first call and checks a borrowed surface at each one. Keep the
// returned pointer if needed, but fetch the pixels anew, since they can move.
CScreenFrame* GetScreenFrame() {
  static std::unique_ptr<CScreenFrame> screen(new CScreenFrame());
  screen->CheckSurface();
  return screen.get();
}

namespace {

// Uses the game's set of targets when it has one and a local set otherwise. They are separate, so
// a frame installed in the local set is not carried over to the game's.
CDrawingTargets& Targets() {
  if (CGameBase* game = GetGameBase()) {
    if (CDrawingTargets* owned = game->GetDrawingTargets()) return *owned;
  }
  static CDrawingTargets s_Own;
  return s_Own;
}

}  // namespace

// Leaves level untouched when it answers false.
bool CScreenFrame::GetOutputLevel(float& level) {
  if (!ScreenFrameExists()) return false;
  level = GetEffectiveLevel();
  return true;
}

CDrawingTargets::CDrawingTargets() = default;
// Deletes the fallback frame, which is created here; the installed frame stays with whoever
// installed it.
CDrawingTargets::~CDrawingTargets() { delete m_pFallback; }

// An installed frame wins. Otherwise a 32-bit fallback is made at the screen's size, or at 800 x
// 600 while the screen has none.
CDirtyRectFrame* GetCurrentDirtyRectFrame() {
  CDrawingTargets& targets = Targets();
  if (targets.m_pCurrent != nullptr) return targets.m_pCurrent;
  CScreenFrame* screen = GetScreenFrame();
  const int32_t width = screen->GetWidth() > 0 ? screen->GetWidth() : 800;
  const int32_t height = screen->GetHeight() > 0 ? screen->GetHeight() : 600;
  CDirtyRectFrame*& fallback = targets.m_pFallback;
  if (fallback == nullptr) fallback = new CDirtyRectFrame();
  // Resized in place: the root window and the props keep this frame across draws and modes.
  if (fallback->GetWidth() != width || fallback->GetHeight() != height || fallback->GetPixels() == nullptr) {
    fallback->Create(width, height, 32);
    fallback->MarkDirty(CDirtyRectFrame::DIRTY_MAIN | CDirtyRectFrame::DIRTY_EVERY_SLOT, nullptr);
  }
  return fallback;
}

void MarkCurrentDirtyRectFrameChanged() {
  CDrawingTargets& targets = Targets();
  // Reads the targets directly. GetCurrentDirtyRectFrame would call GetScreenFrame, whose surface
  // check can lead back here through FollowSurface.
  CDirtyRectFrame* frame = targets.m_pCurrent != nullptr ? targets.m_pCurrent : targets.m_pFallback;
  if (frame != nullptr)
    frame->MarkDirty(CDirtyRectFrame::DIRTY_MAIN | CDirtyRectFrame::DIRTY_EVERY_SLOT, nullptr);
}

// Null takes the installed frame away, and drawing goes back to the fallback.
void SetCurrentDirtyRectFrame(CDirtyRectFrame* frame) { Targets().m_pCurrent = frame; }

CDirtyRectFrame* GetInstalledDirtyRectFrame() { return Targets().m_pCurrent; }

// Draws and shows one frame: the background is restored before the scene is drawn over it, and the
// history advances after the result has been presented. A null drawScene still presents.
void DrawThroughCurrentTarget(void (*drawScene)(CDirtyRectFrame* target)) {
  CDirtyRectFrame* target = GetCurrentDirtyRectFrame();
  CScreenFrame* screen = GetScreenFrame();
  uint32_t wanted = screen->GetBackBufferCount() + 1;
  // One history entry for each back buffer plus one, so one entry when there are no back buffers.
  // A changed count marks everything dirty.
  if (target->GetHistoryCount() != wanted) {
    target->SetHistoryCount(wanted);
    target->MarkDirty(CDirtyRectFrame::DIRTY_MAIN | CDirtyRectFrame::DIRTY_EVERY_SLOT, nullptr);
  }
  target->RestoreBackground();
  if (drawScene != nullptr) drawScene(target);
  target->ClearDirtyGrid();
  target->Present(screen, GetNormalBlitType());
  target->AdvanceHistory();
}
