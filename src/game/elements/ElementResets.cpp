// The game manager's resets of the level screen's elements, installed at program load.
#include "game/LevelObjectResets.h"
#include "game/elements/Falcons.h"
#include "game/elements/Trap.h"
#include "object/StaticInit.h"

namespace {

void ResetTrap(CProp* prop) {
  if (auto* trap = dynamic_cast<CPropTazelTrap*>(prop)) trap->Reset();
}

void ResetFalconGenerator(CProp* prop) {
  if (auto* generator = dynamic_cast<CPropTazelFalconGenerator*>(prop)) generator->ResetLight();
}

void InstallElementResets() {
  SetLevelObjectStep(LEVEL_RESET_TRAP, &ResetTrap);
  SetLevelObjectStep(LEVEL_RESET_FALCON_GENERATOR, &ResetFalconGenerator);
}

const CStaticInitCall s_InstallElementResets(&InstallElementResets);

}  // namespace
