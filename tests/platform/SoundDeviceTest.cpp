/*
 * Runs the SDL sound device against a fake audio output, so opening, refused formats and shutdown
 * can be checked without hardware. The fixture swaps its own output, device and settings file into
 * the program's globals and restores the old ones afterwards. TestSound stands in for a real
 * sound: it enters and leaves the device's playing list through the global device and records the
 * volumes it is sent. Around these, the tests follow settings into volumes and voice limits, and
 * shutdown callbacks through to the closing of the output.
 */
#include "platform/sound/SoundDevice.h"

#include <climits>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "core/ConfigFile.h"
#include "platform/sound/MusicStream.h"
#include "port/AudioOutput.h"
#include "support/TestSupport.h"

namespace {

// A sound that plays until the test says it stopped by itself.
class TestSound : public CSound {
 public:
  explicit TestSound(int32_t group = 0, bool exempt = false) {
    SetGroup(group);
    SetExempt(exempt);
  }
  // Removing first keeps a sound that is played again from being listed twice. The list belongs to
  // the global device, so the fixture's device must already be installed.
  bool Play(int32_t) override {
    GetSoundDevice()->Sound_RemoveFromPlayingList(this);
    GetSoundDevice()->AddToPlayingList(this);
    m_bPlaying = true;
    return true;
  }
  // Keeps the levels after mapping, so a test can tell what the device sent, or that it sent
  // nothing.
  bool ApplyVolume(int32_t mapped) override {
    m_Applied.push_back(mapped);
    return true;
  }
  // Returns whether the sound was playing before the call, and counts calls even when it was not.
  bool Stop() override {
    bool was = m_bPlaying;
    GetSoundDevice()->Sound_RemoveFromPlayingList(this);
    m_bPlaying = false;
    ++m_Stops;
    return was;
  }
  bool IsPlaying() override { return m_bPlaying; }
  bool LoadFromFile(const char*, uint32_t) override { return false; }

  // Tests clear this directly to imitate a sound that ran out: unlike Stop, that leaves it on the
  // playing list.
  bool m_bPlaying = false;
  int m_Stops = 0;
  std::vector<int32_t> m_Applied;
};

class SoundDeviceTest : public ::testing::Test {
 protected:
  void SetUp() override {
    m_PreviousOutput = port::SetAudioOutput(&m_Output);
    m_PreviousDevice = GetSoundDevice();
    SetSoundDevice(&m_Device);
    m_PreviousSettings = GetSettingsFile().GetFileName();
    GetSettingsFile().SetFileName("./Sound.INI");
  }
  // The device shuts down while it and the fake output are still installed; only then do the
  // globals go back to the earlier objects.
  void TearDown() override {
    m_Device.Shutdown();
    SetSoundDevice(m_PreviousDevice);
    port::SetAudioOutput(m_PreviousOutput);
    GetSettingsFile().SetFileName(m_PreviousSettings.c_str());
  }

