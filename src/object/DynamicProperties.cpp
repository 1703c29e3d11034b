/*
 * Lets a set of properties attached to an object at run time act as one ordinary property. Its
 * field is a pointer to a store, which pairs descriptors with blocks of storage; null means there
 * is none. Operations such as copying, comparing and saving walk the store and hand each block to
 * its descriptor. The saved forms identify an entry by name, so the text and binary readers
 * release the old store, then find each descriptor through the owner's class. For that, the object
 * passed to them must be the owning CObject itself.
 */
#include "object/DynamicProperties.h"

#include <cstdio>
#include <new>

#include "object/ClassInfo.h"
#include "object/IntProperty.h"
#include "object/MessageStream.h"
#include "object/Object.h"
#include "object/ObjectFile.h"
#include "object/StringProperty.h"

namespace {

// A block passes through here before a descriptor uses it, because descriptors expect an object
// address, not the store's raw block.
void* View(CProperty* descriptor, void* storage) {
  return CDynamicPropertyStore::AsObject(descriptor, storage);
}

CProperty* FindDynamicDescriptor(CObject* owner, const DString& name) {
  return owner->GetClassInfo()->GetDynamicPropertyContainer()->FindByName(name);
}

CStringProperty* g_pCommentProperty =
    new CStringProperty("Comment", 0, sizeof(DString), 0, kPropertyShown, "", nullptr);
// Must stay below the property: statics in one file are initialised from top to bottom, and the
// registrar needs the finished descriptor.
CDynamicPropertyRegistrar g_CommentRegistrar(g_pCommentProperty, CObject::SGetClassInfo(), 0, nullptr);

}  // namespace

CStringProperty* GetCommentProperty() { return g_pCommentProperty; }

void* FindDynamicField(CObject* object, CProperty* descriptor) {
  void* storage = object->GetDynamicPropertyStorage(descriptor);
  return storage ? View(descriptor, storage) : nullptr;
}

void* GetOrCreateDynamicField(CObject* object, CProperty* descriptor) {
  void* storage = object->GetOrCreateDynamicPropertyStorage(descriptor);
  return storage ? View(descriptor, storage) : nullptr;
}

CDynamicPropertiesProperty::CDynamicPropertiesProperty(const char* name, uint32_t offset, uint32_t size,
                                                       uint32_t, uint32_t visibility)
    : CProperty(name, "", offset, size, visibility) {}

CDynamicPropertyStore*& CDynamicPropertiesProperty::Store(void* object) const {
  return Field<CDynamicPropertyStore*>(object);
}

void CDynamicPropertiesProperty::Release(void* object) const {
  CDynamicPropertyStore*& store = Store(object);
  delete store;
  store = nullptr;
}

// Overwrites without releasing: the memory holds no valid pointer yet, so deleting it would be
// undefined.
void CDynamicPropertiesProperty::ConstructField(void* object) { Store(object) = nullptr; }

void CDynamicPropertiesProperty::DestructField(void* object) { Release(object); }

void CDynamicPropertiesProperty::ResetToDefault(void* object) { Release(object); }

void CDynamicPropertiesProperty::CopyValue(void* destination, void* source, CProperty* sourceProperty) {
  CDynamicPropertyStore* from = sourceProperty->Field<CDynamicPropertyStore*>(source);
  // Source and destination may be the same field. Without this test the release below would
  // destroy the store about to be copied.
  if (from == Store(destination)) {
    return;
  }
  Release(destination);
  if (!from) {
    return;
  }
  CDynamicPropertyStore* copy = new CDynamicPropertyStore;
  if (!copy) {
    return;
  }
  Store(destination) = copy;
  for (uint32_t i = 0; i < from->GetCount(); ++i) {
    CProperty* descriptor = from->GetPropertyAt(i);
    if (void* storage = copy->GetOrCreate(descriptor)) {
      // The copy is deep: each value goes through its own descriptor into a block of the new
      // store, so the objects do not share a store.
      descriptor->CopyValue(View(descriptor, storage), View(descriptor, from->GetStorageAt(i)), descriptor);
    }
  }
}

// Entries are compared by position, so the same entries in another order count as different. A
// null store equals another null store but not an empty one.
bool CDynamicPropertiesProperty::ValuesEqual(void* a, void* b, CProperty* propertyOfB) {
  CDynamicPropertyStore* storeA = Store(a);
  CDynamicPropertyStore* storeB = propertyOfB->Field<CDynamicPropertyStore*>(b);
  if (!storeA || !storeB) {
    return storeA == storeB;
  }
  if (storeA->GetCount() != storeB->GetCount()) {
    return false;
  }
  for (uint32_t i = 0; i < storeA->GetCount(); ++i) {
    CProperty* descriptor = storeA->GetPropertyAt(i);
    if (descriptor != storeB->GetPropertyAt(i) ||
        !descriptor->ValuesEqual(View(descriptor, storeA->GetStorageAt(i)),
                                 View(descriptor, storeB->GetStorageAt(i)), descriptor)) {
      return false;
    }
  }
  return true;
}

