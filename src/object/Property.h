// Property descriptors: one CProperty per reflected field of a registered class.
//
// A descriptor knows where its field lies in an object (a byte offset) and how large one
// value is, how the field is named and grouped in the editor, and how its value is
// constructed, reset, copied, compared, written and read in the text, binary and message
// forms. Each property kind derives from CProperty and supplies the value operations.
//
// The "object" that the field operations take is the address that the field offset is
// applied to: a CObject, or a dynamic-property storage block treated as an object whose field
// lies at the offset. Descriptors are owned by their class record; a derived class owns
// clones of its parent's descriptors, listed first in the parent's order.
#pragma once

#include <cstddef>
#include <cstdint>

#include "core/DString.h"

class CObject;
class CObjectFile;
class CMessageStream;
class CPropertyWindow;
class CPropertyVisitor;
class CJWindow;
class ClassInfo;

// Byte offset of a data member, for the registration function of its class (which may name
// private members). Registered classes are polymorphic, where offsetof is conditionally
// supported; every compiler this builds with supports it for classes without virtual bases.
#define PROPERTY_OFFSET(Class, member)                        \
  ([]() -> uint32_t {                                         \
    _Pragma("GCC diagnostic push");                           \
    _Pragma("GCC diagnostic ignored \"-Winvalid-offsetof\""); \
    return static_cast<uint32_t>(offsetof(Class, member));    \
    _Pragma("GCC diagnostic pop");                            \
  }())

// Editor visibility of a descriptor.
enum : uint32_t {
  kPropertyHidden = 0,
  kPropertyShown = 1,
  kPropertyRunTimeState = 3,
  kPropertyQuorbinOnly = 4,  // shown when the application says so; this game always does
};

class CProperty {
 public:
  // registeredName: "Category/Name" or "Name"; split at the first '/'.
  CProperty(const char* registeredName, const char* units, uint32_t fieldOffset, uint32_t elementSize,
            uint32_t visibility);
  CProperty(const CProperty& other);
  CProperty& operator=(const CProperty&) = delete;
  virtual ~CProperty();

  virtual CProperty* Clone() = 0;
  // False for the kinds that hold containers or owned objects.
  virtual bool IsPlainValue() = 0;
  virtual void CreateEditor(CPropertyWindow* window, void* object, CProperty* rowDescriptor,
                            const DString& rowLabel);
  virtual void AddEditorButtons(CPropertyWindow* window, void* object);
  virtual void CopyValue(void* destination, void* source, CProperty* descriptor) = 0;
  virtual bool ValuesEqual(void* a, void* b, CProperty* descriptor);
  virtual void ConstructField(void* object);
  virtual void DestructField(void* object);
  virtual void ResetToDefault(void* object) = 0;
  // Lets contained objects finish after a text load; withReplacementSlot: they get an empty
  // replacement slot, else none.
  virtual void AfterRead(void* object, bool withReplacementSlot);
  virtual void ValueToText(void* object, DString& out) = 0;
  // file is null when the text does not come from a file.
  virtual void ValueFromText(void* object, const DString& text, CObjectFile* file) = 0;
  // ValueFromText into an array slot that its array has just filled (constructed and reset)
  // and nothing has changed since: a kind whose text read resets its value first may leave
  // that reset out. Base: ValueFromText.
  virtual void ReadFreshValue(void* object, const DString& text, CObjectFile* file);
  // One name=value line of the text form; lineStart is the file position of the line.
  virtual void ReadText(void* object, const DString& name, const DString& value, CObjectFile* file,
                        int32_t lineStart);
  virtual bool ShouldWrite(void* object);
  // Base false, so a kind without a default is always written.
  virtual bool IsDefault(void* object);
  // The name and "=", without ending the line.
  virtual void WriteName(void* object, CObjectFile* file);
  // ValueToText, then the line end.
  virtual void WriteTextValue(void* object, CObjectFile* file);
  virtual void WriteBinary(void* object, CObjectFile* file) = 0;
  virtual bool ReadBinary(void* object, CObjectFile* file) = 0;
  virtual void WriteMessage(void* object, CMessageStream* stream, void* baseline);
  virtual void ReadMessage(void* object, CMessageStream* stream);
  // The bits of the field that this descriptor owns (bit-flag kinds); base 0.
  virtual uint32_t GetBitMask();
  // Whether the descriptor claims a line whose name is not its own.
  virtual bool MatchesName(const DString& name);
  virtual void VisitReferences(void* object);
  virtual void AcceptVisitor(void* object, CPropertyVisitor* visitor);
  // Uninitialised storage for one value (element size bytes) / count values. Null when the
  // size does not fit or the heap is exhausted.
  virtual void* AllocElement();
  virtual void FreeElement(void* storage);
  virtual void* AllocArray(uint32_t count);
  virtual void FreeArray(void* storage);
  // Slot storage for arrays, for kinds whose AllocArray would construct objects: raw storage
  // for count elements, each slot constructed when it is filled and destroyed when it is
  // emptied. Kinds without it (the base) answer false and arrays use AllocArray.
  virtual bool HasSlotStorage();
  virtual void* AllocSlots(uint32_t count);
  virtual void FreeSlots(void* storage);
  virtual void ConstructSlot(void* slot);
  virtual void DestroySlot(void* slot);
  // Copies the element size of the second pair in bytes.
  virtual void CopyElement(void* destination, const void* source);
  virtual void WriteXmlElement(void* object, CObjectFile* file);

