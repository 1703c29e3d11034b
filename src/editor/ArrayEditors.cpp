/*
 * Turns button presses in a property window into insertions, removals and appends on an array
 * property, then has the window rebuild its rows. The slot to act on is not stored: it is worked
 * out from the window's active row at each press and each change of selection. Controls exist only
 * after BuildControls has run with a category page, so the other methods check for null first.
 * InstallArrayEditors registers the factories that create both editors.
 */
#include "editor/ArrayEditors.h"

#include <cctype>
#include <cstdio>
#include <string>

#include "object/PropertyWindow.h"
#include "ui/Button.h"

namespace {

void AddRowControl(CJWindow* page, CJWindow* control) {
  if (page) page->AddChild(control, 14, nullptr, CJWindow::kDefaultGap, CJWindow::kDefaultGap, 0);
}

// A descriptor that is not an ArrayProperty gives null, so no editor is made for it.
template <typename TEditor>
CPropertyEditor* MakeArrayEditor(CProperty* d, void* object, CPropertyWindow* window, CProperty* row) {
  auto* array = dynamic_cast<ArrayProperty*>(d);
  return array ? new TEditor(array, object, window, row) : nullptr;
}

}  // namespace

// The active row must have this array as its row descriptor and an element's address as its
// object. Addresses are compared afresh on each call, since a change of count may move the
// elements.
int32_t CArrayCountEditor::GetSelectedSlot() {
  CPropertyEditor* active = m_pWindow ? m_pWindow->GetActiveRow() : nullptr;
  if (!active || active->GetRowDescriptor() != m_pArray) return -1;
  const uint32_t count = m_pArray->GetCount(m_pObject);
  for (uint32_t i = 0; i < count; ++i) {
    if (active->GetObject() == m_pArray->GetElement(m_pObject, i)) return int32_t(i);
  }
  return -1;
}

void CArrayCountEditor::BuildControls(bool enabled) {
  CJWindow* page = GetCategoryPage();
  if (!page) return;
  m_bEnabled = enabled;
  m_pCount = new CJStaticText(page, "0");
  AddRowControl(page, m_pCount);
  m_pDelete = new CJButton(page, "&Del&ete Slot", nullptr);
  m_pDelete->SizeToTitle();
  AddRowControl(page, m_pDelete);
  m_pInsert = new CJButton(page, "&Ins& Slot Before", nullptr);
  m_pInsert->SizeToTitle();
  AddRowControl(page, m_pInsert);
  UpdateFromValue();
}

void CArrayCountEditor::UpdateFromValue() {
  if (!m_pCount) return;
  char text[16];
  std::snprintf(text, sizeof text, "%u", m_pArray->GetCount(m_pObject));
  m_pCount->SetTitle(DString(text));
  RefreshButtons();
}

void CArrayCountEditor::RefreshButtons() {
  const bool slot = m_bEnabled && GetSelectedSlot() >= 0;
  if (m_pDelete) m_pDelete->SetEnabled(slot);
  if (m_pInsert) m_pInsert->SetEnabled(slot);
}

void CArrayCountEditor::SetEnabled(bool enabled) {
  m_bEnabled = enabled;
  RefreshButtons();
}

bool CArrayCountEditor::OnControlEvent(CJWindow* control, int32_t code) {
  if (!control) return false;
  // The window tells every row when the selected row changed.
  if (code == 1 && m_pWindow && control == dynamic_cast<CJWindow*>(m_pWindow)) {
    RefreshButtons();
    return false;
  }
  if (code != 0 || (control != m_pDelete && control != m_pInsert)) return false;
  const int32_t slot = GetSelectedSlot();
  // The press is used up even when no slot is selected, so no other handler sees it.
  if (slot < 0 || !m_bEnabled) return true;
  const uint32_t count = m_pArray->GetCount(m_pObject);
  void* select = nullptr;
  CProperty* element = m_pArray->GetElementProperty();
  if (control == m_pDelete) {
    m_pArray->SetCount(m_pObject, count - 1, slot);
    const uint32_t now = m_pArray->GetCount(m_pObject);
    // The slot that moved up is selected, or the last one if the end was deleted: removing slot 2
    // of 3 leaves 2, so slot 1 is chosen. An emptied array leaves select null, and the array's own
    // row is selected below.
    if (now > 0) select = m_pArray->GetElement(m_pObject, uint32_t(slot) < now ? uint32_t(slot) : now - 1);
  } else {
    m_pArray->SetCount(m_pObject, count + 1, slot);
    select = m_pArray->GetElement(m_pObject, uint32_t(slot));
  }
  if (select) {
    m_pWindow->RebuildAndSelect(select, element, 0);
  } else {
    m_pWindow->RebuildAndSelect(m_pObject, m_pArray, 0);
  }
  return true;
}

void CArrayNewSlotEditor::BuildControls(bool enabled) {
  CJWindow* page = GetCategoryPage();
  if (!page) return;
  CProperty* element = m_pArray->GetElementProperty();
  char text[160];
  std::snprintf(text, sizeof text, "<new %s slot>", element ? element->GetName().GetText() : "");
  // The cast matters: tolower is undefined for negative char values other than EOF.
  for (char* c = text; *c; ++c) *c = char(std::tolower(static_cast<unsigned char>(*c)));
  m_pButton = new CJButton(page, DString(text), nullptr);
  m_pButton->SetParseAmpersand(false);
  // The title is set again after ampersand parsing is off, so that an ampersand in the element's
  // name shows as itself.
  m_pButton->SetTitle(DString(text));
  m_pButton->SizeToTitle();
  m_pButton->SetEnabled(enabled);
  AddRowControl(page, m_pButton);
}

void CArrayNewSlotEditor::SetEnabled(bool enabled) {
  if (m_pButton) m_pButton->SetEnabled(enabled);
}

bool CArrayNewSlotEditor::OnControlEvent(CJWindow* control, int32_t code) {
  if (!m_pButton || control != m_pButton || code != 0) return false;
  const int32_t index = m_pArray->AppendElement(m_pObject);
  // A negative index means nothing was appended, so the rows stay as they are.
  if (index >= 0) {
    m_pWindow->RebuildAndSelect(m_pArray->GetElement(m_pObject, uint32_t(index)),
                                m_pArray->GetElementProperty(), 0);
  }
  return true;
}

void InstallArrayEditors() {
  SetPropertyEditorFactory(kEditorArrayCount, &MakeArrayEditor<CArrayCountEditor>);
  SetPropertyEditorFactory(kEditorArrayNewSlot, &MakeArrayEditor<CArrayNewSlotEditor>);
}
