/*
 * Starts, draws and spawns particle systems for the board and logs faults in its data, turning
 * away a null prop or a non-positive system number before the particle code is reached.
 */
#include "game/BoardServices.h"

#include "object/DataBuildLog.h"
#include "playfield/ParticlePlugin.h"
#include "playfield/ParticleSystem.h"

bool StartPropParticles(CProp* prop, int32_t particleSystem) {
  if (!prop || particleSystem <= 0) return false;
  CPropPluginParticleSystem* plugin = CPropPluginParticleSystem::FindForProp(prop, false);
  CParticleSystem* running = plugin ? plugin->GetRunningSystem() : nullptr;
  // A completed system may still be attached to the plug-in, so completion is tested too: without
  // that test a prop could play its effect only once.
  if (running && !plugin->IsComplete()) return false;
  return ActivateParticleSystemOnProp(prop, static_cast<uint32_t>(particleSystem)) != nullptr;
}

bool DrawPropParticles(CProp* prop) {
  CPropPluginParticleSystem* plugin = prop ? CPropPluginParticleSystem::FindForProp(prop, false) : nullptr;
  CParticleSystem* running = plugin ? plugin->GetRunningSystem() : nullptr;
  if (!running) return false;
  running->Draw();
  return true;
}

// Board effects are left out of ghost recordings: a playback re-enacts the placements that
// make them.
void SpawnBoardParticles(int32_t particleSystem, const FPoint& position) {
  if (particleSystem > 0) SpawnParticleSystemAt(position, static_cast<uint32_t>(particleSystem), false);
}

void ReportBoardDataFault(const char* text) {
  CDataBuildLog& log = GetDataBuildLog();
  // A fault met again adds no second line.
  if (!log.Contains(text)) log.Add(text);
}
