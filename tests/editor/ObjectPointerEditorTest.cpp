/*
 * Drives the property-window row that picks the class of the object held by a pointer field, using
 * a small family of test classes and two object converters. A machine's field requires a part, so
 * a heavy part fits it, an abstract part cannot be made, and a stranger is refused. The tests open
 * a window on a machine, work the type row through its controls or its edit methods, and read the
 * outcome from m_pPart and from the current window. Replacing the object brings up a new window,
 * so rows fetched earlier go stale and TypeRow() has to be asked again.
 */
#include "editor/ObjectPointerEditor.h"

#include <string>

#include <gtest/gtest.h>

#include "PropertyWindowHost.h"
#include "editor/ObjectReferenceEditor.h"
#include "editor/PropertyWindow.h"
#include "object/ClassInfo.h"
#include "object/DynamicProperties.h"
#include "object/IntProperty.h"
#include "object/Object.h"
#include "object/ObjectClipboard.h"
#include "object/ObjectConverter.h"
#include "object/PointerToBeNulled.h"
#include "object/StringProperty.h"
#include "ui/Button.h"
#include "ui/DropDown.h"
#include "ui/TextEdit.h"

namespace pointertest {

// Weight is the one registered property, so a part adds exactly one row to a window, and the row
// counts in the tests depend on that. m_bWantsRow is left unregistered and therefore adds no row.
class CPart : public CObject {
  DECLARE_CLASS_INFO(CPart, CObject)
 public:
  CPart() { ConstructOwnProperties(); }
  ~CPart() override { DestructOwnProperties(); }
  int32_t m_Weight = 0;
  bool m_bWantsRow = false;
  // Answers from a plain field so that a test can set it for each object. The answer matters in
  // mode 2; in mode 0 a part that wants the row still gets none.
  bool WantsClassRowInEditor() override { return m_bWantsRow; }

 private:
  static void RegisterProperties(ClassInfo* info) {
    info->AddProperty(
        new CIntProperty("Weight", PROPERTY_OFFSET(CPart, m_Weight), 4, 0, kPropertyShown, 0, nullptr, 0, 0));
  }
};

// Adds no properties of its own. It differs from CPart by class info alone, which is what the
// class list, the converters and the clipboard tests compare.
class CHeavyPart : public CPart {
  DECLARE_CLASS_INFO(CHeavyPart, CPart)
 public:
  CHeavyPart() { ConstructOwnProperties(); }
  ~CHeavyPart() override { DestructOwnProperties(); }
};

// Derives from CPart, so the field's required class would admit it. Being registered as abstract
// is the one thing that keeps it out of the class list.
class CAbstractPart : public CPart {
  DECLARE_CLASS_INFO(CAbstractPart, CPart)
};

// Derives straight from CObject, so a field that requires CPart must refuse it, whether it arrives
// from the class list, a converter or the clipboard.
class CStranger : public CObject {
  DECLARE_CLASS_INFO(CStranger, CObject)
 public:
  CStranger() { ConstructOwnProperties(); }
  ~CStranger() override { DestructOwnProperties(); }
};

class CMachine : public CObject {
  DECLARE_CLASS_INFO(CMachine, CObject)
 public:
  CMachine() { ConstructOwnProperties(); }
  ~CMachine() override { DestructOwnProperties(); }
  // Declared as CObject*, so the compiler does not enforce the part requirement; the property's
  // class info does. The tests store heap objects here, because the type row deletes the object it
  // replaces.
  CObject* m_pPart = nullptr;
  static CObjectPointerProperty* s_pPartProperty;

