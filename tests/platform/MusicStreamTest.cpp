/*
 * Streams generated tracks through CSoundStream and CMusicStream into a fake output that moves
 * only when Advance is called, then compares ring contents, captured samples and volumes with the
 * source. Opening a stream fills its whole ring, and later refills replace what has been played.
 * Without threading, a test must call Service or Refresh after advancing; in the threaded tests a
 * timer does the refilling. The device, output, settings file name, data folder and music list are
 * global, so the fixture sets them up and puts them back. Sizes mix units: a stereo 16-bit frame
 * is 2 samples or 4 bytes.
 */
#include "platform/sound/MusicStream.h"

#include <chrono>
#include <cmath>
#include <cstring>
#include <string>
#include <thread>
#include <vector>

#include <gtest/gtest.h>

#include "SoundTestFiles.h"
#include "core/ConfigFile.h"
#include "core/FileOpen.h"
#include "platform/FileList.h"
#include "platform/sound/SoundDevice.h"
#include "port/AudioOutput.h"
#include "support/TestSupport.h"

namespace {

constexpr uint32_t kRing = CSoundStream::kRingBytes;

// Sample k of track t: distinct per track and position, so misplaced data shows.
int16_t PatternSample(size_t k, int track) {
  // The remainder runs from 0 to 60000, so the result stays within -30000 to 30000 and fits 16
  // bits. Sample 0 of track 1 is 7919 - 30000 = -22081. The values repeat only after 60001
  // samples.
  return static_cast<int16_t>(static_cast<int32_t>((k * 37 + static_cast<size_t>(track) * 7919) % 60001) -
                              30000);
}

std::vector<int16_t> Pattern(size_t samples, int track) {
  std::vector<int16_t> out(samples);
  for (size_t k = 0; k < samples; ++k) out[k] = PatternSample(k, track);
  return out;
}

std::string Wav(const std::vector<int16_t>& samples, uint16_t channels = 2, uint32_t rate = 44100) {
  return soundtest::PcmWave(channels, 16, rate, soundtest::Samples16(samples));
}

class MusicStreamTest : public ::testing::Test {
 protected:
  explicit MusicStreamTest(bool threaded = false) : m_bThreaded(threaded) {}

  void SetUp() override {
    m_PreviousOutput = port::SetAudioOutput(&m_Output);
    m_PreviousDevice = GetSoundDevice();
    SetSoundDevice(&m_Device);
    m_PreviousSettings = GetSettingsFile().GetFileName();
    GetSettingsFile().SetFileName("./Music.INI");
    // Written before the device starts, so that the streams made afterwards take the mode the
    // fixture was built with.
    GetSettingsFile().WriteInt("Use Threaded Stream", m_bThreaded ? 1 : 0);
    SetDataFolder("Data");
    ASSERT_TRUE(m_Device.Init());
    m_pMusic = m_Device.ApplySoundSettings();
  }
  void TearDown() override {
    // The device shuts down while the fake output is still installed. The globals are then put
    // back before the members they point to are destroyed.
    m_Device.Shutdown();
    GetMusicList().ClearEntries();
    SetDataFolder(".");
    SetSoundDevice(m_PreviousDevice);
    port::SetAudioOutput(m_PreviousOutput);
    GetSettingsFile().SetFileName(m_PreviousSettings.c_str());
  }

