#include "game/TazelGame.h"

#include <algorithm>
#include <string>
#include <vector>

#include "blit/NormalBlitType.h"
#include "core/Application.h"
#include "core/FatalError.h"
#include "core/File.h"
#include "core/FileOpen.h"
#include "core/FileUtils.h"
#include "core/LoadingConsole.h"
#include "core/Profiling.h"
#include "frame/BlitX.h"
#include "frame/DirtyRectDrawingSwitch.h"
#include "frame/DirtyRectFrame.h"
#include "frame/ImageIO.h"
#include "frame/TgaFileIO.h"
#include "game/ABGlowTransition.h"
#include "game/BoardLists.h"
#include "game/BoardServices.h"
#include "game/GameServices.h"
#include "game/GameStartup.h"
#include "game/GridTypes.h"
#include "game/LevelProp.h"
#include "game/LevelSet.h"
#include "game/TazelData.h"
#include "game/elements/MouseParty.h"
#include "game/elements/Worm.h"
#include "game/manager/GameManager.h"
#include "platform/Keyboard.h"
#include "platform/ScreenFrame.h"
#include "platform/Splash.h"
#include "platform/SystemQueries.h"
#include "platform/sound/AudioObjects.h"
#include "platform/sound/MusicMixer.h"
#include "platform/sound/SoundList.h"
#include "player/GhostRecorder.h"
#include "player/GhostRecordings.h"
#include "player/PlayerProfileSet.h"
#include "playfield/ABBurnTransition.h"
#include "playfield/PerformanceGraph.h"
#include "playfield/PlayfieldLayout.h"
#include "playfield/QualityLevel.h"
#include "playfield/TutorialMovie.h"
#include "script/PropServices.h"
#include "script/PropStyleSheet.h"
#include "vector/Font.h"
#include "vector/FontList.h"

