// Board primitives: the cells of a glyph. A cell is a small polygon at a place (grid type,
// U, V, W) of one of the seven tilings; how its kind looks (outline, sequences, symmetry)
// lives in a primitive style sheet, a named object of the primitive style-sheet list.
//
// A cell caches its outline in pixels relative to its position, so moving a cell never
// rebuilds it; only construction marks it dirty, and a caller that changes the angle or the
// style sheet rebuilds it explicitly. Outline point angles grow clockwise from straight up.
//
// Construction leaves a cell at playable depth 0 with all four grid fields 0xFFFFFFFF, which
// are not the declared defaults (1 and 0): those fields are therefore always written, so a
// saved cell reads back as it was.
#pragma once

#include <cstdint>
#include <vector>

#include "blit/Color.h"
#include "core/MathTables.h"
#include "object/NamedList.h"
#include "object/ResourceList.h"
#include "script/PolygonProps.h"
#include "script/Prop.h"
#include "script/Script.h"
#include "vector/Polygon2D.h"

class CPropTazelShape;
class CTazelPrimitive;

// One corner of an outline in polar form around the cell's centre.
class CTazelPrimitivePoint : public CObject {
  DECLARE_CLASS_INFO(CTazelPrimitivePoint, CObject)
 public:
  CTazelPrimitivePoint();
  ~CTazelPrimitivePoint() override;

  float m_fAngle = 0.0f;   // degrees, clockwise from up
  float m_fLength = 1.0f;  // shape widths

 private:
  static void RegisterProperties(ClassInfo* info);
};

class CPropTazelShapePrimitiveStyleSheet : public CPropPolygonFilled {
  DECLARE_CLASS_INFO(CPropTazelShapePrimitiveStyleSheet, CPropPolygonFilled)
 public:
  CPropTazelShapePrimitiveStyleSheet();
  ~CPropTazelShapePrimitiveStyleSheet() override;

  // Replaces the polygon's points with the outline turned by angle degrees, closed.
  void BuildOutline(Polygon2D& polygon, float angle) const;
  // At least 1.
  uint32_t GetSymmetryOrder() const { return m_SymmetryOrder ? m_SymmetryOrder : 1; }

  // Appends an outline point (the content tools build sheets with it).
  void AddPoint(float angle, float length);
  uint32_t GetPointCount() const { return m_Points.m_Count; }
  CTazelPrimitivePoint* GetPoint(uint32_t index) const { return m_Points.GetAt(index); }

  int32_t m_AfterRevealMainSequence = 0;
  int32_t m_AfterRevealOverlaySequence = 0;
  int32_t m_ShapeSequence = 0;
  int32_t m_ShapeOverlaySequence = 0;
  float m_fStartAngle = 0.0f;
  TOwnedArray<CTazelPrimitivePoint> m_Points;
  int32_t m_CorrespondingShapeStyle = 0;  // item of the shape style-sheet list
  uint32_t m_SymmetryOrder = 1;

 private:
  static void RegisterProperties(ClassInfo* info);
};

using CPrimitiveStyleSheetList = CResourceList<CPropTazelShapePrimitiveStyleSheet>;
// "TazelShapePrimitiveStyleSheet" files under "Resources/ShapePrimitiveStyleSheets".
CPrimitiveStyleSheetList& GetPrimitiveStyleSheetList();

// How a cell draws itself.
enum : int32_t {
  PRIMITIVE_UNDEFINED = 0,
  PRIMITIVE_EDIT_PLAY = 1,     // editor template cells: an outline
  PRIMITIVE_TRANSITION = 2,    // the cells of shapes
  PRIMITIVE_REVEAL_WORDS = 3,  // sequence frame by angle
  PRIMITIVE_START_SCROLL = 4,  // open board cells in play
  PRIMITIVE_FORCE_SCROLL = 5,  // cells painted in the editor
  PRIMITIVE_COMPLETE = 6,      // after-reveal frame
  PRIMITIVE_COMPLETE_7 = 7,
  PRIMITIVE_COMPLETE_8 = 8,  // filled by chain lightning
};
CStaticArrayList& GetPrimitiveTypeNames();

class CTazelPrimitive : public CProp {
  DECLARE_CLASS_INFO(CTazelPrimitive, CProp)
 public:
  CTazelPrimitive();
  ~CTazelPrimitive() override;

  using CProp::GetPosition;
  using CProp::SetPosition;

  void Update(float seconds) override;
  void Draw() override;

