/*
 * Checks how a playfield layer draws, updates and stores its props, and how layouts and the stack
 * find them. Counting props record each call that reaches them, so a test can tell a skipped prop
 * from a served one. A layer named Background is painted into a frame of its own after a countdown
 * and then drawn from there until something drops that frame. The current frame, particle service,
 * ghost recorder and editor flag are global: each test installs its own and must put the old state
 * back before its locals go.
 */
#include "playfield/PlayfieldLayer.h"

#include <cstdlib>
#include <string>

#include <gtest/gtest.h>

#include "core/Application.h"
#include "core/Message.h"
#include "frame/DirtyRectFrame.h"
#include "object/ObjectSaveLoad.h"
#include "platform/ScreenFrame.h"
#include "playfield/PlayfieldLayout.h"
#include "playfield/PlayfieldTestProps.h"
#include "script/PropPlugins.h"
#include "script/PropServices.h"

namespace {

// Makes a frame the current one for as long as the object lives. Tests declare it first, so that
// it is destroyed last and the layer never outlives the frame.
class ScreenTarget {
 public:
  ScreenTarget() {
    m_Frame.Create(800, 600, 32);
    SetCurrentDirtyRectFrame(&m_Frame);
  }
  ~ScreenTarget() { SetCurrentDirtyRectFrame(nullptr); }
  CDirtyRectFrame m_Frame;
};

// The caller gets a prop nobody owns yet; adding it to a layer hands it over.
CTestCountingProp* NewProp(const char* name, int x = 400, int y = 300) {
  auto* prop = new CTestCountingProp;
  prop->SetName(name);
  prop->SetInitialPositionInt({x, y});
  return prop;
}

// Claims that a playback is running, which is the state in which layers pass over ghost props.
class PlaybackRecorder : public CGhostRecorder {
 public:
  bool IsPlayingInsteadOfGameplay() override { return true; }
};

// Every prop has a running system drawn before or after it, counted here.
class OrderedParticles : public CPropParticleService {
 public:
  bool HasPlugin(CProp*) override { return true; }
  void UpdateParticles(CProp*, float) override {}
  bool AreSystemsComplete(CProp*) override { return m_bComplete; }
  Polygon2D* GetPolygon(CProp*) override { return nullptr; }
  void SetPolygon(CProp*, Polygon2D*) override {}
  CIntPair GetEmitterPosition(CProp*) override { return {0, 0}; }
  void DrawEditorMarker(CProp*) override {}
  // One system stands in for all props, so its draw count is the total over the layer.
  CProp* GetActiveSystemForProp(CProp*) override { return &m_System; }
  uint32_t GetDrawOrder(CProp*) override { return m_Order; }
  CTestCountingProp m_System;
  uint32_t m_Order = 0;
  bool m_bComplete = false;
};

}  // namespace

TEST(PlayfieldLayer, BackgroundFlattensOnTheSecondDraw) {
  ScreenTarget screen;
  CPlayfieldLayer layer;
  layer.SetName("Background");
  auto* prop = NewProp("Sky");
  layer.AddProp(prop);

  layer.Draw();
  EXPECT_EQ(prop->m_Draws, 1);
  EXPECT_FALSE(layer.HasFlattenedFrame());
  // Clears the marks of the first draw, so a mark found afterwards must come from LateUpdate,
  // which asks for the repaint while flattening is still ahead.
  screen.m_Frame.ClearDirtyGrid();
  layer.LateUpdate(1.0f / 60);
  EXPECT_TRUE(screen.m_Frame.IsDirty(CDirtyRectFrame::DIRTY_MAIN));
  layer.Draw();
  // The flattening draw still calls the prop once, to paint it into the frame. The draw after it
  // leaves the count at 2.
  EXPECT_EQ(prop->m_Draws, 2);
  ASSERT_TRUE(layer.HasFlattenedFrame());
  EXPECT_EQ(screen.m_Frame.GetBackground(), layer.GetFlattenedFrame());
  EXPECT_FALSE(IsLayerFlatteningOn());
  layer.Draw();
  EXPECT_EQ(prop->m_Draws, 2);

  // The editor sees live props; closing it starts the countdown again.
  SetLevelEditorWindowOpen(true);
  // With the editor open the prop is drawn live, which brings the count to 3. Once it closes the
  // old frame is gone and the countdown is back at 2, so two more draws are needed.
  layer.Draw();
  SetLevelEditorWindowOpen(false);
  EXPECT_FALSE(layer.HasFlattenedFrame());
  EXPECT_EQ(screen.m_Frame.GetBackground(), nullptr);
  EXPECT_EQ(prop->m_Draws, 3);
  EXPECT_EQ(layer.GetFlattenCountdown(), 2);
  layer.Draw();
  layer.Draw();
  EXPECT_TRUE(layer.HasFlattenedFrame());
  // Starting the scripts drops the frame too, as they may change what the props look like.
  layer.StartScripts();
  EXPECT_FALSE(layer.HasFlattenedFrame());
}

