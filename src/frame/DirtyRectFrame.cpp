/*
 * Tracks which parts of a frame have changed, so that restoring the background and presenting can
 * be limited to them. A CDirtyGrid splits the frame into tiles, keeps one dirty box per tile and
 * joins neighbours into runs. CDirtyRectFrame holds a main grid, which steers background restores
 * and mode 2 drawing, and a pending and a presented grid per history slot, which steer Present.
 * Drawing calls mark what they cover; RestoreBackground empties the main grid, and Present moves
 * the pending marks into the presented grid. Grids hold pixel coordinates, so rectangles in frame
 * coordinates go through ToPixels first.
 */
#include "frame/DirtyRectFrame.h"

#include <algorithm>
#include <cmath>
#include <cstring>

#include "blit/BlitType.h"
#include "blit/Clip.h"
#include "blit/NormalBlitType.h"
#include "blit/RenderableBounds.h"

namespace {

// Turns a distance from a tile's left or top edge into a position inside the tile, from 0 to high.
int32_t Limit(int32_t v, int32_t high) { return v < 0 ? 0 : (v > high ? high : v); }

}  // namespace

// Rounds up so that a partial tile at the right or bottom gets its own cell: width 100 with
// 32-pixel tiles gives (100 + 31) >> 5 = 4 columns. All marks are lost, so whoever resizes a grid
// must mark it again.
void CDirtyGrid::Rebuild() {
  m_TileWidth = 1 << m_ShiftX;
  m_TileHeight = 1 << m_ShiftY;
  m_Columns = m_Width > 0 ? static_cast<uint32_t>((m_Width + m_TileWidth - 1) >> m_ShiftX) : 0;
  m_Rows = m_Height > 0 ? static_cast<uint32_t>((m_Height + m_TileHeight - 1) >> m_ShiftY) : 0;
  m_RowStarts.resize(m_Rows);
  for (uint32_t r = 0; r < m_Rows; ++r) m_RowStarts[r] = r * m_Columns;
  m_Cells.assign(static_cast<size_t>(m_Columns) * m_Rows, Cell{0, 0, 0, 0, 0});
  m_RowDirty.assign(m_Rows, 0);
  m_DirtyCount = 0;
}

void CDirtyGrid::SetSize(int32_t width, int32_t height) {
  m_Width = width < 0 ? 0 : width;
  m_Height = height < 0 ? 0 : height;
  Rebuild();
}

// A full tile stores its size as the end of its box: 64 fits a signed byte, 128 would not.
// Existing marks are dropped by the rebuild.
void CDirtyGrid::SetShifts(uint32_t shiftX, uint32_t shiftY) {
  // Cell parts are signed bytes: tiles up to 64 pixels.
  m_ShiftX = std::min<uint32_t>(shiftX, 6);
  m_ShiftY = std::min<uint32_t>(shiftY, 6);
  Rebuild();
}

// Cuts r to the grid in place and gives inclusive cell indexes, hence the minus 1: with 32-pixel
// tiles a right edge of 64 ends in column 63 >> 5 = 1, not 2. After the cut no edge is negative.
// On false the indexes are not set.
bool CDirtyGrid::CellRange(CRect& r, uint32_t& c0, uint32_t& c1, uint32_t& r0, uint32_t& r1) const {
  CRect all{0, 0, static_cast<int32_t>(m_Columns) * m_TileWidth, static_cast<int32_t>(m_Rows) * m_TileHeight};
  if (!ClipRectToRect(all, r) || r.left >= r.right || r.top >= r.bottom) return false;
  c0 = static_cast<uint32_t>(r.left >> m_ShiftX);
  c1 = static_cast<uint32_t>((r.right - 1) >> m_ShiftX);
  r0 = static_cast<uint32_t>(r.top >> m_ShiftY);
  r1 = static_cast<uint32_t>((r.bottom - 1) >> m_ShiftY);
  return true;
}

