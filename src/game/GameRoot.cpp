/*
 * Starts the game up and feeds it input. The constructor registers the root and its drawing
 * targets program-wide, and the destructor takes them back. Init names the resource folders, shows
 * the start-up pictures, loads the lists behind a progress bar that the reads themselves keep
 * going, and then sets up windows, key sequences and cursors. From then on Step measures how long
 * the mouse has rested, while PollMouse turns changes in the mouse's state into messages for the
 * playfield stack, holding back presses that belong to a window. The loading display keeps its
 * state in file-level variables because it is called through plain function pointers.
 */
#include "game/GameRoot.h"

#include <string>

#include "blit/ColorProperty.h"
#include "core/Application.h"
#include "core/ConfigFile.h"
#include "core/FileOpen.h"
#include "core/FileUtils.h"
#include "core/SystemCalls.h"
#include "frame/BlitX.h"
#include "frame/DirtyRectFrame.h"
#include "frame/FrameProcessStep.h"
#include "frame/ImageIO.h"
#include "frame/SequenceList.h"
#include "frame/StandAloneFrame.h"
#include "game/GameServices.h"
#include "game/elements/MouseParty.h"
#include "object/IntProperty.h"
#include "object/ListRegistry.h"
#include "object/Object.h"
#include "object/ResourceList.h"
#include "object/ResourceReferenceProperty.h"
#include "object/StartupLists.h"
#include "platform/FileList.h"
#include "platform/InputMessages.h"
#include "platform/Keyboard.h"
#include "platform/MainWindow.h"
#include "platform/MessagePump.h"
#include "platform/ScreenFrame.h"
#include "platform/Splash.h"
#include "platform/SystemQueries.h"
#include "platform/VSynchSwitch.h"
#include "platform/sound/AudioObjects.h"
#include "platform/sound/MusicMixer.h"
#include "platform/sound/SoundList.h"
#include "playfield/ParticleSystem.h"
#include "playfield/PlayfieldLayout.h"
#include "port/Clock.h"
#include "port/Exit.h"
#include "script/PropCredits.h"
#include "script/PropServices.h"
#include "script/PropSliders.h"
#include "ui/Cursors.h"
#include "ui/FrameOverlays.h"
#include "ui/JWindow.h"
#include "ui/ScreenWindow.h"
#include "ui/SkinTheme.h"
#include "vector/FontList.h"

