// What the player data answers for the game below it, installed at program load.
#include <cstdio>

#include "core/ExitSavers.h"
#include "game/ClickArea.h"
#include "game/LevelSet.h"
#include "game/PlayerServices.h"
#include "game/Shape.h"
#include "game/elements/MouseParty.h"
#include "game/elements/Trap.h"
#include "game/elements/Worm.h"
#include "object/StaticInit.h"
#include "player/LevelInProgress.h"
#include "player/LevelSetInfoCache.h"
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

// The worms eat from and score on the level in progress of the current level.
bool HasCurrentLevel() { return GetCurrentLevelSet() && GetCurrentLevelStyleSheet(); }
const Polygon2D* ClickAreaPolygon() { return &GetClickOnGlyphAreaPolygon(); }
void CountPieceEaten() { ++CLevelInProgress::GetInstance()->m_LevelStats.m_PiecesEatenByWorm; }
void CountWormStomped() { ++CLevelInProgress::GetInstance()->m_LevelStats.m_WormsStomped; }

void InstallPlayerHooks() {
  static CPlayerDataServices s_Services;
  SetPlayerServices(&s_Services);
  SetTrapLevelResultHook(&RecordLevelResult);
  SetExitSaver(EExitSaver::kPlayerData, &CPlayerProfileSet::SaveRunSetAtExit);
  SetExitSaver(EExitSaver::kLevelSetSummaries, &SaveLevelSetSummariesAtExit);
  static CLevelInProgressPartyView s_PartyView;
  SetMousePartyGameView(&s_PartyView);

  SWormHooks worms;
  worms.m_HasCurrentLevel = &HasCurrentLevel;
  worms.m_GetClickAreaPolygon = &ClickAreaPolygon;
  worms.m_GetLevelScore = &CLevelInProgress::GetCurrentLevelScore;
  worms.m_SetLevelScore = &CLevelInProgress::SetCurrentLevelScore;
  worms.m_CountPieceEaten = &CountPieceEaten;
  worms.m_CountWormStomped = &CountWormStomped;
  SetWormHooks(worms);
}

const CStaticInitCall s_InstallPlayerHooks(&InstallPlayerHooks);

}  // namespace
