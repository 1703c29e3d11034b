/*
 * Edits a field that refers to an object without owning it. Rebuild picks one of two layouts from
 * the current reference: a target gets a button with optional Delete, comment and conversion
 * controls, while an empty reference gets the class list. Class choice, conversion, Delete and the
 * clipboard commands change the field through SetReference and then call Rebuild, which drops the
 * old controls and makes new ones. Objects created on the way go into one shared holder first,
 * because the field will not delete them. The list fillers are free functions that keep no row
 * state.
 */
#include "editor/ObjectReferenceEditor.h"

#include <memory>
#include <string>

#include "editor/PropertyWindow.h"
#include "object/ClassInfo.h"
#include "object/ClassList.h"
#include "object/DynamicProperties.h"
#include "object/Object.h"
#include "object/ObjectClipboard.h"
#include "object/ObjectConverter.h"
#include "object/PropertyWindow.h"
#include "object/StringProperty.h"
#include "ui/Button.h"
#include "ui/DropDown.h"
#include "vector/Font.h"

namespace {

constexpr const char* kButtonWidthSample = "Max Button Width Example Text. Testing, testing, 123";
constexpr const char* kCommentWidthSample = "Max Button Width Example Text";

// Objects made by reference rows: referred to, owned by nobody.
std::vector<std::unique_ptr<CObject>>& MadeObjects() {
  // The vector is allocated once and never deleted, so its objects are not destroyed during static
  // teardown, when things their destructors use may already be gone. Nothing here removes an
  // entry.
  static auto* s_Objects = new std::vector<std::unique_ptr<CObject>>;
  return *s_Objects;
}

// A descriptor of another kind yields null instead of an editor. Rows made here pass false for
// allowNone, so they offer neither "(none)" nor Delete.
CPropertyEditor* MakeReferenceEditor(CProperty* d, void* object, CPropertyWindow* window, CProperty* row) {
  auto* reference = dynamic_cast<CObjectReferenceProperty*>(d);
  return reference ? new CObjectReferenceEditor(reference, row, window, object, false, true) : nullptr;
}

}  // namespace

DString CommentOfObject(CObject* object) {
  if (!object) return DString();
  // An object without the field gives the same empty text as a null object, so callers need only
  // test IsEmpty.
  void* field = FindDynamicField(object, GetCommentProperty());
  if (!field) return DString();
  DString text;
  GetCommentProperty()->ValueToText(field, text);
  return text;
}

// Only ever narrows: a control already within the sample's width, or one without a font, keeps its
// size.
void LimitWidthToText(CJWindow* w, const char* sample) {
  if (CFont* font = w->GetFont()) {
    const int32_t limit = font->GetStringWidth(DString(sample));
    if (w->GetWidth() > limit) w->SetWidth(limit);
  }
}

int32_t FillDerivedClassList(CNamedPointerList& list, ClassInfo* base, bool allowNone, const CObject* current,
                             bool tree) {
  int32_t selected = -1;
  // Clearing comes before the early return, so a null base leaves at most "(none)" in the list and
  // never entries from an earlier fill.
  list.RemoveAll();
  // The value 0 comes back in ChooseClass as a null class record, which is how "(none)" is
  // recognised there.
  if (allowNone) list.AddNamedValue("(none)", 0);
  CClassList* classes = GetClassList();
  if (!base || !classes) return selected;
  const char* prefix = base->GetNameWithoutPrefix();
  for (int32_t i = 0; i < classes->GetCount(); ++i) {
    ClassInfo* info = classes->GetClassAt(i);
    if (!info || info->IsAbstract() || !info->IsDerivedFrom(base)) continue;
    DString shown;
    info->GetDisplayName(shown, prefix);
    // The category goes in front with a slash, so category "A" and name "B" give "A/B", which the
    // folder tree splits again.
    if (tree) {
      DString filed = info->GetCategory();
      filed += "/";
      filed += shown;
      shown = filed;
    }
    const int32_t index = list.AddNamedValue(shown.GetText(), reinterpret_cast<uintptr_t>(info));
    // The match is on the exact class. An object whose class was filtered out above leaves the
    // answer at -1.
    if (current && current->GetClassInfo() == info) selected = index;
    if (!info->GetDescription().IsEmpty()) {
      std::string help = info->GetNameWithoutPrefix();
      help += ": ";
      help += info->GetDescription().GetText();
      list.SetItemDescription(index, DString(help.c_str()));
    }
  }
  return selected;
}

