// Shared by the player-data tests: a game link with a level-set list of the test's own, and a
// folder that the run's profile set and level in progress are pointed at for one test.
#pragma once

#include <memory>
#include <string>

#include "object/NamedList.h"
#include "player/LevelInProgress.h"
#include "player/PlayerGameLink.h"
#include "player/PlayerProfileSet.h"
#include "support/TestSupport.h"

namespace playertest {

// Level sets "Set Zero" .. "Set Three", each of four levels (user-made while m_bUserMade is
// on), shape style sheets "Shape A" .. "Shape D" and ten playfield layouts.
class CTestLink : public CPlayerGameLink {
 public:
  CTestLink();
  ~CTestLink() override;
  VirtualArray* GetLevelSetList() override { return &m_LevelSets; }
  VirtualArray* GetShapeStyleSheetList() override { return &m_Shapes; }
  uint32_t GetLevelCount(int32_t levelSet) override { return levelSet >= 0 && levelSet < 4 ? 4u : 0u; }
  bool IsCurrentLevelSetUserMade() override { return m_bUserMade; }
  uint32_t GetLayoutCount() override { return 10; }

  bool m_bUserMade = false;

 private:
  CStaticArrayList m_LevelSets;
  CStaticArrayList m_Shapes;
};

// A temporary program folder with the link installed; the test's own set and level in
// progress stand in for the run's while it lives.
class PlayerFolder {
 public:
  PlayerFolder();
  ~PlayerFolder();
  testsupport::TempDataFolder& Folder() { return m_Folder; }
  // A set that loads "Player.dat" from the folder as the run's does, and is the run's.
  CPlayerProfileSet* LoadSet();
  // Saves (as at exit) and forgets the set.
  void CloseSet();
  CPlayerProfileSet* Set() { return m_pSet.get(); }
  CLevelInProgress& Level() { return *m_pLevel; }
  CTestLink& Link() { return m_Link; }

 private:
  testsupport::TempDataFolder m_Folder;
  CTestLink m_Link;
  std::unique_ptr<CPlayerProfileSet> m_pSet;
  std::unique_ptr<CLevelInProgress> m_pLevel;
};

}  // namespace playertest
