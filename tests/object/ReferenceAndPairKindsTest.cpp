// The two-number kinds and the non-owning object reference: text and binary forms, defaults,
// and references resolved, class-checked and cleared within one file.
#include <cstdio>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "PropertyKindsFixture.h"
#include "core/Application.h"
#include "core/MemoryFile.h"
#include "object/ClassInfo.h"
#include "object/Object.h"
#include "object/ObjectFile.h"
#include "object/ObjectReferenceProperty.h"
#include "object/ObjectSaveLoad.h"
#include "object/PairProperty.h"
#include "object/PropertyWindow.h"

using namespace kindstest;

namespace reftest {

// Keeps references, so its file carries identities; "Target" names another keeper.
class CRefKeeper : public CObject {
  DECLARE_CLASS_INFO(CRefKeeper, CObject)
 public:
  CRefKeeper() { ConstructOwnProperties(); }
  ~CRefKeeper() override { DestructOwnProperties(); }
  // Without this, files holding a keeper would not carry the identities that the reference tests
  // look for.
  bool KeepsObjectReferences() override { return true; }
  static void RegisterProperties(ClassInfo* info);
  CObject* Target() const { return m_Target.Get(); }

  // A weak pointer: it does not own the target and reads null once the target has been destroyed.
  CWeakObjectPointer m_Target;
};

// A keeper of another class, which a reference to a keeper must not take.
class CRefStranger : public CRefKeeper {
  DECLARE_CLASS_INFO(CRefStranger, CRefKeeper)
 public:
  // The class derives from CRefKeeper, so it is an acceptable target: the case table below expects
  // a reference to resolve when it names CRefStranger and the object is one.
  CRefStranger() { ConstructOwnProperties(); }
  ~CRefStranger() override { DestructOwnProperties(); }
};

// Shares no base with CRefKeeper except CObject, which makes it the target of the wrong class in
// the reading test.
class CRefUnrelated : public CObject {
  DECLARE_CLASS_INFO(CRefUnrelated, CObject)
 public:
  CRefUnrelated() { ConstructOwnProperties(); }
  ~CRefUnrelated() override { DestructOwnProperties(); }
  bool KeepsObjectReferences() override { return true; }
};

CObjectReferenceProperty* TargetProperty() {
  // The cast is unchecked and relies on "Target" being registered below as a
  // CObjectReferenceProperty.
  return static_cast<CObjectReferenceProperty*>(CRefKeeper::SGetClassInfo()->FindProperty("Target"));
}

void CRefKeeper::RegisterProperties(ClassInfo* info) {
  // The class passed here is the declared class of the reference, the one a target is expected to
  // have.
  info->AddProperty(new CObjectReferenceProperty("Target", PROPERTY_OFFSET(CRefKeeper, m_Target),
                                                 static_cast<uint32_t>(sizeof(CWeakObjectPointer)), 0,
                                                 CRefKeeper::SGetClassInfo(), kPropertyShown));
}

IMPLEMENT_CLASS(CRefKeeper, 1.0f, &CRefKeeper::RegisterProperties);
// Registers no properties of its own; Target comes from the base class.
IMPLEMENT_CLASS(CRefStranger, 1.0f, nullptr);
IMPLEMENT_CLASS(CRefUnrelated, 1.0f, nullptr);

}  // namespace reftest

using namespace reftest;

