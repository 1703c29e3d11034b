/*
 * Drives the mixer and its buffers by hand and compares exact sample values. Except in the first
 * and last tests, a fake output takes the device's place: Advance mixes the requested frames at
 * once and appends them to Captured, so no clock or thread affects the result. The fixture keeps a
 * fixed order (open, create the primary, set its format, play it) before sound can be captured,
 * and buffers join the mix as voices when played. The last test uses an SDL device, whose mixer
 * runs by itself, so the test has to wait for it.
 */
#include "port/AudioOutput.h"

#include <chrono>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <thread>
#include <vector>

#include <gtest/gtest.h>

namespace {

TEST(AudioOutputTest, MixerWritesSilenceWithoutBuffers) {
  port::AudioMixer mixer;
  // The filler is nonzero, so reading zero in all 600 samples (300 frames of 2 channels) proves
  // that Mix wrote them rather than left them alone.
  std::vector<int16_t> out(2 * 300, 0x5A5A);
  mixer.Mix(out.data(), 300, 2, 44100);
  for (int16_t sample : out) ASSERT_EQ(sample, 0);
  EXPECT_EQ(mixer.VoiceCount(), 0u);
}

TEST(AudioOutputTest, FakePlayCursorMovesOnlyWhileThePrimaryPlays) {
  port::FakeAudioOutput output;
  EXPECT_FALSE(output.CreatePrimary());
  ASSERT_TRUE(output.Open());
  ASSERT_TRUE(output.CreatePrimary());
  // A primary that exists but has not been started yields no frames, so the cursor total below
  // starts from 0.
  EXPECT_EQ(output.Advance(100), 0u);
  ASSERT_TRUE(output.SetPrimaryFormat({1, 16, 22050}));
  ASSERT_TRUE(output.PlayPrimary());
  EXPECT_EQ(output.Advance(100), 100u);
  EXPECT_EQ(output.Advance(50), 50u);
  // The cursor adds up over calls, 100 + 50. It counts frames while the capture holds samples; the
  // two agree because the format is mono.
  EXPECT_EQ(output.PlayCursor(), 150u);
  ASSERT_EQ(output.Captured().size(), 150u);
  for (int16_t sample : output.Captured()) ASSERT_EQ(sample, 0);
  output.Close();
  EXPECT_FALSE(output.HasPrimary());
  EXPECT_EQ(output.Advance(10), 0u);
}

// A fake output playing mono or stereo 16-bit at 22050 Hz, with helpers to fill buffers.
class AudioBufferTest : public ::testing::Test {
 protected:
  // Returns void because the ASSERT macros require it; Buffer16 returns a value and therefore uses
  // EXPECT.
  void Start(uint16_t channels) {
    ASSERT_TRUE(m_Output.Open());
    ASSERT_TRUE(m_Output.CreatePrimary());
    ASSERT_TRUE(m_Output.SetPrimaryFormat({channels, 16, 22050}));
    ASSERT_TRUE(m_Output.PlayPrimary());
  }
  // Locks the whole buffer from offset 0, so nothing wraps: the first part covers the full length
  // and the second is ignored. Sizes are in bytes, so four samples make an 8-byte buffer.
  std::unique_ptr<port::AudioBuffer> Buffer16(const std::vector<int16_t>& samples, uint16_t channels = 1) {
    auto buffer = m_Output.CreateBuffer({channels, 16, 22050}, static_cast<uint32_t>(samples.size() * 2));
    uint8_t *first, *second;
    uint32_t length1, length2;
    EXPECT_TRUE(buffer->Lock(0, buffer->Bytes(), &first, &length1, &second, &length2));
    std::memcpy(first, samples.data(), length1);
    return buffer;
  }
  // Captured keeps growing during a test, so the old size is noted first and just the new tail is
  // returned. On a stereo output that is two samples per frame.
  std::vector<int16_t> Play(uint32_t frames) {
    size_t start = m_Output.Captured().size();
    m_Output.Advance(frames);
    return std::vector<int16_t>(m_Output.Captured().begin() + static_cast<std::ptrdiff_t>(start),
                                m_Output.Captured().end());
  }

