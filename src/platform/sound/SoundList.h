// The sound list: every ".wav" and ".ogg" file below the folder "Sounds", each with a
// sound that the device made and that holds only its file name until it first plays.
// Items are named by their path below the folder ("UI/Button Action.wav") and sorted
// without case; a name with the other of the two extensions finds the file as well, so
// data may name a sound ".wav" after it was converted to ".ogg".
//
// Game code plays sounds by name or takes private copies of one (the copy completes on
// first use when the sound is still deferred); the editors browse the list through its
// folder tree and play its items.
#pragma once

#include <cstdint>
#include <memory>
#include <vector>

#include "core/DString.h"
#include "object/NamedList.h"
#include "object/ResourceList.h"

class CListFolderTree;
class CSound;

class CSoundList : public SortableVirtualArray {
 public:
  CSoundList();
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
  CListFolderTree* GetFolderTree() override { return m_pFolderTree.get(); }
  void LoadItemAndReferences(int32_t index) override { LoadItem(index); }
  const char* GetListTypeName() const { return "Sound List"; }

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
  DString GetPathByName(const char* name) const;

  // A new sound that is a copy of the item's; the caller deletes it with
  // CSound::StopAndDelete. Null for an index out of range.
  CSound* GetSoundCopy(int32_t index);
  void ReleaseSoundCopy(int32_t index);
  uint32_t GetCopiesHandedOut(int32_t index) const;
  // Reads every sound's file into memory; decoding waits for first use.
  void PreloadAll();
  // Reads the item's file ahead and marks it loaded through the list.
  void LoadItem(int32_t index);
  void PrepareItem(int32_t index);
  // A loaded item gets a new sound, deferred again.
  void ReloadItem(int32_t index);
  CListItemLoadStats* GetItemStats(int32_t index);
  uint32_t GetItemMemorySize(int32_t index) const;
  // Another name for an existing item; false when the target is not in the list.
  bool AddAlias(const char* alias, const char* targetName);

 private:
  struct Entry {
    DString m_Name;
    CSound* m_pSound = nullptr;  // owned
    CListItemLoadStats m_Stats;
    uint32_t m_CopiesHandedOut = 0;
    uint8_t m_bLoaded = 0;
  };

  struct Alias {
    DString m_Name;
    int32_t m_Index;
  };

  Entry* EntryAt(int32_t index) const;
  int32_t FindIncludingAliases(const char* name) const;
  DString EntryPath(const Entry& entry) const;
  CSound* NewDeferredSound(const Entry& entry) const;
  void NoteUse(Entry& entry, int32_t index);

  std::vector<Alias> m_Aliases;
  DString m_ListName;
  DString m_FolderPath;  // the folder and "/", taken off enumerated names
  std::vector<std::unique_ptr<Entry>> m_Entries;
  std::unique_ptr<CListFolderTree> m_pFolderTree;
  DString m_Folder;
};

// The one sound list; empty until the game base's initialisation scans "Sounds".
CSoundList& GetSoundList();
