#include "platform/sound/AudioObjects.h"

#include <vector>

#include <gtest/gtest.h>

namespace {

// Records what reaches the end of a chain.
class CTestAudioRecorder : public CAudio {
 public:
  ClassInfo* GetClassInfo() const override { return CAudio::SGetClassInfo(); }
  void Play(const CAudioPlayParams& params) override {
    m_Played.push_back(params);
    if (m_pLog) m_pLog->push_back(m_Id);
  }
  std::vector<CAudioPlayParams> m_Played;
  std::vector<int>* m_pLog = nullptr;
  int m_Id = 0;
};

class AudioListTest : public ::testing::Test {
 protected:
  // Entry 0 of the list means none.
  void SetUp() override { Add(new CTestAudioRecorder, "!None"); }
  void TearDown() override { GetAudioList().RemoveAll(); }
  int32_t Add(CAudio* audio, const char* name) {
    GetAudioList().AddWithObject(audio, name);
    return GetAudioList().Find(name);
  }
};

}  // namespace

TEST(AudioObjects, VolumeAndFrequencyMapping) {
  EXPECT_EQ(AudioOwnVolume({1.0f, 0.5f}), -1666);
  EXPECT_EQ(AudioOwnVolume({1.0f, 5.0f}), 0);
  EXPECT_EQ(AudioOwnVolume({1.0f, -1.0f}), -3333);
  EXPECT_EQ(AudioFrequency(22050, {1.5f, 1.0f}), 33075u);
}

TEST_F(AudioListTest, ChainsMultiplyAndRangesAreOrdered) {
  auto* recorder = new CTestAudioRecorder;
  Add(recorder, "Base");
  auto* random = new CAudioRandomFrequency;
  random->m_fLower = 1.1f;  // given in the wrong order
  random->m_fHigher = 0.9f;
  Add(random, "Random");
  auto* adjust = new CAudioAdjustFrequency;
  adjust->m_fRatio = 1.5f;
  const int32_t top = Add(adjust, "Top");
  random->m_Audio = GetAudioList().Find("Base");
  adjust->m_Audio = GetAudioList().Find("Random");
  auto* volume = new CAudioAdjustVolume;
  volume->m_fRatio = 0.5f;
  const int32_t quiet = Add(volume, "Quiet");
  volume->m_Audio = GetAudioList().Find("Base");
  for (int i = 0; i < 50; ++i) GetAudioList().PlayAudioDefault(GetAudioList().Find("Top"));
  (void)top;
  ASSERT_EQ(recorder->m_Played.size(), 50u);
  for (const CAudioPlayParams& p : recorder->m_Played) {
    const uint32_t hz = AudioFrequency(22050, p);
    EXPECT_GE(hz, 29767u);
    EXPECT_LE(hz, 36382u);
  }
  GetAudioList().PlayAudioDefault(GetAudioList().Find("Quiet"));
  (void)quiet;
  EXPECT_EQ(AudioOwnVolume(recorder->m_Played.back()), -1666);
  GetAudioList().PlayAudioDefault(GetAudioList().GetCount());  // past the end: nothing
  EXPECT_EQ(recorder->m_Played.size(), 51u);
  EXPECT_TRUE(GetAudioList().PlayAudioByName("Quiet.wav", CAudioPlayParams{}));
}

