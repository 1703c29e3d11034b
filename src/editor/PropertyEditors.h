// The editor rows of the scalar property kinds: numbers (with their named values as check
// boxes), yes/no boxes and character strings. Each builds its controls on its category's
// page, right after its label, and writes what the user enters back through its descriptor.
#pragma once

#include <vector>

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

// Installs the factories of the kinds above.
void InstallScalarPropertyEditors();

using CIntPairPropertyEditor = TPairPropertyEditor<CIntPairProperty>;
using CFloatPairPropertyEditor = TPairPropertyEditor<CFloatPairProperty>;