  // Stereo 16-bit 44100 Hz tracks in the music folder; the music list is scanned again.
  void WriteTrack(const char* name, const std::string& bytes) {
    m_Folder.Write(std::string("Data/Music/") + name, bytes);
  }
  // PlayTrack looks names up in the music list, so tracks written to the folder are unknown to it
  // until this runs. Opening a stream by path does not need it.
  void RescanMusic() {
    CFileTypeFilter filter;
    filter.InitForExtension("Music/", "wav");
    filter.AddExtension("ogg");
    GetMusicList().Scan(filter, CFileList::ORDER_SHUFFLED);
  }
  // Plays frames in steps, with the refill's per-frame call after each.
  template <typename Service>
  void Play(uint32_t frames, Service service, uint32_t step = 2500) {
    // The default step of 2,500 frames is 10,000 bytes, a quarter of the refill threshold, so
    // refills happen long before the ring runs dry. The last step is shortened to land exactly on
    // the requested count.
    for (uint32_t done = 0; done < frames; done += step) {
      m_Output.Advance(std::min(step, frames - done));
      service();
    }
  }
  void Play(CSoundStream& stream, uint32_t frames) {
    Play(frames, [&] { stream.Service(); });
  }
  // Copies part of the ring as samples; offset and size are in bytes. A range that passes the
  // ring's end comes back as two regions, and the second is the continuation at the start.
  std::vector<int16_t> Ring(CSoundStream& stream, uint32_t offset, uint32_t bytes) {
    uint8_t *region1 = nullptr, *region2 = nullptr;
    uint32_t length1 = 0, length2 = 0;
    EXPECT_TRUE(stream.GetBuffer()->Lock(offset, bytes, &region1, &length1, &region2, &length2));
    std::vector<int16_t> out(bytes / 2);
    std::memcpy(out.data(), region1, length1);
    if (length2 != 0) std::memcpy(reinterpret_cast<uint8_t*>(out.data()) + length1, region2, length2);
    return out;
  }

