/*
 * Checks the text reader and writer of objects against exact strings. Small helpers place an
 * object file on a memory stream, so that hand-written text goes in and the written bytes come out
 * as a string. The reader used here leaves fields alone that the text does not mention, so tests
 * that check values afterwards reset their objects first. The closing flag, LastFileOpened and the
 * read hook are global; tests that set them put them back before their expectations.
 */
#include "object/ObjectText.h"

#include <cstring>
#include <string>

#include <gtest/gtest.h>

#include "PersistenceFixtures.h"
#include "core/Application.h"
#include "core/MemoryFile.h"
#include "object/ObjectFile.h"
#include "object/ObjectSaveLoad.h"
#include "support/TestSupport.h"

using namespace persistence_test;

namespace {

std::string Written(CObjectFile& file) {
  // Comes before the buffer is fetched, so that anything written while finishing references is
  // part of the result and the pointer cannot go stale.
  file.FinishReferences();
  // The cast is unchecked: the file must have been opened on a CMemoryFile.
  auto* memory = static_cast<CMemoryFile*>(file.GetStream());
  return std::string(reinterpret_cast<const char*>(memory->GetBuffer()), memory->GetSize());
}

std::string WriteText(CObject& object, bool keepReferences = false) {
  CObjectFile file;
  // The sense is inverted: the last argument of OpenOnStream is true when references are not kept.
  file.OpenOnStream(new CMemoryFile, kOpenWrite, !keepReferences);
  object.WriteText(&file, true);
  return Written(file);
}

// An object file reading a copy of the text.
void OpenText(CObjectFile& file, const std::string& text, bool keepReferences = false) {
  auto* memory = new CMemoryFile;
  memory->Write(text.data(), static_cast<uint32_t>(text.size()));
  memory->Seek(0);
  file.OpenOnStream(memory, kOpenRead, !keepReferences);
}

bool ReadText(CObject& object, const std::string& text) {
  CObjectFile file;
  OpenText(file, text);
  // The final false selects a normal read with a body in braces, as opposed to the flat reads
  // tested below.
  return Object_ReadAsciiNoReset(&object, &file, false);
}

// Looks at each unknown line twice: back to its start, then over it again; with m_HandBack it
// leaves the line where the reader would find it once more.
class CRereader : public CObject {
  DECLARE_CLASS_INFO(CRereader, CObject)
 public:
  CRereader() { ConstructOwnProperties(); }
  ~CRereader() override { DestructOwnProperties(); }
  void ReadCustomProperties(const DString& name, const DString& value, CObjectFile* file) override {
    ++m_Lines;
    // The 3 stands for the equals sign, CR and LF. "First=1" gives 5 + 1 + 3 = 9 bytes, exactly
    // one line, so this works only for unindented lines that end in CR LF.
    file->SeekRelative(-static_cast<int32_t>(name.GetLength() + value.GetLength() + 3));
    DString line;
    // Reading the line again puts the position back behind it. With m_HandBack the position stays
    // at its start.
    if (!m_HandBack) file->ReadLine(line);
  }

