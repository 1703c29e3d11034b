/*
 * Turns awarded points into the level's score and into a number that rises and fades on screen.
 * SpawnFloatingScore rounds the amount, looks through the top layer for scores near the same
 * height, places a new prop clear of them and adds the same rounded amount to the level in
 * progress. From then on the prop lives by itself: Update ages and lifts it until its time is up
 * and marks it for deletion, and Draw derives its height and opacity from that state. Drawing goes
 * through a font from the shared list and the global BlitTint, so both are put back after each
 * draw.
 */
#include "game/elements/FloatingScore.h"

#include <cmath>
#include <memory>

#include "blit/BlitDispatch.h"
#include "core/Random.h"
#include "frame/DirtyRectFrame.h"
#include "game/TazelData.h"
#include "object/FloatProperty.h"
#include "object/IntProperty.h"
#include "object/JustificationList.h"
#include "object/ResourceReferenceProperty.h"
#include "platform/ScreenFrame.h"
#include "player/LevelInProgress.h"
#include "player/PlayerProfileSet.h"
#include "playfield/PlayfieldLayer.h"
#include "playfield/PlayfieldLayout.h"
#include "vector/Font.h"
#include "vector/FontList.h"

namespace {

constexpr float kHalfPi = 1.57079632679f;
constexpr float kStackDistance = 30.0f;  // pixels between stacked scores, and their sideways jitter

// One alpha-blend type for every floating score, made on first use.
CBlitType* SharedBlitType() {
  // Built on the first draw and kept until the program ends, so the raw pointer stays valid for a
  // font that holds it during a draw.
  static std::unique_ptr<CBlitType32To32A> s_pType(new CBlitType32To32A);
  return s_pType.get();
}

}  // namespace

CPropTazelFloatingScore::CPropTazelFloatingScore() { ConstructOwnProperties(); }
CPropTazelFloatingScore::~CPropTazelFloatingScore() { DestructOwnProperties(); }

// The share of life used up picks a point on a quarter cosine, so the number stays bright early
// and fades faster later. At age 1 of 2 seconds the share is 0.5, the cosine about 0.707 and the
// alpha 180. A lifetime of zero or less counts as fully used, which avoids the division; past the
// end the cosine turns negative and the clamp holds 0.
int32_t CPropTazelFloatingScore::GetAlpha() const {
  const float life = m_fTimeToLive > 0.0f ? m_fAge / m_fTimeToLive : 1.0f;
  const float alpha = 255.0f * TableCos(life * kHalfPi);
  const auto rounded = static_cast<int32_t>(std::lround(alpha));
  return rounded < 0 ? 0 : (rounded > 255 ? 255 : rounded);
}

void CPropTazelFloatingScore::Update(float seconds) {
  // Marked before the move for the place the number leaves, and again at the end for the place it
  // reaches; with one of the two missing, stale or undrawn pixels could remain.
  MarkDirtyArea();
  m_fAge += seconds;
  if (m_fAge < m_fTimeToLive) {
    m_fRise += static_cast<float>(m_Velocity) * seconds;
  } else {
    MarkForDeletion();
  }
  CProp::Update(seconds);
  MarkDirtyArea();
}

void CPropTazelFloatingScore::Draw() {
  if (IsMarkedForDeletion()) return;
  CDirtyRectFrame* target = GetCurrentDirtyRectFrame();
  CFont* font = GetFontList().GetAt(m_Font);
  if (!target || !font) return;
  FPoint at;
  GetPosition(at);
  const float x = at.x + m_InitialTextOffset.x;
  // Screen y grows downward, so the rise is subtracted. With the default offset of -20 and a
  // velocity of 20, the text stands 40 pixels above its position after one second.
  const float y = at.y + m_InitialTextOffset.y - m_fRise;
  const uint32_t alpha = static_cast<uint32_t>(GetAlpha());
  // The font belongs to the shared list and other text may use it, so its own blit type is
  // remembered here and restored after the draw.
  CBlitType* previous = font->GetBlitType();
  font->SetBlitType(SharedBlitType());
  // Alpha goes in the top byte over white, which leaves the font's colours alone: 180 gives
  // 0xB4FFFFFF.
  BlitTint = (alpha << 24) | 0x00FFFFFFu;
  font->DrawText(target, static_cast<int32_t>(x), static_cast<int32_t>(y), m_Text.m_Localized,
                 m_Justification, 0);
  font->SetBlitType(previous);
  BlitTint = 0xFFFFFFFFu;
}

