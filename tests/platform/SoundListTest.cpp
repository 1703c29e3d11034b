#include "core/FileOpen.h"
#include "platform/SoundDevice.h"
#include "platform/SoundList.h"
#include "port/AudioOutput.h"
#include "support/TestSupport.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

class SoundListTest : public ::testing::Test {
 protected:
  void SetUp() override {
    m_PreviousOutput = port::SetAudioOutput(&m_Output);
    m_PreviousDevice = GetSoundDevice();
    SetSoundDevice(&m_Device);
    SetDataFolder("Data");
    for (const char* name : {"Data/Sounds/UI/Button Action.ogg", "Data/Sounds/b.wav", "Data/Sounds/A.wav",
                             "Data/Sounds/c.txt", "Data/Sounds/-old/d.wav", "Data/Music/m.ogg"})
      m_Folder.Write(name, "RIFF");
    ASSERT_TRUE(m_Device.Init());
  }
  void TearDown() override {
    m_List.RemoveAll();
    m_Device.Shutdown();
    SetDataFolder(".");
    SetSoundDevice(m_PreviousDevice);
    port::SetAudioOutput(m_PreviousOutput);
  }

  testsupport::TempDataFolder m_Folder;
  port::FakeAudioOutput m_Output;
  CSdlSoundDevice m_Device;
  port::AudioOutput* m_PreviousOutput = nullptr;
  CSoundDevice* m_PreviousDevice = nullptr;
  CSoundList m_List;
};

TEST_F(SoundListTest, ScanNamesSortsAndDefersEverySound) {
  ASSERT_EQ(m_List.Scan("Sounds", "Sounds", ".wav", ".ogg"), 3);
  std::vector<std::string> names;
  for (int32_t i = 0; i < m_List.GetCount(); ++i) names.emplace_back(m_List.GetItemNameText(i));
  EXPECT_EQ(names, (std::vector<std::string>{"A.wav", "b.wav", "UI/Button Action.ogg"}));
  EXPECT_EQ(m_List.GetListName().GetText(), std::string("Sounds"));
  EXPECT_STREQ(m_List.GetPath(2).GetText(), "Sounds/UI/Button Action.ogg");
  EXPECT_TRUE(m_List.GetPath(3).IsEmpty());
  EXPECT_TRUE(m_List.Contains("ui/button action.OGG"));
  EXPECT_FALSE(m_List.Contains("UI/Button Action.wav"));

  CSound* sound = m_List.GetSound(2);
  ASSERT_NE(sound, nullptr);
  EXPECT_STREQ(sound->GetPendingFileName().GetText(), "Sounds/UI/Button Action.ogg");
  EXPECT_FALSE(sound->IsLoaded());
  EXPECT_EQ(sound->GetListIndex(), 2);
  EXPECT_EQ(m_List.GetSound(3), nullptr);
  EXPECT_EQ(m_List.GetSound(-1), nullptr);

  // A second scan replaces the entries.
  ASSERT_EQ(m_List.Scan("Sounds", "Sounds", ".wav", nullptr), 2);
}

TEST_F(SoundListTest, FindsANameUnderTheOtherExtension) {
  m_List.Scan("Sounds", "Sounds", ".wav", ".ogg");
  EXPECT_EQ(m_List.FindSound("UI/Button Action.wav"), 2);
  EXPECT_EQ(m_List.FindSound("UI/Button Action.ogg"), 2);
  EXPECT_EQ(m_List.FindSound("a.ogg"), 0);
  EXPECT_EQ(m_List.FindSound("Missing.wav"), -1);
  EXPECT_EQ(m_List.FindSound("b.mp3"), -1);
  EXPECT_EQ(m_List.GetSoundByName("UI/Button Action.wav"), m_List.GetSound(2));
  EXPECT_EQ(m_List.GetSoundByName(nullptr), nullptr);

  // No decoder exists yet: a found sound stays unloaded and plays nothing.
  EXPECT_FALSE(m_List.PlaySoundByName("Missing.wav"));
  EXPECT_FALSE(m_List.PlaySoundByName("UI/Button Action.wav"));
  EXPECT_FALSE(m_List.GetSound(2)->IsLoaded());
  EXPECT_EQ(m_Device.GetPlayingList(), nullptr);
}

TEST_F(SoundListTest, AMissingFolderGivesAnEmptyList) {
  EXPECT_EQ(m_List.Scan("Sounds", "NoSuchFolder", ".wav", ".ogg"), 0);
  EXPECT_FALSE(m_List.PlaySound(0));
}

}  // namespace
