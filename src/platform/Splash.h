// The splash pictures of the start-up, each faded in from black, held for its time or until
// a key or a new mouse button ends the hold, and faded out when the next arrives or the
// splash ends; and the version information (title, version text, build time).
#pragma once

#include <cstdint>
#include <ctime>

#include "blit/Clip.h"
#include "core/DString.h"

class CBlitType;
class CFrame;
class CFrameOverlayOptions;

class CSplash {
 public:
  CSplash();
  ~CSplash();
  CSplash(const CSplash&) = delete;
  CSplash& operator=(const CSplash&) = delete;

  // Shows a frame the caller keeps. Overlay options are drawn by the window toolkit, with the
  // argument as their text substitutions (pointer-sized, may be 0).
  void ShowSplashFrame(CFrame* frame, CFrameOverlayOptions* overlayOptions, intptr_t overlayArgument);
  using OverlayDrawer = void (*)(CFrameOverlayOptions* options, CFrame* picture, intptr_t argument);
  static void SetOverlayDrawer(OverlayDrawer drawer);
  // Waits for the hold and fades the current picture out.
  void FinishSplash();

  void SetHoldTime(float seconds) { m_HoldTime = seconds; }
  float GetHoldTime() const { return m_HoldTime; }
  void SetUseGamePalette(bool use) { m_bUseGamePalette = use ? 1 : 0; }
  const CRect& GetDestRect() const { return m_DestRect; }
  CFrame* GetPicture() const { return m_pHolder != nullptr ? m_pHolder->m_pFrame : nullptr; }

 private:
  struct Holder {
    CFrame* m_pFrame = nullptr;
    uint8_t m_bOwnsFrame = 0;
    ~Holder();
  };

  void ShowSplash(Holder* holder, CFrameOverlayOptions* overlayOptions, intptr_t overlayArgument);
  void WaitForHold();
  void LayOut();
  void DrawOnEveryPage();
  bool HasPalette() const;

  uint32_t m_StartTime = 0;
  float m_HoldTime = 3.0f;
  CRect m_SourceRect{0, 0, 0, 0};
  CRect m_DestRect{0, 0, 0, 0};
  CBlitType* m_pBlitType = nullptr;
  Holder* m_pHolder = nullptr;
  uint8_t m_bUseGamePalette = 0;
};

// The start-up record's title.
void CopyGameTitle(DString& title);
// "1.0 Build 1", with the word "Build" localised.
void GetVersionText(DString& text);
// The build date and time as a local calendar time.
std::time_t GetBuildTime();
// Date and time in the compiler's forms ("Jun  8 2006", "15:58:35") as a local calendar time.
std::time_t ParseBuildTime(const char* date, const char* time);
