/*
 * Tests the object model through small classes whose int and text fields are described by the test
 * property kinds. Each class with fields of its own hands a static registration function to
 * IMPLEMENT_CLASS, and the inherited CObject calls then work through the class info and its
 * property list instead of naming the fields. The first tests copy, clone, compare and describe
 * objects, the middle ones read unknown lines and dynamic values or send messages, and the last
 * drive a property editor. Class infos and the clipboard are shared by the whole process, so a
 * property registered in one test stays registered for those that run after it.
 */
#include "object/Object.h"

#include <string>

#include <gtest/gtest.h>

#include "ObjectTestKinds.h"
#include "core/Clipboard.h"
#include "core/MemoryFile.h"
#include "object/ClassList.h"
#include "object/MessageStream.h"
#include "object/ObjectFile.h"
#include "object/PropertyWindow.h"

// The cast keeps the bit pattern, so -7 travels as 0xFFFFFFF9 and ReadMessage turns it back. The
// last argument is ignored: the value is written whole, not as a difference.
void objtest::CLoggedIntProperty::WriteMessage(void* object, CMessageStream* stream, void*) {
  stream->WriteU32(static_cast<uint32_t>(Field<int32_t>(object)));
}

void objtest::CLoggedIntProperty::ReadMessage(void* object, CMessageStream* stream) {
  // Starts at 0 so that the field gets a known number even if ReadU32 leaves the variable
  // untouched.
  uint32_t value = 0;
  stream->ReadU32(value);
  Field<int32_t>(object) = static_cast<int32_t>(value);
}

using objtest::CLoggedIntProperty;
using objtest::CTextFieldProperty;

// The fields have no initialisers. ConstructOwnProperties fills them from the registered defaults,
// so a new object starts with Alpha 1 and Beta 2, and a field without a property would stay
// uninitialised.
class CCopyBase : public CObject {
  DECLARE_CLASS_INFO(CCopyBase, CObject)
 public:
  CCopyBase() { ConstructOwnProperties(); }
  ~CCopyBase() override { DestructOwnProperties(); }
  static void RegisterProperties(ClassInfo* info) {
    info->AddProperty(new CLoggedIntProperty("Alpha", PROPERTY_OFFSET(CCopyBase, m_Alpha), 1));
    info->AddProperty(new CLoggedIntProperty("Beta", PROPERTY_OFFSET(CCopyBase, m_Beta), 2));
  }
  int32_t m_Alpha;
  int32_t m_Beta;
};

class CCopyDerived : public CCopyBase {
  DECLARE_CLASS_INFO(CCopyDerived, CCopyBase)
 public:
  // The CCopyBase constructor has already run for Alpha and Beta, so this call is there for Gamma.
  // A class with fields of its own needs its own pair of calls.
  CCopyDerived() { ConstructOwnProperties(); }
  ~CCopyDerived() override { DestructOwnProperties(); }
  static void RegisterProperties(ClassInfo* info) {
    info->AddProperty(new CLoggedIntProperty("Gamma", PROPERTY_OFFSET(CCopyDerived, m_Gamma), 3));
  }
  int32_t m_Gamma;
};

// Registers nothing and has no constructor or destructor of its own, because the CCopyBase pair
// already takes care of the inherited fields.
class CCopySibling : public CCopyBase {
  DECLARE_CLASS_INFO(CCopySibling, CCopyBase)
};

// Has an "Alpha" like CCopyBase but shares just CObject with it, which shows that copying goes by
// common ancestry and not by matching names.
class CCopyUnrelated : public CObject {
  DECLARE_CLASS_INFO(CCopyUnrelated, CObject)
 public:
  CCopyUnrelated() { ConstructOwnProperties(); }
  ~CCopyUnrelated() override { DestructOwnProperties(); }
  static void RegisterProperties(ClassInfo* info) {
    info->AddProperty(new CLoggedIntProperty("Alpha", PROPERTY_OFFSET(CCopyUnrelated, m_Alpha), 9));
  }
  int32_t m_Alpha;
};

class CTextHolder : public CObject {
  DECLARE_CLASS_INFO(CTextHolder, CObject)
 public:
  CTextHolder() { ConstructOwnProperties(); }
  ~CTextHolder() override { DestructOwnProperties(); }
  static void RegisterProperties(ClassInfo* info) {
    info->AddProperty(new CTextFieldProperty("Text", PROPERTY_OFFSET(CTextHolder, m_Text)));
  }
  DString m_Text;
};

