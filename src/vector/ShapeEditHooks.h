// What the shape and polygon editors need from above the vector layer: the editors' object
// clipboard and the state of the modifier keys. Until installed the clipboard holds nothing
// and no key is down.
#pragma once

#include <cstdint>

class CObject;
class ClassInfo;

struct CShapeEditHooks {
  void (*m_pCopyObject)(CObject* object) = nullptr;
  // A new object of the class (or one derived from it) rebuilt from the clipboard, or null.
  CObject* (*m_pPasteObject)(ClassInfo* info) = nullptr;
  bool (*m_pHoldsObjectOfClass)(ClassInfo* info) = nullptr;
  bool (*m_pIsKeyDown)(uint32_t scanCode) = nullptr;
};

CShapeEditHooks GetShapeEditHooks();
void SetShapeEditHooks(const CShapeEditHooks& hooks);
void SetShapeEditClipboard(void (*copy)(CObject*), CObject* (*paste)(ClassInfo*), bool (*holds)(ClassInfo*));
void SetShapeEditKeyState(bool (*isKeyDown)(uint32_t scanCode));

void ShapeEditCopyObject(CObject* object);
CObject* ShapeEditPasteObject(ClassInfo* info);
bool ShapeEditClipboardHolds(ClassInfo* info);
bool ShapeEditControlDown();
bool ShapeEditShiftDown();
bool ShapeEditAltDown();
