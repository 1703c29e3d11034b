// Installs the ghost recorder behind the props' recorder interface and the game's ghost
// service, and hands the recording list to the game's start-up.
#include "game/GameServices.h"
#include "player/GhostRecorder.h"
#include "player/GhostRecordings.h"
#include "playfield/PlayfieldLayout.h"
#include "script/PropServices.h"

namespace {

CGhostRecorder* MakeRecorder() { return GetPlayerGhostRecorder(); }

class CGameGhostService : public CGhostService {
 public:
  void Advance(float seconds) override { GetPlayerGhostRecorder()->AdvanceTime(seconds); }
  void DrawPlaybackOverlay() override { GetPlayerGhostRecorder()->DrawFrame(); }
  void ToggleRecording() override { ToggleManualGhostRecording(); }
};

VirtualArray* LayoutList() { return &GetPlayfieldLayoutList(); }
int32_t BackgroundLayoutIndex() { return GetPlayfieldStack().GetBackgroundLayoutIndex(); }

bool Install() {
  static CGameGhostService s_Service;
  SetGhostRecorderSource(&MakeRecorder);
  SetGhostService(&s_Service);
  SetGameList("Ghost", &GetGhostRecordingList());
  SetGhostLayoutHooks({&LayoutList, &BackgroundLayoutIndex});
  return true;
}

const bool g_Installed = Install();

}  // namespace
