/*
 * Tests the basic prop: placement and movement, hit tests, selection and deletion marks, its
 * script, and the text form it is saved in. A prop has an integer initial position, which is
 * saved, and a running position, which moves over to a movement plug-in once one exists. Several
 * tests install a shared drawing target or particle service and must remove it again before it
 * goes out of scope. The storage tests write a prop to text, load it and compare the two.
 */
#include "script/Prop.h"

#include <cstdlib>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "blit/Clip.h"
#include "frame/DirtyRectFrame.h"
#include "object/ClassInfo.h"
#include "object/ObjectPointerProperty.h"
#include "object/ObjectSaveLoad.h"
#include "object/ObjectTextOf.h"
#include "object/Property.h"
#include "platform/ScreenFrame.h"
#include "script/MovePath.h"
#include "script/PropPlugins.h"
#include "script/PropServices.h"
#include "script/Script.h"
#include "script/ScriptTestStatements.h"

namespace {

using objecttest::TextWithoutIds;

// An 800x600 drawing target for the clamp and the dirty marks.
class ScreenTarget {
 public:
  // Registers its own frame as the current target, and the destructor sets that back to null
  // rather than to an earlier one. Two of these should therefore not overlap in a test.
  ScreenTarget() {
    m_Frame.Create(800, 600, 32);
    SetCurrentDirtyRectFrame(&m_Frame);
  }
  ~ScreenTarget() { SetCurrentDirtyRectFrame(nullptr); }
  CDirtyRectFrame m_Frame;
};

// Claims to have a plug-in for each prop it is asked about, adds up the seconds it receives and
// lets the test choose the completion answer. Its emitter position {1, 2} cannot be mistaken for
// the prop's default of 400, 300.
class CountingParticles : public CPropParticleService {
 public:
  bool HasPlugin(CProp*) override { return true; }
  void UpdateParticles(CProp*, float seconds) override { m_fSeconds += seconds; }
  bool AreSystemsComplete(CProp*) override { return m_bComplete; }
  Polygon2D* GetPolygon(CProp*) override { return nullptr; }
  void SetPolygon(CProp*, Polygon2D*) override {}
  CIntPair GetEmitterPosition(CProp*) override { return {1, 2}; }
  void DrawEditorMarker(CProp*) override {}
  CProp* GetActiveSystemForProp(CProp*) override { return nullptr; }
  uint32_t GetDrawOrder(CProp*) override { return 0; }
  float m_fSeconds = 0.0f;
  bool m_bComplete = false;
};

}  // namespace

TEST(Prop, FreshPropAndPositions) {
  CProp prop;
  FPoint p;
  prop.GetPosition(p);
  EXPECT_EQ(p.x, 400.0f);
  EXPECT_EQ(p.y, 300.0f);
  EXPECT_TRUE(prop.GetName().IsEmpty());
  EXPECT_FALSE(prop.IsSelected());
  EXPECT_FALSE(prop.IsMarkedForDeletion());

  prop.SetInitialPosition(FPoint{10.5f, 11.5f});
  // Halves round to the even neighbour: 10.5 becomes 10 and 11.5 becomes 12. The cached position
  // keeps the fraction.
  EXPECT_EQ(prop.GetInitialPositionRef().x, 10);
  EXPECT_EQ(prop.GetInitialPositionRef().y, 12);
  prop.GetCachedPosition(p);
  EXPECT_EQ(p.x, 10.5f);

  EXPECT_EQ(CPropPluginMovement::FindForProp(&prop), nullptr);
  // Reading the distance without a plug-in gives 0 and must not create one; the null checks before
  // and after prove it.
  EXPECT_EQ(GetPropDistanceAlongPath(&prop), 0.0f);
  EXPECT_EQ(CPropPluginMovement::FindForProp(&prop), nullptr);
  prop.SetVelocity(FPoint{10.0f, -4.0f});
  prop.GetPosition(p);  // the plug-in starts where the prop stands
  EXPECT_EQ(p.x, 10.0f);
  EXPECT_EQ(p.y, 12.0f);
  // Half a second at (10, -4) moves (10, 12) to (15, 10). The start is the rounded initial
  // position, not 10.5, and the initial position itself stays put.
  prop.Update(0.5f);
  prop.GetPosition(p);
  EXPECT_EQ(p.x, 15.0f);
  EXPECT_EQ(p.y, 10.0f);
  EXPECT_EQ(prop.GetInitialPositionRef().x, 10);
  prop.StopMoving();
  FPoint v;
  prop.GetVelocity(v);
  EXPECT_EQ(v.x, 0.0f);

  CProp other;
  // Created this way, the plug-in does not take over the prop's place: x reads 0, not the 400 of a
  // fresh prop.
  SetPropDistanceAlongPath(&other, 25.0f);
  other.GetPosition(p);
  EXPECT_EQ(p.x, 0.0f);
  EXPECT_EQ(GetPropDistanceAlongPath(&other), 25.0f);
}

