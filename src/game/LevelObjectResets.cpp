/*
 * Keeps one replaceable callback per level step in a table that starts out empty; step numbers
 * beyond the table are ignored, or read back as null.
 */
#include "game/LevelObjectResets.h"

namespace {

LevelObjectStep g_Steps[LEVEL_OBJECT_STEP_COUNT] = {};

}  // namespace

void SetLevelObjectStep(ELevelObjectStep step, LevelObjectStep function) {
  if (step < LEVEL_OBJECT_STEP_COUNT) g_Steps[step] = function;
}

LevelObjectStep GetLevelObjectStep(ELevelObjectStep step) {
  return step < LEVEL_OBJECT_STEP_COUNT ? g_Steps[step] : nullptr;
}

void RunLevelObjectStep(ELevelObjectStep step, CProp* prop) {
  if (step < LEVEL_OBJECT_STEP_COUNT && g_Steps[step] != nullptr) g_Steps[step](prop);
}
