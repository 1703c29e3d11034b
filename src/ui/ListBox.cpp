/*
 * Shows the entries of a CListItemSource as rows, flat or as a tree whose folders open in place.
 * SetSource fills m_Rows through AddChildren, which filters, sorts and inserts the children of one
 * folder; ExpandRow and CollapseRow insert and erase rows later, so row numbers shift while item
 * ids hold. m_Target is the pixel offset scrolling heads for and m_Offset the one drawn, moved
 * closer by DrawContents. m_VisibleRows must be current before ClampTarget and LayOutScrolling,
 * which derive the range from it. Keys, dragging and typed text end in SelectRow, which tells the
 * parent of a change.
 */
#include "ui/ListBox.h"

#include <algorithm>
#include <cstring>

#include "blit/NormalBlitType.h"
#include "core/VirtualArray.h"
#include "frame/Frame.h"
#include "frame/ProxyFrame.h"
#include "port/Clock.h"
#include "ui/Button.h"
#include "ui/Callback.h"
#include "ui/Header.h"
#include "ui/Slider.h"
#include "vector/Font.h"

namespace {

bool ContainsNoCase(const DString& text, const DString& needle, int32_t* at) {
  const int32_t found = text.FindNoCase(needle);
  if (found < 0) return false;
  if (at) *at = found;
  return true;
}

// The three icons of the toolkit's image list, looked up once per list.
struct Icons {
  void* m_pList = nullptr;
  int32_t m_Index[3] = {-1, -1, -1};
};

// The indexes are looked up again when the image list is another object, since they hold for that
// list alone. A missing name, an index past the end or an item that is no CFrame gives null, which
// the callers accept.
CFrame* Icon(int32_t which) {
  static Icons s_Icons;
  static const char* const kNames[3] = {"Folder Open Icon", "Folder Closed Icon", "File Icon"};
  auto* list = static_cast<VirtualArray*>(CJWindow::GetImageList());
  if (!list) return nullptr;
  if (s_Icons.m_pList != list) {
    s_Icons.m_pList = list;
    for (int32_t i = 0; i < 3; ++i) s_Icons.m_Index[i] = list->Find(kNames[i]);
  }
  const int32_t index = s_Icons.m_Index[which];
  if (index < 0 || index >= list->GetCount()) return nullptr;
  list->LoadItemAndReferences(index);
  CObject* object = list->GetItemObject(index);
  return object && object->IsKindOf(CFrame::SGetClassInfo()) ? static_cast<CFrame*>(object) : nullptr;
}

void DrawIconCentred(CFrameInterface* target, CFrame* icon, int32_t x, int32_t y) {
  if (!target || !icon) return;
  CRect bounds;
  icon->GetBounds(bounds);
  const int32_t w = bounds.GetWidth(), h = bounds.GetHeight();
  target->Blit(icon, bounds, CRect{x - w / 2, y - h / 2, x - w / 2 + w, y - h / 2 + h}, GetNormalBlitType());
}

}  // namespace

void CJListBox::DrawOpenFolderIcon(CFrameInterface* target, int32_t x, int32_t y) {
  DrawIconCentred(target, Icon(0), x, y);
}
void CJListBox::DrawClosedFolderIcon(CFrameInterface* target, int32_t x, int32_t y) {
  DrawIconCentred(target, Icon(1), x, y);
}
void CJListBox::DrawFileIcon(CFrameInterface* target, int32_t x, int32_t y) {
  DrawIconCentred(target, Icon(2), x, y);
}

// A list without folders reserves no icon room; with folders the widest icon sets one common
// width, so the texts of a level line up.
int32_t CJListBox::GetIconWidth() {
  if (!m_bHasFolders) return 0;
  int32_t width = 0;
  for (int32_t i = 0; i < 3; ++i) {
    if (CFrame* icon = Icon(i)) {
      CRect bounds;
      icon->GetBounds(bounds);
      width = std::max(width, bounds.GetWidth());
    }
  }
  return width;
}

// SetSource comes before SetSize because the size is computed from m_ContentWidth and
// m_VisibleRows. m_bRowsFollowHeight goes on last; with it on, SetRect would derive the row count
// from the height during this sizing.
CJListBox::CJListBox(CJWindow* parent, CListItemSource* source, int32_t widthUnits, int32_t sortMode)
    : CJWindow(parent, "~CJListBox"), m_SortMode(sortMode) {
  m_bFocusable = true;
  m_bAlwaysOutlined = true;
  m_bOwnToolTip = true;
  const int32_t unit = JWindowLineHeight(m_pFont) / 5;
  m_MaxWidth = unit * widthUnits;
  SetSource(source, false);
  SetSize(std::min(m_ContentWidth, m_MaxWidth) + 2 * unit + 3, GetRowHeight() * m_VisibleRows + 2 * unit + 2);
  m_bRowsFollowHeight = true;
}

CJListBox::CJListBox(CJWindow* parent, VirtualArray* list, CListBoxFilter* filter, int32_t widthUnits,
                     int32_t sortMode)
    : CJListBox(parent, static_cast<CListItemSource*>(nullptr), widthUnits, sortMode) {
  m_bRowsFollowHeight = false;
  if (list) SetList(list, filter);
  const int32_t unit = JWindowLineHeight(m_pFont) / 5;
  SetSize(std::min(m_ContentWidth, m_MaxWidth) + 2 * unit + 3, GetRowHeight() * m_VisibleRows + 2 * unit + 2);
  m_bRowsFollowHeight = true;
}

void CJListBox::SetSource(CListItemSource* source, CListBoxFilter* filter, bool treeMode) {
  // The filter must be in place first, as SetSource already puts the entries to it through
  // Accepts.
  m_pFilter = filter;
  SetSource(source, treeMode);
}

void CJListBox::SetList(VirtualArray* list, CListBoxFilter* filter) {
  m_Adapter.SetList(list);
  SetSource(&m_Adapter, filter, false);
}

void CJListBox::SetHeader(CJHeader* header) {
  m_pHeader = header;
  if (header) header->SetClickCallback(MakeCallback(this, &CJListBox::SortAllRows));
}

