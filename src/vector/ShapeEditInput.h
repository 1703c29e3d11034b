// What the shape and polygon editors take from the object clipboard and the modifier keys.
#pragma once

#include <cstdint>

class CObject;
class ClassInfo;

void ShapeEditCopyObject(CObject* object);
// A new object of the class (or one derived from it) rebuilt from the clipboard, or null.
CObject* ShapeEditPasteObject(ClassInfo* info);
bool ShapeEditClipboardHolds(ClassInfo* info);
bool ShapeEditControlDown();
bool ShapeEditShiftDown();
bool ShapeEditAltDown();