TEST_F(AudioListTest, SeriesPlaysInOrderAndShufflesCoverTheSet) {
  CTestAudioRecorder* recorders[3];
  const char* names[3] = {"A1", "A2", "A3"};
  std::vector<int> order;
  for (int i = 0; i < 3; ++i) {
    Add(recorders[i] = new CTestAudioRecorder, names[i]);
    recorders[i]->m_pLog = &order;
    recorders[i]->m_Id = i + 1;
  }
  auto* series = new CAudioSeriesFromSet;
  Add(series, "Series");
  auto* shuffled = new CAudioShuffledFromSet;
  Add(shuffled, "Shuffled");
  for (const char* name : names) {
    series->AddToSet(GetAudioList().Find(name));
    shuffled->AddToSet(GetAudioList().Find(name));
  }
  for (int i = 0; i < 6; ++i) series->Play(CAudioPlayParams{});
  EXPECT_EQ(order, (std::vector<int>{1, 2, 3, 1, 2, 3}));
  for (auto* r : recorders) r->m_Played.clear();
  for (int i = 0; i < 3; ++i) shuffled->Play(CAudioPlayParams{});
  for (auto* r : recorders) EXPECT_EQ(r->m_Played.size(), 1u);
  CAudioRandomFromSet empty;
  empty.Play(CAudioPlayParams{});  // an empty set plays nothing
}

#include "SoundTestFiles.h"
#include "core/FileOpen.h"
#include "core/ObjectFileNames.h"
#include "object/ClassInfo.h"
#include "object/Property.h"
#include "platform/sound/Sound.h"
#include "platform/sound/SoundDevice.h"
#include "platform/sound/SoundList.h"
#include "port/AudioOutput.h"
#include "support/TestSupport.h"

namespace {

// Audio objects over the real sound list and device, on the fake audio output; everything
// installed is put back however the test ends.
class AudioObjectsOnDevice : public ::testing::Test {
 protected:
  void SetUp() override {
    m_pPreviousOutput = port::SetAudioOutput(&output);
    m_pPreviousDevice = GetSoundDevice();
    SetSoundDevice(&device);
    SetDataFolder("Data");
  }
  void TearDown() override {
    GetAudioList().RemoveAll();
    GetSoundList().RemoveAll();
    device.Shutdown();
    SetDataFolder(".");
    SetSoundDevice(m_pPreviousDevice);
    port::SetAudioOutput(m_pPreviousOutput);
  }
  testsupport::TempDataFolder folder;
  port::FakeAudioOutput output;
  CSdlSoundDevice device;
  port::AudioOutput* m_pPreviousOutput = nullptr;
  CSoundDevice* m_pPreviousDevice = nullptr;
};

}  // namespace

TEST_F(AudioObjectsOnDevice, AutomaticSoundsPlayThroughTheDevice) {
  folder.Write("Data/Sounds/Beep.wav",
               soundtest::PcmWave(1, 16, 22050, soundtest::Samples16(std::vector<int16_t>(2205, 1000))));
  ASSERT_TRUE(device.Init());
  ASSERT_EQ(GetSoundList().Scan("Sounds", "Sounds", ".wav", ".ogg"), 1);
  GetAudioList().AddAutomaticSounds();
  GetAudioList().AddAutomaticSounds();  // a name that has its audio object gets no second one
  ASSERT_EQ(GetAudioList().GetCount(), 1);
  const int32_t beep = GetAudioList().FindAudio("Beep.wav");
  ASSERT_EQ(beep, 0);
  auto* quieter = new CAudioAdjustVolume;
  quieter->m_fRatio = 0.5f;
  quieter->m_Audio = beep;
  GetAudioList().AddWithObject(quieter, "Quieter");
  GetAudioList().PlayAudioByName("Quieter", CAudioPlayParams{1.5f, 1.0f});
  CSound* sound = GetSoundList().GetSound(0);
  ASSERT_NE(sound, nullptr);
  EXPECT_EQ(sound->GetOwnVolume(), -1666);
  EXPECT_EQ(sound->GetFrequency(), 33075u);
  EXPECT_TRUE(sound->IsPlaying());
}

