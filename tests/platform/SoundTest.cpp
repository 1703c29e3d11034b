/*
 * Plays small generated sound files through a CSdlSoundDevice whose output is a fake, so time
 * moves when a test calls Advance and the mixed samples can be compared exactly. The fixture
 * installs output and device and writes the files; Deferred then makes sounds that decode at first
 * use. Tests drive them with Play, Advance and Tick and check the sound, the device's counts and
 * playing list, and the buffer beneath. Output and device are program-wide, so TearDown puts the
 * previous ones back.
 */
#include "platform/sound/Sound.h"

#include <cstdio>
#include <memory>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "SoundTestFiles.h"
#include "core/FileOpen.h"
#include "core/MemoryFile.h"
#include "platform/sound/SoundDevice.h"
#include "port/AudioOutput.h"
#include "support/TestSupport.h"

namespace {

using namespace soundtest;

// Tests keep each SoundPtr as a local of the test body, which ends before TearDown, so the device
// is still running when the sound is deleted. A SoundPtr member of the fixture would outlive
// Shutdown.
struct SoundDeleter {
  void operator()(CSound* sound) const { CSound::StopAndDelete(sound); }
};
using SoundPtr = std::unique_ptr<CSound, SoundDeleter>;

class SoundTest : public ::testing::Test {
 protected:
  void SetUp() override {
    m_PreviousOutput = port::SetAudioOutput(&m_Output);
    m_PreviousDevice = GetSoundDevice();
    SetSoundDevice(&m_Device);
    ASSERT_TRUE(m_Device.Init());
    m_Device.SetStereo(true);
    m_Device.SetMasterVolumeScale(1.0f);
    m_Device.SetVoiceLimit(32);
    // 2000 frames of a 16-bit mono ramp at 22050 Hz.
    std::vector<int16_t> ramp(2000);
    // The rising values, 100 to 2099, show in a captured sample which position was played. 2000
    // samples of two bytes make the 4000 bytes expected below.
    for (size_t i = 0; i < ramp.size(); ++i) ramp[i] = static_cast<int16_t>(100 + i);
    m_Folder.Write("Sounds/ramp.wav", PcmWave(1, 16, 22050, Samples16(ramp)));
    m_Folder.Write("Sounds/stereo8.wav", PcmWave(2, 8, 11025, std::string(4000, '\x90')));
    m_Folder.Write("Sounds/broken.wav", "RIFF....WAVEnothing here");
  }
  void TearDown() override {
    // Undone in the reverse order of SetUp: the device shuts down while the fake output is still
    // installed.
    m_Device.Sound_StopAllSounds();
    m_Device.Shutdown();
    SetSoundDevice(m_PreviousDevice);
    port::SetAudioOutput(m_PreviousOutput);
  }

  // The third argument of Load puts decoding off. Load then answers true even for a broken or
  // absent file, so this expectation also holds for broken.wav and none.wav; the failure shows at
  // first use.
  SoundPtr Deferred(const char* name, bool looping = false) {
    SoundPtr sound(m_Device.CreateSound());
    EXPECT_TRUE(sound->Load(name, looping, true, 0));
    return sound;
  }

  // Also 0 when there is no buffer, so a 0 tells of a restart only where a buffer is known to
  // exist.
  static uint32_t PlayCursor(CSound* sound) {
    const CSdlSound* sdl = dynamic_cast<CSdlSound*>(sound);
    uint32_t play = 0;
    if (sdl != nullptr && sdl->GetBuffer() != nullptr) sdl->GetBuffer()->GetCurrentPosition(&play, nullptr);
    return play;
  }

  // Counts the copies that hang off the sound, not the sound itself, so a sound without copies
  // gives 0.
  uint32_t ChainLength(CSound* sound) {
    uint32_t length = 0;
    for (CSound* s = sound->GetNextCopy(); s != nullptr; s = s->GetNextCopy()) ++length;
    return length;
  }

