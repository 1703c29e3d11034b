/*
 * Writes objects that point at each other and checks how the links survive a file, in text and in
 * binary. Objects are numbered in the order the file meets them, and a link is stored as the
 * number of its target. FinishReferences appends the list of referenced numbers, whose location
 * stands in the first record. On reading, a link to an object already loaded resolves at once; any
 * other stays null with a fix-up pending until Close. Objects that die before then drop out of the
 * reference table.
 */
#include "object/ObjectFile.h"

#include <cstdio>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "PersistenceFixtures.h"
#include "core/Application.h"
#include "core/MemoryFile.h"
#include "object/ObjectBinary.h"
#include "object/ObjectSaveLoad.h"
#include "object/ObjectText.h"

using namespace persistence_test;

namespace {

std::string Contents(CObjectFile& file) {
  auto* memory = static_cast<CMemoryFile*>(file.GetStream());
  // Copies the whole buffer, so it must be called after FinishReferences if the list is to be
  // included, and while the file still holds its stream.
  return std::string(reinterpret_cast<const char*>(memory->GetBuffer()), memory->GetSize());
}

std::string Hex(uint32_t value) {
  char text[16];
  // Eight upper-case digits with leading zeros: 2 becomes 0x00000002.
  std::snprintf(text, sizeof text, "0x%08X", value);
  return text;
}

void OpenBytes(CObjectFile& file, const std::string& bytes, bool keepReferences) {
  auto* memory = new CMemoryFile;
  memory->Write(bytes.data(), static_cast<uint32_t>(bytes.size()));
  memory->Seek(0);
  // The last argument of OpenOnStream has the opposite sense: true leaves references out.
  file.OpenOnStream(memory, kOpenRead, !keepReferences);
}

std::vector<std::string> g_Reports;
void RecordReport(const char* text) { g_Reports.push_back(text); }

// Two nodes in one file, the first pointing at the second.
struct TwoNodes {
  CPersistNode first, second;
  TwoNodes() {
    first.ResetAllPropertiesToDefault();
    second.ResetAllPropertiesToDefault();
    first.m_Value = 1;
    second.m_Value = 2;
    // The link points into this same struct, so a copy of it would still point at the original's
    // second node.
    first.m_pLink = &second;
  }
};

std::string WriteNodesText(CObject& a, CObject* b) {
  CObjectFile file;
  file.OpenOnStream(new CMemoryFile, kOpenWrite, false);
  a.WriteText(&file, true);
  if (b) b->WriteText(&file, true);
  // The list is appended here, so the contents are taken only afterwards.
  file.FinishReferences();
  return Contents(file);
}

TEST(ObjectFile, TextReferencesArePatchedWhenTheFileCloses) {
  TwoNodes nodes;
  std::string text = WriteNodesText(nodes.first, &nodes.second);
  // The file numbers its objects in the order it meets them.
  const uint32_t firstId = 1, secondId = 2;

  // The list's offset is also what the first record must state as its location. Only that record
  // has the location line, and the second has no Link line because its link is null.
  size_t listStart = text.find("Referenced Objects\r\n");
  ASSERT_NE(listStart, std::string::npos);
  std::string expected =
      "CPersistNode\r\n{\r\n\tReferenced Object List Location=" + Hex(uint32_t(listStart)) +
      "\r\n\tObject ID=" + Hex(firstId) + "\r\n\tValue=1\r\n\tLink=" + Hex(secondId) +
      "\r\n}\r\nCPersistNode\r\n{\r\n\tObject ID=" + Hex(secondId) +
      "\r\n\tValue=2\r\n}\r\nReferenced Objects\r\n{\r\n\t1\r\n\t" + Hex(secondId) + "\r\n}\r\n";
  EXPECT_EQ(text, expected);

  CObjectFile file;
  OpenBytes(file, text, true);
  CObject* first = CreateObjectFromFile(&file);
  CObject* second = CreateObjectFromFile(&file);
  ASSERT_NE(first, nullptr);
  ASSERT_NE(second, nullptr);
  EXPECT_EQ(static_cast<CPersistNode*>(first)->m_pLink, nullptr);  // not known until the file closes
  // Close writes the pending link into the first node, so both nodes must still be alive here.
  file.Close();
  EXPECT_EQ(static_cast<CPersistNode*>(first)->m_pLink, second);
  EXPECT_EQ(static_cast<CPersistNode*>(second)->m_Value, 2);
  delete first;
  delete second;
}

TEST(ObjectFile, BackwardReferencesResolveAtOnce) {
  TwoNodes nodes;
  nodes.first.m_pLink = nullptr;
  nodes.second.m_pLink = &nodes.first;
  std::string text = WriteNodesText(nodes.first, &nodes.second);
  CObjectFile file;
  OpenBytes(file, text, true);
  CObject* first = CreateObjectFromFile(&file);
  CObject* second = CreateObjectFromFile(&file);
  // The link names number 1, which was registered when the first node was read, so no fix-up is
  // needed.
  EXPECT_EQ(static_cast<CPersistNode*>(second)->m_pLink, first);
  EXPECT_EQ(file.GetReferenceTable().GetPendingFixupCount(), 0u);
  file.Close();
  delete first;
  delete second;
}

TEST(ObjectFile, ReferencesReadWithoutReferencesAreNull) {
  TwoNodes nodes;
  std::string text = WriteNodesText(nodes.first, &nodes.second);
  CObjectFile file;
  OpenBytes(file, text, false);
  CObject* first = CreateObjectFromFile(&file);
  CObject* second = CreateObjectFromFile(&file);
  file.Close();
  ASSERT_NE(first, nullptr);
  EXPECT_EQ(static_cast<CPersistNode*>(first)->m_Value, 1);
  // The Link line is passed over without harm to the rest of the record: the value is read, the
  // pointer stays null.
  EXPECT_EQ(static_cast<CPersistNode*>(first)->m_pLink, nullptr);
  delete first;
  delete second;
}

TEST(ObjectFile, NothingReferencedStillWritesAnEmptyList) {
  CPersistNode node;
  node.ResetAllPropertiesToDefault();
  std::string text = WriteNodesText(node, nullptr);
  // The count line is 0 and no numbers follow it.
  EXPECT_NE(text.find("}\r\nReferenced Objects\r\n{\r\n\t0\r\n}\r\n"), std::string::npos) << text;
}

TEST(ObjectFile, AReferenceToAnUnsavedObjectIsMarkedAndReported) {
  TwoNodes nodes;
  g_Reports.clear();
  ProgrammingErrorHook previous = SetProgrammingErrorHook(&RecordReport);
  std::string text;
  {
    // The file is destroyed inside this block, while the hook is still in place, so a report made
    // on closing would be counted too.
    CObjectFile file;
    file.OpenOnStream(new CMemoryFile, kOpenWrite, false);
    nodes.first.WriteText(&file, true);
    file.FinishReferences();
    text = Contents(file);
  }
  SetProgrammingErrorHook(previous);
  const uint32_t secondId = 2;
  // The number stays in the list, with an error line after it that names the problem in the file
  // itself.
  EXPECT_NE(
      text.find("\t" + Hex(secondId) + "\r\n\tError=/\\is referenced but not saved in this file/\\\r\n}"),
      std::string::npos)
      << text;
  ASSERT_EQ(g_Reports.size(), 1u);
  EXPECT_EQ(
      g_Reports[0],
      "***Programming Error*** #294 Saving a reference to something that is not saved in this file.  This "
      "will not work properly when this file is loaded.  ");

  CObjectFile file;
  OpenBytes(file, text, true);
  CObject* first = CreateObjectFromFile(&file);
  file.Close();
  ASSERT_NE(first, nullptr);
  // Number 2 never turns up, so closing leaves the link null.
  EXPECT_EQ(static_cast<CPersistNode*>(first)->m_pLink, nullptr);
  delete first;
}

TEST(ObjectFile, ObjectsThatDieWhileTheFileIsReadAreForgotten) {
  CObjectFile file;
  OpenBytes(file, "", true);
  CObjectReferenceTable& table = file.GetReferenceTable();
  auto* target = new CPersistNode;
  table.RegisterLoadedObject(5, target);
  auto* owner = new CPersistNode;
  {
    // Names the owner as the object being read, which ties the fix-up for its field to its
    // lifetime. Number 9 is unknown, so the field's address is kept for later.
    CReadingObjectScope reading(table, owner);
    owner->m_pLink = table.ResolveReference(9, &owner->m_pLink);
  }
  EXPECT_EQ(table.GetPendingFixupCount(), 1u);
  delete target;
  // Deleting the owner must drop the fix-up, or Close would write into freed memory.
  delete owner;
  EXPECT_EQ(table.GetPendingFixupCount(), 0u);
  // Starts as a non-null value, so the checks below prove that null was really stored. Number 5
  // was registered, but its object has been deleted.
  CObject* field = reinterpret_cast<CObject*>(1);
  field = table.ResolveReference(5, &field);
  EXPECT_EQ(field, nullptr);
  file.Close();
  EXPECT_EQ(field, nullptr);
}

TEST(ObjectFile, FinishingTwiceWritesTheListOnce) {
  CPersistNode node;
  node.ResetAllPropertiesToDefault();
  CObjectFile file;
  file.OpenOnStream(new CMemoryFile, kOpenWrite, false);
  node.WriteText(&file, true);
  file.FinishReferences();
  uint32_t size = file.GetSize();
  file.FinishReferences();
  // The second call adds nothing, so finishing again is harmless.
  EXPECT_EQ(file.GetSize(), size);
}

TEST(ObjectFile, BinaryReferencesArePatchedAndTheListLocationStandsOnce) {
  TwoNodes nodes;
  std::string bytes;
  {
    CObjectFile file;
    file.OpenOnStream(new CMemoryFile, kOpenWrite, false);
    nodes.first.WriteBinary(&file);
    nodes.second.WriteBinary(&file);
    file.FinishReferences();
    bytes = Contents(file);
  }
  // Both records, then the list: marker, count and the one referenced identity. The location
  // word follows the first record's format number only.
  ASSERT_GT(bytes.size(), 12u);
  // The list is three four-byte words: marker, one count and one number, 12 bytes in all.
  const size_t listAt = bytes.size() - 12;
  uint32_t location, marker, count, listed;
  // Offset 4 holds the list location here; in a file without references the class version stands
  // there.
  std::memcpy(&location, bytes.data() + 4, 4);
  EXPECT_EQ(location, listAt);
  std::memcpy(&marker, bytes.data() + listAt, 4);
  std::memcpy(&count, bytes.data() + listAt + 4, 4);
  std::memcpy(&listed, bytes.data() + listAt + 8, 4);
  EXPECT_EQ(marker, 0x12345678u);
  EXPECT_EQ(count, 1u);
  EXPECT_EQ(listed, 2u);

  // These nodes are filled in place, and the link must end up at the address of `second` itself.
  // They are declared before the file and so outlive it.
  CPersistNode first, second;
  CObjectFile file;
  OpenBytes(file, bytes, true);
  EXPECT_TRUE(CObject_ReadBin(&first, &file));
  EXPECT_TRUE(CObject_ReadBin(&second, &file));
  file.Close();
  EXPECT_EQ(first.m_pLink, &second);
  EXPECT_EQ(second.m_Value, 2);
}

}  // namespace
