/*
 * Carries out the generic operations on registered objects by walking the property descriptors of
 * their class record, and keeps the values of dynamic properties in a store beside the object.
 * Reset, compare, visiting and the message form are loops over descriptor indices that skip null
 * descriptors, so the order of descriptors matters wherever two sides must agree. A dynamic value
 * lives in a loose block, and AsObject lets an ordinary descriptor work on it as if it were a
 * field. The store is created when storage is first asked for and is deleted by the object's
 * destructor.
 */
#include "object/Object.h"

#include <cstring>
#include <new>
#include <string>

#include "core/Hooks.h"
#include "core/SmallBlockAllocator.h"
#include "object/ClassList.h"
#include "object/DynamicProperties.h"
#include "object/MessageStream.h"
#include "object/ObjectFile.h"
#include "object/ObjectText.h"
#include "object/PointerToBeNulled.h"
#include "object/Property.h"
#include "object/StaticInit.h"

namespace {

// Null while no hook is installed. There is a single slot, so installing a hook replaces the
// previous one.
ObjectReadHook g_ObjectReadHook = nullptr;

// Blocks of a size that is a multiple of 8 lie on 8-byte boundaries, which is all that a
// registered class may ask for (the registration macros check it).
void* AllocateSmallBlock(size_t size) {
  void* block = GetSmallBlockAllocator()->Alloc(size);
  if (!block) ExitOutOfMemory();
  return block;
}

// After a skipped name=value line: when a class-name line and "{" follow, skips the whole
// embedded block (nested braces counted); otherwise returns to where it started.
void SkipEmbeddedObjectAfterLine(CObjectFile* file) {
  if (!file) return;
  // Everything read from here on is only a look ahead; each exit that finds no block seeks back so
  // that the caller reads the same lines again.
  int32_t start = file->Tell();
  DString line;
  auto trimmedStart = [](const DString& text) {
    const char* p = text.GetText();
    while (*p == ' ' || *p == '\t' || *p == '\r' || *p == '\n') ++p;
    return p;
  };
  if (!file->ReadNonBlankLine(line)) {
    file->Seek(start);
    return;
  }
  const char* p = trimmedStart(line);
  // A class-name line starts with C and has no equals sign. "Count=3" also starts with C but is a
  // property line, so it is not taken for a class name and the brace test below rejects it.
  if (*p == 'C' && !std::strchr(p, '=')) {
    if (!file->ReadNonBlankLine(line)) {
      file->Seek(start);
      return;
    }
    p = trimmedStart(line);
  }
  if (*p != '{') {
    file->Seek(start);
    return;
  }
  // The opening brace has already been read, so the depth starts at 1. Only a brace that is the
  // first non-blank character of a line counts, and the end of the file also ends the loop.
  int32_t depth = 1;
  while (depth > 0 && file->ReadLine(line)) {
    p = trimmedStart(line);
    if (*p == '{')
      ++depth;
    else if (*p == '}')
      --depth;
  }
}

}  // namespace

CPropertyVisitor::~CPropertyVisitor() = default;
void CPropertyVisitor::VisitObject(CObject*) {}

void* CDynamicPropertyStore::operator new(size_t size) { return AllocateSmallBlock(size); }
void CDynamicPropertyStore::operator delete(void* block, size_t size) {
  GetSmallBlockAllocator()->Free(block, size);
}

CDynamicPropertyStore::~CDynamicPropertyStore() { RemoveAll(); }

void* CDynamicPropertyStore::AsObject(CProperty* descriptor, void* storage) {
  // Field operations add the field offset to an object address, so the offset is taken off
  // beforehand. With offset 16 and a block at 0x1000 the result is 0xFF0, and the descriptor lands
  // on 0x1000 again. The result is no real object and may only be handed to that descriptor's
  // field operations.
  return static_cast<char*>(storage) - descriptor->GetFieldOffset();
}

void CDynamicPropertyStore::Release(CProperty* descriptor, void* storage) {
  if (!storage) return;
  // The value must be destructed while its block still exists; FreeElement then gives back the raw
  // memory.
  descriptor->DestructField(AsObject(descriptor, storage));
  descriptor->FreeElement(storage);
}

