// Folder file lists: the names of the files of one folder that match a filter, with a play
// order on top. The music player picks its tracks from one and the movie player its movies
// from another.
//
// A scan replaces everything: the names (relative to the filter's folder), the order and
// the place in it. The order is the scan order, a shuffle, or sorted by name (without case,
// or by a comparison given to the scan). GetNext hands out the entry at the current place
// and moves on; at the end a shuffled list shuffles again, never starting with the entry it
// handed out last, and the other orders start over. Asking GetNext for a name moves that
// entry to the current place first, so it plays now and the rest keep their order.
//
// Everything runs on the main thread.
#pragma once

#include <cstdint>
#include <memory>
#include <vector>

#include "core/DString.h"
#include "core/FileEnumeration.h"
#include "object/NamedList.h"

class CListFolderTree;

class CFileList : public SortableVirtualArray {
 public:
  enum : uint32_t {
    ORDER_SCAN = 0,
    ORDER_SHUFFLED = 1,
    ORDER_SORTED = 2,    // by name, without case
    ORDER_COMPARED = 3,  // by the comparison given to the scan
  };
  static constexpr uint32_t kFolderSize = 256;
  static constexpr uint32_t kNoPosition = 0xFFFFFFFFu;  // beyond the end

  using CompareFunction = int (*)(const char* a, const char* b);

  struct Entry {
    DString m_Name;
    uint32_t m_Value = 0;  // what the enumeration reported with the name (the file size)
  };

  CFileList();
  ~CFileList() override;
  CFileList(const CFileList&) = delete;
  CFileList& operator=(const CFileList&) = delete;

  // Lists the files of the filter's folder; the count.
  uint32_t Scan(const CFileTypeFilter& filter, uint32_t orderMode, CompareFunction compare = nullptr,
                uint32_t enumerationFlags = 0);

  // Null or a name to play now; null when the list is empty.
  const char* GetNext(const char* name = nullptr);
  // folder/name of GetNext in the shared path buffer; null when the list is empty.
  const char* GetNextPath(const char* name = nullptr);
  // Null before anything was handed out.
  const char* GetLastName() const;
  int32_t GetLastIndex() const { return m_Last; }
  // Null out of range.
  const char* GetName(int32_t index) const { return GetItemNameText(index); }
  const char* GetOrderedName(uint32_t place) const;
  // folder/name in the shared path buffer (valid until the next path); null out of range.
  const char* GetPath(int32_t index) const;
  uint32_t Count() const { return static_cast<uint32_t>(m_Entries.size()); }
  bool Contains(const char* name) const;
  void RemoveEntry(int32_t index);
  void ClearEntries();

  const char* GetFolder() const { return m_Folder; }
  uint32_t GetOrderMode() const { return m_OrderMode; }
  uint32_t GetPosition() const { return m_Position; }
  const std::vector<uint32_t>& GetOrder() const { return m_Order; }
  const Entry* GetEntry(int32_t index) const;
  bool IsScanning() const { return m_bScanning != 0; }

  const char* GetItemNameText(int32_t index) const override;
  DString GetItemName(int32_t index) const override;
  using SortableVirtualArray::Find;
  int32_t Find(const DString& name, int32_t hint = -1) const override;
  int32_t Find(const char* name, int32_t hint = -1) const override;
  int32_t GetCount() const override { return static_cast<int32_t>(m_Entries.size()); }
  void RemoveAt(int32_t index) override { RemoveEntry(index); }
  void RemoveAll() override { ClearEntries(); }
  CListFolderTree* GetFolderTree() override { return m_pFolderTree.get(); }

 private:
  class Receiver : public CFileNameSet {
   public:
    explicit Receiver(CFileList& list) : m_List(list) {}
    uint32_t Count() override { return m_List.Count(); }
    void Add(const char* name, const CFileInformation& information) override;
    bool Contains(const char* name) override { return m_List.Contains(name); }

   private:
    CFileList& m_List;
  };

  void Shuffle();
  // The place of the entry in the order, or kNoPosition.
  uint32_t PlaceOf(uint32_t index) const;

  char m_Folder[kFolderSize] = {};
  std::vector<Entry> m_Entries;
  std::vector<uint32_t> m_Order;      // entry indexes, one per entry
  uint32_t m_Position = kNoPosition;  // place of the next entry to hand out
  int32_t m_Last = -1;                // entry handed out last
  uint32_t m_OrderMode = ORDER_SCAN;
  std::unique_ptr<CListFolderTree> m_pFolderTree;
  uint8_t m_bScanning = 0;
};

// The music player's list: a name that is not found is tried with the other sound
// extension (".wav" for ".ogg" and back), then among the aliases.
class CMusicList : public CFileList {
 public:
  using CFileList::Find;
  int32_t Find(const DString& name, int32_t hint = -1) const override;
  int32_t Find(const char* name, int32_t hint = -1) const override;

  void AddAlias(const char* alias, int32_t index);

 private:
  struct Alias {
    DString m_Name;
    int32_t m_Index;
  };
  std::vector<Alias> m_Aliases;
};

CMusicList& GetMusicList();
CFileList& GetMovieList();
