// A scrollable list of text rows over an item source: selection, keyboard navigation,
// type-to-find, sorting and folders that open in place. The list never owns its items.
#pragma once

#include <vector>

#include "object/ListItemSource.h"
#include "ui/JWindow.h"

class CJHeader;

// What an editor lets a list box show of a resource list.
class CListBoxFilter {
 public:
  virtual ~CListBoxFilter() = default;
  virtual bool AcceptsElement(VirtualArray* list, int32_t index) = 0;
  virtual bool AcceptsFolderPath(const DString& path) = 0;
  virtual bool HidesEmptyFolders() = 0;
};

// A plain list as a flat item source: root -1, the elements its children, no folders.
class CListArraySource : public CListItemSource {
 public:
  explicit CListArraySource(VirtualArray* list = nullptr) : m_pList(list) {}
  void SetList(VirtualArray* list) { m_pList = list; }
  int32_t GetRoot() override { return -1; }
  int32_t GetParent(int32_t) override { return -1; }
  void GetEntryText(DString& out, int32_t entry) override;
  int32_t GetChildCount(int32_t entry) override;
  int32_t GetChild(int32_t, int32_t index) override { return index; }
  VirtualArray* GetList() override { return m_pList; }

 private:
  VirtualArray* m_pList;  // not owned
};

class CJListBox : public CJWindow {
 public:
  struct Row {
    int32_t m_Id = -1;
    bool m_bExpanded = false;
    bool m_bHasChildren = false;
    int32_t m_Depth = 0;
    int32_t m_Parent = -1;
    uint32_t m_LastChildBits = 0;
  };

  // Compares two rows' texts for sorting: negative, zero or positive.
  using CompareFunction = int32_t (*)(int32_t column, const DString& a, const DString& b,
                                      CListItemSource* source, int32_t idA, int32_t idB);

  CJListBox(CJWindow* parent, CListItemSource* source, int32_t widthUnits, int32_t sortMode);
  // Over a plain list, through the box's own flat adapter.
  CJListBox(CJWindow* parent, VirtualArray* list, CListBoxFilter* filter, int32_t widthUnits,
            int32_t sortMode);

  // asPopup: a drop-down's pop-up, whose bevel is raised.
  virtual void DrawContents(COffsetClippedProxyFrame* target, bool asPopup);
  virtual int32_t GetSelectedId();
  // The selected row's text; empty without a selection.
  virtual void GetSelectedText(DString& out);
  virtual int32_t GetSelectedItem() { return GetSelectedId(); }
  virtual bool SelectItemById(int32_t id, bool silent);
  // The row's text at (x + dx, y + dy), faded when the row cannot be selected.
  virtual void DrawRowLabel(CFrameInterface* target, int32_t x, int32_t y, int32_t dx, int32_t dy,
                            int32_t row);
  virtual void GetRowText(DString& out, int32_t row);
  virtual int32_t GetRowHeight();
  virtual void ExpandRow(int32_t row);
  virtual void DrawLastBranch(CFrameInterface* target, int32_t x, int32_t y, int32_t level, bool isLeaf);
  virtual void DrawFirstBranch(CFrameInterface* target, int32_t x, int32_t y, int32_t level, bool isLeaf);
  virtual void DrawMiddleBranch(CFrameInterface* target, int32_t x, int32_t y, int32_t level, bool isLeaf);
  virtual void DrawVerticalLine(CFrameInterface* target, int32_t x, int32_t y, int32_t level, bool isLeaf);
  // Centred on (x, y).
  virtual void DrawOpenFolderIcon(CFrameInterface* target, int32_t x, int32_t y);
  virtual void DrawClosedFolderIcon(CFrameInterface* target, int32_t x, int32_t y);
  virtual void DrawFileIcon(CFrameInterface* target, int32_t x, int32_t y);
  // The widest of the three icons of the toolkit's image list; 0 without folders.
  virtual int32_t GetIconWidth();
  // One row's text; with a header of two or more columns, its tab-separated fields in them.
  virtual void DrawRowText(CFrameInterface* target, int32_t x, int32_t y, const DString& text);
  // The fill behind the selected row, the typed match and the caret; y is the row's top.
  virtual void DrawSelectionBar(CFrameInterface* target, int32_t y);
  // A vertical scroll bar with the list as its parent.
  virtual CJWindow* CreateScrollBar();

  void Draw(COffsetClippedProxyFrame* target) override { DrawContents(target, false); }
  bool LooksDisabled() override { return m_bLooksDisabled; }
  bool OnKeyDown(int32_t key) override;
  bool OnDoubleClick(int32_t button, CJPoint point, bool& alsoPress) override;
  bool OnDrag(CJPoint point, CJPoint moveInfo, uint32_t buttonBits, int32_t& cursor) override;
  bool OnMouseWheel(int32_t delta, CJPoint point) override;
  void OnChildNotify(CJWindow* child, int32_t code) override;
  void SetRect(const CRect& rect) override;
  // The element's description, or a cut-off cell's whole text laid over the cell.
  bool ShowToolTip(CJPoint point) override;