TEST(Prop, MovePathIsHeldWeakly) {
  CProp prop;
  auto* path = new CProp;
  SetPropMovePath(&prop, path);
  EXPECT_EQ(GetPropMovePath(&prop), path);
  // The prop does not own its path, so deleting the path must leave a null behind and not a
  // dangling pointer.
  delete path;
  EXPECT_EQ(GetPropMovePath(&prop), nullptr);
}

TEST(Prop, HitTests) {
  ScreenTarget screen;
  CProp prop;
  prop.SetInitialPositionInt({100, 100});
  EXPECT_TRUE(prop.HitTestPoint({125, 100}));
  EXPECT_FALSE(prop.HitTestPoint({126, 100}));
  EXPECT_FALSE(prop.HitTestPoint({124, 110}));
  // The rectangle test reaches less far than the point test: a left edge at 120 misses although
  // the point at 125 hits, and 119 is the first that counts.
  EXPECT_FALSE(prop.HitTestRect(CRect{120, 90, 200, 110}));
  EXPECT_TRUE(prop.HitTestRect(CRect{119, 90, 200, 110}));
  prop.SetInitialPositionInt({-50, 700});  // hit at the clamped point
  // The drawn position is held inside the 800x600 target, so -50 becomes 24 and 700 becomes 600 -
  // 24 = 576. This is why the test needs a ScreenTarget.
  EXPECT_TRUE(prop.HitTestPoint({24, 576}));
}

TEST(Prop, SelectionDeletionAndParticles) {
  CProp prop;
  prop.MarkSelected();
  // A selection must be renewed to last: it survives one tick and is gone after three.
  prop.TickSelection();
  EXPECT_TRUE(prop.IsSelected());
  prop.TickSelection();
  prop.TickSelection();
  EXPECT_FALSE(prop.IsSelected());
  prop.MarkForDeletion();
  prop.SetSecondaryMark();
  // Each mark has its own bit, so setting the second keeps the first.
  EXPECT_EQ(prop.GetFlags(), 3u);
  // Before the stub is installed, a prop without particles counts as complete and its emitter
  // position is its own place.
  EXPECT_TRUE(prop.AreParticleSystemsComplete());
  EXPECT_EQ(prop.GetEmitterPosition().x, 400);

  CountingParticles particles;
  // The stub lives on the stack, so the earlier service is kept and put back at the end; otherwise
  // the global pointer would outlive the stub.
  CPropParticleService* installed = GetPropParticleService();
  SetPropParticleService(&particles);
  prop.UpdateParticles(0.25f);
  EXPECT_FALSE(prop.AreParticleSystemsComplete());
  particles.m_bComplete = true;
  EXPECT_TRUE(prop.AreParticleSystemsComplete());
  EXPECT_EQ(particles.m_fSeconds, 0.25f);
  EXPECT_EQ(prop.GetEmitterPosition().y, 2);
  SetPropParticleService(installed);
}

