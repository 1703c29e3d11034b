// Metashapes: figures made of several shapes, each with its kind, angle and offset from a
// common origin. The display shows the level's current figure as small shapes and watches
// the board: once the placed shapes of a glyph in play form the whole figure, it runs its
// statement, flashes, spawns its object and counts as completed until the figure changes.
#pragma once

#include <cstdint>
#include <vector>

#include "core/MathTables.h"
#include "object/PairProperty.h"
#include "object/ResourceList.h"
#include "script/Prop.h"
#include "script/Script.h"

class CPropTazelShape;
class CPropTazelLevelStyleSheet;

class CTazelMetaShapeElement : public CObject {
  DECLARE_CLASS_INFO(CTazelMetaShapeElement, CObject)
 public:
  CTazelMetaShapeElement();
  ~CTazelMetaShapeElement() override;

  int32_t m_ShapeType = 0;     // item of the shape style sheets
  float m_fShapeAngle = 0.0f;  // degrees
  CFloatPair m_ShapeOffset{0.0f, 0.0f};

 private:
  static void RegisterProperties(ClassInfo* info);
};

class CTazelMetaShapeStyleSheet : public CObject {
  DECLARE_CLASS_INFO(CTazelMetaShapeStyleSheet, CObject)
 public:
  CTazelMetaShapeStyleSheet();
  ~CTazelMetaShapeStyleSheet() override;

  void AfterRead(CObjectSlot* replacementSlot) override;

  // The grid of the first play set that deals the first element's kind; -1 without elements
  // or such a set.
  int32_t GetGridType() const;
  uint32_t GetElementCount() const { return m_Elements.m_Count; }
  CTazelMetaShapeElement* GetElement(uint32_t index) const { return m_Elements.GetAt(index); }
  // Takes ownership; null is kept as an empty place.
  void AddElement(CTazelMetaShapeElement* element);

  CFloatPair m_PositionOffset{0.0f, 0.0f};
  float m_fShapeScale = 1.0f;
  TOwnedArray<CTazelMetaShapeElement> m_Elements;

 private:
  static void RegisterProperties(ClassInfo* info);
};

using CMetaShapeList = CResourceList<CTazelMetaShapeStyleSheet>;
// "MetaShapeStyleSheet" files under "Resources/MetaShapes".
CMetaShapeList& GetMetaShapeList();

// The grid type of the list's metashape at the index; -1 (none there, or no kind dealt by a
// play set) fits every grid.
int32_t GetMetaShapeGridType(int32_t index);

// True when every element from the first given one on is matched by a placed shape of the
// glyph with the figure's origin at the point, turned by the angle (degrees).
bool IsMetaShapeCompletedAt(CTazelMetaShapeStyleSheet* metaShape, uint32_t firstElement, uint32_t glyph,
                            const FPoint& point, float angle);

class CPropTazelMetaShapeDisplay : public CProp {
  DECLARE_CLASS_INFO(CPropTazelMetaShapeDisplay, CProp)
 public:
  CPropTazelMetaShapeDisplay();
  ~CPropTazelMetaShapeDisplay() override;

  void Update(float seconds) override;
  void Draw() override;

  int32_t GetDisplayedMetaShapeIndex();
  CTazelMetaShapeStyleSheet* GetDisplayedMetaShape();
  bool IsCompleted() const { return m_bCompleted != 0; }
  void ClearCompleted() { m_bCompleted = 0; }
  // A new game: not completed, nothing built.
  void Reset();

  bool FindCompletion();
  void FlashMatchedShapes();
  void BuildShapes();
  bool IsUpToDate();
  void SpawnCompletionObject();

  uint32_t GetBuiltShapeCount() const { return static_cast<uint32_t>(m_BuiltShapes.size()); }
  CPropTazelShape* GetBuiltShape(uint32_t index) const {
    return index < m_BuiltShapes.size() ? m_BuiltShapes[index] : nullptr;
  }
  int32_t GetBuiltFor() const { return m_BuiltFor; }
  uint32_t GetCompletionGlyph() const { return m_CompletionGlyph; }
  const FPoint& GetCompletionPoint() const { return m_CompletionPoint; }
  float GetCompletionAngle() const { return m_fCompletionAngle; }

  uint8_t m_bDrawWhenCompleted = 1;
  uint32_t m_NumberOfFlashes = 3;
  float m_fSecondsPerFlash = 1.0f;
  CProp* m_pObjectToSpawn = nullptr;
  CStatement* m_pCompletionStatement = nullptr;
  int32_t m_OptionalMetaShape = 0;

 private:
  static void RegisterProperties(ClassInfo* info);
  void DeleteBuiltShapes();

  std::vector<CPropTazelShape*> m_BuiltShapes;
  uint8_t m_bCompleted = 0;
  int32_t m_LastLevelMetaShape = 0;
  int32_t m_BuiltFor = -1;
  uint32_t m_CompletionGlyph = 0;
  FPoint m_CompletionPoint{0.0f, 0.0f};
  float m_fCompletionAngle = 0.0f;
};

class CStatementSetDoDrawWhenCompleted : public CStatement {
  DECLARE_CLASS_INFO(CStatementSetDoDrawWhenCompleted, CStatement)
 public:
  CStatementSetDoDrawWhenCompleted() { ConstructOwnProperties(); }
  ~CStatementSetDoDrawWhenCompleted() override { DestructOwnProperties(); }
  void Execute(ScriptExecutionContext& context) override;

  uint8_t m_bDrawWhenCompleted = 1;

 private:
  static void RegisterProperties(ClassInfo* info);
};
