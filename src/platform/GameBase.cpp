/*
 * Brings the engine up, advances and draws the game in timed steps, and takes the engine down
 * again. The constructor runs the whole start-up, in which settings come before the screen mode,
 * and the screen and resource lists before the palette and logo. After that Tick measures time and
 * calls the virtual Update and Draw, whose base versions here drive sound, music, fade, window
 * tree and presenting. The timing statistics and the pointer to the current game base are
 * file-wide state that free functions hand out. Window calls go through one root window, which
 * stays null unless a derived class makes one.
 */
#include "platform/GameBase.h"

#include <algorithm>
#include <cctype>
#include <cstdio>
#include <cstdlib>
#include <string>

#include "blit/BlitTables.h"
#include "core/Application.h"
#include "core/CommandLine.h"
#include "core/ConfigFile.h"
#include "core/File.h"
#include "core/FileOpen.h"
#include "core/LoadingConsole.h"
#include "core/LocalizedString.h"
#include "core/Profiling.h"
#include "core/ProgramPaths.h"
#include "core/Programs.h"
#include "core/SystemCalls.h"
#include "core/ZipFileSystem.h"
#include "frame/FrameCacheSettings.h"
#include "frame/PaletteHolder.h"
#include "object/ClassList.h"
#include "object/ListRegistry.h"
#include "object/ResourceList.h"
#include "object/Settings.h"
#include "platform/FlashPlayer.h"
#include "platform/Keyboard.h"
#include "platform/MainWindow.h"
#include "platform/MessagePump.h"
#include "platform/ScreenFrame.h"
#include "platform/Splash.h"
#include "platform/sound/AudioObjects.h"
#include "platform/sound/MusicStream.h"
#include "platform/sound/SoundDevice.h"
#include "platform/sound/SoundList.h"
#include "port/Clock.h"
#include "port/Exit.h"
#include "vector/Font.h"
#include "vector/FontList.h"
#include "vector/FreeTypeGlyphSource.h"

namespace {

// The data folder as it was before the game's file system, put back when the game goes.
std::string g_DataFolderBeforeGame = ".";

CGameBase* g_pGameBase = nullptr;
bool g_bUnderConstruction = false;
CTimingStat g_TimingStats[4];
// The update number at which each statistic was last started. 0xFFFFFFFF stands for not started,
// so the first start at update 0 is not mistaken for a repeat.
uint32_t g_TimingStartedAt[4] = {0xFFFFFFFF, 0xFFFFFFFF, 0xFFFFFFFF, 0xFFFFFFFF};
// Sampled once at the end of each base Update and kept, so Draw can show it without sampling that
// statistic again.
float g_UpdatesPerSecond = 0;

CProfileZone g_UpdateZone("Update");
CProfileZone g_DrawZone("Draw");
CProfileZone g_BaseUpdateZone("CGameBase_Update");
CProfileZone g_BaseDrawZone("GameBase_Draw");
CProfileZone g_WindowUpdateZone("JWindow_Update");
CProfileZone g_FlipZone("Flip");
CProfileZone g_DrawWindowsZone("DrawJWindows");

// The title becomes part of the settings file's name, so characters outside this set, such as
// slashes and colons, are dropped first.
const char kTitleCharacters[] = "abcdefghijklmnopqrstuvwxyz ABCDEFGHIJKLMNOPQRSTUVWXYZ0123456789";

void DoNothingOnOpen(const char*) {}

void StartList(StartupList which, const char* listName, const char* folder) {
  if (CResourceListBase* list = GetStartupList(which)) list->SetSource(listName, folder, 0);
}

// The game palette is an item of the palette list; without the list or the item the
// palette stays as the colour tables left it.
void LoadGamePalette() {
  CListRegistry& registry = GetListRegistry();
  int32_t index = registry.Find("Palettes");
  if (index < 0) return;
  CResourceListBase* list = registry.GetListAt(index);
  if (list == nullptr) return;
  int32_t item = list->Find("GamePalette");
  if (item < 0) return;
  CObject* object = list->GetObjectAt(item);
  // The item is looked up by name alone, so its class is checked before the cast; an item of
  // another class leaves the palette alone.
  if (object == nullptr || !object->IsKindOf(CPaletteHolder::SGetClassInfo())) return;
  GetGamePalette().CopyFrom(static_cast<CPaletteHolder*>(object)->GetPalette());
}

// The uninstall hand-off would copy programs out of the data and run them from the
// shared temporary folder. Nothing from data is run here: an uninstaller installed in
// the program folder is started, otherwise the request is only logged.
[[noreturn]] void RunUninstallHandOff() {
  char folder[1024];
  // The name is appended without a separator, so the folder text has to end in one. Opening the
  // file for reading only tests that it exists. Each way out ends the process with 0, which keeps
  // the promise of noreturn.
  if (GetModuleFolder(folder, sizeof folder)) {
    std::string uninstaller = std::string(folder) + "Purgel";
    std::FILE* probe = std::fopen(uninstaller.c_str(), "rb");
    if (probe != nullptr) {
      std::fclose(probe);
      RunProgram(uninstaller.c_str(), {}, true);
      port::PortExitProcess(0);
    }
  }
  OutputDebugText("REMOVE: no uninstaller is installed beside the program; nothing to hand off.\n");
  port::PortExitProcess(0);
}

}  // namespace

