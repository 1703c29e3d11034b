/*
 * Turns mouse input into values for setting sliders and for a scrolling meter. A slider's base
 * class converts between mouse place, value and thumb place; the concrete sliders come from one
 * macro, read their setting when the script starts and send each changed value to an Apply
 * function, which stores it and passes it to the device. The meter holds no scroll position of its
 * own: expressions tell it how much lies above and below. It notes the position the mouse asks for
 * and runs statements, which can fetch that position through the expression at the end.
 */
#include "script/PropSliders.h"

#include <algorithm>
#include <cmath>

#include "blit/BlitDispatch.h"
#include "blit/ColorProperty.h"
#include "core/ConfigFile.h"
#include "frame/DirtyRectFrame.h"
#include "frame/Frame.h"
#include "frame/Sequence.h"
#include "frame/SequenceList.h"
#include "object/IntProperty.h"
#include "object/ObjectPointerProperty.h"
#include "object/ResourceReferenceProperty.h"
#include "platform/InputMessages.h"
#include "platform/ScreenFrame.h"
#include "platform/sound/MusicStream.h"
#include "platform/sound/MusicVolumeSetting.h"
#include "platform/sound/SoundDevice.h"
#include "script/ExpressionValue.h"
#include "script/PropDraw.h"

namespace {

// Half of this, 15, is written out in ValueFromMouseX and in Draw; change them together.
constexpr int32_t kThumbWidth = 30;
// What a volume of 0 works out to in ApplyMusicVolume, which then sends kMusicSilent in its place.
constexpr int32_t kMusicOff = -3333;
constexpr int32_t kMusicSilent = -10000;

// On while the editor draws a slider: both outlines show even with sequences.
bool g_bSliderOutlines = false;

// Each is set once its Apply function has run, so the first call goes through even if the device
// already reports the wanted value.
bool g_bEffectsApplied = false;
bool g_bMusicApplied = false;
bool g_bBrightnessApplied = false;

CFrame* FirstFrame(int32_t sequenceIndex) {
  CSequence* sequence = sequenceIndex > 0 ? GetSequenceList().GetAt(sequenceIndex) : nullptr;
  return sequence ? sequence->GetFrame(0) : nullptr;
}

// The cast is unchecked, so the message's type must have been tested first.
bool IsLeft(CMessage* message) { return (static_cast<CMouseMessage*>(message)->m_Buttons & 1) != 0; }

}  // namespace

// The useful range starts at 0.5, which is silence: the device gets 0 there while the settings
// keep the value as given. Without a device the setting is still written.
void ApplyEffectsVolume(float effects) {
  CSoundDevice* device = GetSoundDevice();
  if (g_bEffectsApplied && device && device->GetMasterVolumeScale() == effects) return;
  if (device) device->SetMasterVolumeScale(effects <= 0.5f ? 0.0f : effects);
  GetSettingsFile().WriteFloat("SFx Voume", effects);
  g_bEffectsApplied = true;
}

// Takes 0 to 100 and maps it linearly, so 68 gives -1066 after truncation and 0 gives kMusicOff.
// The setting is kept as a fraction, here 0.68.
void ApplyMusicVolume(float volume) {
  CMusicStream* music = GetMusicStream();
  const auto hundredths = static_cast<int32_t>(volume * 33.33f - 3333.0f);
  // A volume of 0 never leaves early: the stream was then given kMusicSilent, which the computed
  // number does not match.
  if (music && hundredths == music->GetVolume() && g_bMusicApplied && volume > 0.0f) return;
  if (music) music->SetVolume(hundredths > kMusicOff ? hundredths : kMusicSilent);
  WriteMusicVolumeSetting(volume * 0.01f);
  if (music) music->Refresh();
  g_bMusicApplied = true;
}

