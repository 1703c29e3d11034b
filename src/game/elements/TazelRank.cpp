/*
 * Draws a rank as two stacked pictures chosen by rank and gender, tinted with a pulse while the
 * profile asks for it. Update copies rank, gender and the flash flag from the current player's
 * profile into the prop, and Draw works from those copies, looking up the style sheet in the
 * shared rank list. An optional expression can replace the profile's rank, and another can hide
 * the prop. ClearRankFlash changes the profile only, so a prop stops pulsing at its next Update.
 */
#include "game/elements/TazelRank.h"

#include <cmath>

#include "frame/BlitX.h"
#include "frame/DirtyRectFrame.h"
#include "frame/Sequence.h"
#include "frame/SequenceList.h"
#include "game/BoardServices.h"
#include "object/FloatProperty.h"
#include "object/ObjectPointerProperty.h"
#include "object/ResourceReferenceProperty.h"
#include "platform/ScreenFrame.h"
#include "player/PlayerProfileSet.h"
#include "script/ExpressionValue.h"
#include "script/Script.h"

namespace {

// The offset must belong to an int32_t member, as the size given here is fixed; the value is an
// item of the sequence list.
CResourceReferenceProperty* SequenceReference(const char* name, uint32_t offset) {
  return new CResourceReferenceProperty(name, offset, sizeof(int32_t), 0, &GetSequenceList(), kPropertyShown,
                                        nullptr);
}

CStringProperty* Text(const char* name, uint32_t offset) {
  return CStringProperty::CLocalizedStringProperty(name, offset, sizeof(CStringPair), 0, kPropertyShown, "",
                                                   nullptr);
}

// For pointer members that hold an expression. Null is a normal value, and the users of these
// members test for it.
CObjectPointerProperty* Expression(const char* name, uint32_t offset) {
  return new CObjectPointerProperty(name, offset, sizeof(CObject*), 0, CExpression::SGetClassInfo(),
                                    kPropertyShown);
}

// Both 0 and -1 stand for no picture, so either must be kept away from the sequence list.
bool IsPicture(int32_t sequence) { return sequence != 0 && sequence != -1; }

// Draws only the first frame of the sequence, unrotated and with one scale for both axes. A
// missing sequence or one without frames draws nothing.
void DrawPicture(int32_t sequence, CFrameInterface* target, const FPoint& at, float scale,
                 const CColor& tint) {
  if (!IsPicture(sequence)) return;
  CSequence* pictures = GetSequenceList().GetAt(sequence);
  CFrame* frame = pictures && pictures->GetFrameCount() > 0 ? pictures->GetFrame(0) : nullptr;
  if (!frame) return;
  CBlitXParams params(frame, at.x, at.y, 0.0f, scale, scale, tint, 0, 0.0f, 0.0f, 1);
  target->DrawRenderable(&params);
}

}  // namespace

CTazelRankStyleSheet::CTazelRankStyleSheet() {
  ConstructOwnProperties();
  ResetAllPropertiesToDefault();
}

CTazelRankStyleSheet::~CTazelRankStyleSheet() { DestructOwnProperties(); }

void CTazelRankStyleSheet::RegisterProperties(ClassInfo* info) {
  using T = CTazelRankStyleSheet;
  info->AddProperty(SequenceReference("Male Base Sequence", PROPERTY_OFFSET(T, m_MaleBase)));
  info->AddProperty(SequenceReference("Female Base Sequence", PROPERTY_OFFSET(T, m_FemaleBase)));
  info->AddProperty(SequenceReference("Male Overlay Sequence", PROPERTY_OFFSET(T, m_MaleOverlay)));
  info->AddProperty(SequenceReference("Female Overlay Sequence", PROPERTY_OFFSET(T, m_FemaleOverlay)));
  info->AddProperty(Text("Male Title", PROPERTY_OFFSET(T, m_MaleTitle)));
  info->AddProperty(Text("Female Title", PROPERTY_OFFSET(T, m_FemaleTitle)));
  info->AddProperty(Text("Male Description", PROPERTY_OFFSET(T, m_MaleDescription)));
  info->AddProperty(Text("Female Description", PROPERTY_OFFSET(T, m_FemaleDescription)));
}

IMPLEMENT_CLASS(CTazelRankStyleSheet, 1.0f, &CTazelRankStyleSheet::RegisterProperties);

// Built on the first call, so code that runs during static initialization can use it as well.
CRankStyleSheetList& GetRankStyleSheetList() {
  static CRankStyleSheetList s_List("TazelRankStyleSheet");
  return s_List;
}

void ClearRankFlash() {
  if (CPlayerProfile* profile = GetCurrentPlayerProfile()) profile->SetIntegerVariable("flashcaste", 0);
}