// Descriptors are matched by address, so two descriptors with the same name are different entries.
int32_t CDynamicPropertyStore::IndexOf(const CProperty* descriptor) const {
  for (uint32_t i = 0; i < m_Entries.GetCount(); ++i)
    if (m_Entries[i].m_pProperty == descriptor) return static_cast<int32_t>(i);
  return -1;
}

int32_t CDynamicPropertyStore::IndexOfStorage(const void* storage) const {
  for (uint32_t i = 0; i < m_Entries.GetCount(); ++i)
    if (m_Entries[i].m_pStorage == storage) return static_cast<int32_t>(i);
  return -1;
}

void* CDynamicPropertyStore::Find(const CProperty* descriptor) const {
  int32_t index = IndexOf(descriptor);
  return index < 0 ? nullptr : m_Entries[static_cast<uint32_t>(index)].m_pStorage;
}

void* CDynamicPropertyStore::GetOrCreate(CProperty* descriptor, bool reset) {
  if (!descriptor) return nullptr;
  // An existing block is returned as it is, even with reset set; reset applies only to a block
  // created by this call.
  if (void* storage = Find(descriptor)) return storage;
  void* storage = descriptor->AllocElement();
  if (!storage) return nullptr;
  // The block is raw memory until this call, and ResetToDefault and Release both work on a
  // constructed value.
  descriptor->ConstructField(AsObject(descriptor, storage));
  if (reset) descriptor->ResetToDefault(AsObject(descriptor, storage));
  // Without an entry nothing would own the block, so it is destructed and freed here.
  if (!m_Entries.Add(Entry{descriptor, storage})) {
    Release(descriptor, storage);
    return nullptr;
  }
  return storage;
}

// The entry leaves the array before its block is released, so a release that reaches back
// into the store sees a consistent one.
bool CDynamicPropertyStore::RemoveAt(int32_t index) {
  if (index < 0 || static_cast<uint32_t>(index) >= m_Entries.GetCount()) return false;
  // A copy, because the slot in the array is gone by the time Release needs the descriptor and the
  // block.
  Entry entry = m_Entries[static_cast<uint32_t>(index)];
  m_Entries.RemoveAt(static_cast<uint32_t>(index));
  Release(entry.m_pProperty, entry.m_pStorage);
  return true;
}

// An absent descriptor gives index -1, which RemoveAt turns into false.
bool CDynamicPropertyStore::Remove(const CProperty* descriptor) { return RemoveAt(IndexOf(descriptor)); }

bool CDynamicPropertyStore::RemoveStorage(const void* storage) { return RemoveAt(IndexOfStorage(storage)); }

void CDynamicPropertyStore::RemoveAll() {
  // Takes the first entry again and again instead of walking by index, so the loop stays correct
  // if a release itself removes entries. It ends when RemoveAt finds the store empty.
  while (RemoveAt(0)) {
  }
  m_Entries.Free();
}

void CObjectSlot::Set(CObject* object) {
  if (!m_ppVariable) return;
  *m_ppVariable = (object && object->IsKindOf(m_pRequiredClass)) ? object : nullptr;
}

// The base constructor gets the address of m_pValue before that member is initialized, so it may
// store the pointer but not read through it.
CEmptyObjectSlot::CEmptyObjectSlot()
    : CObjectSlot(&m_pValue, CClassThatCanNotBeConstructedOrDerivedFrom::SGetClassInfo()) {}

void* CObject::operator new(size_t size) { return AllocateSmallBlock(size); }
// CObject has a virtual destructor, so deleting through a base pointer passes the size of the
// object's actual class here. The allocator is given that size along with the block.
void CObject::operator delete(void* block, size_t size) { GetSmallBlockAllocator()->Free(block, size); }

// During this constructor the virtual GetClassInfo resolves to CObject, so only the fields of
// CObject itself are constructed here.
CObject::CObject() { ConstructOwnProperties(); }

