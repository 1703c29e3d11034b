/*
 * Lets the user pick a colour by hue, lightness and saturation and writes it through a pointer
 * into the caller's colour. The gradient control holds the three current values; the window reads
 * them back in GetColor and converts them with HlsToRgb. A click or drag in the gradient stores
 * hue and saturation and notifies the window, which updates texts, swatch and target and then
 * invokes the handler. Slider moves change the gradient's lightness, which enters the target with
 * the next pick.
 */
#include "editor/ColorPicker.h"

#include <cmath>
#include <cstdio>

#include "blit/NormalBlitType.h"
#include "frame/ProxyFrame.h"
#include "ui/Button.h"
#include "ui/Slider.h"

namespace {

constexpr int32_t kGradientWidth = 256;
constexpr int32_t kGradientHeight = 128;
constexpr int32_t kSliderCount = 128;

// One colour channel as a function of hue: it rises from n1 to n2 over 0 to 60 degrees, stays at
// n2 to 180, falls back by 240 and then stays at n1. With n1 = 0 and n2 = 1, hue 30 and hue 210
// both give 0.5. The single wrap is enough for a hue of 0 to 360 shifted by 120 either way.
float HlsValue(float n1, float n2, float hue) {
  if (hue >= 360.0f) hue -= 360.0f;
  if (hue < 0.0f) hue += 360.0f;
  if (hue < 60.0f) return n1 + (n2 - n1) * hue / 60.0f;
  if (hue < 180.0f) return n2;
  if (hue < 240.0f) return n1 + (n2 - n1) * (240.0f - hue) / 60.0f;
  return n1;
}

// Clamps before the cast, then cuts off the fraction: 0.5 becomes 127.
uint8_t ToByte(float component) {
  const float v = component * 255.0f;
  return uint8_t(v < 0.0f ? 0 : v > 255.0f ? 255 : int32_t(v));
}

DString Number(int32_t n) {
  char text[16];
  std::snprintf(text, sizeof text, "%d", n);
  return DString(text);
}

}  // namespace

void HlsToRgb(float hue, float lightness, float saturation, float& red, float& green, float& blue) {
  // Without saturation the hue has no effect and the result is a grey.
  if (saturation == 0.0f) {
    red = green = blue = lightness;
    return;
  }
  // m2 is the highest channel value and m1 the lowest, with lightness halfway between. For hue 0,
  // lightness 0.5 and saturation 1 they are 1 and 0; red is read at 120 degrees, green at 0 and
  // blue at 240, which gives pure red.
  const float m2 =
      lightness <= 0.5f ? lightness * (1.0f + saturation) : lightness + saturation - lightness * saturation;
  const float m1 = 2.0f * lightness - m2;
  red = HlsValue(m1, m2, hue + 120.0f);
  green = HlsValue(m1, m2, hue);
  blue = HlsValue(m1, m2, hue - 120.0f);
}

// ---- Gradient ----------------------------------------------------------------------------

CHueGradientControl::CHueGradientControl(CJWindow* parent) : CJWindow(parent, "~CHueGradientControl") {
  // The frame must exist before RenderGradient writes pixels into it.
  m_Gradient.Create(kGradientWidth, kGradientHeight, int32_t(GetDefaultFrameBitDepth()));
  SetSize(kGradientWidth, kGradientHeight);
  RenderGradient();
}

void CHueGradientControl::RenderGradient() {
  for (int32_t y = 0; y < kGradientHeight; ++y) {
    for (int32_t x = 0; x < kGradientWidth; ++x) {
      float r, g, b;
      // Dividing by 255 and 127 makes the last column 360 degrees and the last row full
      // saturation. The casts below do not clamp as ToByte does, so lightness has to stay within 0
      // to 1.
      HlsToRgb(float(x) / 255.0f * 360.0f, m_Lightness, float(y) / 127.0f, r, g, b);
      CColor c;
      c.Set(uint8_t(r * 255.0f), uint8_t(g * 255.0f), uint8_t(b * 255.0f), 255);
      m_Gradient.SetPixel(x, y, c);
    }
  }
}

