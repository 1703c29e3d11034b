/*
 * Starts particle systems on props and at free positions and follows them until their particles
 * are gone. A system in the global list serves as a template: starting it by index gives a prop's
 * plug-in a running copy, which the prop then moves and updates. Free positions get a carrier prop
 * of their own in a layer of the current layout. The fixture sets up the shared list, layout and
 * recorder slot and resets them after each test, since they outlast the test's own objects.
 */
#include "playfield/ParticlePlugin.h"

#include <cstdlib>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "PresentationFixtures.h"
#include "object/ObjectSaveLoad.h"
#include "object/ObjectTextOf.h"
#include "playfield/ParticleSystem.h"
#include "playfield/PlayfieldLayer.h"
#include "playfield/PlayfieldLayout.h"
#include "script/PropPlugins.h"
#include "script/PropServices.h"
#include "support/TestSupport.h"

namespace {

// Claims to be recording at all times and keeps the reported starts in order, so a test can check
// both their number and their values.
class CSpawnRecorder : public CGhostRecorder {
 public:
  bool IsRecording() override { return true; }
  void RecordParticleSpawn(bool flag, float x, float y, int32_t index) override {
    m_Spawns.push_back({flag, x, y, index});
  }
  struct Spawn {
    bool flag;
    float x, y;
    int32_t index;
  };
  std::vector<Spawn> m_Spawns;
};

CPlayfieldLayer* AddLayer(CPlayfieldLayout& layout, const char* name) {
  auto* layer = new CPlayfieldLayer;
  layer->SetName(DString(name));
  layout.AddLayer(layer);
  return layer;
}

// The placeholder entry goes into the list first, ahead of the systems the tests add. The layout
// is made only on demand, so a test can also cover the case without one.
class ParticlePluginFixture : public ::testing::Test {
 protected:
  void SetUp() override { GetParticleSystemList().AddWithObject(new CParticleSystem, DString("!None")); }
  void TearDown() override {
    // The stack must let go of the layout before it is deleted. The recorder is a local object of
    // the test and already gone here, so its pointer is dropped too. The templates go last,
    // because running systems in the layout refer to them.
    GetPlayfieldStack().SetCurrentLayout(nullptr);
    delete m_pLayout;
    SetGhostRecorder(nullptr);
    GetParticleSystemList().RemoveAll();
  }
  // Particles that fly straight up for their lifetime.
  uint32_t AddSystem(const char* name, float howLong, float perSecond, float lifetime) {
    // Adds a template that emits from its own position with a single, constant generation count,
    // and returns its list index, by which the tests start it.
    auto* source = new CParticleSystem;
    source->m_fHowLongToGenerate = howLong;
    source->m_EmitFrom = CParticleSystem::EMIT_SYSTEM_POSITION;
    EXPECT_TRUE(SetParticleKeys(source, "Generate Counts", &perSecond, 1));
    auto* def = new CParticleDefinition;
    def->m_fTimeToLive = lifetime;
    source->AddDefinition(def);
    return static_cast<uint32_t>(GetParticleSystemList().AddWithObject(source, DString(name)));
  }
  CPlayfieldLayout& Layout() {
    // The layout being served, as the stack sets it while it serves one.
    if (!m_pLayout) {
      m_pLayout = new CPlayfieldLayout;
      GetPlayfieldStack().SetCurrentLayout(m_pLayout);
    }
    return *m_pLayout;
  }

  CPresentationScene m_Scene;
  CPlayfieldLayout* m_pLayout = nullptr;
};

using objecttest::TextOf;

}  // namespace