 private:
  static void RegisterProperties(ClassInfo* info) {
    // The property is also kept in a static so that tests can change its row mode and set the
    // pointer without going through an editor. Registration must have run before SetUp, which
    // dereferences it.
    s_pPartProperty = new CObjectPointerProperty("Part", PROPERTY_OFFSET(CMachine, m_pPart), sizeof(CObject*),
                                                 0, CPart::SGetClassInfo(), kPropertyShown);
    info->AddProperty(s_pPartProperty);
  }
};
// This is constant initialisation, which comes before any dynamic initialiser, so a registration
// running at start-up cannot have its pointer overwritten here.
CObjectPointerProperty* CMachine::s_pPartProperty = nullptr;

IMPLEMENT_CLASS(CPart, 1.0f, &CPart::RegisterProperties);
IMPLEMENT_CLASS(CHeavyPart, 1.0f, nullptr);
IMPLEMENT_ABSTRACT_CLASS(CAbstractPart, 1.0f, nullptr);
IMPLEMENT_CLASS(CStranger, 1.0f, nullptr);
IMPLEMENT_CLASS(CMachine, 1.0f, &CMachine::RegisterProperties);

// A part becomes a heavy part keeping its weight; anything becomes a stranger, which no
// part field can hold.
class CToHeavy : public CObjectConverter {
 public:
  bool Describe(CObject* object, DString& name, ClassInfo*& produced) override {
    // Compares the exact class, not the ancestry, so a heavy part is not offered a conversion to
    // what it already is.
    if (object->GetClassInfo() != CPart::SGetClassInfo()) return false;
    name = "Make Heavy";
    produced = CHeavyPart::SGetClassInfo();
    return true;
  }
  CObject* Convert(CObject* object) override {
    auto* heavy = new CHeavyPart;
    // The cast relies on Describe having accepted nothing but an exact CPart. The old object is
    // left alone here; deleting it falls to the caller.
    heavy->m_Weight = static_cast<CPart*>(object)->m_Weight;
    return heavy;
  }
};
class CToStranger : public CObjectConverter {
 public:
  bool Describe(CObject*, DString& name, ClassInfo*& produced) override {
    name = "Make Stranger";
    // Reporting the produced class lets an editor drop the offer without running Convert.
    produced = CStranger::SGetClassInfo();
    return true;
  }
  CObject* Convert(CObject*) override { return new CStranger; }
};
// No test names these two objects; their existence is enough to put the conversions on offer.
CToHeavy s_ToHeavy;
CToStranger s_ToStranger;

class PointerRows : public PropertyWindowHost {
 protected:
  void SetUp() override {
    PropertyWindowHost::SetUp();
    // The property is shared by all the tests, and WhenTheTypeRowShows leaves it in mode 2, so the
    // mode is set again before each test.
    CMachine::s_pPartProperty->SetClassRowMode(1);
  }
  static CEditorPropertyWindow* Window() { return GetCurrentPropertyWindow(); }
  // Finds the row by its type rather than its position and gives null when the window has none,
  // which the mode test relies on.
  static CObjectPointerEditor* TypeRow() {
    for (CPropertyEditor* row : Window()->GetRows()) {
      if (auto* typed = dynamic_cast<CObjectPointerEditor*>(row)) return typed;
    }
    return nullptr;
  }
  static std::string LabelOf(CPropertyEditor* row) {
    return row->GetLabelWindow() ? row->GetLabelWindow()->GetTitleText() : "";
  }
  // An entry's value is the address of its class info. A negative result means the class is not
  // listed; a listed class is at 1 or later, because entry 0 is "(none)".
  static int32_t IndexOfClass(CNamedPointerList& list, ClassInfo* info) {
    return list.IndexOfValue(reinterpret_cast<uintptr_t>(info));
  }
};

}  // namespace pointertest

using namespace pointertest;

TEST_F(PointerRows, TheTypeRowListsMakeableClassesAndTheObjectsRowsFollow) {
  CMachine machine;
  auto* part = new CPart;
  part->m_Weight = 5;
  machine.m_pPart = part;
  OpenPropertyWindow(&machine, &machine);
  // One row for the type and one for the part's Weight.
  ASSERT_EQ(Window()->GetRows().size(), 2u);
  CObjectPointerEditor* type = TypeRow();
  ASSERT_NE(type, nullptr);
  EXPECT_EQ(LabelOf(type), "Part Type:");
  EXPECT_EQ(LabelOf(Window()->GetRows()[1]), "Part Weight:");
  EXPECT_EQ(Window()->GetRows()[1]->GetObject(), part);

  CNamedPointerList& classes = type->GetClassEntries();
  EXPECT_STREQ(classes.GetItemNameText(0), "(none)");
  EXPECT_GE(IndexOfClass(classes, CPart::SGetClassInfo()), 1);
  EXPECT_GE(IndexOfClass(classes, CHeavyPart::SGetClassInfo()), 1);
  EXPECT_LT(IndexOfClass(classes, CAbstractPart::SGetClassInfo()), 0);
  EXPECT_LT(IndexOfClass(classes, CStranger::SGetClassInfo()), 0);
  EXPECT_EQ(type->GetClassListControl()->GetSelectedId(), IndexOfClass(classes, CPart::SGetClassInfo()));
  EXPECT_TRUE(type->GetClassListControl()->IsEnabled());
  EXPECT_NE(type->GetDeleteButton(), nullptr);
  ASSERT_NE(type->GetMoreButton(), nullptr);
  EXPECT_LE(type->GetMoreButton()->GetWidth(),
            m_Font.GetStringWidth(DString("Max Button Width Example Text")));

  // Only the conversion whose result the field can hold is offered.
  ASSERT_NE(type->GetConvertBox(), nullptr);
  // Both converters accept a plain CPart, but "Make Stranger" is filtered out, leaving the heading
  // at 0 and "Make Heavy" at 1.
  ASSERT_EQ(type->GetConverterNames().GetCount(), 2);
  EXPECT_STREQ(type->GetConverterNames().GetItemNameText(0), ".Convert to...");
  EXPECT_STREQ(type->GetConverterNames().GetItemNameText(1), "Make Heavy");

  type->GetMoreButton()->Press();
  ASSERT_NE(TypeRow()->GetMoreButton(), nullptr);
  EXPECT_STREQ(TypeRow()->GetMoreButton()->GetTitleText(), "less");
  Settle();
}

