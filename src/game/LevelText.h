// The level reveal text: the phrases of all glyphs of the current level as one centred line of
// words, each hidden under a cover until its glyph is completed; then the due words are
// uncovered one at a time, in reading order, at a steady pace. The level waits on it after
// each glyph and at the end.
#pragma once

#include <cstdint>
#include <vector>

#include "core/DString.h"
#include "core/MathTables.h"
#include "game/BoardServices.h"
#include "script/Prop.h"
#include "script/Script.h"

class CPropTazelLevelText : public CProp {
  DECLARE_CLASS_INFO(CPropTazelLevelText, CProp)
 public:
  static constexpr uint32_t kMaxWords = 32;

  CPropTazelLevelText();
  ~CPropTazelLevelText() override;
  void Update(float seconds) override;
  void OnLayoutUncovered() override { InvalidateLayout(); }
  void Draw() override;

  void Reset();
  void InvalidateLayout() { m_bNeedsLayout = true; }
  // Whether the glyph's words, or the whole level's, are uncovered and held long enough.
  bool IsGlyphRevealDone(uint32_t glyph);
  bool IsLevelRevealDone();

  uint32_t GetWordCount() const { return static_cast<uint32_t>(m_Words.size()); }
  const DString& GetWord(uint32_t i) const { return m_Words[i]; }
  const FPoint& GetWordPosition(uint32_t i) const { return m_WordPositions[i]; }
  uint32_t GetMarkCount() const { return static_cast<uint32_t>(m_MarkPositions.size()); }
  const FPoint& GetMarkPosition(uint32_t i) const { return m_MarkPositions[i]; }
  bool IsWordRevealed(uint32_t i) const { return i < kMaxWords && m_Revealed[i] != 0; }
  uint32_t GetWordsRevealed() const { return m_WordsRevealed; }
  bool NeedsLayout() const { return m_bNeedsLayout; }

  int32_t m_Font = 0;
  int32_t m_CoverWordNotRevealed = 0;
  int32_t m_MarkBetweenPhrases = 0;
  float m_fBetweenWordsRevealed = 0.4f;  // seconds
  float m_fHoldAfterGlyphRevealed = 0.8f;
  float m_fHoldAfterLevelRevealed = 0.8f;
  CProp* m_pCloneWhenWordRevealed = nullptr;

 private:
  static void RegisterProperties(ClassInfo* info);
  void LayoutWords();
  void AddWord(const DString& word, float& cursor, float space, class CFont* font, uint32_t& count);

  uint32_t m_WordCounts[kMaxWords] = {};
  int32_t m_Revealed[kMaxWords] = {};
  std::vector<DString> m_Words;
  std::vector<FPoint> m_WordPositions;
  std::vector<FPoint> m_MarkPositions;
  uint32_t m_WordsDue = 0;
  uint32_t m_WordsRevealed = 0;
  float m_fTimeSinceReveal = 0.0f;
  bool m_bNeedsLayout = true;
};

class CStatementResetLevelText : public CStatement {
  DECLARE_CLASS_INFO(CStatementResetLevelText, CStatement)
 public:
  CStatementResetLevelText() { ConstructOwnProperties(); }
  ~CStatementResetLevelText() override { DestructOwnProperties(); }
  void Execute(ScriptExecutionContext& context) override;
};
