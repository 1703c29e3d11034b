/*
 * Handles a counted array held inside an object, for editing, copying, text and binary files and
 * network messages. The object's count, optional capacity and storage pointer are reached by byte
 * offsets, and a single element property does the work on each slot's contents. Changes of length
 * go through SetCount, which allocates, moves, fills and releases slots; the readers size the
 * array with it and then let the element property read into the slots. Counts read from a file or
 * stream are checked against the data left before the array grows. An optional name list gives the
 * slots fixed names, and the readers then place values by name instead of by order.
 */
#include "object/ArrayProperty.h"

#include <cstdio>
#include <cstring>

#include "core/CharRoutines.h"
#include "core/Profiling.h"
#include "core/SmallBlockAllocator.h"
#include "object/IntProperty.h"
#include "object/MessageStream.h"
#include "object/NamedList.h"
#include "object/ObjectFile.h"
#include "object/ObjectText.h"
#include "object/PropertyWindow.h"

namespace {

CProfileZone g_SetCountZone("ArrayProperty_SetCount", 1, 0);
CProfileZone g_SetCountReallocZone("ArrayProperty_SetCount_Realloc", 0, 0);

// Copying the bytes avoids any demand on the alignment or declared type of the field at that
// offset.
uint32_t ReadWord(void* object, uint32_t offset) {
  uint32_t value;
  std::memcpy(&value, static_cast<const char*>(object) + offset, sizeof(value));
  return value;
}

void WriteWord(void* object, uint32_t offset, uint32_t value) {
  std::memcpy(static_cast<char*>(object) + offset, &value, sizeof(value));
}

// A body line split at its first '=' after its leading blanks; false for a line without one.
bool SplitLine(const DString& line, DString& name, DString& value) {
  // Works on a copy, so the caller's line keeps its blanks. A line "  Size=a=b" gives the name
  // "Size" and the value "a=b".
  DString text = line;
  text.TrimLeft();
  const int32_t equals = text.FindChar('=', 0, 1);
  if (equals < 0) {
    return false;
  }
  name = text.Left(static_cast<uint32_t>(equals));
  value = text.MidFrom(static_cast<uint32_t>(equals) + 1);
  return true;
}

const DString& ItemCountName() {
  static const DString s_Name("Item Count");
  return s_Name;
}

const DString& ArrayCountName() {
  static const DString s_Name("Array Count");
  return s_Name;
}

}  // namespace

// The count is the base class's field, so its offset and size go to CProperty. The array takes
// ownership of the element property and deletes it in the destructor, while the name list is only
// pointed to. With names the length is fixed by the list, so the editor's count row starts
// switched off.
ArrayProperty::ArrayProperty(const char* name, uint32_t countOffset, uint32_t countSize,
                             uint32_t capacityOffset, uint32_t capacitySize, uint32_t dataOffset,
                             uint32_t dataSize, const char* memberName, bool smallBlockStorage,
                             CProperty* element, uint32_t visibility, VirtualArray* names)
    : CProperty(name, "", countOffset, countSize, visibility),
      m_CapacityOffset(capacityOffset),
      m_CapacitySize(capacitySize),
      m_DataOffset(dataOffset),
      m_DataSize(dataSize),
      m_pElement(element),
      m_ElementSize(element ? element->GetElementSize() : 0),
      m_pNames(names),
      m_bSmallBlockStorage(smallBlockStorage ? 1 : 0),
      m_bShowCountRow(names ? 0 : 1),
      m_MemberName(memberName) {}

// The element property is cloned because each array deletes its own; sharing it would delete it
// twice. The name list and separator line are not owned and stay shared.
ArrayProperty::ArrayProperty(const ArrayProperty& other)
    : CProperty(other),
      m_CapacityOffset(other.m_CapacityOffset),
      m_CapacitySize(other.m_CapacitySize),
      m_DataOffset(other.m_DataOffset),
      m_DataSize(other.m_DataSize),
      m_pElement(other.m_pElement ? other.m_pElement->Clone() : nullptr),
      m_ElementSize(other.m_ElementSize),
      m_pNames(other.m_pNames),
      m_bSmallBlockStorage(other.m_bSmallBlockStorage),
      m_bWriteCount(other.m_bWriteCount),
      m_bBlockForm(other.m_bBlockForm),
      m_pSeparatorLine(other.m_pSeparatorLine),
      m_bShowCountRow(other.m_bShowCountRow),
      m_bAlwaysWrite(other.m_bAlwaysWrite),
      m_MemberName(other.m_MemberName) {}