TEST(PlayfieldLayer, OtherNamesNeverFlattenAndInvisibleLayersDrawNothing) {
  ScreenTarget screen;
  CPlayfieldLayer layer;
  layer.SetName("Front");
  auto* prop = NewProp("A");
  layer.AddProp(prop);
  for (int i = 0; i < 4; ++i) layer.Draw();
  EXPECT_FALSE(layer.HasFlattenedFrame());
  EXPECT_EQ(prop->m_Draws, 4);
  layer.SetVisible(false);
  layer.Draw();
  EXPECT_EQ(prop->m_Draws, 4);
  // Invisible stops drawing only; updates still reach the props.
  layer.Update(0.1f);
  EXPECT_EQ(prop->m_Updates, 1);
}

TEST(PlayfieldLayer, DeletedPropsKeepScriptAndParticlesOnly) {
  ScreenTarget screen;
  OrderedParticles particles;
  // The earlier service is kept and put back at the end, because the one installed here is a
  // local.
  CPropParticleService* installed = GetPropParticleService();
  SetPropParticleService(&particles);
  CPlayfieldLayer layer;
  auto* prop = NewProp("Dying");
  layer.AddProp(prop);
  // Marking does not remove the prop. It stays in the layer, where only its script and its
  // particles go on.
  prop->MarkForDeletion();
  CMessage message(0);
  layer.HandleMessage(&message);
  layer.ExecuteScripts(0.1f);
  layer.Update(0.1f);
  layer.LateUpdate(0.1f);
  layer.UpdateParticles(0.1f);
  layer.Draw();
  particles.m_Order = 1;
  layer.Draw();
  particles.m_Order = 7;  // any other order is not drawn by the layer
  layer.Draw();
  EXPECT_EQ(prop->m_Messages, 0);
  EXPECT_EQ(prop->m_Updates, 0);
  EXPECT_EQ(prop->m_LateUpdates, 0);
  EXPECT_EQ(prop->m_Draws, 0);
  EXPECT_EQ(prop->m_Scripts, 1);
  EXPECT_EQ(prop->m_Particles, 1);
  // Two of the three draws count: orders 0 and 1 each draw the system once, order 7 does not. The
  // prop itself is drawn in none of them.
  EXPECT_EQ(particles.m_System.m_Draws, 2);

  // The sweep keeps it until its particles complete.
  CPlayfieldStack stack;
  auto* layout = new CPlayfieldLayout;
  auto* owned = new CPlayfieldLayer;
  owned->AddProp(NewProp("Dying"));
  owned->GetProp(0)->MarkForDeletion();
  layout->AddLayer(owned);
  stack.Push(layout);
  stack.DeleteDeadProps();
  EXPECT_EQ(owned->GetPropCount(), 1u);
  particles.m_bComplete = true;
  stack.DeleteDeadProps();
  EXPECT_EQ(owned->GetPropCount(), 0u);
  stack.Clear();
  SetPropParticleService(installed);
}

