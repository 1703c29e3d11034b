/*
 * Saves, loads, copies, compares and edits an object pointer found at a byte offset inside an
 * owner or a dynamic storage block, deleting the object it replaces unless a setter takes over
 * that duty. Text reads enter through ReadText, which sends a line bearing the property's own name
 * to ReadOwnLine and treats other lines as properties of the held object; both paths end in
 * ReadObjectText. Binary and message reads choose the class and build the object themselves. The
 * three forms treat a wrong class differently: text ends the program with a data error, binary
 * returns false, and a message leaves the field null.
 */
#include "object/ObjectPointerProperty.h"

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <new>
#include <string>

#include "core/FatalError.h"
#include "object/ClassInfo.h"
#include "object/ClassList.h"
#include "object/DynamicProperties.h"
#include "object/IntProperty.h"
#include "object/LastFileScope.h"
#include "object/MessageStream.h"
#include "object/Object.h"
#include "object/ObjectBinary.h"
#include "object/ObjectFile.h"
#include "object/ObjectSaveLoad.h"
#include "object/ObjectText.h"
#include "object/PropertyWindow.h"

namespace {

// The format must take exactly four strings: the three passed in and the name of the last opened
// file. The first snprintf only measures and the second fills a string of that length, its
// terminator landing on the string's own. A negative result from the first call gives an empty
// text. Because this never returns, callers may use the checked class straight afterwards.
[[noreturn]] void ReportInvalidClass(const char* format, const char* first, const char* second,
                                     const char* third) {
  const char* lastFile = LastFileOpened.GetText();
  const int length = std::snprintf(nullptr, 0, format, first, second, third, lastFile);
  std::string text(static_cast<size_t>(length > 0 ? length : 0), '\0');
  std::snprintf(text.data(), text.size() + 1, format, first, second, third, lastFile);
  ExitWithFatalDataError("Invalid class type", text.c_str());
}

}  // namespace

// The unnamed fourth argument is ignored. With no default class the field defaults to null until
// SetDefaultClass or SetDefaultObject says otherwise.
CObjectPointerProperty::CObjectPointerProperty(const char* name, uint32_t offset, uint32_t size, uint32_t,
                                               ClassInfo* requiredClass, uint32_t visibility,
                                               ClassInfo* defaultClass, Setter setter)
    : CProperty(name, "", offset, size, visibility),
      m_pRequiredClass(requiredClass),
      m_pDefaultClass(defaultClass),
      m_pSetter(setter) {}

// Returns the pointer itself by reference, so callers can replace it in place. The owner may also
// be a dynamic storage block, to which the same offset is added.
CObject*& CObjectPointerProperty::Field(void* owner) const {
  return *reinterpret_cast<CObject**>(static_cast<char*>(owner) + GetFieldOffset());
}

// Copies the bytes out, so the read does not depend on the field's alignment.
CObject* CObjectPointerProperty::GetPointer(void* owner) const {
  CObject* object;
  std::memcpy(&object, static_cast<const char*>(owner) + GetFieldOffset(), sizeof(object));
  return object;
}

CObject* CObjectPointerProperty::Store(void* owner, CObject* object) {
  if (m_pSetter) {
    m_pSetter(owner, object);
  } else {
    // The field takes the new object before the old one is deleted, so code run by the old
    // destructor does not find a dying object here. Storing the object already held deletes
    // nothing; without that test the field would be left pointing at freed memory.
    CObject* old = Field(owner);
    Field(owner) = object;
    if (old != object) {
      delete old;
    }
  }
  return object;
}

void CObjectPointerProperty::SetPointer(void* owner, CObject* object) { Store(owner, object); }

// Clears the field before the delete, for the same reason as in Store. An empty field is fine,
// since deleting null does nothing. The setter is not called.
void CObjectPointerProperty::DeleteObject(void* owner) {
  CObject* old = Field(owner);
  Field(owner) = nullptr;
  delete old;
}

// A null type also gives null, so callers can pass the required class or the result of a lookup
// without testing it first.
CObject* CObjectPointerProperty::CreateOfClass(ClassInfo* type) const {
  if (!type || type->IsAbstract()) {
    return nullptr;
  }
  return type->CreateObject(GetAddWord1(), GetAddWord2());
}