CGameBase* GetGameBase() { return g_pGameBase; }
void ClearGameBase() { g_pGameBase = nullptr; }
bool IsGameBaseUnderConstruction() { return g_bUnderConstruction; }
void SetGameBaseUnderConstruction(bool underConstruction) { g_bUnderConstruction = underConstruction; }
// The mask keeps the index within the four entries by wrapping: 4 gives entry 0.
CTimingStat& GetTimingStat(uint32_t which) { return g_TimingStats[which & 3]; }
float GetUpdatesPerSecond() { return g_UpdatesPerSecond; }

namespace {
bool SameWithoutCase(const std::string& a, const char* b) {
  const std::string other(b);
  return a.size() == other.size() && std::equal(a.begin(), a.end(), other.begin(), [](char x, char y) {
           // The casts matter for characters above 127: where char is signed they would be
           // negative, and std::tolower is undefined for negative values other than EOF.
           return std::tolower(static_cast<unsigned char>(x)) == std::tolower(static_cast<unsigned char>(y));
         });
}
}  // namespace

// Splits the command line at white space outside quotes and compares each finished word. Quote
// marks are dropped and only switch the splitting off and on, so game "/a b" REMOVE gives the
// words game, /a b and REMOVE. An unclosed quote runs to the end of the text.
bool HasCommandLineWord(const char* word, bool matchCase) {
  const char* p = GetCommandLineText().GetText();
  std::string token;
  bool quoted = false;
  for (;; ++p) {
    char c = *p;
    bool end = c == 0 || (!quoted && (c == ' ' || c == '\t' || c == '\r' || c == '\n'));
    if (end) {
      // The comparison comes before the test for the terminating zero, so the last word is
      // compared too. Two blanks in a row produce an empty word, which matches only an empty
      // search word.
      if (matchCase ? token == word : SameWithoutCase(token, word)) return true;
      token.clear();
      if (c == 0) return false;
    } else if (c == '"') {
      quoted = !quoted;
    } else {
      token.push_back(c);
    }
  }
}

CGameBase::CGameBase(float minimumStep, float fixedStep, float maximumStep)
    : m_MinimumStep(minimumStep),
      m_FixedStep(fixedStep),
      m_MaximumStep(maximumStep),
      m_IdleHandler(this, &CGameBase::OnIdleMessage, DoIdleProcessingMessageType()),
      m_CharacterHandler(this, &CGameBase::OnCharacterTypedMessage, CharacterTypedMessageType()),
      m_PlaySoundHandler(this, &CGameBase::OnPlaySoundMessage, PlaySoundMessageType()) {
  // The message handlers are already constructed here, so a message dispatched while the start-up
  // pumps can reach this object; the flag tells the pump's side that the object is not finished.
  g_bUnderConstruction = true;
  RunStartup();
  g_bUnderConstruction = false;
}

