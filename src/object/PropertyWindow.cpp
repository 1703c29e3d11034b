/*
 * Holds the hooks through which the editors plug into the object model: one handler for deleted
 * objects and one row factory per editor kind. All of them start out null, and the calls that use
 * them then do nothing.
 */
#include "object/PropertyWindow.h"

#include "core/Hooks.h"

namespace {

ObjectDeletedHandler g_ObjectDeletedHandler = nullptr;
PropertyEditorFactory g_EditorFactories[kEditorKindCount] = {};

}  // namespace

CPropertyWindow::~CPropertyWindow() = default;

void NotifyPropertyWindowObjectDeleted(CObject* object) {
  if (g_ObjectDeletedHandler) g_ObjectDeletedHandler(object);
}

ObjectDeletedHandler SetObjectDeletedHandler(ObjectDeletedHandler handler) {
  ObjectDeletedHandler previous = g_ObjectDeletedHandler;
  g_ObjectDeletedHandler = handler;
  NoteHookInstalled("SetObjectDeletedHandler", handler != nullptr);
  return previous;
}

// Returns the factory it replaces, so the caller can put it back later. A kind outside 0 to
// kEditorKindCount - 1 changes nothing and gives null.
PropertyEditorFactory SetPropertyEditorFactory(int32_t kind, PropertyEditorFactory factory) {
  if (kind < 0 || kind >= kEditorKindCount) return nullptr;
  PropertyEditorFactory previous = g_EditorFactories[kind];
  g_EditorFactories[kind] = factory;
  // The window needs a row for every kind.
  bool all = true;
  for (PropertyEditorFactory installed : g_EditorFactories) all = all && installed != nullptr;
  // Reports true only while no slot is null, so clearing one factory reports false again.
  NoteHookInstalled("SetPropertyEditorFactory", all);
  return previous;
}

void AddPropertyEditorRow(int32_t kind, CProperty* descriptor, CPropertyWindow* window, void* object,
                          CProperty* rowDescriptor, const DString& rowLabel) {
  if (!window || kind < 0 || kind >= kEditorKindCount || !g_EditorFactories[kind]) return;
  window->AddPropertyRow(g_EditorFactories[kind](descriptor, object, window, rowDescriptor), rowLabel);
}
