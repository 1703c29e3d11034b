/*
 * Shows the items of a list as a grid of preview cells beside a tree of its folders, and opens the
 * chosen item or reports it to a callback. ShowTree points the tree box and the grid at a list; a
 * folder selected in the box comes back through OnChildNotify, and FillForFolder then makes the
 * cells. The grid notifies its window with code 1 when the selection changes and code 0 when a
 * cell is opened. Items not yet loaded get a placeholder, which Update replaces one at a time when
 * m_AutoLoadDue is reached. Cell positions are valid only after LayoutCells, so changes to the
 * cells set m_bLayoutDirty.
 */
#include "editor/AssetBrowser.h"

#include <algorithm>

#include "blit/TransparentMaskBlitType.h"
#include "core/Application.h"
#include "core/ConfigFile.h"
#include "core/FileUtils.h"
#include "core/VirtualArray.h"
#include "editor/AssetDependencyBrowser.h"
#include "editor/PropertyWindow.h"
#include "editor/SkinBrowseView.h"
#include "frame/Frame.h"
#include "frame/ProxyFrame.h"
#include "frame/StandAloneFrame.h"
#include "object/FileNameRequest.h"
#include "object/ListFolderTree.h"
#include "object/ListRegistry.h"
#include "object/ResourceList.h"
#include "platform/Keyboard.h"
#include "port/Clock.h"
#include "ui/Button.h"
#include "ui/Callback.h"
#include "ui/ListBox.h"
#include "ui/Menu.h"
#include "ui/SkinTheme.h"
#include "vector/Font.h"
#include "vector/FontList.h"

namespace {

// Delay between adding a placeholder cell and the first automatic load, so that leafing through
// folders does not start loading at each one.
constexpr uint32_t kFirstLoadDelayMs = 1500;
// Upper limit for the pause LoadCell leaves before the next automatic load.
constexpr uint32_t kLongestLoadWaitMs = 10000;
// Narrower views are padded to this width, which leaves room for the name below them.
constexpr int32_t kMinimumViewWidth = 80;
// Cells at least this wide draw their name on one unwrapped line.
constexpr int32_t kNameOnlyWidth = 1000;
// Marks a view without a picture: the right edge lies left of the left one, which MeasureCell
// takes as an empty box.
constexpr int32_t kNoExtent = -9999;

CFont* FontNamed(const char* name) {
  CFontList& fonts = GetFontList();
  const int32_t index = fonts.Find(name);
  return index >= 0 ? fonts.GetAt(index) : nullptr;
}

// Falls back from one named font to the next, then to the second font in the list. It can return
// null, which CBrowseTextView accepts by drawing nothing and measuring 0 by 0.
CFont* PlaceholderFont() {
  if (CFont* font = FontNamed("Character Dialog")) return font;
  if (CFont* font = FontNamed("Med Gold")) return font;
  CFontList& fonts = GetFontList();
  return fonts.GetCount() > 1 ? fonts.GetAt(1) : nullptr;
}

bool KeyHeld(uint32_t left, uint32_t right) {
  CKeyboard* keyboard = GetKeyboard();
  return keyboard && (keyboard->IsKeyDown(left) || keyboard->IsKeyDown(right));
}

// Wrap-safe: a due time in the past of now by less than half the tick range has come.
bool HasCome(uint32_t due, uint32_t now) { return static_cast<int32_t>(now - due) >= 0; }

CResourceListBase* AsResourceList(VirtualArray* list) {
  return list && list->IsResourceList() ? static_cast<CResourceListBase*>(list) : nullptr;
}

CFrame* StandAloneFrame(const char* name) {
  CStandAloneFrameList& frames = GetStandAloneFrameList();
  const int32_t index = frames.Find(name);
  return index >= 0 ? frames.GetAt(index) : nullptr;
}

// Counts by cutting off what BreakLine takes for each line. It stops when a step takes nothing and
// after 100 lines, so odd text cannot loop forever. Text without a font counts as one line, empty
// text as none.
int32_t CountLines(CFont* font, const DString& text, int32_t width) {
  if (font == nullptr || text.IsEmpty()) return text.IsEmpty() ? 0 : 1;
  int32_t lines = 0;
  DString rest = text;
  while (!rest.IsEmpty() && lines < 100) {
    const int32_t taken = font->BreakLine(rest, width, nullptr, true);
    if (taken <= 0) break;
    rest = rest.MidFrom(static_cast<uint32_t>(taken));
    rest.TrimLeft();
    ++lines;
  }
  return std::max(lines, 1);
}

ItemPreviewFactory FactoryOf(VirtualArray* list) { return GetBrowseViewFactory(list); }

}  // namespace

ItemPreviewFactory GetBrowseViewFactory(VirtualArray* list) {
  // Skins show a live sample of themselves.
  if (list == &GetSkinList()) return &MakeSkinView;
  CResourceListBase* resources = AsResourceList(list);
  CListRegistryEntry* entry = resources ? GetListRegistry().FindEntryForList(resources) : nullptr;
  // The registry entry's tag carries the factory's address as a plain value, so it must have been
  // stored from a function of exactly this type. A null result is replaced by MakeNameOnlyView in
  // ShowTree and SetList.
  return entry ? reinterpret_cast<ItemPreviewFactory>(entry->m_Tag) : nullptr;
}

void OpenItemInPropertyWindow(CObject* object) {
  if (object) OpenPropertyWindow(object, object);
}

// ---- Views -------------------------------------------------------------------------------

CBrowseTextView::CBrowseTextView(CResourceListBase* list, int32_t index, const DString& text, CFont* font)
    : CVisitorBase(list, index), m_Text(text), m_pFont(font) {}

void CBrowseTextView::Draw(CFrameInterface* frame, int32_t x, int32_t y) {
  if (m_pFont) m_pFont->DrawText(frame, x, y, m_Text, CFont::kAlignLeft, 0);
}

void CBrowseTextView::GetBounds(CRect& bounds) {
  bounds = CRect{0, 0, m_pFont ? m_pFont->GetStringWidth(m_Text) : 0, m_pFont ? m_pFont->GetPointSize() : 0};
}

CBrowseFrameView::CBrowseFrameView(CResourceListBase* list, int32_t index, CFrame* frame)
    : CVisitorBase(list, index), m_pFrame(frame) {}