void CGameBase::RunStartup() {
  GetClassList()->Sort();

  // Tested before the game base is published and before files or the screen are touched, since the
  // hand-off ends the process. The case must match: remove does not count.
  if (HasCommandLineWord("REMOVE", true)) {
    RunUninstallHandOff();
  }

  m_pDebugFont = nullptr;
  m_pRootWindow = nullptr;
  // Published early, so that code called by the rest of the start-up already gets this object from
  // GetGameBase.
  g_pGameBase = this;
  SetFileOpenHook(DoNothingOnOpen);
  // Notification stays suspended for all the start-up's file opens; the matching resume is the
  // last step of this function.
  SuspendFileOpenNotification();

  GetMouse()->HideEngineCursor();
  GetMouse()->SystemCursorOff();

  // Finds out whether the current folder can be written by creating a file there and deleting it.
  // The answer helps choose the settings file's name, so it has to be known before the settings
  // are loaded.
  std::FILE* test = std::fopen("TestSave.dat", "wb");
  m_bWritable = test != nullptr;
  if (test != nullptr) {
    std::fclose(test);
    std::remove("TestSave.dat");
  }

  DString title;
  CopyGameTitle(title);
  title.KeepOnlyChars(kTitleCharacters);
  GetSettingsFile().SetFileName(GetConfigFileName(title.GetText(), m_bWritable).GetText());
  LoadAllSettings();

  g_DataFolderBeforeGame = GetDataFolder();
  InitFileSystem("Data", false, false);

  CFile artist;
  // The presence of the file is all that counts, not its contents. The /NoJPEG switch has the same
  // effect and is looked at only when the file does not open.
  if (CFile_Open(artist, "Artist.txt", kOpenRead | kOpenUnchangedName)) {
    artist.Close();
    SetFrameCacheNoJPEG(true);
  } else if (HasCommandLineSwitch("/NoJPEG")) {
    SetFrameCacheNoJPEG(true);
  }
  if (HasCommandLineSwitch("/NoCompression")) SetFrameCacheCompression(false);

  SetScreenFrameExists(true);
  SetDefaultFrameBitDepth(24);
  GetScreenFrame()->SetBrightness(GetSettingsFile().ReadFloat("Screen Brightness", 1.0f));
  if (GetSettingsFile().ReadInt("Full Screen", 1) != 0) {
    SwitchToFullScreen();
  } else {
    SwitchToWindowed(false);
  }
  GetMouse()->HideEngineCursor();
  // The size is read from the screen frame, so this has to follow the choice of full screen or
  // window.
  GetLoadingMessages().SetArea(GetScreenFrame()->GetWidth(), GetScreenFrame()->GetHeight());

  StartList(kStartupListFrames, "Frames", "Resources");
  StartList(kStartupListFrameOverlayOptions, "Frame Overlay Options", "Resources");
  ScanFontFiles();
  GetFontList().Init("Fonts", "Resources|Fonts", 0);
  GetListRegistry().PointListsAtFolders();

  // The colour tables also set the game palette, so the palette item is copied afterwards or it
  // would be overwritten. Finding that item in turn needs the lists pointed at their folders.
  BuildBlitColorTables();
  LoadGamePalette();

  {
    // The braces end the player's life before the sound device is initialised, so the logo does
    // not remain among the manager's live players.
    CFlashPlayer logo("Movies/quorbin.swf", 640, 480);
    GetFlashPlayerManager()->PlayAll();
  }

  GetSoundDevice()->Init();
  GetSoundDevice()->ApplySoundSettings();
  GetMusicStream();

  // A fixed seed makes std::rand give the same sequence in every run until something seeds it
  // again.
  std::srand(0x8787);

  LocalizationTable.Load("Local.txt", false);

  m_bDisplayFPS = GetSettingsFile().ReadBool("Display FPS", false);
  m_FPSLineIndex = 0;
  m_UpdateFrameNumber = 0;
  m_DrawFrameNumber = 0;
  m_bShowOverlaysInEditor = GetSettingsFile().ReadBool("Show Overlays In Editor", true);
  ResumeFileOpenNotification();
}