  bool m_bThreaded;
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
  EXPECT_FALSE(m_pMusic->IsThreaded());
  // An inactive player opens nothing and keeps its starting volume, however often it is refreshed.
  m_pMusic->Refresh();
  m_pMusic->Update(0.5f);
  EXPECT_FALSE(m_pMusic->IsPlaying());
  EXPECT_EQ(m_pMusic->GetVolume(), -1112);
}

// The ring starts full; each refill tops up what was played once 40,000 bytes are free, and
// after the last byte the ring plays silence until the stream stops itself.
TEST_F(MusicStreamTest, RefillsFollowThePlayCursorAndTheStreamStopsAfterItsTail) {
  const std::vector<int16_t> samples = Pattern(150000, 1);  // 300,000 bytes
  WriteTrack("Long.wav", Wav(samples));
  CSoundStream stream;
  ASSERT_TRUE(stream.Open("Music/Long.wav", 0, false));
  EXPECT_TRUE(stream.IsPlaying());
  EXPECT_EQ(stream.GetTotalBytes(), 300000u);
  // The ring took 200,000 of the 300,000 bytes, and the write position wrapped round to 0.
  EXPECT_EQ(stream.GetRemaining(), 100000u);
  EXPECT_EQ(stream.GetWritePosition(), 0u);

  m_Output.Advance(9999);  // 39,996 bytes: too few to refill
  stream.Service();
  EXPECT_EQ(stream.GetWritePosition(), 0u);
  // One more frame makes exactly 40,000 free bytes, and the threshold is inclusive.
  m_Output.Advance(1);
  stream.Service();
  EXPECT_EQ(stream.GetWritePosition(), 40000u);
  EXPECT_EQ(stream.GetRemaining(), 60000u);
  // The refill continues at byte 200,000 of the track, which is sample 100,000, and overwrites the
  // played start of the ring.
  EXPECT_EQ(Ring(stream, 0, 40000), std::vector<int16_t>(samples.begin() + 100000, samples.begin() + 120000));

  Play(stream, 20000);  // play cursor at 120,000: the last 20,000 bytes are read
  EXPECT_TRUE(stream.IsEnded());
  // The tail is what is still to be heard: 300,000 - 120,000 bytes. The reader has finished, but
  // the stream must play on for that long.
  EXPECT_EQ(stream.GetTail(), 180000);
  // 74,000 frames in all, or 296,000 bytes, so 4,000 bytes of the track are still unheard.
  Play(stream, 44000);
  EXPECT_TRUE(stream.IsPlaying());
  Play(stream, 1000);  // 300,000 bytes played
  EXPECT_FALSE(stream.IsPlaying());
  EXPECT_FALSE(stream.HasReader());

  const std::vector<int16_t>& heard = m_Output.Captured();
  ASSERT_GE(heard.size(), samples.size());
  EXPECT_TRUE(std::equal(samples.begin(), samples.end(), heard.begin()));
  EXPECT_EQ(std::count(heard.begin() + static_cast<std::ptrdiff_t>(samples.size()), heard.end(), 0),
            static_cast<std::ptrdiff_t>(heard.size() - samples.size()));
}

TEST_F(MusicStreamTest, AShortTrackIsFollowedBySilenceAndStopsAfterItsLength) {
  WriteTrack("Short.wav", Wav(Pattern(50000, 2)));  // 100,000 bytes
  CSoundStream stream;
  ASSERT_TRUE(stream.Open("Music/Short.wav", 0, false));
  // The track fits in the ring, so Open reads it to the end and fills the second half with
  // silence; without that, whatever the buffer held before would be heard.
  EXPECT_TRUE(stream.IsEnded());
  EXPECT_EQ(stream.GetTail(), 100000);
  EXPECT_EQ(stream.GetWritePosition(), 0u);
  EXPECT_EQ(Ring(stream, 100000, 100000), std::vector<int16_t>(50000, 0));
  // 24,000 frames are 96,000 of the 100,000 bytes. The next 1,000 frames reach the end.
  Play(stream, 24000);
  EXPECT_TRUE(stream.IsPlaying());
  Play(stream, 1000);
  EXPECT_FALSE(stream.IsPlaying());
  // Starts at 1 so that the zero must come from the call: stopping also rewinds the play cursor.
  uint32_t play = 1;
  stream.GetBuffer()->GetCurrentPosition(&play, nullptr);
  EXPECT_EQ(play, 0u);
}

TEST_F(MusicStreamTest, ALoopingStreamRestartsWithoutSilence) {
  const std::vector<int16_t> samples = Pattern(120000, 3);  // 240,000 bytes
  WriteTrack("Loop.wav", Wav(samples));
  CSoundStream stream;
  ASSERT_TRUE(stream.Open("Music/Loop.wav", 0, true));
  // One pass is 60,000 frames. The captured samples are compared modulo the track length, so even
  // one silent, lost or repeated sample at a join would fail.
  Play(stream, 150000);  // two and a half passes
  EXPECT_TRUE(stream.IsPlaying());
  const std::vector<int16_t>& heard = m_Output.Captured();
  ASSERT_EQ(heard.size(), 300000u);
  for (size_t k = 0; k < heard.size(); ++k)
    ASSERT_EQ(heard[k], samples[k % samples.size()]) << "sample " << k;
}

TEST_F(MusicStreamTest, StartingInsideTheTrackSkipsItsBeginning) {
  const std::vector<int16_t> samples = Pattern(60000, 4);
  WriteTrack("Start.wav", Wav(samples));
  CSoundStream stream;
  // The start is given in bytes: 40,000 is sample 20,000, which leaves 120,000 - 40,000 = 80,000
  // bytes to play.
  ASSERT_TRUE(stream.Open("Music/Start.wav", 40000, false));
  EXPECT_EQ(stream.GetTail(), 80000);
  EXPECT_EQ(Ring(stream, 0, 8), std::vector<int16_t>(samples.begin() + 20000, samples.begin() + 20004));
  // A start beyond the end plays nothing but silence.
  ASSERT_TRUE(stream.Open("Music/Start.wav", 999999, false));
  EXPECT_EQ(stream.GetTail(), 0);
  Play(stream, 2500);
  EXPECT_FALSE(stream.IsPlaying());
}

// t = 1 keeps the main reader, 0 gives the second, between them a cross-fade; promoting
// keeps the position and lets the new reader's length decide the end.
TEST_F(MusicStreamTest, ASecondReaderMixesInAtTheMainReadersPosition) {
  const std::vector<int16_t> first = Pattern(150000, 5), second = Pattern(150000, 6);
  WriteTrack("First.wav", Wav(first));
  WriteTrack("Second.wav", Wav(second));
  WriteTrack("Other Rate.wav", Wav(Pattern(1000, 7), 2, 22050));
  CSoundStream stream;
  ASSERT_TRUE(stream.Open("Music/First.wav", 0, false));
  ASSERT_TRUE(stream.SetSecondReader("Music/Second.wav", 0.0f, false));
  EXPECT_TRUE(stream.HasSecondReader());
  // The ring was filled from the first track before the second reader existed, so the mix is heard
  // only from the first refill on. That refill reads both tracks from sample 100,000.
  Play(stream, 10000);
  EXPECT_EQ(Ring(stream, 0, 40000), std::vector<int16_t>(second.begin() + 100000, second.begin() + 120000));

  ASSERT_TRUE(stream.SetMixFactor(0.5f));
  // This refill covers samples 120,000 to 139,999 and lands at ring bytes 40,000 to 79,999.
  Play(stream, 10000);
  std::vector<int16_t> mixed = Ring(stream, 40000, 40000);
  for (size_t k = 0; k < mixed.size(); ++k) {
    float a = first[120000 + k], b = second[120000 + k];
    // The mix truncates toward zero. With a = 100 and b = -201 it gives -50.5, stored as -50 and
    // not -51.
    ASSERT_EQ(mixed[k], static_cast<int16_t>(std::trunc((b - a) * 0.5f + a))) << "sample " << k;
  }

  ASSERT_TRUE(stream.PromoteSecondReader());
  EXPECT_FALSE(stream.HasSecondReader());
  // 200,000 bytes were read by Open and 40,000 by each of two refills, which leaves 20,000 of the
  // second track's 300,000.
  EXPECT_EQ(stream.GetRemaining(), 20000u);
  Play(stream, 10000);
  // Only the first half of this region holds track data, the last 20,000 bytes; silence follows.
  EXPECT_EQ(Ring(stream, 80000, 40000).front(), second[140000]);
  EXPECT_TRUE(stream.IsEnded());

  // A second reader needs the same format as the main one. A refused reader leaves the main one
  // playing.
  EXPECT_FALSE(stream.SetSecondReader("Music/Other Rate.wav", 0.5f, false));
  EXPECT_FALSE(stream.SetSecondReader("Music/Missing.wav", 0.5f, false));
  EXPECT_FALSE(stream.HasSecondReader());
  EXPECT_TRUE(stream.IsPlaying());
}

TEST_F(MusicStreamTest, MissingOrDamagedTracksFailCleanly) {
  // Cut at byte 30, inside the format chunk, which ends at byte 36.
  std::string truncatedHeader = Wav(Pattern(100, 8)).substr(0, 30);
  std::string hugeChunk = Wav(Pattern(100, 8));
  hugeChunk.replace(16, 4, std::string("\xF0\xFF\xFF\xFF", 4));  // the format chunk claims 4 GB
  WriteTrack("Garbage.wav", "this is not a sound file at all");
  WriteTrack("Truncated.wav", truncatedHeader);
  WriteTrack("Huge Chunk.wav", hugeChunk);
  std::string shortData = soundtest::FormatChunk(1, 2, 44100, 4, 16) + "data";
  // The chunk claims almost 2 GB but is followed by 2,000 bytes of samples.
  soundtest::PutWord(shortData, 0x7FFFFFF0);
  WriteTrack("Short Data.wav", soundtest::Riff(shortData + soundtest::Samples16(Pattern(1000, 9))));
  CSoundStream stream;
  for (const char* name :
       {"Music/Missing.wav", "Music/Garbage.wav", "Music/Truncated.wav", "Music/Huge Chunk.wav"}) {
    EXPECT_FALSE(stream.Open(name, 0, false)) << name;
    EXPECT_TRUE(stream.IsStopRequested()) << name;
    EXPECT_FALSE(stream.IsPlaying()) << name;
    // A failed Open leaves a stop request behind; after this call no reader is left.
    stream.Service();
    EXPECT_FALSE(stream.HasReader()) << name;
  }
  EXPECT_FALSE(stream.Open("", 0, false));
  EXPECT_FALSE(stream.Open(nullptr, 0, false));

  // A data chunk that claims more than the file holds plays what is there.
  ASSERT_TRUE(stream.Open("Music/Short Data.wav", 0, false));
  EXPECT_EQ(stream.GetTotalBytes(), 2000u);
  Play(stream, 2500);
  EXPECT_FALSE(stream.IsPlaying());

  // The player turns its music off until a volume is set again.
  m_pMusic->SetPendingTrack("Garbage.wav");
  // Naming a track makes the player active, but the file is not opened until Refresh. The failed
  // open there clears the pending name and drops the volume to silence.
  EXPECT_TRUE(m_pMusic->IsActive());
  m_pMusic->Refresh();
  EXPECT_FALSE(m_pMusic->IsPlaying());
  EXPECT_STREQ(m_pMusic->GetPendingTrack(), "");
  EXPECT_EQ(m_pMusic->GetVolume(), -3333);
}

TEST_F(MusicStreamTest, OggVorbisTracksStreamToTheirEnd) {
  std::string ogg = soundtest::OggVorbis(2, 44100, 60000);
  ASSERT_FALSE(ogg.empty()) << "no Vorbis encoder: run scripts/setup (libvorbis-dev)";
  WriteTrack("Tone.ogg", ogg);
  WriteTrack("Tone Mix.wav", Wav(std::vector<int16_t>(120000, 0)));
  CSoundStream stream;
  ASSERT_TRUE(stream.Open("Music/Tone.ogg", 0, false));
  EXPECT_EQ(stream.GetTotalBytes(), 240000u);
  // Another reader of the same format mixes in whatever its file type.
  EXPECT_TRUE(stream.SetSecondReader("Music/Tone Mix.wav", 0.5f, false));
  // 59,000 of 60,000 frames; the next 2,500 pass the end.
  Play(stream, 59000);
  EXPECT_TRUE(stream.IsPlaying());
  Play(stream, 2500);
  EXPECT_FALSE(stream.IsPlaying());
  const std::vector<int16_t>& heard = m_Output.Captured();
  auto loudest = [&](size_t from, size_t to) {
    return *std::max_element(heard.begin() + from, heard.begin() + to);
  };
  // The tone at half amplitude; the mix halves it from the first refill on.
  EXPECT_GT(loudest(0, 100000), 16000);
  EXPECT_GT(loudest(100000, 118000), 8000);
  EXPECT_LT(loudest(100000, 118000), 8500);
}

TEST_F(MusicStreamTest, PlayTrackKeepsTheTrackThatPlaysAndTheNextTrackFollowsTheEnd) {
  WriteTrack("Theme.wav", Wav(Pattern(50000, 10)));
  // Wave data under an .ogg name: it still plays, so the extension does not decide how a track is
  // read.
  WriteTrack("Battle.ogg", Wav(Pattern(50000, 11)));
  EXPECT_FALSE(m_pMusic->PlayTrack("Theme.wav"));  // the list is still empty
  RescanMusic();

  ASSERT_TRUE(m_pMusic->PlayTrack("Theme.wav"));
  EXPECT_STREQ(GetMusicList().GetLastName(), "Theme.wav");
  port::AudioBuffer* buffer = m_pMusic->GetBuffer();
  Play(2500, [&] { m_pMusic->Service(); });
  // Names match without regard to case or extension, so this is the track already playing and it
  // carries on from where it is.
  EXPECT_TRUE(m_pMusic->PlayTrack("theme.OGG"));
  EXPECT_EQ(m_pMusic->GetBuffer(), buffer);  // not opened again
  EXPECT_TRUE(m_pMusic->IsPlaying());

  ASSERT_TRUE(m_pMusic->PlayTrack("Battle.wav"));
  EXPECT_STREQ(GetMusicList().GetLastName(), "Battle.ogg");
  // A null name picks the next track in the list. With two tracks that is the other one, whatever
  // the shuffled order.
  ASSERT_TRUE(m_pMusic->PlayTrack(nullptr));
  EXPECT_STREQ(GetMusicList().GetLastName(), "Theme.wav");

  // A track that ends is followed by the next one at the next refresh.
  m_pMusic->SetPendingTrack(nullptr);
  m_pMusic->Refresh();
  EXPECT_EQ(m_pMusic->CSoundStream::GetVolume(), -1112);
  EXPECT_EQ(m_pMusic->GetBuffer()->GetVolume(), -1112);
  // Theme lasts 25,000 frames, so the last of these steps reaches its end and Battle is started.
  Play(25000, [&] { m_pMusic->Refresh(); });
  EXPECT_TRUE(m_pMusic->IsPlaying());
  EXPECT_STREQ(GetMusicList().GetLastName(), "Battle.ogg");
}

TEST_F(MusicStreamTest, FadesLowerTheVolumeLinearlyOverTheirDuration) {
  WriteTrack("Theme.wav", Wav(Pattern(100000, 12)));
  RescanMusic();
  m_pMusic->SetPendingTrack("Theme.wav");
  m_pMusic->Refresh();
  ASSERT_TRUE(m_pMusic->IsPlaying());

  m_pMusic->FadeOut(3.0f);
  EXPECT_TRUE(m_pMusic->IsFading());
  EXPECT_EQ(m_pMusic->GetEffectiveVolume(), -1112);
  // The fade covers 3333 units over its whole duration, so 3 s means 1111 a second: -1112 - 1111 =
  // -2223. It is not scaled to the volume it starts from.
  m_pMusic->Update(1.0f);
  EXPECT_EQ(m_pMusic->GetEffectiveVolume(), -2223);
  EXPECT_EQ(m_pMusic->GetBuffer()->GetVolume(), -2223);
  EXPECT_TRUE(m_pMusic->IsPlaying());
  // Now at -3334, which counts as silence, so the stream stops a second before the fade has run
  // its time.
  m_pMusic->Update(1.0f);
  EXPECT_LE(m_pMusic->GetEffectiveVolume(), -3333);
  EXPECT_FALSE(m_pMusic->IsPlaying());
  // The end of the fade turns the player off and gives back the volume from before it, so that the
  // next track does not start silent.
  m_pMusic->Update(1.0f);
  EXPECT_FALSE(m_pMusic->IsFading());
  EXPECT_FALSE(m_pMusic->IsActive());
  EXPECT_EQ(m_pMusic->GetEffectiveVolume(), -1112);

  // A fade to no track ends active with the volume back, and the music starts again.
  m_pMusic->FadeToTrack(2.0f, nullptr);
  EXPECT_TRUE(m_pMusic->SwitchesAfterFade());
  m_pMusic->Update(2.5f);
  EXPECT_FALSE(m_pMusic->IsFading());
  EXPECT_TRUE(m_pMusic->IsActive());
  EXPECT_EQ(m_pMusic->GetFadeDuration(), 0.0f);
  EXPECT_TRUE(m_pMusic->IsPlaying());

  // A fade to a named track makes it the pending one when the fade ends.
  std::string longName(400, 'x');
  m_pMusic->FadeToTrack(1.0f, longName.c_str());
  // The name is cut to leave room for the terminating zero.
  EXPECT_EQ(std::string(m_pMusic->GetNextTrack()), longName.substr(0, CMusicStream::kTrackNameSize - 1));

  // The device's volume offset applies to music; -3333 and below is silence.
  m_Device.SetVolumeOffset(-500);
  // The offset is added: -1000 - 500 = -1500. At -3333 the buffer goes straight to -10000 and not
  // to -3833. Below, -200 - 9900 would be -10100 and is limited to -10000.
  m_pMusic->CSoundStream::SetVolume(-1000);
  EXPECT_EQ(m_pMusic->GetBuffer()->GetVolume(), -1500);
  m_pMusic->CSoundStream::SetVolume(-3333);
  EXPECT_EQ(m_pMusic->GetBuffer()->GetVolume(), -10000);
  m_Device.SetVolumeOffset(-9900);
  m_pMusic->CSoundStream::SetVolume(-200);
  EXPECT_EQ(m_pMusic->GetBuffer()->GetVolume(), -10000);
}

TEST_F(MusicStreamTest, WithoutOutputTheStreamHasNoState) {
  // SetUp has already started the device, so it has to be shut down before Init can meet the
  // failing output.
  m_Device.Shutdown();
  m_Output.m_bFailOpen = true;
  ASSERT_FALSE(m_Device.Init());
  CMusicStream* music = m_Device.ApplySoundSettings();
  // Callers still get a music stream when there is no output; it has no state, and its calls
  // answer false or zero.
  ASSERT_NE(music, nullptr);
  EXPECT_FALSE(music->HasState());
  EXPECT_EQ(music->CSoundStream::GetVolume(), 0);
  music->SetPendingTrack("Theme.ogg");
  music->Refresh();
  EXPECT_FALSE(music->IsPlaying());
  EXPECT_FALSE(music->SetSecondReader("Music/Theme.ogg", 0.5f, false));
  EXPECT_FALSE(music->PromoteSecondReader());
  EXPECT_FALSE(music->SetMixFactor(0.5f));
}

class ThreadedMusicStreamTest : public MusicStreamTest {
 protected:
  ThreadedMusicStreamTest() : MusicStreamTest(true) {}

