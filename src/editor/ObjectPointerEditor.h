// The class row of an owning object field: the classes the field may hold (with "(none)"
// when it may be empty), the conversions that apply to the object, "Delete" while an object
// is present and "more"/"less". The object's own properties follow as rows of their own.
// Every change replaces the owned object (the old one is deleted) and rebuilds the window,
// after which this row is not touched again.
#pragma once

#include <vector>

#include "object/NamedList.h"
#include "object/ObjectPointerProperty.h"
#include "object/Property.h"

class CJButton;
class CJListBoxFrame;
class CJWindow;
class CObjectConverter;

class CObjectPointerEditor : public CPropertyEditor {
 public:
  CObjectPointerEditor(CObjectPointerProperty* descriptor, void* owner, CPropertyWindow* window,
                       CProperty* row);

  void BuildControls(bool enabled) override;
  bool OnControlEvent(CJWindow* control, int32_t code) override;
  bool Cut(bool queryOnly) override;
  bool Copy(bool queryOnly) override;
  bool Paste(bool queryOnly) override;
  bool Clear(bool queryOnly) override;
  void SetEnabled(bool enabled) override;
  void UpdateFromValue() override;

  CObject* GetPointedObject() const;
  CJListBoxFrame* GetClassListControl() const { return m_pClassList; }
  CJListBoxFrame* GetConvertBox() const { return m_pConvertBox; }
  CJButton* GetDeleteButton() const { return m_pDeleteButton; }
  CJButton* GetMoreButton() const { return m_pMoreButton; }
  CJWindow* GetCommentText() const { return m_pCommentText; }
  CNamedPointerList& GetClassEntries() { return m_Classes; }
  CNamedPointerList& GetConverterNames() { return m_ConverterNames; }

 private:
  void FillLists();
  void BuildRow();
  void DropControls();
  // Stores the object in place of the current one and rebuilds the window.
  void Replace(CObject* object);
  void ChooseClass(int32_t index);
  void Convert(int32_t index);

  CObjectPointerProperty* m_pPointer;
  CNamedPointerList m_Classes;  // display names, each with its class record
  CNamedPointerList m_ConverterNames;
  std::vector<CObjectConverter*> m_Converters;  // parallel to the names, entry 0 null
  CJListBoxFrame* m_pClassList = nullptr;
  CJListBoxFrame* m_pConvertBox = nullptr;
  CJButton* m_pDeleteButton = nullptr;
  CJButton* m_pMoreButton = nullptr;
  CJWindow* m_pCommentText = nullptr;
  std::vector<CJWindow*> m_Controls;
  ClassInfo* m_pNarrowClass;
  ClassInfo* m_pWideClass;
  bool m_bShowMore = false;
  bool m_bEnabled = false;
  int32_t m_SelectedClass = -1;
};

void InstallObjectPointerEditor();
