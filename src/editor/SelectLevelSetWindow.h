// Choosing, making and deleting level sets: the "Select Level Set" window lists the sets of
// the level-set list from their "Levelsets.dat" summaries, New (editor mode) asks for the
// name of an empty user-made set, Delete removes a user-made set's file, and Download opens
// the channel's page of more sets in the desktop's browser and ends the game.
//
// Names typed for a new set become paths under "./Levels": they are checked as a whole at
// Save (no ".", "..", leading "." or "-", none of the characters the file dialogs refuse,
// no control characters), an existing file or set of that name is never replaced, and the
// download address from the channel file must be an absolute http or https address.
#pragma once

#include <cstdint>

#include "core/DString.h"
#include "object/Callback.h"
#include "object/NamedList.h"
#include "script/Script.h"
#include "ui/FramedWindow.h"

class CJButton;
class CJHeader;
class CJListBox;
class CJTextEdit;
class CListItemSource;
class CSelectLevelSetWindow;

// The rows: (display name, levels, completed) text and the level-set index.
class CLevelSetRowList : public CNamedPointerList {
 public:
  explicit CLevelSetRowList(CSelectLevelSetWindow* window) : m_pWindow(window) {}
  CSelectLevelSetWindow* GetWindow() const { return m_pWindow; }

 private:
  CSelectLevelSetWindow* m_pWindow;
};

class CSelectLevelSetWindow : public CJContentHostWindow {
 public:
  CSelectLevelSetWindow(CJWindow* parent, bool editorMode);
  ~CSelectLevelSetWindow() override;

  void OnChildNotify(CJWindow* child, int32_t code) override;

  void Fill();
  void RefillAndSelectCurrent();
  void SelectCurrent();
  void OnSelect();
  void OnNew();
  void OnDelete();
  void DeleteSelected();
  void OnDownload();
  void OnCancel();

  // Lower sort ranks first in either direction; equal ranks by the sorted column's text.
  static int32_t CompareRows(int32_t column, const DString& a, const DString& b, CListItemSource* source,
                             int32_t idA, int32_t idB);

  // The level-set index of the selected row; -1 without one.
  int32_t GetSelectedLevelSetIndex() const;
  bool IsEditorMode() const { return m_bEditorMode; }
  CLevelSetRowList& GetRows() { return m_Rows; }
  CJListBox* GetListBox() const { return m_pListBox; }
  CJHeader* GetHeader() const { return m_pHeader; }
  CJButton* GetSelectButton() const { return m_pSelect; }
  CJButton* GetNewButton() const { return m_pNew; }
  CJButton* GetDeleteButton() const { return m_pDelete; }
  CJButton* GetDownloadButton() const { return m_pDownload; }
  CJButton* GetCancelButtonOfWindow() const { return m_pCancel; }
  const DString& GetDownloadAddress() const { return m_DownloadUrl; }

 private:
  void ShowBox(const DString& title, const DString& text);

  CLevelSetRowList m_Rows;
  CJHeader* m_pHeader = nullptr;
  CJListBox* m_pListBox = nullptr;
  DString m_DownloadButtonName;
  DString m_DownloadToolTip;
  DString m_DownloadUrl;
  CJButton* m_pSelect = nullptr;
  CJButton* m_pNew = nullptr;
  CJButton* m_pDelete = nullptr;
  CJButton* m_pDownload = nullptr;
  CJButton* m_pCancel = nullptr;
  CCallback* m_pCloseCallback = nullptr;  // owned; never set in this game
  bool m_bEditorMode;
};

class CNewLevelSetDialog : public CJFramedWindow {
 public:
  // Takes the callback, invoked after a set was made.
  CNewLevelSetDialog(CJWindow* parent, CCallback* onCreated);
  ~CNewLevelSetDialog() override;

  bool OnKeyDown(int32_t key) override;
  void OnChildNotify(CJWindow* child, int32_t code) override;

  void OnSave();
  // False, with the file reported, when the set could not be written: it is then kept out of
  // the selection and its name is free again.
  bool CreateLevelSet(const DString& path, const DString& name);

  CJTextEdit* GetNameField() const { return m_pNameField; }
  CJButton* GetSaveButton() const { return m_pSave; }
  CJButton* GetCancelButton() const { return m_pCancel; }

 private:
  void ShowError(const DString& text);

  CJWindow* m_pLabel = nullptr;
  CJTextEdit* m_pNameField = nullptr;
  CJButton* m_pSave = nullptr;
  CJButton* m_pCancel = nullptr;
  CCallback* m_pOnCreated = nullptr;  // owned
};

class CStatementOpenSelectLevelSetWindow : public CStatement {
  DECLARE_CLASS_INFO(CStatementOpenSelectLevelSetWindow, CStatement)
 public:
  CStatementOpenSelectLevelSetWindow() { ConstructOwnProperties(); }
  ~CStatementOpenSelectLevelSetWindow() override { DestructOwnProperties(); }
  void Execute(ScriptExecutionContext& context) override;
  static void RegisterProperties(ClassInfo* info);

  uint8_t m_bEditorMode = 1;
};

// Whether a typed name may become a user-made set's file name.
bool IsAcceptableLevelSetName(const DString& name);
// Whether the channel's download address may be handed to the desktop: absolute http or
// https with a host, no blank and no control character.
bool IsAcceptableDownloadAddress(const DString& address);

// The window the level-set windows open on top of: the game's root window, or a test's.
CJWindow* GetLevelSetWindowRoot();
void SetLevelSetWindowRootForTest(CJWindow* root);