// Splits the area over the tiles it meets, each part relative to its tile. With 32-pixel tiles, x
// from 40 to 70 becomes 8 to 32 in column 1 and 0 to 6 in column 2.
void CDirtyGrid::MarkRect(const CRect& area) {
  CRect rect = area;
  uint32_t c0, c1, r0, r1;
  if (!CellRange(rect, c0, c1, r0, r1)) return;
  for (uint32_t row = r0; row <= r1; ++row) {
    int32_t cy = static_cast<int32_t>(row) << m_ShiftY;
    int32_t y0 = Limit(rect.top - cy, m_TileHeight), y1 = Limit(rect.bottom - cy, m_TileHeight);
    Cell* cells = m_Cells.data() + m_RowStarts[row];
    uint32_t added = 0;
    for (uint32_t column = c0; column <= c1; ++column) {
      int32_t cx = static_cast<int32_t>(column) << m_ShiftX;
      Cell& cell = cells[column];
      int32_t x0 = Limit(rect.left - cx, m_TileWidth), x1 = Limit(rect.right - cx, m_TileWidth);
      int32_t top = y0, bottom = y1;
      // A cell has one box, so a second mark widens it and the pixels between become dirty too: 0
      // to 2 and 10 to 12 merge into 0 to 12. Only a clean cell raises the counts, which must stay
      // equal to the number of dirty cells.
      if (cell.dirty) {
        x0 = std::min<int32_t>(x0, cell.x0);
        top = std::min<int32_t>(top, cell.y0);
        x1 = std::max<int32_t>(x1, cell.x1);
        bottom = std::max<int32_t>(bottom, cell.y1);
      } else {
        ++added;
      }
      cell = Cell{1, static_cast<int8_t>(x0), static_cast<int8_t>(top), static_cast<int8_t>(x1),
                  static_cast<int8_t>(bottom)};
    }
    m_RowDirty[row] += added;
    m_DirtyCount += added;
  }
}

// Cells are marked to their full tile size, so the last column and row can reach past the frame's
// edge; Present cuts its runs to the target's bounds.
void CDirtyGrid::MarkAll() {
  for (Cell& cell : m_Cells) {
    cell = Cell{1, 0, 0, static_cast<int8_t>(m_TileWidth), static_cast<int8_t>(m_TileHeight)};
  }
  std::fill(m_RowDirty.begin(), m_RowDirty.end(), m_Columns);
  m_DirtyCount = m_Columns * m_Rows;
}

// Resets just the dirty flags. The old box stays in the cell, so a cell's box means something only
// while its flag is set. The counts let clean rows be skipped.
void CDirtyGrid::ClearAll() {
  if (m_DirtyCount == 0) return;
  for (uint32_t row = 0; row < m_Rows; ++row) {
    if (m_RowDirty[row] == 0) continue;
    Cell* cells = m_Cells.data() + m_RowStarts[row];
    for (uint32_t column = 0; column < m_Columns; ++column) cells[column].dirty = 0;
    m_RowDirty[row] = 0;
  }
  m_DirtyCount = 0;
}

// Works by whole cells, whatever share of a cell the area covers. Only cells that were dirty are
// subtracted, so the unsigned counts cannot wrap below zero.
void CDirtyGrid::ClearRect(const CRect& area) {
  CRect rect = area;
  uint32_t c0, c1, r0, r1;
  if (!CellRange(rect, c0, c1, r0, r1)) return;
  for (uint32_t row = r0; row <= r1; ++row) {
    Cell* cells = m_Cells.data() + m_RowStarts[row];
    uint32_t cleared = 0;
    for (uint32_t column = c0; column <= c1; ++column) {
      cleared += cells[column].dirty != 0;
      cells[column].dirty = 0;
    }
    m_RowDirty[row] -= cleared;
    m_DirtyCount -= cleared;
  }
}

// A grid with another number of cells is ignored and this one keeps its marks: the layout is not
// copied, so foreign cells would not fit m_RowStarts.
void CDirtyGrid::CopyFrom(const CDirtyGrid& other) {
  if (other.m_Cells.size() != m_Cells.size()) return;
  m_Cells = other.m_Cells;
  m_RowDirty = other.m_RowDirty;
  m_DirtyCount = other.m_DirtyCount;
}

