// The game's drawing target: a frame of the screen's size that records, in grids of
// 32 x 32-pixel cells, which parts changed since they last reached the screen. Each cell
// keeps the exact dirty part of itself, so a small sprite moving inside one cell copies
// only its own pixels. One pair of grids per history slot lets a change reach every
// back buffer of the screen; the main grid says what to restore from the background.
#pragma once

#include <cstdint>
#include <vector>

#include "frame/Frame.h"

class CDirtyGrid {
 public:
  CDirtyGrid() { Rebuild(); }
  virtual ~CDirtyGrid() = default;

  void SetSize(int32_t width, int32_t height);
  void SetShifts(uint32_t shiftX, uint32_t shiftY);
  void MarkRect(const CRect& rect);
  void MarkPixel(int32_t x, int32_t y) { MarkRect(CRect{x, y, x + 1, y + 1}); }
  void MarkAll();
  void ClearAll();
  void ClearRect(const CRect& rect);
  bool IsCellDirty(uint32_t column, uint32_t row) const {
    return column < m_Columns && row < m_Rows && m_Cells[m_RowStarts[row] + column].dirty != 0;
  }
  bool AnyDirty() const { return m_DirtyCount != 0; }
  uint32_t GetDirtyCount() const { return m_DirtyCount; }
  void CopyFrom(const CDirtyGrid& other);
  void UnionWith(const CDirtyGrid& other);
  // The cell's part in pixels, extended over the following dirty cells of the row that
  // continue it edge to edge with the same height; column moves to the last cell taken.
  CRect GetRunRect(uint32_t& column, uint32_t row, uint32_t columnLimit) const;
  // Calls visit(rect) once per dirty run, row by row; clean rows cost one test.
  template <typename Visit>
  void ForEachRun(Visit visit) const {
    if (m_DirtyCount == 0) return;
    WalkRuns(0, m_Rows, 0, m_Columns, visit);
  }
  // Calls visit(run) for the dirty runs of the cells that area (pixels) touches, each run cut at
  // those cells' columns: once clipped to area, the same rectangles in the same order as
  // ForEachRun gives, without a walk over the rest of the grid.
  template <typename Visit>
  void ForEachRunIn(const CRect& area, Visit visit) const {
    if (m_DirtyCount == 0) return;
    CRect cut = area;
    uint32_t c0, c1, r0, r1;
    if (!CellRange(cut, c0, c1, r0, r1)) return;
    WalkRuns(r0, r1 + 1, c0, c1 + 1, visit);
  }

  uint32_t GetColumns() const { return m_Columns; }
  uint32_t GetRows() const { return m_Rows; }
  int32_t GetTileWidth() const { return m_TileWidth; }
  int32_t GetTileHeight() const { return m_TileHeight; }
  // The cell's dirty part relative to its corner.
  CRect GetCellPart(uint32_t column, uint32_t row) const;

 private:
  struct Cell {
    uint8_t dirty;
    int8_t x0, y0, x1, y1;
  };
  void Rebuild();
  // The cells that rect (pixels) touches, after cutting rect to the grid; false when none.
  bool CellRange(CRect& rect, uint32_t& c0, uint32_t& c1, uint32_t& r0, uint32_t& r1) const;
  template <typename Visit>
  void WalkRuns(uint32_t rowBegin, uint32_t rowEnd, uint32_t columnBegin, uint32_t columnEnd,
                Visit& visit) const {
    for (uint32_t row = rowBegin; row < rowEnd; ++row) {
      if (m_RowDirty[row] == 0) continue;
      const Cell* cells = m_Cells.data() + m_RowStarts[row];
      for (uint32_t column = columnBegin; column < columnEnd; ++column) {
        if (!cells[column].dirty) continue;
        CRect run = GetRunRect(column, row, columnEnd);
        visit(run);
      }
    }
  }

  int32_t m_Width = 0, m_Height = 0;
  uint32_t m_Columns = 0, m_Rows = 0;
  std::vector<uint32_t> m_RowStarts;
  std::vector<Cell> m_Cells;
  int32_t m_TileWidth = 32, m_TileHeight = 32;
  uint32_t m_ShiftX = 5, m_ShiftY = 5;
  // Dirty cells in all and per row, so that walks and tests skip what is clean.
  uint32_t m_DirtyCount = 0;
  std::vector<uint32_t> m_RowDirty;
};