  testsupport::TempDataFolder m_Folder;
  port::FakeAudioOutput m_Output;
  CSdlSoundDevice m_Device;
  port::AudioOutput* m_PreviousOutput = nullptr;
  CSoundDevice* m_PreviousDevice = nullptr;
};

TEST_F(SoundTest, ADeferredSoundDecodesOnFirstPlayAndReachesTheMix) {
  SoundPtr sound = Deferred("Sounds/ramp.wav");
  EXPECT_FALSE(sound->IsLoaded());
  EXPECT_EQ(m_Device.GetLoadedSounds(), 0u);

  EXPECT_TRUE(sound->Play(0));
  EXPECT_TRUE(sound->IsLoaded());
  EXPECT_TRUE(sound->GetPendingFileName().IsEmpty());
  EXPECT_EQ(sound->GetDataBytes(), 4000u);
  EXPECT_TRUE(sound->Is16Bit());
  EXPECT_FALSE(sound->IsStereo());
  EXPECT_EQ(sound->GetNativeFrequency(), 22050u);
  EXPECT_EQ(sound->GetFrequency(), 22050u);
  EXPECT_DOUBLE_EQ(sound->GetDurationSeconds(), 2000.0 / 22050.0);
  EXPECT_EQ(m_Device.GetLoadedSounds(), 1u);
  EXPECT_EQ(m_Device.GetLoadedBytes(), 4000u);
  EXPECT_TRUE(m_Device.IsOnPlayingList(sound.get()));

  // At 44100 Hz out each sample shows twice, on both channels.
  m_Output.Advance(8);
  std::vector<int16_t> expected = {100, 100, 100, 100, 101, 101, 101, 101,
                                   102, 102, 102, 102, 103, 103, 103, 103};
  EXPECT_EQ(m_Output.Captured(), expected);

  // Played to its end it stops by itself and leaves the list at the next count.
  m_Output.Advance(4100);
  // 2000 samples at 22050 Hz last 4000 output frames at 44100 Hz, and 8 + 4100 have gone by.
  EXPECT_FALSE(sound->IsPlaying());
  EXPECT_EQ(m_Device.CountPlaying(-1), 0u);
  EXPECT_FALSE(m_Device.IsOnPlayingList(sound.get()));

  sound->Release();
  EXPECT_FALSE(sound->IsLoaded());
  EXPECT_EQ(m_Device.GetLoadedSounds(), 0u);
  EXPECT_EQ(m_Device.GetLoadedBytes(), 0u);
  EXPECT_EQ(m_Device.GetPeakLoadedBytes(), 4000u);
}

TEST_F(SoundTest, EightBitStereoFilesLoad) {
  SoundPtr sound = Deferred("Sounds/stereo8.wav");
  sound->Resolve();
  ASSERT_TRUE(sound->IsLoaded());
  EXPECT_TRUE(sound->IsStereo());
  EXPECT_FALSE(sound->Is16Bit());
  EXPECT_DOUBLE_EQ(sound->GetDurationSeconds(), 4000.0 / (11025.0 * 2));
}

TEST_F(SoundTest, ModeOnePlaysOneCopyPerUpdate) {
  SoundPtr sound = Deferred("Sounds/ramp.wav");
  ASSERT_TRUE(sound->Play(1));
  // The first call started the sound itself; this one finds it playing and starts a copy.
  EXPECT_TRUE(sound->Play(1));
  EXPECT_EQ(ChainLength(sound.get()), 1u);
  CSound* copy = sound->GetNextCopy();
  EXPECT_TRUE(copy->IsPlaying());
  EXPECT_EQ(copy->GetDataBytes(), 0u);
  EXPECT_EQ(m_Device.CountPlaying(-1), 2u);

  // The same update: the sound was handed out already.
  EXPECT_FALSE(sound->Play(1));
  EXPECT_EQ(ChainLength(sound.get()), 1u);
  EXPECT_EQ(m_Device.CountPlaying(-1), 2u);

  m_Device.Tick();
  EXPECT_TRUE(sound->Play(1));
  EXPECT_EQ(ChainLength(sound.get()), 2u);
  EXPECT_EQ(m_Device.CountPlaying(-1), 3u);

  // Idle copies are reused before the chain grows.
  m_Output.Advance(5000);
  m_Device.Tick();
  EXPECT_TRUE(sound->Play(1));
  // 5000 output frames outlast the 4000 that the sound needs, so the original and both copies are
  // idle and one Play leaves one playing.
  EXPECT_EQ(ChainLength(sound.get()), 2u);
  EXPECT_EQ(m_Device.CountPlaying(-1), 1u);

  // Deleting the sound takes the chain with it.
  m_Device.Tick();
  sound->Play(1);
  sound->Play(1);
  sound.reset();
  EXPECT_EQ(m_Device.GetPlayingList(), nullptr);
  EXPECT_EQ(m_Output.Mixer().VoiceCount(), 0u);
}

TEST_F(SoundTest, LoadingAgainDropsTheDataAndTheCopies) {
  SoundPtr sound = Deferred("Sounds/ramp.wav");
  sound->Play(1);
  sound->Play(1);
  ASSERT_NE(sound->GetNextCopy(), nullptr);
  // With the third argument false the file decodes at once. Both files hold 4000 bytes, so a total
  // of 4000 and not 8000 shows that the first data was let go.
  EXPECT_TRUE(sound->Load("Sounds/stereo8.wav", false, false, 0));
  EXPECT_EQ(sound->GetNextCopy(), nullptr);
  EXPECT_EQ(m_Device.GetLoadedSounds(), 1u);
  EXPECT_EQ(m_Device.GetLoadedBytes(), 4000u);
  EXPECT_EQ(m_Device.GetPlayingList(), nullptr);
  EXPECT_EQ(m_Output.Mixer().VoiceCount(), 0u);

  sound->Load("Sounds/ramp.wav", false, true, 0);
  sound->PreloadFileData();
  // Copied, because the next Load replaces the pending name, here that of a memory file.
  std::string memoryName = sound->GetPendingFileName().GetText();
  EXPECT_EQ(m_Device.GetLoadedSounds(), 0u);
  sound->Load("Sounds/stereo8.wav", false, true, 0);
  // False means there was nothing left to remove: Load has already freed the memory file.
  EXPECT_FALSE(RemoveMemoryFileByName(memoryName.c_str()));
}

TEST_F(SoundTest, RestartingAndLooping) {
  SoundPtr once = Deferred("Sounds/ramp.wav");
  once->Play(0);
  m_Output.Advance(200);
  // 200 output frames at 44100 Hz use 100 samples at 22050 Hz, and at two bytes each the cursor
  // stands at 200.
  EXPECT_EQ(PlayCursor(once.get()), 200u);
  EXPECT_TRUE(once->Play(0));  // mode 0 starts over
  EXPECT_EQ(PlayCursor(once.get()), 0u);

  SoundPtr looping = Deferred("Sounds/ramp.wav", true);
  EXPECT_TRUE(looping->Play(0));
  EXPECT_TRUE(looping->IsLooping());
  m_Output.Advance(5000);
  // 5000 output frames take 2500 samples, 500 more than the file has, so a sound that did not loop
  // would have ended.
  EXPECT_TRUE(looping->IsPlaying());
  uint32_t cursor = PlayCursor(looping.get());
  EXPECT_FALSE(looping->Play(0));  // not restarted
  EXPECT_EQ(PlayCursor(looping.get()), cursor);
  EXPECT_TRUE(m_Device.IsOnPlayingList(looping.get()));

  // Stop keeps the position; a second Stop answers false.
  EXPECT_TRUE(looping->Stop());
  EXPECT_FALSE(looping->Stop());
  m_Output.Advance(100);
  EXPECT_EQ(PlayCursor(looping.get()), cursor);
  EXPECT_FALSE(m_Device.IsOnPlayingList(looping.get()));
}

TEST_F(SoundTest, FrequencyPanAndVolumeReachTheBuffer) {
  SoundPtr sound = Deferred("Sounds/ramp.wav");
  sound->Resolve();
  const port::AudioBuffer* buffer = dynamic_cast<CSdlSound*>(sound.get())->GetBuffer();
  ASSERT_NE(buffer, nullptr);
  // The accepted range is 100 to 100000 Hz with both ends included; outside it the native 22050
  // applies. The rows run in order on one sound: the last repeats 100000 and gets false because
  // nothing changes.
  struct Case {
    uint32_t hz;
    bool result;
    uint32_t applied;
  } cases[] = {{99, true, 22050},
               {100001, true, 22050},
               {100, true, 100},
               {100000, true, 100000},
               {100000, false, 100000}};
  for (const Case& c : cases) {
    EXPECT_EQ(sound->SetFrequency(c.hz), c.result) << c.hz;
    EXPECT_EQ(buffer->GetFrequency(), c.applied) << c.hz;
    EXPECT_EQ(sound->GetFrequency(), c.applied) << c.hz;
  }
  EXPECT_TRUE(sound->SetPan(-500));
  EXPECT_FALSE(sound->SetPan(-500));
  EXPECT_EQ(buffer->GetPan(), -500);

  sound->SetVolume(-1000);
  EXPECT_EQ(buffer->GetVolume(), -1000);
  m_Device.SetMasterVolumeScale(0.5f);
  sound->SetVolume(-1000);
  // The volume was set again after the scale changed. This result and the next fit half the
  // requested value less 1666: -500 - 1666 = -2166 and -1500 - 1666 = -3166.
  EXPECT_EQ(buffer->GetVolume(), -2166);
  sound->SetVolume(-3000);  // maps to -3166 .. still audible
  EXPECT_EQ(buffer->GetVolume(), -3166);
  m_Device.SetVolumeOffset(-10000);
  sound->SetVolume(0);
  EXPECT_EQ(buffer->GetVolume(), -10000);
}

TEST_F(SoundTest, ACopyOfADeferredSoundCompletesOnFirstUse) {
  SoundPtr original = Deferred("Sounds/ramp.wav");
  SoundPtr copy(m_Device.CreateSound());
  copy->SetVolume(-700);
  copy->SetPan(300);
  // The original is not decoded yet, so CopyFrom answers false and remembers the source. Volume
  // and pan set before this call, and looping and the exempt flag set after it, must survive until
  // Play completes the copy.
  EXPECT_FALSE(copy->CopyFrom(original.get()));
  EXPECT_EQ(copy->GetPendingSource(), original.get());
  copy->SetLooping(true);
  copy->SetExempt(true);
  EXPECT_FALSE(original->IsLoaded());

  EXPECT_TRUE(copy->Play(0));
  EXPECT_TRUE(original->IsLoaded());
  EXPECT_EQ(copy->GetPendingSource(), nullptr);
  EXPECT_TRUE(copy->IsLooping());
  EXPECT_TRUE(copy->IsExempt());
  EXPECT_EQ(copy->GetOwnVolume(), -700);
  EXPECT_EQ(copy->GetPan(), 300);
  EXPECT_EQ(copy->GetDataBytes(), 0u);
  const port::AudioBuffer* buffer = dynamic_cast<CSdlSound*>(copy.get())->GetBuffer();
  ASSERT_NE(buffer, nullptr);
  EXPECT_EQ(buffer->GetPan(), 300);
  EXPECT_EQ(buffer->GetVolume(), -700);
  EXPECT_TRUE(buffer->IsPlaying());
  EXPECT_FALSE(original->IsPlaying());
  EXPECT_EQ(m_Device.GetLoadedSounds(), 1u);

  // A copy still waiting on a sound that dies waits on nothing.
  SoundPtr other = Deferred("Sounds/ramp.wav");
  SoundPtr orphan(m_Device.CreateSound());
  orphan->CopyFrom(other.get());
  other.reset();
  EXPECT_EQ(orphan->GetPendingSource(), nullptr);
  EXPECT_FALSE(orphan->Play(0));
}

TEST_F(SoundTest, TheVoiceLimitHoldsForAllButExemptSounds) {
  // The limit counts within a group: a and b fill the default one, c is refused there, and d plays
  // in group 7 as a third voice. The exempt flag then lets c past.
  m_Device.SetVoiceLimit(2);
  SoundPtr a = Deferred("Sounds/ramp.wav");
  SoundPtr b = Deferred("Sounds/ramp.wav");
  SoundPtr c = Deferred("Sounds/ramp.wav");
  SoundPtr d = Deferred("Sounds/ramp.wav");
  d->SetGroup(7);
  EXPECT_TRUE(a->Play(0));
  EXPECT_TRUE(b->Play(0));
  EXPECT_FALSE(c->Play(0));
  EXPECT_TRUE(d->Play(0));  // another group
  c->SetExempt(true);
  EXPECT_TRUE(c->Play(0));
  // At the limit a playing sound gets no copy.
  EXPECT_FALSE(a->Play(1));
  EXPECT_EQ(ChainLength(a.get()), 0u);
  EXPECT_TRUE(a->IsPlaying());
  EXPECT_TRUE(m_Device.IsOnPlayingList(a.get()));
}

TEST_F(SoundTest, PausingStopsAndResumingStartsOver) {
  SoundPtr sound = Deferred("Sounds/ramp.wav");
  sound->Play(0);
  m_Output.Advance(100);
  sound->SetPaused(true);
  EXPECT_TRUE(sound->IsPaused());
  EXPECT_FALSE(sound->IsPlaying());
  EXPECT_FALSE(sound->Play(0));
  sound->SetPaused(false);
  EXPECT_FALSE(sound->IsPaused());
  EXPECT_TRUE(sound->IsPlaying());
  // The cursor had moved on before the pause, so 0 shows a start from the beginning.
  EXPECT_EQ(PlayCursor(sound.get()), 0u);
}

TEST_F(SoundTest, PreloadedDataDecodesFromMemory) {
  SoundPtr sound = Deferred("Sounds/ramp.wav");
  sound->PreloadFileData();
  std::string name = sound->GetPendingFileName().GetText();
  uint32_t id = 0;
  EXPECT_TRUE(ParseMemoryFileName(name.c_str(), id));
  EXPECT_NE(name.find("/Sounds/ramp.wav"), std::string::npos);
  sound->PreloadFileData();  // once is enough
  EXPECT_EQ(name, sound->GetPendingFileName().GetText());
  // With the file gone from disk, the decode below can succeed from memory alone; a file left in
  // place would prove nothing.
  ASSERT_EQ(std::remove(m_Folder.File("Sounds/ramp.wav").c_str()), 0);
  EXPECT_FALSE(sound->IsLoaded());
  sound->PrepareSound(true);
  EXPECT_TRUE(sound->IsLoaded());
  EXPECT_EQ(sound->GetDataBytes(), 4000u);

  // Released before its first use, a preloaded sound frees its memory.
  m_Folder.Write("Sounds/again.wav", PcmWave(1, 8, 8000, "abcd"));
  SoundPtr unused = Deferred("Sounds/again.wav");
  unused->PrepareSound(false);
  std::string memoryName = unused->GetPendingFileName().GetText();
  unused->Release();
  EXPECT_FALSE(RemoveMemoryFileByName(memoryName.c_str()));
}

TEST_F(SoundTest, FilesThatDoNotDecodeStayUnloadedAndAreTriedAgain) {
  SoundPtr broken = Deferred("Sounds/broken.wav");
  EXPECT_FALSE(broken->Play(0));
  EXPECT_FALSE(broken->IsLoaded());
  // The name stays pending after a failed decode, and that lets the next Play try the replaced
  // file.
  EXPECT_STREQ(broken->GetPendingFileName().GetText(), "Sounds/broken.wav");
  m_Folder.Write("Sounds/broken.wav", PcmWave(1, 8, 8000, "abcd"));
  EXPECT_TRUE(broken->Play(0));
  EXPECT_TRUE(broken->IsLoaded());

  SoundPtr missing = Deferred("Sounds/none.wav");
  EXPECT_FALSE(missing->Play(1));
  EXPECT_FALSE(missing->SetVolume(-100));
  EXPECT_DOUBLE_EQ(missing->GetDurationSeconds(), 0.0);
  EXPECT_EQ(m_Device.GetPlayingList(), broken.get());
}

TEST_F(SoundTest, OggSoundsPlay) {
  std::string ogg = OggVorbis(2, 44100, 4410);
  ASSERT_FALSE(ogg.empty());
  m_Folder.Write("Sounds/tone.ogg", ogg);
  SoundPtr sound = Deferred("Sounds/tone.ogg");
  EXPECT_TRUE(sound->Play(0));
  // 4410 stereo frames of 16-bit samples take 4 bytes each, 17640 in all, and last 0.1 s at 44100
  // Hz.
  EXPECT_EQ(sound->GetDataBytes(), 4410u * 4);
  EXPECT_TRUE(sound->IsStereo());
  EXPECT_NEAR(sound->GetDurationSeconds(), 0.1, 1e-9);
  m_Output.Advance(1000);
  int peak = 0;
  for (int16_t s : m_Output.Captured()) peak = std::max(peak, std::abs(static_cast<int>(s)));
  // The tone has amplitude 0.5, about 16384 of 32767, and Vorbis is lossy, so the check leaves
  // wide room. 1000 output frames cover about ten periods of 440 Hz, enough to meet a peak.
  EXPECT_GT(peak, 10000);
}

}  // namespace
