/*
 * Defines the class information that CPaletteHolder declares in its header.
 */
#include "frame/PaletteHolder.h"

IMPLEMENT_CLASS(CPaletteHolder, 1.0f, nullptr);
