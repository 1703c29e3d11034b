// What the board model asks of the game around it: the common tuning data, particles and the
// largest-shape search. Each is a small interface declared here; its owner installs the real
// one, and until then the board gets an answer that changes nothing (the tuning defaults). The
// game manager, its level prop and the current player's profile the board calls directly
// (game/manager/GameManager.h, game/LevelProp.h, player/PlayerProfileSet.h).
#pragma once

#include <cstdint>

#include "blit/Color.h"
#include "core/MathTables.h"

class CProp;

// The common tuning values the board reads, with the tuning data's defaults. Indices are
// items of the audio, particle-system and sequence lists; 0 is none.
class CBoardTuningView {
 public:
  virtual ~CBoardTuningView() = default;
  // The fill of an open cell by its playable depth; magenta outside the designers' table.
  virtual CColor GetPrimitiveOpenFilledColor(int32_t depth);
  virtual CColor GetPrimitiveOpenOutlineColor() { return CColor::CColorRGBA(64, 64, 64, 255); }
  virtual float GetDeepShapeDelayBeforeFadeOut() { return 0.3f; }
  virtual float GetDeepShapeDesiredAlpha() { return 0.25f; }
  virtual float GetDeepShapeAlphaFade() { return 0.05f; }
  virtual bool GetRemoveDeepShapes() { return false; }
  virtual int32_t GetPowerBuildCreateAudio() { return 0; }
  virtual int32_t GetPowerBuildDestroyAudio() { return 0; }
  virtual float GetDelayBetweenDeleteAndSound() { return 0.2f; }
  virtual int32_t GetPowerBuildCreateParticles() { return 0; }
  virtual int32_t GetPowerBuildDestroyParticles() { return 0; }
  virtual int32_t GetChainLightningMarkerParticles() { return 0; }
  virtual int32_t GetChainLightningStrikesParticles() { return 0; }
  virtual int32_t GetLightningStrikeSound() { return 0; }
  virtual int32_t GetFoldOutSmallEffect() { return 0; }
  virtual int32_t GetFoldOutMediumEffect() { return 0; }
  virtual int32_t GetFoldOutLargeEffect() { return 0; }
};

CBoardTuningView* GetBoardTuning();
void SetBoardTuning(CBoardTuningView* tuning);

// A prop's own particle system, kept by its particle plug-in: started unless one still runs
// (0 starts none); drawn when one runs (false when none was drawn).
bool StartPropParticles(CProp* prop, int32_t particleSystem);
bool DrawPropParticles(CProp* prop);

// Starts a particle system of the particle-system list at a point; 0 starts none.
void SpawnBoardParticles(int32_t particleSystem, const FPoint& position);

// A fault in the game's data that the board skipped: one line in the data build log.
void ReportBoardDataFault(const char* text);