// Only one kind of default is in force at a time: a class given here drops the saved copy. Passing
// null removes the default class but leaves a saved copy in place.
void CObjectPointerProperty::SetDefaultClass(ClassInfo* defaultClass) {
  m_pDefaultClass = defaultClass;
  if (defaultClass) {
    m_DefaultCopy.clear();
  }
}

// The object is only read, so the caller still owns it. Passing null drops the saved copy but
// keeps a default class set earlier. If the text cannot be produced, neither kind of default
// remains.
void CObjectPointerProperty::SetDefaultObject(CObject* object) {
  m_DefaultCopy.clear();
  if (!object) {
    return;
  }
  m_pDefaultClass = nullptr;
  uint32_t size = 0;
  void* text = object->WriteTextToMemory(size);
  if (text) {
    const uint8_t* bytes = static_cast<const uint8_t*>(text);
    m_DefaultCopy.assign(bytes, bytes + size);
    // The text block is released with free, not delete, once its bytes have been copied.
    std::free(text);
  }
}

// Builds a new object on each call, so two owners never share one default. The caller owns the
// result, which is null when no default is set.
CObject* CObjectPointerProperty::CreateDefaultObject() const {
  if (m_pDefaultClass) {
    return CreateOfClass(m_pDefaultClass);
  }
  if (!m_DefaultCopy.empty()) {
    return CreateObjectFromMemory(m_DefaultCopy.data(), static_cast<uint32_t>(m_DefaultCopy.size()));
  }
  return nullptr;
}

// Overwrites without deleting, because storage being constructed holds no earlier pointer that
// could be read.
void CObjectPointerProperty::ConstructField(void* owner) { Field(owner) = nullptr; }

void CObjectPointerProperty::DestructField(void* owner) {
  if (CObject* object = Field(owner)) {
    // The property window is told while the object is still alive, since CreateEditor may have
    // given it this object to watch.
    NotifyPropertyWindowObjectDeleted(object);
  }
  DeleteObject(owner);
}

void CObjectPointerProperty::ResetToDefault(void* owner) { Store(owner, CreateDefaultObject()); }

// Clones before deleting, so copying a field onto itself still works: the clone is made from the
// living object, and then the original goes. The source property must also be a
// CObjectPointerProperty, as the cast is not checked. The setter is bypassed.
void CObjectPointerProperty::CopyValue(void* destination, void* source, CProperty* sourceProperty) {
  CObject* from = static_cast<const CObjectPointerProperty*>(sourceProperty)->GetPointer(source);
  CObject* copy = from ? from->Clone(GetAddWord1(), GetAddWord2()) : nullptr;
  DeleteObject(destination);
  Field(destination) = copy;
}

// Two null fields are equal, and null never equals an object. Otherwise the objects decide by
// IsEqualTo, so separate copies can compare equal.
bool CObjectPointerProperty::ValuesEqual(void* a, void* b, CProperty* propertyOfB) {
  CObject* objectA = GetPointer(a);
  CObject* objectB = static_cast<const CObjectPointerProperty*>(propertyOfB)->GetPointer(b);
  if (!objectA || !objectB) {
    return objectA == objectB;
  }
  return objectA->IsEqualTo(objectB);
}

bool CObjectPointerProperty::ShouldWrite(void* owner) {
  return m_bAlwaysWrite || GetPointer(owner) != nullptr;
}

// True only for an empty field with no default configured. A field that holds an object is never
// reported as default, even when the object matches what CreateDefaultObject would build.
bool CObjectPointerProperty::IsDefault(void* owner) {
  return !m_pDefaultClass && m_DefaultCopy.empty() && !GetPointer(owner);
}

// Gives the class name alone, the same word ReadOwnLine accepts as a value.
void CObjectPointerProperty::ValueToText(void* owner, DString& out) {
  CObject* object = GetPointer(owner);
  if (object) {
    out.SetText(object->GetClassInfo()->GetName());
  } else {
    out.Reset();
  }
}

// The flag is ignored and the slot is passed in every case. It carries the address of the field
// and the required class.
void CObjectPointerProperty::AfterRead(void* owner, bool) {
  if (CObject* object = Field(owner)) {
    CObjectSlot slot(&Field(owner), m_pRequiredClass);
    object->AfterRead(&slot);
  }
}

