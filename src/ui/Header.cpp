/*
 * Draws a row of column headings and turns mouse input on it into width changes and a choice of
 * sort column. A press arrives in OnDrag by way of CJWindow::OnMouseDown and becomes either an
 * edge drag, which runs through AdjustColumnWidth and SetColumnWidth, or a held title, which
 * OnMouseUp turns into the sort column. Column starts are stored running sums, so SetColumnWidth
 * and LoadColumnWidths finish with UpdateColumnOffsets before hit tests and drawing use them. The
 * parent hears of a sort click as code 0 and of a width change as code 1, each before the matching
 * callback runs.
 */
#include "ui/Header.h"

#include <algorithm>
#include <cstdlib>

#include "blit/NormalBlitType.h"
#include "core/ConfigFile.h"
#include "frame/Frame.h"
#include "frame/ProxyFrame.h"
#include "vector/Font.h"

namespace {
// The first is returned while the pointer rests on a draggable edge, the second is set while the
// edge is being dragged.
enum : int32_t { kCanMoveXCursor = 7, kMovingXCursor = 8 };
}  // namespace

CJHeader::Column::~Column() { delete m_pImage; }

// Without a font the header is one pixel high, just enough for the line Draw puts in its last row.
CJHeader::CJHeader(CJWindow* parent) : CJWindow(parent, "~CJHeader") {
  m_LineColour = CColor::CColorRGBA(175, 146, 54, 255);
  SetSize(100, (m_pFont ? m_pFont->GetPointSize() : 0) + 1);
}

CJHeader::~CJHeader() {
  delete m_pClick;
  delete m_pWidth;
}

// Takes ownership of the record and deletes the one before it. Setting the same record again must
// not delete it, hence the comparison; null removes the callback.
void CJHeader::SetClickCallback(CCallback* record) {
  if (record != m_pClick) delete m_pClick;
  m_pClick = record;
}

void CJHeader::SetWidthCallback(CCallback* record) {
  if (record != m_pWidth) delete m_pWidth;
  m_pWidth = record;
}

// The new column starts where the last one ends; a null font means the header's own. The fit width
// is not applied here, so the last column is stretched only at the next UpdateColumnOffsets.
void CJHeader::AddColumn(const char* title, int32_t width, CFont* font, int32_t justification, bool textSort,
                         int32_t direction) {
  auto column = std::make_unique<Column>();
  column->m_Title = title;
  column->m_Width = width;
  column->m_pFont = font ? font : m_pFont;
  column->m_Justification = justification;
  column->m_bTextSort = textSort;
  column->m_Direction = direction;
  column->m_Start = m_Columns.empty() ? 0 : m_Columns.back()->m_Start + m_Columns.back()->m_Width;
  column->m_RelativeWidth = GetWidth() ? float(width) / float(GetWidth()) : 0.0f;
  m_Columns.push_back(std::move(column));
}

// Rebuilds the starts from the widths and, with a fit width set, lets the last column fill what is
// left. With a fit width of 300 and widths 100, 80 and 50 the starts are 0, 100 and 180, and the
// last width becomes 120.
void CJHeader::UpdateColumnOffsets() {
  int32_t start = 0;
  bool someLeftOfFit = false;
  for (auto& column : m_Columns) {
    column->m_Start = start;
    start += column->m_Width;
    if (column->m_Start < m_FitWidth) someLeftOfFit = true;
  }
  if (m_FitWidth && someLeftOfFit && !m_Columns.empty()) {
    m_Columns.back()->m_Width = m_FitWidth - m_Columns.back()->m_Start;
  }
}

// Limits apply to user changes only; widths set by the program are taken as given. The parent and
// the callback run after the offsets are rebuilt, so they read the final layout.
void CJHeader::SetColumnWidth(int32_t column, int32_t width, bool fromUser) {
  if (!Valid(column)) return;
  if (fromUser) {
    width = std::max(width, 4);
    const int32_t last = GetColumnCount() - 1;
    if (m_FitWidth && column != last) {
      int32_t others = 0;
      for (int32_t i = 0; i < last; ++i) {
        if (i != column) others += m_Columns[size_t(i)]->m_Width;
      }
      // Keeps 4 pixels for the last column. With a fit width of 300 and 200 taken by the other
      // columns, a request for 120 is cut to 96.
      if (others + width > m_FitWidth - 4) width = m_FitWidth - others - 4;
    }
  }
  m_Columns[size_t(column)]->m_Width = width;
  UpdateColumnOffsets();
  NotifyParent(1);
  if (m_pWidth) m_pWidth->Invoke();
}