ArrayProperty::~ArrayProperty() { delete m_pElement; }

// Returned by reference so that callers can replace the object's pointer by assigning to the
// result.
char*& ArrayProperty::Storage(void* object) const {
  return *reinterpret_cast<char**>(static_cast<char*>(object) + m_DataOffset);
}

uint32_t ArrayProperty::GetCount(void* object) const { return ReadWord(object, GetFieldOffset()); }

// A capacity offset of zero means the object stores no capacity. The storage then holds exactly as
// many slots as the count says, which SetCount keeps true.
uint32_t ArrayProperty::GetCapacity(void* object) const {
  return m_CapacityOffset ? ReadWord(object, m_CapacityOffset) : GetCount(object);
}

void ArrayProperty::StoreCount(void* object, uint32_t count) const {
  WriteWord(object, GetFieldOffset(), count);
}

void ArrayProperty::StoreCapacity(void* object, uint32_t capacity) const {
  if (m_CapacityOffset) {
    WriteWord(object, m_CapacityOffset, capacity);
  }
}

// The index is not checked here. The pointer is good only until the next SetCount, which may move
// the elements to new storage.
void* ArrayProperty::GetElement(void* object, uint32_t index) const {
  return Storage(object) + static_cast<size_t>(index) * m_ElementSize;
}

// There are three kinds of storage: small blocks, slots that the element property constructs one
// by one, and whole arrays from AllocArray. The small block flag takes precedence, and Allocate,
// FillSlot, ReleaseSlot and Free must agree on the choice.
bool ArrayProperty::UsesSlots() const { return !m_bSmallBlockStorage && m_pElement->HasSlotStorage(); }

char* ArrayProperty::Allocate(uint32_t capacity) const {
  if (capacity == 0) {
    // Null is the normal storage of an empty array; SetCount treats it as a failure only when the
    // capacity asked for is above zero.
    return nullptr;
  }
  if (m_bSmallBlockStorage) {
    return static_cast<char*>(GetSmallBlockAllocator()->Alloc(static_cast<size_t>(capacity) * m_ElementSize));
  }
  if (UsesSlots()) {
    return static_cast<char*>(m_pElement->AllocSlots(capacity));
  }
  return static_cast<char*>(m_pElement->AllocArray(capacity));
}

// The order matters, because resetting may read the value already there. With an array as element,
// ResetToDefault calls SetCount, which reads the count and pointer that ConstructField has just
// cleared.
void ArrayProperty::FillSlot(char* slot) const {
  if (UsesSlots()) {
    m_pElement->ConstructSlot(slot);
  }
  m_pElement->ConstructField(slot);
  m_pElement->ResetToDefault(slot);
}

// The capacity must be the one the storage was allocated with, since the small block allocator is
// given the block's size again.
void ArrayProperty::Free(char* storage, uint32_t capacity) const {
  if (!storage) {
    return;
  }
  if (m_bSmallBlockStorage) {
    GetSmallBlockAllocator()->Free(storage, static_cast<size_t>(capacity) * m_ElementSize);
  } else if (UsesSlots()) {
    m_pElement->FreeSlots(storage);
  } else {
    m_pElement->FreeArray(storage);
  }
}

// The two words that registration gives the array are the element's too (its creation
// arguments); they arrive after construction, so they are handed on when elements are made.
void ArrayProperty::HandOnWords() const {
  // SetAddWords is called only when a word differs, so the repeated calls from SetCount and the
  // readers normally cost two comparisons.
  if (m_pElement->GetAddWord1() != GetAddWord1() || m_pElement->GetAddWord2() != GetAddWord2()) {
    m_pElement->SetAddWords(GetAddWord1(), GetAddWord2());
  }
}

void ArrayProperty::ReleaseSlot(char* slot) const {
  // Undoes FillSlot in reverse: the field goes first, then the slot that holds it.
  m_pElement->DestructField(slot);
  if (UsesSlots()) {
    m_pElement->DestroySlot(slot);
  } else if (!m_bSmallBlockStorage) {
    // Storage from AllocArray is destroyed as a whole when freed, so the slot must again hold
    // a value that its kind can destroy.
    m_pElement->ConstructField(slot);
  }
}