// Cells dirty in both grids get the box around both parts; cells dirty in the other alone are
// copied and counted as new. The other grid's row counts spare a walk over its clean rows.
void CDirtyGrid::UnionWith(const CDirtyGrid& other) {
  if (other.m_Cells.size() != m_Cells.size() || other.m_DirtyCount == 0) return;
  for (uint32_t row = 0; row < other.m_Rows && row < m_Rows; ++row) {
    if (other.m_RowDirty[row] == 0) continue;
    const size_t first = other.m_RowStarts[row];
    uint32_t added = 0;
    for (size_t i = first; i < first + m_Columns; ++i) {
      const Cell& o = other.m_Cells[i];
      Cell& c = m_Cells[i];
      if (!o.dirty) continue;
      if (c.dirty) {
        c.x0 = std::min(c.x0, o.x0);
        c.y0 = std::min(c.y0, o.y0);
        c.x1 = std::max(c.x1, o.x1);
        c.y1 = std::max(c.y1, o.y1);
      } else {
        c = o;
        ++added;
      }
    }
    m_RowDirty[row] += added;
    m_DirtyCount += added;
  }
}

// The part is relative to the tile's corner, not to the frame, and is current only for a dirty
// cell.
CRect CDirtyGrid::GetCellPart(uint32_t column, uint32_t row) const {
  const Cell& cell = m_Cells[m_RowStarts[row] + column];
  return CRect{cell.x0, cell.y0, cell.x1, cell.y1};
}

// Joins cells to the right while the parts touch and have the same top and bottom, so the result
// is an exact rectangle. With 32-pixel tiles, parts 8 to 32, 0 to 32 and 0 to 6 from column 1 on
// give x 40 to 102. column is left on the last cell joined, so a caller's walk must go on after
// it. The first cell must be dirty.
CRect CDirtyGrid::GetRunRect(uint32_t& column, uint32_t row, uint32_t columnLimit) const {
  const Cell& first = m_Cells[m_RowStarts[row] + column];
  int32_t cx = static_cast<int32_t>(column) << m_ShiftX, cy = static_cast<int32_t>(row) << m_ShiftY;
  CRect run{cx + first.x0, cy + first.y0, cx + first.x1, cy + first.y1};
  int32_t lastX1 = first.x1;
  while (lastX1 == m_TileWidth && column + 1 < columnLimit && column + 1 < m_Columns) {
    const Cell& next = m_Cells[m_RowStarts[row] + column + 1];
    if (!next.dirty || next.x0 != 0 || next.y0 != first.y0 || next.y1 != first.y1) break;
    ++column;
    run.right += next.x1;
    lastX1 = next.x1;
  }
  return run;
}

CDirtyRectFrame::CDirtyRectFrame() {
  m_BackgroundColour.SetOpaqueBlack();
  SetHistoryCount(3);
}

CDirtyRectFrame::~CDirtyRectFrame() = default;

// The marks come after every SetSize, because resizing a grid wipes it. A fresh frame starts
// wholly dirty in the main grid and the current slot, so its first restore and present cover
// everything.
bool CDirtyRectFrame::Create(int32_t width, int32_t height, int32_t bitsPerPixel) {
  if (!CFrame::Create(width, height, bitsPerPixel)) return false;
  for (uint32_t i = 0; i < m_HistoryCount; ++i) {
    m_Pending[i].SetSize(width, height);
    m_Presented[i].SetSize(width, height);
  }
  m_MainGrid.SetSize(width, height);
  m_PresentGrid.SetSize(width, height);
  m_MainGrid.MarkAll();
  m_Pending[m_HistoryIndex].MarkAll();
  return true;
}

// At least one slot must exist, since AdvanceHistory divides by the count. All grids are replaced,
// and with them every mark; the slot levels go back to 1.
void CDirtyRectFrame::SetHistoryCount(uint32_t count) {
  if (count == 0) count = 1;
  m_HistoryCount = count;
  m_HistoryIndex = 0;
  m_Pending.assign(count, CDirtyGrid());
  m_Presented.assign(count, CDirtyGrid());
  m_SlotLevels.assign(count, 1.0f);
  for (uint32_t i = 0; i < count; ++i) {
    m_Pending[i].SetSize(GetWidth(), GetHeight());
    m_Presented[i].SetSize(GetWidth(), GetHeight());
  }
  m_MainGrid.SetSize(GetWidth(), GetHeight());
  m_PresentGrid.SetSize(GetWidth(), GetHeight());
}

