/*
 * Keeps the state and statistics of the level being played and describes them as properties, so
 * the object system can reset and store them. Time flows in through AddTime, which feeds a running
 * clock and the total play time; RecordShapeAction then charges the clock to the record of the
 * shape style acted on and starts it again from zero. FindOrAddShapeStats makes these records on
 * demand, also for the count of shapes left on the conveyor. The static accessors go through
 * GetInstance, so an installed test instance takes the place of the run's instance for them too.
 */
#include "player/LevelInProgress.h"

#include "game/Conveyor.h"
#include "game/Shape.h"
#include "object/ArrayProperty.h"
#include "object/BoolProperty.h"
#include "object/EmbeddedObjectProperty.h"
#include "object/NamedList.h"
#include "object/ObjectPointerProperty.h"
#include "player/PlayerProfileSet.h"
#include "player/PlayerProperties.h"
#include "player/PlayerRecords.h"
#include "script/Prop.h"

using namespace playerdata;

namespace {

// The numbers match the HINT_ values kept in m_ShapeHintEyeState, so the two must change together.
// The entry with a null name ends the table.
const SStaticArrayPair kHintEyeStates[] = {
    {0, "No Power Up"}, {1, "Ramp Up"}, {2, "Full"}, {3, "Decay"}, {0, nullptr}};

// Built on the first call, so property registration can use the list whatever order the static
// objects of other source files are made in.
CStaticArrayList& HintEyeStates() {
  static CStaticArrayList s_List(kHintEyeStates);
  return s_List;
}

// Not owned. While it is set, GetInstance returns it and does not make the run's instance.
CLevelInProgress* g_pTestInstance = nullptr;

// Set when CLevelAttempt registers its properties. FindOrAddShapeStats appends through it, so that
// registration must have run first.
ArrayProperty* g_pShapeStats = nullptr;

}  // namespace

// The attempt and its per-shape records

CPerShapeStats::CPerShapeStats() { ConstructOwnProperties(); }
CPerShapeStats::~CPerShapeStats() { DestructOwnProperties(); }

// Every field of the record is registered. A new field needs an entry here as well, or the reset
// to defaults in FindOrAddShapeStats would pass it by.
void CPerShapeStats::RegisterProperties(ClassInfo* info) {
  using O = CPerShapeStats;
  info->AddProperty(new CPlayerListReferenceProperty("Style Sheet", PROPERTY_OFFSET(O, m_StyleSheet),
                                                     &GetShapeStyleSheetListForRecords, kPropertyShown));
  info->AddProperty(UInt("Wheel Rotated", PROPERTY_OFFSET(O, m_WheelRotated)));
  info->AddProperty(UInt("Click Rotated", PROPERTY_OFFSET(O, m_ClickRotated)));
  info->AddProperty(UInt("Placed", PROPERTY_OFFSET(O, m_Placed)));
  info->AddProperty(Float("Time Placing", PROPERTY_OFFSET(O, m_fTimePlacing)));
  info->AddProperty(Float("Time Putting Back", PROPERTY_OFFSET(O, m_fTimePuttingBack)));
  info->AddProperty(UInt("Crushed", PROPERTY_OFFSET(O, m_Crushed)));
  info->AddProperty(Float("Time Throwing Away", PROPERTY_OFFSET(O, m_fTimeThrowingAway)));
  info->AddProperty(Float("Time Hawking Conveyor", PROPERTY_OFFSET(O, m_fTimeHawkingConveyor)));
  info->AddProperty(Float("Time Obelisking", PROPERTY_OFFSET(O, m_fTimeObelisking)));
  info->AddProperty(UInt("Put Back", PROPERTY_OFFSET(O, m_PutBack)));
  info->AddProperty(Float("Time Hawking Board", PROPERTY_OFFSET(O, m_fTimeHawkingBoard)));
  info->AddProperty(UInt("Hawked From Conveyor", PROPERTY_OFFSET(O, m_HawkedFromConveyor)));
  info->AddProperty(UInt("Hawked From Board", PROPERTY_OFFSET(O, m_HawkedFromBoard)));
  info->AddProperty(UInt("Obelisked", PROPERTY_OFFSET(O, m_Obelisked)));
  info->AddProperty(Float("Time Folding Out", PROPERTY_OFFSET(O, m_fTimeFoldingOut)));
  info->AddProperty(UInt("Fold Outs", PROPERTY_OFFSET(O, m_FoldOuts)));
  info->AddProperty(UInt("Left On Conveyor", PROPERTY_OFFSET(O, m_LeftOnConveyor)));
}

