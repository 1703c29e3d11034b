// CObject, the root of every class that is stored, edited, copied, sent in a message stream
// or created by name.
//
// An object carries no data of its own beyond a pointer to its dynamic-property store;
// everything else about it comes from its class record (ClassInfo) and the property
// descriptors listed there. The generic operations here (field construction and
// destruction, reset, copy, compare, clone, describe, visiting references, the message form)
// work on any registered object through those descriptors.
//
// Construction order: every constructor of a registered class calls ConstructOwnProperties
// first thing, which constructs exactly the fields that its own class added (the descriptors
// from the inherited count to the total); destructors call DestructOwnProperties, so each
// level releases its own fields, children before parents. Objects come from the small-block
// allocator and go back with the size of the class being deleted.
#pragma once

#include <cstddef>
#include <cstdint>

#include "core/DString.h"
#include "core/PointerArray.h"
#include "object/ClassInfo.h"

class CProperty;
class CObjectFile;
class CMessageStream;
class CPropertyWindow;
class CObject;

// Receives the resource references of an object (CObject::Accept).
class CPropertyVisitor {
 public:
  virtual ~CPropertyVisitor();
  // Called once per visited object, before its properties.
  virtual void VisitObject(CObject* object);
  // One resource reference: the item index, its descriptor and the object holding it.
  virtual void VisitReference(int32_t index, CProperty* descriptor, void* object) = 0;

  CObject* GetCurrentObject() const { return m_pCurrentObject; }
  void SetCurrentObject(CObject* object) { m_pCurrentObject = object; }

 private:
  CObject* m_pCurrentObject = nullptr;
};

// The per-object values of dynamic properties: {descriptor, storage block} pairs.
class CDynamicPropertyStore {
 public:
  struct Entry {
    CProperty* m_pProperty;
    void* m_pStorage;
  };

  CDynamicPropertyStore() = default;
  CDynamicPropertyStore(const CDynamicPropertyStore&) = delete;
  CDynamicPropertyStore& operator=(const CDynamicPropertyStore&) = delete;
  // Releases every storage block.
  ~CDynamicPropertyStore();

  static void* operator new(size_t size);
  static void operator delete(void* block, size_t size);

  uint32_t GetCount() const { return m_Entries.GetCount(); }
  CProperty* GetPropertyAt(uint32_t index) const { return m_Entries[index].m_pProperty; }
  void* GetStorageAt(uint32_t index) const { return m_Entries[index].m_pStorage; }
  int32_t IndexOf(const CProperty* descriptor) const;
  int32_t IndexOfStorage(const void* storage) const;
  void* Find(const CProperty* descriptor) const;
  // The entry's storage, appending a new one (allocated and constructed) when absent; with
  // reset, a new block is also set to the descriptor's default. Null when the block could not
  // be allocated.
  void* GetOrCreate(CProperty* descriptor, bool reset = false);
  // Releases the entry's block and closes the gap; false when absent.
  bool Remove(const CProperty* descriptor);
  bool RemoveStorage(const void* storage);
  bool RemoveAt(int32_t index);
  // Releases every block; the store is empty afterwards.
  void RemoveAll();

  // Storage that the view of a descriptor's field operations expects: the address whose
  // field offset lands on the block.
  static void* AsObject(CProperty* descriptor, void* storage);

 private:
  static void Release(CProperty* descriptor, void* storage);
  TPointerArray<Entry> m_Entries;
};

// A typed slot for an object pointer: Set stores only objects of the required class.
class CObjectSlot {
 public:
  CObjectSlot(CObject** variable, ClassInfo* requiredClass)
      : m_ppVariable(variable), m_pRequiredClass(requiredClass) {}
  // Stores null for null and for an object of another class.
  void Set(CObject* object);
  CObject* Get() const { return m_ppVariable ? *m_ppVariable : nullptr; }
  ClassInfo* GetClass() const { return m_pRequiredClass; }

 private:
  CObject** m_ppVariable;
  ClassInfo* m_pRequiredClass;
};

// The slot that accepts no real object: its required class is the sentinel class.
class CEmptyObjectSlot : public CObjectSlot {
 public:
  CEmptyObjectSlot();

 private:
  CObject* m_pValue = nullptr;
};

class CObject {
 public:
  static void* operator new(size_t size);
  static void operator delete(void* block, size_t size);

  CObject();
  CObject(const CObject&) = delete;
  CObject& operator=(const CObject&) = delete;
  virtual ~CObject();

