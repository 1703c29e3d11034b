/*
 * Collects the addresses of text constants as they are constructed and rewrites them from a
 * translation file. Load reads the entries into m_Pairs, sorts them by key and calls LocalizeAll,
 * which sends the registered strings through Localize, Lookup and CheckTokens. Lookup does a
 * binary search, so the pairs must be in key order whenever it runs. A miss goes both into the
 * table and onto the end of the file. The pseudo-localisation, token check and loaded flags are
 * file-wide, outside the table object.
 */
#include "core/LocalizedString.h"

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <utility>

#include "core/FatalError.h"
#include "core/File.h"
#include "core/FileOpen.h"
#include "core/SmallBlockAllocator.h"
#include "port/Exit.h"

namespace {

// Zero-initialised, so constants of every file can register during static initialisation.
struct RegistrationList {
  LocalizedStringRecord* records;
  uint32_t count;
  uint32_t capacity;
};

RegistrationList g_List;

// Exit handlers run in reverse order and this one is set up inside the first registration, so
// static constants registered from then on are destroyed before it runs. Zeroing the list makes a
// still later UnregisterLocalizedString loop over nothing instead of freed records.
void FreeListAtExit() {
  std::free(g_List.records);
  g_List = RegistrationList{};
}

}  // namespace

void RegisterLocalizedString(DString* string, const char* comment, uint32_t flags, const char* english) {
  if (!string || string->IsEmpty()) return;
  if (!g_List.records) std::atexit(FreeListAtExit);
  if (g_List.count == g_List.capacity) {
    uint32_t capacity = static_cast<uint32_t>(g_List.capacity * 1.2);
    // Growth by 1.2 alone would stall at small sizes: a capacity of 4 gives 4.8, cut to 4, and 0
    // stays 0. From 10 it gives 12.
    if (capacity < g_List.count + 1) capacity = g_List.count + 1;
    auto* records =
        static_cast<LocalizedStringRecord*>(std::malloc(capacity * sizeof(LocalizedStringRecord)));
    if (!records) ExitOutOfMemory();
    if (g_List.count) std::memcpy(records, g_List.records, g_List.count * sizeof(LocalizedStringRecord));
    std::free(g_List.records);
    g_List.records = records;
    g_List.capacity = capacity;
  }
  g_List.records[g_List.count++] = LocalizedStringRecord{string, comment, flags, english};
}

void UnregisterLocalizedString(const DString* string) {
  uint32_t kept = 0;
  for (uint32_t i = 0; i < g_List.count; ++i) {
    if (g_List.records[i].pString != string) g_List.records[kept++] = g_List.records[i];
  }
  g_List.count = kept;
}

uint32_t GetLocalizedStringCount() { return g_List.count; }

const LocalizedStringRecord& GetLocalizedStringRecord(uint32_t index) { return g_List.records[index]; }

// The base class takes the text first, because registration skips an empty string. The record
// holds this object's address and both pointers as given, so the English text and the comment must
// outlive it.
CLocalizedString::CLocalizedString(const char* english, const char* comment, uint32_t flags)
    : DString(english), m_pEnglish(english) {
  RegisterLocalizedString(this, comment, flags, english);
}

CLocalizedString::~CLocalizedString() { UnregisterLocalizedString(this); }

CTextConstant::CTextConstant(const char* text, const char* /*comment*/, uint32_t /*flags*/) : DString(text) {}

namespace {

const char* const kEnglishMarker = "ENGLISH: ";
const char* const kLocalizedMarker = "LOCALIZED: ";
const char* const kEndMarker = "[END]";
const char* const kCommentFormat = " (%s)";
const uint32_t kEnglishMarkerLength = static_cast<uint32_t>(std::strlen(kEnglishMarker));
const uint32_t kLocalizedMarkerLength = static_cast<uint32_t>(std::strlen(kLocalizedMarker));
const uint32_t kEndMarkerLength = static_cast<uint32_t>(std::strlen(kEndMarker));

bool g_PseudoLocalizing = false;
bool g_TokenCheck = true;
bool g_Loaded = false;

bool StartsWithMarker(const DString& line, const char* marker) {
  const uint32_t length = static_cast<uint32_t>(std::strlen(marker));
  return line.GetLength() >= length && line.CompareNoCaseNToText(marker, length) == 0;
}

int32_t FindEnd(const DString& text) { return text.FindTextNoCase(kEndMarker); }

DString ExpectedLineMessage(const char* marker, const DString& line) {
  DString message("Was expecting to find a line starting with \"");
  message.AppendText(marker);
  message.AppendText("\" but instead found \"");
  message.AppendString(line);
  message.AppendText("\".  ");
  message.MakeNarrow();
  return message;
}

DString LineNumberText(int32_t line) {
  DString text;
  text.Format("%d", line);
  return text;
}

}  // namespace