// With three slots the index runs 0, 1, 2, 0. Present does not call this: the slot changes when
// the owner of the frame says so.
void CDirtyRectFrame::AdvanceHistory() { m_HistoryIndex = (m_HistoryIndex + 1) % m_HistoryCount; }

// Frame coordinates include the frame's offset, pixel coordinates start at its first pixel.
// ToFrame is the exact reverse.
CRect CDirtyRectFrame::ToPixels(const CRect& rect) {
  const int32_t dx = GetOffsetX(), dy = GetOffsetY();
  return CRect{rect.left - dx, rect.top - dy, rect.right - dx, rect.bottom - dy};
}

CRect CDirtyRectFrame::ToFrame(const CRect& pixels) {
  const int32_t dx = GetOffsetX(), dy = GetOffsetY();
  return CRect{pixels.left + dx, pixels.top + dy, pixels.right + dx, pixels.bottom + dy};
}

// DIRTY_EVERY_SLOT takes precedence over DIRTY_CURRENT_SLOT, so the current slot is not marked
// twice. Parts outside the frame need no care here: the grid cuts them off.
void CDirtyRectFrame::MarkPixels(uint32_t flags, const CRect& pixels) {
  if (pixels.left >= pixels.right || pixels.top >= pixels.bottom) return;
  if (flags & DIRTY_MAIN) m_MainGrid.MarkRect(pixels);
  if (flags & DIRTY_EVERY_SLOT) {
    for (CDirtyGrid& grid : m_Pending) grid.MarkRect(pixels);
  } else if (flags & DIRTY_CURRENT_SLOT) {
    m_Pending[m_HistoryIndex].MarkRect(pixels);
  }
}

// A null rect stands for the whole frame; an empty one marks nothing.
void CDirtyRectFrame::MarkDirty(uint32_t flags, const CRect* rect) {
  if (rect == nullptr) {
    if (flags & DIRTY_MAIN) m_MainGrid.MarkAll();
    if (flags & DIRTY_EVERY_SLOT) {
      for (CDirtyGrid& grid : m_Pending) grid.MarkAll();
    } else if (flags & DIRTY_CURRENT_SLOT) {
      m_Pending[m_HistoryIndex].MarkAll();
    }
    return;
  }
  MarkPixels(flags, ToPixels(*rect));
}

// Looks at pending marks only. A slot whose presented grid still holds marks, which the next
// Present will send again, can report clean.
bool CDirtyRectFrame::IsDirty(uint32_t flags) const {
  if ((flags & DIRTY_MAIN) && m_MainGrid.AnyDirty()) return true;
  if (flags & DIRTY_EVERY_SLOT) {
    for (const CDirtyGrid& grid : m_Pending) {
      if (grid.AnyDirty()) return true;
    }
  } else if ((flags & DIRTY_CURRENT_SLOT) && m_Pending[m_HistoryIndex].AnyDirty()) {
    return true;
  }
  return false;
}

// The old background may show anywhere, so everything is marked; the next RestoreBackground then
// paints the new one over the whole frame.
void CDirtyRectFrame::SetBackground(CFrameInterface* background) {
  m_pBackground = background;
  MarkDirty(DIRTY_MAIN | DIRTY_CURRENT_SLOT, nullptr);
}

void CDirtyRectFrame::RedrawBackground() {
  // A restore marks nothing: the cells it writes are the main grid's own, and they reach the
  // screen through the slot's presented grid.
  const bool marking = m_KernelWritesMark;
  // Marks made by the blit kernels could also change the main grid while ForEachRun is walking it.
  // The earlier value is put back at the end rather than a fixed true, so a caller that had
  // marking off keeps it off.
  m_KernelWritesMark = false;
  m_MainGrid.ForEachRun([this](const CRect& run) {
    if (m_pBackground != nullptr) {
      CRect source = run, dest = run;
      CRect bounds{0, 0, GetWidth(), GetHeight()};
      if (ClipBlitRects(bounds, source, dest))
        CFrame::BlitCore(m_pBackground, source, dest, GetNormalBlitType());
    } else if (m_BackgroundColour.GetAlpha() != 0) {
      CFrame::FillRect(run, m_BackgroundColour);
    } else {
      CFrame::ClearRect(run);
    }
  });
  m_KernelWritesMark = marking;
}

