/*
 * Holds the one clipboard pointer the editors share; SetClipboard swaps it and returns the
 * previous one without deleting it.
 */
#include "editor/ObjectClipboard.h"

namespace {

CClipboard* g_Clipboard = nullptr;

}  // namespace

CClipboard::~CClipboard() = default;

CClipboard* GetClipboard() { return g_Clipboard; }

CClipboard* SetClipboard(CClipboard* clipboard) {
  CClipboard* previous = g_Clipboard;
  g_Clipboard = clipboard;
  return previous;
}
