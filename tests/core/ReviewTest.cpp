// Cases that cut across the file, compression and profiling layers: which path a name
// opens under each flag, streams that end before their stated size, compression onto an
// existing file, and call weights in the cost order.
#include "core/CompressedBlock.h"
#include "core/File.h"
#include "core/FileOpen.h"
#include "core/MemoryFile.h"
#include "core/Profiling.h"
#include "port/Clock.h"
#include "support/TestSupport.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <string>

namespace {

using testsupport::TempDataFolder;

// Points the data folder at Data for each test and back to the current folder afterwards, because
// the setting is shared by the whole process. The temporary folder is a member, so it exists
// before SetUp runs and outlives TearDown.
class DataFolderTest : public ::testing::Test {
 protected:
  void SetUp() override { SetDataFolder("Data"); }
  void TearDown() override { SetDataFolder("."); }
  TempDataFolder m_Folder;
};

TEST_F(DataFolderTest, EachFlagChoosesTheDataPathOrTheNameUnchanged) {
  // kNowhere marks a row where the open itself must fail.
  enum Where { kNowhere, kDataPath, kUnchanged };
  struct Case {
    uint32_t Flags;
    bool InData, Plain;  // which of Data/<name> and <name> exist beforehand
    Where Opens;
  };
  // With 0x4 or 0x2 the data path wins when both files exist, and the plain name is the fallback.
  // Adding 0x20 leaves only the plain name, so a file present just in Data is not found. 0x44
  // opens neither, though both exist. The rows with 0x3 and 0x2002 take the data path even when
  // only the plain file exists, and adding 0x20 to them turns them to the plain name.
  const Case cases[] = {
      {0x4, true, true, kDataPath},    {0x4, false, true, kUnchanged},   {0x24, true, false, kNowhere},
      {0x24, true, true, kUnchanged},  {0x44, true, true, kNowhere},     {0x2, true, true, kDataPath},
      {0x2, false, true, kUnchanged},  {0x22, true, false, kNowhere},    {0x3, false, true, kDataPath},
      {0x23, true, false, kUnchanged}, {0x2002, false, true, kDataPath}, {0x2022, true, true, kUnchanged},
  };
  // These files make both Levels folders exist, so a row that creates a file cannot fail merely
  // for lack of a folder.
  m_Folder.Write("Data/Levels/keep", "");
  m_Folder.Write("Levels/keep", "");
  int index = 0;
  for (const Case& c : cases) {
    // Each row gets a name of its own, so a file created or changed by one row cannot influence
    // the next.
    const std::string name = "Levels/f" + std::to_string(index++) + ".txt";
    const std::string inData = "Data/" + name;
    if (c.InData) m_Folder.Write(inData, "data");
    if (c.Plain) m_Folder.Write(name, "plain");
    // A missing file reads as "-", which differs from both prepared contents, so a file created by
    // mistake shows up in the comparison too.
    auto contents = [&](const std::string& path) {
      return m_Folder.Exists(path) ? m_Folder.Read(path) : "-";
    };
    // Taken before the open, since opening for writing may already create or change a file.
    const std::string before[] = {contents(inData), contents(name)};

    CFile file;
    const bool opened = CFile_Open(file, name.c_str(), c.Flags);
    ASSERT_EQ(opened, c.Opens != kNowhere) << name << " flags 0x" << std::hex << c.Flags;
    if (!opened) continue;
    const std::string& target = c.Opens == kDataPath ? inData : name;
    const std::string& other = c.Opens == kDataPath ? name : inData;
    const std::string& otherBefore = c.Opens == kDataPath ? before[1] : before[0];
    if ((c.Flags & kOpenWrite) == 0) {
      std::string bytes(file.GetSize(), '\0');
      // The buffer is sized from the stated size and then cut to the count actually read, so a
      // short read fails the comparison instead of passing as padding.
      bytes.resize(file.Read(bytes.data(), static_cast<uint32_t>(bytes.size())));
      EXPECT_EQ(bytes, contents(target)) << name;
    } else {
      file.WriteTextC("W");
      ASSERT_TRUE(file.Close()) << name;
      // Looking for the letter anywhere accepts a write that replaces the old contents as well as
      // one that leaves part of them in place. The file is closed first so that the bytes have
      // reached the disk.
      EXPECT_NE(contents(target).find('W'), std::string::npos) << name;
    }
    // The path not chosen must keep its contents, or stay absent; this catches an open that
    // touches both.
    EXPECT_EQ(contents(other), otherBefore) << name;
  }
}

TEST_F(DataFolderTest, CompressedUpdateReplacesAnExistingFileAndReportsAMissingOne) {
  std::string text;
  for (int i = 0; i < 50; ++i) text += "compressible text ";
  // The text is 50 times 18, or 900 characters, and its compressed form is far shorter than these
  // 4000 bytes. Anything of the old file showing through after the update would spoil the read
  // back.
  m_Folder.Write("Data/c.dat", std::string(4000, 'o'));  // longer than the block to come
  CFile file;
  // No create flag is given, so this open relies on the file already being there.
  ASSERT_TRUE(CFile_Open(file, "c.dat", kOpenWrite | kOpenCompressed));
  file.WriteTextC(text.c_str());
  ASSERT_TRUE(file.Close());
  ASSERT_TRUE(CFile_Open(file, "c.dat", kOpenRead | kOpenCompressed));
  std::string back(file.GetSize(), '\0');
  back.resize(file.Read(back.data(), static_cast<uint32_t>(back.size())));
  // Equality covers the length too: the size reported for a compressed file is that of the
  // unpacked text.
  EXPECT_EQ(back, text);
  file.Close();

  // Without a file to update the data cannot land: the close says so and creates nothing.
  ASSERT_TRUE(CFile_Open(file, "missing.dat", kOpenWrite | kOpenCompressed));
  file.WriteTextC(text.c_str());
  // The open and the write succeed because the data is put in place only on closing. A caller who
  // ignores the result of Close would not learn that the text was lost.
  EXPECT_FALSE(file.Close());
  EXPECT_FALSE(m_Folder.Exists("Data/missing.dat"));
}

TEST_F(DataFolderTest, DamagedCompressedContentIsReadPlainly) {
  CFile file;
  ASSERT_TRUE(CFile_Open(file, "whole.dat", kOpenCreate | kOpenWrite | kOpenCreateFolders | kOpenCompressed));
  file.WriteTextC("a text long enough to be worth compressing, compressing, compressing");
  ASSERT_TRUE(file.Close());
  // Read as raw bytes, so the cases below can damage the stored form directly.
  const std::string whole = m_Folder.Read("Data/whole.dat");

  // The stored form starts with a marker byte and two 4-byte lengths. The second case overwrites
  // bytes 5 to 8, the second length, with 0x7FFFFFFF, a claim of about 2 GB that the file cannot
  // back up.
  const std::string cases[] = {
      whole.substr(0, whole.size() - 3),                                          // cut short
      whole.substr(0, 5) + std::string("\xFF\xFF\xFF\x7F", 4) + whole.substr(9),  // huge claim
      std::string("\x01", 1),                                                     // a marker and nothing else
      std::string("\x01zz", 3),
  };
  for (const std::string& bytes : cases) {
    m_Folder.Write("Data/bad.dat", bytes);
    for (uint32_t flags : {0x804u, 0xA04u}) {
      // Damage does not make the open fail: the reader receives the stored bytes unchanged, marker
      // included, under either set of flags.
      ASSERT_TRUE(CFile_Open(file, "bad.dat", flags)) << std::hex << flags;
      std::string back(file.GetSize(), '\0');
      back.resize(file.Read(back.data(), static_cast<uint32_t>(back.size())));
      EXPECT_EQ(back, bytes) << std::hex << flags;
    }
  }
}

// A stream that states a size but holds fewer bytes, as a file truncated while open or an
// archive entry cut short does.
class ShortStream : public CFileStream {
 public:
  ShortStream(std::string bytes, uint32_t statedSize) : m_Bytes(std::move(bytes)), m_StatedSize(statedSize) {}
  uint32_t Read(void* bytes, uint32_t count) override {
    // Seek accepts positions past the end, so the comparison must come before the subtraction:
    // with 3 bytes and position 10 the unsigned difference would wrap to 4294967289.
    uint32_t left = m_Position < m_Bytes.size() ? static_cast<uint32_t>(m_Bytes.size()) - m_Position : 0;
    uint32_t n = std::min(count, left);
    std::memcpy(bytes, m_Bytes.data() + m_Position, n);
    m_Position += n;
    return n;
  }
  bool Seek(uint32_t position) override {
    m_Position = position;
    return true;
  }
  bool SeekRelative(int32_t offset) override {
    // A negative offset works through unsigned wraparound: position 5 with offset -2 adds
    // 0xFFFFFFFE and gives 3.
    m_Position += static_cast<uint32_t>(offset);
    return true;
  }
  int32_t Tell() override { return static_cast<int32_t>(m_Position); }
  // Deliberately independent of the bytes held, so a reader that trusts the size asks for more
  // than Read can deliver.
  uint32_t GetSize() override { return m_StatedSize; }

