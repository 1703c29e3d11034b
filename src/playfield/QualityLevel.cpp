/*
 * Holds the list of quality levels, picks the current one and offers it to scripts. The choice is
 * made lazily: GetCurrentQualityLevel settles an index on first use, and later calls return the
 * level at that index. The settings file stores the level's list name, while the index lives only
 * in memory. The script expressions return list indexes that can be compared with each other, and
 * the statement passes one to SetCurrentQualityLevel.
 */
#include "playfield/QualityLevel.h"

#include "core/ConfigFile.h"
#include "core/ObjectFileNames.h"
#include "object/BoolProperty.h"
#include "object/ClassInfo.h"
#include "object/ResourceReferenceProperty.h"
#include "object/StringProperty.h"
#include "platform/SystemQueries.h"
#include "script/ExpressionValue.h"

namespace {

ProcessorClassQuery g_pProcessorClass = &GetProcessorClass;

// The default given here should equal the member's initial value in the header, so a level reset
// to defaults matches a newly constructed one.
void AddSwitch(ClassInfo* info, const char* name, uint32_t offset, uint8_t value) {
  info->AddProperty(new CBoolProperty(name, offset, 1, 0, kPropertyShown, value, nullptr));
}

}  // namespace

// Null brings back the system query, so the pointer can be called without a test. A replacement
// matters only to a choice not yet made; after one, ForgetCurrent must be called for it to count.
void SetQualityProcessorClassQuery(ProcessorClassQuery query) {
  g_pProcessorClass = query ? query : &GetProcessorClass;
}

// CQualityLevel

CQualityLevel::CQualityLevel() { ConstructOwnProperties(); }
CQualityLevel::~CQualityLevel() { DestructOwnProperties(); }

void CQualityLevel::RegisterProperties(ClassInfo* info) {
  using Q = CQualityLevel;
  info->AddProperty(new CStringProperty("Name", PROPERTY_OFFSET(Q, m_Name), sizeof(DString), 0,
                                        kPropertyShown, "", nullptr));
  AddSwitch(info, "Main Character Filtered", PROPERTY_OFFSET(Q, m_bMainCharacterFiltered), 1);
  AddSwitch(info, "Grubs Filtered", PROPERTY_OFFSET(Q, m_bGrubsFiltered), 1);
  AddSwitch(info, "Enemies Filtered", PROPERTY_OFFSET(Q, m_bEnemiesFiltered), 0);
  AddSwitch(info, "Default Objects Filtered", PROPERTY_OFFSET(Q, m_bDefaultObjectsFiltered), 1);
  AddSwitch(info, "Moving Spitables Filtered", PROPERTY_OFFSET(Q, m_bMovingSpitablesFiltered), 0);
  AddSwitch(info, "Ghost Playback Filtered", PROPERTY_OFFSET(Q, m_bGhostPlaybackFiltered), 1);
  AddSwitch(info, "Particles Filtered", PROPERTY_OFFSET(Q, m_bParticlesFiltered), 0);
  AddSwitch(info, "Score Display Off", PROPERTY_OFFSET(Q, m_bScoreDisplayOff), 0);
}

IMPLEMENT_CLASS(CQualityLevel, 0.0f, &CQualityLevel::RegisterProperties);

// The list

CQualityLevelList::CQualityLevelList()
    : CResourceList<CQualityLevel>("QualityLevel", nullptr, "QualityLevel") {}

// Built on first use, so class registration elsewhere can take its address without depending on
// the order in which files are initialised.
CQualityLevelList& GetQualityLevelList() {
  static CQualityLevelList s_List;
  return s_List;
}

CQualityLevel* CQualityLevelList::GetCurrentQualityLevel() {
  if (m_CurrentIndex == kNotChosen) {
    // The processor's suggestion is put in first and a stored setting replaces it. Processor class
    // 6 suggests "Reduced", and 7 suggests "Default".
    DString wanted(g_pProcessorClass() < 7 ? "Reduced" : "Default");
    GetSettingsFile().ReadString("Quality", wanted);
    // The search goes by list name, not by the level's "Name" property that is shown to the
    // player.
    const int32_t found = Find(wanted);
    if (found >= 0) {
      m_CurrentIndex = static_cast<uint32_t>(found);
    } else if (GetCount() > 0) {
      // An unknown name falls back to the first level. The settings file is not rewritten, so the
      // stored name can match again once such a level exists.
      m_CurrentIndex = 0;
    } else {
      // With an empty list a level is created and saved, so callers normally get a level to read
      // their switches from. Null is returned if it cannot be added.
      const int32_t added = AddItem(DString("Default"));
      if (added < 0) return nullptr;
      m_CurrentIndex = static_cast<uint32_t>(added);
      if (CQualityLevel* level = GetAt(added)) {
        // The reset must come before the name is set, because it would put "Name" back to its
        // empty default.
        level->ResetAllPropertiesToDefault();
        level->m_Name = DString("5 - Default");
        SaveObject(level);
      }
    }
  }
  return GetAt(static_cast<int32_t>(m_CurrentIndex));
}

