// Class records. Every class that is stored, edited or created by name has one ClassInfo:
// its registered name, display texts, version, parent, object size, abstract flag, create
// functions and its ordered property descriptors, inherited ones first in the parent's order.
//
// A record is built on first use by the class's static getter SGetClassInfo, which asks for
// the parent's record first, so a parent is always complete before its children. The final
// version is declared version + 7 x own descriptors + 3 x the parent's final version, so that
// adding a property to a class or to any ancestor changes the version of every binary record
// that depends on it.
//
// A class joins the registry only through the two macros below: DECLARE_CLASS_INFO in the
// class body, and one of the IMPLEMENT_* macros in its source file (which also places the
// static registrar that lists the class). The implement macros refuse, at compile time, a
// class that did not declare itself or that names a parent it does not derive from.
#pragma once

#include <cstdint>
#include <new>
#include <type_traits>

#include "core/DString.h"
#include "core/PointerArray.h"
#include "object/NamedList.h"

class CObject;
class CProperty;
class ClassInfo;

using CreateObjectFunction = CObject* (*)(int32_t a, int32_t b);
// Makes count constructed objects in one block (element stride: the object size).
using CreateObjectArrayFunction = CObject* (*)(uint32_t count, int32_t a, int32_t b);
// Destroys and frees a block made by the create-array function.
using DestroyObjectArrayFunction = void (*)(CObject* first, uint32_t count);
// Constructs one object in place in raw storage of the object size.
using ConstructObjectAtFunction = CObject* (*)(void* storage);
using RegisterPropertiesFunction = void (*)(ClassInfo* info);
using ClassInfoGetter = ClassInfo* (*)();

// What a class's objects can do beyond the level, screen or object that holds them. A class
// declares it where it is registered (SetOutsideReach in its property registration, or
// RegisterOutsideReach as the registration); data from outside the shipped set keeps no
// object of a class that reaches anywhere (game/LevelSet.h).
enum : uint32_t {
  kReachEndsGame = 0x1,       // ends the run
  kReachOpensWindows = 0x2,   // editor windows, the desktop's browser
  kReachPlayerData = 0x4,     // saves or deletes player data
  kReachUploads = 0x8,        // sends data off the machine
  kReachRunsPrograms = 0x10,  // starts another program
  kReachWritesFiles = 0x20,   // writes files other than player data
};

// Descriptors attached to a class at run time, each with a flag. The global container owns
// every dynamic descriptor once and deletes them at exit.
class CDynamicPropertyContainer : public SortableVirtualArray {
 public:
  explicit CDynamicPropertyContainer(bool owner = false) : m_bOwner(owner) {}
  CDynamicPropertyContainer(const CDynamicPropertyContainer&) = delete;
  CDynamicPropertyContainer& operator=(const CDynamicPropertyContainer&) = delete;
  ~CDynamicPropertyContainer() override;

  // Appends unless the descriptor is already held; true when appended.
  bool Add(CProperty* descriptor, uint32_t flag);
  bool Contains(const CProperty* descriptor) const;
  CProperty* GetProperty(int32_t index) const;
  uint32_t GetFlag(int32_t index) const;
  // By name, then by a non-empty old name, both without case; null when neither matches.
  CProperty* FindByName(const DString& name) const;

  const char* GetItemNameText(int32_t index) const override;
  DString GetItemName(int32_t index) const override;
  int32_t GetCount() const override;

 private:
  struct Entry {
    CProperty* m_pProperty;
    uint32_t m_Flag;
  };
  TPointerArray<Entry> m_Entries;
  bool m_bOwner;
};

// The container that holds every dynamic descriptor once.
CDynamicPropertyContainer& GetGlobalDynamicPropertyContainer();

class ClassInfo : public SortableVirtualArray {
 public:
  // The registering constructor: stores the record's address in *recordVariable before
  // anything else can ask for it, clones the parent's descriptors, joins the parent's
  // children, takes the parent's dynamic descriptors, runs the property registration and
  // computes the final version. parent is null only for CObject.
  ClassInfo(ClassInfo** recordVariable, const char* name, float declaredVersion, ClassInfo* parent,
            uint32_t objectSize, bool isAbstract, CreateObjectFunction create,
            CreateObjectArrayFunction createArray, RegisterPropertiesFunction registerProperties,
            DestroyObjectArrayFunction destroyArray = nullptr,
            ConstructObjectAtFunction constructAt = nullptr);
  ClassInfo(const ClassInfo&) = delete;
  ClassInfo& operator=(const ClassInfo&) = delete;
  ~ClassInfo() override;

