#include "editor/PropertyWindow.h"

#include "editor/ObjectClipboard.h"

namespace {

ObjectDeletedHandler g_ObjectDeletedHandler = nullptr;
CClipboard* g_Clipboard = nullptr;

}  // namespace

CPropertyWindow::~CPropertyWindow() = default;

void NotifyPropertyWindowObjectDeleted(CObject* object) {
  if (g_ObjectDeletedHandler) g_ObjectDeletedHandler(object);
}

ObjectDeletedHandler SetObjectDeletedHandler(ObjectDeletedHandler handler) {
  ObjectDeletedHandler previous = g_ObjectDeletedHandler;
  g_ObjectDeletedHandler = handler;
  return previous;
}

CClipboard::~CClipboard() = default;

CClipboard* GetClipboard() { return g_Clipboard; }

CClipboard* SetClipboard(CClipboard* clipboard) {
  CClipboard* previous = g_Clipboard;
  g_Clipboard = clipboard;
  return previous;
}
