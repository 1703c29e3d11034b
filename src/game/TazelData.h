// The game's common tuning data: one object, "CommonTazelData" among the general objects,
// whose values (sounds, particles and delays of a placement, primitive colours, the fading of
// deep shapes, scores, power-up prototypes, rank voice-overs) the designers edit as data.
#pragma once

#include <cstdint>

#include "blit/Color.h"
#include "object/Object.h"

class CProp;
class CStatement;

class CTazelData : public CObject {
  DECLARE_CLASS_INFO(CTazelData, CObject)
 public:
  // Colours construct black: the declared defaults are put in place here.
  CTazelData() {
    ConstructOwnProperties();
    ResetAllPropertiesToDefault();
  }
  ~CTazelData() override { DestructOwnProperties(); }

  int32_t* m_pRankVoiceOvers = nullptr;
  uint32_t m_RankVoiceOverCount = 0, m_RankVoiceOverCapacity = 0;
  CStatement* m_pUnlockedLastTutLevel = nullptr;
  CStatement* m_pUnlockedLastBonusLevel = nullptr;
  uint32_t m_NumLevelsPerBin = 3;
  float m_fConveyorRateSlowest = 40.0f;
  float m_fConveyorRateSlower = 70.0f;
  float m_fConveyorRateNormal = 100.0f;
  float m_fConveyorRateFaster = 130.0f;
  float m_fConveyorRateFastest = 160.0f;
  int32_t m_ShapePowerBuildPowerUp = 0;
  int32_t m_ShapePowerBuildCreate = 0;
  int32_t m_ShapePowerBuildDestroy = 0;
  float m_fShapePlaceToBuildUpDelay = 0.1f;
  float m_fBuildUpToFoldOutDelay = 0.2f;
  float m_fDelayBetweenDeleteAndSound = 0.2f;
  int32_t m_CreateParticles = 0;
  int32_t m_DestroyParticles = 0;
  int32_t m_ChainLightningMarkerParticles = 0;
  int32_t m_ChainLightningStrikesParticles = 0;
  int32_t m_LightningStrikeSound = 0;
  int32_t m_FoldOutMarker[3] = {0, 0, 0};  // small, medium, large
  int32_t m_FoldOutEffect[3] = {0, 0, 0};
  CColor* m_pOpenFilledByDepth = nullptr;
  uint32_t m_OpenFilledCount = 0, m_OpenFilledCapacity = 0;
  CColor m_OpenOutline;
  float m_fDeepShapeDelayBeforeFadeOut = 0.3f;
  float m_fDeepShapeDesiredAlpha = 0.25f;
  float m_fDeepShapeAlphaFade = 0.05f;
  uint8_t m_bRemoveDeepShapes = 0;
  uint32_t m_WormKilledPoints = 500;
  uint32_t m_WormEatsPrimitivePenalty = 200;
  uint32_t m_PowerupPowerupPoints = 500;
  uint32_t m_PowerupPoints = 250;
  int32_t m_FloatingTextFont = 0;
  CProp* m_pPowerupPowerupToClone1 = nullptr;
  CProp* m_pPowerupPowerupToClone2 = nullptr;
  float m_fTimeForPowerupToExpand = 0.5f;
  int32_t m_SquishPowerupPowerupAudio = 0;

 private:
  static void RegisterProperties(ClassInfo* info);
};

// The object named "CommonTazelData" of the general objects, found once and loaded on demand;
// a missing one is reported by the list.
CTazelData* GetCommonTazelData();
void ForgetCommonTazelDataForTest();

// Element depth - 1 of "Primitive Open Filled by Depth" for 1 <= depth <= its count, else
// opaque magenta.
CColor GetPrimitiveOpenFilledColor(int32_t depth);
const CColor& GetPrimitiveOpenOutlineColor();
// The rank voice-overs: audio list indexes, count elements.
const int32_t* GetRankVoiceOvers(uint32_t& count);
CStatement* GetUnlockedLastTutLevelStatement();
CStatement* GetUnlockedLastBonusLevelStatement();
uint32_t GetNumLevelsPerBin();
int32_t GetShapePowerBuildPowerUpAudio();
int32_t GetShapePowerBuildCreateAudio();
int32_t GetShapePowerBuildDestroyAudio();
float GetShapePlaceToBuildUpDelay();
float GetBuildUpToFoldOutDelay();
float GetDelayBetweenDeleteAndSound();
int32_t GetCreateParticles();
int32_t GetDestroyParticles();
int32_t GetChainLightningMarkerParticles();
int32_t GetChainLightningStrikesParticles();
int32_t GetLightningStrikeSound();
// 0 small, 1 medium, 2 large.
int32_t GetFoldOutEffect(uint32_t size);
float GetDeepShapeDelayBeforeFadeOut();
float GetDeepShapeDesiredAlpha();
float GetDeepShapeAlphaFade();
bool GetRemoveDeepShapes();
uint32_t GetWormKilledPoints();
uint32_t GetWormEatsPrimitivePenalty();
uint32_t GetPowerupPowerupPoints();
uint32_t GetPowerupPoints();
int32_t GetFloatingTextFont();
CProp* GetPowerupPowerupToClone();
float GetTimeForPowerupToExpand();
int32_t GetSquishPowerupPowerupAudio();
