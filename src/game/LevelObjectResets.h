// What the game manager does to the level screen's key props when a level starts fresh or
// resumes. The classes behind them (level, conveyor, trap, falcon generator, trash can,
// obelisk, metashape display) belong to other parts, each of which installs its own steps; a
// step nobody installed does nothing.
#pragma once

#include <cstdint>

class CProp;

enum ELevelObjectStep : uint32_t {
  LEVEL_RESET_CONVEYOR = 0,  // its shape queue, then its speed state
  LEVEL_RESET_TRAP,
  LEVEL_RESET_FALCON_GENERATOR,
  LEVEL_RESET_TRASH_CAN,
  LEVEL_RESET_OBELISK,
  LEVEL_RESET_LEVEL,              // the level's fresh start
  LEVEL_RESET_METASHAPE_DISPLAY,  // its picture is built again
  LEVEL_RESUME_LEVEL,             // the board rebuilt from the level in progress
  LEVEL_RESUME_OBELISK,           // its two pause flags cleared
  LEVEL_RESUME_CONVEYOR,          // its speed state only
  LEVEL_RESUME_TRASH_CAN,         // the mallets stop jiggling
  LEVEL_OBJECT_STEP_COUNT
};

using LevelObjectStep = void (*)(CProp* prop);
// Null takes the step out again.
void SetLevelObjectStep(ELevelObjectStep step, LevelObjectStep function);
// What is installed now, so that a stand-in can be taken out again.
LevelObjectStep GetLevelObjectStep(ELevelObjectStep step);
void RunLevelObjectStep(ELevelObjectStep step, CProp* prop);
