/*
 * Checks the class records that describe CObject types at run time: versions, parent links,
 * property lookup, display names, and the building of fields and objects. The small classes at the
 * top are registered by the IMPLEMENT_ macros, and their RegisterProperties functions add the
 * logged int properties that the tests then look up. Constructing or destroying a CLevel object
 * writes to one log shared through FieldLog, so a test must clear that log before it counts or
 * compares entries.
 */
#include "object/ClassInfo.h"

#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "ObjectTestKinds.h"
#include "object/ClassList.h"
#include "object/Object.h"

namespace objtest {
// The static inside the function is built at the first call, so the log can be used even by code
// that runs during static initialization, whatever the order of the source files.
std::vector<std::string>& FieldLog() {
  static std::vector<std::string> log;
  return log;
}
}  // namespace objtest

using objtest::CLoggedIntProperty;
using objtest::FieldLog;

// Root of a three-level chain in which each constructor and destructor handles only the properties
// of its own level. The int fields have no initializers: ConstructOwnProperties gives them the
// default passed as the property's third argument, so m_Alpha starts as 1 and m_Beta as 2.
class CLevelOne : public CObject {
  DECLARE_CLASS_INFO(CLevelOne, CObject)
 public:
  CLevelOne() { ConstructOwnProperties(); }
  ~CLevelOne() override { DestructOwnProperties(); }
  static void RegisterProperties(ClassInfo* info) {
    info->AddProperty(new CLoggedIntProperty("Alpha", PROPERTY_OFFSET(CLevelOne, m_Alpha), 1));
    // The part before the slash becomes the category and the rest the name, so lookups use "Beta",
    // not "Sounds/Beta".
    info->AddProperty(new CLoggedIntProperty("Sounds/Beta", PROPERTY_OFFSET(CLevelOne, m_Beta), 2));
    // Acts on the property added last, so it must directly follow the AddProperty call for Beta;
    // another property added in between would get the old name instead.
    info->GetLastProperty()->SetOldName("Old Beta");
  }
  int32_t m_Alpha;
  int32_t m_Beta;
};

class CLevelTwo : public CLevelOne {
  DECLARE_CLASS_INFO(CLevelTwo, CLevelOne)
 public:
  CLevelTwo() { ConstructOwnProperties(); }
  ~CLevelTwo() override { DestructOwnProperties(); }
  static void RegisterProperties(ClassInfo* info) {
    info->AddProperty(new CLoggedIntProperty("Gamma", PROPERTY_OFFSET(CLevelTwo, m_Gamma), 3));
  }
  int32_t m_Gamma;
};

class CLevelThree : public CLevelTwo {
  DECLARE_CLASS_INFO(CLevelThree, CLevelTwo)
 public:
  CLevelThree() { ConstructOwnProperties(); }
  ~CLevelThree() override { DestructOwnProperties(); }
  static void RegisterProperties(ClassInfo* info) {
    info->AddProperty(new CLoggedIntProperty("Delta", PROPERTY_OFFSET(CLevelThree, m_Delta), 4));
  }
  int32_t m_Delta;
};

// Constructs no properties itself; m_Value gets its value from the ordinary initializer, and the
// property only describes the field.
class CLateParent : public CObject {
  DECLARE_CLASS_INFO(CLateParent, CObject)
 public:
  static void RegisterProperties(ClassInfo* info) {
    info->AddProperty(new CLoggedIntProperty("Parent Value", PROPERTY_OFFSET(CLateParent, m_Value)));
  }
  int32_t m_Value = 0;
};

// Its registrar runs before its parent's: the child's getter must build the parent first.
class CEarlyChild : public CLateParent {
  DECLARE_CLASS_INFO(CEarlyChild, CLateParent)
};

class CPropKnob : public CObject {
  DECLARE_CLASS_INFO(CPropKnob, CObject)
};

class CABFade : public CObject {
  DECLARE_CLASS_INFO(CABFade, CObject)
};

class CAbstractShape : public CObject {
  DECLARE_CLASS_INFO(CAbstractShape, CObject)
};

// Sets its display name, category and an alias by hand, to contrast with the classes whose names
// are worked out from the class name.
class CNamedForDisplay : public CObject {
  DECLARE_CLASS_INFO(CNamedForDisplay, CObject)
 public:
  static void RegisterProperties(ClassInfo* info) {
    info->SetDisplayName("Fancy Display Prop");
    info->SetCategory("Set");
    info->AppendSubcategory("Volume");
    info->AddAlias("COldDisplayName");
  }
};

