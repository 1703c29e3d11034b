/*
 * Gives the game its common tuning values: sounds, delays, colours, scores and power-up
 * prototypes. RegisterProperties describes the fields of CTazelData with their defaults and
 * limits, so the values can come from data. GetCommonTazelData finds the one object named
 * "CommonTazelData", remembers its index and falls back to a default object when there is no
 * usable one. The free functions at the end read a field through it at each call and keep no copy.
 */
#include "game/TazelData.h"

#include "blit/ColorProperty.h"
#include "frame/SequenceList.h"
#include "game/GameServices.h"
#include "object/ArrayProperty.h"
#include "object/BoolProperty.h"
#include "object/FloatProperty.h"
#include "object/IntProperty.h"
#include "object/ObjectPointerProperty.h"
#include "object/ResourceList.h"
#include "object/ResourceReferenceProperty.h"
#include "platform/sound/AudioObjects.h"
#include "script/Prop.h"
#include "script/Script.h"
#include "vector/FontList.h"

namespace {

// Index of the common object in the object list; a negative value means it has not been found yet.
int32_t g_CommonIndex = -1;

// A reference into a list that its owner hands over later (the particle systems); until then
// into an empty list of the same kind.
class CGameListReferenceProperty : public CResourceReferencePropertyBase {
 public:
  // Hands the base no list, since GetList supplies it later. The type name is kept as a pointer
  // and not copied, so it must outlive the property; the string literals passed below do.
  CGameListReferenceProperty(const char* name, uint32_t offset, const char* type)
      : CResourceReferencePropertyBase(name, offset, sizeof(int32_t), 0, kPropertyShown, nullptr, nullptr,
                                       false),
        m_pType(type) {}
  // The copy shares the type name pointer and so resolves to the same list.
  CProperty* Clone() override { return new CGameListReferenceProperty(*this); }
  VirtualArray* GetList(void*) override {
    // Asked again at each call and not stored, so a list handed over after registration is picked
    // up without registering anew.
    if (CResourceListBase* list = GetGameList(m_pType)) return list;
    // One empty list serves all types, so callers get a list to work with even before the owner
    // has provided one.
    static CResourceList<CObject> s_Empty;
    return &s_Empty;
  }

 private:
  const char* m_pType;
};

// Fixes the list at registration, unlike the class above, so it suits lists that can be reached by
// then, such as audio, sequences and fonts. The member must be an int32_t index.
CResourceReferenceProperty* Reference(const char* name, uint32_t offset, VirtualArray* list) {
  return new CResourceReferenceProperty(name, offset, sizeof(int32_t), 0, list, kPropertyShown, nullptr);
}

// For delays from 0 up to a bound so high that it hardly limits; step is the size of one change.
CFloatProperty* Seconds(const char* name, uint32_t offset, float value, float step) {
  return CFloatPropertyWithUnits(name, "seconds", offset, sizeof(float), 0, kPropertyShown, value, nullptr,
                                 0.0f, 9.0e9f, step);
}

// Keeps a conveyor rate between 10 and 250 percent, so data within these limits can neither stop
// the belt nor turn it round.
CFloatProperty* Rate(const char* name, uint32_t offset, float value) {
  return CFloatPropertyWithUnits(name, "percent", offset, sizeof(float), 0, kPropertyShown, value, nullptr,
                                 10.0f, 250.0f, 1.0f);
}

CUIntProperty* Count(const char* name, const char* units, uint32_t offset, uint32_t value) {
  return new CUIntProperty(name, units, offset, sizeof(uint32_t), 0, kPropertyShown, value, nullptr, 0, 0);
}

// Can dereference without a check because GetCommonTazelData falls back to its default object and
// does not return null.
CTazelData& Data() { return *GetCommonTazelData(); }

}  // namespace

