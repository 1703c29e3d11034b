/*
 * Exercises zip archives through the ordinary file calls: each test writes archive bytes into a
 * temporary folder, mounts them and then reads, lists, rewrites or appends entries by name.
 * Archives are mounted in two ways, at once from the program folder with entry names at the root,
 * or on first use from the data folder with entries under the archive's base name. The mounted set
 * is process-wide state, so it has to be closed before the next mount. Expected fatal ends run
 * inside CaptureExit while a FatalCapture collects the message boxes. Some tests also run the zip
 * and python3 tools, to make archives or to check a rewritten one.
 */
#include "core/ZipFileSystem.h"

#include <algorithm>
#include <filesystem>
#include <set>
#include <string>
#include <thread>
#include <vector>

#include <gtest/gtest.h>

#include "ZipTestArchives.h"
#include "core/File.h"
#include "core/FileEnumeration.h"
#include "core/FileOpen.h"
#include "core/FileUtils.h"
#include "core/StringList.h"
#include "port/Process.h"
#include "support/TestSupport.h"

namespace {

namespace fs = std::filesystem;
using testsupport::CaptureExit;
using testsupport::FatalCapture;
using testsupport::TempDataFolder;
using ziptest::Entry;

// Gives the whole content of a name, or the marker "<missing>" when the open fails, so one string
// comparison covers both the lookup and the bytes.
std::string ReadName(const char* name, uint32_t flags = kOpenRead) {
  CFile file;
  if (!CFile_Open(file, name, flags)) {
    return "<missing>";
  }
  std::string bytes(file.GetSize(), '\0');
  // Shrinks to the count really read, so a short read shows up as a different string rather than
  // as trailing zero bytes.
  bytes.resize(file.Read(bytes.data(), static_cast<uint32_t>(bytes.size())));
  return bytes;
}

// Default flags allow both writing and creating. A name may be an entry of a mounted archive, or
// "archive path;entry name" to append to an archive.
bool WriteName(const char* name, const std::string& bytes, uint32_t flags = kOpenWrite | kOpenCreate) {
  CFile file;
  if (!CFile_Open(file, name, flags)) {
    return false;
  }
  bool written = file.Write(bytes.data(), static_cast<uint32_t>(bytes.size())) == bytes.size();
  // Close stands first in the condition so that it runs even after a short write; with the
  // operands swapped, a failed write would skip it.
  return file.Close() && written;
}

// Returns the listed names as a set, so tests depend neither on listing order nor on repeated
// names. With folders set, the extension is ignored and folder names are collected. The expected
// sets below show the modes: 0 enters all subfolders, 1 leaves out those whose name begins with
// "-", and 2 stays in the given folder.
std::set<std::string> Enumerate(const char* folder, const char* extension, uint32_t mode,
                                bool folders = false) {
  CStringList list;
  CFileTypeFilter filter;
  if (folders) {
    filter.InitForFolders(folder, false);
  } else {
    filter.InitForExtension(folder, extension);
  }
  filter.SetFlags(mode);
  list.FillWithFiles(filter, 0);
  std::set<std::string> names;
  for (int32_t i = 0; i < list.GetCount(); ++i) {
    names.insert(list.GetText(i));
  }
  return names;
}

// Runs a program to its end and returns what WaitForProcess reports, or -1 if it could not be
// started. Arguments travel as separate strings, so shell syntax such as pipes needs an explicit
// "sh -c".
int RunTool(const std::string& program, const std::vector<std::string>& arguments,
            const std::string& folder) {
  port::SpawnRequest request;
  request.program = program;
  request.arguments = arguments;
  request.workingFolder = folder;
  request.hidden = true;
  port::ProcessHandle process = 0;
  if (!port::SpawnProcess(request, &process)) {
    return -1;
  }
  return port::WaitForProcess(process);
}

// Looks in the usual folders first, which needs no process; a program installed elsewhere is found
// by running it with --version and expecting status 0.
bool HasProgram(const char* name) {
  for (const char* folder : {"/usr/bin/", "/usr/local/bin/", "/bin/"}) {
    if (fs::exists(std::string(folder) + name)) {
      return true;
    }
  }
  return RunTool(name, {"--version"}, "") == 0;
}

// Gives each test a closed archive set and a temporary folder. Tests write through m_Folder and
// then mount plain "Data", so relative names refer to places inside that folder.
class ZipFileSystemTest : public ::testing::Test {
 protected:
  void SetUp() override {
    // Archives left mounted by an earlier test would make the next InitFileSystem end the program,
    // so both ends of a test close them.
    CloseArchives();
    SetDataFolder("Data");
  }
  void TearDown() override {
    CloseArchives();
    SetDataFolder(".");
  }
  // Mounts the archives of the data folder only.
  void Mount() {
    // Closing first lets a test call Mount repeatedly. A remount also drops what is held in
    // memory, so later checks see what was really stored on disk.
    CloseArchives();
    InitFileSystem("Data", true, false);
  }

