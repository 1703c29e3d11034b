// The board's resource lists as the game's start-up sets them up, one step each in the
// start-up's order, and the board content the content tool writes: the ten primitive style
// sheets the tile builders name, the one-primitive shapes they correspond to, and play sets.
#pragma once

#include "core/DString.h"

// "TazelShapePrimitiveStyleSheet" in "Resources/ShapePrimitiveStyleSheets".
void SetUpPrimitiveStyleSheetList();
// "TazelShapeStyleSheet" in "Resources/ShapeStyleSheets".
void SetUpShapeStyleSheetList();
// Builds the seven grid templates.
void SetUpGridTypes();
// "TazelShapePlaySet" in "Resources/ShapePlaySets".
void SetUpShapePlaySetList();

// Puts the board content into the (empty, unnamed) lists in memory, in list order.
void InstallBoardContent();
// Writes the board content below folder ("<folder>/Resources/..."); false when a file could
// not be written. The lists hold the content afterwards.
bool WriteBoardContent(const DString& folder);
