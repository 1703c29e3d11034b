/*
 * Runs CMusicMixer against a fake host and fake streams that log the calls they get, with the
 * seconds given to Update as the only clock. A slot switch adds a second reader to the main
 * stream, moves the mix factor toward it and then promotes it. A mixed-in song plays on a stream
 * of its own, and slot switches made meanwhile are held back until it has faded out.
 */
#include "platform/sound/MusicMixer.h"

#include <string>
#include <vector>

#include <gtest/gtest.h>

namespace {

// Kept in the host and not in the stream, because the mixer owns the streams.
struct FakeStreamLog {
  std::vector<float> m_MixFactors;
  int m_Promotions = 0;
  std::vector<std::string> m_Opened;
  std::vector<std::string> m_SecondReaders;
};

class FakeStream : public CMixerStream {
 public:
  explicit FakeStream(FakeStreamLog* log) : m_pLog(log) {}
  bool Open(const char* path, bool) override {
    m_pLog->m_Opened.push_back(path);
    m_bPlaying = true;
    return true;
  }
  void Stop() override { m_bPlaying = false; }
  void Service() override {}
  bool IsPlaying() override { return m_bPlaying; }
  void SetVolume(int32_t volume) override { m_Volume = volume; }
  int32_t GetVolume() override { return m_Volume; }
  bool SetSecondReader(const char* path, float, bool) override {
    m_pLog->m_SecondReaders.push_back(path);
    return true;
  }
  bool PromoteSecondReader() override {
    ++m_pLog->m_Promotions;
    return true;
  }
  void SetMixFactor(float factor) override { m_pLog->m_MixFactors.push_back(factor); }
  bool m_bPlaying = false;
  int32_t m_Volume = 0;
  FakeStreamLog* m_pLog;
};

class FakeHost : public CMusicMixerHost {
 public:
  uint32_t GetSongCount() override { return 6; }
  // The returned pointer is valid only until the next call, which overwrites m_Path.
  const char* GetSongPath(int32_t index) override {
    m_Path = "Music/Song" + std::to_string(index) + ".ogg";
    return m_Path.c_str();
  }
  int32_t GetPlayerVolume() override { return -1000; }
  int32_t GetVolumeOffset() override { return 0; }
  // The first stream created logs to m_Main and later ones to m_Mixin, so this relies on the mixer
  // creating its main stream first.
  std::unique_ptr<CMixerStream> CreateStream() override {
    FakeStreamLog* log = m_Logs.size() == 0 ? &m_Main : &m_Mixin;
    m_Logs.push_back(log);
    return std::make_unique<FakeStream>(log);
  }
  std::string m_Path;
  FakeStreamLog m_Main, m_Mixin;
  std::vector<FakeStreamLog*> m_Logs;
};

class MusicMixerTest : public ::testing::Test {
 protected:
  void SetUp() override {
    m_Mixer.SetHost(&m_Host);
    m_Mixer.GetData().m_fSecondsToSwitch = 5.0f;
    m_Mixer.SetSlotSong(0, 1);
    m_Mixer.SetSlotSong(1, 2);
    m_Mixer.SetSlotSong(2, 3);
    // This is slot 2, which holds song 3, so Song3.ogg is the first file opened.
    m_Mixer.SetStartSlot(CMusicMixer::SLOT_AMBIENT);
    // The first update finds nothing playing and starts the current slot.
    m_Mixer.Update(0.0f);
    // Drops the factors logged while starting, so that the tests count only those of their own
    // fade.
    m_Host.m_Main.m_MixFactors.clear();
  }
  FakeStream* Mixin() { return static_cast<FakeStream*>(m_Mixer.GetMixinStream()); }
  FakeHost m_Host;
  CMusicMixer m_Mixer;
};

}  // namespace

TEST_F(MusicMixerTest, CrossFadeFactorsAndPromotion) {
  ASSERT_EQ(m_Host.m_Main.m_Opened.size(), 1u);
  EXPECT_EQ(m_Host.m_Main.m_Opened[0], "Music/Song3.ogg");
  ASSERT_TRUE(m_Mixer.SwitchTo(0));
  EXPECT_EQ(m_Host.m_Main.m_SecondReaders.size(), 1u);
  // Ten updates of 0.5 s fill the 5 s fade. Each one sends the factor before adding its time, so
  // the values run from 1.0 down to 0.1, and the tenth promotes the second reader.
  for (int i = 0; i < 10; ++i) {
    m_Mixer.Update(0.5f);
    EXPECT_EQ(m_Host.m_Main.m_Promotions, i == 9 ? 1 : 0) << i;
  }
  ASSERT_EQ(m_Host.m_Main.m_MixFactors.size(), 10u);
  for (int i = 0; i < 10; ++i) EXPECT_NEAR(m_Host.m_Main.m_MixFactors[i], 1.0f - 0.1f * i, 1e-5f) << i;
}

TEST_F(MusicMixerTest, SwitchesWithinAFadeAreQueued) {
  // Slot 0 becomes current as soon as its fade begins, while the second request waits in the
  // queue.
  m_Mixer.SwitchTo(0);
  EXPECT_TRUE(m_Mixer.SwitchTo(1));
  EXPECT_EQ(m_Mixer.GetQueuedSlot(), 1u);
  EXPECT_EQ(m_Mixer.GetCurrentSlot(), 0u);
  for (int i = 0; i < 10; ++i) m_Mixer.Update(0.5f);
  EXPECT_EQ(m_Mixer.GetCurrentSlot(), 0u);
  m_Mixer.Update(0.5f);  // the fade has run its time: the queued switch starts
  EXPECT_EQ(m_Mixer.GetCurrentSlot(), 1u);
  EXPECT_EQ(m_Host.m_Main.m_SecondReaders.size(), 2u);
}

TEST_F(MusicMixerTest, MixedInSongKeepsAmbientAndRevertFadesInOneSecond) {
  m_Mixer.MixInSong(5);
  EXPECT_TRUE(Mixin()->IsPlaying());
  // While a mixed-in song plays, the switch is only noted as pending and the ambient slot 2 stays
  // current.
  m_Mixer.SwitchTo(1);
  EXPECT_EQ(m_Mixer.GetPendingSlot(), 1u);
  EXPECT_EQ(m_Mixer.GetCurrentSlot(), 2u);
  // Three seconds are asked for, but the fade takes one.
  m_Mixer.RevertFromMixedInSong(3.0f);
  EXPECT_FLOAT_EQ(m_Mixer.GetMixinFadeTime(), 1.0f);
  m_Mixer.Update(0.5f);
  EXPECT_TRUE(Mixin()->IsPlaying());
  EXPECT_EQ(Mixin()->GetVolume(), -2167);  // -1000 - 2333 x 0.5, rounded
  m_Mixer.Update(0.6f);
  EXPECT_FALSE(Mixin()->IsPlaying());
  // The update after the fade's end moves the pending slot to the queue, from which an ordinary
  // cross-fade can start.
  m_Mixer.Update(0.1f);
  EXPECT_EQ(m_Mixer.GetPendingSlot(), uint32_t(CMusicMixer::SLOT_NONE));
  EXPECT_EQ(m_Mixer.GetQueuedSlot(), 1u);
}

TEST_F(MusicMixerTest, SameSongsSwitchNothing) {
  EXPECT_FALSE(m_Mixer.SetSlotSong(2, 3));  // the same song clears the changed flag
  // Slot 2 is already current and its song has not changed, so there is nothing to fade to.
  EXPECT_FALSE(m_Mixer.SwitchTo(2));
}
