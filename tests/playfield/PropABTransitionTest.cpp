/*
 * Checks a prop that blends one snapshot of the screen into another, by running the global
 * playfield stack and reading pixels back. Two marker props sit among the layer's props and
 * capture what has been drawn up to their place, so the order of the props decides what each
 * snapshot shows. The transition needs both snapshots, and its trigger if it waits for one, before
 * it begins. The tests then step time by hand and compare colours inside and outside the
 * transition's rectangle.
 */
#include "playfield/PropABTransition.h"

#include <gtest/gtest.h>

#include "frame/DirtyRectFrame.h"
#include "platform/ScreenFrame.h"
#include "playfield/ABBurnTransition.h"
#include "playfield/ABLaserWormTransition.h"
#include "playfield/ABTransition.h"
#include "playfield/PlayfieldLayer.h"
#include "playfield/PlayfieldLayout.h"
#include "script/Prop.h"

namespace {

// Fills the whole drawing frame with its colour.
class CFillProp : public CProp {
  DECLARE_CLASS_INFO(CFillProp, CProp)
 public:
  CFillProp() { ConstructOwnProperties(); }
  ~CFillProp() override { DestructOwnProperties(); }
  void Draw() override {
    if (CDirtyRectFrame* frame = GetCurrentDirtyRectFrame()) frame->FillAll(m_Colour);
  }
  CColor m_Colour;
};
IMPLEMENT_CLASS(CFillProp, 1.0f, nullptr);

CFillProp* Fill(uint8_t r, uint8_t g, uint8_t b) {
  auto* prop = new CFillProp;
  prop->m_Colour = CColor::CColorRGBA(r, g, b, 255);
  return prop;
}

// Index 0 takes snapshot A and 1 takes B. The marker finds its transition by name, so "Fade" must
// match the name given in Build.
CPropABTransitionMarker* Marker(uint32_t which) {
  auto* marker = new CPropABTransitionMarker;
  marker->m_TransitionPropName = "Fade";
  marker->m_WhichFrame = which;
  return marker;
}

class ABPropFixture : public ::testing::Test {
 protected:
  void SetUp() override {
    m_Screen.Create(64, 48, 32);
    SetCurrentDirtyRectFrame(&m_Screen);
  }
  void TearDown() override {
    GetPlayfieldStack().Clear();
    SetCurrentDirtyRectFrame(nullptr);
  }
  // One layer: red, marker A, green, marker B, the transition prop over (8, 8)..(40, 32).
  CPropABTransition* Build(bool waitForTrigger) {
    auto* layout = new CPlayfieldLayout;
    m_pLayer = new CPlayfieldLayer;
    m_pLayer->SetName("Front");
    layout->AddLayer(m_pLayer);
    auto* transition = new CPropABTransition;
    transition->SetName("Fade");
    auto* fade = new CABAlphaTransition;
    fade->m_fTimeToFade = 1.0f;
    transition->m_pTransition = fade;
    transition->m_UpperLeft = CIntPair{8, 8};
    transition->m_LowerRight = CIntPair{40, 32};
    transition->m_bWaitForTrigger = waitForTrigger ? 1 : 0;
    // Props draw in the order they are added. Marker A therefore sees a red screen, marker B a
    // green one, and the transition draws over the finished green.
    m_pLayer->AddProp(Fill(255, 0, 0));
    m_pLayer->AddProp(Marker(0));
    m_pLayer->AddProp(Fill(0, 255, 0));
    m_pLayer->AddProp(Marker(1));
    m_pLayer->AddProp(transition);
    GetPlayfieldStack().Push(layout);
    return transition;
  }
  CColor At(int32_t x, int32_t y) {
    CColor colour;
    m_Screen.GetPixel(x, y, colour);
    return colour;
  }
  // One game frame. Dead props are swept first, so markers used up in the last draw are gone
  // before this update.
  void Frame(float seconds) {
    GetPlayfieldStack().DeleteDeadProps();
    GetPlayfieldStack().Update(seconds);
    GetPlayfieldStack().UpdateParticles(seconds);
    GetPlayfieldStack().Draw();
  }
  CDirtyRectFrame m_Screen;
  CPlayfieldLayer* m_pLayer = nullptr;
};

}  // namespace

TEST_F(ABPropFixture, BothMarkersSnapshotInOnePassAndTheTransitionShowsAtOnce) {
  CPropABTransition* transition = Build(false);
  GetPlayfieldStack().Draw();
  // The lower right corner is exclusive: 40 - 8 = 32 wide and 32 - 8 = 24 high.
  EXPECT_EQ(transition->GetFrameA().GetWidth(), 32);
  EXPECT_EQ(transition->GetFrameB().GetHeight(), 24);
  CColor a;
  transition->GetFrameA().GetPixel(0, 0, a);
  EXPECT_EQ(a.GetRed(), 255);
  EXPECT_TRUE(transition->HasBegun());
  // Time 0 of the fade: A over the rectangle, B outside it.
  EXPECT_EQ(At(10, 10).GetRed(), 255);
  EXPECT_EQ(At(50, 40).GetGreen(), 255);
  // The markers are gone after the next frame's sweep.
  GetPlayfieldStack().DeleteDeadProps();
  GetPlayfieldStack().Update(0.5f);
  // Five props were added; without the two markers, the two fills and the transition remain.
  EXPECT_EQ(m_pLayer->GetPropCount(), 3u);
  GetPlayfieldStack().Draw();
  // After 0.5 s of a 1 s fade the green of B is halfway in, 255 / 2 or about 128, with some room
  // for rounding.
  EXPECT_NEAR(At(10, 10).GetGreen(), 128, 4);
}