// An id inside the list's range is an element, others are folders. Element 0 passes whatever the
// filter says if its name contains "none". A folder is judged by its contents when the filter
// hides empty folders, and by its path otherwise.
bool CJListBox::Accepts(int32_t child) {
  VirtualArray* list = m_pSource->GetList();
  if (!list || !m_pFilter) return true;
  if (child >= 0 && child < list->GetCount()) {
    if (child == 0 && list->GetItemName(0).FindTextNoCase("none") >= 0) return true;
    return m_pFilter->AcceptsElement(list, child);
  }
  if (m_pFilter->HidesEmptyFolders()) return FolderHasAccepted(child, 0);
  DString path;
  m_pSource->GetFullPath(path, child);
  return m_pFilter->AcceptsFolderPath(path);
}

// Searches the folder depth first and stops at the first accepted element. The caller must have
// checked that list and filter exist; the depth limit ends the search if folders contain each
// other.
bool CJListBox::FolderHasAccepted(int32_t folder, int32_t depth) {
  VirtualArray* list = m_pSource->GetList();
  if (depth > 1000) return false;
  const int32_t count = m_pSource->GetChildCount(folder);
  for (int32_t i = 0; i < count; ++i) {
    const int32_t child = m_pSource->GetChild(folder, i);
    if (!m_pSource->IsEntryEnabled(child)) continue;
    if (child >= 0 && child < list->GetCount()) {
      if (m_pFilter->AcceptsElement(list, child)) return true;
    } else if (FolderHasAccepted(child, depth + 1)) {
      return true;
    }
  }
  return false;
}

void CJListBox::DrawRowText(CFrameInterface* target, int32_t x, int32_t y, const DString& text) {
  if (!m_pFont || !target) return;
  const int32_t barLeft =
      m_pScrollBar ? m_pScrollBar->GetRect().left + GetScrollX() : GetWidth() + GetScrollX();
  COffsetClippedProxyFrame clip(target);
  clip.SetOffset(0, 0);
  if (!m_pHeader || m_pHeader->GetColumnCount() < 2) {
    clip.SetClipRect(CRect{-100000, -100000, barLeft, 100000});
    m_pFont->DrawText(&clip, x, y, text, CFont::kAlignLeft, 0);
    return;
  }
  const int32_t margin = m_pHeader->GetTextMargin();
  uint32_t start = 0;
  const uint32_t length = text.GetLength();
  // Takes one tab-separated field per column: "a\tb" gives character 0, then the text from 2 on.
  // Allowing start == length lets an empty last field through, and the loop ends when the text or
  // the columns run out.
  for (int32_t column = 0; column < m_pHeader->GetColumnCount() && start <= length; ++column) {
    int32_t tab = text.FindChar('\t', start);
    const uint32_t end = tab < 0 ? length : uint32_t(tab);
    const DString field = text.Mid(start, end - start);
    const int32_t left = m_pHeader->GetColumnStart(column) + GetScrollX();
    const int32_t width = m_pHeader->GetColumnWidth(column);
    const int32_t just = m_pHeader->GetColumnJustification(column);
    const int32_t offset = just == 0 ? margin : just == 2 ? width - margin : width / 2;
    clip.SetClipRect(CRect{left, -100000, std::min(left + width, barLeft), 100000});
    m_pFont->DrawText(&clip, left + x + offset, y, field, just,
                      m_pHeader->GetColumnDrawOption(column) ? 56 : 0);
    if (tab < 0) break;
    start = end + 1;
  }
}

// Tries the item's own description first, then the cell's text if it doesn't fit its column, and
// otherwise leaves the tip to CJWindow.
bool CJListBox::ShowToolTip(CJPoint point) {
  if (!m_bToolTips || !m_pSource || !m_pFont) return CJWindow::ShowToolTip(point);
  const CJPoint p = ToContentPoint(point);
  const int32_t row = m_bSelectedRowOnly ? m_Selected : RowAtPoint(p);
  const bool columns = m_pHeader && m_pHeader->GetColumnCount() >= 2;
  int32_t column = 0;
  if (columns) {
    column = -1;
    for (int32_t c = 0; c < m_pHeader->GetColumnCount(); ++c) {
      const int32_t left = m_pHeader->GetColumnStart(c);
      if (p.x >= left && p.x < left + m_pHeader->GetColumnWidth(c)) column = c;
    }
  }
  if (row < 0 || row >= GetRowCount() || column < 0) return CJWindow::ShowToolTip(point);
  const int32_t id = m_Rows[size_t(row)].m_Id;
  VirtualArray* list = m_pSource->GetList();
  if (list && id >= 0 && id < list->GetCount() && !list->GetItemDescription(id).IsEmpty()) {
    ShowToolTipText(1, list->GetItemDescription(id), -1, -1);
    return true;
  }
  DString text;
  GetRowText(text, row);
  if (columns) {
    // Skips one tab for each column to the left. A row with too few fields ends up with empty text
    // and so gets no cell tip.
    uint32_t start = 0;
    for (int32_t c = 0; c < column; ++c) {
      const int32_t tab = text.FindChar('\t', start);
      if (tab < 0) {
        start = text.GetLength();
        break;
      }
      start = uint32_t(tab) + 1;
    }
    const int32_t tab = text.FindChar('\t', start);
    text = text.Mid(start, (tab < 0 ? text.GetLength() : uint32_t(tab)) - start);
  }
  const int32_t m = JWindowLineHeight(m_pFont) / 5 + 1;
  const int32_t cellWidth = columns ? m_pHeader->GetColumnWidth(column) : GetWidth();
  if (text.IsEmpty() || m_pFont->GetStringWidth(text) + 2 * m <= cellWidth)
    return CJWindow::ShowToolTip(point);
  const int32_t left = columns ? m_pHeader->GetColumnStart(column) : 0;
  ShowToolTipText(1, text, m_ScreenRect.left + left + m,
                  m_ScreenRect.top + m + row * GetRowHeight() - m_Offset + 2);
  return true;
}

