// Registered classes and helpers shared by the property-kind tests: one class with a field of
// every kind, a part class that is embedded and pointed at, and a class derived from the part.
#pragma once

#include <cstdint>
#include <string>

#include "core/DString.h"
#include "object/ArrayProperty.h"
#include "object/BoolProperty.h"
#include "object/ClassInfo.h"
#include "object/EmbeddedObjectProperty.h"
#include "object/FloatProperty.h"
#include "object/IntProperty.h"
#include "object/Object.h"
#include "object/ObjectFile.h"
#include "object/ObjectPointerProperty.h"
#include "object/StringProperty.h"

namespace kindstest {

class CKindsPart : public CObject {
  DECLARE_CLASS_INFO(CKindsPart, CObject)
 public:
  CKindsPart() { ConstructOwnProperties(); }
  ~CKindsPart() override { DestructOwnProperties(); }

  int32_t m_Score = 0;
  DString m_Label;
};

class CKindsSpecialPart : public CKindsPart {
  DECLARE_CLASS_INFO(CKindsSpecialPart, CKindsPart)
 public:
  CKindsSpecialPart() { ConstructOwnProperties(); }
  ~CKindsSpecialPart() override { DestructOwnProperties(); }

  float m_Extra = 0;
};

class CKindsAbstractPart : public CKindsPart {
  DECLARE_CLASS_INFO(CKindsAbstractPart, CKindsPart)
 public:
  CKindsAbstractPart() { ConstructOwnProperties(); }
  ~CKindsAbstractPart() override { DestructOwnProperties(); }
};

class CKindsAll : public CObject {
  DECLARE_CLASS_INFO(CKindsAll, CObject)
 public:
  CKindsAll() {
    ConstructOwnProperties();
    ResetAllPropertiesToDefault();
  }
  ~CKindsAll() override { DestructOwnProperties(); }

  int32_t m_Limited = 0;   // 1 to 100, default 5
  uint32_t m_Width = 0;    // 0 to 600, "No Limit"
  float m_Angle = 0;       // radians, shown in degrees
  float m_Ratio = 0;       // 0 to 1
  uint8_t m_Enabled = 0;   // default on
  uint32_t m_Options = 0;  // bit flags 2 (on), 32 (off), 8 (on)
  DString m_Text;
  CKindsPart m_Part;
  uint32_t m_ValueCount = 0;
  uint32_t m_ValueCapacity = 0;
  int32_t* m_pValues = nullptr;
  uint32_t m_NameCount = 0;
  DString* m_pNames = nullptr;
  CObject* m_pOwned = nullptr;
  uint32_t m_ItemCount = 0;  // owned objects, storage without a capacity field
  CObject** m_ppItems = nullptr;
  uint32_t m_SlotCount = 0;  // embedded objects, made by the class's create-array function
  uint32_t m_SlotCapacity = 0;
  CKindsPart* m_pSlots = nullptr;
  int64_t m_Big = 0;
  double m_Precise = 0;
};

// The descriptor of a CKindsAll property by name.
template <typename T>
T* Property(const char* name) {
  return dynamic_cast<T*>(CKindsAll::SGetClassInfo()->FindProperty(name));
}

// A dynamic property of CKindsAll that is run-time state: written to no file.
CIntProperty* GetRunTimeProperty();

// A read-write object file over a growable memory stream.
class MemoryObjectFile {
 public:
  explicit MemoryObjectFile(bool keepReferences = false);
  CObjectFile& File() { return m_File; }
  CObjectFile* operator->() { return &m_File; }
  // Everything written so far; the position is left at the start for reading.
  std::string Contents();
  // Replaces the contents with the given bytes, positioned at the start.
  void SetContents(const std::string& bytes);

 private:
  CObjectFile m_File;
};

// Writes one property as the text writer does (name and value).
std::string WriteProperty(CProperty* property, void* object);
// Reads the first line of text as a name=value line of the property.
void ReadProperty(CProperty* property, void* object, const std::string& text);

}  // namespace kindstest
