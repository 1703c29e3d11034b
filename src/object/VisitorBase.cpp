/*
 * Supplies the default click answer, so a preview without interaction need not override it.
 */
#include "object/VisitorBase.h"

bool CVisitorBase::OnClick(int32_t, int32_t, int32_t) { return false; }