void CBrowseFrameView::Draw(CFrameInterface* frame, int32_t x, int32_t y) {
  if (!m_pFrame || !frame) return;
  auto* standAlone = dynamic_cast<CStandAloneFrame*>(m_pFrame);
  // A stand-alone frame brings its own blit type; other frames are drawn with the transparent
  // mask.
  frame->BlitAt(m_pFrame, x, y, standAlone ? standAlone->GetBlitType() : GetTransparentMaskBlitType());
}

void CBrowseFrameView::GetBounds(CRect& bounds) {
  if (!m_pFrame || m_pFrame->GetWidth() <= 0 || m_pFrame->GetHeight() <= 0) {
    bounds = CRect{0, 0, kNoExtent, kNoExtent};
    return;
  }
  m_pFrame->GetBounds(bounds);
}

CVisitorBase* MakeNameOnlyView(CResourceListBase* list, int32_t index) {
  return new CBrowseNameView(list, index);
}

// ---- Folder-only tree --------------------------------------------------------------------

int32_t CFolderOnlyTreeSource::GetRoot() { return m_pTree->GetRoot(); }
int32_t CFolderOnlyTreeSource::GetParent(int32_t entry) { return m_pTree->GetParent(entry); }
void CFolderOnlyTreeSource::GetEntryText(DString& out, int32_t entry) { m_pTree->GetEntryText(out, entry); }
void CFolderOnlyTreeSource::GetEntryDisplayText(DString& out, int32_t entry) {
  m_pTree->GetEntryDisplayText(out, entry);
}
void CFolderOnlyTreeSource::GetFullPath(DString& out, int32_t entry) { m_pTree->GetFullPath(out, entry); }
VirtualArray* CFolderOnlyTreeSource::GetList() { return m_pTree->GetList(); }

// A node counts as a folder only if it has children, so an empty folder is left out here and
// appears as an item in the grid. The count must use the same test as GetChild.
int32_t CFolderOnlyTreeSource::GetChildCount(int32_t entry) {
  int32_t count = 0;
  for (int32_t i = 0, n = m_pTree->GetChildCount(entry); i < n; ++i)
    if (m_pTree->GetChildCount(m_pTree->GetChild(entry, i)) > 0) ++count;
  return count;
}

// The index counts folders only, because the decrement is reached just for nodes with children.
// With children item, folder A, item, folder B, index 1 gives B.
int32_t CFolderOnlyTreeSource::GetChild(int32_t entry, int32_t index) {
  for (int32_t i = 0, n = m_pTree->GetChildCount(entry); i < n; ++i) {
    const int32_t child = m_pTree->GetChild(entry, i);
    if (m_pTree->GetChildCount(child) > 0 && index-- == 0) return child;
  }
  return -1;
}

// ---- Split bar ---------------------------------------------------------------------------

CSplitBar::CSplitBar(CJWindow* parent) : CJWindow(parent, "Split Bar") { SetRectXYWH(0, 0, 8, 8); }

void CSplitBar::SetRange(int32_t smallest, int32_t largest) {
  m_Smallest = smallest;
  // The upper limit is raised to the lower one if needed, since std::clamp in OnDrag requires an
  // ordered range: SetRange(20, -5) gives 20 to 20.
  m_Largest = std::max(smallest, largest);
}

bool CSplitBar::OnDrag(CJPoint point, CJPoint, uint32_t buttonBits, int32_t& cursor) {
  if (!(buttonBits & 1)) return false;
  cursor = 8;
  const CJPoint local = ToContentPoint(point);
  // The pointer is relative to the bar, so adding it to the bar's left edge gives the new edge:
  // 130 with the pointer at 12 moves to 142. The parent is told only when the clamped value
  // differs.
  const int32_t left = std::clamp(m_Rect.left + local.x, m_Smallest, m_Largest);
  if (left != m_Rect.left) {
    MoveToX(left);
    NotifyParent(1);
  }
  return true;
}

void CSplitBar::Draw(COffsetClippedProxyFrame* target) {
  DrawJWindowFrame(GetFont(), target, CRect{0, 0, GetWidth(), GetHeight()}, true, 15, 0);
}

// ---- Image browser -----------------------------------------------------------------------

CImageBrowserWindow::CImageBrowserWindow(CJWindow* parent) : CJWindow(parent, "Image Browser Window") {
  m_SelectionColour.Set(101, 91, 85, 255);
  m_pNameFont = FontNamed("Small Gold");
  SetFocusable(true);
}

CImageBrowserWindow::~CImageBrowserWindow() {
  Clear();
  delete m_pNewItemRequest;
  delete m_pRetiredRequest;
}

// Clears first, because the views in the cells were made for the old list. The cells for the new
// list are added later by the caller.
void CImageBrowserWindow::SetList(VirtualArray* list, CListFolderTree* tree, ItemPreviewFactory factory) {
  Clear();
  m_pList = list;
  m_pTree = tree;
  m_Factory = factory ? factory : &MakeNameOnlyView;
  // The old request's dialog may still be open: it lives until the next replacement.
  delete m_pRetiredRequest;
  m_pRetiredRequest = m_pNewItemRequest;
  m_pNewItemRequest = list ? list->CreateFileRequest() : nullptr;
}

// Frees the views along with their cells and cancels a planned load. The parent is not notified
// that the selection is gone.
void CImageBrowserWindow::Clear() {
  for (CBrowseCell* cell : m_Cells) {
    delete cell->m_pView;
    delete cell;
  }
  m_Cells.clear();
  m_SelectedCell = -1;
  m_HoveredCell = -1;
  m_AutoLoadDue = 0;
  SetScrollPosition(0, 0);
  m_bLayoutDirty = 1;
}

// In m_AutoLoadDue 0 means no load is planned and 1 means at the next Update. A tick value of
// exactly 0 is moved to 1 so that it is not taken for none.
void CImageBrowserWindow::ScheduleDue(uint32_t due) { m_AutoLoadDue = due == 0 ? 1 : due; }

