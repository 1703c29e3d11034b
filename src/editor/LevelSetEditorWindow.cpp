/*
 * Shows the levels of the current level set as list rows and runs the commands that pick, reorder,
 * insert, delete, copy and paste them. The rows in m_Rows are a text snapshot whose positions
 * equal the zero-based level indices, so a handler that changes the levels calls Refill and then
 * selects a row again. Button and list events arrive through OnChildNotify, and the Shift
 * shortcuts go straight to Move. Handlers fetch the set afresh instead of keeping a pointer, and
 * those that change its levels return early unless m_bEditable is set.
 */
#include "editor/LevelSetEditorWindow.h"

#include <algorithm>

#include "core/Application.h"
#include "core/LocalizedString.h"
#include "core/ObjectFileNames.h"
#include "game/LevelSet.h"
#include "game/LevelStyleSheet.h"
#include "game/manager/GameManager.h"
#include "object/ObjectClipboard.h"
#include "platform/Keyboard.h"
#include "ui/Button.h"
#include "ui/Header.h"
#include "ui/ListBox.h"

namespace {

CLocalizedString g_Title("Levels", "title of the level-set editor window");
CLocalizedString g_NumberColumn("#", "Number sign used for level number or Level number");
CLocalizedString g_NameColumn("Name", "level-set editor column");
CLocalizedString g_EditText("Edit", "level-set editor button");
CLocalizedString g_MoveUpText("%s[UpArrow] Move Up %s[UpArrow]", "level-set editor button");
CLocalizedString g_MoveDownText("%s[DownArrow] Move Down %s[DownArrow]", "level-set editor button");
CLocalizedString g_InsertText("Insert", "level-set editor button");
CLocalizedString g_DeleteText("Delete", "level-set editor button");
CLocalizedString g_CopyText("Copy", "level-set editor button");
CLocalizedString g_CopyAllText("Copy All", "level-set editor button");
CLocalizedString g_PasteText("Paste", "level-set editor button");
// Column titles of the same window that no column shows.
CLocalizedString g_Unshown[] = {
    {"Comment", "level-set editor column"}, {"Double", "level-set editor column"},
    {"Undo", "level-set editor column"},    {"Minutes", "level-set editor column"},
    {"Tiles", "level-set editor column"},   {"Sec/Tile", "level-set editor column"},
    {"Tested", "level-set editor column"},  {"Errors", "level-set editor column"},
};

// Rows count from zero, so 999 is the row shown as number 1000; OnEdit ignores rows after it.
constexpr int32_t kMaxEditableRow = 999;

// U+25B2 and U+25BC are characters 0x25B2, 0x25BC of the toolkit's 16-bit text.
DString WithArrow(const DString& text, const char* placeholder, uint16_t arrow) {
  DString glyph;
  // The 'x' only makes room for one character: a char cannot hold a 16-bit code, so SetAt then
  // writes the arrow over it.
  glyph += static_cast<char>('x');
  glyph.SetAt(0, arrow);
  DString out = text;
  // The move labels carry the placeholder at both ends, so each occurrence has to be replaced,
  // giving an arrow before and after the words.
  out.ReplaceAll(placeholder, glyph);
  return out;
}

// Either of the two keys is enough. Without a keyboard object the answer is false, and OnKeyDown
// then passes the key to the base class.
bool ShiftHeld() {
  CKeyboard* keyboard = GetKeyboard();
  return keyboard && (keyboard->IsKeyDown(42) || keyboard->IsKeyDown(54));
}

}  // namespace

// Counts the living windows that were built editable. It drops in the destructor, not in Close, so
// a window that is closed but not yet destroyed still counts.
int32_t CLevelSetEditorWindow::s_EditableOpen = 0;

