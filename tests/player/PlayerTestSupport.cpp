/*
 * Fills the game's global lists with small known contents and puts a test-owned profile set and
 * level in progress where the run's would be. Building the folder refills the lists and installs
 * the level; LoadSet then installs a fresh set and reads the player file. Teardown closes the set
 * in the destructor body, while the level and the lists still exist, because members are destroyed
 * after it.
 */
#include "PlayerTestSupport.h"

#include <string>

#include "game/LevelSet.h"
#include "game/LevelStyleSheet.h"
#include "game/ShapeStyleSheet.h"
#include "game/manager/GameManager.h"
#include "playfield/PlayfieldLayout.h"

namespace playertest {

namespace {

// Any pending enumeration runs first, so that no later look-up replaces the test's entries.
template <typename List>
List& Emptied(List& list) {
  list.GetCount();
  list.RemoveAll();
  return list;
}

}  // namespace

TestLists::TestLists() {
  CTazelLevelSetList& sets = Emptied(GetLevelSetList());
  const char* const names[] = {"Set Zero", "Set One", "Set Two", "Set Three"};
  for (int i = 0; i < 4; ++i) {
    const bool userMade = i == 0 || i == 3;
    CPropTazelLevelSet* set = userMade ? new CPropTazelLevelSetUserMade() : new CPropTazelLevelSet();
    set->SetName(DString(names[i]));
    for (uint32_t level = 0; level < 4; ++level) set->InsertLevel(level, new CPropTazelLevelStyleSheet());
    sets.AddWithObject(set, DString(names[i]));
  }
  CShapeStyleSheetList& shapes = Emptied(GetShapeStyleSheetList());
  for (const char* name : {"Shape A", "Shape B", "Shape C", "Shape D"}) shapes.AddEntry(DString(name));
  CPlayfieldLayoutList& layouts = Emptied(GetPlayfieldLayoutList());
  for (int i = 0; i < 10; ++i) layouts.AddEntry(DString(("Layout " + std::to_string(i)).c_str()));
}

TestLists::~TestLists() {
  GetLevelSetList().RemoveAll();
  GetShapeStyleSheetList().RemoveAll();
  GetPlayfieldLayoutList().RemoveAll();
  // The manager outlives the test, so a resume left pending would carry over into the next one.
  GetGameManager().SetResumePending(false);
}

PlayerFolder::PlayerFolder() : m_pLevel(new CLevelInProgress) {
  CLevelInProgress::SetInstanceForTest(m_pLevel.get());
}

PlayerFolder::~PlayerFolder() {
  CloseSet();
  CLevelInProgress::SetInstanceForTest(nullptr);
  m_pLevel.reset();
}

CPlayerProfileSet* PlayerFolder::LoadSet() {
  // Closing first lets an earlier set save before the new one reads the file, so a second call
  // acts as a reload.
  CloseSet();
  m_pSet.reset(new CPlayerProfileSet);
  CPlayerProfileSet::SetInstanceForTest(m_pSet.get());
  m_pSet->LoadPlayerFile();
  return m_pSet.get();
}

void PlayerFolder::CloseSet() {
  if (!m_pSet) return;
  // The global pointer is cleared before the set it points to is freed.
  CPlayerProfileSet::SetInstanceForTest(nullptr);
  m_pSet.reset();
}

}  // namespace playertest