  static ClassInfo* SGetClassInfo();
  virtual ClassInfo* GetClassInfo() const;
  virtual void AddEditorPanels(CPropertyWindow* window);
  virtual void AddEditorButtons(CPropertyWindow* window);
  // The property window on the object closes after an edit; base nothing.
  virtual void OnPropertiesEdited() {}
  // Whether an owning field whose editor shows the class row on request shows it for this
  // object.
  virtual bool WantsClassRowInEditor() { return false; }
  virtual void VisitProperties();
  virtual void Accept(CPropertyVisitor* visitor);
  // Open flags that SaveToFile ORs into the caller's.
  virtual uint32_t GetSaveFlags();
  // Class-specific lines after the reflected properties of the text form.
  virtual void WriteCustomProperties(CObjectFile* file);
  virtual bool UsesIndentedText();
  virtual bool KeepsObjectReferences();
  virtual bool OmitsDefaultValues();
  // A name=value line whose name is no reflected property: dynamic properties, else skipped
  // (with an embedded object that follows it).
  virtual void ReadCustomProperties(const DString& name, const DString& value, CObjectFile* file);
  virtual void WriteCustomPropBin(CObjectFile* file);
  virtual bool ReadCustomPropBin(CObjectFile* file);
  // One bit per descriptor, 1 when equal to the baseline's value; a differing value follows
  // its bit. Without a baseline every property is sent.
  virtual void WriteToMessage(CMessageStream* stream, CObject* baseline);
  virtual void ReadFromMessage(CMessageStream* stream);
  // Before a text read resets the object; it must leave property values as they are (a read
  // into an object that holds its defaults leaves the reset out).
  virtual void BeforeRead();
  virtual void AfterRead(CObjectSlot* replacementSlot);
  virtual void BeforeWrite();
  virtual void ResetAllPropertiesToDefault();
  virtual void CopyFrom(CObject* source);
  virtual uint32_t GetMemoryUsage();
  // Display name without prefixToRemove, a blank, then the value texts of the first two
  // visible descriptors, each followed by a blank.
  virtual void GetDescription(DString& out, const char* prefixToRemove);

  void ConstructOwnProperties();
  void DestructOwnProperties();
  // True for a null class.
  bool IsKindOf(const ClassInfo* info) const;
  CObject* CreateSameClass(int32_t a = 0, int32_t b = -1) const;
  // A new object of the same class with this object's values, or null when the class cannot
  // create objects.
  CObject* Clone(int32_t a = 0, int32_t b = -1);
  bool IsEqualTo(CObject* other);
  bool AllPropertiesDefault();

  CDynamicPropertyStore* GetDynamicPropertyStore() const { return m_pDynamicProperties; }
  void* GetDynamicPropertyStorage(const CProperty* descriptor) const;
  void* GetOrCreateDynamicPropertyStorage(CProperty* descriptor);
  void RemoveDynamicPropertyStorage(const CProperty* descriptor);

  // Persistence; these live with the text, binary and file code.
  void WriteText(CObjectFile* file, bool withHeader);
  void WriteBinary(CObjectFile* file);
  // holdsDefaults: the object is as its reset leaves it (an array slot just filled), so the
  // reset pass is left out; BeforeRead leaves property values alone, so the result is the same.
  bool ReadFromStream(CObjectFile* file, bool holdsDefaults = false);
  bool SaveToFile(const DString& name, uint32_t flags);
  bool LoadFromFile(const DString& name, uint32_t flags);
  // The text form in a new heap buffer (the caller frees it); outSize gets its length.
  void* WriteTextToMemory(uint32_t& outSize);

 protected:
  friend class CDynamicPropertyStore;
  CDynamicPropertyStore* m_pDynamicProperties = nullptr;

 private:
  static void RegisterProperties(ClassInfo* info);
};

// A registered class that no object can have: the class of the empty replacement slot.
class CClassThatCanNotBeConstructedOrDerivedFrom : public CObject {
  DECLARE_CLASS_INFO(CClassThatCanNotBeConstructedOrDerivedFrom, CObject)
 public:
  CClassThatCanNotBeConstructedOrDerivedFrom() = delete;
};

// One function without arguments that every text and binary read calls before it starts.
using ObjectReadHook = void (*)();
void SetObjectReadHook(ObjectReadHook hook);
bool HasObjectReadHook();
void CallObjectReadHook();