  // Waits until the refill has topped up what was played (or the stream stopped).
  bool WaitForRefill(CSoundStream& stream) {
    auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(5);
    while (std::chrono::steady_clock::now() < deadline) {
      uint32_t play = 0;
      stream.GetBuffer()->GetCurrentPosition(&play, nullptr);
      uint32_t write = stream.GetWritePosition();
      // Bytes played but not yet refilled, allowing for the wrap: with play at 10,000 and write at
      // 160,000, 50,000 are free. Equal positions mean a full ring, not an empty one.
      uint32_t free = write > play ? play + kRing - write : play - write;
      // Below the threshold the refill has nothing to do, so there is nothing left to wait for.
      // The deadline keeps a refill that never comes from hanging the test.
      if (free < CSoundStream::kRefillBytes || !stream.IsPlaying() || stream.IsEnded()) return true;
      std::this_thread::sleep_for(std::chrono::milliseconds(2));
    }
    return false;
  }
};

TEST_F(ThreadedMusicStreamTest, TheTimerThreadRefillsTheRing) {
  const std::vector<int16_t> samples = Pattern(250000, 13);  // 500,000 bytes
  WriteTrack("Long.wav", Wav(samples));
  CSoundStream stream;
  ASSERT_TRUE(stream.IsThreaded());
  ASSERT_TRUE(stream.Open("Music/Long.wav", 0, false));
  EXPECT_TRUE(stream.HasTimer());
  // The track is 125,000 frames long. Waiting before each 5,000-frame step keeps the output from
  // overtaking the timer thread, which would put stale data into the capture.
  while (m_Output.PlayCursor() < 125000) {
    ASSERT_TRUE(WaitForRefill(stream));
    m_Output.Advance(5000);
  }
  const std::vector<int16_t>& heard = m_Output.Captured();
  EXPECT_TRUE(std::equal(samples.begin(), samples.end(), heard.begin()));

  // Stop takes effect before it returns: no timer and no reader remain, without waiting for
  // another refill.
  stream.Stop();
  EXPECT_FALSE(stream.IsPlaying());
  EXPECT_FALSE(stream.HasTimer());
  EXPECT_FALSE(stream.HasReader());
}

// The main thread stops, reopens, mixes and promotes while the refill runs.
TEST_F(ThreadedMusicStreamTest, MainThreadChangesWhileTheRefillRuns) {
  WriteTrack("A.wav", Wav(Pattern(100000, 14)));
  WriteTrack("B.wav", Wav(Pattern(100000, 15)));
  CSoundStream stream;
  std::atomic<bool> done{false};
  // Stands in for the audio callback, so the buffer is being read while the main thread changes
  // the stream.
  std::thread player([&] {
    while (!done) {
      m_Output.Advance(441);  // about real time, so the refill keeps ahead of the mix
      std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
  });
  for (int round = 0; round < 6; ++round) {
    // Rounds alternate between the two tracks, and rounds 0 and 3 loop. Each Open after the first
    // follows directly on a Stop.
    ASSERT_TRUE(stream.Open(round % 2 == 0 ? "Music/A.wav" : "Music/B.wav", 0, round % 3 == 0));
    for (int step = 0; step < 8; ++step) {
      stream.SetMixFactor(static_cast<float>(step) / 8.0f);
      stream.SetVolume(-100 * step);
      // Whether the track still plays here depends on the timing, so the answers are not checked.
      if (step == 2) stream.SetSecondReader("Music/B.wav", 0.5f, round % 2 == 0);
      if (step == 5) {
        // Expected to succeed whether or not the second reader was accepted at step 2.
        EXPECT_TRUE(stream.PromoteSecondReader());
      }
      stream.Service();
      std::this_thread::sleep_for(std::chrono::milliseconds(15));
    }
    stream.Stop();
    EXPECT_FALSE(stream.IsPlaying());
  }
  ASSERT_TRUE(stream.Open("Music/A.wav", 0, true));
  std::this_thread::sleep_for(std::chrono::milliseconds(60));
  // Closed while the player thread is still advancing the output, so the buffer is released
  // against a running mix. The thread must be joined before its object is destroyed, or the
  // process would terminate.
  stream.Close();
  done = true;
  player.join();
  EXPECT_FALSE(stream.HasState());
}

}  // namespace
