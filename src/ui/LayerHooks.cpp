// What the window toolkit answers for the folders below it, installed at program load.
#include "object/StaticInit.h"
#include "ui/ScreenWindow.h"
#include "ui/Slider.h"

namespace {

void InstallToolkitHooks() {
  CJScrollBar::InstallAsWindowScrollBars();
  InstallScreenWindowHooks();
}

const CStaticInitCall s_InstallToolkitHooks(&InstallToolkitHooks);

}  // namespace