void FillConverterList(CObject* object, ClassInfo* required, CNamedPointerList& names,
                       std::vector<CObjectConverter*>& converters) {
  names.RemoveAll();
  converters.clear();
  if (!object) return;
  for (CObjectConverter* c = GetFirstSelfRegisteredFactory(); c; c = c->GetNext()) {
    DString name;
    ClassInfo* produced = nullptr;
    // A converter is passed over when it refuses the object, gives no name or does not say what
    // class it makes.
    if (!c->Describe(object, name, produced) || name.IsEmpty() || !produced) continue;
    if (required && !produced->IsDerivedFrom(required)) continue;
    // The heading is added only with the first match, so without a match both lists stay empty and
    // Rebuild leaves out the box.
    if (converters.empty()) {
      names.AddNamedValue(".Convert to...", 0);
      converters.push_back(nullptr);
    }
    // The stored value is the converter's own index: the heading took 0, so the first match gets 1
    // and the second 2. Names and converters must be appended together to stay parallel.
    names.AddNamedValue(name.GetText(), converters.size());
    converters.push_back(c);
  }
}

CObjectReferenceEditor::CObjectReferenceEditor(CObjectReferenceProperty* descriptor, CProperty* row,
                                               CPropertyWindow* window, void* object, bool allowNone,
                                               bool listEnabled)
    : CPropertyEditor(descriptor, object, window, 0, row),
      m_pReference(descriptor),
      m_pNarrowClass(descriptor->GetRequiredClass()),
      m_pWideClass(descriptor->GetRequiredClass()),
      m_bAllowNone(allowNone),
      m_bListEnabled(listEnabled) {
  // Room above the object button for the comment line.
  if (window && !CommentOfObject(GetReference()).IsEmpty())
    window->SetPendingLabelOffset(JWindowLineHeight(CJWindow::GetDefaultFont()));
}

CObjectReferenceEditor::~CObjectReferenceEditor() = default;

CObject* CObjectReferenceEditor::GetReference() const {
  // A row without an owner object reads as an empty reference, and SetReference does nothing for
  // it.
  return m_pObject ? m_pReference->LoadReference(m_pObject) : nullptr;
}

void CObjectReferenceEditor::SetReference(CObject* target) {
  if (m_pObject) m_pReference->StoreReference(m_pObject, target);
}

void CObjectReferenceEditor::BuildControls(bool) {
  m_bEditable = false;
  // The list has to be filled first, since Rebuild shows m_Classes and selects m_SelectedClass.
  FillClassList();
  Rebuild(false);
}

void CObjectReferenceEditor::SetEnabled(bool) { Rebuild(false); }

void CObjectReferenceEditor::FillClassList() {
  m_SelectedClass = FillDerivedClassList(m_Classes, m_bShowMore ? m_pWideClass : m_pNarrowClass, m_bAllowNone,
                                         GetReference(), m_bClassListAsTree);
  // The tree is handed the list again after each refill, so that its folders are made from the new
  // entries.
  m_ClassTree.SetList(&m_Classes);
}

void CObjectReferenceEditor::DropControls() {
  // The controls are hidden at once because closing happens later; otherwise old and new ones
  // would show together.
  for (CJWindow* w : m_Controls) {
    w->SetVisible(false, 0);
    w->CloseLater();
  }
  m_Controls.clear();
  // With these pointers cleared, a late event from a control that is closing matches nothing in
  // OnControlEvent.
  m_pClassList = nullptr;
  m_pObjectButton = m_pDeleteButton = m_pMoreButton = nullptr;
  m_pCommentText = nullptr;
  m_pConvertBox = nullptr;
}

