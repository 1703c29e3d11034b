// Layouts as stored list items and the stack that shows them: who gets input, update and
// draw, and what happens when a layout's own update pushes or pops.
#include <cstdlib>
#include <functional>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "core/Application.h"
#include "core/FileOpen.h"
#include "frame/DirtyRectFrame.h"
#include "frame/Frame.h"
#include "object/ObjectSaveLoad.h"
#include "platform/Keyboard.h"
#include "platform/ScreenFrame.h"
#include "playfield/PlayfieldLayer.h"
#include "playfield/PlayfieldLayout.h"
#include "script/Prop.h"
#include "script/PropServices.h"
#include "support/TestSupport.h"

namespace {

// Shared by every recording prop, so entries from different layouts land in the order the calls
// happened. An entry is the prop's name, a space and the event, as in "Top covered".
std::vector<std::string> g_Log;

// Logs what the stack hands it, under its name; its update may run an action.
class CRecordingProp : public CProp {
  DECLARE_CLASS_INFO(CRecordingProp, CProp)
 public:
  CRecordingProp() { ConstructOwnProperties(); }
  ~CRecordingProp() override { DestructOwnProperties(); }
  void HandleMessage(CMessage*) override { Log("message"); }
  void Update(float) override {
    Log("update");
    if (m_OnUpdate) {
      // Takes a copy and clears the member before running it, so the action fires once and its
      // callable stays alive even if it sets a new action or gets this prop's layout popped.
      auto action = m_OnUpdate;
      m_OnUpdate = nullptr;
      action();
    }
  }
  void Draw() override { Log("draw"); }
  void StartScript() override { Log("start"); }
  void OnLayoutUncovered() override { Log("uncovered"); }
  void OnLayoutCovered() override { Log("covered"); }
  void Log(const char* what) { g_Log.push_back(std::string(GetName().GetText()) + " " + what); }
  std::function<void()> m_OnUpdate;
};

IMPLEMENT_CLASS(CRecordingProp, 1.0f, nullptr);

// Builds a layout of one layer holding one recording prop, which a test then pushes or deletes
// itself. The layer name matters: a layer named "Background", in any case, makes this a background
// layout for the stack.
CPlayfieldLayout* Layout(const char* propName, const char* layerName = "Front") {
  auto* layout = new CPlayfieldLayout;
  auto* layer = new CPlayfieldLayer;
  layer->SetName(layerName);
  auto* prop = new CRecordingProp;
  prop->SetName(propName);
  layer->AppendProp(prop);
  layout->AddLayer(layer);
  return layout;
}

// Valid just for layouts made by Layout(), where the first prop of the first layer is known to be
// a CRecordingProp; the cast itself checks nothing.
CRecordingProp* PropOf(CPlayfieldLayout* layout) {
  return static_cast<CRecordingProp*>(layout->GetLayer(0)->GetProp(0));
}

// Compares whole entries, so "Top update" does not match "Top uncovered"; each comparison adds 0
// or 1.
int Count(const std::string& entry) {
  int n = 0;
  for (const std::string& e : g_Log) n += e == entry;
  return n;
}

class PlayfieldStackTest : public ::testing::Test {
 protected:
  void SetUp() override {
    g_Log.clear();
    m_Target.Create(800, 600, 32);
    SetCurrentDirtyRectFrame(&m_Target);
  }
  void TearDown() override {
    // The stack is emptied while the target is still current, and the global pointer is reset
    // before m_Target is destroyed with the fixture, so it never points at a dead frame.
    m_Stack.Clear();
    SetCurrentDirtyRectFrame(nullptr);
  }
  CPlayfieldStack m_Stack;
  CDirtyRectFrame m_Target;
};

}  // namespace

