// Small registered classes for the text, binary and file tests. Their kinds are minimal
// stand-ins (a plain integer and an unowned object reference), so these tests exercise the
// frame of the forms and the reference table without depending on the full property kinds.
#pragma once

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>

#include "core/DString.h"
#include "object/ClassInfo.h"
#include "object/Object.h"
#include "object/ObjectFile.h"
#include "object/Property.h"

namespace persistence_test {

// Describes one int32_t field at a given offset. The default lives in the descriptor, so two
// fields of one class can have different defaults, as Count with 3 and Size with 0 do.
class CTestIntProperty : public CProperty {
 public:
  CTestIntProperty(const char* name, uint32_t offset, int32_t defaultValue)
      : CProperty(name, "", offset, sizeof(int32_t), 1), m_Default(defaultValue) {}

  CProperty* Clone() override { return new CTestIntProperty(*this); }
  bool IsPlainValue() override { return true; }
  // The destination field is found through this property and the source field through the
  // descriptor passed in, so the two objects need not keep the value at the same offset.
  void CopyValue(void* destination, void* source, CProperty* descriptor) override {
    Field<int32_t>(destination) = descriptor->Field<int32_t>(source);
  }
  bool ValuesEqual(void* a, void* b, CProperty* descriptor) override {
    return Field<int32_t>(a) == descriptor->Field<int32_t>(b);
  }
  void ResetToDefault(void* object) override { Field<int32_t>(object) = m_Default; }
  bool IsDefault(void* object) override { return Field<int32_t>(object) == m_Default; }
  void ValueToText(void* object, DString& out) override {
    out = std::to_string(Field<int32_t>(object)).c_str();
  }
  void ValueFromText(void* object, const DString& text, CObjectFile*) override {
    // atoi stops at the first character that is not part of the number and gives 0 when there is
    // none: "12abc" stores 12 and "abc" stores 0. The text must hold a number that fits an int.
    Field<int32_t>(object) = std::atoi(text.GetText());
  }
  void WriteBinary(void* object, CObjectFile* file) override { file->WriteInt(Field<int32_t>(object)); }
  bool ReadBinary(void* object, CObjectFile* file) override {
    int32_t value = 0;
    // A short read returns before the field is assigned, so the object keeps its old value.
    if (file->Read(&value, sizeof value) != sizeof value) return false;
    Field<int32_t>(object) = value;
    return true;
  }

 private:
  int32_t m_Default;
};

// An unowned pointer to another object of the same file, saved as its identity.
class CTestReferenceProperty : public CProperty {
 public:
  CTestReferenceProperty(const char* name, uint32_t offset)
      : CProperty(name, "", offset, sizeof(CObject*), 1) {}

  CProperty* Clone() override { return new CTestReferenceProperty(*this); }
  bool IsPlainValue() override { return true; }
  void CopyValue(void* destination, void* source, CProperty* descriptor) override {
    Field<CObject*>(destination) = descriptor->Field<CObject*>(source);
  }
  bool ValuesEqual(void* a, void* b, CProperty* descriptor) override {
    return Field<CObject*>(a) == descriptor->Field<CObject*>(b);
  }
  void ResetToDefault(void* object) override { Field<CObject*>(object) = nullptr; }
  bool IsDefault(void* object) override { return Field<CObject*>(object) == nullptr; }
  // There is no file here, so the text shows the identity from GetObjectIdentity. WriteTextValue
  // prints the number from the file's reference table instead, and the two can differ.
  void ValueToText(void* object, DString& out) override {
    char text[16];
    std::snprintf(text, sizeof text, "0x%08X", GetObjectIdentity(Field<CObject*>(object)));
    out = text;
  }
  void WriteTextValue(void* object, CObjectFile* file) override {
    // The table is told of the object before it is asked for a number, in the text form and the
    // binary form alike.
    file->GetReferenceTable().NoteReferencedObject(Field<CObject*>(object));
    char text[16];
    std::snprintf(text, sizeof text, "0x%08X", file->GetReferenceTable().IdentityOf(Field<CObject*>(object)));
    file->WriteLineC(text);
  }
  void ValueFromText(void* object, const DString& text, CObjectFile* file) override {
    // Base 0 lets stoul accept the 0x prefix that the writer puts in front: "0x0000000A" gives 10.
    // Text without a number makes stoul throw.
    Resolve(object, static_cast<uint32_t>(std::stoul(text.GetText(), nullptr, 0)), file);
  }
  void WriteBinary(void* object, CObjectFile* file) override {
    file->GetReferenceTable().NoteReferencedObject(Field<CObject*>(object));
    file->WriteUInt(file->GetReferenceTable().IdentityOf(Field<CObject*>(object)));
  }
  bool ReadBinary(void* object, CObjectFile* file) override {
    uint32_t identity = 0;
    if (file->Read(&identity, sizeof identity) != sizeof identity) return false;
    // The result reports just whether four bytes were read. An identity that finds no object still
    // returns true.
    Resolve(object, identity, file);
    return true;
  }

