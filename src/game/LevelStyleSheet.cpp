/*
 * Holds the settings of one level and edits its glyph and metashape lists. Both arrays are resized
 * through property objects captured in RegisterProperties, so the class must be registered before
 * any edit, and the edits compare the count afterwards before filling a new slot. Glyph sheets
 * belong to the level, and most setters delete what they replace or cannot store. The ForGrid
 * methods count only metashapes that fit the current grid and translate that index into an array
 * entry first. After a read, the level's reveal text is split over its glyphs.
 */
#include "game/LevelStyleSheet.h"

#include "game/BoardServices.h"
#include "game/GlyphStyleSheet.h"
#include "game/MetaShape.h"
#include "game/ShapePlaySet.h"
#include "game/elements/PowerUps.h"
#include "game/manager/GameManager.h"
#include "object/ArrayProperty.h"
#include "object/FloatProperty.h"
#include "object/IntProperty.h"
#include "object/NamedList.h"
#include "object/ObjectPointerProperty.h"
#include "object/ResourceReferenceProperty.h"
#include "platform/sound/AudioObjects.h"

namespace {

// A reference into a list of the game's, asked for when read: the lists are made on first use.
class CGameListReferenceProperty : public CResourceReferencePropertyBase {
 public:
  using ListGetter = VirtualArray* (*)();
  CGameListReferenceProperty(const char* name, uint32_t offset, ListGetter list)
      : CResourceReferencePropertyBase(name, offset, sizeof(uint32_t), 0, kPropertyShown, nullptr, nullptr,
                                       false),
        m_pList(list) {}
  // The copy carries the getter and not a list, so it too finds the list only when asked.
  CProperty* Clone() override { return new CGameListReferenceProperty(*this); }
  VirtualArray* GetList(void*) override { return m_pList(); }

 private:
  ListGetter m_pList = nullptr;
};

// These two turn the lists' references into the pointer type that ListGetter expects.
VirtualArray* PowerUpStyleSheets() { return &GetPowerUpStyleSheetList(); }
VirtualArray* MetaShapes() { return &GetMetaShapeList(); }

// clang-format off
const SStaticArrayPair kGenerateRates[] = {
    {kGenerateFastest, "Fastest"},
    {kGenerateFaster, "Faster"},
    {kGenerateNormal, "Normal"},
    {kGenerateSlower, "Slower"},
    {kGenerateSlowest, "Slowest"},
    {0, nullptr},
};
// clang-format on

ArrayProperty* g_pGlyphArray = nullptr;
// Both array properties are shared by all level sheets; each call passes the sheet whose array is
// to change.
ArrayProperty* g_pMetaShapeArray = nullptr;

CObjectPointerProperty* Owned(const char* name, uint32_t offset, ClassInfo* required,
                              uint32_t visibility = kPropertyShown) {
  return new CObjectPointerProperty(name, offset, sizeof(CObject*), 0, required, visibility);
}

CUIntProperty* Percent(const char* name, uint32_t offset, uint32_t value) {
  return new CUIntProperty(name, "percent", offset, sizeof(uint32_t), 0, kPropertyShown, value, nullptr, 0,
                           0);
}

}  // namespace

VirtualArray& GetConveyorGenerateRateList() {
  // Built on the first call, so it is ready whenever a class registers a property that refers to
  // it. No length is passed with the table, whose closing row has a null name; keep that row last
  // when adding rates.
  static CStaticArrayList s_List(kGenerateRates);
  return s_List;
}

void CPowerUpProbability::RegisterProperties(ClassInfo* info) {
  // Passes the getter's address, so registering this class does not create the power-up list.
  info->AddProperty(new CGameListReferenceProperty(
      "Power Up", PROPERTY_OFFSET(CPowerUpProbability, m_PowerUp), &PowerUpStyleSheets));
  info->AddProperty(new CUIntProperty("Appearance Probability",
                                      PROPERTY_OFFSET(CPowerUpProbability, m_AppearanceProbability),
                                      sizeof(uint32_t), 0, kPropertyShown, 20, nullptr, 0, 0));
}

IMPLEMENT_CLASS(CPowerUpProbability, 1.0f, &CPowerUpProbability::RegisterProperties);