TEST_F(PlayfieldStackTest, LookupsByNameAndTheScreenClamp) {
  CPlayfieldLayout* layout = Layout("Logo", "Background");
  auto* twin1 = new CPlayfieldLayer;
  twin1->SetName("Effects");
  auto* twin2 = new CPlayfieldLayer;
  twin2->SetName("Effects");
  // Two layers share a name so that the test can tell which one receives the prop itself and which
  // one a copy.
  layout->AddLayer(twin1);
  layout->AddLayer(twin2);
  EXPECT_EQ(layout->FindLayer("background"), layout->GetLayer(0));
  EXPECT_EQ(layout->FindLayerContainingText("ACKGR"), layout->GetLayer(0));
  // Exact names only; the prop is destroyed when no layer takes it.
  EXPECT_FALSE(layout->AddPropToLayersNamed(new CRecordingProp, "background"));
  EXPECT_EQ(layout->GetLayer(0)->GetPropCount(), 1u);
  auto* spark = new CRecordingProp;
  spark->SetName("Spark");
  // The first layer of that name takes the object passed in; the second gets a different object
  // that carries the same name.
  EXPECT_TRUE(layout->AddPropToLayersNamed(spark, "Effects"));
  ASSERT_EQ(twin1->GetPropCount(), 1u);
  ASSERT_EQ(twin2->GetPropCount(), 1u);
  EXPECT_EQ(twin1->GetProp(0), spark);
  EXPECT_NE(twin2->GetProp(0), spark);
  EXPECT_STREQ(twin2->GetProp(0)->GetName().GetText(), "Spark");

  // The result keeps 24 pixels from each edge of the 800 x 600 target: x = -50 rises to 24, and y
  // = 1000 falls to 600 - 24 = 576.
  CIntPair clamped = layout->LayoutToScreen({-50, 1000});
  EXPECT_EQ(clamped.x, 24);
  EXPECT_EQ(clamped.y, 576);

  // After an existing layer, into an empty slot, or at the end.
  auto* inserted = new CPlayfieldLayer;
  // The new layer goes behind index 0 and becomes layer 1, which moves the twins to 2 and 3. The
  // selection checks below use these new indices.
  layout->AddLayer(inserted, 0);
  EXPECT_EQ(layout->GetLayer(1), inserted);
  layout->SetSelectedLayer(2, 0);
  EXPECT_TRUE(layout->GetLayer(2)->IsSelectedInEditor());
  // A second argument of 1 adds to the selection, so layers 0 and 2 are both selected; the 0 used
  // before and after this call replaces the selection instead.
  layout->SetSelectedLayer(0, 1);
  EXPECT_TRUE(layout->GetLayer(0)->IsSelectedInEditor());
  EXPECT_TRUE(layout->GetLayer(2)->IsSelectedInEditor());
  layout->SetSelectedLayer(1, 0);
  EXPECT_FALSE(layout->GetLayer(2)->IsSelectedInEditor());
  EXPECT_EQ(layout->GetLastSelectedLayer(), 1u);
  // This layout was never pushed, so the test still owns it and its layers.
  delete layout;
}

TEST_F(PlayfieldStackTest, EditorOverlaysOnlyWithTheEditorOrTheDebugOutline) {
  CPlayfieldLayout* layout = Layout("Marker");
  m_Stack.Push(layout);
  // Counts the overlay passes that reach this layer, so each check below can tell whether one more
  // Draw added to the count.
  struct CountingLayer : public CPlayfieldLayer {
    void DrawEditor() override { ++m_Overlays; }
    int m_Overlays = 0;
  };
  auto* counting = new CountingLayer;
  layout->AddLayer(counting);
  SetLevelEditorWindowOpen(false);
  GetGameRootState().m_bEditorReveal = 0;
  m_Stack.Draw();
  EXPECT_EQ(counting->m_Overlays, 0);
  // The reveal flag is enough by itself: the editor window is closed and the layer is not
  // selected, yet its overlay is drawn.
  GetGameRootState().m_bEditorReveal = 1;
  m_Stack.Draw();
  EXPECT_EQ(counting->m_Overlays, 1);
  // H held down: a look at the picture without the overlays.
  GetKeyboard()->KeyDown(0x23);
  m_Stack.Draw();
  EXPECT_EQ(counting->m_Overlays, 1);
  GetKeyboard()->KeyUp(0x23);
  // The keyboard is shared with other tests, so no trace of the held key may stay behind.
  GetKeyboard()->Reset(true);
  GetGameRootState().m_bEditorReveal = 0;
  SetLevelEditorWindowOpen(true);
  m_Stack.Draw();
  EXPECT_EQ(counting->m_Overlays, 1);  // open, but the layer is not selected
  // With the editor window open, the selection decides, unlike the reveal flag, which also showed
  // an unselected layer.
  counting->SetSelectedInEditor(true);
  m_Stack.Draw();
  EXPECT_EQ(counting->m_Overlays, 2);
  SetLevelEditorWindowOpen(false);
}

