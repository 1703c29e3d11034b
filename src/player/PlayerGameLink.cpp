#include "player/PlayerGameLink.h"

#include "player/PlayerProfileSet.h"

namespace {

CPlayerGameLink g_StandIn;
CPlayerGameLink* g_pLink = &g_StandIn;

}  // namespace

CPlayerGameLink::~CPlayerGameLink() = default;

uint32_t CPlayerGameLink::GetLevelCount(int32_t) { return 0; }

void CPlayerGameLink::SetLevelSetIndex(int32_t index) {
  m_LevelSetIndex = index;
  if (CPlayerProfile* profile = GetCurrentPlayerProfile()) profile->SetIntegerVariable("level set", index);
}

bool CPlayerGameLink::TakeResumePending() {
  const bool pending = m_bResumePending;
  m_bResumePending = false;
  return pending;
}

int32_t CPlayerGameLink::GetCurrentLevelIndex() {
  CPlayerProfile* profile = GetCurrentPlayerProfile();
  return profile ? profile->GetIntegerVariable("level index") : -1;
}

void CPlayerGameLink::SetCurrentLevelIndex(int32_t index) {
  if (CPlayerProfile* profile = GetCurrentPlayerProfile()) profile->SetIntegerVariable("level index", index);
}

DString CPlayerGameLink::GetLayoutDescription(int32_t) { return DString(); }

CPlayerGameLink& GetPlayerGameLink() { return *g_pLink; }

void SetPlayerGameLink(CPlayerGameLink* link) { g_pLink = link ? link : &g_StandIn; }
