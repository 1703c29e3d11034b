// Options-screen props: a horizontal slider bound to a program setting that it reads at start
// and writes and applies on every change (effects volume, music volume, screen brightness), and
// a vertical scrolling meter for content a script scrolls, which turns clicks, drags and the
// wheel into a desired position between 0 and 1.
#pragma once

#include <cstdint>

#include "blit/Clip.h"
#include "blit/Color.h"
#include "script/Prop.h"
#include "script/Script.h"

// The settings applied to the sound device, the music stream and the screen.
void ApplyEffectsVolume(float effects);
void ApplyMusicVolume(float volume);  // 0 to 100
void ApplyScreenBrightness(float brightness);
void ApplyEffectsVolumeFromSettings();
void ApplyMusicVolumeFromSettings();
void ApplyScreenBrightnessFromSettings();

class CPropSliderControl : public CProp {
  DECLARE_CLASS_INFO(CPropSliderControl, CProp)
 public:
  CPropSliderControl() { ConstructOwnProperties(); }
  ~CPropSliderControl() override { DestructOwnProperties(); }

  void HandleMessage(CMessage* message) override;
  void Draw() override;
  void DrawEditorIcon() override;
  virtual void SetValue(float value) { m_fValue = value; }

  float GetValue() const { return m_fValue; }
  float GetMaximum() const { return m_fMaximum; }
  bool IsDragging() const { return m_bDragging != 0; }
  int32_t GetThumbOffset() const;
  CRect GetThumbRect();
  float ValueFromMouseX(int32_t mouseX);

  float m_fMaximum = 0.0f;
  float m_fValue = 0.0f;
  uint32_t m_Width = 200;
  uint32_t m_Height = 64;
  int32_t m_GrooveSequence = 0;
  int32_t m_ThumbSequence = 0;
  uint32_t m_MaximumTextLength = 32;

 private:
  static void RegisterProperties(ClassInfo* info);
  CIntPair Origin();

  uint8_t m_bDragging = 0;
};

#define TROVEL_SETTING_SLIDER(Name)                  \
  class Name : public CPropSliderControl {           \
    DECLARE_CLASS_INFO(Name, CPropSliderControl)     \
   public:                                           \
    Name() { ConstructOwnProperties(); }             \
    ~Name() override { DestructOwnProperties(); }    \
    void StartScript() override;                     \
    void SetValue(float value) override;             \
                                                     \
   private:                                          \
    static void RegisterProperties(ClassInfo* info); \
  };
TROVEL_SETTING_SLIDER(CPropSoundSlider)
TROVEL_SETTING_SLIDER(CPropMusicSlider)
TROVEL_SETTING_SLIDER(CPropGammaSlider)
#undef TROVEL_SETTING_SLIDER

class CPropScrollingMeter : public CProp {
  DECLARE_CLASS_INFO(CPropScrollingMeter, CProp)
 public:
  CPropScrollingMeter();
  ~CPropScrollingMeter() override { DestructOwnProperties(); }

  void HandleMessage(CMessage* message) override;
  // No plug-ins; the bar follows what the scripts scroll, so its track is redrawn each frame.
  void Update(float) override { MarkDirtyArea(); }
  void Draw() override;
  void DrawEditorIcon() override;

  float GetBarFraction();
  uint32_t GetBarTop();
  float GetDesiredPosition() const { return m_fDesiredPosition; }
  bool IsDragging() const { return m_bDragging != 0; }

  int32_t m_MeterSequence = 0;
  CColor m_OuterColour;
  CColor m_InnerColour;
  CColor m_BackgroundColour;
  uint32_t m_MeterHeight = 120;
  uint32_t m_MeterWidth = 25;
  uint32_t m_MinBarHeight = 7;
  CExpression* m_pDistanceAbove = nullptr;
  CExpression* m_pDistanceBelow = nullptr;
  CExpression* m_pWindowHeight = nullptr;
  CStatement* m_pWheelUp = nullptr;
  CStatement* m_pWheelDown = nullptr;
  CStatement* m_pBarClicked = nullptr;
  CStatement* m_pGripMoved = nullptr;

 private:
  static void RegisterProperties(ClassInfo* info);
  int32_t EvaluateDistance(CExpression* expression);
  CFrame* MeterFrame();
  float PositionFromMouseY(int32_t mouseY);

  float m_fDesiredPosition = 0.0f;
  uint8_t m_bDragging = 0;
};

class CExpressionGetScrollingMeterDesiredPostition : public CExpression {
  DECLARE_CLASS_INFO(CExpressionGetScrollingMeterDesiredPostition, CExpression)
 public:
  CExpressionGetScrollingMeterDesiredPostition() { ConstructOwnProperties(); }
  ~CExpressionGetScrollingMeterDesiredPostition() override { DestructOwnProperties(); }
  void Evaluate(ScriptExecutionContext& context, CExpressionValue& out) override;

 private:
  static void RegisterProperties(ClassInfo* info);
};