CPropTazelLevelStyleSheet::CPropTazelLevelStyleSheet() { ConstructOwnProperties(); }

CPropTazelLevelStyleSheet::~CPropTazelLevelStyleSheet() { DestructOwnProperties(); }

void CPropTazelLevelStyleSheet::AfterRead(CObjectSlot* replacementSlot) {
  CObject::AfterRead(replacementSlot);
  // Runs after the base class has finished, and replaces the glyphs' own texts with the parts of
  // the level's text.
  DistributeRevealText();
}

CPropTazelGlyphStyleSheet* CPropTazelLevelStyleSheet::GetGlyph(int32_t index) {
  if (m_Glyphs.m_Count == 0) return nullptr;
  if (index == -1) {
    // Index -1 asks for the recently edited glyph. A stored index past the end is pulled back for
    // good: with 3 glyphs, 5 becomes 2. The empty case has returned above, so the subtraction
    // cannot wrap.
    if (m_RecentlyEditedGlyph >= m_Glyphs.m_Count) m_RecentlyEditedGlyph = m_Glyphs.m_Count - 1;
    return m_Glyphs.m_pData[m_RecentlyEditedGlyph];
  }
  return m_Glyphs.GetAt(static_cast<uint32_t>(index));
}

// Takes ownership in every case: a glyph for an index out of range is deleted, so the caller must
// not use it after the call without knowing the index was valid.
void CPropTazelLevelStyleSheet::SetGlyph(uint32_t index, CPropTazelGlyphStyleSheet* glyph) {
  if (index >= m_Glyphs.m_Count) {
    delete glyph;
    return;
  }
  // Setting the glyph that is already there must not delete it, since the slot goes on pointing to
  // it.
  if (m_Glyphs.m_pData[index] != glyph) delete m_Glyphs.m_pData[index];
  m_Glyphs.m_pData[index] = glyph;
}

// Deletes nothing: the old glyph passes to the caller. For an index out of range the result is
// null and the caller still owns the glyph it offered, unlike with SetGlyph. An empty slot also
// gives null.
CPropTazelGlyphStyleSheet* CPropTazelLevelStyleSheet::ExchangeGlyph(uint32_t index,
                                                                    CPropTazelGlyphStyleSheet* glyph) {
  if (index >= m_Glyphs.m_Count) return nullptr;
  CPropTazelGlyphStyleSheet* held = m_Glyphs.m_pData[index];
  m_Glyphs.m_pData[index] = glyph;
  return held;
}

// Only the pointers move. The recently edited index keeps its number, so after a swap it can name
// the other glyph.
void CPropTazelLevelStyleSheet::SwapGlyphs(uint32_t first, uint32_t second) {
  if (first >= m_Glyphs.m_Count || second >= m_Glyphs.m_Count) return;
  CPropTazelGlyphStyleSheet* held = m_Glyphs.m_pData[first];
  m_Glyphs.m_pData[first] = m_Glyphs.m_pData[second];
  m_Glyphs.m_pData[second] = held;
}

// Owns any glyph passed in, whatever the result. After false the glyph has been deleted, so the
// caller must drop its pointer.
bool CPropTazelLevelStyleSheet::InsertGlyph(uint32_t index, CPropTazelGlyphStyleSheet* glyph) {
  const uint32_t count = m_Glyphs.m_Count;
  if (!glyph) return false;
  if (count >= kMaxGlyphs) {
    delete glyph;
    return false;
  }
  // An index past the end appends: with 3 glyphs, index 9 inserts at 3.
  const uint32_t at = index < count ? index : count;
  g_pGlyphArray->SetCount(this, count + 1, static_cast<int32_t>(at));
  // An unchanged count means the array did not grow, so there is no slot to write to.
  if (m_Glyphs.m_Count != count + 1) {
    delete glyph;
    return false;
  }
  CPropTazelGlyphStyleSheet* filled = m_Glyphs.m_pData[at];  // a fresh slot holds nothing of ours
  m_Glyphs.m_pData[at] = glyph;
  // The resize may have put an object of its own into the new slot; it is deleted once the given
  // glyph has taken its place.
  if (filled != glyph) delete filled;
  return true;
}