// The redraw must come first: it finds its runs in the marks that ClearAll removes.
void CDirtyRectFrame::RestoreBackground() {
  RedrawBackground();
  m_MainGrid.ClearAll();
}

// Without pending or presented marks, the slot's next Present sends nothing unless new marks
// arrive or the output level differs.
void CDirtyRectFrame::ClearHistorySlot() {
  m_Pending[m_HistoryIndex].ClearAll();
  m_Presented[m_HistoryIndex].ClearAll();
}

// Sends the slot's new changes together with those of its previous present. If A was marked before
// the first present and B before the second, the second sends A and B and the third B plus
// whatever is new. With a null target the marks are kept for later.
void CDirtyRectFrame::Present(CFrameInterface* target, CBlitType* blitType) {
  if (target == nullptr) return;
  float level = 1.0f;
  // A target shown at another level than this slot's last present shows every pixel changed.
  if (target->GetOutputLevel(level) && level != m_SlotLevels[m_HistoryIndex]) {
    m_Pending[m_HistoryIndex].MarkAll();
    m_SlotLevels[m_HistoryIndex] = level;
  }
  m_PresentGrid.CopyFrom(m_Pending[m_HistoryIndex]);
  m_PresentGrid.UnionWith(m_Presented[m_HistoryIndex]);
  // A run goes to the same frame coordinates on the target.
  CRect area;
  target->GetBounds(area);
  m_PresentGrid.ForEachRun([&](const CRect& found) {
    CRect run = ToFrame(found);
    if (ClipRectToRect(area, run) && run.left < run.right && run.top < run.bottom)
      target->Blit(this, run, run, blitType);
  });
  // The presented grid takes the pending marks, not the union just sent; otherwise old areas would
  // be sent again at every present. The copy has to precede the clear.
  m_Presented[m_HistoryIndex].CopyFrom(m_Pending[m_HistoryIndex]);
  m_Pending[m_HistoryIndex].ClearAll();
}

// Appends to rects without emptying it, in frame coordinates. With several flags the same area can
// appear more than once. The const_cast is needed because ToFrame is not const; nothing is
// modified through it.
void CDirtyRectFrame::VisitDirtyCells(std::vector<CRect>& rects, uint32_t flags) const {
  CDirtyRectFrame* self = const_cast<CDirtyRectFrame*>(this);
  auto add = [&](const CDirtyGrid& grid) {
    grid.ForEachRun([&](const CRect& run) {
      if (run.left < run.right && run.top < run.bottom) rects.push_back(self->ToFrame(run));
    });
  };
  if (flags & DIRTY_MAIN) add(m_MainGrid);
  if (flags & DIRTY_EVERY_SLOT) {
    for (const CDirtyGrid& grid : m_Pending) add(grid);
  } else if (flags & DIRTY_CURRENT_SLOT) {
    add(m_Pending[m_HistoryIndex]);
  }
}

template <typename Draw>
void CDirtyRectFrame::ForEachDirtyRunIn(const CRect& area, Draw draw) {
  // A run is made of whole cell parts and can stick out of area, so it is cut before being drawn.
  // draw receives pixel coordinates.
  m_MainGrid.ForEachRunIn(area, [&](const CRect& run) {
    CRect part = run;
    if (ClipRectToRect(area, part) && part.left < part.right && part.top < part.bottom) draw(part);
  });
}