CLocalizationTable LocalizationTable;

CLocalizationTable::CLocalizationTable()
    : m_NameIsRelative(false),
      m_PairCount(0),
      m_PairCapacity(0),
      m_Pairs(nullptr),
      m_Error(false),
      m_LookupHook(nullptr),
      m_pReading(nullptr) {}

CLocalizationTable::~CLocalizationTable() { Clear(); }

void CLocalizationTable::Clear() {
  delete[] m_Pairs;
  m_Pairs = nullptr;
  m_PairCount = 0;
  m_PairCapacity = 0;
}

// With sort false the order is left open until the caller sorts, as Load does after its loop. The
// stable sort keeps equal keys in the order they were added, so the lower_bound in Lookup finds
// the earliest of them.
void CLocalizationTable::AddPair(const DString& english, const DString& localized, bool sort) {
  if (m_PairCount == m_PairCapacity) {
    auto* pairs = new LocalizationPair[m_PairCapacity + 10];
    for (uint32_t i = 0; i < m_PairCount; ++i) pairs[i] = std::move(m_Pairs[i]);
    delete[] m_Pairs;
    m_Pairs = pairs;
    m_PairCapacity += 10;
  }
  m_Pairs[m_PairCount].english = english;
  m_Pairs[m_PairCount].localized = localized;
  ++m_PairCount;
  if (sort) {
    std::stable_sort(m_Pairs, m_Pairs + m_PairCount,
                     [](const LocalizationPair& a, const LocalizationPair& b) {
                       return a.english.Compare(b.english) < 0;
                     });
  }
}

void CLocalizationTable::ReportError(int32_t line, const char* message, const DString* english) {
  m_Error = true;
  DString text("Error in localization text at line ");
  text.AppendString(LineNumberText(line));
  text.AppendText(".  ");
  text.AppendText(message);
  if (english && english->IsNotEmpty()) {
    text.AppendText("  The problem occured in the line with english text of \"");
    text.AppendString(*english);
    text.AppendText("\"");
  }
  DString narrow(text);
  narrow.MakeNarrow();
  ShowFatalDataError("Error in localization text", narrow.GetText());
}

// Takes each matched token out of a copy of the translation, so repeats are counted: "%d of %d"
// needs two "%d" in the translation. A '[' two places after the '%' extends the token to the
// closing ']', as in "%s[name]"; otherwise it is two characters long.
void CLocalizationTable::CheckTokens(int32_t line, const DString& english, const DString& localized) {
  if (!g_TokenCheck) return;
  DString remaining(localized);
  const uint32_t length = english.GetLength();
  for (uint32_t i = 0; i < length; ++i) {
    if (english[i] != '%') continue;
    DString token;
    if (english.GetAt(i + 2) == '[') {
      const int32_t close = english.FindChar(']', i, 1);
      if (close < 0) {
        ReportError(line, "Bad string to be localized.  No closing ]", &english);
        continue;
      }
      token = english.Mid(i, static_cast<uint32_t>(close) - i + 1);
    } else {
      const uint16_t next = english.GetAt(i + 1);
      // A percent sign before a space, comma or full stop is plain text, as in "50% off".
      if (next == ' ' || next == ',' || next == '.') continue;
      token = english.Mid(i, 2);
    }
    const int32_t at = remaining.FindString(token);
    if (at < 0) {
      DString message("Bad Localization.  Localized version of the string is missing the \"");
      message.AppendString(token);
      message.AppendText("\" token");
      message.MakeNarrow();
      ReportError(line, message.GetText(), &english);
    } else {
      remaining.Delete(static_cast<uint32_t>(at), token.GetLength());
    }
    // Together with the loop's ++i this steps over the whole token, so the second '%' of "%%"
    // starts no token of its own.
    i += token.GetLength() - 1;
  }
}