  testsupport::TempDataFolder m_Folder;
  port::FakeAudioOutput m_Output;
  // Declared after m_Output, so it is destroyed before the output it uses.
  CSdlSoundDevice m_Device;
  port::AudioOutput* m_PreviousOutput = nullptr;
  CSoundDevice* m_PreviousDevice = nullptr;
  std::string m_PreviousSettings;
};

TEST_F(SoundDeviceTest, TheProgramStartsWithTheSdlDevice) {
  // SetUp has already replaced the global device, so the one the program began with is found in
  // m_PreviousDevice.
  EXPECT_NE(dynamic_cast<CSdlSoundDevice*>(m_PreviousDevice), nullptr);
}

TEST_F(SoundDeviceTest, InitOpensThePrimaryAndSettingsMakeItStereo) {
  EXPECT_EQ(m_Device.GetTickCounter(), 1u);
  EXPECT_EQ(m_Device.GetVoiceLimit(), 16u);
  ASSERT_TRUE(m_Device.Init());
  EXPECT_TRUE(m_Device.HasOutput());
  EXPECT_TRUE(m_Device.HasPrimaryBuffer());
  EXPECT_TRUE(m_Output.IsPrimaryPlaying());
  ASSERT_EQ(m_Output.m_FormatRequests.size(), 1u);
  EXPECT_EQ(m_Output.m_FormatRequests[0], (port::AudioFormat{1, 16, 44100}));

  CMusicStream* music = m_Device.ApplySoundSettings();
  EXPECT_EQ(music, GetMusicStream());
  EXPECT_TRUE(m_Device.IsStereo());
  EXPECT_EQ(m_Output.m_FormatRequests.back(), (port::AudioFormat{2, 16, 44100}));
  EXPECT_EQ(m_Device.GetVoiceLimit(), 32u);
  EXPECT_EQ(m_Device.GetVolumeOffset(), 0);
  EXPECT_FLOAT_EQ(m_Device.GetMasterVolumeScale(), 1.0f);
  // With no setting stored the music gets -1112, which is the fraction 2221 / 3333, about 0.67.
  EXPECT_EQ(music->GetVolume(), -1112);
  EXPECT_TRUE(music->HasState());

  // A second Init keeps the open output.
  EXPECT_TRUE(m_Device.Init());
  EXPECT_EQ(m_Output.m_OpenCalls, 1u);

  m_Device.Tick();
  m_Device.Tick();
  EXPECT_EQ(m_Device.GetTickCounter(), 3u);
}

TEST_F(SoundDeviceTest, RefusedRateFallsBackTo22100Once) {
  m_Output.m_RefusedRates = {44100};
  ASSERT_TRUE(m_Device.Init());
  ASSERT_EQ(m_Output.m_FormatRequests.size(), 2u);
  EXPECT_EQ(m_Output.m_FormatRequests[1].rate, 22100u);
  port::AudioFormat format;
  ASSERT_TRUE(m_Output.GetPrimaryFormat(format));
  EXPECT_EQ(format.rate, 22100u);

  // A second refusal is ignored: Init still succeeds with the old format.
  m_Device.Shutdown();
  // The Shutdown above is needed because Init on an open output would not ask for a format again.
  // Clearing the requests makes the count of 2 cover this Init alone.
  m_Output.m_RefusedRates = {44100, 22100};
  m_Output.m_FormatRequests.clear();
  EXPECT_TRUE(m_Device.Init());
  EXPECT_EQ(m_Output.m_FormatRequests.size(), 2u);
}

TEST_F(SoundDeviceTest, FailedOpeningsLeaveEveryOutputOperationFalse) {
  struct Case {
    const char* name;
    bool failOpen;
    // How many attempts at the primary buffer fail before one succeeds. Init makes two, so 1 still
    // ends well and 2 leaves an output without a primary buffer.
    uint32_t primaryFailures;
    bool initResult, hasOutput, hasPrimary;
  };
  const Case cases[] = {
      {"no output", true, 0, false, false, false},
      {"primary fails twice", false, 2, false, true, false},
      {"primary fails once", false, 1, true, true, true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    m_Device.Shutdown();
    m_Output.m_bFailOpen = c.failOpen;
    m_Output.m_PrimaryFailures = c.primaryFailures;
    EXPECT_EQ(m_Device.Init(), c.initResult);
    EXPECT_EQ(m_Device.HasOutput(), c.hasOutput);
    EXPECT_EQ(m_Device.HasPrimaryBuffer(), c.hasPrimary);
    EXPECT_EQ(m_Device.SetStereo(true), c.hasPrimary);
    // The wish for stereo is remembered even when SetStereo returned false for want of a primary
    // buffer.
    EXPECT_TRUE(m_Device.IsStereo());
    EXPECT_EQ(m_Output.IsPrimaryPlaying(), c.hasPrimary);
  }

  // Without an output: settings still apply, the music has no stream and sounds do nothing.
  m_Device.Shutdown();
  m_Output.m_bFailOpen = true;
  ASSERT_FALSE(m_Device.Init());
  CMusicStream* music = m_Device.ApplySoundSettings();
  EXPECT_FALSE(music->HasState());
  EXPECT_FALSE(music->Open("Music/Track.ogg", 0, false));
  EXPECT_FALSE(music->IsPlaying());
  CSound* sound = m_Device.CreateSound();
  // Load succeeds without an output because it only notes the file name. Play is what needs the
  // output, and after it fails the name is still pending.
  EXPECT_TRUE(sound->Load("Sounds/a.wav", false, true, 0));
  EXPECT_FALSE(sound->Play(0));
  EXPECT_FALSE(sound->IsLoaded());
  EXPECT_STREQ(sound->GetPendingFileName().GetText(), "Sounds/a.wav");
  EXPECT_FALSE(sound->SetVolume(-100));
  EXPECT_FALSE(m_Device.IsOnPlayingList(sound));
  CSound::StopAndDelete(sound);
}

TEST_F(SoundDeviceTest, SettingsOutOfRangeAreCorrectedAndWrittenBack) {
  struct Case {
    const char* key;
    const char* stored;
    const char* writtenBack;  // null: the file keeps the stored text
  };
  // The volume scale is held to 0.5 to 1.0: 0.2 rises to 0.5, 1.7 drops to 1.0, and nan becomes
  // 0.5. The 0.75 case must stay last, as the scale checked after the loop comes from it.
  const Case cases[] = {
      {"Sounds Mixing Channels", "8", "32"},
      {"Sounds Mixing Channels", "5", nullptr},
      {"Sounds Mixing Channels", "32", nullptr},
      {"SFx Voume", "0.2", "0.5"},
      {"SFx Voume", "1.7", "1.0"},
      {"SFx Voume", "nan", "0.5"},
      {"SFx Voume", "0.75", nullptr},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.key) + " = " + c.stored);
    GetSettingsFile().WriteString(c.key, c.stored);
    m_Device.ApplySoundSettings();
    DString stored;
    GetSettingsFile().ReadString(c.key, stored);
    if (c.writtenBack == nullptr) {
      EXPECT_STREQ(stored.GetText(), c.stored);
    } else if (std::string(c.key) == "SFx Voume") {
      // Compared as numbers, since the text written for a float need not be spelled like the
      // table's.
      EXPECT_FLOAT_EQ(GetSettingsFile().ReadFloat(c.key, -1.0f), std::stof(c.writtenBack));
    } else {
      EXPECT_STREQ(stored.GetText(), c.writtenBack);
    }
  }
  EXPECT_FLOAT_EQ(m_Device.GetMasterVolumeScale(), 0.75f);
  GetSettingsFile().WriteString("Sounds Mixing Channels", "5");
  m_Device.ApplySoundSettings();
  EXPECT_EQ(m_Device.GetVoiceLimit(), 5u);
}