void CDirtyRectFrame::BlitCore(CFrameInterface* source, const CRect& sourceRect, const CRect& destRect,
                               CBlitType* blitType) {
  // The kernel writes inside destRect, which is marked below: its own marks would repeat it.
  const bool marking = m_KernelWritesMark;
  m_KernelWritesMark = false;
  // Mode 1 draws everything, mode 2 only inside the main grid's dirty runs, and other modes draw
  // nothing, yet the area is marked in each case.
  if (m_BlitMode == 1) {
    CFrame::BlitCore(source, sourceRect, destRect, blitType);
  } else if (m_BlitMode == 2) {
    ForEachDirtyRunIn(destRect, [&](const CRect& part) {
      // The source rectangle shifts as far as the part does: with a destination starting at x 100
      // and a part at 132, the source starts 32 pixels further right.
      CRect from{sourceRect.left + (part.left - destRect.left), sourceRect.top + (part.top - destRect.top),
                 sourceRect.left + (part.right - destRect.left),
                 sourceRect.top + (part.bottom - destRect.top)};
      CFrame::BlitCore(source, from, part, blitType);
    });
  }
  m_KernelWritesMark = marking;
  // Marked after drawing: in mode 2, marking the main grid first would make all of destRect dirty
  // and nothing would be left out. The fills below follow the same order.
  MarkPixels(m_DirtyFlags, destRect);
}

void CDirtyRectFrame::FillRect(const CRect& rect, const CColor& colour) {
  if (m_BlitMode == 1) {
    CFrame::FillRect(rect, colour);
  } else if (m_BlitMode == 2) {
    ForEachDirtyRunIn(ToPixels(rect), [&](const CRect& part) { CFrame::FillRect(ToFrame(part), colour); });
  }
  MarkPixels(m_DirtyFlags, ToPixels(rect));
}

// Translucent fills (the toolkit's bevels, shaded panels) blend with what is under them: left
// unmarked, the cells would not be restored before the next fill and each frame would darken or
// lighten them further, nor would the change reach the screen.
void CDirtyRectFrame::FillRectBlended(const CRect& rect, const CColor& colour) {
  if (m_BlitMode == 1) {
    CFrame::FillRectBlended(rect, colour);
  } else if (m_BlitMode == 2) {
    // Runs do not overlap, so no pixel is blended twice.
    ForEachDirtyRunIn(ToPixels(rect),
                      [&](const CRect& part) { CFrame::FillRectBlended(ToFrame(part), colour); });
  }
  MarkPixels(m_DirtyFlags, ToPixels(rect));
}

// A renderer that reports the rectangle it drew is measured first (drawn with its draw switch
// off) so that only dirty runs inside it are drawn and only it is marked; one that does not
// report it counts as covering the whole frame.
bool CDirtyRectFrame::DrawRenderable(CRenderableObject* renderable) {
  if (renderable == nullptr) return false;
  CRect* drawn = GetRenderableDrawnBounds(renderable);
  CRect whole;
  GetBounds(whole);
  // Leaves the reported rectangle set without drawing a pixel. This relies on the renderer working
  // out its bounds even when m_Visible is 0, as the transformed blit does; the switch is put back
  // straight after.
  auto measure = [&] {
    if (drawn == nullptr) return;
    const uint8_t visible = renderable->m_Visible;
    renderable->m_Visible = 0;
    CFrame::DrawRenderable(renderable);
    renderable->m_Visible = visible;
  };
  if (m_BlitMode == 1) {
    CFrame::DrawRenderable(renderable);
  } else if (m_BlitMode == 2) {
    measure();
    const CRect area = drawn != nullptr ? *drawn : whole;
    DrawRenderableInRuns(renderable, area);
    // The second draw may have written its bounds again, so the measured rectangle is restored for
    // the marking below.
    if (drawn != nullptr) *drawn = area;
  } else {
    measure();
  }
  if (drawn == nullptr) {
    MarkDirty(m_DirtyFlags, nullptr);
    return true;
  }
  // An empty report of {0, 0, 0, 0} fails this test when the frame's bounds start at 0, so nothing
  // is marked and the result is false. Beyond the right or bottom edge the grid's own clipping
  // discards the mark.
  if (drawn->right > whole.left && drawn->bottom > whole.top) {
    MarkPixels(m_DirtyFlags, ToPixels(*drawn));
    return true;
  }
  return false;
}

