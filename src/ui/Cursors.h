// The toolkit's cursor table: 23 slots of cursor sequences that windows name by number (0 the
// default pointer, 1 text, the move, resize and page cursors above), filled by the game at
// start-up by name from a resource list of sequences. The screen window shows the one the
// window under the pointer asks for.
#pragma once

#include <cstdint>

#include "core/DString.h"

class CCursorSequence;
class CSequence;
class VirtualArray;

// The slots past the 23 of the game's table hold the editors' cursors.
enum : int32_t {
  kJWindowCursorAddPoint = 23,
  kJWindowCursorNewPolygon = 24,
  kJWindowCursorDelete = 25,
  kJWindowCursorCount = 26
};

// The slot's cursor, else slot 0's; null when neither is set.
CCursorSequence* GetJWindowCursor(int32_t index);
// Looks the name up in the list (the sequence list when none); an absent name empties the slot.
void SetJWindowCursorByName(int32_t index, const char* name, VirtualArray* list);
// The names of the game's cursors by slot; null for the empty slots.
const char* GetJWindowCursorName(int32_t index);
// Every named slot from the sequence list, as the game does at start-up.
void SetJWindowCursorsFromSequenceList();
// A sequence as the mouse draws it.
CCursorSequence* CursorForSequence(CSequence* sequence);