CLevelSetEditorWindow::CLevelSetEditorWindow(CJWindow* parent) : CJFramedWindow(parent, g_Title) {
  SetStopsInput(true);
  CPropTazelLevelSet* set = GetCurrentLevelSet();
  // Decided once per window. The destructor lowers s_EditableOpen by the same flag, so changing it
  // during the window's life would leave the count out of balance.
  m_bEditable = set != nullptr && CanSaveObject(set);
  if (m_bEditable) ++s_EditableOpen;
  AddCloseButton();

  m_pHeader = new CJHeader(this);
  m_pHeader->SetWidth(650);
  m_pHeader->AddColumn(g_NumberColumn.GetText(), 30, nullptr, 0, false, 0);
  m_pHeader->AddColumn(g_NameColumn.GetText(), 190, nullptr, 0, true, 0);
  AddChild(m_pHeader, 1, nullptr, kDefaultGap, kDefaultGap, 0);
  m_pListBox = new CJListBox(this, static_cast<VirtualArray*>(nullptr), nullptr, 0, 0);
  m_pListBox->SetHeader(m_pHeader);
  m_pListBox->SetSize(650, 360);
  AddChild(m_pListBox, 8, nullptr, kDefaultGap, 0, 0);
  Refill();
  // Has to follow Refill, because SelectRow checks the index against the rows already in m_Rows.
  if (set != nullptr) SelectRow(set->GetCurrentLevelIndex());

  // The order must follow the kEdit to kPaste enum, since the loop below stores each button at its
  // label's index and OnChildNotify looks up the handler by that index.
  const DString labels[kButtonCount] = {
      g_EditText,
      WithArrow(g_MoveUpText, "%s[UpArrow]", 0x25B2),
      WithArrow(g_MoveDownText, "%s[DownArrow]", 0x25BC),
      g_InsertText,
      g_DeleteText,
      g_CopyText,
      g_CopyAllText,
      g_PasteText,
  };
  for (int32_t i = 0; i < kButtonCount; ++i) {
    auto* button = new CJButton(this, labels[i], nullptr);
    button->SizeToTitle();
    // The two widths are the least: a larger font keeps the arrows inside the button.
    if (i == kMoveUp) button->SetWidth(std::max<int32_t>(85, button->GetWidth()));
    if (i == kMoveDown) button->SetWidth(std::max<int32_t>(100, button->GetWidth()));
    AddChild(button, i == 0 ? 8 : 14, nullptr, kDefaultGap, kDefaultGap, 0);
    m_pButtons[i] = button;
  }
  // Close saves under the same title text, so both calls have to keep using the same key.
  LoadSettings(g_Title.GetText(), true);
  // A size saved by an earlier run never hides the last buttons.
  GrowToFit(m_pButtons[kPaste], kDefaultGap);
  m_pHeader->LoadColumnWidths();
  BringChildToFront(m_pListBox);
}

CLevelSetEditorWindow::~CLevelSetEditorWindow() {
  if (m_bEditable) --s_EditableOpen;
}

// The layout is stored on each close, while the set is saved only from an editable window and only
// if the application keeps running. The header is read before the base class closes the window.
bool CLevelSetEditorWindow::Close() {
  m_pHeader->SaveColumnWidths();
  SaveSettings(g_Title.GetText(), true);
  if (!IsApplicationClosing()) {
    if (CPropTazelLevelSet* set = GetCurrentLevelSet(); set != nullptr && m_bEditable) SaveObject(set);
  }
  return CJFramedWindow::Close();
}

// Rebuilds all rows from the set; without a set the list ends up empty. Callers select a row
// afterwards, as the old selection refers to the old rows.
void CLevelSetEditorWindow::Refill() {
  m_Rows.RemoveAll();
  if (CPropTazelLevelSet* set = GetCurrentLevelSet()) {
    for (uint32_t i = 0; i < set->GetNumLevels(); ++i) {
      CPropTazelLevelStyleSheet* level = set->GetLevel(static_cast<int32_t>(i));
      DString row;
      // The text shows i + 1 while the item carries i: index 0 named "Intro" becomes "1", tab,
      // "Intro", tab. A null level still gets a row with an empty name, because skipping it would
      // shift the later rows away from their level indices.
      row.Format("%u\t%s\t", i + 1, level ? level->m_Name.GetText() : "");
      m_Rows.AddNamedItem(row, i);
    }
  }
  // The toolkit's notifications stay out of a refill.
  m_pListBox->SetList(&m_Rows, nullptr);
}

// The result doubles as a level index. Callers read a negative value as no selection.
int32_t CLevelSetEditorWindow::GetSelectedRow() const { return m_pListBox->GetSelectedId(); }

// Out-of-range rows are refused here, so callers may pass an index without checking it first.
bool CLevelSetEditorWindow::SelectRow(int32_t row) {
  if (row < 0 || row >= m_Rows.GetCount()) return false;
  return m_pListBox->SelectItemById(row, true);
}

