/*
 * Checks when a prop generator adds copies of its template to a layer, where it puts them and when
 * it reports that it is done. The fixture builds a layout with one layer, pushes it on the global
 * stack and adds a generator for three copies 1.5 s apart. The tests drive the generator's Update
 * directly and watch the layer's prop count, so the generator must be activated first.
 */
#include "playfield/PropGenerator.h"

#include <vector>

#include <gtest/gtest.h>

#include "playfield/PlayfieldLayer.h"
#include "playfield/PlayfieldLayout.h"
#include "script/ExpressionTestSupport.h"
#include "script/FlowStatements.h"
#include "script/GenericExpressions.h"

namespace {

// Counts runs of the generator's final statement; SetUp resets it because it outlives each test.
int g_Done = 0;

class CDoneStatement : public CStatementGotoNextState {
 public:
  void Execute(ScriptExecutionContext&) override { ++g_Done; }
};

using scripttest::Number;

class GeneratorFixture : public ::testing::Test {
 protected:
  void SetUp() override {
    g_Done = 0;
    auto* layout = new CPlayfieldLayout;
    m_pLayer = new CPlayfieldLayer;
    layout->AddLayer(m_pLayer);
    GetPlayfieldStack().Push(layout);
    m_pGenerator = new CPropGenerator;
    m_pGenerator->SetName("Spawner");
    m_pGenerator->SetInitialPositionInt(CIntPair{30, 40});
    m_pGenerator->m_pTemplate = new CProp;
    m_pGenerator->m_pHowMany = Number(3.0f);
    m_pGenerator->m_pSecondsBetween = Number(1.5f);
    m_pGenerator->m_pWhenDone = new CDoneStatement;
    // The generator becomes prop 0 of the layer, so the first copy is found at index 1.
    m_pLayer->AddProp(m_pGenerator);
  }
  void TearDown() override { GetPlayfieldStack().Clear(); }
  // The update times (from 0, in steps of 0.5 s) at which the layer grew.
  std::vector<float> Run(int updates) {
    std::vector<float> times;
    for (int i = 0; i < updates; ++i) {
      const uint32_t before = m_pLayer->GetPropCount();
      m_pGenerator->Update(i == 0 ? 0.0f : 0.5f);
      if (m_pLayer->GetPropCount() > before) times.push_back(0.5f * static_cast<float>(i));
    }
    return times;
  }
  CPlayfieldLayer* m_pLayer = nullptr;
  CPropGenerator* m_pGenerator = nullptr;
};

}  // namespace

TEST_F(GeneratorFixture, CountThreeEveryOneAndAHalfSecondsThenDone) {
  EXPECT_TRUE(Run(3).empty());  // not enabled
  CStatementResetAndActivateGenerator activate;
  activate.m_GeneratorName = "Spawner";
  CStatement::ExecuteForProp(&activate, nullptr, 0.0f);
  // Twelve updates reach 5.5 s. A fourth copy would be due at 4.5 s, so this also shows that the
  // generator stops at three and that its final statement does not repeat.
  const std::vector<float> times = Run(12);
  EXPECT_EQ(times, (std::vector<float>{0.0f, 1.5f, 3.0f}));
  EXPECT_EQ(g_Done, 1);
  FPoint at;
  m_pLayer->GetProp(1)->GetPosition(at);
  EXPECT_EQ(at.x, 30.0f);
  // A reset starts again at once.
  m_pGenerator->ResetAndActivate();
  EXPECT_EQ(Run(1).size(), 1u);
}

TEST_F(GeneratorFixture, CopiesGoToTheNamedTargetOrNowhereOutsideTheLayout) {
  auto* target = new CProp;
  target->SetName("Here");
  target->SetPosition(FPoint{77.6f, 12.2f});
  m_pLayer->AddProp(target);
  m_pGenerator->m_TargetName = "Here";
  m_pGenerator->ResetAndActivate();
  m_pGenerator->Update(0.0f);
  // The generator, the target and one copy, in this order.
  ASSERT_EQ(m_pLayer->GetPropCount(), 3u);
  FPoint at;
  m_pLayer->GetProp(2)->GetPosition(at);
  // The target's position is cut down to whole pixels: 77.6 becomes 77, where rounding would give
  // 78.
  EXPECT_EQ(at.x, 77.0f);
  EXPECT_EQ(at.y, 12.0f);
  // A generator that no layer of the current layout holds makes nothing (and keeps nothing).
  CPropGenerator loose;
  loose.m_pTemplate = new CProp;
  loose.ResetAndActivate();
  loose.Update(0.1f);
  EXPECT_EQ(m_pLayer->GetPropCount(), 3u);
}
