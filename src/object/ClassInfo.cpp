/*
 * Builds the tree of class records and searches their descriptors. A constructor takes over what
 * the parent holds at that moment, lets the registration function append the class's own
 * descriptors and then fixes the version, so a later AddProperty on a parent does not reach
 * children already built; RegisterDynamicProperty does, by walking down the tree. Ordinary
 * descriptors are cloned and owned per record, while dynamic ones are shared pointers owned by the
 * global container. The two exact-name lookups share one cursor, which they change even on a const
 * record.
 */
#include "object/ClassInfo.h"

#include <string>

#include "core/CharRoutines.h"
#include "object/ClassList.h"
#include "object/ObjectText.h"
#include "object/Property.h"

namespace {

// Index after the last match by name, shared by every class: reading an object whose lines
// follow its class's property order finds each descriptor at the first try.
uint32_t g_FindPropertyCursor = 0;

bool IsUpper(char c) { return c >= 'A' && c <= 'Z'; }

}  // namespace

CDynamicPropertyContainer::~CDynamicPropertyContainer() {
  // The same descriptor also sits in the containers of classes, so a second owner would delete it
  // twice.
  if (m_bOwner)
    for (uint32_t i = m_Entries.GetCount(); i-- > 0;) delete m_Entries[i].m_pProperty;
}

bool CDynamicPropertyContainer::Add(CProperty* descriptor, uint32_t flag) {
  // Refusing null lets FindByName use entries untested, and refusing repeats keeps the owner from
  // deleting one descriptor twice.
  if (!descriptor || Contains(descriptor)) return false;
  return m_Entries.Add(Entry{descriptor, flag});
}

bool CDynamicPropertyContainer::Contains(const CProperty* descriptor) const {
  for (uint32_t i = 0; i < m_Entries.GetCount(); ++i)
    if (m_Entries[i].m_pProperty == descriptor) return true;
  return false;
}

CProperty* CDynamicPropertyContainer::GetProperty(int32_t index) const {
  // The cast turns a negative index into a huge one, so -1 fails the same bound test as an index
  // past the end.
  return static_cast<uint32_t>(index) < m_Entries.GetCount()
             ? m_Entries[static_cast<uint32_t>(index)].m_pProperty
             : nullptr;
}

uint32_t CDynamicPropertyContainer::GetFlag(int32_t index) const {
  return static_cast<uint32_t>(index) < m_Entries.GetCount() ? m_Entries[static_cast<uint32_t>(index)].m_Flag
                                                             : 0;
}

CProperty* CDynamicPropertyContainer::FindByName(const DString& name) const {
  int32_t index = Find(name, -1);
  if (index >= 0) return GetProperty(index);
  // Reached only when no current name matched, so a current name wins over another descriptor's
  // old name.
  for (uint32_t i = 0; i < m_Entries.GetCount(); ++i) {
    const DString& oldName = m_Entries[i].m_pProperty->GetOldName();
    if (oldName.IsNotEmpty() && oldName.CompareNoCase(name) == 0) return m_Entries[i].m_pProperty;
  }
  return nullptr;
}

const char* CDynamicPropertyContainer::GetItemNameText(int32_t index) const {
  CProperty* property = GetProperty(index);
  return property ? property->GetName().GetText() : nullptr;
}

DString CDynamicPropertyContainer::GetItemName(int32_t index) const {
  CProperty* property = GetProperty(index);
  return property ? property->GetName() : DString();
}

int32_t CDynamicPropertyContainer::GetCount() const { return static_cast<int32_t>(m_Entries.GetCount()); }

CDynamicPropertyContainer& GetGlobalDynamicPropertyContainer() {
  // Built on the first call, so classes that register during static initialisation find it ready
  // whatever the order of source files.
  static CDynamicPropertyContainer container(true);
  return container;
}