// Sizes a cell from its view's bounds, at least 80 wide plus a margin of 2 on each side, with the
// wrapped name below. A view of 50 by 40 is widened by 15 on both sides to 80, giving a cell 84
// wide and 44 high plus the name lines.
CBrowseCell* CImageBrowserWindow::MeasureCell(CVisitorBase* view, int32_t node, bool pending) {
  auto* cell = new CBrowseCell;
  cell->m_pView = view;
  cell->m_bPending = pending ? 1 : 0;
  cell->m_Node = node;
  CRect r{0, 0, 0, 0};
  if (view) view->GetBounds(r);
  if (r.right <= r.left) r = CRect{0, 0, 0, 0};
  const int32_t width = r.right - r.left;
  if (width < kMinimumViewWidth) {
    const int32_t d = (kMinimumViewWidth - width) / 2;
    r.left -= d;
    r.right += d;
  }
  r.left -= 2;
  r.top -= 2;
  r.right += 2;
  r.bottom += 2;
  cell->m_Width = static_cast<uint32_t>(r.right - r.left);
  DString name;
  if (m_pTree) m_pTree->GetFullPath(name, node);
  cell->m_Name = DString(GetFileNamePart(name.GetText()));
  CFont* font = m_pNameFont ? m_pNameFont : GetFont();
  cell->m_NameLines = CountLines(font, cell->m_Name, static_cast<int32_t>(cell->m_Width));
  const int32_t pointSize = font ? font->GetPointSize() : 0;
  cell->m_Height = static_cast<uint32_t>(r.bottom - r.top + pointSize * cell->m_NameLines);
  // Offsets from the cell's corner to the view's own origin. For the 50-wide view with bounds
  // starting at 0, this is 15 + 2 = 17 across and 2 down.
  cell->m_ViewOffsetX = -r.left;
  cell->m_ViewOffsetY = -r.top;
  return cell;
}

// Puts the parent folder's cell first, except at the root, then one for each child that has
// children. A cell's node is the folder it leads to, so the parent cell needs no special case when
// activated.
void CImageBrowserWindow::AddFolderCells(int32_t folder) {
  if (m_pTree == nullptr) return;
  // Kept for CreateNewAsset, which offers this folder as the new item's location.
  m_pTree->GetFullPath(m_CurrentFolderPath, folder);
  CResourceListBase* list = AsResourceList(m_pList);
  if (folder != m_pTree->GetRoot()) {
    const int32_t parent = m_pTree->GetParent(folder);
    m_Cells.push_back(
        MeasureCell(new CBrowseFrameView(list, parent, StandAloneFrame("Parent Folder")), parent, false));
  }
  for (int32_t i = 0, n = m_pTree->GetChildCount(folder); i < n; ++i) {
    const int32_t child = m_pTree->GetChild(folder, i);
    if (m_pTree->GetChildCount(child) > 0)
      m_Cells.push_back(
          MeasureCell(new CBrowseFrameView(list, child, StandAloneFrame("Large Folder")), child, false));
  }
  m_bLayoutDirty = 1;
}

void CImageBrowserWindow::AddItemCell(int32_t node) {
  CResourceListBase* list = AsResourceList(m_pList);
  // Name-only cells need nothing from the item itself, so they are made at once even when it is
  // not loaded.
  const bool placeholder =
      m_pTree && m_pList && !m_pList->IsItemLoaded(node) && m_Factory != &MakeNameOnlyView;
  if (placeholder) {
    m_Cells.push_back(
        MeasureCell(new CBrowseTextView(list, node, DString("Not Loaded"), PlaceholderFont()), node, true));
    // Each further placeholder sets the time anew, so the delay runs from the last one added.
    ScheduleDue(port::PortTickCount() + kFirstLoadDelayMs);
  } else {
    CVisitorBase* view = m_Factory(list, node);
    // Every cell has a view: a factory that gives none is shown by name.
    if (view == nullptr) view = new CBrowseNameView(list, node);
    m_Cells.push_back(MeasureCell(view, node, false));
  }
  m_bLayoutDirty = 1;
}

// Treats children without children as items. With recurse, a subfolder's items are inserted at the
// place where the subfolder stands among its siblings.
void CImageBrowserWindow::AddItemCells(int32_t folder, bool recurse) {
  if (m_pTree == nullptr) return;
  for (int32_t i = 0, n = m_pTree->GetChildCount(folder); i < n; ++i) {
    const int32_t child = m_pTree->GetChild(folder, i);
    if (m_pTree->GetChildCount(child) == 0) {
      AddItemCell(child);
    } else if (recurse) {
      AddItemCells(child, true);
    }
  }
}

// Replaces the cell at the index with one showing the loaded item. The index stays the same, so
// selection and hover remain valid, but pointers to the old cell do not.
void CImageBrowserWindow::LoadCell(int32_t index) {
  if (index < 0 || index >= GetCellCount()) return;
  const uint32_t t0 = port::PortTickCount();
  CBrowseCell* old = m_Cells[size_t(index)];
  const int32_t node = old->m_Node;
  // Called only for its effect of fetching the object; the factory below then makes the view.
  if (m_pList && m_pList->HoldsObjects()) m_pList->GetObjectAt(node);
  CResourceListBase* list = AsResourceList(m_pList);
  CVisitorBase* view = m_Factory ? m_Factory(list, node) : nullptr;
  if (view == nullptr) view = new CBrowseNameView(list, node);
  delete old->m_pView;
  delete old;
  // The new cell is not pending even if the item could not be loaded, so no cell is tried twice
  // and LoadAllPending comes to an end.
  m_Cells[size_t(index)] = MeasureCell(view, node, false);
  m_bLayoutDirty = 1;
  const uint32_t t1 = port::PortTickCount();
  // Waits twice as long as this load took, to keep the window usable between loads: 300 ms gives a
  // pause of 600, while 8000 ms is held to 10000. The unsigned difference stays right when the
  // tick counter wraps.
  ScheduleDue(t1 + std::min<uint32_t>(2 * (t1 - t0), kLongestLoadWaitMs));
}

bool CImageBrowserWindow::HasPendingCells() const {
  return std::any_of(m_Cells.begin(), m_Cells.end(), [](const CBrowseCell* c) { return c->m_bPending != 0; });
}

// The selected cell goes first, then the one under the pointer, then the first placeholder in grid
// order.
void CImageBrowserWindow::LoadNextPending() {
  auto pending = [&](int32_t i) { return i >= 0 && i < GetCellCount() && m_Cells[size_t(i)]->m_bPending; };
  if (pending(m_SelectedCell)) return LoadCell(m_SelectedCell);
  if (pending(m_HoveredCell)) return LoadCell(m_HoveredCell);
  for (int32_t i = 0; i < GetCellCount(); ++i)
    if (pending(i)) return LoadCell(i);
}

