// The game-side base of the application object: the engine's tick parameters, the start-up
// (resource lists, start-up pictures, the loading display, debug commands, cursors), the
// per-update services (input-lock watchdog, dead-prop sweep, time scaling, single-mouse
// polling), the typed characters every screen shares, and the loading display's tuning.
#pragma once

#include <cstdint>

#include "blit/Color.h"
#include "object/Object.h"
#include "platform/GameBase.h"
#include "platform/ScreenFrame.h"
#include "playfield/SpeedChange.h"

class CSplash;

class CLoadingFeedbackDisplayOptions : public CObject {
  DECLARE_CLASS_INFO(CLoadingFeedbackDisplayOptions, CObject)
 public:
  // Colours construct black: the declared defaults are put in place here.
  CLoadingFeedbackDisplayOptions() {
    ConstructOwnProperties();
    ResetAllPropertiesToDefault();
  }
  ~CLoadingFeedbackDisplayOptions() override { DestructOwnProperties(); }

  int32_t m_SequenceToUse = 0;
  int32_t m_XPosition = 400;
  int32_t m_YPosition = 300;
  CColor m_FillColor;
  CColor m_BoundsColor;
  int32_t m_XOffset = 0;
  int32_t m_YOffset = 0;

 private:
  static void RegisterProperties(ClassInfo* info);
};

class CGameRoot : public CGameBase {
 public:
  explicit CGameRoot(CSplash* splash);
  ~CGameRoot() override;

  // The engine's init, then the game's start-up up to the first screen.
  void Init(int32_t argument) override;
  bool SetActive(bool active) override;
  bool OnCharacterTyped(uint32_t character) override;
  // The first window setting is the toolkit's image list (a resource list of frames), when given.
  void SetupWindows(CFrame* frame, intptr_t windowSetting1, intptr_t windowSetting2, CFont* defaultFont,
                    CFont* debugFont) override;
  // The toolkit's screen window.
  CRootWindow* CreateRootWindow(CFrame* frame, CFont* defaultFont) override;

  virtual int32_t GetExpectedLoadCount() { return 0; }
  virtual int32_t GetLoadedItemCount() { return 0; }
  virtual void SetUpResourceLists();
  virtual void Step(float seconds);
  virtual void CheckInputLock(float seconds);
  virtual float ScaleTimeStep(float seconds);
  virtual void DeleteDeadProps();
  virtual void PollMouse();

  bool IsMouseOverWindow();
  // The world's speed change: the statement that sets the current one copies it in here.
  CSpeedChange& GetSpeedChange() { return m_SpeedChange; }
  void SetSpeedChange(CSpeedChange& source);
  bool GetDebugOutline() const;
  void SetDebugOutline(bool on);
  float GetMouseIdleSeconds() const;
  CSplash* GetSplash() const { return m_pSplash; }

  // The loading display: at most every 50 ms, a step of the loading animation and the bar.
  static void RunLoadingDisplay();
  static int32_t GetLoadingTotal();

 protected:
  // Ctrl+U and Ctrl+\ open the level editor (only with the editor's marker file).
  void OpenLevelEditorFromKeyboard(bool inPlace);

 private:
  CSplash* m_pSplash;  // not owned; gone after Init
  // The current and fallback drawing targets, which the engine's target calls hand out.
  CDrawingTargets m_DrawingTargets;
  CSpeedChange m_SpeedChange;
  int32_t m_LastMouseX = 0, m_LastMouseY = 0;
  bool m_bPollStarted = false;
  uint32_t m_PolledButtons = 0;
  uint32_t m_PendingRelease = 0;
  int32_t m_PolledX = 0, m_PolledY = 0;
};

CGameRoot* GetGameRoot();

// Set by Ctrl+B, taken by the next draw.
bool IsScreenShotRequested();
void SetScreenShotRequested(bool requested);
// The "graphfps" switch.
bool IsGraphFpsOn();
// The marker file "Enable Unsupported Level Editor.txt" exists (tested once per run).
bool IsLevelEditorEnabled();
void ResetLevelEditorEnabledForTest();
// True when the command line holds "BuildAllData" as a word of its own.
bool IsBuildAllDataRun();
// True when the zip archives hold the empty layout that marks packed data.
bool IsDataPacked();
