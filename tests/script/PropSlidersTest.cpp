/*
 * Drives slider and meter props with mouse messages and checks the value, the stored setting and
 * the device that each change reaches. A slider loads its setting in StartScript and writes it
 * back when its value changes. The meter stores no setting here: it takes its layout from
 * expressions and runs statements when it is used.
 */
#include "script/PropSliders.h"

#include <string>

#include <gtest/gtest.h>

#include "ScriptTestStatements.h"
#include "core/ConfigFile.h"
#include "platform/InputMessages.h"
#include "platform/ScreenFrame.h"
#include "platform/sound/MusicStream.h"
#include "platform/sound/SoundDevice.h"
#include "script/ExpressionTestSupport.h"
#include "script/GenericExpressions.h"
#include "support/TestSupport.h"

namespace {

// Points the shared settings file at a temporary folder for one test and then restores the old
// name, so tests neither see nor alter each other's settings. The name is restored in TearDown,
// before m_Folder is destroyed.
class SettingsFixture : public ::testing::Test {
 protected:
  void SetUp() override {
    m_Previous = GetSettingsFile().GetFileName();
    GetSettingsFile().SetFileName(m_Folder.File("Settings.ini").c_str());
  }
  void TearDown() override { GetSettingsFile().SetFileName(m_Previous.c_str()); }
  // The default of -99 lies outside the values these tests expect, so a missing key cannot pass
  // for a stored 0.
  float Setting(const char* key) { return GetSettingsFile().ReadFloat(key, -99.0f); }
  testsupport::TempDataFolder m_Folder;
  std::string m_Previous;
};

// Takes the message by value with its concrete type, so each call works on its own handled flag.
// The result tells whether the prop claimed the message.
template <typename T>
bool Send(CProp& prop, T message) {
  prop.HandleMessage(&message);
  return message.m_Handled != 0;
}

using scripttest::Number;

}  // namespace

TEST_F(SettingsFixture, TheSoundSliderStartsFromItsSettingAndDragsWithinItsRange) {
  // The key must be spelled exactly as the slider spells it, or the slider would not see this
  // value.
  GetSettingsFile().WriteFloat("SFx Voume", 1.0f);
  CPropSoundSlider slider;
  slider.SetInitialPositionInt(CIntPair{100, 100});
  slider.SetPositionInt(CIntPair{100, 100});
  slider.StartScript();
  EXPECT_EQ(slider.GetValue(), 3333.0f);
  // At the top value the thumb begins at 100 + 170 = 270, which is why x = 290 grabs it and x =
  // 110 does not.
  EXPECT_EQ(slider.GetThumbOffset(), 170);
  // Beside the thumb: nothing.
  EXPECT_FALSE(Send(slider, CMouseDownMessage(1, CMessagePoint{110, 120})));
  EXPECT_EQ(slider.GetValue(), 3333.0f);
  // On the thumb: the value follows the pointer, held to one below the maximum.
  EXPECT_TRUE(Send(slider, CMouseDownMessage(1, CMessagePoint{290, 120})));
  EXPECT_EQ(slider.GetValue(), 3332.0f);
  // The pointer is left of the slider, which starts at 100; the value is held at 0 instead of
  // going negative.
  EXPECT_TRUE(Send(slider, CMouseMovedMessage(1, CMessagePoint{0, 120}, CMessagePoint{290, 120})));
  EXPECT_EQ(slider.GetValue(), 0.0f);
  // The bottom of the slider is stored as 0.5 and the top as 1.0, although the device's own scale
  // goes down to 0.
  EXPECT_FLOAT_EQ(Setting("SFx Voume"), 0.5f);
  EXPECT_EQ(GetSoundDevice()->GetMasterVolumeScale(), 0.0f);
  EXPECT_TRUE(Send(slider, CMouseUpMessage(1, CMessagePoint{0, 120})));
  EXPECT_FALSE(slider.IsDragging());
  // Once the button is up, a move is no longer claimed.
  EXPECT_FALSE(Send(slider, CMouseMovedMessage(1, CMessagePoint{200, 120}, CMessagePoint{0, 120})));

  // No room for the thumb: every place is the start.
  slider.m_Width = 30;
  EXPECT_EQ(slider.ValueFromMouseX(400), 0.0f);
  EXPECT_EQ(slider.GetThumbOffset(), 0);
}

