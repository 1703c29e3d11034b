/*
 * Defines the counting prop's class information in a single source file.
 */
#include "playfield/PlayfieldTestProps.h"

IMPLEMENT_CLASS(CTestCountingProp, 1.0f, nullptr);