// Without a screen there is nothing to compare with, so the setting is written on each call. The
// screen never gets a negative brightness.
void ApplyScreenBrightness(float brightness) {
  CScreenFrame* screen = GetScreenFrame();
  if (g_bBrightnessApplied && screen && screen->GetBrightness() == brightness) return;
  GetSettingsFile().WriteFloat("Screen Brightness", brightness);
  if (screen) screen->SetBrightness(std::max(brightness, 0.0f));
  g_bBrightnessApplied = true;
}

// Applying also writes the value back, so the first call stores the default of 1.0 when the
// setting is absent. The key must be spelt exactly as in ApplyEffectsVolume.
void ApplyEffectsVolumeFromSettings() { ApplyEffectsVolume(GetSettingsFile().ReadFloat("SFx Voume", 1.0f)); }

// The setting is a fraction, and ApplyMusicVolume expects 0 to 100.
void ApplyMusicVolumeFromSettings() { ApplyMusicVolume(100.0f * ReadMusicVolumeSetting(0.68f)); }

void ApplyScreenBrightnessFromSettings() {
  ApplyScreenBrightness(GetSettingsFile().ReadFloat("Screen Brightness", 1.0f));
}

// Cuts the position to whole pixels in one place, so the drawn thumb and the thumb that is tested
// for a press agree.
CIntPair CPropSliderControl::Origin() {
  FPoint at;
  GetPosition(at);
  return CIntPair{static_cast<int32_t>(at.x), static_cast<int32_t>(at.y)};
}

// The maximum is a count of steps, so the highest value is one less. Adding half of steps before
// the division rounds to the nearest pixel: width 200, maximum 100 and value 50 give (170 * 50 +
// 49.5) / 99, cut to 86. The early return avoids a division by zero at a maximum of 1.
int32_t CPropSliderControl::GetThumbOffset() const {
  const float steps = m_fMaximum - 1.0f;
  if (m_fMaximum <= 0.0f || steps <= 0.0f) return 0;
  const auto travel = static_cast<float>(static_cast<int32_t>(m_Width) - kThumbWidth);
  return static_cast<int32_t>((travel * m_fValue + steps / 2.0f) / steps);
}

CRect CPropSliderControl::GetThumbRect() {
  const CIntPair at = Origin();
  const int32_t left = at.x + GetThumbOffset();
  return CRect{left, at.y, left + kThumbWidth, at.y + static_cast<int32_t>(m_Height)};
}

// Roughly the inverse of GetThumbOffset, with 15 taken off so that the thumb's middle follows the
// mouse. At width 200 and maximum 100, a mouse 100 pixels from the left edge gives (85 * 99 + 85)
// / 170 = 50. The result is not rounded to a whole number.
float CPropSliderControl::ValueFromMouseX(int32_t mouseX) {
  const int32_t travel = static_cast<int32_t>(m_Width) - kThumbWidth;
  // No room for the thumb to move: every place is the start.
  if (travel <= 0) return 0.0f;
  const float u =
      (static_cast<float>(mouseX - Origin().x - 15) * (m_fMaximum - 1.0f) + static_cast<float>(travel / 2)) /
      static_cast<float>(travel);
  if (u < 0.0f) return 0.0f;
  if (u >= std::trunc(m_fMaximum)) return m_fMaximum - 1.0f;
  return u;
}

void CPropSliderControl::HandleMessage(CMessage* message) {
  if (message == nullptr || message->m_Handled) return;
  const uint32_t type = message->GetType();
  // Cast before the type is known, so it may be used only inside the branches that have tested for
  // a mouse message.
  auto* mouse = static_cast<CMouseMessage*>(message);
  if (type == MouseDownMessageType()) {
    if (!IsLeft(message)) return;
    // Only a press on the thumb starts a drag; one on the bare groove is left for others. Once
    // dragging, the mouse may leave the slider, since moves are not tested against the rectangle.
    const CRect thumb = GetThumbRect();
    if (mouse->m_X < thumb.left || mouse->m_X >= thumb.right || mouse->m_Y < thumb.top ||
        mouse->m_Y >= thumb.bottom)
      return;
    // The value is taken from the press itself, so the thumb centres on the mouse before it has
    // moved.
    SetValue(ValueFromMouseX(mouse->m_X));
    m_bDragging = 1;
    message->m_Handled = 1;
  } else if (m_bDragging && type == MouseUpMessageType() && IsLeft(message)) {
    m_bDragging = 0;
    message->m_Handled = 1;
  } else if (m_bDragging && type == MouseMovedMessageType()) {
    SetValue(ValueFromMouseX(mouse->m_X));
    message->m_Handled = 1;
  }
}

