/*
 * Answers the player data's questions about the game through one replaceable link object. The
 * default methods ask the game core and the current player's profile; SetPlayerGameLink swaps in
 * another link, and callers fetch the active one anew through GetPlayerGameLink.
 */
#include "player/PlayerGameLink.h"

#include "game/BoardServices.h"
#include "game/LevelSet.h"
#include "game/ShapeStyleSheet.h"
#include "game/elements/TazelRank.h"
#include "player/PlayerProfileSet.h"

namespace {

CPlayerGameLink g_StandIn;
CPlayerGameLink* g_pLink = &g_StandIn;

}  // namespace

CPlayerGameLink::~CPlayerGameLink() = default;

VirtualArray* CPlayerGameLink::GetLevelSetList() { return &::GetLevelSetList(); }
VirtualArray* CPlayerGameLink::GetShapeStyleSheetList() { return &::GetShapeStyleSheetList(); }

uint32_t CPlayerGameLink::GetLevelCount(int32_t levelSet) {
  CTazelLevelSetList& sets = ::GetLevelSetList();
  if (levelSet < 0 || levelSet >= sets.GetCount()) return 0;
  CPropTazelLevelSet* set = sets.GetAt(levelSet);
  // An index within range can still give no set, which counts as 0 levels.
  return set ? set->GetNumLevels() : 0;
}

// The game manager's view writes the current player's "level set" too.
int32_t CPlayerGameLink::GetLevelSetIndex() { return GetGameManagerView()->GetLevelSetIndex(); }
void CPlayerGameLink::SetLevelSetIndex(int32_t index) { GetGameManagerView()->SetLevelSetIndex(index); }

bool CPlayerGameLink::IsCurrentLevelSetUserMade() { return ::IsCurrentLevelSetUserMade(); }

bool CPlayerGameLink::TakeResumePending() {
  const bool pending = m_bResumePending;
  m_bResumePending = false;
  return pending;
}

int32_t CPlayerGameLink::GetCurrentLevelIndex() {
  CPlayerProfile* profile = GetCurrentPlayerProfile();
  // -1 means no player; a player without the variable reads as 0.
  return profile ? profile->GetIntegerVariable("level index") : -1;
}

void CPlayerGameLink::SetCurrentLevelIndex(int32_t index) {
  if (CPlayerProfile* profile = GetCurrentPlayerProfile()) profile->SetIntegerVariable("level index", index);
}

DString CPlayerGameLink::GetLayoutDescription(int32_t) { return DString(); }

CPlayerGameLink& GetPlayerGameLink() { return *g_pLink; }

void SetPlayerGameLink(CPlayerGameLink* link) { g_pLink = link ? link : &g_StandIn; }

int32_t CPlayerGameLink::GetRankCount() { return GetRankStyleSheetList().GetCount(); }
