// Saving and loading whole objects through object files: saving so that an unchanged file is
// not rewritten, loading into an existing object, and creating an object of the class that a
// file or buffer names. Saves that replace a file write a temporary file and rename it over
// the target only after a complete write.
#pragma once

#include <cstdint>

#include "core/DString.h"

class CObject;
class CObjectFile;
class CFileStream;
class ClassInfo;

// Open flags these operations add.
// (plain constants, so they combine with the file layer's open flags without enum arithmetic)
inline constexpr uint32_t kSaveWriteFromEmpty = 0x3;
inline constexpr uint32_t kSaveRead = 0x4;
inline constexpr uint32_t kSaveReadWhole = 0x204;
inline constexpr uint32_t kSaveNoWritableCheck = 0x100;
inline constexpr uint32_t kSaveCompressed = 0x800;

// Creates the object that the file's class line names and reads it. reportErrors: an
// unknown or abstract class ends the program through the class list's report.
CObject* CreateObjectFromFile(CObjectFile* file, bool reportErrors = true);

// saveBack: a successful load is saved straight back, bringing the file to the current form.
// outObject receives the object before it is read and null again when the read fails.
CObject* LoadObjectFromFile(const DString& name, uint32_t flags, bool saveBack, CObject** outObject,
                            bool keepReferences);

// As LoadObjectFromFile on an open stream; LastFileOpened is left alone. Without
// fileOwnsStream the caller keeps the stream.
CObject* CreateObjectFromStream(CFileStream* stream, uint32_t flags, CObject** outObject, bool keepReferences,
                                bool fileOwnsStream, bool reportErrors);

// The object stored as text in the buffer (the clipboard's form). A buffer that names an
// unknown class gives null rather than a fatal report: clipboard text can be anything.
CObject* CreateObjectFromMemory(const void* data, uint32_t length);
ClassInfo* GetClassOfStoredObject(const void* data, uint32_t length);
