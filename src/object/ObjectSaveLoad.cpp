/*
 * Moves whole objects between memory and object files. A plain save builds the complete text in a
 * memory file first, compares it with what the file on disk holds, and opens the target for
 * writing just when the two differ. Creating loads take the class line, make an object of that
 * class and let its `ReadFromStream` take the braces and body; a failed read deletes the object
 * again. `LastFileOpened` is shared state that the loads by file name set for their duration, so
 * that reports raised deep in a read can name the file.
 */
#include "object/ObjectSaveLoad.h"

#include "core/File.h"
#include "core/FileOpen.h"
#include "core/MemoryFile.h"
#include "object/ClassList.h"
#include "object/Object.h"
#include "object/ObjectFile.h"
#include "object/ObjectText.h"

namespace {

// Restores LastFileOpened when the load that named its file ends.
class CLastFileOpenedScope {
 public:
  // `m_Previous` is copied before the assignment, so scopes nest: a load started inside another
  // one gives the outer load its name back.
  explicit CLastFileOpenedScope(const DString& name) : m_Previous(LastFileOpened) { LastFileOpened = name; }
  ~CLastFileOpenedScope() { LastFileOpened = m_Previous; }
  CLastFileOpenedScope(const CLastFileOpenedScope&) = delete;
  CLastFileOpenedScope& operator=(const CLastFileOpenedScope&) = delete;

 private:
  DString m_Previous;
};

// Consumes the class line and nothing more, which leaves the file at the object's "{" for
// `ReadFromStream`. Blanks at both ends are trimmed because the whole line is the class name
// looked up.
CObject* CreateNamedObject(CObjectFile* file, bool reportErrors) {
  DString line;
  if (!file->ReadNonBlankLine(line)) {
    NoteTextReadFailure(file, "the text holds no object");
    return nullptr;
  }
  line.TrimLeft();
  line.TrimRight();
  return GetClassList()->CreateObjectByName(line, 0, -1, reportErrors);
}

// A failed read deletes the object; the file then forgets the fix-ups and identities that it
// recorded for it (the object's death tells it).
CObject* CreateAndRead(CObjectFile* file, CObject** outObject, bool reportErrors) {
  CObject* object = CreateNamedObject(file, reportErrors);
  if (!object) return nullptr;
  if (outObject) *outObject = object;
  if (object->ReadFromStream(file)) return object;
  delete object;
  if (outObject) *outObject = nullptr;
  return nullptr;
}

// A file that keeps references, reading the caller's bytes in place.
bool OpenOnBuffer(CObjectFile& file, const void* data, uint32_t length) {
  return data && file.OpenOnStream(new CMemoryFile(const_cast<void*>(data), length, false), kSaveRead, false);
}

// An empty source counts as complete without a write. `Close` stands first in the final test so
// that it runs after a short write too.
bool WriteWhole(CFile& target, CMemoryFile& source) {
  uint32_t size = source.GetSize();
  bool complete = size == 0 || target.Write(source.GetBuffer(), size) == size;
  // The target replaces the old file only when its close commits a complete write.
  return target.Close() && complete;
}

}  // namespace

bool CObject::SaveToFile(const DString& name, uint32_t flags) {
  flags |= GetSaveFlags();
  if (!(flags & kSaveNoWritableCheck) && !IsFileWritable(name.GetText(), flags)) return false;
  bool keepsReferences = KeepsObjectReferences();

  if (flags & kSaveCompressed) {
    // Objects that keep references have no compressed form here; the save is refused before the
    // target is opened.
    if (keepsReferences) return false;
    CObjectFile file;
    if (!file.Open(name.GetText(), flags | kSaveWriteFromEmpty, true)) return false;
    if (!UsesIndentedText()) file.SetIndentation(false);
    WriteText(&file, true);
    return file.Close();
  }

  auto* memory = new CMemoryFile;
  CObjectFile text;
  text.OpenOnStream(memory, flags | kSaveWriteFromEmpty, !keepsReferences);
  if (!UsesIndentedText()) text.SetIndentation(false);
  WriteText(&text, true);
  // Has to follow the whole object's text and come before the comparison and the copy, which both
  // take the finished bytes.
  text.FinishReferences();

  // A file that keeps references numbers its objects itself, so unchanged content gives the
  // same bytes and is left alone like any other.
  {
    CFile existing;
    // The write bits come out and the read bit goes in: with flags 0x100 the existing file is
    // opened with 0x104, the target below with 0x103. Equal contents count as a successful save.
    if (CFile_Open(existing, name.GetText(), (flags & ~kSaveWriteFromEmpty) | kSaveRead) &&
        existing.ContentsEqual(text))
      return true;
  }
  CFile target;
  if (!CFile_Open(target, name.GetText(), flags | kSaveWriteFromEmpty)) return false;
  return WriteWhole(target, *memory);
}

