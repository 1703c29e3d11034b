// Strings, arrays, embedded objects, owned object pointers and dynamic properties.
#include <cstring>
#include <string>

#include <gtest/gtest.h>

#include "PropertyKindsFixture.h"
#include "object/DynamicProperties.h"
#include "object/MessageStream.h"
#include "object/ObjectBinary.h"
#include "object/ObjectText.h"
#include "support/TestSupport.h"

using namespace kindstest;

namespace {

ArrayProperty* Values() { return Property<ArrayProperty>("Values"); }
ArrayProperty* Names() { return Property<ArrayProperty>("Names"); }
CObjectPointerProperty* Owned() { return Property<CObjectPointerProperty>("Owned"); }

// The count goes to zero first so that nothing of an earlier list remains. The pointer is read
// from the object again after each append, because growing the array can move its elements to new
// storage.
void SetValues(CKindsAll& object, std::initializer_list<int32_t> values) {
  Values()->SetCount(&object, 0);
  for (int32_t value : values) {
    const int32_t index = Values()->AppendElement(&object);
    object.m_pValues[index] = value;
  }
}

// Copies the elements in use, not the spare capacity behind them. An empty array gives an empty
// vector.
std::vector<int32_t> GetValues(const CKindsAll& object) {
  return std::vector<int32_t>(object.m_pValues, object.m_pValues + object.m_ValueCount);
}

TEST(ContainerPropertyTest, MultiLineStringsAreWrittenAsBlocks) {
  CKindsAll object;
  CStringProperty* text = Property<CStringProperty>("Text");
  ASSERT_NE(text, nullptr);
  object.m_Text = "  first\n\nthird";
  const std::string written = WriteProperty(text, &object);
  // A line break in the text selects the block form. The frame uses CR LF, while the text between
  // the braces keeps its own line ends, its leading spaces and its inner empty line.
  EXPECT_EQ(written, "Text=multi-line\r\n{\r\n  first\n\nthird\r\n}\r\n");

  CKindsAll copy;
  ReadProperty(text, &copy, written);
  EXPECT_STREQ(copy.m_Text.GetText(), "  first\n\nthird");

  object.m_Text = "one line";
  EXPECT_EQ(WriteProperty(text, &object), "Text=one line\r\n");
  // Empty lines at the very start of a block are not restored.
  ReadProperty(text, &copy, "Text=MULTI-LINE\r\n{\r\n\r\nsecond\r\n  }  \r\n");
  // The keyword is matched whatever its case, and the closing brace is recognised with blanks on
  // both sides.
  EXPECT_STREQ(copy.m_Text.GetText(), "second");
}

TEST(ContainerPropertyTest, LocalizedStringsKeepTheirSecondTextInStep) {
  struct Holder {
    CStringPair m_Pair;
  };
  // The offset is 0, so a pointer to the holder, or to a bare CStringPair in an array, can be
  // passed as the object.
  CStringProperty* localized = CStringProperty::CLocalizedStringProperty("Title", 0, sizeof(CStringPair), 0,
                                                                         kPropertyShown, "Start", nullptr);
  // A single element goes through AllocElement and ConstructField before use, and through
  // DestructField and FreeElement afterwards, in that order. The array further down needs only
  // AllocArray and FreeArray.
  Holder* holder = static_cast<Holder*>(localized->AllocElement());
  localized->ConstructField(holder);
  localized->ResetToDefault(holder);
  EXPECT_STREQ(holder->m_Pair.m_Localized.GetText(), "Start");
  localized->ValueFromText(holder, DString("Quit"), nullptr);
  EXPECT_STREQ(holder->m_Pair.m_Localized.GetText(), "Quit");
  CStringPair* pairs = static_cast<CStringPair*>(localized->AllocArray(2));
  localized->CopyValue(&pairs[1], holder, localized);
  EXPECT_STREQ(pairs[1].m_Localized.GetText(), "Quit");
  localized->FreeArray(pairs);
  localized->DestructField(holder);
  localized->FreeElement(holder);
  delete localized;
}

TEST(ContainerPropertyTest, StringBinaryLengthBeyondTheFileFails) {
  CKindsAll object;
  CStringProperty* text = Property<CStringProperty>("Text");
  object.m_Text = "hello";
  MemoryObjectFile file;
  text->WriteBinary(&object, &file.File());
  // The record is a four-byte length, low byte first, then the characters without a terminator.
  // The explicit 9 is needed because the literal contains zero bytes, at which a plain string
  // constructor would stop.
  EXPECT_EQ(file.Contents(), std::string("\x05\x00\x00\x00hello", 9));
  CKindsAll copy;
  EXPECT_TRUE(text->ReadBinary(&copy, &file.File()));
  EXPECT_STREQ(copy.m_Text.GetText(), "hello");

  MemoryObjectFile broken;
  // The length claims six characters while only five follow, so the read has to fail and not
  // return a shortened text.
  broken.SetContents(std::string("\x06\x00\x00\x00hello", 9));
  EXPECT_FALSE(text->ReadBinary(&copy, &broken.File()));

  CMessageStream stream;
  // Without a baseline there is nothing to compare with, so the receiver can start from a fresh
  // object and still get the text.
  text->WriteMessage(&object, &stream, nullptr);
  stream.RewindRead();
  CKindsAll fromMessage;
  text->ReadMessage(&fromMessage, &stream);
  EXPECT_STREQ(fromMessage.m_Text.GetText(), "hello");
}

TEST(ContainerPropertyTest, ArrayCapacityGrowsByDoublingAndShrinksLate) {
  struct Case {
    uint32_t capacity;
    uint32_t count;
    uint32_t newCount;
    uint32_t expectedCapacity;
  };
  // In the first case 5 elements outgrow 4 slots, and the new capacity is twice the new count, 10,
  // not twice the old capacity. In the second, 2 elements left in 40 slots cut the storage to
  // exactly 2. One element in 20 slots, or 4 in 30, leaves the capacity alone.
  const Case cases[] = {{4, 4, 5, 10}, {40, 40, 2, 2}, {20, 20, 1, 20}, {30, 3, 4, 30}};
  for (const Case& c : cases) {
    CKindsAll object;
    // The last argument asks for exactly this capacity; ordinary growth would reserve double and
    // spoil the starting state. The next call lowers the count, for example from 30 to 3, and the
    // assertion after it checks that the capacity has not moved.
    Values()->SetCount(&object, c.capacity, -1, true);
    Values()->SetCount(&object, c.count);
    ASSERT_EQ(object.m_ValueCapacity, c.capacity);
    Values()->SetCount(&object, c.newCount);
    EXPECT_EQ(object.m_ValueCount, c.newCount);
    EXPECT_EQ(object.m_ValueCapacity, c.expectedCapacity)
        << c.capacity << " holding " << c.count << " to " << c.newCount;
  }

  SCOPED_TRACE("positions");
  CKindsAll object;
  SetValues(object, {1, 2, 3});
  Values()->RemoveElementAt(&object, 0);
  EXPECT_EQ(GetValues(object), (std::vector<int32_t>{2, 3}));
  // Raising the count with a position inserts there: 2, 3 becomes 2, 0, 3, with the later element
  // moved up and the new one at its default.
  Values()->SetCount(&object, 3, 1);
  EXPECT_EQ(GetValues(object), (std::vector<int32_t>{2, 0, 3}));
}

TEST(ContainerPropertyTest, ArraysHandTheirCreationWordsToTheirElements) {
  // There is no capacity member, which the property below is told by a capacity size of 0.
  struct Holder {
    uint32_t m_Count = 0;
    CObject** m_ppItems = nullptr;
  } holder;
  ArrayProperty items(
      "Items", 0, 4, 0, 0, PROPERTY_OFFSET(Holder, m_ppItems), sizeof(CObject**), "m_ppItems", false,
      new CObjectPointerProperty("Item", 0, sizeof(CObject*), 0, CKindsPart::SGetClassInfo(), kPropertyShown),
      kPropertyShown, nullptr);
  // The words are set on the array before it grows, and SetCount passes them on to the element
  // property, where they are checked.
  items.SetAddWords(3, 4);
  items.SetCount(&holder, 2);
  EXPECT_EQ(items.GetElementProperty()->GetAddWord1(), 3);
  EXPECT_EQ(items.GetElementProperty()->GetAddWord2(), 4);
  // The holder is a plain struct with no class info to clean up after it, so the array storage is
  // released by hand. The pointer is null afterwards.
  items.DestructField(&holder);
  EXPECT_EQ(holder.m_ppItems, nullptr);
}

TEST(ContainerPropertyTest, ArraysOfStringsWithoutCapacityReallocateExactly) {
  CKindsAll object;
  ArrayProperty* names = Names();
  ASSERT_NE(names, nullptr);
  for (const char* text : {"a", "b", "c", "d"}) {
    const int32_t index = names->AppendElement(&object);
    object.m_pNames[index] = text;
  }
  // The list runs a, b, c, d, then a, b, empty, c, d after the insertion at 2, then b, empty, c, d
  // once the first element is removed. Strings must survive each move to new storage.
  names->SetCount(&object, 5, 2);
  names->RemoveElementAt(&object, 0);
  ASSERT_EQ(object.m_NameCount, 4u);
  EXPECT_STREQ(object.m_pNames[0].GetText(), "b");
  EXPECT_STREQ(object.m_pNames[1].GetText(), "");
  EXPECT_STREQ(object.m_pNames[2].GetText(), "c");
  EXPECT_STREQ(object.m_pNames[3].GetText(), "d");

  CKindsAll copy;
  copy.CopyFrom(&object);
  EXPECT_TRUE(names->ValuesEqual(&copy, &object, names));
  // Changing the source after the copy shows that the copy holds strings of its own.
  object.m_pNames[3] = "changed";
  EXPECT_STREQ(copy.m_pNames[3].GetText(), "d");
}

TEST(ContainerPropertyTest, ArraysOfOwnedAndEmbeddedObjects) {
  ArrayProperty* items = Property<ArrayProperty>("Items");
  ArrayProperty* slots = Property<ArrayProperty>("Slots");
  ASSERT_TRUE(items && slots);
  CKindsAll object;
  for (int32_t score : {1, 2, 3}) {
    const int32_t index = items->AppendElement(&object);
    auto* part = score == 2 ? new CKindsSpecialPart : new CKindsPart;
    part->m_Score = score;
    // The new slot takes over the part: object owns it from here on, so the test never deletes it.
    object.m_ppItems[index] = part;
    const int32_t slot = slots->AppendElement(&object);
    // Slots hold the parts in place, so the fields are set directly and no allocation is made for
    // them.
    object.m_pSlots[slot].m_Score = score;
    object.m_pSlots[slot].m_Label = "slot";
  }
  // Scores 1, 2, 3 become 2, 3 in the pointer array and, with the middle one removed, 1, 3 in the
  // embedded array.
  items->RemoveElementAt(&object, 0);
  slots->RemoveElementAt(&object, 1);
  ASSERT_EQ(object.m_ItemCount, 2u);
  EXPECT_EQ(static_cast<CKindsPart*>(object.m_ppItems[0])->m_Score, 2);
  ASSERT_EQ(object.m_SlotCount, 2u);
  EXPECT_EQ(object.m_pSlots[0].m_Score, 1);
  EXPECT_EQ(object.m_pSlots[1].m_Score, 3);
  EXPECT_STREQ(object.m_pSlots[1].m_Label.GetText(), "slot");

  const std::string text = WriteProperty(items, &object);
  // Each element names its actual class, so the derived part can be created again on reading.
  // Extra appears even at 0, while the Label that was not set is left out.
  EXPECT_EQ(text,
            "Items=Array\r\n{\r\n\tItem Count=2\r\n\tItem=CKindsSpecialPart\r\n\t{\r\n\t\tScore=2\r\n"
            "\t\tExtra=0\r\n\t}\r\n\tItem=CKindsPart\r\n\t{\r\n\t\tScore=3\r\n\t}\r\n}\r\n");
  CKindsAll read;
  ReadProperty(items, &read, text);
  ReadProperty(slots, &read, WriteProperty(slots, &object));
  EXPECT_TRUE(items->ValuesEqual(&read, &object, items));
  EXPECT_TRUE(slots->ValuesEqual(&read, &object, slots));

  CKindsAll copy;
  copy.CopyFrom(&object);
  ASSERT_EQ(copy.m_ItemCount, 2u);
  // The addresses must differ, since two owners of one part would both delete it.
  EXPECT_NE(copy.m_ppItems[0], object.m_ppItems[0]);
  EXPECT_TRUE(copy.m_ppItems[0]->IsEqualTo(object.m_ppItems[0]));

  MemoryObjectFile file;
  items->WriteBinary(&object, &file.File());
  slots->WriteBinary(&object, &file.File());
  // The returned bytes are dropped; the call stands between the writes and the reads, which start
  // again at the first record. The reads must then follow the order of the writes.
  file.Contents();
  CKindsAll fromBinary;
  EXPECT_TRUE(items->ReadBinary(&fromBinary, &file.File()));
  EXPECT_TRUE(slots->ReadBinary(&fromBinary, &file.File()));
  EXPECT_TRUE(items->ValuesEqual(&fromBinary, &object, items));
  EXPECT_TRUE(slots->ValuesEqual(&fromBinary, &object, slots));
}

TEST(ContainerPropertyTest, ArrayTextBlocks) {
  CKindsAll object;
  SetValues(object, {7, 8, 9});
  EXPECT_EQ(WriteProperty(Values(), &object),
            "Values=Array\r\n{\r\n\tItem Count=3\r\n\tValue=7\r\n\tValue=8\r\n\tValue=9\r\n}\r\n");
  SetValues(object, {4});
  // A single element is written without the Item Count line, which the three-element array above
  // does have.
  EXPECT_EQ(WriteProperty(Values(), &object), "Values=Array\r\n{\r\n\tValue=4\r\n}\r\n");

  CKindsAll read;
  ReadProperty(Values(), &read,
               "Values=Array\r\n{\r\n\tItem Count=2\r\n\tValue=1\r\n\tOther=5\r\n\tValue=2\r\n"
               "\tValue=3\r\n}\r\nNext=1\r\n");
  // The count of 2 makes room for two values, the unknown Other line is skipped without using up a
  // slot, and the third Value is appended beyond the announced count.
  EXPECT_EQ(GetValues(read), (std::vector<int32_t>{1, 2, 3}));

  // The block reached through a value alone, as "Base::Name=" lines reach it.
  MemoryObjectFile file;
  file.SetContents("{\r\n\tValue=4\r\n\tValue=5\r\n}\r\n");
  // The word Array makes the property read the block from the file, and the three values already
  // present are replaced, not extended.
  Values()->ValueFromText(&read, DString("Array"), &file.File());
  EXPECT_EQ(GetValues(read), (std::vector<int32_t>{4, 5}));

  // A count that cannot fit in what is left of the file is ignored.
  ReadProperty(Values(), &read, "Values=Array\r\n{\r\nItem Count=4000000000\r\nValue=6\r\n}\r\n");
  // The block still loads its one value, and what the array held before is gone.
  EXPECT_EQ(GetValues(read), (std::vector<int32_t>{6}));
}

// On a host file the bytes read ahead answer for the size: the bound stays exact.
TEST(ContainerPropertyTest, ArrayCountsAreBoundByWhatIsLeftOfAHostFile) {
  testsupport::TempDataFolder folder;
  folder.Write("counts.txt", "x\r\n" + std::string(97, 'y'));  // 97 bytes after the first line
  struct Case {
    uint32_t Before;
    const char* Count;
    uint32_t After;
  };
  // With 97 bytes left, 97 new elements are accepted and 98 are refused. The limit applies to the
  // elements added, not to the total: going from 97 to 98 adds one and passes. A refused count
  // leaves the array as it was, so 10 stays 10, and lowering 5 to 2 is allowed.
  const Case cases[] = {{0, "97", 97}, {0, "98", 0}, {97, "98", 98}, {10, "4000000000", 10}, {5, "2", 2}};
  for (const Case& c : cases) {
    CObjectFile file;
    ASSERT_TRUE(file.Open("counts.txt", kOpenRead | kOpenUnchangedName, true));
    DString line;
    // Reading the first line also pulls later bytes into the read-ahead, so the host position
    // alone would understate what is left.
    ASSERT_TRUE(file.ReadLine(line));
    CKindsAll object;
    Values()->SetCount(&object, c.Before);
    // A number given as the value sets the element count directly, unlike the word Array, which
    // starts a block.
    Values()->ValueFromText(&object, DString(c.Count), &file);
    EXPECT_EQ(object.m_ValueCount, c.After) << c.Before << " then " << c.Count;
  }
}

TEST(ContainerPropertyTest, ArrayBinaryAndMessageForms) {
  CKindsAll object;
  SetValues(object, {5, -6, 7});
  MemoryObjectFile file;
  Values()->WriteBinary(&object, &file.File());
  file.Contents();
  CKindsAll copy;
  EXPECT_TRUE(Values()->ReadBinary(&copy, &file.File()));
  EXPECT_EQ(GetValues(copy), GetValues(object));
  // Reading from binary allocates for the stored count exactly, without the doubling used for
  // growth.
  EXPECT_EQ(copy.m_ValueCapacity, 3u);

  MemoryObjectFile huge;
  // The count is 0x7FFFFFFF with only four bytes behind it, so it must be refused and not trusted
  // for an allocation.
  huge.SetContents(std::string("\xFF\xFF\xFF\x7F\x01\x00\x00\x00", 8));
  EXPECT_FALSE(Values()->ReadBinary(&copy, &huge.File()));

  // Unchanged against the baseline: one bit for the count and one per element.
  CKindsAll same;
  same.CopyFrom(&object);
  CMessageStream unchanged;
  Values()->WriteMessage(&object, &unchanged, &same);
  EXPECT_EQ(unchanged.GetSize(), 1u);
  // A set bit means unchanged: one for the count and three for the elements fill the low four bits
  // of a single byte.
  EXPECT_EQ(unchanged.GetData()[0], 0x0F);

  CKindsAll receiver;
  // The receiver has to start with the same values as the baseline, because unchanged elements are
  // not sent. Here the 5 is kept, the 0 becomes -6 and the 7 is new.
  SetValues(receiver, {5, 0});
  CKindsAll baseline;
  SetValues(baseline, {5, 0});
  CMessageStream stream;
  Values()->WriteMessage(&object, &stream, &baseline);
  stream.RewindRead();
  Values()->ReadMessage(&receiver, &stream);
  EXPECT_EQ(GetValues(receiver), GetValues(object));
}

TEST(ContainerPropertyTest, EmbeddedObjectsForwardToTheirOwnForms) {
  CEmbeddedObjectProperty* part = Property<CEmbeddedObjectProperty>("Part");
  ASSERT_NE(part, nullptr);
  CKindsAll object;
  EXPECT_TRUE(part->IsDefault(&object));
  object.m_Part.m_Score = 12;
  object.m_Part.m_Label = "Gold";
  EXPECT_FALSE(part->IsDefault(&object));
  // The value after the equals sign is the class name, and the block below it holds the part's own
  // properties in their own text form.
  EXPECT_EQ(WriteProperty(part, &object), "Part=CKindsPart\r\n{\r\n\tScore=12\r\n\tLabel=Gold\r\n}\r\n");

  CKindsAll copy;
  ReadProperty(part, &copy, WriteProperty(part, &object));
  EXPECT_TRUE(part->ValuesEqual(&copy, &object, part));

  MemoryObjectFile file;
  part->WriteBinary(&object, &file.File());
  file.Contents();
  CKindsAll fromBinary;
  EXPECT_TRUE(part->ReadBinary(&fromBinary, &file.File()));
  EXPECT_EQ(fromBinary.m_Part.m_Score, 12);
  EXPECT_STREQ(fromBinary.m_Part.m_Label.GetText(), "Gold");

  // The earlier read already made both parts equal, so one is altered first to give CopyFrom
  // something to restore.
  copy.m_Part.m_Score = 1;
  copy.CopyFrom(&object);
  EXPECT_EQ(copy.m_Part.m_Score, 12);
}

TEST(ContainerPropertyTest, OwnedPointersHoldDerivedClassesAndCopyDeeply) {
  CObjectPointerProperty* owned = Owned();
  ASSERT_NE(owned, nullptr);
  CKindsAll object;
  // A null pointer is written as an empty value and has no block.
  EXPECT_EQ(WriteProperty(owned, &object), "Owned=\r\n");
  auto* special = new CKindsSpecialPart;
  special->m_Score = 3;
  special->m_Extra = 2.5f;
  // The object owns the part from here on. The local pointer is used for comparisons further down
  // and is valid only while object keeps this part.
  owned->SetPointer(&object, special);

  const std::string text = WriteProperty(owned, &object);
  EXPECT_EQ(text, "Owned=CKindsSpecialPart\r\n{\r\n\tScore=3\r\n\tExtra=2.5\r\n}\r\n");
  CKindsAll read;
  ReadProperty(owned, &read, text);
  ASSERT_NE(read.m_pOwned, nullptr);
  EXPECT_EQ(read.m_pOwned->GetClassInfo(), CKindsSpecialPart::SGetClassInfo());
  EXPECT_TRUE(read.m_pOwned->IsEqualTo(special));
  // The same class again keeps the object and overwrites its values.
  CObject* kept = read.m_pOwned;
  // The class name is matched whatever its case.
  ReadProperty(owned, &read, "Owned=ckindsspecialpart\r\n{\r\n\tScore=4\r\n}\r\n");
  EXPECT_EQ(read.m_pOwned, kept);
  EXPECT_EQ(static_cast<CKindsPart*>(kept)->m_Score, 4);
  // An empty class name clears the pointer, so kept must not be used past this line.
  ReadProperty(owned, &read, "Owned=\r\n");
  EXPECT_EQ(read.m_pOwned, nullptr);

  // A line of the pointed class's second property creates an object of the required class.
  ReadProperty(owned, &read, "Score=9\r\n");
  ASSERT_NE(read.m_pOwned, nullptr);
  EXPECT_EQ(read.m_pOwned->GetClassInfo(), CKindsPart::SGetClassInfo());
  EXPECT_EQ(static_cast<CKindsPart*>(read.m_pOwned)->m_Score, 9);

  CKindsAll copy;
  copy.CopyFrom(&object);
  ASSERT_NE(copy.m_pOwned, nullptr);
  EXPECT_NE(copy.m_pOwned, object.m_pOwned);
  EXPECT_TRUE(copy.m_pOwned->IsEqualTo(object.m_pOwned));

  MemoryObjectFile file;
  owned->WriteBinary(&object, &file.File());
  file.Contents();
  CKindsAll fromBinary;
  EXPECT_TRUE(owned->ReadBinary(&fromBinary, &file.File()));
  ASSERT_NE(fromBinary.m_pOwned, nullptr);
  EXPECT_TRUE(fromBinary.m_pOwned->IsEqualTo(special));

  // Records naming an unknown class or one outside the required class fail without a report.
  for (const char* name : {"CNoSuchClass", "CKindsAll"}) {
    MemoryObjectFile wrong;
    // The class name is stored like a string: a four-byte length and then the characters without a
    // terminator.
    const uint32_t length = static_cast<uint32_t>(std::strlen(name));
    wrong->Write(&length, 4);
    wrong->Write(name, length);
    wrong.Contents();
    EXPECT_FALSE(owned->ReadBinary(&fromBinary, &wrong.File())) << name;
    // The pointer held a part before the first of these records, so a failed read does not keep
    // the old object.
    EXPECT_EQ(fromBinary.m_pOwned, nullptr) << name;
  }
}

TEST(ContainerPropertyTest, OwnedPointerMessageForm) {
  CKindsAll object;
  Owned()->SetPointer(&object, new CKindsPart);
  // The baseline owns no part, so there is no class for the second bit to match.
  CKindsAll baseline;
  CMessageStream stream;
  Owned()->WriteMessage(&object, &stream, &baseline);
  stream.RewindRead();
  bool bits[3] = {};
  for (bool& bit : bits) {
    stream.ReadBit(bit);
  }
  EXPECT_TRUE(bits[0]);   // present
  EXPECT_FALSE(bits[1]);  // not the baseline's class
  EXPECT_TRUE(bits[2]);   // the required class itself

  CMessageStream derived;
  CKindsAll receiver;
  // A derived class clears the third of those bits, so the receiver, which starts with a null
  // pointer, must learn the class from the message itself.
  Owned()->SetPointer(&object, new CKindsSpecialPart);
  static_cast<CKindsPart*>(object.m_pOwned)->m_Score = 31;
  Owned()->WriteMessage(&object, &derived, nullptr);
  derived.RewindRead();
  Owned()->ReadMessage(&receiver, &derived);
  ASSERT_NE(receiver.m_pOwned, nullptr);
  EXPECT_TRUE(receiver.m_pOwned->IsEqualTo(object.m_pOwned));
}

TEST(ContainerPropertyTest, InvalidClassNamesAreFatal) {
  const struct {
    const char* value;
    const char* text;
  } cases[] = {
      {"CNoSuchClass",
       "Tried to use an unknown class \"CNoSuchClass\" for a \"Owned\" (CKindsPart). Last "
       "file opened = \"Program.EXE\""},
      {"CKindsAll",
       "Tried to use a CKindsAll for a Owned when a CKindsPart is expected. "
       "Last file opened = \"Program.EXE\""},
      {"CKindsAbstractPart",
       "Tried to use the abstract class \"CKindsAbstractPart\" for a \"Owned\" (CKindsPart). Last "
       "file opened = \"Program.EXE\""},
  };
  // The names fail for different reasons: not registered, registered but not a CKindsPart, and
  // abstract. In text each one ends the program with a message, whereas the binary reader only
  // returns false. The capture is created anew in each round, so exactly one box is expected.
  for (const auto& c : cases) {
    testsupport::FatalCapture capture;
    CKindsAll object;
    const int code = testsupport::CaptureExit(
        [&] { ReadProperty(Owned(), &object, std::string("Owned=") + c.value + "\r\n{\r\n}\r\n"); });
    EXPECT_EQ(code, -1) << c.value;
    ASSERT_EQ(capture.Boxes().size(), 1u) << c.value;
    EXPECT_EQ(capture.Boxes()[0].Title, "Invalid class type");
    EXPECT_EQ(capture.Boxes()[0].Text, c.text);
  }
}

TEST(ContainerPropertyTest, DynamicPropertiesTravelWithTheObject) {
  // The dynamic properties are the first property of CObject itself, so every class derived from
  // it has them.
  CProperty* dynamics = CObject::SGetClassInfo()->GetProperty(0);
  ASSERT_NE(dynamics, nullptr);
  CStringProperty* comment = GetCommentProperty();
  CKindsAll object;
  EXPECT_EQ(WriteProperty(dynamics, &object), "Dynamic Properties=0\r\n");
  // A count of 0 must not create an empty store.
  ReadProperty(dynamics, &object, "Dynamic Properties=0\r\n");
  EXPECT_EQ(object.GetDynamicPropertyStore(), nullptr);

  comment->SetText(&object, DString("hello"));
  EXPECT_EQ(WriteProperty(dynamics, &object), "Dynamic Properties=1\r\n{\r\n\tComment=hello\r\n}\r\n");

  CKindsAll read;
  ReadProperty(dynamics, &read,
               "Dynamic Properties=2\r\n{\r\n\tComment=first\r\n\n\tComment=second\r\n}\r\n");
  ASSERT_NE(read.GetDynamicPropertyStore(), nullptr);
  // Both lines name the same property, so they share one entry and the later value wins, although
  // the block announces 2. The blank line between them is skipped.
  EXPECT_EQ(read.GetDynamicPropertyStore()->GetCount(), 1u);
  EXPECT_STREQ(comment->GetStringPointer(&read)->GetText(), "second");

  CKindsAll copy;
  copy.CopyFrom(&object);
  EXPECT_TRUE(dynamics->ValuesEqual(&copy, &object, dynamics));
  // The copy has a store of its own, so the change must not reach the original.
  comment->SetText(&copy, DString("changed"));
  EXPECT_STREQ(comment->GetStringPointer(&object)->GetText(), "hello");

  // The same entries in another order compare unequal.
  CKindsAll first;
  CKindsAll second;
  comment->SetText(&first, DString("c"));
  GetRunTimeProperty()->SetDynamicValue(&first, 1);
  GetRunTimeProperty()->SetDynamicValue(&second, 1);
  comment->SetText(&second, DString("c"));
  EXPECT_FALSE(dynamics->ValuesEqual(&first, &second, dynamics));

  MemoryObjectFile file;
  dynamics->WriteBinary(&object, &file.File());
  file.Contents();
  CKindsAll fromBinary;
  EXPECT_TRUE(dynamics->ReadBinary(&fromBinary, &file.File()));
  EXPECT_STREQ(comment->GetStringPointer(&fromBinary)->GetText(), "hello");

  // Messages carry only whether a store exists.
  CKindsAll plain;
  CMessageStream stream;
  dynamics->WriteMessage(&object, &stream, nullptr);
  // Both states go into one stream: the first read gives the receiver an empty store without the
  // comment, and the second takes that store away again.
  dynamics->WriteMessage(&plain, &stream, nullptr);
  stream.RewindRead();
  CKindsAll receiver;
  dynamics->ReadMessage(&receiver, &stream);
  ASSERT_NE(receiver.GetDynamicPropertyStore(), nullptr);
  EXPECT_EQ(receiver.GetDynamicPropertyStore()->GetCount(), 0u);
  dynamics->ReadMessage(&receiver, &stream);
  EXPECT_EQ(receiver.GetDynamicPropertyStore(), nullptr);

  // Run-time state attached as a dynamic property stays out of every file.
  CKindsAll target;
  GetRunTimeProperty()->SetDynamicValue(&target, 5);
  // The store has an entry, yet the object counts as default because nothing in it would be
  // written. Adding the comment below gives a written count of 1, not 2.
  EXPECT_TRUE(dynamics->IsDefault(&target));
  EXPECT_EQ(WriteProperty(dynamics, &target), "Dynamic Properties=0\r\n");
  comment->SetText(&target, DString("kept"));
  EXPECT_EQ(WriteProperty(dynamics, &target), "Dynamic Properties=1\r\n{\r\n\tComment=kept\r\n}\r\n");
  MemoryObjectFile targetFile;
  dynamics->WriteBinary(&target, &targetFile.File());
  // The 23 bytes are a count of 1, the name length 7 with its name, and the text length 4 with its
  // text: 4 + 4 + 7 + 4 + 4.
  EXPECT_EQ(targetFile.Contents(), std::string("\x01\x00\x00\x00\x07\x00\x00\x00"
                                               "Comment"
                                               "\x04\x00\x00\x00kept",
                                               23));

  MemoryObjectFile unknown;
  unknown.SetContents(std::string("\x01\x00\x00\x00\x04\x00\x00\x00Nope\x00\x00\x00\x00", 16));
  // The record is complete at 16 bytes; it fails because no dynamic property is called Nope.
  EXPECT_FALSE(dynamics->ReadBinary(&fromBinary, &unknown.File()));
}

}  // namespace