void CPropTazelLevelStyleSheet::DeleteGlyph(uint32_t index) {
  if (index >= m_Glyphs.m_Count) return;
  // The recently edited index is not adjusted. If it now lies past the end, the next GetGlyph(-1)
  // corrects it.
  g_pGlyphArray->SetCount(this, m_Glyphs.m_Count - 1, static_cast<int32_t>(index));
}

bool CPropTazelLevelStyleSheet::SetRecentlyEditedGlyph(uint32_t index) {
  if (index >= kMaxGlyphs) return false;
  // Adds default glyphs until the index exists: with 2 glyphs, index 4 adds three. If growing
  // fails midway, the glyphs already added stay and the recently edited index does not change.
  while (m_Glyphs.m_Count <= index) {
    auto* glyph = new CPropTazelGlyphStyleSheet();
    glyph->ResetAllPropertiesToDefault();
    const uint32_t count = m_Glyphs.m_Count;
    g_pGlyphArray->SetCount(this, count + 1);
    if (m_Glyphs.m_Count != count + 1) {
      delete glyph;
      return false;
    }
    m_Glyphs.m_pData[count] = glyph;
  }
  m_RecentlyEditedGlyph = index;
  return true;
}

// Turns an index among the fitting metashapes into an array entry, or -1 when too few fit. A
// metashape with grid type -1 fits every grid. On grid 1, entries of types 0, 1, -1, 1 and index 1
// give entry 2: entry 0 is passed over, entry 1 is number 0 and entry 2 is number 1.
int32_t CPropTazelLevelStyleSheet::FindMetaShapeEntryForGrid(uint32_t index) {
  const int32_t grid = GetGameManager().GetCurrentGridType();
  uint32_t found = 0;
  for (uint32_t i = 0; i < m_MetaShapes.m_Count; ++i) {
    const int32_t own = GetMetaShapeGridType(static_cast<int32_t>(m_MetaShapes.m_pData[i]));
    if (own != grid && own != -1) continue;
    if (found == index) return static_cast<int32_t>(i);
    ++found;
  }
  return -1;
}

uint32_t CPropTazelLevelStyleSheet::GetNumMetaShapesForGrid() {
  const int32_t grid = GetGameManager().GetCurrentGridType();
  uint32_t count = 0;
  for (uint32_t i = 0; i < m_MetaShapes.m_Count; ++i) {
    const int32_t own = GetMetaShapeGridType(static_cast<int32_t>(m_MetaShapes.m_pData[i]));
    // Must stay the same test as in FindMetaShapeEntryForGrid, or indexes below this count could
    // fail to resolve.
    if (own == grid || own == -1) ++count;
  }
  return count;
}

uint32_t CPropTazelLevelStyleSheet::GetMetaShapeForGrid(uint32_t index) {
  const int32_t entry = FindMetaShapeEntryForGrid(index);
  // The 0 for a missing entry looks the same as an entry that holds 0, so callers should compare
  // the index with GetNumMetaShapesForGrid first.
  return entry < 0 ? 0 : m_MetaShapes.m_pData[entry];
}

void CPropTazelLevelStyleSheet::SetMetaShapeForGrid(uint32_t index, uint32_t metaShape) {
  const int32_t entry = FindMetaShapeEntryForGrid(index);
  if (entry >= 0) m_MetaShapes.m_pData[entry] = metaShape;
}

// Appends whatever the metashape's grid type is, so the number for the current grid may stay the
// same.
void CPropTazelLevelStyleSheet::AddMetaShape(uint32_t metaShape) {
  const uint32_t count = m_MetaShapes.m_Count;
  g_pMetaShapeArray->SetCount(this, count + 1);
  if (m_MetaShapes.m_Count == count + 1) m_MetaShapes.m_pData[count] = metaShape;
}