TEST_F(ParticlePluginFixture, StartsRestartsAndForwards) {
  // A generation time of 0 gives one burst of the whole count in the first update, not a share of
  // it: 4 particles here and 6 for the next one. Lives of 10 seconds keep them all flying through
  // the test.
  const uint32_t three = AddSystem("Three", 0.0f, 4.0f, 10.0f);
  const uint32_t five = AddSystem("Five", 0.0f, 6.0f, 10.0f);
  CProp prop;
  prop.SetPosition(FPoint{50.0f, 60.0f});
  EXPECT_EQ(ActivateParticleSystemOnProp(nullptr, three), nullptr);
  // An unknown index starts nothing and leaves the prop complete, as does a null prop.
  EXPECT_EQ(ActivateParticleSystemOnProp(&prop, 99), nullptr);
  EXPECT_TRUE(prop.AreParticleSystemsComplete());

  CParticleSystem* running = ActivateParticleSystemOnProp(&prop, three);
  ASSERT_NE(running, nullptr);
  // The running system is a copy that remembers its template; the template itself is never the one
  // that runs.
  EXPECT_EQ(running->GetTemplate(), GetParticleSystemList().GetAt(static_cast<int32_t>(three)));
  EXPECT_EQ(running->GetX(), 50.0f);
  prop.UpdateParticles(0.1f);
  EXPECT_EQ(running->CountLiveParticles(), 4u);
  EXPECT_FALSE(prop.AreParticleSystemsComplete());

  // A second start keeps the copy, its pool and the particles still flying.
  const uint32_t pool = running->GetPoolSize();
  EXPECT_EQ(ActivateParticleSystemOnProp(&prop, five), running);
  prop.UpdateParticles(0.1f);
  // The 4 particles of the first start are still alive and the second burst adds 6.
  EXPECT_EQ(running->CountLiveParticles(), 10u);
  EXPECT_EQ(running->GetPoolSize(), pool);
  EXPECT_EQ(CPropPluginParticleSystem::FindForProp(&prop, false)->m_ParticleSystem, five);

  // The plug-in follows the prop with its offset; the emitter polygon is the template's.
  CPropPluginParticleSystem* plugin = CPropPluginParticleSystem::FindForProp(&prop, false);
  // The offset is added to the prop's position at the next particle update: 70 + 10.7 = 80.7.
  plugin->m_OffsetFromOwner = {10.7f, -3.9f};
  prop.SetPosition(FPoint{70.0f, 80.0f});
  prop.UpdateParticles(0.1f);
  EXPECT_FLOAT_EQ(running->GetX(), 80.7f);
  const CIntPair origin = prop.GetEmitterPosition();
  // The integer position still reads 400, 300, as SetPosition with floats doesn't change it. The
  // offset is cut towards zero, so -3.9 becomes -3 and not -4.
  EXPECT_EQ(origin.x, 400 + 10);  // the integer position, the offset truncated
  EXPECT_EQ(origin.y, 300 - 3);
  // The pointers are equal: the prop hands out the template's polygon itself, not a copy.
  EXPECT_EQ(prop.GetPolygon(), GetParticleSystemList().GetAt(static_cast<int32_t>(five))->GetPolygon());

  // A prop loaded with a plug-in starts its system the first time it is asked for it.
  CProp loaded;
  // With true, FindForProp creates a missing plug-in; with false it only looks. Setting the index
  // alone starts nothing yet.
  CPropPluginParticleSystem::FindForProp(&loaded, true)->m_ParticleSystem = three;
  CParticleSystem* started = CPropPluginParticleSystem::GetActiveSystemForProp(&loaded);
  ASSERT_NE(started, nullptr);
  EXPECT_EQ(started->GetTemplate(), GetParticleSystemList().GetAt(static_cast<int32_t>(three)));
}

