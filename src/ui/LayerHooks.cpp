// What the window toolkit answers for the folders below it, installed at program load.
#include "frame/Frame.h"
#include "object/StaticInit.h"
#include "platform/Splash.h"
#include "ui/FrameOverlays.h"
#include "ui/SettingControls.h"

namespace {

void DrawSplashOverlays(CFrameOverlayOptions* options, CFrame* picture, intptr_t argument) {
  DrawFrameOverlays(options, picture, reinterpret_cast<const CStringSubstitutions*>(argument), false);
}

void InstallToolkitHooks() {
  CSplash::SetOverlayDrawer(&DrawSplashOverlays);
  InstallSettingControlHooks();
}

const CStaticInitCall s_InstallToolkitHooks(&InstallToolkitHooks);

}  // namespace
