// The program-wide list of class records.
//
// Static registrars fill it before the program proper starts; the game base sorts it once at
// start-up, after which lookups by name are binary searches (every later addition makes the
// list unsorted again and lookups linear). Objects are created by class name, since text
// files name the class of every stored object. Plug-in libraries may add classes at run
// time: a record replaces a listed one of the same name only with a higher version.
//
// Lookup order: the name (the last match counts while unsorted), then every record's alias
// names, then, for a name not beginning with 'C', "C" + name ("PropButton" finds
// "CPropButton").
#pragma once

#include <cstdint>

#include "core/DString.h"
#include "object/ClassInfo.h"
#include "object/NamedList.h"

class CObject;

class CClassList : public SortableVirtualArray {
 public:
  CClassList() = default;
  CClassList(const CClassList&) = delete;
  CClassList& operator=(const CClassList&) = delete;
  // Frees each plug-in library once and deletes the records.
  ~CClassList() override;

  // False (nothing changes) when a listed record of that name has a version not below it.
  bool AddClass(ClassInfo* record, void* library);
  // Sorts by name without case and marks the list sorted.
  void Sort();
  ClassInfo* Find(const char* name, int32_t* outIndex = nullptr) const;
  ClassInfo* Find(const DString& name, int32_t* outIndex = nullptr) const;
  // reportErrors: an unknown or abstract class ends the program through the fatal report;
  // without it the answer is null.
  CObject* CreateObjectByName(const char* name, int32_t a, int32_t b, bool reportErrors) const;
  CObject* CreateObjectByName(const DString& name, int32_t a, int32_t b, bool reportErrors) const;
  ClassInfo* GetClassAt(int32_t index) const;
  const char* GetNameAt(int32_t index) const;
  CObject* CreateObjectAt(int32_t index, int32_t a = 0, int32_t b = -1) const;
  int32_t IndexOf(const ClassInfo* record) const;

  // Loads one plug-in library; true when it was kept (it supplied a new class).
  bool LoadClassPlugin(const char* fileName);
  // Every file matching the pattern ("folder/*.so"); answers how many libraries were kept.
  int32_t LoadClassPlugins(const char* pattern);
  // Writes "Class List.txt": the class tree from CObject down, children by name.
  bool WriteClassListFile();

  // The list operations over the records. The hint has no default here, so that Find(name)
  // is the record lookup above for every compiler.
  int32_t Find(const DString& name, int32_t hint) const override {
    return SortableVirtualArray::Find(name, hint);
  }
  int32_t Find(const char* name, int32_t hint) const override {
    return SortableVirtualArray::Find(name, hint);
  }
  const char* GetItemNameText(int32_t index) const override;
  DString GetItemName(int32_t index) const override;
  int32_t GetCount() const override { return static_cast<int32_t>(m_Count); }
  // Takes the record out (it is not deleted); its library is freed when it supplies no
  // other listed record.
  void RemoveAt(int32_t index) override;

 private:
  int32_t FindIndex(const char* name) const;

  ClassInfo** m_Records = nullptr;
  uint32_t m_Count = 0;
};

CClassList* GetClassList();

// Names of the two functions a class plug-in library exports (extern "C"):
// uint32_t GetNumClasses(); ClassInfo* GetClassInfo(uint32_t index);
#define CLASS_PLUGIN_COUNT_EXPORT "GetNumClasses"
#define CLASS_PLUGIN_RECORD_EXPORT "GetClassInfo"
