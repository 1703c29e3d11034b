// Object files and the references between the objects saved in one file.
//
// Every object is saved and loaded through a CObjectFile. When the file keeps references,
// each object written gets an "Object ID" (its identity), every pointer saved records the
// identity it points at, and the list of referred identities goes at the end of the file; the
// first object carries a placeholder that is overwritten, in place and with the same length,
// by the list's position when the file is finished. On loading, the saved identities map to
// the new objects, and pointers read before their target are patched when the file finishes.
// A file that keeps no references writes no identities and reads every pointer as null.
//
// Identities are 32-bit ids, never addresses. A file being written numbers its objects 1, 2,
// 3 ... in the order it first meets them, so an unchanged object graph saves to the same bytes
// in every run (a layout loaded and saved back is left as it was). Outside a file, an object's
// identity comes from a process-wide table: it keeps its id for its life, and ids are never
// handed out twice.
#pragma once

#include <cstdint>
#include <string>
#include <unordered_map>
#include <vector>

#include "core/File.h"
#include "core/FileOpen.h"

class CObject;
class CObjectFile;
class CWeakObjectPointer;

// The object's process-wide identity, given on first request; never 0.
uint32_t GetObjectIdentity(const CObject* object);
// Called when the object dies: forgets its identity, and every file being read forgets what
// it recorded about the object (its saved identity, and fix-ups of pointers inside it).
void ReleaseObjectIdentity(const CObject* object);

// Objects nest through their properties, in text and binary form; a read nested deeper than
// any real data is refused before it can exhaust the stack, and every read around it fails.
class CNestedReadScope {
 public:
  static constexpr uint32_t kMaxDepth = 256;
  CNestedReadScope() {
    if (++s_Depth > kMaxDepth) s_bTooDeep = true;
  }
  ~CNestedReadScope() {
    if (--s_Depth == 0) s_bTooDeep = false;
  }
  CNestedReadScope(const CNestedReadScope&) = delete;
  CNestedReadScope& operator=(const CNestedReadScope&) = delete;
  bool IsTooDeep() const { return s_bTooDeep; }

 private:
  static inline uint32_t s_Depth = 0;
  static inline bool s_bTooDeep = false;
};

// Two strings a text reader cuts its lines into, kept from one read to the next so that their
// blocks are reused: one pair per level of reads in progress, so that a nested read never writes
// a string its caller still holds. Main thread only, like all reading.
class CReadScratch {
 public:
  static constexpr uint32_t kPooledLevels = 64;
  CReadScratch() : m_Level(s_Level++) {}
  ~CReadScratch() { --s_Level; }
  CReadScratch(const CReadScratch&) = delete;
  CReadScratch& operator=(const CReadScratch&) = delete;
  DString& First() { return m_Level < kPooledLevels ? Pool()[2 * m_Level] : m_Own[0]; }
  DString& Second() { return m_Level < kPooledLevels ? Pool()[2 * m_Level + 1] : m_Own[1]; }

 private:
  // Lives to exit: strings released after the small-block pools would be.
  static DString* Pool() {
    static DString* s_Pool = new DString[2 * kPooledLevels];
    return s_Pool;
  }
  uint32_t m_Level;
  DString m_Own[2];  // past the pooled levels
  static inline uint32_t s_Level = 0;
};

class CObjectReferenceTable {
 public:
  enum Mode : uint32_t { kModeText = 0, kModeBinary = 1, kModeNone = 2 };

  // The placeholder value of the text form, and the word of the binary form.
  static constexpr uint32_t kTextPlaceholder = 0x00420042;
  static constexpr uint32_t kBinaryPlaceholder = 42;
  static constexpr uint32_t kBinaryListMarker = 0x12345678;

  CObjectReferenceTable() = default;
  ~CObjectReferenceTable();
  CObjectReferenceTable(const CObjectReferenceTable&) = delete;
  CObjectReferenceTable& operator=(const CObjectReferenceTable&) = delete;

  void Start(CObjectFile* file, uint32_t flags, bool referencesOff);
  bool IsActive() const { return m_bActive; }
  bool ReferencesOff() const { return m_bReferencesOff; }
  bool IsReading() const { return (m_Flags & kOpenRead) != 0; }
  // True until the first object of the file has written its placeholder or read the list.
  bool BeforeFirstObject() const { return m_ListPosition == -1; }
  bool IsListKnown() const { return m_bListKnown; }
  uint32_t GetMode() const { return m_Mode; }