// Makes the selected level the current one and closes the window. This also works in a window that
// is not editable, since the levels themselves stay unchanged.
void CLevelSetEditorWindow::OnEdit() {
  const int32_t row = GetSelectedRow();
  if (row < 0 || row > kMaxEditableRow) return;
  // Closes after this handler returns: the button that runs it belongs to the window.
  CloseLater();
  CPropTazelLevelSet* set = GetCurrentLevelSet();
  // Picking the level that is already current just closes the window and leaves the level objects
  // alone.
  if (set == nullptr || row == set->GetCurrentLevelIndex()) return;
  // The index changes first so that the reset runs with the new level current.
  set->SetCurrentLevelIndex(row);
  GetGameManager().ResetLevelObjects();
}

// Swaps the selected level with the one step rows away. Moving row 0 up gives other = -1, and
// moving the last row down gives other equal to the level count; both do nothing.
void CLevelSetEditorWindow::Move(int32_t step) {
  CPropTazelLevelSet* set = GetCurrentLevelSet();
  if (!m_bEditable || set == nullptr) return;
  const int32_t row = GetSelectedRow();
  const int32_t other = row + step;
  if (row < 0 || other < 0 || other >= static_cast<int32_t>(set->GetNumLevels())) return;
  // Read before the swap so the index can follow its level. With current 3, moving row 3 down
  // makes it 4; moving row 4 up also pushes the current level from 3 to 4.
  const int32_t current = set->GetCurrentLevelIndex();
  set->SwapLevels(static_cast<uint32_t>(row), static_cast<uint32_t>(other));
  if (current == row)
    set->SetCurrentLevelIndex(other);
  else if (current == other)
    set->SetCurrentLevelIndex(row);
  Refill();
  // Selecting the new position keeps the moved level selected, so repeated moves carry the same
  // level along.
  SelectRow(other);
}

void CLevelSetEditorWindow::OnMoveUp() { Move(-1); }
void CLevelSetEditorWindow::OnMoveDown() { Move(1); }

void CLevelSetEditorWindow::ShiftCurrentAfterInsert(CPropTazelLevelSet* set, int32_t at, int32_t count) {
  const int32_t current = set->GetCurrentLevelIndex();
  // With current 5, inserting two levels at 3 gives 7, while inserting them at 6 leaves 5.
  if (count > 0 && current >= at) set->SetCurrentLevelIndex(current + count);
}

// The new level takes the selected row's place and pushes that row down; with no selection it goes
// to the end. A negative result from InsertLevel leaves rows and current index untouched.
void CLevelSetEditorWindow::OnInsert() {
  CPropTazelLevelSet* set = GetCurrentLevelSet();
  if (!m_bEditable || set == nullptr) return;
  const int32_t selected = GetSelectedRow();
  const int32_t at = selected >= 0 ? selected : static_cast<int32_t>(set->GetNumLevels());
  if (set->InsertLevel(static_cast<uint32_t>(at), nullptr) < 0) return;
  ShiftCurrentAfterInsert(set, at, 1);
  Refill();
  SelectRow(at);
}

void CLevelSetEditorWindow::OnDelete() {
  CPropTazelLevelSet* set = GetCurrentLevelSet();
  if (!m_bEditable || set == nullptr) return;
  const int32_t row = GetSelectedRow();
  const int32_t current = set->GetCurrentLevelIndex();
  // The current level and the last remaining level cannot be deleted, so the current index still
  // names an existing level afterwards.
  if (row < 0 || set->GetNumLevels() < 2 || row == current) return;
  if (row >= static_cast<int32_t>(set->GetNumLevels())) return;
  set->DeleteLevel(static_cast<uint32_t>(row));
  // Levels after the deleted one move up by one: with current 5, deleting row 2 makes it 4.
  if (current > row) set->SetCurrentLevelIndex(current - 1);
  Refill();
  // m_Rows already has the new count here. Deleting row 7 of 8 leaves 7 rows, so row 6 is
  // selected; deleting row 2 selects the level that moved into row 2.
  SelectRow(row < m_Rows.GetCount() ? row : m_Rows.GetCount() - 1);
}

// Needs no editable window, as the set is only read.
void CLevelSetEditorWindow::OnCopy() {
  CPropTazelLevelSet* set = GetCurrentLevelSet();
  const int32_t row = GetSelectedRow();
  if (set == nullptr || row < 0 || row >= static_cast<int32_t>(set->GetNumLevels())) return;
  if (CPropTazelLevelStyleSheet* level = set->GetLevel(row)) GetClipboard()->CopyObject(level);
}