void CObjectPointerProperty::VisitReferences(void* owner) {
  if (CObject* object = Field(owner)) {
    object->VisitProperties();
  }
}

void CObjectPointerProperty::AcceptVisitor(void* owner, CPropertyVisitor* visitor) {
  if (CObject* object = Field(owner)) {
    object->Accept(visitor);
  }
}

// Claims a line named after the property at index 1 of the required class, which lets an object
// written without its own block be recognised. The class of the object now held plays no part, and
// a required class with fewer than two properties matches nothing.
bool CObjectPointerProperty::MatchesName(const DString& name) {
  if (!m_pRequiredClass || m_pRequiredClass->GetPropertyCount() < 2) {
    return false;
  }
  CProperty* second = m_pRequiredClass->GetProperty(1);
  return second && name.CompareNoCase(second->GetName()) == 0;
}

// The trailing parentheses set every pointer to null. Failure to allocate gives null instead of
// throwing.
void* CObjectPointerProperty::AllocArray(uint32_t count) { return new (std::nothrow) CObject*[count](); }

// Frees the array of pointers only, not the objects, so the elements have to be destructed first.
void CObjectPointerProperty::FreeArray(void* storage) { delete[] static_cast<CObject**>(storage); }

// Without a block the object's lines stand directly among the owner's, so no name line is written.
// ReadText's second path reads that form.
void CObjectPointerProperty::WriteName(void* owner, CObjectFile* file) {
  if (m_bWriteBlock) {
    CProperty::WriteName(owner, file);
  }
}

void CObjectPointerProperty::WriteTextValue(void* owner, CObjectFile* file) {
  CObject* object = GetPointer(owner);
  if (!object) {
    // The name has already been written in block form, so an empty value must complete the line.
    // ReadOwnLine reads that value back as null.
    if (m_bWriteBlock) {
      file->WriteLineC("");
    }
    return;
  }
  object->WriteText(file, m_bWriteBlock != 0);
}

// The object must already be stored in the field, because AfterRead looks it up there. All
// properties are reset first since the reader itself does not reset, and a property missing from
// the text would otherwise keep its earlier value. AfterRead runs even when the read fails, after
// the suffix scope has ended.
bool CObjectPointerProperty::ReadObjectText(void* owner, CObject* object, CObjectFile* file, bool flat) {
  object->BeforeRead();
  object->ResetAllPropertiesToDefault();
  bool ok;
  {
    CLastFileSuffixScope suffix(GetName());
    ok = Object_ReadAsciiNoReset(object, file, flat);
  }
  AfterRead(owner, false);
  return ok;
}

// Passes over a braced block that has no object to receive it. If the next non-blank line does not
// start with a brace, the position is restored so that the caller's reader still sees that line.
void CObjectPointerProperty::SkipBlock(CObjectFile* file) {
  const int32_t start = file->Tell();
  DString line;
  if (!file->ReadNonBlankLine(line)) {
    file->Seek(start);
    return;
  }
  line.TrimLeft();
  if (line.GetAt(0) != '{') {
    file->Seek(start);
    return;
  }
  // Only the first character of each trimmed line counts. Lines starting "{", "x", "{", "}", "}"
  // give depths 1, 1, 2, 1, 0, and the loop stops after the last. The end of the file stops it
  // too.
  uint32_t depth = 1;
  while (depth > 0 && file->ReadLine(line)) {
    line.TrimLeft();
    if (line.GetAt(0) == '{') {
      ++depth;
    } else if (line.GetAt(0) == '}') {
      --depth;
    }
  }
}

