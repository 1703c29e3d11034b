// The real game manager as one test sets it up. The manager lives as long as the test binary,
// so what a test changes of it (mode, level set, board scale, key props) is put back when the
// test ends.
#pragma once

#include "game/manager/GameManager.h"

namespace gametest {

class GameManagerState {
 public:
  GameManagerState()
      : m_Mode(GetGameManager().m_Mode),
        m_LevelSetIndex(GetGameManager().m_LevelSetIndex),
        m_fScale(GetGameManager().m_fPrimitiveSize) {
    ForgetKeyProps();
    GetGameManager().m_Mode = CGameManager::MODE_IDLE;
    GetGameManager().m_LevelSetIndex = 0;
  }
  ~GameManagerState() {
    ForgetKeyProps();
    GetGameManager().m_Mode = m_Mode;
    GetGameManager().m_LevelSetIndex = m_LevelSetIndex;
    GetGameManager().m_fPrimitiveSize = m_fScale;
  }
  GameManagerState(const GameManagerState&) = delete;
  GameManagerState& operator=(const GameManagerState&) = delete;

  static void ForgetKeyProps() {
    for (uint32_t kind = 0; kind < KEY_PROP_METASHAPE_DISPLAY; ++kind)
      GetGameManager().SetKeyProp(static_cast<EGameKeyProp>(kind), nullptr);
  }

 private:
  int32_t m_Mode;
  int32_t m_LevelSetIndex;
  float m_fScale;
};

}  // namespace gametest
