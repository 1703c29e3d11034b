// The file-name handlers through which any registered object can be saved without
// knowing where it lives.
#pragma once

#include "core/DString.h"

class CObject;

// A handler names the file that holds an object, or answers false when it does not know it.
using FileNameHandler = bool (*)(CObject* object, DString& fileName);
void RegisterFileNameHandler(FileNameHandler handler);
// The first handler, in registration order, that knows the object's file.
bool GetFileNameForObject(CObject* object, DString& fileName);
// Saves the object to its file in text form; false when no handler knows the file.
bool SaveObject(CObject* object);
// Saves objects whose file holds others beside them (a list's file of named objects): 1 saved,
// 0 failed, -1 not one of the handler's objects. SaveObject asks these first.
using ObjectSaveHandler = int32_t (*)(CObject* object);
void RegisterObjectSaveHandler(ObjectSaveHandler handler);
// What SaveObject writes with: the object model installs it at program load; a save before
// that is a fatal error naming the hook.
using ObjectFileSaver = bool (*)(CObject* object, const DString& fileName);
void SetObjectFileSaver(ObjectFileSaver saver);
// True when no handler knows the object's file, else whether that file may be written.
bool CanSaveObject(CObject* object);
