// What the player data answers for the game below it, installed at program load.
#include <cstdio>

#include "core/ExitSavers.h"
#include "game/GameServices.h"
#include "game/LevelSet.h"
#include "game/PlayerServices.h"
#include "game/Shape.h"
#include "game/elements/MouseParty.h"
#include "object/StaticInit.h"
#include "player/LevelInProgress.h"
#include "player/LevelSetInfoCache.h"
#include "player/PlayerGameLink.h"
#include "player/PlayerProfileSet.h"
#include "player/PlayerRecords.h"

namespace {

class CPlayerDataServices : public CPlayerServices {
 public:
  bool HasCurrentPlayer() override { return GetCurrentPlayerProfile() != nullptr; }
  int32_t GetCurrentLevelScore() override { return CLevelInProgress::GetCurrentLevelScore(); }
  void SetCurrentLevelScore(int32_t score) override { CLevelInProgress::SetCurrentLevelScore(score); }
  void RecordShapeAction(int32_t kind, int32_t styleSheet) override {
    CLevelInProgress::GetInstance()->RecordShapeAction(kind, styleSheet);
  }
  void AddLevelTime(float seconds) override { CLevelInProgress::GetInstance()->AddTime(seconds); }
  CObeliskProgress* GetObeliskProgress() override { return &CLevelInProgress::GetInstance()->m_Obelisk; }
  CTrashCanProgress* GetTrashCanProgress() override { return &CLevelInProgress::GetInstance()->m_TrashCan; }
  uint32_t* GetObelisksRaised() override {
    return &CLevelInProgress::GetInstance()->m_LevelStats.m_ObelisksRaised;
  }
  bool GetShapeHintTimes(SShapeHintTimes& out) override {
    CLevelInProgress* level = CLevelInProgress::GetInstance();
    out.m_pState = &level->m_ShapeHintEyeState;
    out.m_pTimeRemaining = &level->m_fTimeRemaining;
    out.m_pRampUpTime = &level->m_fRampUpTime;
    out.m_pFullHintTime = &level->m_fFullHintTime;
    out.m_pDecayTime = &level->m_fDecayTime;
    return true;
  }
  void SavePlayerData() override { CPlayerProfileSet::GetInstance()->Save(); }
  uint32_t& NumFalconsGenerated() override { return CLevelInProgress::GetInstance()->m_NumFalconsGenerated; }
  uint32_t& NumFalconLights() override { return CLevelInProgress::GetInstance()->m_NumFalconLights; }
  float& FalconSecondsSinceLastGeneration() override {
    return CLevelInProgress::GetInstance()->m_fFalconSecondsSinceLastGeneration;
  }
};

// What the application object asks of the player data.
class CApplicationPlayerData : public CPlayerDataService {
 public:
  // The set first, so that it outlives the level in progress at exit.
  void LoadProfiles() override {
    CPlayerProfileSet::GetInstance();
    CLevelInProgress::GetInstance();
  }
  bool HasCurrentPlayer() override { return GetCurrentPlayerProfile() != nullptr; }
  void DisableSavesDueToCheat() override { CPlayerProfileSet::GetInstance()->DisableSaveDueToCheat(); }
  // Every player's records, and a record for every level of the sets there are now.
  void UnlockAllLevels() override {
    CPlayerProfileSet* players = CPlayerProfileSet::GetInstance();
    CPlayerGameLink& link = GetPlayerGameLink();
    VirtualArray* sets = link.GetLevelSetList();
    const int32_t count = sets ? sets->GetCount() : 0;
    for (uint32_t p = 0; players && p < players->GetPlayerCount(); ++p) {
      CPlayerProfile* profile = players->GetProfile(p);
      if (!profile) continue;
      for (int32_t set = 0; set < count; ++set)
        for (uint32_t level = 0; level < link.GetLevelCount(set); ++level)
          profile->GetLevelStats(set, static_cast<int32_t>(level))->Unlock();
      for (uint32_t i = 0; i < profile->m_LevelStats.m_Count; ++i)
        if (CPlayerLevelStats* stats = profile->m_LevelStats.GetAt(i)) stats->Unlock();
    }
  }
  void ChangeRank(int32_t delta) override {
    CPlayerProfile* profile = GetCurrentPlayerProfile();
    const int32_t ranks = GetPlayerGameLink().GetRankCount();
    if (!profile || ranks <= 0) return;
    const int64_t moved = (int64_t(profile->GetIntegerVariable("rank")) + delta) % ranks;
    profile->SetIntegerVariable("rank", static_cast<int32_t>(moved < 0 ? moved + ranks : moved));
  }
  void SuspendGameInPlay() override {
    CPlayerProfile* profile = GetCurrentPlayerProfile();
    if (!profile || !GetPlayerGameLink().IsGameInPlay() || profile->HasSuspendedGame(false)) return;
    CPropTazelLevelSet* set = GetCurrentLevelSet();
    if (set && set->GetName().CompareToText("Tutorial") == 0) return;
    profile->SaveSuspendedGame();
  }
};

void SaveLevelSetSummariesAtExit() {
  if (!CLevelSetInfoCache::SaveAndDestroyInstance())
    std::fprintf(stderr, "The level-set summaries could not be saved to \"%s\".\n",
                 CLevelSetInfoCache::kFileName);
}

// The system mouse's carried shape is the level in progress's. The party deletes a shape it
// lets go of itself, so handing one over never deletes the one before.
class CLevelInProgressPartyView : public CMousePartyGameView {
 public:
  CPropTazelShape* GetShapeOnSystemMouse() override {
    CProp* shape = CLevelInProgress::GetInstance()->m_pShapeOnSystemMouse;
    return shape && shape->IsKindOf(CPropTazelShape::SGetClassInfo()) ? static_cast<CPropTazelShape*>(shape)
                                                                      : nullptr;
  }
  void SetShapeOnSystemMouse(CPropTazelShape* shape) override {
    CLevelInProgress::GetInstance()->m_pShapeOnSystemMouse = shape;
  }
  void RecordShapeAction(CPropTazelShape* shape, int32_t action) override {
    CLevelInProgress::GetInstance()->RecordShapeAction(action, shape ? shape->GetStyleSheetIndex() : -1);
  }
};

void InstallPlayerHooks() {
  static CPlayerDataServices s_Services;
  SetPlayerServices(&s_Services);
  static CApplicationPlayerData s_ApplicationData;
  SetPlayerDataService(&s_ApplicationData);
  SetExitSaver(EExitSaver::kPlayerData, &CPlayerProfileSet::SaveRunSetAtExit);
  SetExitSaver(EExitSaver::kLevelSetSummaries, &SaveLevelSetSummariesAtExit);
  static CLevelInProgressPartyView s_PartyView;
  SetMousePartyGameView(&s_PartyView);
}

const CStaticInitCall s_InstallPlayerHooks(&InstallPlayerHooks);

}  // namespace
