// The dialog that asks for a file name under a root folder: location, name and the fixed
// extension, checked in a fixed order on "Save" (a name, no existing file, a folder that
// exists or that the user agrees to create), then handed back through the request's
// callback. Locations stay inside the root: no ".." segment, no leading slash.
#pragma once

#include <vector>

#include "core/VirtualArray.h"
#include "object/FileNameRequest.h"
#include "ui/FramedWindow.h"
#include "ui/ListBox.h"

class CJButton;
class CJListBoxFrame;
class CJStaticText;
class CJTextEdit;

// Names with classes and a flag each; no objects.
class CClassEntryList : public VirtualArray {
 public:
  CClassEntryList() = default;
  ~CClassEntryList() override;

  int32_t Add(const char* name, ClassInfo* info);
  int32_t Add(const DString& name) { return Add(name.GetText(), nullptr); }
  int32_t Add(const char* text) { return Add(text, nullptr); }
  const char* GetName(int32_t i) const;
  DString GetNameString(int32_t i) const { return DString(GetName(i)); }
  ClassInfo* GetClass(int32_t i) const;
  const DString& GetEntryClassName(int32_t i) const;
  void SetEntryClassName(int32_t i, const char* text);
  uint8_t GetFlag(int32_t i) const;
  void SetFlag(int32_t i, uint8_t flag);
  void Clear();
  int32_t FindByName(const DString& name, int32_t hint) const;
  int32_t FindByText(const char* text, int32_t hint) const;
  int32_t FindByClass(const ClassInfo* info) const;

  const char* GetItemNameText(int32_t index) const override { return GetName(index); }
  DString GetItemName(int32_t index) const override { return GetNameString(index); }
  ClassInfo* GetItemClass(int32_t index) override { return GetClass(index); }
  int32_t Find(const DString& name, int32_t hint = -1) const override { return FindByName(name, hint); }
  int32_t Find(const char* name, int32_t hint = -1) const override { return FindByText(name, hint); }
  int32_t GetCount() const override { return int32_t(m_Entries.size()); }
  void RemoveAt(int32_t index) override;
  void Swap(int32_t first, int32_t second) override;

 private:
  struct Entry {
    DString m_Name;
    DString m_ClassName;
    uint8_t m_Flag = 1;
    ClassInfo* m_pClass = nullptr;
  };
  bool Valid(int32_t i) const { return i >= 0 && i < GetCount(); }
  std::vector<Entry> m_Entries;
};

class CFileNameDialog : public CJFramedWindow {
 public:
  CFileNameDialog(CJWindow* parent, CFileNameRequest* request);

  virtual void ReadFields();
  virtual bool OnSave();
  virtual void CreateFolderAndSave();

  bool OnKeyDown(int32_t key) override;
  void OnChildNotify(CJWindow* child, int32_t code) override;

  CJTextEdit* GetLocationField() const { return m_pLocationField; }
  CJTextEdit* GetNameField() const { return m_pNameField; }
  CJTextEdit* GetExtensionField() const { return m_pExtensionField; }
  CJButton* GetSaveButton() const { return m_pSaveButton; }
  CJButton* GetCancelButton() const { return m_pCancelButton; }

 protected:
  CJStaticText* AddLabel(const char* text);
  void ShowError(const DString& text);

  CFileNameRequest* m_pRequest;  // not owned
  CJStaticText* m_pLocationLabel = nullptr;
  CJTextEdit* m_pLocationField = nullptr;
  CJStaticText* m_pNameLabel = nullptr;
  CJTextEdit* m_pNameField = nullptr;
  CJStaticText* m_pExtensionLabel = nullptr;
  CJTextEdit* m_pExtensionField = nullptr;
  CJButton* m_pSaveButton = nullptr;
  CJButton* m_pCancelButton = nullptr;
  CJStaticText* m_pLastLabel = nullptr;
};

// Also offers the concrete classes below the request's base class when there are two or more.
class CClassFileNameDialog : public CFileNameDialog {
 public:
  CClassFileNameDialog(CJWindow* parent, CFileNameRequest* request);
  void OnChildNotify(CJWindow* child, int32_t code) override;
  CJListBoxFrame* GetClassList() const { return m_pClassList; }
  const CClassEntryList& GetEntries() const { return m_Entries; }

 private:
  CJStaticText* m_pClassLabel = nullptr;
  CJListBoxFrame* m_pClassList = nullptr;
  CClassEntryList m_Entries;
  CListArraySource m_Source;
};

// The request's dialog: the class-choosing one when the request names a base class.
CJWindow* CreateFileNameDialog(CJWindow* parent, CFileNameRequest* request);