  TempDataFolder m_Folder;
};

// Cache.zip answers under its base name: its entry Resources/Logo.Frame is asked for as
// Cache/Resources/Logo.Frame. The existence query comes first on purpose, as no earlier open has
// had a chance to load the directory.
TEST_F(ZipFileSystemTest, NamesInAFolderArchiveAreKnownBeforeAnythingOpens) {
  m_Folder.Write("Data/Cache.zip", ziptest::Build({{"Resources/Logo.Frame", "cache"}}));
  Mount();
  EXPECT_TRUE(FileExistsInArchives("Cache/Resources/Logo.Frame", 0));
  EXPECT_FALSE(FileExistsInArchives("Cache/Resources/Other.Frame", 0));
  EXPECT_NE(GetFileTime("Cache/Resources/Logo.Frame", 0, 3), 0u);
}

TEST_F(ZipFileSystemTest, DataFolderArchiveServesAndEnumeratesItsEntriesWithoutCase) {
  // The entries cover the cases the listing must tell apart: a file at the top, one in a plain
  // subfolder, one in a folder starting with "-", and one with an upper-case extension. A disk
  // folder of the same name adds disk.txt, which must be merged into the listings but not be
  // reported as an archive entry.
  m_Folder.Write(
      "Data/Levels.zip",
      ziptest::Build(
          {{"a.txt", "alpha"}, {"sub/b.txt", "beta"}, {"-old/c.txt", "gamma"}, {"Title.TGA", "tga"}}));
  m_Folder.Write("Data/Levels/disk.txt", "on disk");
  Mount();
  ASSERT_TRUE(IsArchivesSwitchOn());

  EXPECT_EQ(ReadName("Levels/a.txt"), "alpha");
  EXPECT_EQ(ReadName("LEVELS\\A.TXT"), "alpha");
  EXPECT_EQ(ReadName("levels/Sub/B.txt"), "beta");
  EXPECT_EQ(ReadName("Levels/missing.txt"), "<missing>");
  // The same name is served two lines up from the archive; with kOpenUnchangedName the archive
  // entry is not found.
  EXPECT_EQ(ReadName("Levels/a.txt", kOpenRead | kOpenUnchangedName), "<missing>");
  EXPECT_TRUE(FileExistsInArchives("levels/a.TXT", 0));
  EXPECT_FALSE(FileExistsInArchives("Levels/disk.txt", 0));

  EXPECT_EQ(Enumerate("Levels/", "txt", 1),
            (std::set<std::string>{"Levels/a.txt", "Levels/sub/b.txt", "Levels/disk.txt"}));
  EXPECT_EQ(Enumerate("Levels/", "txt", 2), (std::set<std::string>{"Levels/a.txt", "Levels/disk.txt"}));
  EXPECT_EQ(Enumerate("Levels/", "txt", 0), (std::set<std::string>{"Levels/a.txt", "Levels/sub/b.txt",
                                                                   "Levels/-old/c.txt", "Levels/disk.txt"}));
  // The folder and extension are asked for in lower case, but the result keeps the spelling of the
  // archive and its entry.
  EXPECT_EQ(Enumerate("levels/", "tga", 1), (std::set<std::string>{"Levels/Title.TGA"}));
  // "-old" folders are listed but not entered.
  EXPECT_EQ(Enumerate("", "", 1, true), (std::set<std::string>{"Levels", "Levels/-old", "Levels/sub"}));
  EXPECT_EQ(Enumerate("Levels/", "", 2, true), (std::set<std::string>{"Levels/-old", "Levels/sub"}));

  CFile file;
  ASSERT_TRUE(CFile_Open(file, "Levels/a.txt", kOpenRead));
  EXPECT_EQ(file.GetSize(), 5u);
  // Seeks may reach the end but not pass it: 2 + 3 = 5 is the size of "alpha" and is accepted,
  // while 5 + 1 = 6 is refused. A refused seek leaves the position alone, so Tell still gives 5
  // and the next read returns 0 bytes.
  EXPECT_TRUE(file.Seek(2));
  EXPECT_TRUE(file.SeekRelative(3));
  EXPECT_FALSE(file.SeekRelative(1));
  EXPECT_FALSE(file.Seek(6));
  EXPECT_EQ(file.Tell(), 5);
  char byte = 0;
  EXPECT_EQ(file.Read(&byte, 1), 0u);
}

TEST_F(ZipFileSystemTest, AFileOnDiskAndInAnArchiveIsReportedOnceAndTheDiskCopyIsServed) {
  m_Folder.Write("Data/Levels.zip", ziptest::Build({{"both.txt", "archive"}, {"only.txt", "archive only"}}));
  // Differs from the entry both.txt in case alone, so the two must count as one name. That gives 2
  // files rather than 3.
  m_Folder.Write("Data/Levels/BOTH.txt", "disk");
  Mount();
  CStringList list;
  CFileTypeFilter filter;
  filter.InitForExtension("Levels/", "txt");
  EXPECT_EQ(list.FillWithFiles(filter, 0), 2u);
  // Filling the same list again still gives 2: names from the first fill are not counted twice.
  EXPECT_EQ(list.FillWithFiles(filter, 0), 2u);
  EXPECT_EQ(ReadName("Levels/both.txt"), "disk");
  EXPECT_EQ(ReadName("Levels/only.txt"), "archive only");
}

TEST_F(ZipFileSystemTest, EnumeratedEntriesWinOverPlainFilesAndAnswerTimeAndWritability) {
  m_Folder.Write("Data/Levels.zip", ziptest::Build({{"a.txt", "archive"}}));
  Mount();
  // This listing has to come before the disk copy is written. It records a.txt as an archive
  // entry, and that record then wins over the plain file that appears later; b.txt was never
  // listed from the archive and is read from disk.
  EXPECT_EQ(Enumerate("Levels/", "txt", 1), (std::set<std::string>{"Levels/a.txt"}));
  m_Folder.Write("Data/Levels/a.txt", "disk");
  EXPECT_EQ(ReadName("Levels/a.txt"), "archive");
  m_Folder.Write("Data/Levels/b.txt", "disk only");
  EXPECT_EQ(ReadName("Levels/b.txt"), "disk only");

  // The entry's DOS time (2025-03-14 12:00:00) is local time.
  uint16_t date = (45 << 9) | (3 << 5) | 14;
  EXPECT_EQ(GetArchiveProvider().GetTimeInArchives("Levels/A.TXT", 0), DosDateTimeToFileTime(date, 0x6000));
  // A name the archive does not hold still gets a time, that of the archive file itself.
  EXPECT_EQ(GetArchiveProvider().GetTimeInArchives("Levels/none.txt", 0),
            GetFileTimeOf(m_Folder.File("Data/Levels.zip").c_str(), 0));
  DString path;
  EXPECT_TRUE(GetArchiveProvider().GetArchivePathOf("levels/a.txt", path));
  EXPECT_STREQ(path.GetText(), "Levels.zip");
  EXPECT_STREQ(ResolveDiskPath("Levels/a.txt", 0).GetText(), "Data/Levels.zip");
  EXPECT_TRUE(IsFileWritable("Levels/a.txt", 0));
  // An entry is as writable as the archive that holds it: marking Levels.zip read-only makes both
  // the query and the open for writing fail.
  SetReadOnlyFile(m_Folder.File("Data/Levels.zip").c_str(), true);
  EXPECT_FALSE(IsFileWritable("Levels/a.txt", 0));
  EXPECT_FALSE(WriteName("Levels/a.txt", "refused", kOpenWrite | kOpenCreate | kOpenArchivesOnly));
  SetReadOnlyFile(m_Folder.File("Data/Levels.zip").c_str(), false);
}

TEST_F(ZipFileSystemTest, TheLaterSortingOfTwoProgramFolderArchivesWins) {
  // All three archives hold x.txt, and the copy in b.GVK must be the one served. The unique
  // entries a.txt and d.txt prove that the other archives are mounted as well. Entry names stand
  // at the root here, without the archive's base name.
  m_Folder.Write("b.GVK", ziptest::Build({{"x.txt", "from b"}, {"b.txt", "b"}}));
  m_Folder.Write("A.gvk", ziptest::Build({{"x.txt", "from a"}, {"a.txt", "a"}}));
  m_Folder.Write("Data.ZIP", ziptest::Build({{"x.txt", "from data"}, {"d.txt", "d"}}));
  InitFileSystem("Data", false, true);
  ASSERT_TRUE(IsArchivesSwitchOn());
  EXPECT_EQ(std::string(GetDataFolder()), "Data");
  EXPECT_EQ(ReadName("x.txt"), "from b");
  EXPECT_EQ(ReadName("a.txt"), "a");
  EXPECT_EQ(ReadName("d.txt"), "d");
  // Starting twice ends the program.
  FatalCapture capture;
  EXPECT_EQ(CaptureExit([] { InitFileSystem("Data", false, true); }), -1);
  // Without this close the next start would also end with -1 for being a repeated start, and the
  // name length would not be tested.
  CloseArchives();
  // The path is 6 + 74 + 4 = 84 characters, over the limit of 79 quoted in the message. It lies in
  // a subfolder, so the search for archives goes below the program folder.
  std::string longName = "Packs/" + std::string(74, 'n') + ".gvk";
  m_Folder.Write(longName, ziptest::Build({{"x.txt", "long"}}));
  EXPECT_EQ(CaptureExit([] { InitFileSystem("Data", false, true); }), -1);
  // The capture has been alive since before the repeated start, so a single box means that the
  // repeated start showed none.
  ASSERT_EQ(capture.Boxes().size(), 1u);
  EXPECT_EQ(capture.Boxes()[0].Title, "Illegal file name");
  EXPECT_EQ(capture.Boxes()[0].Text,
            "\"" + longName + "\" is an illegal file name because it is more than 79 characters long");
}

TEST_F(ZipFileSystemTest, ArchivesWithoutAnEndRecordAtTheEndAreWalkedFromTheStart) {
  struct Case {
    const char* label;
    ziptest::Options options;
  };
  ziptest::Options comment;
  comment.Comment = "an archive comment";
  ziptest::Options noOffset;
  noOffset.NoDirectoryOffset = true;
  ziptest::Options own;
  // The same signature the append writer leaves in its end record, as its test checks, so such
  // archives must mount too.
  own.EndSignature = 0x06055647;
  for (const Case& c : {Case{"comment", comment}, Case{"no offset", noOffset}, Case{"own signature", own}}) {
    SCOPED_TRACE(c.label);
    fs::remove_all(m_Folder.File("Data"));
    m_Folder.Write("Data/Pack.zip", ziptest::Build({{"one.txt", "1"}, {"two.txt", "22"}}, c.options));
    Mount();
    EXPECT_EQ(ReadName("Pack/one.txt"), "1");
    EXPECT_EQ(ReadName("Pack/two.txt"), "22");
  }
  // A cut end record: the walk still finds every entry.
  std::string whole = ziptest::Build({{"one.txt", "1"}, {"two.txt", "22"}});
  fs::remove_all(m_Folder.File("Data"));
  // The end record is 22 bytes; cutting 3 leaves 19, too few for a complete record.
  m_Folder.Write("Data/Pack.zip", whole.substr(0, whole.size() - 3));
  Mount();
  EXPECT_EQ(ReadName("Pack/two.txt"), "22");
}

// Streamed entries cannot be walked (their local headers carry no sizes), so a comment
// after the end record must not hide it; both mounts, at once and deferred, read them.
TEST_F(ZipFileSystemTest, CommentedArchivesOfStreamedEntriesAreFoundThroughTheirEndRecord) {
  // Builds options for one shape of archive. localSize is the value put in the size fields of the
  // local headers, which for streamed entries does not give the real size.
  auto options = [](std::string comment, bool streamed, uint32_t localSize, uint32_t signature = 0x06054B50) {
    ziptest::Options o;
    o.Comment = std::move(comment);
    o.Streamed = streamed;
    o.StreamedLocalSize = localSize;
    o.EndSignature = signature;
    return o;
  };
  // A full 22 byte end record, 4 signature bytes and 18 zeros, to be hidden in a comment. A search
  // from the end of the file meets it before the real record, and taking it would give an archive
  // with no entries.
  std::string fakeEnd = std::string("PK\x05\x06", 4) + std::string(18, '\0');
  struct Case {
    const char* label;
    std::string bytes;
    const char* first = "one.txt";
  };
  const std::vector<Entry> entries = {{"one.txt", "1"}, {"Deep/two.txt", "22"}};
  // The longest comment is 0xFFFF bytes, the most its 16-bit length field can state. The end
  // record then starts 65535 + 22 = 65557 bytes before the end of the file, which is how far back
  // the search must reach.
  std::vector<Case> cases = {
      {"descriptor, sizes 0", ziptest::Build(entries, options("made by a stream", true, 0))},
      {"descriptor, sizes unknown", ziptest::Build(entries, options("zip64 writer", true, 0xFFFFFFFF))},
      {"end signature inside the comment", ziptest::Build(entries, options("a " + fakeEnd + " b", true, 0))},
      {"longest comment", ziptest::Build(entries, options(std::string(0xFFFF, 'c'), true, 0))},
      {"own signature", ziptest::Build(entries, options("own", true, 0, 0x06055647))},
  };
  // The same shapes from the zip tool: streamed to a pipe (data descriptors) and read from
  // standard input (zip64 local headers with unknown sizes), each with a comment.
  m_Folder.Write("src/one.txt", "1");
  m_Folder.Write("src/Deep/two.txt", "22");
  const std::string src = m_Folder.File("src");
  // Writing through cat makes the output a real pipe. zip cannot seek back in it to fill in the
  // sizes, so it puts them in descriptors after the data. The -z option takes the comment from
  // standard input.
  ASSERT_EQ(
      RunTool("sh", {"-c", "printf 'piped\\n' | zip -0 -q -z - one.txt Deep/two.txt | cat > ../piped.zip"},
              src),
      0);
  ASSERT_EQ(
      RunTool("sh",
              {"-c",
               "zip -0 -q ../stdin.zip Deep/two.txt && "
               "printf 1 | zip -0 -q ../stdin.zip - && printf 'from stdin\\n' | zip -q -z ../stdin.zip"},
              src),
      0);
  cases.push_back({"zip to a pipe", m_Folder.Read("piped.zip")});
  cases.push_back({"zip from standard input", m_Folder.Read("stdin.zip"), "-"});  // stdin's entry is "-"
  // Each shape is mounted twice, first at once from the program folder and then on first use from
  // the data folder. The first copy is closed and deleted in between, so it cannot answer for the
  // second.
  for (const Case& c : cases) {
    SCOPED_TRACE(c.label);
    const char* first = c.first;
    CloseArchives();
    fs::remove_all(m_Folder.File("Data"));
    m_Folder.Write("Pack.GVK", c.bytes);
    fs::create_directories(m_Folder.File("Data"));
    InitFileSystem("Data", false, true);
    EXPECT_EQ(ReadName(first), "1");
    EXPECT_EQ(ReadName("deep/TWO.txt"), "22");
    CloseArchives();
    fs::remove(m_Folder.File("Pack.GVK"));
    m_Folder.Write("Data/Pack.zip", c.bytes);
    Mount();
    FatalCapture capture;
    // INT32_MIN is the result when the body runs through without ending the program. The first
    // read loads the archive, so a wrong damage report would surface here.
    EXPECT_EQ(CaptureExit([&] { EXPECT_EQ(ReadName((std::string("Pack/") + first).c_str()), "1"); }),
              INT32_MIN);
    EXPECT_EQ(ReadName("Pack/Deep/two.txt"), "22");
    // Counts one name instead of comparing the whole set, because the archive made from standard
    // input calls its first entry "-", which is no txt file.
    EXPECT_EQ(Enumerate("Pack/", "txt", 1).count("Pack/Deep/two.txt"), 1u);
    EXPECT_TRUE(capture.Boxes().empty());
  }
}

TEST_F(ZipFileSystemTest, EntryDataIsFoundFromTheLocalHeaderAsZipToolsWriteIt) {
  // The local and central extra fields differ in length, 9 and 5 bytes. The data of t.txt starts
  // at 30 + 5 + 9 = 44; using the central length would give 40 and read 4 bytes of the extra
  // field. The lengths are passed explicitly because the strings contain zero bytes.
  Entry entry{"t.txt", "payload"};
  entry.LocalExtra = std::string("UT\x05\x00\x01\x00\x00\x00\x00", 9);
  entry.CentralExtra = std::string("UT\x01\x00\x01", 5);
  m_Folder.Write("Data/Tool.zip", ziptest::Build({entry, {"u.txt", "next"}}));
  Mount();
  EXPECT_EQ(ReadName("Tool/t.txt"), "payload");
  EXPECT_EQ(ReadName("Tool/u.txt"), "next");
}

TEST_F(ZipFileSystemTest, ADeflatedEntryEndsTheProgramWithItsReport) {
  Entry deflated{"packed.txt", "xxxx"};
  // Method 8 is deflate in the zip format. The content is not really deflated; the method field
  // alone must cause the report.
  deflated.Method = 8;
  m_Folder.Write("Data/Packed.zip", ziptest::Build({{"a.txt", "a"}, deflated}));
  Mount();
  FatalCapture capture;
  // The name read is the stored entry, not the deflated one: one unsupported entry condemns the
  // whole archive when it is loaded.
  EXPECT_EQ(CaptureExit([] { ReadName("Packed/a.txt"); }), -1);
  ASSERT_EQ(capture.Boxes().size(), 1u);
  EXPECT_EQ(capture.Boxes()[0].Title, "Compressed Zip File Found");
  EXPECT_EQ(capture.Boxes()[0].Text,
            "Packed.zip has been created using an unsupported type of compression.  All zip archives must be "
            "created "
            "with compression set to none or a type of compression supported by the game engine.");
}

TEST_F(ZipFileSystemTest, AnEntryRewrittenInPlaceIsListedLastWithItsNewSizeAndCrc) {
  m_Folder.Write("Data/Levels.zip",
                 ziptest::Build({{"a.txt", "first entry"}, {"b.txt", "second"}, {"c.txt", "third entry!"}}));
  Mount();
  EXPECT_EQ(ReadName("Levels/b.txt"), "second");
  EXPECT_TRUE(IsFileWritable("Levels/a.txt", 0));
  const std::string replaced = "the new and longer bytes of a";
  // The name differs in case from the stored a.txt. The entry must be replaced, not added, and
  // keep its stored spelling, which the listing below confirms.
  ASSERT_TRUE(WriteName("Levels/A.txt", replaced));

  std::vector<ziptest::Listed> listed = ziptest::ReadDirectory(m_Folder.Read("Data/Levels.zip"));
  ASSERT_EQ(listed.size(), 3u);
  EXPECT_EQ(listed[0].Name, "b.txt");
  EXPECT_EQ(listed[1].Name, "c.txt");
  EXPECT_EQ(listed[2].Name, "a.txt");
  EXPECT_EQ(listed[2].Size, replaced.size());
  EXPECT_EQ(listed[2].Crc, ziptest::Crc32(replaced));
  // Not just the directory record but also the data has moved behind the other entries, so the
  // longer content does not run into b.txt.
  EXPECT_LT(listed[1].Offset, listed[2].Offset);

  EXPECT_EQ(ReadName("Levels/a.txt"), replaced);
  EXPECT_EQ(ReadName("Levels/b.txt"), "second");
  EXPECT_EQ(ReadName("Levels/c.txt"), "third entry!");
  // The reads above used the directory in memory; after this remount the same answers must come
  // from the file.
  Mount();
  EXPECT_EQ(ReadName("Levels/a.txt"), replaced);
  EXPECT_EQ(ReadName("Levels/c.txt"), "third entry!");
  // The rewritten entry's time is the local time now, read back as a file time near now.
  uint64_t time = GetFileTime("Levels/a.txt", 0, 0);
  uint64_t now = port::GetCurrentFileTime();
  // File times count 100 nanosecond steps, so the limit is 10 seconds. The comparison subtracts
  // the smaller value from the larger, as the unsigned difference would otherwise wrap round.
  EXPECT_LT(time > now ? time - now : now - time, 10ull * 10000000ull);

  ASSERT_TRUE(HasProgram("python3")) << "python3 is not installed: run scripts/setup";
  // An independent reader confirms the result: testzip returns None when the checksums of all
  // entries match, and the content of a.txt is compared with the second argument.
  std::string check =
      "import sys, zipfile; z = zipfile.ZipFile(sys.argv[1]); "
      "sys.exit(0 if z.testzip() is None and z.read('a.txt') == sys.argv[2].encode() else 1)";
  EXPECT_EQ(RunTool("python3", {"-c", check, m_Folder.File("Data/Levels.zip"), replaced}, ""), 0);
}

TEST_F(ZipFileSystemTest, ShorterRewriteAndARewriteWhileReadingIsRefused) {
  m_Folder.Write("Data/Levels.zip", ziptest::Build({{"a.txt", "a long first entry"}, {"b.txt", "b"}}));
  Mount();
  {
    CFile reading;
    ASSERT_TRUE(CFile_Open(reading, "Levels/b.txt", kOpenRead));
    CFile writing;
    EXPECT_FALSE(CFile_Open(writing, "Levels/a.txt", kOpenWrite | kOpenCreate | kOpenArchivesOnly));
  }
  ASSERT_TRUE(WriteName("Levels/a.txt", "s"));
  EXPECT_EQ(ReadName("Levels/a.txt"), "s");
  EXPECT_EQ(ReadName("Levels/b.txt"), "b");
  std::string bytes = m_Folder.Read("Data/Levels.zip");
  // The new entry is 17 bytes shorter than the old one. Finding the signature exactly 22 bytes
  // before the end shows that no old bytes remain behind the end record.
  EXPECT_EQ(ziptest::Get32(bytes, bytes.size() - 22), 0x06054B50u);
}

TEST_F(ZipFileSystemTest, ClosingTheArchivesFinishesAnEntryStillBeingWritten) {
  m_Folder.Write("Data/Levels.zip", ziptest::Build({{"a.txt", "alpha"}, {"b.txt", "bravo"}}));
  Mount();
  CFile file;
  ASSERT_TRUE(CFile_Open(file, "Levels/a.txt", kOpenWrite | kOpenCreate));
  file.Write("unfinished", 10);
  // Closing with a writer open must complete the entry with the 10 bytes received so far and write
  // the directory. The stream is then detached: further writes return 0 and its own Close changes
  // nothing in the archive.
  CloseArchives();
  EXPECT_EQ(file.Write("more", 4), 0u);
  file.Close();
  Mount();
  EXPECT_EQ(ReadName("Levels/a.txt"), "unfinished");
  EXPECT_EQ(ReadName("Levels/b.txt"), "bravo");
}

TEST_F(ZipFileSystemTest, TheAppendWriterAddsAnEntryThatReadsBack) {
  m_Folder.Write("Data/Levels.zip", ziptest::Build({{"a.txt", "alpha"}}));
  Mount();
  EXPECT_EQ(ReadName("Levels/a.txt"), "alpha");
  // The part before the semicolon is the path of the archive file, the part after it the entry
  // name. The new entry can be read at once under the mounted name, without a remount.
  ASSERT_TRUE(WriteName("Data/Levels.zip;Added/new.txt", "appended bytes"));
  EXPECT_EQ(ReadName("Levels/Added/new.txt"), "appended bytes");
  EXPECT_EQ(ReadName("Levels/a.txt"), "alpha");
  ASSERT_TRUE(WriteName("Data/Levels.zip;second.txt", "2"));
  Mount();
  EXPECT_EQ(ReadName("Levels/added/NEW.txt"), "appended bytes");
  EXPECT_EQ(ReadName("Levels/second.txt"), "2");
  EXPECT_EQ(Enumerate("Levels/", "txt", 1),
            (std::set<std::string>{"Levels/a.txt", "Levels/Added/new.txt", "Levels/second.txt"}));
  std::string bytes = m_Folder.Read("Data/Levels.zip");
  // The append writer ends the archive with its own signature, unlike the rewrite in place, which
  // leaves the standard 0x06054B50.
  EXPECT_EQ(ziptest::Get32(bytes, bytes.size() - 22), 0x06055647u);
}

// An archive comment (as zip tools write it) stands after the end record: the writer finds
// the record before it and puts the comment back after the new one.
TEST_F(ZipFileSystemTest, TheAppendWriterKeepsAnArchiveComment) {
  ziptest::Options options;
  // The comment contains the end signature itself, so the writer cannot simply take the last
  // signature in the file as the record.
  options.Comment = "made by a tool, with PK\x05\x06 inside";
  m_Folder.Write("Data/Levels.zip", ziptest::Build({{"a.txt", "alpha"}}, options));
  Mount();
  ASSERT_TRUE(WriteName("Data/Levels.zip;new.txt", "appended"));
  Mount();
  EXPECT_EQ(ReadName("Levels/a.txt"), "alpha");
  EXPECT_EQ(ReadName("Levels/new.txt"), "appended");
  const std::string bytes = m_Folder.Read("Data/Levels.zip");
  // Guards the subtraction in the next check, which would wrap round if the file were shorter than
  // the comment.
  ASSERT_GT(bytes.size(), options.Comment.size());
  EXPECT_EQ(bytes.substr(bytes.size() - options.Comment.size()), options.Comment);
  // The second append starts from an end record that the writer itself made, with the kept comment
  // behind it.
  ASSERT_TRUE(WriteName("Data/Levels.zip;third.txt", "3"));
  Mount();
  EXPECT_EQ(ReadName("Levels/new.txt"), "appended");
  EXPECT_EQ(ReadName("Levels/third.txt"), "3");
}

TEST_F(ZipFileSystemTest, TheAppendWriterRefusesArchivesAndEntriesOutsideTheDataFolder) {
  std::string archive = ziptest::Build({{"a.txt", "alpha"}});
  m_Folder.Write("Outside.zip", archive);
  m_Folder.Write("Data/Inside.zip", archive);
  // The names cover an archive outside the data folder, reached directly, by climbing and by
  // absolute path, then entry names that climb, are absolute, empty or hold a second semicolon,
  // and last an archive that does not exist.
  for (const char* name : {"Outside.zip;x.txt", "Data/../Outside.zip;x.txt", "../Outside.zip;x.txt",
                           "/tmp/Outside.zip;x.txt", "Data/Inside.zip;../x.txt", "Data/Inside.zip;/x.txt",
                           "Data/Inside.zip;", "Data/Inside.zip;a;b.txt", "Data/Missing.zip;x.txt"}) {
    SCOPED_TRACE(name);
    EXPECT_FALSE(WriteName(name, "bytes"));
  }
  // Compares whole files, so a refused write must not have changed a byte of either archive.
  EXPECT_EQ(m_Folder.Read("Outside.zip"), archive);
  EXPECT_EQ(m_Folder.Read("Data/Inside.zip"), archive);
  m_Folder.Write("Data/Plain.txt", "not an archive at all, long enough to hold an end record");
  EXPECT_FALSE(WriteName("Data/Plain.txt;x.txt", "bytes"));
  // The same archive accepts a proper entry name, so the refusals above come from the names and
  // not from the archive.
  EXPECT_TRUE(WriteName("Data/Inside.zip;x.txt", "bytes"));
}

TEST_F(ZipFileSystemTest, ArchivesMadeByZipToolsReadAndEnumerate) {
  m_Folder.Write("src/Levels/a.txt", "made by a tool");
  m_Folder.Write("src/Levels/Deep/B.TXT", "deeper");
  fs::create_directories(m_Folder.File("Data"));
  ASSERT_TRUE(HasProgram("zip")) << "zip is not installed: run scripts/setup";
  ASSERT_TRUE(HasProgram("python3")) << "python3 is not installed: run scripts/setup";
  // Run inside src/Levels so that entry names are stored relative to it. The -0 option stores
  // without compression, as a deflated entry would end the program.
  ASSERT_EQ(
      RunTool("zip", {"-0", "-r", "-q", m_Folder.File("Data/Zipped.zip"), "."}, m_Folder.File("src/Levels")),
      0);
  std::string make =
      "import sys, zipfile\n"
      "with zipfile.ZipFile(sys.argv[1], 'w', zipfile.ZIP_STORED) as z:\n"
      "    z.writestr('a.txt', 'made by python')\n"
      "    z.writestr('Deep/b.txt', 'deeper')\n";
  ASSERT_EQ(RunTool("python3", {"-c", make, m_Folder.File("Data/Python.zip")}, ""), 0);
  Mount();
  EXPECT_EQ(ReadName("Zipped/a.txt"), "made by a tool");
  EXPECT_EQ(ReadName("zipped/deep/b.txt"), "deeper");
  EXPECT_EQ(Enumerate("Zipped/", "txt", 1), (std::set<std::string>{"Zipped/a.txt", "Zipped/Deep/B.TXT"}));
  ASSERT_TRUE(WriteName("Zipped/a.txt", "rewritten"));
  EXPECT_EQ(ReadName("Zipped/a.txt"), "rewritten");
  EXPECT_EQ(ReadName("Zipped/Deep/B.TXT"), "deeper");
  EXPECT_EQ(ReadName("Python/a.txt"), "made by python");
  EXPECT_EQ(Enumerate("Python/", "txt", 1), (std::set<std::string>{"Python/a.txt", "Python/Deep/b.txt"}));
}

TEST_F(ZipFileSystemTest, DamagedArchivesStayUnmountedOrEndWithTheReport) {
  const std::string good = ziptest::Build({{"a.txt", "alpha"}, {"b.txt", "bravo!"}});
  // The archive has no comment, so its 22 byte end record is the last thing in it; the field at
  // offset 16 holds the start of the directory.
  const size_t end = good.size() - 22;
  const size_t directory = ziptest::Get32(good, end + 16);
  // Copies the good archive and overwrites one field, low byte first as zip stores numbers, so
  // each case differs from a loadable archive in a single value.
  auto patched32 = [&](size_t at, uint32_t value) {
    std::string bytes = good;
    for (int i = 0; i < 4; ++i) {
      bytes[at + i] = static_cast<char>(value >> (8 * i));
    }
    return bytes;
  };
  auto patched16 = [&](size_t at, uint32_t value) {
    std::string bytes = good;
    bytes[at] = static_cast<char>(value);
    bytes[at + 1] = static_cast<char>(value >> 8);
    return bytes;
  };
  std::string climbing = ziptest::Build({{"../../escape.txt", "out"}});
  std::string absolute = ziptest::Build({{"/etc/escape.txt", "out"}});
  // The first directory record takes 46 bytes plus 5 for the name a.txt. The second follows it,
  // with its local offset at byte 42. Zero points it at the first entry.
  std::string overlapping = patched32(directory + 46 + 5 + 42, 0);  // b's local offset = a's
  struct Case {
    const char* label;
    std::string bytes;
  };
  // In the end record, offset 10 is the entry count, 12 the directory size and 16 its start. In a
  // directory record, 20 and 24 are the stored and real sizes, 28 and 30 the lengths of name and
  // extra field, and 42 the local header offset. "sizes disagree" claims 2 stored bytes for a real
  // size of 5, impossible without compression.
  std::vector<Case> cases = {
      {"empty", ""},
      {"garbage", std::string(100, 'z')},
      {"end record only", good.substr(end)},
      {"truncated in data", good.substr(0, 40)},
      {"truncated in directory", good.substr(0, directory + 20)},
      {"directory offset past end", patched32(end + 16, 0x7FFFFFF0)},
      {"directory size past end", patched32(end + 12, 0x7FFFFFF0)},
      {"huge count", patched16(end + 10, 0xFFFF)},
      {"count beyond records", patched16(end + 10, 3)},
      {"name length past directory", patched16(directory + 28, 0xFFFF)},
      {"extra length past directory", patched16(directory + 30, 0xFFFF)},
      {"local offset past end", patched32(directory + 42, 0x7FFFFFF0)},
      {"entry size past end", patched32(directory + 24, 0x7FFFFFF0)},
      {"sizes disagree", patched32(directory + 20, 2)},
      {"bad local signature", patched32(0, 0x12345678)},
      {"bad central signature", patched32(directory, 0x12345678)},
      {"overlapping entries", overlapping},
      {"name climbs out", climbing},
      {"absolute name", absolute},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.label);
    CloseArchives();
    fs::remove_all(m_Folder.File("Data"));
    fs::remove(m_Folder.File("Bad.GVK"));
    // Mounted at once: a damaged archive is simply not mounted.
    m_Folder.Write("Bad.GVK", c.bytes);
    fs::create_directories(m_Folder.File("Data"));
    InitFileSystem("Data", false, true);
    EXPECT_EQ(ReadName("a.txt"), "<missing>");
    EXPECT_EQ(ReadName("../../escape.txt"), "<missing>");
    EXPECT_FALSE(FileExistsInArchives("b.txt", 0));
    CloseArchives();
    fs::remove(m_Folder.File("Bad.GVK"));
    // Loaded on first use: the damage is reported and the program ends.
    m_Folder.Write("Data/Bad.zip", c.bytes);
    InitFileSystem("Data", true, false);
    // Created anew for each case, so the count of one box belongs to this archive alone. The first
    // call that loads the archive ends the body, so the report is not repeated.
    FatalCapture capture;
    int code = CaptureExit([] {
      ReadName("Bad/a.txt");
      Enumerate("Bad/", "txt", 1);
    });
    EXPECT_EQ(code, -1);
    ASSERT_EQ(capture.Boxes().size(), 1u);
    EXPECT_EQ(capture.Boxes()[0].Title, "FATAL ERROR IN ZIP");
    EXPECT_EQ(capture.Boxes()[0].Text,
              "There is something wrong with Bad.zip.  It may be an empty or damaged archive.");
  }
}