CGameBase::~CGameBase() {
  SetApplicationClosing(true);
  GetSoundDevice()->ShutdownBase();
  CloseArchives();
  SetDataFolder(g_DataFolderBeforeGame.c_str());
  // CRootWindow's destructor is protected, so the tree can only be deleted through DestroyTree.
  // The lists' items are disposed of between the two stages of the sound shutdown, while the
  // device object is still there.
  if (m_pRootWindow != nullptr) m_pRootWindow->DestroyTree();
  m_pRootWindow = nullptr;
  GetListRegistry().DisposeOfAll();
  GetSoundDevice()->Shutdown();
  GetMouse()->ForgetGame();
  GetKeyboard()->Reset(true);
  // Cleared last, so code run by the steps above can still reach the game base, and only if the
  // pointer still names this object.
  if (g_pGameBase == this) g_pGameBase = nullptr;
}

bool CGameBase::HandleMessage(CMessage&) { return false; }

void CGameBase::Init(int32_t) {
  GetSoundList().Scan("Sounds", "Sounds", ".wav", ".ogg");
  GetAudioList().Setup();
}

// Starts the two update statistics at most once per update number. A derived Update may call this
// before its own work; at update 7 that call stores 7, and the base Update's later call finds 7
// and leaves the running timers alone.
void CGameBase::StartUpdateTimers() {
  for (uint32_t which : {TIMING_UPDATE, TIMING_UPDATE_DRAW}) {
    if (g_TimingStartedAt[which] != m_UpdateFrameNumber) {
      g_TimingStartedAt[which] = m_UpdateFrameNumber;
      g_TimingStats[which].Start();
    }
  }
}

void CGameBase::StartDrawTimer() {
  // Keyed by the update number rather than the draw number, so a second draw without an update in
  // between does not restart the timer.
  if (g_TimingStartedAt[TIMING_DRAW] != m_UpdateFrameNumber) {
    g_TimingStartedAt[TIMING_DRAW] = m_UpdateFrameNumber;
    g_TimingStats[TIMING_DRAW].Start();
  }
}

void CGameBase::ResetTimingStats() {
  for (uint32_t i = 0; i < 4; ++i) {
    g_TimingStats[i].Reset();
    g_TimingStartedAt[i] = 0xFFFFFFFF;
  }
}

// Turns real time into updates and at most one draw, and returns the seconds until the next update
// is due. With steps of 1/60, 1/60 and 1/15, an elapsed 0.040 s gives two updates of 0.0167 s and
// one draw; 0.0067 s is left over and 0.010 s is returned.
float CGameBase::Tick() {
  double now = static_cast<double>(GetPerformanceCounter());
  float elapsed =
      static_cast<float>((now - m_LastCounter) / static_cast<double>(GetPerformanceFrequency())) + m_Leftover;
  // Time beyond the maximum is dropped for good, as the counter is still moved up to now. This
  // also covers the first tick, where the last counter is 0 and the difference is the counter's
  // whole value.
  if (elapsed > m_MaximumStep) elapsed = m_MaximumStep;
  if (CProfileZone::IsProfilingOn()) elapsed = m_FixedStep;
  m_LastCounter = now;
  if (elapsed >= m_MinimumStep) {
    while (elapsed >= m_MinimumStep) {
      // The other branch takes a rest between the minimum and the fixed step, both included. With
      // a minimum of 0.010 and a fixed step of 0.017, 0.030 s runs as 0.017 and then 0.013. A rest
      // below the minimum ends the loop and carries over.
      if (elapsed > m_FixedStep) {
        Update(m_FixedStep);
        m_GameTime += m_FixedStep;
        elapsed -= m_FixedStep;
      } else {
        CProfileZoneScope zone(g_UpdateZone);
        Update(elapsed);
        m_GameTime += elapsed;
        elapsed = 0;
      }
    }
    CProfileZoneScope zone(g_DrawZone);
    Draw();
  }
  m_Leftover = elapsed;
  return m_MinimumStep - elapsed;
}

