/*
 * Drives particle systems by hand and checks key curves, emission, emitter shapes, dirty marking
 * and the stored text form. A template holds the settings and definitions and goes into the global
 * particle system list; a running system is pointed at it, restarted and placed, and then makes
 * and moves particles as UpdateParticles is called. Tests that call EmitParticles directly must
 * give the system a pool first. The list, the editor window flag and the dirty rectangle switch
 * are shared by the whole process, so whatever a test changes there has to be put back.
 */
#include "playfield/ParticleSystem.h"

#include <cmath>
#include <cstdlib>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "PresentationFixtures.h"
#include "core/Application.h"
#include "frame/DirtyRectDrawingSwitch.h"
#include "object/ObjectSaveLoad.h"

namespace {

class ParticleSystemFixture : public ::testing::Test {
 protected:
  void TearDown() override {
    // The running systems go first, while the templates they were given through SetTemplate are
    // still in the list.
    for (CParticleSystem* system : m_Running) delete system;
    GetParticleSystemList().RemoveAll();
    // The flag makes generation loop, so it is cleared here too in case a test ends while it is
    // on.
    SetLevelEditorWindowOpen(false);
  }

  // A template whose definitions live as long as the lifetimes given.
  CParticleSystem* MakeTemplate(float howLong, std::vector<float> counts, std::vector<float> lifetimes,
                                uint32_t emitFrom = CParticleSystem::EMIT_SYSTEM_POSITION) {
    auto* source = new CParticleSystem;
    source->m_fHowLongToGenerate = howLong;
    source->m_EmitFrom = emitFrom;
    // A gtest ASSERT cannot be used in a function that returns a value, so this is an EXPECT. Some
    // tests pass no counts at all, and setting zero keys must succeed as well.
    EXPECT_TRUE(
        SetParticleKeys(source, "Generate Counts", counts.data(), static_cast<uint32_t>(counts.size())));
    for (float lifetime : lifetimes) {
      auto* def = new CParticleDefinition;
      def->m_fTimeToLive = lifetime;
      source->AddDefinition(def);
    }
    // The counter gives each template of a test its own name: System0, System1 and so on. Gtest
    // builds a new fixture for every test, so it starts at 0 again.
    GetParticleSystemList().AddWithObject(source, DString(("System" + std::to_string(m_Count++)).c_str()));
    return source;
  }
  // Starts a second system from the template and leaves it before its first update, so it has no
  // particles yet and a test can still choose its pool size. The fixture deletes it; callers must
  // not.
  CParticleSystem* Run(CParticleSystem* source, float x = 100.0f, float y = 200.0f) {
    auto* running = new CParticleSystem;
    running->SetTemplate(source);
    running->Restart();
    running->SetPosition(x, y);
    m_Running.push_back(running);
    return running;
  }
  static void RunFor(CParticleSystem* system, float seconds, float step) {
    // The bound stops half a step early so that rounding in the summed time cannot add an update:
    // 2 seconds in steps of 1/30 end at t = 59/30, which is 60 updates.
    for (float t = 0.0f; t < seconds - step * 0.5f; t += step) system->UpdateParticles(step);
  }

  CPresentationScene m_Scene;
  std::vector<CParticleSystem*> m_Running;
  int m_Count = 0;
};

}  // namespace

TEST(ParticleCurves, KeysBlendInStraightLines) {
  struct Case {
    std::vector<float> keys;
    float t, expected;
  };
  // The keys are spread evenly over 0 to 1. Three keys make two segments, so 0.75 is 1.5 segments
  // along: 10 plus half of the way to 20 gives 15. A single key holds throughout, and no keys give
  // the default passed in, 42.
  const Case cases[] = {
      {{}, 0.3f, 42.0f},
      {{7.0f}, 0.8f, 7.0f},
      {{255.0f, 0.0f}, 0.5f, 127.5f},
      {{0.0f, 10.0f, 20.0f}, 0.75f, 15.0f},
      {{0.0f, 10.0f, 20.0f}, 0.9999f, 19.998f},
  };
  for (const Case& c : cases) {
    TKeyArray<float> keys;
    // The key array only points at this copy, which therefore has to outlive the evaluation.
    std::vector<float> data = c.keys;
    keys.m_pData = data.data();
    keys.m_Count = static_cast<uint32_t>(data.size());
    EXPECT_NEAR(EvaluateKeyCurve(keys, c.t, 42.0f), c.expected, 1e-3f) << c.keys.size() << " keys at " << c.t;
  }
  // Only red, green and blue come out of the colour curve; the alpha of 9 plays no part. Half way
  // from 0 to 200 is 100.
  CColor colours[] = {CColor::CColorRGBA(0, 0, 0, 9), CColor::CColorRGBA(200, 100, 50, 9)};
  TKeyArray<CColor> keys{colours, 2, 2};
  float r = 0, g = 0, b = 0;
  EvaluateColourCurve(keys, 0.5f, r, g, b);
  EXPECT_FLOAT_EQ(r, 100.0f);
  EXPECT_FLOAT_EQ(g, 50.0f);
  EXPECT_FLOAT_EQ(b, 25.0f);
}