TEST_F(PlayfieldStackTest, ALayoutThatPopsItselfGoesAtTheNextUpdateAndNoneIsServedTwice) {
  CPlayfieldLayout* bottom = Layout("Bottom");
  CPlayfieldLayout* middle = Layout("Middle");
  CPlayfieldLayout* top = Layout("Top");
  m_Stack.Push(bottom);
  m_Stack.Push(middle);
  m_Stack.Push(top);
  // The middle one pops the top one while it updates; the top one is then gone from the
  // frame, the bottom one was already served.
  PropOf(middle)->m_OnUpdate = [&] { m_Stack.PopOne(); };
  g_Log.clear();
  m_Stack.Update(0.1f);
  EXPECT_EQ(Count("Bottom update"), 1);
  EXPECT_EQ(Count("Middle update"), 1);
  EXPECT_EQ(Count("Top update"), 0);
  EXPECT_EQ(Count("Top covered"), 1);
  EXPECT_EQ(Count("Middle uncovered"), 1);
  EXPECT_EQ(m_Stack.GetCount(), 2u);

  // A layout that pops itself stays alive until the next update or draw; the one above the
  // popped one is still served, once.
  CPlayfieldLayout* again = Layout("Again");
  m_Stack.Push(again);
  // The stack is Bottom, Middle, Again when this runs, and Bottom, Fresh when it ends. Middle
  // removes itself while its own Update is still on the call stack, so it may not be deleted on
  // the spot.
  PropOf(middle)->m_OnUpdate = [&] {
    // Middle is below Again: pop both, then push a fresh one to be served this frame.
    m_Stack.PopOne();
    m_Stack.PopOne();
    m_Stack.Push(Layout("Fresh"));
  };
  g_Log.clear();
  m_Stack.Update(0.1f);
  EXPECT_EQ(Count("Middle update"), 1);
  EXPECT_EQ(Count("Fresh start"), 1);
  EXPECT_EQ(Count("Fresh uncovered"), 1);
  EXPECT_EQ(Count("Fresh update"), 1);
  // The change to the stack must not make the pass begin again from the bottom: Bottom had its
  // update before Middle ran and may not get a second.
  EXPECT_EQ(Count("Bottom update"), 1);
  EXPECT_EQ(Count("Again update"), 0);
  EXPECT_EQ(m_Stack.GetQueuedCount(), 0u);
  EXPECT_EQ(m_Stack.GetCount(), 2u);

  // Popping itself: queued, alive through the rest of its own update, gone at the draw.
  CPlayfieldLayout* fresh = m_Stack.GetTopLayout();
  // The action uses its own prop after the pop. Were the layout deleted inside PopOne, this Log
  // call would read freed memory.
  PropOf(fresh)->m_OnUpdate = [&] {
    m_Stack.PopOne();
    PropOf(fresh)->Log("still here");
  };
  g_Log.clear();
  m_Stack.Update(0.1f);
  EXPECT_EQ(Count("Fresh still here"), 1);
  EXPECT_EQ(Count("Bottom update"), 1);
  EXPECT_EQ(m_Stack.GetCount(), 1u);
}