namespace {

CGameRoot* g_pGameRoot = nullptr;
// A latch: it stays set until SetScreenShotRequested(false) clears it.
bool g_bScreenShotRequested = false;
bool g_bGraphFps = false;
// The item count that stands for a full bar. It is 0 until SetUpResourceLists has counted, and
// until then the bar shows only its outline.
int32_t g_LoadingTotal = 0;
uint32_t g_LastLoadingRun = 0;
// Lets the first run through whatever the tick count is, since a last run of 0 could also be a
// real time.
bool g_bLoadingRanOnce = false;
// No frame yet: -1 differs from every real frame number, so frame 0 can be the first one drawn.
int32_t g_LastLoadingFrame = -1;
bool g_bLoadingColoursTaken = false;
CColor g_LoadingFill, g_LoadingBounds;
// -1 means not looked up yet; after that 0 or 1 is the remembered answer.
int g_LevelEditorEnabled = -1;

// Where a cursor of the toolkit's table comes from, by entry.
struct ToolkitCursor {
  // Entries 15, 17, 19 and 21 have no row below, so the loop in Init leaves them as they are.
  int32_t m_Index;
  const char* m_Name;
};
// clang-format off
const ToolkitCursor kToolkitCursors[] = {
    {0, "MouseCursor"},          {1, "Text Cursor"},          {2, "Set X Cursor"},
    {3, "Set Y Cursor"},         {4, "Set XY Cursor"},        {5, "Can Move Cursor"},
    {6, "Moving Cursor"},        {7, "Can Move X Cursor"},    {8, "Moving X Cursor"},
    {9, "Can Move Y Cursor"},    {10, "Moving Y Cursor"},     {11, "Can Resize Cursor"},
    {12, "Resizing Cursor"},     {13, "Can Resize Other Cursor"}, {14, "Resizing Other Cursor"},
    {16, "Page Up Cursor"},      {18, "Page Down Cursor"},    {20, "Page Left Cursor"},
    {22, "Page Right Cursor"},
};
// clang-format on

CSequence* SequenceNamed(const char* name) {
  CSequenceList& list = GetSequenceList();
  const int32_t index = list.Find(name);
  return index < 0 ? nullptr : list.GetAt(index);
}

void LoadEveryItem(CResourceListBase* list) {
  if (!list) return;
  // The objects returned are dropped: asking for each one is what gets it loaded. A null list is
  // allowed because the game and start-up lists are looked up and may not be there.
  for (int32_t i = 0; i < list->GetCount(); ++i) list->GetObject(i);
}

void LoadingCallback() { CGameRoot::RunLoadingDisplay(); }

// Looks the root up at each call instead of keeping a pointer to its speed change, so it gives
// null once the root is gone.
CSpeedChange* RootSpeedChange() { return g_pGameRoot ? &g_pGameRoot->GetSpeedChange() : nullptr; }

void ToggleShowFps() {
  if (CGameBase* game = GetGameBase()) game->SetDisplayFPS(!game->GetDisplayFPS());
}

void ToggleGraphFps() {
  g_bGraphFps = !g_bGraphFps;
  // Counting starts afresh with each switch, so blits from before it do not show up in the
  // figures.
  TransformedBlitCount = 0;
}

void ToggleVSynch() {
  SetVSynchSwitch(GetVSynchSwitch() ? 0 : 1);
  // The constructor reads this setting back, so the choice lasts into the next run.
  GetSettingsFile().WriteInt("VSynch", GetVSynchSwitch());
}

// Of the root window's tree: a window holds captured buttons, or the front child is modal.
bool WindowHoldsMouse(CJWindow* window) {
  if (!window) return false;
  if (window->GetCapturedButtons() != 0) return true;
  for (CJWindow* child = window->GetFirstChild(); child; child = child->GetNextSibling())
    if (WindowHoldsMouse(child)) return true;
  return false;
}

bool RootHoldsMouse(CJWindow* root) {
  if (!root) return false;
  // The last child is the front one, and only that one is asked: a window that stops input but
  // lies behind another does not count here.
  if (CJWindow* front = root->GetLastChild(); front && front->StopsInput()) return true;
  return WindowHoldsMouse(root);
}

}  // namespace

// Loading display options

void CLoadingFeedbackDisplayOptions::RegisterProperties(ClassInfo* info) {
  using T = CLoadingFeedbackDisplayOptions;
  info->AddProperty(new CResourceReferenceProperty("Sequence To Use", PROPERTY_OFFSET(T, m_SequenceToUse),
                                                   sizeof(int32_t), 0, &GetSequenceList(), kPropertyShown,
                                                   nullptr));
  info->AddProperty(new CIntProperty("X Positon", PROPERTY_OFFSET(T, m_XPosition), sizeof(int32_t), 0,
                                     kPropertyShown, 400, nullptr, 0, 0));
  info->AddProperty(new CIntProperty("Y Positon", PROPERTY_OFFSET(T, m_YPosition), sizeof(int32_t), 0,
                                     kPropertyShown, 300, nullptr, 0, 0));
  auto* fill = new CColorProperty("Fill Color", PROPERTY_OFFSET(T, m_FillColor), sizeof(CColor), 0,
                                  kPropertyShown, 140, 46, 43, 255, nullptr);
  fill->SetShowAlpha(true);
  info->AddProperty(fill);
  auto* bounds = new CColorProperty("Bounds Color", PROPERTY_OFFSET(T, m_BoundsColor), sizeof(CColor), 0,
                                    kPropertyShown, 246, 173, 90, 255, nullptr);
  bounds->SetShowAlpha(true);
  info->AddProperty(bounds);
  info->AddProperty(new CIntProperty("X Offset", PROPERTY_OFFSET(T, m_XOffset), sizeof(int32_t), 0,
                                     kPropertyShown, 0, nullptr, 0, 0));
  info->AddProperty(new CIntProperty("Y Offset", PROPERTY_OFFSET(T, m_YOffset), sizeof(int32_t), 0,
                                     kPropertyShown, 0, nullptr, 0, 0));
}

IMPLEMENT_CLASS(CLoadingFeedbackDisplayOptions, 0.0f, &CLoadingFeedbackDisplayOptions::RegisterProperties);

// Program-wide state