// Loads everything within this call and ignores the timer, so it returns only when no placeholder
// is left.
void CImageBrowserWindow::LoadAllPending() {
  while (HasPendingCells()) LoadNextPending();
}

// Switching on with placeholders present plans a load for the next Update, but leaves a time
// already set as it is. Switching off drops the plan; LoadCell may set a new one, which Update
// then discards.
void CImageBrowserWindow::SetAutoLoad(bool on) {
  m_bAutoLoad = on ? 1 : 0;
  if (!on) {
    m_AutoLoadDue = 0;
  } else if (HasPendingCells() && m_AutoLoadDue == 0) {
    m_AutoLoadDue = 1;
  }
}

void CImageBrowserWindow::Update(float seconds) {
  if (m_AutoLoadDue != 0 && (m_AutoLoadDue == 1 || HasCome(m_AutoLoadDue, port::PortTickCount()))) {
    // Cleared before loading, because LoadCell sets the time for the following one. When nothing
    // is pending no new time is set and the timer rests.
    m_AutoLoadDue = 0;
    if (m_bAutoLoad) LoadNextPending();
  }
  for (CBrowseCell* cell : m_Cells)
    if (cell->m_pView) cell->m_pView->Update(seconds);
  if (m_bLayoutDirty) LayoutCells();
  CJWindow::Update(seconds);
}

void CImageBrowserWindow::SetRect(const CRect& rect) {
  CJWindow::SetRect(rect);
  // A SetRect caused by LayoutCells' own SetScrollRange call must not ask for another layout.
  if (!m_bInsideScrollUpdate) m_bLayoutDirty = 1;
}

// Places cells from left to right in rows and starts a new row when a cell would cross the right
// margin. With width 300, margin 10 and cells 84 wide, three end at 262; a fourth would reach 346,
// beyond 290, and wraps.
void CImageBrowserWindow::LayoutCells() {
  const int32_t w = GetClientWidth();
  const int32_t m = GetSpacingX();
  int32_t x = m, y = m, rowHeight = 0, widest = 0;
  size_t rowStart = 0;
  auto closeRow = [&](size_t end) {
    // Aligns the cells of a finished row at their bottoms, which needs the height of its tallest
    // cell. In a row 100 high, a cell of 60 gets an offset of 40: its bottom moves down, while m_Y
    // stays at the row's top and Draw shifts the picture.
    for (size_t i = rowStart; i < end; ++i) {
      CBrowseCell* c = m_Cells[i];
      c->m_RowOffset = rowHeight - static_cast<int32_t>(c->m_Height);
      c->m_Bottom += c->m_RowOffset;
    }
    rowStart = end;
  };
  for (size_t i = 0; i < m_Cells.size(); ++i) {
    CBrowseCell* c = m_Cells[i];
    const int32_t cw = static_cast<int32_t>(c->m_Width), ch = static_cast<int32_t>(c->m_Height);
    // The test for x > m lets a cell wider than the window stand alone in its row instead of
    // wrapping again.
    if (x > m && w - m < x + cw) {
      closeRow(i);
      y += rowHeight;
      x = m;
      rowHeight = 0;
    }
    c->m_X = x;
    c->m_Y = y;
    c->m_Right = x + cw;
    c->m_Bottom = y + ch;
    c->m_RowOffset = 0;
    rowHeight = std::max(rowHeight, ch);
    widest = std::max(widest, c->m_Right);
    x += cw;
  }
  closeRow(m_Cells.size());
  const int32_t height = y + m + rowHeight;
  m_bInsideScrollUpdate = 1;
  if (height != GetScrollContentHeight() || widest != GetScrollContentWidth()) SetScrollRange(widest, height);
  m_bInsideScrollUpdate = 0;
  m_bLayoutDirty = 0;
}

// Right and bottom edges are excluded, so neighbouring cells do not overlap. A point between or
// beyond the cells gives -1.
int32_t CImageBrowserWindow::GetCellAtContentPoint(CJPoint p) const {
  for (int32_t i = 0; i < GetCellCount(); ++i) {
    const CBrowseCell* c = m_Cells[size_t(i)];
    if (p.x >= c->m_X && p.x < c->m_Right && p.y >= c->m_Y && p.y < c->m_Bottom) return i;
  }
  return -1;
}

void CImageBrowserWindow::Draw(COffsetClippedProxyFrame* target) {
  if (m_bLayoutDirty) LayoutCells();
  CFont* font = m_pNameFont ? m_pNameFont : GetFont();
  const int32_t shrink = JWindowLineHeight(GetFont()) / 5;
  const int32_t pointSize = font ? font->GetPointSize() : 0;
  // The hovered cell is found anew in each draw, and LoadNextPending uses the latest result.
  m_HoveredCell = -1;
  CMouse* mouse = GetMouse();
  int32_t mx = -1, my = -1;
  if (mouse) mouse->GetPosition(&mx, &my);
  const CJPoint pointer = mouse ? ToContentPoint(CJPoint{mx, my}) : CJPoint{-1, -1};
  const bool leftOnly = mouse && mouse->GetButtons() == CMouse::BUTTON_LEFT;
  const CRect visible{GetScrollX(), GetScrollY(), GetScrollX() + GetClientWidth(),
                      GetScrollY() + GetClientHeight()};
  for (int32_t i = 0; i < GetCellCount(); ++i) {
    CBrowseCell* c = m_Cells[size_t(i)];
    const CRect cellRect{c->m_X, c->m_Y, c->m_Right, c->m_Bottom};
    const CRect inner{cellRect.left + shrink, cellRect.top + shrink, cellRect.right - shrink,
                      cellRect.bottom - shrink};
    if (i == m_SelectedCell) target->FillRect(inner, m_SelectionColour);
    // The pointer must lie in the visible part as well as in the cell, since a cell scrolled
    // partly out of view extends beyond the window.
    const bool inside = pointer.x >= cellRect.left && pointer.x < cellRect.right &&
                        pointer.y >= cellRect.top && pointer.y < cellRect.bottom &&
                        pointer.x >= visible.left && pointer.x < visible.right && pointer.y >= visible.top &&
                        pointer.y < visible.bottom;
    if (IsEnabled() && inside && !leftOnly) {
      DrawJWindowFrame(GetFont(), target, cellRect, true, 15, 0);
      DrawJWindowFrame(GetFont(), target, inner, false, 15, 0);
      m_HoveredCell = i;
    }
    if (c->m_pView)
      c->m_pView->Draw(target, c->m_X + c->m_ViewOffsetX, c->m_Y + c->m_ViewOffsetY + c->m_RowOffset);
    if (font == nullptr || c->m_Name.IsEmpty()) continue;
    if (c->m_Width < static_cast<uint32_t>(kNameOnlyWidth)) {
      // The name is placed upwards from the cell's bottom by its number of lines, which is the
      // space MeasureCell reserved for it.
      font->DrawTextWrapped(target, c->m_X, c->m_Bottom - pointSize * c->m_NameLines - 1, c->m_Name,
                            static_cast<int32_t>(c->m_Width), 0, CFont::kAlignCentre);
    } else {
      font->DrawText(target, c->m_X, c->m_Bottom - pointSize - 2, c->m_Name, CFont::kAlignLeft, 0);
    }
  }
  CJWindow::Draw(target);
}

