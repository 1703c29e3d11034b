// The row of column headings above a multi-column list: resizing by the right edges, the sort
// column chosen by clicking, and the widths remembered in the settings.
#pragma once

#include <memory>
#include <vector>

#include "object/Callback.h"
#include "ui/JWindow.h"

// Keeps the columns in display order and addresses them by index. Getters give a neutral value for
// an index out of range and setters ignore it, so callers need no check of their own.
class CJHeader : public CJWindow {
 public:
  // Owns its image through a raw pointer, which is why copying is disabled: two copies would
  // delete the same frame.
  struct Column {
    Column() = default;
    Column(const Column&) = delete;
    Column& operator=(const Column&) = delete;
    ~Column();
    // Derived from the widths before it; UpdateColumnOffsets overwrites it.
    int32_t m_Start = 0;
    int32_t m_Width = 0;
    // Share of the header's width at the time the column was added, or 0 if the header had no
    // width; later resizing does not refresh it.
    float m_RelativeWidth = 0.0f;
    DString m_Title;
    CFont* m_pFont = nullptr;
    CFrame* m_pImage = nullptr;  // owned; shown instead of the title
    bool m_bResizable = true;
    bool m_bDrawOption = false;
    int32_t m_Justification = 0;
    // 0 to 2 replace the column's own justification when drawing; 3 leaves it in force.
    int32_t m_JustificationOverride = 3;
    bool m_bTextSort = true;
    // Switches between 0 and 1 when the sort column is clicked again.
    int32_t m_Direction = 0;
    bool m_bClipTitle = true;
  };

  explicit CJHeader(CJWindow* parent);
  ~CJHeader() override;

  void Draw(COffsetClippedProxyFrame* target) override;
  bool OnMouseUp(int32_t button, CJPoint point) override;
  bool OnDrag(CJPoint point, CJPoint moveInfo, uint32_t buttonBits, int32_t& cursor) override;
  int32_t GetCursorAt(CJPoint point) override;

  void AddColumn(const char* title, int32_t width, CFont* font, int32_t justification, bool textSort,
                 int32_t direction);
  // With fromUser the width is held to the limits for dragging; without it the value goes in
  // unchanged.
  void SetColumnWidth(int32_t column, int32_t width, bool fromUser);
  void AdjustColumnWidth(int32_t column, int32_t delta, bool fromUser);
  void UpdateColumnOffsets();
  void SaveColumnWidths();
  void LoadColumnWidths();

  int32_t GetColumnCount() const { return int32_t(m_Columns.size()); }
  int32_t GetColumnWidth(int32_t i) const { return Valid(i) ? m_Columns[size_t(i)]->m_Width : 0; }
  int32_t GetColumnStart(int32_t i) const { return Valid(i) ? m_Columns[size_t(i)]->m_Start : 0; }
  DString GetColumnTitle(int32_t i) const { return Valid(i) ? m_Columns[size_t(i)]->m_Title : DString(); }
  // False for a bad index too, so a false result does not prove a text column.
  bool IsColumnNumeric(int32_t i) const { return Valid(i) && !m_Columns[size_t(i)]->m_bTextSort; }
  int32_t GetColumnDirection(int32_t i) const { return Valid(i) ? m_Columns[size_t(i)]->m_Direction : 0; }
  bool GetColumnDrawOption(int32_t i) const { return Valid(i) && m_Columns[size_t(i)]->m_bDrawOption; }
  int32_t ColumnAt(CJPoint point) const;
  int32_t EdgeAt(CJPoint point) const;

  void SetColumnTitle(int32_t i, const char* text);
  void SetColumnDirection(int32_t i, int32_t direction);
  void SetColumnJustification(int32_t i, int32_t justification);
  void SetColumnClip(int32_t i, bool clip);
  void SetColumnResizable(int32_t i, bool resizable);
  void SetColumnDrawOption(int32_t i, bool option);
  // Loads folder/name as the column's image; a failed load keeps the image it had.
  void SetColumnImage(int32_t i, const char* name, const char* folder);
  CFrame* GetColumnImage(int32_t i) const { return Valid(i) ? m_Columns[size_t(i)]->m_pImage : nullptr; }
  void SetLineColour(const CColor& colour) { m_LineColour = colour; }
  void SetTextMargin(int32_t margin) { m_TextMargin = margin; }
  int32_t GetTextMargin() const { return m_TextMargin; }
  // Gives the value passed to AddColumn, not the override that drawing prefers.
  int32_t GetColumnJustification(int32_t i) const {
    return Valid(i) ? m_Columns[size_t(i)]->m_Justification : 0;
  }
  void SetClickCallback(CCallback* record);
  void SetWidthCallback(CCallback* record);

  // Total width the columns should fill; 0 turns off both the stretching of the last column and
  // the limit on dragging.
  int32_t m_FitWidth = 0;
  int32_t m_SortColumn = 0;
  // Blocks edge dragging, title clicks and the resize cursor; the program can still set widths.
  bool m_bLocked = false;

 private:
  bool Valid(int32_t i) const { return i >= 0 && i < int32_t(m_Columns.size()); }

  std::vector<std::unique_ptr<Column>> m_Columns;
  CColor m_LineColour;
  // Column whose edge is being dragged, or -1; decided at the press and cleared when button 0 is
  // released.
  int32_t m_DraggedColumn = -1;
  int32_t m_TextMargin = 3;
  // Whether the pointer is over the pressed column now; the release counts as a click only if it
  // is.
  bool m_bStillOver = false;
  bool m_bPressed = false;
  int32_t m_PressedColumn = -1;
  // Both callbacks are owned: the setters delete a replaced record and the destructor the last
  // one.
  CCallback* m_pClick = nullptr;
  CCallback* m_pWidth = nullptr;
};
