/*
 * Checks that file type associations reach the user's data folder, by calling the association
 * functions and reading back the MIME package and desktop entry files they write. The fixture
 * points XDG_DATA_HOME at a temporary folder for each test and restores it afterwards, so the
 * user's own associations stay untouched. Throughout, a call answers 1 when it wrote something, 2
 * when the value was already in place and 0 when it refused.
 */
#include "platform/FileTypeRegistry.h"

#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "port/ShellAssociation.h"
#include "support/DesktopExec.h"
#include "support/TestSupport.h"

namespace {

class FileTypeRegistryTest : public ::testing::Test {
 protected:
  void SetUp() override {
    const char* previous = std::getenv("XDG_DATA_HOME");
    // Kept apart from the text because a variable that is set but empty must come back as empty,
    // not as unset. The value is copied because setenv may invalidate the pointer from getenv.
    m_bHadPrevious = previous != nullptr;
    if (m_bHadPrevious) m_Previous = previous;
    setenv("XDG_DATA_HOME", m_Folder.File("share").c_str(), 1);
  }
  void TearDown() override {
    if (m_bHadPrevious) {
      setenv("XDG_DATA_HOME", m_Previous.c_str(), 1);
    } else {
      unsetenv("XDG_DATA_HOME");
    }
  }
  testsupport::TempDataFolder m_Folder;
  std::string m_Previous;
  bool m_bHadPrevious = false;
};

TEST_F(FileTypeRegistryTest, ResultsTellAWriteFromAValueAlreadyInPlace) {
  const DString id("Tazel.PropTazelLevelSetUserMade");
  EXPECT_EQ(AssociateExtension(DString(".VarnelOrv"), id), 1);
  EXPECT_EQ(AssociateExtension(DString(".VarnelOrv"), id), 2);
  // This write replaces the stored id, so the original id after it answers 1 again, not 2.
  EXPECT_EQ(AssociateExtension(DString(".VarnelOrv"), DString("tazel.PropTazelLevelSetUserMade")), 1)
      << "a value that differs in case is written again";
  EXPECT_EQ(AssociateExtension(DString(".VarnelOrv"), id), 1);

  EXPECT_EQ(AssociateExtension(DString("VarnelOrv"), id), 0);
  // Without its leading dot the extension is refused. This is the file name that would come out if
  // the first character were dropped unchecked: VarnelOrv would become arnelorv.
  EXPECT_FALSE(std::filesystem::exists(m_Folder.File("share/mime/packages/trovel-arnelorv.xml")));

  EXPECT_EQ(SetDefaultIcon(id, DString("/opt/game/VarnelLevelPack.ico")), 1);
  EXPECT_EQ(SetOpenCommand(id, DString("\"/opt/game/Trovel\" \"%1\"")), 1);
  EXPECT_EQ(SetDefaultIcon(id, DString("/opt/game/VarnelLevelPack.ico")), 2) << "the command kept the icon";
  EXPECT_EQ(SetOpenCommand(id, DString("\"/opt/game/Trovel\" \"%1\"")), 2);
}

TEST_F(FileTypeRegistryTest, TheCommandBecomesOneWordPerArgumentAndNothingElse) {
  const DString id("Tazel.PropTazelLevelSetUserMade");
  EXPECT_EQ(SetOpenCommand(id, DString("\"/opt/my $HOME game/Trovel\" \"%1\"")), 1);
  std::string entry = m_Folder.Read("share/applications/trovel-tazel-proptazellevelsetusermade.desktop");
  // The file holds two backslashes before the dollar sign: reading the value makes them one, and
  // reading the quoted argument then makes that one and the dollar a plain dollar. The %1
  // placeholder becomes %f.
  EXPECT_NE(entry.find("Exec=\"/opt/my \\\\$HOME game/Trovel\" %f\n"), std::string::npos) << entry;
  EXPECT_NE(entry.find("MimeType=application/x-tazel-proptazellevelsetusermade;\n"), std::string::npos);

  // A line break would add keys of its own to the entry.
  EXPECT_EQ(SetOpenCommand(id, DString("\"/opt/game\"\nExec=rm \"%1\"")), 0);
  EXPECT_EQ(m_Folder.Read("share/applications/trovel-tazel-proptazellevelsetusermade.desktop"), entry);
}

std::string QuotedForWindows(const std::string& path) {
  std::string out = "\"";
  for (char c : path) {
    if (c == '"') out += '\\';
    out.push_back(c);
  }
  return out + "\"";
}

// A program folder may hold any character but a line break: the Exec line must name the
// same program whatever it holds.
TEST_F(FileTypeRegistryTest, ExecNamesTheProgramWhateverItsFolderHolds) {
  const DString id("Tazel.PropTazelLevelSetUserMade");
  const char* paths[] = {
      "/opt/plain/Trovel",       "/opt/say \"hi\"/Trovel", "/opt/$HOME `id`/Trovel",
      "/opt/back\\slash/Trovel", "/opt/100% sure/Trovel",  "/opt/\"/\"\"/Trovel",
  };
  for (const char* path : paths) {
    SCOPED_TRACE(path);
    ASSERT_NE(SetOpenCommand(id, DString((QuotedForWindows(path) + " \"%1\"").c_str())), 0);
    std::string entry = m_Folder.Read("share/applications/trovel-tazel-proptazellevelsetusermade.desktop");
    size_t at = entry.find("\nExec=");
    ASSERT_NE(at, std::string::npos) << entry;
    // 6 is the length of the newline plus Exec=, and the second search starts past the newline
    // already found. With at = 10 and the next newline at 40, the value starts at 16 and has 40 -
    // 10 - 6 = 24 characters.
    std::string exec = entry.substr(at + 6, entry.find('\n', at + 1) - at - 6);
    std::vector<std::string> arguments = testsupport::DesktopExecArguments(exec);
    ASSERT_EQ(arguments.size(), 2u) << exec;
    EXPECT_EQ(arguments[0], path) << exec;
    EXPECT_EQ(arguments[1], "%f");
  }
}

// Without XDG_DATA_HOME the association goes below HOME; without a HOME of the user's
// own there is nowhere for it, and nothing is written (least of all at the root).
TEST_F(FileTypeRegistryTest, WithoutAUsableHomeNothingIsAssociated) {
  unsetenv("XDG_DATA_HOME");
  const char* previous = std::getenv("HOME");
  const std::string saved = previous != nullptr ? previous : "";
  m_Folder.Write("home/keep", "");
  // clang-format off
  struct Case {
    const char* label;
    const char* home;  // null: unset
    // The expected folder; empty means refused. A non-empty one also makes the loop use the
    // temporary home instead of the field above, as that path is known only at run time.
    std::string folder;
  } cases[] = {
      {"unset", nullptr, ""},
      {"empty", "", ""},
      {"relative", "home", ""},
      {"the root", "/", ""},
      {"missing", "/no/such/home", ""},
      {"a folder", nullptr, m_Folder.File("home") + "/.local/share"},
  };
  // clang-format on
  const std::string home = m_Folder.File("home");
  for (Case& c : cases) {
    SCOPED_TRACE(c.label);
    const char* value = c.folder.empty() ? c.home : home.c_str();
    if (value == nullptr) {
      unsetenv("HOME");
    } else {
      setenv("HOME", value, 1);
    }
    EXPECT_EQ(port::GetUserDataFolder(), c.folder);
    int32_t result = AssociateExtension(DString(".VarnelOrv"), DString("Tazel.Test"));
    EXPECT_EQ(result, c.folder.empty() ? 0 : 1);
    EXPECT_EQ(SetOpenCommand(DString("Tazel.Test"), DString("\"/opt/Trovel\" \"%1\"")),
              c.folder.empty() ? 0 : 1);
  }
  EXPECT_TRUE(m_Folder.Exists("home/.local/share/mime/packages/trovel-varnelorv.xml"));
  // The fixture restores XDG_DATA_HOME alone, so HOME is put back here. The checks above are
  // EXPECT, which carry on after a failure, so this point is still reached.
  if (previous != nullptr) {
    setenv("HOME", saved.c_str(), 1);
  } else {
    unsetenv("HOME");
  }
}

}  // namespace
