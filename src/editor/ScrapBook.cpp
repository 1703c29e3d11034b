/*
 * Keeps a list of owned objects, newest first, in one file-backed instance shared by its users.
 * AcquireScrapBookData loads it for the first user, and ReleaseScrapBookData saves and deletes it
 * after the last. Resizing goes through g_pScraps, which RegisterProperties sets, so the class
 * must be registered before a scrap is inserted or deleted. A file that cannot be read is reported
 * and kept from being overwritten.
 */
#include "editor/ScrapBook.h"

#include <cstdio>
#include <string>

#include "core/FatalError.h"
#include "core/FileOpen.h"
#include "core/FileUtils.h"
#include "core/MessageBox.h"
#include "object/ArrayProperty.h"
#include "object/ClassInfo.h"
#include "object/ObjectPointerProperty.h"

namespace {

// The name as written, in the program folder; read whole into memory.
constexpr uint32_t kReadFlags = kOpenUnchangedName | kOpenInMemory;
constexpr uint32_t kWriteFlags = kOpenUnchangedName;

ArrayProperty* g_pScraps = nullptr;
CScrapBookData* g_pShared = nullptr;
int32_t g_Users = 0;

void ShowReport(const DString& text) {
  std::fprintf(stderr, "%s\n", text.GetText());
  ShowMessageBox("Scrap Book", text.GetText());
}

ScrapBookReport g_Report = &ShowReport;

bool LoadBody(void* user) {
  return static_cast<CScrapBookData*>(user)->LoadFromFile(DString(CScrapBookData::kFileName), kReadFlags);
}

// "Scrap Book.object.txt.bad", then "...bad1", ...; empty when none is free.
DString FreeDamagedName() {
  for (int i = 0; i < 1000; ++i) {
    DString name;
    if (i == 0)
      name.Format("%s.bad", CScrapBookData::kFileName);
    else
      name.Format("%s.bad%d", CScrapBookData::kFileName, i);
    if (!PathExists(name.GetText(), kOpenUnchangedName)) return name;
  }
  return DString();
}

}  // namespace

CScrapBookData::CScrapBookData() { ConstructOwnProperties(); }

CScrapBookData::~CScrapBookData() { DestructOwnProperties(); }

void CScrapBookData::RegisterProperties(ClassInfo* info) {
  using T = CScrapBookData;
  // Naming the count, capacity and array members lets SetCount resize the array of a given
  // instance.
  info->AddProperty(g_pScraps = new ArrayProperty(
                        "Scraps", PROPERTY_OFFSET(T, m_Count), sizeof(uint32_t),
                        PROPERTY_OFFSET(T, m_Capacity), sizeof(uint32_t), PROPERTY_OFFSET(T, m_ppScraps),
                        sizeof(CObject**), "m_pScrapObjects", false,
                        new CObjectPointerProperty("Scrap", 0, sizeof(CObject*), 0, CObject::SGetClassInfo(),
                                                   kPropertyShown),
                        kPropertyShown, nullptr));
}

IMPLEMENT_CLASS(CScrapBookData, 1.0f, &CScrapBookData::RegisterProperties);

// Takes ownership of the object, also when the array cannot grow: it is deleted then.
void CScrapBookData::InsertFirst(CObject* object) {
  if (!object) return;
  const uint32_t n = m_Count;
  g_pScraps->SetCount(this, n + 1);
  if (m_Count != n + 1) {
    delete object;
    return;
  }
  CObject* released = m_ppScraps[n];  // a fresh slot holds nothing of ours
  // Runs from the end so that no pointer is overwritten before it is copied: A, B becomes A, A, B
  // and then object, A, B.
  for (uint32_t i = n; i > 0; --i) m_ppScraps[i] = m_ppScraps[i - 1];
  m_ppScraps[0] = object;
  delete released;
}

void CScrapBookData::DeleteScrap(uint32_t index) {
  if (index >= m_Count) return;
  CObject* scrap = m_ppScraps[index];
  // Deleting index 1 of A, B, C gives A, C, C; the last slot is cleared before the shrink so that
  // C is not released while slot 1 still holds it.
  for (uint32_t i = index; i + 1 < m_Count; ++i) m_ppScraps[i] = m_ppScraps[i + 1];
  m_ppScraps[m_Count - 1] = nullptr;  // the released slot owns nothing
  g_pScraps->SetCount(this, m_Count - 1);
  delete scrap;
}

void CScrapBookData::Load() {
  m_bSaveDisabled = false;
  // A missing file is a normal empty start, without a report.
  if (!PathExists(kFileName, kOpenUnchangedName)) {
    ResetAllPropertiesToDefault();
    return;
  }
  std::string fatalReport;
  if (RunCatchingFatalDataErrors(&LoadBody, this, &fatalReport)) return;
  // A load that failed midway may have filled in part of the data.
  ResetAllPropertiesToDefault();
  // Never written over: moved aside, or, when it cannot be, the closes write nothing.
  DString keptAs = FreeDamagedName();
  DString text;
  // The rename is tried just when a free name was found.
  if (keptAs.IsEmpty() || !RenameFileNoReplace(kFileName, keptAs.GetText(), kOpenUnchangedName)) {
    m_bSaveDisabled = true;
    text.Format(
        "The scrap book \"%s\" could not be read. It is left as it is and nothing will be saved to it.",
        kFileName);
  } else {
    text.Format(
        "The scrap book \"%s\" could not be read. It was kept as \"%s\" and the scrap book starts empty.",
        kFileName, keptAs.GetText());
  }
  g_Report(text);
}

bool CScrapBookData::Save() {
  if (m_bSaveDisabled) return false;
  return SaveToFile(DString(kFileName), kWriteFlags);
}

CScrapBookData* AcquireScrapBookData() {
  if (!g_pShared) {
    g_pShared = new CScrapBookData;
    g_pShared->Load();
  }
  ++g_Users;
  return g_pShared;
}

void ReleaseScrapBookData() {
  // With two users the first release goes from 2 to 1 and returns; the second reaches 0 and saves.
  // A release without a user is ignored.
  if (g_Users <= 0 || --g_Users > 0) return;
  g_pShared->Save();
  delete g_pShared;
  g_pShared = nullptr;
}

// Null restores the default, so Load can call g_Report without a test.
void SetScrapBookReport(ScrapBookReport report) { g_Report = report ? report : &ShowReport; }
