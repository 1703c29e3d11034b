// The seven tilings a glyph can be drawn on. For each the game keeps one template: every
// cell of a fixed-size board, built by the tiling's tile builder, with its neighbour list.
// Cell (U, V, W) is tile W of column U, row V; odd rows are shifted by the tiling's odd-row
// shift. Board cells of a level are built by the same builders but carry no neighbours: the
// neighbours of any cell are those of the template cell at the same (U, V, W).
#pragma once

#include <cstdint>
#include <vector>

#include "core/MathTables.h"
#include "object/NamedList.h"
#include "object/PairProperty.h"

class CTazelPrimitive;

enum : uint32_t { GRID_TYPE_COUNT = 7 };

// "Kites", "Miniamonds", "Diponominoes", "Cairoes", "Polypons", "Equillaterals", "Rhombuses".
CStaticArrayList& GetGridTypeNames();

class CTazelGridType {
 public:
  explicit CTazelGridType(uint32_t index);
  CTazelGridType(const CTazelGridType&) = delete;
  CTazelGridType& operator=(const CTazelGridType&) = delete;
  ~CTazelGridType();

  // Null outside the template (U or V negative or past the end); W must be below the tiles.
  CTazelPrimitive* GetTemplatePrimitive(int32_t u, int32_t v, uint32_t w) const;
  // The first template cell whose outline holds the point.
  CTazelPrimitive* FindTemplatePrimitiveAt(const CIntPair& point) const;
  // The editor's view: the template cells inside the level prop's board area.
  void DrawTemplate() const;
  // The debug view of the neighbour lists, while the show-connections switch is on.
  void DrawNeighbourLinks() const;

  uint32_t GetColumnCount() const { return m_Columns; }
  uint32_t GetRowCount() const { return m_Rows; }
  uint32_t GetTilesPerCell() const { return m_Tiles; }
  uint32_t GetIndex() const { return m_Index; }
  const FPoint& GetOrigin() const { return m_Origin; }
  uint32_t GetTemplateCount() const { return static_cast<uint32_t>(m_Template.size()); }
  CTazelPrimitive* GetTemplateAt(uint32_t index) const {
    return index < m_Template.size() ? m_Template[index] : nullptr;
  }

 private:
  void BuildTemplate();
  void LinkNeighbours();

  FPoint m_Origin{0.0f, 0.0f};
  uint32_t m_Columns;
  uint32_t m_Rows;
  uint32_t m_Tiles;
  uint32_t m_Index;
  std::vector<CTazelPrimitive*> m_Template;  // owned; null where the builder refused a cell
};

// The template of a tiling, 0 to 6 (null otherwise); the first call builds all seven.
CTazelGridType* GetGridType(int32_t index);
// The templates name primitive style sheets by index: they go with the list they were built
// over, and the next use builds them again.
void DiscardGridTypes();
// A new cell from the tiling's builder (owned by the caller), relative to the board origin;
// null when the builder refuses it or the position is not one of the tiling's.
CTazelPrimitive* CreateBoardPrimitive(uint32_t gridType, uint32_t u, uint32_t v, uint32_t w,
                                      int32_t primitiveType);
// Whether a cell read from data names a real place of its tiling with a depth of 0 to 10;
// otherwise one line in the data build log, naming where it came from.
bool IsLoadedCellValid(const CTazelPrimitive& cell, const char* source);

// The debug switch of the neighbour-link view ("showconnect").
// The position of the "edit level" prop of the "EditorGlyphs" layout; false without one.
bool GetEditorLevelOrigin(FPoint& out);

bool IsShowConnectionsOn();
void SetShowConnectionsOn(bool on);
