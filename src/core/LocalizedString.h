// Localised text constants. Every text the engine shows is written in English in the
// program as a CLocalizedString with a comment for the translator. Each constant registers
// itself; once the localisation table has loaded, it rewrites every registered constant
// with its translation through the records below.
#pragma once

#include <cstdint>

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
};

// Appends a record; nothing for an empty string. The list is created on first use.
void RegisterLocalizedString(DString* string, const char* comment, uint32_t flags);
// Drops the records of a string that is going away, so the table never rewrites it.
void UnregisterLocalizedString(const DString* string);

uint32_t GetLocalizedStringCount();
// index below GetLocalizedStringCount(), in registration order.
const LocalizedStringRecord& GetLocalizedStringRecord(uint32_t index);