IMPLEMENT_CLASS(CCopyBase, 0.0f, &CCopyBase::RegisterProperties);
IMPLEMENT_CLASS(CCopyDerived, 0.0f, &CCopyDerived::RegisterProperties);
IMPLEMENT_CLASS(CCopySibling, 0.0f, nullptr);
IMPLEMENT_CLASS(CCopyUnrelated, 0.0f, &CCopyUnrelated::RegisterProperties);
IMPLEMENT_CLASS(CTextHolder, 0.0f, &CTextHolder::RegisterProperties);

namespace {

TEST(Object, CopyFromDerivedBaseSiblingAndUnrelated) {
  CCopyBase base;
  CCopyDerived derived;
  derived.m_Alpha = 10;
  derived.m_Beta = 20;
  derived.m_Gamma = 30;
  // Gamma has no counterpart in the target, so its 30 is dropped.
  base.CopyFrom(&derived);
  EXPECT_EQ(base.m_Alpha, 10);
  EXPECT_EQ(base.m_Beta, 20);

  CCopyDerived target;
  // 77 is neither the default 3 nor the 30 in derived, so a final 3 can come only from a reset.
  target.m_Gamma = 77;
  base.m_Alpha = 5;
  // base still holds Beta 20 from the first copy, which is why the target ends with 20 and not
  // with the default 2.
  target.CopyFrom(&base);
  EXPECT_EQ(target.m_Alpha, 5);
  EXPECT_EQ(target.m_Beta, 20);
  EXPECT_EQ(target.m_Gamma, 3);  // the rest goes back to its default

  CCopySibling sibling;
  // Neither class is an ancestor of the other; the fields of their common base CCopyBase are still
  // copied.
  sibling.CopyFrom(&derived);
  EXPECT_EQ(sibling.m_Alpha, 10);

  CCopyUnrelated unrelated;
  unrelated.m_Alpha = 42;
  // Alpha stays 42: it is neither overwritten with 10 nor reset to its default 9.
  unrelated.CopyFrom(&derived);
  EXPECT_EQ(unrelated.m_Alpha, 42);
}

TEST(Object, CloneEqualityDefaultsAndKinds) {
  CCopyDerived original;
  EXPECT_TRUE(original.AllPropertiesDefault());
  original.m_Gamma = 8;
  EXPECT_FALSE(original.AllPropertiesDefault());
  // The caller owns the clone and deletes it below. It has the class of the original although the
  // pointer type is CObject.
  CObject* copy = original.Clone();
  ASSERT_NE(copy, nullptr);
  EXPECT_EQ(copy->GetClassInfo(), CCopyDerived::SGetClassInfo());
  EXPECT_TRUE(copy->IsEqualTo(&original));
  static_cast<CCopyDerived*>(copy)->m_Beta = 0;
  EXPECT_FALSE(copy->IsEqualTo(&original));
  copy->ResetAllPropertiesToDefault();
  EXPECT_TRUE(copy->AllPropertiesDefault());
  delete copy;

  CCopyBase base;
  EXPECT_FALSE(base.IsEqualTo(&original));  // classes differ
  // A null class info counts as a match, unlike an unrelated or more derived class.
  EXPECT_TRUE(original.IsKindOf(nullptr));
  EXPECT_TRUE(original.IsKindOf(CCopyBase::SGetClassInfo()));
  EXPECT_FALSE(base.IsKindOf(CCopyDerived::SGetClassInfo()));
  EXPECT_EQ(original.GetMemoryUsage(), sizeof(CCopyDerived));

  CObject* held = nullptr;
  // The slot writes through the address of held and accepts objects of CCopyBase or a class
  // derived from it.
  CObjectSlot slot(&held, CCopyBase::SGetClassInfo());
  slot.Set(&original);
  EXPECT_EQ(held, &original);
  CCopyUnrelated unrelated;
  // A refused object clears the slot; the pointer to original does not survive the failed
  // assignment.
  slot.Set(&unrelated);
  EXPECT_EQ(held, nullptr);
  CEmptyObjectSlot empty;
  empty.Set(&original);
  EXPECT_EQ(empty.Get(), nullptr);
  EXPECT_EQ(empty.GetClass(), CClassThatCanNotBeConstructedOrDerivedFrom::SGetClassInfo());
}

TEST(Object, DescriptionNamesTheClassAndTwoVisibleValues) {
  CCopyDerived object;
  // Beta and Gamma keep their defaults 2 and 3. The description stops after two values, so Gamma
  // does not appear, and CCopyDerived is shortened to "Derived" by dropping the C and the given
  // "Copy".
  object.m_Alpha = 4;
  DString description;
  object.GetDescription(description, "Copy");
  bool rootHasProperty = CObject::SGetClassInfo()->GetPropertyCount() > 0;
  // The root's own property (empty without dynamic values) counts as one of the two.
  EXPECT_STREQ(description.GetText(), rootHasProperty ? "Derived  4 " : "Derived 4 2 ");
}

TEST(Object, DynamicPropertyLinesCreateStorageOnlyForRealValues) {
  // The static initialiser registers the property once per process, even if the test is repeated.
  // Its offset is 0 because the value sits at the start of separate storage and not in a member of
  // the object.
  static CLoggedIntProperty* extra = [] {
    auto* property = new CLoggedIntProperty("Extra", 0, 0, 1);
    property->SetOldName("Older Extra");
    CCopyBase::SGetClassInfo()->RegisterDynamicProperty(property, 1);
    return property;
  }();
  EXPECT_TRUE(extra->IsDynamic());
  // A property registered on CCopyBase is found through the derived class too, here by its old
  // name and without regard to case.
  EXPECT_EQ(CCopyDerived::SGetClassInfo()->GetDynamicPropertyContainer()->FindByName(DString("older extra")),
            extra);
  EXPECT_EQ(CCopyUnrelated::SGetClassInfo()->GetDynamicPropertyContainer()->FindByName(DString("Extra")),
            nullptr);

  CCopyDerived object;
  // The default value, an empty text and an unknown name all leave the object without even a
  // store.
  object.ReadCustomProperties(DString("Extra"), DString("0"), nullptr);
  object.ReadCustomProperties(DString("Extra"), DString(""), nullptr);
  object.ReadCustomProperties(DString("Unknown"), DString("5"), nullptr);
  EXPECT_FALSE(extra->IsAttachedTo(&object));
  EXPECT_EQ(object.GetDynamicPropertyStore(), nullptr);
  object.ReadCustomProperties(DString("EXTRA"), DString("12"), nullptr);
  ASSERT_TRUE(extra->IsAttachedTo(&object));
  EXPECT_EQ(*static_cast<int32_t*>(object.GetDynamicPropertyStorage(extra)), 12);
  // Asking again must return the existing storage, or the 12 would be lost from view.
  EXPECT_EQ(extra->GetOrCreateStorage(&object), object.GetDynamicPropertyStorage(extra));
  extra->RemoveFromObject(&object);
  EXPECT_FALSE(extra->IsAttachedTo(&object));
  // Removing the last value keeps the store itself, so a non-null store does not mean that the
  // object has dynamic values.
  EXPECT_EQ(object.GetDynamicPropertyStore()->GetCount(), 0u);
}

// The line that a reader gets after an unknown name=value line has been handled.
std::string LineAfterUnknown(const std::string& rest) {
  std::string text = "Unknown=1\r\n" + rest;
  CObjectFile file;
  EXPECT_TRUE(file.OpenOnStream(new CMemoryFile(text.data(), static_cast<uint32_t>(text.size()), false),
                                kOpenRead, true));
  DString line;
  // Consumes the unknown line first, so that ReadCustomProperties finds the file positioned at the
  // start of rest, as it would in the middle of a read.
  EXPECT_TRUE(file.ReadLine(line));
  CCopyBase object;
  object.ReadCustomProperties(DString("Unknown"), DString("1"), &file);
  // The marker tells the end of the file apart from a blank line, which would come back as an
  // empty string.
  if (!file.ReadLine(line)) return "<end>";
  return line.GetText();
}

TEST(Object, UnknownLinesSkipAnEmbeddedObjectThatFollows) {
  // The braces of CInner are nested, so its closing brace must not end the skip. A blank line may
  // stand in for the class name, but a name without a following brace is handed back unread.
  EXPECT_EQ(LineAfterUnknown("CThing\r\n{\r\n\tA=1\r\n\tCInner\r\n\t{\r\n\t}\r\n}\r\nNext=2\r\n"), "Next=2");
  EXPECT_EQ(LineAfterUnknown("\r\n{\r\n}\r\nNext=2\r\n"), "Next=2");
  EXPECT_EQ(LineAfterUnknown("Other=2\r\n"), "Other=2");
  EXPECT_EQ(LineAfterUnknown("CThing\r\nOther=2\r\n"), "CThing");
  EXPECT_EQ(LineAfterUnknown("CThing\r\n{\r\n\tA=1\r\n"), "<end>");  // an unclosed block ends at the end
}

TEST(Object, MessageFormSendsOneBitPerEqualProperty) {
  CCopyDerived object;
  object.m_Alpha = 100;
  CCopyDerived baseline;
  baseline.m_Alpha = 100;
  CMessageStream same;
  object.WriteToMessage(&same, &baseline);
  EXPECT_EQ(same.GetSize(), 1u);
  // A set bit means equal to the baseline and no value follows it. Three properties would give
  // 0b111 = 7; the single expected byte has room for eight.
  EXPECT_EQ(same.GetData()[0], (1u << CCopyDerived::SGetClassInfo()->GetPropertyCount()) - 1);

  CMessageStream full;
  object.m_Gamma = -7;
  // Without a baseline the message can be read by a fresh object, which goes from 1, 2, 3 to 100,
  // 2, -7.
  object.WriteToMessage(&full, nullptr);
  CCopyDerived received;
  received.ReadFromMessage(&full);
  EXPECT_TRUE(received.IsEqualTo(&object));
}

// An editor without controls, so that the clipboard commands can run with no window. Tests switch
// m_bEditable and read the number of refreshes from m_Updates.
class CTestEditor : public CPropertyEditor {
 public:
  using CPropertyEditor::CPropertyEditor;
  void BuildControls(bool) override {}
  bool OnControlEvent(CJWindow*, int32_t) override { return false; }
  bool IsEditable() override { return m_bEditable; }
  void SetEnabled(bool) override {}
  void UpdateFromValue() override { ++m_Updates; }
  bool m_bEditable = true;
  int m_Updates = 0;
};

TEST(PropertyEditor, ClipboardCommands) {
  CTextHolder holder;
  CProperty* text = CTextHolder::SGetClassInfo()->FindProperty("Text");
  ASSERT_NE(text, nullptr);
  CTestEditor editor(text, &holder, nullptr, 0);
  // A known text on the clipboard reveals a write by a call that should merely ask. Passing true
  // asks whether the command is possible, false carries it out.
  SetClipboardText(DString("before"));

  EXPECT_FALSE(editor.Copy(true));  // empty value
  EXPECT_FALSE(editor.Clear(true));
  holder.m_Text = DString("value");
  EXPECT_TRUE(editor.Copy(true));
  EXPECT_STREQ(GetClipboardText().GetText(), "before");
  EXPECT_TRUE(editor.Copy(false));
  EXPECT_STREQ(GetClipboardText().GetText(), "value");

  SetClipboardText(DString("pasted"));
  EXPECT_TRUE(editor.Paste(true));
  EXPECT_STREQ(holder.m_Text.GetText(), "value");
  EXPECT_TRUE(editor.Paste(false));
  EXPECT_STREQ(holder.m_Text.GetText(), "pasted");
  // The one refresh belongs to the real paste; the query before it changed nothing.
  EXPECT_EQ(editor.m_Updates, 1);

  EXPECT_TRUE(editor.Cut(false));
  EXPECT_TRUE(holder.m_Text.IsEmpty());
  EXPECT_STREQ(GetClipboardText().GetText(), "pasted");

  // A locked editor refuses Copy as well, although copying would not change the value. The
  // clipboard still holds "pasted", so a paste that got through would replace "locked".
  editor.m_bEditable = false;
  holder.m_Text = DString("locked");
  EXPECT_FALSE(editor.Copy(true));
  EXPECT_FALSE(editor.Paste(false));
  EXPECT_STREQ(holder.m_Text.GetText(), "locked");
  EXPECT_EQ(editor.GetRowDescriptor(), text);
}

TEST(PropertyEditor, ClipboardTextKeepsWindows1252AndWideText) {
  // In Windows-1252 these bytes are an accented e and the euro sign. 0x80 is a control code in
  // Latin-1, so a conversion through the wrong table would show.
  SetClipboardText(DString("caf\xE9 \x80"));
  EXPECT_STREQ(GetClipboardText().GetText(), "caf\xE9 \x80");
  // U+263A has no Windows-1252 code, so this text survives only if it stays wide on the way
  // through the clipboard.
  DString wide(u"\u263A smile");
  SetClipboardText(wide);
  DString back = GetClipboardText();
  ASSERT_TRUE(back.IsWide());
  EXPECT_EQ(back.Compare(wide), 0);
}

}  // namespace
