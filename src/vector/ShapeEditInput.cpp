/*
 * Answers the shape editors' copy, paste and modifier key requests directly from the object
 * clipboard and the input key state.
 */
#include "vector/ShapeEditInput.h"

#include "core/InputQueries.h"
#include "object/ClassInfo.h"
#include "object/ObjectClipboard.h"

void ShapeEditCopyObject(CObject* object) {
  if (object) GetClipboard()->CopyObject(object);
}

CObject* ShapeEditPasteObject(ClassInfo* info) {
  CClipboard* clipboard = GetClipboard();
  if (!clipboard->HoldsObjectOfClass(info)) return nullptr;
  CObject* object = clipboard->PasteObject(false);
  // The pasted object's own class is checked too; a mismatch is deleted here because the caller
  // only sees null. Otherwise the caller receives the object.
  if (object && !object->GetClassInfo()->IsDerivedFrom(info)) {
    delete object;
    return nullptr;
  }
  return object;
}

bool ShapeEditClipboardHolds(ClassInfo* info) { return GetClipboard()->HoldsObjectOfClass(info); }

// Scan codes of the left and right keys.
bool ShapeEditControlDown() { return IsInputKeyDown(29) || IsInputKeyDown(285); }
bool ShapeEditShiftDown() { return IsInputKeyDown(42) || IsInputKeyDown(54); }
bool ShapeEditAltDown() { return IsInputKeyDown(56) || IsInputKeyDown(312); }
