// The property window: the generic editor of one registered object.
//
// Rows are the property kinds' editors (one per visible property, made by `CreateEditor`)
// and the rows the object adds itself (previews). Rows are sorted into one page per
// category under a tab control; a row is its label on the page followed by the controls its
// editor builds, so the child order of a page is label, controls, label, controls...
//
// At most one window is open. A change to the set of rows is shown by opening a new window
// on the same object; the old one runs its closing steps at once (the history entry, the
// save) but is deleted only at its own next update, so a handler that closes or reopens its
// window from inside one of its rows returns into live windows. The object, the owner and
// every history entry are pointers cleared when their target dies; a window whose object or
// owner died closes before it updates or draws again; one whose rows were on an object that
// died since (an owned object replaced from elsewhere) rebuilds first, and neither draws
// nor passes events to its rows before then.
#pragma once

#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "object/PointerToBeNulled.h"
#include "object/PropertyWindow.h"
#include "ui/Callback.h"
#include "ui/FramedWindow.h"

class CEditorPropertyWindow;
class CJButton;
class CJMenuBar;
class CJTabControl;
class VirtualArray;

// A row the object contributes (previews); it builds its own controls on its group's page.
class CCustomPropertyRow {
 public:
  explicit CCustomPropertyRow(const char* category) : m_Category(category ? category : "") {}
  virtual ~CCustomPropertyRow() = default;
  CCustomPropertyRow(const CCustomPropertyRow&) = delete;
  CCustomPropertyRow& operator=(const CCustomPropertyRow&) = delete;

  // labelAbove: the last label of the group before this row, or null.
  virtual void Build(CJWindow* page, CJWindow* labelAbove, CObject* object, CObject* owner) = 0;
  virtual bool OnNotify(CJWindow* source, int32_t code) {
    (void)source;
    (void)code;
    return false;
  }
  virtual void Update(float dt) { (void)dt; }

  const DString& GetCategory() const { return m_Category; }
  CEditorPropertyWindow* GetPropertyWindow() const { return m_pWindow; }
  void SetPropertyWindow(CEditorPropertyWindow* window) { m_pWindow = window; }

 protected:
  DString m_Category;
  CEditorPropertyWindow* m_pWindow = nullptr;
};

// One category's page: its rows' labels and controls are its children.
class CPropertyPage : public CJPanelWindow {
 public:
  CPropertyPage(CJWindow* parent, const DString& name, CEditorPropertyWindow* window);
  void Draw(COffsetClippedProxyFrame* target) override;
  bool OnMouseDown(int32_t button, CJPoint point) override;
  CEditorPropertyWindow* GetPropertyWindow() const { return m_pWindow; }

 private:
  CEditorPropertyWindow* m_pWindow;
};

struct CPropertyGroup {
  DString m_Category;
  CJWindow* m_pFirstLabel = nullptr;
  CJWindow* m_pLastLabel = nullptr;
  CPropertyPage* m_pPage = nullptr;
};

// The menu's command kinds: one that does nothing (entries that only open a submenu), a
// member call, and a member call with an integer.
class CNoCommand : public CCallback {
 public:
  void Invoke() override {}
};

template <typename Owner>
using CMemberCommand = CMemberCallback<Owner>;

template <typename Owner>
class CMemberIndexCommand : public CCallback {
 public:
  using Member = void (Owner::*)(int32_t);
  using Query = bool (Owner::*)(int32_t);
  CMemberIndexCommand(Owner* object, int32_t index, Member member, Query query = nullptr)
      : m_pObject(object), m_Index(index), m_Member(member), m_Query(query) {}
  void Invoke() override {
    if (m_pObject && m_Member) (m_pObject->*m_Member)(m_Index);
  }
  bool IsCommandEnabled() override { return m_Query ? (m_pObject->*m_Query)(m_Index) : true; }
  bool HasEnabledQuery() override { return m_Query != nullptr; }

 private:
  Owner* m_pObject;  // not owned
  int32_t m_Index;
  Member m_Member;
  Query m_Query;
};

class CEditorPropertyWindow : public CJFramedWindow, public CPropertyWindow {
 public:
  // keepHistory false starts a new history.
  CEditorPropertyWindow(CJWindow* parent, CObject* object, CObject* owner, bool keepHistory);
  ~CEditorPropertyWindow() override;

  // The object model's view of the window.
  void AddPropertyRow(CPropertyEditor* editor, const DString& rowLabel) override;
  CJWindow* GetCategoryPage(const DString& category) override;
  CPropertyEditor* GetActiveRow() override;
  void RebuildAndSelect(void* target, CProperty* descriptor, int32_t flag) override;
  void OpenOnSameTargets() override { Reopen(); }
  void SetPendingLabelOffset(int32_t pixels) override { m_PendingLabelOffset = pixels; }
  CObject* GetEditedObject() override { return m_Object.Get(); }
  CObject* GetOwner() override { return m_Owner.Get(); }
  bool IsEditable() override { return m_bEditable; }
  void WatchShownObject(CObject* object) override;

