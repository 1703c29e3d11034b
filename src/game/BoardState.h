// The board of the level being played, as the level in progress holds it so that a
// suspended game can be stored and resumed: per glyph its status record, its open cells
// (still taking shapes), its closed cells (used up) and the shapes placed on it, oldest
// first; besides them the vertical scroll, the worms and the flying board power-ups.
//
// CLevelInProgressBoard holds these and answers the board's questions; the player data's
// level in progress derives from it and stores the arrays. The arrays are ArrayProperty
// storage of owned object pointers (TOwnedArray, not small-block), so the deriving class
// registers its array descriptors over the same members.
#pragma once

#include <cstdint>
#include <vector>

#include "object/NamedList.h"
#include "object/PairProperty.h"
#include "script/Script.h"

class ArrayProperty;
class CProp;
class CPropTazelShape;
class CTazelPrimitive;
class CWrappedPropOnConveyor;

enum : int32_t {
  GLYPH_UNDEFINED = 0,
  GLYPH_EDIT_PLAY = 1,
  GLYPH_TRANSITION = 2,
  GLYPH_REVEAL_WORDS = 3,
  GLYPH_START_SCROLL = 4,
  GLYPH_FORCE_SCROLL = 5,
  GLYPH_COMPLETE = 6,
};
CStaticArrayList& GetGlyphStatusNames();

// The records are plain objects registered under the statement base; nothing runs them.
class CGlyphStatus : public CStatement {
  DECLARE_CLASS_INFO(CGlyphStatus, CStatement)
 public:
  CGlyphStatus();
  ~CGlyphStatus() override;
  void Execute(ScriptExecutionContext&) override {}

  int32_t m_Status = GLYPH_UNDEFINED;
  CIntPair m_Position{0, 0};  // top left on the board before scrolling

 private:
  static void RegisterProperties(ClassInfo* info);
};

class CGameBoardOpenPrimitives : public CStatement {
  DECLARE_CLASS_INFO(CGameBoardOpenPrimitives, CStatement)
 public:
  CGameBoardOpenPrimitives();
  ~CGameBoardOpenPrimitives() override;
  void Execute(ScriptExecutionContext&) override {}
  static ArrayProperty* GetArrayProperty();

  TOwnedArray<CTazelPrimitive> m_Primitives;

 private:
  static void RegisterProperties(ClassInfo* info);
};

class CGameBoardClosedPrimitives : public CStatement {
  DECLARE_CLASS_INFO(CGameBoardClosedPrimitives, CStatement)
 public:
  CGameBoardClosedPrimitives();
  ~CGameBoardClosedPrimitives() override;
  void Execute(ScriptExecutionContext&) override {}
  static ArrayProperty* GetArrayProperty();

  TOwnedArray<CTazelPrimitive> m_Primitives;

 private:
  static void RegisterProperties(ClassInfo* info);
};

class CGameBoardPlacedShapes : public CStatement {
  DECLARE_CLASS_INFO(CGameBoardPlacedShapes, CStatement)
 public:
  CGameBoardPlacedShapes();
  ~CGameBoardPlacedShapes() override;
  void Execute(ScriptExecutionContext&) override {}
  static ArrayProperty* GetArrayProperty();

  TOwnedArray<CPropTazelShape> m_Shapes;

 private:
  static void RegisterProperties(ClassInfo* info);
};

class CLevelInProgressBoard {
 public:
  CLevelInProgressBoard();
  CLevelInProgressBoard(const CLevelInProgressBoard&) = delete;
  CLevelInProgressBoard& operator=(const CLevelInProgressBoard&) = delete;
  virtual ~CLevelInProgressBoard();

  // The current level's metashapes for the current grid; 0 without a level.
  virtual uint32_t GetNumMetaShapesForCurrentGrid();

  // Empties every list and makes count glyphs with empty records.
  void SetUpGlyphs(uint32_t count);
  uint32_t GetNumGlyphs() const { return m_GlyphOpen.m_Count; }
  CGlyphStatus* GetGlyphStatus(uint32_t glyph) const { return m_GlyphStatus.GetAt(glyph); }
  bool IsGlyphInPlay(uint32_t glyph) const;
  uint32_t GetNumOpenPrimitives(uint32_t glyph) const;
  CTazelPrimitive* GetOpenPrimitive(uint32_t glyph, uint32_t index) const;
  uint32_t GetNumClosedPrimitives(uint32_t glyph) const;
  CTazelPrimitive* GetClosedPrimitive(uint32_t glyph, uint32_t index) const;
  CTazelPrimitive* FindOpenPrimitive(uint32_t glyph, uint32_t u, uint32_t v, uint32_t w) const;
  CTazelPrimitive* FindClosedPrimitive(uint32_t glyph, uint32_t u, uint32_t v, uint32_t w) const;
  // The open cell of a glyph in play nearest the point; ties keep the earlier.
  CTazelPrimitive* FindClosestOpenPrimitive(const CIntPair& point, int32_t* outGlyph = nullptr) const;
  // Takes ownership; appended to the glyph's open list.
  void AddOpenPrimitive(uint32_t glyph, CTazelPrimitive* cell);
  // Moves between the lists when the cell is where expected; otherwise nothing.
  void ClosePrimitive(uint32_t glyph, CTazelPrimitive* cell);
  void ReopenPrimitive(uint32_t glyph, CTazelPrimitive* cell);
  // The glyph's cells from a glyph definition's primitives (grid type, U, V, W and depth),
  // at origin plus each cell's own position. Cells that name no real place are skipped.
  void BuildGlyphCells(uint32_t glyph, CTazelPrimitive* const* definition, uint32_t count,
                       const CIntPair& origin, int32_t primitiveType);