  void SetSource(CListItemSource* source, bool treeMode);
  void SetSource(CListItemSource* source, CListBoxFilter* filter, bool treeMode);
  void SetList(VirtualArray* list, CListBoxFilter* filter);
  // A click on a column heading sorts by that column.
  void SetHeader(CJHeader* header);
  void SetCompareFunction(CompareFunction compare) { m_Compare = compare; }
  CListBoxFilter* GetFilter() const { return m_pFilter; }
  void Refresh() { SetSource(m_pSource, false); }
  bool SelectRow(int32_t row, bool silent);
  void SetVisibleRows(int32_t n);
  void ScrollTo(int32_t pixels);
  void SortAllRows();
  // Closing a folder keeps the selected item selected, or its nearest shown ancestor.
  void CollapseRow(int32_t row);
  void ExpandAllRows();
  void CollapseAllRows();
  void SetDepthOffset(int32_t offset) { m_DepthOffset = offset; }
  void SetFirstChildCorner(bool on) { m_bFirstChildCorner = on; }
  // No indent, icons or tree lines (the drop-down's display).
  void SetFlatDrawing(bool flat) { m_bFlatDrawing = flat; }
  void SetSelectedRowOnly(bool only) { m_bSelectedRowOnly = only; }
  void SetToolTipsEnabled(bool on) { m_bToolTips = on; }
  void SetDrawBackgroundBox(bool on) { m_bBackgroundBox = on; }
  // Drawn faded although it takes input.
  void SetLooksDisabled(bool on) { m_bLooksDisabled = on; }
  int32_t GetMatchOffset() const { return m_MatchOffset; }
  void SetSortMode(int32_t mode) { m_SortMode = mode; }
  int32_t GetSortMode() const { return m_SortMode; }
  int32_t GetRowCount() const { return int32_t(m_Rows.size()); }
  int32_t GetSelectedRow() const { return m_Selected; }
  int32_t GetRowId(int32_t row) const {
    return row >= 0 && row < GetRowCount() ? m_Rows[size_t(row)].m_Id : -1;
  }
  int32_t RowOfId(int32_t id) const;
  int32_t RowAtPoint(CJPoint contentPoint);
  const Row& GetRow(int32_t row) const { return m_Rows[size_t(row)]; }
  const DString& GetFindBuffer() const { return m_Find; }
  void SetErrorSound(bool on) { m_bErrorSound = on; }
  CListItemSource* GetSource() const { return m_pSource; }
  bool HasFolders() const { return m_bHasFolders; }
  void CentreSelection();
  // Selects the last item and jumps straight to it, without the glide.
  bool SelectLastAndJump();
  // Program-wide: while on, SetSource keeps the scroll offsets (an editor list refreshing).
  static void SetKeepScrollPosition(bool keep);
  // The widest row text, with icon and indents while the list has folders.
  int32_t GetContentWidth() const { return m_ContentWidth; }
  // Width = unit + min(content width, maximum width) + margin + 2.
  void FitWidth();
  void MeasureContentNow() { MeasureContent(); }
  // An external bar is never made, resized or deleted by the list.
  void SetScrollBar(CJWindow* bar, bool external);
  CJWindow* GetScrollBar() const { return m_pScrollBar; }
  int32_t GetScrollOffset() const { return m_Offset; }
  // The bar follows the rows and the size.
  void LayOutScrolling();

 private:
  void AddChildren(int32_t parentId, int32_t depth, int32_t at, uint32_t bits);
  void SortBatch(int32_t first, int32_t count);
  void ClampTarget();
  bool TypeToFind(int32_t c);
  bool SelectFirstMatch();
  // In the list behind the source, from element start on (wrapping when asked).
  bool SelectListMatch(int32_t start, bool wrap);
  bool Accepts(int32_t child);
  bool FolderHasAccepted(int32_t folder, int32_t depth);
  int32_t CompareRows(const Row& a, const Row& b);
  int32_t FirstSelectable(int32_t from, int32_t step) const;
  bool Selectable(int32_t row) const;

  std::vector<Row> m_Rows;
  int32_t m_Selected = -1;
  int32_t m_Offset = 0;
  static bool s_bKeepScrollPosition;
  int32_t m_Target = 0;
  int32_t m_VisibleRows = 1;
  int32_t m_RequestedRows = 1;
  int32_t m_SortMode = 1;
  CListItemSource* m_pSource = nullptr;
  DString m_Find;
  int32_t m_MatchOffset = 0;
  uint32_t m_FindTime = 0;
  int32_t m_MaxWidth = 0;
  int32_t m_ContentWidth = 0;
  void MeasureContent();
  bool m_bRowsFollowHeight = false;
  bool m_bHasFolders = false;
  bool m_bErrorSound = true;
  int32_t m_DepthOffset = 0;
  CListBoxFilter* m_pFilter = nullptr;  // not owned
  CJHeader* m_pHeader = nullptr;        // not owned
  CompareFunction m_Compare = nullptr;
  CListArraySource m_Adapter;
  bool m_bFirstChildCorner = false;
  CJWindow* m_pScrollBar = nullptr;
  bool m_bExternalBar = false;
  bool m_bLayingOut = false;
  bool m_bFlatDrawing = false;
  bool m_bSelectedRowOnly = false;
  bool m_bToolTips = true;
  bool m_bBackgroundBox = true;
  bool m_bLooksDisabled = false;
  bool m_bFaded = false;  // while a draw runs faded
  // The indent and icon width of the draw in progress.
  int32_t m_DrawIndent = 0;
  int32_t m_DrawIconWidth = 0;
};
