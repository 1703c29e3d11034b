// Expressions that tests build scripts from.
#pragma once

#include "script/GenericExpressions.h"

namespace scripttest {

inline CExpressionNumber* Number(float value) {
  auto* number = new CExpressionNumber;
  number->m_fValue = value;
  return number;
}

}  // namespace scripttest