namespace {

CTazelGame* g_pTazelGame = nullptr;

CProfileZone g_EraseZone("Draw_EraseDirtyRects");
CProfileZone g_PerformanceZone("Draw_PerformanceData");
CProfileZone g_CopyZone("Draw_CopyDirtyRectToScreen");

void DisableSavesDueToCheat() { CPlayerProfileSet::GetInstance()->DisableSaveDueToCheat(); }

void CheatUnlockAll() {
  DisableSavesDueToCheat();
  CPlayerProfileSet::GetInstance()->UnlockAllLevels();
}

void CheatLevelComplete() {
  DisableSavesDueToCheat();
  if (auto* level = dynamic_cast<CPropTazelLevel*>(GetGameManager().GetKeyProp(KEY_PROP_LEVEL)))
    level->ForceGlyphComplete(true);
}

void CheatRankUp() {
  DisableSavesDueToCheat();
  ChangeCurrentPlayerRank(1);
}

void CheatRankDown() {
  DisableSavesDueToCheat();
  ChangeCurrentPlayerRank(-1);
}

void CommandToggleShowCentres() {
  if (g_pTazelGame) g_pTazelGame->ToggleShowCentres();
}
void CommandToggleShowConnections() {
  if (g_pTazelGame) g_pTazelGame->ToggleShowConnections();
}
void CommandToggleBoardDrag() {
  if (g_pTazelGame) g_pTazelGame->ToggleBoardDrag();
}

void PlayNamedSound(const char* name) { GetSoundList().PlaySoundByName(name); }

// The profiler's view: the selected zone and the expanded ones, kept by zone (sorting moves
// the zones' places in the list).
CProfileZone* g_pSelectedZone = nullptr;
std::vector<CProfileZone*> g_ExpandedZones;

bool HasRecordedTime(CProfileZone* zone) { return zone && zone->GetInclusiveTimeSum() > 0; }

bool IsExpanded(CProfileZone* zone) {
  return std::find(g_ExpandedZones.begin(), g_ExpandedZones.end(), zone) != g_ExpandedZones.end();
}

// The next zone with recorded time in the given direction, wrapping; the selection stays when
// no zone has any time yet.
void StepSelectedZone(int32_t direction) {
  CProfileZoneRegistry& zones = GetProfileZones();
  const int32_t count = zones.GetCount();
  int32_t at = -1;
  for (int32_t i = 0; i < count; ++i)
    if (zones.GetZone(i) == g_pSelectedZone) at = i;
  for (int32_t step = 1; step <= count; ++step) {
    int32_t index = at < 0 ? (direction > 0 ? step - 1 : count - step) : at + direction * step;
    index = ((index % count) + count) % count;
    if (HasRecordedTime(zones.GetZone(index))) {
      g_pSelectedZone = zones.GetZone(index);
      return;
    }
  }
}

bool HandleProfilerKey(uint32_t character) {
  switch (character) {
    case 5:
      g_ExpandedZones.clear();
      return true;
    case 7:
      StepSelectedZone(-1);
      return true;
    case 15:
      StepSelectedZone(1);
      return true;
    case 14:
      if (g_pSelectedZone) {
        if (IsExpanded(g_pSelectedZone)) {
          g_ExpandedZones.erase(std::find(g_ExpandedZones.begin(), g_ExpandedZones.end(), g_pSelectedZone));
        } else {
          g_ExpandedZones.push_back(g_pSelectedZone);
        }
      }
      return true;
    case '|':
      SortProfileZones();
      return true;
    default:
      return false;
  }
}

// One line a zone with recorded time, from the top left: its average time, and its share of
// the whole frame inclusive and by itself.
void DrawProfilerLines(CFrameInterface* target, CFont* font) {
  static uint32_t s_SampleCounter = 0;
  if (++s_SampleCounter >= 10) {
    s_SampleCounter = 0;
    SortProfileZones();
  }
  CProfileZone& root = GetRootProfileZone();
  const double whole = root.GetAverageInclusiveTime();
  if (!font || !target || whole <= 0.0) return;
  CProfileZoneRegistry& zones = GetProfileZones();
  int32_t y = 0;
  for (int32_t i = 0; i < zones.GetCount(); ++i) {
    CProfileZone* zone = zones.GetZone(i);
    if (!HasRecordedTime(zone)) continue;
    DString line;
    line.Format("%s%s%s%5.1f, %5.1f%%, %5.1f%%", zone->GetName(), IsExpanded(zone) ? "*" : " ",
                zone == g_pSelectedZone ? "=" : " ", zone->GetAverageInclusiveTime(),
                zone->GetAverageInclusiveTime() / whole * 100.0, zone->GetAverageSelfTime() / whole * 100.0);
    font->DrawText(target, 0, y, line, CFont::kAlignLeft, 0);
    y += font->GetPointSize();
  }
}

// The four frame-rate graphs of "graphfps", each 200 x 100, made on first use.
CPerformanceGraph& GetFrameRateGraph(uint32_t which) {
  static CPerformanceGraph s_Graphs[4];
  static bool s_bMade = false;
  if (!s_bMade) {
    s_bMade = true;
    const int32_t places[4][2] = {{10, 450}, {320, 450}, {10, 250}, {320, 250}};
    for (uint32_t i = 0; i < 4; ++i) s_Graphs[i].Init(places[i][0], places[i][1], 200, 100);
  }
  return s_Graphs[which];
}

// The transformed blits drawn since the last frame, the count then cleared.
uint32_t TakeTransformedBlitCount() {
  const uint32_t count = TransformedBlitCount;
  TransformedBlitCount = 0;
  return count;
}

}  // namespace

CTazelGame* GetTazelGame() { return g_pTazelGame; }
CProfileZone* GetSelectedProfileZone() { return g_pSelectedZone; }
bool IsProfileZoneExpanded(CProfileZone* zone) { return IsExpanded(zone); }

int32_t LoadedItemCountForLevelSets(int32_t count, int32_t loaded) {
  if (count <= 0) return 0;
  return (100 / count) * loaded;
}