// An abstract class drops its create and construct functions even when they are passed in, which
// is what makes CreateObject and its relatives return null for it.
ClassInfo::ClassInfo(ClassInfo** recordVariable, const char* name, float declaredVersion, ClassInfo* parent,
                     uint32_t objectSize, bool isAbstract, CreateObjectFunction create,
                     CreateObjectArrayFunction createArray, RegisterPropertiesFunction registerProperties,
                     DestroyObjectArrayFunction destroyArray, ConstructObjectAtFunction constructAt)
    : m_Name(name),
      m_pParent(parent),
      m_bAbstract(isAbstract ? 1 : 0),
      m_ObjectSize(objectSize),
      m_Create(isAbstract ? nullptr : create),
      m_CreateArray(isAbstract ? nullptr : createArray),
      m_DestroyArray(destroyArray),
      m_ConstructAt(isAbstract ? nullptr : constructAt) {
  // A registration function that calls its own class's getter now gets this record; with the
  // variable still null the getter would start building another.
  if (recordVariable) *recordVariable = this;
  // The parent's editor category is taken, including its subcategory: a parent in "Game" with
  // subcategory "Items" puts its children in "Game/Items".
  m_Category = parent ? parent->m_EditorCategory : DString("Miscellaneous");
  m_EditorCategory = m_Category;
  // Comes before the registration so that inherited descriptors keep the parent's indexes and the
  // class's own follow them.
  InheritParentProperties();
  if (parent) {
    parent->m_Children.Add(this);
    // These pointers are shared, not cloned, and this record's container does not delete them.
    for (int32_t i = 0; i < parent->m_DynamicProperties.GetCount(); ++i)
      m_DynamicProperties.Add(parent->m_DynamicProperties.GetProperty(i),
                              parent->m_DynamicProperties.GetFlag(i));
  }
  if (registerProperties) registerProperties(this);
  // Has to follow the registration, because the version counts the descriptors added there.
  ComputeVersion(declaredVersion);
}

ClassInfo::~ClassInfo() {
  for (uint32_t i = 0; i < m_PropertyCount; ++i) delete m_Properties[i];
  delete[] m_Properties;
}

void ClassInfo::InheritParentProperties() {
  if (!m_pParent) return;
  uint32_t count = m_pParent->m_PropertyCount;
  if (count) {
    // The extra slot holds the closing null.
    m_Properties = new CProperty*[count + 1];
    for (uint32_t i = 0; i < count; ++i) {
      CProperty* source = m_pParent->m_Properties[i];
      // Cloning lets the child's registration alter an inherited descriptor without touching the
      // parent's. Null entries are kept so that indexes still agree.
      m_Properties[i] = source ? source->Clone() : nullptr;
    }
    m_Properties[count] = nullptr;
  }
  m_PropertyCount = count;
  m_InheritedCount = count;
}

// Example: a root declared 1 with 2 descriptors gets 1 + 14 = 15, and a child declared 1 with 3 of
// its own gets 1 + 21 + 45 = 67. One more descriptor in the root makes these 22 and 88.
void ClassInfo::ComputeVersion(float declaredVersion) {
  float version = declaredVersion + 7.0f * static_cast<float>(m_PropertyCount - m_InheritedCount);
  if (m_pParent) version += 3.0f * m_pParent->m_Version;
  m_Version = version;
}

void ClassInfo::AddProperty(CProperty* descriptor, int32_t word1, int32_t word2) {
  if (descriptor) descriptor->SetAddWords(word1, word2);
  // Room for the old entries, the new one and the closing null. The array is replaced on each
  // call, so a pointer into it does not survive, though the descriptors themselves stay put.
  CProperty** grown = new CProperty*[m_PropertyCount + 2];
  for (uint32_t i = 0; i < m_PropertyCount; ++i) grown[i] = m_Properties[i];
  grown[m_PropertyCount] = descriptor;
  grown[m_PropertyCount + 1] = nullptr;
  delete[] m_Properties;
  m_Properties = grown;
  ++m_PropertyCount;
}

CProperty* ClassInfo::GetLastProperty() const {
  return m_PropertyCount ? m_Properties[m_PropertyCount - 1] : nullptr;
}

void ClassInfo::SetCategory(const char* category) {
  m_Category = DString(category);
  // Overwrites the editor category too, so a subcategory must be appended after this call.
  m_EditorCategory = m_Category;
}

void ClassInfo::AppendSubcategory(const char* text) {
  // Starts from the plain category, so a second call replaces the first: "Game" with "Items" and
  // then "Doors" ends as "Game/Doors".
  std::string path = m_Category.GetText();
  if (!path.empty() && text && *text) path += '/';
  if (text) path += text;
  m_EditorCategory = DString(path.c_str());
}

void ClassInfo::SetDisplayName(const char* displayName) { m_DisplayName = DString(displayName); }

void ClassInfo::SetDescription(const char* description) { m_Description = DString(description); }

