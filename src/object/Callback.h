// The owned record through which a control, menu entry or dialog calls back into its owner and
// asks whether the command behind it is enabled. Holders own their record, delete the one they
// replace and delete it with themselves.
#pragma once

#include <cstdint>

class CCallback {
 public:
  virtual ~CCallback() = default;
  virtual void Invoke() = 0;
  virtual bool IsCommandEnabled() { return true; }
  virtual bool HasEnabledQuery() { return false; }
  virtual int32_t GetCallbackValue() { return 0; }
};