// Run-time state attached as a dynamic property (the holder arrays of cleared pointers) has
// its switches off and does not count as content to save.
bool CDynamicPropertiesProperty::ShouldWrite(void* object) {
  CDynamicPropertyStore* store = Store(object);
  if (!store) {
    return false;
  }
  for (uint32_t i = 0; i < store->GetCount(); ++i) {
    CProperty* descriptor = store->GetPropertyAt(i);
    if (descriptor->WritesText() || descriptor->WritesBinary()) {
      return true;
    }
  }
  return false;
}

// An object whose entries are all left out of saving counts as default too.
bool CDynamicPropertiesProperty::IsDefault(void* object) { return !ShouldWrite(object); }

void CDynamicPropertiesProperty::ValueToText(void* object, DString& out) {
  CDynamicPropertyStore* store = Store(object);
  if (!store || store->GetCount() == 0) {
    out.Reset();
    return;
  }
  char count[16];
  std::snprintf(count, sizeof(count), "%d", static_cast<int32_t>(store->GetCount()));
  out.SetText(count);
}

void CDynamicPropertiesProperty::AfterRead(void* object, bool withReplacementSlot) {
  if (CDynamicPropertyStore* store = Store(object)) {
    for (uint32_t i = 0; i < store->GetCount(); ++i) {
      CProperty* descriptor = store->GetPropertyAt(i);
      descriptor->AfterRead(View(descriptor, store->GetStorageAt(i)), withReplacementSlot);
    }
  }
}

void CDynamicPropertiesProperty::VisitReferences(void* object) {
  if (CDynamicPropertyStore* store = Store(object)) {
    for (uint32_t i = 0; i < store->GetCount(); ++i) {
      CProperty* descriptor = store->GetPropertyAt(i);
      descriptor->VisitReferences(View(descriptor, store->GetStorageAt(i)));
    }
  }
}

void CDynamicPropertiesProperty::AcceptVisitor(void* object, CPropertyVisitor* visitor) {
  if (CDynamicPropertyStore* store = Store(object)) {
    for (uint32_t i = 0; i < store->GetCount(); ++i) {
      CProperty* descriptor = store->GetPropertyAt(i);
      descriptor->AcceptVisitor(View(descriptor, store->GetStorageAt(i)), visitor);
    }
  }
}

// The trailing parentheses set the pointers to null, which the other methods read as no store.
void* CDynamicPropertiesProperty::AllocArray(uint32_t count) { return new CDynamicPropertyStore*[count](); }

// Frees the array of pointers, not the stores; those have to be released first through
// DestructField.
void CDynamicPropertiesProperty::FreeArray(void* storage) {
  delete[] static_cast<CDynamicPropertyStore**>(storage);
}

// WriteTextValue asks this once to count and once to write. Both passes must get the same answer,
// or the count line would not fit the block.
bool CDynamicPropertiesProperty::IsWrittenAsText(CDynamicPropertyStore* store, uint32_t index,
                                                 CObjectFile* file) const {
  CProperty* descriptor = store->GetPropertyAt(index);
  void* block = View(descriptor, store->GetStorageAt(index));
  const bool keepsReferences = file->KeepsReferences();
  // A nameless entry is left out because the reader finds descriptors by name. Default values are
  // dropped just in files that keep references.
  return descriptor->WritesText() && descriptor->IsSavedIn(keepsReferences) &&
         descriptor->GetName().IsNotEmpty() && descriptor->ShouldWrite(block) &&
         !(keepsReferences && descriptor->IsDefault(block));
}

bool CDynamicPropertiesProperty::IsWrittenAsBinary(CDynamicPropertyStore* store, uint32_t index,
                                                   CObjectFile* file) const {
  CProperty* descriptor = store->GetPropertyAt(index);
  return descriptor->WritesBinary() && descriptor->IsSavedIn(file->KeepsReferences());
}

void CDynamicPropertiesProperty::WriteTextValue(void* object, CObjectFile* file) {
  CDynamicPropertyStore* store = Store(object);
  // The count stands before the entries in the file, so it is taken in a pass of its own. Two
  // entries give "2", "{", the entries and "}"; none, or a null store, gives a lone "0" without
  // braces.
  uint32_t written = 0;
  for (uint32_t i = 0; store && i < store->GetCount(); ++i) {
    written += IsWrittenAsText(store, i, file) ? 1 : 0;
  }
  if (written == 0) {
    file->WriteLineC("0");
    return;
  }
  char count[16];
  std::snprintf(count, sizeof(count), "%d", static_cast<int32_t>(written));
  file->WriteLineC(count);
  file->WriteLineC("{");
  file->Indent();
  for (uint32_t i = 0; i < store->GetCount(); ++i) {
    if (IsWrittenAsText(store, i, file)) {
      CProperty* descriptor = store->GetPropertyAt(i);
      void* block = View(descriptor, store->GetStorageAt(i));
      descriptor->WriteName(block, file);
      descriptor->WriteTextValue(block, file);
    }
  }
  file->Unindent();
  file->WriteLineC("}");
}