class CDirtyRectFrame : public CFrame {
 public:
  enum : uint32_t { DIRTY_MAIN = 1, DIRTY_CURRENT_SLOT = 2, DIRTY_EVERY_SLOT = 4 };

  CDirtyRectFrame();
  ~CDirtyRectFrame() override;

  bool Create(int32_t width, int32_t height, int32_t bitsPerPixel);
  void SetHistoryCount(uint32_t count);
  uint32_t GetHistoryCount() const { return m_HistoryCount; }
  uint32_t GetHistoryIndex() const { return m_HistoryIndex; }
  void AdvanceHistory();
  void SetBlitMode(uint32_t mode) { m_BlitMode = mode; }
  uint32_t GetBlitMode() const { return m_BlitMode; }
  void SetDirtyFlags(uint32_t flags) { m_DirtyFlags = flags; }
  uint32_t GetDirtyFlags() const { return m_DirtyFlags; }

  void MarkDirty(uint32_t flags, const CRect* rect);
  bool IsDirty(uint32_t flags) const;
  void SetBackground(CFrameInterface* background);
  void SetBackgroundColor(uint8_t red, uint8_t green, uint8_t blue, uint8_t alpha) {
    m_BackgroundColour = CColor::CColorRGBA(red, green, blue, alpha);
  }
  CFrameInterface* GetBackground() const { return m_pBackground; }
  void RedrawBackground();
  void RestoreBackground();
  void ClearDirtyGrid() { m_MainGrid.ClearAll(); }
  void ClearHistorySlot();
  void Present(CFrameInterface* target, CBlitType* blitType);
  void VisitDirtyCells(std::vector<CRect>& rects, uint32_t flags) const;
  void SetBoundsOverride(const CRect* rect) { m_pBoundsOverride = rect; }

  const CDirtyGrid& GetMainGrid() const { return m_MainGrid; }
  const CDirtyGrid& GetPendingGrid(uint32_t slot) const { return m_Pending[slot]; }

  void BlitCore(CFrameInterface* source, const CRect& sourceRect, const CRect& destRect,
                CBlitType* blitType) override;
  void FillRect(const CRect& rect, const CColor& colour) override;
  void FillRectBlended(const CRect& rect, const CColor& colour) override;
  bool DrawRenderable(CRenderableObject* renderable) override;
  void DrawLine(float x1, float y1, float x2, float y2, const CColor& colour, float width) override;
  void DrawLineThin(int32_t x1, int32_t y1, int32_t x2, int32_t y2, const CColor& colour) override;
  void SetPixel(int32_t x, int32_t y, const CColor& colour) override;
  uint8_t* GetPixelsForWrite(const CRect& rect) override;
  void FillAll(const CColor& colour) override;
  void RemapRect(const CRect& rect, CPalette* remap) override;
  void ClearRectAndMark(const CRect& rect);
  void ClearAll() override { RestoreBackground(); }
  void GetBounds(CRect& rect) override;

 private:
  // Frame coordinates to pixel coordinates (the offset subtracted) and back.
  CRect ToPixels(const CRect& rect);
  CRect ToFrame(const CRect& pixels);
  void MarkPixels(uint32_t flags, const CRect& pixels);
  // Runs draw(run) for every dirty run of the main grid that meets area.
  template <typename Draw>
  void ForEachDirtyRunIn(const CRect& area, Draw draw);
  void DrawRenderableInRuns(CRenderableObject* renderable, const CRect& area);
  void KeepGaps(const CRect& box, bool save);
  template <typename Gap>
  void ForEachGap(const CRect& box, Gap gap);

  CColor m_BackgroundColour;
  CFrameInterface* m_pBackground = nullptr;
  uint32_t m_HistoryIndex = 0;
  uint32_t m_HistoryCount = 0;
  std::vector<CDirtyGrid> m_Pending;
  std::vector<CDirtyGrid> m_Presented;
  std::vector<float> m_SlotLevels;
  CDirtyGrid m_MainGrid;
  CDirtyGrid m_PresentGrid;
  const CRect* m_pBoundsOverride = nullptr;
  uint32_t m_BlitMode = 1;
  uint32_t m_DirtyFlags = 3;
  // False while a blit or a restore runs, whose kernels' writes are marked by it or not at all.
  bool m_KernelWritesMark = true;
  // A mode-2 renderer's runs (pixels) and the pixels between them, kept between draws.
  std::vector<CRect> m_RenderRuns;
  std::vector<uint8_t> m_GapPixels;
};