void CJListBox::MeasureContent() {
  int32_t widest = 0;
  if (m_pFont) {
    DString text;
    for (int32_t i = 0; i < GetRowCount(); ++i) {
      GetRowText(text, i);
      widest = std::max(widest, m_pFont->GetStringWidth(text));
    }
  }
  // Adds the icon and room for four levels of indentation, each 4 units deep: 64 pixels for a line
  // height of 20.
  if (m_bHasFolders) widest += GetIconWidth() + 4 * 4 * (JWindowLineHeight(m_pFont) / 5);
  m_ContentWidth = widest;
}

void CJListBox::FitWidth() {
  const int32_t unit = JWindowLineHeight(m_pFont) / 5;
  SetWidth(unit + std::min(m_ContentWidth, m_MaxWidth) + unit + 1 + 2);
}

CJWindow* CJListBox::CreateScrollBar() { return new CJScrollBar(this, 1); }

// An owned bar is destroyed when another takes its place; an external one is left to whoever
// supplied it.
void CJListBox::SetScrollBar(CJWindow* bar, bool external) {
  if (m_pScrollBar && m_pScrollBar != bar && !m_bExternalBar) m_pScrollBar->Destroy();
  m_pScrollBar = bar;
  m_bExternalBar = external;
}

// m_bLayingOut keeps a nested call, such as one made from a size change, from starting over. A box
// without a size yet is left for later.
void CJListBox::LayOutScrolling() {
  if (m_bLayingOut || GetWidth() == 0 || GetHeight() == 0) return;
  m_bLayingOut = true;
  ClampTarget();
  const int32_t h = GetRowHeight();
  // The range is what lies beyond the visible rows: 20 rows, 8 visible, 28 pixels each gives 12 *
  // 28 = 336.
  const int32_t maximum = GetRowCount() > m_VisibleRows ? h * (GetRowCount() - m_VisibleRows) : 0;
  if (m_VisibleRows < GetRowCount() && m_VisibleRows >= 2) {
    if (!m_pScrollBar) {
      m_pScrollBar = CreateScrollBar();
      m_bExternalBar = false;
      // The list is narrowed by the bar's width and mode 19 then grows it back around the bar: 200
      // becomes 184 and 200 again for a bar 16 wide. m_nSpacingX must be 0 for that, or a margin
      // would be added, and the row count must not follow the passing sizes.
      const bool follow = m_bRowsFollowHeight;
      m_bRowsFollowHeight = false;
      m_nSpacingX = 0;
      SetWidth(GetWidth() - m_pScrollBar->GetWidth());
      AddChild(m_pScrollBar, 19, nullptr, kDefaultGap, kDefaultGap, 0);
      m_bRowsFollowHeight = follow;
    } else if (!m_bExternalBar && m_pScrollBar->GetHeight() != GetHeight()) {
      m_pScrollBar->SetHeight(GetHeight());
    }
    if (auto* bar = dynamic_cast<CJScrollBar*>(m_pScrollBar)) {
      bar->SetScrollRange(0.0f, float(maximum));
      bar->SetSteps(float(h), float(GetHeight()));
      bar->SetPosition(float(m_Offset), true);
    }
  } else if (m_pScrollBar && !m_bExternalBar) {
    CJWindow* bar = m_pScrollBar;
    m_pScrollBar = nullptr;
    bar->Destroy();
  }
  m_bLayingOut = false;
}

void CJListBox::OnChildNotify(CJWindow* child, int32_t code) {
  if (child && child == m_pScrollBar && code == 1) {
    if (auto* bar = dynamic_cast<CJScrollBar*>(m_pScrollBar)) ScrollTo(int32_t(bar->GetPosition()));
    return;
  }
  CJWindow::OnChildNotify(child, code);
}

// A fifth of the line height is added above and below: 20 becomes 28.
int32_t CJListBox::GetRowHeight() {
  const int32_t h = JWindowLineHeight(m_pFont);
  return h + 2 * (h / 5);
}

int32_t CJListBox::RowOfId(int32_t id) const {
  for (int32_t i = 0; i < GetRowCount(); ++i) {
    if (m_Rows[size_t(i)].m_Id == id) return i;
  }
  return -1;
}

void CJListBox::SetSource(CListItemSource* source, bool treeMode) {
  // Read before the old rows are dropped, because the id comes from them.
  const int32_t remembered = GetSelectedId();
  m_pSource = source;
  if (!s_bKeepScrollPosition) m_Offset = m_Target = 0;
  m_Selected = -1;
  m_bHasFolders = false;
  m_Rows.clear();
  if (source) {
    if (treeMode) {
      // Tree mode shows the root itself as row 0. Bit 0 marks it as the last one at its level, as
      // it has no siblings.
      Row root;
      root.m_Id = source->GetRoot();
      root.m_bHasChildren = true;
      root.m_Parent = root.m_Id;
      root.m_LastChildBits = 1;
      m_Rows.push_back(root);
      m_bHasFolders = true;
      ExpandRow(0);
    } else {
      AddChildren(source->GetRoot(), 0, 0, 0);
      VirtualArray* list = source->GetList();
      // With under 15 elements the folders start open. GetRowCount is read anew on each turn, so
      // folders inside the opened ones are reached as well.
      if (list && list->GetCount() < 15) {
        for (int32_t i = 0; i < GetRowCount(); ++i) {
          if (m_Rows[size_t(i)].m_bHasChildren) ExpandRow(i);
        }
      }
    }
  }
  MeasureContent();
  if (m_bHasFolders) m_ContentWidth += m_ContentWidth / 2;
  m_VisibleRows = std::min(m_RequestedRows, GetRowCount());
  // The selection is kept by item id, revealing it when its folder is closed.
  if (remembered >= 0 && !SelectItemById(remembered, true)) SelectRow(-1, true);
  if (s_bKeepScrollPosition) {
    // The kept offsets may lie past a shorter list.
    ClampTarget();
    const int32_t shown = std::min(m_RequestedRows, GetRowCount());
    m_Offset = std::clamp(m_Offset, 0, GetRowCount() > shown ? GetRowHeight() * (GetRowCount() - shown) : 0);
  }
  LayOutScrolling();
}

bool CJListBox::s_bKeepScrollPosition = false;

void CJListBox::SetKeepScrollPosition(bool keep) { s_bKeepScrollPosition = keep; }

