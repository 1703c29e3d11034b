// The object clipboard of the editors: objects copied and pasted through their text form.
// Objects travel under the private "CObject" format, between running copies too where the
// platform's clipboard carries private formats (X11); other programs read the object's text.
#pragma once

#include <string>

#include "core/DString.h"
#include "object/Object.h"

class ClassInfo;

class CClipboard {
 public:
  virtual ~CClipboard();
  // Puts the object's text form on the system clipboard.
  virtual void CopyObject(CObject* object) = 0;
  // An object rebuilt from the clipboard's text, or null. acceptText: plain text that is no
  // object text may be wrapped as a text object.
  virtual CObject* PasteObject(bool acceptText) = 0;
  // True when the clipboard holds an object whose class derives from the given one.
  virtual bool HoldsObjectOfClass(ClassInfo* info) = 0;
  // True when the object text held is what this program copied itself; anything else is
  // outside input.
  virtual bool IsOwnCopy() { return false; }
};

// Plain clipboard text as an object.
class CStringWrappedInAnObject : public CObject {
  DECLARE_CLASS_INFO(CStringWrappedInAnObject, CObject)

 public:
  CStringWrappedInAnObject();
  explicit CStringWrappedInAnObject(const DString& text);
  ~CStringWrappedInAnObject() override;
  void GetDescription(DString& out, const char* prefixToRemove) override;

  DString m_String;

 private:
  static void RegisterProperties(ClassInfo* info);
};

// The clipboard over the system clipboard's named formats.
class CObjectClipboard : public CClipboard {
 public:
  CObjectClipboard();
  void CopyObject(CObject* object) override;
  CObject* PasteObject(bool acceptText) override;
  bool HoldsObjectOfClass(ClassInfo* info) override;
  bool IsOwnCopy() override;
  // The class of the object under "CObject", or null; nothing is reported.
  ClassInfo* GetObjectClass();

  // Where a paste that fails tells the person; by default the data-error box.
  using ReportHandler = void (*)(const std::string& report);
  static void SetReportHandler(ReportHandler handler);
};

// The object clipboard, made on first use unless one was installed.
CClipboard* GetClipboard();
CClipboard* SetClipboard(CClipboard* clipboard);
