// What the game elements answer for the game core below them, installed at program load.
#include "game/BoardServices.h"
#include "game/elements/FloatingScore.h"
#include "object/StaticInit.h"

namespace {

void SpawnScoreForBoard(int32_t points, const FPoint& position) { SpawnFloatingScore(points, &position); }

void InstallElementHooks() { SetFloatingScoreHook(&SpawnScoreForBoard); }

const CStaticInitCall s_InstallElementHooks(&InstallElementHooks);

}  // namespace
