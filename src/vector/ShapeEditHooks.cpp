/*
 * Routes clipboard and modifier key requests through one shared table of function pointers,
 * installed whole or in two parts. Each request tests its pointer first, so with nothing installed
 * a copy does nothing, a paste gives null and the queries answer false.
 */
#include "vector/ShapeEditHooks.h"

namespace {

CShapeEditHooks& Hooks() {
  // Built on the first call, so hooks can be installed even during another file's static
  // initialisation.
  static CShapeEditHooks s_Hooks;
  return s_Hooks;
}

bool KeyDown(uint32_t scanCode) { return Hooks().m_pIsKeyDown && Hooks().m_pIsKeyDown(scanCode); }

}  // namespace

CShapeEditHooks GetShapeEditHooks() { return Hooks(); }
void SetShapeEditHooks(const CShapeEditHooks& hooks) { Hooks() = hooks; }

// Replaces the three clipboard hooks together and leaves the key hook alone; a null argument
// uninstalls that hook.
void SetShapeEditClipboard(void (*copy)(CObject*), CObject* (*paste)(ClassInfo*), bool (*holds)(ClassInfo*)) {
  Hooks().m_pCopyObject = copy;
  Hooks().m_pPasteObject = paste;
  Hooks().m_pHoldsObjectOfClass = holds;
}

void SetShapeEditKeyState(bool (*isKeyDown)(uint32_t)) { Hooks().m_pIsKeyDown = isKeyDown; }

void ShapeEditCopyObject(CObject* object) {
  if (Hooks().m_pCopyObject && object) Hooks().m_pCopyObject(object);
}

CObject* ShapeEditPasteObject(ClassInfo* info) {
  return Hooks().m_pPasteObject ? Hooks().m_pPasteObject(info) : nullptr;
}

bool ShapeEditClipboardHolds(ClassInfo* info) {
  return Hooks().m_pHoldsObjectOfClass && Hooks().m_pHoldsObjectOfClass(info);
}

// Scan codes of the left and right keys.
bool ShapeEditControlDown() { return KeyDown(29) || KeyDown(285); }
bool ShapeEditShiftDown() { return KeyDown(42) || KeyDown(54); }
bool ShapeEditAltDown() { return KeyDown(56) || KeyDown(312); }