// With a list, the last element counts, even if sorting or a closed folder puts it elsewhere than
// the last row. Setting m_Offset to m_Target skips the gradual scrolling.
bool CJListBox::SelectLastAndJump() {
  int32_t last = GetRowCount() > 0 ? GetRowId(GetRowCount() - 1) : -1;
  if (m_pSource) {
    if (VirtualArray* list = m_pSource->GetList()) last = list->GetCount() - 1;
  }
  if (last < 0 || !SelectItemById(last, false)) return false;
  m_Offset = m_Target;
  if (CJScrollBar* bar = dynamic_cast<CJScrollBar*>(m_pScrollBar)) bar->SetPosition(float(m_Offset), true);
  return true;
}

// Inserts the accepted children of one folder at row at, sorted among themselves. The last child
// can be marked only after sorting, because that decides which row it is.
void CJListBox::AddChildren(int32_t parentId, int32_t depth, int32_t at, uint32_t bits) {
  const int32_t count = m_pSource->GetChildCount(parentId);
  std::vector<Row> batch;
  for (int32_t i = 0; i < count; ++i) {
    const int32_t child = m_pSource->GetChild(parentId, i);
    if (!m_pSource->IsEntryEnabled(child) || !Accepts(child)) continue;
    Row row;
    row.m_Id = child;
    row.m_bHasChildren = m_pSource->GetChildCount(child) > 0;
    row.m_Depth = depth;
    row.m_Parent = parentId;
    row.m_LastChildBits = bits;
    if (row.m_bHasChildren) m_bHasFolders = true;
    batch.push_back(row);
  }
  if (batch.empty()) return;
  m_Rows.insert(m_Rows.begin() + at, batch.begin(), batch.end());
  SortBatch(at, int32_t(batch.size()));
  const int32_t last = at + int32_t(batch.size()) - 1;
  // Bit n set means the row, or its ancestor at depth n, is the last child there; the drawing then
  // leaves out the line below it. A last child at depth 2 gets bit 2, value 4, and hands it to its
  // own children.
  m_Rows[size_t(last)].m_LastChildBits |= 1u << std::min(depth, 31);
  // A folder with one or two entries opens its last entry too, so a chain of single folders
  // unfolds in one go. ExpandRow returns at once for an entry without children, which ends the
  // chain.
  if (batch.size() <= 2) ExpandRow(last);
}

// Builds a key from the display text: the header's sort column or, without a header, the whole
// text. A custom m_Compare replaces the built-in comparison, yet a column direction of 1 still
// reverses its result.
int32_t CJListBox::CompareRows(const Row& a, const Row& b) {
  const int32_t column = m_pHeader ? m_pHeader->m_SortColumn : 0;
  const bool byHeader = m_pHeader && column >= 0 && column < m_pHeader->GetColumnCount();
  const bool numeric = byHeader && m_pHeader->IsColumnNumeric(column);
  auto text = [&](const Row& r) {
    DString t;
    m_pSource->GetEntryDisplayText(t, r.m_Id);
    std::string s = t.GetText();
    if (byHeader) {
      size_t start = 0;
      for (int32_t i = 0; i < column && start != std::string::npos; ++i) {
        start = s.find('\t', start);
        if (start != std::string::npos) ++start;
      }
      s = start == std::string::npos ? std::string() : s.substr(start, s.find('\t', start) - start);
      // Keeps digits and dots, so "1,250 KB" compares as 1250.
      if (numeric)
        s.erase(
            std::remove_if(s.begin(), s.end(), [](char c) { return !std::strchr("0123456789.", c) || !c; }),
            s.end());
    }
    s.erase(0, s.find_first_not_of(" \t") == std::string::npos ? s.size() : s.find_first_not_of(" \t"));
    return s;
  };
  const std::string ta = text(a), tb = text(b);
  int32_t result = 0;
  if (m_Compare) {
    result = m_Compare(column, DString(ta.c_str()), DString(tb.c_str()), m_pSource, a.m_Id, b.m_Id);
  } else if (numeric) {
    result = std::atoi(ta.c_str()) - std::atoi(tb.c_str());
  } else {
    result = std::strcmp(ta.c_str(), tb.c_str());
  }
  if (byHeader && m_pHeader->GetColumnDirection(column) == 1) result = -result;
  return result;
}

// Sorts in place for m_SortMode 1 and otherwise keeps the source's order. Being stable, it leaves
// entries with equal keys in the order they had.
void CJListBox::SortBatch(int32_t first, int32_t count) {
  if (m_SortMode != 1 || count <= 1 || !m_pSource) return;
  std::stable_sort(m_Rows.begin() + first, m_Rows.begin() + first + count,
                   [&](const Row& a, const Row& b) { return CompareRows(a, b) < 0; });
}

void CJListBox::SortAllRows() { SortBatch(0, GetRowCount()); }

void CJListBox::ExpandRow(int32_t row) {
  if (row < 0 || row >= GetRowCount()) return;
  Row& r = m_Rows[size_t(row)];
  if (!r.m_bHasChildren || r.m_bExpanded) return;
  r.m_bExpanded = true;
  // Copied out first, since AddChildren inserts into m_Rows and may move its storage, which would
  // leave r dangling.
  const int32_t id = r.m_Id, depth = r.m_Depth;
  const uint32_t bits = r.m_LastChildBits;
  AddChildren(id, depth + 1, row + 1, bits);
  m_VisibleRows = std::min(m_RequestedRows, GetRowCount());
  LayOutScrolling();
}

