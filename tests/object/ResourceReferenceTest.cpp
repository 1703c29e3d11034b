/*
 * Checks properties that hold a resource as an index in memory but store it by name in text and
 * binary files. CResHolder supplies four of them, each with its own default and fallback setting,
 * all pointing into NamedItems(). The fixture fills that list with four known items, so a name can
 * be turned into an index and back and compared with fixed numbers. Missing names are tried in
 * each setting: reported with the file and property that asked, replaced by the default, or passed
 * over in binary data.
 */
#include <cstdio>
#include <string>

#include <gtest/gtest.h>

#include "PropertyKindsFixture.h"
#include "ResourceListFixtures.h"
#include "object/MessageStream.h"
#include "object/ObjectSaveLoad.h"
#include "object/ObjectText.h"
#include "object/ResourceReferenceProperty.h"
#include "support/TestSupport.h"

using namespace reslist_test;
using testsupport::CaptureExit;
using testsupport::FatalCapture;

namespace {

// The name is given without its folder, so "Sounds/Start Sound" is found as "Start Sound". The
// cast is unchecked, so only CResHolder's reference properties may be asked for.
CResourceReferencePropertyBase* Reference(const char* name) {
  return static_cast<CResourceReferencePropertyBase*>(CResHolder::SGetClassInfo()->FindProperty(name));
}

std::string TextOf(const char* property, CResHolder& holder) {
  DString text;
  Reference(property)->ValueToText(&holder, text);
  return text.GetText();
}

class ResourceReferenceTest : public DataFolderTest {
 protected:
  void SetUp() override {
    // Comes first, because it sets the data folder that the files and the list below rely on.
    DataFolderTest::SetUp();
    for (const char* name : {"Alpha", "Beta", "Gamma"})
      WriteData(std::string("Resources/") + name + ".Object", ItemText(1));
    WriteData("Resources/Fonts/Delta.Object", ItemText(1));
    // The sorted order gives the indices used throughout: Alpha 0, Beta 1, Fonts/Delta 2, Gamma 3.
    NamedItems().SetSource(nullptr, "Resources", 0);
  }
};

}  // namespace

TEST_F(ResourceReferenceTest, EmptyAndDefaultValues) {
  CResHolder holder;
  holder.ResetAllPropertiesToDefault();
  // The default "Beta" has been turned into its index, 1. "Plain" has no default and gets 0, which
  // is also the index of Alpha.
  EXPECT_EQ(holder.m_Start, 1);
  EXPECT_EQ(holder.m_Plain, 0);
  EXPECT_EQ(TextOf("Start Sound", holder), "Beta");
  EXPECT_TRUE(Reference("Start Sound")->IsDefault(&holder));
  EXPECT_TRUE(Reference("Plain")->IsDefault(&holder));

  holder.m_Plain = -1;
  EXPECT_EQ(TextOf("Plain", holder), "");
  // With four items 17 is past the end. Like -1 it gives empty text, where GetAt() on the list
  // would have given item zero.
  holder.m_Plain = 17;
  EXPECT_EQ(TextOf("Plain", holder), "");
  for (const char* blank : {"", " \t\r\n"}) {
    // Set to -1 before each try, so the 0 must come from reading the blank text.
    holder.m_Plain = -1;
    Reference("Plain")->ValueFromText(&holder, DString(blank), nullptr);
    EXPECT_EQ(holder.m_Plain, 0) << '"' << blank << '"';
  }

  // The default item is left out of the file; any other item is written by name.
  WriteData("Holders/Keep.txt", "");
  ASSERT_TRUE(holder.SaveToFile(DString("Holders/One.Holder"), 0));
  EXPECT_EQ(m_Folder.Read("Data/Holders/One.Holder"), "CResHolder\r\n{\r\n}\r\n");
  // Index 0 is a real item, Alpha, not a mark for "none". It differs from the default and is
  // therefore written, under the property's name without "Sounds/".
  holder.m_Start = 0;
  ASSERT_TRUE(holder.SaveToFile(DString("Holders/One.Holder"), 0));
  EXPECT_EQ(m_Folder.Read("Data/Holders/One.Holder"), "CResHolder\r\n{\r\n\tStart Sound=Alpha\r\n}\r\n");
}

TEST_F(ResourceReferenceTest, FolderQualifiedNamesFindTheItemAndWriteItsOwnName) {
  CResHolder holder;
  holder.ResetAllPropertiesToDefault();
  // There is no "Fonts/Gamma", so the last part of the name decides and gives index 3. Writing
  // then uses the item's own name, and the folder from the text is lost.
  Reference("Plain")->ValueFromText(&holder, DString("Fonts/Gamma"), nullptr);
  EXPECT_EQ(holder.m_Plain, 3);
  EXPECT_EQ(TextOf("Plain", holder), "Gamma");
  Reference("Plain")->ValueFromText(&holder, DString("fonts/delta"), nullptr);
  EXPECT_EQ(TextOf("Plain", holder), "Fonts/Delta");
}

