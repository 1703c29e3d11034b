// Player ranks: each rank is a style sheet with its pictures (a base and an overlay, for either
// gender) and its titles and descriptions. The player's rank is an index into the rank list,
// kept in the profile's "rank"; the rank prop shows the current player's rank and pulses while
// "flashcaste" is set.
#pragma once

#include <cstdint>

#include "blit/Color.h"
#include "object/ResourceList.h"
#include "object/StringProperty.h"
#include "script/Prop.h"

class CExpression;

class CTazelRankStyleSheet : public CObject {
  DECLARE_CLASS_INFO(CTazelRankStyleSheet, CObject)
 public:
  CTazelRankStyleSheet();
  ~CTazelRankStyleSheet() override;

  // Items of the sequence list; 0 is none.
  int32_t m_FemaleBase = 0;
  int32_t m_FemaleOverlay = 0;
  int32_t m_MaleBase = 0;
  int32_t m_MaleOverlay = 0;
  CStringPair m_FemaleTitle;  // the second string is read
  CStringPair m_FemaleDescription;
  CStringPair m_MaleTitle;
  CStringPair m_MaleDescription;

 private:
  static void RegisterProperties(ClassInfo* info);
};

using CRankStyleSheetList = CResourceList<CTazelRankStyleSheet>;
// "TazelRankStyleSheet" files in name order: rank r is item r. Handed to the game's start-up,
// which opens "Resources/RankStyleSheets".
CRankStyleSheetList& GetRankStyleSheetList();

// The current player's "flashcaste" back to 0; nothing without a current player.
void ClearRankFlash();

class CTazelRank : public CProp {
  DECLARE_CLASS_INFO(CTazelRank, CProp)
 public:
  CTazelRank();
  ~CTazelRank() override;

  void Update(float seconds) override;
  void Draw() override;

  // The sequence items drawn for the gender, base first; 0 where nothing is drawn.
  static void GetPictures(const CTazelRankStyleSheet& sheet, int32_t gender, int32_t& base, int32_t& overlay);
  // Opaque white, or the pulse while flashing.
  CColor GetTint() const;
  int32_t GetRank() const { return m_Rank; }
  int32_t GetGender() const { return m_Gender; }
  bool IsFlashing() const { return m_bFlashing; }
  float GetFlashTime() const { return m_fFlashTime; }
  // Whether "Invisible If" is set and true.
  bool IsHidden();

  float m_fDrawScale = 1.0f;
  CExpression* m_pInvisibleIf = nullptr;        // owned
  CExpression* m_pSpecificRankIndex = nullptr;  // owned

 private:
  static void RegisterProperties(ClassInfo* info);

  // Not stored.
  int32_t m_Rank = -1;
  int32_t m_Gender = -1;
  bool m_bFlashing = false;
  float m_fFlashTime = 0.0f;
};
