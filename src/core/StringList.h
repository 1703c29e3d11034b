// A list of file names, each with the size and time of the file it names. It stands
// wherever a list of named items is expected and is filled by the folder enumeration; names
// are compared without case, so one file is listed once whatever the case it was seen in.
#pragma once

#include <cstddef>
#include <cstdint>

#include "core/DString.h"
#include "core/FileEnumeration.h"
#include "core/VirtualArray.h"

class CStringList : public VirtualArray {
 public:
  struct Item {
    DString Name;
    uint32_t Size = 0;
    uint32_t TimeLow = 0;
    uint32_t TimeHigh = 0;
  };
  using CompareFunction = int (*)(const char* a, const char* b);

  CStringList();
  ~CStringList() override;
  CStringList(const CStringList&) = delete;
  CStringList& operator=(const CStringList&) = delete;

  static void* operator new(size_t bytes);
  static void operator delete(void* block, size_t bytes);

  const char* GetItemNameText(int32_t index) const override;
  DString GetItemName(int32_t index) const override;
  using VirtualArray::Find;
  int32_t Find(const DString& name, int32_t hint = -1) const override;
  int32_t Find(const char* name, int32_t hint = -1) const override;
  int32_t GetCount() const override { return static_cast<int32_t>(m_Count); }
  void RemoveAt(int32_t index) override;
  void RemoveAll() override { DeleteAll(); }

  virtual void Add(const char* name, const CFileInformation& information);
  virtual bool Contains(const char* name) const;

  // Deletes every item, then enumerates into the list; the count afterwards.
  uint32_t FillWithFiles(const CFileTypeFilter& filter, uint32_t flags);
  void GetString(int32_t index, DString& out) const;
  const char* GetText(int32_t index) const;
  uint32_t GetSize(int32_t index) const;
  uint64_t GetTime(int32_t index) const;
  // Null compares as the runtime library's case-insensitive comparison.
  void Sort(CompareFunction compare = nullptr);
  void DeleteAt(int32_t index);
  void DeleteAll();
  // Takes "." + each of the filter's extensions off the end of the names that end with it.
  void StripExtensions(const CFileTypeFilter& filter);
  // Takes the filter's folder off the front of the names that begin with it.
  void StripFolder(const CFileTypeFilter& filter);

  uint32_t GetCapacity() const { return m_Capacity; }
  // The list as an enumeration target.
  CFileNameSet& AsFileNameSet() { return m_Adapter; }

 private:
  class Adapter : public CFileNameSet {
   public:
    explicit Adapter(CStringList& list) : m_List(list) {}
    uint32_t Count() override { return static_cast<uint32_t>(m_List.GetCount()); }
    void Add(const char* name, const CFileInformation& information) override {
      m_List.Add(name, information);
    }
    bool Contains(const char* name) override { return m_List.Contains(name); }

   private:
    CStringList& m_List;
  };

  Item* ItemAt(int32_t index) const;
  bool Grow();

  Item** m_Items = nullptr;
  uint32_t m_Count = 0;
  uint32_t m_Capacity = 0;
  Adapter m_Adapter{*this};
};
