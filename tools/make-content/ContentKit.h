// The content tool's shared kit: writing objects, images and sounds, building props, and the
// layouts and level sets that several areas of the content fill before they are saved once.
#pragma once

#include <cstdint>
#include <functional>
#include <initializer_list>
#include <string>
#include <vector>

#include "blit/Color.h"

class CObject;
class CPropPolygon;
class CPropPolygonFilled;
class CPropText;
class CPropButton;
class CStatement;
class CExpression;
class CPlayfieldLayer;
class CPlayfieldLayout;
class CPropTazelLevelSet;
class CTazelData;
class CTazelWormStyleSheet;

namespace content {

extern int g_Failures;

void MakeParent(const std::string& path);
void Fail(const std::string& what);
// Sets a property from its text form, as a data file would.
void Set(CObject* object, const char* property, const char* text);
void Save(CObject* object, const std::string& path);
void WriteBytes(const std::string& path, const std::string& bytes);

using Painter = std::function<CColor(int x, int y)>;
void WriteImage(const std::string& path, int width, int height, const Painter& paint);
// The pictures "f00.tga" onwards of the sequence "-<sequence>".
void Frames(const char* sequence, int count, int width, int height,
            const std::function<CColor(int frame, int x, int y)>& paint);
CColor ArrowPixel(int x, int y, const CColor& fill);
// A sequence whose hot spot is its top left corner rather than its middle ("Properties.txt"
// beside its pictures).
void SetTopLeftHotSpot(const std::string& sequence);
void MakeCursor(const std::string& name, const CColor& fill);

std::vector<float> Tone(double seconds, long rate, const std::vector<double>& notes, double volume);
std::string PcmWave(const std::vector<float>& samples, uint32_t rate);
std::string OggVorbis(const std::vector<float>& samples, long rate);

void Rectangle(CPropPolygon* prop, float left, float top, float right, float bottom);
CPropPolygonFilled* Panel(const char* name, float left, float top, float right, float bottom,
                          const char* colour);
CPropText* Text(const char* name, const char* text, int x, int y, const char* font);
// A 200 x 50 button centred on (x, y) whose release runs the statement.
CPropButton* Button(const char* name, const char* label, int x, int y, CStatement* onRelease);
CPlayfieldLayer* Layer(const char* name);

// Layouts name each other by list index, so every layout exists (empty) before any is filled.
// An area names its layouts with a namespace-scope LayoutNames; main saves them all empty, then
// the areas fill them through ContentLayout and SaveContentLayouts writes each once.
struct LayoutNames {
  LayoutNames(std::initializer_list<const char*> names);
};
void SaveEmptyLayouts();
int32_t LayoutIndex(const char* name);
CPlayfieldLayout* ContentLayout(const char* name);
// The layout's layer of that name, appended if it has none yet.
CPlayfieldLayer* ContentLayer(CPlayfieldLayout* layout, const char* name);
void SaveContentLayouts();
// Puts a layout of the area's own making in the place of the named one.
void ReplaceContentLayout(const char* name, CPlayfieldLayout* layout);
// A screen over the play screen, which stays drawn below it: its "Background" layer is never
// flattened, and only keeps the input from the board. A band with the caption on its "Front".
CPlayfieldLayout* Overlay(const char* name, const char* caption);

// A font of the content's family ("Resources/Fonts/<name>.FONT.TXT"); written with the files.
void WriteFont(const char* name, const char* pointSize, const char* colour);

// The game's common tuning values ("CommonTazelData"), which areas set and main saves once.
CTazelData& ContentTazelData();
void SaveContentTazelData();

// A level set of the content, made on first use and saved once at the end into
// "Resources/LevelSets".
CPropTazelLevelSet* ContentLevelSet(const char* name);
void SaveContentLevelSets();

// The areas of the content, each in its own file. Files (images, sounds) are written before the
// lists are scanned; objects (style sheets, layouts, level sets) after.
void WritePlayFiles();
void WritePlayObjects();
void WriteWormFiles();
void WriteWormObjects();
void WriteFlowFiles();
void WriteFlowObjects();
void WriteElementFiles();
void WriteElementObjects();
void WritePowerUpFiles();
void WritePowerUpObjects();
void WriteLevelSetWindowFiles();
void WriteLevelSetWindowObjects();
void WriteEditorFiles();
void WriteEditorObjects();
// The glyph editor's palettes; after the editor's panel and the particles.
void WriteEditorPalettes();
void WritePlayerFiles();
void WritePlayerObjects();
// "Audio.txt", written with the files; checked once the audio list has read it.
void WriteAudioFiles();
void WriteCreditsFiles();
void WriteCreditsObjects();
// The start-up picture's overlays and their letter pictures.
void WriteSplashFiles();
void WriteSplashObjects();
// The play screen's torches.
void WriteDecorFiles();
void WriteDecorObjects();
// The main menu's drawn title frame and the options' hover texts.
void WriteMenuShapeFiles();
void WriteMenuShapeObjects();
void CheckAudioObjects();
// The screens' music, credits, statistics, pause and developers' panel; after the players' area.
void WriteShowFiles();
void WriteShowObjects();

// What the menu's "Play" does: with no player, the players' screen; with a suspended game, the
// offer to go on with it; else the player's current level.
CStatement* PlayChoice();
// True while the current level set is one of the story or bonus sets; "Next" after a win.
CExpression* InStorySets();
CStatement* NextLevel();

// The obelisk at the right of the board: its base's place, where the tower stands at 0 % and how
// far it rises, and the tower picture's height (drawn about its middle, with its tip at the top).
// The pulley's rope runs to that tip.
constexpr int kObeliskX = 725, kObeliskY = 420;
constexpr int kObeliskPeek = -20, kObeliskRise = 200, kObeliskTowerHeight = 260;

// The pulley that a glyph's completion or the obelisk's boost sends to raise the obelisk.
CObject* Pulley();
// The speed change of the "Slow Time" power-up.
CStatement* SlowTime();
// The sets of the levels area with their numbers of levels, story and bonus sets first.
const std::vector<std::pair<std::string, int>>& LevelSetSizes();
void WriteLevelFiles();
void WriteLevelObjects();
// The power-up kinds that the levels bring besides the hint and the egg; before the power-ups
// area, which names kinds by their places in the list.
void WriteLevelPowerUpKinds();
void WriteTutorialFiles();
void WriteTutorialObjects();
// A copy of the play screen with the lesson over it, once every area has filled the play screen.
void WriteTutorialPlayScreen();
void WriteParticleFiles();
void WriteParticleObjects();
// The index of a particle system the particles area wrote; a failure when there is none.
int32_t ParticleSystem(const char* name);
// Gives the worm kind its particles and sounds.
void DressWorm(CTazelWormStyleSheet& worm);

// Whether an area made the level set already (ContentLevelSet would make it).
bool HasContentLevelSet(const char* name);

}  // namespace content