void CPropSliderControl::Draw() {
  CDirtyRectFrame* target = GetCurrentDirtyRectFrame();
  if (target == nullptr) return;
  const CIntPair at = Origin();
  CFrame* groove = FirstFrame(m_GrooveSequence);
  CFrame* thumb = FirstFrame(m_ThumbSequence);
  if (groove) target->BlitAt(groove, at.x, at.y, GetTransparentMaskBlitType());
  // The groove is placed by the slider's top left corner, but the thumb by the middle of its
  // rectangle.
  if (thumb)
    target->BlitAt(thumb, at.x + GetThumbOffset() + 15, at.y + static_cast<int32_t>(m_Height / 2),
                   GetTransparentMaskBlitType());
  // An outline stands in for missing art, so a slider without sequences can still be seen and
  // used.
  if (!groove || g_bSliderOutlines)
    target->DrawRectOutline(
        CRect{at.x, at.y, at.x + static_cast<int32_t>(m_Width), at.y + static_cast<int32_t>(m_Height)},
        ColorWhite);
  if (!thumb || g_bSliderOutlines) target->DrawRectOutline(GetThumbRect(), ColorWhite);
}

void CPropSliderControl::DrawEditorIcon() {
  // The flag is shared by the sliders, so it must be cleared right after Draw or the outlines
  // would show outside the editor too.
  g_bSliderOutlines = true;
  Draw();
  g_bSliderOutlines = false;
  CProp::DrawEditorIcon();
}

// The maximum is not a property: each setting slider assigns its own in StartScript.
void CPropSliderControl::RegisterProperties(ClassInfo* info) {
  using S = CPropSliderControl;
  info->AddProperty(new CUIntProperty("Width", PROPERTY_OFFSET(S, m_Width), sizeof(uint32_t), 0,
                                      kPropertyShown, 200, nullptr, 0, 0));
  info->AddProperty(new CUIntProperty("Height", PROPERTY_OFFSET(S, m_Height), sizeof(uint32_t), 0,
                                      kPropertyShown, 64, nullptr, 0, 0));
  info->AddProperty(new CUIntProperty("Maximum Text Length", PROPERTY_OFFSET(S, m_MaximumTextLength),
                                      sizeof(uint32_t), 0, kPropertyShown, 32, nullptr, 0, 0));
  info->AddProperty(new CResourceReferenceProperty("Art/Groove Sequence",
                                                   PROPERTY_OFFSET(S, m_GrooveSequence), sizeof(int32_t), 0,
                                                   &GetSequenceList(), kPropertyShown, nullptr));
  info->AddProperty(new CResourceReferenceProperty("Art/Thumb Sequence", PROPERTY_OFFSET(S, m_ThumbSequence),
                                                   sizeof(int32_t), 0, &GetSequenceList(), kPropertyShown,
                                                   nullptr));
}

IMPLEMENT_ABSTRACT_CLASS(CPropSliderControl, 1.0f, &CPropSliderControl::RegisterProperties);

namespace {
void SetCategoryUI(ClassInfo* info) { info->SetCategory("UI"); }
}  // namespace