// Seeded random damage: flipped bytes and cuts of a good archive, mounted at once and on
// first use; each load either succeeds, fails, or ends in a fatal report.
TEST_F(ZipFileSystemTest, RandomlyDamagedArchivesNeverCrash) {
  Entry extra{"sub/e.txt", "extra fields"};
  extra.LocalExtra = std::string(9, 'L');
  extra.CentralExtra = std::string(5, 'C');
  const std::string good = ziptest::Build({{"a.txt", "alpha"}, {"b.txt", "bravo!"}, extra});
  uint32_t seed = 12345;
  // A fixed seed makes each round repeatable, so a failing round number can be run again with the
  // same damage. The shift drops the lowest 8 bits, which are the least random in this kind of
  // generator.
  auto next = [&seed] {
    seed = seed * 1103515245u + 12345u;
    return (seed >> 8) & 0xFFFFFF;
  };
  for (int round = 0; round < 300; ++round) {
    std::string bytes = good;
    int flips = 1 + static_cast<int>(next() % 4);
    for (int i = 0; i < flips; ++i) {
      // The drawn byte may equal the old one, so a round can leave the archive intact; this is one
      // reason why success is accepted below.
      bytes[next() % bytes.size()] = static_cast<char>(next());
    }
    if (next() % 4 == 0) {
      // The new length is between 0 and one less than the old, so an empty file is possible.
      bytes.resize(next() % bytes.size());
    }
    SCOPED_TRACE(round);
    CloseArchives();
    fs::remove_all(m_Folder.File("Data"));
    m_Folder.Write("Bad.GVK", bytes);
    m_Folder.Write("Data/Bad.zip", bytes);
    FatalCapture capture;
    int code = CaptureExit([] {
      // Starts inside the captured body, since mounting at once already parses the damaged bytes.
      // Both flags are false here, and the calls below ask for names at the root as well as under
      // Bad.
      InitFileSystem("Data", false, false);
      ReadName("a.txt");
      ReadName("sub/e.txt");
      ReadName("Bad/b.txt");
      Enumerate("", "txt", 1);
      Enumerate("", "", 1, true);
      // Sends the damaged directory through the rewriting code too, and the read after it uses
      // whatever that left behind.
      WriteName("Bad/a.txt", "rewritten");
      ReadName("Bad/sub/e.txt");
    });
    EXPECT_TRUE(code == INT32_MIN || code == -1);
  }
  fs::remove(m_Folder.File("Bad.GVK"));
}

