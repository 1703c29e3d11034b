// The row of an object reference: a button that opens the referenced object (Back returns),
// the object's comment above it, and for an empty reference the classes it may refer to.
// Objects the row makes belong to nothing; a holder keeps them to the end of the run.
#pragma once

#include <vector>

#include "object/NamedList.h"
#include "object/ObjectReferenceProperty.h"
#include "object/Property.h"

class CJButton;
class CJListBoxFrame;
class CJWindow;

class CObjectReferenceEditor : public CPropertyEditor {
 public:
  CObjectReferenceEditor(CObjectReferenceProperty* descriptor, CProperty* row, CPropertyWindow* window,
                         void* object, bool allowNone, bool listEnabled);
  ~CObjectReferenceEditor() override;

  void BuildControls(bool enabled) override;
  bool OnControlEvent(CJWindow* control, int32_t code) override;
  bool Cut(bool queryOnly) override;
  bool Copy(bool queryOnly) override;
  bool Paste(bool queryOnly) override;
  bool Clear(bool queryOnly) override;
  void SetEnabled(bool enabled) override;
  void UpdateFromValue() override { Rebuild(true); }

  void FillClassList();
  // Old controls go at their next update, so a handler may rebuild its own row.
  void Rebuild(bool focus);

  CObject* GetReference() const;
  CJButton* GetObjectButton() const { return m_pObjectButton; }
  CJButton* GetDeleteButton() const { return m_pDeleteButton; }
  CJButton* GetMoreButton() const { return m_pMoreButton; }
  CJListBoxFrame* GetClassListControl() const { return m_pClassList; }
  CJWindow* GetCommentText() const { return m_pCommentText; }
  CNamedPointerList& GetClassEntries() { return m_Classes; }
  int32_t GetSelectedClassIndex() const { return m_SelectedClass; }

 private:
  void SetReference(CObject* target);
  void DropControls();
  void ChooseClass(int32_t index);

  CObjectReferenceProperty* m_pReference;
  CNamedPointerList m_Classes;  // display texts, each with its class record
  bool m_bEditable = false;
  ClassInfo* m_pNarrowClass;
  ClassInfo* m_pWideClass;
  CJListBoxFrame* m_pClassList = nullptr;
  CJButton* m_pObjectButton = nullptr;
  CJButton* m_pDeleteButton = nullptr;
  CJButton* m_pMoreButton = nullptr;
  CJWindow* m_pCommentText = nullptr;
  bool m_bShowMore = false;
  int32_t m_SelectedClass = -1;
  bool m_bAllowNone;
  bool m_bListEnabled;
  std::vector<CJWindow*> m_Controls;
};

// Installs the row of the reference kind.
void InstallObjectReferenceEditor();
