// What the game's application object asks of the player data and the level editor. Each
// answers a plain default (nothing there) until its owner installs its own.
#pragma once

#include <cstdint>

class CObject;
class CResourceListBase;

class CPlayerDataService {
 public:
  virtual ~CPlayerDataService() = default;
  virtual void LoadProfiles() {}
  virtual bool HasCurrentPlayer() { return false; }
  // For the rest of the run.
  virtual void DisableSavesDueToCheat() {}
  virtual void UnlockAllLevels() {}
  // The current player's "rank" moved by delta, wrapping over the rank list.
  virtual void ChangeRank(int32_t delta) { (void)delta; }
  // At exit: a game in play is suspended into the current profile (the exit path's
  // savers then write the files, core/ExitSavers.h).
  virtual void SuspendGameInPlay() {}
};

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
};

CPlayerDataService& GetPlayerDataService();
void SetPlayerDataService(CPlayerDataService* service);
CEditorService& GetEditorService();
void SetEditorService(CEditorService* service);

// The game's resource lists by type name. A list that its owner has not handed over yet is
// skipped wherever the start-up names it.
void SetGameList(const char* type, CResourceListBase* list);
CResourceListBase* GetGameList(const char* type);
