// The game manager's resets of the level screen's elements, installed at program load.
#include "game/LevelObjectResets.h"
#include "game/elements/Trap.h"
#include "object/StaticInit.h"

namespace {

void ResetTrap(CProp* prop) {
  if (auto* trap = dynamic_cast<CPropTazelTrap*>(prop)) trap->Reset();
}

void InstallElementResets() { SetLevelObjectStep(LEVEL_RESET_TRAP, &ResetTrap); }

const CStaticInitCall s_InstallElementResets(&InstallElementResets);

}  // namespace