void ClassInfo::AddAlias(const char* oldName) {
  // The array holds the pointer itself, so the text must live as long as the record.
  if (oldName) m_Aliases.Add(oldName);
}

void ClassInfo::AddIgnoredPropertyName(const char* name) {
  if (name) m_IgnoredPropertyNames.Add(name);
}

const char* ClassInfo::GetNameWithoutPrefix() const {
  // "CObject" becomes "Object", but "Camera" stays whole because a small letter follows the C.
  if (m_Name && m_Name[0] == 'C' && IsUpper(m_Name[1])) return m_Name + 1;
  return m_Name ? m_Name : "";
}

void ClassInfo::GetDisplayName(DString& out, const char* textToRemove) const {
  bool generated = m_DisplayName.IsEmpty();
  std::string name = generated ? GetNameWithoutPrefix() : m_DisplayName.GetText();
  // A name that is exactly the text to remove is kept, since cutting it would leave nothing to
  // show.
  if (textToRemove && *textToRemove && name != textToRemove) {
    std::string remove = textToRemove;
    // The ending is compared without case, while the search for an earlier occurrence below is
    // case-sensitive.
    bool endsWith = name.size() >= remove.size() &&
                    CompareNoCaseText(name.c_str() + name.size() - remove.size(), remove.c_str()) == 0;
    if (endsWith) {
      name.resize(name.size() - remove.size());
    } else {
      size_t at = name.find(remove);
      if (at != std::string::npos) name.erase(at, remove.size());
    }
  }
  // Blanks go in after the cut, so the text to remove is matched against the unspaced name:
  // "CRedDoorTrigger" without "Trigger" gives "Red Door". Capitals in a row are each split, so
  // "CHUDText" gives "H U D Text".
  if (generated) {
    std::string spaced;
    for (size_t i = 0; i < name.size(); ++i) {
      if (i > 0 && IsUpper(name[i])) spaced += ' ';
      spaced += name[i];
    }
    name = spaced;
  }
  out = DString(name.c_str());
}

bool ClassInfo::IsDerivedFrom(const ClassInfo* other) const {
  if (!other) return true;
  for (const ClassInfo* info = this; info; info = info->m_pParent)
    if (info == other) return true;
  return false;
}

int32_t ClassInfo::GetClassListIndex() const { return GetClassList()->IndexOf(this); }

bool ClassInfo::HasAlias(const char* name) const {
  for (uint32_t i = 0; i < m_Aliases.GetCount(); ++i)
    if (name && CompareNoCaseText(m_Aliases[i], name) == 0) return true;
  return false;
}

bool ClassInfo::IsIgnoredPropertyName(const char* name) const {
  for (uint32_t i = 0; i < m_IgnoredPropertyNames.GetCount(); ++i)
    if (name && CompareNoCaseText(m_IgnoredPropertyNames[i], name) == 0) return true;
  return false;
}

CProperty* ClassInfo::FindProperty(const DString& name, int32_t* outIndex) const {
  if (outIndex) *outIndex = -1;
  if (m_PropertyCount == 0) return nullptr;
  // The cursor may come from a class with more descriptors, or stand just past the end. With three
  // descriptors read in order it goes 0, 1, 2, 3, and the next lookup starts again at 0.
  if (g_FindPropertyCursor >= m_PropertyCount) g_FindPropertyCursor = 0;
  auto hasName = [&](uint32_t i) {
    CProperty* property = m_Properties[i];
    return property && property->GetName().EqualsNoCase(name);
  };
  int32_t found = -1;
  if (hasName(g_FindPropertyCursor)) {
    found = static_cast<int32_t>(g_FindPropertyCursor++);
  } else {
    for (uint32_t i = 0; i < m_PropertyCount && found < 0; ++i) {
      if (hasName(i)) {
        found = static_cast<int32_t>(i);
        g_FindPropertyCursor = i + 1;
      }
    }
    // Old names are tried only after every current name has failed, and a match here leaves the
    // cursor where it was.
    for (uint32_t i = 0; i < m_PropertyCount && found < 0; ++i) {
      CProperty* property = m_Properties[i];
      if (property && property->GetOldName().IsNotEmpty() && property->GetOldName().EqualsNoCase(name))
        found = static_cast<int32_t>(i);
    }
  }
  if (found < 0) return nullptr;
  if (outIndex) *outIndex = found;
  return m_Properties[found];
}

