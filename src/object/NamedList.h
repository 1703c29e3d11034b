// Lists of named items over the list base: a list of (name, value) entries and lists over
// static name tables.
#pragma once

#include <cstdint>

#include "core/DString.h"
#include "core/PointerArray.h"
#include "core/VirtualArray.h"

// A list of (name, value) entries owned by the list. The value is a number or a pointer
// that the list does not own.
class CNamedPointerList : public VirtualArray {
 public:
  struct Entry {
    DString m_Name;
    DString m_Description;
    uint8_t m_bEnabled = 1;
    uintptr_t m_Value = 0;
  };

  CNamedPointerList() = default;
  CNamedPointerList(const CNamedPointerList& other);
  CNamedPointerList& operator=(const CNamedPointerList&) = delete;
  ~CNamedPointerList() override;

  int32_t AddNamedItem(const DString& name, uintptr_t value);
  int32_t AddNamedValue(const char* name, uintptr_t value);
  uintptr_t GetValueAt(int32_t index) const;
  // First entry whose value equals value, else -1.
  int32_t IndexOfValue(uintptr_t value) const;
  Entry* GetEntry(int32_t index) const;

  const char* GetItemNameText(int32_t index) const override;
  DString GetItemName(int32_t index) const override;
  const DString& GetItemDescription(int32_t index) const override;
  void SetItemDescription(int32_t index, const DString& description) override;
  int32_t Find(const DString& name, int32_t hint = -1) const override;
  int32_t Find(const char* name, int32_t hint = -1) const override;
  void RemoveAll() override;
  int32_t AddItem(const DString& name) override;
  int32_t AddItem(const char* name) override;
  void RemoveAt(int32_t index) override;
  void Swap(int32_t first, int32_t second) override;
  int32_t GetCount() const override;
  bool IsItemEnabled(int32_t index) const override;
  void SetItemEnabled(int32_t index, bool enabled) override;

 private:
  TPointerArray<Entry*> m_Entries;
};

// The (name, value) list under the name its users know it by.
class CNameValueList : public CNamedPointerList {
 public:
  int32_t Add(const char* name, uintptr_t value) { return AddNamedValue(name, value); }
};

// One row of a static name table: a value, a name and an alternative name (or null). The
// table ends at the first row whose name is null.
struct SStaticArrayRow {
  intptr_t m_Value;
  const char* m_Name;
  const char* m_AltName;
};

// The same table without alternative names.
struct SStaticArrayPair {
  intptr_t m_Value;
  const char* m_Name;
};

// A list over a table in static data; rows are counted once at construction.
class CStaticArrayList : public VirtualArray {
 public:
  explicit CStaticArrayList(const SStaticArrayRow* table);
  explicit CStaticArrayList(const SStaticArrayPair* table);

  intptr_t GetValueAt(int32_t index) const;

  const char* GetItemNameText(int32_t index) const override;
  DString GetItemName(int32_t index) const override;
  // By DString the list answers -1; lookups go through the text form.
  int32_t Find(const DString& name, int32_t hint = -1) const override;
  int32_t Find(const char* name, int32_t hint = -1) const override;
  int32_t GetCount() const override;

 private:
  const SStaticArrayRow* m_Rows = nullptr;
  const SStaticArrayPair* m_Pairs = nullptr;
  int32_t m_Count = 0;
};