  // Registration (from the property-registration function).
  // Stores the two words in the descriptor and appends it; a null descriptor (a failed
  // allocation) is appended as a null entry.
  void AddProperty(CProperty* descriptor, int32_t word1 = 0, int32_t word2 = -1);
  CProperty* GetLastProperty() const;
  void SetCategory(const char* category);
  void AppendSubcategory(const char* text);
  void SetDisplayName(const char* displayName);
  void SetDescription(const char* description);
  void AddAlias(const char* oldName);
  void AddIgnoredPropertyName(const char* name);
  void SetStrict(bool strict) { m_bStrict = strict ? 1 : 0; }
  void SetOutsideReach(uint32_t reach) { m_OutsideReach = reach; }

  // Queries.
  const char* GetName() const { return m_Name; }
  // The name without its leading 'C' when a capital letter follows ("CObject" -> "Object").
  const char* GetNameWithoutPrefix() const;
  // The display name (generated from the name when none is set, with a blank before every
  // later capital), with textToRemove cut from its end, or else its first occurrence.
  void GetDisplayName(DString& out, const char* textToRemove = nullptr) const;
  const DString& GetDescription() const { return m_Description; }
  const DString& GetCategory() const { return m_Category; }
  const DString& GetEditorCategory() const { return m_EditorCategory; }
  bool IsStrict() const { return m_bStrict != 0; }
  // The class's own reach and every ancestor's.
  uint32_t GetOutsideReach() const {
    uint32_t reach = 0;
    for (const ClassInfo* info = this; info != nullptr; info = info->m_pParent) reach |= info->m_OutsideReach;
    return reach;
  }
  // True when other is this record or one of its ancestors, and for null.
  bool IsDerivedFrom(const ClassInfo* other) const;
  ClassInfo* GetParent() const { return m_pParent; }
  float GetVersion() const { return m_Version; }
  uint32_t GetObjectSize() const { return m_ObjectSize; }
  bool IsAbstract() const { return m_bAbstract != 0; }
  uint32_t GetPropertyCount() const { return m_PropertyCount; }
  uint32_t GetInheritedPropertyCount() const { return m_InheritedCount; }
  CProperty* GetProperty(uint32_t index) const {
    return index < m_PropertyCount ? m_Properties[index] : nullptr;
  }
  CDynamicPropertyContainer* GetDynamicPropertyContainer() { return &m_DynamicProperties; }
  int32_t GetClassListIndex() const;
  uint32_t GetChildCount() const { return m_Children.GetCount(); }
  ClassInfo* GetChild(uint32_t index) const {
    return index < m_Children.GetCount() ? m_Children[index] : nullptr;
  }
  uint32_t GetAliasCount() const { return m_Aliases.GetCount(); }
  const char* GetAlias(uint32_t index) const { return m_Aliases[index]; }
  bool HasAlias(const char* name) const;
  bool IsIgnoredPropertyName(const char* name) const;
  void* GetPluginLibrary() const { return m_pPluginLibrary; }
  void SetPluginLibrary(void* library) { m_pPluginLibrary = library; }

  // Descriptor lookup by name, then by old name, without case. A program-wide cursor (the
  // index after the last match by name) is tried first, so reading lines in property order
  // finds each descriptor at the first try. outIndex gets the index or -1.
  CProperty* FindProperty(const DString& name, int32_t* outIndex = nullptr) const;
  CProperty* FindProperty(const char* name, int32_t* outIndex = nullptr) const;
  CProperty* FindPropertyByMatch(const DString& name) const;
  // The descriptor with the smallest field offset greater than offset, or null.
  CProperty* FindPropertyAfterOffset(uint32_t offset) const;

  // Null for abstract classes and classes without the function.
  CObject* CreateObject(int32_t a = 0, int32_t b = -1) const;
  CObject* CreateObjectArray(uint32_t count, int32_t a = 0, int32_t b = -1) const;
  void DestroyObjectArray(CObject* first, uint32_t count) const;
  bool CanCreateArrays() const { return m_CreateArray != nullptr && m_DestroyArray != nullptr; }
  // Null for abstract classes and classes without the function; the object is destroyed with
  // its (virtual) destructor and its storage freed by the caller.
  CObject* ConstructObjectAt(void* storage) const;
  bool CanConstructInPlace() const { return m_ConstructAt != nullptr; }
  uint32_t CountConcreteDescendants() const;

  // Marks the descriptor dynamic and attaches it to this class and every class below it.
  void RegisterDynamicProperty(CProperty* descriptor, uint32_t flag);

  // The list of descriptors, for the list machinery.
  const char* GetItemNameText(int32_t index) const override;
  DString GetItemName(int32_t index) const override;
  int32_t GetCount() const override { return static_cast<int32_t>(m_PropertyCount); }

 private:
  void InheritParentProperties();
  void ComputeVersion(float declaredVersion);

