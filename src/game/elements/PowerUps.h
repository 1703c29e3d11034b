// Power-ups: the style sheets that say what a kind looks like on the belt and does when taken,
// and the board power-ups that a spawner puts on an open cell of a glyph from time to time. A
// board power-up covered by a placed shape before it expires scores, puts a new power-up of a
// random kind on the belt and flies to it.
#pragma once

#include <cstdint>

#include "object/PointerToBeNulled.h"
#include "object/ResourceList.h"
#include "script/Prop.h"
#include "script/Script.h"

class CPropPluginToolTip;
class CPropTazelLevelStyleSheet;
class CPropTazelPowerUp;
class CTazelPrimitive;

class CPropTazelPowerUpStyleSheet : public CObject {
  DECLARE_CLASS_INFO(CPropTazelPowerUpStyleSheet, CObject)
 public:
  CPropTazelPowerUpStyleSheet();
  ~CPropTazelPowerUpStyleSheet() override;

  int32_t m_ConveyorIconSequence = 0;             // frame 0 is also the item's extent and hit mask
  CStatement* m_pOnSelectionStatement = nullptr;  // owned
  CPropPluginToolTip* m_pToolTip = nullptr;       // owned; the template of the item's hover text

 private:
  static void RegisterProperties(ClassInfo* info);
};

using CPowerUpStyleSheetList = CResourceList<CPropTazelPowerUpStyleSheet>;
// "PowerUpStyleSheet" files; handed to the game's start-up, which opens
// "Resources/PowerUpStyleSheets". Kinds are indices into it.
CPowerUpStyleSheetList& GetPowerUpStyleSheetList();
// Null for an index outside the list.
CPropTazelPowerUpStyleSheet* GetPowerUpStyleSheet(int32_t kind);
CPropTazelPowerUpStyleSheet* GetStyleSheet(CPropTazelPowerUp* powerUp);
// The level's power-up spawner runs, else the current play mode's.
void UpdatePowerUpSpawner(CPropTazelLevelStyleSheet* level, float seconds);

class CPowerUpPowerUpSpawner : public CObject {
  DECLARE_CLASS_INFO(CPowerUpPowerUpSpawner, CObject)
 public:
  CPowerUpPowerUpSpawner();
  ~CPowerUpPowerUpSpawner() override;

  virtual void Update(float seconds);
  float GetCountdown() const { return m_fCountdown; }
  void SetCountdown(float seconds) { m_fCountdown = seconds; }

  float m_fMinTimeBetweenSpawns = 2.0f;   // seconds
  float m_fMaxTimeBetweenSpawns = 10.0f;  // seconds
  uint32_t m_PowerUpsOnConveyorToSlowSpawn = 1;
  float m_fTimeToSlowSpawnsIfTooMany = 20.0f;  // seconds
  float m_fShareOfBeltToStopSpawner = 0.45f;   // 0..1

 private:
  static void RegisterProperties(ClassInfo* info);
  void SpawnOnBoard();
  // Lives in loaded data, so it carries over from level to level; not stored.
  float m_fCountdown = 0.0f;
};

class CPropTazelPowerupPowerup : public CProp {
  DECLARE_CLASS_INFO(CPropTazelPowerupPowerup, CProp)
 public:
  enum : int32_t { STATE_ON_BOARD = 0, STATE_FLYING = 1, STATE_ARRIVED = 2, STATE_GONE = 3 };

  CPropTazelPowerupPowerup();
  ~CPropTazelPowerupPowerup() override;

  void Update(float seconds) override;
  void Draw() override;
  void DrawToolTip() override;
  bool HitTestPoint(const CIntPair& point) override;

  // Binds the board cell it sits on; it stays watched, as does the belt power-up it flies to.
  void SetPrimitive(CTazelPrimitive* primitive, uint32_t glyph);
  CTazelPrimitive* GetPrimitive() const;
  CPropTazelPowerUp* GetTarget() const;
  int32_t GetState() const { return m_State; }
  float GetBrightness() const { return m_fBrightness; }
  float GetAge() const { return m_fAge; }

  float m_fMaxSecondsAlive = 4.0f;
  uint32_t m_OpenPrimitiveIndex = 0;
  int32_t m_OnBoardSequence = 0;
  float m_fSequenceScale = 1.0f;
  int32_t m_FlyingParticles = 0;
  float m_fTimeToFlyToTarget = 0.75f;  // seconds
  float m_fTimeToFade = 0.2f;          // seconds

 private:
  static void RegisterProperties(ClassInfo* info);
  void UpdateOnBoard(float seconds);

  uint32_t m_Glyph = 0;
  CWeakObjectPointer m_Primitive;
  CWeakObjectPointer m_Target;
  float m_fAge = 0.0f;
  float m_fFramePosition = 0.0f;
  float m_fBrightness = 0.0f;
  int32_t m_State = STATE_ON_BOARD;
  float m_fFlightTimer = 0.0f;
  float m_fFadeTimer = 0.0f;
  FPoint m_Start{0.0f, 0.0f};
};