// Within one source file static objects are initialized in the order they are written, so moving
// this line below CLateParent would stop testing the child-first case. The nullptr is deliberate
// too: CEarlyChild inherits CLateParent's RegisterProperties, and passing that would register the
// parent's property as the child's own.
IMPLEMENT_CLASS(CEarlyChild, 2.0f, nullptr);
IMPLEMENT_CLASS(CLateParent, 1.0f, &CLateParent::RegisterProperties);
IMPLEMENT_CLASS(CLevelOne, 0.0f, &CLevelOne::RegisterProperties);
IMPLEMENT_CLASS(CLevelTwo, 0.0f, &CLevelTwo::RegisterProperties);
IMPLEMENT_CLASS(CLevelThree, 0.0f, &CLevelThree::RegisterProperties);
IMPLEMENT_CLASS(CPropKnob, 0.0f, nullptr);
IMPLEMENT_CLASS(CABFade, 0.0f, nullptr);
// This macro, unlike IMPLEMENT_CLASS, marks the record abstract, so CreateObject on it returns
// null.
IMPLEMENT_ABSTRACT_CLASS(CAbstractShape, 0.0f, nullptr);
IMPLEMENT_CLASS(CNamedForDisplay, 0.0f, &CNamedForDisplay::RegisterProperties);

