/*
 * Writes an object as a binary record in memory, changes or cuts the bytes, and reads them back to
 * see what the reader accepts. WriteRecord and ReadRecord wrap the two directions, so the tests
 * deal in plain byte strings. A record opens with two four-byte floats, the format number at
 * offset 0 and the class version at offset 4.
 */
#include "object/ObjectBinary.h"

#include <cstring>
#include <random>
#include <string>

#include <gtest/gtest.h>

#include "PersistenceFixtures.h"
#include "core/MemoryFile.h"
#include "object/ObjectFile.h"

using namespace persistence_test;

namespace {

std::string WriteRecord(CObject& object) {
  CObjectFile file;
  file.OpenOnStream(new CMemoryFile, kOpenWrite, true);
  object.WriteBinary(&file);
  auto* memory = static_cast<CMemoryFile*>(file.GetStream());
  // The bytes are copied out while `file` still lives, because the buffer belongs to its stream.
  return std::string(reinterpret_cast<const char*>(memory->GetBuffer()), memory->GetSize());
}

bool ReadRecord(CObject& object, const std::string& bytes, int32_t* position = nullptr) {
  CObjectFile file;
  auto* memory = new CMemoryFile;
  memory->Write(bytes.data(), static_cast<uint32_t>(bytes.size()));
  // Writing leaves the position at the end; without the rewind every read would begin past the
  // last byte.
  memory->Seek(0);
  file.OpenOnStream(memory, kOpenRead, true);
  bool ok = CObject_ReadBin(&object, &file);
  if (position) *position = file.Tell();
  return ok;
}

void PutFloat(std::string& bytes, size_t at, float value) { std::memcpy(&bytes[at], &value, 4); }

TEST(ObjectBinary, RecordRoundTrips) {
  CPersistDerived written;
  written.ResetAllPropertiesToDefault();
  written.m_Count = 11;
  written.m_Size = -4;
  written.m_Extra = 1 << 20;
  std::string bytes = WriteRecord(written);
  float format, version;
  std::memcpy(&format, bytes.data(), 4);
  std::memcpy(&version, bytes.data() + 4, 4);
  EXPECT_EQ(format, 27.0f);
  EXPECT_EQ(version, CPersistDerived::SGetClassInfo()->GetVersion());

  CPersistDerived read;
  read.ResetAllPropertiesToDefault();
  ASSERT_TRUE(ReadRecord(read, bytes));
  EXPECT_TRUE(read.IsEqualTo(&written));
}

TEST(ObjectBinary, OtherFormatsAndVersionsAreRefused) {
  CPersistDerived written;
  written.ResetAllPropertiesToDefault();
  std::string good = WriteRecord(written);
  float version = CPersistDerived::SGetClassInfo()->GetVersion();
  struct Case {
    const char* name;
    float format, version;
    // 4 means the format alone was enough to refuse, 8 that the version had been read too.
    int32_t stopsAt;  // file position after the refusal
  };
  const Case cases[] = {
      {"older format", 26.0f, version, 8},
      {"newer format", 28.0f, version, 8},
      {"format below 4", 3.5f, version, 4},
      {"an ancestor gained a property", 27.0f, version + 3 * 7, 8},
      {"class gained a property", 27.0f, version + 7, 8},
  };
  for (const Case& c : cases) {
    // Each case patches a fresh copy, so one wrong header can't hide the next.
    std::string bytes = good;
    PutFloat(bytes, 0, c.format);
    PutFloat(bytes, 4, c.version);
    CPersistDerived read;
    int32_t position = -1;
    EXPECT_FALSE(ReadRecord(read, bytes, &position)) << c.name;
    EXPECT_EQ(position, c.stopsAt) << c.name;
  }
}

TEST(ObjectBinary, TruncatedAndGarbageRecordsAnswerFalse) {
  CPersistDerived written;
  written.ResetAllPropertiesToDefault();
  std::string good = WriteRecord(written);
  // Covers every strict prefix, from empty to one byte short; the full length is left out because
  // it reads well.
  for (size_t length = 0; length < good.size(); ++length) {
    CPersistDerived read;
    EXPECT_FALSE(ReadRecord(read, good.substr(0, length))) << length << " bytes";
  }
  // The fixed seed gives the same 200 inputs on each run.
  std::mt19937 random(1234);
  for (int i = 0; i < 200; ++i) {
    std::string bytes(random() % 64, '\0');
    for (char& byte : bytes) byte = static_cast<char>(random());
    // Odd rounds get a valid header, so reading goes on into the random bytes behind it. The
    // replaced length is capped at the string's own: 5 random bytes stay 5.
    if (i % 2)
      bytes.replace(0, std::min<size_t>(8, bytes.size()), good.substr(0, std::min<size_t>(8, bytes.size())));
    CPersistDerived read;
    // The answer is ignored, since random bytes may form a valid record; the read only has to
    // return.
    ReadRecord(read, bytes);
  }
}

}  // namespace
