/*
 * Checks that holders pointing at an object are told when it is destroyed. CTestHolder enters
 * itself with its target through PointAt, and the target keeps its holders in an array stored as a
 * dynamic property. Deleting the target calls OnTargetDestroyed, where the holder logs its name
 * and lets go.
 */
#include "object/PointerToBeNulled.h"

#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "object/ClassList.h"
#include "object/Property.h"

class CNullingTarget : public CObject {
  DECLARE_CLASS_INFO(CNullingTarget, CObject)
};
IMPLEMENT_CLASS(CNullingTarget, 0.0f, nullptr);

namespace {

class CTestHolder : public CPointerToBeNulled {
 public:
  // The log is kept by reference, so it must outlive the holder. The tests declare it first, which
  // destroys it last.
  CTestHolder(std::vector<std::string>& log, const char* name) : m_Log(log), m_Name(name) {}
  // Withdraws from the target, so a target that lives longer is not left with a pointer to a dead
  // holder.
  ~CTestHolder() override { Set(nullptr); }
  void Set(CObject* target) { PointAt(target, CPointerToBeNulledArray::GetDynamicProperty()); }
  void OnTargetDestroyed() override {
    m_Log.push_back(m_Name);
    ForgetTarget();
  }

 private:
  std::vector<std::string>& m_Log;
  std::string m_Name;
};

TEST(PointerToBeNulled, HoldersAreClearedInReverseOrderWhenTheTargetDies) {
  std::vector<std::string> log;
  CTestHolder first(log, "first");
  CTestHolder second(log, "second");
  CObject* target = new CNullingTarget;
  first.Set(target);
  second.Set(target);
  EXPECT_EQ(first.GetTarget(), target);
  CBasePointerToBeNulledArray* array =
      CBasePointerToBeNulledArray::GetArrayOf(target, CPointerToBeNulledArray::GetDynamicProperty());
  ASSERT_NE(array, nullptr);
  EXPECT_EQ(array->GetCount(), 2u);
  EXPECT_STREQ(array->GetClassInfo()->GetName(), "CPointerToBeNulledArray");
  delete target;
  // The second holder was entered last and is told first.
  EXPECT_EQ(log, (std::vector<std::string>{"second", "first"}));
  EXPECT_EQ(first.GetTarget(), nullptr);
  EXPECT_EQ(second.GetTarget(), nullptr);
}

TEST(PointerToBeNulled, RepointingLeavesTheOldTargetAlone) {
  std::vector<std::string> log;
  CTestHolder holder(log, "holder");
  CObject* a = new CNullingTarget;
  CObject* b = new CNullingTarget;
  CObject* untouched = new CNullingTarget;
  holder.Set(a);
  holder.Set(b);
  // The array stays attached to the old target after its last holder has left, so the lookup
  // succeeds and the count is 0.
  EXPECT_EQ(
      CBasePointerToBeNulledArray::GetArrayOf(a, CPointerToBeNulledArray::GetDynamicProperty())->GetCount(),
      0u);
  delete a;
  EXPECT_TRUE(log.empty());
  EXPECT_EQ(holder.GetTarget(), b);
  EXPECT_EQ(untouched->GetDynamicPropertyStore(), nullptr);  // never pointed at: no array
  holder.Set(nullptr);
  // The holder has already let go, so this deletion must add nothing to the log.
  delete b;
  delete untouched;
  EXPECT_TRUE(log.empty());
}

TEST(PointerToBeNulled, ArrayPropertiesAreAttachedToEveryClass) {
  for (CProperty* property :
       {CPointerToBeNulledArray::GetDynamicProperty(), CTargetPointerToBeNulledArray::GetDynamicProperty()}) {
    EXPECT_TRUE(property->IsDynamic());
    EXPECT_FALSE(property->WritesText());
    // Looking the property up by name must give the very same descriptor, not a copy.
    EXPECT_EQ(CNullingTarget::SGetClassInfo()->GetDynamicPropertyContainer()->FindByName(property->GetName()),
              property);
  }
  EXPECT_TRUE(GetClassList()->Find("CBasePointerToBeNulledArray")->IsAbstract());
}

}  // namespace
