/*
 * Keeps the state that props and scripts share with the game above them in file variables and one
 * root state built on first use. Setters simply store, except that switching input on also clears
 * the time it has been off. The recorder is fetched at first need and is never deleted here.
 */
#include "script/PropServices.h"

#include "blit/Color.h"
#include "core/Hooks.h"

void CGhostRecorder::RecordSequenceBlit(bool, int32_t, int32_t, float, float, float, float, const CColor&,
                                        uint32_t, uint32_t, uint32_t) {}

namespace {

CGhostRecorder* g_pRecorder = nullptr;
CGhostRecorder* (*g_pRecorderSource)() = nullptr;
uint32_t g_GameMode = GAME_MODE_UNDEFINED;
CProp* g_pLevelProp = nullptr;
bool g_bInputEnabled = true;
bool g_bPlayFlag = true;

}  // namespace

CGhostRecorder* GetGhostRecorder() {
  static CGhostRecorder s_Idle;
  // The source is asked only while no recorder is held. If it returns null, the idle one is handed
  // out and the next call asks again.
  if (!g_pRecorder && !g_pRecorderSource) RequireHook("SetGhostRecorderSource");
  if (!g_pRecorder) g_pRecorder = g_pRecorderSource();
  return g_pRecorder ? g_pRecorder : &s_Idle;
}

void SetGhostRecorder(CGhostRecorder* recorder) { g_pRecorder = recorder; }
void SetGhostRecorderSource(CGhostRecorder* (*source)()) {
  g_pRecorderSource = source;
  NoteHookInstalled("SetGhostRecorderSource", source != nullptr);
}

uint32_t GetGameManagerMode() { return g_GameMode; }
void NoteGameManagerMode(uint32_t mode) { g_GameMode = mode; }
CProp* GetGameManagerLevelProp() { return g_pLevelProp; }
void SetGameManagerLevelProp(CProp* prop) { g_pLevelProp = prop; }
bool IsGamePlayFlagSet() { return g_bPlayFlag; }
void SetGamePlayFlag(bool playing) { g_bPlayFlag = playing; }

CGameRootState& GetGameRootState() {
  static CGameRootState s_State;
  return s_State;
}

bool IsAllInputEnabled() { return g_bInputEnabled; }

void SetAllInputEnabled(bool enabled) {
  g_bInputEnabled = enabled;
  if (enabled) GetGameRootState().m_fInputDisabledSeconds = 0.0f;
}

void UpdateInputReenable(float seconds) {
  CGameRootState& state = GetGameRootState();
  if (g_bInputEnabled) {
    state.m_fInputDisabledSeconds = 0.0f;
    return;
  }
  // Needs more than 3 seconds: at 0.5 a call the sixth reaches 3.0 and input stays off; the
  // seventh restores it.
  state.m_fInputDisabledSeconds += seconds;
  if (state.m_fInputDisabledSeconds > 3.0f) SetAllInputEnabled(true);
}