TEST_F(SoundDeviceTest, MutesAndVolumesFromTheSettings) {
  CConfigFile& settings = GetSettingsFile();
  settings.WriteInt("Master Volume", 2000);
  settings.WriteInt("Music Volume", -500);
  settings.WriteInt("Stereo Sounds", 0);
  CMusicStream* music = m_Device.ApplySoundSettings();
  // The offset is the stored value less 3333: 2000 - 3333 = -1333.
  EXPECT_EQ(m_Device.GetVolumeOffset(), -1333);
  EXPECT_EQ(music->GetVolume(), -500);
  EXPECT_FALSE(m_Device.IsStereo());

  settings.WriteInt("Master Volume", INT32_MIN);
  m_Device.ApplySoundSettings();
  // Subtracting 3333 here would overflow, so the offset must stop at INT32_MIN. MapVolume then has
  // to add it without wrapping and clamp the result to -10000.
  EXPECT_EQ(m_Device.GetVolumeOffset(), INT32_MIN);
  m_Device.SetMasterVolumeScale(1.0f);
  EXPECT_EQ(m_Device.MapVolume(0, false), -10000);

  settings.WriteInt("Master Mute", 1);
  settings.WriteInt("SFx Mute", 1);
  settings.WriteInt("Music Mute", 1);
  m_Device.ApplySoundSettings();
  // The mutes override the volumes still in the file: the music goes to -3333 although -500 is
  // stored.
  EXPECT_EQ(m_Device.GetVolumeOffset(), -10000);
  EXPECT_EQ(m_Device.GetMasterVolumeScale(), 0.0f);
  EXPECT_EQ(music->GetVolume(), -3333);
}