CGameRoot* GetGameRoot() { return g_pGameRoot; }
bool IsScreenShotRequested() { return g_bScreenShotRequested; }
void SetScreenShotRequested(bool requested) { g_bScreenShotRequested = requested; }
bool IsGraphFpsOn() { return g_bGraphFps; }

bool IsLevelEditorEnabled() {
  // The file is looked for once and the answer kept, so adding or removing it during a run changes
  // nothing until the answer is reset.
  if (g_LevelEditorEnabled < 0)
    g_LevelEditorEnabled = FileExists("Enable Unsupported Level Editor.txt") ? 1 : 0;
  return g_LevelEditorEnabled == 1;
}

void ResetLevelEditorEnabledForTest() { g_LevelEditorEnabled = -1; }

bool IsBuildAllDataRun() { return HasCommandLineWord("BuildAllData"); }

// One level file found in the archives is taken as the sign that the data as a whole is packed.
bool IsDataPacked() { return FileExistsInArchives("Resources/Levels/!None.PlayfieldLayout", 0); }

int32_t CGameRoot::GetLoadingTotal() { return g_LoadingTotal; }

// The game root

CGameRoot::CGameRoot(CSplash* splash)
    : CGameBase(1.0f / 60.0f, 1.0f / 60.0f, 1.0f / 15.0f), m_pSplash(splash) {
  // Comes first because RootSpeedChange, registered below, reaches the root through this pointer.
  g_pGameRoot = this;
  SetDrawingTargets(&m_DrawingTargets);
  SetCurrentSpeedChangeSource(&RootSpeedChange);
  // This state is not a member and outlives a root, so it is cleared here; otherwise a second root
  // would begin with the idle time and outline flag of the first.
  GetGameRootState() = CGameRootState{};
  SetVSynchSwitch(GetSettingsFile().ReadInt("VSynch", 0) != 0 ? 1 : 0);
  ApplyEffectsVolumeFromSettings();
  ApplyMusicVolumeFromSettings();
  InitMusicMixer(1);
  if (CMusicMixer* mixer = GetMusicMixer()) {
    mixer->SetSlotSong(1, GetMusicList().Find("Theme.ogg"));
    mixer->SetSlotSong(2, GetMusicList().Find("!None.ogg"));
    mixer->Update(0.0f);
  }
}

CGameRoot::~CGameRoot() {
  DeactivateWatchers();
  RemoveAllKeySequences();
  // Clears the layouts while the root is still registered and its drawing targets are still in
  // place, so that their teardown can use both.
  GetPlayfieldStack().Clear();
  SetCurrentSpeedChangeSource(nullptr);
  SetListLoadingCallback(nullptr);
  SetObjectReadHook(nullptr);
  // The engine's own targets serve what the game base's teardown still draws.
  SetDrawingTargets(nullptr);
  // Leaves the pointer alone when a later root has already put itself there.
  if (g_pGameRoot == this) g_pGameRoot = nullptr;
}

void CGameRoot::SetupWindows(CFrame* frame, intptr_t windowSetting1, intptr_t windowSetting2,
                             CFont* defaultFont, CFont* debugFont) {
  // The toolkit takes its font and image list whether or not a root is made.
  if (windowSetting1 != 0) CJWindow::SetImageList(reinterpret_cast<void*>(windowSetting1));
  if (defaultFont) CJWindow::SetDefaultFont(defaultFont);
  // The first setting carries the address of the image list as an integer. A 0 setting or a null
  // font leaves the toolkit's earlier choice standing, such as the one made for the start-up
  // pictures.
  CGameBase::SetupWindows(frame, windowSetting1, windowSetting2, defaultFont, debugFont);
}

CRootWindow* CGameRoot::CreateRootWindow(CFrame* frame, CFont* defaultFont) {
  return new CScreenWindow(frame, defaultFont);
}