void BuildCreditsCache() {
  CFile text;
  if (!CFile_Open(text, "-Credits.txt", kOpenRead)) {
    // A data set without its credits cannot run: ends like every fatal data report.
    ExitWithFatalDataError("NO FILE", "Couldn't load uncompressed file.\n\n-Credits.txt");
  }
  CFile cache;
  if (CFile_Open(cache, "Cache/Credits.bin",
                 kOpenCreate | kOpenWrite | kOpenCreateFolders | kOpenCompressed)) {
    text.CopyTo(cache);
    cache.Close();
  }
  text.Close();
}

bool SaveScreenShot(const char* pattern, CFrameInterface* frame) {
  if (!frame) frame = GetCurrentDirtyRectFrame();
  if (!frame) return false;
  DString name;
  if (!MakeUniqueName(name, pattern)) return false;
  if (name.FindTextNoCase(".JPG") >= 0) return WriteJPEGFile(frame, name.GetText(), 90, kOpenUnchangedName);
  CFrame copy;
  if (!CopyFramePlain(frame, 32, copy)) return false;
  return WriteFrameAsTGA(&copy, name.GetText(), kOpenUnchangedName);
}

CTazelGame::CTazelGame(CSplash* splash) : CGameRoot(splash) { g_pTazelGame = this; }

CTazelGame::~CTazelGame() {
  if (!IsBuildAllDataRun()) {
    // A designer's work is kept however the game ends.
    GetEditorService().SaveOpenEditsAtExit();
    GetGameManager().SaveGlyphEditsAtExit();
    SuspendGameInPlay();
  }
  if (g_pTazelGame == this) g_pTazelGame = nullptr;
  DiscardGridTypes();  // built over this run's primitive style sheets
  // Its cursors are this run's sequences: a game started after this one finds its own.
  MouseParty::Reset();
}

void CTazelGame::Init(int32_t argument) {
  if (!IsDataPacked()) BuildCreditsCache();
  CGameRoot::Init(argument);
  if (IsLevelEditorEnabled()) {
    AddKeySequence("cheatUnlockAll", &CheatUnlockAll);
    AddKeySequence("cheatLevelComplete", &CheatLevelComplete);
    AddKeySequence("cheatRankUp", &CheatRankUp);
    AddKeySequence("cheatRankDown", &CheatRankDown);
    AddKeySequence("showcenter", &CommandToggleShowCentres);
    AddKeySequence("showconnect", &CommandToggleShowConnections);
    AddKeySequence("toggleboarddrag", &CommandToggleBoardDrag);
    AddKeySequence("dfont", &ToggleGlyphBoxes);
  }
  GetPlayfieldStack().PushLayoutCopyByName("MenuMain");
}

void CTazelGame::SetUpResourceLists() {
  CGameRoot::SetUpResourceLists();
  // Each list gets its type and folder in this order; a list whose owner has not handed it
  // over yet (GetGameList) is skipped.
  auto start = [](CResourceListBase* list, const char* type, const char* folder) {
    if (list) list->SetSource(type, folder, 0);
  };
  auto handedOver = [&](const char* type, const char* folder) { start(GetGameList(type), type, folder); };
  start(&GetPropStyleSheetList(), "PropStyleSheet", "Resources/PropStyleSheets");
  SetUpPrimitiveStyleSheetList();
  SetUpShapeStyleSheetList();
  SetUpGridTypes();
  SetUpShapePlaySetList();
  start(&GetLevelSetList(), "VarnelOrv", "Resources/LevelSets");
  handedOver("WormStyleSheet", "Resources/Worms");
  handedOver("MetaShapeStyleSheet", "Resources/MetaShapes");
  handedOver("TazelRankStyleSheet", "Resources/RankStyleSheets");
  handedOver("PowerUpStyleSheet", "Resources/PowerUpStyleSheets");
  start(&GetBurnStyleSheetList(), "ABBurnTransitionStyleSheet", "Resources/ABBurnTransitionStyleSheets");
  start(&GetGlowStyleSheetList(), "ABGlowTransitionStyleSheet", "Resources/ABBurnTransitionStyleSheets");
  handedOver("TazelGamePlayMode", "Resources/PlayModes");
  start(&GetTutorialList(), "Tutorial", "Movies");
  LoadRunPlayerData();
  start(&GetQualityLevelList(), "QualityLevel", "Resources");
  CTazelLevelSetList& levelSets = GetLevelSetList();
  for (int32_t i = 0; i < levelSets.GetCount(); ++i) levelSets.GetObject(i);
}

