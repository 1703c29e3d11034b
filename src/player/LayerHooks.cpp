// What the player data answers for the game below it, installed at program load.
#include <cstdio>

#include "core/ExitSavers.h"
#include "game/LevelSet.h"
#include "game/Shape.h"
#include "game/elements/MouseParty.h"
#include "object/StaticInit.h"
#include "player/LevelInProgress.h"
#include "player/LevelSetInfoCache.h"
#include "player/PlayerProfileSet.h"
#include "player/PlayerRecords.h"

namespace {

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
  SetExitSaver(EExitSaver::kPlayerData, &CPlayerProfileSet::SaveRunSetAtExit);
  SetExitSaver(EExitSaver::kLevelSetSummaries, &SaveLevelSetSummariesAtExit);
  static CLevelInProgressPartyView s_PartyView;
  SetMousePartyGameView(&s_PartyView);
}

const CStaticInitCall s_InstallPlayerHooks(&InstallPlayerHooks);

}  // namespace
