// The glyph editor's palettes beside its tools: the paint colour's swatch held, a sample of the
// outline and fill that new shapes take, the particle effects a marker can carry with a preview
// of the chosen one.
#include <string>

#include "ContentKit.h"
#include "ScriptKit.h"
#include "playfield/ParticlePlugin.h"
#include "playfield/PlayfieldLayer.h"
#include "playfield/PlayfieldLayout.h"
#include "script/PolygonProps.h"
#include "script/PropButton.h"
#include "script/PropShape.h"
#include "script/PropText.h"
#include "script/Script.h"

namespace content {

namespace {

constexpr int kColumnC = 745;

CPropButton* PaletteButton(const char* name, const char* label, int x, int y, float halfWidth,
                           CStatement* onRelease) {
  CPropButton* button = Button(name, label, x, y, onRelease);
  Rectangle(button, -halfWidth, -13.0f, halfWidth, 13.0f);
  for (const char* font : {"Normal Text Font", "Mouse Over Text Font", "Mouse Pressed Text Font"})
    Set(button, font, "Editor Small");
  for (const char* offset : {"Normal Text Offset", "Mouse Over Text Offset", "Mouse Pressed Text Offset"})
    Set(button, offset, "0,-9");
  return button;
}

// A state that runs its statements again and again, a fifth of a second apart.
CScript* Every(std::initializer_list<CStatement*> statements) {
  CStatement* again = Seq(statements);
  return Script({State("Follow", {again, Wait(0.2f), ToState("Follow")})});
}

void WriteSwatchHolds(CPlayfieldLayer* panel) {
  for (uint32_t i = 0; i < panel->GetPropCount(); ++i) {
    auto* swatch = dynamic_cast<CPropButton*>(panel->GetProp(i));
    if (swatch && std::string(swatch->GetName().GetText()).rfind("colour swatch", 0) == 0)
      Apply(swatch, {{"Force Sticky Select When", Ex("CExpressionIsMyColorTheEditorColor")}});
  }
}

// What a new shape looks like: the outline of the last shape picked up, filled with the paint
// colour.
void WriteOutlineSample(CPlayfieldLayer* panel) {
  auto* sample = static_cast<CPropShape*>(Make("CPropShape"));
  sample->SetName(DString("outline sample"));
  sample->SetInitialPositionInt({kColumnC, 80});
  CShape2D outline{1, 10};
  outline.MoveTo(-30.0f, -12.0f);
  outline.LineTo(30.0f, -12.0f);
  outline.LineTo(30.0f, 12.0f);
  outline.LineTo(-30.0f, 12.0f);
  outline.ClosePolygon();
  sample->SetShape(outline);
  SetPropScript(sample, Every({St("CStatementSetMyLineWidthToEditorLineWidth"),
                               St("CStatementSetMyOutlineColorToEditorOutlineColor"),
                               St("CStatementSetMyColorToEditorColor")}));
  panel->AppendProp(sample);
  panel->AppendProp(Text("Outline Label", "New shapes", kColumnC, 50, "Editor Small"));
}

// Each effect button carries its effect; the preview takes whichever the editor holds.
void WriteParticlePalette(CPlayfieldLayer* panel) {
  // Labels short enough for the column at the screen's edge.
  const char* const effects[][2] = {
      {"Fold Out Sparks", "Fold sparks"}, {"Power Up Trail", "Power trail"}, {"Worm Crumbs", "Worm crumbs"}};
  int y = 340;
  for (const auto& [effect, label] : effects) {
    CPropButton* button = PaletteButton((std::string("effect ") + effect).c_str(), label, kColumnC, y, 50.0f,
                                        St("CStatementSetEditorParticleIndexToMyParticleIndex"));
    if (CPropPluginParticleSystem* plugin = CPropPluginParticleSystem::FindForProp(button, true))
      plugin->m_ParticleSystem = static_cast<uint32_t>(ParticleSystem(effect));
    panel->AppendProp(button);
    y += 30;
  }
  auto* preview = static_cast<CProp*>(Make("CPropPositionMarker"));
  preview->SetName(DString("effect preview"));
  preview->SetInitialPositionInt({kColumnC, 530});
  SetPropScript(preview, Every({St("CStatementSetMyParticleIndexToEditorParticleIndex")}));
  panel->AppendProp(preview);
}

}  // namespace

void WriteEditorPalettes() {
  CPlayfieldLayer* panel = ContentLayer(ContentLayout("EditorGlyphs"), "Editor Panel");
  WriteSwatchHolds(panel);
  WriteOutlineSample(panel);
  WriteParticlePalette(panel);
}

}  // namespace content
