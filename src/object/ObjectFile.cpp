/*
 * Lets objects in one file refer to each other by number. On writing, a placeholder goes before
 * the first object, referenced and written numbers are collected, and Finish appends the list of
 * referenced numbers and patches its location into the placeholder. On reading, the list is
 * fetched first through that location, objects register as they load, and references to objects
 * not yet loaded wait as fixups until Finish. CObjectFile starts the table on opening and finishes
 * it before closing, while ReleaseObjectIdentity tells listening tables of objects that die.
 */
#include "object/ObjectFile.h"

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <unordered_map>

#include "core/Application.h"
#include "core/FileOpen.h"
#include "object/ClassInfo.h"
#include "object/ClassList.h"
#include "object/Object.h"
#include "object/PointerToBeNulled.h"

namespace {

constexpr const char* kListLocationName = "Referenced Object List Location";
constexpr const char* kUnsavedReferenceLine = "Error=/\\is referenced but not saved in this file/\\";

// Ids are handed out upwards from 1 and not reused while the process runs.
struct IdentityTable {
  std::unordered_map<const CObject*, uint32_t> m_Ids;
  uint32_t m_Next = 1;
};

IdentityTable& Identities() {
  // Never deleted, so objects destroyed during program exit can still release their identity.
  static IdentityTable* s_pTable = new IdentityTable;
  return *s_pTable;
}

// Tables of files being read with references, which must hear of objects that die.
std::vector<CObjectReferenceTable*>& ReadingTables() {
  static std::vector<CObjectReferenceTable*>* s_pTables = new std::vector<CObjectReferenceTable*>;
  return *s_pTables;
}

// Does nothing for a table that is not listed, so Start, Finish and the destructor can all call it
// freely.
void StopListening(CObjectReferenceTable* table) {
  auto& tables = ReadingTables();
  tables.erase(std::remove(tables.begin(), tables.end(), table), tables.end());
}

bool SkipBlanks(const char*& text) {
  while (*text == ' ' || *text == '\t' || *text == '\r' || *text == '\n') ++text;
  return *text != 0;
}

// Decimal, hexadecimal after "0x" or octal after a leading "0".
uint32_t ParseUnsigned(const char* text) { return static_cast<uint32_t>(std::strtoul(text, nullptr, 0)); }

}  // namespace

uint32_t GetObjectIdentity(const CObject* object) {
  if (!object) return 0;
  IdentityTable& table = Identities();
  auto found = table.m_Ids.find(object);
  if (found != table.m_Ids.end()) return found->second;
  uint32_t id = table.m_Next++;
  // After 4294967295 the counter wraps to 0, which stands for null, so it goes back to 1.
  if (table.m_Next == 0) table.m_Next = 1;
  table.m_Ids.emplace(object, id);
  return id;
}

// The map is keyed by address, so the entry must go before another object can be created at the
// same place and inherit the number.
void ReleaseObjectIdentity(const CObject* object) {
  IdentityTable& table = Identities();
  if (!table.m_Ids.empty()) table.m_Ids.erase(object);
  for (CObjectReferenceTable* reading : ReadingTables()) reading->ForgetObject(object);
}

// A table destroyed without Finish must still leave the list, or the next object to die would call
// into freed memory.
CObjectReferenceTable::~CObjectReferenceTable() { StopListening(this); }

void CObjectReferenceTable::Start(CObjectFile* file, uint32_t flags, bool referencesOff) {
  m_bActive = true;
  // -1 means that no list location has been written or read yet.
  m_ListPosition = -1;
  m_bListKnown = false;
  // If no placeholder follows, the mode stays none and Finish writes no list.
  m_Mode = kModeNone;
  m_Flags = flags;
  m_pFile = file;
  m_bReferencesOff = referencesOff;
  m_Loaded.clear();
  m_Fixups.clear();
  m_Referenced.clear();
  m_Written.clear();
  m_WriteIds.clear();
  m_LastWriteId = 0;
  m_pReadingObject = nullptr;
  m_UnresolvedCount = 0;
  StopListening(this);
  // A file written with references hears of deaths too: a new object at a dead one's address
  // must not take its number.
  if (!referencesOff) ReadingTables().push_back(this);
}

void CObjectReferenceTable::WritePlaceholderText() {
  if (m_bReferencesOff || m_ListPosition != -1) return;
  m_ListPosition = m_pFile->Tell();
  m_Mode = kModeText;
  char line[64];
  std::snprintf(line, sizeof line, "%s=0x%08X", kListLocationName, kTextPlaceholder);
  m_pFile->WriteLineC(line);
}