// The apply argument is pasted into SetValue and may use its parameter, value. StartScript sets
// the maximum before the value, since placing the thumb needs both, and reads the setting afresh
// at each start. A value equal to the present one is not applied at all. The area is marked before
// and after the change so that both the old and the new thumb place are redrawn.
#define TROVEL_SETTING_SLIDER_BODY(Name, maximum, startValue, apply)      \
  void Name::StartScript() {                                              \
    m_fMaximum = maximum;                                                 \
    SetValue(startValue);                                                 \
    CProp::StartScript();                                                 \
  }                                                                       \
  void Name::SetValue(float value) {                                      \
    if (value == m_fValue) return;                                        \
    MarkDirtyArea();                                                      \
    m_fValue = value;                                                     \
    apply;                                                                \
    MarkDirtyArea();                                                      \
  }                                                                       \
  void Name::RegisterProperties(ClassInfo* info) { SetCategoryUI(info); } \
  IMPLEMENT_CLASS(Name, 1.0f, &Name::RegisterProperties);

TROVEL_SETTING_SLIDER_BODY(CPropSoundSlider, 3333.0f,
                           std::trunc((GetSettingsFile().ReadFloat("SFx Voume", 1.0f) - 0.5f) * 6666.0f),
                           ApplyEffectsVolume(value * 0.000150015f + 0.5f))
TROVEL_SETTING_SLIDER_BODY(CPropMusicSlider, 100.0f, ReadMusicVolumeSetting(0.68f) * 100.0f,
                           ApplyMusicVolume(value))
TROVEL_SETTING_SLIDER_BODY(CPropGammaSlider, 100.0f,
                           (GetSettingsFile().ReadFloat("Screen Brightness", 1.0f) - 1.0f) * 200.0f,
                           ApplyScreenBrightness(1.0f + value * 0.005f))
#undef TROVEL_SETTING_SLIDER_BODY

CPropScrollingMeter::CPropScrollingMeter() {
  ConstructOwnProperties();
  // The same colours are given as defaults in RegisterProperties; keep them in step.
  m_OuterColour = CColor::CColorRGBA(128, 255, 128, 255);
  m_InnerColour = CColor::CColorRGBA(0, 128, 0, 192);
  m_BackgroundColour = CColor::CColorRGBA(185, 0, 0, 80);
}

// An expression that is not set counts as 0, so a meter with neither distance shows just its
// background.
int32_t CPropScrollingMeter::EvaluateDistance(CExpression* expression) {
  if (expression == nullptr) return 0;
  CExpressionValue value;
  CExpression::EvaluateForProp(expression, value, this, 0.0f);
  return value.GetInt();
}

// Takes the sequence's frame for the current time, not its first as the sliders do, so the grip's
// height can vary while an animated sequence plays.
CFrame* CPropScrollingMeter::MeterFrame() {
  CSequence* sequence = m_MeterSequence > 0 ? GetSequenceList().GetAt(m_MeterSequence) : nullptr;
  return sequence ? sequence->GetFrameAtTime() : nullptr;
}

// With a sequence the bar is as tall as its picture. Otherwise it is the window's share of the
// whole: 300 above, 500 below and a window of 200 give 0.2, or 24 pixels of a 120-pixel meter. The
// minimum bar height sets a floor, here 7 / 120, so that a long list still leaves something to
// grip.
float CPropScrollingMeter::GetBarFraction() {
  const auto height = static_cast<float>(m_MeterHeight);
  if (CFrame* frame = MeterFrame())
    return height > 0.0f ? static_cast<float>(frame->GetHeight()) / height : 1.0f;
  const int32_t above = EvaluateDistance(m_pDistanceAbove);
  const int32_t below = EvaluateDistance(m_pDistanceBelow);
  const int32_t window = EvaluateDistance(m_pWindowHeight);
  if (above == 0 && below == 0) return 0.0f;
  const float share = static_cast<float>(window) / static_cast<float>(std::max(1, above + below + window));
  return std::max(share, height > 0.0f ? static_cast<float>(m_MinBarHeight) / height : 1.0f);
}