TEST_F(PlayfieldStackTest, APushDuringAnUpdateIsStartedUncoveredAndUpdatedInTheSameFrame) {
  CPlayfieldLayout* play = Layout("Play");
  m_Stack.Push(play);
  EXPECT_EQ(g_Log, (std::vector<std::string>{"Play start", "Play uncovered"}));
  PropOf(play)->m_OnUpdate = [&] { m_Stack.Push(Layout("Menu")); };
  g_Log.clear();
  m_Stack.Update(0.1f);
  // Comparing the whole log fixes the order too: the old top is told it is covered before the new
  // one starts, and the new one is updated last, within the same pass.
  EXPECT_EQ(g_Log, (std::vector<std::string>{"Play update", "Play covered", "Menu start", "Menu uncovered",
                                             "Menu update"}));
}

TEST_F(PlayfieldStackTest, InputAndUpdateStopAtTheTopmostBackgroundDrawingAtAFlattenedOne) {
  CPlayfieldLayout* play = Layout("Play", "Background");
  m_Stack.Push(play);
  CPlayfieldLayout* menu = Layout("Menu");
  m_Stack.Push(menu);
  CMessage message(0);
  g_Log.clear();
  m_Stack.HandleMessage(&message);
  m_Stack.Update(0.1f);
  // Input runs from the top down and updates from the bottom up. Play holds the topmost
  // background, so both passes still include it.
  EXPECT_EQ(g_Log, (std::vector<std::string>{"Menu message", "Play message", "Play update", "Menu update"}));
  EXPECT_EQ(m_Stack.GetBackgroundLayout(), play);

  m_Stack.PopOne();
  m_Stack.Push(Layout("Panel", "background"));
  g_Log.clear();
  m_Stack.HandleMessage(&message);
  m_Stack.Update(0.1f);
  // Panel's lower-case "background" layer counts as well, so Play, now below the topmost
  // background, gets neither the message nor the update.
  EXPECT_EQ(g_Log, (std::vector<std::string>{"Panel message", "Panel update"}));
  EXPECT_EQ(m_Stack.GetBackgroundLayoutIndex(), -1);  // pushed by the caller, not from the list

  // Drawing: an unflattened background hides nothing.
  g_Log.clear();
  m_Stack.Draw();
  EXPECT_EQ(Count("Play draw"), 1);
  // Once flattened, the background layer hides what lies below: Play is no longer drawn and the
  // search by name skips it, while the search by class still finds Panel's own prop.
  m_Stack.GetTopLayout()->GetLayer(0)->Flatten();
  g_Log.clear();
  m_Stack.Draw();
  EXPECT_EQ(Count("Play draw"), 0);
  EXPECT_EQ(m_Stack.FindVisiblePropByName("Play"), nullptr);
  EXPECT_NE(m_Stack.FindVisiblePropOfClass(CRecordingProp::SGetClassInfo()), nullptr);
  m_Stack.GetTopLayout()->GetLayer(0)->ReleaseFlattenedFrame();

  // Popping everything: nothing is served, nothing is told it is uncovered.
  m_Stack.PopAll();
  g_Log.clear();
  m_Stack.HandleMessage(&message);
  m_Stack.Update(0.1f);
  m_Stack.Draw();
  EXPECT_TRUE(g_Log.empty());
  EXPECT_EQ(m_Stack.GetTopLayout(), nullptr);
  EXPECT_EQ(m_Stack.GetBackgroundLayout(), nullptr);
  // Popping an empty stack must do nothing; getting past this line is the check.
  m_Stack.PopOne();
}