TEST_F(SoundDeviceTest, VolumeMapping) {
  m_Device.SetMasterVolumeScale(0.5f);
  // The result is own * scale - 3333 * (1 - scale), cut toward zero: -500 - 1666.5 gives -2166. At
  // scale 1 the volume passes through unchanged, and at scale 0 a volume of 0 lands on -3333.
  // Results are clamped to -10000 to 0.
  EXPECT_EQ(m_Device.MapVolume(-1000, false), -2166);
  EXPECT_EQ(m_Device.MapVolume(0, false), -1666);
  EXPECT_EQ(m_Device.MapVolume(-5000, false), -4166);

  m_Device.SetMasterVolumeScale(1.0f);
  for (int32_t own : {0, -1, -1000, -3333, -9999}) EXPECT_EQ(m_Device.MapVolume(own, false), own);
  EXPECT_EQ(m_Device.MapVolume(500, false), 0);
  EXPECT_EQ(m_Device.MapVolume(-20000, false), -10000);

  m_Device.SetMasterVolumeScale(0.0f);
  EXPECT_EQ(m_Device.MapVolume(0, false), -3333);

  // Master mute: everything at or below the audible floor.
  m_Device.SetMasterVolumeScale(1.0f);
  m_Device.SetVolumeOffset(-10000);
  for (int32_t own : {0, -1000, -10000}) EXPECT_LE(m_Device.MapVolume(own, false), -3333);

  // The offset is cleared first so that the reduction of 400 shows alone: -100 becomes -500, or
  // stays -100 when the second argument is true.
  m_Device.SetVolumeOffset(0);
  m_Device.SetTempVolumeReduction(true);
  EXPECT_EQ(m_Device.MapVolume(-100, false), -500);
  EXPECT_EQ(m_Device.MapVolume(-100, true), -100);
}

TEST_F(SoundDeviceTest, CountingPurgesSoundsThatStoppedByThemselves) {
  TestSound a(1), b(2), c(1);
  a.Play(0);
  b.Play(0);
  c.Play(0);
  // New sounds go to the head of the list, so the last one played comes first.
  EXPECT_EQ(m_Device.GetPlayingList(), &c);
  EXPECT_EQ(m_Device.CountPlaying(-1), 3u);
  EXPECT_EQ(m_Device.CountPlaying(1), 2u);

  // a ended on its own: it stays listed until a count touches it.
  a.m_bPlaying = false;
  EXPECT_TRUE(m_Device.IsOnPlayingList(&a));
  // Counting group 2 passes over a, which is in group 1, and leaves it listed. Counting group 1
  // finds it no longer playing and drops it, leaving b and c.
  EXPECT_EQ(m_Device.CountPlaying(2), 1u);
  EXPECT_TRUE(m_Device.IsOnPlayingList(&a));
  EXPECT_EQ(m_Device.CountPlaying(1), 1u);
  EXPECT_FALSE(m_Device.IsOnPlayingList(&a));
  EXPECT_EQ(m_Device.CountPlaying(-1), 2u);

  EXPECT_FALSE(m_Device.Sound_RemoveFromPlayingList(&a));
  EXPECT_TRUE(m_Device.Sound_StopAllSounds());
  EXPECT_EQ(m_Device.GetPlayingList(), nullptr);
  EXPECT_EQ(b.m_Stops, 1);
  EXPECT_EQ(c.m_Stops, 1);
  EXPECT_TRUE(m_Device.Sound_StopAllSounds());
}

