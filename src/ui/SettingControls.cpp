/*
 * Connects the registered settings to real controls. Free functions build a check box, a button or
 * a titled list and read their state; InstallSettingControlHooks passes them on as function
 * pointers, so the settings code need not know the control classes. CJSettingsWindow has the
 * settings of its group create their controls in it, and later routes a control's event to the
 * setting that holds it.
 */
#include "ui/SettingControls.h"

#include "object/NamedList.h"
#include "object/Settings.h"
#include "ui/Button.h"
#include "ui/ListBox.h"

namespace {

// A list box of a setting's choices; the choices outlive it.
class CJSettingListBox : public CJListBox {
 public:
  // The base is built without a source because m_Source does not exist until the base is complete;
  // SetSource then connects it.
  CJSettingListBox(CJWindow* parent, VirtualArray* choices)
      : CJListBox(parent, nullptr, 999999, 0), m_Source(choices) {
    SetSource(&m_Source, false);
    // The height is set once, to show all the choices present now.
    SetVisibleRows(GetRowCount());
  }

 private:
  CListArraySource m_Source;
};

CJWindow* MakeCheckBox(CJWindow* window, const char* title, bool checked) {
  auto* box = new CJCheckBox(window, title, nullptr);
  box->SetChecked(checked);
  window->AddChild(box, 8, nullptr, CJWindow::kDefaultGap, CJWindow::kDefaultGap, 0);
  return box;
}

CJWindow* MakeButton(CJWindow* window, const char* title) {
  auto* button = new CJButton(window, title, nullptr);
  button->SizeToTitle();
  window->AddChild(button, 8, nullptr, CJWindow::kDefaultGap, CJWindow::kDefaultGap, 0);
  return button;
}

CJWindow* MakeChoice(CJWindow* window, const char* title, const CNamedPointerList& choices,
                     uint32_t selected) {
  auto* label = new CJStaticText(window, title);
  window->AddChild(label, 8, nullptr, CJWindow::kDefaultGap, CJWindow::kDefaultGap, 0);
  // The list source takes a non-const array, hence the cast.
  auto* list = new CJSettingListBox(window, const_cast<CNamedPointerList*>(&choices));
  window->AddChild(list, 14, nullptr, CJWindow::kDefaultGap, CJWindow::kDefaultGap, 0);
  list->SelectItemById(int32_t(selected), true);
  return list;
}

// A null control, or one that is not a button, reads as unchecked.
bool IsChecked(CJWindow* control) {
  auto* box = dynamic_cast<CJButton*>(control);
  return box && box->IsChecked();
}

int32_t SelectedIndex(CJWindow* control) {
  auto* list = dynamic_cast<CJListBox*>(control);
  // -1 when the control is null or not a list box.
  return list ? list->GetSelectedId() : -1;
}

}  // namespace

void InstallSettingControlHooks() {
  CSettingControlHooks hooks;
  hooks.m_CheckBox = &MakeCheckBox;
  hooks.m_Button = &MakeButton;
  hooks.m_Choice = &MakeChoice;
  hooks.m_IsChecked = &IsChecked;
  hooks.m_SelectedIndex = &SelectedIndex;
  SetSettingControlHooks(hooks);
}

CJSettingsWindow::CJSettingsWindow(CJWindow* parent, const DString& group) : CJWindow(parent) {
  for (uint32_t i = 0; i < GetSettingCount(); ++i) {
    CSetting* setting = GetSettingAt(i);
    // Group names match without regard to case.
    if (setting && (group.IsEmpty() || setting->GetGroup().CompareNoCase(group) == 0)) {
      setting->CreateControl(this);
    }
  }
}

void CJSettingsWindow::OnChildNotify(CJWindow* child, int32_t code) {
  for (uint32_t i = 0; i < GetSettingCount(); ++i) {
    CSetting* setting = GetSettingAt(i);
    // A setting that holds the control but declines the event does not end the search; an event
    // nobody takes goes to the base class.
    if (setting && setting->GetControl() == child && setting->HandleControlEvent(child, code)) return;
  }
  CJWindow::OnChildNotify(child, code);
}
