// Shapes: the playable pieces. A shape owns copies of its kind's primitives laid out at its
// position and angle; it turns smoothly towards a target angle, draws from its kind's
// sequence or from its primitives, shows the chain-lightning marker and flashes, fades when
// it lies deep under later layers, and previews where it would land while carried.
//
// Positive shape angles turn the shape anticlockwise on screen (y grows downwards); the kind's
// matching angles are turned to negated, so a listed 60 shows the shape 60 degrees clockwise.
// Once dropped, matching finds the open cells it covers, the fold-out fills and clears the
// cells around it, and breaking splits it into one-primitive shapes on their cells.
#pragma once

#include <cstdint>
#include <vector>

#include "blit/Color.h"
#include "core/MathTables.h"
#include "script/Prop.h"
#include "script/Script.h"

class CPropTazelShapeStyleSheet;
class CTazelPrimitive;

class CPropTazelShape : public CProp {
  DECLARE_CLASS_INFO(CPropTazelShape, CProp)
 public:
  enum : uint32_t { CHAIN_LIGHTNING_NOT_FOUND = 0xFFFFFFFFu };

  CPropTazelShape();
  ~CPropTazelShape() override;

  void Update(float seconds) override;
  void AfterRead(CObjectSlot* replacementSlot) override;
  void Draw() override { DrawPrimitives(); }
  void DrawEditorIcon() override { DrawPrimitives(); }
  bool HitTestRect(const CRect& rect) override { return CProp::HitTestRect(rect); }
  bool HitTestPoint(const CIntPair& point) override { return CProp::HitTestPoint(point); }

  virtual bool HitTestPrimitives(const FPoint& point);
  virtual CPropTazelShapeStyleSheet* GetStyleSheet();

  void SetStyleSheetIndex(int32_t index) { m_StyleSheet = index; }
  int32_t GetStyleSheetIndex() const { return m_StyleSheet; }
  // Lays the kind's primitives out at the position and angle; with matched board cells the
  // primitives take their grid positions.
  void BuildPrimitives(CTazelPrimitive* const* matched = nullptr, uint32_t matchedCount = 0);
  void Rotate(int32_t steps);
  void StopRotation() { m_fTargetAngle = m_fAngle; }
  void SetTargetAngle(float angle, int32_t direction) {
    m_fTargetAngle = angle;
    m_RotationDirection = direction;
  }
  void SetAngleAndPosition(float angle, const FPoint& position);
  uint32_t PickChainLightningPrimitive();
  void ClearChainLightning() { m_ChainLightningIndex = CHAIN_LIGHTNING_NOT_FOUND; }
  void SetHasFoldOut() { m_bHasFoldOut = 1; }
  void ClearHasFoldOut() { m_bHasFoldOut = 0; }
  void StartFlash(int32_t count, float period);
  void SetShapeScale(float scale) { m_fScale = scale; }
  float GetShapeScale() const { return m_fScale; }
  CStatement* GetStatementIfNotFolded() const { return m_pStatementIfNotFolded; }
  void DiscardStatementIfNotFolded();
  int32_t GetScoreFactor() const { return 2 * static_cast<int32_t>(m_Primitives.m_Count) - 1; }
  void MovePrimitivesBy(const FPoint& offset);
  // Records a position as laid out already (its primitives were moved with it).
  void NoteBuiltPosition(const FPoint& position) { m_LastBuiltPosition = position; }
  bool HasPrimitiveAt(uint32_t u, uint32_t v, uint32_t w) const;
  // The board cell under primitive i (primitive 0 for i past the end) in the shape's glyph,
  // closed list first; null without primitives or cell.
  CTazelPrimitive* GetBoardPrimitive(uint32_t index) const;
  float GetUpperExtent() const;
  float GetLowerExtent() const;