TEST(PlayfieldLayer, GhostPropsAreSkippedInPlayback) {
  ScreenTarget screen;
  PlaybackRecorder recorder;
  SetGhostRecorder(&recorder);
  CPlayfieldLayer layer;
  auto* ghost = NewProp("Ghost");
  auto* live = NewProp("Live");
  // Props from NewProp count as ghosts unless told otherwise, so only this one takes part in
  // playback.
  live->m_bGhost = false;
  layer.AddProp(ghost);
  layer.AddProp(live);
  CMessage message(0);
  layer.HandleMessage(&message);
  layer.ExecuteScripts(0.1f);
  layer.Update(0.1f);
  layer.UpdateParticles(0.1f);
  layer.Draw();
  SetGhostRecorder(nullptr);
  // Five kinds of call are made once each, so the sums are 0 for the skipped prop and 5 for the
  // live one.
  EXPECT_EQ(ghost->m_Messages + ghost->m_Scripts + ghost->m_Updates + ghost->m_Particles + ghost->m_Draws, 0);
  EXPECT_EQ(live->m_Messages + live->m_Scripts + live->m_Updates + live->m_Particles + live->m_Draws, 5);
}

TEST(PlayfieldLayer, PropListOperations) {
  CPlayfieldLayer layer;
  auto* a = NewProp("A");
  auto* b = NewProp("B");
  auto* c = NewProp("C");
  layer.AddProp(a);
  // Position 0 inserts in front, so the order becomes B, A, C.
  layer.AddProp(b, 0);
  layer.AddProp(c, 99);  // clamped: appended
  layer.AddProp(nullptr);
  EXPECT_EQ(a->m_Starts, 1);
  ASSERT_EQ(layer.GetPropCount(), 3u);
  EXPECT_EQ(layer.GetProp(0), b);
  EXPECT_EQ(layer.GetProp(2), c);
  EXPECT_EQ(layer.GetProp(3), nullptr);
  layer.DetachProp(a);
  EXPECT_FALSE(layer.ContainsProp(a));
  // Detaching gives the prop back to the caller, who has to delete it.
  delete a;
  auto* d = NewProp("D");
  layer.AppendProp(d);
  // AppendProp adds the prop without starting it, unlike AddProp, which started A once.
  EXPECT_EQ(d->m_Starts, 0);
  layer.DeleteProp(b);
  // There is no prop at 7, and the call must leave the list alone: C and D remain.
  layer.RemovePropAt(7);
  EXPECT_EQ(layer.GetPropCount(), 2u);
  EXPECT_EQ(layer.GetProp(0), c);
}

TEST(PlayfieldLayer, NextPropInSequence) {
  struct Case {
    const char* from;
    const char* to;
  } cases[] = {{"Gem09", "Gem10"},  {"A7", "A8"},       {"007", "008"},
               {"Gem99", "Gem100"}, {"Stone", nullptr}, {"5", nullptr}};
  // The number keeps its leading zeros and grows when it must: 09 becomes 10, 007 becomes 008, 99
  // becomes 100. Where no successor is expected, only the decoy is there to be found.
  for (const Case& c : cases) {
    CPlayfieldLayer layer;
    auto* from = NewProp(c.from);
    layer.AddProp(from);
    layer.AddProp(NewProp("Decoy"));
    CTestCountingProp* to = nullptr;
    // The pointer stays null when the case names no successor, which is then the expected result.
    if (c.to) layer.AddProp(to = NewProp(c.to));
    EXPECT_EQ(layer.FindNextPropInSequence(from), to) << c.from;
  }
  // A namesake wins over the successor, the nearest first, the first of equals.
  CPlayfieldLayer layer;
  // Gem10 is the closest prop at distance 1 but loses to the namesakes. Of those, two are 10 away
  // and one 30; the tie goes to the one added first.
  auto* from = NewProp("Gem09", 0, 0);
  layer.AddProp(from);
  layer.AddProp(NewProp("Gem10", 1, 0));
  auto* far = NewProp("Gem09", 30, 0);
  auto* nearA = NewProp("Gem09", 10, 0);
  auto* nearB = NewProp("Gem09", 0, 10);
  layer.AddProp(far);
  layer.AddProp(nearA);
  layer.AddProp(nearB);
  EXPECT_EQ(layer.FindNextPropInSequence(from), nearA);
  CPlayfieldLayer series;
  // The two names differ in number and in case, and still count as one series.
  auto* stone = NewProp("Stone3");
  series.AddProp(stone);
  auto* other = NewProp("stone12");
  series.AddProp(other);
  EXPECT_EQ(series.FindPropOfSameSeries(stone), other);
}

