/*
 * Lets the user choose which list item a field's index names, and open, pick or create items from
 * the same row. BuildControls makes the controls the list supports, OnControlEvent sorts their
 * events by control pointer, and a new choice reaches the field through Store. The picker and the
 * file-name dialog can outlive the row, so they call back through small link objects whose row
 * pointer is cleared when the row dies. The dialog's request passes between owners so that it is
 * freed once.
 */
#include "editor/ResourceReferenceEditor.h"

#include <string>

#include "core/Application.h"
#include "core/VirtualArray.h"
#include "editor/AssetBrowser.h"
#include "object/FileNameRequest.h"
#include "object/ListFolderTree.h"
#include "object/ListRegistry.h"
#include "object/Object.h"
#include "object/PropertyWindow.h"
#include "object/ResourceList.h"
#include "object/ResourceReferenceProperty.h"
#include "ui/Button.h"
#include "ui/Callback.h"
#include "ui/DropDown.h"

// The picker's selection callback and its close watch, and the file-name dialog's close
// watch: each names the row until the row goes.
struct CReferencePickerChoice : public CCallback {
  explicit CReferencePickerChoice(CResourceReferenceEditor* editor) : m_pEditor(editor) {}
  void Invoke() override {
    if (m_pEditor) m_pEditor->OnPickerChosen();
  }
  CResourceReferenceEditor* m_pEditor;
};

// Hangs in a child window of the picker, so the picker's end clears the row's pointers and
// OpenPicker can open another.
struct CReferencePickerLink : public CCallback {
  explicit CReferencePickerLink(CResourceReferenceEditor* editor) : m_pEditor(editor) {}
  void Invoke() override {
    if (m_pEditor) m_pEditor->ForgetPicker();
  }
  CResourceReferenceEditor* m_pEditor;
};

struct CReferenceDialogLink : public CCallback {
  explicit CReferenceDialogLink(CResourceReferenceEditor* editor) : m_pEditor(editor) {}
  // Covers a link destroyed without having been invoked; Invoke clears the pointer, so the request
  // is not deleted twice.
  ~CReferenceDialogLink() override { delete m_pOrphan; }
  // Runs as the dialog's children go, after the dialog itself is done with its request.
  void Invoke() override {
    if (m_pEditor) m_pEditor->ForgetDialog();
    delete m_pOrphan;
    m_pOrphan = nullptr;
  }
  CResourceReferenceEditor* m_pEditor;
  CFileNameRequest* m_pOrphan = nullptr;  // owned: the request of a row that went first
};

namespace {

constexpr int32_t kListWidthUnits = 75;

// The text before the last '/' or '\'; empty without one.
DString FolderPart(const DString& name) {
  // For "props/lamps/red" the last separator is at 11, which leaves "props/lamps". The start value
  // -1 marks a missing separator, which must not reach Left as an unsigned length.
  int32_t last = -1;
  for (uint32_t i = 0, n = name.GetLength(); i < n; ++i)
    if (name.GetAt(i) == '/' || name.GetAt(i) == '\\') last = static_cast<int32_t>(i);
  return last < 0 ? DString() : name.Left(static_cast<uint32_t>(last));
}

CPropertyEditor* MakeResourceReferenceEditor(CProperty* d, void* object, CPropertyWindow* window,
                                             CProperty* row) {
  auto* reference = dynamic_cast<CResourceReferencePropertyBase*>(d);
  if (!reference) return nullptr;
  auto* editor = new CResourceReferenceEditor(reference, object, window, 0, row);
  // The option that makes activation open the item also keeps BuildControls from adding the Browse
  // button.
  editor->SetOpenOnActivate(reference->GetListOption());
  editor->SetEditAllowed(true);
  editor->SetCreateAllowed(true);
  return editor;
}

}  // namespace

CResourceReferenceEditor::CResourceReferenceEditor(CResourceReferencePropertyBase* descriptor, void* object,
                                                   CPropertyWindow* window, uint32_t flags, CProperty* row)
    : CPropertyEditor(descriptor, object, window, flags, row), m_pReference(descriptor) {}