void CDynamicPropertiesProperty::ValueFromText(void* object, const DString& text, CObjectFile* file) {
  Release(object);
  // The number is just tested for zero: the closing brace ends the loop below, so the count need
  // not match the entries.
  if (ParseIntegerText32(text.GetText()) == 0 || !file) {
    return;
  }
  CDynamicPropertyStore* store = new CDynamicPropertyStore;
  if (!store) {
    return;
  }
  Store(object) = store;
  CObject* owner = static_cast<CObject*>(object);
  DString line;
  file->ReadLine(line);
  while (file->ReadLine(line)) {
    // Entries are written indented, so the brace test below needs the leading blanks gone.
    line.TrimLeft();
    if (line.IsEmpty()) {
      continue;
    }
    if (line.GetAt(0) == '}') {
      break;
    }
    // "Comment=abc" has its sign at 7: the name is the first 7 characters and the value starts at
    // 8.
    const int32_t equals = line.FindChar('=', 0, 1);
    if (equals < 0) {
      continue;
    }
    const DString name = line.Left(static_cast<uint32_t>(equals));
    const DString value = line.MidFrom(static_cast<uint32_t>(equals) + 1);
    CProperty* descriptor = FindDynamicDescriptor(owner, name);
    if (!descriptor) {
      // A name without a descriptor is offered to the owner and reading goes on, where ReadBinary
      // has to stop.
      owner->ReadCustomProperties(name, value, file);
      continue;
    }
    if (void* storage = store->GetOrCreate(descriptor)) {
      descriptor->ValueFromText(View(descriptor, storage), value, file);
    }
  }
}

void CDynamicPropertiesProperty::WriteBinary(void* object, CObjectFile* file) {
  CDynamicPropertyStore* store = Store(object);
  uint32_t count = 0;
  for (uint32_t i = 0; store && i < store->GetCount(); ++i) {
    count += IsWrittenAsBinary(store, i, file) ? 1 : 0;
  }
  // Written even when it is 0, because ReadBinary expects these four bytes. A count of 0 also
  // keeps the loop below off a null store.
  WritePropertyBytes(file, &count, sizeof(count));
  for (uint32_t i = 0; count > 0 && i < store->GetCount(); ++i) {
    if (IsWrittenAsBinary(store, i, file)) {
      CProperty* descriptor = store->GetPropertyAt(i);
      file->WriteCString(descriptor->GetName().GetText());
      descriptor->WriteBinary(View(descriptor, store->GetStorageAt(i)), file);
    }
  }
}

bool CDynamicPropertiesProperty::ReadBinary(void* object, CObjectFile* file) {
  Release(object);
  uint32_t count = 0;
  if (!ReadPropertyBytes(file, &count, sizeof(count))) {
    return false;
  }
  if (count == 0) {
    return true;
  }
  // Each entry starts with a four-byte name length.
  if (!PropertyBytesRemain(file, static_cast<int64_t>(count) * 4)) {
    // The product is formed in 64 bits: 1073741824 entries need 4294967296 bytes, which would wrap
    // to 0 in 32 bits and pass the test.
    return false;
  }
  CDynamicPropertyStore* store = new CDynamicPropertyStore;
  if (!store) {
    return false;
  }
  // Attached before the entries are read, so after a failure halfway the object still owns the
  // store and a later Release frees it.
  Store(object) = store;
  CObject* owner = static_cast<CObject*>(object);
  DString name;
  for (uint32_t i = 0; i < count; ++i) {
    if (!ReadPropertyText(file, name)) {
      return false;
    }
    CProperty* descriptor = FindDynamicDescriptor(owner, name);
    if (!descriptor) {
      // An entry carries no length for its value, so one with an unknown name cannot be skipped.
      return false;
    }
    void* storage = store->GetOrCreate(descriptor);
    if (!storage || !descriptor->ReadBinary(View(descriptor, storage), file)) {
      return false;
    }
  }
  return true;
}

// One bit tells whether there is a store; the entries and their values are not sent.
void CDynamicPropertiesProperty::WriteMessage(void* object, CMessageStream* stream, void*) {
  stream->WriteBit(Store(object) != nullptr);
}

void CDynamicPropertiesProperty::ReadMessage(void* object, CMessageStream* stream) {
  bool present = false;
  stream->ReadBit(present);
  if (!present) {
    Release(object);
  } else if (!Store(object)) {
    // A store already there is kept as it is.
    Store(object) = new CDynamicPropertyStore;
  }
}

void CDynamicPropertiesProperty::CreateEditor(CPropertyWindow* window, void* object, CProperty*,
                                              const DString&) {
  // A null object is treated like one without a store: no editors are made.
  CDynamicPropertyStore* store = object ? Store(object) : nullptr;
  if (!window || !store) return;
  for (uint32_t i = 0; i < store->GetCount(); ++i) {
    CProperty* property = store->GetPropertyAt(i);
    if (!property || property->GetVisibility() == kPropertyHidden || property->IsHiddenRow()) continue;
    property->CreateEditor(window, View(property, store->GetStorageAt(i)), property, property->GetName());
  }
}
