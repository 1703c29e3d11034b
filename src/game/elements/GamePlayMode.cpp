/*
 * Registers the tuning values of a play mode with their defaults, and finds the mode that the
 * current player has chosen. The choice is kept as an index in the player's profile, and the modes
 * themselves sit in one list shared by the lookup, the script statement and the script expression.
 * The statement writes the index and the expression compares it, while GetCurrentGamePlayMode
 * turns it into a mode object. Lookups fall back step by step, from the player's entry to the
 * first entry to a built-in default mode, so callers receive a usable object.
 */
#include "game/elements/GamePlayMode.h"

#include "object/BoolProperty.h"
#include "object/FloatProperty.h"
#include "object/IntProperty.h"
#include "object/ObjectPointerProperty.h"
#include "object/ResourceReferenceProperty.h"
#include "player/PlayerProfile.h"
#include "player/PlayerProfileSet.h"
#include "script/ExpressionValue.h"

namespace {

// The current player's "Current Play Mode"; a negative one reads as the first.
uint32_t PlayerModeIndex(const CPlayerProfile* profile) {
  const int32_t index = profile->GetCurrentPlayMode();
  return index > 0 ? static_cast<uint32_t>(index) : 0;
}

CFloatProperty* Seconds(const char* name, uint32_t offset, float value) {
  return CFloatPropertyWithUnits(name, "seconds between generations", offset, sizeof(float), 0,
                                 kPropertyShown, value, nullptr, 0.0f, 0.0f, 0.1f);
}

CFloatProperty* Plain(const char* name, uint32_t offset, float value) {
  return new CFloatProperty(name, offset, sizeof(float), 0, kPropertyShown, value, nullptr, 0.0f, 0.0f, 0.1f);
}

// The property holds an index into the play-mode list, not a pointer, so a script's reference is
// the same kind of number that the profile stores. It keeps the list's address, which works
// because the list is a static object.
CResourceReferenceProperty* ModeReference(uint32_t offset) {
  return new CResourceReferenceProperty("Mode", offset, sizeof(int32_t), 0, &GetPlayModeList(),
                                        kPropertyShown, nullptr);
}

}  // namespace

// The tuning fields have no initialisers in the class, so the reset is what gives them values. A
// new tuning field needs a registered property with a default, or it starts out indeterminate.
CTazelGamePlayMode::CTazelGamePlayMode() {
  ConstructOwnProperties();
  ResetAllPropertiesToDefault();
}

CTazelGamePlayMode::~CTazelGamePlayMode() { DestructOwnProperties(); }