TEST_F(ParticleSystemFixture, LookAndMotionOfADefinition) {
  // Without keys: white, full alpha, scale 1, and facing its motion plus the angle default 1.
  CParticleSystem* source = MakeTemplate(0.0f, {1.0f}, {10.0f});
  // With minimum and maximum equal the start angle has no spread, which makes the exact checks
  // below possible.
  source->m_fAngleMinimum = source->m_fAngleMaximum = 0.0f;
  CParticleSystem* running = Run(source);
  // One update both makes the particle and moves it for the full step: 0.5 seconds at 16 pixels is
  // 8, and 200 - 8 = 192.
  running->UpdateParticles(0.5f);
  ASSERT_EQ(running->CountLiveParticles(), 1u);
  CParticle* particle = running->GetLiveParticles();
  EXPECT_NEAR(particle->m_X, 100.0f, 1e-3f);
  EXPECT_NEAR(particle->m_Y, 192.0f, 1e-3f);  // straight up at 16 pixels per second
  EXPECT_NEAR(particle->m_Angle, 1.0f, 1e-3f);
  CColor colour;
  float scale = 0.0f;
  ASSERT_TRUE(particle->GetLook(colour, scale));
  EXPECT_EQ(colour.GetARGB(), 0xFFFFFFFFu);
  EXPECT_EQ(scale, 1.0f);

  // Alphas 255 and 0 fade it: 127 at half its life; a scale of 0 draws nothing.
  CParticleDefinition* def = source->GetDefinition(0);
  const float alphas[] = {255.0f, 0.0f};
  ASSERT_TRUE(SetParticleKeys(def, "Alphas", alphas, 2));
  // Life is a fraction of the lifetime, not seconds: 0.5 is half way even though this definition
  // lives 10 seconds. The blend gives 127.5, which is cut to 127.
  particle->m_Life = 0.5f;
  ASSERT_TRUE(particle->GetLook(colour, scale));
  EXPECT_EQ(colour.GetAlpha(), 127);
  const float scales[] = {0.0f};
  ASSERT_TRUE(SetParticleKeys(def, "Scales", scales, 1));
  EXPECT_FALSE(particle->GetLook(colour, scale));
}

TEST_F(ParticleSystemFixture, GenerationOverTimeAndBursts) {
  // 2 seconds at 30 a second: about 60, then none; the editor window makes it loop.
  CParticleSystem* steady = Run(MakeTemplate(2.0f, {30.0f}, {100.0f}));
  RunFor(steady, 2.0f, 1.0f / 30.0f);
  const uint32_t made = steady->CountLiveParticles();
  EXPECT_GE(made, 58u);
  EXPECT_LE(made, 60u);
  RunFor(steady, 1.0f, 1.0f / 30.0f);
  EXPECT_EQ(steady->CountLiveParticles(), made);
  EXPECT_FALSE(steady->IsGenerating());
  SetLevelEditorWindowOpen(true);
  RunFor(steady, 1.0f, 1.0f / 30.0f);
  EXPECT_GT(steady->CountLiveParticles(), made + 20);
  SetLevelEditorWindowOpen(false);

  // 0 seconds with {25}: all 25 in the first frame, then none unless the editor is open.
  CParticleSystem* burst = Run(MakeTemplate(0.0f, {25.0f}, {100.0f}));
  burst->UpdateParticles(0.02f);
  EXPECT_EQ(burst->CountLiveParticles(), 25u);
  RunFor(burst, 2.0f, 0.1f);
  EXPECT_EQ(burst->CountLiveParticles(), 25u);
  EXPECT_TRUE(burst->IsActive());  // a burst system keeps generating while its flag stands
  SetLevelEditorWindowOpen(true);
  // These are two updates, yet only one more burst of 25 is expected from them.
  RunFor(burst, 0.2f, 0.1f);
  EXPECT_EQ(burst->CountLiveParticles(), 50u);
}

