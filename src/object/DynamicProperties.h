// `CDynamicPropertiesProperty` saves, loads, copies, compares and sends an object's
// dynamic-property store as a whole. `CObject` registers one instance, "Dynamic Properties",
// over its store pointer, so dynamic values travel with every object in text and binary
// files. The store itself (`CDynamicPropertyStore`) lives with the root object.
//
// A storage block is raw element-size bytes; a descriptor's field operations see it through
// `CDynamicPropertyStore::AsObject`, the address whose field offset lands on the block.
#pragma once

#include <cstdint>

#include "core/DString.h"
#include "object/Property.h"

class CDynamicPropertyStore;
class CMessageStream;
class CObject;
class CObjectFile;
class CStringProperty;

// The object's dynamic storage of a descriptor as its field operations address it, or null.
void* FindDynamicField(CObject* object, CProperty* descriptor);
// The same, creating the storage (allocated and constructed) when absent; null only when it
// could not be allocated.
void* GetOrCreateDynamicField(CObject* object, CProperty* descriptor);

class CDynamicPropertiesProperty : public CProperty {
 public:
  CDynamicPropertiesProperty(const char* name, uint32_t offset, uint32_t size, uint32_t, uint32_t visibility);

  CProperty* Clone() override { return new CDynamicPropertiesProperty(*this); }
  // Each visible attached property's own rows on its storage, under its name.
  void CreateEditor(CPropertyWindow* window, void* object, CProperty* rowDescriptor,
                    const DString& rowLabel) override;
  bool IsPlainValue() override { return false; }
  void ConstructField(void* object) override;
  void DestructField(void* object) override;
  void ResetToDefault(void* object) override;
  void CopyValue(void* destination, void* source, CProperty* sourceProperty) override;
  bool ValuesEqual(void* a, void* b, CProperty* propertyOfB) override;
  bool ShouldWrite(void* object) override;
  bool IsDefault(void* object) override;
  void ValueToText(void* object, DString& out) override;
  void AfterRead(void* object, bool withReplacementSlot) override;
  void VisitReferences(void* object) override;
  void AcceptVisitor(void* object, CPropertyVisitor* visitor) override;
  void* AllocArray(uint32_t count) override;
  void FreeArray(void* storage) override;
  void WriteTextValue(void* object, CObjectFile* file) override;
  void ValueFromText(void* object, const DString& text, CObjectFile* file) override;
  void WriteBinary(void* object, CObjectFile* file) override;
  bool ReadBinary(void* object, CObjectFile* file) override;
  void WriteMessage(void* object, CMessageStream* stream, void* baseline) override;
  void ReadMessage(void* object, CMessageStream* stream) override;

 private:
  CDynamicPropertyStore*& Store(void* object) const;
  // Which entries the files carry: run-time state with its switches off stays out.
  bool IsWrittenAsText(CDynamicPropertyStore* store, uint32_t index, CObjectFile* file) const;
  bool IsWrittenAsBinary(CDynamicPropertyStore* store, uint32_t index, CObjectFile* file) const;
  void Release(void* object) const;
};

// The "Comment" string that any object can carry, attached to `CObject` at start-up.
CStringProperty* GetCommentProperty();