  const char* m_Name;
  DString m_DisplayName;
  float m_Version = 0.0f;
  DString m_Description;
  DString m_Category;
  DString m_EditorCategory;
  uint8_t m_bStrict = 0;
  uint32_t m_OutsideReach = 0;
  void* m_pPluginLibrary = nullptr;
  ClassInfo* m_pParent;
  TPointerArray<ClassInfo*> m_Children;
  CDynamicPropertyContainer m_DynamicProperties;
  uint32_t m_PropertyCount = 0;
  uint32_t m_InheritedCount = 0;
  uint8_t m_bAbstract;
  uint32_t m_ObjectSize;
  TPointerArray<const char*> m_Aliases;
  TPointerArray<const char*> m_IgnoredPropertyNames;
  CreateObjectFunction m_Create;
  CreateObjectArrayFunction m_CreateArray;
  DestroyObjectArrayFunction m_DestroyArray;
  ConstructObjectAtFunction m_ConstructAt;
  CProperty** m_Properties = nullptr;
};

// Static object per class: builds the record and lists it in the class list.
class CClassRegistrar {
 public:
  explicit CClassRegistrar(ClassInfoGetter getter);
};

// The registration of a class without properties of its own that reaches beyond its level.
template <uint32_t Reach>
void RegisterOutsideReach(ClassInfo* info) {
  info->SetOutsideReach(Reach);
}

namespace classinfo_detail {
template <typename T>
CObject* CreateOne(int32_t, int32_t) {
  return new T;
}
template <typename T>
CObject* CreateArray(uint32_t count, int32_t, int32_t) {
  return count ? new T[count] : nullptr;
}
template <typename T>
void DestroyArray(CObject* first, uint32_t) {
  delete[] static_cast<T*>(first);
}
template <typename T>
CObject* ConstructAt(void* storage) {
  return ::new (storage) T;
}
}  // namespace classinfo_detail

// In the body of every registered class, with its direct parent.
#define DECLARE_CLASS_INFO(Class, Parent)                                     \
 public:                                                                      \
  using ThisClass = Class;                                                    \
  using ParentClass = Parent;                                                 \
  static ClassInfo* SGetClassInfo();                                          \
  ClassInfo* GetClassInfo() const override { return Class::SGetClassInfo(); } \
                                                                              \
 private:

#define CLASS_INFO_CHECKS_(Class)                                                                           \
  static_assert(std::is_same_v<Class::ThisClass, Class>,                                                    \
                #Class " must declare DECLARE_CLASS_INFO in its body");                                     \
  static_assert(std::is_base_of_v<Class::ParentClass, Class> && !std::is_same_v<Class::ParentClass, Class>, \
                #Class " must derive from the parent it declares");                                         \
  static_assert(std::is_base_of_v<CObject, Class>, #Class " must derive from CObject");                     \
  static_assert(alignof(Class) <= 8, #Class " needs more alignment than object blocks give")

#define CLASS_INFO_GETTER_(Class, name, version, isAbstract, create, createArray, registerFn, destroyArray, \
                           constructAt)                                                                     \
  ClassInfo* Class::SGetClassInfo() {                                                                       \
    static ClassInfo* s_pRecord = nullptr;                                                                  \
    if (!s_pRecord)                                                                                         \
      new ClassInfo(&s_pRecord, name, version, Class::ParentClass::SGetClassInfo(),                         \
                    static_cast<uint32_t>(sizeof(Class)), isAbstract, create, createArray, registerFn,      \
                    destroyArray, constructAt);                                                             \
    return s_pRecord;                                                                                       \
  }                                                                                                         \
  static CClassRegistrar s_ClassRegistrar_##Class(&Class::SGetClassInfo)

// A concrete class. registerFn: the property-registration function, or nullptr.
#define IMPLEMENT_CLASS(Class, version, registerFn)                                      \
  CLASS_INFO_CHECKS_(Class);                                                             \
  CLASS_INFO_GETTER_(Class, #Class, version, false, &classinfo_detail::CreateOne<Class>, \
                     &classinfo_detail::CreateArray<Class>, registerFn,                  \
                     &classinfo_detail::DestroyArray<Class>, &classinfo_detail::ConstructAt<Class>)

// A class that cannot be created by name.
#define IMPLEMENT_ABSTRACT_CLASS(Class, version, registerFn) \
  CLASS_INFO_CHECKS_(Class);                                 \
  CLASS_INFO_GETTER_(Class, #Class, version, true, nullptr, nullptr, registerFn, nullptr, nullptr)

// A concrete class registered under a name other than its C++ name.
#define IMPLEMENT_CLASS_NAMED(Class, name, version, registerFn)                        \
  CLASS_INFO_CHECKS_(Class);                                                           \
  CLASS_INFO_GETTER_(Class, name, version, false, &classinfo_detail::CreateOne<Class>, \
                     &classinfo_detail::CreateArray<Class>, registerFn,                \
                     &classinfo_detail::DestroyArray<Class>, &classinfo_detail::ConstructAt<Class>)