bool CLocalizationTable::ReadEntryText(CFile& file, DString& text, const DString* english) {
  DString line;
  while (FindEnd(text) < 0) {
    if (!file.ReadLine(line)) break;
    // The line is still joined on and reading continues; the report is what marks the load as
    // failed. While the English half is read, english is null and the text gathered so far is
    // quoted.
    if (StartsWithMarker(line, kLocalizedMarker) || StartsWithMarker(line, kEnglishMarker)) {
      DString message(
          "Found the begining of a new line before the previous line was properly terminated.  "
          "The previous line is mising a proper \"");
      message.AppendText(kEndMarker);
      message.AppendText("\".");
      ReportError(static_cast<int32_t>(file.GetLineCount()), message.GetText(), english ? english : &text);
    }
    text.AppendChar('\n');
    text.AppendString(line);
  }
  return FindEnd(text) >= 0;
}

bool CLocalizationTable::Load(const char* fileName, bool pseudoLocalize) {
  m_Error = false;
  m_FileName = fileName ? fileName : "";
  m_NameIsRelative = false;
  CFile file;
  // The name is tried as given and then without kOpenUnchangedName. m_NameIsRelative keeps which
  // one worked, so AppendToFile later opens the name the same way.
  if (!CFile_Open(file, m_FileName.c_str(), kOpenRead | kOpenUnchangedName)) {
    if (!CFile_Open(file, m_FileName.c_str(), kOpenRead)) {
      Clear();
      LocalizeAll();
      return false;
    }
    m_NameIsRelative = true;
  }
  // A file too large to hold is reported by its name, not as a bare "NO MEM".
  COutOfMemoryFileScope loading(m_NameIsRelative ? GetDataPath(m_FileName.c_str()).GetText()
                                                 : m_FileName.c_str());
  g_PseudoLocalizing = pseudoLocalize;
  Clear();
  // Allocated even if the file turns out to have no entries, because a non-null m_Pairs is what
  // lets Lookup collect missing texts.
  m_Pairs = new LocalizationPair[10];
  m_PairCapacity = 10;
  m_pReading = &file;

  DString line;
  while (file.ReadLine(line)) {
    if (!StartsWithMarker(line, kEnglishMarker)) {
      if (!line.IsBlank()) {
        const DString message = ExpectedLineMessage(kEnglishMarker, line);
        ReportError(static_cast<int32_t>(file.GetLineCount()), message.GetText(), nullptr);
      }
      continue;
    }
    DString english = line.MidFrom(kEnglishMarkerLength);
    if (!ReadEntryText(file, english, nullptr)) {
      ReportError(static_cast<int32_t>(file.GetLineCount()),
                  "Could not find the \"[END]\" in the english version of the string\"", &english);
    } else {
      const int32_t end = FindEnd(english);
      // Only an "[END]" at the very end is cut off. "Open[END]" becomes the key "Open", but
      // "Open[END] (menu)" stays whole, which is the key Lookup builds for "Open" with the comment
      // "menu".
      if (static_cast<uint32_t>(end) + kEndMarkerLength == english.GetLength()) english = english.Left(end);
    }

    DString localized;
    if (!file.ReadLine(line)) line.Reset();
    if (!StartsWithMarker(line, kLocalizedMarker)) {
      const DString message = ExpectedLineMessage(kLocalizedMarker, line);
      ReportError(static_cast<int32_t>(file.GetLineCount()), message.GetText(), &english);
    }
    localized = line.MidFrom(kLocalizedMarkerLength);
    if (!ReadEntryText(file, localized, &english)) {
      ReportError(static_cast<int32_t>(file.GetLineCount()),
                  "Could not find the \"[END]\" in the localized version of the string\"", &english);
    } else {
      localized = localized.Left(static_cast<uint32_t>(FindEnd(localized)));
    }

    // A key may still carry its comment, and a '%' in there is no token of the text.
    const int32_t end = FindEnd(english);
    CheckTokens(static_cast<int32_t>(file.GetLineCount()), end >= 0 ? english.Left(end) : english, localized);
    AddPair(english, localized, false);
  }
  m_pReading = nullptr;

  if (m_Error) {
    file.Close();
    port::PortExitProcess(-1);
  }
  std::stable_sort(m_Pairs, m_Pairs + m_PairCount, [](const LocalizationPair& a, const LocalizationPair& b) {
    return a.english.Compare(b.english) < 0;
  });
  // Closed before LocalizeAll, since a missing text makes AppendToFile open the same file for
  // writing.
  file.Close();
  LocalizeAll();
  g_Loaded = true;
  return true;
}

