#include "game/BoardServices.h"

#include "object/DataBuildLog.h"
#include "playfield/ParticlePlugin.h"

namespace {

CBoardTuningView* g_pTuning = nullptr;
FindClosestHook g_FindClosest = nullptr;
PropParticlesHook g_PropParticles = nullptr;

}  // namespace

CColor CBoardTuningView::GetPrimitiveOpenFilledColor(int32_t) { return CColor::CColorRGBA(255, 0, 255, 255); }

CBoardTuningView* GetBoardTuning() {
  static CBoardTuningView s_Defaults;
  return g_pTuning ? g_pTuning : &s_Defaults;
}

void SetBoardTuning(CBoardTuningView* tuning) { g_pTuning = tuning; }

bool StartPropParticles(CProp* prop, int32_t particleSystem) {
  return g_PropParticles && particleSystem != 0 ? g_PropParticles(prop, particleSystem, false) : false;
}

bool DrawPropParticles(CProp* prop) { return g_PropParticles ? g_PropParticles(prop, 0, true) : false; }

void SetPropParticlesHook(PropParticlesHook hook) { g_PropParticles = hook; }

// Board effects are left out of ghost recordings: a playback re-enacts the placements that
// make them.
void SpawnBoardParticles(int32_t particleSystem, const FPoint& position) {
  if (particleSystem > 0) SpawnParticleSystemAt(position, static_cast<uint32_t>(particleSystem), false);
}

bool LargestPossibleShapeMagic_FindClosest(CPropTazelShape* shape, float distancePerAngle, float limit,
                                           SClosestPlacement& out) {
  return g_FindClosest ? g_FindClosest(shape, distancePerAngle, limit, out) : false;
}

void SetFindClosestHook(FindClosestHook hook) { g_FindClosest = hook; }

void ReportBoardDataFault(const char* text) {
  CDataBuildLog& log = GetDataBuildLog();
  if (!log.Contains(text)) log.Add(text);
}