// The children directly follow their folder, so rows are erased below it while their m_Parent is
// its id. An open child is collapsed first; otherwise its own rows, with another parent, would end
// the loop too early.
void CJListBox::CollapseRow(int32_t row) {
  if (row < 0 || row >= GetRowCount() || !m_Rows[size_t(row)].m_bExpanded) return;
  const int32_t selectedId = GetSelectedId();
  m_Rows[size_t(row)].m_bExpanded = false;
  const int32_t id = m_Rows[size_t(row)].m_Id;
  while (row + 1 < GetRowCount() && m_Rows[size_t(row + 1)].m_Parent == id) {
    if (m_Rows[size_t(row + 1)].m_bExpanded) CollapseRow(row + 1);
    m_Rows.erase(m_Rows.begin() + row + 1);
  }
  m_VisibleRows = std::min(m_RequestedRows, GetRowCount());
  // The selection follows its item; a hidden item hands it to its nearest shown ancestor.
  if (selectedId >= 0) {
    int32_t keep = selectedId;
    int32_t at = RowOfId(keep);
    // Climbs from parent to parent until one is shown; the guard ends the climb should the parents
    // form a ring.
    for (int guard = 0; at < 0 && keep >= 0 && guard < 100000; ++guard) {
      keep = m_pSource ? m_pSource->GetParent(keep) : -1;
      at = RowOfId(keep);
    }
    m_Selected = at;
  }
  ClampTarget();
  LayOutScrolling();
}

// The bound grows as rows are inserted, so folders uncovered on the way are opened too.
void CJListBox::ExpandAllRows() {
  for (int32_t i = 0; i < GetRowCount(); ++i) {
    if (m_Rows[size_t(i)].m_bHasChildren && !m_Rows[size_t(i)].m_bExpanded) ExpandRow(i);
  }
}

void CJListBox::CollapseAllRows() {
  for (int32_t i = 0; i < GetRowCount(); ++i) {
    if (m_Rows[size_t(i)].m_bExpanded) CollapseRow(i);
  }
}

// The three branch shapes share a joint at half the indent and half the row height, with a stub to
// the right. This one comes from above and stops at the joint, as no sibling follows.
void CJListBox::DrawLastBranch(CFrameInterface* target, int32_t x, int32_t y, int32_t, bool) {
  const int32_t w = 4 * (JWindowLineHeight(m_pFont) / 5) / 2, v = GetRowHeight() / 2;
  const CColor& c = m_Colors[kColourBackground];
  target->DrawLineThin(x + w, y, x + w, y + v, c);
  target->DrawLineThin(x + w, y + v, x + 2 * w, y + v, c);
}

void CJListBox::DrawFirstBranch(CFrameInterface* target, int32_t x, int32_t y, int32_t, bool) {
  const int32_t w = 4 * (JWindowLineHeight(m_pFont) / 5) / 2, v = GetRowHeight() / 2;
  const CColor& c = m_Colors[kColourBackground];
  target->DrawLineThin(x + w, y + v, x + w, y + 2 * v, c);
  target->DrawLineThin(x + w, y + v, x + 2 * w, y + v, c);
}

void CJListBox::DrawMiddleBranch(CFrameInterface* target, int32_t x, int32_t y, int32_t, bool) {
  const int32_t w = 4 * (JWindowLineHeight(m_pFont) / 5) / 2, v = GetRowHeight() / 2;
  const CColor& c = m_Colors[kColourBackground];
  target->DrawLineThin(x + w, y, x + w, y + 2 * v, c);
  target->DrawLineThin(x + w, y + v, x + 2 * w, y + v, c);
}

void CJListBox::DrawVerticalLine(CFrameInterface* target, int32_t x, int32_t y, int32_t, bool) {
  const int32_t w = 4 * (JWindowLineHeight(m_pFont) / 5) / 2;
  target->DrawLineThin(x + w, y, x + w, y + GetRowHeight(), m_Colors[kColourBackground]);
}

bool CJListBox::Selectable(int32_t row) const {
  return row >= 0 && row < GetRowCount() && m_pSource &&
         m_pSource->IsEntrySelectable(m_Rows[size_t(row)].m_Id);
}

int32_t CJListBox::GetSelectedId() { return GetRowId(m_Selected); }

// A row out of range clears the selection; a row the source calls unselectable returns false and
// changes nothing. The view scrolls just far enough: with 280 pixels inside, rows of 28 and
// nothing scrolled, row 10 ends at 308 and moves the target by 28.
bool CJListBox::SelectRow(int32_t row, bool silent) {
  if (GetRowCount() == 0 || row < -1 || row >= GetRowCount()) row = -1;
  if (row != -1 && !Selectable(row)) return false;
  const bool changed = row != m_Selected;
  m_Selected = row;
  if (row >= 0) {
    const int32_t h = GetRowHeight();
    const int32_t unit = JWindowLineHeight(m_pFont) / 5;
    const int32_t inner = GetHeight() - (unit + unit + 1 + 1);
    const int32_t y = row * h - m_Offset;
    if (y < 0) m_Target = row * h;
    if (y + h > inner) m_Target += y + h - inner;
    ClampTarget();
    if (m_VisibleRows < 2) m_Offset = m_Target;
  }
  if (changed && !silent) NotifyParent(1);
  return true;
}

// If the item has no row, its closed ancestors are opened and the search repeated; an item the
// filter hides stays unfound and gives false.
bool CJListBox::SelectItemById(int32_t id, bool silent) {
  if (id == -1) return SelectRow(-1, silent);
  int32_t row = RowOfId(id);
  if (row < 0 && m_pSource) {
    // Reveal it: its ancestors open from the outermost.
    std::vector<int32_t> chain;
    for (int32_t p = m_pSource->GetParent(id); p >= 0 && p != m_pSource->GetRoot() && chain.size() < 10000;
         p = m_pSource->GetParent(p)) {
      chain.push_back(p);
    }
    // Outermost first, because an inner folder has no row until the outer one is open. The row is
    // looked up for each step, as expanding shifts the numbers.
    for (auto it = chain.rbegin(); it != chain.rend(); ++it) ExpandRow(RowOfId(*it));
    row = RowOfId(id);
  }
  if (row < 0) return false;
  return SelectRow(row, silent);
}

void CJListBox::GetRowText(DString& out, int32_t row) {
  out.Empty();
  if (row >= 0 && row < GetRowCount() && m_pSource)
    m_pSource->GetEntryDisplayText(out, m_Rows[size_t(row)].m_Id);
}

void CJListBox::ClampTarget() {
  const int32_t h = GetRowHeight();
  const int32_t maximum = GetRowCount() > m_VisibleRows ? h * (GetRowCount() - m_VisibleRows) : 0;
  m_Target = std::clamp(m_Target, 0, maximum);
}

