// The particle systems and what the tuning data names for a placement: the pieces a fold-out
// makes and breaks, the power build's sounds, the chain lightning's marker, strike and sound,
// the fold-out effects; the sparks of a glyph's win, the fireworks of a level's, the trail of a
// board power-up, and what worms leave behind as they come, eat, split and die.
#include <cmath>
#include <cstdio>
#include <string>
#include <vector>

#include "ContentKit.h"
#include "ScriptKit.h"
#include "game/TazelData.h"
#include "game/elements/Worm.h"
#include "playfield/ParticleSystem.h"

namespace content {

namespace {

// One row of kSystems, which WriteSystem turns into one saved particle system holding a single
// particle definition. Rows are filled by position, so a new or moved field must be changed at the
// same place in each row.
struct SParticlePlan {
  // Becomes the file name and the name other content refers to: renaming "Worm Burst", for
  // example, means changing DressWorm too.
  const char* m_pName;
  float m_fGenerate;  // seconds of generation; 0 or less, one burst
  float m_fRate;      // particles per second (or in the burst)
  float m_fSpeed, m_fSpeedRange;
  float m_fLife, m_fGravity;
  std::vector<const char*> m_Colours;
  std::vector<float> m_Scales;
  const char* m_pEmitFrom;
  float m_fAngleMin, m_fAngleMax;
  float m_fSpread;  // half the emitter's width and height, 0 for the default diamond
};

// clang-format off
const SParticlePlan kSystems[] = {
    {"Glyph Sparks",     1.0f,  90, 140, 60, 1.2f,  80, {"255,250,200,255", "255,200,60,255", "230,90,20,255"}, {1.0f, 0.4f}, "Emit From Inside Polygon", -179, 180, 60},
    {"Win Fireworks",    2.5f,  70, 160, 70, 1.5f, 120, {"255,120,120,255", "255,240,120,255", "120,200,255,255"}, {1.2f, 0.3f}, "Emit From Inside Polygon", -60, 60, 180},
    {"Fold Out Sparks",  0.2f, 120,  70, 50, 0.5f,   0, {"255,255,255,255", "150,190,255,255"}, {0.8f, 0.2f}, "Emit From Particle System Position", -179, 180, 0},
    {"Break Dust",       0.2f, 100,  40, 60, 0.6f,  40, {"200,190,170,255", "120,110,90,255"}, {1.0f, 0.5f}, "Emit From Particle System Position", -179, 180, 0},
    {"Lightning Marker", 9999,  18,  20, 50, 0.4f,   0, {"200,230,255,255", "90,140,255,255"}, {0.6f, 0.1f}, "Emit From Particle System Position", -179, 180, 0},
    {"Lightning Strike", 0.15f, 160, 90, 80, 0.4f,   0, {"255,255,255,255", "140,190,255,255"}, {0.9f, 0.2f}, "Emit From Particle System Position", -179, 180, 0},
    {"Power Up Trail",   0.75f,  60, 25, 40, 0.5f,   0, {"160,255,180,255", "40,160,80,255"}, {0.7f, 0.1f}, "Emit From Particle System Position", -179, 180, 0},
    {"Worm Burst",       0.2f, 110,  80, 60, 0.7f, 160, {"140,220,90,255", "70,110,30,255"}, {0.9f, 0.3f}, "Emit From Particle System Position", -179, 180, 0},
    {"Worm Crumbs",      0.1f,  60,  30, 50, 0.4f, 100, {"170,140,90,255"}, {0.5f, 0.2f}, "Emit From Particle System Position", -179, 180, 0},
};
// clang-format on

std::string Number(float value) {
  // %g keeps at most six significant digits and drops trailing zeros, so 1.2f gives "1.2" and 90
  // gives "90" without the float's rounding noise. The longest such text is well under 32
  // characters.
  char text[32];
  std::snprintf(text, sizeof text, "%g", value);
  return text;
}

// Builds the system in a local object and saves it to its own file; the particle system list reads
// it from that folder afterwards.
void WriteSystem(const SParticlePlan& plan) {
  CParticleSystem system;
  Apply(&system, {{"Generate Counts", Number(plan.m_fRate)},
                  {"How Long To Generate", Number(plan.m_fGenerate)},
                  {"Speed", Number(plan.m_fSpeed)},
                  {"Speed Range", Number(plan.m_fSpeedRange)},
                  {"Angle Range Minimum", Number(plan.m_fAngleMin)},
                  {"Angle Range Maximum", Number(plan.m_fAngleMax)},
                  {"Emit From", plan.m_pEmitFrom}});
  // With a spread of 0 the emitter polygon stays as the constructor made it. Otherwise its corners
  // are cleared first, so that the new rectangle replaces them instead of being added to them.
  if (plan.m_fSpread > 0.0f) {
    // The rectangle is twice as wide as it is high: a spread of 60 gives corners from (-60, -30)
    // to (60, 30), and 180 gives a strip 360 wide and 180 high.
    const float w = plan.m_fSpread, h = plan.m_fSpread * 0.5f;
    Polygon2D& emitter = system.GetEmitterPolygon();
    emitter.Clear();
    const FPoint corners[4] = {{-w, -h}, {w, -h}, {w, h}, {-w, h}};
    emitter.AppendPoints(corners, 4);
    emitter.Close();
  }
  CObject* definition = Make("CParticleDefinition", {{"Time To Live", Number(plan.m_fLife)},
                                                     {"Sequence", "ParticleBasicBlur"},
                                                     {"Draw Blend Mode", "Intense"},
                                                     {"Gravity", Number(plan.m_fGravity)},
                                                     {"Alphas", "255"},
                                                     {"Alphas", "0"}});
  // Colours and scales go in one value at a time under the same property name, in the row's order,
  // because their number varies: "Worm Crumbs" has one colour, "Win Fireworks" three.
  for (const char* colour : plan.m_Colours) Apply(definition, {{"Colors", colour}});
  for (float scale : plan.m_Scales) Apply(definition, {{"Scales", Number(scale)}});
  // Attached only once its colours and scales are set, and before the save, so that the file holds
  // the finished definition.
  Apply(&system, {{"Particle Definitions", definition}});
  Save(&system, std::string("Resources/ParticleSystems/") + plan.m_pName + ".ParticleSystem");
}

// The name carries its subfolder, as in "Game/Power Build". Calls belong in the files step, before
// BuildListsFromFiles scans the Sounds folder.
void Sound(const char* name, double seconds, const std::vector<double>& notes, double volume = 0.35) {
  const long rate = 22050;
  WriteBytes(std::string("Sounds/") + name + ".wav", PcmWave(Tone(seconds, rate, notes, volume), rate));
}

}  // namespace

// Looks a system up by name for content that stores its index. Index 0 is refused as well as a
// negative one, since the first place belongs to "!None". A failed lookup is reported but the
// index is still returned, so the caller carries on with it. The list must have its source first,
// which WriteParticleObjects sets.
int32_t ParticleSystem(const char* name) {
  const int32_t index = GetParticleSystemList().Find(name);
  if (index <= 0) Fail(std::string("no particle system ") + name);
  return index;
}

void WriteParticleFiles() {
  // The fold-out effects: a ring that opens, in three sizes.
  const struct {
    const char* name;
    int size;
  } effects[] = {{"Fold Out Small", 32}, {"Fold Out Medium", 48}, {"Fold Out Large", 64}};
  for (const auto& effect : effects)
    for (int frame = 0; frame < 6; ++frame) {
      char path[96];
      // The two-digit frame number keeps the files in playing order when sorted by name. The
      // folder's leading dash is not part of the name used in references, which is plain "Fold Out
      // Small".
      std::snprintf(path, sizeof path, "Resources/-%s/f%02d.tga", effect.name, frame);
      const float half = effect.size / 2.0f;
      // Grows from 30% of the half size to all of it: at size 32 from 4.8 to 16 pixels. The 5 is
      // the last frame's number and must follow the loop's frame count.
      const float radius = half * (0.3f + 0.7f * frame / 5.0f);
      WriteImage(path, effect.size, effect.size, [&](int x, int y) {
        // The half pixel measures from pixel centres, so the ring is symmetric: at size 32,
        // columns 15 and 16 lie at -0.5 and +0.5.
        const float d = std::hypot(x - half + 0.5f, y - half + 0.5f);
        // Fades from 220 in the first frame to 45 in the sixth. An eighth frame would reach -25,
        // which wraps to 231 in a byte.
        const auto alpha = static_cast<uint8_t>(220 - frame * 35);
        return std::fabs(d - radius) < 2.5f ? CColor::CColorRGBA(190, 220, 255, alpha)
                                            : CColor::CColorRGBA(0, 0, 0, 0);
      });
    }
  Sound("Game/Power Build", 0.2, {523.3, 784.0});
  Sound("Game/Piece Made", 0.08, {987.8});
  Sound("Game/Piece Broken", 0.12, {246.9, 196.0});
  Sound("Game/Lightning Strike", 0.35, {1760.0, 880.0, 1318.5}, 0.3);
  Sound("Game/Rank Scribe", 0.6, {392.0, 523.3}, 0.3);
  Sound("Game/Rank Priest", 0.8, {392.0, 523.3, 659.3, 784.0}, 0.3);
  Sound("Game/Fanfare", 1.2, {523.3, 659.3, 784.0, 1046.5, 784.0, 1046.5}, 0.3);
  Sound("Worms/Spawn", 0.2, {180.0, 240.0});
  Sound("Worms/Munch", 0.06, {140.0});
  Sound("Worms/Swallow", 0.15, {200.0, 120.0});
  Sound("Worms/Split", 0.2, {300.0, 200.0, 300.0});
  Sound("Worms/Death", 0.4, {220.0, 165.0, 110.0});
  Sound("Worms/Squish", 0.15, {90.0, 70.0});
}

// The order matters: the systems are saved, then the list is pointed at their folder, and only
// then are they referred to by name.
void WriteParticleObjects() {
  for (const SParticlePlan& plan : kSystems) WriteSystem(plan);
  GetParticleSystemList().SetSource("ParticleSystem", "Resources/ParticleSystems", 0);

  CTazelData& common = ContentTazelData();
  // "Game/Piece Made Rising" and "Game/Piece Broken Soft" are not files WriteParticleFiles makes
  // but names of audio objects, so the audio list must already hold them. The changes stay in
  // memory until main calls SaveContentTazelData.
  Apply(&common, {{"Shape Power Build Power Up", "Game/Power Build"},
                  {"Shape Power Build Create", "Game/Piece Made Rising"},
                  {"Shape Power Build Destroy", "Game/Piece Broken Soft"},
                  {"Create Particles", "Fold Out Sparks"},
                  {"Destroy Particles", "Break Dust"},
                  {"Chain Lightning Marker Particles", "Lightning Marker"},
                  {"Chain Lightning Strikes Particles", "Lightning Strike"},
                  {"Lightning Strike Sound", "Game/Lightning Strike"},
                  {"Fold Out Small Marker", "Fold Out Small"},
                  {"Fold Out Medium Marker", "Fold Out Medium"},
                  {"Fold Out Large Marker", "Fold Out Large"},
                  {"Fold Out Small Effect", "Fold Out Small"},
                  {"Fold Out Medium Effect", "Fold Out Medium"},
                  {"Fold Out Large Effect", "Fold Out Large"},
                  {"Rank Voice Overs", "Game/Rank Scribe"},
                  {"Rank Voice Overs", "Game/Rank Priest"},
                  // Reaching the end of Tutankhamun, and of the last bonus set, is told with a fanfare.
                  {"Unlocked Last Tut Level", PlaySound("Game/Fanfare")},
                  {"Unlocked Last Bonus Level", PlaySound("Game/Fanfare")}});
}

// What worms leave behind, named by the worm kind the worms area writes.
void DressWorm(CTazelWormStyleSheet& worm) {
  // Changes the sheet in place and does not save it. Call it after WriteParticleObjects, so that
  // the particle names can be found. "Worms/Munching" and "Worms/Squished" are audio object names,
  // distinct from the files "Munch" and "Squish".
  Apply(&worm, {{"Spawn Particles", "Worm Crumbs"},
                {"Spawn Sound", "Worms/Spawn"},
                {"Eating Particles", "Worm Crumbs"},
                {"Eating Sound", "Worms/Munching"},
                {"Finish Eating Particles", "Worm Crumbs"},
                {"Finish Eating Sound", "Worms/Swallow"},
                {"Split Particles", "Worm Burst"},
                {"Split Sound", "Worms/Split"},
                {"Death Particles", "Worm Burst"},
                {"Death Sound", "Worms/Death"},
                {"Squish Particles", "Worm Burst"},
                {"Squish Sound", "Worms/Squished"}});
}

}  // namespace content
