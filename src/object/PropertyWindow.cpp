#include "object/PropertyWindow.h"

namespace {

ObjectDeletedHandler g_ObjectDeletedHandler = nullptr;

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