void CJListBox::ScrollTo(int32_t pixels) {
  m_Target = pixels;
  ClampTarget();
  m_Offset = m_Target;
}

// The height is set from n with m_bRowsFollowHeight off, or SetRect would turn the height back
// into a row count.
void CJListBox::SetVisibleRows(int32_t n) {
  m_RequestedRows = n;
  m_VisibleRows = std::min(n, GetRowCount());
  const int32_t m = JWindowLineHeight(m_pFont) / 5 + 1;
  const bool follow = m_bRowsFollowHeight;
  m_bRowsFollowHeight = false;
  SetHeight(GetRowHeight() * n + 2 * m);
  m_bRowsFollowHeight = follow;
  LayOutScrolling();
}

void CJListBox::SetRect(const CRect& rect) {
  CJWindow::SetRect(rect);
  if (!m_bRowsFollowHeight || GetRowHeight() <= 0) return;
  const int32_t m = JWindowLineHeight(m_pFont) / 5 + 1;
  // The reverse of SetVisibleRows: with a line height of 20, a box 290 high holds (290 - 10) / 28
  // = 10 rows. Negative room counts as none.
  m_RequestedRows = std::max((GetHeight() - 2 * m) / GetRowHeight(), 0);
  m_VisibleRows = std::min(m_RequestedRows, GetRowCount());
  // An owned bar goes back to the right edge when the list changed width.
  if (m_pScrollBar && !m_bExternalBar && m_pScrollBar->GetRect().right != GetWidth())
    m_pScrollBar->MoveTo(GetWidth() - m_pScrollBar->GetWidth(), 0);
  LayOutScrolling();
}

int32_t CJListBox::FirstSelectable(int32_t from, int32_t step) const {
  for (int32_t i = from; i >= 0 && i < GetRowCount(); i += step) {
    if (Selectable(i)) return i;
  }
  return -1;
}

int32_t CJListBox::RowAtPoint(CJPoint p) {
  if (m_VisibleRows <= 0 || GetRowHeight() <= 0) return -1;
  // For a line height of 20, y 70 in an unscrolled list gives (70 - 4) / 28, row 2. Division cuts
  // towards zero, so a point just above the first row still counts as row 0.
  const int32_t row = (m_Offset + p.y - JWindowLineHeight(m_pFont) / 5) / GetRowHeight();
  return row >= 0 && row < GetRowCount() ? row : -1;
}

// Offers the key to CJWindow, then to the folder commands, then to row movement; what is left goes
// to TypeToFind. In a list with folders +, -, * and / are therefore commands and don't reach the
// search.
bool CJListBox::OnKeyDown(int32_t key) {
  if (CJWindow::OnKeyDown(key)) return true;
  if (m_bHasFolders) {
    switch (key) {
      case 11:
        if (m_Selected >= 0) {
          const Row& r = m_Rows[size_t(m_Selected)];
          if (r.m_bExpanded) {
            CollapseRow(m_Selected);
          } else if (r.m_Depth > 0) {
            SelectItemById(r.m_Parent, false);
          }
        }
        return true;
      case 12:
      case '+':
        ExpandRow(m_Selected);
        return true;
      case '-':
        CollapseRow(m_Selected);
        return true;
      case '*':
        ExpandAllRows();
        return true;
      case '/':
        CollapseAllRows();
        return true;
      default:
        break;
    }
  }
  const int32_t count = GetRowCount();
  int32_t target = -2;
  switch (key) {
    case 5:
      target = FirstSelectable(0, 1);
      break;
    case 14:
      target = FirstSelectable(count - 1, -1);
      break;
    case 6:
      if (m_Selected < 0)
        target = FirstSelectable(0, 1);
      else if (m_Selected > 0)
        target = FirstSelectable(m_Selected - 1, -1);
      break;
    case 10:
      if (m_Selected < 0)
        target = FirstSelectable(0, 1);
      else if (m_Selected < count - 1)
        target = FirstSelectable(m_Selected + 1, 1);
      break;
    case 7:
      // A page is m_VisibleRows: from row 12 with 8 shown it goes to row 4, or to the next
      // selectable row below that.
      target = m_Selected >= m_VisibleRows ? FirstSelectable(m_Selected - m_VisibleRows, 1)
                                           : FirstSelectable(0, 1);
      break;
    case 15:
      target =
          m_Selected + m_VisibleRows < count
              ? (m_Selected < 0 ? FirstSelectable(0, 1) : FirstSelectable(m_Selected + m_VisibleRows, -1))
              : FirstSelectable(count - 1, -1);
      break;
    case 9:
      if (m_Find.IsEmpty()) return false;
      // The search resumes behind the selected item and wraps around. The time is renewed so the
      // typed text doesn't expire between repeats.
      m_FindTime = port::PortTickCount();
      SelectListMatch(GetSelectedId() + 1, true);
      return true;
    case '/':
      if (m_Selected >= 0) {
        DString text;
        GetRowText(text, m_Selected);
        // Completes the typed text to the next slash before the slash is appended: "so" on the row
        // "sounds/menu" becomes "sounds", then "sounds/".
        const int32_t slash = text.FindChar('/', m_Find.GetLength());
        if (m_Find.GetLength() < text.GetLength() && slash >= 0) {
          m_Find = text.Left(uint32_t(slash));
          m_FindTime = port::PortTickCount();
        }
      }
      return TypeToFind(key);
    default:
      return TypeToFind(key);
  }
  if (target >= 0) SelectRow(target, false);
  m_Find.Empty();
  return true;
}

// Looks for the typed text at the start of entries without children, then anywhere in them, then
// in folders too. If no shown row fits, the whole list is searched, which can open closed folders.
bool CJListBox::SelectFirstMatch() {
  DString text;
  for (int pass = 0; pass < 3; ++pass) {
    for (int32_t i = 0; i < GetRowCount(); ++i) {
      if (pass < 2 && m_Rows[size_t(i)].m_bHasChildren) continue;
      GetRowText(text, i);
      int32_t at = 0;
      const bool hit = pass == 0 ? text.FindNoCase(m_Find) == 0 : ContainsNoCase(text, m_Find, &at);
      if (hit && Selectable(i)) {
        m_MatchOffset = pass == 0 ? 0 : at;
        SelectRow(i, false);
        return true;
      }
    }
  }
  return SelectListMatch(0, false);
}