CObject::~CObject() {
  ReleaseObjectIdentity(this);
  // Holders of this object are told first, while its store is whole: a holder that the object
  // itself owns (a prop aiming at itself) would otherwise die unseen before its array told it.
  if (m_pDynamicProperties) {
    for (CProperty* arrayProperty : {CTargetPointerToBeNulledArray::GetDynamicProperty(),
                                     CPointerToBeNulledArray::GetDynamicProperty()}) {
      // Looked up inside the loop, so the second array is fetched only after the first has been
      // cleared.
      if (CBasePointerToBeNulledArray* array = CBasePointerToBeNulledArray::GetArrayOf(this, arrayProperty))
        array->ClearAll();
    }
  }
  // The member is cleared before the delete, so code that runs while the blocks are released and
  // looks up a dynamic value on this object finds no store instead of one half torn down.
  CDynamicPropertyStore* store = m_pDynamicProperties;
  m_pDynamicProperties = nullptr;
  delete store;
  DestructOwnProperties();
}

ClassInfo* CObject::SGetClassInfo() {
  // Built on the first call, so static initializers can ask for the record in whatever order they
  // run. The result of new is not kept here: the constructor gets the address of s_pRecord and has
  // to fill it in.
  static ClassInfo* s_pRecord = nullptr;
  if (!s_pRecord)
    new ClassInfo(&s_pRecord, "CObject", 0.0f, nullptr, static_cast<uint32_t>(sizeof(CObject)), true, nullptr,
                  nullptr, &CObject::RegisterProperties);
  return s_pRecord;
}

void CObject::RegisterProperties(ClassInfo* info) {
  // Makes the store pointer a property of its own, so the descriptor loops for copying, comparing,
  // resetting and visiting reach the dynamic values through this one descriptor.
  info->AddProperty(new (std::nothrow) CDynamicPropertiesProperty(
      "Dynamic Properties", PROPERTY_OFFSET(CObject, m_pDynamicProperties),
      static_cast<uint32_t>(sizeof(CDynamicPropertyStore*)), 0, kPropertyShown));
}

ClassInfo* CObject::GetClassInfo() const { return SGetClassInfo(); }

void CObject::AddEditorPanels(CPropertyWindow*) {}
void CObject::AddEditorButtons(CPropertyWindow*) {}

void CObject::VisitProperties() {
  ClassInfo* info = GetClassInfo();
  for (uint32_t i = 0; i < info->GetPropertyCount(); ++i)
    if (CProperty* property = info->GetProperty(i)) property->VisitReferences(this);
}

void CObject::Accept(CPropertyVisitor* visitor) {
  if (!visitor) return;
  // Called before the current object changes, so during VisitObject the visitor still sees the
  // enclosing object as current.
  visitor->VisitObject(this);
  CObject* previous = visitor->GetCurrentObject();
  visitor->SetCurrentObject(this);
  ClassInfo* info = GetClassInfo();
  for (uint32_t i = 0; i < info->GetPropertyCount(); ++i)
    if (CProperty* property = info->GetProperty(i)) property->AcceptVisitor(this, visitor);
  // Visits can nest when a property leads to another object; putting the previous object back lets
  // the outer visit go on with the right one.
  visitor->SetCurrentObject(previous);
}

uint32_t CObject::GetSaveFlags() { return 0; }
void CObject::WriteCustomProperties(CObjectFile*) {}
bool CObject::UsesIndentedText() { return true; }
bool CObject::KeepsObjectReferences() { return false; }
bool CObject::OmitsDefaultValues() { return false; }

void CObject::ReadCustomProperties(const DString& name, const DString& value, CObjectFile* file) {
  // The name is looked up among the dynamic properties of this object's class. A match is parsed
  // into the object's storage for it, while an unknown name is noted as skipped together with a
  // block that may follow.
  CProperty* dynamic = GetClassInfo()->GetDynamicPropertyContainer()->FindByName(name);
  if (dynamic) {
    // An empty text or "0" returns before any storage is created, so such a line does not add an
    // entry to the store.
    if (value.IsEmpty() || value.CompareToText("0") == 0) return;
    if (void* storage = GetOrCreateDynamicPropertyStorage(dynamic))
      dynamic->ValueFromText(CDynamicPropertyStore::AsObject(dynamic, storage), value, file);
    return;
  }
  NoteSkippedTextLine();
  SkipEmbeddedObjectAfterLine(file);
}

