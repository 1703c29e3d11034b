/*
 * Shows the shared scraps as rows and turns button presses into edits of the shared copy or copies
 * to the clipboard. A row's id is the index of its scrap, so Refresh gives even a null scrap a
 * row, and the Delete and Copy handlers use the selected id directly. Add and Delete raise
 * g_Generation; Update compares it with the value its window last saw and refills the rows when
 * they differ. The constructor acquires the shared data before building the controls.
 */
#include "editor/ScrapBookWindow.h"

#include <algorithm>
#include <memory>

#include "core/Clipboard.h"
#include "core/ClipboardData.h"
#include "core/LocalizedString.h"
#include "editor/EditorToolPalette.h"
#include "editor/ScrapBook.h"
#include "frame/ProxyFrame.h"
#include "object/DynamicProperties.h"
#include "object/ObjectClipboard.h"
#include "object/StringProperty.h"
#include "ui/Button.h"
#include "ui/Header.h"
#include "ui/ListBox.h"
#include "vector/Font.h"

namespace {

CLocalizedString g_ContentsColumn("Contents", "scrap book column");
CLocalizedString g_CommentColumn("Comment", "scrap book column");

// Every window's Add and Delete count here, so the others know to fill their rows again.
uint32_t g_Generation = 0;

// Returns an empty string both for a null object and for one without a comment field, so callers
// need no check of their own.
DString CommentOf(CObject* object) {
  DString comment;
  if (void* field = object ? FindDynamicField(object, GetCommentProperty()) : nullptr)
    GetCommentProperty()->ValueToText(field, comment);
  return comment;
}

}  // namespace

CScrapBookWindow::CScrapBookWindow(CJWindow* parent) : CJFramedWindow(parent, DString("Scrap Book")) {
  m_pData = AcquireScrapBookData();
  m_SeenGeneration = g_Generation;
  const int32_t unit = Unit();
  // Spacings are stored in eight signed bits, hence the cap. A line height of 20 gives a unit of 4
  // and spacings of 8 and 4; a unit of 80 would give 160, held at 127.
  m_nSpacingX = int8_t(std::min(2 * unit, 127));  // the outer margin
  m_nSpacingY = int8_t(std::min(unit, 127));      // between controls
  SetRectXYWH(200, 480 - 43, 200, 43);
  AddCloseButton();
  AddTransparencyButton();
  AddResizeControl();

  const uint32_t pixels = kPlacePixelGaps;
  const int32_t outer = m_nSpacingX;
  const int32_t spacing = m_nSpacingY;
  m_pAddButton = new CJButton(this, "Add", nullptr);
  m_pAddButton->SizeToTitle();
  m_pAddButton->SetToolTipText("Add the current contents of the clipboard to the scrap book", 1);
  AddChild(m_pAddButton, 1, nullptr, outer, outer, pixels);

  m_pHeader = new CJHeader(this);
  m_pHeader->SetWidth(100);
  m_pHeader->AddColumn("#", 20, nullptr, 0, false, 0);
  m_pHeader->AddColumn(g_ContentsColumn.GetText(), 120, nullptr, 0, true, 0);
  m_pHeader->AddColumn(g_CommentColumn.GetText(), 120, nullptr, 0, true, 0);
  AddChild(m_pHeader, 7, m_pAddButton, outer, spacing, pixels);

  m_pListBox = new CJListBox(this, static_cast<VirtualArray*>(nullptr), nullptr, 0, 0);
  m_pListBox->SetHeader(m_pHeader);
  m_pListBox->SetWidth(100);
  m_pListBox->SetVisibleRows(5);
  AddChild(m_pListBox, 7, m_pHeader, outer, 0, pixels);
  Refresh();

  m_pDeleteButton = new CJButton(this, "Delete", nullptr);
  m_pDeleteButton->SizeToTitle();
  m_pDeleteButton->SetToolTipText("Delete the selected item from the scrap book", 1);
  AddChild(m_pDeleteButton, 7, m_pListBox, outer, spacing, pixels);

  m_pCopyButton = new CJButton(this, "Copy", nullptr);
  m_pCopyButton->SizeToTitle();
  m_pCopyButton->SetHotKey(13);
  m_pCopyButton->SetToolTipText("Copy the selected scrap to the clipboard (or just double click on item)", 1);
  AddChild(m_pCopyButton, 13, m_pDeleteButton, spacing, 0, pixels);

  LoadSettings(kSettingsSection, true);
  m_pHeader->LoadColumnWidths();
  // SetRect skips LayOut until m_bBuilt is set, because the controls may not exist yet. This call
  // therefore does the first layout, after the settings and column widths are loaded.
  LayOut();
  m_bBuilt = 1;
}

// The list box is detached from m_Rows before they are emptied, so that it never refers to rows
// that are gone. The release comes last, since it may save and delete the shared copy.
CScrapBookWindow::~CScrapBookWindow() {
  m_pHeader->SaveColumnWidths();
  m_pListBox->SetList(nullptr, nullptr);
  m_Rows.RemoveAll();
  m_pData = nullptr;
  ReleaseScrapBookData();
}

int32_t CScrapBookWindow::Unit() { return JWindowLineHeight(GetFont()) / 5; }

