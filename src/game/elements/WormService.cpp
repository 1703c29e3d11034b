// The developer key's worm: a worm of a random kind at the mouse.
#include "core/Random.h"
#include "game/GameServices.h"
#include "game/elements/Worm.h"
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
};

CWormBoardService g_WormService;

void InstallWormService() { SetBoardService(&g_WormService); }

const CStaticInitCall s_InstallWormService(&InstallWormService);

}  // namespace