TEST_F(SettingsFixture, MusicAndBrightnessWriteTheirSettingsAndApplyThem) {
  CPropMusicSlider music;
  music.StartScript();
  // No setting has been written yet, so 68 is the default.
  EXPECT_NEAR(music.GetValue(), 68.0f, 1e-4f);
  music.SetValue(0.0f);
  EXPECT_EQ(Setting("Music Volume"), 0.0f);
  // The volume is in hundredths of a decibel. Zero jumps straight to -10000, not to the end of the
  // -3333 scale.
  EXPECT_EQ(GetMusicStream()->GetVolume(), -10000);
  music.SetValue(68.0f);
  EXPECT_FLOAT_EQ(Setting("Music Volume"), 0.68f);
  // 0.68 * 3333 - 3333 = -1066.56, cut to -1066.
  EXPECT_EQ(GetMusicStream()->GetVolume(), -1066);

  CPropGammaSlider gamma;
  gamma.StartScript();
  gamma.SetValue(50.0f);
  EXPECT_FLOAT_EQ(Setting("Screen Brightness"), 1.25f);
  EXPECT_FLOAT_EQ(GetScreenFrame()->GetBrightness(), 1.25f);
  // A second slider proves the round trip: the stored 1.25 is turned back into 50.
  CPropGammaSlider again;
  again.StartScript();
  EXPECT_FLOAT_EQ(again.GetValue(), 50.0f);
  // The screen frame is shared, so its brightness is put back for the tests that follow.
  ApplyScreenBrightness(1.0f);
}

TEST(PropScrollingMeter, BarFollowsTheDistancesAndClicksSetTheDesiredPosition) {
  CPropScrollingMeter meter;
  meter.SetPosition(FPoint{50.0f, 100.0f});
  meter.m_pDistanceAbove = Number(0.0f);
  meter.m_pDistanceBelow = Number(100.0f);
  meter.m_pWindowHeight = Number(100.0f);
  auto* clicked = new CTestCountStatement;
  auto* grip = new CTestCountStatement;
  auto* wheelUp = new CTestCountStatement;
  meter.m_pBarClicked = clicked;
  meter.m_pGripMoved = grip;
  meter.m_pWheelUp = wheelUp;
  // The window shows 100 of 0 + 100 + 100, which is half.
  EXPECT_FLOAT_EQ(meter.GetBarFraction(), 0.5f);
  EXPECT_EQ(meter.GetBarTop(), 0u);
  // The middle of the track, just below the bar.
  EXPECT_TRUE(Send(meter, CMouseDownMessage(1, CMessagePoint{50, 160})));
  EXPECT_FLOAT_EQ(meter.GetDesiredPosition(), 0.5f);
  EXPECT_EQ(clicked->m_Executions, 1);
  EXPECT_FALSE(Send(meter, CMouseUpMessage(1, CMessagePoint{50, 160})));
  // The bar is placed by the distance expressions, not by the desired position. It is still at the
  // top after the click, so y = 130 lands on the grip, and pressing it already runs the statement.
  EXPECT_TRUE(Send(meter, CMouseDownMessage(1, CMessagePoint{60, 130})));
  EXPECT_EQ(grip->m_Executions, 1);
  EXPECT_FLOAT_EQ(meter.GetDesiredPosition(), 0.0f);
  EXPECT_TRUE(Send(meter, CMouseMovedMessage(1, CMessagePoint{60, 219}, CMessagePoint{60, 130})));
  EXPECT_EQ(grip->m_Executions, 2);
  EXPECT_FLOAT_EQ(meter.GetDesiredPosition(), 1.0f);
  EXPECT_FALSE(Send(meter, CMouseUpMessage(1, CMessagePoint{60, 219})));
  EXPECT_FALSE(Send(meter, CMouseDownMessage(1, CMessagePoint{90, 160})));  // outside the track

  CExpressionGetScrollingMeterDesiredPostition position;
  CExpressionValue value;
  CExpression::EvaluateForProp(&position, value, &meter, 0.0f);
  EXPECT_FLOAT_EQ(value.GetFloat(), 1.0f);
  CExpression::EvaluateForProp(&position, value, nullptr, 0.0f);
  EXPECT_FLOAT_EQ(value.GetFloat(), 0.0f);

  EXPECT_TRUE(Send(meter, CMouseWheelMovedMessage(0, CMessagePoint{0, 0}, 1)));
  EXPECT_EQ(wheelUp->m_Executions, 1);
  // A wheel turn is claimed only when its direction has a statement; the upward one above had.
  EXPECT_FALSE(Send(meter, CMouseWheelMovedMessage(0, CMessagePoint{0, 0}, -1)));  // no statement

  // No content: no bar.
  static_cast<CExpressionNumber*>(meter.m_pDistanceBelow)->m_fValue = 0.0f;
  EXPECT_EQ(meter.GetBarFraction(), 0.0f);
}

TEST_F(SettingsFixture, TheMusicSliderReadsTheOldWholeNumberFormAsTheSameVolume) {
  GetSettingsFile().WriteInt("Music Volume", -1112);  // hundredths of a decibel
  CPropMusicSlider music;
  music.StartScript();
  // The old form is converted by (3333 - 1112) / 3333 = 2221 / 3333, about 0.666, shown on the
  // slider as a percentage.
  EXPECT_NEAR(music.GetValue(), 100.0f * 2221.0f / 3333.0f, 1e-3f);
  ApplyMusicVolumeFromSettings();
  // The trip through a fraction and back can lose a little, hence the tolerance of 2.
  EXPECT_NEAR(GetMusicStream()->GetVolume(), -1112, 2);
  EXPECT_NEAR(Setting("Music Volume"), 2221.0f / 3333.0f, 1e-3f) << "written back as the fraction";
}
