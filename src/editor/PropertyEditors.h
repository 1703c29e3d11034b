// The editor rows of the scalar property kinds: numbers (with their named values as check
// boxes), yes/no boxes and character strings. Each builds its controls on its category's
// page, right after its label, and writes what the user enters back through its descriptor.
#pragma once

#include <vector>

#include "blit/Color.h"
#include "object/BoolProperty.h"
#include "object/CharStringProperty.h"
#include "object/FloatProperty.h"
#include "object/IntProperty.h"
#include "object/PairProperty.h"
#include "object/Property.h"
#include "object/StringProperty.h"

class CJCheckBox;
class CJNumberField;
class CJTextEdit;
class CJWindow;

// One editor for all six number kinds; TProperty is the kind, TList its named values (void
// for the kinds without).
template <typename TProperty>
class TNumberPropertyEditor : public CPropertyEditor {
 public:
  using Value = typename TProperty::ValueType;
  TNumberPropertyEditor(TProperty* descriptor, void* object, CPropertyWindow* window, CProperty* row)
      : CPropertyEditor(descriptor, object, window, 0, row), m_pTyped(descriptor) {}

  void BuildControls(bool enabled) override;
  bool OnControlEvent(CJWindow* control, int32_t code) override;
  void SetEnabled(bool enabled) override;
  void UpdateFromValue() override;
  virtual void SetRange(float minimum, float maximum);
  virtual void OnValueChanged() {}

  CJNumberField* GetNumberField() const { return m_pField; }
  CJCheckBox* GetNumberBox() const { return m_pNumberBox; }
  const std::vector<CJCheckBox*>& GetNamedBoxes() const { return m_NamedBoxes; }

 private:
  int32_t NamedCount() const;
  Value NamedValueAt(int32_t index) const;
  int32_t IndexOfNamed(Value value) const;
  void ShowValue(Value value);

  TProperty* m_pTyped;
  CJNumberField* m_pField = nullptr;
  CJCheckBox* m_pNumberBox = nullptr;
  std::vector<CJCheckBox*> m_NamedBoxes;
};

using CIntPropertyEditor = TNumberPropertyEditor<CIntProperty>;
using CLongPropertyEditor = TNumberPropertyEditor<CLongProperty>;
using CUIntPropertyEditor = TNumberPropertyEditor<CUIntProperty>;
using CInt64PropertyEditor = TNumberPropertyEditor<CInt64Property>;
using CFloatPropertyEditor = TNumberPropertyEditor<CFloatProperty>;
using CDoublePropertyEditor = TNumberPropertyEditor<CDoubleProperty>;

// The boolean and the bit flag: one unlabelled check box.
class CBoolPropertyEditor : public CPropertyEditor {
 public:
  CBoolPropertyEditor(CProperty* descriptor, void* object, CPropertyWindow* window, CProperty* row)
      : CPropertyEditor(descriptor, object, window, 0, row) {}
  void BuildControls(bool enabled) override;
  bool OnControlEvent(CJWindow* control, int32_t code) override;
  void SetEnabled(bool enabled) override;
  void UpdateFromValue() override;
  CJCheckBox* GetCheckBox() const { return m_pBox; }

 protected:
  virtual bool ReadValue();
  virtual void WriteValue(bool on);
  CJCheckBox* m_pBox = nullptr;
};

class CBitFlagPropertyEditor : public CBoolPropertyEditor {
 public:
  using CBoolPropertyEditor::CBoolPropertyEditor;

 protected:
  bool ReadValue() override;
  void WriteValue(bool on) override;
};

class CCharStringPropertyEditor : public CPropertyEditor {
 public:
  CCharStringPropertyEditor(CProperty* descriptor, void* object, CPropertyWindow* window, CProperty* row)
      : CPropertyEditor(descriptor, object, window, 0, row) {}
  void BuildControls(bool enabled) override;
  bool OnControlEvent(CJWindow* control, int32_t code) override;
  void SetEnabled(bool enabled) override;
  void UpdateFromValue() override;
  CJTextEdit* GetTextField() const { return m_pField; }

 private:
  CJTextEdit* m_pField = nullptr;
};

// The reference-counted string: the same field, by the value text.
class CStringPropertyEditor : public CPropertyEditor {
 public:
  CStringPropertyEditor(CProperty* descriptor, void* object, CPropertyWindow* window, CProperty* row)
      : CPropertyEditor(descriptor, object, window, 0, row) {}
  void BuildControls(bool enabled) override;
  bool OnControlEvent(CJWindow* control, int32_t code) override;
  void SetEnabled(bool enabled) override;
  void UpdateFromValue() override;
  CJTextEdit* GetTextField() const { return m_pField; }

 private:
  CJTextEdit* m_pField = nullptr;
};

// Two number fields, "X:" and "Y:"; every change is written at once, through the kind's hook.
template <typename TProperty>
class TPairPropertyEditor : public CPropertyEditor {
 public:
  TPairPropertyEditor(TProperty* descriptor, void* object, CPropertyWindow* window, CProperty* row)
      : CPropertyEditor(descriptor, object, window, 0, row), m_pPair(descriptor) {}
  void BuildControls(bool enabled) override;
  bool OnControlEvent(CJWindow* control, int32_t code) override;
  bool IsEditable() override { return true; }
  void SetEnabled(bool enabled) override;
  void UpdateFromValue() override;
  CJNumberField* GetXField() const { return m_pX; }
  CJNumberField* GetYField() const { return m_pY; }

 private:
  TProperty* m_pPair;
  CJNumberField* m_pX = nullptr;
  CJNumberField* m_pY = nullptr;
};

class CColorProperty;
class ColorPickerWindow;
class CColorSpot;
class CPickerLink;

// "R:", "G:", "B:" (and "A:") number fields and the colour spot that opens the picker. The
// picker can outlive the row: it writes into the row's own copy, and the row's destructor
// clears the picker's target and handler.
class CColorPropertyEditor : public CPropertyEditor {
 public:
  CColorPropertyEditor(CProperty* descriptor, void* object, CPropertyWindow* window, CProperty* row);
  ~CColorPropertyEditor() override;
  void BuildControls(bool enabled) override;
  bool OnControlEvent(CJWindow* control, int32_t code) override;
  void SetEnabled(bool enabled) override;
  void UpdateFromValue() override;

  void OpenPicker();
  // The picker changed the row's copy: store it by the hook rule and show it.
  void OnPickerChanged();
  void ForgetPicker();
  ColorPickerWindow* GetPicker() const { return m_pPicker; }
  CJNumberField* GetField(int32_t channel) const { return m_pFields[channel]; }
  CJWindow* GetSpot() const;
  const CColor& GetValue();
  bool IsRowEditable() const { return m_bEnabled; }

 private:
  CColorProperty* m_pColor;
  ColorPickerWindow* m_pPicker = nullptr;
  CPickerLink* m_pLink = nullptr;  // owned by the picker's close window
  CJNumberField* m_pFields[4] = {};
  CColorSpot* m_pSpot = nullptr;
  CColor m_PickerColour;
  bool m_bEnabled = false;
};

// Installs the factories of the kinds above.
void InstallScalarPropertyEditors();

using CIntPairPropertyEditor = TPairPropertyEditor<CIntPairProperty>;
using CFloatPairPropertyEditor = TPairPropertyEditor<CFloatPairProperty>;