  void WritePlaceholderText();
  void WritePlaceholderBinary();
  void NoteWrittenObject(CObject* object);
  void NoteReferencedObject(CObject* object);
  // The identity the object is written with: the file's own number while it writes with
  // references, else the process-wide identity; 0 for none.
  uint32_t IdentityOf(const CObject* object);
  // The value of a "Referenced Object List Location" line.
  void ReadListText(const char* value);
  void ReadListBinary();
  void RegisterLoadedObject(uint32_t savedIdentity, CObject* object);
  // The object now standing for the saved identity, or null; a target not read yet leaves
  // a fix-up that patches *field when the table finishes.
  // expectedClass, when given and not empty, names the class the object must be of or derive
  // from: another object leaves null and counts as unresolved.
  CObject* ResolveReference(uint32_t savedIdentity, CObject** field, const char* expectedClass = nullptr);
  // The same for a holder, which is set when the reference resolves.
  CObject* ResolveReference(uint32_t savedIdentity, CWeakObjectPointer* holder,
                            const char* expectedClass = nullptr);
  // References of this file read that named no object of the expected class.
  uint32_t GetUnresolvedCount() const { return m_UnresolvedCount; }

  // The object whose fields are being read: the owner of the fix-ups recorded meanwhile.
  CObject* SetReadingObject(CObject* object) {
    CObject* previous = m_pReadingObject;
    m_pReadingObject = object;
    return previous;
  }
  // Drops what was recorded about an object that dies before the file finishes.
  void ForgetObject(const CObject* object);

  void Finish();

  const std::vector<uint32_t>& GetReferencedIdentities() const { return m_Referenced; }
  size_t GetPendingFixupCount() const { return m_Fixups.size(); }

 private:
  struct LoadedObject {
    uint32_t m_SavedIdentity;
    CObject* m_pObject;
  };
  struct Fixup {
    uint32_t m_SavedIdentity;
    CObject** m_pField;
    CObject* m_pOwner;  // the object read when the pointer was read; the field dies with it
    bool m_bDone;
    CWeakObjectPointer* m_pHolder = nullptr;  // set in place of the field when not null
    std::string m_ExpectedClass;
  };

  CObject* FindLoaded(uint32_t savedIdentity) const;
  // The loaded object when it is of the expected class; null, reported, otherwise.
  CObject* CheckedTarget(uint32_t savedIdentity, CObject* object, const char* expectedClass);
  bool WasWritten(uint32_t identity) const;
  void FinishText();
  void FinishBinary();

  bool m_bActive = false;
  int32_t m_ListPosition = -1;
  bool m_bListKnown = false;
  uint32_t m_Mode = kModeNone;
  uint32_t m_Flags = 0;
  CObjectFile* m_pFile = nullptr;
  bool m_bReferencesOff = true;
  std::vector<LoadedObject> m_Loaded;
  std::vector<Fixup> m_Fixups;
  std::vector<uint32_t> m_Referenced;
  std::vector<uint32_t> m_Written;                          // identities of the objects written
  std::unordered_map<const CObject*, uint32_t> m_WriteIds;  // this file's numbers, while writing
  uint32_t m_LastWriteId = 0;
  CObject* m_pReadingObject = nullptr;
  uint32_t m_UnresolvedCount = 0;
};

// For the life of a read, names the object whose fields the file's reads fill.
class CReadingObjectScope {
 public:
  CReadingObjectScope(CObjectReferenceTable& table, CObject* object)
      : m_Table(table), m_pPrevious(table.SetReadingObject(object)) {}
  ~CReadingObjectScope() { m_Table.SetReadingObject(m_pPrevious); }
  CReadingObjectScope(const CReadingObjectScope&) = delete;
  CReadingObjectScope& operator=(const CReadingObjectScope&) = delete;

 private:
  CObjectReferenceTable& m_Table;
  CObject* m_pPrevious;
};

class CObjectFile : public CFile {
 public:
  CObjectFile() = default;
  ~CObjectFile() override;

  bool Open(const char* name, uint32_t flags, bool referencesOff);
  // Takes the stream (a memory stream for saving to or reading from memory).
  bool OpenOnStream(CFileStream* stream, uint32_t flags, bool referencesOff);
  bool KeepsReferences() const { return !m_ReferenceTable.ReferencesOff(); }
  // Finishes the reference table once; later calls do nothing.
  void FinishReferences();
  bool Close() override;

  CObjectReferenceTable& GetReferenceTable() { return m_ReferenceTable; }
  bool GetOmitDefaults() const { return m_bOmitDefaults; }
  void SetOmitDefaults(bool omit) { m_bOmitDefaults = omit; }

 private:
  CObjectReferenceTable m_ReferenceTable;
  bool m_bFinished = false;
  bool m_bOmitDefaults = false;
};
