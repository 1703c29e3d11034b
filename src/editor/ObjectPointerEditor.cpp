/*
 * Edits a property that points to an object, by choosing a class, converting the object, pasting
 * another or deleting it. Each of these ends in Replace, which stores the new pointer and has the
 * property window rebuild its rows. FillLists collects the classes and converters, and BuildRow
 * then drops the old controls and makes new ones from that data, so FillLists has to run first.
 * The pointed object is read through GetPointedObject each time and not cached, since it changes
 * under the editor.
 */
#include "editor/ObjectPointerEditor.h"

#include "editor/ObjectReferenceEditor.h"
#include "editor/PropertyWindow.h"
#include "object/ClassInfo.h"
#include "object/Object.h"
#include "object/ObjectClipboard.h"
#include "object/ObjectConverter.h"
#include "object/PropertyWindow.h"
#include "ui/Button.h"
#include "ui/DropDown.h"
#include "vector/Font.h"

namespace {

// Only the width of this text matters: it limits the more/less button and the comment text.
constexpr const char* kButtonWidthSample = "Max Button Width Example Text";

CPropertyEditor* MakePointerEditor(CProperty* d, void* owner, CPropertyWindow* window, CProperty* row) {
  // A descriptor of another kind fails the cast and gets no editor.
  auto* pointer = dynamic_cast<CObjectPointerProperty*>(d);
  return pointer ? new CObjectPointerEditor(pointer, owner, window, row) : nullptr;
}

}  // namespace

CObjectPointerEditor::CObjectPointerEditor(CObjectPointerProperty* descriptor, void* owner,
                                           CPropertyWindow* window, CProperty* row)
    : CPropertyEditor(descriptor, owner, window, 0, row),
      m_pPointer(descriptor),
      m_pNarrowClass(descriptor->GetRequiredClass()),
      m_pWideClass(descriptor->GetRequiredClass()) {
  // One line more above the list for the object's comment.
  if (window && !CommentOfObject(GetPointedObject()).IsEmpty())
    window->SetPendingLabelOffset(JWindowLineHeight(CJWindow::GetDefaultFont()));
}

// Null stands both for a missing owner and for an empty pointer; callers treat the two alike.
CObject* CObjectPointerEditor::GetPointedObject() const {
  return m_pObject ? m_pPointer->GetPointer(m_pObject) : nullptr;
}

void CObjectPointerEditor::FillLists() {
  CObject* object = GetPointedObject();
  m_SelectedClass = FillDerivedClassList(m_Classes, m_bShowMore ? m_pWideClass : m_pNarrowClass,
                                         m_pPointer->AllowsNone(), object);
  // An empty pointer has no class to select, so row 0 is taken when the property allows none.
  // Otherwise the index stays negative and BuildRow selects nothing.
  if (m_SelectedClass < 0 && !object && m_pPointer->AllowsNone()) m_SelectedClass = 0;
  FillConverterList(object, m_pPointer->GetRequiredClass(), m_ConverterNames, m_Converters);
}

void CObjectPointerEditor::BuildControls(bool enabled) {
  m_bEnabled = enabled;
  FillLists();
  BuildRow();
}

void CObjectPointerEditor::SetEnabled(bool enabled) {
  m_bEnabled = enabled;
  for (CJWindow* w : m_Controls) {
    // BuildRow adds the comment text without setting its enabled state, so it is left out here
    // too.
    if (w != m_pCommentText) w->SetEnabled(enabled);
  }
}

void CObjectPointerEditor::UpdateFromValue() {
  FillLists();
  BuildRow();
}

// Controls are hidden at once but closed later, because the one whose event is being handled may
// be among them, as with the more/less button. The pointers are cleared so that OnControlEvent
// cannot match a control that is on its way out.
void CObjectPointerEditor::DropControls() {
  for (CJWindow* w : m_Controls) {
    w->SetVisible(false, 0);
    w->CloseLater();
  }
  m_Controls.clear();
  m_pClassList = m_pConvertBox = nullptr;
  m_pDeleteButton = m_pMoreButton = nullptr;
  m_pCommentText = nullptr;
}

