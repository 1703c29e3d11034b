#include "port/AudioOutput.h"

#include <gtest/gtest.h>

#include <chrono>
#include <cstdlib>
#include <thread>
#include <vector>

namespace {

TEST(AudioOutputTest, MixerWritesSilenceWithoutBuffers) {
  port::AudioMixer mixer;
  std::vector<int16_t> out(2 * 300, 0x5A5A);
  mixer.Mix(out.data(), 300, 2);
  for (int16_t sample : out) ASSERT_EQ(sample, 0);
  EXPECT_EQ(mixer.VoiceCount(), 0u);
}

TEST(AudioOutputTest, FakePlayCursorMovesOnlyWhileThePrimaryPlays) {
  port::FakeAudioOutput output;
  EXPECT_FALSE(output.CreatePrimary());
  ASSERT_TRUE(output.Open());
  ASSERT_TRUE(output.CreatePrimary());
  EXPECT_EQ(output.Advance(100), 0u);
  ASSERT_TRUE(output.SetPrimaryFormat({1, 16, 22050}));
  ASSERT_TRUE(output.PlayPrimary());
  EXPECT_EQ(output.Advance(100), 100u);
  EXPECT_EQ(output.Advance(50), 50u);
  EXPECT_EQ(output.PlayCursor(), 150u);
  ASSERT_EQ(output.Captured().size(), 150u);
  for (int16_t sample : output.Captured()) ASSERT_EQ(sample, 0);
  output.Close();
  EXPECT_FALSE(output.HasPrimary());
  EXPECT_EQ(output.Advance(10), 0u);
}

// The real output on SDL's dummy driver: it opens, changes format and plays silence.
TEST(AudioOutputTest, SdlDummyDeviceOpensAndPlays) {
  setenv("SDL_AUDIODRIVER", "dummy", 0);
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
  // The driver's thread runs the mixer.
  for (int i = 0; i < 200 && output->Mixer().FramesMixed() == 0; ++i) std::this_thread::sleep_for(std::chrono::milliseconds(10));
  EXPECT_GT(output->Mixer().FramesMixed(), 0u);
  ASSERT_TRUE(output->SetPrimaryFormat({1, 16, 22100}));
  ASSERT_TRUE(output->GetPrimaryFormat(format));
  EXPECT_EQ(format, (port::AudioFormat{1, 16, 22100}));
  EXPECT_TRUE(output->IsPrimaryPlaying());
  EXPECT_FALSE(output->SetPrimaryFormat({3, 16, 44100}));
  output->Close();
  EXPECT_FALSE(output->IsOpen());
  EXPECT_FALSE(output->HasPrimary());
  EXPECT_FALSE(output->CreatePrimary());
  port::SetAudioOutput(previous);
}

}  // namespace