  uint32_t GetNumPlacedShapes(uint32_t glyph) const;
  CPropTazelShape* GetPlacedShape(uint32_t glyph, uint32_t index) const;
  // Takes ownership.
  void AddPlacedShape(uint32_t glyph, CPropTazelShape* shape);
  // Hands the shape back to the caller; false when the glyph does not hold it.
  bool DetachPlacedShape(uint32_t glyph, CPropTazelShape* shape);
  int32_t FindGlyphOfPlacedShape(CPropTazelShape* shape) const;
  // Every placed shape and its cells moved, then redrawn.
  void MovePlacedShapes(const CIntPair& offset);

  // Takes ownership.
  void AddWorm(CProp* worm);
  uint32_t GetNumWorms() const { return m_Worms.m_Count; }
  CProp* GetWorm(uint32_t index) const { return m_Worms.GetAt(index); }
  // Not owned: the layer that holds them owns them.
  void AddBoardPowerUp(CProp* prop);
  uint32_t GetNumBoardPowerUps() const { return static_cast<uint32_t>(m_PowerUps.size()); }
  CProp* GetBoardPowerUp(uint32_t index) const;

  int32_t GetCurrentMetaShapeIndex();
  void SetCurrentMetaShapeIndex(int32_t index);

  void ClearOpenLists();
  void ClearClosedLists();
  void ClearPlacedLists();
  void ClearGlyphStatuses();
  void ClearWorms();
  void ClearBoardPowerUps();
  // Deletes one glyph's open cells, closed cells or placed shapes.
  void DeleteOpenPrimitives(uint32_t glyph);
  void DeleteClosedPrimitives(uint32_t glyph);
  void DeletePlacedShapes(uint32_t glyph);
  void DeleteWormAt(uint32_t index);
  // Deletes the glyph's open cell at the index.
  void RemoveOpenPrimitiveAt(uint32_t glyph, uint32_t index);
  // Takes a flying power-up out of the list; the caller owns it then.
  CProp* RemoveBoardPowerUpAt(uint32_t index);

  // The conveyor's items, nearest to the belt's end first. Insert takes ownership (false and
  // deleted when the list could not grow); Detach hands the item back.
  uint32_t GetNumConveyorItems() const { return m_Conveyor.m_Count; }
  CWrappedPropOnConveyor* GetConveyorItem(uint32_t index) const { return m_Conveyor.GetAt(index); }
  bool InsertConveyorItem(uint32_t index, CWrappedPropOnConveyor* item);
  CWrappedPropOnConveyor* DetachConveyorItem(uint32_t index);
  void ClearConveyor();

  // The open cells of glyph g next to cell (U, V, W) of the current grid's template.
  uint32_t CountOpenNeighbours(uint32_t glyph, uint32_t u, uint32_t v, uint32_t w) const;

  // The attempt's figures the board moves; the player data's level in progress keeps them in
  // its statistics.
  virtual void AddPlayTime(float seconds) {
    m_fTimeSinceLastAction += seconds;
    m_fPlayTime += seconds;
  }
  virtual float GetPlayTime() { return m_fPlayTime; }
  virtual int32_t GetAttemptScore() { return m_CurrentLevelScore; }
  virtual void RecordChainLightning(uint32_t filled) {
    ++m_ChainLightningsUsed;
    m_LightningFilled += filled;
  }
  // With a current player: the level's statistics take the win. Once per attempt: the
  // completed level asks again every frame until a screen covers it.
  void RecordLevelWon();
  // A fresh attempt (a level start or a restored game) clears both.
  void ClearAttemptFlags() {
    m_bLevelCompletedSound = false;
    m_bLevelWonRecorded = false;
  }

  bool m_bLevelCompletedSound = false;  // not stored
  bool m_bLevelWonRecorded = false;     // not stored
  float m_fTimeSinceLastAction = 0.0f;
  float m_fPlayTime = 0.0f;
  int32_t m_CurrentLevelScore = 0;
  uint32_t m_ChainLightningsUsed = 0;
  uint32_t m_LightningFilled = 0;

  int32_t m_VerticalScroll = 0;  // pixels, -477 per completed scroll
  int32_t m_WhichMetashapeIsCurrent = 0;
  CFloatPair m_LastShapeAddedPosition{0.0f, 0.0f};  // pixels
  float m_fShapeHintPulseRatio = 0.0f;              // 0 to 1
  TOwnedArray<CGlyphStatus> m_GlyphStatus;
  TOwnedArray<CGameBoardOpenPrimitives> m_GlyphOpen;
  TOwnedArray<CGameBoardClosedPrimitives> m_GlyphClosed;
  TOwnedArray<CGameBoardPlacedShapes> m_PlacedShapes;
  TOwnedArray<CProp> m_Worms;
  TOwnedArray<CWrappedPropOnConveyor> m_Conveyor;
  float m_fSecondsSinceGeneration = 0.0f;

 private:
  std::vector<CProp*> m_PowerUps;  // not stored
};

// The installed level in progress, else a board of the game's own.
CLevelInProgressBoard* GetLevelInProgressBoard();
void SetLevelInProgressBoard(CLevelInProgressBoard* board);