// Accepts -1 to clear the selection and ignores other indices out of range. The parent is notified
// last, after scrolling and loading, and also when the same cell is selected again.
void CImageBrowserWindow::SelectCell(int32_t index) {
  if (index < -1 || index >= GetCellCount()) return;
  m_SelectedCell = index;
  if (index >= 0) {
    // Scrolling needs current positions, and cells may have been added or replaced since the last
    // layout.
    if (m_bLayoutDirty) LayoutCells();
    const CBrowseCell* c = m_Cells[size_t(index)];
    if (c->m_Y < GetScrollY()) SetScrollY(c->m_Y);
    // Checked after the top edge, so a cell taller than the window ends up with its bottom in
    // view.
    if (c->m_Bottom > GetScrollY() + GetClientHeight()) SetScrollY(c->m_Bottom - GetClientHeight());
    // LoadCell deletes this cell, so c must not be used after it.
    if (c->m_bPending) LoadCell(index);
  }
  NotifyParent(1);
}

// Skips nodes with children, so a folder cell is never selected this way. If the item has no cell,
// the selection stays unchanged.
void CImageBrowserWindow::SelectCellOfItem(int32_t item) {
  for (int32_t i = 0; i < GetCellCount(); ++i) {
    const CBrowseCell* c = m_Cells[size_t(i)];
    if (c->m_Node == item && m_pTree && m_pTree->GetChildCount(item) == 0) return SelectCell(i);
  }
}

bool CImageBrowserWindow::OnMouseDown(int32_t button, CJPoint point) {
  if (button != 0 && button != 1) return CJWindow::OnMouseDown(button, point);
  // A press outside the cells gives -1 and clears the selection. Selecting comes before the menu
  // opens, so its commands act on the cell under the pointer.
  SelectCell(GetCellAtContentPoint(ToContentPoint(point)));
  if (button == 1) OpenContextMenu();
  return true;
}

bool CImageBrowserWindow::OnDoubleClick(int32_t button, CJPoint point, bool& alsoPress) {
  (void)point;
  alsoPress = false;
  if (button != 0 || m_SelectedCell < 0) return false;
  NotifyParent(0);
  return true;
}

// The base window gets the key first. Keys 6 and 11 step back and 10 and 12 step forward, stopping
// at the ends without wrapping. With no selection, the first pair picks the first cell and the
// second pair the last.
bool CImageBrowserWindow::OnKeyDown(int32_t key) {
  if (CJWindow::OnKeyDown(key)) return true;
  const int32_t count = GetCellCount();
  switch (key) {
    case 6:
    case 11:
      if (m_SelectedCell < 0 && count > 0)
        SelectCell(0);
      else if (m_SelectedCell > 0)
        SelectCell(m_SelectedCell - 1);
      return true;
    case 10:
    case 12:
      if (m_SelectedCell < 0 && count > 0)
        SelectCell(count - 1);
      else if (m_SelectedCell >= 0 && m_SelectedCell < count - 1)
        SelectCell(m_SelectedCell + 1);
      return true;
    case 13:
      if (m_SelectedCell < 0) return false;
      NotifyParent(0);
      return true;
    case 18:
      OpenContextMenu();
      return true;
    default:
      return false;
  }
}

namespace {

// The context menu's commands on the grid.
class CGridCommands {
 public:
  explicit CGridCommands(CImageBrowserWindow* grid) : m_pGrid(grid) {}
  void Open() { m_pGrid->NotifyParent(0); }
  void Dependencies() { m_pGrid->OpenDependencyBrowser(); }
  void Create() { m_pGrid->CreateNewAsset(); }
  // Passed along with the Open and Dependencies commands, which need a cell; Create works without
  // one and is added without this test.
  bool HasSelection() { return m_pGrid->GetSelectedCell() >= 0; }

 private:
  CImageBrowserWindow* m_pGrid;
};

}  // namespace

void CImageBrowserWindow::OpenContextMenu() {
  CJWindow* root = GetRoot();
  auto* menu = new CJPopupMenu(root);
  // The commands live as long as the window; the menu only borrows them.
  static CGridCommands* s_pCommands = nullptr;
  delete s_pCommands;
  s_pCommands = new CGridCommands(this);
  menu->AddEntry(new CJMenuEntry(
      menu, "Open", MakeCallback(s_pCommands, &CGridCommands::Open, &CGridCommands::HasSelection), 0));
  if (IsFeatureEnabled("Brows Asset Dependencies"))
    menu->AddEntry(new CJMenuEntry(
        menu, "Brows Asset Dependencies",
        MakeCallback(s_pCommands, &CGridCommands::Dependencies, &CGridCommands::HasSelection), 0));
  if (m_pNewItemRequest && IsFeatureEnabled("Create New Asset")) {
    DString title = "Create new ";
    title += m_pNewItemRequest->m_ClassName;
    menu->AddEntry(
        new CJMenuEntry(menu, title.GetText(), MakeCallback(s_pCommands, &CGridCommands::Create), 0));
  }
  root->AddModalToTopLevel(menu, 0);
}