void CObject::WriteCustomPropBin(CObjectFile*) {}
bool CObject::ReadCustomPropBin(CObjectFile*) { return true; }

// The baseline is read through this object's descriptors, so it must be an object that has the
// same fields; no class check is made here.
void CObject::WriteToMessage(CMessageStream* stream, CObject* baseline) {
  ClassInfo* info = GetClassInfo();
  for (uint32_t i = 0; i < info->GetPropertyCount(); ++i) {
    CProperty* property = info->GetProperty(i);
    // A null descriptor gets no bit. ReadFromMessage skips it in the same way, which keeps the two
    // sides in step.
    if (!property) continue;
    bool same = baseline && property->ValuesEqual(this, baseline, property);
    stream->WriteBit(same);
    if (!same) property->WriteMessage(this, stream, baseline);
  }
}

// Mirrors WriteToMessage and must walk the same descriptors in the same order, or the following
// bits are taken for the wrong property. A set bit leaves the field untouched, so the object must
// already hold the baseline's values.
void CObject::ReadFromMessage(CMessageStream* stream) {
  ClassInfo* info = GetClassInfo();
  for (uint32_t i = 0; i < info->GetPropertyCount(); ++i) {
    CProperty* property = info->GetProperty(i);
    if (!property) continue;
    bool same = false;
    stream->ReadBit(same);
    if (!same) property->ReadMessage(this, stream);
  }
}

void CObject::BeforeRead() {}
void CObject::AfterRead(CObjectSlot*) {}
void CObject::BeforeWrite() {}

void CObject::ResetAllPropertiesToDefault() {
  ClassInfo* info = GetClassInfo();
  for (uint32_t i = 0; i < info->GetPropertyCount(); ++i)
    if (CProperty* property = info->GetProperty(i)) property->ResetToDefault(this);
}

// Works between different classes when one derives from the other or both share an ancestor below
// the root. Classes that have only the root in common leave this object unchanged.
void CObject::CopyFrom(CObject* source) {
  if (!source || source == this) return;
  ClassInfo* a = GetClassInfo();
  ClassInfo* b = source->GetClassInfo();
  ClassInfo* common = nullptr;
  if (a->IsDerivedFrom(b)) {
    common = b;
  } else {
    // The walk stops before the class without a parent; otherwise the root would count as a common
    // ancestor for any two classes.
    for (ClassInfo* walk = b; walk && walk->GetParent(); walk = walk->GetParent()) {
      if (walk->IsDerivedFrom(a) || a->IsDerivedFrom(walk)) {
        common = walk;
        break;
      }
    }
  }
  if (!common || (!a->IsDerivedFrom(common) && !common->IsDerivedFrom(a))) return;
  uint32_t total = a->GetPropertyCount();
  // Descriptors are paired by position. When this object has 7 properties and a source of its base
  // class has 5, indices 0 to 4 are copied and 5 and 6 are reset to their defaults.
  uint32_t shared = total < b->GetPropertyCount() ? total : b->GetPropertyCount();
  for (uint32_t i = 0; i < shared; ++i)
    if (CProperty* property = a->GetProperty(i)) property->CopyValue(this, source, b->GetProperty(i));
  for (uint32_t i = shared; i < total; ++i)
    if (CProperty* property = a->GetProperty(i)) property->ResetToDefault(this);
}

uint32_t CObject::GetMemoryUsage() { return GetClassInfo()->GetObjectSize(); }

void CObject::GetDescription(DString& out, const char* prefixToRemove) {
  ClassInfo* info = GetClassInfo();
  DString name;
  info->GetDisplayName(name, prefixToRemove);
  std::string text = name.GetText();
  text += ' ';
  uint32_t shown = 0;
  for (uint32_t i = 0; i < info->GetPropertyCount() && shown < 2; ++i) {
    CProperty* property = info->GetProperty(i);
    // A hidden property is passed over without using up one of the two places.
    if (!property || property->GetVisibility() == 0) continue;
    DString value;
    property->ValueToText(this, value);
    text += value.GetText();
    text += ' ';
    ++shown;
  }
  out = DString(text.c_str());
}