void CTazelData::RegisterProperties(ClassInfo* info) {
  using T = CTazelData;
  // An array of audio list indexes. The reference inside has offset 0 because it is applied to
  // each element, while the three outer offsets locate count, capacity and data in the object.
  info->AddProperty(new ArrayProperty(
      "Rank Audio/Rank Voice Overs", PROPERTY_OFFSET(T, m_RankVoiceOverCount), sizeof(uint32_t),
      PROPERTY_OFFSET(T, m_RankVoiceOverCapacity), sizeof(uint32_t), PROPERTY_OFFSET(T, m_pRankVoiceOvers),
      sizeof(int32_t*), "m_RankVoiceOverAudioIndexArray", true,
      Reference("Rank Audio/Rank Voice Over", 0, &GetAudioList()), kPropertyShown, nullptr));
  info->AddProperty(new CObjectPointerProperty("Unlocked Last Tut Level",
                                               PROPERTY_OFFSET(T, m_pUnlockedLastTutLevel), sizeof(CObject*),
                                               0, CStatement::SGetClassInfo(), kPropertyShown));
  info->AddProperty(
      new CObjectPointerProperty("Unlocked Last Bonus Level", PROPERTY_OFFSET(T, m_pUnlockedLastBonusLevel),
                                 sizeof(CObject*), 0, CStatement::SGetClassInfo(), kPropertyShown));
  info->AddProperty(Count("Num Levels Per Bin", "", PROPERTY_OFFSET(T, m_NumLevelsPerBin), 3));
  // Goes to the property added last, so it must directly follow its AddProperty; a property put in
  // between would get this text instead.
  info->GetLastProperty()->SetDescription(
      "This is how many levels you play before the game tries to switch to a new level set (for Anubus, "
      "Isis, "
      "and Ra only).");
  // The five rates start 30 percent apart: 40, 70, 100, 130 and 160, with normal speed in the
  // middle.
  info->AddProperty(
      Rate("Conveyor/Conveyor Rate Percentage Slowest", PROPERTY_OFFSET(T, m_fConveyorRateSlowest), 40));
  info->AddProperty(
      Rate("Conveyor/Conveyor Rate Percentage Slower", PROPERTY_OFFSET(T, m_fConveyorRateSlower), 70));
  // Written out because Rate would apply its limits of 10 and 250, while this one passes 0 for
  // both.
  info->AddProperty(CFloatPropertyWithUnits("Conveyor/Conveyor Rate Percentage Normal", "percent",
                                            PROPERTY_OFFSET(T, m_fConveyorRateNormal), sizeof(float), 0,
                                            kPropertyShown, 100.0f, nullptr, 0.0f, 0.0f, 1.0f));
  info->AddProperty(
      Rate("Conveyor/Conveyor Rate Percentage Faster", PROPERTY_OFFSET(T, m_fConveyorRateFaster), 130));
  info->AddProperty(
      Rate("Conveyor/Conveyor Rate Percentage Fastest", PROPERTY_OFFSET(T, m_fConveyorRateFastest), 160));
  info->AddProperty(Reference("Power Build Shape/Shape Power Build Power Up",
                              PROPERTY_OFFSET(T, m_ShapePowerBuildPowerUp), &GetAudioList()));
  info->AddProperty(Reference("Power Build Shape/Shape Power Build Create",
                              PROPERTY_OFFSET(T, m_ShapePowerBuildCreate), &GetAudioList()));
  info->AddProperty(Reference("Power Build Shape/Shape Power Build Destroy",
                              PROPERTY_OFFSET(T, m_ShapePowerBuildDestroy), &GetAudioList()));
  // Written out because Seconds starts at 0 and this delay must not go below 0.09; the default of
  // 0.1 lies just above that.
  info->AddProperty(CFloatPropertyWithUnits("Power Build Shape/Shape Place To Build Up Delay", "seconds",
                                            PROPERTY_OFFSET(T, m_fShapePlaceToBuildUpDelay), sizeof(float), 0,
                                            kPropertyShown, 0.1f, nullptr, 0.09f, 9.0e9f, 0.05f));
  info->AddProperty(Seconds("Power Build Shape/Build Up To Fold Out Delay",
                            PROPERTY_OFFSET(T, m_fBuildUpToFoldOutDelay), 0.2f, 0.05f));
  info->AddProperty(Seconds("Power Build Shape/Delay Between Delete And Sound",
                            PROPERTY_OFFSET(T, m_fDelayBetweenDeleteAndSound), 0.2f, 0.05f));
  // Particle systems come through the late list, since their owner may hand the list over only
  // after this registration.
  info->AddProperty(new CGameListReferenceProperty("Power Build Shape/Create Particles",
                                                   PROPERTY_OFFSET(T, m_CreateParticles), "ParticleSystem"));
  info->AddProperty(new CGameListReferenceProperty("Power Build Shape/Destroy Particles",
                                                   PROPERTY_OFFSET(T, m_DestroyParticles), "ParticleSystem"));
  info->AddProperty(new CGameListReferenceProperty("Chain Lightning/Chain Lightning Marker Particles",
                                                   PROPERTY_OFFSET(T, m_ChainLightningMarkerParticles),
                                                   "ParticleSystem"));
  info->AddProperty(new CGameListReferenceProperty("Chain Lightning/Chain Lightning Strikes Particles",
                                                   PROPERTY_OFFSET(T, m_ChainLightningStrikesParticles),
                                                   "ParticleSystem"));
  info->AddProperty(Reference("Chain Lightning/Lightning Strike Sound",
                              PROPERTY_OFFSET(T, m_LightningStrikeSound), &GetAudioList()));
  // The order small, medium, large fixes the indexes 0, 1 and 2 in the member arrays, and
  // GetFoldOutEffect takes the same index as its size. Reordering the names would move stored
  // values to another size.
  const char* markers[3] = {"Fold Out/Fold Out Small Marker", "Fold Out/Fold Out Medium Marker",
                            "Fold Out/Fold Out Large Marker"};
  const char* effects[3] = {"Fold Out/Fold Out Small Effect", "Fold Out/Fold Out Medium Effect",
                            "Fold Out/Fold Out Large Effect"};
  // Each array element gets a property of its own, its offset counted from the start of the array:
  // the large marker, i = 2, lies 8 bytes in.
  for (uint32_t i = 0; i < 3; ++i)
    info->AddProperty(
        Reference(markers[i], PROPERTY_OFFSET(T, m_FoldOutMarker) + i * sizeof(int32_t), &GetSequenceList()));
  for (uint32_t i = 0; i < 3; ++i)
    info->AddProperty(
        Reference(effects[i], PROPERTY_OFFSET(T, m_FoldOutEffect) + i * sizeof(int32_t), &GetSequenceList()));
  // Element of the depth array, hence offset 0. The default alpha of 140 out of 255 lets a little
  // under half of what lies behind show through.
  auto* filled = new CColorProperty("Primitive/Filled Color", 0, sizeof(CColor), 0, kPropertyShown, 255, 255,
                                    255, 140, nullptr);
  filled->SetShowAlpha(true);
  info->AddProperty(new ArrayProperty(
      "Primitive/Primitive Open Filled by Depth", PROPERTY_OFFSET(T, m_OpenFilledCount), sizeof(uint32_t),
      PROPERTY_OFFSET(T, m_OpenFilledCapacity), sizeof(uint32_t), PROPERTY_OFFSET(T, m_pOpenFilledByDepth),
      sizeof(CColor*), "m_PrimitiveInGameOpenFilledColor", true, filled, kPropertyShown, nullptr));
  auto* outline = new CColorProperty("Primitive/Primitive Open Outline", PROPERTY_OFFSET(T, m_OpenOutline),
                                     sizeof(CColor), 0, kPropertyShown, 64, 64, 64, 255, nullptr);
  outline->SetShowAlpha(true);
  info->AddProperty(outline);
  // The next three values belong together: the wait, the alpha to reach and the speed of the fade.
  // With the defaults, going from 1 to 0.25 at 0.05 per second takes 15 seconds.
  info->AddProperty(Seconds("Deep Shape/Delay Before Fade Out",
                            PROPERTY_OFFSET(T, m_fDeepShapeDelayBeforeFadeOut), 0.3f, 0.1f));
  info->AddProperty(CFloatPropertyWithUnits("Deep Shape/Desired Alpha", "ratio",
                                            PROPERTY_OFFSET(T, m_fDeepShapeDesiredAlpha), sizeof(float), 0,
                                            kPropertyShown, 0.25f, nullptr, 0.0f, 1.0f, 0.05f));
  info->AddProperty(CFloatPropertyWithUnits("Deep Shape/Alpha Fade", "ratio/second",
                                            PROPERTY_OFFSET(T, m_fDeepShapeAlphaFade), sizeof(float), 0,
                                            kPropertyShown, 0.05f, nullptr, 0.0f, 9.0e9f, 0.05f));
  // Takes one byte in the object, given by the size of 1; GetRemoveDeepShapes turns it into a bool
  // by comparing with 0.
  info->AddProperty(new CBoolProperty("Deep Shape/Remove Deep Shapes",
                                      PROPERTY_OFFSET(T, m_bRemoveDeepShapes), 1, 0, kPropertyShown, 0,
                                      nullptr));
  info->AddProperty(Count("Score/Worm Killed Points", "", PROPERTY_OFFSET(T, m_WormKilledPoints), 500));
  // An unsigned amount: 200 means 200 points lost, and whoever applies the penalty has to subtract
  // it.
  info->AddProperty(Count("Score/Worm Eats Primitive Penalty", "points",
                          PROPERTY_OFFSET(T, m_WormEatsPrimitivePenalty), 200));
  info->AddProperty(
      Count("Score/Powerup Powerup Points", "", PROPERTY_OFFSET(T, m_PowerupPowerupPoints), 500));
  info->AddProperty(Count("Score/Powerup Points", "", PROPERTY_OFFSET(T, m_PowerupPoints), 250));
  info->AddProperty(
      Reference("Score/Floating Text Font", PROPERTY_OFFSET(T, m_FloatingTextFont), &GetFontList()));
  // The power-up prototypes are props of the power-up class, which comes with its elements.
  info->AddProperty(new CObjectPointerProperty("Powerups/Powerup Powerup To Clone1",
                                               PROPERTY_OFFSET(T, m_pPowerupPowerupToClone1),
                                               sizeof(CObject*), 0, CProp::SGetClassInfo(), kPropertyShown));
  info->AddProperty(new CObjectPointerProperty("Powerups/Powerup Powerup To Clone2",
                                               PROPERTY_OFFSET(T, m_pPowerupPowerupToClone2),
                                               sizeof(CObject*), 0, CProp::SGetClassInfo(), kPropertyShown));
  info->AddProperty(CFloatPropertyWithUnits("Powerups/Time For Powerup To Expand", "seconds",
                                            PROPERTY_OFFSET(T, m_fTimeForPowerupToExpand), sizeof(float), 0,
                                            kPropertyShown, 0.5f, nullptr, 0.0f, 10.0f, 0.1f));
  info->AddProperty(Reference("Powerups/Squish Powerup Powerup Audio",
                              PROPERTY_OFFSET(T, m_SquishPowerupPowerupAudio), &GetAudioList()));
}