void CImageBrowserWindow::OpenDependencyBrowser() {
  CResourceListBase* list = AsResourceList(m_pList);
  const int32_t registryIndex = list ? GetListRegistry().IndexOfList(list) : -1;
  // Needs a list known to the registry and a selected cell; otherwise nothing opens.
  if (registryIndex < 0 || m_SelectedCell < 0) return;
  const int32_t node = m_Cells[size_t(m_SelectedCell)]->m_Node;
  // The grid's parent is the browser window, so the new window goes into the parent of that one,
  // or into the root when there is none.
  CJWindow* owner = m_pParent && m_pParent->GetParent() ? m_pParent->GetParent() : GetRoot();
  OpenAssetDependencyBrowser(owner, registryIndex, node);
}

void CImageBrowserWindow::OnRequestDone() {
  if (!m_pNewItemRequest || !m_pList) return;
  const int32_t item = m_pList->AddCopyOf(nullptr, m_pNewItemRequest);
  // The handler shows the list again and so reaches SetList while the request is still running its
  // callback. That is why SetList retires the request instead of deleting it at once.
  if (item >= 0 && m_pCreated) m_pCreated(m_pCreatedOwner, item);
}

// Fills in the request and opens its dialog; the item is added only when the request calls
// OnRequestDone. A request that creates no dialog leaves everything as it was.
void CImageBrowserWindow::CreateNewAsset() {
  if (m_pNewItemRequest == nullptr) return;
  m_pNewItemRequest->m_Location = m_CurrentFolderPath;
  m_pNewItemRequest->m_Title = "Create new ";
  m_pNewItemRequest->m_Title += m_pNewItemRequest->m_ClassName;
  m_pNewItemRequest->SetCallback(MakeCallback(this, &CImageBrowserWindow::OnRequestDone));
  CJWindow* root = GetRoot();
  if (CJWindow* dialog = m_pNewItemRequest->CreateDialog(root)) root->AddModalToTopLevel(dialog, 6);
}

// ---- Asset browser -----------------------------------------------------------------------

CAssetBrowserWindow::CAssetBrowserWindow(CJWindow* parent, const DString& title, int32_t mode,
                                         const char* actionLabel, CCallback* onChosen, VirtualArray* list)
    : CJFramedWindow(parent, title), m_pOnChosen(onChosen), m_Mode(mode), m_Section(title) {
  AddCloseButton();
  AddResizeControl();
  SetSize(600, 400);
  MoveTo(20, 20);
  auto add = [&](CJWindow* child) { AddChild(child, 0, nullptr, 0, 0, kPlaceNoGrow); };
  if (mode == kModeListChooser) {
    m_pListChooser = new CJListBox(this, &GetListRegistry(), nullptr, 0, 0);
    m_pListChooser->SetVisibleRows(6);
    add(m_pListChooser);
  }
  m_pFolderTreeBox = new CJListBox(this, static_cast<CListItemSource*>(nullptr), 0, 0);
  add(m_pFolderTreeBox);
  m_pAutoLoad = new CJCheckBox(this, "Auto Load", nullptr);
  m_pAutoLoad->SizeToTitle();
  add(m_pAutoLoad);
  m_pLoadNow = new CJButton(this, "Load Now", nullptr);
  m_pLoadNow->SizeToTitle();
  add(m_pLoadNow);
  m_pSplitBar = new CSplitBar(this);
  add(m_pSplitBar);
  m_pPopupToggle = new CJButton(this, "<", nullptr);
  m_pPopupToggle->SetWidth(8);
  add(m_pPopupToggle);
  m_pImageBrowser = new CImageBrowserWindow(this);
  m_pImageBrowser->SetScrollRange(0, 2001);
  m_pImageBrowser->SetScrollBarsEnabled(true);
  m_pImageBrowser->SetCreatedCallback(&CAssetBrowserWindow::OnItemCreated, this);
  add(m_pImageBrowser);
  // The name text and the action button are made together or not at all; Layout relies on this and
  // tests only the button.
  if (actionLabel) {
    m_pNameText = new CJStaticText(this, "");
    add(m_pNameText);
    m_pActionButton = new CJButton(this, actionLabel, nullptr);
    m_pActionButton->SizeToTitle();
    m_pActionButton->SetEnabled(false);
    add(m_pActionButton);
  }
  LoadSettings(m_Section.GetText(), true);
  const char* file = GetSettingsFileName();
  // Settings are stored under the window's title, so windows with the same title share them.
  m_pSplitBar->MoveToX(ReadConfigInt(file, m_Section.GetText(), "Split Bar Pos", 130));
  m_bPopupTree = ReadConfigInt(file, m_Section.GetText(), "Popup Tree", 0) != 0 ? 1 : 0;
  const bool autoLoad = ReadConfigInt(file, m_Section.GetText(), "Auto Load", 1) != 0;
  m_pAutoLoad->SetChecked(autoLoad);
  m_pImageBrowser->SetAutoLoad(autoLoad);
  // Until here SetRect skips Layout, because the size is set before the children exist that Layout
  // moves.
  m_bLayoutReady = 1;
  Layout();

  VirtualArray* shown = list;
  if (shown == nullptr) shown = GetListRegistry().GetListAt(0);
  CListFolderTree* tree = shown ? shown->GetFolderTree() : nullptr;
  if (m_pListChooser) {
    CResourceListBase* resources = AsResourceList(shown);
    const int32_t at = resources ? GetListRegistry().IndexOfList(resources) : -1;
    if (at >= 0) m_pListChooser->SelectItemById(at, true);
  }
  ShowTree(shown, tree, FactoryOf(shown));
  BringChildToFront(m_pImageBrowser);
}

CAssetBrowserWindow::~CAssetBrowserWindow() {
  // Saved first, while the window and its children are still whole. The callback given to the
  // constructor belongs to this window and is freed with it.
  SaveSettings(m_Section.GetText(), true);
  delete m_pOnChosen;
  // The boxes go with the children, after this body: they must not read a deleted source.
  m_pFolderTreeBox->SetSource(nullptr, false);
  delete m_pTreeSource;
  delete m_pRetiredSource;
}

void CAssetBrowserWindow::WriteSetting(const char* key, int32_t value) {
  WriteConfigInt(GetSettingsFileName(), m_Section.GetText(), key, value);
}