uint32_t CPropScrollingMeter::GetBarTop() {
  // Negative distances become 0 before the cast, as they would otherwise turn into huge unsigned
  // numbers.
  const auto above = static_cast<uint32_t>(std::max(0, EvaluateDistance(m_pDistanceAbove)));
  const auto below = static_cast<uint32_t>(std::max(0, EvaluateDistance(m_pDistanceBelow)));
  if (CFrame* frame = MeterFrame()) {
    const auto grip = static_cast<uint32_t>(std::max(0, frame->GetHeight()));
    const uint32_t total = std::max(1u, above + below);
    // The picture travels only over the height it leaves free, so it ends flush with the bottom
    // when nothing lies below: with 120, a grip of 20, 300 above and 500 below, the top is 100 *
    // 300 / 800 = 37. A grip as tall as the meter must not reach the subtraction, which is
    // unsigned.
    return grip >= m_MeterHeight ? m_MeterHeight * above / total : (m_MeterHeight - grip) * above / total;
  }
  const auto window = static_cast<uint32_t>(std::max(0, EvaluateDistance(m_pWindowHeight)));
  return m_MeterHeight * above / std::max(1u, above + below + window);
}

// Half the bar is taken off so that the bar's middle follows the mouse. With height 120 and a
// fraction of 0.2, a mouse 12 pixels down gives 0, 60 gives 0.5 and 108 gives 1. When the bar
// fills the meter there is no travel to divide by, and the plain fraction is returned unclamped.
float CPropScrollingMeter::PositionFromMouseY(int32_t mouseY) {
  if (m_MeterHeight == 0) return 0.0f;
  FPoint at;
  GetPosition(at);
  float f = static_cast<float>(mouseY - static_cast<int32_t>(at.y)) / static_cast<float>(m_MeterHeight);
  const float r = GetBarFraction();
  if (r < 1.0f) f = std::clamp((f - r / 2.0f) / (1.0f - r), 0.0f, 1.0f);
  return f;
}

void CPropScrollingMeter::HandleMessage(CMessage* message) {
  if (message == nullptr || message->m_Handled) return;
  const uint32_t type = message->GetType();
  auto* mouse = static_cast<CMouseMessage*>(message);
  FPoint at;
  GetPosition(at);
  const auto x0 = static_cast<int32_t>(at.x), y0 = static_cast<int32_t>(at.y);
  const auto halfWidth = static_cast<int32_t>(m_MeterWidth / 2);
  const auto height = static_cast<int32_t>(m_MeterHeight);
  if (type == MouseDownMessageType()) {
    if (!IsLeft(message)) return;
    // The strip that takes a press is 8 pixels wider on each side than the meter; DrawEditorIcon
    // paints the same strip, so change both together.
    if (mouse->m_X < x0 - halfWidth - 8 || mouse->m_X >= x0 + halfWidth + 8 || mouse->m_Y < y0 ||
        mouse->m_Y >= y0 + height)
      return;
    // Must be stored before a statement runs, because the statement may read it through
    // GetDesiredPosition.
    m_fDesiredPosition = PositionFromMouseY(mouse->m_Y);
    const int32_t top = y0 + static_cast<int32_t>(GetBarTop());
    const auto barHeight = static_cast<int32_t>(GetBarFraction() * static_cast<float>(m_MeterHeight));
    // A press on the bar counts as moving the grip, and one beside it as a click on the meter.
    // Either starts a drag, after which moves run the grip statement.
    CStatement* run = mouse->m_Y >= top && mouse->m_Y < top + barHeight ? m_pGripMoved : m_pBarClicked;
    if (run) CStatement::ExecuteForProp(run, this, 0.0f);
    m_bDragging = 1;
    message->m_Handled = 1;
  } else if (type == MouseUpMessageType()) {
    // The release is not marked as handled, so others still receive it.
    if (IsLeft(message)) m_bDragging = 0;
  } else if (type == MouseMovedMessageType()) {
    if (!m_bDragging) return;
    m_fDesiredPosition = PositionFromMouseY(mouse->m_Y);
    if (m_pGripMoved) CStatement::ExecuteForProp(m_pGripMoved, this, 0.0f);
    message->m_Handled = 1;
  } else if (type == MouseWheelMovedMessageType()) {
    // The wheel works wherever the mouse is. One step or more is up, anything else is down, and
    // the message stays unhandled when no statement is set for that direction.
    CStatement* run =
        static_cast<CMouseWheelMovedMessage*>(message)->m_WheelSteps >= 1 ? m_pWheelUp : m_pWheelDown;
    if (run) {
      CStatement::ExecuteForProp(run, this, 0.0f);
      message->m_Handled = 1;
    }
  }
}

