// The game's start-up: creates the application object. Until the game's own application
// class exists, a plain application on the game base shows an empty screen and closes
// cleanly with the window.
#include "game/GameStartup.h"

#include "platform/GameBase.h"
#include "platform/ScreenFrame.h"

namespace {

class CPlainApplication : public CGameBase {
 public:
  CPlainApplication() : CGameBase(0.016666668f, 0.016666668f, 0.06666667f) {}

  bool Draw() override {
    if (ScreenFrameExists()) DrawThroughCurrentTarget(nullptr);
    return CGameBase::Draw();
  }
};

}  // namespace

CGameBase* StartGameApplication() {
  CGameBase* game = new CPlainApplication();
  game->Init(0);
  return game;
}
