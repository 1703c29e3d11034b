// The controls of the self-registering settings, and a window that lists settings and hands
// their controls' events back to them.
#pragma once

#include "core/DString.h"
#include "ui/JWindow.h"

class CJSettingsWindow : public CJWindow {
 public:
  // Every registered setting of the group (every setting for an empty group), one below the
  // other.
  CJSettingsWindow(CJWindow* parent, const DString& group);
  void OnChildNotify(CJWindow* child, int32_t code) override;
};

void InstallSettingControlHooks();