TEST_F(ParticlePluginFixture, StatementStartsOnTheCallerOrANamedProp) {
  const uint32_t index = AddSystem("Sparks", 0.0f, 2.0f, 1.0f);
  CProp caller;
  CStatementActivateParticleSystem statement;
  statement.m_ParticleSystem = index;
  ScriptExecutionContext context;
  context.m_pProp = &caller;
  context.m_bContinue = 1;
  statement.Execute(context);
  EXPECT_TRUE(statement.IsDone());
  // Starting a system takes no script time: the statement is done at once and lets the script go
  // on in the same update.
  EXPECT_EQ(context.m_bContinue, 1);
  EXPECT_NE(CPropPluginParticleSystem::FindForProp(&caller, false), nullptr);

  CPlayfieldLayer* layer = AddLayer(Layout(), "Props");
  auto* named = new CProp;
  named->SetName(DString("Target"));
  layer->AddProp(named);
  CProp other;
  context.m_pProp = &other;
  statement.m_PropName = DString("target");  // names are compared exactly
  // A name that matches no prop starts nothing, and there is no falling back to the caller.
  statement.Execute(context);
  EXPECT_EQ(CPropPluginParticleSystem::FindForProp(named, false), nullptr);
  EXPECT_EQ(CPropPluginParticleSystem::FindForProp(&other, false), nullptr);
  statement.m_PropName = DString("Target");
  statement.Execute(context);
  EXPECT_NE(CPropPluginParticleSystem::FindForProp(named, false), nullptr);
}

TEST_F(ParticlePluginFixture, SpawnsOnTheParticlesLayerOrTheLast) {
  const uint32_t index = AddSystem("Puff", 0.5f, 10.0f, 1.0f);
  EXPECT_EQ(SpawnParticleSystemAt(FPoint{1, 2}, index, false), nullptr);  // no layout
  Layout();
  EXPECT_EQ(SpawnParticleSystemAt(FPoint{1, 2}, index, false), nullptr);  // no layer
  CPlayfieldLayer* first = AddLayer(Layout(), "Background");
  CPlayfieldLayer* last = AddLayer(Layout(), "Top");
  // No layer is named for particles yet, so the carrier goes to the last one added.
  CParticleSystem* system = SpawnParticleSystemAt(FPoint{120.0f, 130.0f}, index, false);
  ASSERT_NE(system, nullptr);
  EXPECT_EQ(first->GetPropCount(), 0u);
  ASSERT_EQ(last->GetPropCount(), 1u);
  EXPECT_EQ(system->GetX(), 120.0f);
  CPlayfieldLayer* particles = new CPlayfieldLayer;
  particles->SetName(DString("PARTICLES"));
  Layout().AddLayer(particles);
  ASSERT_NE(SpawnParticleSystemAt(FPoint{0, 0}, index, false), nullptr);
  // The new carrier lands in the layer named for particles, while Top keeps the one it had.
  EXPECT_EQ(particles->GetPropCount(), 1u);
  EXPECT_EQ(last->GetPropCount(), 1u);
}

TEST_F(ParticlePluginFixture, CarrierIsMarkedOnItsSecondUpdateAndCutsLongEffectsShort) {
  CPlayfieldLayer* layer = AddLayer(Layout(), "Top");
  struct Case {
    float howLong;
    bool cut;
  };
  // A generation time of 10 seconds is long enough to be cut short when the carrier is marked; 4
  // seconds is not.
  for (const Case c : {Case{10.0f, true}, Case{4.0f, false}}) {
    const uint32_t index = AddSystem(c.cut ? "Long" : "Short", c.howLong, 20.0f, 0.5f);
    CParticleSystem* system = SpawnParticleSystemAt(FPoint{300, 300}, index, false);
    ASSERT_NE(system, nullptr);
    // The carrier was added last, so it is the last prop in the layer. Marking doesn't delete it,
    // and no sweep runs in this test, so the pointer stays valid to the end.
    CProp* carrier = layer->GetProp(layer->GetPropCount() - 1);
    // The first update spares the carrier and the second one marks it.
    carrier->Update(0.1f);
    carrier->UpdateParticles(0.1f);
    EXPECT_FALSE(carrier->IsMarkedForDeletion());
    carrier->Update(0.1f);
    EXPECT_TRUE(carrier->IsMarkedForDeletion());
    carrier->UpdateParticles(0.1f);
    // The long system has stopped generating by now, while the short one goes on although its
    // carrier is marked.
    EXPECT_EQ(system->IsActiveFlagSet(), !c.cut) << c.howLong;
    // Two particle updates of 0.1 have already run. The limit of 30 seconds ends the loop if the
    // system never completes.
    float seconds = 0.2f;
    while (!carrier->AreParticleSystemsComplete() && seconds < 30.0f) {
      carrier->UpdateParticles(0.1f);
      seconds += 0.1f;
    }
    EXPECT_TRUE(carrier->AreParticleSystemsComplete());
    // Cut short: done once the first particles die; run out: the full time and their life.
    if (c.cut)
      EXPECT_LT(seconds, 1.0f);
    else
      EXPECT_NEAR(seconds, 4.5f, 0.15f);
  }
}

