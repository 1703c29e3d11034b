// One class with a field of every property kind, written in text form byte for byte and read
// back equal.
#include <cstdlib>
#include <string>

#include <gtest/gtest.h>

#include "core/MemoryFile.h"
#include "core/ValueConversion.h"
#include "object/ArrayProperty.h"
#include "object/BoolProperty.h"
#include "object/ClassInfo.h"
#include "object/DynamicProperties.h"
#include "object/EmbeddedObjectProperty.h"
#include "object/FloatProperty.h"
#include "object/IntProperty.h"
#include "object/Object.h"
#include "object/ObjectBinary.h"
#include "object/ObjectFile.h"
#include "object/ObjectPointerProperty.h"
#include "object/ObjectSaveLoad.h"
#include "object/ObjectText.h"
#include "object/StringProperty.h"

namespace {

class CFixtureShape : public CObject {
  DECLARE_CLASS_INFO(CFixtureShape, CObject)
 public:
  CFixtureShape() { ConstructOwnProperties(); }
  ~CFixtureShape() override { DestructOwnProperties(); }
  int32_t m_Sides = 0;
};

// Stored through a pointer declared for CFixtureShape, so a reader must take the class to create
// from the text and not from the property.
class CFixtureStar : public CFixtureShape {
  DECLARE_CLASS_INFO(CFixtureStar, CFixtureShape)
 public:
  CFixtureStar() { ConstructOwnProperties(); }
  ~CFixtureStar() override { DestructOwnProperties(); }
  int32_t m_Points = 0;
};

class CFixtureInner : public CObject {
  DECLARE_CLASS_INFO(CFixtureInner, CObject)
 public:
  CFixtureInner() { ConstructOwnProperties(); }
  ~CFixtureInner() override { DestructOwnProperties(); }
  int32_t m_Depth = 0;
};

class CTextFixture : public CObject {
  DECLARE_CLASS_INFO(CTextFixture, CObject)
 public:
  CTextFixture() {
    ConstructOwnProperties();
    // The initialisers below are mostly zero, while the registered defaults are not: Count has to
    // become 3, Budget 10 and Channels 0x4. Without this call a new object would write those
    // fields as changed values.
    ResetAllPropertiesToDefault();
  }
  ~CTextFixture() override { DestructOwnProperties(); }

