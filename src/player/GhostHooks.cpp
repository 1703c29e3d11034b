// Installs the ghost recorder behind the props' recorder interface and hands the recording list to the
// game's start-up.
#include "game/GameServices.h"
#include "player/GhostRecorder.h"
#include "player/GhostRecordings.h"
#include "script/PropServices.h"

namespace {

CGhostRecorder* MakeRecorder() { return GetPlayerGhostRecorder(); }

bool Install() {
  SetGhostRecorderSource(&MakeRecorder);
  SetGameList("Ghost", &GetGhostRecordingList());
  return true;
}

const bool g_Installed = Install();

}  // namespace
