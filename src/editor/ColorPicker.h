// The colour picker: a hue and saturation field drawn as a gradient, a lightness slider, the
// three numbers and a swatch. A pick in the gradient writes the colour into the target at
// once and runs the change handler; the slider only redraws the gradient.
#pragma once

#include "blit/Color.h"
#include "frame/Frame.h"
#include "object/Callback.h"
#include "ui/FramedWindow.h"

class CJSlider;
class CJStaticText;

// HLS to RGB (hue in degrees, lightness and saturation 0 to 1); each result 0 to 1.
void HlsToRgb(float hue, float lightness, float saturation, float& red, float& green, float& blue);

class CHueGradientControl : public CJWindow {
 public:
  explicit CHueGradientControl(CJWindow* parent);
  void Draw(COffsetClippedProxyFrame* target) override;
  bool OnDrag(CJPoint point, CJPoint moveInfo, uint32_t buttonBits, int32_t& cursor) override;
  bool OnMouseDown(int32_t button, CJPoint point) override;
  int32_t GetCursorAt(CJPoint) override { return 4; }

  void SetHueSaturation(float hue, float saturation) {
    m_Hue = hue;
    m_Saturation = saturation;
  }
  // The gradient is drawn again only when the value changes.
  void SetLightness(float lightness);
  float GetHue() const { return m_Hue; }
  float GetSaturation() const { return m_Saturation; }
  float GetLightness() const { return m_Lightness; }
  CFrame& GetGradient() { return m_Gradient; }
  void RenderGradient();

 private:
  bool Pick(CJPoint point);

  CFrame m_Gradient;
  float m_Hue = 0.0f;
  float m_Saturation = 0.0f;
  float m_Lightness = 0.5f;
  bool m_bShowGradient = true;
};

class CSelectedColorControl : public CJWindow {
 public:
  explicit CSelectedColorControl(CJWindow* parent);
  void Draw(COffsetClippedProxyFrame* target) override;
  CColor m_Colour;
};

class ColorPickerWindow : public CJFramedWindow {
 public:
  explicit ColorPickerWindow(CJWindow* parent);
  ~ColorPickerWindow() override;

  void SetTargetColor(CColor* colour);
  // Owned; replaces and deletes the one before (null: none).
  void SetChangeHandler(CCallback* handler);
  CColor GetColor();
  void SetHueSaturation(float hue, float saturation);
  void SetLightness(float lightness);
  void OnChildNotify(CJWindow* child, int32_t code) override;

  CHueGradientControl* GetGradientControl() const { return m_pGradient; }
  CSelectedColorControl* GetSwatch() const { return m_pSwatch; }
  CJSlider* GetSlider() const { return m_pSlider; }
  CJStaticText* GetHueText() const { return m_pHueText; }
  CJStaticText* GetSaturationText() const { return m_pSaturationText; }
  CJStaticText* GetLightnessText() const { return m_pLightnessText; }
  CColor* GetTargetColor() const { return m_pTarget; }

 private:
  void OnPick();
  void OnSlider();

  CJStaticText* m_pHueText = nullptr;
  CJStaticText* m_pSaturationText = nullptr;
  CJStaticText* m_pLightnessText = nullptr;
  CJSlider* m_pSlider = nullptr;
  CHueGradientControl* m_pGradient = nullptr;
  CSelectedColorControl* m_pSwatch = nullptr;
  CColor* m_pTarget = nullptr;  // the caller's
  CCallback* m_pChangeHandler = nullptr;
};
