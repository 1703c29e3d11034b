#include "object/FileNameRequest.h"

#include "object/Object.h"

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