// The renderer draws once, its pixels held to the box around the dirty runs it meets (its shape
// and spans worked out as in mode 1); what it wrote between the runs is put back from a copy
// taken before, so only the runs change, and they change as a whole draw changes them. Drawn
// once per run instead, a renderer meeting many runs would rasterise its whole path as often.
void CDirtyRectFrame::DrawRenderableInRuns(CRenderableObject* renderable, const CRect& area) {
  const uint8_t clipped = renderable->m_Clipped;
  const CRect clip = renderable->m_ClipRect;
  m_RenderRuns.clear();
  CRect box{0, 0, 0, 0};
  ForEachDirtyRunIn(ToPixels(area), [&](const CRect& part) {
    // The renderer's own clip still holds inside the run.
    CRect run = ToFrame(part);
    // This return leaves the lambda alone: the run is skipped and the walk goes on.
    if (clipped && !(ClipRectToRect(clip, run) && run.left < run.right && run.top < run.bottom)) return;
    run = ToPixels(run);
    if (m_RenderRuns.empty()) {
      box = run;
    } else {
      box = CRect{std::min(box.left, run.left), std::min(box.top, run.top), std::max(box.right, run.right),
                  std::max(box.bottom, run.bottom)};
    }
    m_RenderRuns.push_back(run);
  });
  if (m_RenderRuns.empty()) return;
  // A single run equals the box, so there are no gaps to keep.
  const bool keep = m_RenderRuns.size() > 1 && GetPixels() != nullptr;
  if (keep) KeepGaps(box, true);
  const uint8_t pixelClipped = renderable->m_PixelClipped;
  const CRect pixelClip = renderable->m_PixelClipRect;
  renderable->m_PixelClipped = 1;
  // The pixel clip holds back writes without changing the renderer's shape or its reported bounds,
  // which is why it is used here instead of m_ClipRect. Both of its fields are restored after the
  // draw.
  renderable->m_PixelClipRect = ToFrame(box);
  CFrame::DrawRenderable(renderable);
  renderable->m_PixelClipped = pixelClipped;
  renderable->m_PixelClipRect = pixelClip;
  if (keep) KeepGaps(box, false);
}

// Copies the pixels of box that no run of m_RenderRuns covers into m_GapPixels (save) or back
// from it; both walks visit the same gaps in the same order. The runs (pixels) come row of
// cells by row of cells, left to right, and do not overlap.
void CDirtyRectFrame::KeepGaps(const CRect& box, bool save) {
  const size_t bytes = static_cast<size_t>(GetBytesPerPixelOrOne());
  uint8_t* pixels = GetPixels();
  const uint32_t* rows = GetRowTable();
  if (save) {
    // A first walk adds up the size. The buffer grows when needed and never shrinks, so later
    // draws can reuse it.
    size_t needed = 0;
    ForEachGap(box, [&](int32_t, int32_t from, int32_t to) { needed += size_t(to - from) * bytes; });
    if (m_GapPixels.size() < needed) m_GapPixels.resize(needed);
  }
  size_t at = 0;
  ForEachGap(box, [&](int32_t y, int32_t from, int32_t to) {
    // The row table counts pixels, so the row's entry and the column are added before multiplying
    // by the pixel size.
    uint8_t* row = pixels + (static_cast<size_t>(rows[y]) + static_cast<size_t>(from)) * bytes;
    const size_t n = static_cast<size_t>(to - from) * bytes;
    if (save) {
      std::memcpy(m_GapPixels.data() + at, row, n);
    } else {
      std::memcpy(row, m_GapPixels.data() + at, n);
    }
    at += n;
  });
}

template <typename Gap>
void CDirtyRectFrame::ForEachGap(const CRect& box, Gap gap) {
  const int32_t tileHeight = m_MainGrid.GetTileHeight();
  size_t first = 0;
  for (int32_t y = box.top; y < box.bottom; ++y) {
    // The runs of the row of cells that holds y.
    const int32_t cellTop = y - y % tileHeight;
    while (first < m_RenderRuns.size() && m_RenderRuns[first].top < cellTop) ++first;
    int32_t x = box.left;
    for (size_t i = first; i < m_RenderRuns.size() && m_RenderRuns[i].top < cellTop + tileHeight; ++i) {
      const CRect& run = m_RenderRuns[i];
      // Runs in one row of cells can differ in height; one that misses y leaves x alone, so its
      // columns fall into the next gap.
      if (y < run.top || y >= run.bottom) continue;
      if (run.left > x) gap(y, x, run.left);
      x = run.right;
    }
    if (x < box.right) gap(y, x, box.right);
  }
}

