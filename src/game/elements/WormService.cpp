// The developer keys on the board: a worm of a random kind at the mouse, and the level in
// play completed at once.
#include "core/Random.h"
#include "game/GameServices.h"
#include "game/LevelProp.h"
#include "game/elements/Worm.h"
#include "game/manager/GameManager.h"
#include "object/StaticInit.h"
#include "platform/Keyboard.h"

namespace {

class CWormBoardService : public CBoardService {
 public:
  void SpawnWormAtMouse() override {
    const int32_t kinds = GetWormStyleSheetList().GetCount();
    if (kinds <= 0) return;
    float x = 0.0f;
    float y = 0.0f;
    GetMouse()->GetPosition(&x, &y);
    SpawnWorm(FPoint{x, y}, static_cast<int32_t>(GetGlobalRandom().Random(static_cast<uint32_t>(kinds))));
  }
  void ForceCompleteLevel() override {
    if (auto* level = dynamic_cast<CPropTazelLevel*>(GetGameManager().GetKeyProp(KEY_PROP_LEVEL)))
      level->ForceGlyphComplete(true);
  }
};

CWormBoardService g_WormService;

void InstallWormService() { SetBoardService(&g_WormService); }

const CStaticInitCall s_InstallWormService(&InstallWormService);

}  // namespace