TEST_F(ABPropFixture, WaitingForTheTriggerDrawsNothingAndTheTriggerOnlyLetsItRun) {
  CPropABTransition* transition = Build(true);
  // The trigger before any snapshot: running, but nothing begins without both frames.
  CStatementTriggerABTransition trigger;
  trigger.m_PropName = "Fade";
  // Starting the script puts the prop into its waiting state, so the trigger has something to
  // release.
  transition->StartScript();
  EXPECT_FALSE(transition->IsRunning());
  CStatement::ExecuteForProp(&trigger, nullptr, 0.0f);
  EXPECT_TRUE(transition->IsRunning());
  EXPECT_FALSE(transition->HasBegun());
  transition->StartScript();  // waiting again
  Frame(0.1f);
  EXPECT_FALSE(transition->HasBegun());
  EXPECT_EQ(At(10, 10).GetGreen(), 255);  // only the layer's own drawing
  CStatement::ExecuteForProp(&trigger, nullptr, 0.0f);
  Frame(0.1f);
  EXPECT_TRUE(transition->HasBegun());
  // Full red is frame A at the very start of the fade. Had this frame's 0.1 s been counted, red
  // would be down to about 230.
  EXPECT_EQ(At(10, 10).GetRed(), 255);
}

TEST_F(ABPropFixture, ReverseRunsThereWaitsAndComesBackOnce) {
  CPropABTransition* transition = Build(false);
  transition->m_bReverse = 1;
  transition->m_fTimeBetweenReverse = 1.0f;
  transition->StartScript();
  Frame(0.0f);
  // Four steps of 0.25 s add up to exactly 1 s, the length of the fade, since 0.25 has no rounding
  // error as a float.
  for (int i = 0; i < 4; ++i) Frame(0.25f);  // A to B
  EXPECT_EQ(At(10, 10).GetGreen(), 255);
  EXPECT_TRUE(transition->LastRunForward());
  // The pause is 1 s, so after 0.75 s the last run is still the forward one; the next step
  // completes the pause.
  for (int i = 0; i < 3; ++i) Frame(0.25f);  // the pause
  EXPECT_TRUE(transition->LastRunForward());
  Frame(0.25f);
  EXPECT_FALSE(transition->LastRunForward());  // B to A begins
  for (int i = 0; i < 4; ++i) Frame(0.25f);
  // Three more seconds, long enough for another pause and another run. The direction and the
  // colour must not change again.
  for (int i = 0; i < 12; ++i) Frame(0.25f);
  EXPECT_FALSE(transition->LastRunForward());
  EXPECT_EQ(At(10, 10).GetRed(), 255);  // stays at the end of the way back
}

TEST_F(ABPropFixture, HideLayerActsOnTheBackgroundLayout) {
  auto* below = new CPlayfieldLayout;
  auto* background = new CPlayfieldLayer;
  background->SetName("Background");
  auto* clouds = new CPlayfieldLayer;
  clouds->SetName("Clouds");
  below->AddLayer(background);
  below->AddLayer(clouds);
  GetPlayfieldStack().Push(below);
  auto* top = new CPlayfieldLayout;
  auto* topClouds = new CPlayfieldLayer;
  topClouds->SetName("Clouds");
  top->AddLayer(topClouds);
  GetPlayfieldStack().Push(top);
  // The top layout has a "Clouds" layer but no "Background" one, so the background layout is the
  // one below, and its layer is the one hidden.
  CStatementHideLayer hide;
  hide.m_LayerName = "Clouds";
  CStatement::ExecuteForProp(&hide, nullptr, 0.0f);
  EXPECT_FALSE(clouds->IsVisible());
  EXPECT_TRUE(topClouds->IsVisible());
  EXPECT_TRUE(background->IsVisible());
}

TEST_F(ABPropFixture, TransitionsThatDrawOnlyChangesEndOnBInThePropsFrame) {
  for (int kind = 0; kind < 2; ++kind) {
    CPropABTransition* transition = Build(false);
    // Build installed a fade; it is deleted here because the pointer is about to be overwritten.
    delete transition->m_pTransition;
    transition->m_pTransition = kind == 0 ? static_cast<CABTransition*>(new CABBurnTransition)
                                          : static_cast<CABTransition*>(new CABLaserWormTransition);
    transition->StartScript();
    Frame(0.0f);
    int frames = 0;
    // The limit, about 83 s of game time, keeps a transition that never finishes from hanging the
    // test.
    for (; !transition->m_pTransition->IsFinished() && frames < 5000; ++frames) Frame(1.0f / 60.0f);
    Frame(1.0f / 60.0f);
    EXPECT_LT(frames, 5000) << kind;
    // The first and last pixel of the rectangle and one inside. A pixel that was never redrawn
    // would still show A's red.
    for (auto [x, y] : {std::pair{8, 8}, std::pair{39, 31}, std::pair{20, 20}}) {
      EXPECT_LE(At(x, y).GetRed(), 5) << kind << " " << x << "," << y;
      EXPECT_GE(At(x, y).GetGreen(), 250) << kind << " " << x << "," << y;
    }
    // Clears the layout before the next Build, so the second kind does not run on top of the
    // first.
    GetPlayfieldStack().Clear();
  }
}