TEST_F(ResourceReferenceTest, AMissingNameReportsTheFileAndProperty) {
  WriteData("Holders/One.Holder", "CResHolder\r\n{\r\n\tStart Sound=Missing\r\n}\r\n");
  FatalCapture capture;
  // The load ends the run inside this call; the delete only matters if it should return after all.
  EXPECT_EQ(
      CaptureExit([] { delete LoadObjectFromFile(DString("Holders/One.Holder"), 0, false, nullptr, false); }),
      -1);
  ASSERT_EQ(capture.Boxes().size(), 1u);
  EXPECT_EQ(capture.Boxes()[0].Title, "Fatal Not Found Error");
  const std::string& text = capture.Boxes()[0].Text;
  // The source is now the file and the property joined by a colon, taken from the load in
  // progress, where a lookup outside a load names "Program.EXE".
  EXPECT_NE(
      text.find(
          "The item we are looking for is \"Missing\" which should be in the \"Test Items\" list located "
          "in the \"Resources\" folder\r\n\r\nThat list does contain the following items but \"Missing\" "
          "is missing:\r\n 0) Alpha\r\n 1) Beta\r\n 2) Fonts/Delta\r\n 3) Gamma\r\n\r\n"
          "The item was referenced by \"Holders/One.Holder:Start Sound\"\r\n\r\n"),
      std::string::npos)
      << text;
  EXPECT_NE(
      text.find("possible \"Holders/One.Holder:Start Sound\", and the new file requires some other new file, "
                "\"Missing\""),
      std::string::npos);
  // The file name set for the load must not remain, or later reports would blame this file.
  EXPECT_STREQ(LastFileOpened.GetText(), "Program.EXE");
}

TEST_F(ResourceReferenceTest, FallingBackToTheDefaultItem) {
  CResHolder holder;
  holder.ResetAllPropertiesToDefault();
  Reference("Fallback")->ValueFromText(&holder, DString("Missing"), nullptr);
  // "Fallback" has a default and may use it, so the missing name becomes Gamma's index without a
  // report.
  EXPECT_EQ(holder.m_Fallback, 3);
  // Starts at 2 so that the 0 below shows the value was replaced and not left alone.
  holder.m_Loose = 2;
  Reference("Loose")->ValueFromText(&holder, DString("Missing"), nullptr);
  EXPECT_EQ(holder.m_Loose, 0);
}

TEST_F(ResourceReferenceTest, AMissingDefaultNamesTheProgramAsItsSource) {
  std::remove(m_Folder.File("Data/Resources/Beta.Object").c_str());
  // Lists the folder without Beta, while the property still has "Beta" as its default name.
  NamedItems().SetSource(nullptr, "Resources", 0);
  CResHolder holder;
  for (int pass = 0; pass < 2; ++pass) {
    // Made anew for each pass, so that one box means one report from that call.
    FatalCapture capture;
    EXPECT_EQ(CaptureExit([&] {
                if (pass == 0)
                  Reference("Start Sound")->ResetToDefault(&holder);
                else
                  Reference("Start Sound")->IsDefault(&holder);
              }),
              -1);
    ASSERT_EQ(capture.Boxes().size(), 1u);
    // Resetting resolves the default as a name, so the property is named as well.
    const char* source = pass == 0
                             ? "The item was referenced by \"The Program EXE (C++ Source Code's default "
                               "value):Start Sound\""
                             : "The item was referenced by \"The Program EXE (C++ Source Code's default "
                               "value)\"";
    EXPECT_NE(capture.Boxes()[0].Text.find(source), std::string::npos) << capture.Boxes()[0].Text;
  }
  EXPECT_STREQ(LastFileOpened.GetText(), "Program.EXE");
}

TEST_F(ResourceReferenceTest, BinaryAndMessageForms) {
  CResHolder source;
  source.ResetAllPropertiesToDefault();
  source.m_Plain = 3;
  source.m_Fallback = -1;
  kindstest::MemoryObjectFile file;
  CMessageStream stream;
  for (const char* name : {"Plain", "Fallback"}) {
    Reference(name)->WriteBinary(&source, &file.File());
    Reference(name)->WriteMessage(&source, &stream, nullptr);
  }
  // A name is stored as a four-byte length, low byte first, and its characters: 5 and "Gamma",
  // then a length of 0 for the index -1. That is 4 + 5 + 4 = 13 bytes, given explicitly because
  // the text contains zeros.
  EXPECT_EQ(file.Contents(), std::string("\x05\0\0\0Gamma\0\0\0\0", 13));
  CResHolder binary;
  CResHolder message;
  // Neither 0 nor -1, so the -1 checked below must have come from the file.
  binary.m_Fallback = 9;
  stream.RewindRead();
  // Reading follows the order of writing, since the data does not say which property a value
  // belongs to.
  for (const char* name : {"Plain", "Fallback"}) {
    EXPECT_TRUE(Reference(name)->ReadBinary(&binary, &file.File()));
    Reference(name)->ReadMessage(&message, &stream);
  }
  EXPECT_EQ(binary.m_Plain, 3);
  EXPECT_EQ(binary.m_Fallback, -1);
  EXPECT_EQ(message.m_Plain, 3);

  // A name missing from a binary file is not reported; a length past the end fails.
  file.SetContents(std::string("\x04\0\0\0Nope", 8));
  FatalCapture capture;
  EXPECT_TRUE(Reference("Plain")->ReadBinary(&binary, &file.File()));
  // The record itself is complete, so reading succeeds and the unknown name becomes -1, even
  // though "Plain" reports unknown names when they come from text.
  EXPECT_EQ(binary.m_Plain, -1);
  EXPECT_TRUE(capture.Boxes().empty());
  // The length claims 64 characters where four follow. The read fails and the field keeps its 2.
  file.SetContents(std::string("\x40\0\0\0Nope", 8));
  binary.m_Plain = 2;
  EXPECT_FALSE(Reference("Plain")->ReadBinary(&binary, &file.File()));
  EXPECT_EQ(binary.m_Plain, 2);
}
