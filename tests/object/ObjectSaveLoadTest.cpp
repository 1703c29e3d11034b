/*
 * Saves and loads whole objects through named files, memory buffers and streams, with a temporary
 * folder for each test that needs the disk. LoadFromFile fills an existing object, while the Load
 * and Create functions make one of the class named in the data and leave it to the caller to
 * delete. A save compares before it writes, so unchanged content keeps the file's time. The
 * failure tests fix which errors give false or null and which end the program.
 */
#include "object/ObjectSaveLoad.h"

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <string>

#include <gtest/gtest.h>

#include "PersistenceFixtures.h"
#include "core/MemoryFile.h"
#include "object/ObjectBinary.h"
#include "object/ObjectFile.h"
#include "object/ObjectText.h"
#include "support/TestSupport.h"

using namespace persistence_test;
namespace fs = std::filesystem;

namespace {

DString PathOf(const testsupport::TempDataFolder& folder, const char* name) {
  return DString(folder.File(name).c_str());
}

void MakeOld(const std::string& path) {
  // Two days back is far enough that a rewrite shows as a new time even where file times are
  // coarse.
  fs::last_write_time(path, fs::file_time_type::clock::now() - std::chrono::hours(48));
}

TEST(ObjectSaveLoad, SavingUnchangedContentLeavesTheFileAlone) {
  testsupport::TempDataFolder folder;
  DString path = PathOf(folder, "Base.txt");
  CPersistBase object;
  object.ResetAllPropertiesToDefault();
  object.m_Count = 8;
  ASSERT_TRUE(object.SaveToFile(path, kOpenUnchangedName));
  // Only Count appears, because properties at their default are not written.
  EXPECT_EQ(folder.Read("Base.txt"), "CPersistBase\r\n{\r\n\tCount=8\r\n}\r\n");

  MakeOld(folder.File("Base.txt"));
  // The time is read back and not computed, so any rounding by the file system is already in it.
  auto stamp = fs::last_write_time(folder.File("Base.txt"));
  ASSERT_TRUE(object.SaveToFile(path, kOpenUnchangedName));
  // An equal time proves the second save did not write at all; comparing the content alone could
  // not show that.
  EXPECT_EQ(fs::last_write_time(folder.File("Base.txt")), stamp);

  object.m_Count = 9;
  ASSERT_TRUE(object.SaveToFile(path, kOpenUnchangedName));
  EXPECT_NE(fs::last_write_time(folder.File("Base.txt")), stamp);
  EXPECT_EQ(folder.Read("Base.txt"), "CPersistBase\r\n{\r\n\tCount=9\r\n}\r\n");
}

// A text editor's save: UTF-8's mark before the class line, LF or CR LF, blanks or tabs.
// The mark names the encoding; it is no part of the class name.
TEST(ObjectSaveLoad, AUtf8MarkBeforeTheClassLineIsAnEncodingMark) {
  testsupport::TempDataFolder folder;
  const std::string mark = "\xEF\xBB\xBF";
  // The third text also has blanks between the mark and the class name, and no line end after the
  // closing brace.
  for (const std::string& text :
       {mark + "CPersistBase\r\n{\r\n\tCount=8\r\n}\r\n", mark + "CPersistBase\n{\n    Count=8\n}\n",
        mark + "  CPersistBase\n{\n\t\tCount=8\n}"}) {
    SCOPED_TRACE(text);
    folder.Write("Marked.txt", text);
    CObject* object =
        LoadObjectFromFile(PathOf(folder, "Marked.txt"), kOpenUnchangedName, false, nullptr, false);
    ASSERT_NE(object, nullptr);
    ASSERT_TRUE(object->IsKindOf(CPersistBase::SGetClassInfo()));
    EXPECT_EQ(static_cast<CPersistBase*>(object)->m_Count, 8);
    delete object;
    CPersistBase into;
    // Runs the same bytes through the other way in, with the in-memory flag as well.
    ASSERT_TRUE(into.LoadFromFile(PathOf(folder, "Marked.txt"), kOpenUnchangedName | kOpenInMemory));
    EXPECT_EQ(into.m_Count, 8);
  }
}

// Loading with save back must not renumber a file: identities are the file's own, not
// whatever the process handed out before.
TEST(ObjectSaveLoad, AnUnchangedFileThatKeepsReferencesSavesBackAsItWas) {
  testsupport::TempDataFolder folder;
  DString path = PathOf(folder, "Node.txt");
  CPersistNode node;
  node.ResetAllPropertiesToDefault();
  node.m_Value = 3;
  // A node that points at itself gives a file with a reference but just one object, numbered 1.
  node.m_pLink = &node;
  ASSERT_TRUE(node.SaveToFile(path, kOpenUnchangedName));
  const std::string saved = folder.Read("Node.txt");
  EXPECT_NE(saved.find("Object ID=0x00000001"), std::string::npos) << saved;
  MakeOld(folder.File("Node.txt"));
  auto stamp = fs::last_write_time(folder.File("Node.txt"));

  CPersistBase others[3];
  // Uses up identities in this process. If a save took its numbers from there, the node would no
  // longer be number 1 and the file would change.
  for (CPersistBase& other : others) GetObjectIdentity(&other);
  // The third argument asks for the save back, the last one keeps references, which the self-link
  // needs.
  CObject* loaded = LoadObjectFromFile(path, kOpenUnchangedName, true, nullptr, true);
  ASSERT_NE(loaded, nullptr);
  EXPECT_EQ(static_cast<CPersistNode*>(loaded)->m_pLink, loaded);
  EXPECT_EQ(folder.Read("Node.txt"), saved);
  EXPECT_EQ(fs::last_write_time(folder.File("Node.txt")), stamp);

  // A real change must still reach the disk, so the unchanged time above was not just a save that
  // never writes.
  static_cast<CPersistNode*>(loaded)->m_Value = 4;
  ASSERT_TRUE(loaded->SaveToFile(path, kOpenUnchangedName));
  EXPECT_NE(fs::last_write_time(folder.File("Node.txt")), stamp);
  EXPECT_NE(folder.Read("Node.txt").find("Value=4"), std::string::npos);
  delete loaded;
}

TEST(ObjectSaveLoad, AFailedSaveKeepsTheOldFile) {
  testsupport::TempDataFolder folder;
  folder.Write("Locked.txt", "old");
  fs::permissions(folder.File("Locked.txt"), fs::perms::owner_read);
  CPersistBase object;
  object.ResetAllPropertiesToDefault();
  EXPECT_FALSE(object.SaveToFile(PathOf(folder, "Locked.txt"), kOpenUnchangedName));
  // The flag skips the check made up front, so here the write itself has to fail without harming
  // the old content.
  EXPECT_FALSE(object.SaveToFile(PathOf(folder, "Locked.txt"), kOpenUnchangedName | kSaveNoWritableCheck));
  EXPECT_EQ(folder.Read("Locked.txt"), "old");
  fs::permissions(folder.File("Locked.txt"), fs::perms::owner_all);
  // A save does not create a missing folder.
  EXPECT_FALSE(object.SaveToFile(PathOf(folder, "NoFolder/New.txt"), kOpenUnchangedName));
}

TEST(ObjectSaveLoad, CompressedSavesReadBack) {
  testsupport::TempDataFolder folder;
  DString path = PathOf(folder, "Packed.txt");
  CPersistBase object;
  object.ResetAllPropertiesToDefault();
  object.m_Size = 77;
  ASSERT_TRUE(object.SaveToFile(path, kOpenUnchangedName | kSaveCompressed));
  // The plain line must not be found in the file, or nothing was compressed.
  EXPECT_EQ(folder.Read("Packed.txt").find("Size=77"), std::string::npos);
  CPersistBase read;
  EXPECT_TRUE(read.LoadFromFile(path, kOpenUnchangedName | kSaveCompressed));
  EXPECT_EQ(read.m_Size, 77);

  CPersistNode node;
  node.ResetAllPropertiesToDefault();
  // The node class, whose files carry object numbers, is refused compression, and the refusal
  // leaves no file behind.
  EXPECT_FALSE(node.SaveToFile(PathOf(folder, "Node.txt"), kOpenUnchangedName | kSaveCompressed));
  EXPECT_FALSE(folder.Exists("Node.txt"));
}

TEST(ObjectSaveLoad, LoadingAMissingFileResetsToDefaults) {
  testsupport::TempDataFolder folder;
  CPersistBase object;
  object.m_Count = 99;
  EXPECT_FALSE(object.LoadFromFile(PathOf(folder, "Missing.txt"), kOpenUnchangedName));
  // 3 is the default: a failed load does not leave the old 99 in place.
  EXPECT_EQ(object.m_Count, 3);
}

TEST(ObjectSaveLoad, LoadFromFileReadsAndNamesTheFileWhileReading) {
  testsupport::TempDataFolder folder;
  folder.Write("Base.txt", "CPersistBase\r\n{\r\n\tSize=6\r\n}\r\n");
  CPersistBase object;
  object.m_Count = 99;
  EXPECT_TRUE(object.LoadFromFile(PathOf(folder, "Base.txt"), kOpenUnchangedName));
  // The file has no Count line, so the object was reset before reading; otherwise 99 would remain.
  EXPECT_EQ(object.m_Count, 3);
  EXPECT_EQ(object.m_Size, 6);
  // The name is back to its resting value after the load, so a later error is not blamed on this
  // file.
  EXPECT_STREQ(LastFileOpened.GetText(), "Program.EXE");
}

TEST(ObjectSaveLoad, LoadsUtf16Text) {
  testsupport::TempDataFolder folder;
  // The UTF-16 mark for low byte first, so the loop below puts a zero after each character.
  std::string bytes = "\xFF\xFE";
  for (char c : std::string("CPersistBase\r\n{\r\n\tOldSize=7\xE9\r\n\tCount=4\r\n}\r\n")) {
    bytes += c;
    bytes += '\0';
  }
  // The byte after E9 is its high half: 00E9 becomes 01E9, which no longer fits in 8 bits.
  bytes[bytes.find("\xE9") + 1] = '\x01';  // a character beyond 8 bits: the line stays UTF-16
  folder.Write("Wide.txt", bytes);
  CPersistBase object;
  EXPECT_TRUE(object.LoadFromFile(PathOf(folder, "Wide.txt"), kOpenUnchangedName | kOpenInMemory));
  EXPECT_EQ(object.m_Count, 4);
  // The OldSize line fills m_Size. Only a non-zero value is required, since the digit is followed
  // by a stray character.
  EXPECT_NE(object.m_Size, 0);
}

TEST(ObjectSaveLoad, LoadObjectFromFileWithSaveBackWritesTheCurrentForm) {
  testsupport::TempDataFolder folder;
  // An old form in three ways: the class name lacks its C, Count=3 merely repeats the default, and
  // OldSize is the former name of Size. The save back keeps just Size=5 under the current class
  // name.
  folder.Write("Old.txt", "PersistDerived\r\n{\r\nCount=3\r\nOldSize=5\r\n}\r\n");
  CObject* out = nullptr;
  CObject* object = LoadObjectFromFile(PathOf(folder, "Old.txt"), kOpenUnchangedName, true, &out, false);
  ASSERT_NE(object, nullptr);
  EXPECT_EQ(out, object);
  EXPECT_EQ(object->GetClassInfo(), CPersistDerived::SGetClassInfo());
  EXPECT_EQ(static_cast<CPersistDerived*>(object)->m_Size, 5);
  EXPECT_EQ(folder.Read("Old.txt"), "CPersistDerived\r\n{\r\n\tSize=5\r\n}\r\n");
  delete object;
}

TEST(ObjectSaveLoad, AFailedLoadDeletesTheObjectAndItsFixups) {
  testsupport::TempDataFolder folder;
  // The first node points forward at an object that never comes: the read fails at the end
  // of the file with a fix-up pending into the node being deleted.
  folder.Write("Cut.txt", "CPersistNode\r\n{\r\n\tObject ID=0x1\r\n\tLink=0x2\r\n");
  // A non-null start shows that a failed load really clears the caller's pointer.
  CObject* out = reinterpret_cast<CObject*>(1);
  EXPECT_EQ(LoadObjectFromFile(PathOf(folder, "Cut.txt"), kOpenUnchangedName, false, &out, true), nullptr);
  EXPECT_EQ(out, nullptr);
}

TEST(ObjectSaveLoad, UnknownClassInAFileByNameIsFatal) {
  testsupport::TempDataFolder folder;
  folder.Write("Bad.txt", "CNoSuchClassHere\r\n{\r\n}\r\n");
  testsupport::FatalCapture capture;
  int code = testsupport::CaptureExit(
      [&] { LoadObjectFromFile(PathOf(folder, "Bad.txt"), kOpenUnchangedName, false, nullptr, false); });
  // The load ended in an exit and never returned, so the file name is put back by hand; later
  // tests would otherwise see Bad.txt.
  LastFileOpened = "Program.EXE";
  EXPECT_EQ(code, -1);
  ASSERT_EQ(capture.Boxes().size(), 1u);
  EXPECT_EQ(capture.Boxes()[0].Title, "FATAL ERROR!");
  EXPECT_NE(
      capture.Boxes()[0].Text.find("The bad class name is used in the file \"" + folder.File("Bad.txt")),
      std::string::npos);
}

TEST(ObjectSaveLoad, CopyThroughMemoryGivesAnEqualObject) {
  CPersistDerived original;
  original.ResetAllPropertiesToDefault();
  original.m_Count = 1;
  original.m_Size = 2;
  original.m_Extra = 3;
  uint32_t size = 0;
  void* buffer = original.WriteTextToMemory(size);
  ASSERT_NE(buffer, nullptr);
  std::string text(static_cast<const char*>(buffer), size);
  // Text made for memory carries an object number, which must not disturb the comparison of the
  // copy with its original.
  EXPECT_NE(text.find("Object ID="), std::string::npos);

  CObject* copy = CreateObjectFromMemory(buffer, size);
  ASSERT_NE(copy, nullptr);
  EXPECT_TRUE(copy->IsEqualTo(&original));
  // Asks for the class of the stored object without handing out an object to delete.
  EXPECT_EQ(GetClassOfStoredObject(buffer, size), CPersistDerived::SGetClassInfo());
  delete copy;
  // The buffer belongs to the caller and is released with free, not delete.
  std::free(buffer);

  const char junk[] = "CNoSuchClassHere\r\n{\r\n}\r\n";
  // An unknown class in memory just gives null, whereas in a file loaded by name it is fatal. The
  // -1 leaves the terminating zero out of the data.
  EXPECT_EQ(CreateObjectFromMemory(junk, sizeof junk - 1), nullptr);
  EXPECT_EQ(GetClassOfStoredObject(junk, sizeof junk - 1), nullptr);
}

CPersistChain* MakeChain(int length) {
  auto* head = new CPersistChain;
  CPersistChain* last = head;
  // Counting starts at 1 because the head is already the first link: length 3 adds two more.
  for (int i = 1; i < length; ++i) {
    auto* next = new CPersistChain;
    last->m_pNext = next;
    last = next;
  }
  return head;
}

TEST(ObjectSaveLoad, NestingBeyondAnyRealDataIsRefusedWithoutAReport) {
  testsupport::FatalCapture capture;
  // The depth limit lies between these two: 200 nested objects must pass and 300 must be refused,
  // in text and in binary alike.
  for (int length : {200, 300}) {
    CPersistChain* chain = MakeChain(length);
    uint32_t size = 0;
    void* text = chain->WriteTextToMemory(size);
    CObjectFile binary;
    binary.OpenOnStream(new CMemoryFile, kOpenCreate | kOpenWrite, true);
    chain->WriteBinary(&binary);
    // The same file is read next, so it has to go back to the first record.
    binary.Seek(0);

    CObject* copy = CreateObjectFromMemory(text, size);
    CPersistChain read;
    bool binaryRead = CObject_ReadBin(&read, &binary);
    if (length == 200) {
      ASSERT_NE(copy, nullptr);
      EXPECT_TRUE(copy->IsEqualTo(chain));
      EXPECT_TRUE(binaryRead);
      EXPECT_TRUE(read.IsEqualTo(chain));
    } else {
      EXPECT_EQ(copy, nullptr);
      EXPECT_FALSE(binaryRead);
    }
    delete copy;
    std::free(text);
    delete chain;
  }
  // Refusing deep nesting must not raise the fatal box; it shows only in the null and false
  // results.
  EXPECT_TRUE(capture.Boxes().empty());
}

TEST(ObjectSaveLoad, CreateObjectFromStreamLeavesAStreamItDoesNotOwn) {
  const std::string text = "CPersistBase\r\n{\r\nCount=4\r\n}\r\nrest";
  // The stream lives on the stack, so the call must not delete it.
  CMemoryFile stream;
  stream.Write(text.data(), static_cast<uint32_t>(text.size()));
  stream.Seek(0);
  CObject* object = CreateObjectFromStream(&stream, 0, nullptr, false, false, false);
  ASSERT_NE(object, nullptr);
  EXPECT_EQ(static_cast<CPersistBase*>(object)->m_Count, 4);
  DString line;
  // Reading stops right after the line with the closing brace, so the next line is still there for
  // the caller.
  EXPECT_TRUE(stream.ReadLine(line));
  EXPECT_STREQ(line.GetText(), "rest");
  delete object;
}

}  // namespace