// Mode 0 hides the row even from a part that wants it, mode 1 shows it even for an empty field,
// and mode 2 asks the object, so an empty field shows none. The row count is the sum of the two
// flags: {2, true, true, true} gives 1 + 1 = 2, and {2, true, false, false} gives 0.
TEST_F(PointerRows, WhenTheTypeRowShows) {
  struct Case {
    uint32_t mode;
    bool wants;
    bool present;
    bool shown;
  };
  // clang-format off
  const Case cases[] = {
      {0, true,  true,  false},
      {1, false, false, true},
      {2, false, true,  false},
      {2, true,  true,  true},
      {2, true,  false, false},
  };
  // clang-format on
  for (const Case& c : cases) {
    CMachine::s_pPartProperty->SetClassRowMode(c.mode);
    CMachine machine;
    if (c.present) {
      auto* part = new CPart;
      part->m_bWantsRow = c.wants;
      machine.m_pPart = part;
    }
    OpenPropertyWindow(&machine, &machine);
    const std::string what =
        "mode " + std::to_string(c.mode) + (c.wants ? " wants" : "") + (c.present ? " present" : " empty");
    EXPECT_EQ(TypeRow() != nullptr, c.shown) << what;
    // The object's own rows follow whenever there is an object.
    EXPECT_EQ(Window()->GetRows().size(), size_t(c.shown) + size_t(c.present)) << what;
    // The window edits a machine local to this pass, so it is destroyed and deleted before that
    // machine goes out of scope.
    Window()->Destroy();
    DeleteClosedPropertyWindows();
  }
}

TEST_F(PointerRows, AChosenClassOrConversionReplacesAndDeletesTheOldObject) {
  CMachine machine;
  auto* part = new CPart;
  part->m_Weight = 9;
  machine.m_pPart = part;
  // The weak pointer turns null when its object is deleted, so the test can see the deletion
  // without touching freed memory.
  CWeakObjectPointer old;
  old.Set(part);
  CEditorPropertyWindow* first = OpenPropertyWindow(&machine, &machine);

  CObjectPointerEditor* type = TypeRow();
  // Id 1 is "Make Heavy". The selection is made first and the event is then delivered by hand,
  // since the row reads the choice from the box.
  type->GetConvertBox()->SelectItemById(1, true);
  EXPECT_TRUE(type->OnControlEvent(type->GetConvertBox(), 0));
  EXPECT_EQ(old.Get(), nullptr);
  ASSERT_NE(machine.m_pPart, nullptr);
  EXPECT_EQ(machine.m_pPart->GetClassInfo(), CHeavyPart::SGetClassInfo());
  EXPECT_EQ(static_cast<CPart*>(machine.m_pPart)->m_Weight, 9);
  // A new window, with the type row selected, on the new object.
  ASSERT_NE(Window(), first);
  EXPECT_EQ(Window()->GetActiveRow(), TypeRow());
  EXPECT_EQ(Window()->GetRows()[1]->GetObject(), machine.m_pPart);
  // CToHeavy refuses a heavy part and a stranger does not fit the field, so no conversion is left
  // to offer.
  EXPECT_EQ(TypeRow()->GetConvertBox(), nullptr);
  Settle();

  // The class it already has changes nothing; another class makes a fresh object.
  old.Set(machine.m_pPart);
  type = TypeRow();
  CEditorPropertyWindow* second = Window();
  type->GetClassListControl()->SelectItemById(
      IndexOfClass(type->GetClassEntries(), CHeavyPart::SGetClassInfo()), true);
  EXPECT_TRUE(type->OnControlEvent(type->GetClassListControl(), 0));
  EXPECT_EQ(Window(), second);
  type->GetClassListControl()->SelectItemById(IndexOfClass(type->GetClassEntries(), CPart::SGetClassInfo()),
                                              true);
  EXPECT_TRUE(type->OnControlEvent(type->GetClassListControl(), 0));
  EXPECT_EQ(old.Get(), nullptr);
  ASSERT_NE(machine.m_pPart, nullptr);
  EXPECT_EQ(machine.m_pPart->GetClassInfo(), CPart::SGetClassInfo());
  // Choosing a class constructs a new part with the default weight, unlike the converter, which
  // carried the 9 across.
  EXPECT_EQ(static_cast<CPart*>(machine.m_pPart)->m_Weight, 0);
  Settle();

  // "(none)" and "Delete" empty the field.
  type = TypeRow();
  type->GetClassListControl()->SelectItemById(0, true);
  EXPECT_TRUE(type->OnControlEvent(type->GetClassListControl(), 0));
  EXPECT_EQ(machine.m_pPart, nullptr);
  Settle();
  EXPECT_EQ(TypeRow()->GetDeleteButton(), nullptr);
  EXPECT_EQ(TypeRow()->GetClassListControl()->GetSelectedId(), 0);
  EXPECT_EQ(Window()->GetRows().size(), 1u);

  // The field is written behind the editor's back, so the window has to be reopened before a
  // Delete button exists to press.
  machine.m_pPart = new CPart;
  Window()->Reopen();
  Settle();
  TypeRow()->GetDeleteButton()->Press();
  EXPECT_EQ(machine.m_pPart, nullptr);
  Settle();
}

