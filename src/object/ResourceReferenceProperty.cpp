/*
 * Fields handled here store an item's index, and this code turns names into such indices and back.
 * Text input and named defaults run through SetFromName, which looks the name up in the list from
 * GetList and hands the result to SetIndex, where a setter can take over the store. Binary and
 * message input write the field directly. The two derived classes differ in where GetList finds
 * the list: a fixed pointer, or a member inside the object. The CLastFile scopes must stay open
 * during a lookup, because a not-found report takes its source from them.
 */
#include "object/ResourceReferenceProperty.h"

#include <cstdlib>

#include "object/LastFileScope.h"
#include "object/MessageStream.h"
#include "object/NamedList.h"
#include "object/Object.h"
#include "object/ObjectFile.h"
#include "object/PropertyWindow.h"

namespace {

// An empty name counts as blank too, since the loop then finds nothing to reject.
bool IsBlankName(const DString& name) {
  uint32_t length = name.GetLength();
  for (uint32_t i = 0; i < length; ++i) {
    uint16_t c = name[i];
    if (c != '\t' && c != ' ' && c != '\r' && c != '\n') return false;
  }
  return true;
}

}  // namespace

CResourceReferencePropertyBase::CResourceReferencePropertyBase(const char* name, uint32_t offset,
                                                               uint32_t size, uint32_t, uint32_t visibility,
                                                               const char* defaultName, Setter setter,
                                                               bool listOption)
    : CProperty(name, "", offset, size, visibility),
      m_pDefaultName(defaultName),
      m_bListOption(listOption),
      m_pSetter(setter) {}

const DString& CResourceReferencePropertyBase::GetProgramDefaultSource() {
  static const DString s_Source("The Program EXE (C++ Source Code's default value)");
  return s_Source;
}

void CResourceReferencePropertyBase::CreateEditor(CPropertyWindow* window, void* object,
                                                  CProperty* rowDescriptor, const DString& rowLabel) {
  AddPropertyEditorRow(kEditorResourceReference, this, window, object, rowDescriptor, rowLabel);
}

// With a setter the field is not written here, so the setter itself has to store the index.
void CResourceReferencePropertyBase::SetIndex(void* object, int32_t index) {
  if (m_pSetter)
    m_pSetter(object, index);
  else
    Field<int32_t>(object) = index;
}

void CResourceReferencePropertyBase::SetFromName(void* object, const DString& name) {
  // A blank name keeps this 0 and needs no list; a name that is not blank gives -1 when the object
  // has no list.
  int32_t index = 0;
  if (!IsBlankName(name)) {
    CLastFileSuffixScope scope(GetName());
    VirtualArray* list = GetList(object);
    index = list ? list->Find(name.GetText(), -1) : -1;
    if (index < 0 && list) {
      // Falling back without a default name picks item 0 silently, with no second lookup.
      if (m_bFallBackToDefault && !HasDefaultName()) {
        index = 0;
      } else {
        // The default is tried before the missing name is reported. If the name is unknown and the
        // default sits at 3, index becomes 3 and the next lookup is skipped. Without fallback, the
        // next line repeats the failed search just for its report.
        if (m_bFallBackToDefault) index = list->FindOrReport(m_pDefaultName, -1);
        if (index < 0) index = list->FindOrReport(name.GetText(), -1);
      }
    }
  }
  SetIndex(object, index);
}

// An object without a list also gives -1, provided there is a default name.
int32_t CResourceReferencePropertyBase::GetDefaultIndex(void* object) {
  if (!HasDefaultName()) return 0;
  VirtualArray* list = GetList(object);
  return list ? list->Find(m_pDefaultName, -1) : -1;
}

// The source is read through the other descriptor, so the two objects may keep the field at
// different offsets. The index is copied as it stands, without a lookup by name.
void CResourceReferencePropertyBase::CopyValue(void* destination, void* source, CProperty* descriptor) {
  SetIndex(destination, descriptor->Field<int32_t>(source));
}

bool CResourceReferencePropertyBase::ValuesEqual(void* a, void* b, CProperty* descriptor) {
  return Field<int32_t>(a) == descriptor->Field<int32_t>(b);
}

void CResourceReferencePropertyBase::ResetToDefault(void* object) {
  if (!HasDefaultName()) {
    Field<int32_t>(object) = 0;
    return;
  }
  // This scope has to outlive the call below, which adds the property name as a suffix to the
  // source set here.
  CLastFileOpenedScope scope(GetProgramDefaultSource());
  SetFromName(object, DString(m_pDefaultName));
}

