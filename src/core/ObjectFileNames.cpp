/*
 * Finds out where an object is stored by asking registered handlers in order, then saves it.
 * SaveObject tries the save handlers first and falls back on a file name plus the installed saver.
 * Both handler lists are built on first use, so registration works during static initialisation.
 */
#include "core/ObjectFileNames.h"

#include <vector>

#include "core/FileOpen.h"
#include "core/Hooks.h"

namespace {

std::vector<FileNameHandler>& FileNameHandlers() {
  static std::vector<FileNameHandler> s_Handlers;
  return s_Handlers;
}

std::vector<ObjectSaveHandler>& SaveHandlers() {
  static std::vector<ObjectSaveHandler> s_Handlers;
  return s_Handlers;
}

ObjectFileSaver g_ObjectFileSaver = nullptr;

}  // namespace

void RegisterFileNameHandler(FileNameHandler handler) {
  if (handler != nullptr) FileNameHandlers().push_back(handler);
}

bool GetFileNameForObject(CObject* object, DString& fileName) {
  for (FileNameHandler handler : FileNameHandlers()) {
    if (handler(object, fileName)) return true;
  }
  return false;
}

void SetObjectFileSaver(ObjectFileSaver saver) {
  g_ObjectFileSaver = saver;
  NoteHookInstalled("SetObjectFileSaver", saver != nullptr);
}

void RegisterObjectSaveHandler(ObjectSaveHandler handler) {
  if (handler != nullptr) SaveHandlers().push_back(handler);
}

bool SaveObject(CObject* object) {
  if (object == nullptr) return false;
  for (ObjectSaveHandler handler : SaveHandlers()) {
    const int32_t saved = handler(object);
    // Only a negative answer passes the object on; 0 ends the search as a failed save, without
    // trying the file saver.
    if (saved >= 0) return saved == 1;
  }
  DString name;
  if (object == nullptr || !GetFileNameForObject(object, name)) return false;
  if (g_ObjectFileSaver == nullptr) RequireHook("SetObjectFileSaver");
  return g_ObjectFileSaver(object, name);
}

bool CanSaveObject(CObject* object) {
  DString name;
  // An object without a file has nothing on disk that could be write-protected.
  if (!GetFileNameForObject(object, name)) return true;
  return IsFileWritable(name.GetText(), 0);
}
