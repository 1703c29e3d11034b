// The game manager's resets of the level screen's elements, installed at program load.
#include "game/LevelObjectResets.h"
#include "game/elements/Falcons.h"
#include "game/elements/Obelisk.h"
#include "game/elements/Trap.h"
#include "game/elements/TrashCan.h"
#include "object/StaticInit.h"

namespace {

// The cast gives null for a null prop as well as for a prop of another class, so either is passed
// over without effect; the other steps below work the same way.
void ResetTrap(CProp* prop) {
  if (auto* trap = dynamic_cast<CPropTazelTrap*>(prop)) trap->Reset();
}

void ResetFalconGenerator(CProp* prop) {
  if (auto* generator = dynamic_cast<CPropTazelFalconGenerator*>(prop)) generator->ResetLight();
}

void ResetTrashCan(CProp* prop) {
  if (auto* can = dynamic_cast<CPropTazelTrashCan*>(prop)) can->Reset();
}

// Resuming does less than a reset: only the jiggles are stopped here, and only the pauses are
// cleared for the obelisk.
void ResumeTrashCan(CProp* prop) {
  if (auto* can = dynamic_cast<CPropTazelTrashCan*>(prop)) can->StopMalletJiggles();
}

void ResetObelisk(CProp* prop) {
  if (auto* obelisk = dynamic_cast<CPropTazelObelisk*>(prop)) obelisk->Reset();
}

void ResumeObelisk(CProp* prop) {
  if (auto* obelisk = dynamic_cast<CPropTazelObelisk*>(prop)) obelisk->ClearPauses();
}

// Each step is set under its own slot and receives a plain CProp, which is why the functions above
// cast for themselves.
void InstallElementResets() {
  SetLevelObjectStep(LEVEL_RESET_TRAP, &ResetTrap);
  SetLevelObjectStep(LEVEL_RESET_FALCON_GENERATOR, &ResetFalconGenerator);
  SetLevelObjectStep(LEVEL_RESET_TRASH_CAN, &ResetTrashCan);
  SetLevelObjectStep(LEVEL_RESUME_TRASH_CAN, &ResumeTrashCan);
  SetLevelObjectStep(LEVEL_RESET_OBELISK, &ResetObelisk);
  SetLevelObjectStep(LEVEL_RESUME_OBELISK, &ResumeObelisk);
}

const CStaticInitCall s_InstallElementResets(&InstallElementResets);

}  // namespace