// Holds the same two entries as the archive that the damage table patches. It must load, or the
// missing names there would prove nothing about the damage.
TEST_F(ZipFileSystemTest, TheGoodArchiveOfTheDamagedTableLoads) {
  m_Folder.Write("Bad.GVK", ziptest::Build({{"a.txt", "alpha"}, {"b.txt", "bravo!"}}));
  InitFileSystem("Data", false, true);
  EXPECT_EQ(ReadName("a.txt"), "alpha");
  EXPECT_EQ(ReadName("b.txt"), "bravo!");
}

TEST_F(ZipFileSystemTest, OwnHandleStreamsReadIndependently) {
  m_Folder.Write("Data/Levels.zip", ziptest::Build({{"a.txt", "alpha"}, {"b.txt", "bravo"}}));
  Mount();
  CFile first;
  CFile second;
  // One stream has a handle of its own, the other uses the shared archive file; their reads must
  // not move each other's position.
  ASSERT_TRUE(CFile_Open(first, "Levels/a.txt", kOpenRead | kOpenOwnHandle));
  ASSERT_TRUE(CFile_Open(second, "Levels/b.txt", kOpenRead));
  // Three zeroed bytes for reads of two leave a terminator, so the buffers can be compared as
  // strings.
  char a[3] = {};
  char b[3] = {};
  EXPECT_EQ(first.Read(a, 2), 2u);
  EXPECT_EQ(second.Read(b, 2), 2u);
  EXPECT_EQ(std::string(a), "al");
  EXPECT_EQ(std::string(b), "br");
  CloseArchives();
  // Streams of closed archives answer as closed ones.
  EXPECT_EQ(first.Read(a, 2), 0u);
  EXPECT_EQ(second.GetSize(), 0u);
}