// "Audio.txt" names audio objects that join the automatic ones: the list is in name order, a
// name the file gives wins over the sound of that name, and each object is read on first use.
TEST_F(AudioObjectsOnDevice, TheAudioFileJoinsTheAutomaticSounds) {
  const std::string wave =
      soundtest::PcmWave(1, 16, 22050, soundtest::Samples16(std::vector<int16_t>(2205, 1000)));
  folder.Write("Data/Sounds/Beep.wav", wave);
  folder.Write("Data/Sounds/Alarm.wav", wave);
  folder.Write("Data/Audio.txt",
               "Name=Quiet Beep\r\nCAudioAdjustVolume\r\n{\r\n\tAudio=Beep\r\n\tVolume=0.5\r\n}\r\n"
               "\r\nName=Alarm\r\nCAudioAdjustFrequency\r\n{\r\n\tAudio=Beep\r\n\tPitch Ratio=2\r\n}\r\n"
               "Name=Broken\r\nCNoSuchAudioClass\r\n{\r\n}\r\n");
  ASSERT_TRUE(device.Init());
  ASSERT_EQ(GetSoundList().Scan("Sounds", "Sounds", ".wav", ".ogg"), 2);
  testsupport::FatalCapture capture;
  CAudioList& list = GetAudioList();
  list.Setup();
  ASSERT_EQ(list.GetCount(), 4);
  const char* const names[] = {"Alarm", "Beep", "Broken", "Quiet Beep"};
  for (int32_t i = 0; i < 4; ++i) EXPECT_STREQ(list.GetItemName(i).GetText(), names[i]);
  EXPECT_FALSE(list.IsItemLoaded(3));
  list.PlayAudioByName("Quiet Beep", CAudioPlayParams{1.0f, 1.0f});
  EXPECT_TRUE(list.IsItemLoaded(3));
  // An item lives in the list's file: saving it writes the file again, the others as they were.
  DString path;
  EXPECT_TRUE(list.GetFilePathOfObject(list.GetAt(3), path));
  EXPECT_STREQ(path.GetText(), "Audio.txt");
  CAudio* quiet = list.GetAt(3);
  quiet->GetClassInfo()->FindProperty("Volume")->ValueFromText(quiet, DString("0.25"), nullptr);
  EXPECT_TRUE(SaveObject(quiet));
  const std::string saved = folder.Read("Data/Audio.txt");
  EXPECT_NE(saved.find("Volume=0.25"), std::string::npos) << saved;
  EXPECT_NE(saved.find("Name=Alarm\r\nCAudioAdjustFrequency"), std::string::npos) << saved;
  EXPECT_NE(saved.find("Name=Broken\r\nCNoSuchAudioClass"), std::string::npos) << "an unread entry stays";
  EXPECT_EQ(saved.find("Name=Beep"), std::string::npos) << "the automatic items stay out";
  const int32_t beep = GetSoundList().Find("Beep.wav");
  ASSERT_GE(beep, 0);
  CSound* sound = GetSoundList().GetSound(beep);
  ASSERT_NE(sound, nullptr);
  EXPECT_EQ(sound->GetOwnVolume(), -1666);
  CAudio* alarm = list.GetAt(list.FindAudio("Alarm.wav"));  // the file's Alarm, not the sound
  ASSERT_NE(alarm, nullptr);
  EXPECT_TRUE(alarm->IsKindOf(CAudioAdjustFrequency::SGetClassInfo()));
  // A class the program does not have is the data error it is anywhere else.
  EXPECT_EQ(testsupport::CaptureExit([&] {
              list.PlayAudioByName("Broken", CAudioPlayParams{1.0f, 1.0f});
            }),
            -1);
  EXPECT_FALSE(list.IsItemLoaded(2));

  // Set up afresh, then pointed at the sounds' folder as the game does: the file's objects
  // still load.
  list.RemoveAll();
  list.Setup();
  list.SetSource("Audio", "Sounds", 0);
  ASSERT_EQ(list.GetCount(), 4);
  const int32_t quietAgain = list.FindAudio("Quiet Beep");
  ASSERT_GE(quietAgain, 0);
  CAudio* reread = list.GetAt(quietAgain);
  ASSERT_NE(reread, nullptr);
  EXPECT_TRUE(reread->IsKindOf(CAudioAdjustVolume::SGetClassInfo()));
}