TEST_F(PlayfieldStackTest, ListLayoutsLoadStoreAndArePushedAsCopies) {
  testsupport::TempDataFolder folder;
  SetDataFolder("Data");
  CPlayfieldLayout* built = Layout("Button", "Background");
  built->SetName("Menu Main");
  // Takes over the object: it copies the text out, frees the buffer with std::free and deletes the
  // object, so callers must not touch what they passed in.
  auto textOf = [](CObject* object) {
    uint32_t size = 0;
    void* data = object->WriteTextToMemory(size);
    std::string text(static_cast<const char*>(data), size);
    std::free(data);
    delete object;
    return text;
  };
  const std::string text = textOf(built);
  EXPECT_LT(text.find("Name=Menu Main"), text.find("Layer/Layers"));
  folder.Write("Data/Resources/Levels/MenuMain.PlayfieldLayout", text);
  // Stored without a name and in a subfolder, so the list must search below its source folder and
  // the display name must come from the file name.
  folder.Write("Data/Resources/Levels/Sub/Nameless.PlayfieldLayout", textOf(new CPlayfieldLayout));
  CPlayfieldLayoutList& list = GetPlayfieldLayoutList();
  list.SetSource("PlayfieldLayout", "Resources/Levels", 0);
  ASSERT_EQ(list.GetCount(), 2);

  DString name;
  // With two entries the last valid index is 1, so 2 fails, and the name receives a placeholder
  // instead of staying empty.
  EXPECT_FALSE(GetLayoutDisplayName(name, 2));
  EXPECT_STREQ(name.GetText(), "{BAD INDEX}");
  // Finds the entry by its file name without regard to case, not by the display name "Menu Main".
  const int32_t menu = list.Find("menumain");
  ASSERT_GE(menu, 0);
  EXPECT_TRUE(GetLayoutDisplayName(name, menu));
  EXPECT_STREQ(name.GetText(), "Menu Main");
  // Two entries make 1 - menu the other one, whichever order they were loaded in.
  EXPECT_TRUE(GetLayoutDisplayName(name, 1 - menu));
  EXPECT_STREQ(name.GetText(), "Nameless");

  m_Stack.PushLayoutCopyByName("MENUMAIN");
  ASSERT_EQ(m_Stack.GetCount(), 1u);
  CPlayfieldLayout* original = list.GetAt(menu);
  EXPECT_NE(m_Stack.GetTopLayout(), original);
  EXPECT_EQ(m_Stack.GetBackgroundLayoutIndex(), menu);
  EXPECT_NE(m_Stack.GetTopLayout()->FindPropByName("Button"), nullptr);
  // A missing name pushes nothing.
  m_Stack.PushLayoutCopyByName("No Such Screen");
  m_Stack.PushLayoutCopy(99);
  EXPECT_EQ(m_Stack.GetCount(), 1u);

  // The editor's in-place layout is the list's own object, and outlives the stack.
  m_Stack.GotoLayoutInPlace(menu);
  EXPECT_EQ(m_Stack.GetTopLayout(), original);
  m_Stack.Clear();
  // The stack must not delete a layout it shows in place, or this lookup and the one after it
  // would reach a destroyed object.
  EXPECT_EQ(list.GetAt(menu), original);
  EXPECT_NE(original->FindPropByName("Button"), nullptr);

  // The statements.
  CStatementGotoPlayfieldLayout go;
  go.m_Playfield = menu;
  CStatement::ExecuteForProp(&go, nullptr, 0.0f);
  CStatementPushPlayfieldLayout push;
  push.m_PlayfieldToPush = menu;
  CStatement::ExecuteForProp(&push, nullptr, 0.0f);
  CStatement::ExecuteForProp(&push, nullptr, 0.0f);
  // These statements act on the global stack, not on m_Stack, and run without a prop. The goto
  // leaves one layout and each push adds a copy: 1 + 2 = 3.
  EXPECT_EQ(GetPlayfieldStack().GetCount(), 3u);
  CStatementPopPlayfieldLayout pop;
  CStatement::ExecuteForProp(&pop, nullptr, 0.0f);
  EXPECT_EQ(GetPlayfieldStack().GetCount(), 2u);
  pop.m_bPopEverything = 1;
  CStatement::ExecuteForProp(&pop, nullptr, 0.0f);
  EXPECT_EQ(GetPlayfieldStack().GetCount(), 0u);
  GetPlayfieldStack().Clear();
  list.RemoveAll();
  SetDataFolder(".");
}
