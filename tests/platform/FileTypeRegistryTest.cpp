#include "platform/FileTypeRegistry.h"

#include "port/ShellAssociation.h"
#include "support/TestSupport.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <string>

namespace {

class FileTypeRegistryTest : public ::testing::Test {
 protected:
  void SetUp() override {
    const char* previous = std::getenv("XDG_DATA_HOME");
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
  EXPECT_EQ(AssociateExtension(DString(".VarnelOrv"), DString("tazel.PropTazelLevelSetUserMade")), 1)
      << "a value that differs in case is written again";
  EXPECT_EQ(AssociateExtension(DString(".VarnelOrv"), id), 1);

  EXPECT_EQ(AssociateExtension(DString("VarnelOrv"), id), 0);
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
  EXPECT_NE(entry.find("Exec=\"/opt/my \\$HOME game/Trovel\" %f\n"), std::string::npos) << entry;
  EXPECT_NE(entry.find("MimeType=application/x-tazel-proptazellevelsetusermade;\n"), std::string::npos);

  // A line break would add keys of its own to the entry.
  EXPECT_EQ(SetOpenCommand(id, DString("\"/opt/game\"\nExec=rm \"%1\"")), 0);
  EXPECT_EQ(m_Folder.Read("share/applications/trovel-tazel-proptazellevelsetusermade.desktop"), entry);
}

}  // namespace