void CGameRoot::Init(int32_t argument) {
  CGameBase::Init(argument);

  CSequenceList& sequences = GetSequenceList();
  sequences.Init("Sequences", "Resources", 0);
  CAudioList& audio = GetAudioList();
  audio.SetTypeList("Audio");
  audio.SetSource("Audio", "Sounds", 0);
  CStandAloneFrameList& textures = GetUserInterfaceTextureList();
  textures.SetSource("User Interface Textures", "Resources/Editor UI/Textures", 0);
  // The skins that frame overlays and skinned windows name; the start-up picture's need them.
  GetSkinList().SetSource("JWindowSkin", "Resources/Skins", 0);

  GetPlayfieldLayoutList().SetSource("PlayfieldLayout", "Resources/Levels", 0);
  GetParticleSystemList().SetSource("ParticleSystem", "Resources/ParticleSystems", 0);
  if (CResourceListBase* ghosts = GetGameList("Ghost")) ghosts->SetSource("Ghost", "Resources/Recordings", 0);
  CResourceList<CObject>& objects = CResourceList<CObject>::GetObjectList();
  objects.SetSource("General Objects", "Resources", 0);

  // Start-up pictures: the channel's logo, then the game's own. The game's picture has window
  // and button overlays, which draw with the toolkit's font and window pictures: the toolkit
  // takes them now rather than when its windows are set up after the loading.
  if (m_pSplash) {
    CJWindow::SetImageList(&GetStandAloneFrameList());
    if (CFont* font = GetFontList().GetAt(GetFontList().Find("Small White"))) CJWindow::SetDefaultFont(font);
    m_pSplash->SetHoldTime(5.0f);
    // The channel's picture beside the game, through a picture prop (its depth step 11).
    {
      CPropChannelLogo picture;
      picture.LoadStartupPicture();
      // A logo that did not load has no width and is passed over, without spending its hold time.
      if (picture.GetLogoFrame().GetWidth() > 0)
        m_pSplash->ShowSplashFrame(&picture.GetLogoFrame(), nullptr, 0);
    }
    m_pSplash->SetHoldTime(3.0f);
    CStandAloneFrameList& frames = GetStandAloneFrameList();
    const int32_t splash = frames.Find("Splash");
    if (splash >= 0) {
      CFrameOverlayOptionsList& overlays = GetFrameOverlayOptionsList();
      const int32_t options = overlays.Find("Splash");
      // The overlay options are optional: without them the picture is still shown, with a null in
      // their place.
      CFrameOverlayOptions* splashOptions = options >= 0 ? overlays.GetAt(options) : nullptr;
      if (CFrame* picture = frames.GetAt(splash)) m_pSplash->ShowSplashFrame(picture, splashOptions, 0);
    }
    m_pSplash->SetHoldTime(3.0f);
  }

  for (int i = 0; i < 3; ++i) {
    // Forgetting the last run lifts the 50 millisecond wait for each of these three calls. The
    // check for an unchanged frame can still end one early.
    g_LastLoadingRun = 0;
    g_bLoadingRanOnce = false;
    RunLoadingDisplay();
  }
  // Each list and each object read keeps the loading display going while the lists load.
  SetListLoadingCallback(&LoadingCallback);
  SetObjectReadHook(&LoadingCallback);

  SetUpResourceLists();

  if (IsBuildAllDataRun()) {
    // Building all data was the purpose of this run.
    SetApplicationClosing(true);
    port::PortExitProcess(0);
  }

  CFont* font = GetFontList().GetAt(GetFontList().Find("Small White"));
  // The toolkit's images (window textures, tree icons) come from the image list.
  VirtualArray* images = &GetStandAloneFrameList();
  VirtualArray* interfaceTextures = &GetUserInterfaceTextureList();
  SetupWindows(GetCurrentDirtyRectFrame(), reinterpret_cast<intptr_t>(images),
               reinterpret_cast<intptr_t>(interfaceTextures), font, nullptr);

  CJWindow::SetSettingsFileName(GetSettingsFile().GetFileName());
  // Both hooks go once loading is over; otherwise an object read later in play would draw the
  // progress bar over the game.
  SetListLoadingCallback(nullptr);
  SetObjectReadHook(nullptr);
  if (m_pSplash) m_pSplash->FinishSplash();
  if (ScreenFrameExists()) GetScreenFrame()->FadeIn(0.5f, false);

  AddKeySequence("showFPS", &ToggleShowFps);
  AddKeySequence("graphfps", &ToggleGraphFps);
  AddKeySequence("toggleVsynch", &ToggleVSynch);
  ActivateWatchers();

  SetDisplayFPS(false);

  if (CSequence* cursor = SequenceNamed("EditorMouseCursor"))
    GetMouse()->SetCursorImage(CursorForSequence(cursor), true, false, false);
  for (const ToolkitCursor& entry : kToolkitCursors)
    SetJWindowCursorByName(entry.m_Index, entry.m_Name, &GetSequenceList());

  // Events that piled up during loading are taken first and the keyboard and buttons cleared after
  // them. In the other order, a key pressed while loading would still count as down when play
  // begins.
  ProcessSystemEvents();
  GetKeyboard()->Reset(true);
  GetMouse()->SetButtonBits(0, 0xFFFFFFFFu);
}

