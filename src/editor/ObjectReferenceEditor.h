// The row of an object reference: a button that opens the referenced object (Back returns),
// the object's comment above it, and for an empty reference the classes it may refer to.
// Objects the row makes belong to nothing; a holder keeps them to the end of the run.
#pragma once

#include <vector>

#include "object/ListFolderTree.h"
#include "object/NamedList.h"
#include "object/ObjectReferenceProperty.h"
#include "object/Property.h"

class CJButton;
class CJListBoxFrame;
class CJWindow;
class CObjectConverter;

// The rows that choose an object's class share these lists.
//
// The classes that may be made for a field of the base class: not abstract, derived from it,
// by display name without the base's prefix (in tree form under "<category>/"), each with
// its class record; "(none)" first when allowed. Answers the index of the current object's
// class, or -1.
int32_t FillDerivedClassList(CNamedPointerList& list, ClassInfo* base, bool allowNone, const CObject* current,
                             bool tree = false);
// The converters that apply to the object and make a class derived from the required one:
// their names after ".Convert to...", the converters in the same order (entry 0 null).
void FillConverterList(CObject* object, ClassInfo* required, CNamedPointerList& names,
                       std::vector<CObjectConverter*>& converters);
// Limits a control to the width of the sample text in its font.
void LimitWidthToText(CJWindow* control, const char* sample);
// The object's "Comment", or an empty text.
DString CommentOfObject(CObject* object);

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
  CJListBoxFrame* GetConvertBox() const { return m_pConvertBox; }
  CNamedPointerList& GetConverterNames() { return m_ConverterNames; }
  CNamedPointerList& GetClassEntries() { return m_Classes; }
  CListFolderTree& GetClassTree() { return m_ClassTree; }
  int32_t GetSelectedClassIndex() const { return m_SelectedClass; }

 private:
  void SetReference(CObject* target);
  void DropControls();
  void ChooseClass(int32_t index);
  void Convert(int32_t index);

  CObjectReferenceProperty* m_pReference;
  CNamedPointerList m_Classes;           // display texts, each with its class record
  CListFolderTree m_ClassTree{nullptr};  // the display texts split at "/"
  bool m_bEditable = false;
  ClassInfo* m_pNarrowClass;
  ClassInfo* m_pWideClass;
  CJListBoxFrame* m_pClassList = nullptr;
  CJButton* m_pObjectButton = nullptr;
  CJButton* m_pDeleteButton = nullptr;
  CJButton* m_pMoreButton = nullptr;
  CJWindow* m_pCommentText = nullptr;
  CJListBoxFrame* m_pConvertBox = nullptr;
  CNamedPointerList m_ConverterNames;
  std::vector<CObjectConverter*> m_Converters;
  bool m_bShowMore = false;
  int32_t m_SelectedClass = -1;
  bool m_bAllowNone;
  bool m_bListEnabled;
  bool m_bClassListAsTree = true;
  std::vector<CJWindow*> m_Controls;
};

// Installs the row of the reference kind.
void InstallObjectReferenceEditor();