// Moves elements by exchanging raw bytes, without copying or destroying values, so an element must
// not depend on its own address. Exchanging instead of overwriting leaves the other slot with what
// the destination held, which matters for storage destroyed as a whole. A 600-byte element goes in
// chunks of 256, 256 and 88.
void ArrayProperty::SwapSlots(char* a, char* b) const {
  if (a == b) {
    return;
  }
  char buffer[256];
  for (uint32_t done = 0; done < m_ElementSize;) {
    const uint32_t chunk =
        m_ElementSize - done < sizeof(buffer) ? m_ElementSize - done : static_cast<uint32_t>(sizeof(buffer));
    std::memcpy(buffer, a + done, chunk);
    std::memcpy(a + done, b + done, chunk);
    std::memcpy(b + done, buffer, chunk);
    done += chunk;
  }
}

// Grows or shrinks the array by one run of slots starting at position; a negative position means
// the end. New slots get default values, and the elements outside the run keep their order. With
// exact set, a change of count also leaves no spare capacity.
void ArrayProperty::SetCount(void* object, uint32_t count, int32_t position, bool exact) {
  HandOnWords();
  CProfileZoneScope zone(g_SetCountZone);
  const uint32_t oldCount = GetCount(object);
  const uint32_t oldCapacity = GetCapacity(object);
  // An unchanged count returns before capacity is looked at, so exact does not trim spare slots in
  // that case.
  if (count == oldCount) {
    return;
  }
  const bool removing = count < oldCount;
  const uint32_t moved = removing ? oldCount - count : count - oldCount;
  uint32_t at;
  if (removing) {
    at = position < 0 ? count : static_cast<uint32_t>(position);
    // Cutting 10 elements to 8 at position 9 would remove slots 9 and 10; the start is pulled back
    // to 8, so 8 and 9 go.
    if (at > count) {
      at = count;  // the removed run must lie inside the array
    }
  } else {
    at = position < 0 ? oldCount : static_cast<uint32_t>(position);
    if (at > oldCount) {
      at = oldCount;
    }
  }

  uint32_t capacity = oldCapacity;
  // Without a capacity field the storage size is later taken from the count, so the two must
  // match.
  if (!m_CapacityOffset || exact) {
    capacity = count;
  } else if (oldCapacity >= 21 && static_cast<uint64_t>(count) * 16 < oldCapacity) {
    // Shrinks only when less than a sixteenth is in use, leaving a little room. From capacity 400
    // to count 20, 320 is below 400, so the new capacity is 20 + 1 = 21.
    capacity = count + count / 16;
  } else if (count > oldCapacity) {
    // Doubling makes repeated appends reallocate rarely: going from 4 to 5 with capacity 4 gives
    // 10. Above 0x7FFFFFFF the doubled value would not fit in 32 bits, so the count itself is
    // used.
    capacity = count > 0x7FFFFFFFu ? count : 2 * count;
  }

  char* storage = Storage(object);
  if (capacity != oldCapacity) {
    CProfileZoneScope reallocZone(g_SetCountReallocZone);
    char* fresh = Allocate(capacity);
    if (!fresh && capacity > 0) {
      return;  // out of memory: the array keeps its elements
    }
    auto slot = [this](char* base, uint32_t index) {
      return base + static_cast<size_t>(index) * m_ElementSize;
    };
    // Each old slot is either released or exchanged into the next free new slot. Removing two of
    // five at position 1 sends elements 0, 3 and 4 to slots 0, 1 and 2.
    if (removing) {
      uint32_t next = 0;
      for (uint32_t i = 0; i < oldCount; ++i) {
        if (i >= at && i < at + moved) {
          ReleaseSlot(slot(storage, i));
        } else {
          SwapSlots(slot(fresh, next++), slot(storage, i));
        }
      }
    } else {
      // Elements from the insertion point on land further up, leaving a gap for the new ones.
      // Inserting two into three at position 1 sends 0, 1 and 2 to slots 0, 3 and 4, and slots 1
      // and 2 are filled next.
      for (uint32_t i = 0; i < oldCount; ++i) {
        SwapSlots(slot(fresh, i < at ? i : i + moved), slot(storage, i));
      }
      for (uint32_t i = at; i < at + moved; ++i) {
        FillSlot(slot(fresh, i));
      }
    }
    // The old block is freed with its old capacity, after its live elements have been exchanged
    // out of it.
    Free(storage, oldCapacity);
    Storage(object) = fresh;
  } else {
    auto slot = [this, storage](uint32_t index) {
      return storage + static_cast<size_t>(index) * m_ElementSize;
    };
    if (removing) {
      // The run is released before the gap is closed. The swaps below then carry the released
      // slots to the end, past the new count.
      for (uint32_t i = at; i < at + moved; ++i) {
        ReleaseSlot(slot(i));
      }
      for (uint32_t i = at + moved; i < oldCount; ++i) {
        SwapSlots(slot(i - moved), slot(i));
      }
    } else {
      // Goes from the last element down so that each one swaps with a slot beyond the elements
      // still to be moved; going up would displace elements not yet handled. Inserting two into
      // three at position 1 moves 2 to 4, then 1 to 3.
      for (uint32_t i = oldCount; i-- > at;) {
        SwapSlots(slot(i + moved), slot(i));
      }
      for (uint32_t i = at; i < at + moved; ++i) {
        FillSlot(slot(i));
      }
    }
  }
  // Written last, so the early return on a failed allocation leaves count, capacity and storage
  // matching each other.
  StoreCount(object, count);
  StoreCapacity(object, capacity);
}