void CHueGradientControl::SetLightness(float lightness) {
  // A redraw converts 256 x 128 = 32768 pixels, so an unchanged value is worth skipping.
  if (lightness == m_Lightness) return;
  m_Lightness = lightness;
  RenderGradient();
}

void CHueGradientControl::Draw(COffsetClippedProxyFrame* target) {
  if (m_bShowGradient) {
    CFrameInterface* source = &m_Gradient;
    target->Blit(source, CRect{0, 0, kGradientWidth, kGradientHeight},
                 CRect{0, 0, kGradientWidth, kGradientHeight}, GetNormalBlitType());
  }
  target->DrawRectOutline(CRect{0, 0, GetWidth(), GetHeight()}, GetColour(kColourOutline));
}

bool CHueGradientControl::Pick(CJPoint p) {
  const CRect& r = m_ScreenRect;
  // Right and bottom edges are outside, which keeps hue below 360 and saturation below 1.
  if (p.x < r.left || p.x >= r.right || p.y < r.top || p.y >= r.bottom || r.GetWidth() <= 0 ||
      r.GetHeight() <= 0)
    return false;
  // In a control 256 wide, an offset of 128 gives 180 degrees.
  m_Hue = float(p.x - r.left) / float(r.GetWidth()) * 360.0f;
  m_Saturation = float(p.y - r.top) / float(r.GetHeight());
  // Sent after both values are stored, because the window reads them back while handling it.
  NotifyParent(1);
  return true;
}

bool CHueGradientControl::OnMouseDown(int32_t button, CJPoint point) {
  if (button == 0 && Pick(point)) return true;
  return CJWindow::OnMouseDown(button, point);
}

bool CHueGradientControl::OnDrag(CJPoint point, CJPoint moveInfo, uint32_t buttonBits, int32_t& cursor) {
  // Bit 0 is the button that OnMouseDown knows as 0. A drag outside the control goes to the base
  // class and leaves the last pick in place.
  if ((buttonBits & 1) && Pick(point)) {
    cursor = 6;
    return true;
  }
  return CJWindow::OnDrag(point, moveInfo, buttonBits, cursor);
}

// ---- Swatch ------------------------------------------------------------------------------

CSelectedColorControl::CSelectedColorControl(CJWindow* parent) : CJWindow(parent, "~CSelectedColorControl") {
  m_Colour.Set(255, 255, 255, 255);
  SetSize(20, 20);
}

void CSelectedColorControl::Draw(COffsetClippedProxyFrame* target) {
  const CRect all{0, 0, GetWidth(), GetHeight()};
  target->FillRect(all, m_Colour);
  // Drawn after the fill, which would otherwise cover it.
  target->DrawRectOutline(all, GetColour(kColourOutline));
}

// ---- Window ------------------------------------------------------------------------------

ColorPickerWindow::ColorPickerWindow(CJWindow* parent) : CJFramedWindow(parent, DString("Color")) {
  AddCloseButton();
  auto text = [this](const char* t, int32_t gap) {
    auto* w = new CJStaticText(this, t);
    AddChild(w, 14, nullptr, gap, gap == 0 ? 0 : kDefaultGap, 0);
    return w;
  };
  auto* h = new CJStaticText(this, "H:");
  AddChild(h, 1, nullptr, kDefaultGap, kDefaultGap, 0);
  m_pHueText = text("??", 0);
  text("S:", kDefaultGap);
  m_pSaturationText = text("??", 0);
  text("V:", kDefaultGap);
  m_pLightnessText = text("??", 0);
  m_pGradient = new CHueGradientControl(this);
  AddChild(m_pGradient, 7, m_pHueText, kDefaultGap, kDefaultGap, 0);
  m_pGradient->MoveToX(h->GetRect().left);
  m_pSlider = new CJSlider(this, kSliderCount, 0);
  m_pSlider->SetWidth(m_pGradient->GetWidth());
  AddChild(m_pSlider, 8, nullptr, kDefaultGap, kDefaultGap, 0);
  // 64 of 128 steps is 0.5, the gradient's initial lightness, so slider and gradient start in
  // agreement.
  m_pSlider->SetValue(64, true);
  m_pSwatch = new CSelectedColorControl(this);
  AddChild(m_pSwatch, 13, m_pGradient, kDefaultGap, kDefaultGap, 0);
  // GetColor reads the gradient control, so that must be created first. At hue 0, saturation 0 and
  // lightness 0.5 the swatch starts as grey 127.
  m_pSwatch->m_Colour = GetColor();
  auto* drag = new CJStaticText(this, "Drag ");
  AddChild(drag, 7, m_pSlider, kDefaultGap, kDefaultGap, 0);
  MoveTo(640 - GetWidth(), 0);
  LoadSettings("ColorPickerWindow", false);
}

