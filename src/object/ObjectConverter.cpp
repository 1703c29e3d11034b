/*
 * Threads converters onto a list through m_pNext; the head is null before dynamic initialisation,
 * so static converters may register in any order.
 */
#include "object/ObjectConverter.h"

namespace {

CObjectConverter* g_pFirstConverter = nullptr;

}  // namespace

CObjectConverter::CObjectConverter() : m_pNext(g_pFirstConverter) { g_pFirstConverter = this; }

CObjectConverter::~CObjectConverter() {
  for (CObjectConverter** link = &g_pFirstConverter; *link; link = &(*link)->m_pNext) {
    if (*link == this) {
      *link = m_pNext;
      break;
    }
  }
}

CObjectConverter* GetFirstSelfRegisteredFactory() { return g_pFirstConverter; }
