/*
 * Splits the reveal phrases of the current level's glyphs into words, places them on one line, and
 * uncovers them one by one as glyph statuses on the board advance. LayoutWords fills the word,
 * position and mark lists plus a word count per glyph; Update lays out first when the layout is
 * stale, then turns those counts into a number of due words and reveals at most one per call. Draw
 * reads the same lists and does nothing until a layout exists. Reset clears the progress and asks
 * for a new layout, while the two Done checks compare the progress and the time since the last
 * reveal.
 */
#include "game/LevelText.h"

#include <cmath>

#include "frame/DirtyRectFrame.h"
#include "frame/SequenceList.h"
#include "game/BoardState.h"
#include "game/GlyphStyleSheet.h"
#include "game/LevelSet.h"
#include "game/LevelStyleSheet.h"
#include "game/manager/GameManager.h"
#include "object/FloatProperty.h"
#include "object/ObjectPointerProperty.h"
#include "object/ResourceReferenceProperty.h"
#include "platform/ScreenFrame.h"
#include "playfield/PlayfieldLayout.h"
#include "vector/Font.h"
#include "vector/FontList.h"

namespace {

// Distance added to the prop's y for words and marks alike, so the whole line shifts together when
// this changes.
constexpr float kLineDrop = 7.0f;

// Tests for a level set before asking for its level, and gives null without one.
CPropTazelLevelStyleSheet* CurrentLevel() {
  return GetCurrentLevelSet() ? GetCurrentLevelStyleSheet() : nullptr;
}

bool LevelInPlay() { return GetGameManager().GetLevelProp() != nullptr && CurrentLevel() != nullptr; }

// Without a font the width is 0, so a layout still runs but puts every word at the same x.
float WidthOf(CFont* font, const DString& text) {
  return font ? static_cast<float>(font->GetStringWidth(text)) : 0.0f;
}

}  // namespace

CPropTazelLevelText::CPropTazelLevelText() {
  ConstructOwnProperties();
  Reset();
}

CPropTazelLevelText::~CPropTazelLevelText() { DestructOwnProperties(); }

// The word lists stay as they are until the next LayoutWords; the raised flag keeps Draw from
// showing them meanwhile.
void CPropTazelLevelText::Reset() {
  for (uint32_t i = 0; i < kMaxWords; ++i) m_WordCounts[i] = 0, m_Revealed[i] = 0;
  m_WordsDue = m_WordsRevealed = 0;
  m_fTimeSinceReveal = 0.0f;
  m_bNeedsLayout = true;
}

// The glyph number is not used: due and revealed words are totals over the line. With no words due
// both are 0 and just the hold time decides. The due total is the one Update last counted.
bool CPropTazelLevelText::IsGlyphRevealDone(uint32_t) {
  return m_fTimeSinceReveal >= m_fHoldAfterGlyphRevealed && m_WordsRevealed == m_WordsDue;
}

// A level without words passes as soon as the hold time is over.
bool CPropTazelLevelText::IsLevelRevealDone() {
  return m_fTimeSinceReveal >= m_fHoldAfterLevelRevealed && m_WordsRevealed >= m_Words.size();
}

// The cursor is the left edge of the next word relative to the prop's x, while the stored position
// is the word's centre. With the cursor at -50, a width of 30 and a space of 6, the centre lies at
// x - 35 and the cursor moves to -14.
void CPropTazelLevelText::AddWord(const DString& word, float& cursor, float space, CFont* font,
                                  uint32_t& count) {
  const FPoint origin = [this] {
    FPoint at;
    GetPosition(at);
    return at;
  }();
  const float w = WidthOf(font, word);
  m_Words.push_back(word);
  m_WordPositions.push_back(FPoint{origin.x + cursor + w * 0.5f, origin.y + kLineDrop});
  cursor += w + space;
  ++count;
}

