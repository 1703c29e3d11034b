// Arrays of embedded objects grow to twice the count but build only the elements that exist:
// each slot is constructed when filled and destroyed when emptied, once.
#include <memory>
#include <string>

#include <gtest/gtest.h>

#include "object/ArrayProperty.h"
#include "object/ClassInfo.h"
#include "object/EmbeddedObjectProperty.h"
#include "object/IntProperty.h"
#include "object/Object.h"
#include "object/ObjectSaveLoad.h"

namespace {

int g_Live = 0;
int g_Made = 0;

class CCountedPart : public CObject {
  DECLARE_CLASS_INFO(CCountedPart, CObject)
 public:
  CCountedPart() {
    ConstructOwnProperties();
    ++g_Live;
    ++g_Made;
  }
  ~CCountedPart() override {
    --g_Live;
    DestructOwnProperties();
  }
  static void RegisterProperties(ClassInfo* info) {
    info->AddProperty(new CIntProperty("Size", PROPERTY_OFFSET(CCountedPart, m_Size), 4, 0, kPropertyShown, 3,
                                       nullptr, 0, 0));
  }
  int32_t m_Size = 0;
};

class CPartHolder : public CObject {
  DECLARE_CLASS_INFO(CPartHolder, CObject)
 public:
  CPartHolder() { ConstructOwnProperties(); }
  ~CPartHolder() override { DestructOwnProperties(); }
  static void RegisterProperties(ClassInfo* info) {
    info->AddProperty(new ArrayProperty(
        "Parts", PROPERTY_OFFSET(CPartHolder, m_Count), 4, PROPERTY_OFFSET(CPartHolder, m_Capacity), 4,
        PROPERTY_OFFSET(CPartHolder, m_pParts), sizeof(CCountedPart*), "m_pParts", false,
        new CEmbeddedObjectProperty("Part", 0, sizeof(CCountedPart), 0, CCountedPart::SGetClassInfo(),
                                    kPropertyShown),
        kPropertyShown, nullptr));
  }
  uint32_t m_Count = 0;
  uint32_t m_Capacity = 0;
  CCountedPart* m_pParts = nullptr;
};

}  // namespace

IMPLEMENT_CLASS(CCountedPart, 1.0f, &CCountedPart::RegisterProperties);
IMPLEMENT_CLASS(CPartHolder, 1.0f, &CPartHolder::RegisterProperties);

TEST(EmbeddedArrayTest, OnlyFilledSlotsHoldObjects) {
  g_Live = 0;
  g_Made = 0;
  {
    CPartHolder holder;
    auto* parts = static_cast<ArrayProperty*>(CPartHolder::SGetClassInfo()->FindProperty("Parts"));
    ASSERT_NE(parts, nullptr);
    parts->SetCount(&holder, 5);
    EXPECT_EQ(holder.m_Capacity, 10u);
    EXPECT_EQ(g_Live, 5);
    for (uint32_t i = 0; i < 5; ++i) {
      EXPECT_EQ(holder.m_pParts[i].m_Size, 3) << i;  // reset to the default
      holder.m_pParts[i].m_Size = int32_t(i);
    }
    parts->SetCount(&holder, 4, 1);  // remove element 1: capacity stays
    EXPECT_EQ(holder.m_Capacity, 10u);
    EXPECT_EQ(g_Live, 4);
    EXPECT_EQ(holder.m_pParts[1].m_Size, 2);
    parts->SetCount(&holder, 6, 0);  // two new ones in front
    EXPECT_EQ(g_Live, 6);
    EXPECT_EQ(holder.m_pParts[0].m_Size, 3);
    EXPECT_EQ(holder.m_pParts[2].m_Size, 0);
    EXPECT_EQ(holder.m_pParts[5].m_Size, 4);
    parts->SetCount(&holder, 11);  // past the capacity: moved into new storage of 22
    EXPECT_EQ(holder.m_Capacity, 22u);
    EXPECT_EQ(g_Live, 11);
    EXPECT_EQ(holder.m_pParts[5].m_Size, 4);
    parts->SetCount(&holder, 1);  // below a sixteenth of 22: shrinks to 1
    EXPECT_EQ(holder.m_Capacity, 1u);
    EXPECT_EQ(g_Live, 1);
    EXPECT_EQ(holder.m_pParts[0].m_Size, 3);
  }
  EXPECT_EQ(g_Live, 0);
  EXPECT_EQ(g_Made, 12);
}

// Elements read from text start from their defaults (not from what their constructor leaves),
// whether a line fills them or the count only makes room; a second read of the same block
// keeps nothing of the first.
TEST(EmbeddedArrayTest, ElementsReadFromTextStartFromTheirDefaults) {
  const std::string text =
      "CPartHolder\r\n{\r\n\tParts=Array\r\n\t{\r\n\t\tItem Count=3\r\n"
      "\t\tPart=CCountedPart\r\n\t\t{\r\n\t\t\tSize=7\r\n\t\t}\r\n"
      "\t\tPart=CCountedPart\r\n\t\t{\r\n\t\t}\r\n\t}\r\n"
      "\tParts=Array\r\n\t{\r\n\t\tPart=CCountedPart\r\n\t\t{\r\n\t\t}\r\n"
      "\t\tPart=CCountedPart\r\n\t\t{\r\n\t\t\tSize=-2\r\n\t\t}\r\n\t}\r\n}\r\n";
  const size_t second = text.find("\tParts=Array", 20);
  const std::string once = text.substr(0, second) + "}\r\n";
  for (const bool twice : {false, true}) {
    const std::string& read = twice ? text : once;
    std::unique_ptr<CObject> object(CreateObjectFromMemory(read.data(), static_cast<uint32_t>(read.size())));
    auto* holder = dynamic_cast<CPartHolder*>(object.get());
    ASSERT_NE(holder, nullptr) << twice;
    ASSERT_EQ(holder->m_Count, twice ? 2u : 3u);
    const int32_t sizes[2][3] = {{7, 3, 3}, {3, -2, 0}};
    for (uint32_t i = 0; i < holder->m_Count; ++i) {
      EXPECT_EQ(holder->m_pParts[i].m_Size, sizes[twice][i]) << twice << " " << i;
    }
  }
}