TEST_F(PointerRows, AnObjectReplacedFromElsewhereRebuildsTheWindowBeforeItsRowsAreUsed) {
  CMachine machine;
  machine.m_pPart = new CPart;
  CEditorPropertyWindow* first = OpenPropertyWindow(&machine, &machine);
  CPropertyEditor* weightRow = first->GetRows()[1];
  // Replaces the part through the property, not the row, while the first window still has a Weight
  // row for the old part.
  CMachine::s_pPartProperty->SetPointer(&machine, new CHeavyPart);
  // The row's object is gone: events and edit commands do not reach it.
  first->OnNotify(first, 1);
  EXPECT_FALSE(first->Copy());
  (void)weightRow;
  Settle();
  ASSERT_NE(Window(), nullptr);
  ASSERT_NE(Window(), first);
  EXPECT_EQ(Window()->GetEditedObject(), &machine);
  EXPECT_EQ(Window()->GetRows()[1]->GetObject(), machine.m_pPart);
  Settle();
}

TEST_F(PointerRows, CopyCutAndPasteCarryTheObject) {
  CMachine from, to;
  auto* part = new CHeavyPart;
  part->m_Weight = 21;
  from.m_pPart = part;
  OpenPropertyWindow(&from, &from);
  // Passing true asks whether a command is possible, and passing false carries it out.
  EXPECT_TRUE(TypeRow()->Copy(false));
  EXPECT_TRUE(TypeRow()->Cut(false));
  EXPECT_EQ(from.m_pPart, nullptr);
  Settle();
  // The cut left the field empty, so there is nothing to copy or clear, although the clipboard
  // still holds the heavy part.
  EXPECT_FALSE(TypeRow()->Copy(true));
  EXPECT_FALSE(TypeRow()->Clear(true));

  OpenPropertyWindow(&to, &to);
  Settle();
  EXPECT_TRUE(TypeRow()->Paste(true));
  EXPECT_TRUE(TypeRow()->Paste(false));
  ASSERT_NE(to.m_pPart, nullptr);
  EXPECT_EQ(to.m_pPart->GetClassInfo(), CHeavyPart::SGetClassInfo());
  EXPECT_EQ(static_cast<CPart*>(to.m_pPart)->m_Weight, 21);
  Settle();

  // An object of a class the field cannot hold is not pasted.
  CStranger stranger;
  // This displaces the heavy part on the clipboard, so the refusal below comes from the stranger's
  // class and not from an empty clipboard.
  GetClipboard()->CopyObject(&stranger);
  EXPECT_FALSE(TypeRow()->Paste(true));
}

TEST_F(PointerRows, ADisabledRowChangesNothing) {
  CMachine machine;
  machine.m_pPart = new CPart;
  CEditorPropertyWindow* w = OpenPropertyWindow(&machine, &machine);
  CObjectPointerEditor* type = TypeRow();
  type->SetEnabled(false);
  EXPECT_FALSE(type->GetClassListControl()->IsEnabled());
  EXPECT_FALSE(type->GetDeleteButton()->IsEnabled());
  EXPECT_FALSE(type->Clear(true));
  CObject* kept = machine.m_pPart;
  type->GetClassListControl()->SelectItemById(0, true);
  // The event still counts as handled although the row is disabled; what must not change is the
  // field and the window.
  EXPECT_TRUE(type->OnControlEvent(type->GetClassListControl(), 0));
  type->GetConvertBox()->SelectItemById(1, true);
  EXPECT_TRUE(type->OnControlEvent(type->GetConvertBox(), 0));
  EXPECT_EQ(machine.m_pPart, kept);
  EXPECT_EQ(Window(), w);
}
