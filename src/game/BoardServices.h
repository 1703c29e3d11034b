// The board's effects over the playfield's particle systems, and its data faults. The tuning
// data, the largest-shape search, the game manager, its level prop and the current player's
// profile the board calls directly (game/TazelData.h, game/ShapeSearch.h,
// game/manager/GameManager.h, game/LevelProp.h, player/PlayerProfileSet.h).
#pragma once

#include <cstdint>

#include "core/MathTables.h"

class CProp;

// A prop's own particle system, kept by its particle plug-in: started unless one still runs
// (0 starts none); drawn when one runs (false when none was drawn).
bool StartPropParticles(CProp* prop, int32_t particleSystem);
bool DrawPropParticles(CProp* prop);

// Starts a particle system of the particle-system list at a point; 0 starts none.
void SpawnBoardParticles(int32_t particleSystem, const FPoint& position);

// A fault in the game's data that the board skipped: one line in the data build log.
void ReportBoardDataFault(const char* text);
