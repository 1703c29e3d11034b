// What the player data answers for the game below it, installed at program load.
#include "game/PlayerServices.h"
#include "object/StaticInit.h"
#include "player/LevelInProgress.h"
#include "player/PlayerProfileSet.h"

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
};

void InstallPlayerHooks() {
  static CPlayerDataServices s_Services;
  SetPlayerServices(&s_Services);
}

const CStaticInitCall s_InstallPlayerHooks(&InstallPlayerHooks);

}  // namespace
