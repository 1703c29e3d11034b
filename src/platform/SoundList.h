// The sound list: every ".wav" and ".ogg" file below the folder "Sounds", each with a
// sound that the device made and that holds only its file name until it first plays.
// Items are named by their path below the folder ("UI/Button Action.wav") and sorted
// without case; a name with the other of the two extensions finds the file as well, so
// data may name a sound ".wav" after it was converted to ".ogg".
#pragma once

#include "core/DString.h"
#include "object/NamedList.h"

#include <cstdint>
#include <memory>
#include <vector>

class CSound;

class CSoundList : public SortableVirtualArray {
 public:
  CSoundList() = default;
  CSoundList(const CSoundList&) = delete;
  CSoundList& operator=(const CSoundList&) = delete;
  ~CSoundList() override;

  // Lists the files below folder with either extension (from its dot on; the second may be
  // null) and answers their count.
  int32_t Scan(const char* listName, const char* folder, const char* extension1, const char* extension2);

  int32_t GetCount() const override { return static_cast<int32_t>(m_Entries.size()); }
  const char* GetItemNameText(int32_t index) const override;
  DString GetItemName(int32_t index) const override;
  DString GetListName() const override { return m_ListName; }
  const char* GetFolderName() const override { return m_Folder.GetText(); }
  bool IsItemLoaded(int32_t index) const override;
  bool HasItemAction() const override { return true; }
  const char* GetItemActionName() const override { return "Play"; }
  void DoItemAction(int32_t index) override { PlaySound(index); }
  void RemoveAll() override;

  // Finds the name, then the name with ".wav" and ".ogg" swapped; -1 when neither exists.
  int32_t FindSound(const char* name) const;
  CSound* GetSound(int32_t index);
  CSound* GetSoundByName(const char* name);
  // Plays with mode 1: a copy when the sound already plays. False for an unknown name.
  bool PlaySoundByName(const char* name);
  bool PlaySound(int32_t index);
  bool Contains(const char* name) const;
  // Folder path + item name; empty for an index out of range.
  DString GetPath(int32_t index) const;

 private:
  struct Entry {
    DString m_Name;
    CSound* m_pSound = nullptr;  // owned
    uint32_t m_Loads = 0;
    uint32_t m_CopiesHandedOut = 0;
    uint8_t m_bLoaded = 0;
  };

  Entry* EntryAt(int32_t index) const;

  DString m_ListName;
  DString m_FolderPath;  // the folder and "/", taken off enumerated names
  std::vector<std::unique_ptr<Entry>> m_Entries;
  DString m_Folder;
};

// The one sound list; empty until the game base's initialisation scans "Sounds".
CSoundList& GetSoundList();