void CGameRoot::SetUpResourceLists() {
  const bool loadAll = IsDataPacked() || IsBuildAllDataRun();
  CResourceListBase* frames = GetStartupList(kStartupListFrames);
  // The counts are asked for once ahead of the sum and their results dropped. C++ does not fix the
  // order in which the calls inside the sum run, so whatever a first count sets up has to be done
  // before it.
  if (frames) frames->GetCount();
  GetSequenceList().GetCount();
  g_LoadingTotal = GetExpectedLoadCount() + GetSequenceList().GetCount() + (frames ? frames->GetCount() : 0);
  // With loose data files the total is set but nothing is loaded here; the full load is for packed
  // data and for the run that builds all data.
  if (!loadAll) return;
  LoadEveryItem(frames);
  LoadEveryItem(&GetFontList());
  // The sounds are files, not objects: the device loads each on first play.
  LoadEveryItem(&GetAudioList());
  LoadEveryItem(&GetParticleSystemList());
  LoadEveryItem(GetGameList("Ghost"));
  LoadEveryItem(&CResourceList<CObject>::GetObjectList());
  LoadEveryItem(&GetSequenceList());
}

void CGameRoot::RunLoadingDisplay() {
  const uint32_t now = port::PortTickCount();
  // The unsigned difference stays right when the tick counter wraps: a last run at 4294967280 and
  // a present time of 10 give 26, still within the wait of 50.
  if (g_bLoadingRanOnce && now - g_LastLoadingRun <= 50) return;
  g_bLoadingRanOnce = true;
  g_LastLoadingRun = now;
  if (!ScreenFrameExists() || !GetScreenFrame()->HasSurface()) return;

  CResourceList<CObject>& objects = CResourceList<CObject>::GetObjectList();
  const int32_t index = objects.Find("Loading Feedback Display Options");
  // This display runs from inside object reads, so the options, or the sequence below, may be the
  // very item being read. Such an item is not asked for until it is complete.
  if (index < 0 || objects.IsItemLoading(index)) return;
  CObject* object = objects.GetObject(index);
  if (!object || !object->IsKindOf(CLoadingFeedbackDisplayOptions::SGetClassInfo())) return;
  auto* options = static_cast<CLoadingFeedbackDisplayOptions*>(object);
  CSequenceList& sequences = GetSequenceList();
  if (options->m_SequenceToUse < 0 || options->m_SequenceToUse >= sequences.GetCount() ||
      sequences.IsItemLoading(options->m_SequenceToUse))
    return;
  CSequence* sequence = sequences.GetAt(options->m_SequenceToUse);
  if (!sequence || sequence->GetFrameCount() == 0) return;
  const uint32_t count = sequence->GetFrameCount();
  // Picks a frame by the clock: at 10 frames a second, 2350 milliseconds give 23, and with 8
  // frames that is frame 7. The number only tells whether a redraw is due; the sequence itself
  // moves on by one frame per redraw further down, so a long read does not make it jump.
  const int32_t frame = static_cast<int32_t>(
      static_cast<uint64_t>(sequence->GetFramesPerSecond() * static_cast<float>(now) * 0.001f) % count);
  // An inactive window returns before the frame is noted, so the same frame can still be drawn
  // once the window is active again.
  if (frame == g_LastLoadingFrame || !IsMainWindowActive()) return;
  g_LastLoadingFrame = frame;

  // The colours are copied at the first redraw and kept, so later changes to the options do not
  // alter the bar.
  if (!g_bLoadingColoursTaken) {
    g_bLoadingColoursTaken = true;
    g_LoadingFill = options->m_FillColor;
    g_LoadingBounds = options->m_BoundsColor;
  }
  // Loading holds up the normal loop, so system events are handled here to keep the window
  // responding.
  ProcessSystemEvents();
  CScreenFrame* screen = GetScreenFrame();
  screen->Lock();
  sequence->SetCurrentFrame((sequence->GetCurrentFrame() + 1) % count);
  // Adds up the same three groups as g_LoadingTotal: the root's own items, the sequences and the
  // frames. A group added to one sum must be added to the other, or the bar will not end at its
  // full width.
  int32_t loaded = 0;
  if (CGameRoot* root = GetGameRoot()) loaded += root->GetLoadedItemCount();
  for (int32_t i = 0; i < sequences.GetCount(); ++i) loaded += sequences.IsItemLoaded(i) ? 1 : 0;
  if (CResourceListBase* frames = GetStartupList(kStartupListFrames))
    for (int32_t i = 0; i < frames->GetCount(); ++i) loaded += frames->IsItemLoaded(i) ? 1 : 0;
  const int32_t x = options->m_XOffset, y = options->m_YOffset;
  if (g_LoadingTotal > 1) {
    // 150 of 400 items make 37.5, cut to 37 percent, and so 74 of the bar's 200 pixels: without an
    // offset, from x 300 to 374.
    const int32_t percent = static_cast<int32_t>(static_cast<float>(loaded) / g_LoadingTotal * 100.0f);
    screen->FillRect(CRect{300 + x, 565 + y, 300 + x + percent * 200 / 100, 575 + y}, g_LoadingFill);
  }
  // The outline runs one pixel outside the full bar, so the fill does not paint over it.
  screen->DrawLineThin(299 + x, 564 + y, 501 + x, 564 + y, g_LoadingBounds);
  screen->DrawLineThin(501 + x, 564 + y, 501 + x, 576 + y, g_LoadingBounds);
  screen->DrawLineThin(501 + x, 576 + y, 299 + x, 576 + y, g_LoadingBounds);
  screen->DrawLineThin(299 + x, 576 + y, 299 + x, 564 + y, g_LoadingBounds);
  screen->Unlock();
  screen->Present();
}