void CLocalizationTable::LocalizeAll() {
  for (uint32_t i = 0; i < GetLocalizedStringCount(); ++i) {
    // A copy, because a registration made from the lookup hook could reallocate the list and leave
    // a reference dangling.
    const LocalizedStringRecord record = GetLocalizedStringRecord(i);
    // A constant is looked up by its English text on every pass, not by a translation
    // that an earlier pass gave it.
    if (record.pEnglish) record.pString->SetText(record.pEnglish);
    Localize(*record.pString, record.pComment, record.flags);
  }
}

// Keeps the English text before Lookup overwrites it, then checks the final result, after
// pseudo-localisation and the hook. The line is -1 because no file line belongs to the text.
void CLocalizationTable::Localize(DString& string, const char* comment, uint32_t flags) {
  const DString english(string);
  Lookup(string, comment, flags);
  CheckTokens(-1, english, string);
}

void CLocalizationTable::Lookup(DString& string, const char* comment, uint32_t flags) {
  if (string.IsEmpty()) return;
  if (m_Pairs) {
    DString key(string);
    if (comment && *comment) {
      key.AppendText(kEndMarker);
      key.AppendFormat(kCommentFormat, comment);
    }
    LocalizationPair* end = m_Pairs + m_PairCount;
    const LocalizationPair* found = std::lower_bound(
        m_Pairs, end, key,
        [](const LocalizationPair& pair, const DString& k) { return pair.english.Compare(k) < 0; });
    if (found != end && found->english.Compare(key) == 0) {
      string = found->localized;
    } else {
      // The text is stored as its own translation, so a second lookup finds it and does not append
      // it again. Sorting at once keeps the next binary search valid.
      AddPair(key, string, true);
      AppendToFile(string, comment);
    }
  }
  if (g_PseudoLocalizing && flags == 0) PseudoLocalize(string);
  if (m_LookupHook) m_LookupHook(string);
}

// Writes the three lines that Load reads back to the same key: the English text with its comment,
// the same text as its translation, and a blank line. If the file cannot be opened, the new pair
// stays in memory only.
void CLocalizationTable::AppendToFile(const DString& string, const char* comment) {
  CFile file;
  const uint32_t flags = kOpenWrite | (m_NameIsRelative ? 0u : kOpenUnchangedName);
  if (!CFile_Open(file, m_FileName.c_str(), flags)) return;
  file.Seek(file.GetSize());
  DString english(kEnglishMarker);
  english.AppendString(string);
  english.AppendText(kEndMarker);
  if (comment && *comment) english.AppendFormat(kCommentFormat, comment);
  DString localized(kLocalizedMarker);
  localized.AppendString(string);
  localized.AppendText(kEndMarker);
  file.WriteLine(english);
  file.WriteLine(localized);
  file.WriteLine(DString());
  file.Close();
}

bool IsPseudoLocalizing() { return g_PseudoLocalizing; }

bool IsPseudoLocalized(const DString& text) { return text.IsNotEmpty() && text[0] < 4; }

// Puts the code 1 in front of the characters, which is what IsPseudoLocalized looks for at the
// start. A character straight after '%' gets no mark, so a piece "a%d" comes out as 1, a, 1, %d
// and CheckTokens still finds "%d".
void PseudoLocalize(DString& string) {
  if (!g_PseudoLocalizing) return;
  DString text(string);
  if (text.GetLength() > 1) {
    DString framed;
    framed.AppendChar('\xCA');
    framed.AppendText("l ");
    framed.AppendString(text);
    framed.AppendChar(' ');
    framed.AppendChar('\xD5');
    framed.AppendWideChar(0x2194);
    text = framed;
  }
  DString out;
  const uint32_t length = text.GetLength();
  for (uint32_t i = 0; i < length;) {
    const uint16_t c = text[i];
    // "%s[name]" and "<br>" are copied in one run, because a mark inside would break them up.
    uint32_t run = 1;
    if (c == '%' && text.GetAt(i + 2) == '[') {
      const int32_t close = text.FindChar(']', i, 1);
      if (close >= 0) run = static_cast<uint32_t>(close) - i + 1;
    } else if (c == '<' && text.Mid(i, 4).CompareNoCaseToText("<br>") == 0) {
      run = 4;
    }
    if (i == 0 || text[i - 1] != '%') out.AppendChar('\x01');
    out.AppendString(text.Mid(i, run));
    i += run;
  }
  string = out;
}

void SetLocalizationTokenCheck(bool on) { g_TokenCheck = on; }
bool IsLocalizationTokenCheckOn() { return g_TokenCheck; }
bool IsLocalizationLoaded() { return g_Loaded; }
