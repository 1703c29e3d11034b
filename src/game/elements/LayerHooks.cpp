// What the game's elements answer for the engine below them, installed at program load.
#include "game/BoardServices.h"
#include "game/GameServices.h"
#include "game/elements/FloatingScore.h"
#include "game/elements/GamePlayMode.h"
#include "game/elements/MouseParty.h"
#include "game/elements/TazelRank.h"
#include "object/StaticInit.h"
#include "script/MouseParty.h"

namespace {

void SpawnScoreForBoard(int32_t points, const FPoint& position) { SpawnFloatingScore(points, &position); }

class CGameMouseParty : public CMouseParty {
 public:
  bool HasJoined(int32_t index) override { return MouseParty::HasJoined(index); }
  bool SetJoined(int32_t index, const CColor& colour) override {
    return MouseParty::SetJoined(index, colour);
  }
  void ClearJoined(int32_t index) override { MouseParty::ClearJoined(index); }
};

// The game object's per-frame step and draw. "On" means party mice are drawn and the system
// mouse is not polled; otherwise the game draws the engine cursor chosen here.
class CGameMousePartyService : public CMousePartyService {
 public:
  bool IsOn() override { return !MouseParty::ShouldPollSystemMouse(); }
  void Update(float seconds) override {
    MouseParty::Update(seconds);
    MouseParty::ChooseSystemCursor();
  }
  void Draw() override { MouseParty::DrawCursors(); }
  int32_t GetSystemMessageIndex() override { return MouseParty::GetSystemMessageIndex(); }
};

CGameMouseParty g_Party;
CGameMousePartyService g_PartyService;

void InstallElementHooks() {
  SetFloatingScoreHook(&SpawnScoreForBoard);
  SetMouseParty(&g_Party);
  SetMousePartyService(&g_PartyService);
  SetGameList("TazelGamePlayMode", &GetPlayModeList());
  SetGameList("TazelRankStyleSheet", &GetRankStyleSheetList());
}

const CStaticInitCall s_InstallElementHooks(&InstallElementHooks);

}  // namespace
