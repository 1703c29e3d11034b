// What the game core and its elements reach of the player data, which lies above them, besides
// the profile view of game/BoardServices.h: whether a player is current, the running score
// and the statistics of the level in progress. The player data installs its implementation
// at program load; until then there is no player, the score stays 0 and nothing is recorded.
#pragma once

#include <cstdint>

class CObeliskProgress;
class CTrashCanProgress;

// The shape-hint eye's timing in the level in progress.
struct SShapeHintTimes {
  int32_t* m_pState = nullptr;  // 0 no power-up, 1 ramp up, 2 full, 3 decay
  float* m_pTimeRemaining = nullptr;
  float* m_pRampUpTime = nullptr;
  float* m_pFullHintTime = nullptr;
  float* m_pDecayTime = nullptr;
};

class CPlayerServices {
 public:
  virtual ~CPlayerServices();

  virtual bool HasCurrentPlayer() { return false; }

  virtual int32_t GetCurrentLevelScore() { return 0; }
  virtual void SetCurrentLevelScore(int32_t score);
  // A shape action of the level in progress (put back, crushed, placed, ...) for a shape of
  // the style sheet with that index.
  virtual void RecordShapeAction(int32_t kind, int32_t styleSheet);
  // Seconds of play in the level's update.
  virtual void AddLevelTime(float seconds);
  // The level in progress's records; null without one.
  virtual CObeliskProgress* GetObeliskProgress() { return nullptr; }
  virtual CTrashCanProgress* GetTrashCanProgress() { return nullptr; }
  // The attempt's count of obelisks raised; null without a level in progress.
  virtual uint32_t* GetObelisksRaised() { return nullptr; }
  // False without a level in progress.
  virtual bool GetShapeHintTimes(SShapeHintTimes& out) {
    (void)out;
    return false;
  }
  // Writes the player data unless saving is off.
  virtual void SavePlayerData() {}
  // The level in progress's falcon counters: the stock, the lights towards the next falcon and
  // the seconds since the last light. Until installed the services keep their own.
  virtual uint32_t& NumFalconsGenerated() { return m_NumFalconsGenerated; }
  virtual uint32_t& NumFalconLights() { return m_NumFalconLights; }
  virtual float& FalconSecondsSinceLastGeneration() { return m_fFalconSeconds; }

 private:
  uint32_t m_NumFalconsGenerated = 0;
  uint32_t m_NumFalconLights = 0;
  float m_fFalconSeconds = 0.0f;
};

CPlayerServices& GetPlayerServices();
// Null puts back the inert services.
void SetPlayerServices(CPlayerServices* services);
