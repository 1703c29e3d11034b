// Power-ups, falcons and eggs: two power-up kinds (the shape hint and a falcon egg), the board
// power-up that the level's spawner puts on the glyph, and the falcon generator of the play
// screen with its perch and falcon.
#include <cmath>
#include <cstdio>

#include "ContentKit.h"
#include "game/Conveyor.h"
#include "game/LevelSet.h"
#include "game/LevelStyleSheet.h"
#include "game/TazelData.h"
#include "game/elements/Falcons.h"
#include "game/elements/GamePlayMode.h"
#include "game/elements/GameStateStatements.h"
#include "game/elements/PowerUps.h"
#include "object/ArrayProperty.h"
#include "object/ClassList.h"
#include "playfield/PlayfieldLayer.h"
#include "playfield/PlayfieldLayout.h"
#include "script/PropPluginKinds.h"
#include "script/Script.h"

namespace content {

namespace {

const CColor kClear = CColor::CColorRGBA(0, 0, 0, 0);

// A disc of radius r about the centre of a w x h picture.
bool InDisc(int x, int y, int w, int h, float r) {
  return std::hypot(x - (w - 1) / 2.0f, y - (h - 1) / 2.0f) < r;
}


// The level's power-up entries: {weight, kind name}.
void SetPowerUpChances(CPropTazelLevelStyleSheet* level,
                       const std::vector<std::pair<uint32_t, int32_t>>& entries) {
  ClassInfo* info = level->GetClassInfo();
  for (uint32_t i = 0; i < info->GetPropertyCount(); ++i) {
    auto* list = dynamic_cast<ArrayProperty*>(info->GetProperty(i));
    if (!list ||
        list->GetFieldOffset() != PROPERTY_OFFSET(CPropTazelLevelStyleSheet, m_PowerUpProbabilities.m_Count))
      continue;
    list->SetCount(level, 0);
    list->SetCount(level, static_cast<uint32_t>(entries.size()));
    for (uint32_t e = 0; e < entries.size(); ++e) {
      CPowerUpProbability*& entry = level->m_PowerUpProbabilities.m_pData[e];
      if (!entry) entry = new CPowerUpProbability;
      entry->m_AppearanceProbability = entries[e].first;
      entry->m_PowerUp = static_cast<uint32_t>(entries[e].second);
    }
    return;
  }
  Fail("the level has no power-up chances");
}

// A hover text in the small font, to the right of and above the item it names, in the help
// texts' box so that it reads over the board and the panels, wrapped to a short column.
CPropPluginToolTip* HoverText(const char* text) {
  auto* tip = new CPropPluginToolTip;
  Set(tip, "Display Text", text);
  Set(tip, "Font", "Small White");
  Set(tip, "Offset Position", "18,-22");
  Set(tip, "Max Text Width", "260");
  Set(tip, "Extra Line Height", "4");
  Set(tip, "Print For Help System", "1");
  return tip;
}

}  // namespace

void WritePowerUpFiles() {
  // The perch: a nest of twigs.
  WriteImage("Resources/-Falcon Perch/a.tga", 40, 24, [](int x, int y) {
    const float dy = (y - 16.0f) / 8.0f, dx = (x - 19.5f) / 20.0f;
    if (dx * dx + dy * dy >= 1.0f || y < 8) return kClear;
    return ((x + y) % 5 == 0) ? CColor::CColorRGBA(90, 60, 30, 255) : CColor::CColorRGBA(150, 105, 55, 255);
  });
  // The lights towards the next falcon: none to four of five lit.
  Frames("Falcon Lights", 5, 50, 10, [](int frame, int x, int y) {
    const int light = x / 10;
    if (!InDisc(x % 10, y, 10, 10, 4.0f)) return kClear;
    return light < frame ? CColor::CColorRGBA(255, 220, 80, 255) : CColor::CColorRGBA(70, 60, 40, 255);
  });
  Frames("Falcon Hover", 1, 44, 28, [](int, int x, int y) {
    const bool rim = x < 2 || y < 2 || x >= 42 || y >= 26;
    return rim ? CColor::CColorRGBA(255, 255, 255, 200) : kClear;
  });
  // The falcon on the wing: wings up and down.
  Frames("Falcon Flight", 2, 32, 24, [](int frame, int x, int y) {
    const float wing = frame == 0 ? 4.0f : 18.0f;
    const bool body = InDisc(x, y, 32, 24, 6.0f);
    const bool wings =
        std::fabs(x - 15.5f) < 15.0f && std::fabs(y - wing - (frame == 0 ? 0.0f : 0.0f)) < 2.5f;
    if (body) return CColor::CColorRGBA(120, 80, 40, 255);
    return wings ? CColor::CColorRGBA(90, 60, 30, 255) : kClear;
  });
  Frames("Falcon Attack", 2, 32, 32, [](int frame, int x, int y) {
    const bool body = InDisc(x, y, 32, 32, 7.0f);
    const bool talons = y > 24 && (x % 8) < 2 + frame;
    if (body) return CColor::CColorRGBA(140, 90, 45, 255);
    return talons ? CColor::CColorRGBA(230, 200, 60, 255) : kClear;
  });
  WriteImage("Resources/-Falcon Egg/a.tga", 14, 18, [](int x, int y) {
    const float dx = (x - 6.5f) / 7.0f, dy = (y - 8.5f) / 9.0f;
    return dx * dx + dy * dy < 1.0f ? CColor::CColorRGBA(240, 235, 215, 255) : kClear;
  });
  // The belt pictures of the two kinds: an eye and an egg on a gold coin.
  WriteImage("Resources/-Hint Power Up/a.tga", 28, 28, [](int x, int y) {
    if (!InDisc(x, y, 28, 28, 13.5f)) return kClear;
    if (InDisc(x, y, 28, 28, 4.0f)) return CColor::CColorRGBA(20, 40, 120, 255);
    const float dy = (y - 13.5f) / 6.0f, dx = (x - 13.5f) / 11.0f;
    return dx * dx + dy * dy < 1.0f ? CColor::CColorRGBA(255, 255, 255, 255)
                                    : CColor::CColorRGBA(230, 180, 60, 255);
  });
  WriteImage("Resources/-Egg Power Up/a.tga", 28, 28, [](int x, int y) {
    if (!InDisc(x, y, 28, 28, 13.5f)) return kClear;
    const float dx = (x - 13.5f) / 6.0f, dy = (y - 14.0f) / 8.0f;
    return dx * dx + dy * dy < 1.0f ? CColor::CColorRGBA(240, 235, 215, 255)
                                    : CColor::CColorRGBA(230, 180, 60, 255);
  });
  // The board power-up: a ring that pulses.
  Frames("Board Power Up", 4, 28, 28, [](int frame, int x, int y) {
    const float d = std::hypot(x - 13.5f, y - 13.5f);
    const float radius = 8.0f + frame;
    return std::fabs(d - radius) < 2.0f ? CColor::CColorRGBA(120, 255, 160, 255) : kClear;
  });
  const long rate = 22050;
  WriteBytes("Sounds/Falcons/Attach.wav", PcmWave(Tone(0.12, rate, {660.0, 990.0}, 0.4), rate));
  WriteBytes("Sounds/Falcons/No Falcons.wav", PcmWave(Tone(0.2, rate, {220.0, 180.0}, 0.4), rate));
  WriteBytes("Sounds/Falcons/Egg Bounce.wav", PcmWave(Tone(0.06, rate, {520.0}, 0.3), rate));
  WriteBytes("Sounds/Falcons/Egg Award.wav", PcmWave(Tone(0.25, rate, {784.0, 1046.0, 1318.0}, 0.4), rate));
  WriteBytes("Sounds/Power Ups/Squish.wav", PcmWave(Tone(0.15, rate, {330.0, 660.0}, 0.4), rate));
}

void WritePowerUpObjects() {
  // The kinds. The hint's statement belongs to the shape-hint eye; while that is not built,
  // the kind only scores.
  CPropTazelPowerUpStyleSheet hint;
  Set(&hint, "Conveyor Icon Sequence", "Hint Power Up");
  hint.m_pOnSelectionStatement = dynamic_cast<CStatement*>(
      GetClassList()->CreateObjectByName("CStatementGiveShapeHintingPowerup", 0, -1, false));
  hint.m_pToolTip = HoverText("Shape hint: shows where a carried shape fits");
  Save(&hint, "Resources/PowerUpStyleSheets/Shape Hint.PowerUpStyleSheet");

  CPropTazelPowerUpStyleSheet egg;
  Set(&egg, "Conveyor Icon Sequence", "Egg Power Up");
  auto* award = new CStatementAwardFalcons;
  award->m_pEgg = new CPropTazelFalconEgg;
  Set(award->m_pEgg, "Egg Sequence", "Falcon Egg");
  Set(award->m_pEgg, "Bounce Sound", "Falcons/Egg Bounce");
  Set(award->m_pEgg, "Award Sound", "Falcons/Egg Award");
  egg.m_pOnSelectionStatement = award;
  egg.m_pToolTip = HoverText("Falcon egg: hatches into a falcon at the perch");
  Save(&egg, "Resources/PowerUpStyleSheets/Falcon Egg.PowerUpStyleSheet");

  CPowerUpStyleSheetList& kinds = GetPowerUpStyleSheetList();
  kinds.SetSource("PowerUpStyleSheet", "Resources/PowerUpStyleSheets", 0);
  const int32_t hintKind = kinds.Find("Shape Hint");
  const int32_t eggKind = kinds.Find("Falcon Egg");
  if (hintKind < 0 || eggKind < 0) Fail("the power-up kinds are not in their list");

  // The play screen's falcons: the perch below the belt, falcons in from the left.
  CPlayfieldLayout* play = ContentLayout("PlayGame");
  // A fresh attempt starts with a shape hint on the belt, so the first carried shape can use it.
  CPlayfieldLayer* front = ContentLayer(play, "Front");
  CScript* start = nullptr;
  for (uint32_t i = 0; i < front->GetPropCount() && !start; ++i)
    if (front->GetProp(i)->GetName() == "start play") start = GetPropScript(front->GetProp(i));
  if (!start || start->GetStateCount() == 0) {
    Fail("the play screen has no start script");
  } else {
    auto* give = new CStatementAddPowerupToConveyor;
    give->m_pPowerUp = new CPropTazelPowerUp;
    give->m_pPowerUp->m_Kind = hintKind;
    start->GetState(0)->AddStatement(give);
  }
  ContentLayer(play, "effects");
  auto* generator = new CPropTazelFalconGenerator;
  generator->SetName(DString("falcons"));
  generator->m_PerchPosition = CFloatPair{60.0f, 570.0f};
  generator->m_SpawnPosition = CFloatPair{-40.0f, 320.0f};
  generator->m_ExitPosition = CFloatPair{860.0f, -80.0f};
  Set(generator, "No Falcons Sound", "Falcons/No Falcons");
  Set(generator, "Attach Falcon To Mouse Sound", "Falcons/Attach");
  auto* perch = new CPropTazelFalconPerch;
  Set(perch, "Generated Sequence", "Falcon Perch");
  Set(perch, "Light Sequence", "Falcon Lights");
  Set(perch, "Hover Sequence", "Falcon Hover");
  Set(perch, "Falcon Count Font", "Small White");
  perch->m_LightsPosition = CFloatPair{95.0f, 578.0f};
  perch->m_FontOffset = CFloatPair{0.0f, -28.0f};
  generator->m_pPerchTemplate = perch;
  auto* falcon = new CPropTazelFalcon;
  Set(falcon, "Walk Sequence", "Falcon Flight");
  Set(falcon, "Attack Sequence", "Falcon Attack");
  Set(falcon, "Idle Sequence", "Falcon Flight");
  generator->m_pFalconTemplate = falcon;
  ContentLayer(play, "hud")->AddProp(generator, -1);

  // The board power-up every spawner clones, and the tuning values around power-ups.
  CTazelData& common = ContentTazelData();
  auto* board = new CPropTazelPowerupPowerup;
  Set(board, "On Board Sequence", "Board Power Up");
  Set(board, "Flying To Conveyor Particle System", "Power Up Trail");
  // Long enough for the belt to bring a shape of the cell's kind.
  Set(board, "Max Number Of Seconds Alive", "10");
  SetToolTipOfProp(board, HoverText("Cover this cell with a shape to win a power-up"));
  delete common.m_pPowerupPowerupToClone1;
  common.m_pPowerupPowerupToClone1 = board;
  Set(&common, "Floating Text Font", "Small White");
  Set(&common, "Time For Powerup To Expand", "0.5");
  Set(&common, "Squish Powerup Powerup Audio", "Power Ups/Squish");
  Set(&common, "Powerup Powerup Points", "500");
  Set(&common, "Powerup Points", "250");

  // Every level of the play set spawns board power-ups and brings both kinds, equally often.
  CPropTazelLevelSet* set = HasContentLevelSet("Demo") ? ContentLevelSet("Demo") : nullptr;
  for (uint32_t i = 0; set && i < set->GetNumLevels(); ++i) {
    CPropTazelLevelStyleSheet* level = set->GetLevel(static_cast<int32_t>(i));
    if (!level) continue;
    delete level->m_pPowerUpSpawner;
    level->m_pPowerUpSpawner = new CPowerUpPowerUpSpawner;
    SetPowerUpChances(level, {{20, hintKind}, {20, eggKind}});
  }

  // The play mode: the hint reaches and times the eye reads, and the belt's random shapes.
  CTazelGamePlayMode mode;
  Set(&mode, "Max Distance With Power Up", "90");
  Set(&mode, "Distance Per Angle Difference With Power Up", "0.5");
  Set(&mode, "Max Trash Hint Distance With Power Up", "250");
  Set(&mode, "Max Distance Default", "45");
  Set(&mode, "Distance Per Angle Difference Default", "0.25");
  Set(&mode, "Max Trash Hint Distance Default", "125");
  Set(&mode, "Minimum Eye Frame Index", "4");
  Set(&mode, "Time To Ramp Up", "0.25");
  Set(&mode, "Time To Remain Full", "20");
  Set(&mode, "Time To Decay", "3");
  // Now and then a shape the glyph has no room for, so a belt left alone fills and the trap
  // has something to guard.
  Set(&mode, "Random Shape Must Be Playable", "0");
  Save(&mode, "Resources/PlayModes/Normal.TazelGamePlayMode");
}

}  // namespace content