IMPLEMENT_CLASS(CPerShapeStats, 1.0f, &CPerShapeStats::RegisterProperties);

CLevelAttempt::CLevelAttempt() { ConstructOwnProperties(); }
CLevelAttempt::~CLevelAttempt() { DestructOwnProperties(); }

// Registers every field except m_WormsStomped, which is why ResetForLevelStart clears that one by
// hand.
void CLevelAttempt::RegisterProperties(ClassInfo* info) {
  using O = CLevelAttempt;
  info->AddProperty(NewRecordLevelSetReference("Level Set", PROPERTY_OFFSET(O, m_LevelSet)));
  info->AddProperty(UInt("Which Level", PROPERTY_OFFSET(O, m_WhichLevel)));
  info->AddProperty(UInt("Chain Lightnings Used", PROPERTY_OFFSET(O, m_ChainLightningsUsed)));
  info->AddProperty(UInt("Obelisks Raised", PROPERTY_OFFSET(O, m_ObelisksRaised)));
  info->AddProperty(UInt("Pieces Eaten By Worm", PROPERTY_OFFSET(O, m_PiecesEatenByWorm)));
  info->AddProperty(Float("Play Time", PROPERTY_OFFSET(O, m_fPlayTime)));
  info->AddProperty(UInt("Power Ups Used", PROPERTY_OFFSET(O, m_PowerUpsUsed)));
  info->AddProperty(UInt("Lightning Filled", PROPERTY_OFFSET(O, m_LightningFilled)));
  info->AddProperty(Float("Time Using Power Ups", PROPERTY_OFFSET(O, m_fTimeUsingPowerUps)));
  // The property is kept as well as registered, because the list is later lengthened through it.
  info->AddProperty(g_pShapeStats =
                        OwnedArray("Shape Stats List", PROPERTY_OFFSET(O, m_ShapeStats), "Shape Stats",
                                   CPerShapeStats::SGetClassInfo(), "m_ShapeStats"));
}

IMPLEMENT_CLASS(CLevelAttempt, 1.0f, &CLevelAttempt::RegisterProperties);

// The level in progress

CLevelInProgress::CLevelInProgress() {
  ConstructOwnProperties();
  ResetAllPropertiesToDefault();
}

CLevelInProgress::~CLevelInProgress() {
  // A test instance that is destroyed while installed takes itself out first, so GetInstance does
  // not hand out a dead object.
  if (g_pTestInstance == this) SetInstanceForTest(nullptr);
  DestructOwnProperties();
}

CLevelInProgress* CLevelInProgress::GetInstance() {
  // Checked before anything else, so with a test instance this call neither makes the profile set
  // nor reads its file.
  if (g_pTestInstance) return g_pTestInstance;
  // The profile set is made first, so "Player.dat" is read before the first level and the
  // set outlives this instance at exit.
  CPlayerProfileSet::GetInstance();
  static CLevelInProgress s_Instance;
  // The static initializer makes this instance the game's board once, on the first call that gets
  // this far. Later calls do not install it again; the value true only gives the initializer a
  // result.
  static const bool s_bBoard = (SetLevelInProgressBoard(&s_Instance), true);
  (void)s_bBoard;
  return &s_Instance;
}

// The level and the board are switched together, so the game and the statistics work on the same
// object. The caller keeps ownership.
void CLevelInProgress::SetInstanceForTest(CLevelInProgress* level) {
  g_pTestInstance = level;
  SetLevelInProgressBoard(level);
}

int32_t CLevelInProgress::GetCurrentLevelScore() { return GetInstance()->m_CurrentLevelScore; }
void CLevelInProgress::SetCurrentLevelScore(int32_t score) { GetInstance()->m_CurrentLevelScore = score; }
CObeliskProgress& CLevelInProgress::GetObeliskProgress() { return GetInstance()->m_Obelisk; }