int32_t ArrayProperty::AppendElement(void* object) {
  SetCount(object, GetCount(object) + 1);
  return static_cast<int32_t>(GetCount(object)) - 1;
}

void ArrayProperty::RemoveElementAt(void* object, uint32_t index) {
  const uint32_t count = GetCount(object);
  // An index past the end is ignored. Passing the index as position makes the removed run exactly
  // that slot.
  if (index < count) {
    SetCount(object, count - 1, static_cast<int32_t>(index));
  }
}

// Writes the fields without reading them, so it may run on raw memory. It frees nothing, so an
// array that already has storage must go through DestructField first.
void ArrayProperty::ConstructField(void* object) {
  StoreCount(object, 0);
  Storage(object) = nullptr;
  StoreCapacity(object, 0);
}

void ArrayProperty::DestructField(void* object) {
  const uint32_t count = GetCount(object);
  // Read before the count is cleared: without a capacity field this value is the count itself, and
  // Free needs the real size.
  const uint32_t capacity = GetCapacity(object);
  for (uint32_t i = 0; i < count; ++i) {
    ReleaseSlot(static_cast<char*>(GetElement(object, i)));
  }
  StoreCount(object, 0);
  StoreCapacity(object, 0);
  Free(Storage(object), capacity);
  Storage(object) = nullptr;
}

void ArrayProperty::ResetToDefault(void* object) {
  // Emptying first means that named slots are built anew with defaults instead of keeping old
  // values. A named array ends with one slot per name, an unnamed one with none.
  SetCount(object, 0);
  if (m_pNames) {
    SetCount(object, m_pNames->GetCount());
  }
}

void ArrayProperty::CopyValue(void* destination, void* source, CProperty* sourceProperty) {
  HandOnWords();
  // The cast is unchecked, so the caller must pass an array property. The source is read through
  // that property's own offsets, which may differ from this one's.
  const ArrayProperty* other = static_cast<const ArrayProperty*>(sourceProperty);
  const uint32_t count = other->GetCount(source);
  // Dropping to zero and growing again gives each destination slot a fresh default before the
  // copy. The source must be another array, as its elements would be lost here.
  SetCount(destination, 0);
  SetCount(destination, count);
  for (uint32_t i = 0; i < count; ++i) {
    m_pElement->CopyValue(GetElement(destination, i), other->GetElement(source, i), other->m_pElement);
  }
}

bool ArrayProperty::ValuesEqual(void* a, void* b, CProperty* propertyOfB) {
  const ArrayProperty* other = static_cast<const ArrayProperty*>(propertyOfB);
  const uint32_t count = GetCount(a);
  if (count != other->GetCount(b)) {
    return false;
  }
  for (uint32_t i = 0; i < count; ++i) {
    if (!m_pElement->ValuesEqual(GetElement(a, i), other->GetElement(b, i), other->m_pElement)) {
      return false;
    }
  }
  return true;
}

