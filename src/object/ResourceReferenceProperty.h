// Resource references: a field that names one item of a named list (the sound a button
// plays, the blit type of a renderer, the font family of a text). In memory the field is the
// item's index (int32_t, -1 for none); in files it is the item's name.
//
// A name read from text must be found: a missing one ends the program with the list's
// not-found report, whose "referenced by" line names the file and the property
// ("Levels/One.Level:Sounds/Start Sound"), unless the descriptor falls back to its default
// item. Defaults are found the same way, with the program itself named as the source. A name
// missing from a binary file is not reported; the field becomes -1.
#pragma once

#include <cstdint>

#include "object/Property.h"

class VirtualArray;
class CObject;

class CResourceReferencePropertyBase : public CProperty {
 public:
  // Receives the object (or storage block) and every resolved index instead of the store.
  using Setter = void (*)(void* object, int32_t index);

  // The second field offset is accepted and ignored.
  CResourceReferencePropertyBase(const char* name, uint32_t offset, uint32_t size, uint32_t offsetAgain,
                                 uint32_t visibility, const char* defaultName, Setter setter,
                                 bool listOption);

  virtual VirtualArray* GetList(void* object) = 0;

  // Resolves a name (blank: item 0) and stores the index.
  void SetFromName(void* object, const DString& name);
  // 0 without a default name; otherwise the default's index in the object's list, -1 when
  // the list does not hold it. No report is made.
  int32_t GetDefaultIndex(void* object);
  void SetIndex(void* object, int32_t index);
  int32_t GetIndex(void* object) const { return Field<int32_t>(const_cast<void*>(object)); }

  // Dynamic use: the storage block's index, or the default index when the object has none.
  int32_t GetDynamicValue(CObject* object);
  void SetDynamicValue(CObject* object, int32_t index);

  void SetFallBackToDefault(bool on) { m_bFallBackToDefault = on; }
  bool FallsBackToDefault() const { return m_bFallBackToDefault; }
  bool GetListOption() const { return m_bListOption; }
  // The width in pixels the reference editor gives its list control; -1: its own.
  int32_t GetPreferredEditorWidth() const { return m_PreferredEditorWidth; }
  void SetPreferredEditorWidth(int32_t width) { m_PreferredEditorWidth = width; }
  const char* GetDefaultName() const { return m_pDefaultName; }
  Setter GetSetter() const { return m_pSetter; }

  bool IsPlainValue() override { return true; }
  // The row chooses among the list's items; the editors install it.
  void CreateEditor(CPropertyWindow* window, void* object, CProperty* rowDescriptor,
                    const DString& rowLabel) override;
  void CopyValue(void* destination, void* source, CProperty* descriptor) override;
  bool ValuesEqual(void* a, void* b, CProperty* descriptor) override;
  void ResetToDefault(void* object) override;
  bool IsDefault(void* object) override;
  bool ShouldWrite(void*) override { return true; }
  void ValueToText(void* object, DString& out) override;
  void ValueFromText(void* object, const DString& text, CObjectFile* file) override;
  void WriteBinary(void* object, CObjectFile* file) override;
  bool ReadBinary(void* object, CObjectFile* file) override;
  void WriteMessage(void* object, CMessageStream* stream, void* baseline) override;
  void ReadMessage(void* object, CMessageStream* stream) override;
  void VisitReferences(void* object) override;
  void AcceptVisitor(void* object, CPropertyVisitor* visitor) override;

  // The source that not-found reports name for a default of the program's own.
  static const DString& GetProgramDefaultSource();

 private:
  bool HasDefaultName() const { return m_pDefaultName && *m_pDefaultName; }

  const char* m_pDefaultName;  // not owned; null or empty: item 0
  bool m_bListOption;
  bool m_bFallBackToDefault = false;
  int32_t m_PreferredEditorWidth = -1;
  Setter m_pSetter;
};

// The list is one list for every object.
class CResourceReferenceProperty : public CResourceReferencePropertyBase {
 public:
  CResourceReferenceProperty(const char* name, uint32_t offset, uint32_t size, uint32_t offsetAgain,
                             VirtualArray* list, uint32_t visibility, const char* defaultName,
                             Setter setter = nullptr, bool listOption = false);

  CProperty* Clone() override { return new CResourceReferenceProperty(*this); }
  VirtualArray* GetList(void*) override { return m_pList; }

 private:
  VirtualArray* m_pList;  // not owned; lists live for the whole run
};

// The list is a VirtualArray member of the owning object.
class CMemberResourceReferenceProperty : public CResourceReferencePropertyBase {
 public:
  CMemberResourceReferenceProperty(const char* name, uint32_t offset, uint32_t size, uint32_t offsetAgain,
                                   uint32_t listMemberOffset, int32_t, int32_t, uint32_t visibility,
                                   const char* defaultName, Setter setter = nullptr, bool listOption = false);

  CProperty* Clone() override { return new CMemberResourceReferenceProperty(*this); }
  VirtualArray* GetList(void* object) override;

 private:
  uint32_t m_ListMemberOffset;
};