TEST_F(ParticleSystemFixture, SkippedDefinitionsCountAsPassesAndThePoolIsSizedOnce) {
  // Lifetimes 1 and 0: 10 owed give 2 particles and the accumulator drops by 4.
  CParticleSystem* running = Run(MakeTemplate(10.0f, {}, {1.0f, 0.0f}));
  ASSERT_TRUE(running->AllocateParticlePool(100));
  // A second allocation is refused. The tests rely on this when they choose a small pool before
  // the first update.
  EXPECT_FALSE(running->AllocateParticlePool(100));
  running->SetAccumulator(10.0f);
  running->EmitParticles(10);
  EXPECT_EQ(running->CountLiveParticles(), 2u);
  EXPECT_FLOAT_EQ(running->GetAccumulator(), 6.0f);

  // Highest count 100 and longest life 2: the rate is raised to 500, so 1,001 particles.
  CParticleSystem* pooled = Run(MakeTemplate(3.0f, {20.0f, 100.0f}, {0.5f, 2.0f}));
  pooled->UpdateParticles(0.01f);
  EXPECT_EQ(pooled->GetPoolSize(), 1001u);
  // A lifetime that asks for billions gets the cap, not the heap's refusal.
  CParticleSystem* huge = Run(MakeTemplate(3.0f, {10.0f}, {9000000000.0f}));
  huge->UpdateParticles(0.01f);
  EXPECT_EQ(huge->GetPoolSize(), CParticleSystem::kMaxPoolSize);

  // A full pool keeps the rest owed.
  CParticleSystem* full = Run(MakeTemplate(0.0f, {5.0f}, {10.0f}));
  // The pool of 3 is set by hand and the update must keep it: 5 are owed, 3 fit, 2 stay in the
  // accumulator.
  ASSERT_TRUE(full->AllocateParticlePool(3));
  full->UpdateParticles(0.01f);
  EXPECT_EQ(full->CountLiveParticles(), 3u);
  EXPECT_FLOAT_EQ(full->GetAccumulator(), 2.0f);
}

TEST_F(ParticleSystemFixture, EmitterShapes) {
  // Tracing the default diamond with "Time To Trace" 2: once round every 2 seconds.
  CParticleSystem* source = MakeTemplate(0.0f, {}, {100.0f}, CParticleSystem::EMIT_TRACING_EDGE);
  source->m_fTimeToTrace = 2.0f;
  CParticleSystem* running = Run(source);
  ASSERT_TRUE(running->AllocateParticlePool(10));
  struct Stop {
    float seconds, x, y;
  };
  // Each half second covers a quarter of the round, from one corner to the next. The last step of
  // 0.6 brings the time to 2.1 seconds, past the full round, and the expected point is the
  // starting corner itself, not one 0.1 seconds beyond it.
  const Stop stops[] = {
      {0.5f, 106.0f, 200.0f}, {0.5f, 100.0f, 206.0f}, {0.5f, 94.0f, 200.0f}, {0.6f, 100.0f, 194.0f}};
  for (const Stop& stop : stops) {
    running->UpdateParticles(stop.seconds);
    // Emitting after the update means the new particle has not moved yet. It is read from the head
    // of the live list, where the newest one stands.
    running->EmitParticles(1);
    EXPECT_NEAR(running->GetLiveParticles()->m_X, stop.x, 1e-3f) << running->GetTracePhase();
    EXPECT_NEAR(running->GetLiveParticles()->m_Y, stop.y, 1e-3f) << running->GetTracePhase();
  }

  // Inside an outline that holds no whole pixel: the search gives up and emits at the position.
  CParticleSystem* thin = MakeTemplate(0.0f, {}, {100.0f}, CParticleSystem::EMIT_INSIDE_POLYGON);
  Polygon2D& polygon = thin->GetEmitterPolygon();
  polygon.Clear();
  // All coordinates lie between 0.2 and 0.7, so no point with whole coordinates falls inside.
  const FPoint sliver[] = {{0.2f, 0.2f}, {0.7f, 0.2f}, {0.7f, 0.7f}};
  polygon.AppendPoints(sliver, 3);
  polygon.Close();
  CParticleSystem* inside = Run(thin);
  ASSERT_TRUE(inside->AllocateParticlePool(4));
  inside->EmitParticles(1);
  ASSERT_EQ(inside->CountLiveParticles(), 1u);
  EXPECT_EQ(inside->GetLiveParticles()->m_X, 100.0f);
  EXPECT_EQ(inside->GetLiveParticles()->m_Y, 200.0f);

  // The default diamond: every birth point lies inside it.
  CParticleSystem* diamond = Run(MakeTemplate(0.0f, {}, {100.0f}, CParticleSystem::EMIT_INSIDE_POLYGON));
  ASSERT_TRUE(diamond->AllocateParticlePool(50));
  diamond->EmitParticles(50);
  // The diamond's corners are 6 pixels from its centre, so a point is inside when its horizontal
  // and vertical distances add up to at most 6.
  for (CParticle* p = diamond->GetLiveParticles(); p; p = p->m_pNext)
    EXPECT_LE(std::fabs(p->m_X - 100.0f) + std::fabs(p->m_Y - 200.0f), 6.0f);
}