 private:
  std::string m_Bytes;
  uint32_t m_StatedSize;
  uint32_t m_Position = 0;
};

std::string LengthPrefixed(uint32_t length, const std::string& bytes) {
  // The length need not match the bytes that follow, which lets a test claim more than it
  // supplies. The explicit count of 4 is needed because a small length contains zero bytes, which
  // would otherwise end the string early.
  return std::string(reinterpret_cast<const char*>(&length), 4) + bytes;
}

TEST(ShortStreams, ReadersStopAtTheRealEndAndReportIt) {
  {
    CFile file;
    file.Attach(new ShortStream("", 1000), kOpenRead);
    DString line;
    // With no bytes at all the result is failure, not an empty line, even though the stated size
    // says 1000 bytes remain.
    EXPECT_FALSE(file.ReadLine(line));
  }
  {
    CFile file;
    file.Attach(new ShortStream("first\r\nlast", 1000), kOpenRead);
    DString line;
    ASSERT_TRUE(file.ReadLine(line));
    EXPECT_STREQ(line.GetText(), "first");
    ASSERT_TRUE(file.ReadLine(line));
    // The last line has no line break but still counts as a line; only the call after it fails.
    EXPECT_STREQ(line.GetText(), "last");
    EXPECT_FALSE(file.ReadLine(line));
  }
  {
    CFile source, target;
    source.Attach(new ShortStream("abc", 1000), kOpenRead);
    target.Attach(new CMemoryFile, 0);
    // Copying 3 of the 1000 stated bytes counts as a failure.
    EXPECT_FALSE(source.CopyTo(target));
  }
  {
    CFile file;
    file.Attach(new ShortStream(LengthPrefixed(5, "ab"), 1000), kOpenRead);
    char buffer[16];
    // The claimed length 5 fits the 16-byte buffer, so the failure comes from the two bytes
    // present and not from lack of room.
    EXPECT_FALSE(file.ReadCString(buffer, sizeof(buffer)));
    EXPECT_EQ(errno, 34);
    // The failed read has moved the position, so the second reader needs a rewind to meet the same
    // length.
    file.Seek(0);
    char* text = nullptr;
    EXPECT_FALSE(file.ReadCStringAlloc(&text));
    EXPECT_EQ(text, nullptr);
  }
  {
    std::string header("\x01", 1);
    // Marker, lengths 10 and 20, then 3 bytes of content: fewer than either length promises.
    header += LengthPrefixed(10, "").substr(0, 4) + LengthPrefixed(20, "").substr(0, 4) + "xyz";
    CFile file;
    file.Attach(new ShortStream(header, 1000), kOpenRead);
    uint32_t size = 0;
    uint8_t* bytes = ReadCompressedBlock(file, size);
    EXPECT_EQ(bytes, nullptr);
    // Freeing null does nothing; the call matters when the expectation above fails and a block was
    // returned after all.
    std::free(bytes);
  }
}

// The third argument makes the difference under test: this zone divides its calls by 1, while a
// zone left at the default divides them by 1000.
CProfileZone g_Frequent("Review_Frequent", 0, 1.0f);
CProfileZone g_FrequentDefault("Review_FrequentDefault");
CProfileZone g_Heavy("Review_Heavy");

TEST(ProfileCost, CallWeightsDecideHowMuchCallsCount) {
  // Time moves only through Advance, so the durations below are exact.
  port::FakeClock clock;
  const int64_t ms = port::kPerformanceFrequency / 1000;
  RequestProfiling(true);
  BeginProfileFrame();
  EndProfileFrame();

  BeginProfileFrame();
  // The clock stands still in this loop, so both zones record ten calls and no time, and only
  // their call weights can separate them.
  for (int i = 0; i < 10; ++i) {
    CProfileZoneScope frequent(g_Frequent);
    CProfileZoneScope frequentDefault(g_FrequentDefault);
  }
  {
    CProfileZoneScope heavy(g_Heavy);
    clock.Advance(6 * ms);
  }
  // This millisecond passes outside the named zones and falls to the root, making the frame 7 ms
  // long.
  clock.Advance(ms);
  EndProfileFrame();
  SortProfileZones();

  // Costs: Frequent 10 / 1; Heavy (4 x 6 + 6) / 7; the root (4 x 1 + 7) / 7; FrequentDefault
  // 10 / 1000.
  CProfileZoneRegistry& zones = GetProfileZones();
  const int32_t frequent = zones.Find("Review_Frequent");
  const int32_t heavy = zones.Find("Review_Heavy");
  const int32_t root = zones.Find("Everything");
  const int32_t frequentDefault = zones.Find("Review_FrequentDefault");
  // Sorting puts the highest cost first, so a smaller position means a costlier zone: 10, then 30
  // / 7 or about 4.3, then 11 / 7 or about 1.6, then 0.01.
  EXPECT_LT(frequent, heavy);
  EXPECT_LT(heavy, root);
  EXPECT_LT(root, frequentDefault);

  RequestProfiling(false);
  BeginProfileFrame();
  EndProfileFrame();
}

}  // namespace