CTazelRank::CTazelRank() { ConstructOwnProperties(); }
CTazelRank::~CTazelRank() { DestructOwnProperties(); }

void CTazelRank::Update(float seconds) {
  CProp::Update(seconds);
  CPlayerProfile* profile = GetCurrentPlayerProfile();
  // Without a current player the prop keeps the rank, gender and flash state it last read.
  if (!profile) return;
  // The expression wins over the profile's rank and is evaluated at every update, so a rank that
  // depends on changing values stays current.
  if (m_pSpecificRankIndex) {
    CExpressionValue value;
    CExpression::EvaluateForProp(m_pSpecificRankIndex, value, this, 0.0f);
    m_Rank = value.GetInt();
  } else {
    m_Rank = profile->GetIntegerVariable("rank");
  }
  m_Gender = profile->GetIntegerVariable("gender");
  m_bFlashing = profile->GetIntegerVariable("flashcaste") != 0;
  if (m_bFlashing) {
    // The tint changes with time alone, so the area has to be redrawn at each update while
    // flashing.
    MarkDirtyArea();
    m_fFlashTime += seconds;
  } else {
    // Back to 0, so that the next flash starts at the same point of its wave.
    m_fFlashTime = 0.0f;
  }
}

// Evaluated at every draw rather than kept. No expression means visible.
bool CTazelRank::IsHidden() {
  if (!m_pInvisibleIf) return false;
  CExpressionValue value;
  CExpression::EvaluateForProp(m_pInvisibleIf, value, this, 0.0f);
  return value.IsTrue();
}

// Gender 1 is female and 0 is male; another value gets no base but still the male overlay. An item
// of -1 comes back as 0, so callers have one value to test.
void CTazelRank::GetPictures(const CTazelRankStyleSheet& sheet, int32_t gender, int32_t& base,
                             int32_t& overlay) {
  if (gender == 1) {
    base = sheet.m_FemaleBase;
    overlay = sheet.m_FemaleOverlay;
  } else {
    base = gender == 0 ? sheet.m_MaleBase : 0;
    overlay = sheet.m_MaleOverlay;
  }
  if (!IsPicture(base)) base = 0;
  if (!IsPicture(overlay)) overlay = 0;
}

CColor CTazelRank::GetTint() const {
  if (!m_bFlashing) return CColor::CColorRGBA(255, 255, 255, 255);
  // The sine gives -100 to 100, and adding 150 makes 50 to 250, which fits a byte without
  // wrapping. At 12 radians per second a pulse lasts about 0.52 seconds.
  const int32_t v = static_cast<int32_t>(std::lround(std::sin(m_fFlashTime * 12.0f) * 100.0f)) + 150;
  const auto level = static_cast<uint8_t>(v);
  // Half the blue turns the grey yellowish: level 250 gives (250, 250, 125), and level 50 gives
  // (50, 50, 25).
  return CColor::CColorRGBA(level, level, static_cast<uint8_t>(level / 2u), 255);
}

void CTazelRank::Draw() {
  if (IsHidden()) return;
  // Both start at -1, so nothing is drawn until an Update has found a profile.
  if (m_Rank == -1 || m_Gender == -1) return;
  CTazelRankStyleSheet* sheet = GetRankStyleSheetList().GetAt(m_Rank);
  CFrameInterface* target = GetCurrentDirtyRectFrame();
  if (!sheet || !target) return;
  FPoint at;
  GetPosition(at);
  int32_t base = 0;
  int32_t overlay = 0;
  GetPictures(*sheet, m_Gender, base, overlay);
  const CColor tint = GetTint();
  // The base goes first because the overlay lies on top of it. Both use the same position, scale
  // and tint, so they stay aligned and pulse together.
  DrawPicture(base, target, at, m_fDrawScale, tint);
  DrawPicture(overlay, target, at, m_fDrawScale, tint);
}

void CTazelRank::RegisterProperties(ClassInfo* info) {
  using T = CTazelRank;
  info->AddProperty(Expression("Invisible If", PROPERTY_OFFSET(T, m_pInvisibleIf)));
  info->AddProperty(new CFloatProperty("Draw Scale", "", PROPERTY_OFFSET(T, m_fDrawScale), sizeof(float), 0,
                                       kPropertyShown, 1.0f, nullptr, 0.0f, 0.0f, 0.0f));
  // Left null, the prop follows the profile's rank.
  info->AddProperty(Expression("Optional Specific Rank Index", PROPERTY_OFFSET(T, m_pSpecificRankIndex)));
}

IMPLEMENT_CLASS(CTazelRank, 1.0f, &CTazelRank::RegisterProperties);