TEST_F(ParticlePluginFixture, GhostRecordingOfStarts) {
  const uint32_t index = AddSystem("Glow", 1.0f, 1.0f, 1.0f);
  AddLayer(Layout(), "Top");
  CSpawnRecorder recorder;
  SetGhostRecorder(&recorder);
  // The last argument decides whether the start is reported to the recorder, so this one leaves no
  // entry.
  ASSERT_NE(SpawnParticleSystemAt(FPoint{5, 6}, index, false), nullptr);
  EXPECT_TRUE(recorder.m_Spawns.empty());
  ASSERT_NE(SpawnParticleSystemAt(FPoint{5, 6}, index, true), nullptr);
  CProp prop;
  ActivateParticleSystemOnProp(&prop, index);
  ASSERT_EQ(recorder.m_Spawns.size(), 2u);
  EXPECT_FALSE(recorder.m_Spawns[0].flag);
  EXPECT_EQ(recorder.m_Spawns[0].x, 5.0f);
  // The second entry comes from the start on a prop, which is reported without being asked for.
  // Its x is the prop's default position of 400.
  EXPECT_EQ(recorder.m_Spawns[1].x, 400.0f);
  EXPECT_EQ(recorder.m_Spawns[1].index, static_cast<int32_t>(index));
}

TEST_F(ParticlePluginFixture, ThePropSlotTakesPlugInsOnly) {
  const uint32_t index = AddSystem("Dust", 1.0f, 1.0f, 1.0f);
  CProp prop;
  CPropPluginParticleSystem::FindForProp(&prop, true)->m_ParticleSystem = index;
  const std::string text = TextOf(&prop);
  // The replacement below needs the class name to be present, since replacing at npos would throw.
  ASSERT_NE(text.find("CPropPluginParticleSystem"), std::string::npos) << text;
  CObject* loaded = CreateObjectFromMemory(text.data(), static_cast<uint32_t>(text.size()));
  ASSERT_NE(loaded, nullptr);
  CPropPluginParticleSystem* plugin =
      CPropPluginParticleSystem::FindForProp(static_cast<CProp*>(loaded), false);
  ASSERT_NE(plugin, nullptr);
  EXPECT_EQ(plugin->m_ParticleSystem, index);
  delete loaded;

  std::string wrong = text;
  // 25 is the length of the class name. Only the class changes, so the loader meets a valid object
  // of a kind that doesn't belong in this slot.
  wrong.replace(wrong.find("CPropPluginParticleSystem"), 25, "CProp");
  // The capture must exist before the load, so that it receives the message box.
  testsupport::FatalCapture capture;
  // The loader ends the program on a wrong class; CaptureExit turns that into a return value. The
  // delete is reached only if the load comes back.
  const int code = testsupport::CaptureExit(
      [&] { delete CreateObjectFromMemory(wrong.data(), static_cast<uint32_t>(wrong.size())); });
  EXPECT_EQ(code, -1);
  ASSERT_FALSE(capture.Boxes().empty());
  // The message has to name the class that the slot expects, and the changed text no longer holds
  // that name at the replaced place.
  EXPECT_NE(capture.Boxes()[0].Text.find("CPropPluginParticleSystem"), std::string::npos)
      << capture.Boxes()[0].Text;
}