// Points the tree box and the grid at a list and selects its root folder. A null list or tree is
// allowed and leaves the grid empty.
void CAssetBrowserWindow::ShowTree(VirtualArray* list, CListFolderTree* tree, ItemPreviewFactory factory) {
  m_pCurrentList = list;
  m_pCurrentTree = tree;
  m_CurrentFactory = factory ? factory : &MakeNameOnlyView;
  // Replaced while the box may still be inside a call on it: kept until the next one.
  delete m_pRetiredSource;
  m_pRetiredSource = m_pTreeSource;
  m_pTreeSource = tree ? new CFolderOnlyTreeSource(tree) : nullptr;
  m_pFolderTreeBox->SetSource(m_pTreeSource, true);
  m_pImageBrowser->SetList(list, tree, m_CurrentFactory);
  if (m_pTreeSource) {
    const int32_t root = m_pTreeSource->GetRoot();
    const int32_t rootRow = m_pFolderTreeBox->RowOfId(root);
    if (rootRow >= 0) m_pFolderTreeBox->ExpandRow(rootRow);
    // A selection that takes effect fills the grid through OnChildNotify, so the direct call is
    // for the case where SelectItemById returns false.
    if (!m_pFolderTreeBox->SelectItemById(root, false)) FillForFolder();
  } else {
    FillForFolder();
  }
}

// Rebuilds the grid for the folder selected in the box. While a key of the first pair is held, the
// new cells are added to the old ones; while one of the second pair is held, folder cells are left
// out and the items of all subfolders are listed.
void CAssetBrowserWindow::FillForFolder() {
  const bool appending = KeyHeld(29, 256 + 29);
  if (!appending) m_pImageBrowser->Clear();
  const int32_t folder = m_pFolderTreeBox->GetSelectedId();
  if (folder < 0 || m_pCurrentTree == nullptr) {
    m_pImageBrowser->LayoutCells();
    return;
  }
  if (!KeyHeld(56, 256 + 56)) {
    m_pImageBrowser->AddFolderCells(folder);
    m_pImageBrowser->AddItemCells(folder, false);
  } else {
    m_pImageBrowser->AddItemCells(folder, true);
  }
  m_pImageBrowser->LayoutCells();
}

void CAssetBrowserWindow::SelectItem(int32_t item) {
  if (m_pCurrentTree == nullptr || item < 0) return;
  const int32_t folder = m_pCurrentTree->GetParent(item);
  // Only items of the shown folder have cells, so the folder must be switched before the cell can
  // be selected.
  if (folder != m_pFolderTreeBox->GetSelectedId()) SelectFolder(folder);
  m_pImageBrowser->SelectCellOfItem(item);
}

void CAssetBrowserWindow::SelectFolder(int32_t folder) {
  // Opens the folders above it, root first, so that its row exists.
  std::vector<int32_t> chain;
  const int32_t root = m_pCurrentTree->GetRoot();
  // Collects the folders from the parent up to the root. For C in root/A/B/C the chain is B, A,
  // root, and the loop below opens root, A and B in that order. The limit of 256 ends the walk if
  // the parents never reach the root.
  for (int32_t f = m_pCurrentTree->GetParent(folder); f >= 0 && chain.size() < 256;
       f = m_pCurrentTree->GetParent(f)) {
    chain.push_back(f);
    if (f == root) break;
  }
  for (auto it = chain.rbegin(); it != chain.rend(); ++it) {
    // The row is looked up in each round, because opening a folder adds rows and shifts those
    // below it.
    const int32_t row = m_pFolderTreeBox->RowOfId(*it);
    if (row >= 0 && !m_pFolderTreeBox->GetRow(row).m_bExpanded) m_pFolderTreeBox->ExpandRow(row);
  }
  if (!m_pFolderTreeBox->SelectItemById(folder, false)) FillForFolder();
}

// Gives -1 without a selected cell and for folder cells, so callers can take any other result as
// an item.
int32_t CAssetBrowserWindow::GetChosenItem() const {
  const CBrowseCell* cell = m_pImageBrowser->GetCell(m_pImageBrowser->GetSelectedCell());
  if (cell == nullptr || m_pCurrentTree == nullptr || m_pCurrentTree->GetChildCount(cell->m_Node) > 0)
    return -1;
  return cell->m_Node;
}

// A static function, since the grid stores a plain function pointer and an owner. The tree is
// fetched again and shown afresh so that the new item has a node and a cell before it is selected.
void CAssetBrowserWindow::OnItemCreated(void* owner, int32_t item) {
  auto* self = static_cast<CAssetBrowserWindow*>(owner);
  VirtualArray* list = self->m_pImageBrowser->GetList();
  if (list == nullptr) return;
  CListFolderTree* tree = list->GetFolderTree();
  self->ShowTree(list, tree, self->m_CurrentFactory);
  self->SelectItem(item);
}

void CAssetBrowserWindow::Activate() {
  const CBrowseCell* cell = m_pImageBrowser->GetCell(m_pImageBrowser->GetSelectedCell());
  if (cell == nullptr || m_pCurrentTree == nullptr) return;
  if (m_pCurrentTree->GetChildCount(cell->m_Node) > 0) {
    // Filling the grid for the new folder deletes the cell that cell points to, hence the return
    // right after.
    SelectFolder(cell->m_Node);
    return;
  }
  if (m_pOnChosen) {
    m_pOnChosen->Invoke();
    // After the handler: the window that runs it is this one.
    CloseLater();
    return;
  }
  VirtualArray* list = m_pImageBrowser->GetList();
  if (list && list->HoldsObjects()) OpenItemInPropertyWindow(list->GetObjectAt(cell->m_Node));
}