  void AddCustomRow(CCustomPropertyRow* row);
  // Shows the row's page and focuses the first focusable control after its label.
  void FocusRow(CPropertyEditor* editor);
  // A new window on the same object and owner; the closing one skips OnPropertiesEdited.
  void Reopen();
  void GoBack();
  virtual void OnNotify(CJWindow* source, int32_t code);
  // The closing steps, once: OnPropertiesEdited (unless suppressed), the owner's save, the
  // page and scroll into the history; the window stops being the current one.
  void Finish();
  // Alt+letter hot keys for the window's own controls and for the rows of every page.
  void AssignRowHotKeys();

  void Update(float dt) override;
  void Draw(COffsetClippedProxyFrame* target) override;
  bool OnMouseDown(int32_t button, CJPoint point) override;
  bool OnKeyDown(int32_t key) override;
  void OnChildNotify(CJWindow* child, int32_t code) override;
  bool Cut() override;
  bool Copy() override;
  bool Paste() override;
  bool Delete() override;
  void SetRect(const CRect& rect) override;

  // The band of a row's label on its page, in page coordinates.
  CRect GetRowBand(CPropertyEditor* editor);
  CPropertyGroup* FindGroupOfPage(const CJWindow* page);
  CPropertyGroup* FindOrCreateGroup(const DString& category);

  const std::vector<CPropertyEditor*>& GetRows() const { return m_Rows; }
  const std::vector<CCustomPropertyRow*>& GetCustomRows() const { return m_CustomRows; }
  const std::vector<CPropertyGroup*>& GetGroups() const { return m_Groups; }
  CJMenuBar* GetMenuBar() const { return m_pMenuBar; }
  CJTabControl* GetTabControl() const { return m_pTabControl; }
  CJButton* GetBackButton() const { return m_pBackButton; }
  bool IsFinished() const { return m_bFinished; }
  // Whether the last save at close failed (its report has gone out).
  bool SaveFailed() const { return m_bSaveFailed; }

  // Menu commands.
  void BrowseAssetDependencies();
  bool IsRegisteredItem();
  void InsertProperty(int32_t index);

 private:
  CJWindow* CreateRowLabel(const DString& text, CPropertyGroup* group, const DString& help);
  CPropertyGroup* GroupOf(CPropertyEditor* editor);
  // Narrows the widest list or text field of every row that would reach past right on its
  // page, moving the controls after it along, so that the window fits the screen.
  void FitRowsWithin(int32_t right, int32_t maxHeight);
  // The window as large as its pages and its whole title need, within the screen.
  void FitToContents(int32_t maxHeight);
  void BuildMenu();
  bool ObjectsAlive();
  // False once an object that rows were built on has died.
  bool ShownObjectsAlive();
  bool EditCommand(int32_t which, bool perform);

  CJMenuBar* m_pMenuBar = nullptr;
  int32_t m_PendingLabelOffset = 0;
  CWeakObjectPointer m_Object;
  CWeakObjectPointer m_Owner;
  bool m_bEditable = false;
  std::vector<CPropertyEditor*> m_Rows;
  std::vector<CCustomPropertyRow*> m_CustomRows;
  std::vector<std::unique_ptr<CWeakObjectPointer>> m_ShownObjects;
  CPropertyEditor* m_pActiveRow = nullptr;
  std::vector<CPropertyGroup*> m_Groups;
  CJButton* m_pBackButton = nullptr;
  CJTabControl* m_pTabControl = nullptr;
  std::vector<CProperty*> m_InsertableProperties;  // the "Insert Property" entries
  bool m_bFinished = false;
  bool m_bSaveFailed = false;
  bool m_bHadOwner = false;
  std::optional<std::string> m_OwnerTextAtOpen;  // the owner's text form, when it has a file
};

// The open property window, or null.
CEditorPropertyWindow* GetCurrentPropertyWindow();
// Closes the open window (deleted at its next update) and opens one on the object, keeping
// the history; on the level editor window when one is open, else on the screen window.
CEditorPropertyWindow* OpenPropertyWindow(CObject* object, CObject* owner);
CEditorPropertyWindow* ReopenPropertyWindow(CObject* object, CObject* owner);
// The n-th row (from 0) of the open window on the object's property; null when none.
CPropertyEditor* FindPropertyRow(void* object, CProperty* property, int32_t n);
// Empties the whole history when any entry names the object.
void ForgetObjectInPropertyHistory(CObject* object);
// Deletes windows that were closed but have not reached their next update.
void DeleteClosedPropertyWindows();

struct SPropertyHistoryView {
  CObject* m_pObject;
  CObject* m_pOwner;
  int32_t m_PageIndex;
  int32_t m_ScrollY;
};
int32_t GetPropertyHistoryCount();
void ClearPropertyHistory();
SPropertyHistoryView GetPropertyHistoryEntry(int32_t index);

// The asset dependency browser on a list's item, added to parent; the browsers provide it.
// Until they are linked in, "Brows Asset Dependencies" does nothing.
void OpenAssetDependencyBrowser(VirtualArray* list, int32_t item, CJWindow* parent) __attribute__((weak));
