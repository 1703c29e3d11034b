// The conveyor power-up: a picture of its kind on the belt, growing back to full size after a
// board power-up flew to it, with its kind's hover text and its effect when pressed.
#include <cmath>

#include "blit/Color.h"
#include "frame/Frame.h"
#include "frame/Sequence.h"
#include "frame/SequenceList.h"
#include "game/Conveyor.h"
#include "game/LevelStyleSheet.h"
#include "game/TazelData.h"
#include "game/elements/PowerUps.h"
#include "object/FloatProperty.h"
#include "object/ResourceList.h"
#include "object/ResourceReferenceProperty.h"
#include "player/LevelInProgress.h"
#include "player/PlayerProfileSet.h"
#include "script/PropPluginKinds.h"
#include "script/Script.h"

namespace {

// The kind's belt picture (an index of the sequence list); 0 for none.
int32_t IconSequence(int32_t kind) {
  CPropTazelPowerUpStyleSheet* sheet = GetPowerUpStyleSheet(kind);
  return sheet ? sheet->m_ConveyorIconSequence : 0;
}

// "Style Sheet": an index into the power-up style sheets.
class CPowerUpKindProperty : public CResourceReferencePropertyBase {
 public:
  CPowerUpKindProperty(const char* name, uint32_t offset)
      : CResourceReferencePropertyBase(name, offset, sizeof(int32_t), 0, kPropertyShown, nullptr, nullptr,
                                       false) {}
  CProperty* Clone() override { return new CPowerUpKindProperty(*this); }
  VirtualArray* GetList(void*) override { return &GetPowerUpStyleSheetList(); }
};

}  // namespace

CPropTazelPowerUp::CPropTazelPowerUp() { ConstructOwnProperties(); }

CPropTazelPowerUp::~CPropTazelPowerUp() {
  // The tooltip is this item's own clone, made in Update, and is not a registered property, so it
  // is deleted by hand.
  delete m_pToolTip;
  m_pToolTip = nullptr;
  DestructOwnProperties();
}

// Frame 0 stands for the whole animation in the extents and the hit test, so neither changes while
// Draw plays the sequence. Null without a picture.
CFrame* CPropTazelPowerUp::GetIconFrame() {
  const int32_t sequence = IconSequence(m_Kind);
  if (sequence <= 0) return nullptr;
  CSequence* icon = GetSequenceList().GetAt(sequence);
  return icon ? icon->GetFrame(0) : nullptr;
}

// The frame's vertical offset runs from the position to its top edge. With offset -20, height 50
// and scale 0.5 the item reaches 10 before its position and, in GetBackExtent, 15 behind it.
float CPropTazelPowerUp::GetFrontExtent() {
  CFrame* frame = GetIconFrame();
  return frame ? -static_cast<float>(frame->GetOffsetY()) * m_fScale : 0.0f;
}

float CPropTazelPowerUp::GetBackExtent() {
  CFrame* frame = GetIconFrame();
  return frame ? static_cast<float>(frame->GetHeight() + frame->GetOffsetY()) * m_fScale : 0.0f;
}

void CPropTazelPowerUp::Update(float seconds) {
  CProp::Update(seconds);
  if (m_fScale < 1.0f) {
    const float time = GetTimeForPowerupToExpand();
    // The step is the share of full size gained: a 0.1 second update of a 0.5 second growth adds
    // 0.2. A time of zero or less gives a whole step.
    const float step = time > 0.0f ? seconds / time : 1.0f;
    // A broken step must not leave the item hidden or its extents undefined.
    m_fScale = std::isfinite(step) ? m_fScale + std::fmin(step, 1.0f) : 1.0f;
  }
  CPropTazelPowerUpStyleSheet* sheet = GetPowerUpStyleSheet(m_Kind);
  if (CPropPluginToolTip* tip = sheet ? sheet->m_pToolTip : nullptr) {
    // The sheet's tooltip is only a template. The first update clones it and later ones update the
    // clone, so items of one kind do not share tooltip state.
    if (!m_pToolTip)
      m_pToolTip = static_cast<CPropPluginToolTip*>(tip->Clone());
    else
      m_pToolTip->Update(this, seconds);
  }
}

void CPropTazelPowerUp::Draw() {
  const int32_t sequence = IconSequence(m_Kind);
  if (sequence > 0) {
    if (CSequence* icon = GetSequenceList().GetAt(sequence)) {
      FPoint at;
      GetPosition(at);
      if (CFrame* frame = icon->GetFrameAtTime())
        BlitFrameAndRecord(sequence, frame, at.x, at.y, 0.0f, m_fScale, ColorWhite, 0, 0, 0);
    }
  }
  CProp::Draw();
}

void CPropTazelPowerUp::DrawToolTip() {
  if (m_pToolTip) m_pToolTip->Draw(this);
}

bool CPropTazelPowerUp::HitTestPoint(const CIntPair& point) {
  CFrame* frame = GetIconFrame();
  if (!frame || !(m_fScale > 0.0f)) return false;
  FPoint at;
  GetPosition(at);
  // Divides by the scale to reach the picture's own pixels: at scale 0.5 a point 10 right of the
  // position tests pixel 20. The check above keeps the divisor above zero.
  const float x = std::round((static_cast<float>(point.x) - at.x) / m_fScale);
  const float y = std::round((static_cast<float>(point.y) - at.y) / m_fScale);
  // Written so that NaN fails too; converting NaN or a value beyond the range of int32_t would be
  // undefined.
  if (!(std::fabs(x) < 1e6f && std::fabs(y) < 1e6f)) return false;
  return frame->IsPixelSet(static_cast<int32_t>(x), static_cast<int32_t>(y));
}

void CPropTazelPowerUp::Select() {
  MarkDirtyArea();
  CPropTazelPowerUpStyleSheet* sheet = GetPowerUpStyleSheet(m_Kind);
  CStatement::ExecuteForProp(sheet ? sheet->m_pOnSelectionStatement : nullptr, this, 0.0f);
  if (m_pToolTip) m_pToolTip->MarkDirtyArea(this);
  // The object is gone from here on, so the statement and the dirty marks must come first and the
  // scoring below must not use a member.
  delete this;
  if (GetCurrentPlayerProfile())
    CLevelInProgress::SetCurrentLevelScore(CLevelInProgress::GetCurrentLevelScore() +
                                           static_cast<int32_t>(GetPowerupPoints()));
}

void CPropTazelPowerUp::RegisterProperties(ClassInfo* info) {
  info->SetCategory("Tazel");
  info->AddProperty(new CPowerUpKindProperty("Style Sheet", PROPERTY_OFFSET(CPropTazelPowerUp, m_Kind)));
}

IMPLEMENT_CLASS(CPropTazelPowerUp, 1.0f, &CPropTazelPowerUp::RegisterProperties);
