/*
 * Turns elapsed time into a board angle and paints the board from flat pieces scaled in width.
 * Begin zeroes the clock and flags, Update adds time and plays the finish sound, and Draw takes
 * the angle, fills what the board leaves bare, then places the edge strip and the one face that
 * shows. Draw also sets m_bFinished, so the turn counts as over once its last position has been
 * drawn.
 */
#include "playfield/ABFlipTransition.h"

#include <algorithm>
#include <cmath>

#include "blit/Clip.h"
#include "blit/ColorProperty.h"
#include "blit/FrameInterface.h"
#include "core/MathTables.h"
#include "core/ValueConversion.h"
#include "frame/BlitX.h"
#include "frame/Frame.h"
#include "frame/Sequence.h"
#include "frame/SequenceList.h"
#include "object/FloatProperty.h"
#include "object/ResourceReferenceProperty.h"
#include "platform/sound/AudioObjects.h"

namespace {

constexpr float kPi = 3.1415927f;
constexpr float kHalfPi = 1.5707964f;

void PlaySound(int32_t index) {
  if (index != 0) GetAudioList().PlayAudio(index, CAudioPlayParams{1.0f, 1.0f});
}

// Needs a brightness of 0 to 1, as GetBrightness returns; the level is cut to a whole number, so
// 0.5 gives 127.
CColor Grey(float brightness) {
  const auto level = static_cast<uint8_t>(brightness * 255.0f);
  return CColor::CColorRGBA(level, level, level, 255);
}

// Scales the width alone, so a piece keeps its full height at every angle. A source that is not a
// CFrame is skipped.
void DrawScaled(CFrameInterface* target, CFrameInterface* source, float x, float scaleX, const CColor& tint) {
  auto* frame = dynamic_cast<CFrame*>(source);
  if (target == nullptr || frame == nullptr) return;
  CBlitXParams params(frame, x, 0.0f, 0.0f, scaleX, 1.0f, tint, 0, 0.0f, 0.0f, 1);
  target->DrawRenderable(&params);
}

}  // namespace

void CABFlipTransition::Begin() {
  m_fElapsed = 0.0f;
  m_bFinished = false;
  m_bFinishSoundPlayed = false;
  PlaySound(m_StartSound);
}

void CABFlipTransition::Update(float seconds) {
  m_fElapsed += seconds;
  // GetAngle's formula without the cap. At the default acceleration it reaches pi after about 3.46
  // seconds, the square root of 12.
  if (!m_bFinishSoundPlayed && 0.5f * m_fRotationAcceleration * m_fElapsed * m_fElapsed >= kPi) {
    PlaySound(m_FinishSound);
    m_bFinishSoundPlayed = true;
  }
}

float CABFlipTransition::GetAngle() const {
  return std::min(0.5f * m_fRotationAcceleration * m_fElapsed * m_fElapsed, kPi);
}

float CABFlipTransition::GetBrightness(float nx, float ny) const {
  float sine = 0.0f, cosine = 1.0f;
  TableSinCos(m_fLightAngle, &sine, &cosine);
  // Dividing by the cosine gives the normal (1, 0) the value 1, so A at the start and B at the end
  // show at full brightness. Normals nearer the light come out above 1, hence the clamp.
  const float lit = std::max(0.0f, nx * cosine + ny * sine) / cosine;
  return std::clamp(m_fAmbientLight + (1.0f - m_fAmbientLight) * lit, 0.0f, 1.0f);
}