TEST_F(SoundDeviceTest, RemovingAnExemptSoundEndsTheTemporaryReduction) {
  m_Device.SetMasterVolumeScale(1.0f);
  TestSound normal, exempt(0, true);
  normal.Play(0);
  exempt.Play(0);
  normal.SetVolume(-1000);
  m_Device.SetTempVolumeReduction(true);
  EXPECT_EQ(m_Device.GetTempChange(), -400);
  EXPECT_EQ(normal.m_Applied.back(), -1400);
  EXPECT_TRUE(exempt.m_Applied.empty());

  // Stop takes the exempt sound off the playing list, and that removal ends the reduction and
  // sends normal its own -1000 again. Nothing here calls SetTempVolumeReduction(false).
  exempt.Stop();
  EXPECT_EQ(m_Device.GetTempChange(), 0);
  EXPECT_EQ(normal.m_Applied.back(), -1000);
  EXPECT_TRUE(exempt.m_Applied.empty());
}

TEST_F(SoundDeviceTest, LoadStatisticsKeepTheirPeaks) {
  m_Device.NoteSoundLoaded(1000);
  m_Device.NoteSoundLoaded(500);
  m_Device.NoteSoundUnloaded(1000);
  // Unloading zero bytes must not lower the count: one sound is left before this line, and the
  // next load makes it two. The bytes go 1000, 1500, 500, 700, so the peak stays at 1500.
  m_Device.NoteSoundUnloaded(0);
  m_Device.NoteSoundLoaded(200);
  EXPECT_EQ(m_Device.GetLoadedSounds(), 2u);
  EXPECT_EQ(m_Device.GetLoadedBytes(), 700u);
  EXPECT_EQ(m_Device.GetPeakLoadedSounds(), 2u);
  EXPECT_EQ(m_Device.GetPeakLoadedBytes(), 1500u);
}

// The callbacks take no arguments, so they record their order in this global, which the test
// clears before use.
std::vector<int> g_CallbackOrder;
void FirstCallback() { g_CallbackOrder.push_back(1); }
void SecondCallback() { g_CallbackOrder.push_back(2); }
void ThirdCallback() { g_CallbackOrder.push_back(3); }

TEST_F(SoundDeviceTest, ShutdownRunsEachCallbackOnceInOrderThenReleasesTheOutput) {
  g_CallbackOrder.clear();
  ASSERT_TRUE(m_Device.Init());
  // FirstCallback is added twice and must run twice: registrations are not merged.
  for (auto callback : {FirstCallback, SecondCallback, ThirdCallback, FirstCallback})
    m_Device.AddShutdownCallback(callback);

  // ShutdownBase runs and empties the callback list but leaves the output open. The full Shutdown
  // below then finds no callbacks left, so the count stays at 4, and closes the output.
  m_Device.ShutdownBase();
  EXPECT_EQ(g_CallbackOrder, (std::vector<int>{1, 2, 3, 1}));
  EXPECT_EQ(m_Device.GetShutdownCallbackCount(), 0u);
  EXPECT_TRUE(m_Device.HasPrimaryBuffer());

  m_Device.Shutdown();
  EXPECT_EQ(g_CallbackOrder.size(), 4u);
  EXPECT_FALSE(m_Device.HasOutput());
  EXPECT_FALSE(m_Device.HasPrimaryBuffer());
  EXPECT_EQ(m_Output.m_CloseCalls, 1u);
}

TEST_F(SoundDeviceTest, TheMusicPlayerIsReleasedByTheShutdownCallbacks) {
  ASSERT_TRUE(m_Device.Init());
  CMusicStream* music = GetMusicStream();
  EXPECT_EQ(GetMusicStream(), music);
  // The player registers its release when it is created, so the second GetMusicStream call adds no
  // further callback.
  EXPECT_EQ(m_Device.GetShutdownCallbackCount(), 1u);
  m_Device.ShutdownBase();
  EXPECT_EQ(m_Device.GetShutdownCallbackCount(), 0u);
  // A new player is made and registered again on the next call.
  GetMusicStream();
  EXPECT_EQ(m_Device.GetShutdownCallbackCount(), 1u);
}

}  // namespace