void CPropScrollingMeter::Draw() {
  if (m_MeterHeight < 3) CProp::Draw();
  CDirtyRectFrame* target = GetCurrentDirtyRectFrame();
  if (target == nullptr) return;
  FPoint at;
  GetPosition(at);
  const float halfWidth = static_cast<float>(m_MeterWidth / 2);
  const auto height = static_cast<float>(m_MeterHeight);
  // Rounding outwards covers partly touched pixels: at x 100.5 with a half width of 12 the
  // background runs from 88 to 113.
  target->FillRectBlended(
      CRect{static_cast<int32_t>(std::floor(at.x - halfWidth)), static_cast<int32_t>(std::floor(at.y)),
            static_cast<int32_t>(std::ceil(at.x + halfWidth)),
            static_cast<int32_t>(std::ceil(at.y + height))},
      m_BackgroundColour);
  // With nothing above or below there is nothing to scroll, so the bar is left out.
  if (EvaluateDistance(m_pDistanceAbove) == 0 && EvaluateDistance(m_pDistanceBelow) == 0) return;
  const auto top = static_cast<float>(GetBarTop());
  if (CFrame* frame = MeterFrame()) {
    // The frame's own vertical offset is taken off so that the picture's top edge, not its anchor,
    // lands on the bar's top.
    DrawPropFrame(target, frame, at.x, at.y + top - static_cast<float>(frame->GetOffsetY()), 0.0f, 1.0f,
                  ColorWhite, 0, 0, 0);
    return;
  }
  const CRect bar{static_cast<int32_t>(std::floor(at.x - halfWidth)),
                  static_cast<int32_t>(std::floor(at.y + top)),
                  static_cast<int32_t>(std::ceil(at.x + halfWidth)),
                  static_cast<int32_t>(std::ceil(at.y + top + height * GetBarFraction()))};
  target->FillRectBlended(bar, m_InnerColour);
  target->DrawRectOutline(bar, m_OuterColour);
}

void CPropScrollingMeter::DrawEditorIcon() {
  if (CDirtyRectFrame* target = GetCurrentDirtyRectFrame()) {
    FPoint at;
    GetPosition(at);
    const auto x0 = static_cast<int32_t>(at.x), y0 = static_cast<int32_t>(at.y);
    const auto halfWidth = static_cast<int32_t>(m_MeterWidth / 2);
    target->FillRectBlended(
        CRect{x0 - halfWidth - 8, y0, x0 + halfWidth + 8, y0 + static_cast<int32_t>(m_MeterHeight)},
        m_BackgroundColour);
  }
  CProp::DrawEditorIcon();
}