void CTazelGamePlayMode::RegisterProperties(ClassInfo* info) {
  using T = CTazelGamePlayMode;
  // The order matters: entry i of the names, of the seconds and of the array in the class all
  // belong together, from fastest to slowest. Reordering one table alone would attach a speed to
  // the wrong name.
  static const char* const kNormal[5] = {"Shape Generation/Normal Fastest", "Shape Generation/Normal Faster",
                                         "Shape Generation/Normal", "Shape Generation/Normal Slower",
                                         "Shape Generation/Normal Slowest"};
  static const char* const kAccelerated[5] = {
      "Shape Generation/Accelerated Fastest", "Shape Generation/Accelerated Faster",
      "Shape Generation/Accelerated", "Shape Generation/Accelerated Slower",
      "Shape Generation/Accelerated Slowest"};
  static const float kNormalSeconds[5] = {1.9f, 2.35f, 2.85f, 3.35f, 5.0f};
  // Roughly half the normal intervals at each step, such as 0.95 against 1.9 seconds and 2.5
  // against 5.
  static const float kAcceleratedSeconds[5] = {0.95f, 1.2f, 1.42f, 1.65f, 2.5f};
  for (uint32_t i = 0; i < 5; ++i) {
    // Each array element is its own property, addressed by stepping one float at a time from the
    // array's start. For i = 2 the offset grows by 8 bytes, which reaches m_fNormal[2] with its
    // default of 2.85 seconds.
    info->AddProperty(Seconds(kNormal[i],
                              PROPERTY_OFFSET(T, m_fNormal) + i * static_cast<uint32_t>(sizeof(float)),
                              kNormalSeconds[i]));
  }
  for (uint32_t i = 0; i < 5; ++i) {
    info->AddProperty(Seconds(kAccelerated[i],
                              PROPERTY_OFFSET(T, m_fAccelerated) + i * static_cast<uint32_t>(sizeof(float)),
                              kAcceleratedSeconds[i]));
  }
  auto* full = CFloatPropertyWithUnits("Shape Generation/Stop Generating If Full", "percent",
                                       PROPERTY_OFFSET(T, m_fStopGeneratingIfFull), sizeof(float), 0,
                                       kPropertyShown, 100.0f, nullptr, 10.0f, 100.0f, 1.0f);
  // The sentinel is 9,000,000,000, far above the default of 100 percent, and has a name of its own
  // so that it can be shown as a choice instead of a bare number.
  full->AddNamedValue(kNeverStopGenerating, "Never Stop Generating");
  info->AddProperty(full);
  info->AddProperty(CFloatPropertyWithUnits("Shape Generation/Chance To Give Playable Not Present", "percent",
                                            PROPERTY_OFFSET(T, m_fChanceToGivePlayableNotPresent),
                                            sizeof(float), 0, kPropertyShown, 50.0f, nullptr, 0.0f, 0.0f,
                                            1.0f));
  info->AddProperty(CFloatPropertyWithUnits("Shape Generation/Chance To Give Random Shape", "ratio",
                                            PROPERTY_OFFSET(T, m_fChanceToGiveRandomShape), sizeof(float), 0,
                                            kPropertyShown, 25.0f, nullptr, 0.0f, 0.0f, 1.0f));
  info->AddProperty(new CBoolProperty("Shape Generation/Random Shape Must Be Playable",
                                      PROPERTY_OFFSET(T, m_bRandomShapeMustBePlayable), sizeof(uint8_t), 0,
                                      kPropertyShown, 1, nullptr));
  auto* tickets = new CUIntProperty("Shape Generation/Tickets For Shape Magic",
                                    PROPERTY_OFFSET(T, m_TicketsForShapeMagic), sizeof(uint32_t), 0,
                                    kPropertyShown, 2, nullptr, 0, 0);
  tickets->SetDescription(
      "This is how many times more likely the largest possible shape magic\n"
      "can be to give you one piece over any other single piece,\n"
      "from the set of pieces it chooses to give");
  info->AddProperty(tickets);
  info->AddProperty(
      Plain("Shape Hint/Max Distance With Power Up", PROPERTY_OFFSET(T, m_fMaxDistanceWithPowerUp), 90.0f));
  info->AddProperty(Plain("Shape Hint/Distance Per Angle Difference With Power Up",
                          PROPERTY_OFFSET(T, m_fDistancePerAngleDifferenceWithPowerUp), 0.5f));
  info->AddProperty(Plain("Shape Hint/Max Trash Hint Distance With Power Up",
                          PROPERTY_OFFSET(T, m_fMaxTrashHintDistanceWithPowerUp), 250.0f));
  info->AddProperty(
      Plain("Shape Hint/Max Distance Default", PROPERTY_OFFSET(T, m_fMaxDistanceDefault), 45.0f));
  info->AddProperty(Plain("Shape Hint/Distance Per Angle Difference Default",
                          PROPERTY_OFFSET(T, m_fDistancePerAngleDifferenceDefault), 0.25f));
  info->AddProperty(Plain("Shape Hint/Max Trash Hint Distance Default",
                          PROPERTY_OFFSET(T, m_fMaxTrashHintDistanceDefault), 125.0f));
  info->AddProperty(new CUIntProperty("Shape Hint/Minimum Eye Frame Index",
                                      PROPERTY_OFFSET(T, m_MinimumEyeFrameIndex), sizeof(uint32_t), 0,
                                      kPropertyShown, 4, nullptr, 0, 0));
  info->AddProperty(Plain("Shape Hint/Time To Ramp Up", PROPERTY_OFFSET(T, m_fTimeToRampUp), 0.25f));
  info->AddProperty(Plain("Shape Hint/Time To Remain Full", PROPERTY_OFFSET(T, m_fTimeToRemainFull), 20.0f));
  info->AddProperty(Plain("Shape Hint/Time To Decay", PROPERTY_OFFSET(T, m_fTimeToDecay), 3.0f));
  info->AddProperty(new CBoolProperty("Show Trap Arrows", PROPERTY_OFFSET(T, m_bShowTrapArrows),
                                      sizeof(uint8_t), 0, kPropertyShown, 1, nullptr));
  // Registered against the base class CObject, so the property itself does not restrict which kind
  // of spawner a mode's file embeds.
  info->AddProperty(new CObjectPointerProperty("Powerup/Default Power Up Power Up Spawner",
                                               PROPERTY_OFFSET(T, m_pDefaultPowerUpSpawner), sizeof(CObject*),
                                               0, CObject::SGetClassInfo(), kPropertyShown));
}