CResourceReferenceEditor::~CResourceReferenceEditor() {
  // The picker stays open as a plain browser; its Select only closes it.
  if (m_pPickerChoice) m_pPickerChoice->m_pEditor = nullptr;
  if (m_pPickerLink) m_pPickerLink->m_pEditor = nullptr;
  if (m_pDialog && m_pDialogLink) {
    // The dialog keeps its request to its end; its OK no longer calls back.
    m_pDialogLink->m_pEditor = nullptr;
    if (m_pDialogRequest) {
      // The request's callback calls OnRequestDone on this row, so it has to go before the row
      // does.
      m_pDialogRequest->SetCallback(nullptr);
      m_pDialogLink->m_pOrphan = m_pDialogRequest;
      // Both pointers can name the one request; once the link owns it, neither may remain for the
      // deletes below.
      if (m_pRequest == m_pDialogRequest) m_pRequest = nullptr;
      m_pDialogRequest = nullptr;
    }
  }
  // The two differ when BuildControls made a new request while a dialog was open; when they are
  // the same, the test prevents a second delete.
  if (m_pDialogRequest != m_pRequest) delete m_pDialogRequest;
  delete m_pRequest;
  delete m_pRetiredRequest;
}

VirtualArray* CResourceReferenceEditor::GetList() {
  return m_pObject ? m_pReference->GetList(m_pObject) : nullptr;
}

int32_t CResourceReferenceEditor::GetStoredIndex() const {
  return m_pObject ? m_pReference->GetIndex(m_pObject) : -1;
}

// Writes the index before telling a resource list, so the list's handler finds the new value in
// the field. Neither the range nor a real change is tested here; that is left to the callers.
void CResourceReferenceEditor::Store(int32_t index) {
  if (!m_pObject) return;
  m_pReference->SetIndex(m_pObject, index);
  VirtualArray* list = GetList();
  if (list && list->IsResourceList()) static_cast<CResourceListBase*>(list)->OnItemEvent(index);
}

CJButton* CResourceReferenceEditor::AddButton(CJWindow* page, const char* title, bool enabled) {
  auto* button = new CJButton(page, title, nullptr);
  button->SizeToTitle();
  button->SetEnabled(enabled);
  page->AddChild(button, 14, nullptr, CJWindow::kDefaultGap, CJWindow::kDefaultGap, 0);
  return button;
}

void CResourceReferenceEditor::BuildControls(bool enabled) {
  CJWindow* page = GetCategoryPage();
  VirtualArray* list = GetList();
  if (!page || !list) return;
  for (CJWindow* old :
       {static_cast<CJWindow*>(m_pListControl), static_cast<CJWindow*>(m_pEditButton),
        static_cast<CJWindow*>(m_pExtraButton), static_cast<CJWindow*>(m_pNewButton),
        static_cast<CJWindow*>(m_pDuplicateButton), static_cast<CJWindow*>(m_pDirectNewButton),
        static_cast<CJWindow*>(m_pBrowseButton)}) {
    if (!old) continue;
    old->SetVisible(false, 0);
    old->CloseLater();
  }
  // The buttons below are made under conditions, so one that is not made again must read as null;
  // otherwise OnControlEvent would still match the old one. The list control needs no reset, since
  // both branches below assign it.
  m_pEditButton = m_pExtraButton = m_pNewButton = m_pDuplicateButton = m_pDirectNewButton = m_pBrowseButton =
      nullptr;

  CListFolderTree* tree = list->GetFolderTree();
  if (tree) {
    m_pListControl = new CJTreeBoxFrame(page, static_cast<CListItemSource*>(tree), kListWidthUnits);
  } else {
    m_pListControl = new CJListBoxFrame(page, list, kListWidthUnits);
  }
  if (m_pReference->GetPreferredEditorWidth() != -1)
    m_pListControl->SetWidth(m_pReference->GetPreferredEditorWidth());
  // True is passed where the control follows the stored index; OnPickerChosen and OnRequestDone
  // pass false, so that the selection can be notified and stored.
  m_pListControl->SelectItemById(GetStoredIndex(), true);
  m_pListControl->SetEnabled(enabled);
  m_pListControl->m_bEnterNotifies = m_bOpenOnActivate != 0;
  page->AddChild(m_pListControl, 14, nullptr, CJWindow::kDefaultGap, CJWindow::kDefaultGap, 0);

  if (list->HoldsObjects() && m_bEditAllowed && IsFeatureEnabled("Edit Asset"))
    m_pEditButton = AddButton(page, "Edit", true);
  if (list->HasItemAction()) {
    const char* label = list->GetItemActionName();
    m_pExtraButton = AddButton(page, label ? label : "", true);
  }
  if (tree && GetBrowseViewFactory(list) && !m_pReference->GetListOption())
    m_pBrowseButton = AddButton(page, "Browse", enabled);

  // The request a dialog still works on stays with it.
  if (m_pRequest != m_pDialogRequest) delete m_pRequest;
  m_pRequest = list->CreateFileRequest();
  if (m_pRequest && m_bCreateAllowed && IsFeatureEnabled("Create New Asset")) {
    m_pNewButton = AddButton(page, "New", enabled);
    m_pDuplicateButton = AddButton(page, "Duplicate", enabled);
  }
  // The call's result decides whether the button exists, direct whether it can be pressed. A list
  // may get two buttons titled "New": the earlier one opens the file-name dialog, this one lets
  // the list make the item itself.
  bool direct = true;
  if (list->CanCreateNewItem(direct) && IsFeatureEnabled("Create New Asset"))
    m_pDirectNewButton = AddButton(page, "New", enabled && direct);
}