bool CGameRoot::SetActive(bool active) {
  if (!CGameBase::SetActive(active)) return false;
  // Once the base has accepted the change, the target is marked dirty so that what was on the
  // screen before is drawn again.
  if (CDirtyRectFrame* target = GetCurrentDirtyRectFrame()) target->MarkDirty(5, nullptr);
  return true;
}

void CGameRoot::OpenLevelEditorFromKeyboard(bool inPlace) {
  DeactivateWatchers();
  SetDebugOutline(false);
  GetEditorService().OpenLevelEditor(inPlace);
}

bool CGameRoot::OnCharacterTyped(uint32_t character) {
  if (character == 2) SetScreenShotRequested(true);
  // Both characters open the editor, and only 28 opens it in place. An editor window that is
  // already open keeps a second one from being started.
  if ((character == 21 || character == 28) && IsLevelEditorEnabled() && !IsLevelEditorWindowOpen())
    OpenLevelEditorFromKeyboard(character == 28);
  CCharacterTypedMessage message(character, GetTypedModifiers());
  // Characters acted on above are passed on all the same, first to the playfields and then to the
  // base, whose answer is the one returned.
  GetPlayfieldStack().HandleMessage(&message);
  return CGameBase::OnCharacterTyped(character);
}

void CGameRoot::Step(float seconds) {
  int32_t x = 0, y = 0;
  GetMouse()->GetPosition(&x, &y);
  CGameRootState& state = GetGameRootState();
  // Compares with the position of the previous step, so a single pixel of movement sets the idle
  // time back to zero.
  if (x == m_LastMouseX && y == m_LastMouseY) {
    state.m_fSecondsSinceMouseMoved += seconds;
  } else {
    state.m_fSecondsSinceMouseMoved = 0.0f;
  }
  m_LastMouseX = x;
  m_LastMouseY = y;
}

void CGameRoot::CheckInputLock(float seconds) { UpdateInputReenable(seconds); }

// The leading colons matter: without them the name would find this method, which takes one
// argument, and not the free function that takes two.
float CGameRoot::ScaleTimeStep(float seconds) { return ::ScaleTimeStep(m_SpeedChange, seconds); }

void CGameRoot::SetSpeedChange(CSpeedChange& source) {
  m_SpeedChange.Assign(source);
  // Starts the root's own speed change, the one RootSpeedChange hands out; the caller's source is
  // not started.
  m_SpeedChange.Start();
}

void CGameRoot::DeleteDeadProps() { GetPlayfieldStack().DeleteDeadProps(); }