// GetClassInfo is virtual and inside a constructor gives the class being constructed at that
// moment, so each level handles its own range. With 3 inherited descriptors out of 5, this
// constructs indices 3 and 4.
void CObject::ConstructOwnProperties() {
  ClassInfo* info = GetClassInfo();
  for (uint32_t i = info->GetInheritedPropertyCount(); i < info->GetPropertyCount(); ++i)
    if (CProperty* property = info->GetProperty(i)) property->ConstructField(this);
}

// Relies on the same dispatch in the destructor: by the time a base destructor runs, GetClassInfo
// gives the base class, so fields of the derived class are not destructed twice.
void CObject::DestructOwnProperties() {
  ClassInfo* info = GetClassInfo();
  for (uint32_t i = info->GetInheritedPropertyCount(); i < info->GetPropertyCount(); ++i)
    if (CProperty* property = info->GetProperty(i)) property->DestructField(this);
}

bool CObject::IsKindOf(const ClassInfo* info) const { return GetClassInfo()->IsDerivedFrom(info); }

CObject* CObject::CreateSameClass(int32_t a, int32_t b) const { return GetClassInfo()->CreateObject(a, b); }

CObject* CObject::Clone(int32_t a, int32_t b) {
  CObject* copy = GetClassInfo()->CreateObject(a, b);
  // CopyFrom is virtual, so a class that overrides it also decides what its clones receive.
  if (copy) copy->CopyFrom(this);
  return copy;
}

bool CObject::IsEqualTo(CObject* other) {
  if (!other) return false;
  ClassInfo* info = GetClassInfo();
  // Both objects must have the same class record; this also ensures that the descriptors used
  // below fit the other object.
  if (info != other->GetClassInfo()) return false;
  for (uint32_t i = 0; i < info->GetPropertyCount(); ++i) {
    CProperty* property = info->GetProperty(i);
    if (property && !property->ValuesEqual(this, other, property)) return false;
  }
  return true;
}

bool CObject::AllPropertiesDefault() {
  ClassInfo* info = GetClassInfo();
  for (uint32_t i = 0; i < info->GetPropertyCount(); ++i) {
    CProperty* property = info->GetProperty(i);
    if (property && !property->IsDefault(this)) return false;
  }
  return true;
}

void* CObject::GetDynamicPropertyStorage(const CProperty* descriptor) const {
  return m_pDynamicProperties ? m_pDynamicProperties->Find(descriptor) : nullptr;
}

// The store is created on first use, so an object without dynamic values costs only a null
// pointer. A new block is constructed but not reset to its default, because reset is left at
// false.
void* CObject::GetOrCreateDynamicPropertyStorage(CProperty* descriptor) {
  if (!m_pDynamicProperties) m_pDynamicProperties = new CDynamicPropertyStore;
  return m_pDynamicProperties ? m_pDynamicProperties->GetOrCreate(descriptor) : nullptr;
}

void CObject::RemoveDynamicPropertyStorage(const CProperty* descriptor) {
  if (m_pDynamicProperties) m_pDynamicProperties->Remove(descriptor);
}

// CObject is listed right after its record can be built, ahead of every class in this file.
static CStaticInitCall s_RegisterObjectClass([] {
  GetClassList()->AddClass(CObject::SGetClassInfo(), nullptr);
});

IMPLEMENT_ABSTRACT_CLASS(CClassThatCanNotBeConstructedOrDerivedFrom, 0.0f, nullptr);

void SetObjectReadHook(ObjectReadHook hook) {
  // Passing null removes the hook, and NoteHookInstalled is told which of the two happened.
  g_ObjectReadHook = hook;
  NoteHookInstalled("SetObjectReadHook", hook != nullptr);
}
bool HasObjectReadHook() { return g_ObjectReadHook != nullptr; }
void CallObjectReadHook() {
  if (g_ObjectReadHook) g_ObjectReadHook();
}