// The reset matters because the text normally leaves out default values: without it, a property
// missing from the text would keep the object's earlier value. After a failed read `AfterRead` is
// not called and the object keeps whatever lines were taken.
bool CObject::ReadFromStream(CObjectFile* file, bool holdsDefaults) {
  BeforeRead();
  if (!holdsDefaults) ResetAllPropertiesToDefault();
  if (!Object_ReadAsciiNoReset(this, file, false)) return false;
  if (file->KeepsReferences()) {
    AfterRead(nullptr);
  } else {
    CEmptyObjectSlot slot;
    AfterRead(&slot);
  }
  return true;
}

bool CObject::LoadFromFile(const DString& name, uint32_t flags) {
  CObjectFile file;
  // A file that cannot be opened still changes the object: it is left at its defaults, not at its
  // former values.
  if (!file.Open(name.GetText(), flags | kSaveRead, true)) {
    ResetAllPropertiesToDefault();
    return false;
  }
  bool ok;
  {
    CLastFileOpenedScope scope(name);
    ok = ReadFromStream(&file);
  }
  file.Close();
  return ok;
}

// The size is taken while the file still has the buffer. The buffer then belongs to the caller,
// who releases it with `std::free`.
void* CObject::WriteTextToMemory(uint32_t& outSize) {
  CObjectFile file;
  file.OpenOnStream(new CMemoryFile, kOpenWrite, false);
  WriteText(&file, true);
  file.FinishReferences();
  outSize = file.GetSize();
  void* buffer = file.TakeBuffer();
  file.Close();
  return buffer;
}

CObject* CreateObjectFromFile(CObjectFile* file, bool reportErrors) {
  return CreateAndRead(file, nullptr, reportErrors);
}

CObject* LoadObjectFromFile(const DString& name, uint32_t flags, bool saveBack, CObject** outObject,
                            bool keepReferences) {
  CObjectFile file;
  if (!file.Open(name.GetText(), flags | kSaveReadWhole, !keepReferences)) return nullptr;
  CLastFileOpenedScope scope(name);
  CObject* object = CreateAndRead(&file, outObject, true);
  file.Close();
  // The file is closed by now, so the save can replace it under the same name.
  if (object && saveBack) object->SaveToFile(name, 0);
  return object;
}

CObject* CreateObjectFromStream(CFileStream* stream, uint32_t flags, CObject** outObject, bool keepReferences,
                                bool fileOwnsStream, bool reportErrors) {
  CObjectFile file;
  if (!file.OpenOnStream(stream, flags | kSaveRead, !keepReferences)) return nullptr;
  CObject* object = CreateAndRead(&file, outObject, reportErrors);
  file.FinishReferences();
  // Detaching must come before `Close`, or the file would close a stream that the caller goes on
  // using.
  if (!fileOwnsStream) file.Detach();
  file.Close();
  return object;
}

CObject* CreateObjectFromMemory(const void* data, uint32_t length) {
  CObjectFile file;
  if (!OpenOnBuffer(file, data, length)) return nullptr;
  CObject* object = CreateAndRead(&file, nullptr, false);
  file.Close();
  return object;
}

// Makes a real object from the class line just to ask for its class, then deletes it. The body is
// not read, so a result does not mean that the object would load.
ClassInfo* GetClassOfStoredObject(const void* data, uint32_t length) {
  CObjectFile file;
  if (!OpenOnBuffer(file, data, length)) return nullptr;
  CObject* object = CreateNamedObject(&file, false);
  if (!object) return nullptr;
  ClassInfo* info = object->GetClassInfo();
  delete object;
  return info;
}