bool CGameRoot::IsMouseOverWindow() {
  CJWindow* root = GetRootWindow();
  if (!root) return false;
  // A window holding the mouse counts even with the pointer elsewhere, so a drag that leaves its
  // window is still the window's. Otherwise only a child under the pointer counts, and the bare
  // root leaves the mouse to the playfields.
  if (RootHoldsMouse(root)) return true;
  int32_t x = 0, y = 0;
  GetMouse()->GetPosition(&x, &y);
  return root->ChildAtContentPoint(CJPoint{x, y}) != nullptr;
}

void CGameRoot::PollMouse() {
  CMouse* mouse = GetMouse();
  int32_t x = 0, y = 0;
  mouse->GetPosition(&x, &y);
  const uint32_t buttons = mouse->GetButtons();
  // The first poll only sets the starting point. A button already down or a click made earlier
  // sends nothing, and there is no move from a position that was never polled.
  if (!m_bPollStarted) {
    m_bPollStarted = true;
    mouse->TakePressedButtons();
    m_PolledButtons = buttons;
    m_PolledX = x;
    m_PolledY = y;
  }
  // A click made and undone between two polls still counts: pressed now, released next time.
  const uint32_t clicked = mouse->TakePressedButtons() & ~buttons & ~m_PolledButtons;
  const bool over = IsMouseOverWindow();
  // The polled position and buttons stay as they were while a window holds the mouse, so the first
  // poll afterwards reports the whole distance as one move. Clicks taken above during the hold are
  // dropped.
  if (RootHoldsMouse(GetRootWindow())) return;
  CPlayfieldStack& stack = GetPlayfieldStack();
  const auto index = static_cast<uint32_t>(MouseParty::GetSystemMessageIndex());
  if (x != m_PolledX || y != m_PolledY) {
    CMouseMovedMessage moved(buttons, CMessagePoint{x, y}, CMessagePoint{m_PolledX, m_PolledY});
    moved.m_Extra = index;
    stack.HandleMessage(&moved);
    m_PolledX = x;
    m_PolledY = y;
  }
  // Goes out before this poll's new presses, so a second quick click on the same button arrives as
  // a release and then a press, not as two presses in a row.
  if (m_PendingRelease) {
    CMouseUpMessage up(m_PendingRelease, CMessagePoint{x, y}, index);
    m_PendingRelease = 0;
    stack.HandleMessage(&up);
  }
  if (buttons != m_PolledButtons) {
    // Going from button bit 1 to bit 2 gives pressed 2 & ~1 = 2 and released 1 & ~2 = 1, so one
    // poll can send both messages.
    const uint32_t pressed = buttons & ~m_PolledButtons;
    const uint32_t released = m_PolledButtons & ~buttons;
    if (pressed && !over) {
      CMouseDownMessage down(pressed, CMessagePoint{x, y}, index);
      stack.HandleMessage(&down);
    }
    // Releases are sent even over a window, so a prop that saw the press is not left thinking the
    // button is down.
    if (released) {
      CMouseUpMessage up(released, CMessagePoint{x, y}, index);
      stack.HandleMessage(&up);
    }
    // Updated even when the press was held back, so moving off the window with the button still
    // down does not bring a late press.
    m_PolledButtons = buttons;
  }
  if (clicked) {
    // Props read their buttons once an update: the release follows at the next poll.
    if (!over) {
      CMouseDownMessage down(clicked, CMessagePoint{x, y});
      stack.HandleMessage(&down);
    }
    m_PendingRelease |= clicked;
  }
  const int32_t wheel = mouse->GetWheelPosition();
  // The wheel follows the rule for presses: over a window the playfields do not hear of it.
  if (wheel != 0 && !over) {
    CMouseWheelMovedMessage moved(buttons, CMessagePoint{x, y}, wheel);
    stack.HandleMessage(&moved);
  }
}

// The outline flag lives in the shared root state, not in this object, so it can be read without a
// root.
bool CGameRoot::GetDebugOutline() const { return GetGameRootState().m_bEditorReveal != 0; }
void CGameRoot::SetDebugOutline(bool on) { GetGameRootState().m_bEditorReveal = on ? 1 : 0; }
float CGameRoot::GetMouseIdleSeconds() const { return GetGameRootState().m_fSecondsSinceMouseMoved; }
