// The screen seen as a frame. Its pixels are the back surface: system memory in the
// screen's depth that a present uploads to the window (port/Presenter.h), the presenter's own,
// so nothing is copied between them (where the layouts match, SDL's window surface itself).
// The surface persists between presents, so the screen keeps no flip chain: the back-buffer
// count is 0 in both modes and every present shows the surface as it is.
//
// Setting a mode: 800 x 600 in the asked mode. Full screen picks a display mode from the
// driver's list (the engine's own filter and pick) for its depth, and without one it fails;
// the desktop keeps its mode and the presenter shows the 800 x 600 surface scaled to it,
// centred with its sides kept. Windowed, the depth is the desktop's.
#pragma once

#include <cstdint>
#include <vector>

#include "blit/Palette.h"
#include "frame/Frame.h"
#include "port/Presenter.h"

struct CScreenMode {
  uint32_t m_Width, m_Height, m_BitsPerPixel;
};

// The mode table: what the driver lists, filtered (depth, aspect between 1.2333 and
// 1.4333, at least 640 x 480, at most 100 records), sorted by size, repeats removed.
std::vector<CScreenMode> BuildScreenModeTable(const std::vector<CScreenMode>& driverModes,
                                              uint32_t askedDepth);
// An exact record, else the first at least as large; false (all 0) when none.
bool PickScreenMode(const std::vector<CScreenMode>& table, uint32_t& width, uint32_t& height,
                    uint32_t& depth);

class CScreenFrame : public CFrame {
 public:
  enum : int32_t { FADE_IN = 0, FADE_OUT = 1, FADE_IDLE = 2 };

  CScreenFrame();
  ~CScreenFrame() override;

  bool SetMode(bool fullScreen);
  bool IsFullScreen() const { return m_bFullScreen != 0; }
  bool HasSurface() const;
  // Own pixels again when the presenter drawn into was closed or replaced (GetScreenFrame asks).
  void CheckSurface();
  bool Present();
  // That part of the surface shown again (a paint message), in either mode.
  void PresentRect(const CRect& rect);
  // The surface stays with the frame; the flag keeps the lock rules of callers.
  bool Lock();
  void Unlock();
  bool IsLocked() const { return m_bLocked; }

  void SetBrightness(float value);
  float GetBrightness() const { return m_Brightness; }
  float GetEffectiveLevel() const { return m_FadeLevel * m_Brightness; }

  void FadeIn(float seconds, bool blocking);
  void FadeOut(float seconds, float holdTime, bool blocking);
  void UpdateFade(float seconds);
  void RunFadeLoop();
  bool IsFading() const { return m_FadeState != FADE_IDLE; }
  float GetFadeLevel() const { return m_FadeLevel; }
  // Fully visible (1.0) at once, any fade stopped: the level editor never fades.
  void SetFadeLevel(float level) {
    m_FadeLevel = level;
    m_FadeState = FADE_IDLE;
  }
  int32_t GetFadeState() const { return m_FadeState; }
  float GetHoldTime() const { return m_HoldTime; }

  // The palette side: 256 colours of blue, green, red. Entry 0 is forced to black and 255
  // to white; a brightness above 1.01 lifts every channel by (brightness - 1) x 128.
  void SetScreenPalette(const CPalette& palette);
  const CPalette& GetScreenPalette() const { return m_ScreenPalette; }
  // A timed move from the current screen palette to target (full screen only), redrawing
  // picture on screens that do not show palettes themselves; then the target is set.
  void FadePalette(CFrameInterface* picture, const CRect* sourceRect, const CRect* destRect,
                   CBlitType* blitType, const CPalette* target, uint32_t milliseconds);
  void FadePaletteToBlack(CFrameInterface* picture, const CRect* sourceRect, const CRect* destRect,
                          CBlitType* blitType, uint32_t milliseconds);

  uint32_t GetBackBufferCount() const { return m_BackBufferCount; }
  uint32_t GetPagesToClear() const { return m_PagesToClear; }
  bool Is565() const { return m_b565 != 0; }
  const std::vector<CScreenMode>& GetModeTable() const { return m_Modes; }

  bool Blit(CFrameInterface* source, const CRect& sourceRect, const CRect& destRect,
            CBlitType* blitType) override;
  void ClearAllPages();