void CPropTazelLevelStyleSheet::InsertMetaShapeForGrid(uint32_t index, uint32_t metaShape) {
  const int32_t entry = FindMetaShapeEntryForGrid(index);
  const uint32_t count = m_MetaShapes.m_Count;
  // Inserts just before the entry that now has this index, leaving the order of other grids'
  // entries alone. With types 0, 1, -1, 1 on grid 1, index 1 inserts at entry 2. If no entry has
  // the index, the new one goes to the end.
  const uint32_t at = entry < 0 ? count : static_cast<uint32_t>(entry);
  g_pMetaShapeArray->SetCount(this, count + 1, static_cast<int32_t>(at));
  if (m_MetaShapes.m_Count == count + 1) m_MetaShapes.m_pData[at] = metaShape;
}

void CPropTazelLevelStyleSheet::RemoveMetaShapeForGrid(uint32_t index) {
  const int32_t entry = FindMetaShapeEntryForGrid(index);
  // A found entry means the count is at least 1, so it cannot wrap below zero.
  if (entry >= 0) g_pMetaShapeArray->SetCount(this, m_MetaShapes.m_Count - 1, entry);
}

// Changes only the level's text; the glyphs keep theirs until DistributeRevealText runs. Localize
// comes second because it has to work from the new text.
void CPropTazelLevelStyleSheet::SetRevealText(const DString& text) {
  m_RevealText.m_Text = text;
  m_RevealText.Localize();
}

void CPropTazelLevelStyleSheet::DistributeRevealText() {
  // The translated text is preferred, so its bars must divide it into the same parts as the
  // original.
  DString rest = m_RevealText.m_Localized.IsEmpty() ? m_RevealText.m_Text : m_RevealText.m_Localized;
  uint32_t glyph = 0;
  do {
    DString piece;
    DString after;
    rest.SplitAtChar(piece, after, '|');
    piece.TrimLeft();
    piece.TrimRight();
    // Parts beyond the last glyph are dropped, and glyphs beyond the last part keep their text.
    // "Go | Run" gives the first two glyphs "Go" and "Run". Since the loop tests at its end, an
    // empty text still sets the first glyph to an empty string.
    if (glyph < m_Glyphs.m_Count) {
      if (CPropTazelGlyphStyleSheet* target = m_Glyphs.m_pData[glyph]) target->SetRevealText(piece);
      // Counts empty slots too, so later parts stay with their own glyphs.
      ++glyph;
    }
    rest = after;
  } while (!rest.IsEmpty());
}

