// What the game's application object asks of the editors, which lie above it: their answers
// are plain defaults (nothing there) until the editors install their own.
#pragma once

#include <cstdint>

class CObject;
class CResourceListBase;

class CEditorService {
 public:
  virtual ~CEditorService() = default;
  // inPlace: the stack is first replaced by the list's own object of its background layout.
  virtual void OpenLevelEditor(bool inPlace) { (void)inPlace; }
  virtual void CloseLevelEditor() {}
  // The property window on the object (owner: the object whose file is saved when it closes);
  // null closes the window.
  virtual void OpenPropertyWindow(CObject* object, CObject* owner) {
    (void)object;
    (void)owner;
  }
  // The object the property window shows; null without one.
  virtual CObject* GetPropertyWindowObject() { return nullptr; }
  // The game is closing with the editors' windows still open: what their own closing would
  // have saved is saved now, while everything they edit still stands.
  virtual void SaveOpenEditsAtExit() {}
};

CEditorService& GetEditorService();
void SetEditorService(CEditorService* service);

// The game's resource lists by type name. A list that its owner has not handed over yet is
// skipped wherever the start-up names it.
void SetGameList(const char* type, CResourceListBase* list);
CResourceListBase* GetGameList(const char* type);