void CGameBase::Update(float seconds) {
  CProfileZoneScope zone(g_BaseUpdateZone);
  StartUpdateTimers();
  // Counted only after the timers have been started, since they compare against the number of the
  // update now beginning; counting first would make a derived class's earlier start look like
  // another update.
  ++m_UpdateFrameNumber;
  GetSoundDevice()->Tick();
  GetMusicStream()->Update(seconds);
  if (ScreenFrameExists()) {
    CProfileZoneScope windowZone(g_WindowUpdateZone);
    GetScreenFrame()->UpdateFade(seconds);
    if (m_pRootWindow != nullptr) m_pRootWindow->UpdateTree(seconds);
  }
  g_UpdatesPerSecond = g_TimingStats[TIMING_UPDATE].Sample();
}

bool CGameBase::Draw() {
  CProfileZoneScope zone(g_BaseDrawZone);
  StartDrawTimer();
  ++m_DrawFrameNumber;
  if (m_pDebugFont != nullptr) {
    const float p = g_TimingStats[TIMING_UPDATE_DRAW].Sample();
    const float d = g_TimingStats[TIMING_DRAW].Sample();
    const float a = g_TimingStats[TIMING_ACTUAL].Sample();
    // Without a measured actual rate the line is left out. The arguments follow the order of the
    // text, U, D, P, A, which differs from the order of the enum.
    if (m_bDisplayFPS && a != 0.0f) DrawFrameRateLine(g_UpdatesPerSecond, d, p, a);
  }
  // Each picture numbers its debug lines from 0 again. Lines a derived Draw took through
  // NextDebugLine before calling this one therefore stand above the frame-rate line.
  m_FPSLineIndex = 0;
  if (m_bInForeground) {
    CProfileZoneScope flip(g_FlipZone);
    return GetScreenFrame()->Present();
  }
  return false;
}

void CGameBase::DrawFrameRateLine(float updates, float draw, float both, float actual) {
  DString text;
  text.Format("U:%3.1f D:%3.1f P:%3.1f A:%3.1f FPS", updates, draw, both, actual);
  const int32_t line = static_cast<int32_t>(NextDebugLine());
  const int32_t lineHeight = m_pDebugFont->GetPointSize();
  // The box is sized from the width of an X times the character count, not from the text itself:
  // 40 characters at 10 pixels give 400, so on a 640-pixel screen it spans 120 to 520.
  const int32_t textWidth = m_pDebugFont->GetTextWidth("X") * static_cast<int32_t>(text.GetLength());
  CColor background;
  background.Set(0, 0, 1, 255);
  // A slow draw shows in red: full below 30 draws a second, fading out towards 40.
  if (draw < 40.0f) {
    // At 35 draws a second this gives (40 - 35) / 10 * 255 = 127.5, cut to 127 by the cast.
    const float red = draw < 30.0f ? 255.0f : (40.0f - draw) / (40.0f - 30.0f) * 255.0f;
    background.Set(static_cast<uint8_t>(red), 0, 0, 255);
  }
  CScreenFrame* screen = GetScreenFrame();
  const int32_t middle = screen->GetWidth() / 2;
  const int32_t top = line * lineHeight;
  screen->Lock();
  CRect box{middle - textWidth / 2, top, middle + textWidth / 2, top + lineHeight};
  screen->FillRect(box, background);
  m_pDebugFont->DrawText(screen, middle, top, text, CFont::kAlignCentre, 0);
  screen->Unlock();
}

bool CGameBase::OnIdle(CMessage&) {
  GetMusicStream()->Refresh();
  return true;
}

void CGameBase::AfterScreenModeToggle() {}