void CPropTazelLevelStyleSheet::RegisterProperties(ClassInfo* info) {
  using Self = CPropTazelLevelStyleSheet;
  info->AddProperty(new CStringProperty("Name", PROPERTY_OFFSET(Self, m_Name), sizeof(DString), 0,
                                        kPropertyShown, "", nullptr));
  info->AddProperty(
      CStringProperty::CLocalizedStringProperty("Reveal Text", PROPERTY_OFFSET(Self, m_RevealText),
                                                sizeof(CStringPair), 0, kPropertyShown, "", nullptr));
  info->AddProperty(
      new CResourceReferenceProperty("Level Voice Over Audio", PROPERTY_OFFSET(Self, m_LevelVoiceOverAudio),
                                     sizeof(uint32_t), 0, &GetAudioList(), kPropertyShown, nullptr));
  info->AddProperty(new CResourceReferenceProperty("Shape Set To Play",
                                                   PROPERTY_OFFSET(Self, m_ShapeSetToPlay), sizeof(uint32_t),
                                                   0, &GetShapePlaySetList(), kPropertyShown, nullptr));
  // The default is given by name and has to match a row of kGenerateRates.
  info->AddProperty(new CResourceReferenceProperty(
      "Conveyor Generate Rate", PROPERTY_OFFSET(Self, m_ConveyorGenerateRate), sizeof(uint32_t), 0,
      &GetConveyorGenerateRateList(), kPropertyShown, "Normal"));
  info->AddProperty(CFloatPropertyWithUnits(
      "Conveyor Belt Speed Modifier", "percent", PROPERTY_OFFSET(Self, m_fConveyorBeltSpeedModifier),
      sizeof(float), 0, kPropertyShown, 100.0f, nullptr, 70.0f, 400.0f, 1.0f));
  info->AddProperty(
      CFloatPropertyWithUnits("Max Conveyor Fullness For Accelerated Generation", "percent",
                              PROPERTY_OFFSET(Self, m_fMaxConveyorFullnessForAcceleratedGeneration),
                              sizeof(float), 0, kPropertyShown, 25.0f, nullptr, 0.0f, 100.0f, 1.0f));
  info->AddProperty(new CUIntProperty("Recently Edited Glyph", PROPERTY_OFFSET(Self, m_RecentlyEditedGlyph),
                                      sizeof(uint32_t), 0, kPropertyHidden, 0, nullptr, 0, 0));
  // Kept in a global as it is added, because the metashape methods resize through it. Count,
  // capacity and data are given as offsets, which lets one property serve every sheet.
  info->AddProperty(g_pMetaShapeArray = new ArrayProperty(
                        "Metashape List", PROPERTY_OFFSET(Self, m_MetaShapes.m_Count), sizeof(uint32_t),
                        PROPERTY_OFFSET(Self, m_MetaShapes.m_Capacity), sizeof(uint32_t),
                        PROPERTY_OFFSET(Self, m_MetaShapes.m_pData), sizeof(uint32_t*), "m_MetaShapeIndexSet",
                        true, new CGameListReferenceProperty("Metashape", 0, &MetaShapes), kPropertyShown,
                        nullptr));
  info->AddProperty(
      g_pGlyphArray = new ArrayProperty(
          "Glyphs/Glyphs", PROPERTY_OFFSET(Self, m_Glyphs.m_Count), sizeof(uint32_t),
          PROPERTY_OFFSET(Self, m_Glyphs.m_Capacity), sizeof(uint32_t),
          PROPERTY_OFFSET(Self, m_Glyphs.m_pData), sizeof(CPropTazelGlyphStyleSheet**),
          "m_pGlyphStyleSheetArray", true,
          Owned("Glyphs/Glyph", 0, CPropTazelGlyphStyleSheet::SGetClassInfo(), kPropertyQuorbinOnly),
          kPropertyQuorbinOnly, nullptr));
  // Requires no more than CObject, so the property itself does not narrow the kind of spawner; the
  // power-up spawner below is declared the same way.
  info->AddProperty(Owned("Worm Spawner", PROPERTY_OFFSET(Self, m_pWormSpawner), CObject::SGetClassInfo()));
  info->AddProperty(Percent("Chain Lightning Chance", PROPERTY_OFFSET(Self, m_ChainLightningChance), 25));
  info->AddProperty(Percent("Fold Out Chance", PROPERTY_OFFSET(Self, m_FoldOutChance), 100));
  info->AddProperty(Owned("Power Ups/Power Up Power Up Spawner", PROPERTY_OFFSET(Self, m_pPowerUpSpawner),
                          CObject::SGetClassInfo()));
  info->AddProperty(new ArrayProperty(
      "Power Ups/Power Up Propabilities", PROPERTY_OFFSET(Self, m_PowerUpProbabilities.m_Count),
      sizeof(uint32_t), PROPERTY_OFFSET(Self, m_PowerUpProbabilities.m_Capacity), sizeof(uint32_t),
      PROPERTY_OFFSET(Self, m_PowerUpProbabilities.m_pData), sizeof(CPowerUpProbability**),
      "m_PowerUpPropabilityArray", true,
      Owned("Power Ups/Power Up Propability", 0, CPowerUpProbability::SGetClassInfo()), kPropertyShown,
      nullptr));
  info->AddProperty(new CUIntProperty("Accelerate When Playable Is Less",
                                      PROPERTY_OFFSET(Self, m_AccelerateWhenPlayableIsLess), sizeof(uint32_t),
                                      0, kPropertyShown, 1, nullptr, 0, 0));
  info->AddProperty(CFloatPropertyWithUnits("Forced Shape Hint Level", "Ratio",
                                            PROPERTY_OFFSET(Self, m_fForcedShapeHintLevel), sizeof(float), 0,
                                            kPropertyShown, 0.0f, nullptr, 0.0f, 1.0f, 0.1f));
}

IMPLEMENT_CLASS(CPropTazelLevelStyleSheet, 1.0f, &CPropTazelLevelStyleSheet::RegisterProperties);