void CResourceReferenceEditor::SetEnabled(bool enabled) {
  if (m_pListControl) m_pListControl->SetEnabled(enabled);
  if (m_pBrowseButton) m_pBrowseButton->SetEnabled(enabled);
}

void CResourceReferenceEditor::UpdateFromValue() {
  if (m_pListControl) m_pListControl->SelectItemById(GetStoredIndex(), true);
}

// Returns true for an event this row handles, even when it changed nothing. From the list control,
// code 1 is a new selection and code 0 an activation; the buttons act on code 0.
bool CResourceReferenceEditor::OnControlEvent(CJWindow* control, int32_t code) {
  if (!control) return false;
  VirtualArray* list = GetList();
  if (control == m_pListControl) {
    if (code == 1) {
      const int32_t chosen = m_pListControl->GetSelectedId();
      // With 3 stored, choosing 3 again stores nothing, so the list is not told of a change that
      // did not happen. An id outside 0 to count - 1 names no item and is ignored.
      if (list && chosen >= 0 && chosen < list->GetCount() && chosen != GetStoredIndex()) Store(chosen);
      return true;
    }
    if (code == 0) {
      if (m_bOpenOnActivate) OpenPropertyWindowOnTargets();
      return true;
    }
    return false;
  }
  if (code != 0 || !list) return false;
  const int32_t stored = GetStoredIndex();
  if (control == m_pEditButton) {
    if (list->HoldsObjects() && stored >= 0 && stored < list->GetCount())
      OpenItemInPropertyWindow(list->GetObjectAt(stored));
    return true;
  }
  if (control == m_pBrowseButton) {
    OpenPicker();
    return true;
  }
  if (control == m_pExtraButton) {
    list->DoItemAction(stored);
    return true;
  }
  if (control == m_pNewButton || control == m_pDuplicateButton) {
    CreateItem(control == m_pDuplicateButton);
    return true;
  }
  if (control == m_pDirectNewButton) {
    const int32_t index = list->CreateNewItem(0);
    // An index outside the list means there is no item to use: the field keeps its value, and the
    // event still counts as handled.
    if (index < 0 || index >= list->GetCount()) return true;
    Store(index);
    if (m_pListControl) {
      // The control has to reread the list before it can select an item added after it was built.
      m_pListControl->Refresh();
      m_pListControl->SelectItemById(index, true);
    }
    if (list->HoldsObjects()) OpenItemInPropertyWindow(list->GetObjectAt(index));
    return true;
  }
  return false;
}

void CResourceReferenceEditor::OpenPicker() {
  VirtualArray* list = GetList();
  CJWindow* page = GetCategoryPage();
  // One picker per row at a time: m_pPicker stays set until the picker closes or its choice is
  // taken.
  if (m_pPicker || !list || !page || !list->GetFolderTree() || !GetBrowseViewFactory(list)) return;
  CListRegistryEntry* entry = list->IsResourceList()
                                  ? GetListRegistry().FindEntryForList(static_cast<CResourceListBase*>(list))
                                  : nullptr;
  std::string title = entry && entry->m_ListName.GetText() ? entry->m_ListName.GetText() : "";
  title += " Browser";
  m_pPickerChoice = new CReferencePickerChoice(this);
  m_pPicker = new CAssetBrowserWindow(nullptr, DString(title.c_str()), CAssetBrowserWindow::kModePicker,
                                      "Select", m_pPickerChoice, list);
  m_pPickerLink = new CReferencePickerLink(this);
  m_pPicker->AddChild(new CJCloseCallbackWindow(m_pPickerLink), 0, nullptr, 0, 0, CJWindow::kPlaceNoGrow);
  m_pPicker->SelectItem(GetStoredIndex());
  page->GetRoot()->AddModalToTopLevel(m_pPicker, 0);
}

void CResourceReferenceEditor::OnPickerChosen() {
  CAssetBrowserWindow* picker = m_pPicker;
  const int32_t chosen = picker ? picker->GetChosenItem() : -1;
  // The picker closes itself after this call; from now on it writes nowhere.
  if (m_pPickerChoice) m_pPickerChoice->m_pEditor = nullptr;
  // Cut before ForgetPicker drops the pointers to them. Left connected, this picker's close would
  // clear the pointers of a newer picker opened in the meantime.
  if (m_pPickerLink) m_pPickerLink->m_pEditor = nullptr;
  ForgetPicker();
  VirtualArray* list = GetList();
  if (!list || chosen < 0 || chosen >= list->GetCount()) return;
  if (m_pListControl) m_pListControl->SelectItemById(chosen, false);
  // Without a window to pass the notification on, the choice is stored here.
  if (GetStoredIndex() != chosen) Store(chosen);
}