  // Texts.
  const DString& GetNameField() const { return m_Name; }
  const DString& GetName() const { return m_Name; }
  const DString& GetDescription() const { return m_Description; }
  void SetDescription(const DString& description) { m_Description = description; }
  void SetDescription(const char* description);
  const DString& GetOldName() const { return m_OldName; }
  void SetOldName(const DString& name) { m_OldName = name; }
  void SetOldName(const char* name);
  const DString& GetCategory() const { return m_Category; }
  void SetCategory(const DString& category) { m_Category = category; }
  void SetCategory(const char* category);
  const DString& GetUnits() const { return m_Units; }
  void SetUnits(const char* units);

  // Editor visibility: the stored value, except that kPropertyQuorbinOnly gives 1.
  uint32_t GetVisibility() const;
  uint32_t GetRawVisibility() const { return m_Visibility; }
  void SetVisibility(uint32_t visibility) { m_Visibility = visibility; }
  bool IsHiddenRow() const { return m_bHiddenRow != 0; }
  void SetHiddenRow(bool hidden) { m_bHiddenRow = hidden ? 1 : 0; }

  // Layout of the field.
  uint32_t GetFieldOffset() const { return m_FieldOffset; }
  uint32_t GetElementSize() const { return m_ElementSize; }
  uint32_t GetElementOffset2() const { return m_FieldOffset2; }
  uint32_t GetElementSize2() const { return m_ElementSize2; }
  void SetElementLayout2(uint32_t offset, uint32_t size) {
    m_FieldOffset2 = offset;
    m_ElementSize2 = size;
  }
  char* FieldAddress(void* object) const { return static_cast<char*>(object) + m_FieldOffset; }
  template <typename T>
  T& Field(void* object) const {
    return *reinterpret_cast<T*>(FieldAddress(object));
  }

  // The four save switches, all on at construction.
  bool WritesText() const { return m_bWriteText != 0; }
  bool WritesBinary() const { return m_bWriteBinary != 0; }
  bool SavedWithoutReferences() const { return m_bSaveWithoutReferences != 0; }
  bool SavedWithReferences() const { return m_bSaveWithReferences != 0; }
  void SetWritesText(bool on) { m_bWriteText = on ? 1 : 0; }
  void SetWritesBinary(bool on) { m_bWriteBinary = on ? 1 : 0; }
  void SetSavedWithoutReferences(bool on) { m_bSaveWithoutReferences = on ? 1 : 0; }
  void SetSavedWithReferences(bool on) { m_bSaveWithReferences = on ? 1 : 0; }
  // Whether the descriptor is saved in a file that keeps (or keeps no) object references.
  bool IsSavedIn(bool fileKeepsReferences) const {
    return fileKeepsReferences ? SavedWithReferences() : SavedWithoutReferences();
  }