TEST(Prop, SelectionPulse) {
  EXPECT_EQ(SelectionPulseAlphaAt(0), 255);
  EXPECT_EQ(SelectionPulseAlphaAt(393), 0);  // a quarter pulse: cos is 0
}

TEST(Prop, ScriptRunsThroughTheProp) {
  CProp prop;
  auto* script = new CScript;
  auto* state = new CState;
  auto* count = new CTestCountStatement;
  state->AddStatement(count);
  script->AddState(state);
  SetPropScript(&prop, script);
  prop.StartScript();
  prop.SetVelocity(FPoint{2.0f, 0.0f});
  // Update moves the prop from 400 to 402 and ExecuteScript runs the statements. The single
  // execution counted below shows that Update does not run the script as well.
  prop.Update(1.0f);
  prop.ExecuteScript(0.1f);
  FPoint cached;
  prop.GetCachedPosition(cached);
  EXPECT_EQ(cached.x, 402.0f);
  EXPECT_EQ(count->m_Executions, 1);
}

TEST(Prop, StoredFormRoundTripsWithItsScript) {
  CProp prop;
  prop.SetName("Gem09");
  prop.SetInitialPositionInt({12, 34});
  auto* script = new CScript;
  auto* state = new CState;
  state->SetName("Idle");
  state->SetWhenDoneGoto(CState::STOP_WHEN_DONE);
  state->AddStatement(new CTestCountStatement);
  script->AddState(state);
  SetPropScript(&prop, script);

  // Object ids are left out, so that the texts of two different objects can be compared.
  const std::string text = TextWithoutIds(&prop);
  EXPECT_NE(text.find("Gem09"), std::string::npos) << text;
  EXPECT_NE(text.find("12,34"), std::string::npos) << text;
  // The special goto value is written as words, not as a number.
  EXPECT_NE(text.find("Stop When Done"), std::string::npos) << text;

  CObject* copy = CreateObjectFromMemory(text.data(), static_cast<uint32_t>(text.size()));
  ASSERT_NE(copy, nullptr) << text;
  ASSERT_TRUE(copy->IsKindOf(CProp::SGetClassInfo()));
  auto* loaded = static_cast<CProp*>(copy);
  EXPECT_STREQ(loaded->GetName().GetText(), "Gem09");
  CScript* loadedScript = GetPropScript(loaded);
  ASSERT_NE(loadedScript, nullptr);
  ASSERT_EQ(loadedScript->GetStateCount(), 1u);
  EXPECT_EQ(loadedScript->GetState(0)->GetWhenDoneGoto(), uint32_t(CState::STOP_WHEN_DONE));
  EXPECT_EQ(loadedScript->GetState(0)->GetStatementCount(), 1u);
  // Writing the loaded prop again must give the same text, which catches a property lost or
  // altered in loading even if it has no check of its own.
  EXPECT_EQ(TextWithoutIds(loaded), text);

  // Defaults are omitted: a fresh prop writes neither its name nor its position.
  CProp fresh;
  const std::string plain = TextWithoutIds(&fresh);
  EXPECT_EQ(plain.find("Initial Position"), std::string::npos) << plain;
  delete copy;
}

TEST(Prop, MarkDirtyAreaDrawsNothingAndRestoresTheFrame) {
  ScreenTarget screen;
  // Both settings get known values first, so a MarkDirtyArea that failed to put them back would
  // show.
  screen.m_Frame.SetBlitMode(2);
  screen.m_Frame.SetDirtyFlags(3);
  CProp prop;
  prop.MarkDirtyArea();
  EXPECT_EQ(screen.m_Frame.GetBlitMode(), 2u);
  EXPECT_EQ(screen.m_Frame.GetDirtyFlags(), 3u);
}

