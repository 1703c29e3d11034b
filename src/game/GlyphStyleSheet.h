// A glyph: one picture puzzle of a level. It holds the glyph's board cells, the props that
// stand on the board while it is played and those that appear when it is revealed, its
// particle markers, its two screen transitions and its script and statements, all stored
// with the level. The reveal text is run-time only: the level hands each glyph its phrase
// after it is read.
#pragma once

#include <cstdint>

#include "core/DString.h"
#include "core/MathTables.h"
#include "object/Object.h"
#include "script/Script.h"

class CABTransition;
class CProp;
class CPropPositionMarker;
class CTazelPrimitive;

class CPropTazelGlyphStyleSheet : public CObject {
  DECLARE_CLASS_INFO(CPropTazelGlyphStyleSheet, CObject)
 public:
  CPropTazelGlyphStyleSheet();
  ~CPropTazelGlyphStyleSheet() override;

  // Raises every cell's "Playable Depth" below 1 to 1 and deletes the degenerate shape props
  // of both prop lists.
  void AfterRead(CObjectSlot* replacementSlot) override;
  // A copy of a glyph (the editor's undo history) keeps its phrase too, which is no property.
  void CopyFrom(CObject* source) override;

  const DString& GetName() const { return m_Name; }
  void SetName(const DString& name) { m_Name = name; }
  DString GetRevealText() const { return m_RevealText; }
  void SetRevealText(const DString& text) { m_RevealText = text; }

  // Made when missing (a burn, a flip transition) and kept; null while that class is not
  // registered.
  CABTransition* GetRevealTransition();
  CABTransition* GetNextGlyphTransition();
  CScript* GetGlyphScript() const { return m_pGlyphScript; }
  CStatement* GetCompletionStatement() const { return m_pCompletionStatement; }
  CStatement* GetTransitionStatement() const { return m_pTransitionStatement; }
  // Each takes the statement; the one held before is deleted.
  void SetCompletionStatement(CStatement* statement);
  void SetTransitionStatement(CStatement* statement);

  uint32_t GetNumPrimitives() const { return m_Primitives.m_Count; }
  CTazelPrimitive* GetPrimitive(uint32_t index) const { return m_Primitives.GetAt(index); }
  // Takes the primitive; answers its index, -1 when the list could not grow (it is deleted).
  int32_t AddPrimitive(CTazelPrimitive* primitive);
  // Deletes primitive i (below the count).
  void DeletePrimitive(uint32_t index);
  void RemovePrimitive(uint32_t index) { DeletePrimitive(index); }
  // The first cell in stored order whose outline holds the point; null when none does.
  CTazelPrimitive* FindPrimitiveAt(const FPoint& point) const;
  void DeletePrimitiveAt(const FPoint& point);

  // Kind 0: the revealed props, kind 1: the game-board props.
  uint32_t GetNumProps(uint32_t kind) const;
  CProp* GetProp(uint32_t kind, uint32_t index) const;
  int32_t AddProp(uint32_t kind, CProp* prop);
  // Null for another kind.
  TOwnedArray<CProp>* GetPropList(uint32_t kind);
  uint32_t GetNumParticleMarkers() const { return m_ParticleMarkers.m_Count; }
  CPropPositionMarker* GetParticleMarker(uint32_t index) const { return m_ParticleMarkers.GetAt(index); }
  int32_t AddParticleMarker(CPropPositionMarker* marker);

  // These hand the object back to the caller rather than delete it. RemoveProp takes the
  // prop out of both prop lists when both hold it.
  void RemoveParticleMarker(CPropPositionMarker* marker);
  void RemoveProp(CProp* prop);
  // The index in the first list that holds the prop: the markers (for a marker only), the
  // revealed props, the game-board props; -1 when none does.
  int32_t FindProp(CProp* prop) const;

  // Draw order within the list FindProp picks; false when no list holds the prop. A prop
  // already at the wanted end counts as moved.
  bool MovePropToEnd(CProp* prop);
  bool MovePropToStart(CProp* prop);
  bool MovePropLater(CProp* prop);
  bool MovePropEarlier(CProp* prop);

 private:
  static void RegisterProperties(ClassInfo* info);
  CABTransition* MakeTransition(CABTransition*& slot, const char* className);
  enum : int32_t { LIST_MARKERS = 0, LIST_REVEALED = 1, LIST_GAME_BOARD = 2 };
  // The list FindProp answers from, with the prop's index there; -1 for none.
  int32_t FindPropList(CProp* prop, uint32_t& index) const;
  bool MoveProp(CProp* prop, int32_t where);

  DString m_Name;
  DString m_RevealText;
  CABTransition* m_pRevealTransition = nullptr;
  CABTransition* m_pNextGlyphTransition = nullptr;
  TOwnedArray<CTazelPrimitive> m_Primitives;
  TOwnedArray<CProp> m_RevealedProps;
  TOwnedArray<CProp> m_GameBoardProps;
  TOwnedArray<CPropPositionMarker> m_ParticleMarkers;
  CScript* m_pGlyphScript = nullptr;
  CStatement* m_pCompletionStatement = nullptr;
  CStatement* m_pTransitionStatement = nullptr;
};