void CQualityLevelList::SetCurrentQualityLevel(uint32_t index) {
  // The test also refuses kNotChosen, as 0xFFFFFFFF is above any count; only ForgetCurrent returns
  // to the unchosen state.
  if (index >= static_cast<uint32_t>(GetCount())) return;
  m_CurrentIndex = index;
  // Storing the name rather than the index keeps the choice correct when levels are added or
  // reordered between runs.
  GetSettingsFile().WriteStringValue("Quality", GetItemName(static_cast<int32_t>(index)));
}

DString CQualityLevelList::GetItemDisplayText(int32_t index) {
  if (index < 0 || index >= GetCount()) return DString("ERROR getting Quality Display String");
  CQualityLevel* level = GetAt(index);
  // A level that cannot be fetched, or has no name of its own, is shown under its list name.
  if (level && !level->m_Name.IsEmpty()) return level->m_Name;
  return GetItemName(index);
}

DString CQualityLevelList::GetItemDisplayName(int32_t index) const {
  // The override must be const, but fetching a level is not. Casting const away is allowed because
  // the list itself is not a const object.
  return const_cast<CQualityLevelList*>(this)->GetItemDisplayText(index);
}

// The script vocabulary

CExpressionGetSpecificQualityLevelIndex::CExpressionGetSpecificQualityLevelIndex() {
  ConstructOwnProperties();
}
CExpressionGetSpecificQualityLevelIndex::~CExpressionGetSpecificQualityLevelIndex() {
  DestructOwnProperties();
}

void CExpressionGetSpecificQualityLevelIndex::Evaluate(ScriptExecutionContext&, CExpressionValue& out) {
  // Returns the index chosen in the editor without checking it or causing a current level to be
  // chosen.
  out.SetInt(static_cast<int32_t>(m_QualityLevel));
}

void CExpressionGetSpecificQualityLevelIndex::RegisterProperties(ClassInfo* info) {
  info->SetCategory("Quality Level");
  info->AddProperty(new CResourceReferenceProperty(
      "Quality Level", PROPERTY_OFFSET(CExpressionGetSpecificQualityLevelIndex, m_QualityLevel),
      sizeof(uint32_t), 0, &GetQualityLevelList(), kPropertyShown, nullptr));
}

IMPLEMENT_CLASS(CExpressionGetSpecificQualityLevelIndex, 1.0f,
                &CExpressionGetSpecificQualityLevelIndex::RegisterProperties);

CExpressionGetCurrentQualityLevelIndex::CExpressionGetCurrentQualityLevelIndex() { ConstructOwnProperties(); }
CExpressionGetCurrentQualityLevelIndex::~CExpressionGetCurrentQualityLevelIndex() { DestructOwnProperties(); }

void CExpressionGetCurrentQualityLevelIndex::Evaluate(ScriptExecutionContext&, CExpressionValue& out) {
  CQualityLevelList& list = GetQualityLevelList();
  // Forces the first choice, since a script would otherwise receive kNotChosen, which becomes -1
  // as a signed number. It still gets -1 if no level could be created.
  if (list.GetCurrentIndex() == CQualityLevelList::kNotChosen) list.GetCurrentQualityLevel();
  out.SetInt(static_cast<int32_t>(list.GetCurrentIndex()));
}

void CExpressionGetCurrentQualityLevelIndex::RegisterProperties(ClassInfo* info) {
  info->SetCategory("Quality Level");
}

IMPLEMENT_CLASS(CExpressionGetCurrentQualityLevelIndex, 1.0f,
                &CExpressionGetCurrentQualityLevelIndex::RegisterProperties);

CStatementSetCurrentQualityLevel::CStatementSetCurrentQualityLevel() { ConstructOwnProperties(); }
CStatementSetCurrentQualityLevel::~CStatementSetCurrentQualityLevel() { DestructOwnProperties(); }

// An index outside the list changes nothing, yet the statement finishes all the same.
void CStatementSetCurrentQualityLevel::Execute(ScriptExecutionContext& context) {
  GetQualityLevelList().SetCurrentQualityLevel(m_QualityLevel);
  Finish(context);
}

void CStatementSetCurrentQualityLevel::RegisterProperties(ClassInfo* info) {
  info->SetCategory("Quality Level");
  info->SetOutsideReach(kReachWritesFiles);  // the choice is stored in the settings file
  info->AddProperty(new CResourceReferenceProperty(
      "Quality Level", PROPERTY_OFFSET(CStatementSetCurrentQualityLevel, m_QualityLevel), sizeof(uint32_t), 0,
      &GetQualityLevelList(), kPropertyShown, nullptr));
}

IMPLEMENT_CLASS(CStatementSetCurrentQualityLevel, 1.0f,
                &CStatementSetCurrentQualityLevel::RegisterProperties);
