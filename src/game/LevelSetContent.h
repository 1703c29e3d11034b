// The level sets' share of the game's start-up and of the shipped content: the level-set
// list's type and folder, loading every set, the loading display's count, and the one-level
// "Template" set that empty sets copy their first level from.
#pragma once

#include <cstdint>

class CPropTazelLevelSet;

// The level-set list gets the type "VarnelOrv" and the folder "Resources/LevelSets".
void SetUpLevelSetList();
// The list's pending folder scan, then every set by index.
void LoadAllLevelSets();
// The game's share of the loaded-item count: (100 / sets, integer division) x the sets
// loaded so far; 0 without sets.
int32_t GetLevelSetLoadedItemCount();

// A new "Template" set of one level with one glyph.
CPropTazelLevelSet* MakeTemplateLevelSet();
// Writes it as "Resources/LevelSets/Template.VarnelOrv" below the data folder (a host path,
// made when missing); false when the file could not be written.
bool WriteTemplateLevelSet(const char* dataFolder);