namespace {

// The rule checked here is: declared version + 7 for each own property + 3 x the parent's version.
// Inherited properties are not counted again, but a change in a parent still moves the version of
// its descendants.
TEST(ClassInfo, VersionsFollowDeclaredVersionAndPropertyCounts) {
  float root = CObject::SGetClassInfo()->GetVersion();
  EXPECT_EQ(CObject::SGetClassInfo()->GetPropertyCount() * 7.0f, root);
  EXPECT_EQ(root, 7.0f);
  // Two own properties give 14, and the root's 7 counts three times as 21, so 0 + 14 + 21 = 35.
  EXPECT_EQ(CLevelOne::SGetClassInfo()->GetVersion(), 35.0f);
  EXPECT_EQ(CLevelOne::SGetClassInfo()->GetVersion(), 14.0f + 3.0f * root);
  // No own properties: declared + 3 x parent.
  EXPECT_EQ(CPropKnob::SGetClassInfo()->GetVersion(), 3.0f * root);
  // 1 + 7 + 21 = 29 for the parent; the child below adds no property of its own, so it gets 2 + 3
  // x 29 = 89.
  EXPECT_EQ(CLateParent::SGetClassInfo()->GetVersion(), 1.0f + 7.0f + 3.0f * root);
  EXPECT_EQ(CEarlyChild::SGetClassInfo()->GetVersion(),
            2.0f + 3.0f * CLateParent::SGetClassInfo()->GetVersion());
}

TEST(ClassInfo, ChildRegisteredFirstRegistersItsParentFirst) {
  ClassInfo* child = CEarlyChild::SGetClassInfo();
  ClassInfo* parent = CLateParent::SGetClassInfo();
  EXPECT_EQ(child->GetParent(), parent);
  // These counts must match before the last index is used on both records, hence ASSERT. The child
  // adds nothing, so its inherited count and its total both equal the parent's total.
  ASSERT_EQ(child->GetInheritedPropertyCount(), parent->GetPropertyCount());
  ASSERT_EQ(child->GetPropertyCount(), parent->GetPropertyCount());
  uint32_t last = parent->GetPropertyCount() - 1;
  EXPECT_NE(child->GetProperty(last), parent->GetProperty(last));  // a clone, not shared
  EXPECT_STREQ(child->GetProperty(last)->GetName().GetText(), "Parent Value");
  CClassList* list = GetClassList();
  ASSERT_GE(list->IndexOf(child), 0);
  ASSERT_GE(list->IndexOf(parent), 0);
  // A count of exactly one shows that the child was linked once, although its getter was reached
  // before the parent's own registrar ran.
  EXPECT_EQ(parent->GetChildCount(), 1u);
  EXPECT_EQ(parent->GetChild(0), child);
}

TEST(ClassInfo, FindPropertyByNameAndOldNameWithTheSharedCursor) {
  ClassInfo* info = CLevelThree::SGetClassInfo();
  // Inherited properties come first, so the chain's own ones start at this index: Alpha at base,
  // Beta at base + 1, Gamma at base + 2.
  uint32_t base = CObject::SGetClassInfo()->GetPropertyCount();
  // Starts at -2, a value different from both a found index and the -1 that reports a failed
  // search, so an index left unwritten would show.
  int32_t index = -2;
  EXPECT_EQ(info->FindProperty("alpha", &index), info->GetProperty(base));
  EXPECT_EQ(index, static_cast<int32_t>(base));
  EXPECT_EQ(info->FindProperty("BETA", &index), info->GetProperty(base + 1));
  EXPECT_EQ(info->FindProperty("old beta", &index), info->GetProperty(base + 1));
  EXPECT_EQ(index, static_cast<int32_t>(base + 1));
  // The old-name match left the cursor after Beta, so Gamma is found at the first try.
  EXPECT_EQ(info->FindProperty("Gamma", &index), info->GetProperty(base + 2));
  EXPECT_EQ(info->FindProperty("Missing", &index), nullptr);
  EXPECT_EQ(index, -1);
  EXPECT_EQ(CPropKnob::SGetClassInfo()->FindProperty("Alpha", &index), nullptr);
  // The search is strictly past the given offset: Alpha's own offset yields Beta, not Alpha.
  EXPECT_EQ(info->FindPropertyAfterOffset(info->GetProperty(base)->GetFieldOffset()),
            info->GetProperty(base + 1));
}

// A name derived from the class drops the leading C and gets a space before each further capital,
// so CABFade becomes "A B Fade". The text to remove is matched without regard to case against the
// spaced name, which is why "PropKnob" removes nothing. A name set by hand is cut as it stands, so
// the spaces around the removed word remain.
TEST(ClassInfo, DisplayNamesAndCategories) {
  struct Case {
    ClassInfo* info;
    const char* remove;
    const char* expected;
  } cases[] = {
      {CPropKnob::SGetClassInfo(), "Prop", "Knob"},
      {CPropKnob::SGetClassInfo(), nullptr, "Prop Knob"},
      {CPropKnob::SGetClassInfo(), "knob", "Prop"},
      {CPropKnob::SGetClassInfo(), "PropKnob", "Prop Knob"},
      {CABFade::SGetClassInfo(), nullptr, "A B Fade"},
      {CNamedForDisplay::SGetClassInfo(), "Prop", "Fancy Display "},
      {CNamedForDisplay::SGetClassInfo(), "Display", "Fancy  Prop"},
  };
  for (const Case& c : cases) {
    DString out;
    c.info->GetDisplayName(out, c.remove);
    EXPECT_STREQ(out.GetText(), c.expected)
        << c.info->GetName() << " without " << (c.remove ? c.remove : "(null)");
  }
  EXPECT_STREQ(CObject::SGetClassInfo()->GetNameWithoutPrefix(), "Object");
  EXPECT_STREQ(CPropKnob::SGetClassInfo()->GetCategory().GetText(), "Miscellaneous");
  EXPECT_STREQ(CNamedForDisplay::SGetClassInfo()->GetCategory().GetText(), "Set");
  EXPECT_STREQ(CNamedForDisplay::SGetClassInfo()->GetEditorCategory().GetText(), "Set/Volume");

  CProperty* beta = CLevelOne::SGetClassInfo()->FindProperty("Beta");
  ASSERT_NE(beta, nullptr);
  EXPECT_STREQ(beta->GetCategory().GetText(), "Sounds");
  // Only the first slash separates the category; a later one stays part of the name.
  CLoggedIntProperty twoSlashes("Debug/Time/In State", 0);
  EXPECT_STREQ(twoSlashes.GetCategory().GetText(), "Debug");
  EXPECT_STREQ(twoSlashes.GetName().GetText(), "Time/In State");
  CLoggedIntProperty plain("Plain", 0, 0, kPropertyQuorbinOnly);
  EXPECT_TRUE(plain.GetCategory().IsEmpty());
  EXPECT_EQ(plain.GetVisibility(), 1u);
}

TEST(ClassInfo, FieldsAreConstructedParentsFirstAndDestructedChildrenFirst) {
  FieldLog().clear();
  CLevelThree* object = new CLevelThree;
  EXPECT_EQ(FieldLog(), (std::vector<std::string>{"+Alpha", "+Beta", "+Gamma", "+Delta"}));
  EXPECT_EQ(object->m_Alpha, 1);
  EXPECT_EQ(object->m_Delta, 4);
  FieldLog().clear();
  delete object;
  // Levels are torn down from the most derived one, but within a level the properties go in
  // registration order, so Alpha still comes before Beta.
  EXPECT_EQ(FieldLog(), (std::vector<std::string>{"-Delta", "-Gamma", "-Alpha", "-Beta"}));
}

TEST(ClassInfo, DerivationAndCreation) {
  ClassInfo* three = CLevelThree::SGetClassInfo();
  EXPECT_TRUE(three->IsDerivedFrom(CLevelOne::SGetClassInfo()));
  // A null class counts as an ancestor of every class, so callers can pass null to mean no
  // restriction.
  EXPECT_TRUE(three->IsDerivedFrom(nullptr));
  EXPECT_FALSE(CLevelOne::SGetClassInfo()->IsDerivedFrom(three));
  // Counts CLevelTwo and CLevelThree; the class itself is left out.
  EXPECT_EQ(CLevelOne::SGetClassInfo()->CountConcreteDescendants(), 2u);
  EXPECT_EQ(CAbstractShape::SGetClassInfo()->CreateObject(), nullptr);
  EXPECT_TRUE(CAbstractShape::SGetClassInfo()->IsAbstract());
  EXPECT_EQ(three->GetObjectSize(), sizeof(CLevelThree));

  FieldLog().clear();
  CObject* array = three->CreateObjectArray(3);
  ASSERT_NE(array, nullptr);
  // Three objects with four logged properties each give 12 entries, and destroying them adds 12
  // more. DestroyObjectArray is given the same count as the creation, and a smaller total would
  // mean skipped elements or levels.
  EXPECT_EQ(FieldLog().size(), 12u);
  EXPECT_TRUE(array->IsKindOf(three));
  three->DestroyObjectArray(array, 3);
  EXPECT_EQ(FieldLog().size(), 24u);
}

}  // namespace
