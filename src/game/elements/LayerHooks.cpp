// What the game's elements answer for the engine below them, installed at program load.
#include "game/GameServices.h"
#include "game/elements/GamePlayMode.h"
#include "game/elements/TazelRank.h"
#include "object/StaticInit.h"

namespace {

void InstallElementHooks() {
  SetGameList("TazelGamePlayMode", &GetPlayModeList());
  SetGameList("TazelRankStyleSheet", &GetRankStyleSheetList());
}

const CStaticInitCall s_InstallElementHooks(&InstallElementHooks);

}  // namespace
