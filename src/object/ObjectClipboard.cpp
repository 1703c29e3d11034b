/*
 * Copying turns an object into text under the private format and keeps a second copy of the bytes,
 * which IsOwnCopy later compares with what the clipboard holds. Pasting fetches that text,
 * duplicates it and rebuilds the object under a catcher for data errors, so a broken text ends in
 * a report and a null result. Wrapped strings go out as plain text and come back as wrappers when
 * the caller accepts text. GetClipboard hands out the installed clipboard or the built-in one.
 */
#include "object/ObjectClipboard.h"

#include <algorithm>
#include <cstdlib>
#include <memory>
#include <vector>

#include "core/Clipboard.h"
#include "core/ClipboardData.h"
#include "core/FatalError.h"
#include "core/MemoryFile.h"
#include "object/ClassInfo.h"
#include "object/LastFileScope.h"
#include "object/ObjectSaveLoad.h"
#include "object/StringProperty.h"

namespace {

constexpr const char* kObjectFormat = "CObject";
constexpr const char* kClipboardSource = "Your Clipboard!!!!!!";

CClipboard* g_Clipboard = nullptr;

// The first line becomes the title and the rest the text: "Paste\nNo object" shows "No object"
// under "Paste". A report without a line break is shown whole under the title "Paste".
void ShowReport(const std::string& report) {
  const size_t split = report.find('\n');
  const std::string title = split == std::string::npos ? std::string("Paste") : report.substr(0, split);
  const std::string text = split == std::string::npos ? report : report.substr(split + 1);
  ShowFatalDataError(title.c_str(), text.c_str());
}

// Stays non-null, since SetReportHandler puts ShowReport back when given null; PasteObject calls
// it without a test.
CObjectClipboard::ReportHandler g_Report = &ShowReport;

// What the last copy put on the clipboard, to tell it from object text put there otherwise.
std::vector<uint8_t> g_OwnCopy;
// Tells "nothing copied yet" from a copy of zero bytes, which an empty g_OwnCopy alone could not.
bool g_bHoldsOwnCopy = false;

struct SPasteRead {
  const uint8_t* m_pData;
  uint32_t m_Size;
  CObject* m_pObject;
};

// Reads with the class list's reports on, so a broken text names the clipboard; the reports
// are caught, never the end of the program.
bool ReadPastedObject(void* user) {
  auto* read = static_cast<SPasteRead*>(user);
  // The stream reads the fetched block in place; the file does not own it.
  auto* stream = new CMemoryFile(const_cast<uint8_t*>(read->m_pData), read->m_Size, false);
  read->m_pObject = CreateObjectFromStream(stream, 0, nullptr, true, true, true);
  // A null object without a raised error also counts as failure, and PasteObject then words the
  // report itself.
  return read->m_pObject != nullptr;
}

}  // namespace

CClipboard::~CClipboard() = default;

CStringWrappedInAnObject::CStringWrappedInAnObject() { ConstructOwnProperties(); }

CStringWrappedInAnObject::CStringWrappedInAnObject(const DString& text) {
  ConstructOwnProperties();
  m_String = text;
}

CStringWrappedInAnObject::~CStringWrappedInAnObject() { DestructOwnProperties(); }

void CStringWrappedInAnObject::GetDescription(DString& out, const char*) { out = m_String; }

void CStringWrappedInAnObject::RegisterProperties(ClassInfo* info) {
  info->AddProperty(new CStringProperty("String", PROPERTY_OFFSET(CStringWrappedInAnObject, m_String),
                                        sizeof(DString), 0, kPropertyShown, "", nullptr));
}

IMPLEMENT_CLASS(CStringWrappedInAnObject, 1.0f, &CStringWrappedInAnObject::RegisterProperties);

void CObjectClipboard::SetReportHandler(ReportHandler handler) { g_Report = handler ? handler : &ShowReport; }

void CObjectClipboard::CopyObject(CObject* object) {
  if (!object) return;
  if (object->IsKindOf(CStringWrappedInAnObject::SGetClassInfo())) {
    // This path leaves g_OwnCopy untouched, as no object text is written.
    SetClipboardText(static_cast<CStringWrappedInAnObject*>(object)->m_String);
    return;
  }
  uint32_t size = 0;
  void* text = object->WriteTextToMemory(size);
  if (!text) return;
  PutClipboardTextFormat(kObjectFormat, text, size);
  const auto* bytes = static_cast<const uint8_t*>(text);
  // Must come before the free below, as the bytes belong to the buffer released there.
  g_OwnCopy.assign(bytes, bytes + size);
  g_bHoldsOwnCopy = true;
  std::free(text);
}

// Object text takes precedence: when it is present but unreadable, the paste fails and does not
// fall back to plain text.
CObject* CObjectClipboard::PasteObject(bool acceptText) {
  uint32_t size = 0;
  const uint8_t* data = GetClipboardData(kObjectFormat, &size);
  if (data) {
    // The held block lasts only until the next fetch; the read gets its own copy.
    std::unique_ptr<uint8_t[]> copy(new uint8_t[size ? size : 1]);
    std::copy(data, data + size, copy.get());
    SPasteRead read{copy.get(), size, nullptr};
    std::string report;
    bool ok = false;
    {
      CLastFileOpenedScope scope{DString(kClipboardSource)};
      ok = RunCatchingFatalDataErrors(&ReadPastedObject, &read, &report);
    }
    if (ok) return read.m_pObject;
    if (report.empty()) {
      report = "Paste\nThe object on ";
      report += kClipboardSource;
      report += " could not be read.";
    }
    g_Report(report);
    return nullptr;
  }
  if (acceptText && ClipboardHoldsText()) return new CStringWrappedInAnObject(GetClipboardText());
  return nullptr;
}

ClassInfo* CObjectClipboard::GetObjectClass() {
  uint32_t size = 0;
  const uint8_t* data = GetClipboardData(kObjectFormat, &size);
  if (!data) return nullptr;
  // At least one byte is allocated, so an empty block still has storage behind its pointer.
  std::unique_ptr<uint8_t[]> copy(new uint8_t[size ? size : 1]);
  std::copy(data, data + size, copy.get());
  return GetClassOfStoredObject(copy.get(), size);
}

bool CObjectClipboard::IsOwnCopy() {
  uint32_t size = 0;
  const uint8_t* data = GetClipboardData(kObjectFormat, &size);
  // The sizes are compared first because std::equal takes its length from the clipboard block and
  // would otherwise run past a shorter g_OwnCopy.
  return g_bHoldsOwnCopy && data && size == g_OwnCopy.size() &&
         std::equal(data, data + size, g_OwnCopy.begin());
}

// Plain text gives false here, even though PasteObject(true) would accept it.
bool CObjectClipboard::HoldsObjectOfClass(ClassInfo* info) {
  ClassInfo* held = GetObjectClass();
  return held && held->IsDerivedFrom(info);
}

CObjectClipboard::CObjectClipboard() { RegisterClipboardFormat(kObjectFormat); }

CClipboard* GetClipboard() {
  // Built on the first call even if an installed clipboard is returned, so the format is
  // registered either way.
  static CObjectClipboard s_Clipboard;
  return g_Clipboard ? g_Clipboard : &s_Clipboard;
}

// Null brings the built-in clipboard back. The pointer is only stored, never deleted here, and the
// returned one can be passed in again to restore the earlier state.
CClipboard* SetClipboard(CClipboard* clipboard) {
  CClipboard* previous = g_Clipboard;
  g_Clipboard = clipboard;
  return previous;
}