void CABFlipTransition::Draw(CFrameInterface* target) {
  if (target == nullptr || m_pFrameB == nullptr) return;
  const float theta = GetAngle();
  const float s = std::sin(theta);
  const float c = std::cos(theta);
  float tableS = 0.0f, tableC = 1.0f;
  TableSinCos(theta, &tableS, &tableC);
  const auto w = static_cast<float>(m_pFrameB->GetWidth());
  const int32_t h = m_pFrameB->GetHeight();
  CFrame* edge = nullptr;
  if (CSequence* sequence = m_EdgeSequence > 0 ? GetSequenceList().GetAt(m_EdgeSequence) : nullptr)
    edge = sequence->GetFrame(0);
  const float edgeWidth = edge ? static_cast<float>(edge->GetWidth()) : 0.0f;

  // e is half the strip's visible width. With w 800, an edge 20 wide and 60 degrees, left is 200,
  // right 600 and e 8.66: the strip covers 191.3 to 208.7 and A 208.7 to 608.7.
  const float e = s * edgeWidth * 0.5f;
  const float left = (1.0f - c) * w * 0.5f;
  const float right = (1.0f + c) * w * 0.5f;
  // m and r are the board's outer ends; min and max are needed because left and right swap over
  // past a quarter turn. The fills reach about a pixel under the board, to 192 and from 607 in the
  // example, so no gap shows at a fractional end. They must come before the pieces.
  const float m = std::min(right - e, left - e);
  if (m > 0.0f) target->FillRect(CRect{0, 0, static_cast<int32_t>(m + 1.0f), h}, m_UnderlayColour);
  const float r = std::max(right + e, left + e);
  if (r < w)
    target->FillRect(CRect{static_cast<int32_t>(r) - 1, 0, static_cast<int32_t>(w), h}, m_UnderlayColour);
  if (edge) DrawScaled(target, edge, left - e, s, Grey(GetBrightness(tableS, -tableC)));
  // Past the quarter turn c is negative, so -c scales B, and its normal is A's reversed. B then
  // ends at left - e, where the strip begins.
  if (theta <= kHalfPi)
    DrawScaled(target, m_pFrameA, left + e, c, Grey(GetBrightness(tableC, tableS)));
  else
    DrawScaled(target, m_pFrameB, right - e, -c, Grey(GetBrightness(-tableC, -tableS)));
  m_bFinished = theta >= kPi;
}

void CABFlipTransition::RegisterProperties(ClassInfo* info) {
  using F = CABFlipTransition;
  info->AddProperty(new CResourceReferenceProperty("Edge Sequence", PROPERTY_OFFSET(F, m_EdgeSequence),
                                                   sizeof(int32_t), 0, &GetSequenceList(), kPropertyShown,
                                                   "boardedge"));
  auto* acceleration = CFloatPropertyWithUnits("Rotation Acceleration", "radians/s/s",
                                               PROPERTY_OFFSET(F, m_fRotationAcceleration), sizeof(float), 0,
                                               kPropertyShown, 0.5235988f, nullptr, 0.0f, 10.0f, 0.1f);
  acceleration->SetConversion(&DegreesConversion, "degrees/s/s");
  info->AddProperty(acceleration);
  // The range of a quarter pi either way keeps the cosine that GetBrightness divides by above 0.7.
  auto* light =
      CFloatPropertyWithUnits("Light Angle", "radians", PROPERTY_OFFSET(F, m_fLightAngle), sizeof(float), 0,
                              kPropertyShown, -0.1745329f, nullptr, -0.7853982f, 0.7853982f, 0.0174533f);
  light->SetConversion(&DegreesConversion, "degrees");
  info->AddProperty(light);
  info->AddProperty(CFloatPropertyWithUnits("Ambient Light", "ratio", PROPERTY_OFFSET(F, m_fAmbientLight),
                                            sizeof(float), 0, kPropertyShown, 0.2f, nullptr, 0.0f, 1.0f,
                                            0.05f));
  info->AddProperty(new CColorProperty("Underlay Color", PROPERTY_OFFSET(F, m_UnderlayColour), sizeof(CColor),
                                       0, kPropertyShown, 8, 4, 0, 255, nullptr));
  info->AddProperty(new CResourceReferenceProperty("Sounds/Start Sound", PROPERTY_OFFSET(F, m_StartSound),
                                                   sizeof(int32_t), 0, &GetAudioList(), kPropertyShown,
                                                   "AB Flip Start"));
  info->AddProperty(new CResourceReferenceProperty("Sounds/Finish Sound", PROPERTY_OFFSET(F, m_FinishSound),
                                                   sizeof(int32_t), 0, &GetAudioList(), kPropertyShown,
                                                   "AB Flip Stop"));
}

IMPLEMENT_CLASS(CABFlipTransition, 0.0f, &CABFlipTransition::RegisterProperties);