void CAssetBrowserWindow::OnChildNotify(CJWindow* child, int32_t code) {
  if (child == m_pFolderTreeBox && code == 1) return FillForFolder();
  if (child == m_pSplitBar && code == 1) {
    // Written at each step of a drag, as the bar notifies on every move.
    WriteSetting("Split Bar Pos", m_pSplitBar->GetRect().left);
    return Layout();
  }
  if (child == m_pImageBrowser && code == 1) {
    const int32_t item = GetChosenItem();
    if (m_pNameText) {
      const CBrowseCell* cell = m_pImageBrowser->GetCell(m_pImageBrowser->GetSelectedCell());
      m_pNameText->SetTitle(cell ? cell->m_Name : DString());
    }
    // A selected folder shows its name, but the action button is enabled for items only.
    if (m_pActionButton) m_pActionButton->SetEnabled(item >= 0);
    return;
  }
  if (child == m_pListChooser && code == 1) {
    const int32_t at = m_pListChooser->GetSelectedId();
    VirtualArray* list = GetListRegistry().GetListAt(at);
    return ShowTree(list, list ? list->GetFolderTree() : nullptr, FactoryOf(list));
  }
  if (child == m_pPopupToggle && code == 0) {
    m_bPopupTree = m_bPopupTree ? 0 : 1;
    WriteSetting("Popup Tree", m_bPopupTree);
    DString arrow;
    // SetAt replaces an existing character, so the string first gets one to replace. The codes are
    // the triangles pointing down for the popup layout and left for the split one.
    arrow += 'x';
    arrow.SetAt(0, m_bPopupTree ? 0x25BC : 0x25C4);
    m_pPopupToggle->SetTitle(arrow);
    return Layout();
  }
  if (child == m_pAutoLoad && code == 0) {
    WriteSetting("Auto Load", m_pAutoLoad->IsChecked() ? 1 : 0);
    return m_pImageBrowser->SetAutoLoad(m_pAutoLoad->IsChecked());
  }
  if (child == m_pLoadNow && code == 0) return m_pImageBrowser->LoadAllPending();
  if ((child == m_pActionButton || child == m_pImageBrowser) && code == 0) return Activate();
  CJFramedWindow::OnChildNotify(child, code);
}

// Keys reach this only when the base window does not use them. Key 8 goes up one folder and is
// used up at the root too; key 27 closes the window.
bool CAssetBrowserWindow::OnKeyDown(int32_t key) {
  if (CJFramedWindow::OnKeyDown(key)) return true;
  if (key == 8) {
    const int32_t folder = m_pFolderTreeBox->GetSelectedId();
    if (folder < 0 || m_pCurrentTree == nullptr || folder == m_pCurrentTree->GetRoot()) return true;
    SelectFolder(m_pCurrentTree->GetParent(folder));
    return true;
  }
  if (key == 27) {
    CloseLater();
    return true;
  }
  return false;
}

void CAssetBrowserWindow::Update(float seconds) {
  // Asked on every update, because placeholders come and go through folder changes, selection and
  // the load timer.
  m_pLoadNow->SetEnabled(m_pImageBrowser->HasPendingCells());
  CJFramedWindow::Update(seconds);
}

void CAssetBrowserWindow::SetRect(const CRect& rect) {
  CJFramedWindow::SetRect(rect);
  if (m_bLayoutReady) Layout();
}

// Arranges the children in one of two ways. Split: tree box, bar and grid side by side. Popup: the
// tree box is a single strip on top and the grid takes the full width. Extents are kept at 1 or
// more so that a tiny window gives no negative sizes.
void CAssetBrowserWindow::Layout() {
  const int32_t m = std::max<int32_t>(GetSpacingX(), 2);
  const int32_t top = GetTopInset() + m;
  const int32_t bottom = GetHeight() - m;
  const int32_t width = GetWidth();
  m_Top = top;
  m_Left = m;
  const int32_t actionHeight = m_pActionButton ? m_pActionButton->GetHeight() + m : 0;
  const int32_t toggleHeight = std::max(m_pPopupToggle->GetHeight(), 16);
  if (!m_bPopupTree) {
    m_pSplitBar->SetRange(20, width - 20);
    // The stored position may lie outside a window that has shrunk. The inner maximum keeps the
    // range valid below a width of 40.
    const int32_t split = std::clamp(m_pSplitBar->GetRect().left, 20, std::max(20, width - 20));
    int32_t y = top;
    if (m_pListChooser) {
      m_pListChooser->SetRectXYWH(m, y, std::max(split - m, 1), m_pListChooser->GetHeight());
      y += m_pListChooser->GetHeight();
    }
    m_pFolderTreeBox->SetRectXYWH(m, y, std::max(split - m, 1), std::max(bottom - y, 1));
    m_pPopupToggle->SetRectXYWH(split, top, 8, toggleHeight);
    m_pSplitBar->SetVisible(true, 0);
    m_pSplitBar->SetRectXYWH(split, top + toggleHeight, 8, std::max(bottom - top - toggleHeight, 1));
    // With width 600, the bar at 130 and a margin of 4, the grid starts at 138 and is 600 - 4 -
    // 138 = 458 wide.
    const int32_t left = split + 8;
    m_pImageBrowser->SetRectXYWH(left, top, std::max(width - m - left, 1),
                                 std::max(bottom - top - actionHeight, 1));
  } else {
    m_pSplitBar->SetVisible(false, 0);
    int32_t x = m;
    if (m_pListChooser) x += m_pListChooser->GetWidth() + m;
    // The hidden bar's position still sets the right end of the tree strip, so both layouts share
    // that setting; the strip stays at least 40 wide.
    const int32_t treeWidth = std::max(m_pSplitBar->GetRect().left - x, 40);
    m_pFolderTreeBox->SetRectXYWH(x, top, treeWidth, toggleHeight);
    m_pPopupToggle->SetRectXYWH(x + treeWidth, top, 8, toggleHeight);
    const int32_t y = top + toggleHeight + m;
    m_pImageBrowser->SetRectXYWH(m, y, std::max(width - 2 * m, 1), std::max(bottom - y - actionHeight, 1));
  }
  if (m_pActionButton) {
    const CRect& grid = m_pImageBrowser->GetRect();
    // Uses the grid's final rectangle, so it must follow both branches; they left actionHeight
    // free below the grid. The button sits at the right and the name takes the rest of the line.
    const int32_t y = grid.bottom + m;
    m_pActionButton->MoveTo(grid.right - m_pActionButton->GetWidth(), y);
    m_pNameText->SetRectXYWH(grid.left, y, std::max(grid.GetWidth() - m_pActionButton->GetWidth() - m, 1),
                             m_pActionButton->GetHeight());
  }
  // "Load Now", then "Auto Load", in the title bar left of its buttons.
  CJWindow* close = GetCloseButton();
  int32_t right = close ? close->GetRect().left - m : width - m;
  const int32_t titleY = close ? close->GetRect().top : m;
  m_pLoadNow->MoveTo(right - m_pLoadNow->GetWidth(), titleY);
  right = m_pLoadNow->GetRect().left - m;
  m_pAutoLoad->MoveTo(right - m_pAutoLoad->GetWidth(), titleY);
  // SetRect only marks the grid for layout; doing it here gives valid cell positions and scroll
  // range before the next update.
  m_pImageBrowser->LayoutCells();
}
