/*
 * Keeps one borrowed list pointer per start-up slot; an unset slot or a number out of range reads
 * as null.
 */
#include "object/StartupLists.h"

namespace {

CResourceListBase* g_StartupLists[kStartupListCount] = {};

}  // namespace

void SetStartupList(StartupList which, CResourceListBase* list) {
  if (which < kStartupListCount) g_StartupLists[which] = list;
}

CResourceListBase* GetStartupList(StartupList which) {
  return which < kStartupListCount ? g_StartupLists[which] : nullptr;
}