void CPropTazelFloatingScore::RegisterProperties(ClassInfo* info) {
  using O = CPropTazelFloatingScore;
  info->SetCategory("Tazel");
  info->AddProperty(CStringProperty::CLocalizedStringProperty(
      "Text", PROPERTY_OFFSET(O, m_Text), sizeof(CStringPair), 0, kPropertyShown, "", nullptr));
  info->AddProperty(new CFloatProperty("Time To Live", "", PROPERTY_OFFSET(O, m_fTimeToLive), sizeof(float),
                                       0, kPropertyShown, 2.0f, nullptr, 0.0f, 0.0f, 0.0f));
  info->AddProperty(new CIntProperty("Velocity", "Pixels Per Second", PROPERTY_OFFSET(O, m_Velocity),
                                     sizeof(int32_t), 0, kPropertyShown, 20, nullptr, 0, 0));
  info->AddProperty(new CResourceReferenceProperty("Text Justification", PROPERTY_OFFSET(O, m_Justification),
                                                   sizeof(int32_t), 0, &GetJustificationList(),
                                                   kPropertyShown, "Justify Center"));
  info->AddProperty(new CFloatPairProperty("Initial Text Offset", PROPERTY_OFFSET(O, m_InitialTextOffset),
                                           sizeof(CFloatPair), 0, kPropertyShown, 0.0f, -20.0f, nullptr));
  info->AddProperty(new CResourceReferenceProperty("Font", PROPERTY_OFFSET(O, m_Font), sizeof(int32_t), 0,
                                                   &GetFontList(), kPropertyShown, nullptr));
}

IMPLEMENT_CLASS(CPropTazelFloatingScore, 1.0f, &CPropTazelFloatingScore::RegisterProperties);

// Adding 25 before the whole-number division rounds to the nearest 50: 124 gives 100 and 125 gives
// 150. Anything that comes out at 100 or less, negative amounts included, becomes 100. INT32_MAX
// would round up to 2147483650, which does not fit, so it yields 2147483600.
int32_t RoundFloatingScore(int32_t amount) {
  // In 64 bits, so the largest amounts do not wrap.
  const int64_t score = ((static_cast<int64_t>(amount) + 25) / 50) * 50;
  return score > 100 ? static_cast<int32_t>(score > INT32_MAX ? (INT32_MAX / 50) * 50 : score) : 100;
}

void SpawnFloatingScore(int32_t amount, const FPoint* position) {
  const int32_t score = RoundFloatingScore(amount);
  CStringPair text;
  text.m_Localized.FormatThousands(score);

  CPlayfieldLayout* layout = GetCurrentPlayfieldLayout();
  CPlayfieldLayer* top =
      layout && layout->GetLayerCount() > 0 ? layout->GetLayer(layout->GetLayerCount() - 1) : nullptr;
  FPoint at = position ? *position : FPoint{0.0f, 0.0f};
  if (top) {
    for (uint32_t i = 0; i < top->GetPropCount(); ++i) {
      auto* other = dynamic_cast<CPropTazelFloatingScore*>(top->GetProp(i));
      if (!other) continue;
      FPoint there;
      other->GetPosition(there);
      // Compares heights alone, with at.y as moved so far. A start at 200 with a score at 190
      // moves to 220, and a later one at 215 moves it on to 245. The positions compared leave out
      // each score's rise.
      if (std::fabs(there.y - at.y) < kStackDistance) {
        at.y = there.y + kStackDistance;
        at.x += GetGlobalRandom().RandomFloatRange(-kStackDistance, kStackDistance);
      }
    }
  }
  // Keeps scores earned near the top edge from rising straight off the screen: a y of 10 becomes
  // 40.
  if (at.y < kStackDistance) at.y += kStackDistance;

  if (top) {
    auto* prop = new CPropTazelFloatingScore;
    // Must come before the assignments below, since the reset would put the registered defaults
    // back over the text, font and lifetime.
    prop->ResetAllPropertiesToDefault();
    prop->m_Text = text;
    prop->m_Font = GetFloatingTextFont();
    prop->m_fTimeToLive = 2.0f;
    prop->SetPosition(at);
    top->AddProp(prop, 0xFFFFFFFFu);
  }
  // Independent of the layer: points count even when there was no layer to show them on. The sum
  // is made in 64 bits and stops at INT32_MAX instead of wrapping to a negative score.
  if (GetCurrentPlayerProfile()) {
    const int64_t total = static_cast<int64_t>(CLevelInProgress::GetCurrentLevelScore()) + score;
    CLevelInProgress::SetCurrentLevelScore(static_cast<int32_t>(total > INT32_MAX ? INT32_MAX : total));
  }
}
