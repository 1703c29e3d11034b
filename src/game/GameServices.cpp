/*
 * Holds the editor service and the resource lists that other code hands to the game. A single
 * installed pointer takes precedence over a built-in default object, so asking for the service
 * gives a valid reference even before one is installed. Lists sit in a table searched by type
 * name.
 */
#include "game/GameServices.h"

#include <string>
#include <vector>

#include "core/CharRoutines.h"
#include "core/Hooks.h"

namespace {

template <typename T>
T*& Installed() {
  static T* s_pInstalled = nullptr;
  return s_pInstalled;
}

template <typename T>
T& Get() {
  static T s_Default;
  T* installed = Installed<T>();
  return installed ? *installed : s_Default;
}

struct GameListEntry {
  std::string m_Type;
  CResourceListBase* m_pList;
};

std::vector<GameListEntry>& GameLists() {
  static std::vector<GameListEntry> s_Lists;
  return s_Lists;
}

}  // namespace

CEditorService& GetEditorService() {
  if (!Installed<CEditorService>()) RequireHook("SetEditorService");
  return Get<CEditorService>();
}
// Null brings the default object back into use.
void SetEditorService(CEditorService* service) {
  Installed<CEditorService>() = service;
  NoteHookInstalled("SetEditorService", service != nullptr);
}

// Names that compare equal share one entry, so a repeated call replaces the pointer. A null list
// keeps its entry, and GetGameList then answers as for an unknown type.
void SetGameList(const char* type, CResourceListBase* list) {
  NoteHookInstalled((std::string("SetGameList(\"") + type + "\")").c_str(), list != nullptr);
  for (GameListEntry& entry : GameLists()) {
    if (CompareNoCaseText(entry.m_Type.c_str(), type) == 0) {
      entry.m_pList = list;
      return;
    }
  }
  GameLists().push_back(GameListEntry{type, list});
}

CResourceListBase* GetGameList(const char* type) {
  for (const GameListEntry& entry : GameLists())
    if (CompareNoCaseText(entry.m_Type.c_str(), type) == 0) return entry.m_pList;
  return nullptr;
}