bool CJListBox::SelectListMatch(int32_t start, bool wrap) {
  VirtualArray* list = m_pSource ? m_pSource->GetList() : nullptr;
  if (!list || m_Find.IsEmpty()) return false;
  const int32_t count = list->GetCount();
  if (count <= 0) return false;
  start = std::clamp(start, 0, count);
  // With wrap it visits count items from start round to start: 10 items from 8 gives 8, 9, then 0
  // to 7. Without it the search ends at the last item.
  for (int32_t n = 0; n < (wrap ? count : count - start); ++n) {
    const int32_t i = (start + n) % count;
    const int32_t at = list->GetItemName(i).FindNoCase(m_Find);
    if (at >= 0 && SelectItemById(i, false)) {
      m_MatchOffset = at;
      return true;
    }
  }
  return false;
}

bool CJListBox::OnDoubleClick(int32_t button, CJPoint point, bool& alsoPress) {
  if (button != 0) return false;
  if (CJWindow::OnDoubleClick(button, point, alsoPress)) return true;
  if (m_Selected < 0) return false;
  const Row& r = m_Rows[size_t(m_Selected)];
  if (r.m_bHasChildren) {
    if (r.m_bExpanded) {
      CollapseRow(m_Selected);
    } else {
      ExpandRow(m_Selected);
    }
  }
  NotifyParent(0);
  return true;
}

bool CJListBox::TypeToFind(int32_t c) {
  if (c < 8 || (c > 8 && c < 32)) return false;
  const uint32_t now = port::PortTickCount();
  // A pause of over 2000 ticks starts a new text. The unsigned difference stays right when the
  // tick counter wraps round.
  if (now - m_FindTime > 2000) m_Find.Empty();
  m_FindTime = now;
  const bool wasEmpty = m_Find.IsEmpty();
  if (c == 8) {
    if (m_Find.IsEmpty()) return false;
    m_Find.Delete(m_Find.GetLength() - 1, 1);
  } else {
    m_Find.AppendChar(c);
  }
  if (SelectFirstMatch()) return true;
  if (!wasEmpty) {
    m_Find.Delete(m_Find.GetLength() - 1, 1);
    if (m_bErrorSound) SendInterfaceSound("Player Error.wav");
  }
  return true;
}

bool CJListBox::OnDrag(CJPoint point, CJPoint moveInfo, uint32_t buttonBits, int32_t& cursor) {
  const CRect& clip = m_ClipRect;
  const bool inside =
      point.x >= clip.left && point.x < clip.right && point.y >= clip.top && point.y < clip.bottom;
  if ((buttonBits & 1) && inside && m_VisibleRows > 0 && (m_VisibleRows > 1 || m_Selected < 0)) {
    const int32_t row = RowAtPoint(ToContentPoint(point));
    if (row >= 0) SelectRow(row, false);
    return true;
  }
  return CJWindow::OnDrag(point, moveInfo, buttonBits, cursor);
}

bool CJListBox::OnMouseWheel(int32_t delta, CJPoint point) {
  if (m_VisibleRows > 1) {
    // One row per unit of delta, left to DrawContents to glide; a one-row box moves its selection
    // instead, through key codes 6 and 10.
    m_Target -= delta * GetRowHeight();
    ClampTarget();
    return true;
  }
  if (m_VisibleRows == 1) return OnKeyDown(delta > 0 ? 6 : 10);
  return CJWindow::OnMouseWheel(delta, point);
}

void CJListBox::GetSelectedText(DString& out) { GetRowText(out, m_Selected); }

// Reads m_DrawIndent, m_DrawIconWidth and m_bFaded, which DrawContents must have set for this
// draw. Also drops the typed text when it is over 2000 ticks old.
void CJListBox::DrawSelectionBar(CFrameInterface* target, int32_t y) {
  if (m_bLooksDisabled || m_Selected < 0) return;
  const int32_t m = JWindowLineHeight(m_pFont) / 5 + 1;
  const int32_t h = GetRowHeight();
  const int32_t sx = GetScrollX();
  CRect bar{m + sx, y, GetWidth() - m + sx, y + h};
  if (auto* scrollBar = dynamic_cast<CJScrollBar*>(m_pScrollBar)) {
    scrollBar->ClipRectToBar(bar, CJPoint{m_ScreenRect.left - sx, m_ScreenRect.top - GetScrollY()});
  }
  if (bar.right > bar.left) target->FillRect(bar, m_Colors[kColourFill]);
  if (m_Find.IsEmpty() || !m_pFont) return;
  if (port::PortTickCount() - m_FindTime > 2000) {
    m_Find.Empty();
    return;
  }
  // The typed match, underlaid in the highlight colour where the row's text shows it.
  DString text;
  GetRowText(text, m_Selected);
  const Row& r = m_Rows[size_t(m_Selected)];
  // Must match the place DrawContents gives the label, or the marked match would miss the letters.
  const int32_t textX = m + (r.m_Depth + m_DepthOffset) * m_DrawIndent + m_DrawIconWidth + sx;
  const int32_t length = int32_t(text.GetLength());
  // Both ends are held inside the text: offset 4 and 5 typed characters on a text of 6 mark 4 to
  // 6.
  const int32_t from = std::clamp(m_MatchOffset, 0, length);
  const int32_t to = std::clamp(m_MatchOffset + int32_t(m_Find.GetLength()), from, length);
  const int32_t x0 = textX + m_pFont->GetStringWidth(text, from);
  const int32_t x1 = textX + m_pFont->GetStringWidth(text, to);
  const CColor& highlight = m_Colors[kColourHighlight];
  if (x1 > x0) target->FillRect(CRect{x0, y, x1, y + h}, highlight);
  // A blinking caret after the match in a one-row box that takes keys (the drop-down's display).
  if (m_bActive && m_VisibleRows == 1 && m_bFlatDrawing && !m_bFaded && (port::PortTickCount() & 256)) {
    const int32_t sy = GetScrollY();
    target->FillRect(CRect{x1, 1 + sy, x1 + 1, GetHeight() - 2 + sy}, highlight);
  }
}