void CJHeader::AdjustColumnWidth(int32_t column, int32_t delta, bool fromUser) {
  SetColumnWidth(column, GetColumnWidth(column) + delta, fromUser);
}

// Finds the resizable column whose edge line lies within 3 pixels of the point, given in content
// coordinates. A column at 0 with width 100 has its line at 99 and answers from 96 to 102; where
// two edges are that close, the left one wins.
int32_t CJHeader::EdgeAt(CJPoint point) const {
  for (int32_t i = 0; i < GetColumnCount(); ++i) {
    const Column& c = *m_Columns[size_t(i)];
    if (c.m_bResizable && std::abs(point.x - (c.m_Start + c.m_Width - 1)) < 4) return i;
  }
  return -1;
}

int32_t CJHeader::ColumnAt(CJPoint point) const {
  for (int32_t i = 0; i < GetColumnCount(); ++i) {
    const Column& c = *m_Columns[size_t(i)];
    if (point.x <= c.m_Start + c.m_Width) return i;
  }
  return -1;
}

bool CJHeader::OnDrag(CJPoint point, CJPoint moveInfo, uint32_t buttonBits, int32_t& cursor) {
  if (m_bLocked || !(buttonBits & 1)) return CJWindow::OnDrag(point, moveInfo, buttonBits, cursor);
  const CJPoint local = ToContentPoint(point);
  // OnMouseDown calls OnDrag before it records the capture, so a clear bit marks the press itself.
  // What was hit is decided only then and kept for the rest of the drag, even when the pointer
  // leaves the edge.
  if (!(m_nCapturedButtons & 1)) {
    m_DraggedColumn = EdgeAt(local);
    if (m_DraggedColumn < 0) {
      m_PressedColumn = ColumnAt(local);
      m_bPressed = m_PressedColumn >= 0;
      m_bStillOver = m_bPressed;
    }
  }
  if (m_DraggedColumn >= 0) {
    if (moveInfo.x) AdjustColumnWidth(m_DraggedColumn, moveInfo.x, true);
    cursor = kMovingXCursor;
    return true;
  }
  if (m_bPressed) {
    // Leaving the pressed column does not end the press; coming back before the release makes it
    // count as a click again.
    m_bStillOver = ColumnAt(local) == m_PressedColumn;
    return true;
  }
  return CJWindow::OnDrag(point, moveInfo, buttonBits, cursor);
}

bool CJHeader::OnMouseUp(int32_t button, CJPoint point) {
  if (button == 0) m_DraggedColumn = -1;
  if (button == 0 && m_bPressed) {
    m_bPressed = false;
    if (m_bStillOver && Valid(m_PressedColumn)) {
      // Only a click on the column that is already the sort column reverses its direction; a newly
      // chosen one keeps the direction it had.
      if (m_SortColumn == m_PressedColumn) {
        Column& c = *m_Columns[size_t(m_PressedColumn)];
        c.m_Direction = c.m_Direction ? 0 : 1;
      }
      m_SortColumn = m_PressedColumn;
      m_PressedColumn = -1;
      // Sort column and direction are settled by now, so both receivers can sort at once. They
      // must not destroy the header, since its members are still used after they return.
      if (m_pParent) m_pParent->OnChildNotify(this, 0);
      if (m_pClick) m_pClick->Invoke();
    }
    m_PressedColumn = -1;
  }
  return CJWindow::OnMouseUp(button, point);
}

int32_t CJHeader::GetCursorAt(CJPoint point) {
  // The point is relative to the window here, not to the screen as in OnDrag, so only the scroll
  // offset is added.
  if (!m_bLocked && EdgeAt(CJPoint{point.x + GetScrollX(), point.y + GetScrollY()}) >= 0)
    return kCanMoveXCursor;
  return CJWindow::GetCursorAt(point);
}

void CJHeader::SetColumnTitle(int32_t i, const char* text) {
  if (Valid(i)) m_Columns[size_t(i)]->m_Title = text;
}
void CJHeader::SetColumnDirection(int32_t i, int32_t direction) {
  if (Valid(i)) m_Columns[size_t(i)]->m_Direction = direction;
}
void CJHeader::SetColumnJustification(int32_t i, int32_t justification) {
  if (Valid(i)) m_Columns[size_t(i)]->m_JustificationOverride = justification;
}
void CJHeader::SetColumnClip(int32_t i, bool clip) {
  if (Valid(i)) m_Columns[size_t(i)]->m_bClipTitle = clip;
}
void CJHeader::SetColumnResizable(int32_t i, bool resizable) {
  if (Valid(i)) m_Columns[size_t(i)]->m_bResizable = resizable;
}
void CJHeader::SetColumnDrawOption(int32_t i, bool option) {
  if (Valid(i)) m_Columns[size_t(i)]->m_bDrawOption = option;
}