int32_t CTazelGame::GetLoadedItemCount() {
  return LoadedItemCountForLevelSets(GetLevelSetList().GetCount(),
                                     static_cast<int32_t>(GetLevelSetList().GetLoadedCount()));
}

void CTazelGame::Step(float seconds) {
  CGameRoot::Step(seconds);
  MouseParty::Update(seconds);
  MouseParty::ChooseSystemCursor();
  // While the party is off the game root polls the system mouse itself.
  if (MouseParty::ShouldPollSystemMouse()) PollMouse();
}

void CTazelGame::Update(float seconds) {
  StartUpdateTimers();
  GetGameManager().EndPlayWhenLevelGone();
  Step(seconds);
  CheckInputLock(seconds);
  DeleteDeadProps();
  const float step = ScaleTimeStep(seconds);
  if (IsLevelEditorWindowOpen()) {
    if (ScreenFrameExists()) GetScreenFrame()->SetFadeLevel(1.0f);
  } else {
    GetPlayfieldStack().Update(step);
  }
  GetPlayfieldStack().UpdateParticles(step);
  GetPlayerGhostRecorder()->AdvanceTime(seconds);
  CGameBase::Update(step);
  if (CMusicMixer* mixer = GetMusicMixer()) mixer->Update(seconds);
}

bool CTazelGame::Draw() {
  StartDrawTimer();
  CDirtyRectFrame* target = GetCurrentDirtyRectFrame();
  CScreenFrame* screen = GetScreenFrame();
  const float fade = ScreenFrameExists() ? screen->GetFadeLevel() : 1.0f;
  if (fade != 1.0f || fade != m_LastFadeLevel) target->MarkDirty(5, nullptr);
  m_LastFadeLevel = fade;
  const uint32_t wanted = screen->GetBackBufferCount() + 1;
  if (target->GetHistoryCount() != wanted) {
    target->SetHistoryCount(wanted);
    target->MarkDirty(5, nullptr);
  }
  if (IsLevelEditorEnabled()) {
    if (GetKeyboard()->ConsumeKeyPress(0x3D) && ScreenFrameExists())
      screen->FillAll(CColor::CColorRGBA(0, 0, 255, 255));
    if (GetKeyboard()->ConsumeKeyPress(0x3C)) target->MarkDirty(5, nullptr);
  }
  const bool dirtyDrawing = GetDirtyRectDrawingSwitch() != 0;
  // The ghost draws over the finished picture and its marks go with the grid below, so nothing
  // would take its last frame away: while it plays the whole picture is drawn again.
  if (GetPlayerGhostRecorder()->IsPlaying()) target->MarkDirty(5, nullptr);
  {
    CProfileZoneScope zone(g_EraseZone);
    // With dirty-rectangle drawing the props draw only into what is marked, so the marks stay
    // until they are drawn; without it everything is drawn again anyway.
    if (dirtyDrawing) {
      target->RedrawBackground();
    } else {
      target->RestoreBackground();
    }
  }
  if (!IsLevelEditorWindowOpen() && dirtyDrawing) {
    target->SetBlitMode(2);
    target->SetDirtyFlags(0);
  }
  GetPlayfieldStack().Draw();
  target->SetBlitMode(1);
  target->SetDirtyFlags(3);

  GetPlayerGhostRecorder()->DrawFrame();
  if (dirtyDrawing) target->ClearDirtyGrid();
  DrawJWindows();
  // Cursors and carried shapes, over everything else.
  if (!MouseParty::ShouldPollSystemMouse()) {
    MouseParty::DrawCursors();
  } else {
    GetMouse()->DrawCursor(target);
  }

  if (IsGraphFpsOn()) {
    CProfileZoneScope zone(g_PerformanceZone);
    auto capped = [](float value, float cap) { return static_cast<uint32_t>(value > cap ? cap : value); };
    const uint32_t samples[4] = {capped(GetTimingStat(TIMING_UPDATE_DRAW).GetLastRate() * 100.0f, 6000.0f),
                                 TakeTransformedBlitCount(), capped(GetUpdatesPerSecond(), 400.0f),
                                 capped(GetTimingStat(TIMING_DRAW).GetLastRate() * 100.0f, 12000.0f)};
    for (uint32_t i = 0; i < 4; ++i) {
      CPerformanceGraph& graph = GetFrameRateGraph(i);
      graph.AddSample(0, samples[i]);
      graph.Draw(target);
    }
  }

  if (CProfileZone::IsProfilingOn()) {
    CProfileZoneScope zone(g_PerformanceZone);
    DrawProfilerLines(target, GetDebugFont());
  }

  if (ScreenFrameExists()) {
    CProfileZoneScope zone(g_CopyZone);
    screen->Lock();
    target->Present(screen, GetNormalBlitType());
    if (IsLevelEditorEnabled() && GetKeyboard()->ConsumeKeyPress(0x3E))
      screen->BlitAt(target, 0, 0, GetNormalBlitType());
    screen->Unlock();
  }

  if (IsScreenShotRequested()) {
    SetScreenShotRequested(false);
    PlayNamedSound("UI/Button Switch.wav");
    SaveScreenShot("Screen Shot %02d.TGA", target);
  }

  const bool presented = CGameBase::Draw();
  if (presented) target->AdvanceHistory();
  return presented;
}