TEST_F(ParticleSystemFixture, UpdateMarksOldAndNewRectanglesAndGivesTheFrameBack) {
  CParticleSystem* running = Run(MakeTemplate(0.0f, {1.0f}, {10.0f}), 400.0f, 300.0f);
  running->UpdateParticles(0.1f);
  CDirtyRectFrame& target = m_Scene.m_Target;
  // The first update made the particle and marked the grid; clearing it leaves only the marks of
  // the next update. Mode 2 and flags 3 are set so that a frame not restored would show.
  target.ClearDirtyGrid();
  target.SetBlitMode(2);
  target.SetDirtyFlags(3);
  running->UpdateParticles(0.1f);
  EXPECT_EQ(target.GetBlitMode(), 2u);
  EXPECT_EQ(target.GetDirtyFlags(), 3u);
  EXPECT_FALSE(IsParticleMarkingOn());
  EXPECT_TRUE(target.IsDirty(1));
  // Out of play nothing is marked.
  SetDirtyRectDrawingSwitch(0);
  target.ClearDirtyGrid();
  running->UpdateParticles(0.1f);
  // The switch goes back on before the check, so later tests do not run with it off.
  SetDirtyRectDrawingSwitch(1);
  EXPECT_FALSE(target.IsDirty(1));
}

TEST_F(ParticleSystemFixture, TemplatesSaveAndLoadBackTheSame) {
  CParticleSystem* source =
      MakeTemplate(2.5f, {10.0f, 40.0f}, {1.5f}, CParticleSystem::EMIT_TRACING_EDGE_SKIP_LAST);
  source->m_DrawOrder = CParticleSystem::DRAW_AFTER_OWNER;
  CParticleDefinition* def = source->GetDefinition(0);
  def->m_BlendMode = CParticleDefinition::BLEND_NORMAL;
  def->m_DirectionOverTime = CParticleDefinition::TURN_ADD_RELATIVE;
  const float alphas[] = {255.0f, 128.0f, 0.0f};
  ASSERT_TRUE(SetParticleKeys(def, "Alphas", alphas, 3));
  const CColor colours[] = {CColor::CColorRGBA(10, 20, 30, 255)};
  ASSERT_TRUE(SetParticleColourKeys(def, "Colors", colours, 1));
  uint32_t size = 0;
  void* data = source->WriteTextToMemory(size);
  const std::string text(static_cast<const char*>(data), size);
  // The caller owns the written buffer and releases it with free; the string has taken its own
  // copy by then.
  std::free(data);
  for (const char* line : {"Emit Tracing Egde Of Polygon - Skip last line segment", "Draw After Owning Prop",
                           "Draw Blend Mode=Normal", "Add Relative Angle"})
    EXPECT_NE(text.find(line), std::string::npos) << line << "\n" << text;

  CObject* loaded = CreateObjectFromMemory(text.data(), static_cast<uint32_t>(text.size()));
  ASSERT_NE(loaded, nullptr);
  auto* copy = dynamic_cast<CParticleSystem*>(loaded);
  ASSERT_NE(copy, nullptr);
  EXPECT_EQ(copy->m_fHowLongToGenerate, 2.5f);
  EXPECT_EQ(copy->m_GenerateCounts.m_Count, 2u);
  EXPECT_EQ(copy->GetEmitterPolygon().GetCount(), 5u);
  ASSERT_EQ(copy->GetDefinitionCount(), 1u);
  CParticleDefinition* read = copy->GetDefinition(0);
  EXPECT_EQ(read->m_fTimeToLive, 1.5f);
  EXPECT_EQ(read->m_Alphas.m_Count, 3u);
  EXPECT_EQ(read->m_Colours.m_pData[0].GetGreen(), 20);
  EXPECT_EQ(read->m_bIntense, 0);  // follows the blend mode once read
  data = copy->WriteTextToMemory(size);
  // The same text but for the objects' identities, which are the run's own.
  auto withoutIds = [](std::string body) {
    // Erasing stops before the line break, so the next search can resume at the same place. The
    // text is taken by value and the caller's string stays whole.
    for (size_t at = body.find("Object ID="); at != std::string::npos; at = body.find("Object ID=", at))
      body.erase(at, body.find('\n', at) - at);
    return body;
  };
  EXPECT_EQ(withoutIds(std::string(static_cast<const char*>(data), size)), withoutIds(text));
  std::free(data);
  // The loaded system was never put in the list or among the running ones, so the test deletes it.
  // The copy pointer names the same object.
  delete loaded;
}
