// What the game answers for the engine below it, installed at program load.
#include "core/ExitSavers.h"
#include "game/BoardServices.h"
#include "game/ClickArea.h"
#include "game/Conveyor.h"
#include "game/GameRoot.h"
#include "game/GameServices.h"
#include "game/GameStartup.h"
#include "game/LevelObjectResets.h"
#include "game/LevelProp.h"
#include "game/LevelSet.h"
#include "game/LevelSetCache.h"
#include "game/MetaShape.h"
#include "game/ShapeSearch.h"
#include "object/StaticInit.h"
#include "platform/MainWindow.h"
#include "platform/ScreenFrame.h"
#include "playfield/ParticleSystem.h"

namespace {

bool FindClosestPlacement(CPropTazelShape* shape, float distancePerAngle, float limit,
                          SClosestPlacement& out) {
  return GetLargestPossibleShapeMagic().FindClosest(shape, out.m_Position, distancePerAngle, out.m_fAngle,
                                                    limit, out.m_fCost);
}

CPropTazelLevelStyleSheet* ShownLevel() {
  if (!FindVisibleGameProp(CPropTazelLevel::SGetClassInfo()) || !GetCurrentLevelSet()) return nullptr;
  return GetCurrentLevelStyleSheet();
}

bool HasPlayLevel() { return FindPlayLevelProp() != nullptr; }

// The game manager's fresh start and resume of the level and its belt.
void StartLevelStep(CProp* prop) {
  if (auto* level = dynamic_cast<CPropTazelLevel*>(prop)) level->StartLevel();
}
void RestoreLevelStep(CProp* prop) {
  if (auto* level = dynamic_cast<CPropTazelLevel*>(prop)) level->RestoreLevel();
}
void ResetConveyorStep(CProp* prop) {
  if (auto* belt = dynamic_cast<CPropTazelShapeConveyor*>(prop)) belt->Reset();
}
void ResumeConveyorStep(CProp* prop) {
  if (auto* belt = dynamic_cast<CPropTazelShapeConveyor*>(prop)) belt->ResetTimers();
}

void InstallGameHooks() {
  SGameStartupHooks hooks;
  hooks.m_RegisterFileTypes = &RegisterLevelSetFileType;
  hooks.m_CreateApplication = &StartGameApplication;
  SetGameStartupHooks(hooks);
  SetFindClosestHook(&FindClosestPlacement);
  InstallClickAreaForSearch();
  SMetaShapeLevelHooks metaShapes;
  metaShapes.m_GetShownLevel = &ShownLevel;
  metaShapes.m_HasPlayLevel = &HasPlayLevel;
  SetMetaShapeLevelHooks(metaShapes);
  SetLevelObjectStep(LEVEL_RESET_LEVEL, &StartLevelStep);
  SetLevelObjectStep(LEVEL_RESUME_LEVEL, &RestoreLevelStep);
  SetLevelObjectStep(LEVEL_RESET_CONVEYOR, &ResetConveyorStep);
  SetLevelObjectStep(LEVEL_RESUME_CONVEYOR, &ResumeConveyorStep);
  SetExitSaver(EExitSaver::kLevelSetCache, &CPropTazelLevelSetInfoCache::DestroyInstance);
  // The tuning data's particle references name the particle-system list.
  SetGameList("ParticleSystem", &GetParticleSystemList());
}

const CStaticInitCall s_InstallGameHooks(&InstallGameHooks);

}  // namespace
