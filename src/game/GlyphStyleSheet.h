// A glyph: one picture puzzle of a level. It holds the glyph's board cells, the props that
// stand on the board while it is played and those that appear when it is revealed, its
// particle markers, its two screen transitions and its script and statements, all stored
// with the level. The reveal text is run-time only: the level hands each glyph its phrase
// after it is read.
#pragma once

#include <cstdint>

#include "core/DString.h"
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

  // Raises every cell's "Playable Depth" below 1 to 1.
  void AfterRead(CObjectSlot* replacementSlot) override;

  const DString& GetName() const { return m_Name; }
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

  // Kind 0: the revealed props, kind 1: the game-board props.
  uint32_t GetNumProps(uint32_t kind) const;
  CProp* GetProp(uint32_t kind, uint32_t index) const;
  int32_t AddProp(uint32_t kind, CProp* prop);
  uint32_t GetNumParticleMarkers() const { return m_ParticleMarkers.m_Count; }
  CPropPositionMarker* GetParticleMarker(uint32_t index) const { return m_ParticleMarkers.GetAt(index); }
  int32_t AddParticleMarker(CPropPositionMarker* marker);

 private:
  static void RegisterProperties(ClassInfo* info);
  CABTransition* MakeTransition(CABTransition*& slot, const char* className);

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