void CJHeader::SetColumnImage(int32_t i, const char* name, const char* folder) {
  if (!Valid(i)) return;
  CFrame* image = CFrame::LoadOrBuildFromFile(folder, name, nullptr, 0, 0, nullptr);
  if (!image) return;
  // The old image dies here, so a pointer from GetColumnImage must not be kept across this call.
  delete m_Columns[size_t(i)]->m_pImage;
  m_Columns[size_t(i)]->m_pImage = image;
}

void CJHeader::SaveColumnWidths() {
  const char* section = m_pParent ? m_pParent->GetSettingsSection() : nullptr;
  if (!section) return;  // the parent does not save its settings
  for (auto& column : m_Columns) {
    // The title is the key: a column "Size" is stored under "Size Column Width". Columns with
    // equal titles share one entry, and a changed title no longer finds its old width.
    DString key(column->m_Title);
    key.Append(" Column Width");
    WriteConfigInt(GetSettingsFileName(), section, key.GetText(), column->m_Width);
  }
}

void CJHeader::LoadColumnWidths() {
  const char* section = m_pParent ? m_pParent->GetSettingsSection() : nullptr;
  if (section) {
    for (auto& column : m_Columns) {
      DString key(column->m_Title);
      key.Append(" Column Width");
      // The current width is the fallback, so a column with no stored entry keeps it.
      column->m_Width = ReadConfigInt(GetSettingsFileName(), section, key.GetText(), column->m_Width);
    }
  }
  UpdateColumnOffsets();
}

void CJHeader::Draw(COffsetClippedProxyFrame* target) {
  const int32_t sx = GetScrollX(), sy = GetScrollY();
  if (!m_Columns.empty()) {
    // One height taken from the first column's font serves all titles, so they line up even with
    // different fonts.
    const int32_t y = (GetHeight() - JWindowLineHeight(m_Columns[0]->m_pFont)) / 2;
    for (auto& column : m_Columns) {
      const Column& c = *column;
      // An override of 3 means none is set, and the column's own justification counts.
      const int32_t j = c.m_JustificationOverride != 3 ? c.m_JustificationOverride : c.m_Justification;
      if (c.m_pImage) {
        CFrameInterface* image = c.m_pImage;
        const int32_t w = image->GetWidth(), h = image->GetHeight();
        target->BlitAt(image, c.m_Start + (c.m_Width - w) / 2 + sx, (GetHeight() - h) / 2 + sy,
                       GetNormalBlitType());
      } else if (c.m_pFont && j >= 0 && j <= 2) {
        // The x is the anchor for the justification: left edge plus margin for 0, middle for 1,
        // right edge minus margin for 2. A column at 100 with width 80 and margin 3 gives 103, 140
        // or 177.
        const int32_t x = j == 0   ? c.m_Start + m_TextMargin
                          : j == 1 ? c.m_Start + c.m_Width / 2
                                   : c.m_Start + c.m_Width - m_TextMargin;
        if (c.m_bClipTitle) {
          CRect clip{std::max(c.m_Start, m_VisibleRect.left), m_VisibleRect.top,
                     std::min(c.m_Start + c.m_Width, m_VisibleRect.right), m_VisibleRect.bottom};
          if (clip.right > clip.left) {
            target->SetClipRect(clip);
            c.m_pFont->DrawText(target, x + sx, y + sy, c.m_Title, j, 0);
          }
          // Undoes the column's clip, which would otherwise cut off the edge line and the columns
          // after it.
          target->SetClipRect(m_VisibleRect);
        } else {
          c.m_pFont->DrawText(target, x + sx, y + sy, c.m_Title, j, 0);
        }
      }
      if (c.m_bResizable) {
        const int32_t lx = c.m_Start + c.m_Width - 1 + sx;
        target->FillRect(CRect{lx, sy, lx + 1, GetHeight() + sy}, m_LineColour);
      }
    }
  }
  target->FillRect(CRect{sx, GetHeight() - 1 + sy, GetWidth() + sx, GetHeight() + sy}, m_LineColour);
  CJWindow::Draw(target);
}
