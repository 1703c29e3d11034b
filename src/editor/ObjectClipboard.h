// The object clipboard of the editors: objects copied and pasted through their text form.
#pragma once

class CObject;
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
};

// The object clipboard; null until the editors install one.
CClipboard* GetClipboard();
CClipboard* SetClipboard(CClipboard* clipboard);