  void RebuildOutline();
  CPropTazelShapePrimitiveStyleSheet* GetStyleSheet();
  // The point in the same coordinates as the position.
  bool ContainsPoint(const FPoint& point);
  void DrawFilled(const CColor& colour);
  // Each outline point p becomes (p + position - pivot) turned by -angle degrees, plus target.
  void DrawFilledTransformed(const CColor& colour, const FPoint& pivot, const FPoint& target, float angle);
  float GetExtentAbove() const { return -static_cast<float>(m_Outline.GetBounds().top); }
  float GetExtentBelow() const { return static_cast<float>(m_Outline.GetBounds().bottom); }
  uint32_t GetCornerCount() const { return m_Outline.GetCount() ? m_Outline.GetCount() - 1 : 0; }
  const Polygon2D& GetOutline() const { return m_Outline; }
  bool IsOutlineDirty() const { return m_bOutlineDirty != 0; }
  // The frame of a sequence of frameCount frames that shows a cell at this angle.
  static uint32_t SequenceFrameForAngle(float angle, uint32_t frameCount);

  // One shape layer more on the cell; true when it has no depth left (it closes).
  bool PlayOneDepth(CPropTazelShape* shape);
  void RestoreOneDepth(uint32_t glyph, CPropTazelShape* shape);
  // The shape placed last on this cell among the glyph's placed shapes; null when none.
  CPropTazelShape* FindTopPlacedShape(uint32_t glyph);
  // Lets the level prop take the top placed shape off the board; returns it or null.
  CPropTazelShape* RemoveTopPlacedShape(uint32_t glyph);

  // Template cells only; entries may be null.
  void AddNeighbour(CTazelPrimitive* cell) { m_Neighbours.push_back(cell); }
  uint32_t GetNeighbourCount() const { return static_cast<uint32_t>(m_Neighbours.size()); }
  CTazelPrimitive* GetNeighbour(uint32_t index) const {
    return index < m_Neighbours.size() ? m_Neighbours[index] : nullptr;
  }
  void ClearNeighbours() { m_Neighbours.clear(); }

  // None of these marks the outline dirty.
  void SetStyleSheetIndex(int32_t index) { m_StyleSheetIndex = index; }
  int32_t GetStyleSheetIndex() const { return m_StyleSheetIndex; }
  void SetAngle(float angle) { m_fAngle = angle; }
  float GetAngle() const { return m_fAngle; }
  void SetColor(const CColor& colour) { m_Color = colour; }
  const CColor& GetColor() const { return m_Color; }
  void SetGridPosition(uint32_t gridType, uint32_t u, uint32_t v, uint32_t w) {
    m_GridType = gridType;
    m_GridU = u;
    m_GridV = v;
    m_GridW = w;
  }
  uint32_t GetGridType() const { return m_GridType; }
  uint32_t GetGridU() const { return m_GridU; }
  uint32_t GetGridV() const { return m_GridV; }
  uint32_t GetGridW() const { return m_GridW; }
  bool IsAt(uint32_t u, uint32_t v, uint32_t w) const { return m_GridU == u && m_GridV == v && m_GridW == w; }
  void SetPrimitiveType(int32_t type) { m_PrimitiveType = type; }
  int32_t GetPrimitiveType() const { return m_PrimitiveType; }
  void SetPosition(float x, float y) { m_Position = {x, y}; }
  FPoint* GetPosition() { return &m_Position; }
  const FPoint& GetPositionRef() const { return m_Position; }
  int32_t GetPlayableDepth() const { return m_PlayableDepth; }
  void SetPlayableDepth(int32_t depth) { m_PlayableDepth = depth; }
  float GetAlphaScale() const { return m_fAlphaScale; }
  // The shape search's mark: group index / (groups - 1) of the first priority group that fits
  // here, -1 outside the click area. Not stored.
  float GetPriority() const { return m_fPriority; }
  void SetPriority(float priority) { m_fPriority = priority; }
  void SetAlphaScale(float scale) { m_fAlphaScale = scale; }

 private:
  static void RegisterProperties(ClassInfo* info);
  void DrawOutline(const CColor& colour);
  void DrawSequenceFrame(int32_t sequenceIndex, bool byAngle, float turn, const CColor& colour);

  uint32_t m_GridType = 0xFFFFFFFFu;
  uint32_t m_GridU = 0xFFFFFFFFu;
  uint32_t m_GridV = 0xFFFFFFFFu;
  uint32_t m_GridW = 0xFFFFFFFFu;
  CColor m_Color;
  int32_t m_StyleSheetIndex = 0;
  FPoint m_Position{0.0f, 0.0f};
  float m_fAngle = 0.0f;
  int32_t m_PrimitiveType = 0;
  uint8_t m_bOutlineDirty = 1;
  Polygon2D m_Outline;
  std::vector<CTazelPrimitive*> m_Neighbours;  // not owned
  int32_t m_PlayableDepth = 0;
  float m_fAlphaScale = 1.0f;
  float m_fPriority = -1.0f;
};
