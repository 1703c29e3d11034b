#include "game/TazelGame.h"

#include <string>

#include "blit/NormalBlitType.h"
#include "core/Application.h"
#include "core/FatalError.h"
#include "core/File.h"
#include "core/FileOpen.h"
#include "core/FileUtils.h"
#include "core/LoadingConsole.h"
#include "core/Profiling.h"
#include "frame/DirtyRectDrawingSwitch.h"
#include "frame/DirtyRectFrame.h"
#include "frame/ImageIO.h"
#include "frame/TgaFileIO.h"
#include "game/GameServices.h"
#include "game/GameStartup.h"
#include "platform/Keyboard.h"
#include "platform/ScreenFrame.h"
#include "platform/Splash.h"
#include "platform/SystemQueries.h"
#include "platform/sound/AudioObjects.h"
#include "platform/sound/MusicMixer.h"
#include "platform/sound/SoundList.h"
#include "playfield/PlayfieldLayout.h"
#include "script/PropServices.h"
#include "vector/FontList.h"

namespace {

CTazelGame* g_pTazelGame = nullptr;

CProfileZone g_EraseZone("Draw_EraseDirtyRects");
CProfileZone g_PerformanceZone("Draw_PerformanceData");
CProfileZone g_CopyZone("Draw_CopyDirtyRectToScreen");

void CheatUnlockAll() {
  GetPlayerDataService().DisableSavesDueToCheat();
  GetPlayerDataService().UnlockAllLevels();
}

void CheatLevelComplete() {
  GetPlayerDataService().DisableSavesDueToCheat();
  GetBoardService().ForceCompleteLevel();
}

void CheatRankUp() {
  GetPlayerDataService().DisableSavesDueToCheat();
  if (GetPlayerDataService().HasCurrentPlayer()) GetPlayerDataService().ChangeRank(1);
}

void CheatRankDown() {
  GetPlayerDataService().DisableSavesDueToCheat();
  if (GetPlayerDataService().HasCurrentPlayer()) GetPlayerDataService().ChangeRank(-1);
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
// The font system's debug drawing is to come; the command keeps its place.
bool g_bFontDebug = false;
void ToggleFontDebug() { g_bFontDebug = !g_bFontDebug; }

void PlayNamedSound(const char* name) { GetSoundList().PlaySoundByName(name); }

}  // namespace

CTazelGame* GetTazelGame() { return g_pTazelGame; }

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
  if (!IsBuildAllDataRun()) GetPlayerDataService().SuspendGameInPlay();
  if (g_pTazelGame == this) g_pTazelGame = nullptr;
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
    AddKeySequence("dfont", &ToggleFontDebug);
  }
  GetPlayfieldStack().PushLayoutCopyByName("MenuMain");
}

void CTazelGame::SetUpResourceLists() {
  CGameRoot::SetUpResourceLists();
  // Each list once its owner has handed it over; the board's table between the shapes and
  // the play sets, the players before the quality levels, the level sets last.
  struct Step {
    const char* m_Type;
    const char* m_Folder;
  };
  // clang-format off
  static const Step kFirst[] = {
      {"PropStyleSheet", "Resources/PropStyleSheets"},
      {"TazelShapePrimitiveStyleSheet", "Resources/ShapePrimitiveStyleSheets"},
      {"TazelShapeStyleSheet", "Resources/ShapeStyleSheets"},
  };
  static const Step kSecond[] = {
      {"TazelShapePlaySet", "Resources/ShapePlaySets"},
      {"VarnelOrv", "Resources/LevelSets"},
      {"WormStyleSheet", "Resources/Worms"},
      {"MetaShapeStyleSheet", "Resources/MetaShapes"},
      {"TazelRankStyleSheet", "Resources/RankStyleSheets"},
      {"PowerUpStyleSheet", "Resources/PowerUpStyleSheets"},
      {"ABBurnTransitionStyleSheet", "Resources/ABBurnTransitionStyleSheets"},
      {"ABGlowTransitionStyleSheet", "Resources/ABBurnTransitionStyleSheets"},
      {"TazelGamePlayMode", "Resources/PlayModes"},
      {"Tutorial", "Movies"},
  };
  // clang-format on
  auto run = [](const Step& step) {
    if (CResourceListBase* list = GetGameList(step.m_Type)) list->SetSource(step.m_Type, step.m_Folder, 0);
  };
  for (const Step& step : kFirst) run(step);
  GetBoardService().BuildGridTypeTable();
  for (const Step& step : kSecond) run(step);
  GetPlayerDataService().LoadProfiles();
  run(Step{"QualityLevel", "Resources"});
  GetBoardService().LoadAllLevelSets();
}

int32_t CTazelGame::GetLoadedItemCount() {
  return LoadedItemCountForLevelSets(GetBoardService().GetLevelSetCount(),
                                     GetBoardService().GetLoadedLevelSetCount());
}

void CTazelGame::Step(float seconds) {
  CGameRoot::Step(seconds);
  CMousePartyService& party = GetMousePartyService();
  party.Update(seconds);
  if (!party.IsOn()) PollMouse();
}

void CTazelGame::Update(float seconds) {
  StartUpdateTimers();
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
  GetGhostService().Advance(seconds);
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

  GetGhostService().DrawPlaybackOverlay();
  if (dirtyDrawing) target->ClearDirtyGrid();
  DrawJWindows();
  CMousePartyService& party = GetMousePartyService();
  if (party.IsOn()) {
    party.Draw();
  } else {
    GetMouse()->DrawCursor(target);
  }

  if (IsGraphFpsOn()) {
    CPerformanceGraphService& graphs = GetPerformanceGraphService();
    auto capped = [](float value, float cap) { return static_cast<int32_t>(value > cap ? cap : value); };
    graphs.SampleAndDraw(target, 10, 450,
                         capped(GetTimingStat(TIMING_UPDATE_DRAW).GetLastRate() * 100.0f, 6000.0f));
    graphs.SampleAndDraw(target, 320, 450, 0);
    graphs.SampleAndDraw(target, 10, 250, capped(GetUpdatesPerSecond(), 400.0f));
    graphs.SampleAndDraw(target, 320, 250,
                         capped(GetTimingStat(TIMING_DRAW).GetLastRate() * 100.0f, 12000.0f));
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
        SetGameManagerMode(GAME_MODE_LEVEL_EDIT_PROPS);
      }
      return true;
    default:
      break;
  }
  if (IsLevelEditorEnabled()) {
    if (character == 29) {
      GetGhostService().ToggleRecording();
      return true;
    }
    if ((character == 'W' || character == 'w') && !IsLevelEditorWindowOpen()) {
      GetBoardService().SpawnWormAtMouse();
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
  DString title;
  CopyGameTitle(title);
  title.KeepOnlyChars("abcdefghijklmnopqrstuvwxyz ABCDEFGHIJKLMNOPQRSTUVWXYZ0123456789");
  // The settings file was named from the title by the engine's start-up (its write test
  // chooses between the program folder's ".CFG" and the fallback name).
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