IMPLEMENT_CLASS(CTazelData, 0.0f, &CTazelData::RegisterProperties);

// Looks the name up only while the index is negative, so a failed search is tried again at the
// next call. The object itself is fetched by index each time, and null or an object of another
// class leads to the defaults.
CTazelData* GetCommonTazelData() {
  CResourceList<CObject>& objects = CResourceList<CObject>::GetObjectList();
  if (g_CommonIndex < 0) g_CommonIndex = objects.FindOrReport("CommonTazelData", -1);
  CObject* object = objects.GetObject(g_CommonIndex);
  if (object && object->IsKindOf(CTazelData::SGetClassInfo())) return static_cast<CTazelData*>(object);
  // Another class under the name: the values stay at their defaults.
  static CTazelData s_Defaults;
  // One shared object for all callers: a change made through this pointer stays for the rest of
  // the run.
  return &s_Defaults;
}

// Makes the next call search by name again, which is needed once the object list has been filled
// anew. Pointers and references obtained earlier still refer to the old object.
void ForgetCommonTazelDataForTest() { g_CommonIndex = -1; }

CColor GetPrimitiveOpenFilledColor(int32_t depth) {
  CTazelData& data = Data();
  // Depth counts from 1, so depth 3 reads entry 2. The test for at least 1 must stay: depth 0
  // would pass the second test and read entry -1.
  if (depth >= 1 && static_cast<uint32_t>(depth) <= data.m_OpenFilledCount)
    return data.m_pOpenFilledByDepth[depth - 1];
  // Opaque magenta, easy to spot on the board, for a depth that has no colour.
  return CColor::CColorRGBA(255, 0, 255, 255);
}