  // Blits and other writes through GetPixelsForWrite note the rectangle they write;
  // everything else changes pixels the screen cannot follow cheaply: the next present
  // uploads the whole surface after them.
  bool DrawRenderable(CRenderableObject* renderable) override;
  void ClearRect(const CRect& rect) override;
  void ClearAll() override;
  void FillAll(const CColor& colour) override;
  void FillBytes(uint8_t value) override;
  void FillRect(const CRect& rect, const CColor& colour) override;
  uint8_t* GetPixelsForWrite(const CRect& rect) override;
  void DrawLineThin(int32_t x1, int32_t y1, int32_t x2, int32_t y2, const CColor& colour) override;
  void DrawLine(float x1, float y1, float x2, float y2, const CColor& colour, float width) override;
  void SetPixel(int32_t x, int32_t y, const CColor& colour) override;
  void FillRectBlended(const CRect& rect, const CColor& colour) override;
  void RemapRect(const CRect& rect, CPalette* remap) override;
  bool GetOutputLevel(float& level) override;
  // Rectangles changed since the last present; all of it when m_bWholeChanged.
  const std::vector<CRect>& GetChangedRects() const { return m_Changed; }
  bool IsWholeChanged() const { return m_bWholeChanged; }

 private:
  bool InitSurface(uint32_t& width, uint32_t& height, uint32_t& depth, uint32_t askedDepth);
  void ReleaseSurface();
  // Called after every presenter call that may move its surface: the pixels follow it (own ones
  // while it has none that fit), and a picture the move lost is drawn again.
  void FollowSurface();

  uint32_t m_PagesToClear = 0;
  uint32_t m_BackBufferCount = 0;
  std::vector<CScreenMode> m_Modes;
  uint8_t m_b565 = 1;
  float m_Brightness = 1.0f;
  uint8_t m_bFullScreen = 1;
  int32_t m_FadeState = FADE_IDLE;
  float m_FadeLevel = 1.0f;
  float m_FadeDuration = 0;
  float m_FadeRemaining = 0;
  float m_HoldTime = 5.0f;
  bool m_bLocked = false;
  CPalette m_ScreenPalette;
  void DrawPicture(CFrameInterface* picture, const CRect* sourceRect, const CRect* destRect,
                   CBlitType* blitType);
  static constexpr size_t kMaxChangedRects = 256;
  std::vector<CRect> m_Changed;
  std::vector<port::PresentRect> m_PresentRects;
  bool m_bWholeChanged = true;
  void NoteChanged(const CRect& rect);
  void NoteAllChanged() { m_bWholeChanged = true; }
};

CScreenFrame* GetScreenFrame();
// The blocking fades draw at the display's pace, not as fast as they can: sleeps out the rest
// of a 60 Hz frame begun at frameStart (a millisecond tick), which becomes now.
void WaitForNextScreenFrame(uint32_t& frameStart);

class CDirtyRectFrame;
// The current drawing target: the frame last made current, else a 32-bit dirty-rectangle
// frame of the screen's size, made on first use and kept for the whole run.
CDirtyRectFrame* GetCurrentDirtyRectFrame();
void SetCurrentDirtyRectFrame(CDirtyRectFrame* frame);
// Everything of the current target drawn again and copied to the screen, in every history slot;
// nothing when no target was made yet.
void MarkCurrentDirtyRectFrameChanged();
// The target set with SetCurrentDirtyRectFrame; null when none is (the screen's own is used).
CDirtyRectFrame* GetInstalledDirtyRectFrame();

// Where the current and fallback targets are kept: the game base's while it has them (the
// application object hands over its own), otherwise the engine's.
struct CDrawingTargets {
  CDrawingTargets();
  ~CDrawingTargets();
  CDrawingTargets(const CDrawingTargets&) = delete;
  CDrawingTargets& operator=(const CDrawingTargets&) = delete;
  CDirtyRectFrame* m_pCurrent = nullptr;   // not owned
  CDirtyRectFrame* m_pFallback = nullptr;  // owned
};
// One drawn frame of the game's draw: the target's dirty cells restored, the hook drawing
// into it, and the changed cells copied to the screen.
void DrawThroughCurrentTarget(void (*drawScene)(CDirtyRectFrame* target));
bool ScreenFrameExists();
void SetScreenFrameExists(bool exists);
