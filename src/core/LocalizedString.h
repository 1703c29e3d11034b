// Localised text constants and the localisation table.
//
// Every text the engine shows is written in English in the program as a CLocalizedString
// with a comment for the translator. Each constant registers itself. At start-up the table
// reads "Local.txt", entries of the form
//   ENGLISH: <English text>[END] (<comment>)
//   LOCALIZED: <translation>[END]
// separated by blank lines (a text runs on over further lines until its "[END]"), and
// rewrites every registered constant with its translation. The key of an entry is the
// English text, or, when a comment follows "[END]", the whole rest of the line. A text
// looked up but missing from the file is appended to it, so translators get a complete
// list. Every "%" token of the English text must survive in the translation. Errors are
// reported as fatal data errors; after the whole file has been read the program ends with
// -1. Without "Local.txt" the program runs in English.
#pragma once

#include <cstdint>
#include <string>

#include "core/DString.h"

// A constant's text is the DString it derives from: initially the English text, later its
// translation. Flags other than 0 keep the text out of pseudo-localisation.
class CLocalizedString : public DString {
 public:
  CLocalizedString(const char* english, const char* comment = nullptr, uint32_t flags = 0);
  ~CLocalizedString();
  CLocalizedString(const CLocalizedString&) = delete;
  CLocalizedString& operator=(const CLocalizedString&) = delete;

  const char* GetEnglish() const { return m_pEnglish; }
  const DString& GetString() const { return *this; }

 private:
  const char* m_pEnglish;
};

// The non-localised twin: built from the same arguments, keeps only the text.
class CTextConstant : public DString {
 public:
  CTextConstant(const char* text, const char* comment = nullptr, uint32_t flags = 0);
};

struct LocalizedStringRecord {
  DString* pString;
  const char* pComment;
  uint32_t flags;
  const char* pEnglish;  // the constant's English text, looked up again on every pass; may be null
};

// Appends a record; nothing for an empty string. The list is created on first use.
void RegisterLocalizedString(DString* string, const char* comment, uint32_t flags,
                             const char* english = nullptr);
// Drops the records of a string that is going away, so the table never rewrites it.
void UnregisterLocalizedString(const DString* string);

uint32_t GetLocalizedStringCount();
// index below GetLocalizedStringCount(), in registration order.
const LocalizedStringRecord& GetLocalizedStringRecord(uint32_t index);

struct LocalizationPair {
  DString english;  // the key
  DString localized;
};

class CFile;

class CLocalizationTable {
 public:
  using LookupHook = void (*)(DString& text);

  CLocalizationTable();
  ~CLocalizationTable();
  CLocalizationTable(const CLocalizationTable&) = delete;
  CLocalizationTable& operator=(const CLocalizationTable&) = delete;

  // False when no file could be opened (every constant stays English).
  bool Load(const char* fileName, bool pseudoLocalize);
  void LocalizeAll();
  void Localize(DString& string, const char* comment, uint32_t flags);
  void Lookup(DString& string, const char* comment, uint32_t flags);
  void AddPair(const DString& english, const DString& localized, bool sort);
  bool IsLoaded() const { return m_Pairs != nullptr; }
  void Clear();
  void ReportError(int32_t line, const char* message, const DString* english);
  void CheckTokens(int32_t line, const DString& english, const DString& localized);
  void SetLookupHook(LookupHook hook) { m_LookupHook = hook; }

  uint32_t GetPairCount() const { return m_PairCount; }
  const LocalizationPair& GetPair(uint32_t index) const { return m_Pairs[index]; }
  const char* GetFileName() const { return m_FileName.c_str(); }
  bool HasErrors() const { return m_Error; }

 private:
  // Joins further lines to text until it holds "[END]"; false when the file ends first.
  bool ReadEntryText(CFile& file, DString& text, const DString* english);
  void AppendToFile(const DString& string, const char* comment);

  std::string m_FileName;
  bool m_NameIsRelative;
  uint32_t m_PairCount;
  uint32_t m_PairCapacity;
  LocalizationPair* m_Pairs;
  bool m_Error;
  LookupHook m_LookupHook;
  CFile* m_pReading;  // the file being loaded, for the line numbers of reports
};

extern CLocalizationTable LocalizationTable;

// The pseudo-localisation flag of the last load.
bool IsPseudoLocalizing();
// The first character's code is below 4.
bool IsPseudoLocalized(const DString& text);
// Decorates a text so that untranslated or cut texts stand out; nothing unless the flag is set.
void PseudoLocalize(DString& string);

// The token check, on from the start; editors turn it off while they apply typed text.
void SetLocalizationTokenCheck(bool on);
bool IsLocalizationTokenCheckOn();
// Set once a load has completed.
bool IsLocalizationLoaded();