// Deletes nothing, because the picker and its close window own these objects.
void CResourceReferenceEditor::ForgetPicker() {
  m_pPicker = nullptr;
  m_pPickerChoice = nullptr;
  m_pPickerLink = nullptr;
}

void CResourceReferenceEditor::CreateItem(bool duplicate) {
  VirtualArray* list = GetList();
  CJWindow* page = GetCategoryPage();
  if (!m_pRequest || m_pDialog || !list || !page) return;
  // The highlighted entry proposes the folder; the stored item is what a duplicate copies.
  const int32_t entry = m_pListControl ? m_pListControl->GetSelectedId() : -1;
  CListFolderTree* tree = list->GetFolderTree();
  if (entry >= 0) {
    // An entry with children is a folder and proposes its own path; an item "props/lamps/red"
    // proposes "props/lamps". With nothing highlighted the request keeps its location.
    if (tree && tree->GetChildCount(entry) > 0) {
      tree->GetFullPath(m_pRequest->m_Location, entry);
    } else if (entry < list->GetCount()) {
      m_pRequest->m_Location = FolderPart(list->GetItemName(entry));
    }
  }
  if (duplicate) {
    const int32_t stored = GetStoredIndex();
    CObject* original = stored >= 0 && stored < list->GetCount() ? list->GetObjectAt(stored) : nullptr;
    if (!original) return;
    m_pRequest->SetObject(original->Clone(0, -1));
  } else {
    // Clears the clone that an earlier Duplicate may have left in the same request.
    m_pRequest->SetObject(nullptr);
  }
  // Assigned afresh before the class name is added, because the request is reused: the class name
  // "Lamp" gives "Create new Lamp" each time.
  m_pRequest->m_Title = "Create new ";
  m_pRequest->m_Title += m_pRequest->m_ClassName;
  m_pRequest->SetCallback(MakeCallback(this, &CResourceReferenceEditor::OnRequestDone));
  CJWindow* dialog = m_pRequest->CreateDialog(page);
  if (!dialog) return;
  m_pDialog = dialog;
  // Remembered apart from m_pRequest, which BuildControls may replace while the dialog is open.
  m_pDialogRequest = m_pRequest;
  m_pDialogLink = new CReferenceDialogLink(this);
  dialog->AddChild(new CJCloseCallbackWindow(m_pDialogLink), 0, nullptr, 0, 0, CJWindow::kPlaceNoGrow);
  page->GetRoot()->AddModalToTopLevel(dialog, 6);
}

// Runs while the dialog is being torn down, so a request that BuildControls has replaced is kept
// in m_pRetiredRequest instead of being deleted at once. It goes when the next one is retired or
// the row dies. A request that is still m_pRequest stays there for the next dialog.
void CResourceReferenceEditor::ForgetDialog() {
  m_pDialog = nullptr;
  m_pDialogLink = nullptr;
  if (m_pDialogRequest && m_pDialogRequest != m_pRequest) {
    delete m_pRetiredRequest;
    m_pRetiredRequest = m_pDialogRequest;
  }
  m_pDialogRequest = nullptr;
}

void CResourceReferenceEditor::OnRequestDone() {
  VirtualArray* list = GetList();
  // The dialog worked on its own request; after a rebuild m_pRequest is a different one.
  CFileNameRequest* request = m_pDialogRequest ? m_pDialogRequest : m_pRequest;
  if (!list || !request) return;
  const int32_t index = list->AddCopyOf(request->GetObject(), request);
  // A negative index means nothing was added, so the control and the field stay as they are.
  if (index < 0) return;
  if (m_pListControl) {
    // Adding may have rebuilt the tree the control showed.
    if (CListFolderTree* tree = list->GetFolderTree()) {
      m_pListControl->SetSource(tree, nullptr);
    } else {
      m_pListControl->SetList(list, nullptr);
    }
    m_pListControl->Refresh();
    m_pListControl->SelectItemById(index, false);
  }
  // If the selection above was already notified and stored, the indexes match and the list is not
  // told a second time.
  if (GetStoredIndex() != index) Store(index);
  if (list->HoldsObjects()) OpenItemInPropertyWindow(list->GetObjectAt(index));
}

void InstallResourceReferenceEditor() {
  SetPropertyEditorFactory(kEditorResourceReference, &MakeResourceReferenceEditor);
}
