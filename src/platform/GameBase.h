// The engine's base of the game's application object, and the main loop it runs in.
//
// Loop. StartGame (MainWindow.cpp) creates the main window, lets the game create its
// application object, whose CGameBase constructor is the engine start-up, and then runs
// RunMainLoopPass for ever: pump the system's events, run a close that was deferred during
// the start-up, and call Tick when the window is active and not minimised. The pump copies
// each message's keyboard and mouse facts into their state before dispatching it; in the
// background it sleeps 100 ms before each look at the queue, and the game is not ticked. In the
// foreground a pass ends waiting for the next message or the time Tick says the next update is
// due, whichever comes first, so an idle game sleeps between its 60 frames a second (profiling
// runs flat out, as every pass is one fixed step then).
//
// Tick. Real time since the last tick plus the leftover, clamped to the maximum step (the
// fixed step while profiling). Below the minimum step nothing runs and the time carries
// over. Otherwise Update runs with the fixed step while more than that remains, then once
// with the rest, and Draw runs once. With the game's 1/60, 1/60 and 1/15 s a stall costs at
// most four updates before the next draw.
//
// Order. The game's Update does its own work and calls the base Update, which ticks the
// sound device, updates the music player and the screen fade. The game's Draw draws its
// picture and calls the base Draw last: the frame-rate line, then the screen frame is
// presented, only in the foreground.
//
// Re-entry. Waits and long jobs (splash, logo movie, sequences built from images, loading)
// pump too, and so do dispatched messages; a nested pump returns at once. The pump runs
// inside the constructor: while IsGameBaseUnderConstruction, a close is deferred to the
// next pass of the main loop, since a half-built game base cannot be deleted.
//
// Close. WM_CLOSE, WM_DESTROY and WM_QUIT take RunClosePath inside the window procedure:
// stop all sounds, mark the application closing, delete the game base (its destructor shuts
// the sound device down, which deletes the music player, and disposes of every list's items),
// run the exit savers (core/ExitSavers.h) and end the process with 0. It never returns.
//
// Threads. All of this runs on the main thread. The music player's refill runs every 50 ms
// on a timer thread of its own (unless "Use Threaded Stream" is 0) and shares only the
// stream's state: atomic counters, and the buffer and readers, which the main thread
// changes only while it holds the stream's in-callback flag (sound/MusicStream.h).
#pragma once

#include <cstdint>

#include "core/Message.h"
#include "object/StartupLists.h"
#include "platform/InputMessages.h"
#include "platform/SystemQueries.h"

class CFrame;
class CFrameInterface;
class CFont;
class CJWindow;
class CResourceListBase;
struct CDrawingTargets;

// The root of the window tree as the game base drives it. The window toolkit's screen window is
// one; the toolkit lies above the engine, so the game's application object makes it
// (CreateRootWindow). The game base owns it and deletes it with DestroyTree.
class CRootWindow {
 public:
  virtual CJWindow* GetTreeWindow() = 0;
  virtual void UpdateTree(float seconds) = 0;
  virtual void DrawTree() = 0;
  // The frame the tree draws onto: given at set-up, and again after every screen-mode change.
  virtual void SetTargetFrame(CFrameInterface* frame) = 0;
  // At top level under the root; a modal window stops the input of the windows behind it.
  virtual void AddTopLevelWindow(CJWindow* window, bool modal) = 0;
  virtual void DestroyTree() = 0;

 protected:
  ~CRootWindow() = default;
};

class CGameBase : public CMessageHandler {
 public:
  // Seconds; the game passes 1/60, 1/60 and 1/15.
  CGameBase(float minimumStep, float fixedStep, float maximumStep);
  ~CGameBase() override;

  bool HandleMessage(CMessage& message) override;
  virtual void Init(int32_t argument);
  virtual void Update(float seconds);
  virtual bool Draw();
  virtual bool OnIdle(CMessage& message);
  virtual void AfterScreenModeToggle();
  virtual bool SetActive(bool active);
  virtual bool OnCharacterTyped(uint32_t character);
  // The modifier keys (CKeyboard::MODIFIER_ bits) of the character OnCharacterTyped handles,
  // as its message carries them; outside a message, those held now.
  uint32_t GetTypedModifiers() const;
  // The settings are pointer-sized: the toolkit's image list and a second list.
  virtual void SetupWindows(CFrame* frame, intptr_t windowSetting1, intptr_t windowSetting2,
                            CFont* defaultFont, CFont* debugFont);
  virtual bool IsFeatureEnabled(const char* featureName);
  // The report hooks do nothing in this game; the plain-text forms reach the others.
  virtual void ReportProgrammingError(const char* text);
  virtual void ReportBlitError(const char* text);
  virtual void DrawJWindows();
  // A new root of the window tree over frame; the engine alone has no toolkit and makes none.
  virtual CRootWindow* CreateRootWindow(CFrame* frame, CFont* defaultFont);
  // Adds a window at top level under the root window; nothing without a root window.
  virtual void AddWindow(CJWindow* window, bool modal);
  // Clears the per-entry load flags of every registered resource list.
  virtual void ClearListEntryFlags(int32_t unused1, int32_t unused2);
  virtual void BeginBusy(bool kind);
  virtual void EndBusy(bool kind);
  virtual bool IsBusy();

