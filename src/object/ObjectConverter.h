// Object converters: small static objects that know how to turn an object of one class into
// a new object of another (an old statement into its newer form, say). Each joins one
// program-wide list when it is constructed; the editors walk the list to offer the
// conversions that apply to the object at hand.
#pragma once

#include "core/DString.h"

class ClassInfo;
class CObject;

class CObjectConverter {
 public:
  CObjectConverter();
  virtual ~CObjectConverter();
  CObjectConverter(const CObjectConverter&) = delete;
  CObjectConverter& operator=(const CObjectConverter&) = delete;

  // Whether the converter applies to the object: when it does, the name to offer it under
  // and the class of the object Convert would make.
  virtual bool Describe(CObject* object, DString& name, ClassInfo*& producedClass) = 0;
  // A new object made from the object, owned by the caller; null when it cannot be made.
  // The object itself is left as it was.
  virtual CObject* Convert(CObject* object) = 0;

  CObjectConverter* GetNext() const { return m_pNext; }

 private:
  CObjectConverter* m_pNext = nullptr;
};

// The most recently registered converter first; null when none is registered.
CObjectConverter* GetFirstSelfRegisteredFactory();