void CObjectPointerEditor::BuildRow() {
  DropControls();
  CJWindow* page = GetCategoryPage();
  // Without a page the row stays empty, with the old controls already dropped.
  if (!page) return;
  if (m_pLabelWindow && m_pLabelWindow->GetParent() == page) page->SendChildToBack(m_pLabelWindow);
  auto add = [&](CJWindow* w, int32_t placement, CJWindow* relative) {
    w->SetEnabled(m_bEnabled);
    page->AddChild(w, placement, relative, CJWindow::kDefaultGap, CJWindow::kDefaultGap, 0);
    m_Controls.push_back(w);
  };
  // The list works on m_Classes itself, which is why FillLists fills that member before the row is
  // built.
  m_pClassList = new CJListBoxFrame(page, &m_Classes, 75);
  if (m_SelectedClass >= 0) m_pClassList->SelectItemById(m_SelectedClass, true);
  add(m_pClassList, 14, nullptr);
  if (m_pNarrowClass) {
    m_pMoreButton = new CJButton(page, m_bShowMore ? "less" : "more", nullptr);
    m_pMoreButton->SizeToTitle();
    LimitWidthToText(m_pMoreButton, kButtonWidthSample);
    add(m_pMoreButton, 15, m_pClassList);
  }
  CObject* object = GetPointedObject();
  if (!m_Converters.empty()) {
    m_pConvertBox = new CJListBoxFrame(page, &m_ConverterNames, 12);
    // Entry 0 is the resting choice: Convert ignores it, so only a later entry converts.
    m_pConvertBox->SelectItemById(0, true);
    add(m_pConvertBox, 14, nullptr);
  }
  if (object) {
    m_pDeleteButton = new CJButton(page, "Delete", nullptr);
    m_pDeleteButton->SizeToTitle();
    add(m_pDeleteButton, 14, nullptr);
  }
  const DString comment = CommentOfObject(object);
  if (!comment.IsEmpty()) {
    auto* text = new CJStaticText(page, comment);
    LimitWidthToText(text, kButtonWidthSample);
    page->AddChild(text, 0, nullptr, 0, 0, CJWindow::kPlaceNoGrow);
    const CRect& b = m_pClassList->GetRect();
    // Sits directly above the class list: with the list's top at 100 and a text 14 high, y is 86.
    // The constructor asked the window for that extra line.
    text->MoveTo(b.left, b.top - text->GetHeight());
    m_pCommentText = text;
    m_Controls.push_back(text);
    page->SendChildToBack(m_pClassList);
  }
}

// Callers make this their last step and touch no member afterwards, because the window rebuilds
// its rows here.
void CObjectPointerEditor::Replace(CObject* object) {
  CObject* old = GetPointedObject();
  if (old == object) return;
  // The history on the old object is dropped before the pointer changes, while that object is
  // certainly still there.
  if (old) ForgetObjectInPropertyHistory(old);
  m_pPointer->SetPointer(m_pObject, object);
  // The rows on the old object go with the window; the new window selects this row.
  if (m_pWindow) m_pWindow->RebuildAndSelect(m_pObject, m_pDescriptor, 0);
}

void CObjectPointerEditor::ChooseClass(int32_t index) {
  if (!m_bEnabled || index < 0 || index >= m_Classes.GetCount()) return;
  // The list stores each ClassInfo pointer as a number; zero is the entry for no object and
  // empties the pointer.
  auto* info = reinterpret_cast<ClassInfo*>(m_Classes.GetValueAt(index));
  CObject* current = GetPointedObject();
  if (!info) {
    if (current) Replace(nullptr);
    return;
  }
  // Choosing the class the object already has keeps it, so its property values are not lost to a
  // new default object.
  if (current && current->GetClassInfo() == info) return;
  ClassInfo* required = m_pPointer->GetRequiredClass();
  // An abstract class cannot be instantiated, and a class outside the required one must not reach
  // the pointer. A null required class accepts any class.
  if (info->IsAbstract() || (required && !info->IsDerivedFrom(required))) return;
  CObject* made = m_pPointer->CreateOfClass(info);
  if (!made) return;
  made->ResetAllPropertiesToDefault();
  Replace(made);
}