ColorPickerWindow::~ColorPickerWindow() { delete m_pChangeHandler; }

// The pointer is kept and written on later picks, so the colour must outlive its use here or be
// replaced with null. Only the swatch takes on the colour; gradient, slider and numbers stay as
// they are.
void ColorPickerWindow::SetTargetColor(CColor* colour) {
  m_pTarget = colour;
  if (colour) m_pSwatch->m_Colour = *colour;
}

void ColorPickerWindow::SetChangeHandler(CCallback* handler) {
  // Passing the current handler again must not delete it, as it is stored again below.
  if (handler != m_pChangeHandler) delete m_pChangeHandler;
  m_pChangeHandler = handler;
}

CColor ColorPickerWindow::GetColor() {
  float r, g, b;
  HlsToRgb(m_pGradient->GetHue(), m_pGradient->GetLightness(), m_pGradient->GetSaturation(), r, g, b);
  CColor c;
  c.Set(ToByte(r), ToByte(g), ToByte(b), 255);
  return c;
}

void ColorPickerWindow::SetHueSaturation(float hue, float saturation) {
  m_pGradient->SetHueSaturation(hue, saturation);
  // Setting the values sends no notification, so OnPick is called directly; the target is written
  // and the handler runs, just as after a click.
  OnPick();
}

void ColorPickerWindow::SetLightness(float lightness) {
  // Lightness 0.75 puts the slider at 96 and shows 191. Target and swatch are not touched.
  m_pSlider->SetValue(int32_t(lightness * kSliderCount), true);
  m_pGradient->SetLightness(lightness);
  m_pLightnessText->SetTitle(Number(int32_t(lightness * 255.0f)));
}

void ColorPickerWindow::OnPick() {
  m_pHueText->SetTitle(Number(int32_t(m_pGradient->GetHue())));
  m_pSaturationText->SetTitle(Number(int32_t(m_pGradient->GetSaturation() * 255.0f)));
  CColor c = GetColor();
  // GetColor gives alpha 255, so the target's own alpha is carried over before the target is
  // overwritten.
  if (m_pTarget) c.Set(c.GetRed(), c.GetGreen(), c.GetBlue(), m_pTarget->GetAlpha());
  m_pSwatch->m_Colour = c;
  if (m_pTarget) *m_pTarget = c;
  // Invoked last, so the handler finds the new colour already in the target and swatch.
  if (m_pChangeHandler) m_pChangeHandler->Invoke();
}

void ColorPickerWindow::OnSlider() {
  // The reverse of the scaling in SetLightness: position 96 gives 0.75.
  const float lightness = float(m_pSlider->GetValue()) * (1.0f / 128.0f);
  m_pGradient->SetLightness(lightness);
  m_pLightnessText->SetTitle(Number(int32_t(lightness * 255.0f)));
}

void ColorPickerWindow::OnChildNotify(CJWindow* child, int32_t code) {
  if (code == 1 && child == m_pGradient) OnPick();
  if (code == 1 && child == m_pSlider) OnSlider();
  // The base class gets each notification, including those handled above.
  CJFramedWindow::OnChildNotify(child, code);
}