// Works in two passes: the first joins the phrases to measure the line, the second places words
// and marks from its left edge. Without a level in play the lists stay empty and the flag stays
// set, so the next Update tries again.
void CPropTazelLevelText::LayoutWords() {
  m_Words.clear();
  m_WordPositions.clear();
  m_MarkPositions.clear();
  CPropTazelLevelStyleSheet* level = CurrentLevel();
  if (!LevelInPlay()) return;
  CFont* font = GetFontList().GetAt(m_Font);
  FPoint origin;
  GetPosition(origin);
  const uint32_t glyphs = level->GetNumGlyphs();
  DString joined;
  uint32_t phrases = 0;
  for (uint32_t i = 0; i < glyphs; ++i) {
    CPropTazelGlyphStyleSheet* glyph = level->GetGlyph(static_cast<int32_t>(i));
    if (!glyph || glyph->GetNumPrimitives() == 0) continue;
    joined += glyph->GetRevealText();
    if (i + 1 < glyphs) joined += " ";
    ++phrases;
  }
  float cursor = -static_cast<float>(static_cast<uint32_t>(WidthOf(font, joined)) >> 1);
  const float space = WidthOf(font, DString(" "));
  uint32_t phrase = 1;
  for (uint32_t i = 0; i < glyphs && i < kMaxWords; ++i) {
    // Cleared before the skip below, so a glyph without primitives adds nothing to the due words.
    m_WordCounts[i] = 0;
    CPropTazelGlyphStyleSheet* glyph = level->GetGlyph(static_cast<int32_t>(i));
    if (!glyph || glyph->GetNumPrimitives() == 0) continue;
    DString rest = glyph->GetRevealText();
    // The limit keeps word indexes inside m_Revealed, which has kMaxWords entries.
    while (rest.FindChar(' ') >= 0 && m_Words.size() < kMaxWords) {
      DString word, after;
      rest.SplitAtChar(word, after, ' ');
      AddWord(word, cursor, space, font, m_WordCounts[i]);
      rest = after;
    }
    // The last word of a phrase has no space behind it, so the loop above leaves it over.
    if (rest.GetLength() > 0 && m_Words.size() < kMaxWords)
      AddWord(rest, cursor, space, font, m_WordCounts[i]);
    // Marks stand between phrases, so the last one gets none. AddWord has already moved past one
    // space; a second is added for the mark. If a word ends at 40 and a space is 6, the cursor is
    // 46, the mark goes to 49 and the next phrase starts at 52.
    if (phrase < phrases) {
      m_MarkPositions.push_back(FPoint{origin.x + cursor + space * 0.5f, origin.y + kLineDrop});
      cursor += space;
    }
    ++phrase;
  }
  m_bNeedsLayout = false;
}

void CPropTazelLevelText::Update(float seconds) {
  // Must come before the count below, which uses the words per glyph found by the layout.
  if (m_bNeedsLayout) LayoutWords();
  if (!LevelInPlay()) return;
  m_fTimeSinceReveal += seconds;
  if (!(m_fTimeSinceReveal > m_fBetweenWordsRevealed)) return;
  CPropTazelLevelStyleSheet* level = CurrentLevel();
  CLevelInProgressBoard* board = GetLevelInProgressBoard();
  // Counted afresh from the glyph statuses on each pass, not added up over time.
  m_WordsDue = 0;
  for (uint32_t i = 0; i < level->GetNumGlyphs() && i < kMaxWords; ++i) {
    CPropTazelGlyphStyleSheet* glyph = level->GetGlyph(static_cast<int32_t>(i));
    const CGlyphStatus* status = board->GetGlyphStatus(i);
    if (!glyph || glyph->GetNumPrimitives() == 0 || !status) continue;
    if (status->m_Status == GLYPH_REVEAL_WORDS || status->m_Status == GLYPH_FORCE_SCROLL ||
        status->m_Status == GLYPH_COMPLETE)
      m_WordsDue += m_WordCounts[i];
  }
  // Returning here leaves the timer running, so the first word that becomes due after a pause is
  // uncovered without a further wait.
  if (m_WordsDue <= m_WordsRevealed || m_WordsRevealed >= m_Words.size()) return;
  MarkDirtyArea();
  // The number of revealed words is also the index of the next one, so words open from the start
  // of the line whichever glyph made them due.
  m_Revealed[m_WordsRevealed] = 1;
  if (m_pCloneWhenWordRevealed) {
    // The property's object serves as a template and stays with this prop; a copy goes to the
    // word's centre.
    auto* clone = static_cast<CProp*>(m_pCloneWhenWordRevealed->Clone());
    CPlayfieldLayout* layout = GetCurrentPlayfieldLayout();
    if (clone) {
      clone->SetPosition(m_WordPositions[m_WordsRevealed]);
      // The first "hud" layer owns it and later ones get copies; without one it goes.
      if (!layout || !layout->AddPropToLayersNamed(clone, DString("hud"))) delete clone;
    }
  }
  ++m_WordsRevealed;
  MarkDirtyArea();
  // Both the pace and the hold times count from here. At 0.4 seconds between words, three due
  // words take more than 0.8 seconds from first to last.
  m_fTimeSinceReveal = 0.0f;
}