bool CTazelGame::OnCharacterTyped(uint32_t character) {
  if (CProfileZone::IsProfilingOn() && HandleProfilerKey(character)) return true;
  // Ctrl+Z and Ctrl+Y share the codes of F11 and F10: while glyphs are edited, typed with
  // Control, they are the glyph editor's undo and redo and never screen shots.
  const bool editorUndoKey = (character == 25 || character == 26) && GetGameManagerMode() == 3 &&
                             (GetTypedModifiers() & CKeyboard::MODIFIER_CONTROL) != 0;
  if (editorUndoKey) return CGameRoot::OnCharacterTyped(character);
  switch (character) {
    case 25:
      SaveScreenShot("Screen Shot %02d.TGA", nullptr);
      PlayNamedSound("ScreenShot.ogg");
      return true;
    case 26:
      SaveScreenShot("Screen Shot %02d.jpg", nullptr);
      PlayNamedSound("ScreenShot.ogg");
      return true;
    case 28:
      if (IsLevelEditorEnabled() && !IsLevelEditorWindowOpen()) {
        OpenLevelEditorFromKeyboard(true);
        GetGameManager().SetMode(CGameManager::MODE_LEVEL_EDIT_PROPS);
      }
      return true;
    default:
      break;
  }
  if (IsLevelEditorEnabled()) {
    if (character == 29) {
      ToggleManualGhostRecording();
      return true;
    }
    if ((character == 'W' || character == 'w') && !IsLevelEditorWindowOpen()) {
      SpawnWormAtMouse();
      return true;
    }
    if (character == '\\') {
      RequestProfiling(!CProfileZone::IsProfilingOn());
      return true;
    }
  }
  return CGameRoot::OnCharacterTyped(character);
}

CGameBase* CreateGameApplication() {
  // The engine's start-up (the game base's constructor) names the settings file from the
  // title and applies the saved screen brightness before anything shows.
  auto* splash = new CSplash();
  SetGameBaseUnderConstruction(true);
  auto* game = new CTazelGame(splash);
  GetLoadingMessages().Enable();
  // Init pumps the window's messages (splash, loading): a close waits for the main loop.
  SetGameBaseUnderConstruction(true);
  game->Init(0);
  SetGameBaseUnderConstruction(false);
  delete splash;
  return game;
}
