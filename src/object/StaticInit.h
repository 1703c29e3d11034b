// A global object whose construction runs a function at once. Registrations that must
// follow the objects they rely on are placed right after those objects in one file, where
// the order of construction is the order of definition.
#pragma once

class CStaticInitCall {
 public:
  explicit CStaticInitCall(void (*function)()) {
    if (function) function();
  }
};