  bool m_HandBack = false;
  int m_Lines = 0;
};
// No properties are registered, so the lines First and Second are both unknown and reach
// ReadCustomProperties.
IMPLEMENT_CLASS(CRereader, 0.0f, nullptr);

TEST(ObjectText, WritesOnlyValuesThatDifferFromTheirDefaults) {
  CPersistDerived object;
  object.ResetAllPropertiesToDefault();
  EXPECT_EQ(WriteText(object), "CPersistDerived\r\n{\r\n}\r\n");
  object.m_Count = 5;
  object.m_Extra = -2;
  // Size still holds its default and is missing between the two lines.
  EXPECT_EQ(WriteText(object), "CPersistDerived\r\n{\r\n\tCount=5\r\n\tExtra=-2\r\n}\r\n");
}

TEST(ObjectText, WritesDefaultsTooWhileTheApplicationCloses) {
  CPersistBase object;
  object.ResetAllPropertiesToDefault();
  CPersistOther omitting;
  omitting.ResetAllPropertiesToDefault();
  // The flag is on for just these three writes, so no other test sees a closing application.
  SetApplicationClosing(true);
  std::string text = WriteText(object);
  std::string withReferences = WriteText(object, true);
  std::string omitted = WriteText(omitting);
  SetApplicationClosing(false);
  EXPECT_NE(text.find("\tCount=3\r\n\tSize=0\r\n}\r\n"), std::string::npos) << text;
  // Keeping references turns the extra defaults off again, and CPersistOther leaves them out even
  // without references.
  EXPECT_EQ(withReferences.find("Count="), std::string::npos) << withReferences;
  EXPECT_EQ(omitted, "CPersistOther\r\n{\r\n}\r\n");
}

TEST(ObjectText, ReadsBackWhatItWrote) {
  CPersistDerived written;
  written.ResetAllPropertiesToDefault();
  written.m_Count = 9;
  written.m_Size = 12;
  written.m_Extra = 7;
  CPersistDerived read;
  read.ResetAllPropertiesToDefault();
  ASSERT_TRUE(ReadText(read, WriteText(written)));
  EXPECT_TRUE(read.IsEqualTo(&written));
}

TEST(ObjectText, ReaderEdgeCases) {
  struct Case {
    const char* name;
    const char* text;
    bool ok;
    int32_t count, size;
  };
  // Defaults are Count 3 and Size 0, so those numbers mean that a line was not applied. A failed
  // read is not rolled back: "closing line with more" returns false but keeps Count 1. In "unknown
  // name with its block" the Count=1 inside the block is skipped with it, while Size=4 behind the
  // block is applied.
  const Case cases[] = {
      {"body without class line", "{\r\n\tCount=4\r\n}\r\n", true, 4, 0},
      {"class line of a base", "CPersistBase\r\n{\r\nCount=4\r\n}\r\n", true, 4, 0},
      {"class line without C", "PersistDerived\r\n{\r\nCount=4\r\n}\r\n", true, 4, 0},
      {"unrelated class", "CPersistOther\r\n{\r\nCount=4\r\n}\r\n", false, 3, 0},
      {"unknown class", "CNoSuchClass\r\n{\r\nCount=4\r\n}\r\n", false, 3, 0},
      {"no brace after class", "CPersistBase\r\nCount=4\r\n}\r\n", false, 3, 0},
      {"old name", "{\r\nOldSize=8\r\n}\r\n", true, 3, 8},
      {"base-class prefix", "{\r\nCPersistBase::Count=6\r\nSize=2\r\n}\r\n", true, 6, 2},
      {"blank and hyphen lines", "\r\n  \r\n{\r\n\r\n----------\r\n---------- x=1\r\nSize=5\r\n\r\n}", true,
       3, 5},
      {"lines out of order", "{\r\nSize=1\r\nCount=2\r\n}\r\n", true, 2, 1},
      {"names without case", "{\r\ncount=2\r\nSIZE=1\r\n}\r\n", true, 2, 1},
      {"unknown name with its block", "{\r\nMystery=CThing\r\n{\r\n{\r\n}\r\nCount=1\r\n}\r\nSize=4\r\n}\r\n",
       true, 3, 4},
      {"line without =", "{\r\nnonsense\r\nCount=1\r\n}\r\n", true, 1, 0},
      {"closing line with more", "{\r\nCount=1\r\n} x\r\n", false, 1, 0},
      {"end inside the body", "{\r\nCount=1\r\n", false, 1, 0},
      {"empty file", "", false, 3, 0},
      {"late Object ID is an unknown name", "{\r\nCount=1\r\nObject ID=0x5\r\n}\r\n", true, 1, 0},
      {"names one letter short or long", "{\r\nCoun=1\r\nCounts=2\r\nSiz=3\r\nSizeX=4\r\n}\r\n", true, 3, 0},
      {"a blank before = is part of the name", "{\r\nCount =1\r\nSize=2\r\n}\r\n", true, 3, 2},
      {"first line named like the identity", "{\r\nOBJECT id=0x5\r\nCount=1\r\n}\r\n", true, 1, 0},
  };
  for (const Case& c : cases) {
    // A new object for each case, since values left by an earlier one would survive a read that
    // does not reset.
    CPersistDerived object;
    object.ResetAllPropertiesToDefault();
    EXPECT_EQ(ReadText(object, c.text), c.ok) << c.name;
    EXPECT_EQ(object.m_Count, c.count) << c.name;
    EXPECT_EQ(object.m_Size, c.size) << c.name;
  }
}

// A line that its reader hands back unread ends the read instead of coming round for ever; one
// read again and passed goes on, from memory and from a host file alike.
TEST(ObjectText, LineHandedBackEndsTheRead) {
  testsupport::TempDataFolder folder;
  const std::string text = "{\r\nFirst=1\r\nSecond=2\r\n}\r\n";
  folder.Write("Rereader.txt", text);
  for (const bool fromDisk : {false, true}) {
    for (const bool handBack : {false, true}) {
      CObjectFile file;
      if (fromDisk) {
        ASSERT_TRUE(file.Open(folder.File("Rereader.txt").c_str(), kOpenRead | kOpenUnchangedName, true));
      } else {
        OpenText(file, text);
      }
      CRereader object;
      object.m_HandBack = handBack;
      EXPECT_EQ(Object_ReadAsciiNoReset(&object, &file, false), !handBack) << fromDisk << handBack;
      // A handed-back line stops the read after one call; otherwise both lines are seen once each.
      EXPECT_EQ(object.m_Lines, handBack ? 1 : 2) << fromDisk << handBack;
    }
  }
}

// Names of every length against the line's bytes: equal, differing in case, in the first or
// the last byte, one byte short or long, and a NUL that ends the line's name early.
TEST(ObjectText, NamesMatchTheLinesBytesWithoutCase) {
  using namespace std::string_literals;
  // Seventeen letters give name lengths from 1 to 17, on both sides of 8 and 16 bytes.
  const std::string letters = "abcdefghijklmnopq";
  for (size_t n = 1; n <= letters.size(); ++n) {
    const std::string name = letters.substr(0, n);
    const DString known(name.c_str());
    std::string upper = name;
    for (char& c : upper) c = static_cast<char>(c - 'a' + 'A');
    std::string first = name, last = name;
    // z does not occur in the letters a to q, so the changed byte differs at any length. For
    // length 1, first and last are the same byte.
    first[0] = 'z';
    last[n - 1] = 'z';
    // For "abc" the line is "abcx=1": length 2 covers "ab", and length 4 covers "abcx", so the
    // given length must be respected and not the end of the string.
    const std::string line = name + "x=1";  // the bytes behind the name are the line's
    struct Case {
      const char* what;
      std::string text;
      uint32_t length;
      bool equal;
    };
    // The s suffix in the NUL case keeps the bytes behind the NUL; a plain literal would append
    // nothing. The length n + 2 includes the NUL and the x, yet the name ends at the NUL and
    // matches.
    const Case cases[] = {
        {"equal", line, uint32_t(n), true},
        {"other case", upper, uint32_t(n), true},
        {"first byte", first, uint32_t(n), false},
        {"last byte", last, uint32_t(n), false},
        {"one short", line, uint32_t(n - 1), false},
        {"one long", line, uint32_t(n + 1), false},
        {"NUL after the name", name + "\0x"s, uint32_t(n + 2), true},
    };
    for (const Case& c : cases) {
      EXPECT_EQ(NameEqualsNoCase(known, c.text.data(), c.length), c.equal) << c.what << " at " << n;
    }
  }
  EXPECT_TRUE(NameEqualsNoCase(DString(), "", 0));
  EXPECT_FALSE(NameEqualsNoCase(DString(), "a", 1));
}

TEST(ObjectText, UnexpectedBraceIsFatal) {
  CPersistBase object;
  DString before = LastFileOpened;
  // The text comes from memory, so the file name expected in the message has to be set by hand.
  LastFileOpened = "Levels/Broken.txt";
  testsupport::FatalCapture capture;
  // The stray brace belongs to neither a known line nor an unknown name's block. The error ends
  // the program, hence the capture of the exit code around the read.
  int code = testsupport::CaptureExit([&] { ReadText(object, "{\r\nCount=1\r\n{\r\n}\r\n"); });
  // Restored before the checks, because a failing ASSERT_EQ leaves the test at once.
  LastFileOpened = before;
  EXPECT_EQ(code, -1);
  ASSERT_EQ(capture.Boxes().size(), 1u);
  EXPECT_EQ(capture.Boxes()[0].Title, "Fatal Error");
  EXPECT_EQ(capture.Boxes()[0].Text,
            "Found unexpected '{' while parsing class \"CPersistBase\" in file \"Levels/Broken.txt\".  "
            "ReadCustomProperties was likely overridden without calling through to the base class for "
            "unhandled properties.");
}

TEST(ObjectText, FlatReadsStopWhereTheNextElementBegins) {
  CObjectFile file;
  // Elements follow one another without braces. The second Count line ends the first read and must
  // stay unread, or the second object would keep the default 3.
  OpenText(file, "Count=1\r\nSize=2\r\nCount=3\r\nSize=4\r\n}\r\n");
  CPersistBase first, second;
  first.ResetAllPropertiesToDefault();
  second.ResetAllPropertiesToDefault();
  EXPECT_TRUE(Object_ReadAsciiNoReset(&first, &file, true));
  EXPECT_TRUE(Object_ReadAsciiNoReset(&second, &file, true));
  EXPECT_EQ(first.m_Count, 1);
  EXPECT_EQ(first.m_Size, 2);
  EXPECT_EQ(second.m_Count, 3);
  EXPECT_EQ(second.m_Size, 4);
  DString line;
  // The closing brace belongs to the enclosing block, so a flat read leaves it for its caller.
  ASSERT_TRUE(file.ReadLine(line));
  EXPECT_STREQ(line.GetText(), "}");
}

TEST(ObjectText, ReadHookRunsBeforeEveryRead) {
  // Being static, the counter can be used by the lambda without a capture. It is set to 0
  // separately so that a repeated run of the test starts afresh.
  static int s_Calls;
  s_Calls = 0;
  SetObjectReadHook([] { ++s_Calls; });
  CPersistBase object;
  ReadText(object, "{\r\n}\r\n");
  // The hook is global and would otherwise keep counting reads made by later tests.
  SetObjectReadHook(nullptr);
  EXPECT_EQ(s_Calls, 1);
}

}  // namespace