void CObjectReferenceEditor::Rebuild(bool focus) {
  DropControls();
  CJWindow* page = GetCategoryPage();
  // Without a page the row simply stays without controls.
  if (!page) return;
  if (m_pLabelWindow && m_pLabelWindow->GetParent() == page) page->SendChildToBack(m_pLabelWindow);
  CObject* target = GetReference();
  if (target) {
    DString description;
    target->GetDescription(description, m_pReference->GetRequiredClass()
                                            ? m_pReference->GetRequiredClass()->GetNameWithoutPrefix()
                                            : nullptr);
    m_pObjectButton = new CJButton(page, description, nullptr);
    m_pObjectButton->SizeToTitle();
    LimitWidthToText(m_pObjectButton, kButtonWidthSample);
    page->AddChild(m_pObjectButton, 14, nullptr, CJWindow::kDefaultGap, CJWindow::kDefaultGap, 0);
    m_Controls.push_back(m_pObjectButton);
    // Delete needs both flags: the field may be empty and the class list is in use.
    if (m_bAllowNone && m_bListEnabled) {
      m_pDeleteButton = new CJButton(page, "Delete", nullptr);
      m_pDeleteButton->SizeToTitle();
      m_pDeleteButton->SetEnabled(m_bEditable);
      page->AddChild(m_pDeleteButton, 14, nullptr, CJWindow::kDefaultGap, CJWindow::kDefaultGap, 0);
      m_Controls.push_back(m_pDeleteButton);
    }
    const DString comment = CommentOfObject(target);
    if (!comment.IsEmpty()) {
      auto* text = new CJStaticText(page, comment);
      LimitWidthToText(text, kCommentWidthSample);
      page->AddChild(text, 0, nullptr, 0, 0, CJWindow::kPlaceNoGrow);
      // The button must already be placed, as the comment's position is taken from it. With the
      // button's top at 40 and a text 12 high, the comment goes to 28, in the room the constructor
      // asked for.
      const CRect& b = m_pObjectButton->GetRect();
      text->MoveTo(b.left, b.top - text->GetHeight());
      m_pCommentText = text;
      m_Controls.push_back(text);
      page->SendChildToBack(m_pObjectButton);
    }
    FillConverterList(target, m_pReference->GetRequiredClass(), m_ConverterNames, m_Converters);
    if (!m_Converters.empty()) {
      m_pConvertBox = new CJListBoxFrame(page, &m_ConverterNames, 12);
      // Entry 0 is the heading, so the box rests on ".Convert to..." and Convert ignores that
      // index.
      m_pConvertBox->SelectItemById(0, true);
      page->AddChild(m_pConvertBox, 14, nullptr, CJWindow::kDefaultGap, CJWindow::kDefaultGap, 0);
      m_Controls.push_back(m_pConvertBox);
    }
    if (focus) page->BringChildToFront(m_pObjectButton);
    return;
  }
  if (m_bClassListAsTree) {
    // Entries below the item count are the list's items, so ids stay the list's indexes.
    m_pClassList = new CJListBoxFrame(page, static_cast<CListItemSource*>(&m_ClassTree), 75);
    m_pClassList->SetTreePopup(true);
  } else {
    m_pClassList = new CJListBoxFrame(page, &m_Classes, 75);
  }
  // An index of -1 leaves the list without a selection.
  if (m_SelectedClass >= 0) m_pClassList->SelectItemById(m_SelectedClass, true);
  m_pClassList->SetEnabled(m_bEditable);
  page->AddChild(m_pClassList, 14, nullptr, CJWindow::kDefaultGap, CJWindow::kDefaultGap, 0);
  m_Controls.push_back(m_pClassList);
  if (focus) page->BringChildToFront(m_pClassList);
  // Without a required class FillDerivedClassList has no base to list from, so there is nothing to
  // widen.
  if (m_pNarrowClass) {
    m_pMoreButton = new CJButton(page, m_bShowMore ? "less" : "more", nullptr);
    m_pMoreButton->SizeToTitle();
    page->AddChild(m_pMoreButton, 15, m_pClassList, CJWindow::kDefaultGap, CJWindow::kDefaultGap, 0);
    m_Controls.push_back(m_pMoreButton);
  }
}

