// What the game's elements answer for the engine below them, installed at program load.
#include "game/elements/MouseParty.h"
#include "object/StaticInit.h"
#include "script/MouseParty.h"

namespace {

class CGameMouseParty : public CMouseParty {
 public:
  bool HasJoined(int32_t index) override { return MouseParty::HasJoined(index); }
  bool SetJoined(int32_t index, const CColor& colour) override { return MouseParty::SetJoined(index, colour); }
  void ClearJoined(int32_t index) override { MouseParty::ClearJoined(index); }
};

CGameMouseParty g_Party;

void InstallElementHooks() { SetMouseParty(&g_Party); }

const CStaticInitCall s_InstallElementHooks(&InstallElementHooks);

}  // namespace
