// The player data's link to the game manager and the lists it names items of.
#include "editor/PlayerGameLink.h"

#include "game/elements/GamePlayMode.h"
#include "game/manager/GameManager.h"
#include "playfield/PlayfieldLayout.h"

// Passes each request on to the game manager or a global list and keeps no state of its own, so an
// answer reflects the moment of the call.
VirtualArray* CManagerPlayerGameLink::GetPlayModeList() { return &::GetPlayModeList(); }

int32_t CManagerPlayerGameLink::GetLevelSetIndex() { return GetGameManager().GetLevelSetIndex(); }
void CManagerPlayerGameLink::SetLevelSetIndex(int32_t index) { GetGameManager().SetLevelSetIndex(index); }

void CManagerPlayerGameLink::SetResumePending() { GetGameManager().SetResumePending(true); }

bool CManagerPlayerGameLink::TakeResumePending() {
  CGameManager& manager = GetGameManager();
  const bool pending = manager.IsResumePending();
  // Reading clears the flag, so a second call answers false until a resume is requested again.
  manager.SetResumePending(false);
  return pending;
}

bool CManagerPlayerGameLink::IsGameInPlay() {
  const int32_t mode = GetGameManager().GetMode();
  // A paused game still counts as in play.
  return mode == CGameManager::MODE_PLAY || mode == CGameManager::MODE_PAUSE;
}

uint32_t CManagerPlayerGameLink::GetLayoutCount() {
  return static_cast<uint32_t>(GetPlayfieldLayoutList().GetCount());
}
