// Named values of the numeric property kinds: special numbers that the text form writes and
// reads by name ("No Limit", "Never Stop Generating"). The unsigned kind keeps them in a
// `CNamedPointerList`; the float, double and 64-bit kinds keep them in lists of the same
// design, which differ only in the type of the value.
#pragma once

#include <cstdint>
#include <vector>

#include "core/DString.h"
#include "object/NamedList.h"

template <typename T>
class TNamedValueList : public VirtualArray {
 public:
  struct Entry {
    DString m_Name;
    DString m_Description;
    bool m_bEnabled = true;
    T m_Value{};
  };

  TNamedValueList() = default;
  TNamedValueList(const TNamedValueList& other) : VirtualArray() {
    m_Entries.reserve(other.m_Entries.size());
    for (const Entry* entry : other.m_Entries) {
      AddNamedItem(entry->m_Name, entry->m_Value);
    }
  }
  TNamedValueList& operator=(const TNamedValueList&) = delete;
  ~TNamedValueList() override { RemoveAll(); }

  int32_t AddNamedItem(const DString& name, T value) {
    Grow();
    Entry* entry = new Entry;
    entry->m_Name = name;
    entry->m_Value = value;
    m_Entries.push_back(entry);
    return static_cast<int32_t>(m_Entries.size()) - 1;
  }
  int32_t AddNamedValue(const char* name, T value) { return AddNamedItem(DString(name), value); }

  T GetValueAt(int32_t index) const { return m_Entries[static_cast<uint32_t>(index)]->m_Value; }
  // Exact equality: for the float lists a NaN never matches.
  int32_t IndexOfValue(T value) const {
    for (uint32_t i = 0; i < m_Entries.size(); ++i) {
      if (m_Entries[i]->m_Value == value) {
        return static_cast<int32_t>(i);
      }
    }
    return -1;
  }
  Entry* GetEntry(int32_t index) const {
    return IsIndex(index) ? m_Entries[static_cast<uint32_t>(index)] : nullptr;
  }

  int32_t GetCount() const override { return static_cast<int32_t>(m_Entries.size()); }
  const char* GetItemNameText(int32_t index) const override {
    return IsIndex(index) ? m_Entries[static_cast<uint32_t>(index)]->m_Name.GetText() : nullptr;
  }
  DString GetItemName(int32_t index) const override {
    return IsIndex(index) ? m_Entries[static_cast<uint32_t>(index)]->m_Name : DString();
  }
  const DString& GetItemDescription(int32_t index) const override {
    return IsIndex(index) ? m_Entries[static_cast<uint32_t>(index)]->m_Description
                          : VirtualArray::GetItemDescription(index);
  }
  void SetItemDescription(int32_t index, const DString& description) override {
    if (IsIndex(index)) {
      m_Entries[static_cast<uint32_t>(index)]->m_Description = description;
    }
  }
  bool IsItemEnabled(int32_t index) const override {
    return IsIndex(index) ? m_Entries[static_cast<uint32_t>(index)]->m_bEnabled : true;
  }
  void SetItemEnabled(int32_t index, bool enabled) override {
    if (IsIndex(index)) {
      m_Entries[static_cast<uint32_t>(index)]->m_bEnabled = enabled;
    }
  }
  int32_t Find(const DString& name, int32_t hint = -1) const override {
    const uint32_t count = static_cast<uint32_t>(m_Entries.size());
    if (static_cast<uint32_t>(hint) < count &&
        m_Entries[static_cast<uint32_t>(hint)]->m_Name.CompareNoCase(name) == 0) {
      return hint;
    }
    for (uint32_t i = 0; i < count; ++i) {
      if (m_Entries[i]->m_Name.CompareNoCase(name) == 0) {
        return static_cast<int32_t>(i);
      }
    }
    return FindByFileName(name);
  }
  int32_t Find(const char* name, int32_t hint = -1) const override { return Find(DString(name), hint); }
  int32_t AddItem(const DString& name) override { return AddNamedItem(name, T{}); }
  int32_t AddItem(const char* name) override { return AddNamedItem(DString(name), T{}); }
  void RemoveAt(int32_t index) override {
    if (IsIndex(index)) {
      delete m_Entries[static_cast<uint32_t>(index)];
      m_Entries.erase(m_Entries.begin() + index);
    }
  }
  void Swap(int32_t a, int32_t b) override {
    if (IsIndex(a) && IsIndex(b)) {
      std::swap(m_Entries[static_cast<uint32_t>(a)], m_Entries[static_cast<uint32_t>(b)]);
    }
  }
  void RemoveAll() override {
    while (!m_Entries.empty()) {
      delete m_Entries.back();
      m_Entries.pop_back();
    }
  }

 private:
  bool IsIndex(int32_t index) const { return static_cast<uint32_t>(index) < m_Entries.size(); }
  // Capacity grows to the larger of count + 1 and 1.2 times the old capacity.
  void Grow() {
    const size_t count = m_Entries.size();
    if (count == m_Entries.capacity()) {
      const size_t grown = m_Entries.capacity() * 6 / 5;
      m_Entries.reserve(grown > count + 1 ? grown : count + 1);
    }
  }

  std::vector<Entry*> m_Entries;
};

using CNamedFloatList = TNamedValueList<float>;
using CNamedDoubleList = TNamedValueList<double>;
using CNamedInt64List = TNamedValueList<int64_t>;

// The shared rules of the numeric kinds for their named values (any of the lists above, or a
// `CNamedPointerList`; a null list has no names).
// The name of the first entry that holds the value exactly.
template <typename TList, typename T>
bool FindValueName(const TList* list, T value, DString& out) {
  const int32_t index = list ? list->IndexOfValue(value) : -1;
  if (index < 0) {
    return false;
  }
  out = list->GetItemName(index);
  return true;
}

// A text that names an entry gives that entry's value; otherwise the number read from it is
// kept when an entry holds it. False when neither applies.
template <typename TList, typename T>
bool ResolveNamedValue(const TList* list, const DString& text, T& value) {
  if (!list) {
    return false;
  }
  // A name first: a name parses as 0, which may itself be a named value, and the name
  // written for any other value would then never read back.
  const int32_t index = list->Find(text, -1);
  if (index >= 0) {
    value = static_cast<T>(list->GetValueAt(index));
    return true;
  }
  return list->IndexOfValue(value) >= 0;
}