bool CGameBase::SetActive(bool active) {
  // Returns false when nothing changes, so repeated notices neither reset the keyboard nor touch
  // the cursor again.
  if ((m_bActive != 0) == active) return false;
  GetKeyboard()->Reset(true);
  if (!active) {
    GetMouse()->SystemCursorOn();
  } else {
    GetMouse()->SystemCursorOff();
  }
  m_bActive = active;
  return true;
}

bool CGameBase::OnCharacterTyped(uint32_t) { return false; }

bool CGameBase::OnCharacterTypedMessage(CMessage& message) {
  const auto& typed = static_cast<CCharacterTypedMessage&>(message);
  // The old values are put back afterwards because handling a character may dispatch another one;
  // the outer handler then still sees the modifiers of its own message.
  const uint8_t wasInMessage = m_bInTypedMessage;
  const uint32_t previous = m_TypedModifiers;
  m_bInTypedMessage = 1;
  m_TypedModifiers = typed.m_Modifiers;
  const bool handled = OnCharacterTyped(typed.m_Character);
  m_bInTypedMessage = wasInMessage;
  m_TypedModifiers = previous;
  return handled;
}

uint32_t CGameBase::GetTypedModifiers() const {
  return m_bInTypedMessage ? m_TypedModifiers : GetKeyboard()->GetModifierState();
}

bool CGameBase::OnPlaySoundMessage(CMessage& message) {
  GetSoundList().PlaySoundByName(static_cast<CPlaySoundMessage&>(message).m_SoundName.GetText());
  return true;
}

void CGameBase::SetupWindows(CFrame* frame, intptr_t, intptr_t, CFont* defaultFont, CFont* debugFont) {
  // The debug font is replaced on every call, but the root window is made only once. The frame is
  // remembered only along with a root window, so ScreenModeChanged can rely on having both.
  m_pDebugFont = debugFont != nullptr ? debugFont : defaultFont;
  if (m_pRootWindow == nullptr && frame != nullptr) {
    m_pRootWindow = CreateRootWindow(frame, defaultFont);
    if (m_pRootWindow != nullptr) m_pRootFrame = frame;
  }
}

CRootWindow* CGameBase::CreateRootWindow(CFrame*, CFont*) { return nullptr; }

void CGameBase::AddWindow(CJWindow* window, bool modal) {
  if (m_pRootWindow != nullptr && window != nullptr) m_pRootWindow->AddTopLevelWindow(window, modal);
}

CJWindow* CGameBase::GetRootWindow() const {
  return m_pRootWindow != nullptr ? m_pRootWindow->GetTreeWindow() : nullptr;
}

void CGameBase::ScreenModeChanged() {
  if (m_pRootWindow != nullptr) m_pRootWindow->SetTargetFrame(m_pRootFrame);
  // The new surface starts black: everything is drawn again and copied onto it.
  MarkCurrentDirtyRectFrameChanged();
}

bool CGameBase::IsFeatureEnabled(const char*) { return true; }
void CGameBase::ReportProgrammingError(const char*) {}
void CGameBase::ReportBlitError(const char*) {}

// The base Draw does not call this, so a derived Draw has to do so before calling the base, which
// presents the picture.
void CGameBase::DrawJWindows() {
  CProfileZoneScope zone(g_DrawWindowsZone);
  if (m_pRootWindow != nullptr) m_pRootWindow->DrawTree();
}

void CGameBase::ClearListEntryFlags(int32_t, int32_t) { GetListRegistry().ClearAllLoadFlags(); }

// The two kinds are counted separately so that busy periods can nest. Each begin needs exactly one
// end of the same kind; an extra end would leave -1 and cancel the next begin.
void CGameBase::BeginBusy(bool kind) { ++m_BusyCount[kind ? 1 : 0]; }
void CGameBase::EndBusy(bool kind) { --m_BusyCount[kind ? 1 : 0]; }

bool CGameBase::IsBusy() {
  if (m_BusyCount[0] > 0) return true;
  if (m_BusyCount[1] < 1) return false;
  return true;
}

void CGameBase::SetDisplayFPS(bool display) {
  m_bDisplayFPS = display;
  GetSettingsFile().WriteInt("Display FPS", display ? 1 : 0);
}