  int32_t m_Count = 0;      // 0 to 10, default 3
  uint32_t m_Budget = 0;    // 0 to 600, default 10, "No Limit"
  float m_Angle = 0;        // radians, shown in degrees
  uint8_t m_bEnabled = 0;   // default on
  uint32_t m_Channels = 0;  // red 0x1 (off), blue 0x4 (on)
  DString m_Notes;
  CFixtureInner m_Inner;
  // Count, capacity and pointer form one array, described by the single "Values" property. Change
  // its size through that property, or the three fields no longer agree.
  uint32_t m_ValueCount = 0;
  uint32_t m_ValueCapacity = 0;
  int32_t* m_pValues = nullptr;
  CObject* m_pShape = nullptr;  // owned, a CFixtureShape
};

void RegisterShape(ClassInfo* info) {
  info->AddProperty(new CIntProperty("Sides", PROPERTY_OFFSET(CFixtureShape, m_Sides), 4, 0, kPropertyShown,
                                     3, nullptr, 0, 0));
}

// The 4 is the size of the field in bytes and the 5 its default. A range of 0 to 0 does not
// confine the value: the tests store 6 here and -1 in an array element registered the same way.
void RegisterStar(ClassInfo* info) {
  info->AddProperty(new CIntProperty("Points", PROPERTY_OFFSET(CFixtureStar, m_Points), 4, 0, kPropertyShown,
                                     5, nullptr, 0, 0));
}

void RegisterInner(ClassInfo* info) {
  info->AddProperty(new CIntProperty("Depth", PROPERTY_OFFSET(CFixtureInner, m_Depth), 4, 0, kPropertyShown,
                                     0, nullptr, 0, 0));
}

// The order of the AddProperty calls is the order of the lines in kFixtureText, so moving a call
// changes the expected text.
void RegisterFixture(ClassInfo* info) {
  info->AddProperty(new CIntProperty("Count", PROPERTY_OFFSET(CTextFixture, m_Count), 4, 0, kPropertyShown, 3,
                                     nullptr, 0, 10));
  auto* budget = new CUIntProperty("Budget", PROPERTY_OFFSET(CTextFixture, m_Budget), 4, 0, kPropertyShown,
                                   10, nullptr, 0, 600);
  // This value lies outside the range 0 to 600 but is kept, and it is written by name instead of
  // as a number.
  budget->AddNamedValue(0xFFFFFFFFu, "No Limit");
  info->AddProperty(budget);
  auto* angle = new CFloatProperty("Angle", "radians", PROPERTY_OFFSET(CTextFixture, m_Angle), 4, 0,
                                   kPropertyShown, 0, nullptr, 0, 0, 0);
  // The conversion does not affect the stored text: 1.5 radians is written as 1.5 and not as about
  // 85.9 degrees.
  angle->SetConversion(&DegreesConversion, "degrees");
  info->AddProperty(angle);
  info->AddProperty(new CBoolProperty("Enabled", PROPERTY_OFFSET(CTextFixture, m_bEnabled), 1, 0,
                                      kPropertyShown, 1, nullptr));
  // Both flags share m_Channels and differ in their mask, so each must change its own bit alone.
  // From the default 0x4, a value of 0x1 changes both and yields two lines.
  info->AddProperty(new CBitFlagProperty("Red Channel", PROPERTY_OFFSET(CTextFixture, m_Channels), 4, 0, 0x1,
                                         kPropertyShown, 0, nullptr));
  info->AddProperty(new CBitFlagProperty("Blue Channel", PROPERTY_OFFSET(CTextFixture, m_Channels), 4, 0, 0x4,
                                         kPropertyShown, 1, nullptr));
  info->AddProperty(new CStringProperty("Notes", PROPERTY_OFFSET(CTextFixture, m_Notes), sizeof(DString), 0,
                                        kPropertyShown, "", nullptr));
  info->AddProperty(new CEmbeddedObjectProperty("Inner", PROPERTY_OFFSET(CTextFixture, m_Inner),
                                                sizeof(CFixtureInner), 0, kPropertyShown));
  // Takes offset and size of each of the three array fields, then a property describing one
  // element. That one has offset 0 because the element is itself the int, and its name labels the
  // item lines.
  info->AddProperty(new ArrayProperty(
      "Values", PROPERTY_OFFSET(CTextFixture, m_ValueCount), 4,
      PROPERTY_OFFSET(CTextFixture, m_ValueCapacity), 4, PROPERTY_OFFSET(CTextFixture, m_pValues),
      sizeof(int32_t*), "m_pValues", true,
      new CIntProperty("Value", 0, 4, 0, kPropertyShown, 0, nullptr, 0, 0), kPropertyShown, nullptr));
  // The class given here is the base that a stored object must have; a CFixtureStar qualifies.
  info->AddProperty(new CObjectPointerProperty("Shape", PROPERTY_OFFSET(CTextFixture, m_pShape),
                                               sizeof(CObject*), 0, CFixtureShape::SGetClassInfo(),
                                               kPropertyShown));
}

IMPLEMENT_CLASS(CFixtureShape, 0, &RegisterShape);
IMPLEMENT_CLASS(CFixtureStar, 0, &RegisterStar);
IMPLEMENT_CLASS(CFixtureInner, 0, &RegisterInner);
IMPLEMENT_CLASS(CTextFixture, 0, &RegisterFixture);

std::string WriteText(CObject& object) {
  CObjectFile file;
  auto* memory = new CMemoryFile;
  file.OpenOnStream(memory, kOpenWrite, true);
  object.WriteText(&file, true);
  // The string is built from pointer and size while file is still alive, so the buffer needs no
  // terminating NUL.
  return std::string(reinterpret_cast<const char*>(memory->GetBuffer()), memory->GetSize());
}

bool ReadText(CObject& object, const std::string& text) {
  CObjectFile file;
  auto* memory = new CMemoryFile;
  memory->Write(text.data(), static_cast<uint32_t>(text.size()));
  // Writing leaves the position behind the last byte; without the rewind the reader would find an
  // empty file.
  memory->Seek(0);
  file.OpenOnStream(memory, kOpenRead, true);
  return object.ReadFromStream(&file);
}

// Gives each registered field of the fixture a value other than its default, because defaults are
// left out and their kind would then go untested. Expects a fresh object: the pointers are
// overwritten without freeing what they held.
void Fill(CTextFixture& object) {
  object.m_Count = 7;
  object.m_Budget = 0xFFFFFFFFu;
  object.m_Angle = 1.5f;
  object.m_bEnabled = 0;
  object.m_Channels = 0x1;
  object.m_Notes = "First line\n  indented\n\nafter a blank";
  object.m_Inner.m_Depth = 2;
  auto* values = static_cast<ArrayProperty*>(CTextFixture::SGetClassInfo()->FindProperty("Values"));
  // m_pValues is null until SetCount has made room, so this must come before the element writes.
  values->SetCount(&object, 3);
  object.m_pValues[0] = 4;
  object.m_pValues[1] = -1;
  object.m_pValues[2] = 9;
  auto* star = new CFixtureStar;
  // Puts Sides at its default 3, so that Points is the one line written for the star.
  star->ResetAllPropertiesToDefault();
  star->m_Points = 6;
  object.m_pShape = star;
  *static_cast<DString*>(GetOrCreateDynamicField(&object, GetCommentProperty())) = "Keep me";
}

// Dynamic values come before the registered ones. Multi-line text is stored raw, with bare line
// feeds and no indentation, and the closing brace and the Inner line after it have no tab either.
// The Shape line names the real class of the object.
const char* const kFixtureText =
    "CTextFixture\r\n"
    "{\r\n"
    "\tDynamic Properties=1\r\n"
    "\t{\r\n"
    "\t\tComment=Keep me\r\n"
    "\t}\r\n"
    "\tCount=7\r\n"
    "\tBudget=No Limit\r\n"
    "\tAngle=1.5\r\n"
    "\tEnabled=0\r\n"
    "\tRed Channel=1\r\n"
    "\tBlue Channel=0\r\n"
    "\tNotes=multi-line\r\n"
    "\t{\r\n"
    "First line\n  indented\n\nafter a blank\r\n"
    "}\r\n"
    "Inner=CFixtureInner\r\n"
    "\t{\r\n"
    "\t\tDepth=2\r\n"
    "\t}\r\n"
    "\tValues=Array\r\n"
    "\t{\r\n"
    "\t\tItem Count=3\r\n"
    "\t\tValue=4\r\n"
    "\t\tValue=-1\r\n"
    "\t\tValue=9\r\n"
    "\t}\r\n"
    "\tShape=CFixtureStar\r\n"
    "\t{\r\n"
    "\t\tPoints=6\r\n"
    "\t}\r\n"
    "}\r\n";

TEST(ObjectTextFixture, EveryKindIsWrittenByteForByte) {
  CTextFixture object;
  Fill(object);
  EXPECT_EQ(WriteText(object), kFixtureText);
}

TEST(ObjectTextFixture, EveryKindReadsBackEqual) {
  CTextFixture written;
  Fill(written);
  CTextFixture read;
  ASSERT_TRUE(ReadText(read, WriteText(written)));
  EXPECT_TRUE(read.IsEqualTo(&written));
  ASSERT_NE(read.m_pShape, nullptr);
  // IsEqualTo alone would not show why it passed; this pins down that the pointer got a star and
  // not the declared base class.
  EXPECT_EQ(read.m_pShape->GetClassInfo(), CFixtureStar::SGetClassInfo());
  EXPECT_STREQ(read.m_Notes.GetText(), "First line\n  indented\n\nafter a blank");
}

TEST(ObjectTextFixture, DefaultsAreLeftOut) {
  CTextFixture object;
  EXPECT_EQ(WriteText(object), "CTextFixture\r\n{\r\n}\r\n");
  CTextFixture read;
  // The text does not mention Count, so equality with a default object requires ReadFromStream to
  // reset the fields first: 9 has to go back to 3.
  read.m_Count = 9;
  ASSERT_TRUE(ReadText(read, "CTextFixture\r\n{\r\n}\r\n"));
  EXPECT_TRUE(read.IsEqualTo(&object));
}

TEST(ObjectTextFixture, EveryKindSurvivesTheBinaryFormAndMemoryCopies) {
  CTextFixture written;
  Fill(written);
  uint32_t size = 0;
  void* buffer = written.WriteTextToMemory(size);
  CObject* copy = CreateObjectFromMemory(buffer, size);
  // The caller frees the buffer with free. Doing so before the comparison means that the copy must
  // not depend on bytes inside it.
  std::free(buffer);
  ASSERT_NE(copy, nullptr);
  EXPECT_TRUE(copy->IsEqualTo(&written));
  delete copy;

  CObjectFile file;
  file.OpenOnStream(new CMemoryFile, kOpenCreate | kOpenWrite, true);
  written.WriteBinary(&file);
  // The same file is written and then read, so it has to go back to the start in between.
  file.Seek(0);
  CTextFixture read;
  ASSERT_TRUE(CObject_ReadBin(&read, &file));
  EXPECT_TRUE(read.IsEqualTo(&written));
}

}  // namespace
