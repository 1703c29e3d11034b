/*
 * Works the sound options window and checks that a slider or mute box takes effect at once, in the
 * settings file and in the sound device or music stream. The settings file is shared by the whole
 * program, so the test points it at a temporary folder and restores the name at the end.
 */
#include "ui/SoundOptionsWindow.h"

#include <gtest/gtest.h>

#include "TestFont.h"
#include "core/ConfigFile.h"
#include "platform/sound/MusicStream.h"
#include "platform/sound/MusicVolumeSetting.h"
#include "platform/sound/SoundDevice.h"
#include "support/TestSupport.h"
#include "ui/Button.h"
#include "ui/Slider.h"

TEST(SoundOptionsWindow, SlidersWriteAtOnceAndMutingDisables) {
  testsupport::TempDataFolder folder;
  const std::string file = folder.File("Settings.ini");
  const std::string previous = GetSettingsFile().GetFileName();
  GetSettingsFile().SetFileName(file.c_str());
  CTestFont font;
  CJWindow::SetDefaultFont(&font);
  {
    CJWindow root(nullptr);
    root.SetRectXYWH(0, 0, 800, 600);
    auto* window = new CSoundOptionsWindow(&root);
    root.AddChild(window, 6, nullptr, CJWindow::kDefaultGap, CJWindow::kDefaultGap, 1);
    // Positions run from 0 to 3333, so a count of 3334 makes 3333 full volume.
    EXPECT_EQ(window->GetMasterSlider()->GetCount(), 3334);
    EXPECT_EQ(window->GetMasterSlider()->GetValue(), 3333);
    EXPECT_EQ(window->GetMusicSlider()->GetValue(), 3333 - 1112);

    window->GetEffectsSlider()->SetValue(0, false);
    // The effects slider covers the upper half of the scale: position 0 stores 0.5 and 3333 stores
    // 1.
    EXPECT_FLOAT_EQ(GetSettingsFile().ReadFloat("SFx Voume", 0.0f), 0.5f);
    EXPECT_FLOAT_EQ(GetSoundDevice()->GetMasterVolumeScale(), 0.5f);
    window->GetEffectsSlider()->SetValue(3333, false);
    EXPECT_NEAR(GetSettingsFile().ReadFloat("SFx Voume", 0.0f), 1.0f, 1e-4);

    window->GetMasterMute()->Press();
    EXPECT_EQ(GetSettingsFile().ReadInt("Master Mute", 0), 1);
    // Muting the master disables its own slider and leaves the effects slider usable.
    EXPECT_FALSE(window->GetMasterSlider()->IsEnabled());
    EXPECT_TRUE(window->GetEffectsSlider()->IsEnabled());

    window->GetMusicSlider()->SetValue(3000, false);
    EXPECT_NEAR(GetSettingsFile().ReadFloat("Music Volume", 0.0f), 3000.0f / 3333.0f, 1e-4)
        << "stored as the fraction the game's sliders read";
    // The stream counts in hundredths below full volume: position 3000 is 333 short of 3333, hence
    // -333.
    EXPECT_EQ(MusicVolumeToHundredths(ReadMusicVolumeSetting(0.0f)), -333);
    EXPECT_EQ(GetMusicStream()->GetVolume(), -333);

    window->GetDoneButton()->Press();
    // The check waits for an Update, so the window need not be destroyed inside its own button's
    // press.
    root.Update(0.0f);
    EXPECT_EQ(root.GetFirstChild(), nullptr);
  }
  CJWindow::SetDefaultFont(nullptr);
  GetSettingsFile().SetFileName(previous.c_str());
}