// An empty array still counts as default in IsDefault, but m_bAlwaysWrite can force it to be
// written.
bool ArrayProperty::ShouldWrite(void* object) { return GetCount(object) != 0 || m_bAlwaysWrite; }

bool ArrayProperty::IsDefault(void* object) { return GetCount(object) == 0; }

void ArrayProperty::AfterRead(void* object, bool withReplacementSlot) {
  const uint32_t count = GetCount(object);
  for (uint32_t i = 0; i < count; ++i) {
    m_pElement->AfterRead(GetElement(object, i), withReplacementSlot);
  }
}

void ArrayProperty::VisitReferences(void* object) {
  const uint32_t count = GetCount(object);
  for (uint32_t i = 0; i < count; ++i) {
    m_pElement->VisitReferences(GetElement(object, i));
  }
}

void ArrayProperty::AcceptVisitor(void* object, CPropertyVisitor* visitor) {
  const uint32_t count = GetCount(object);
  for (uint32_t i = 0; i < count; ++i) {
    m_pElement->AcceptVisitor(GetElement(object, i), visitor);
  }
}

void ArrayProperty::WriteXmlElement(void* object, CObjectFile* file) {
  const uint32_t count = GetCount(object);
  for (uint32_t i = 0; i < count; ++i) {
    m_pElement->WriteXmlElement(GetElement(object, i), file);
  }
}

void ArrayProperty::ValueToText(void* object, DString& out) {
  char buffer[16];
  std::snprintf(buffer, sizeof(buffer), "%u", GetCount(object));
  out.SetText(buffer);
}

void ArrayProperty::WriteName(void* object, CObjectFile* file) {
  // Without the block form the array has no line of its own; WriteTextValue puts a name in front
  // of each element instead.
  if (m_bBlockForm) {
    CProperty::WriteName(object, file);
  }
}

void ArrayProperty::WriteTextValue(void* object, CObjectFile* file) {
  const uint32_t count = GetCount(object);
  if (m_bBlockForm) {
    file->WriteLineC("Array");
    file->WriteLineC("{");
    file->Indent();
  }
  // The count line lets ReadText size the storage at once. One element gains nothing from it, and
  // a named array gets its size from the names.
  if (!m_pNames && m_bWriteCount && count >= 2) {
    char line[48];
    std::snprintf(line, sizeof(line), "%s=%d", "Item Count", static_cast<int32_t>(count));
    file->WriteLineC(line);
  }
  for (uint32_t i = 0; i < count; ++i) {
    void* element = GetElement(object, i);
    if (m_pSeparatorLine) {
      file->WriteLineC(m_pSeparatorLine);
    }
    if (m_pNames) {
      // Lines of a named array are found by name, so leaving one out does not shift the others. On
      // reading, a slot without a line keeps the value it already had.
      if (file->KeepsReferences() && m_pElement->IsDefault(element)) {
        continue;
      }
      file->WriteText(m_pNames->GetItemName(static_cast<int32_t>(i)));
      file->WriteTextC("=");
    } else {
      m_pElement->WriteName(element, file);
    }
    m_pElement->WriteTextValue(element, file);
  }
  if (m_bBlockForm) {
    file->Unindent();
    file->WriteLineC("}");
  }
}

bool ArrayProperty::IsOwnBlockLine(const DString& name, const DString& value) const {
  // Testing the first letter rejects most values before the full comparison.
  const uint16_t first = value.GetAt(0);
  if ((first != 'a' && first != 'A') || value.CompareNoCaseToText("Array") != 0) {
    return false;
  }
  return name.EqualsNoCase(GetName()) || (GetOldName().IsNotEmpty() && name.EqualsNoCase(GetOldName()));
}

bool ArrayProperty::IsElementName(const DString& name) const {
  return name.EqualsNoCase(m_pElement->GetName()) ||
         (m_pElement->GetOldName().IsNotEmpty() && name.EqualsNoCase(m_pElement->GetOldName()));
}