void CPropTazelLevelText::Draw() {
  // A stale layout may hold words of an earlier level, so nothing is drawn until Update has
  // renewed it.
  if (m_bNeedsLayout || !LevelInPlay()) return;
  CDirtyRectFrame* target = GetCurrentDirtyRectFrame();
  CFont* font = GetFontList().GetAt(m_Font);
  for (uint32_t i = 0; i < m_Words.size(); ++i) {
    const FPoint& at = m_WordPositions[i];
    if (IsWordRevealed(i)) {
      if (font && target)
        font->DrawText(target, static_cast<int32_t>(std::lround(at.x)),
                       static_cast<int32_t>(std::lround(at.y)) - 4, m_Words[i], 1, 0);
    } else if (m_CoverWordNotRevealed > 0) {
      BlitSequenceFrameAndRecord(m_CoverWordNotRevealed, 0, at.x + 3.0f, at.y + 4.0f, 0.0f, 1.0f,
                                 CColor::CColorRGBA(255, 255, 255, 255), 0, 0, 0);
    }
  }
  // Marks are drawn whether or not the phrases beside them are uncovered.
  if (m_MarkBetweenPhrases > 0)
    for (const FPoint& at : m_MarkPositions)
      BlitSequenceFrameAndRecord(m_MarkBetweenPhrases, 0, at.x - 2.0f, at.y, 0.0f, 1.0f,
                                 CColor::CColorRGBA(255, 255, 255, 255), 0, 0, 0);
}

void CPropTazelLevelText::RegisterProperties(ClassInfo* info) {
  info->AddProperty(new CResourceReferenceProperty("Font", PROPERTY_OFFSET(ThisClass, m_Font),
                                                   sizeof(int32_t), 0, &GetFontList(), kPropertyShown,
                                                   nullptr));
  info->AddProperty(new CResourceReferenceProperty(
      "Cover Word Not Revealed", PROPERTY_OFFSET(ThisClass, m_CoverWordNotRevealed), sizeof(int32_t), 0,
      &GetSequenceList(), kPropertyShown, nullptr));
  info->AddProperty(
      new CResourceReferenceProperty("Mark Between Phrases", PROPERTY_OFFSET(ThisClass, m_MarkBetweenPhrases),
                                     sizeof(int32_t), 0, &GetSequenceList(), kPropertyShown, nullptr));
  const struct {
    const char* name;
    uint32_t offset;
    float value;
  } floats[] = {{"Between Words Revealed", PROPERTY_OFFSET(ThisClass, m_fBetweenWordsRevealed), 0.4f},
                {"Hold After Glyph Revealed", PROPERTY_OFFSET(ThisClass, m_fHoldAfterGlyphRevealed), 0.8f},
                {"Hold After Level Revealed", PROPERTY_OFFSET(ThisClass, m_fHoldAfterLevelRevealed), 0.8f}};
  for (const auto& f : floats)
    info->AddProperty(CFloatPropertyWithUnits(f.name, "seconds", f.offset, sizeof(float), 0, kPropertyShown,
                                              f.value, nullptr, 0.0f, 0.0f, 1.0f));
  // The class given here is what the cast to CProp in Update relies on.
  info->AddProperty(new CObjectPointerProperty("Clone When Word Revealed",
                                               PROPERTY_OFFSET(ThisClass, m_pCloneWhenWordRevealed),
                                               sizeof(CObject*), 0, CProp::SGetClassInfo(), kPropertyShown));
}

IMPLEMENT_CLASS(CPropTazelLevelText, 1.0f, &CPropTazelLevelText::RegisterProperties);

void CStatementResetLevelText::Execute(ScriptExecutionContext&) {
  // Does nothing when the manager has no level text or holds a prop of another class.
  if (auto* text = dynamic_cast<CPropTazelLevelText*>(GetGameManager().GetLevelText())) text->Reset();
}

IMPLEMENT_CLASS(CStatementResetLevelText, 1.0f, nullptr);
