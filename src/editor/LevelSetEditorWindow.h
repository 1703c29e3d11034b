// The "Levels" window: the levels of the current level set, one row each, with the commands
// that pick the level to edit and reorder, insert, delete, copy and paste levels. The current
// level index always keeps naming the same level. Closing saves the set; while the application
// itself closes the windows go without saving, and the close path saves the set beforehand.
#pragma once

#include <cstdint>

#include "object/NamedList.h"
#include "ui/FramedWindow.h"

class CJButton;
class CJHeader;
class CJListBox;
class CPropTazelLevelSet;

class CLevelSetEditorWindow : public CJFramedWindow {
 public:
  explicit CLevelSetEditorWindow(CJWindow* parent);
  ~CLevelSetEditorWindow() override;

  // Whether a window that may change the current set is open.
  static bool IsEditableWindowOpen() { return s_EditableOpen > 0; }

  bool Close() override;
  bool OnKeyDown(int32_t key) override;
  void OnChildNotify(CJWindow* child, int32_t code) override;

  void Refill();
  void OnEdit();
  void OnMoveUp();
  void OnMoveDown();
  void OnInsert();
  void OnDelete();
  void OnCopy();
  void OnCopyAll();
  void OnPaste();

  bool IsEditable() const { return m_bEditable; }
  int32_t GetSelectedRow() const;
  bool SelectRow(int32_t row);
  CNamedPointerList& GetRows() { return m_Rows; }
  CJListBox* GetListBox() const { return m_pListBox; }
  CJHeader* GetHeader() const { return m_pHeader; }
  CJButton* GetButton(int32_t which) const {
    return which >= 0 && which < kButtonCount ? m_pButtons[which] : nullptr;
  }

  enum : int32_t { kEdit, kMoveUp, kMoveDown, kInsert, kDelete, kCopy, kCopyAll, kPaste, kButtonCount };

 private:
  void Move(int32_t step);
  // After inserting count levels at the point, the current level moves along when it lay at
  // or after it.
  void ShiftCurrentAfterInsert(CPropTazelLevelSet* set, int32_t at, int32_t count);

  CNamedPointerList m_Rows;
  CJHeader* m_pHeader = nullptr;
  CJListBox* m_pListBox = nullptr;
  CJButton* m_pButtons[kButtonCount] = {};
  bool m_bEditable = false;
  static int32_t s_EditableOpen;
};

// Opens the window over everything else on the root window; null when it could not be made.
CLevelSetEditorWindow* OpenLevelSetEditorWindow(CJWindow* root);
