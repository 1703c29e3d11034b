// Pointers that become null when their target dies.
//
// A holder keeps the pointer; every target that holders point at carries, as a dynamic
// property, an array of those holders. When the target is destroyed its dynamic properties
// go with it, the owning pointer property deletes the array, and the array tells each holder,
// the most recently added first, that its target is gone. The target's class needs no
// change: the two array properties are attached to CObject and so to every class.
//
// Holders must be cleared (PointAt(null)) before they are destroyed, or their target's array
// keeps a stale entry. Two array classes keep two kinds of holders apart.
#pragma once

#include <cstdint>

#include "core/PointerArray.h"
#include "object/ClassInfo.h"
#include "object/Object.h"

class CProperty;

class CPointerToBeNulled {
 public:
  CPointerToBeNulled() = default;
  CPointerToBeNulled(const CPointerToBeNulled&) = delete;
  CPointerToBeNulled& operator=(const CPointerToBeNulled&) = delete;
  virtual ~CPointerToBeNulled();
  // The target is being destroyed: forget it without touching any array.
  virtual void OnTargetDestroyed() = 0;

  CObject* GetTarget() const { return m_pTarget; }

 protected:
  // Leaves the old target's array, stores target and joins its array, created on first use
  // through the dynamic property arrayProperty. Null only leaves.
  void PointAt(CObject* target, CProperty* arrayProperty);
  void ForgetTarget() { m_pTarget = nullptr; }

  CObject* m_pTarget = nullptr;
};

// The plain holder: a pointer that reads null once its target has died.
class CWeakObjectPointer : public CPointerToBeNulled {
 public:
  CWeakObjectPointer() = default;
  ~CWeakObjectPointer() override;
  void Set(CObject* target);
  CObject* Get() const { return m_pTarget; }
  void OnTargetDestroyed() override { ForgetTarget(); }
};

class CBasePointerToBeNulledArray : public CObject {
  DECLARE_CLASS_INFO(CBasePointerToBeNulledArray, CObject)
 public:
  CBasePointerToBeNulledArray() { ConstructOwnProperties(); }
  ~CBasePointerToBeNulledArray() override;

  void Add(CPointerToBeNulled* holder);
  // Removes the first entry equal to holder; nothing when absent.
  void Remove(CPointerToBeNulled* holder);
  // Tells every holder, the last added first, then frees the storage.
  void ClearAll();
  uint32_t GetCount() const { return m_Holders.GetCount(); }

  // The array that target carries through arrayProperty, or null.
  static CBasePointerToBeNulledArray* GetArrayOf(CObject* target, CProperty* arrayProperty);

 private:
  TPointerArray<CPointerToBeNulled*> m_Holders;
};

class CPointerToBeNulledArray : public CBasePointerToBeNulledArray {
  DECLARE_CLASS_INFO(CPointerToBeNulledArray, CBasePointerToBeNulledArray)
 public:
  CPointerToBeNulledArray() { ConstructOwnProperties(); }
  ~CPointerToBeNulledArray() override { DestructOwnProperties(); }
  // "PointerToBeNulledArray", attached to every class.
  static CProperty* GetDynamicProperty();
};

class CTargetPointerToBeNulledArray : public CBasePointerToBeNulledArray {
  DECLARE_CLASS_INFO(CTargetPointerToBeNulledArray, CBasePointerToBeNulledArray)
 public:
  CTargetPointerToBeNulledArray() { ConstructOwnProperties(); }
  ~CTargetPointerToBeNulledArray() override { DestructOwnProperties(); }
  // "TargetPointerToBeNulledArray", attached to every class.
  static CProperty* GetDynamicProperty();
};