// A value "Array" that comes with its file is the block form reached by another way than the
// property's own name ("Base::Name=" lines, dynamic blocks): it is read as the block it opens.
void ArrayProperty::ValueFromText(void* object, const DString& text, CObjectFile* file) {
  // The array's own name is passed on so that IsOwnBlockLine accepts the line. Under another name
  // ReadText would take it for an element.
  if (file && text.CompareNoCaseToText("Array") == 0) {
    ReadText(object, GetName(), text, file, file->Tell());
    return;
  }
  // The need checked below is a signed 64-bit difference, so a smaller count gives a negative
  // number instead of a huge one: 3 with 5 present is -2.
  const uint32_t count = ParseIntegerText32(text.GetText());
  // Read from a file, every element still to come takes at least one byte of it.
  if (file &&
      !PropertyBytesRemain(file, static_cast<int64_t>(count) - static_cast<int64_t>(GetCount(object)))) {
    return;
  }
  SetCount(object, count);
}

void ArrayProperty::ReadText(void* object, const DString& name, const DString& value, CObjectFile* file,
                             int32_t lineStart) {
  HandOnWords();
  if (!file) {
    ValueFromText(object, value, nullptr);
    return;
  }
  // A line that does not open this array's block is one more element, so repeated element lines
  // append one after another.
  if (!IsOwnBlockLine(name, value)) {
    const uint32_t index = GetCount(object);
    SetCount(object, index + 1);
    m_pElement->ReadText(GetElement(object, index), name, value, file, lineStart);
    return;
  }
  // An unnamed array is replaced by what the block holds. A named one keeps its slots, and the
  // lines overwrite just those they name.
  if (!m_pNames) {
    SetCount(object, 0);
  }
  DString line;
  const char* text = nullptr;
  uint32_t length = 0;
  // The "{" line.
  if (!file->IsUnicode()) {
    file->ReadLineInPlace(text, length);
  } else {
    file->ReadLine(line);
  }
  // Depth tells a nested closing brace from the one that ends this block.
  uint32_t depth = 0;
  // Kept apart from the array's count, because a count line may create slots before any element
  // line has filled them.
  uint32_t next = 0;
  // Kept across lines and reads: an 8-bit line is cut into them in place, without a block per
  // line or per array.
  CReadScratch scratch;
  DString& itemName = scratch.First();
  DString& itemValue = scratch.Second();
  uint32_t nameEnd = 0;
  int32_t start = 0;  // not needed here; the line reader tells it anyway
  for (;;) {
    // 8-bit lines are cut up where the file holds them.
    text = nullptr;
    if (!file->IsUnicode()) {
      if (!file->ReadLineInPlace(text, length, start)) {
        break;
      }
    } else {
      if (!file->ReadLine(line)) {
        break;
      }
      // A line that turned out narrow takes the 8-bit path too. The pointer refers to text held by
      // the line variable, which stays unchanged until the next read.
      if (!line.IsWide()) {
        text = line.GetText();
        length = line.GetLength();
      }
    }
    if (text) {
      const char* end = text + length;
      while (text < end && IsLineBlank(*text)) {
        ++text;
      }
      // A blank line ends the block just as the closing brace does.
      if (text == end) {
        break;
      }
      if (text[0] == '{') {
        ++depth;
        continue;
      }
      if (text[0] == '}') {
        if (depth == 0) {
          break;
        }
        --depth;
        continue;
      }
      // The search is bounded by the line's end, so it cannot run on into the text that follows.
      const char* equals = static_cast<const char*>(std::memchr(text, '=', static_cast<size_t>(end - text)));
      if (!equals) {
        continue;
      }
      // The name is matched where the line holds it and copied only for the named slots.
      nameEnd = static_cast<uint32_t>(equals - text);
      itemValue.SetTextMeasured(equals + 1, static_cast<uint32_t>(end - equals - 1));
    } else {
      // Wide text cannot be scanned byte by byte, so it is trimmed in a copy and split into the
      // two scratch strings, with the same rules as above.
      DString wide = line;
      wide.TrimLeft();
      if (wide.IsEmpty()) {
        break;
      }
      if (wide.GetAt(0) == '{') {
        ++depth;
        continue;
      }
      if (wide.GetAt(0) == '}') {
        if (depth == 0) {
          break;
        }
        --depth;
        continue;
      }
      if (!SplitLine(wide, itemName, itemValue)) {
        continue;
      }
    }
    // With 8-bit text the name is still in the line and is compared there; otherwise SplitLine has
    // already put it in itemName.
    const auto nameIs = [&](const DString& known, const char* literal) {
      return text ? NameEqualsNoCase(known, text, nameEnd) : itemName.CompareNoCaseToText(literal) == 0;
    };
    // Names differ in length unless they match, and an element line is never a count line.
    const uint32_t nameLength = text ? nameEnd : itemName.GetLength();
    if ((nameLength == 10 && nameIs(ItemCountName(), "Item Count")) ||
        (nameLength == 11 && nameIs(ArrayCountName(), "Array Count"))) {
      const uint32_t count = ParseIntegerText32(itemValue.GetText());
      // Every element takes at least one line, so a count beyond the bytes left is broken.
      if (PropertyBytesRemain(file, count)) {
        // Slots made here hold defaults until a line reaches them. A count of 5 followed by 3
        // element lines leaves the last two at default.
        SetCount(object, count);
      }
      continue;
    }
    if (m_pNames) {
      // Find needs a string, and on the 8-bit path the name has not been copied yet.
      if (text) itemName.SetTextMeasured(text, nameEnd);
      const int32_t index = m_pNames->Find(itemName, -1);
      if (index >= 0 && static_cast<uint32_t>(index) < GetCount(object)) {
        // A named slot may hold an earlier value or be named twice, so the plain read is used and
        // not the one for fresh slots.
        m_pElement->ValueFromText(GetElement(object, static_cast<uint32_t>(index)), itemValue, file);
      }
      continue;
    }
    const bool element = text ? NameEqualsNoCase(m_pElement->GetName(), text, nameEnd) ||
                                    (m_pElement->GetOldName().IsNotEmpty() &&
                                     NameEqualsNoCase(m_pElement->GetOldName(), text, nameEnd))
                              : IsElementName(itemName);
    if (!element) {
      continue;
    }
    // Covers a block with no count line or with more elements than it announced.
    if (next >= GetCount(object)) {
      SetCount(object, next + 1);
    }
    // The block began with no elements, and each line fills the next: every slot it reaches
    // was filled by this read and not yet touched.
    m_pElement->ReadFreshValue(GetElement(object, next), itemValue, file);
    ++next;
  }
}

