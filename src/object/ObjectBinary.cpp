/*
 * Writing and reading walk the same sequence, because a record carries neither lengths nor
 * property names: both sides choose descriptors through IsSelected, and a change to the order or
 * selection on one side must be matched on the other. Reading stops at the first step that fails,
 * and the object then keeps whatever was already read into it.
 */
#include "object/ObjectBinary.h"

#include "core/Profiling.h"
#include "object/ClassInfo.h"
#include "object/Object.h"
#include "object/ObjectFile.h"
#include "object/Property.h"

namespace {

constexpr float kBinaryFormat = 27.0f;
// A record of format 26 passes this lower bound but is still refused, since the later comparison
// accepts kBinaryFormat alone.
constexpr float kOldestFormat = 4.0f;

CProfileZone s_ReadZone("CObject_ReadBin");

bool IsSelected(const CProperty* descriptor, bool keepsReferences) {
  return descriptor && descriptor->WritesBinary() && descriptor->IsSavedIn(keepsReferences);
}

bool ReadFloat(CObjectFile* file, float& value) { return file->Read(&value, sizeof value) == sizeof value; }

}  // namespace

void CObject::WriteBinary(CObjectFile* file) {
  file->WriteFloat(kBinaryFormat);
  bool keepsReferences = file->KeepsReferences();
  if (keepsReferences) {
    CObjectReferenceTable& table = file->GetReferenceTable();
    // Every object calls this, but only the first call in a file writes anything.
    table.WritePlaceholderBinary();
    table.NoteWrittenObject(this);
    file->WriteUInt(table.IdentityOf(this));
  }
  ClassInfo* info = GetClassInfo();
  file->WriteFloat(info->GetVersion());
  for (uint32_t i = 0; i < info->GetPropertyCount(); ++i) {
    CProperty* descriptor = info->GetProperty(i);
    if (IsSelected(descriptor, keepsReferences)) descriptor->WriteBinary(this, file);
  }
  WriteCustomPropBin(file);
}

bool CObject_ReadBin(CObject* object, CObjectFile* file) {
  CProfileZoneScope zone(s_ReadZone);
  if (HasObjectReadHook()) CallObjectReadHook();
  CNestedReadScope nesting;
  if (nesting.IsTooDeep()) return false;
  CReadingObjectScope reading(file->GetReferenceTable(), object);
  float format = 0.0f;
  if (!ReadFloat(file, format)) return false;
  bool keepsReferences = file->KeepsReferences();
  if (keepsReferences) {
    CObjectReferenceTable& table = file->GetReferenceTable();
    if (table.BeforeFirstObject()) table.ReadListBinary();
    uint32_t identity = 0;
    if (file->Read(&identity, sizeof identity) != sizeof identity) return false;
    // Registered before the properties are read, so a nested object that points back at this one
    // can already find it.
    table.RegisterLoadedObject(identity, object);
  }
  // The negated form refuses NaN as well.
  if (!(format >= kOldestFormat)) return false;
  float version = 0.0f;
  if (!ReadFloat(file, version)) return false;
  ClassInfo* info = object->GetClassInfo();
  if (format != kBinaryFormat || version != info->GetVersion()) return false;
  for (uint32_t i = 0; i < info->GetPropertyCount(); ++i) {
    CProperty* descriptor = info->GetProperty(i);
    if (IsSelected(descriptor, keepsReferences) && !descriptor->ReadBinary(object, file)) return false;
  }
  return object->ReadCustomPropBin(file);
}