  void DrawPrimitives();
  // colour null: the shape's own colour while the mouse party is on, else its kind's.
  void DrawShape(const CColor* colour, bool forceTint, bool extraOption);
  // The board drawing of a placed shape.
  void DrawOnBoard();
  void DrawOverlays();
  void DrawInList();
  void DrawSolid(const CColor& colour);
  void DrawPreview(const CColor& colour, const FPoint& position, float angle);
  void DrawCarried();
  void UpdateDeepFade(float seconds);
  // A one-primitive shape lying exactly on the board cell, owned by the caller.
  static CPropTazelShape* CreateFromPrimitive(CTazelPrimitive* cell);

  // The open cells of one glyph that the primitives would cover, all of one remaining depth,
  // and the position that snaps the shape onto them.
  void MatchToOpenPrimitives(const TOwnedArray<CTazelPrimitive>& open, std::vector<CTazelPrimitive*>& matched,
                             FPoint& position);
  // The power build after a placement: the net number of cells gained.
  int32_t FoldOut();
  void BreakIntoPrimitives(int32_t kind);
  // The tuning's fold-out effect sequence for a shape of n primitives.
  static int32_t FoldOutEffectFor(uint32_t primitives);

  uint32_t GetPrimitiveCount() const { return m_Primitives.m_Count; }
  CTazelPrimitive* GetPrimitive(uint32_t index) const { return m_Primitives.GetAt(index); }
  float GetAngle() const { return m_fAngle; }
  float GetTargetAngle() const { return m_fTargetAngle; }
  int32_t GetMatchingAngleIndex() const { return m_MatchingAngleIndex; }
  int32_t GetRotationDirection() const { return m_RotationDirection; }
  uint32_t GetChainLightningIndex() const { return m_ChainLightningIndex; }
  bool HasFoldOut() const { return m_bHasFoldOut != 0; }
  uint32_t GetGlyphIndex() const { return m_GlyphIndex; }
  void SetGlyphIndex(uint32_t glyph) { m_GlyphIndex = glyph; }
  bool IsMatchedToBoard() const { return m_bMatchedToBoard != 0; }
  int32_t GetPlayedDepth() const { return m_PlayedDepth; }
  void SetPlayedDepth(int32_t depth) { m_PlayedDepth = depth; }
  int32_t GetPlacementStamp() const { return m_PlacementStamp; }
  void SetPlacementStamp(int32_t stamp) { m_PlacementStamp = stamp; }
  float GetAlpha() const { return m_fAlpha; }
  float GetSoundDelay() const { return m_fSoundDelay; }
  CColor& GetColor() { return m_Colour; }
  // For the kind's own measurements: a shape of a kind that is in no list.
  void SetStyleSheetOverride(CPropTazelShapeStyleSheet* sheet) { m_pSheetOverride = sheet; }

 private:
  static void RegisterProperties(ClassInfo* info);
  void DrawDebugCross();
  void DeletePrimitives();

  int32_t m_StyleSheet = 0;
  float m_fAngle = 0.0f;
  uint32_t m_ChainLightningIndex = CHAIN_LIGHTNING_NOT_FOUND;
  CStatement* m_pStatementIfNotFolded = nullptr;
  uint32_t m_GlyphIndex = 0;
  uint8_t m_bMatchedToBoard = 0;
  int32_t m_PlayedDepth = 0;
  uint8_t m_bHasFoldOut = 0;
  float m_fLastBuiltAngle = -9e9f;
  FPoint m_LastBuiltPosition{-9e9f, -9e9f};
  TOwnedArray<CTazelPrimitive> m_Primitives;

  int32_t m_RotationDirection = 0;  // 1 towards decreasing angles
  int32_t m_MatchingAngleIndex = 0;
  float m_fTargetAngle = -9e9f;  // none
  CColor m_Colour;
  float m_fSoundDelay = 9e9f;
  int32_t m_FlashCount = 0;
  float m_fFlashElapsed = 0.0f;
  float m_fFlashPeriod = 0.0f;
  float m_fMarkerPhase = 0.0f;  // radians
  float m_fAlpha = 1.0f;
  float m_fFadeTimer = 0.0f;
  float m_fScale = 1.0f;
  int32_t m_PlacementStamp = -1;
  CPropTazelShapeStyleSheet* m_pSheetOverride = nullptr;
};
