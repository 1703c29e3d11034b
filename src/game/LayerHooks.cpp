// What the game answers for the engine below it, installed at program load.
#include "core/ExitSavers.h"
#include "game/GameServices.h"
#include "game/GameStartup.h"
#include "game/LevelSetCache.h"
#include "object/StaticInit.h"
#include "platform/MainWindow.h"
#include "playfield/ParticleSystem.h"

namespace {

void InstallGameHooks() {
  SGameStartupHooks hooks;
  hooks.m_RegisterFileTypes = &RegisterLevelSetFileType;
  hooks.m_CreateApplication = &StartGameApplication;
  SetGameStartupHooks(hooks);
  SetExitSaver(EExitSaver::kLevelSetCache, &CPropTazelLevelSetInfoCache::DestroyInstance);
  // The tuning data's particle references name the particle-system list.
  SetGameList("ParticleSystem", &GetParticleSystemList());
}

const CStaticInitCall s_InstallGameHooks(&InstallGameHooks);

}  // namespace