void CJListBox::DrawRowLabel(CFrameInterface* target, int32_t x, int32_t y, int32_t dx, int32_t dy,
                             int32_t row) {
  DString text;
  GetRowText(text, row);
  // Nested inside the fade of DrawContents; its end restores whatever alpha was in force there.
  CFadedDrawing unselectable(m_pFont, !Selectable(row), 0.5f, 0.5f);
  DrawRowText(target, x + dx, y + dy, text);
}

void CJListBox::DrawContents(COffsetClippedProxyFrame* target, bool asPopup) {
  const int32_t h = GetRowHeight();
  {
    // The braces end the fade before CJWindow::Draw, so the child windows aren't faded along with
    // the rows.
    m_bFaded = !IsEnabledInTree() || LooksDisabled();
    CFadedDrawing fade(m_pFont, m_bFaded);
    const int32_t sx = GetScrollX(), sy = GetScrollY();
    if (m_bBackgroundBox) {
      DrawJWindowFrame(m_pFont, target, CRect{sx, sy, GetWidth() + sx, GetHeight() + sy}, asPopup, 15, 0);
    }
    const int32_t m = JWindowLineHeight(m_pFont) / 5 + 1;
    const int32_t spacing = 2 * (JWindowLineHeight(m_pFont) / 5);
    const bool plain = m_bFlatDrawing || m_bSelectedRowOnly;
    m_DrawIndent = plain ? 0 : 4 * (JWindowLineHeight(m_pFont) / 5);
    m_DrawIconWidth = plain ? 0 : GetIconWidth();
    if (m_Selected >= 0 && (m_VisibleRows > 1 || GetRowCount() == 1)) {
      DrawSelectionBar(target, m + m_Selected * h - m_Offset + sy);
    }
    if (h > 0 && m_pFont) {
      const int32_t inner = GetHeight() - 2 * m;
      const int32_t first = m_Offset / h;
      // Rounds up to include a row cut at the bottom: offset 10, 280 pixels inside and rows of 28
      // give rows 0 to 10.
      const int32_t last = std::min(GetRowCount(), (m_Offset + inner + h - 1) / h);
      const int32_t indent = m_DrawIndent;
      const int32_t iconWidth = m_DrawIconWidth;
      int32_t previousDepth = -1;
      for (int32_t row = first; row < last; ++row) {
        const int32_t top = m + row * h - m_Offset;
        const Row& r = m_Rows[size_t(row)];
        DrawRowLabel(target, m + sx, top + sy, (r.m_Depth + m_DepthOffset) * indent + iconWidth, spacing / 2,
                     row);
        if (m_bHasFolders && !plain) {
          if (iconWidth > 0) {
            const int32_t ix = m + (r.m_Depth + m_DepthOffset) * indent + iconWidth / 2 + sx;
            const int32_t iy = top + h / 2 + sy;
            if (!r.m_bHasChildren) {
              DrawFileIcon(target, ix, iy);
            } else if (r.m_bExpanded) {
              DrawOpenFolderIcon(target, ix, iy);
            } else {
              DrawClosedFolderIcon(target, ix, iy);
            }
          }
          // With m_DepthOffset 0 the top level has no line column, and deeper levels move one
          // place left.
          const int32_t s0 = m_DepthOffset == 0 ? 1 : 0;
          for (int32_t level = s0; level <= r.m_Depth; ++level) {
            const int32_t x = m + (level - s0) * indent + sx;
            // An ancestor that is the last child leaves its column blank, as nothing follows below
            // it. The bits end at level 31.
            const bool lastBit = level < 32 && (r.m_LastChildBits & (1u << level));
            if (level == r.m_Depth) {
              if (lastBit) {
                DrawLastBranch(target, x, top + sy, level, !r.m_bHasChildren);
              } else if (m_bFirstChildCorner && previousDepth < r.m_Depth) {
                // previousDepth is smaller when the row above is the folder itself, so this is its
                // first child; it is also smaller for the first row drawn.
                DrawFirstBranch(target, x, top + sy, level, !r.m_bHasChildren);
              } else {
                DrawMiddleBranch(target, x, top + sy, level, !r.m_bHasChildren);
              }
            } else if (!lastBit) {
              DrawVerticalLine(target, x, top + sy, level, !r.m_bHasChildren);
            }
          }
        }
        previousDepth = r.m_Depth;
      }
    }
    m_bFaded = false;
  }
  CJWindow::Draw(target);
  // Smooth scrolling: one step towards the target per draw.
  const int32_t gap = m_Target - m_Offset;
  // A gap of 300 with rows of 28 jumps to 28 short of the target, then closes to 24, 20 and so on;
  // the last 4 are taken at once.
  if (std::abs(gap) > h) {
    m_Offset = m_Target - (gap > 0 ? h : -h);
  } else if (std::abs(gap) > 4) {
    m_Offset += gap > 0 ? 4 : -4;
  } else {
    m_Offset = m_Target;
  }
  if (auto* bar = dynamic_cast<CJScrollBar*>(m_pScrollBar)) {
    if (int32_t(bar->GetPosition()) != m_Offset) bar->SetPosition(float(m_Offset), true);
  }
}

void CJListBox::CentreSelection() {
  if (m_Selected < 0) return;
  // 20 rows, 8 shown and row 18 selected ask for top row 14, held to 12 so the list stays filled.
  const int32_t top =
      std::clamp(m_Selected - m_VisibleRows / 2, 0, std::max(GetRowCount() - m_VisibleRows, 0));
  m_Target = m_Offset = top * GetRowHeight();
}

void CListArraySource::GetEntryText(DString& out, int32_t entry) {
  out = m_pList && entry >= 0 && entry < m_pList->GetCount() ? m_pList->GetItemName(entry) : DString();
}

// Flat source: -1 stands for the root and holds the whole list, so the elements themselves are
// leaves.
int32_t CListArraySource::GetChildCount(int32_t entry) {
  return entry == -1 && m_pList ? m_pList->GetCount() : 0;
}
