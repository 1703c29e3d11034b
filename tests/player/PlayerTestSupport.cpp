#include "PlayerTestSupport.h"

namespace playertest {

namespace {

const SStaticArrayPair kSets[] = {
    {0, "Set Zero"}, {1, "Set One"}, {2, "Set Two"}, {3, "Set Three"}, {0, nullptr}};

const SStaticArrayPair kShapes[] = {
    {0, "Shape A"}, {1, "Shape B"}, {2, "Shape C"}, {3, "Shape D"}, {0, nullptr}};

}  // namespace

CTestLink::CTestLink() : m_LevelSets(kSets), m_Shapes(kShapes) {}
CTestLink::~CTestLink() = default;

PlayerFolder::PlayerFolder() : m_pLevel(new CLevelInProgress) {
  SetPlayerGameLink(&m_Link);
  CLevelInProgress::SetInstanceForTest(m_pLevel.get());
}

PlayerFolder::~PlayerFolder() {
  CloseSet();
  CLevelInProgress::SetInstanceForTest(nullptr);
  m_pLevel.reset();
  SetPlayerGameLink(nullptr);
}

CPlayerProfileSet* PlayerFolder::LoadSet() {
  CloseSet();
  m_pSet.reset(new CPlayerProfileSet);
  CPlayerProfileSet::SetInstanceForTest(m_pSet.get());
  m_pSet->LoadPlayerFile();
  return m_pSet.get();
}

void PlayerFolder::CloseSet() {
  if (!m_pSet) return;
  CPlayerProfileSet::SetInstanceForTest(nullptr);
  m_pSet.reset();
}

}  // namespace playertest