TEST(PlayfieldLayer, StoredFormDropsPropsThatFailedToLoad) {
  // The second entry is empty and gives no prop. It must be dropped, so that the list holds no
  // null between One and Three.
  const std::string text =
      "CPlayfieldLayer\r\n{\r\n\tName=Front\r\n\tSet Pieces=Array\r\n\t{\r\n"
      "\t\tSet Piece=CProp\r\n\t\t{\r\n\t\t\tName=One\r\n\t\t}\r\n"
      "\t\tSet Piece=\r\n"
      "\t\tSet Piece=CProp\r\n\t\t{\r\n\t\t\tName=Three\r\n\t\t}\r\n"
      "\t}\r\n}\r\n";
  CObject* object = CreateObjectFromMemory(text.data(), static_cast<uint32_t>(text.size()));
  ASSERT_NE(object, nullptr);
  auto* layer = static_cast<CPlayfieldLayer*>(object);
  ASSERT_EQ(layer->GetPropCount(), 2u);
  EXPECT_STREQ(layer->GetProp(0)->GetName().GetText(), "One");
  EXPECT_STREQ(layer->GetProp(1)->GetName().GetText(), "Three");
  uint32_t size = 0;
  void* data = layer->WriteTextToMemory(size);
  std::string written(static_cast<const char*>(data), size);
  std::free(data);
  EXPECT_NE(written.find("Set Pieces"), std::string::npos) << written;
  // The layer was never hidden, and its visibility is then left out of the text.
  EXPECT_EQ(written.find("Is Visible"), std::string::npos) << written;
  delete object;
}

TEST(PlayfieldLayout, LookupsAndStack) {
  CPlayfieldStack stack;
  auto* bottom = new CPlayfieldLayout;
  auto* background = new CPlayfieldLayer;
  background->SetName("Background");
  background->AddProp(NewProp("Logo"));
  bottom->AddLayer(background);
  stack.Push(bottom);
  auto* top = new CPlayfieldLayout;
  auto* front = new CPlayfieldLayer;
  front->SetName("Front");
  auto* button = NewProp("Play");
  front->AddProp(button);
  top->AddLayer(front);
  auto* second = new CPlayfieldLayer;
  second->SetName("Front");
  top->AddLayer(second);
  stack.Push(top);

  EXPECT_EQ(stack.GetTopLayout(), top);
  EXPECT_EQ(stack.GetCurrentLayout(), top);
  // Layer names are found in any case, and the first of two namesakes wins; prop names must match
  // exactly.
  EXPECT_EQ(top->FindLayer("front"), front);
  EXPECT_EQ(top->FindLayerContainingProp(button), front);
  EXPECT_EQ(top->FindPropByName("Play"), button);
  EXPECT_EQ(top->FindPropByName("play"), nullptr);
  EXPECT_EQ(stack.GetBackgroundLayout(), bottom);
  EXPECT_NE(stack.FindVisiblePropByName("Logo"), nullptr);  // nothing flattened: all visible
  // Both layers are called Front and each gets a prop: the first now holds two, the second one.
  EXPECT_TRUE(top->AddPropToLayersNamed(NewProp("Spawned"), "Front"));
  EXPECT_EQ(front->GetPropCount(), 2u);
  EXPECT_EQ(second->GetPropCount(), 1u);
  EXPECT_FALSE(top->AddPropToLayersNamed(NewProp("Stray"), "Nowhere"));  // destroyed, not leaked
  // A point off the layout is pulled to its edge: the x of -5 becomes 24.
  CIntPair clamped = top->LayoutToScreen({-5, 9999});
  EXPECT_EQ(clamped.x, 24);
  stack.PopOne();
  EXPECT_EQ(stack.GetTopLayout(), bottom);
  stack.Clear();
}