// Searches the list in order, skipping null slots, and appends a fresh record if the style has
// none. Returns null only when the list cannot grow, so callers must check. The list keeps
// ownership of the record.
CPerShapeStats* CLevelInProgress::FindOrAddShapeStats(int32_t styleSheet) {
  TOwnedArray<CPerShapeStats>& stats = m_LevelStats.m_ShapeStats;
  for (uint32_t i = 0; i < stats.m_Count; ++i)
    if (stats.m_pData[i] && stats.m_pData[i]->m_StyleSheet == styleSheet) return stats.m_pData[i];
  auto* record = new CPerShapeStats;
  record->ResetAllPropertiesToDefault();
  record->m_StyleSheet = styleSheet;
  // Adds one slot to the list inside m_LevelStats and gives its index; a negative index means
  // failure.
  const int32_t index = g_pShapeStats->AppendElement(&m_LevelStats);
  if (index < 0) {
    // The record is not in the list yet, so nothing else would free it.
    delete record;
    return nullptr;
  }
  // Frees whatever object the append may have put in the new slot before the pointer is
  // overwritten. Deleting null does nothing.
  delete stats.m_pData[index];
  stats.m_pData[index] = record;
  return record;
}

// Charges the time since the last action to the action that ends it. For example, AddTime(2.0),
// AddTime(0.5) and then ACTION_PUT_BACK leave m_PutBack at 1 and m_fTimePuttingBack at 2.5 in a
// new record, with the clock back at 0.
void CLevelInProgress::RecordShapeAction(int32_t kind, int32_t styleSheet) {
  // Power-ups belong to the attempt and not to a shape, so styleSheet is ignored and no record is
  // made. The clock restarts, but the rotation flags stay as they are, so the current move still
  // counts each kind of rotation once.
  if (kind == ACTION_POWER_UP_USED) {
    m_LevelStats.m_PowerUpsUsed += 1;
    m_LevelStats.m_fTimeUsingPowerUps += m_fTimeSinceLastAction;
    m_fTimeSinceLastAction = 0.0f;
    return;
  }
  CPerShapeStats* record = FindOrAddShapeStats(styleSheet);
  // Each kind of rotation counts at most once per move: three wheel turns followed by a placement
  // add 1 to m_WheelRotated. The clock is left running, so the time spent turning goes to the
  // action that ends the move.
  if (kind == ACTION_WHEEL_ROTATED || kind == ACTION_CLICK_ROTATED) {
    uint8_t& flag = kind == ACTION_WHEEL_ROTATED ? m_bWheelRotatedPiece : m_bClickRotatedPiece;
    if (!flag && record) {
      (kind == ACTION_WHEEL_ROTATED ? record->m_WheelRotated : record->m_ClickRotated) += 1;
      // Set only after the count went into a record; if no record could be made, the next rotation
      // tries again.
      flag = 1;
    }
    return;
  }
  const float seconds = m_fTimeSinceLastAction;
  if (record) {
    switch (kind) {
      case ACTION_PUT_BACK:
        record->m_PutBack += 1;
        record->m_fTimePuttingBack += seconds;
        break;
      case ACTION_CRUSHED:
        record->m_Crushed += 1;
        record->m_fTimeThrowingAway += seconds;
        break;
      case ACTION_PLACED:
        // A placement in the update of the last action is the same move, not a new one.
        if (seconds > 0.0f) {
          record->m_Placed += 1;
          record->m_fTimePlacing += seconds;
        }
        break;
      case ACTION_FOLD_OUT:
        record->m_FoldOuts += 1;
        record->m_fTimeFoldingOut += seconds;
        break;
      case ACTION_HAWKED_FROM_CONVEYOR:
        record->m_HawkedFromConveyor += 1;
        record->m_fTimeHawkingConveyor += seconds;
        break;
      case ACTION_HAWKED_FROM_BOARD:
        record->m_HawkedFromBoard += 1;
        record->m_fTimeHawkingBoard += seconds;
        break;
      case ACTION_OBELISKED:
        record->m_Obelisked += 1;
        record->m_fTimeObelisking += seconds;
        break;
      // An unknown kind adds to no count or time, but it still ends the move below.
      default:
        break;
    }
  }
  // Runs even when no record could be made or a placement was not counted, so old time and old
  // rotation flags do not carry over into the next move.
  m_fTimeSinceLastAction = 0.0f;
  m_bWheelRotatedPiece = 0;
  m_bClickRotatedPiece = 0;
}

// Both sums grow by the same amount, but the first is cleared by each action that ends a move,
// while the play time runs on until ResetForLevelStart.
void CLevelInProgress::AddTime(float seconds) {
  m_fTimeSinceLastAction += seconds;
  m_LevelStats.m_fPlayTime += seconds;
}