void CObjectPointerProperty::ReadOwnLine(void* owner, const DString& value, CObjectFile* file) {
  if (value.IsEmpty()) {
    DeleteObject(owner);
    return;
  }
  CObject* object = Field(owner);
  // An object already of the named class is kept and read again in place, so its address does not
  // change. For another class the old object is deleted before the new name is checked.
  if (!object || value.CompareNoCaseToText(object->GetClassInfo()->GetName()) != 0) {
    DeleteObject(owner);
    ClassInfo* type = GetClassList()->Find(value, nullptr);
    const char* required = m_pRequiredClass ? m_pRequiredClass->GetName() : "";
    if (!type) {
      ReportInvalidClass("Tried to use an unknown class \"%s\" for a \"%s\" (%s). Last file opened = \"%s\"",
                         value.GetText(), GetName().GetText(), required);
    }
    if (!type->IsDerivedFrom(m_pRequiredClass)) {
      ReportInvalidClass("Tried to use a %s for a %s when a %s is expected. Last file opened = \"%s\"",
                         type->GetName(), GetName().GetText(), required);
    }
    if (type->IsAbstract()) {
      ReportInvalidClass(
          "Tried to use the abstract class \"%s\" for a \"%s\" (%s). Last file opened = \"%s\"",
          type->GetName(), GetName().GetText(), required);
    }
    object = GetClassList()->CreateObjectByName(value, GetAddWord1(), GetAddWord2(), true);
    Field(owner) = object;
  }
  // Without a file only the class is settled, and no properties are reset or read.
  if (!file) {
    return;
  }
  if (object) {
    ReadObjectText(owner, object, file, false);
  } else {
    // Creation can still yield null; skipping the block keeps its lines from being taken for the
    // owner's properties.
    SkipBlock(file);
  }
}

void CObjectPointerProperty::ReadText(void* owner, const DString& name, const DString& value,
                                      CObjectFile* file, int32_t lineStart) {
  // The old name is compared only when there is one, so files written before a rename still load.
  const bool own = name.CompareNoCase(GetName()) == 0 ||
                   (GetOldName().IsNotEmpty() && name.CompareNoCase(GetOldName()) == 0);
  if (own) {
    ReadOwnLine(owner, value, file);
    return;
  }
  // A line of the pointed object's own properties, written without a block of its own.
  CObject* object = Field(owner);
  // Lines without a block carry no class name, so a missing object can only be built as the
  // required class.
  if (!object) {
    object = CreateOfClass(m_pRequiredClass);
    Field(owner) = object;
  }
  if (!file) {
    return;
  }
  if (!object) {
    SkipBlock(file);
    return;
  }
  // The line already consumed belongs to the object, so the file goes back to its start and the
  // object's reader meets it first.
  file->Seek(lineStart);
  ReadObjectText(owner, object, file, true);
}

// Handles the text like the value on the property's own line, so an invalid class name ends the
// program here as well.
void CObjectPointerProperty::ValueFromText(void* owner, const DString& text, CObjectFile* file) {
  ReadOwnLine(owner, text, file);
}

// An empty class name stands for null, and nothing follows it.
void CObjectPointerProperty::WriteBinary(void* owner, CObjectFile* file) {
  CObject* object = GetPointer(owner);
  file->WriteCString(object ? object->GetClassInfo()->GetName() : "");
  if (object) {
    object->WriteBinary(file);
  }
}

bool CObjectPointerProperty::ReadBinary(void* owner, CObjectFile* file) {
  // The old object goes before anything is read, so a read refused at the name or class leaves the
  // field null.
  DeleteObject(owner);
  DString className;
  if (!ReadPropertyText(file, className)) {
    return false;
  }
  if (className.IsEmpty()) {
    return true;
  }
  // An unknown name in a binary record means the record is stale or broken: the read fails
  // and the caller rebuilds from the text form, whose reader reports unknown classes.
  CObject* object = GetClassList()->CreateObjectByName(className, GetAddWord1(), GetAddWord2(), false);
  if (!object) {
    return false;
  }
  // A record of an unrelated class would be used as the required class: refuse it.
  if (!object->IsKindOf(m_pRequiredClass)) {
    delete object;
    return false;
  }
  // Stored before its contents are read, so the field owns the object even if the read fails part
  // way.
  Field(owner) = object;
  CLastFileSuffixScope suffix(GetName());
  return CObject_ReadBin(object, file);
}

// The bits run: present, same class as the baseline, required class, then a class list reference
// only if needed. Null sends 0. An object of the required class with no baseline sends 1, 0, 1 and
// its data; one matching the baseline's class sends 1, 1 and its data. The baseline object is
// passed on only when the classes agree, since otherwise the properties would not correspond.
void CObjectPointerProperty::WriteMessage(void* owner, CMessageStream* stream, void* baseline) {
  CObject* object = GetPointer(owner);
  stream->WriteBit(object != nullptr);
  if (!object) {
    return;
  }
  CObject* before =
      baseline ? static_cast<const CObjectPointerProperty*>(this)->GetPointer(baseline) : nullptr;
  ClassInfo* type = object->GetClassInfo();
  const bool sameClass = before && before->GetClassInfo() == type;
  stream->WriteBit(sameClass);
  if (!sameClass) {
    const bool required = type == m_pRequiredClass;
    stream->WriteBit(required);
    if (!required) {
      stream->WriteListItemReference(GetClassList()->IndexOf(type), *GetClassList());
    }
  }
  const_cast<CObject*>(object)->WriteToMessage(stream, sameClass ? before : nullptr);
}