void CObjectReferenceTable::WritePlaceholderBinary() {
  if (m_bReferencesOff || m_ListPosition != -1) return;
  // The position of the four placeholder bytes themselves, which FinishBinary overwrites.
  m_ListPosition = m_pFile->Tell();
  m_Mode = kModeBinary;
  m_pFile->WriteUInt(kBinaryPlaceholder);
}

uint32_t CObjectReferenceTable::IdentityOf(const CObject* object) {
  if (!object) return 0;
  // While writing, numbers are local to the file and count 1, 2, 3 in the order objects are first
  // asked for, so they do not depend on how many objects the process has made. Otherwise the
  // process-wide identity is used.
  if (m_bReferencesOff || IsReading()) return GetObjectIdentity(object);
  auto found = m_WriteIds.find(object);
  if (found != m_WriteIds.end()) return found->second;
  m_WriteIds.emplace(object, ++m_LastWriteId);
  return m_LastWriteId;
}

void CObjectReferenceTable::NoteWrittenObject(CObject* object) {
  if (m_bReferencesOff || !object) return;
  // The number is kept, not the pointer, so the record stays valid if the object dies before
  // Finish.
  m_Written.push_back(IdentityOf(object));
}

void CObjectReferenceTable::NoteReferencedObject(CObject* object) {
  if (m_bReferencesOff || !object) return;
  uint32_t identity = IdentityOf(object);
  // Each target is listed once, in the order of first reference.
  if (std::find(m_Referenced.begin(), m_Referenced.end(), identity) == m_Referenced.end()) {
    m_Referenced.push_back(identity);
  }
}

void CObjectReferenceTable::ReadListText(const char* value) {
  if (m_bReferencesOff || m_ListPosition != -1) return;
  uint32_t location = ParseUnsigned(value);
  // On reading, this is the place just after the location value, kept as the point to return to;
  // on writing, it is the start of the placeholder.
  m_ListPosition = m_pFile->Tell();
  m_Mode = kModeText;
  DString line;
  // If the location is out of range or the heading is not there, m_bListKnown stays false and
  // RegisterLoadedObject then keeps every object.
  if (location < m_pFile->GetSize() && m_pFile->Seek(location) && m_pFile->ReadLine(line) &&
      line.GetLength() <= 200) {
    const char* text = line.GetText();
    SkipBlanks(text);
    if (DString(text).CompareNoCaseToText("Referenced Objects") == 0) {
      m_bListKnown = true;
      m_pFile->ReadNonBlankLine(line);  // the "{" line
      m_pFile->ReadNonBlankLine(line);  // the count; the lines themselves say how many follow
      m_Referenced.clear();
      while (m_pFile->ReadNonBlankLine(line)) {
        const char* entry = line.GetText();
        SkipBlanks(entry);
        if (*entry == '}') break;
        // Such a line belongs to the number above it and carries none itself: "0x00000003",
        // "Error=...", "0x00000005" yields 3 and 5.
        if (std::strncmp(entry, "Error=", 6) == 0) continue;
        m_Referenced.push_back(ParseUnsigned(entry));
      }
    }
  }
  // Done whether or not a list was found, so that object reading continues where it left off.
  m_pFile->Seek(static_cast<uint32_t>(m_ListPosition));
}

void CObjectReferenceTable::ReadListBinary() {
  if (m_bReferencesOff || m_ListPosition != -1) return;
  uint32_t location = 0;
  if (m_pFile->Read(&location, 4) != 4) return;
  m_ListPosition = m_pFile->Tell();
  m_Mode = kModeBinary;
  uint32_t size = m_pFile->GetSize();
  uint32_t marker = 0, count = 0;
  // Testing location <= size first keeps the unsigned subtraction from wrapping; the 8 bytes are
  // the marker and the count.
  if (location <= size && size - location >= 8 && m_pFile->Seek(location) && m_pFile->Read(&marker, 4) == 4 &&
      m_pFile->Read(&count, 4) == 4) {
    // Widened to 64 bits because a count of 0x40000001 times 4 would wrap to 4 in 32 bits and pass
    // the check below. That check also comes before the vector is allocated, so a count larger
    // than the file can hold costs no memory.
    uint64_t bytes = static_cast<uint64_t>(count) * 4;
    if (bytes <= size - location - 8) {
      std::vector<uint32_t> identities(count);
      if (count == 0 || m_pFile->Read(identities.data(), static_cast<uint32_t>(bytes)) == bytes) {
        m_Referenced = std::move(identities);
        m_bListKnown = true;
      }
    }
  }
  m_pFile->Seek(static_cast<uint32_t>(m_ListPosition));
}