// Unlike GetDefaultIndex, this reports a default name that the list lacks. Without a list, a named
// default never counts as set.
bool CResourceReferencePropertyBase::IsDefault(void* object) {
  if (!HasDefaultName()) return Field<int32_t>(object) == 0;
  VirtualArray* list = GetList(object);
  if (!list) return false;
  CLastFileOpenedScope scope(GetProgramDefaultSource());
  return Field<int32_t>(object) == list->FindOrReport(m_pDefaultName, -1);
}

void CResourceReferencePropertyBase::ValueToText(void* object, DString& out) {
  VirtualArray* list = GetList(object);
  int32_t index = Field<int32_t>(object);
  const char* name = nullptr;
  // The unsigned comparison rejects negative indices along with those past the end: -1 becomes
  // 4294967295. Such an index gives empty text, which SetFromName would read back as item 0.
  if (list && static_cast<uint32_t>(index) < static_cast<uint32_t>(list->GetCount()))
    name = list->GetItemNameText(index);
  out = name ? name : "";
}

void CResourceReferencePropertyBase::ValueFromText(void* object, const DString& text, CObjectFile*) {
  SetFromName(object, text);
}

void CResourceReferencePropertyBase::WriteBinary(void* object, CObjectFile* file) {
  DString name;
  ValueToText(object, name);
  file->WriteCString(name.GetText());
}

// A failed read returns before the field is touched. After a good read the field is always
// written, with -1 if there is no list or no such item.
bool CResourceReferencePropertyBase::ReadBinary(void* object, CObjectFile* file) {
  char* name = nullptr;
  if (!file->ReadCStringAlloc(&name)) return false;
  int32_t index = -1;
  {
    CLastFileSuffixScope scope(GetName());
    VirtualArray* list = GetList(object);
    if (list) index = list->Find(name, -1);
  }
  // The buffer belongs to this function once it is read, and is released only after Find has used
  // it.
  std::free(name);
  Field<int32_t>(object) = index;
  return true;
}

// Without a list nothing goes into the stream, and ReadMessage then takes nothing out. Both sides
// must therefore agree on whether the list exists, or later reads would start at the wrong place.
void CResourceReferencePropertyBase::WriteMessage(void* object, CMessageStream* stream, void*) {
  if (VirtualArray* list = GetList(object)) stream->WriteListItemReference(Field<int32_t>(object), *list);
}

void CResourceReferencePropertyBase::ReadMessage(void* object, CMessageStream* stream) {
  if (VirtualArray* list = GetList(object)) Field<int32_t>(object) = stream->ReadListItemReference(*list);
}

void CResourceReferencePropertyBase::VisitReferences(void* object) {
  if (VirtualArray* list = GetList(object)) list->LoadItemAndReferences(Field<int32_t>(object));
}

void CResourceReferencePropertyBase::AcceptVisitor(void* object, CPropertyVisitor* visitor) {
  if (visitor) visitor->VisitReference(Field<int32_t>(object), this, object);
}

// A null object gives 0, even when the property has a default name.
int32_t CResourceReferencePropertyBase::GetDynamicValue(CObject* object) {
  void* storage = object ? object->GetDynamicPropertyStorage(this) : nullptr;
  if (!storage) return object ? GetDefaultIndex(object) : 0;
  return Field<int32_t>(storage);
}

// The setter, if there is one, receives the storage block here and not the object.
void CResourceReferencePropertyBase::SetDynamicValue(CObject* object, int32_t index) {
  if (void* storage = GetOrCreateStorage(object)) SetIndex(storage, index);
}

CResourceReferenceProperty::CResourceReferenceProperty(const char* name, uint32_t offset, uint32_t size,
                                                       uint32_t offsetAgain, VirtualArray* list,
                                                       uint32_t visibility, const char* defaultName,
                                                       Setter setter, bool listOption)
    : CResourceReferencePropertyBase(name, offset, size, offsetAgain, visibility, defaultName, setter,
                                     listOption),
      m_pList(list) {}

CMemberResourceReferenceProperty::CMemberResourceReferenceProperty(
    const char* name, uint32_t offset, uint32_t size, uint32_t offsetAgain, uint32_t listMemberOffset,
    int32_t, int32_t, uint32_t visibility, const char* defaultName, Setter setter, bool listOption)
    : CResourceReferencePropertyBase(name, offset, size, offsetAgain, visibility, defaultName, setter,
                                     listOption),
      m_ListMemberOffset(listMemberOffset) {}

// The cast adjusts no pointer, so the offset must lead to the VirtualArray part itself, within an
// object of the class it was measured in.
VirtualArray* CMemberResourceReferenceProperty::GetList(void* object) {
  return object ? reinterpret_cast<VirtualArray*>(static_cast<char*>(object) + m_ListMemberOffset) : nullptr;
}