// The layout is a 32-bit count, then the elements in order, each preceded by its name when the
// array has names. ReadBinary relies on the same order.
void ArrayProperty::WriteBinary(void* object, CObjectFile* file) {
  const uint32_t count = GetCount(object);
  WritePropertyBytes(file, &count, sizeof(count));
  for (uint32_t i = 0; i < count; ++i) {
    if (m_pNames) {
      file->WriteCString(m_pNames->GetItemName(static_cast<int32_t>(i)).GetText());
    }
    m_pElement->WriteBinary(GetElement(object, i), file);
  }
}

bool ArrayProperty::ReadBinary(void* object, CObjectFile* file) {
  HandOnWords();
  SetCount(object, 0);
  uint32_t count = 0;
  if (!ReadPropertyBytes(file, &count, sizeof(count))) {
    return false;
  }
  // Every element's binary form takes at least one byte.
  if (!PropertyBytesRemain(file, count)) {
    return false;
  }
  if (!m_pNames) {
    // The final length is known, so the storage is sized exactly, with no spare slots.
    SetCount(object, count, -1, true);
    for (uint32_t i = 0; i < count; ++i) {
      if (!m_pElement->ReadBinary(GetElement(object, i), file)) {
        return false;
      }
    }
    return true;
  }
  // The length comes from the name list, and the file's count only tells how many named entries
  // follow. With 5 names and 3 entries in the file, the other two slots stay at default.
  SetCount(object, m_pNames->GetCount(), -1, true);
  for (uint32_t i = 0; i < count; ++i) {
    DString itemName;
    if (!ReadPropertyText(file, itemName)) {
      return false;
    }
    const int32_t index = m_pNames->Find(itemName, static_cast<int32_t>(i));
    // Entries carry no length, so one with an unknown name cannot be skipped and the read has to
    // fail. The text form can pass over such a line.
    if (index < 0 || static_cast<uint32_t>(index) >= GetCount(object) ||
        !m_pElement->ReadBinary(GetElement(object, static_cast<uint32_t>(index)), file)) {
      return false;
    }
  }
  return true;
}

