// The scrap book's contents: objects kept across runs in "Scrap Book.object.txt" in the
// program folder. Every open scrap book window shares one copy, read when the first opens and
// written when the last closes, so two windows never lose each other's scraps. A file that
// cannot be read is moved aside under a free name and reported once; when it cannot be moved,
// nothing is written over it.
#pragma once

#include <cstdint>

#include "core/DString.h"
#include "object/Object.h"

class CScrapBookData : public CObject {
  DECLARE_CLASS_INFO(CScrapBookData, CObject)

 public:
  static constexpr const char* kFileName = "Scrap Book.object.txt";

  CScrapBookData();
  ~CScrapBookData() override;

  uint32_t GetCount() const { return m_Count; }
  CObject* GetScrap(uint32_t index) const { return index < m_Count ? m_ppScraps[index] : nullptr; }
  // Takes the object; it becomes scrap 0.
  void InsertFirst(CObject* object);
  void DeleteScrap(uint32_t index);

  // Absent: empty. Unreadable: empty, the file kept aside and reported.
  void Load();
  // False, writing nothing, when a damaged file could not be moved aside.
  bool Save();
  bool IsSaveDisabled() const { return m_bSaveDisabled; }

 private:
  static void RegisterProperties(ClassInfo* info);

  CObject** m_ppScraps = nullptr;
  uint32_t m_Count = 0;
  uint32_t m_Capacity = 0;
  bool m_bSaveDisabled = false;
};

// The shared copy, loaded on the first acquire; the last release saves and deletes it.
CScrapBookData* AcquireScrapBookData();
void ReleaseScrapBookData();

// Where a damaged file is reported; by default a message box and the error stream.
using ScrapBookReport = void (*)(const DString& text);
void SetScrapBookReport(ScrapBookReport report);