// Refers into the data object itself, so copy the colour if it has to outlast that object.
const CColor& GetPrimitiveOpenOutlineColor() { return Data().m_OpenOutline; }

// The pointer leads into the object's own array and is good for count entries only; with a count
// of 0 it must not be read.
const int32_t* GetRankVoiceOvers(uint32_t& count) {
  count = Data().m_RankVoiceOverCount;
  return Data().m_pRankVoiceOvers;
}

CStatement* GetUnlockedLastTutLevelStatement() { return Data().m_pUnlockedLastTutLevel; }
CStatement* GetUnlockedLastBonusLevelStatement() { return Data().m_pUnlockedLastBonusLevel; }
uint32_t GetNumLevelsPerBin() { return Data().m_NumLevelsPerBin; }
// The sound, particle and font getters return indexes into their lists, not objects, so the caller
// looks the entry up.
int32_t GetShapePowerBuildPowerUpAudio() { return Data().m_ShapePowerBuildPowerUp; }
int32_t GetShapePowerBuildCreateAudio() { return Data().m_ShapePowerBuildCreate; }
int32_t GetShapePowerBuildDestroyAudio() { return Data().m_ShapePowerBuildDestroy; }
float GetShapePlaceToBuildUpDelay() { return Data().m_fShapePlaceToBuildUpDelay; }
float GetBuildUpToFoldOutDelay() { return Data().m_fBuildUpToFoldOutDelay; }
float GetDelayBetweenDeleteAndSound() { return Data().m_fDelayBetweenDeleteAndSound; }
int32_t GetCreateParticles() { return Data().m_CreateParticles; }
int32_t GetDestroyParticles() { return Data().m_DestroyParticles; }
int32_t GetChainLightningMarkerParticles() { return Data().m_ChainLightningMarkerParticles; }
int32_t GetChainLightningStrikesParticles() { return Data().m_ChainLightningStrikesParticles; }
int32_t GetLightningStrikeSound() { return Data().m_LightningStrikeSound; }
// A size of 3 or more gives 0 instead of reading past the three entries.
int32_t GetFoldOutEffect(uint32_t size) { return size < 3 ? Data().m_FoldOutEffect[size] : 0; }
float GetDeepShapeDelayBeforeFadeOut() { return Data().m_fDeepShapeDelayBeforeFadeOut; }
float GetDeepShapeDesiredAlpha() { return Data().m_fDeepShapeDesiredAlpha; }
float GetDeepShapeAlphaFade() { return Data().m_fDeepShapeAlphaFade; }
bool GetRemoveDeepShapes() { return Data().m_bRemoveDeepShapes != 0; }
uint32_t GetWormKilledPoints() { return Data().m_WormKilledPoints; }
uint32_t GetWormEatsPrimitivePenalty() { return Data().m_WormEatsPrimitivePenalty; }
uint32_t GetPowerupPowerupPoints() { return Data().m_PowerupPowerupPoints; }
uint32_t GetPowerupPoints() { return Data().m_PowerupPoints; }
int32_t GetFloatingTextFont() { return Data().m_FloatingTextFont; }
// Hands out the prototype itself and not a copy; the caller has to clone it before changing or
// placing it.
CProp* GetPowerupPowerupToClone() { return Data().m_pPowerupPowerupToClone1; }
float GetTimeForPowerupToExpand() { return Data().m_fTimeForPowerupToExpand; }
int32_t GetSquishPowerupPowerupAudio() { return Data().m_SquishPowerupPowerupAudio; }
