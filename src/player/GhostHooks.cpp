// Installs the ghost recorder behind the props' recorder interface, hands the recording list to the game's
// start-up and the profile set to the upload.
#include "game/GameServices.h"
#include "player/GhostRecorder.h"
#include "player/GhostRecordings.h"
#include "player/PlayerDataUpload.h"
#include "player/PlayerProfileSet.h"
#include "script/PropServices.h"

namespace {

CGhostRecorder* MakeRecorder() { return GetPlayerGhostRecorder(); }

void SavePlayers() {
  if (CPlayerProfileSet* set = CPlayerProfileSet::GetInstance()) set->Save();
}

std::string PlayerFilePath() {
  DString name;
  CPlayerProfileSet* set = CPlayerProfileSet::GetInstance();
  if (!set || !set->GetFileName(name)) return std::string();
  return name.GetText();
}

uint32_t PlayerDataGuid() {
  CPlayerProfileSet* set = CPlayerProfileSet::GetInstance();
  return set ? set->GetPlayerDataGuid() : 0;
}

bool Install() {
  SetGhostRecorderSource(&MakeRecorder);
  SetGameList("Ghost", &GetGhostRecordingList());
  SetPlayerDataUploadSource({&SavePlayers, &PlayerFilePath, &PlayerDataGuid});
  return true;
}

const bool g_Installed = Install();

}  // namespace