IMPLEMENT_CLASS(CTazelGamePlayMode, 1.0f, &CTazelGamePlayMode::RegisterProperties);

// A function-local static is built on the first call, so static objects elsewhere may ask for the
// list during start-up without depending on the order in which source files are initialised.
CPlayModeList& GetPlayModeList() {
  static CPlayModeList s_List("TazelGamePlayMode");
  return s_List;
}

// Resolves the index anew on each call, so a change of player or mode shows at the next call. A
// caller that keeps the pointer keeps the old mode.
CTazelGamePlayMode* GetCurrentGamePlayMode() {
  CPlayModeList& list = GetPlayModeList();
  // The readers take the values without a check: an empty list still answers, with the
  // defaults, and a missing player plays the first mode rather than ending the run.
  const CPlayerProfile* profile = GetCurrentPlayerProfile();
  const int32_t index = profile ? static_cast<int32_t>(PlayerModeIndex(profile)) : 0;
  // The count is tested first so that GetAt is not asked for an entry of an empty list. A null
  // entry falls through to the defaults as well.
  if (CTazelGamePlayMode* mode = list.GetCount() > 0 ? list.GetAt(index < 0 ? 0 : index) : nullptr)
    return mode;
  // Built the first time the fallback is needed and then shared by later callers. The pointer is
  // not const, so a write through it would change the defaults for the rest of the run.
  static CTazelGamePlayMode s_Defaults;
  return &s_Defaults;
}

// Returns the stored index without comparing it with the list's length. A stored 7 with three
// modes still returns 7, so use GetCurrentGamePlayMode to reach a mode object.
uint32_t GetCurrentGamePlayModeIndex() {
  const CPlayerProfile* profile = GetCurrentPlayerProfile();
  return profile ? PlayerModeIndex(profile) : 0;
}

// The index is stored as given, with no check against the list. One above INT32_MAX becomes
// negative in the profile and is read back as 0.
void SetCurrentGamePlayModeIndex(uint32_t index) {
  if (CPlayerProfile* profile = GetCurrentPlayerProfile())
    profile->SetCurrentPlayMode(static_cast<int32_t>(index));
}

CStatementSetGamePlayMode::CStatementSetGamePlayMode() { ConstructOwnProperties(); }
CStatementSetGamePlayMode::~CStatementSetGamePlayMode() { DestructOwnProperties(); }

void CStatementSetGamePlayMode::Execute(ScriptExecutionContext& context) {
  // Called for its effect alone: the list exists from here on, even if this statement is the first
  // code to need it.
  GetPlayModeList();
  // A negative mode selects the first one. Clamping before the cast matters, since -1 would
  // otherwise turn into 4294967295.
  SetCurrentGamePlayModeIndex(static_cast<uint32_t>(m_Mode < 0 ? 0 : m_Mode));
  // Reached with or without a current player, so a script carries on even when there was no
  // profile to change.
  Finish(context);
}

void CStatementSetGamePlayMode::RegisterProperties(ClassInfo* info) {
  info->SetCategory("Tazel");
  info->AddProperty(ModeReference(PROPERTY_OFFSET(CStatementSetGamePlayMode, m_Mode)));
}

IMPLEMENT_CLASS(CStatementSetGamePlayMode, 1.0f, &CStatementSetGamePlayMode::RegisterProperties);

CExpressionIsGamePlayMode::CExpressionIsGamePlayMode() { ConstructOwnProperties(); }
CExpressionIsGamePlayMode::~CExpressionIsGamePlayMode() { DestructOwnProperties(); }

void CExpressionIsGamePlayMode::Evaluate(ScriptExecutionContext&, CExpressionValue& out) {
  GetPlayModeList();
  // The sign is tested before the cast, so an unset reference of -1 answers false. The comparison
  // is between indexes, not modes: without a player the current index is 0, and an expression set
  // to mode 0 answers true.
  out.SetBool(m_Mode >= 0 && GetCurrentGamePlayModeIndex() == static_cast<uint32_t>(m_Mode));
}

void CExpressionIsGamePlayMode::RegisterProperties(ClassInfo* info) {
  info->SetCategory("Tazel");
  info->AddProperty(ModeReference(PROPERTY_OFFSET(CExpressionIsGamePlayMode, m_Mode)));
}

IMPLEMENT_CLASS(CExpressionIsGamePlayMode, 1.0f, &CExpressionIsGamePlayMode::RegisterProperties);