// Clears the falcon counters, the hint eye's state and timers, and the attempt's statistics. The
// score, the conveyor and the carried shape are not touched here.
void CLevelInProgress::ResetForLevelStart() {
  m_NumFalconsGenerated = 0;
  m_NumFalconLights = 0;
  m_fFalconSecondsSinceLastGeneration = 0.0f;
  m_ShapeHintEyeState = HINT_NO_POWER_UP;
  m_fTimeRemaining = 0.0f;
  m_fRampUpTime = 0.0f;
  m_fFullHintTime = 0.0f;
  m_fDecayTime = 0.0f;
  m_fTimeSinceLastAction = 0.0f;
  // The level set and level number say which level the attempt is for. They are registered
  // properties, so the reset below would lose them; they are saved here and put back afterwards.
  const int32_t levelSet = m_LevelStats.m_LevelSet;
  const uint32_t whichLevel = m_LevelStats.m_WhichLevel;
  m_LevelStats.ResetAllPropertiesToDefault();
  // Not a registered property, so the reset above does not reach it.
  m_LevelStats.m_WormsStomped = 0;
  m_LevelStats.m_LevelSet = levelSet;
  m_LevelStats.m_WhichLevel = whichLevel;
}

// Counts afresh on each call, so calling it twice gives the same result. With two shapes of style
// 4 and one of style 7 on the conveyor, those records get 2 and 1, and the records of other styles
// get 0.
void CLevelInProgress::CountShapesLeftOnConveyor() {
  TOwnedArray<CPerShapeStats>& stats = m_LevelStats.m_ShapeStats;
  for (uint32_t i = 0; i < stats.m_Count; ++i)
    if (stats.m_pData[i]) stats.m_pData[i]->m_LeftOnConveyor = 0;
  for (uint32_t i = 0; i < GetNumConveyorItems(); ++i) {
    CWrappedPropOnConveyor* item = GetConveyorItem(i);
    CPropTazelShape* shape = item ? item->GetShape() : nullptr;
    // Empty items and items that carry no shape are not counted.
    if (shape == nullptr) continue;
    const int32_t style = shape->GetStyleSheetIndex();
    // A style that no action has touched yet gets its record here, with its other counts at zero.
    if (CPerShapeStats* record = FindOrAddShapeStats(style)) record->m_LeftOnConveyor += 1;
  }
}

void CLevelInProgress::SetShapeOnSystemMouse(CProp* shape) {
  // Without this check, setting the same shape again would delete it while the member still points
  // at it.
  if (shape == m_pShapeOnSystemMouse) return;
  CProp* old = m_pShapeOnSystemMouse;
  // The member changes before the delete, so code run by the old shape's destructor finds the new
  // shape here and not the one being destroyed. Passing null just drops the carried shape.
  m_pShapeOnSystemMouse = shape;
  delete old;
}

