/*
 * Supplies the fixed list of text justifications, built on the first call and shared afterwards.
 */
#include "object/JustificationList.h"

namespace {
const SStaticArrayPair kJustifications[] = {
    {0, "Justify Left"}, {1, "Justify Center"}, {2, "Justify Right"}, {0, nullptr}};
}

CStaticArrayList& GetJustificationList() {
  static CStaticArrayList s_List(kJustifications);
  return s_List;
}