void CPropScrollingMeter::RegisterProperties(ClassInfo* info) {
  using M = CPropScrollingMeter;
  info->AddProperty(new CUIntProperty("Meter Height", "pixels", PROPERTY_OFFSET(M, m_MeterHeight),
                                      sizeof(uint32_t), 0, kPropertyShown, 120, nullptr, 0, 1000));
  info->AddProperty(new CResourceReferenceProperty("Meter Sequence", PROPERTY_OFFSET(M, m_MeterSequence),
                                                   sizeof(int32_t), 0, &GetSequenceList(), kPropertyShown,
                                                   nullptr));
  info->AddProperty(new CUIntProperty("Bar/Meter Width", "pixels", PROPERTY_OFFSET(M, m_MeterWidth),
                                      sizeof(uint32_t), 0, kPropertyShown, 25, nullptr, 0, 1000));
  info->AddProperty(new CUIntProperty("Bar/Min Bar Height", "pixels", PROPERTY_OFFSET(M, m_MinBarHeight),
                                      sizeof(uint32_t), 0, kPropertyShown, 7, nullptr, 0, 1000));
  {
    auto* shown0 = new CColorProperty("Bar/Outer Color", PROPERTY_OFFSET(M, m_OuterColour), sizeof(CColor), 0,
                                      kPropertyShown, 128, 255, 128, 255, nullptr);
    shown0->SetShowAlpha(true);
    info->AddProperty(shown0);
  }
  {
    auto* shown1 = new CColorProperty("Bar/Inner Color", PROPERTY_OFFSET(M, m_InnerColour), sizeof(CColor), 0,
                                      kPropertyShown, 0, 128, 0, 192, nullptr);
    shown1->SetShowAlpha(true);
    info->AddProperty(shown1);
  }
  {
    auto* shown2 = new CColorProperty("Bar/Background Color", PROPERTY_OFFSET(M, m_BackgroundColour),
                                      sizeof(CColor), 0, kPropertyShown, 185, 0, 0, 80, nullptr);
    shown2->SetShowAlpha(true);
    info->AddProperty(shown2);
  }
  // The flag chooses the class a property accepts, a statement or an expression. The table lives
  // only during this call, but its names are string literals and outlast it.
  const struct {
    const char* name;
    uint32_t offset;
    bool statement;
  } pointers[] = {
      {"Distance Above Expression", PROPERTY_OFFSET(M, m_pDistanceAbove), false},
      {"Distance Below Expression", PROPERTY_OFFSET(M, m_pDistanceBelow), false},
      {"Window Height Expression", PROPERTY_OFFSET(M, m_pWindowHeight), false},
      {"Bar Clicked Statement", PROPERTY_OFFSET(M, m_pBarClicked), true},
      {"Grip Moved Statement", PROPERTY_OFFSET(M, m_pGripMoved), true},
      {"Scroll Wheel Up Statement", PROPERTY_OFFSET(M, m_pWheelUp), true},
      {"Scroll Wheel Down Statement", PROPERTY_OFFSET(M, m_pWheelDown), true},
  };
  for (const auto& pointer : pointers)
    info->AddProperty(new CObjectPointerProperty(
        pointer.name, pointer.offset, sizeof(CObject*), 0,
        pointer.statement ? CStatement::SGetClassInfo() : CExpression::SGetClassInfo(), kPropertyShown));
}

IMPLEMENT_CLASS(CPropScrollingMeter, 1.0f, &CPropScrollingMeter::RegisterProperties);

void CExpressionGetScrollingMeterDesiredPostition::Evaluate(ScriptExecutionContext& context,
                                                            CExpressionValue& out) {
  // Set first, so that evaluation for no prop, or for one that is not a scrolling meter, yields 0.
  // The meter runs its statements with itself as the prop, which is how they reach its position.
  out.SetFloat(0.0f);
  if (auto* meter = dynamic_cast<CPropScrollingMeter*>(context.m_pProp))
    out.SetFloat(meter->GetDesiredPosition());
}

void CExpressionGetScrollingMeterDesiredPostition::RegisterProperties(ClassInfo* info) {
  info->SetCategory("Scrolling Meter");
}

IMPLEMENT_CLASS(CExpressionGetScrollingMeterDesiredPostition, 1.0f,
                &CExpressionGetScrollingMeterDesiredPostition::RegisterProperties);