void CDirtyRectFrame::DrawLine(float x1, float y1, float x2, float y2, const CColor& colour, float width) {
  if (m_BlitMode == 1 || m_BlitMode == 2) CFrame::DrawLine(x1, y1, x2, y2, colour, width);
  // The end points' box, one pixel wider all round; the width is not added. Far-off end points
  // are held to a range that cannot overflow; a line with no number marks nothing.
  if (std::isnan(x1) || std::isnan(y1) || std::isnan(x2) || std::isnan(y2)) return;
  auto whole = [](float v) { return int32_t(std::clamp(v, -1.0e9f, 1.0e9f)); };
  // x from 2.5 to 7.2 gives floor(2.5) - 1 = 1 and ceil(8.2) + 1 = 10. The limit of 1e9 leaves
  // int32_t room for the offset that ToPixels subtracts.
  const CRect mark{whole(std::floor(std::min(x1, x2)) - 1.0f), whole(std::floor(std::min(y1, y2)) - 1.0f),
                   whole(std::ceil(std::max(x1, x2) + 1.0f) + 1.0f),
                   whole(std::ceil(std::max(y1, y2) + 1.0f) + 1.0f)};
  MarkPixels(m_DirtyFlags, ToPixels(mark));
}

void CDirtyRectFrame::DrawLineThin(int32_t x1, int32_t y1, int32_t x2, int32_t y2, const CColor& colour) {
  // Both end points are drawn, so the far edges get 1 added: (2, 5) to (8, 5) marks {2, 5, 9, 6}.
  // Without it a horizontal line would give an empty rectangle and mark nothing.
  CRect mark{std::min(x1, x2), std::min(y1, y2), std::max(x1, x2) + 1, std::max(y1, y2) + 1};
  MarkPixels(DIRTY_MAIN | DIRTY_CURRENT_SLOT, ToPixels(mark));
  CFrame::DrawLineThin(x1, y1, x2, y2, colour);
}

void CDirtyRectFrame::SetPixel(int32_t x, int32_t y, const CColor& colour) {
  // One pixel as a rectangle with exclusive right and bottom edges. Unlike the fills, the write
  // ignores m_BlitMode.
  MarkPixels(m_DirtyFlags, ToPixels(CRect{x, y, x + 1, y + 1}));
  CFrame::SetPixel(x, y, colour);
}

// The kernels ask with the rectangle they write, in pixel coordinates.
uint8_t* CDirtyRectFrame::GetPixelsForWrite(const CRect& rect) {
  // BlitCore and RedrawBackground switch this off around their own blits; other kernel writes into
  // the frame are marked here.
  if (m_KernelWritesMark) MarkPixels(m_DirtyFlags, rect);
  return CFrame::GetPixelsForWrite(rect);
}

void CDirtyRectFrame::FillAll(const CColor& colour) {
  // Marks the main grid and the current slot whatever m_DirtyFlags says, as RemapRect and
  // ClearRectAndMark do for their rectangles.
  m_MainGrid.MarkAll();
  m_Pending[m_HistoryIndex].MarkAll();
  CFrame::FillAll(colour);
}

void CDirtyRectFrame::RemapRect(const CRect& rect, CPalette* remap) {
  MarkPixels(DIRTY_MAIN | DIRTY_CURRENT_SLOT, ToPixels(rect));
  CFrame::RemapRect(rect, remap);
}

void CDirtyRectFrame::ClearRectAndMark(const CRect& rect) {
  MarkPixels(DIRTY_MAIN | DIRTY_CURRENT_SLOT, ToPixels(rect));
  CFrame::ClearRect(rect);
}

void CDirtyRectFrame::GetBounds(CRect& rect) {
  // While an override is set, DrawRenderable takes it for the whole frame too; the grids keep the
  // size they were given by width and height.
  if (m_pBoundsOverride != nullptr) {
    rect = *m_pBoundsOverride;
  } else {
    CFrame::GetBounds(rect);
  }
}
