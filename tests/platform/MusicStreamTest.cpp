#include "core/ConfigFile.h"
#include "platform/MusicStream.h"
#include "platform/SoundDevice.h"
#include "port/AudioOutput.h"
#include "support/TestSupport.h"

#include <gtest/gtest.h>

#include <string>

namespace {

class MusicStreamTest : public ::testing::Test {
 protected:
  void SetUp() override {
    m_PreviousOutput = port::SetAudioOutput(&m_Output);
    m_PreviousDevice = GetSoundDevice();
    SetSoundDevice(&m_Device);
    m_PreviousSettings = GetSettingsFile().GetFileName();
    GetSettingsFile().SetFileName("./Music.INI");
    ASSERT_TRUE(m_Device.Init());
    m_pMusic = m_Device.ApplySoundSettings();
  }
  void TearDown() override {
    m_Device.Shutdown();
    SetSoundDevice(m_PreviousDevice);
    port::SetAudioOutput(m_PreviousOutput);
    GetSettingsFile().SetFileName(m_PreviousSettings.c_str());
  }

  testsupport::TempDataFolder m_Folder;
  port::FakeAudioOutput m_Output;
  CSdlSoundDevice m_Device;
  port::AudioOutput* m_PreviousOutput = nullptr;
  CSoundDevice* m_PreviousDevice = nullptr;
  std::string m_PreviousSettings;
  CMusicStream* m_pMusic = nullptr;
};

TEST_F(MusicStreamTest, StartsInactiveAndQuiet) {
  EXPECT_FALSE(m_pMusic->IsActive());
  EXPECT_EQ(m_pMusic->GetVolume(), -1112);
  EXPECT_TRUE(m_pMusic->IsThreaded());
  m_pMusic->Refresh();
  m_pMusic->Update(0.5f);
  EXPECT_FALSE(m_pMusic->IsPlaying());
  EXPECT_EQ(m_pMusic->GetVolume(), -1112);
}

// No track can start yet: the player turns its music off until a volume is set again.
TEST_F(MusicStreamTest, ATrackThatCannotPlayTurnsTheMusicOff) {
  m_pMusic->SetPendingTrack("Theme.ogg");
  EXPECT_TRUE(m_pMusic->IsActive());
  EXPECT_STREQ(m_pMusic->GetPendingTrack(), "Theme.ogg");
  m_pMusic->Refresh();
  EXPECT_FALSE(m_pMusic->IsPlaying());
  EXPECT_STREQ(m_pMusic->GetPendingTrack(), "");
  EXPECT_EQ(m_pMusic->GetVolume(), -3333);

  EXPECT_FALSE(m_pMusic->Open("", 0, false));
  EXPECT_FALSE(m_pMusic->Open("Music/Theme.ogg", 0, false));
  EXPECT_TRUE(m_pMusic->IsStopRequested());
}

TEST_F(MusicStreamTest, FadesLowerTheVolumeLinearlyOverTheirDuration) {
  m_pMusic->FadeOut(3.0f);
  EXPECT_TRUE(m_pMusic->IsFading());
  EXPECT_EQ(m_pMusic->GetEffectiveVolume(), -1112);
  m_pMusic->Update(1.0f);
  EXPECT_EQ(m_pMusic->GetEffectiveVolume(), -2223);
  m_pMusic->Update(1.0f);
  EXPECT_LE(m_pMusic->GetEffectiveVolume(), -3333);
  m_pMusic->Update(1.0f);
  EXPECT_FALSE(m_pMusic->IsFading());
  EXPECT_FALSE(m_pMusic->IsActive());
  EXPECT_EQ(m_pMusic->GetEffectiveVolume(), -1112);

  // A fade to no track ends active with the volume back.
  m_pMusic->FadeToTrack(2.0f, nullptr);
  EXPECT_TRUE(m_pMusic->SwitchesAfterFade());
  m_pMusic->Update(2.5f);
  EXPECT_FALSE(m_pMusic->IsFading());
  EXPECT_TRUE(m_pMusic->IsActive());
  EXPECT_EQ(m_pMusic->GetFadeDuration(), 0.0f);

  // A fade to a named track makes it the pending one when the fade ends.
  std::string longName(400, 'x');
  m_pMusic->FadeToTrack(1.0f, longName.c_str());
  EXPECT_EQ(std::string(m_pMusic->GetNextTrack()), longName.substr(0, CMusicStream::kTrackNameSize - 1));
}

TEST_F(MusicStreamTest, WithoutOutputTheStreamHasNoState) {
  m_Device.Shutdown();
  m_Output.m_bFailOpen = true;
  ASSERT_FALSE(m_Device.Init());
  CMusicStream* music = m_Device.ApplySoundSettings();
  ASSERT_NE(music, nullptr);
  EXPECT_FALSE(music->HasState());
  EXPECT_EQ(music->CSoundStream::GetVolume(), 0);
  music->SetPendingTrack("Theme.ogg");
  music->Refresh();
  EXPECT_FALSE(music->IsPlaying());
}

TEST_F(MusicStreamTest, UnthreadedStreamsFollowTheSetting) {
  GetSettingsFile().WriteInt("Use Threaded Stream", 0);
  CSoundStream stream;
  EXPECT_FALSE(stream.IsThreaded());
  EXPECT_TRUE(stream.HasState());
}

}  // namespace