// Writes the difference from a baseline: a bit for an equal count, the count if it differs, then
// the elements. Those the baseline also has start with a bit that tells whether they are
// unchanged. Going from 3 to 4 elements sends a clear bit, the count 4, three elements with their
// bits, and the fourth without one.
void ArrayProperty::WriteMessage(void* object, CMessageStream* stream, void* baseline) {
  const uint32_t count = GetCount(object);
  const uint32_t baselineCount = baseline ? GetCount(baseline) : 0;
  const bool sameCount = baseline && count == baselineCount;
  stream->WriteBit(sameCount);
  if (!sameCount) {
    stream->WriteU32(count);
  }
  for (uint32_t i = 0; i < count; ++i) {
    void* element = GetElement(object, i);
    if (i < baselineCount) {
      void* before = GetElement(baseline, i);
      const bool same = m_pElement->ValuesEqual(element, before, m_pElement);
      stream->WriteBit(same);
      if (!same) {
        m_pElement->WriteMessage(element, stream, before);
      }
    } else {
      m_pElement->WriteMessage(element, stream, nullptr);
    }
  }
}

void ArrayProperty::ReadMessage(void* object, CMessageStream* stream) {
  HandOnWords();
  // The receiver's own array is the baseline the sender compared with.
  const uint32_t baselineCount = GetCount(object);
  bool sameCount = false;
  stream->ReadBit(sameCount);
  if (!sameCount) {
    uint32_t count = 0;
    if (!stream->ReadU32(count)) {
      return;
    }
    // New elements take at least one bit each; more than the stream holds is malformed.
    if (count > baselineCount &&
        !stream->CanRead(static_cast<uint32_t>((uint64_t{count} - baselineCount + 7) / 8))) {
      // Rounded up to whole bytes: ten new elements need at least (10 + 7) / 8 = 2 bytes.
      return;
    }
    SetCount(object, count);
  }
  const uint32_t count = GetCount(object);
  for (uint32_t i = 0; i < count; ++i) {
    if (i < baselineCount) {
      bool same = false;
      stream->ReadBit(same);
      if (same) {
        continue;
      }
    }
    // Below the baseline count the slot still holds the old value, against which the sender wrote
    // the change. Slots added above start from their defaults.
    m_pElement->ReadMessage(GetElement(object, i), stream);
  }
}

bool ArrayProperty::MatchesName(const DString& name) {
  if (m_pNames) {
    return m_pNames->Find(name, -1) >= 0;
  }
  if (name.CompareNoCase(m_pElement->GetName()) == 0) {
    return true;
  }
  // In block form the element's inner names stay inside the block, so they are not matched from
  // outside. Without a block, the element's lines stand beside other properties and must be
  // recognised here.
  return m_bBlockForm ? false : m_pElement->MatchesName(name);
}

// Adds the rows in display order: the count, one editor per element, then the row for a new slot.
// The first and last depend on m_bShowCountRow, so a named array, which starts with it off, shows
// just its elements.
void ArrayProperty::CreateEditor(CPropertyWindow* window, void* object, CProperty*, const DString& rowLabel) {
  if (!window || !object) return;
  if (m_bShowCountRow) {
    DString label;
    label.Format("%s Count", rowLabel.GetText() ? rowLabel.GetText() : "");
    AddPropertyEditorRow(kEditorArrayCount, this, window, object, this, label);
  }
  if (m_pElement && m_pElement->GetVisibility() != kPropertyHidden) {
    const uint32_t count = GetCount(object);
    for (uint32_t i = 0; i < count; ++i) {
      DString label;
      if (m_pNames) {
        const DString item = m_pNames->GetItemName(static_cast<int32_t>(i));
        label.Format("%s %s", m_pElement->GetName().GetText(), item.GetText() ? item.GetText() : "");
      } else {
        // Labels count from one, so the element at index 0 is shown as number 1.
        label.Format("%s %d", m_pElement->GetName().GetText(), static_cast<int32_t>(i + 1));
      }
      m_pElement->CreateEditor(window, GetElement(object, i), this, label);
    }
  }
  if (m_bShowCountRow) AddPropertyEditorRow(kEditorArrayNewSlot, this, window, object, this, DString(" "));
}