namespace {

// Gives the form that identities have in a file, eight upper-case digits filled with zeros: 2
// becomes "0x00000002".
std::string Hex(uint32_t value) {
  char text[16];
  std::snprintf(text, sizeof text, "0x%08X", value);
  return text;
}

// Writes the objects one after another into one file, so they share a reference table and a
// reference can name any of them by its number in that file.
std::string WriteAll(const std::vector<CObject*>& objects) {
  CObjectFile file;
  file.OpenOnStream(new CMemoryFile, kOpenWrite, false);
  for (CObject* object : objects) object->WriteText(&file, true);
  // Has to come before the buffer is copied, so that whatever it writes for the references is part
  // of the returned text.
  file.FinishReferences();
  auto* memory = static_cast<CMemoryFile*>(file.GetStream());
  return std::string(reinterpret_cast<const char*>(memory->GetBuffer()), memory->GetSize());
}

// Reads every object of the text; the file is closed (references resolved) before returning.
std::vector<CObject*> ReadAll(const std::string& text, size_t count, uint32_t* unresolved = nullptr) {
  auto* memory = new CMemoryFile;
  memory->Write(text.data(), static_cast<uint32_t>(text.size()));
  // Writing left the position at the end; without the seek there would be nothing to read.
  memory->Seek(0);
  CObjectFile file;
  file.OpenOnStream(memory, kOpenRead, false);
  std::vector<CObject*> objects;
  // The count must match the number of objects in the text. A failed read can leave a null entry,
  // which the tests check for. The caller owns the objects and deletes them.
  for (size_t i = 0; i < count; ++i) objects.push_back(CreateObjectFromFile(&file));
  // Runs after the last object is read, because a reference may name an object that comes later in
  // the text.
  file.FinishReferences();
  // Read after FinishReferences, when late references have been settled, and before the file is
  // closed.
  if (unresolved) *unresolved = file.GetReferenceTable().GetUnresolvedCount();
  file.Close();
  return objects;
}

std::vector<std::string> g_Reports;
// A plain function that can be installed as the error hook, so its reports go to a global list
// that has to be cleared between cases.
void Record(const char* text) { g_Reports.push_back(text); }

// A property window without any display. It counts the rows handed to it, and separately those
// without an editor, so a test can see what CreateEditor produced.
struct RowCounter : CPropertyWindow {
  int m_Rows = 0;
  int m_NullRows = 0;
  void AddPropertyRow(CPropertyEditor* editor, const DString&) override {
    ++m_Rows;
    if (!editor) ++m_NullRows;
    // The row's editor belongs to the window once it is handed over, and nothing here keeps it, so
    // it is freed at once. Deleting null does nothing.
    delete editor;
  }
  CJWindow* GetCategoryPage(const DString&) override { return nullptr; }
  CPropertyEditor* GetActiveRow() override { return nullptr; }
  void RebuildAndSelect(void*, CProperty*, int32_t) override {}
  void OpenOnSameTargets() override {}
};

TEST(PairKinds, TextBinaryAndDefaults) {
  CFloatPair floats{1.5f, -2.0f};
  // Offset 0 lets the address of a bare pair serve as the object, and 8 is the size of its two
  // four-byte numbers.
  CFloatPairProperty floatKind("Offset", 0, 8, 0, kPropertyShown, 0.0f, 0.0f, nullptr);
  DString text;
  floatKind.ValueToText(&floats, text);
  EXPECT_STREQ(text.GetText(), "1.500000,-2.000000");
  // Starts with values that differ from the expected ones, so a number left unread would show up.
  CFloatPair back{9.0f, 9.0f};
  floatKind.ValueFromText(&back, text, nullptr);
  EXPECT_EQ(back.x, 1.5f);
  EXPECT_EQ(back.y, -2.0f);

  // A null default pair means zeros, as the reset below confirms by turning 3,4 into 0,0.
  CIntPairProperty intKind("At", 0, 8, 0, kPropertyShown, static_cast<const CIntPair*>(nullptr), nullptr);
  CIntPair ints{3, 4};
  intKind.ResetToDefault(&ints);
  EXPECT_EQ(ints.x, 0);
  EXPECT_EQ(ints.y, 0);
  EXPECT_TRUE(intKind.IsDefault(&ints));
  // One number off its default is enough, even though x is still 0.
  ints.y = 1;
  EXPECT_FALSE(intKind.IsDefault(&ints));

  // Text without two numbers keeps the value; the cleared row writes the empty text.
  for (const char* bad : {"", "7", "abc", ",5"}) {
    // The starting values occur in none of the inputs, so a half-finished read would be noticed:
    // "7" could change x alone, and ",5" could change y alone.
    CIntPair kept{-8, 12};
    intKind.ValueFromText(&kept, DString(bad), nullptr);
    EXPECT_EQ(kept.x, -8) << bad;
    EXPECT_EQ(kept.y, 12) << bad;
  }
  CIntPair spaced{0, 0};
  // A blank after the comma and a minus sign are both accepted.
  intKind.ValueFromText(&spaced, DString("-3, 250"), nullptr);
  EXPECT_EQ(spaced.x, -3);
  EXPECT_EQ(spaced.y, 250);

  MemoryObjectFile file;
  CIntPair pair{-2, 0x01020304};
  intKind.WriteBinary(&pair, &file.File());
  // Both numbers are stored lowest byte first, x before y: -2 is FE FF FF FF and 0x01020304 is 04
  // 03 02 01. Contents also returns the position to the start, which ReadBinary below depends on.
  EXPECT_EQ(file.Contents(), std::string("\xFE\xFF\xFF\xFF\x04\x03\x02\x01", 8));
  CIntPair read{0, 0};
  EXPECT_TRUE(intKind.ReadBinary(&read, &file.File()));
  EXPECT_EQ(read.x, -2);
  EXPECT_EQ(read.y, 0x01020304);

  // Each kind hands the window one row; the pairs' are their editors.
  RowCounter window;
  intKind.CreateEditor(&window, &pair, nullptr, DString("At"));
  floatKind.CreateEditor(&window, &floats, nullptr, DString("Offset"));
  EXPECT_EQ(window.m_Rows, 2);
  EXPECT_EQ(window.m_NullRows, 0);
  // The reference kind must hand over a row even when there is no object to edit.
  TargetProperty()->CreateEditor(&window, nullptr, nullptr, DString("Target"));
  EXPECT_EQ(window.m_Rows, 3);
}

TEST(ObjectReferenceKind, ARoundTripInOneFileResolvesTheReference) {
  CRefKeeper first, second;
  // The constructor of CRefKeeper does not reset the properties, so the test does it before
  // setting the reference.
  first.ResetAllPropertiesToDefault();
  second.ResetAllPropertiesToDefault();
  TargetProperty()->SetReference(&first, &second);
  const std::string text = WriteAll({&first, &second});

  DString description;
  second.GetDescription(description, nullptr);
  // The number is the file's own, not the one from GetObjectIdentity: first is met first and gets
  // 1, so second gets 2 and the line begins "Target=0x00000002 (CRefKeeper)".
  const std::string line = "Target=" + Hex(2) + " (CRefKeeper) [" + description.GetText() + "]\r\n";
  EXPECT_NE(text.find(line), std::string::npos) << text;
  // The referenced object carries the file's number for it and the list names it.
  EXPECT_NE(text.find("Object ID=" + Hex(2)), std::string::npos);

  // Starts at 99, so the check for 0 below fails if the count is not stored.
  uint32_t unresolved = 99;
  std::vector<CObject*> read = ReadAll(text, 2, &unresolved);
  ASSERT_NE(read[0], nullptr);
  ASSERT_NE(read[1], nullptr);
  // The first object is read before its target exists, so this shows that a reference to a later
  // object is filled in.
  EXPECT_EQ(static_cast<CRefKeeper*>(read[0])->Target(), read[1]);
  EXPECT_EQ(static_cast<CRefKeeper*>(read[1])->Target(), nullptr);
  EXPECT_EQ(unresolved, 0u);

  // The referenced object dies: the reference reads null, nothing dangles.
  delete read[1];
  EXPECT_EQ(static_cast<CRefKeeper*>(read[0])->Target(), nullptr);
  delete read[0];

  DString shortText;
  TargetProperty()->GetShortText(&first, shortText);
  // Outside a file the short text uses the identity from GetObjectIdentity instead of the file's
  // 2. The original pair is unaffected by deleting the objects that were read.
  EXPECT_EQ(std::string(shortText.GetText()), Hex(GetObjectIdentity(&second)) + " (CRefKeeper)");
}

// Builds a small file by hand for each case, with a keeper followed by a possible target, and
// checks whether the keeper ends up pointing at it. The cases vary the target line and the class
// of the second object.
TEST(ObjectReferenceKind, ReadingChecksTheClassInParentheses) {
  CRefKeeper keeper;
  keeper.ResetAllPropertiesToDefault();
  CRefStranger derived;
  derived.ResetAllPropertiesToDefault();
  CRefUnrelated unrelated;
  const std::string keeperText = WriteAll({&keeper});
  // The two local objects lend just their identities as numbers for the text; the objects compared
  // below are new ones created by reading.
  const std::string derivedId = Hex(GetObjectIdentity(&derived));
  const std::string unrelatedId = Hex(GetObjectIdentity(&unrelated));
  (void)keeperText;

  // A keeper whose target is written later in the file, by hand: the target line decides.
  auto fileWith = [](const std::string& targetLine, const std::string& targetClass, const std::string& id) {
    // The target line and the Object ID line must carry the same number for the two to be matched.
    // The list location is zero and no list follows.
    return "CRefKeeper\r\n{\r\n\tReferenced Object List Location=0x00000000\r\n\tTarget=" + targetLine +
           "\r\n}\r\n" + targetClass + "\r\n{\r\n\tObject ID=" + id + "\r\n}\r\n";
  };
  struct Case {
    const char* name;
    std::string line;
    std::string targetClass;
    std::string id;
    bool resolves;
  };
  // A class named in parentheses must be known and must fit the object found. With no class named,
  // even a CRefUnrelated is accepted. A line that does not start with a number refers to nothing.
  const std::vector<Case> cases = {
      {"exact class", derivedId + " (CRefKeeper) [x]", "CRefKeeper", derivedId, true},
      {"derived class named", derivedId + " (CRefStranger)", "CRefStranger", derivedId, true},
      {"no parentheses: no check", unrelatedId, "CRefUnrelated", unrelatedId, true},
      {"wrong class named", unrelatedId + " (CRefStranger) [x]", "CRefUnrelated", unrelatedId, false},
      {"class named but not that one", derivedId + " (CRefKeeper)", "CRefUnrelated", derivedId, false},
      {"unknown class named", derivedId + " (CNoSuchClass)", "CRefKeeper", derivedId, false},
      {"no digits", "(CRefKeeper)", "CRefKeeper", derivedId, false},
      {"empty", "", "CRefKeeper", derivedId, false},
  };
  // Catches the error reports in g_Reports for the length of the loop; the former hook is put back
  // afterwards so other tests are not affected.
  ProgrammingErrorHook previous = SetProgrammingErrorHook(&Record);
  for (const Case& c : cases) {
    g_Reports.clear();
    uint32_t unresolved = 0;
    std::vector<CObject*> read = ReadAll(fileWith(c.line, c.targetClass, c.id), 2, &unresolved);
    ASSERT_NE(read[0], nullptr) << c.name;
    ASSERT_NE(read[1], nullptr) << c.name;
    CObject* target = static_cast<CRefKeeper*>(read[0])->Target();
    EXPECT_EQ(target, c.resolves ? read[1] : nullptr) << c.name;
    // Separates a refused reference from an absent one. "(CRefKeeper)" has its parenthesis at
    // index 0 and the empty line has no content, so both leave the target null with 0 unresolved.
    // A line with a number that must not resolve counts as 1 and is reported once.
    const bool mismatch = !c.resolves && c.line.find('(') != 0 && !c.line.empty();
    EXPECT_EQ(unresolved, mismatch ? 1u : 0u) << c.name;
    EXPECT_EQ(g_Reports.size(), mismatch ? 1u : 0u) << c.name;
    if (mismatch && !g_Reports.empty()) {
      EXPECT_NE(g_Reports[0].find("Unresolved object reference"), std::string::npos) << g_Reports[0];
    }
    for (CObject* object : read) delete object;
  }
  SetProgrammingErrorHook(previous);
}

TEST(ObjectReferenceKind, NullValuesCopiesAndBinary) {
  CRefKeeper keeper, other;
  keeper.ResetAllPropertiesToDefault();
  CObjectReferenceProperty* property = TargetProperty();
  EXPECT_TRUE(property->IsDefault(&keeper));
  {
    // True keeps references, so the property can be written on its own with a reference table at
    // hand.
    MemoryObjectFile empty(true);
    property->WriteTextValue(&keeper, &empty.File());
    EXPECT_EQ(empty.Contents(), "\r\n");  // an empty value, the line end only
  }

  property->SetReference(&keeper, &other);
  DString value;
  property->ValueToText(&keeper, value);
  // As a plain value the reference reads as the class name of its target, without the number or
  // the description.
  EXPECT_STREQ(value.GetText(), "CRefKeeper");
  CRefKeeper copy;
  copy.CopyFrom(&keeper);
  // Copying takes over the reference, so both keepers now point at the same object.
  EXPECT_EQ(copy.Target(), &other);
  EXPECT_TRUE(property->ValuesEqual(&copy, &keeper, property));
  property->ResetToDefault(&copy);
  EXPECT_EQ(copy.Target(), nullptr);
  EXPECT_EQ(keeper.Target(), &other);  // nothing owned, nothing deleted

  MemoryObjectFile file(true);
  property->WriteBinary(&keeper, &file.File());
  const uint32_t id = 1;  // the first object this file meets
  // Just the property is written, not the keeper itself, so the target is the first object and
  // gets 1. The binary form is that number alone, four bytes with no class name.
  EXPECT_EQ(file.Contents(), std::string(reinterpret_cast<const char*>(&id), 4));
}

}  // namespace