  port::FakeAudioOutput m_Output;
};

TEST_F(AudioBufferTest, BuffersNeedTheOutputAndAUsableFormat) {
  EXPECT_EQ(m_Output.CreateBuffer({1, 16, 22050}, 100), nullptr);
  Start(1);
  EXPECT_EQ(m_Output.CreateBuffer({3, 16, 22050}, 100), nullptr);
  EXPECT_EQ(m_Output.CreateBuffer({1, 12, 22050}, 100), nullptr);
  // Three bytes cannot hold one stereo 16-bit frame, which takes four.
  EXPECT_EQ(m_Output.CreateBuffer({2, 16, 22050}, 3), nullptr);
  auto buffer = m_Output.CreateBuffer({1, 8, 22050}, 8);
  ASSERT_NE(buffer, nullptr);
  // A new buffer holds silence, 0x80 for 8-bit data.
  buffer->Play(true);
  EXPECT_EQ(Play(4), (std::vector<int16_t>{0, 0, 0, 0}));

  uint8_t *first, *second;
  uint32_t length1, length2;
  // Four bytes from offset 6 of an 8-byte buffer wrap: bytes 6 and 7 come back as the first part,
  // bytes 0 and 1 as the second.
  ASSERT_TRUE(buffer->Lock(6, 4, &first, &length1, &second, &length2));
  EXPECT_EQ(length1, 2u);
  EXPECT_EQ(length2, 2u);
  EXPECT_EQ(first[0], 0x80);
  // An offset equal to the size is already out of range, and a lock may not be longer than the
  // buffer.
  EXPECT_FALSE(buffer->Lock(8, 1, &first, &length1, &second, &length2));
  EXPECT_FALSE(buffer->Lock(0, 9, &first, &length1, &second, &length2));
}

TEST_F(AudioBufferTest, PlaysOnceOrLoopingAndReportsItsCursors) {
  Start(1);
  auto buffer = Buffer16({1, 2, 3, 4});
  EXPECT_EQ(Play(2), (std::vector<int16_t>{0, 0}));
  buffer->Play(false);
  EXPECT_EQ(m_Output.Mixer().VoiceCount(), 1u);
  EXPECT_EQ(Play(6), (std::vector<int16_t>{1, 2, 3, 4, 0, 0}));
  EXPECT_FALSE(buffer->IsPlaying());

  // Positions are in bytes: 4 is the third 16-bit sample, so the loop starts at 3 and wraps to 1
  // after 4.
  buffer->SetCurrentPosition(4);
  buffer->Play(true);
  EXPECT_EQ(Play(6), (std::vector<int16_t>{3, 4, 1, 2, 3, 4}));
  EXPECT_TRUE(buffer->IsPlaying());
  uint32_t play, write;
  Play(1);
  buffer->GetCurrentPosition(&play, &write);
  EXPECT_EQ(play, 2u);
  // While playing, the write cursor leads by 220 frames of 2 bytes, wrapped to the buffer: (2 +
  // 440) % 8 = 2. In so short a buffer it lands on the play cursor again.
  EXPECT_EQ(write, (2u + 2 * 220) % 8);
  buffer->Stop();
  buffer->GetCurrentPosition(&play, &write);
  EXPECT_EQ(write, play);
  EXPECT_FALSE(buffer->SetCurrentPosition(8));
}

TEST_F(AudioBufferTest, VolumePanAndFrequencyShapeTheMix) {
  Start(2);
  auto buffer = Buffer16({1000, 1000, 1000, 1000});
  buffer->Play(true);
  EXPECT_EQ(Play(1), (std::vector<int16_t>{1000, 1000}));
  // Volume is in hundredths of a decibel: 10^(-6/20) is about 0.501, which turns 1000 into 501.
  buffer->SetVolume(-600);  // -6 dB: about half
  EXPECT_EQ(Play(1), (std::vector<int16_t>{501, 501}));
  buffer->SetVolume(0);
  buffer->SetPan(-10000);
  EXPECT_EQ(Play(1), (std::vector<int16_t>{1000, 0}));
  // A positive pan lowers the left side by that amount and leaves the right at full level; a
  // negative one does the reverse.
  buffer->SetPan(600);
  EXPECT_EQ(Play(1), (std::vector<int16_t>{501, 1000}));
  buffer->SetVolume(-10000);
  EXPECT_EQ(Play(1), (std::vector<int16_t>{0, 0}));
  // Values above 0 are clamped, so a buffer cannot be amplified.
  buffer->SetVolume(50);
  EXPECT_EQ(buffer->GetVolume(), 0);

  auto ramp = Buffer16({0, 10, 20, 30, 40, 50, 60, 70});
  // The first buffer loops, so it must stop or it would be added to the ramp.
  buffer->Stop();
  // Twice the output's rate steps two source frames per output frame, giving 0, 20, 40, 60, each
  // written to both channels.
  ramp->SetFrequency(44100);
  ramp->Play(false);
  EXPECT_EQ(Play(4), (std::vector<int16_t>{0, 0, 20, 20, 40, 40, 60, 60}));
  // Zero brings back the rate the buffer was created with.
  ramp->SetFrequency(0);
  EXPECT_EQ(ramp->GetFrequency(), 22050u);
}

TEST_F(AudioBufferTest, DuplicatesShareSamplesAndVoicesAddUpWithClipping) {
  Start(1);
  auto source = Buffer16({30000, -30000, 7, 8});
  source->SetVolume(-600);
  auto copy = m_Output.DuplicateBuffer(*source);
  ASSERT_NE(copy, nullptr);
  EXPECT_EQ(copy->GetVolume(), -600);
  // Both volumes return to full, so the sums are 60000 and -60000 and have to be clipped to the
  // 16-bit limits.
  copy->SetVolume(0);
  source->SetVolume(0);
  source->Play(false);
  copy->Play(false);
  EXPECT_EQ(Play(2), (std::vector<int16_t>{32767, -32768}));
  // A write through the source is heard in the copy.
  uint8_t *first, *second;
  uint32_t length1, length2;
  // Byte 4 is the third sample, the next one due in both voices after two frames. The source is
  // stopped before mixing, so the 100 can come only from the copy.
  ASSERT_TRUE(source->Lock(4, 2, &first, &length1, &second, &length2));
  int16_t value = 100;
  std::memcpy(first, &value, 2);
  source->Stop();
  EXPECT_EQ(Play(1), (std::vector<int16_t>{100}));
  // The samples must survive the release of the buffer that created them, because the copy still
  // plays its last one.
  source.reset();
  EXPECT_EQ(Play(1), (std::vector<int16_t>{8}));
  EXPECT_EQ(m_Output.Mixer().VoiceCount(), 0u);
}

TEST_F(AudioBufferTest, EightBitAndStereoDataMixIntoMono) {
  Start(1);
  auto bytes = m_Output.CreateBuffer({2, 8, 22050}, 4);
  uint8_t *first, *second;
  uint32_t length1, length2;
  ASSERT_TRUE(bytes->Lock(0, 4, &first, &length1, &second, &length2));
  // An 8-bit value becomes (value - 0x80) * 256, and a stereo pair is averaged for mono: 10 and 20
  // give 2560 and 5120, hence 3840.
  const uint8_t data[] = {0x80 + 10, 0x80 + 20, 0x80 - 2, 0x80 - 4};
  std::memcpy(first, data, 4);
  bytes->Play(false);
  EXPECT_EQ(Play(2), (std::vector<int16_t>{(2560 + 5120) / 2, (-512 - 1024) / 2}));
}

TEST(AudioOutputTest, BuffersThatOutliveTheirOutputStopAndStayUsable) {
  // Declared outside the inner block so that it outlives the output, whose destruction has to stop
  // the voice and leave later calls harmless.
  std::unique_ptr<port::AudioBuffer> buffer;
  {
    port::FakeAudioOutput output;
    ASSERT_TRUE(output.Open());
    buffer = output.CreateBuffer({1, 16, 22050}, 8);
    ASSERT_NE(buffer, nullptr);
    buffer->Play(true);
  }
  EXPECT_FALSE(buffer->IsPlaying());
  buffer->SetVolume(-100);
  EXPECT_EQ(buffer->GetVolume(), -100);
  buffer->Play(false);
  buffer.reset();
}

// The real output on SDL's dummy driver: it opens, changes format and plays silence.
TEST(AudioOutputTest, SdlDummyDeviceOpensAndPlays) {
  // The last argument 0 keeps a driver already chosen in the environment.
  setenv("SDL_AUDIODRIVER", "dummy", 0);
  // Clearing the installed output makes GetAudioOutput supply the real one; the previous output is
  // put back at the end.
  port::AudioOutput* previous = port::SetAudioOutput(nullptr);
  port::AudioOutput* output = port::GetAudioOutput();
  ASSERT_TRUE(output->Open());
  EXPECT_TRUE(output->IsOpen());
  EXPECT_FALSE(output->HasPrimary());
  ASSERT_TRUE(output->CreatePrimary());
  port::AudioFormat format;
  ASSERT_TRUE(output->GetPrimaryFormat(format));
  EXPECT_EQ(format, (port::AudioFormat{2, 16, 44100}));
  ASSERT_TRUE(output->PlayPrimary());
  // The driver's thread runs the mixer while this thread changes a playing buffer.
  std::unique_ptr<port::AudioBuffer> buffer = output->CreateBuffer({1, 16, 22050}, 4000);
  ASSERT_NE(buffer, nullptr);
  buffer->Play(true);
  uint64_t before = output->Mixer().FramesMixed();
  // Waits up to 5 seconds (500 rounds of 10 ms) for the first mixed frames, so a slow machine does
  // not fail the test.
  for (int i = 0; i < 500 && output->Mixer().FramesMixed() == before; ++i) {
    buffer->SetVolume(-(i % 50) * 100);
    std::this_thread::sleep_for(std::chrono::milliseconds(10));
  }
  EXPECT_GT(output->Mixer().FramesMixed(), before);
  // The 4000 bytes last about 91 ms at 22050 Hz, so after a longer wait the buffer still plays
  // only because it loops.
  EXPECT_TRUE(buffer->IsPlaying());
  // Changing the format of a playing primary must not leave it stopped.
  ASSERT_TRUE(output->SetPrimaryFormat({1, 16, 22100}));
  ASSERT_TRUE(output->GetPrimaryFormat(format));
  EXPECT_EQ(format, (port::AudioFormat{1, 16, 22100}));
  EXPECT_TRUE(output->IsPrimaryPlaying());
  EXPECT_FALSE(output->SetPrimaryFormat({3, 16, 44100}));
  buffer.reset();
  output->Close();
  EXPECT_FALSE(output->IsOpen());
  EXPECT_FALSE(output->HasPrimary());
  EXPECT_FALSE(output->CreatePrimary());
  port::SetAudioOutput(previous);
}

}  // namespace
