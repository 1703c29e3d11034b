// What the player data answers for the game below it, installed at program load.
#include <cstdio>

#include "core/ExitSavers.h"
#include "object/StaticInit.h"
#include "player/LevelSetInfoCache.h"
#include "player/PlayerProfileSet.h"

namespace {

void SaveLevelSetSummariesAtExit() {
  if (!CLevelSetInfoCache::SaveAndDestroyInstance())
    std::fprintf(stderr, "The level-set summaries could not be saved to \"%s\".\n",
                 CLevelSetInfoCache::kFileName);
}

void InstallPlayerHooks() {
  SetExitSaver(EExitSaver::kPlayerData, &CPlayerProfileSet::SaveRunSetAtExit);
  SetExitSaver(EExitSaver::kLevelSetSummaries, &SaveLevelSetSummariesAtExit);
}

const CStaticInitCall s_InstallPlayerHooks(&InstallPlayerHooks);

}  // namespace
