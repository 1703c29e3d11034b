// "Music Volume" is stored as a fraction; the hundredths of a decibel older files hold read as
// the same volume, and nothing stored makes it leave 0 to 1.
#include "platform/sound/MusicVolumeSetting.h"

#include <string>

#include <gtest/gtest.h>

#include "core/ConfigFile.h"
#include "support/TestSupport.h"

namespace {

class MusicVolumeSettingTest : public ::testing::Test {
 protected:
  void SetUp() override {
    // The settings object is shared by the whole program, so its file name is kept here for
    // TearDown to put back.
    m_Previous = GetSettingsFile().GetFileName();
    GetSettingsFile().SetFileName(m_Folder.File("Music.INI").c_str());
  }
  void TearDown() override { GetSettingsFile().SetFileName(m_Previous.c_str()); }
  testsupport::TempDataFolder m_Folder;
  std::string m_Previous;
};

TEST_F(MusicVolumeSettingTest, StoredTextsReadAsOneFraction) {
  struct Case {
    const char* m_Stored;  // null: no setting
    float m_Fraction;
  };
  // Large negative texts are hundredths, read as 1 + h / 3333: -333 gives 3000 / 3333, about 0.9.
  // "-0.5" must give 0, not the 0.9998 of that formula. Text that is no number gives the caller's
  // default. The null case has to stay first, since a stored text remains in the file for later
  // cases.
  const Case cases[] = {
      {nullptr, 0.5f}, {"0.68", 0.68f}, {"0", 0.0f},      {"1", 1.0f},   {"-1112", 2221.0f / 3333.0f},
      {"-333", 0.9f},  {"-3333", 0.0f}, {"-10000", 0.0f}, {"7", 1.0f},   {"2.5", 1.0f},
      {"-0.5", 0.0f},  {"loud", 0.5f},  {"", 0.5f},       {"nan", 0.5f},
  };
  for (const Case& c : cases) {
    if (c.m_Stored) GetSettingsFile().WriteString("Music Volume", c.m_Stored);
    EXPECT_NEAR(ReadMusicVolumeSetting(0.5f), c.m_Fraction, 1e-3f) << (c.m_Stored ? c.m_Stored : "(none)");
  }
}

TEST_F(MusicVolumeSettingTest, HundredthsRoundTripThroughTheFraction) {
  // One hundredth is about 0.0003 of the fraction, so -1 survives only if the stored text keeps
  // enough digits.
  for (int32_t hundredths : {-3333, -1112, -500, -333, -1, 0}) {
    WriteMusicVolumeSetting(MusicVolumeFromHundredths(hundredths));
    EXPECT_EQ(MusicVolumeToHundredths(ReadMusicVolumeSetting(0.5f)), hundredths);
  }
  EXPECT_EQ(MusicVolumeToHundredths(-1.0f), -3333);
  EXPECT_EQ(MusicVolumeToHundredths(3.0f), 0);
}

}  // namespace