TEST(Prop, PluginSlotsKeepTheirOrder) {
  CDynamicPropertyContainer* slots = CProp::SGetClassInfo()->GetDynamicPropertyContainer();
  std::vector<std::string> names;
  for (int32_t i = 0; i < slots->GetCount(); ++i) {
    const std::string name = slots->GetProperty(i)->GetName().GetText();
    // Other properties are passed over, so new ones may be added between these seven without
    // breaking the test; only their relative order is fixed.
    if (name == "Local Variables" || name == "Movement System" || name == "Particle System" ||
        name == "Target System" || name == "Tool Tip" || name == "Script" || name == "Sequence Player")
      names.push_back(name);
  }
  EXPECT_EQ(names, (std::vector<std::string>{"Local Variables", "Movement System", "Particle System",
                                             "Target System", "Tool Tip", "Script", "Sequence Player"}));
}

// Where a prop has got to belongs to the run: its file keeps the initial position and nothing of
// its movement, and a file written before, which carries the movement plug-in, still reads in
// full, the prop at its placed position.
TEST(Prop, MovementStaysOutOfTheFileAndAnOlderFilesMovementIsReadPast) {
  CPropMovePath path;
  CProp prop;
  prop.SetName("Walker");
  prop.SetInitialPositionInt({100, 200});
  SetPropMovePath(&prop, &path);
  SetPropDistanceAlongPath(&prop, 35.0f);
  // A position far from the initial one, so that the loaded prop's (100, 200) can only have come
  // from the initial position.
  prop.SetPosition(FPoint{135.5f, 180.0f});
  prop.SetVelocity(FPoint{10.0f, 0.0f});
  auto* script = new CScript;
  auto* state = new CState;
  state->SetName("Walk");
  script->AddState(state);
  SetPropScript(&prop, script);  // a plug-in after the movement one

  // An ASSERT inside the lambda leaves the lambda alone, so the test goes on after a failed load.
  auto expectPlaced = [](const std::string& text) {
    CObject* copy = CreateObjectFromMemory(text.data(), static_cast<uint32_t>(text.size()));
    ASSERT_NE(copy, nullptr) << text;
    auto* loaded = static_cast<CProp*>(copy);
    EXPECT_STREQ(loaded->GetName().GetText(), "Walker");
    EXPECT_EQ(CPropPluginMovement::FindForProp(loaded), nullptr) << text;
    FPoint at;
    loaded->GetPosition(at);
    EXPECT_FLOAT_EQ(at.x, 100.0f) << text;
    EXPECT_FLOAT_EQ(at.y, 200.0f) << text;
    CScript* read = GetPropScript(loaded);
    EXPECT_NE(read, nullptr) << text;
    // A plain if and not an ASSERT, because returning here would skip the delete of copy.
    if (read) {
      EXPECT_EQ(read->GetStateCount(), 1u);
      if (read->GetStateCount() == 1) {
        EXPECT_STREQ(read->GetState(0)->GetName().GetText(), "Walk");
      }
    }
    delete copy;
  };
  const std::string text = TextWithoutIds(&prop);
  EXPECT_EQ(text.find("Movement System"), std::string::npos) << text;
  EXPECT_EQ(text.find("Distance Along Path"), std::string::npos) << text;
  expectPlaced(text);

  // What a writer that kept the plug-in wrote.
  CProperty* movement = GetPropMovementProperty();
  // Switches saving of the movement property on or off in all four forms at once. The property is
  // shared by the whole class, so the change reaches other props too.
  auto save = [movement](bool on) {
    movement->SetWritesText(on);
    movement->SetWritesBinary(on);
    movement->SetSavedWithoutReferences(on);
    movement->SetSavedWithReferences(on);
  };
  save(true);
  const std::string older = TextWithoutIds(&prop);
  // Switched off before the ASSERTs below; one of them returning early would otherwise leave later
  // tests writing movement.
  save(false);
  // These two checks keep the last step meaningful: the text must really carry the movement data,
  // and carry it ahead of the script. A reader that lost its place there would then also lose the
  // "Walk" state.
  ASSERT_NE(older.find("Distance Along Path"), std::string::npos) << older;
  ASSERT_LT(older.find("Movement System"), older.find("Walk")) << older;
  expectPlaced(older);
}