// Pins the two lower buttons to the bottom edge and gives the list what is left. With a height of
// 300, a button of 20, a margin of 8, a spacing of 4 and the list top at 60, rowTop is 272 and the
// list gets 208. A remainder of 10 or less keeps the old list height.
void CScrapBookWindow::LayOut() {
  if (!m_pDeleteButton) return;
  const int32_t outer = m_nSpacingX;
  const int32_t spacing = m_nSpacingY;
  const int32_t rowTop = GetHeight() - m_pDeleteButton->GetHeight() - outer;
  m_pDeleteButton->MoveToY(rowTop);
  m_pCopyButton->MoveToY(rowTop);
  const CRect& list = m_pListBox->GetRect();
  const int32_t height = rowTop - list.top - spacing;
  if (height > 10) m_pListBox->SetHeight(height);
  const int32_t width = GetWidth() - list.left - outer;
  m_pListBox->SetWidth(width);
  m_pHeader->SetWidth(width);
  m_pHeader->m_FitWidth = width;
  m_pHeader->UpdateColumnOffsets();
}

void CScrapBookWindow::SetRect(const CRect& rect) {
  CJFramedWindow::SetRect(rect);
  if (m_bBuilt) LayOut();
}

// The selection is kept by row number, not by scrap. After deleting row 1 of 4, the scrap that
// moved up to row 1 is selected; after deleting the last, row 3, the count is 3 and nothing is
// selected again.
void CScrapBookWindow::Refresh() {
  const int32_t selected = m_pListBox->GetSelectedId();
  m_Rows.RemoveAll();
  for (uint32_t i = 0; m_pData && i < m_pData->GetCount(); ++i) {
    CObject* scrap = m_pData->GetScrap(i);
    DString description;
    if (scrap) scrap->GetDescription(description, nullptr);
    const DString comment = CommentOf(scrap);
    DString row;
    row.Format("%u\t%s\t%s", i + 1, description.GetText() ? description.GetText() : "",
               comment.GetText() ? comment.GetText() : "");
    const int32_t at = m_Rows.AddNamedItem(row, i);
    if (!comment.IsEmpty()) m_Rows.SetItemDescription(at, comment);
  }
  m_pListBox->SetList(&m_Rows, nullptr);
  if (selected >= 0 && selected < m_Rows.GetCount()) m_pListBox->SelectItemById(selected, true);
  m_SeenGeneration = g_Generation;
}

// The pasted object belongs to this method until InsertFirst takes it, so without shared data it
// is deleted here. Refresh also records the new generation, which spares this window a second
// refill in Update.
void CScrapBookWindow::OnAdd() {
  CObject* object = GetClipboard()->PasteObject(true);
  if (!object || !m_pData) {
    delete object;
    return;
  }
  m_pData->InsertFirst(object);
  ++g_Generation;
  Refresh();
  m_pListBox->SelectItemById(0, false);
}

void CScrapBookWindow::OnDelete() {
  const int32_t row = m_pListBox->GetSelectedId();
  if (row < 0 || !m_pData || static_cast<uint32_t>(row) >= m_pData->GetCount()) return;
  m_pData->DeleteScrap(static_cast<uint32_t>(row));
  ++g_Generation;
  Refresh();
}

void CScrapBookWindow::OnCopy() {
  const int32_t row = m_pListBox->GetSelectedId();
  if (row < 0 || !m_pData) return;
  if (CObject* scrap = m_pData->GetScrap(static_cast<uint32_t>(row))) GetClipboard()->CopyObject(scrap);
}

void CScrapBookWindow::OnChildNotify(CJWindow* child, int32_t code) {
  if (code == 0 && child != nullptr) {
    if (child == m_pAddButton) return OnAdd();
    if (child == m_pDeleteButton) return OnDelete();
    if (child == m_pCopyButton || child == m_pListBox) return OnCopy();
  }
  CJFramedWindow::OnChildNotify(child, code);
}

void CScrapBookWindow::Update(float dt) {
  if (m_SeenGeneration != g_Generation) Refresh();
  CJFramedWindow::Update(dt);
}

const DString& CScrapBookWindow::GetClipboardDescription() {
  if (ClipboardHoldsText()) {
    // Text costs nothing to read and may come from another program at any time.
    m_Description = GetClipboardText();
    // Forgets the cached object description, so the next object is read even if its change count
    // equals the remembered one.
    m_bDescribed = false;
    return m_Description;
  }
  const uint32_t change = GetClipboardChangeCount();
  if (m_bDescribed && change == m_DescribedChange) return m_Description;
  m_bDescribed = true;
  m_DescribedChange = change;
  m_Description = DString();
  std::unique_ptr<CObject> object(GetClipboard()->PasteObject(false));
  if (object) object->GetDescription(m_Description, nullptr);
  return m_Description;
}

// The clipboard line is drawn after the back decoration, which would otherwise cover it, and
// starts one margin to the right of the Add button.
void CScrapBookWindow::Draw(COffsetClippedProxyFrame* target) {
  DrawDecorationBack(target);
  const DString& text = GetClipboardDescription();
  CFont* font = GetFont();
  if (font && !text.IsEmpty()) {
    const int32_t outer = m_nSpacingX;
    font->DrawText(target, m_pAddButton->GetRect().right + outer, GetTopInset() + outer, text, 0, 0);
  }
  CJPanelWindow::Draw(target);
  DrawDecorationFront(target);
}

CScrapBookWindow* CreateScrapBookWindow(CJWindow* parent) {
  if (!parent) return nullptr;
  auto* window = new CScrapBookWindow(parent);
  parent->AddChildInFront(window, 0, nullptr, 0, 0, 0);
  return window;
}

void OpenScrapBookWindow(CJWindow* parent) { CreateScrapBookWindow(parent); }