// Streamed music reads its entry on another thread while the main thread reads others
// through the same shared archive file.
TEST_F(ZipFileSystemTest, TwoThreadsReadEntriesOfOneArchiveThroughItsSharedFile) {
  std::string first(60000, '\0');
  std::string second(60000, '\0');
  for (size_t i = 0; i < first.size(); ++i) {
    // 7i and 13i + 1 differ by 6i + 1, which is odd and so never a multiple of 256. The two
    // entries therefore differ at every position, and a read that strays into the other entry is
    // noticed.
    first[i] = static_cast<char>(i * 7);
    second[i] = static_cast<char>(i * 13 + 1);
  }
  m_Folder.Write("Data/Music.zip", ziptest::Build({{"one.bin", first}, {"two.bin", second}}));
  Mount();
  CFile a;
  CFile b;
  ASSERT_TRUE(CFile_Open(a, "Music/one.bin", kOpenRead));
  ASSERT_TRUE(CFile_Open(b, "Music/two.bin", kOpenRead));
  // 60000 bytes in chunks of 333 take 181 reads, the last one short, and 40 passes give the
  // threads many chances to interleave. A mismatch in one pass stays recorded in same.
  auto readAll = [](CFile& file, const std::string& expected, bool& same) {
    same = true;
    for (int pass = 0; pass < 40; ++pass) {
      file.Seek(0);
      std::string got;
      char chunk[333];
      while (uint32_t n = file.Read(chunk, sizeof(chunk))) {
        got.append(chunk, n);
      }
      same = same && got == expected;
    }
  };
  bool firstSame = false;
  bool secondSame = false;
  std::thread other([&] { readAll(a, first, firstSame); });
  readAll(b, second, secondSame);
  // The join comes before the flags are checked and before the captured locals go out of scope, as
  // the other thread uses both by reference.
  other.join();
  EXPECT_TRUE(firstSame);
  EXPECT_TRUE(secondSame);
}

}  // namespace