// Index 0 is the resting entry and does nothing.
void CObjectPointerEditor::Convert(int32_t index) {
  if (!m_bEnabled || index <= 0 || size_t(index) >= m_Converters.size()) return;
  CObject* current = GetPointedObject();
  if (!current) return;
  CObject* made = m_Converters[size_t(index)]->Convert(current);
  if (!made) return;
  ClassInfo* required = m_pPointer->GetRequiredClass();
  // The result is checked again, as a converter may yield a class that the property does not take.
  // Nothing else holds the new object yet, so it is deleted here.
  if (required && !made->GetClassInfo()->IsDerivedFrom(required)) {
    delete made;
    return;
  }
  Replace(made);
}

bool CObjectPointerEditor::OnControlEvent(CJWindow* control, int32_t code) {
  if (!control) return false;
  if (control == m_pClassList) {
    if (code == 0) ChooseClass(m_pClassList->GetSelectedId());
    // Codes 0 and 1 from the lists both count as handled, but only code 0 changes anything.
    return code == 0 || code == 1;
  }
  if (control == m_pConvertBox) {
    if (code == 0) Convert(m_pConvertBox->GetSelectedId());
    return code == 0 || code == 1;
  }
  if (code != 0) return false;
  if (control == m_pMoreButton) {
    // The flag decides which base class FillLists uses, so the list is filled again before the row
    // is rebuilt with the other button text.
    m_bShowMore = !m_bShowMore;
    FillLists();
    BuildRow();
    return true;
  }
  if (control == m_pDeleteButton) {
    if (m_bEnabled) Replace(nullptr);
    return true;
  }
  return false;
}

// With queryOnly the answer tells whether there is an object to copy, and the clipboard stays as
// it is.
bool CObjectPointerEditor::Copy(bool queryOnly) {
  CObject* object = GetPointedObject();
  if (!object) return false;
  if (!queryOnly) GetClipboard()->CopyObject(object);
  return true;
}

bool CObjectPointerEditor::Paste(bool queryOnly) {
  CClipboard* clipboard = GetClipboard();
  if (!m_bEnabled || !clipboard->HoldsObjectOfClass(m_pPointer->GetRequiredClass())) return false;
  if (queryOnly) return true;
  CObject* pasted = clipboard->PasteObject(false);
  // From here the command counts as handled, even when the clipboard yields no usable object and
  // the pointer stays unchanged.
  if (!pasted) return true;
  ClassInfo* required = m_pPointer->GetRequiredClass();
  // The rebuilt object itself is checked before it is stored, and deleted when it does not fit the
  // property.
  if (required && !pasted->GetClassInfo()->IsDerivedFrom(required)) {
    delete pasted;
    return true;
  }
  Replace(pasted);
  return true;
}

bool CObjectPointerEditor::Clear(bool queryOnly) {
  if (!m_bEnabled || !GetPointedObject()) return false;
  if (!queryOnly) Replace(nullptr);
  return true;
}

bool CObjectPointerEditor::Cut(bool queryOnly) {
  if (!GetPointedObject()) return false;
  // Copying has to come first, since after Clear there is no object left to copy.
  Copy(queryOnly);
  Clear(queryOnly);
  return true;
}

// Ties the factory to the object-pointer editor kind, so that this editor can be created without
// its class being named elsewhere.
void InstallObjectPointerEditor() { SetPropertyEditorFactory(kEditorObjectPointer, &MakePointerEditor); }
