/*
 * Creates the file-name dialog through a factory function shared by all requests, and manages the
 * callback and object that a request owns. The factory has to be installed before CreateDialog is
 * called.
 */
#include "object/FileNameRequest.h"

#include "core/Hooks.h"
#include "object/Object.h"

namespace {
CFileNameRequest::DialogFactory g_DialogFactory = nullptr;
}  // namespace

void CFileNameRequest::SetDialogFactory(DialogFactory factory) {
  g_DialogFactory = factory;
  NoteHookInstalled("CFileNameRequest::SetDialogFactory", factory != nullptr);
}

CJWindow* CFileNameRequest::CreateDialog(CJWindow* parent) {
  if (!g_DialogFactory) RequireHook("CFileNameRequest::SetDialogFactory");
  return g_DialogFactory(parent, this);
}

CFileNameRequest::~CFileNameRequest() {
  delete m_pCallback;
  delete m_pObject;
}

void CFileNameRequest::SetCallback(CCallback* callback) {
  // Setting the same pointer again must change nothing, or the delete below would destroy the
  // callback about to be kept.
  if (callback == m_pCallback) return;
  delete m_pCallback;
  m_pCallback = callback;
}

void CFileNameRequest::SetObject(CObject* object) {
  if (object == m_pObject) return;
  delete m_pObject;
  m_pObject = object;
}
