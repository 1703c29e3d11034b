/*
 * Runs CSoundList against a small data folder, a fake audio output and a sound device of its own.
 * Scan turns matching files into sorted entries whose sounds know only a pending file name;
 * decoding waits until a sound is first played. The first fixture writes files that can be listed
 * but not decoded, for names, lookup and failure. The second builds on it with playable files, for
 * copies, preloading, reloading and aliases.
 */
#include "platform/sound/SoundList.h"

#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "SoundTestFiles.h"
#include "core/FileOpen.h"
#include "core/MemoryFile.h"
#include "object/ListFolderTree.h"
#include "platform/sound/Sound.h"
#include "platform/sound/SoundDevice.h"
#include "port/AudioOutput.h"
#include "support/TestSupport.h"

namespace {

// The audio output, the sound device and the data folder are global settings, so SetUp keeps the
// previous output and device and TearDown puts them back.
class SoundListTest : public ::testing::Test {
 protected:
  void SetUp() override {
    // The fake output has to be in place before m_Device.Init runs at the end of SetUp.
    m_PreviousOutput = port::SetAudioOutput(&m_Output);
    m_PreviousDevice = GetSoundDevice();
    SetSoundDevice(&m_Device);
    SetDataFolder("Data");
    // Only three of these names belong in the list. The others test what Scan leaves out: another
    // extension, a folder whose name starts with a dash, and a folder beside the scanned one.
    for (const char* name : {"Data/Sounds/UI/Button Action.ogg", "Data/Sounds/b.wav", "Data/Sounds/A.wav",
                             "Data/Sounds/c.txt", "Data/Sounds/-old/d.wav", "Data/Music/m.ogg"})
      m_Folder.Write(name, "RIFF");
    ASSERT_TRUE(m_Device.Init());
  }
  void TearDown() override {
    // The list gives up its sounds while the device is still running, and the global pointer is
    // restored before m_Device itself is destroyed.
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
  // Sorting ignores case: by plain character values "UI" would come before "b.wav".
  EXPECT_EQ(names, (std::vector<std::string>{"A.wav", "b.wav", "UI/Button Action.ogg"}));
  EXPECT_EQ(m_List.GetListName().GetText(), std::string("Sounds"));
  EXPECT_STREQ(m_List.GetPath(2).GetText(), "Sounds/UI/Button Action.ogg");
  EXPECT_TRUE(m_List.GetPath(3).IsEmpty());
  EXPECT_TRUE(m_List.Contains("ui/button action.OGG"));
  // Contains wants the real extension, unlike FindSound, which also accepts the other scanned one.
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

// A lookup falls back between the two scanned extensions in both directions, so "a.ogg" finds
// A.wav. "b.mp3" finds nothing, because .mp3 is not one of them.
TEST_F(SoundListTest, FindsANameUnderTheOtherExtension) {
  m_List.Scan("Sounds", "Sounds", ".wav", ".ogg");
  EXPECT_EQ(m_List.FindSound("UI/Button Action.wav"), 2);
  EXPECT_EQ(m_List.FindSound("UI/Button Action.ogg"), 2);
  EXPECT_EQ(m_List.FindSound("a.ogg"), 0);
  EXPECT_EQ(m_List.FindSound("Missing.wav"), -1);
  EXPECT_EQ(m_List.FindSound("b.mp3"), -1);
  EXPECT_EQ(m_List.GetSoundByName("UI/Button Action.wav"), m_List.GetSound(2));
  EXPECT_EQ(m_List.GetSoundByName(nullptr), nullptr);

  // Files that do not decode stay unloaded and play nothing.
  EXPECT_FALSE(m_List.PlaySoundByName("Missing.wav"));
  // The name is found here, but the file holds just the four letters "RIFF", so decoding fails and
  // the call reports false.
  EXPECT_FALSE(m_List.PlaySoundByName("UI/Button Action.wav"));
  EXPECT_FALSE(m_List.GetSound(2)->IsLoaded());
  EXPECT_EQ(m_Device.GetPlayingList(), nullptr);
}

// A missing folder counts as zero entries and not as an error code, and playing index 0 of the
// empty list fails quietly.
TEST_F(SoundListTest, AMissingFolderGivesAnEmptyList) {
  EXPECT_EQ(m_List.Scan("Sounds", "NoSuchFolder", ".wav", ".ogg"), 0);
  EXPECT_FALSE(m_List.PlaySound(0));
}

class SoundListPlayTest : public SoundListTest {
 protected:
  void SetUp() override {
    // The base SetUp must come first, as it starts the device and writes the placeholder files
    // that two of the writes below replace. b.wav stays undecodable.
    SoundListTest::SetUp();
    m_Device.SetMasterVolumeScale(1.0f);
    m_Device.SetVoiceLimit(32);
    // The reader goes by the contents, so a WAV file may stand in for a converted ".ogg".
    std::string wave = soundtest::PcmWave(1, 16, 22050, std::string(8000, '\x10'));
    m_Folder.Write("Data/Sounds/UI/Button Action.ogg", wave);
    m_Folder.Write("Data/Sounds/A.wav", wave);
    ASSERT_EQ(m_List.Scan("Sounds", "Sounds", ".wav", ".ogg"), 3);
  }
};

TEST_F(SoundListPlayTest, PlayingByNameStartsTheSoundThenOneCopyPerUpdate) {
  // Only the ".ogg" exists; data asks for the ".wav".
  EXPECT_TRUE(m_List.PlaySoundByName("UI/Button Action.wav"));
  CSound* sound = m_List.GetSound(2);
  EXPECT_TRUE(sound->IsLoaded());
  EXPECT_TRUE(sound->IsPlaying());
  EXPECT_TRUE(m_List.IsItemLoaded(2));
  // The size is that of the 8000 sample bytes, without the WAV headers.
  EXPECT_EQ(m_List.GetItemMemorySize(2), 8000u);

  // The sound is already playing, so the second request starts a copy. The third comes in the same
  // update and is refused, which leaves two voices and one copy in the chain.
  EXPECT_TRUE(m_List.PlaySoundByName("UI/Button Action.wav"));
  EXPECT_FALSE(m_List.PlaySoundByName("UI/Button Action.wav"));
  EXPECT_EQ(m_Device.CountPlaying(-1), 2u);
  ASSERT_NE(sound->GetNextCopy(), nullptr);
  EXPECT_EQ(sound->GetNextCopy()->GetNextCopy(), nullptr);

  // Tick begins a new update, so one more copy may start.
  m_Device.Tick();
  m_List.DoItemAction(2);
  EXPECT_EQ(m_Device.CountPlaying(-1), 3u);
}

TEST_F(SoundListPlayTest, CopiesOfADeferredItemCompleteOnFirstUse) {
  CSound* copy = m_List.GetSoundCopy(0);
  ASSERT_NE(copy, nullptr);
  EXPECT_EQ(m_List.GetCopiesHandedOut(0), 1u);
  // The list's own sound is not decoded yet, so the copy keeps a pointer to it and fetches the
  // data later.
  EXPECT_EQ(copy->GetPendingSource(), m_List.GetSound(0));
  EXPECT_FALSE(m_List.IsItemLoaded(0));

  // Playing the copy first loads the list's sound, then starts only the copy.
  EXPECT_TRUE(copy->Play(0));
  EXPECT_EQ(copy->GetListIndex(), 0);
  EXPECT_TRUE(m_List.IsItemLoaded(0));
  EXPECT_FALSE(m_List.GetSound(0)->IsPlaying());
  EXPECT_TRUE(copy->IsPlaying());
  CSound::StopAndDelete(copy);
  m_List.ReleaseSoundCopy(0);
  // One copy was handed out, so the second release finds the count at 0 and must leave it there.
  m_List.ReleaseSoundCopy(0);
  EXPECT_EQ(m_List.GetCopiesHandedOut(0), 0u);
  EXPECT_EQ(m_List.GetSoundCopy(3), nullptr);
  EXPECT_EQ(m_List.GetSoundCopy(-1), nullptr);
  EXPECT_GE(m_List.GetItemStats(0)->m_Loads, 2u);
}

TEST_F(SoundListPlayTest, PreloadingReadsFilesAndReloadingDefersAgain) {
  // Preloading reads the bytes into memory files, and the pending names change to memory names.
  // This works for b.wav too, since nothing is decoded yet.
  m_List.PreloadAll();
  uint32_t id = 0;
  for (int32_t i = 0; i < m_List.GetCount(); ++i)
    EXPECT_TRUE(ParseMemoryFileName(m_List.GetSound(i)->GetPendingFileName().GetText(), id)) << i;
  EXPECT_FALSE(m_List.IsItemLoaded(0));
  m_List.LoadItem(0);
  EXPECT_FALSE(m_List.IsItemLoaded(0));  // the bytes are read; decoding waits
  EXPECT_TRUE(m_List.PlaySound(0));

  m_List.ReloadItem(0);
  // The sound is fetched again after the reload. Its pending name is the path on disk once more,
  // so the next use reads the file anew.
  CSound* after = m_List.GetSound(0);
  EXPECT_NE(after, nullptr);
  EXPECT_FALSE(after->IsLoaded());
  EXPECT_STREQ(after->GetPendingFileName().GetText(), "Sounds/A.wav");
  EXPECT_EQ(m_List.GetItemStats(0)->m_Unloads, 1u);
  EXPECT_EQ(m_Device.GetLoadedSounds(), 0u);
  // An unloaded item is left as it is.
  m_List.ReloadItem(1);
  EXPECT_EQ(m_List.GetItemStats(1)->m_Unloads, 0u);
}

TEST_F(SoundListPlayTest, AliasesPathsAndTheFolderTree) {
  EXPECT_TRUE(m_List.AddAlias("Click.wav", "UI/Button Action.ogg"));
  // An alias is accepted only if its target can be found.
  EXPECT_FALSE(m_List.AddAlias("Nothing.wav", "Missing.wav"));
  EXPECT_EQ(m_List.FindSound("click.WAV"), 2);
  // Aliases follow the same lookup rules as real names: case does not matter, and the other
  // extension works too.
  EXPECT_EQ(m_List.FindSound("Click.ogg"), 2);
  EXPECT_STREQ(m_List.GetPathByName("Click.wav").GetText(), "Sounds/UI/Button Action.ogg");
  EXPECT_TRUE(m_List.GetPathByName("Missing.wav").IsEmpty());
  EXPECT_STREQ(m_List.GetListTypeName(), "Sound List");
  EXPECT_STREQ(m_List.GetItemActionName(), "Play");

  CListFolderTree* tree = m_List.GetFolderTree();
  ASSERT_NE(tree, nullptr);
  // The alias adds no entry of its own, so the tree still has three items.
  EXPECT_EQ(tree->GetItemCount(), 3);
  EXPECT_EQ(tree->GetChildCount(tree->GetRoot()), 3);  // A.wav, b.wav and the folder UI
}

}  // namespace
