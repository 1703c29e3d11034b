#include "object/FileNameRequest.h"

#include "object/Object.h"

namespace {
CFileNameRequest::DialogFactory g_DialogFactory = nullptr;
}  // namespace

void CFileNameRequest::SetDialogFactory(DialogFactory factory) { g_DialogFactory = factory; }

CJWindow* CFileNameRequest::CreateDialog(CJWindow* parent) {
  return g_DialogFactory ? g_DialogFactory(parent, this) : nullptr;
}

CFileNameRequest::~CFileNameRequest() {
  delete m_pCallback;
  delete m_pObject;
}

void CFileNameRequest::SetCallback(CCallback* callback) {
  if (callback == m_pCallback) return;
  delete m_pCallback;
  m_pCallback = callback;
}

void CFileNameRequest::SetObject(CObject* object) {
  if (object == m_pObject) return;
  delete m_pObject;
  m_pObject = object;
}
