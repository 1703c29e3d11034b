// Scopes over LastFileOpened, the source that the fatal reports quote: each restores the
// previous text when it ends, also when a fatal report unwinds through it.
#pragma once

#include "core/DString.h"
#include "object/ObjectText.h"

// LastFileOpened is the given text while the scope lives.
class CLastFileOpenedScope {
 public:
  explicit CLastFileOpenedScope(const DString& source) : m_Saved(LastFileOpened) { LastFileOpened = source; }
  ~CLastFileOpenedScope() { LastFileOpened = m_Saved; }
  CLastFileOpenedScope(const CLastFileOpenedScope&) = delete;
  CLastFileOpenedScope& operator=(const CLastFileOpenedScope&) = delete;

 private:
  DString m_Saved;
};

// LastFileOpened gets ":" and a property name appended, so reports name the field as well.
class CLastFileSuffixScope {
 public:
  explicit CLastFileSuffixScope(const DString& propertyName) : m_Saved(LastFileOpened) {
    LastFileOpened.AppendChar(':');
    LastFileOpened.AppendString(propertyName);
  }
  ~CLastFileSuffixScope() { LastFileOpened = m_Saved; }
  CLastFileSuffixScope(const CLastFileSuffixScope&) = delete;
  CLastFileSuffixScope& operator=(const CLastFileSuffixScope&) = delete;

 private:
  DString m_Saved;
};
