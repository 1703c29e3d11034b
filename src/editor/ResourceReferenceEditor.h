// The row of a resource reference: a drop-down of the referred list's items (its folder tree
// where it has one) and the buttons that open the item, browse the list as a picker and make
// a new item or a copy of the stored one. The field holds the item's index; a new choice is
// stored once, through the descriptor's setter where it has one, and the list is told.
//
// The row can die while its windows are open: the picker then closes without writing, and a
// file-name dialog still on its request is closed first, so neither calls into a dead row
// nor reads a deleted request.
#pragma once

#include <cstdint>

#include "object/Property.h"

class CAssetBrowserWindow;
class CFileNameRequest;
class CJButton;
class CJListBoxFrame;
class CJWindow;
class CResourceReferencePropertyBase;
class VirtualArray;
struct CReferencePickerChoice;
struct CReferencePickerLink;
struct CReferenceDialogLink;

class CResourceReferenceEditor : public CPropertyEditor {
 public:
  CResourceReferenceEditor(CResourceReferencePropertyBase* descriptor, void* object, CPropertyWindow* window,
                           uint32_t flags, CProperty* row);
  ~CResourceReferenceEditor() override;

  void BuildControls(bool enabled) override;
  bool OnControlEvent(CJWindow* control, int32_t code) override;
  void SetEnabled(bool enabled) override;
  void UpdateFromValue() override;

  void SetOpenOnActivate(bool on) { m_bOpenOnActivate = on ? 1 : 0; }
  void SetEditAllowed(bool on) { m_bEditAllowed = on ? 1 : 0; }
  void SetCreateAllowed(bool on) { m_bCreateAllowed = on ? 1 : 0; }

  // The picker's choice: selected in the list control, which stores it.
  void OnPickerChosen();
  // The picker went, or stops writing to this row.
  void ForgetPicker();
  void ForgetDialog();

  VirtualArray* GetList();
  int32_t GetStoredIndex() const;
  CJListBoxFrame* GetListControl() const { return m_pListControl; }
  CJButton* GetEditButton() const { return m_pEditButton; }
  CJButton* GetExtraButton() const { return m_pExtraButton; }
  CJButton* GetNewButton() const { return m_pNewButton; }
  CJButton* GetDuplicateButton() const { return m_pDuplicateButton; }
  CJButton* GetDirectNewButton() const { return m_pDirectNewButton; }
  CJButton* GetBrowseButton() const { return m_pBrowseButton; }
  CAssetBrowserWindow* GetPicker() const { return m_pPicker; }
  CFileNameRequest* GetRequest() const { return m_pRequest; }
  CJWindow* GetDialog() const { return m_pDialog; }

 private:
  CJButton* AddButton(CJWindow* page, const char* title, bool enabled);
  void Store(int32_t index);
  void OpenPicker();
  // duplicate: the new item copies the stored one.
  void CreateItem(bool duplicate);
  void OnRequestDone();

  CResourceReferencePropertyBase* m_pReference;
  CJListBoxFrame* m_pListControl = nullptr;
  CJButton* m_pEditButton = nullptr;
  CJButton* m_pExtraButton = nullptr;
  CJButton* m_pNewButton = nullptr;
  CJButton* m_pDuplicateButton = nullptr;
  CJButton* m_pDirectNewButton = nullptr;  // the list makes the item itself
  CJButton* m_pBrowseButton = nullptr;
  CAssetBrowserWindow* m_pPicker = nullptr;
  CReferencePickerChoice* m_pPickerChoice = nullptr;  // owned by the picker
  CReferencePickerLink* m_pPickerLink = nullptr;      // owned by the picker's close window
  CJWindow* m_pDialog = nullptr;
  CReferenceDialogLink* m_pDialogLink = nullptr;  // owned by the dialog's close window
  uint8_t m_bOpenOnActivate = 0;
  uint8_t m_bEditAllowed = 1;
  uint8_t m_bCreateAllowed = 1;
  CFileNameRequest* m_pRequest = nullptr;         // owned
  CFileNameRequest* m_pDialogRequest = nullptr;   // the open dialog's; owned when not m_pRequest
  CFileNameRequest* m_pRetiredRequest = nullptr;  // owned; its dialog has just gone
};

using CResourceReferencePropertyEditor = CResourceReferenceEditor;

// Installs the row of the resource-reference kinds.
void InstallResourceReferenceEditor();