// Must consume bits in exactly the order WriteMessage produces them. An object of the same class
// is kept and read into without a reset.
void CObjectPointerProperty::ReadMessage(void* owner, CMessageStream* stream) {
  bool present = false;
  stream->ReadBit(present);
  if (!present) {
    DeleteObject(owner);
    return;
  }
  bool sameClass = false;
  stream->ReadBit(sameClass);
  CObject* object = Field(owner);
  // When the sender says same class but no object is held here, no class was sent, so the required
  // class is used and no further class bit is read.
  if (!sameClass || !object) {
    ClassInfo* type = m_pRequiredClass;
    if (!sameClass) {
      bool required = false;
      stream->ReadBit(required);
      if (!required) {
        type = GetClassList()->GetClassAt(stream->ReadListItemReference(*GetClassList()));
      }
    }
    DeleteObject(owner);
    // The class comes from the message, so it is checked before creation; a mismatch leaves the
    // field null.
    if (!type || !type->IsDerivedFrom(m_pRequiredClass)) {
      return;
    }
    object = CreateOfClass(type);
    if (!object) {
      return;
    }
    Field(owner) = object;
  }
  object->ReadFromMessage(stream);
}

// Looks without creating: an owner with no storage for this descriptor gives null. SetObject makes
// the storage when it is missing.
CObject* CObjectPointerProperty::GetObject(CObject* owner) {
  void* storage = FindDynamicField(owner, this);
  return storage ? GetPointer(storage) : nullptr;
}

void CObjectPointerProperty::SetObject(CObject* owner, CObject* object) {
  if (void* storage = GetOrCreateDynamicField(owner, this)) {
    Store(storage, object);
  }
}

// Hands the object to the caller, who must now delete it. The field is cleared so that destructing
// it later does not delete the object as well.
CObject* CObjectPointerProperty::DetachObject(CObject* owner) {
  void* storage = FindDynamicField(owner, this);
  if (!storage) {
    return nullptr;
  }
  CObject* object = Field(storage);
  Field(storage) = nullptr;
  return object;
}

// The on/off switch overrides the mode. In mode 2 an empty field shows no row, as there is no
// object to ask.
bool CObjectPointerProperty::ShowsClassRow(CObject* object) const {
  if (!m_bShowClassRow) return false;
  if (m_ClassRowMode == 1) return true;
  return m_ClassRowMode == 2 && object && object->WantsClassRowInEditor();
}

void CObjectPointerProperty::CreateEditor(CPropertyWindow* window, void* owner, CProperty* rowDescriptor,
                                          const DString& rowLabel) {
  if (!window || !owner) return;
  CObject* object = GetPointer(owner);
  // The class row is added before the null test, so a class can be chosen for an empty field.
  if (ShowsClassRow(object)) {
    DString label = rowLabel;
    label += " Type";
    AddPropertyEditorRow(kEditorObjectPointer, this, window, owner, rowDescriptor, label);
  }
  if (!object) return;
  window->WatchShownObject(object);
  ClassInfo* info = object->GetClassInfo();
  // Each visible property adds its own rows with the held object as owner, so nested objects
  // recurse through this method. Labels build up on the way: row "Door" with property "Width"
  // becomes "Door Width", and an empty row label adds no leading space.
  for (uint32_t i = 0; i < info->GetPropertyCount(); ++i) {
    CProperty* property = info->GetProperty(i);
    if (!property || property->GetVisibility() == 0 || property->IsHiddenRow()) continue;
    DString label = rowLabel;
    if (!label.IsEmpty() && !property->GetName().IsEmpty()) label += ' ';
    label += property->GetName();
    property->CreateEditor(window, object, rowDescriptor, label);
  }
}