void CObjectReferenceTable::RegisterLoadedObject(uint32_t savedIdentity, CObject* object) {
  if (m_bReferencesOff) return;
  // With a known list, objects that nothing refers to are left out, which keeps the linear search
  // in FindLoaded short.
  if (m_bListKnown &&
      std::find(m_Referenced.begin(), m_Referenced.end(), savedIdentity) == m_Referenced.end()) {
    return;
  }
  m_Loaded.push_back({savedIdentity, object});
}

// If a number was registered twice, the earlier object wins.
CObject* CObjectReferenceTable::FindLoaded(uint32_t savedIdentity) const {
  for (const LoadedObject& loaded : m_Loaded) {
    if (loaded.m_SavedIdentity == savedIdentity) return loaded.m_pObject;
  }
  return nullptr;
}

CObject* CObjectReferenceTable::CheckedTarget(uint32_t savedIdentity, CObject* object,
                                              const char* expectedClass) {
  // A null object or an empty class name passes straight through, uncounted and unreported.
  if (!object || !expectedClass || !*expectedClass) return object;
  ClassInfo* expected = GetClassList()->Find(expectedClass);
  // An expected class that the class list does not know fails as well, giving the same report as a
  // mismatch.
  if (expected && object->IsKindOf(expected)) return object;
  ++m_UnresolvedCount;
  char identity[16];
  std::snprintf(identity, sizeof identity, "0x%08X", savedIdentity);
  DString report("Unresolved object reference ");
  report += identity;
  report += ": the object is a ";
  report += object->GetClassInfo()->GetName();
  report += ", not a ";
  report += expectedClass;
  DString name = m_pFile ? m_pFile->GetName() : DString();
  if (name.IsNotEmpty()) {
    report += ", in the file \"";
    report += name;
    report += "\"";
  }
  ReportProgrammingError(report.GetText());
  return nullptr;
}

// Returns the target if it is already loaded; the caller stores it, as the field is not written
// here. Otherwise the field's address is kept and must stay valid until Finish or until the owning
// object is forgotten.
CObject* CObjectReferenceTable::ResolveReference(uint32_t savedIdentity, CObject** field,
                                                 const char* expectedClass) {
  if (savedIdentity == 0 || m_bReferencesOff) return nullptr;
  if (CObject* object = FindLoaded(savedIdentity)) return CheckedTarget(savedIdentity, object, expectedClass);
  // The field holds null, not the saved number, until its target is known: nothing may
  // follow a pointer that is really an identity.
  if (field) {
    // The object being read is recorded as owner, so ForgetObject can drop the fixup before Finish
    // writes into a dead object's field.
    Fixup fixup{savedIdentity, field, m_pReadingObject, false, nullptr, {}};
    if (expectedClass) fixup.m_ExpectedClass = expectedClass;
    m_Fixups.push_back(std::move(fixup));
  }
  return nullptr;
}

CObject* CObjectReferenceTable::ResolveReference(uint32_t savedIdentity, CWeakObjectPointer* holder,
                                                 const char* expectedClass) {
  if (!holder) return nullptr;
  // Cleared first, so every path that finds no target leaves the holder empty and not on an older
  // object.
  holder->Set(nullptr);
  if (savedIdentity == 0 || m_bReferencesOff) return nullptr;
  if (CObject* object = FindLoaded(savedIdentity)) {
    holder->Set(CheckedTarget(savedIdentity, object, expectedClass));
    return holder->Get();
  }
  // The field is null here; Finish looks at m_pHolder first and so never writes through it.
  Fixup fixup{savedIdentity, nullptr, m_pReadingObject, false, nullptr, {}};
  fixup.m_pHolder = holder;
  if (expectedClass) fixup.m_ExpectedClass = expectedClass;
  m_Fixups.push_back(std::move(fixup));
  return nullptr;
}

// Removes the object in each role: as a writer's map key, whose address may be reused, as a target
// that fixups could still find, and as the owner of fields waiting to be filled. Numbers already
// noted as written or referenced remain.
void CObjectReferenceTable::ForgetObject(const CObject* object) {
  m_WriteIds.erase(object);
  m_Loaded.erase(std::remove_if(m_Loaded.begin(), m_Loaded.end(),
                                [object](const LoadedObject& loaded) { return loaded.m_pObject == object; }),
                 m_Loaded.end());
  m_Fixups.erase(std::remove_if(m_Fixups.begin(), m_Fixups.end(),
                                [object](const Fixup& fixup) { return fixup.m_pOwner == object; }),
                 m_Fixups.end());
}

bool CObjectReferenceTable::WasWritten(uint32_t identity) const {
  return std::find(m_Written.begin(), m_Written.end(), identity) != m_Written.end();
}