  // The two words given to ClassInfo::AddProperty; container kinds hand them to their
  // element descriptors.
  int32_t GetAddWord1() const { return m_AddWord1; }
  int32_t GetAddWord2() const { return m_AddWord2; }
  void SetAddWords(int32_t first, int32_t second) {
    m_AddWord1 = first;
    m_AddWord2 = second;
  }

  // Dynamic properties.
  bool IsDynamic() const { return m_bDynamic != 0; }
  void SetDynamic(bool dynamic) { m_bDynamic = dynamic ? 1 : 0; }
  void RegisterAsDynamicOf(ClassInfo* owner, uint32_t flag);
  bool IsAttachedTo(CObject* object) const;
  void RemoveFromObject(CObject* object);
  // The object's storage block of this dynamic property, created when absent.
  void* GetOrCreateStorage(CObject* object);

 protected:
  DString m_Name;
  DString m_Description;
  DString m_Category;
  uint32_t m_FieldOffset;
  uint32_t m_ElementSize;
  uint8_t m_bWriteText = 1;
  uint8_t m_bWriteBinary = 1;
  uint8_t m_bSaveWithoutReferences = 1;
  uint8_t m_bSaveWithReferences = 1;
  uint32_t m_FieldOffset2;
  uint32_t m_ElementSize2;
  int32_t m_AddWord1 = 0;
  int32_t m_AddWord2 = -1;
  uint32_t m_Visibility;
  DString m_OldName;
  DString m_Units;
  uint8_t m_bDynamic = 0;
  uint8_t m_bHiddenRow = 0;
};

// Static object that attaches a descriptor as a dynamic property of a class at start-up.
class CDynamicPropertyRegistrar {
 public:
  CDynamicPropertyRegistrar(CProperty* descriptor, ClassInfo* owner, uint32_t flag, const char* helpText);
};

// Base of the editor rows that descriptors create for the property window. It carries the
// clipboard commands common to every property editor.
class CPropertyEditor {
 public:
  // object: the edited object or storage block; rowDescriptor: the descriptor whose
  // category chooses the page (null: the edited descriptor).
  CPropertyEditor(CProperty* descriptor, void* object, CPropertyWindow* window, uint32_t flags,
                  CProperty* rowDescriptor = nullptr);
  CPropertyEditor(const CPropertyEditor&) = delete;
  CPropertyEditor& operator=(const CPropertyEditor&) = delete;
  virtual ~CPropertyEditor();

  virtual void BuildControls(bool enabled) = 0;
  // A control's notification (code 0 clicked or pressed, 1 value entered); true when handled.
  virtual bool OnControlEvent(CJWindow* control, int32_t code) = 0;
  // Each command answers whether it applies; with queryOnly it changes nothing.
  virtual bool Cut(bool queryOnly);
  virtual bool Copy(bool queryOnly);
  virtual bool Paste(bool queryOnly);
  virtual bool Clear(bool queryOnly);
  virtual bool IsEditable();
  virtual void SetEnabled(bool enabled) = 0;
  // Shows the field's current value in the controls.
  virtual void UpdateFromValue() = 0;

  void SetValueText(const DString& text);
  CJWindow* GetCategoryPage();
  void OpenPropertyWindowOnTargets();

  CProperty* GetDescriptor() const { return m_pDescriptor; }
  CProperty* GetRowDescriptor() const { return m_pRowDescriptor; }
  void* GetObject() const { return m_pObject; }
  CPropertyWindow* GetWindow() const { return m_pWindow; }
  uint32_t GetFlags() const { return m_Flags; }
  CJWindow* GetLabelWindow() const { return m_pLabelWindow; }
  void SetLabelWindow(CJWindow* label) { m_pLabelWindow = label; }

 protected:
  CJWindow* m_pLabelWindow = nullptr;
  CPropertyWindow* m_pWindow;
  void* m_pObject;
  CProperty* m_pDescriptor;
  CProperty* m_pRowDescriptor;
  uint32_t m_Flags;
};
