// The asset dependency browser: for one item of a registered list, the stored objects that
// refer to it (found by visiting every object of every list that holds objects) and the
// items it refers to itself. Rows are four tab-separated fields: the list's name, the item's
// name, the property and the item's full name.
#pragma once

#include <cstdint>
#include <vector>

#include "editor/ListBrowserWindow.h"
#include "object/NamedList.h"
#include "object/Object.h"
#include "ui/FramedWindow.h"

class CJButton;
class CJHeader;
class CJListBox;
class VirtualArray;

struct CDependencyEntry {
  int32_t m_Item = -1;
  VirtualArray* m_pList = nullptr;
};

class CReferrerCollector : public CPropertyVisitor {
 public:
  void VisitReference(int32_t index, CProperty* descriptor, void* object) override;
  void Collect(VirtualArray* list, int32_t item);

  const std::vector<CDependencyEntry>& GetEntries() const { return m_Entries; }
  CNamedPointerList& GetRows() { return m_Rows; }
  // Asked after each pump of the window messages; true stops the search.
  void SetStopQuery(bool (*stop)(void*), void* user) {
    m_pStop = stop;
    m_pStopUser = user;
  }

 private:
  std::vector<CDependencyEntry> m_Entries;
  CNamedPointerList m_Rows;
  VirtualArray* m_pTargetList = nullptr;
  int32_t m_TargetItem = -1;
  int32_t m_VisitedItem = -1;
  VirtualArray* m_pVisitedList = nullptr;
  bool (*m_pStop)(void*) = nullptr;
  void* m_pStopUser = nullptr;
};

class CReferenceCollector : public CPropertyVisitor {
 public:
  void VisitReference(int32_t index, CProperty* descriptor, void* object) override;
  void Collect(CObject* object);

  const std::vector<CDependencyEntry>& GetEntries() const { return m_Entries; }
  CNamedPointerList& GetRows() { return m_Rows; }

 private:
  std::vector<CDependencyEntry> m_Entries;
  CNamedPointerList m_Rows;
};

// A row: list name, item name, property, full item name, joined by tabs.
DString MakeDependencyRow(VirtualArray* list, int32_t item, const char* property);

class CAssetDependencyBrowser : public CRegistryBrowserWindow {
 public:
  explicit CAssetDependencyBrowser(CJWindow* parent);
  ~CAssetDependencyBrowser() override;

  void OnChildNotify(CJWindow* child, int32_t code) override;
  void Update(float seconds) override;
  bool Close() override;

  void SelectListAndItem(int32_t registryIndex, int32_t item);
  void ShowChosenList();
  void Recompute();
  void Edit() override;

  CJListBox* GetReferrerList() const { return m_pReferrerList; }
  CJListBox* GetReferenceList() const { return m_pReferenceList; }
  CJListBox* GetListChooser() const { return m_pListChooser; }
  CJListBox* GetItemList() const { return m_pItemList; }
  CJHeader* GetReferrerHeader() const { return m_pReferrerHeader; }
  CJButton* GetEditButton() const { return m_pEdit; }
  VirtualArray* GetChosenList() const { return m_pChosenList; }
  CReferrerCollector& GetReferrers() { return m_Referrers; }
  CReferenceCollector& GetReferences() { return m_References; }

 private:
  void OnStretched(int32_t width) override;
  static bool StopRequested(void* self);
  int32_t SelectedItem() const;

  CJHeader* m_pReferrerHeader = nullptr;
  CJListBox* m_pReferrerList = nullptr;
  CJHeader* m_pReferenceHeader = nullptr;
  CJListBox* m_pReferenceList = nullptr;
  CJListBox* m_pItemList = nullptr;
  CJButton* m_pEdit = nullptr;
  VirtualArray* m_pChosenList = nullptr;
  CReferrerCollector m_Referrers;
  CReferenceCollector m_References;
  bool m_bSearching = false;
  bool m_bCloseAfterSearch = false;
};

// Opens the browser as a child of the owner on the registry list's item (-1: the stored
// list, no item).
CAssetDependencyBrowser* OpenAssetDependencyBrowser(CJWindow* owner, int32_t registryIndex, int32_t item);
