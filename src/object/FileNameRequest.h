// The request record of the file-name dialog: what the creator presets (folder, proposed
// name, extension, classes) and what the dialog hands back (the accepted name). The record
// owns its callback and the object to be saved under the chosen name.
#pragma once

#include "core/DString.h"
#include "object/Callback.h"

class CJWindow;
class CObject;
class ClassInfo;

class CFileNameRequest {
 public:
  CFileNameRequest() = default;
  CFileNameRequest(const CFileNameRequest&) = delete;
  CFileNameRequest& operator=(const CFileNameRequest&) = delete;
  virtual ~CFileNameRequest();

  // The dialog window, for the caller to add modally; the toolkit makes it (a class-choosing
  // one when a base class is set), and without the toolkit there is none.
  virtual CJWindow* CreateDialog(CJWindow* parent);
  using DialogFactory = CJWindow* (*)(CJWindow* parent, CFileNameRequest* request);
  static void SetDialogFactory(DialogFactory factory);

  // Each deletes what it replaces.
  void SetCallback(CCallback* callback);
  void SetObject(CObject* object);
  CCallback* GetCallback() const { return m_pCallback; }
  CObject* GetObject() const { return m_pObject; }

  DString m_Title;
  DString m_RootFolder;    // every path is relative to it
  DString m_Location;      // the folder below the root
  DString m_Name;          // without extension
  DString m_Extension;     // with its own dot
  DString m_ClassName;     // the class name without its leading 'C'
  DString m_RelativePath;  // location + '/' + name + extension, built by the dialog
  ClassInfo* m_pBaseClass = nullptr;
  ClassInfo* m_pChosenClass = nullptr;

 private:
  CCallback* m_pCallback = nullptr;
  CObject* m_pObject = nullptr;
};
