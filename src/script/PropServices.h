// What props and scripts ask of the game above them: the ghost recorder, the editors and the
// game root. Each answers a plain default until the game installs its own.
#pragma once

#include <cstdint>

class CColor;
class CProp;

// The ghost recorder and player.
class CGhostRecorder {
 public:
  virtual ~CGhostRecorder() = default;
  virtual bool IsRecording() { return false; }
  virtual bool IsPlayingInsteadOfGameplay() { return false; }
  // One drawn frame: the recorder keeps the frame as a fraction of the sequence's length.
  virtual void RecordSequenceBlit(bool flagBit, int32_t sequenceIndex, int32_t frameIndex, float x, float y,
                                  float angle, float scale, const CColor& colour, uint32_t flags,
                                  uint32_t word1, uint32_t word2);
  // A particle system started at a point, so that playback starts it there too.
  virtual void RecordParticleSpawn(bool flag, float x, float y, int32_t systemIndex) {
    (void)flag;
    (void)x;
    (void)y;
    (void)systemIndex;
  }
  // The system mouse of one update while playing or editing glyphs.
  virtual void RecordMouse(int32_t x, int32_t y, bool left, bool right) {
    (void)x;
    (void)y;
    (void)left;
    (void)right;
  }
};

// The installed recorder, else one that neither records nor plays.
CGhostRecorder* GetGhostRecorder();
void SetGhostRecorder(CGhostRecorder* recorder);
// Makes the recorder on first use, once the program's handlers are registered.
void SetGhostRecorderSource(CGhostRecorder* (*source)());

// The editors: the game manager's mode and the level prop it has looked up. Whether the level
// editor window is open is core's IsLevelEditorWindowOpen (core/Application.h).
enum GameManagerMode : uint32_t {
  GAME_MODE_UNDEFINED = 0,
  GAME_MODE_IDLE = 1,
  GAME_MODE_LEVEL_EDIT_PROPS = 2,
  GAME_MODE_LEVEL_EDIT_GLYPHS = 3,
  GAME_MODE_PAUSE = 4,
  GAME_MODE_PLAY = 5,
};
uint32_t GetGameManagerMode();
// The game manager's own note of its mode.
void NoteGameManagerMode(uint32_t mode);
CProp* GetGameManagerLevelProp();
void SetGameManagerLevelProp(CProp* prop);
// True while the game manager's mode is "Play Game", and at program start.
bool IsGamePlayFlagSet();
void SetGamePlayFlag(bool playing);

// The game root's share: the speed change's multipliers (1.0 while none is active) and its
// "Moving Objects Exempt" flag, the editor-reveal flag and the seconds since the mouse moved.
struct CGameRootState {
  float m_fGeneralMultiplier = 1.0f;
  float m_fExemptMultiplier = 1.0f;
  uint8_t m_bSpeedChangeActive = 0;
  uint8_t m_bMovingObjectsExempt = 0;
  uint8_t m_bEditorReveal = 0;
  float m_fSecondsSinceMouseMoved = 0.0f;
  float m_fInputDisabledSeconds = 0.0f;
};
CGameRootState& GetGameRootState();

// The input switch scripts turn off and on. While it is off, each update adds its seconds
// and, past 3 seconds, input comes back by itself; the game root calls this every update.
bool IsAllInputEnabled();
void SetAllInputEnabled(bool enabled);
void UpdateInputReenable(float seconds);