 private:
  // Shared by the text and binary readers. The table receives the address of the field along with
  // the identity, and its answer is stored at once. Without a file there is no table to ask, so
  // the field becomes null.
  void Resolve(void* object, uint32_t identity, CObjectFile* file) {
    CObject** field = &Field<CObject*>(object);
    *field = file ? file->GetReferenceTable().ResolveReference(identity, field) : nullptr;
  }
};

class CPersistBase : public CObject {
  DECLARE_CLASS_INFO(CPersistBase, CObject)
 public:
  // The base constructor runs first, so in CPersistDerived the properties of CPersistBase are
  // constructed before its own; the destructors undo this in reverse order. A new fixture class
  // needs the same pair of calls.
  CPersistBase() { ConstructOwnProperties(); }
  ~CPersistBase() override { DestructOwnProperties(); }
  static void RegisterProperties(ClassInfo* info);

  // Same value as the default registered for Count, so an untouched object is at its defaults.
  int32_t m_Count = 3;
  int32_t m_Size = 0;
};

class CPersistDerived : public CPersistBase {
  DECLARE_CLASS_INFO(CPersistDerived, CPersistBase)
 public:
  CPersistDerived() { ConstructOwnProperties(); }
  ~CPersistDerived() override { DestructOwnProperties(); }
  static void RegisterProperties(ClassInfo* info);

  int32_t m_Extra = 0;
};

// Leaves out its defaults even while the application closes.
class CPersistOther : public CObject {
  DECLARE_CLASS_INFO(CPersistOther, CObject)
 public:
  CPersistOther() { ConstructOwnProperties(); }
  ~CPersistOther() override { DestructOwnProperties(); }
  static void RegisterProperties(ClassInfo* info);
  bool OmitsDefaultValues() override { return true; }

  int32_t m_Value = 0;
};

// Keeps references: its file carries identities and the referenced-object list.
class CPersistNode : public CObject {
  DECLARE_CLASS_INFO(CPersistNode, CObject)
 public:
  CPersistNode() { ConstructOwnProperties(); }
  ~CPersistNode() override { DestructOwnProperties(); }
  static void RegisterProperties(ClassInfo* info);
  bool KeepsObjectReferences() override { return true; }

  int32_t m_Value = 0;
  // Not owned: resetting the property sets this to null without deleting the object.
  CObject* m_pLink = nullptr;
};

// Owns the next link of a chain: objects nested as deep as the chain is long.
class CPersistChain : public CObject {
  DECLARE_CLASS_INFO(CPersistChain, CObject)
 public:
  CPersistChain() { ConstructOwnProperties(); }
  ~CPersistChain() override { DestructOwnProperties(); }
  static void RegisterProperties(ClassInfo* info);

  // Declared as CObject* because the property is registered with the size of a CObject pointer;
  // the class it may hold is given at registration.
  CObject* m_pNext = nullptr;
};

}  // namespace persistence_test
