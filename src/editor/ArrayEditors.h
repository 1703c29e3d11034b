// The rows an array adds around its elements' rows: the count with "&Del&ete Slot" and
// "&Ins& Slot Before", enabled only while one of the array's elements is the selected row,
// and a last row whose button appends a slot. Each change rebuilds the window and selects
// the slot it touched.
#pragma once

#include "object/ArrayProperty.h"
#include "object/Property.h"

class CJButton;
class CJStaticText;

class CArrayCountEditor : public CPropertyEditor {
 public:
  CArrayCountEditor(ArrayProperty* descriptor, void* object, CPropertyWindow* window, CProperty* row)
      : CPropertyEditor(descriptor, object, window, 0, row), m_pArray(descriptor) {}
  void BuildControls(bool enabled) override;
  bool OnControlEvent(CJWindow* control, int32_t code) override;
  void SetEnabled(bool enabled) override;
  void UpdateFromValue() override;
  // The slot whose row is selected in the window, or -1.
  int32_t GetSelectedSlot();
  CJButton* GetDeleteButton() const { return m_pDelete; }
  CJButton* GetInsertButton() const { return m_pInsert; }
  CJStaticText* GetCountText() const { return m_pCount; }

 private:
  void RefreshButtons();
  ArrayProperty* m_pArray;
  CJStaticText* m_pCount = nullptr;
  CJButton* m_pDelete = nullptr;
  CJButton* m_pInsert = nullptr;
  bool m_bEnabled = false;
};

class CArrayNewSlotEditor : public CPropertyEditor {
 public:
  CArrayNewSlotEditor(ArrayProperty* descriptor, void* object, CPropertyWindow* window, CProperty* row)
      : CPropertyEditor(descriptor, object, window, 0, row), m_pArray(descriptor) {}
  void BuildControls(bool enabled) override;
  bool OnControlEvent(CJWindow* control, int32_t code) override;
  void SetEnabled(bool enabled) override;
  void UpdateFromValue() override {}
  CJButton* GetButton() const { return m_pButton; }

 private:
  ArrayProperty* m_pArray;
  CJButton* m_pButton = nullptr;
};

void InstallArrayEditors();