void CObjectReferenceEditor::ChooseClass(int32_t index) {
  // Also catches a negative id from a list with nothing selected.
  if (index < 0 || index >= m_Classes.GetCount()) return;
  auto* info = reinterpret_cast<ClassInfo*>(m_Classes.GetValueAt(index));
  CObject* current = GetReference();
  if (!info) {
    if (current) {
      ForgetObjectInPropertyHistory(current);
      SetReference(nullptr);
      Rebuild(true);
    }
    return;
  }
  // Choosing the class the object already has keeps that object and its edited values instead of
  // replacing it with a default one.
  if (current && current->GetClassInfo() == info) return;
  ClassInfo* required = m_pReference->GetRequiredClass();
  // The list is filled from the narrow or wide class, so the choice is checked against the field's
  // own requirement before anything is made.
  if (info->IsAbstract() || (required && !info->IsDerivedFrom(required))) return;
  CObject* made = GetClassList()->CreateObjectByName(info->GetName(), 0, -1, false);
  if (!made) return;
  // Defaults are set before the object is stored, so the field never refers to one that is not yet
  // set up.
  made->ResetAllPropertiesToDefault();
  MadeObjects().emplace_back(made);
  SetReference(made);
  Rebuild(true);
}

void CObjectReferenceEditor::Convert(int32_t index) {
  // Index 0 is the null heading entry. With two converters the vector holds three entries, and
  // only 1 and 2 pass.
  if (index <= 0 || size_t(index) >= m_Converters.size()) return;
  CObject* current = GetReference();
  if (!current) return;
  CObject* made = m_Converters[size_t(index)]->Convert(current);
  if (!made) return;
  // The old object is referred to, not owned: it stays where it lives.
  MadeObjects().emplace_back(made);
  SetReference(nullptr);
  SetReference(made);
  Rebuild(true);
}

bool CObjectReferenceEditor::OnControlEvent(CJWindow* control, int32_t code) {
  // Controls that were not built are null members, so a null control would otherwise match one of
  // them.
  if (!control) return false;
  if (control == m_pConvertBox) {
    // Code 0 carries out the choice; code 1 is reported as handled but changes nothing.
    if (code == 0) Convert(m_pConvertBox->GetSelectedId());
    return code == 0 || code == 1;
  }
  if (control == m_pClassList) {
    if (code == 0) ChooseClass(m_pClassList->GetSelectedId());
    return code == 0 || code == 1;
  }
  if (code != 0) return false;
  if (control == m_pObjectButton) {
    if (CObject* target = GetReference())
      OpenPropertyWindow(target, m_pWindow ? m_pWindow->GetOwner() : nullptr);
    return true;
  }
  if (control == m_pMoreButton) {
    m_bShowMore = !m_bShowMore;
    // The base class depends on the flag just flipped, so the list is refilled before the controls
    // are rebuilt.
    FillClassList();
    Rebuild(true);
    return true;
  }
  if (control == m_pDeleteButton) {
    // The history call must come before the reference is cleared, since afterwards GetReference
    // would answer null.
    ForgetObjectInPropertyHistory(GetReference());
    SetReference(nullptr);
    Rebuild(true);
    return true;
  }
  return false;
}

bool CObjectReferenceEditor::Copy(bool queryOnly) {
  CObject* target = GetReference();
  if (!target) return false;
  if (!queryOnly) GetClipboard()->CopyObject(target);
  return true;
}

bool CObjectReferenceEditor::Paste(bool queryOnly) {
  CClipboard* clipboard = GetClipboard();
  if (!clipboard->HoldsObjectOfClass(m_pReference->GetRequiredClass())) return false;
  if (queryOnly) return true;
  CObject* pasted = clipboard->PasteObject(false);
  // The command still counts as handled when no object comes back, and the old reference stays.
  if (!pasted) return true;
  MadeObjects().emplace_back(pasted);
  SetReference(pasted);
  Rebuild(true);
  return true;
}

bool CObjectReferenceEditor::Clear(bool queryOnly) {
  if (!GetReference()) return false;
  if (!queryOnly) {
    // Only the reference goes; the object itself is not deleted.
    SetReference(nullptr);
    Rebuild(true);
  }
  return true;
}

bool CObjectReferenceEditor::Cut(bool queryOnly) {
  // Copy has to run first, because Clear loses the target. Both get queryOnly, so a query changes
  // nothing.
  if (!Copy(queryOnly)) return false;
  Clear(queryOnly);
  return true;
}

void InstallObjectReferenceEditor() {
  SetPropertyEditorFactory(kEditorObjectReference, &MakeReferenceEditor);
}
