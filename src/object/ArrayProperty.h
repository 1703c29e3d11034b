// `ArrayProperty`: a variable-length array inside an object (a count field, an optional
// capacity field and a pointer to the element storage) whose elements are described by one
// element descriptor of any other kind, at field offset 0 of each element.
//
// Storage invariants. Small-block storage and the slot storage of kinds that offer it
// (embedded objects) are raw: slots below the count hold live elements and the rest is unused
// bytes; a slot is constructed when it is filled and destroyed when it is emptied, so growing
// to twice the count builds only the elements that exist. Storage from the element kind's
// AllocArray comes constructed (for kinds that construct), so every slot of it always holds a
// constructed value: slots past the count hold a released element. Elements move between
// slots by exchanging their bytes, never by copying them, so that every value is destroyed
// exactly once.
#pragma once

#include <cstdint>

#include "core/DString.h"
#include "object/Property.h"

class CMessageStream;
class CObjectFile;
class VirtualArray;

class ArrayProperty : public CProperty {
 public:
  ArrayProperty(const char* name, uint32_t countOffset, uint32_t countSize, uint32_t capacityOffset,
                uint32_t capacitySize, uint32_t dataOffset, uint32_t dataSize, const char* memberName,
                bool smallBlockStorage, CProperty* element, uint32_t visibility, VirtualArray* names);
  ArrayProperty(const ArrayProperty& other);
  ArrayProperty& operator=(const ArrayProperty&) = delete;
  ~ArrayProperty() override;

  CProperty* Clone() override { return new ArrayProperty(*this); }
  bool IsPlainValue() override { return false; }
  // The count row, one row per element (named by the names list or "%s %d") and the
  // new-slot row; element rows place themselves by the array's category.
  void CreateEditor(CPropertyWindow* window, void* object, CProperty* rowDescriptor,
                    const DString& rowLabel) override;
  void ConstructField(void* object) override;
  void DestructField(void* object) override;
  void ResetToDefault(void* object) override;
  void CopyValue(void* destination, void* source, CProperty* sourceProperty) override;
  bool ValuesEqual(void* a, void* b, CProperty* propertyOfB) override;
  bool ShouldWrite(void* object) override;
  bool IsDefault(void* object) override;
  void AfterRead(void* object, bool withReplacementSlot) override;
  void ValueToText(void* object, DString& out) override;
  void WriteName(void* object, CObjectFile* file) override;
  void WriteTextValue(void* object, CObjectFile* file) override;
  void ReadText(void* object, const DString& name, const DString& value, CObjectFile* file,
                int32_t lineStart) override;
  void ValueFromText(void* object, const DString& text, CObjectFile* file) override;
  void WriteBinary(void* object, CObjectFile* file) override;
  bool ReadBinary(void* object, CObjectFile* file) override;
  void WriteMessage(void* object, CMessageStream* stream, void* baseline) override;
  void ReadMessage(void* object, CMessageStream* stream) override;
  bool MatchesName(const DString& name) override;
  void VisitReferences(void* object) override;
  void AcceptVisitor(void* object, CPropertyVisitor* visitor) override;
  void WriteXmlElement(void* object, CObjectFile* file) override;

  // position -1 (or -2 when inserting) means the end; exact sizes the storage to the count.
  void SetCount(void* object, uint32_t count, int32_t position = -1, bool exact = false);
  int32_t AppendElement(void* object);
  void RemoveElementAt(void* object, uint32_t index);
  void SetWriteCount(bool on) { m_bWriteCount = on; }
  void SetBlockForm(bool on) { m_bBlockForm = on; }
  void SetSeparatorLine(const char* line) { m_pSeparatorLine = line; }
  void SetAlwaysWrite(bool on) { m_bAlwaysWrite = on; }

  uint32_t GetCount(void* object) const;
  uint32_t GetCapacity(void* object) const;
  void* GetElement(void* object, uint32_t index) const;
  CProperty* GetElementProperty() const { return m_pElement; }
  VirtualArray* GetNames() const { return m_pNames; }
  const DString& GetMemberName() const { return m_MemberName; }

 private:
  char*& Storage(void* object) const;
  void StoreCount(void* object, uint32_t count) const;
  void StoreCapacity(void* object, uint32_t capacity) const;
  char* Allocate(uint32_t capacity) const;
  bool UsesSlots() const;
  // Makes a new element in an empty slot: constructed (slot storage), then its field and default.
  void FillSlot(char* slot) const;
  void Free(char* storage, uint32_t capacity) const;
  void HandOnWords() const;
  void ReleaseSlot(char* slot) const;
  void SwapSlots(char* a, char* b) const;
  bool IsOwnBlockLine(const DString& name, const DString& value) const;
  bool IsElementName(const DString& name) const;

  uint32_t m_CapacityOffset;
  uint32_t m_CapacitySize;  // offset 0: no capacity field, the capacity is the count
  uint32_t m_DataOffset;
  uint32_t m_DataSize;
  CProperty* m_pElement;  // owned
  uint32_t m_ElementSize;
  VirtualArray* m_pNames;  // not owned; one element per item when given
  uint8_t m_bSmallBlockStorage;
  uint8_t m_bWriteCount = 1;
  uint8_t m_bBlockForm = 1;
  const char* m_pSeparatorLine = nullptr;
  uint8_t m_bShowCountRow;
  uint8_t m_bAlwaysWrite = 0;
  DString m_MemberName;
};

inline void ArrayProperty_SetCount(ArrayProperty* property, void* object, uint32_t count, int32_t position,
                                   bool exact) {
  property->SetCount(object, count, position, exact);
}