void CObjectReferenceTable::Finish() {
  if (!m_bActive) return;
  // Cleared at once, so a second call returns without writing another list.
  m_bActive = false;
  StopListening(this);
  if (m_bReferencesOff) return;
  if (IsReading()) {
    for (Fixup& fixup : m_Fixups) {
      if (!fixup.m_bDone) {
        // Everything has been read by now, so forward references resolve: if object 1 named object
        // 2 before it was loaded, the fixup finds 2 here. A target still missing gives null.
        CObject* target = CheckedTarget(fixup.m_SavedIdentity, FindLoaded(fixup.m_SavedIdentity),
                                        fixup.m_ExpectedClass.c_str());
        // Counts only missing targets; CheckedTarget has already counted those of the wrong class,
        // so none is counted twice.
        if (!FindLoaded(fixup.m_SavedIdentity)) ++m_UnresolvedCount;
        if (fixup.m_pHolder) {
          fixup.m_pHolder->Set(target);
        } else {
          *fixup.m_pField = target;
        }
      }
      fixup.m_bDone = true;
    }
    m_Fixups.clear();
    return;
  }
  if (m_Mode == kModeText) FinishText();
  if (m_Mode == kModeBinary) FinishBinary();
}

void CObjectReferenceTable::FinishText() {
  int32_t listStart = m_pFile->Tell();
  char line[64];
  m_pFile->WriteLineC("Referenced Objects");
  m_pFile->WriteLineC("{");
  m_pFile->Indent();
  std::snprintf(line, sizeof line, "%d", static_cast<int>(m_Referenced.size()));
  m_pFile->WriteLineC(line);
  for (uint32_t identity : m_Referenced) {
    std::snprintf(line, sizeof line, "0x%08X", identity);
    m_pFile->WriteLineC(line);
    // Can only be decided now, since an object may be written after the first reference to it.
    if (WasWritten(identity)) continue;
    m_pFile->WriteLineC(kUnsavedReferenceLine);
    DString report(
        "***Programming Error*** #294 Saving a reference to something that is not saved in this file.  "
        "This will not work properly when this file is loaded.  ");
    DString name = m_pFile->GetName();
    if (name.IsNotEmpty()) {
      report += "Have a programmer find the reference in the file \"";
      report += name;
      report += "\"";
    }
    ReportProgrammingError(report.GetText());
  }
  m_pFile->Unindent();
  m_pFile->WriteLineC("}");
  int32_t end = m_pFile->Tell();
  m_pFile->Seek(static_cast<uint32_t>(m_ListPosition));
  // The name and the eight hex digits match the placeholder's, so the text fits over it exactly: a
  // list at 4660 gives 0x00001234.
  std::snprintf(line, sizeof line, "%s=0x%08X", kListLocationName, static_cast<uint32_t>(listStart));
  m_pFile->WriteTextC(line);
  // Back to the end, so the file is not left positioned in the middle of its objects.
  m_pFile->Seek(static_cast<uint32_t>(end));
}

// Two references make a 16-byte list: marker, count and two numbers of 4 bytes each.
void CObjectReferenceTable::FinishBinary() {
  int32_t listStart = m_pFile->Tell();
  m_pFile->WriteUInt(kBinaryListMarker);
  m_pFile->WriteUInt(static_cast<uint32_t>(m_Referenced.size()));
  for (uint32_t identity : m_Referenced) m_pFile->WriteUInt(identity);
  int32_t end = m_pFile->Tell();
  m_pFile->Seek(static_cast<uint32_t>(m_ListPosition));
  m_pFile->WriteUInt(static_cast<uint32_t>(listStart));
  m_pFile->Seek(static_cast<uint32_t>(end));
}

// Closing here lets the list be written while the reference table still exists; by the time the
// base destructor runs, that member is gone.
CObjectFile::~CObjectFile() { Close(); }

bool CObjectFile::Open(const char* name, uint32_t flags, bool referencesOff) {
  // Finishes and closes an earlier file first, since Start would discard its collected references.
  Close();
  if (!CFile_Open(*this, name, flags)) return false;
  m_bFinished = false;
  m_bOmitDefaults = false;
  m_ReferenceTable.Start(this, flags, referencesOff);
  return true;
}

bool CObjectFile::OpenOnStream(CFileStream* stream, uint32_t flags, bool referencesOff) {
  Close();
  if (!Attach(stream, flags)) return false;
  m_bFinished = false;
  m_bOmitDefaults = false;
  m_ReferenceTable.Start(this, flags, referencesOff);
  return true;
}

// May be called ahead of Close, which then skips this step; opening again re-arms it.
void CObjectFile::FinishReferences() {
  if (m_bFinished) return;
  m_bFinished = true;
  m_ReferenceTable.Finish();
}

bool CObjectFile::Close() {
  if (!IsOpen()) return true;
  // Must precede the base Close, because writing the list and patching its location need the file
  // open.
  FinishReferences();
  return CFile::Close();
}