void CLevelSetEditorWindow::OnCopyAll() {
  // The whole set is copied as one object; OnPaste recognises it by its class and inserts its
  // levels one by one.
  if (CPropTazelLevelSet* set = GetCurrentLevelSet()) GetClipboard()->CopyObject(set);
}

void CLevelSetEditorWindow::OnPaste() {
  CPropTazelLevelSet* set = GetCurrentLevelSet();
  if (!m_bEditable || set == nullptr) return;
  const int32_t selected = GetSelectedRow();
  const int32_t at = selected >= 0 ? selected : m_Rows.GetCount();
  // The pasted object belongs to this function until the set takes it. False keeps plain text from
  // being wrapped as a text object.
  CObject* pasted = GetClipboard()->PasteObject(false);
  if (pasted == nullptr) return;
  int32_t inserted = 0;
  if (pasted->IsKindOf(CPropTazelLevelStyleSheet::SGetClassInfo())) {
    if (set->InsertLevel(static_cast<uint32_t>(at), static_cast<CPropTazelLevelStyleSheet*>(pasted)) >= 0) {
      inserted = 1;
      // The set has taken the level, so the pointer is cleared to keep the delete below from
      // freeing it. After a failed insert it stays set and the level is freed there.
      pasted = nullptr;
    }
  } else if (pasted->IsKindOf(CPropTazelLevelSet::SGetClassInfo())) {
    auto* from = static_cast<CPropTazelLevelSet*>(pasted);
    for (uint32_t i = 0; i < from->GetNumLevels(); ++i) {
      CPropTazelLevelStyleSheet* level = from->GetLevel(static_cast<int32_t>(i));
      // Each level is cloned because the pasted set is deleted below and must not share levels
      // with the current set.
      auto* copy = level ? static_cast<CPropTazelLevelStyleSheet*>(level->Clone()) : nullptr;
      if (copy == nullptr) continue;
      // The position counts inserted levels, not i, so skipped ones leave no gap: at 3, with the
      // second of three levels null, the others land at 3 and 4.
      if (set->InsertLevel(static_cast<uint32_t>(at + inserted), copy) < 0) {
        delete copy;
        // The first refused insert ends the loop; levels inserted before it stay and are counted
        // below.
        break;
      }
      ++inserted;
    }
  }
  delete pasted;
  // An object of another class also ends here, after being freed, with rows and selection
  // unchanged.
  if (inserted == 0) return;
  ShiftCurrentAfterInsert(set, at, inserted);
  Refill();
  SelectRow(at);
}

bool CLevelSetEditorWindow::OnKeyDown(int32_t key) {
  if ((key == 6 || key == 10) && ShiftHeld()) {
    Move(key == 6 ? -1 : 1);
    // The key counts as handled even when Move can do nothing, for example at the first row, so
    // the base class does not act on it as well.
    return true;
  }
  return CJFramedWindow::OnKeyDown(key);
}

void CLevelSetEditorWindow::OnChildNotify(CJWindow* child, int32_t code) {
  if (child == m_pListBox && code == 0) {
    OnEdit();
    return;
  }
  if (code == 0 && child != nullptr) {
    // Indexed like m_pButtons, so the order here has to match the enum; a new button needs an
    // entry in both places.
    void (CLevelSetEditorWindow::*const handlers[kButtonCount])() = {
        &CLevelSetEditorWindow::OnEdit,     &CLevelSetEditorWindow::OnMoveUp,
        &CLevelSetEditorWindow::OnMoveDown, &CLevelSetEditorWindow::OnInsert,
        &CLevelSetEditorWindow::OnDelete,   &CLevelSetEditorWindow::OnCopy,
        &CLevelSetEditorWindow::OnCopyAll,  &CLevelSetEditorWindow::OnPaste,
    };
    for (int32_t i = 0; i < kButtonCount; ++i) {
      if (child == m_pButtons[i]) {
        (this->*handlers[i])();
        return;
      }
    }
  }
  CJFramedWindow::OnChildNotify(child, code);
}

// The window is built without a parent and then handed to the root. The root is checked first, so
// nothing is allocated when there is none to take it.
CLevelSetEditorWindow* OpenLevelSetEditorWindow(CJWindow* root) {
  if (root == nullptr) return nullptr;
  auto* window = new CLevelSetEditorWindow(nullptr);
  root->AddToTopLevel(window, 6);
  return window;
}