// The entries from the vertical scroll to the last shape's position are for members inherited from
// the board, which this class registers along with its own.
void CLevelInProgress::RegisterProperties(ClassInfo* info) {
  using O = CLevelInProgress;
  info->AddProperty(Int("Vertical Scroll", PROPERTY_OFFSET(O, m_VerticalScroll)));
  info->AddProperty(UInt("Which Metashape is Current", PROPERTY_OFFSET(O, m_WhichMetashapeIsCurrent)));
  info->AddProperty(OwnedArray("Glyph Open/Glyph Open", PROPERTY_OFFSET(O, m_GlyphOpen), "Primitive",
                               CGameBoardOpenPrimitives::SGetClassInfo(), "m_pOpenPrimitivesPerGlyph"));
  info->AddProperty(OwnedArray("Glyph Closed/Glyph Closed", PROPERTY_OFFSET(O, m_GlyphClosed), "Primitive",
                               CGameBoardClosedPrimitives::SGetClassInfo(), "m_pClosedPrimitivesPerGlyph"));
  info->AddProperty(OwnedArray("Placed Shape/Placed Shapes", PROPERTY_OFFSET(O, m_PlacedShapes), "Shape",
                               CGameBoardPlacedShapes::SGetClassInfo(), "m_pPlacedShapesPerGlyph"));
  info->AddProperty(OwnedArray("Glyph Status/Glyph Status", PROPERTY_OFFSET(O, m_GlyphStatus), "Status",
                               CGlyphStatus::SGetClassInfo(), "m_pGlyphStatus"));
  info->AddProperty(
      OwnedArray("Worms/Worms", PROPERTY_OFFSET(O, m_Worms), "Worm", CProp::SGetClassInfo(), "m_pWorm"));
  info->AddProperty(
      Float("Conveyor/Seconds since Generation", PROPERTY_OFFSET(O, m_fSecondsSinceGeneration)));
  info->AddProperty(OwnedArray("Conveyor/Conveyor", PROPERTY_OFFSET(O, m_Conveyor), "Prop",
                               CWrappedPropOnConveyor::SGetClassInfo(), "m_PropOnConveyor"));
  info->AddProperty(new CFloatPairProperty("Last Shape Added Position",
                                           PROPERTY_OFFSET(O, m_LastShapeAddedPosition), sizeof(CFloatPair),
                                           0, kPropertyShown, 0.0f, 0.0f, nullptr));
  // The obelisk, the trash can and the level stats are objects held inside this one, so each entry
  // gives the size of the whole object and not of a pointer.
  info->AddProperty(new CEmbeddedObjectProperty("Obelisk", PROPERTY_OFFSET(O, m_Obelisk),
                                                sizeof(CObeliskProgress), 0, kPropertyShown));
  info->AddProperty(new CEmbeddedObjectProperty("Trash Can", PROPERTY_OFFSET(O, m_TrashCan),
                                                sizeof(CTrashCanProgress), 0, kPropertyShown));
  info->AddProperty(Float("Time Remaining", PROPERTY_OFFSET(O, m_fTimeRemaining)));
  info->AddProperty(Float("Ramp Up Time", PROPERTY_OFFSET(O, m_fRampUpTime)));
  info->AddProperty(Float("Full Hint Time", PROPERTY_OFFSET(O, m_fFullHintTime)));
  info->AddProperty(Float("Decay Time", PROPERTY_OFFSET(O, m_fDecayTime)));
  info->AddProperty(Float("Shape Hint Pulse Ratio0to1", PROPERTY_OFFSET(O, m_fShapeHintPulseRatio)));
  // The field holds the number of a state, and the list supplies the names that go with the
  // numbers.
  info->AddProperty(new CResourceReferenceProperty("Shape Hint Eye State",
                                                   PROPERTY_OFFSET(O, m_ShapeHintEyeState), sizeof(int32_t),
                                                   0, &HintEyeStates(), kPropertyShown, nullptr));
  info->AddProperty(Int("Current Level Score", PROPERTY_OFFSET(O, m_CurrentLevelScore)));
  info->AddProperty(UInt("Num Falcons Generated", PROPERTY_OFFSET(O, m_NumFalconsGenerated)));
  info->AddProperty(UInt("Num Falcon Lights", PROPERTY_OFFSET(O, m_NumFalconLights)));
  info->AddProperty(
      Float("Falcon Seconds Since Last Generation", PROPERTY_OFFSET(O, m_fFalconSecondsSinceLastGeneration)));
  info->AddProperty(new CObjectPointerProperty("Shape On System Mouse",
                                               PROPERTY_OFFSET(O, m_pShapeOnSystemMouse), sizeof(CObject*), 0,
                                               CPropTazelShape::SGetClassInfo(), kPropertyShown));
  info->AddProperty(new CEmbeddedObjectProperty("Level Stats", PROPERTY_OFFSET(O, m_LevelStats),
                                                sizeof(CLevelAttempt), 0, kPropertyShown));
  info->AddProperty(Float("Time Since Last Action", PROPERTY_OFFSET(O, m_fTimeSinceLastAction)));
  info->AddProperty(new CBoolProperty("Wheel Rotated Piece", PROPERTY_OFFSET(O, m_bWheelRotatedPiece), 1, 0,
                                      kPropertyShown, 0, nullptr));
  info->AddProperty(new CBoolProperty("Click Rotated Piece", PROPERTY_OFFSET(O, m_bClickRotatedPiece), 1, 0,
                                      kPropertyShown, 0, nullptr));
}

IMPLEMENT_CLASS(CLevelInProgress, 1.0f, &CLevelInProgress::RegisterProperties);

// The score is converted to float, which holds whole numbers exactly up to 16,777,216; a score of
// 16,777,217 comes back as 16,777,216.
float GetRecentLevelResult(int32_t kind) {
  if (kind != 1) return 0.0f;
  CPlayerProfileSet* set = CPlayerProfileSet::GetInstance();
  // Asked before the score is read, so without a current profile the result is 0 whatever score
  // the level holds.
  if (!set || !set->GetCurrentProfile()) return 0.0f;
  return static_cast<float>(CLevelInProgress::GetCurrentLevelScore());
}
