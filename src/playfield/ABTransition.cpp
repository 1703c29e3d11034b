/*
 * Two transitions between frames A and B, a cross-fade and an eased slide, and the start and
 * drawing code they share. Start stores the frames and calls Begin, which resets the clock; Update
 * then adds time, and Draw turns the elapsed share into an alpha or an offset. Both draw A and
 * then B in full on each call, so neither relies on what the target held before.
 */
#include "playfield/ABTransition.h"

#include <cmath>

#include "blit/BlitDispatch.h"
#include "blit/Clip.h"
#include "blit/FrameInterface.h"
#include "blit/NormalBlitType.h"
#include "object/FloatProperty.h"
#include "object/NamedList.h"
#include "object/ResourceReferenceProperty.h"
#include "platform/sound/AudioObjects.h"

namespace {
// The numbers must match the direction enum of CABScrollTransition, since the property stores them
// in m_Direction. The null name ends the list.
const SStaticArrayPair kScrollDirections[] = {
    {0, "Right"}, {1, "Left"}, {2, "Up"}, {3, "Down"}, {0, nullptr}};
// Built on first use and kept until the program ends, so the address given to the property stays
// valid.
CStaticArrayList& ScrollDirectionList() {
  static CStaticArrayList s_List(kScrollDirections);
  return s_List;
}

// Index 0 means no sound.
void PlaySound(int32_t index) {
  if (index != 0) GetAudioList().PlayAudio(index, CAudioPlayParams{1.0f, 1.0f});
}
}  // namespace

// The frames are stored before Begin because an override may read them, for instance to take its
// size from A.
void CABTransition::Start(CFrameInterface* frameA, CFrameInterface* frameB) {
  m_pFrameA = frameA;
  m_pFrameB = frameB;
  Begin();
}

void CABTransition::DrawWhole(CFrameInterface* target, CFrameInterface* frame, int32_t x, int32_t y,
                              CBlitType* type) {
  if (target == nullptr || frame == nullptr) return;
  // The source rectangle starts at the frame's own offset, while the destination uses only x and
  // y.
  const int32_t ox = frame->GetOffsetX();
  const int32_t oy = frame->GetOffsetY();
  const CRect source{ox, oy, ox + frame->GetWidth(), oy + frame->GetHeight()};
  const CRect dest{x, y, x + frame->GetWidth(), y + frame->GetHeight()};
  target->Blit(frame, source, dest, type);
}

IMPLEMENT_ABSTRACT_CLASS(CABTransition, 0.0f, nullptr);

float CABAlphaTransition::GetMix() const {
  // A fade time of zero or less counts as complete, which also avoids dividing by zero. Otherwise
  // 0.5 s of 1.25 s gives 0.4.
  if (m_fTimeToFade <= 0.0f) return 1.0f;
  const float mix = m_fElapsed / m_fTimeToFade;
  return mix < 0.0f ? 0.0f : (mix > 1.0f ? 1.0f : mix);
}

void CABAlphaTransition::Draw(CFrameInterface* target) {
  DrawWhole(target, m_pFrameA, 0, 0, GetNormalBlitType());
  CBlitType* mask = GetTransparentMaskBlitType();
  mask->SetAlpha(GetMix());
  DrawWhole(target, m_pFrameB, 0, 0, mask);
  // The blit type is not created here and keeps its alpha, so full opacity is put back for its
  // next use.
  mask->SetAlpha(1.0f);
}

void CABAlphaTransition::RegisterProperties(ClassInfo* info) {
  info->AddProperty(new CFloatProperty("Time to Fade", "", PROPERTY_OFFSET(CABAlphaTransition, m_fTimeToFade),
                                       sizeof(float), 0, kPropertyShown, 1.25f, nullptr, 0.0f, 10.0f, 0.1f));
}

IMPLEMENT_CLASS(CABAlphaTransition, 0.0f, &CABAlphaTransition::RegisterProperties);

void CABScrollTransition::Begin() {
  m_fElapsed = 0.0f;
  m_bFinishSoundPlayed = false;
  PlaySound(m_StartSound);
}

void CABScrollTransition::Update(float seconds) {
  m_fElapsed += seconds;
  // The flag limits the finish sound to one per Begin, however many updates follow the end.
  if (!m_bFinishSoundPlayed && m_fElapsed >= m_fTimeToScroll) {
    PlaySound(m_FinishSound);
    m_bFinishSoundPlayed = true;
  }
}

float CABScrollTransition::GetProgress() const {
  if (m_fTimeToScroll <= 0.0f) return 1.0f;
  float t = m_fElapsed / m_fTimeToScroll;
  t = t < 0.0f ? 0.0f : (t > 1.0f ? 1.0f : t);
  // Half a cosine wave: a quarter of the time gives about 0.15 of the distance, half the time
  // gives 0.5.
  return (1.0f - std::cos(t * 3.1415927f)) * 0.5f;
}

void CABScrollTransition::Draw(CFrameInterface* target) {
  // Without A there is no distance to slide, so nothing is drawn; a missing B is merely left out
  // by DrawWhole.
  if (m_pFrameA == nullptr) return;
  const int32_t w = m_pFrameA->GetWidth();
  const int32_t h = m_pFrameA->GetHeight();
  const float p = GetProgress();
  int32_t ax = 0, ay = 0, bx = 0, by = 0;
  switch (m_Direction) {
    case kRight: {
      // Both positions come from the same truncated d, so no gap opens between frames of equal
      // size. With w = 640 and p = 0.25, d is 160, A sits at 160 and B at -480.
      const auto d = static_cast<int32_t>(static_cast<float>(w) * p);
      ax = d;
      bx = d - w;
      break;
    }
    case kLeft: {
      const auto d = static_cast<int32_t>(static_cast<float>(w) * p);
      ax = -d;
      bx = w - d;
      break;
    }
    case kUp: {
      const auto d = static_cast<int32_t>(static_cast<float>(h) * p);
      ay = -d;
      by = h - d;
      break;
    }
    case kDown: {
      const auto d = static_cast<int32_t>(static_cast<float>(h) * p);
      ay = d;
      by = d - h;
      break;
    }
    // An unknown direction leaves the target untouched.
    default:
      return;
  }
  DrawWhole(target, m_pFrameA, ax, ay, GetNormalBlitType());
  DrawWhole(target, m_pFrameB, bx, by, GetNormalBlitType());
}

void CABScrollTransition::RegisterProperties(ClassInfo* info) {
  info->AddProperty(
      new CResourceReferenceProperty("Scroll Direction", PROPERTY_OFFSET(CABScrollTransition, m_Direction),
                                     sizeof(int32_t), 0, &ScrollDirectionList(), kPropertyShown, "Right"));
  info->AddProperty(new CFloatProperty("Time to Scroll", "",
                                       PROPERTY_OFFSET(CABScrollTransition, m_fTimeToScroll), sizeof(float),
                                       0, kPropertyShown, 2.0f, nullptr, 0.0f, 10.0f, 0.1f));
  info->AddProperty(
      new CResourceReferenceProperty("Sounds/Start Sound", PROPERTY_OFFSET(CABScrollTransition, m_StartSound),
                                     sizeof(int32_t), 0, &GetAudioList(), kPropertyShown, "AB Scroll Start"));
  info->AddProperty(new CResourceReferenceProperty(
      "Sounds/Finish Sound", PROPERTY_OFFSET(CABScrollTransition, m_FinishSound), sizeof(int32_t), 0,
      &GetAudioList(), kPropertyShown, "AB Scroll Stop"));
}

IMPLEMENT_CLASS(CABScrollTransition, 0.0f, &CABScrollTransition::RegisterProperties);