// Takes the name as a pointer and length, and ignores old names. It shares the cursor with
// FindProperty, so mixing the two keeps the in-order shortcut.
CProperty* FindPropertyByOwnName(const ClassInfo* info, const char* name, uint32_t length) {
  const uint32_t count = info->GetPropertyCount();
  if (count == 0) return nullptr;
  if (g_FindPropertyCursor >= count) g_FindPropertyCursor = 0;
  auto hasName = [&](uint32_t i) {
    CProperty* property = info->GetProperty(i);
    return property && NameEqualsNoCase(property->GetName(), name, length);
  };
  // Remembered so that the scan below can skip the index already tested.
  const uint32_t tried = g_FindPropertyCursor;
  if (hasName(tried)) return info->GetProperty(g_FindPropertyCursor++);
  for (uint32_t i = 0; i < count; ++i) {
    if (i != tried && hasName(i)) {
      g_FindPropertyCursor = i + 1;
      return info->GetProperty(i);
    }
  }
  return nullptr;
}

CProperty* ClassInfo::FindProperty(const char* name, int32_t* outIndex) const {
  return FindProperty(DString(name), outIndex);
}

CProperty* ClassInfo::FindPropertyByMatch(const DString& name) const {
  for (uint32_t i = 0; i < m_PropertyCount; ++i)
    if (m_Properties[i] && m_Properties[i]->MatchesName(name)) return m_Properties[i];
  return nullptr;
}

// Passing each found offset back in walks the fields in memory order. Descriptors at one offset
// count as a single step: with offsets 8, 12 and 12, asking after 8 gives the first at 12, and
// asking after 12 gives null.
CProperty* ClassInfo::FindPropertyAfterOffset(uint32_t offset) const {
  CProperty* best = nullptr;
  for (uint32_t i = 0; i < m_PropertyCount; ++i) {
    CProperty* property = m_Properties[i];
    if (property && property->GetFieldOffset() > offset &&
        (!best || property->GetFieldOffset() < best->GetFieldOffset()))
      best = property;
  }
  return best;
}

CObject* ClassInfo::CreateObject(int32_t a, int32_t b) const { return m_Create ? m_Create(a, b) : nullptr; }

CObject* ClassInfo::CreateObjectArray(uint32_t count, int32_t a, int32_t b) const {
  return m_CreateArray ? m_CreateArray(count, a, b) : nullptr;
}

CObject* ClassInfo::ConstructObjectAt(void* storage) const {
  return m_ConstructAt && storage ? m_ConstructAt(storage) : nullptr;
}

void ClassInfo::DestroyObjectArray(CObject* first, uint32_t count) const {
  // Null is accepted because the template create function returns it for a count of zero.
  if (first && m_DestroyArray) m_DestroyArray(first, count);
}

uint32_t ClassInfo::CountConcreteDescendants() const {
  uint32_t count = 0;
  for (uint32_t i = 0; i < m_Children.GetCount(); ++i) {
    ClassInfo* child = m_Children[i];
    // An abstract child is not counted, but its descendants still are. The record itself is left
    // out.
    if (!child->IsAbstract()) ++count;
    count += child->CountConcreteDescendants();
  }
  return count;
}

void ClassInfo::RegisterDynamicProperty(CProperty* descriptor, uint32_t flag) {
  if (!descriptor) return;
  descriptor->SetDynamic(true);
  m_DynamicProperties.Add(descriptor, flag);
  // The recursion offers the same descriptor here once per class, and Add ignores the repeats.
  // From here on the global container owns it, so the caller must not delete it.
  GetGlobalDynamicPropertyContainer().Add(descriptor, flag);
  for (uint32_t i = 0; i < m_Children.GetCount(); ++i)
    m_Children[i]->RegisterDynamicProperty(descriptor, flag);
}

const char* ClassInfo::GetItemNameText(int32_t index) const {
  CProperty* property = GetProperty(static_cast<uint32_t>(index));
  return property ? property->GetName().GetText() : nullptr;
}

DString ClassInfo::GetItemName(int32_t index) const {
  CProperty* property = GetProperty(static_cast<uint32_t>(index));
  return property ? property->GetName() : DString();
}

CClassRegistrar::CClassRegistrar(ClassInfoGetter getter) {
  // Calling the getter builds the record and, through it, missing ancestors, so the order in which
  // registrars run does not matter for parents.
  if (getter) GetClassList()->AddClass(getter(), nullptr);
}
