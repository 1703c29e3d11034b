// A sound device on the fake audio output with one short sound per name, each also an audio
// item of the audio list; whether a sound was started shows as playing (the fake never plays
// anything to its end).
#pragma once

#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "core/FileOpen.h"
#include "platform/SoundTestFiles.h"
#include "platform/sound/AudioObjects.h"
#include "platform/sound/Sound.h"
#include "platform/sound/SoundDevice.h"
#include "platform/sound/SoundList.h"
#include "port/AudioOutput.h"
#include "support/TestSupport.h"

class CElementAudio {
 public:
  void SetUp(const std::vector<std::string>& names) {
    m_pPreviousOutput = port::SetAudioOutput(&m_Output);
    m_pPreviousDevice = GetSoundDevice();
    SetSoundDevice(&m_Device);
    SetDataFolder("Data");
    const std::string wave =
        soundtest::PcmWave(1, 16, 22050, soundtest::Samples16(std::vector<int16_t>(2205, 1000)));
    m_Folder.Write("Data/Sounds/0 none.wav", wave);
    for (const std::string& name : names) m_Folder.Write("Data/Sounds/" + name + ".wav", wave);
    ASSERT_TRUE(m_Device.Init());
    ASSERT_EQ(GetSoundList().Scan("Sounds", "Sounds", ".wav", ".ogg"),
              static_cast<int32_t>(names.size() + 1));
    GetAudioList().AddAutomaticSounds();
  }
  void TearDown() {
    GetAudioList().RemoveAll();
    GetSoundList().RemoveAll();
    m_Device.Shutdown();
    SetDataFolder(".");
    SetSoundDevice(m_pPreviousDevice);
    port::SetAudioOutput(m_pPreviousOutput);
  }
  static int32_t Audio(const std::string& name) { return GetAudioList().FindAudio((name + ".wav").c_str()); }
  static bool Playing(const std::string& name) {
    CSound* sound = GetSoundList().GetSound(GetSoundList().FindSound((name + ".wav").c_str()));
    return sound != nullptr && sound->IsPlaying();
  }

  testsupport::TempDataFolder m_Folder;
  port::FakeAudioOutput m_Output;
  CSdlSoundDevice m_Device;
  port::AudioOutput* m_pPreviousOutput = nullptr;
  CSoundDevice* m_pPreviousDevice = nullptr;
};