  float Tick();
  void SetInForeground(bool inForeground) { m_bInForeground = inForeground; }
  bool IsInForeground() const { return m_bInForeground != 0; }
  void SetDisplayFPS(bool display);
  bool GetDisplayFPS() const { return m_bDisplayFPS != 0; }
  CJWindow* GetRootWindow() const;
  // After the screen mode changed: the root window gets its frame again, and the drawing target
  // is drawn and copied whole onto the new surface.
  void ScreenModeChanged();
  // Where the engine's current and fallback drawing targets are kept while this game lives
  // (GetCurrentDirtyRectFrame); null: the engine's own.
  CDrawingTargets* GetDrawingTargets() const { return m_pDrawingTargets; }
  // The font of the frame-rate line and the editors' debug texts; null until SetupWindows.
  CFont* GetDebugFont() const { return m_pDebugFont; }
  uint32_t NextDebugLine() { return m_FPSLineIndex++; }
  void ResetTimingStats();
  void StartUpdateTimers();
  void StartDrawTimer();

  uint32_t GetUpdateFrameNumber() const { return m_UpdateFrameNumber; }
  uint32_t GetDrawFrameNumber() const { return m_DrawFrameNumber; }
  // A draw made outside Draw (the movie loop) still counts.
  void CountDraw() { ++m_DrawFrameNumber; }
  double GetGameTime() const { return m_GameTime; }
  float GetLeftover() const { return m_Leftover; }
  bool IsActive() const { return m_bActive != 0; }
  bool IsWritable() const { return m_bWritable; }

 protected:
  // The owner of the drawing targets hands them over here, and takes them back (null) before
  // they go.
  void SetDrawingTargets(CDrawingTargets* targets) { m_pDrawingTargets = targets; }

 private:
  bool OnIdleMessage(CMessage& message) { return OnIdle(message); }
  bool OnCharacterTypedMessage(CMessage& message);
  bool OnPlaySoundMessage(CMessage& message);
  void RunStartup();
  void DrawFrameRateLine(float updates, float draw, float both, float actual);

  uint8_t m_bDisplayFPS = 0;
  uint8_t m_bShowOverlaysInEditor = 1;
  uint32_t m_FPSLineIndex = 0;
  uint8_t m_bInForeground = 0;
  int32_t m_BusyCount[2] = {0, 0};
  CFont* m_pDebugFont = nullptr;
  CRootWindow* m_pRootWindow = nullptr;
  CFrame* m_pRootFrame = nullptr;                // what the root window draws onto; not owned
  CDrawingTargets* m_pDrawingTargets = nullptr;  // not owned
  uint32_t m_UpdateFrameNumber = 0;
  uint32_t m_DrawFrameNumber = 0;
  double m_GameTime = 0.0;
  double m_LastCounter = 0.0;
  float m_Leftover = 0.0f;
  float m_MinimumStep, m_FixedStep, m_MaximumStep;
  uint8_t m_bActive = 1;
  uint8_t m_bInTypedMessage = 0;
  uint32_t m_TypedModifiers = 0;
  bool m_bWritable = false;
  CMemberMessageHandler<CGameBase> m_IdleHandler;
  CMemberMessageHandler<CGameBase> m_CharacterHandler;
  CMemberMessageHandler<CGameBase> m_PlaySoundHandler;
};

// The one game base, set by its constructor and cleared by its destructor.
CGameBase* GetGameBase();
void ClearGameBase();
// True while the game base's constructor runs (the pump may run inside it).
bool IsGameBaseUnderConstruction();
// The game's own start-up after the constructor counts as construction too: a close that
// arrives while it pumps is acted on by the main loop afterwards.
void SetGameBaseUnderConstruction(bool underConstruction);

// The four timing statistics of the frame-rate line: U, P, D, A.
enum : uint32_t { TIMING_UPDATE = 0, TIMING_UPDATE_DRAW = 1, TIMING_DRAW = 2, TIMING_ACTUAL = 3 };
CTimingStat& GetTimingStat(uint32_t which);
float GetUpdatesPerSecond();

// Command-line words that are arguments on their own count, not parts of a longer one; case is
// ignored unless asked for.
bool HasCommandLineWord(const char* word, bool matchCase = false);
