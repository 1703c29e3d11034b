// The game's flow: ranks, the story and bonus sets, level select, options and tutorials.
#include <cmath>
#include <cstdio>
#include <memory>
#include <string>
#include <vector>

#include "ContentKit.h"
#include "ScriptKit.h"
#include "game/manager/GameManager.h"
#include "frame/SequenceList.h"
#include "game/BoardPrimitive.h"
#include "game/GlyphStyleSheet.h"
#include "game/LevelSet.h"
#include "game/LevelSetContent.h"
#include "game/LevelSetMap.h"
#include "game/LevelStyleSheet.h"
#include "game/elements/GameStateStatements.h"
#include "game/elements/TazelRank.h"
#include "player/PlayerVocabulary.h"
#include "playfield/PlayfieldLayer.h"
#include "playfield/PlayfieldLayout.h"
#include "playfield/QualityLevel.h"
#include "playfield/TutorialMovie.h"
#include "script/FlowStatements.h"
#include "script/PolygonProps.h"
#include "script/PropButton.h"
#include "script/PropFrameSequence.h"
#include "script/PropText.h"
#include "script/SmallProps.h"

namespace content {

namespace {

// The same three names are passed to ContentLayout through Screen, and to LayoutIndex through
// Goto, so a layout renamed here has to be renamed in those calls too.
const LayoutNames kFlowLayouts{"LevelSelect", "Options", "Tutorial"};

// Holds no level count of its own. Levels() looks it up by name on each call, so the pictures,
// markers and voice-overs follow LevelSetSizes() when a set grows or shrinks.
struct SetInfo {
  const char* m_Name;
  double m_Note;  // the voice-overs' pitch
  // A name that LevelSetSizes() does not list gives 0, and the loops over levels then simply write
  // nothing for that set.
  int Levels() const {
    for (const auto& [name, levels] : LevelSetSizes())
      if (name == m_Name) return levels;
    return 0;
  }
};
// The progression statements find these by name; the story sets first, and the map shows them.
const SetInfo kSets[] = {{"Anubis", 330.0},      {"Isis", 392.0},   {"Ra", 440.0},
                         {"Tutankhamun", 494.0}, {"Bonus1", 523.0}, {"Bonus2", 587.0}};
// Kept out of kSets so that it gets no row on the map; WriteVoiceOvers adds it to its own copy of
// the list.
const SetInfo kTutorialSet = {"Tutorial", 294.0};
// Sizes both the path pictures and the array of pieces in WriteLevelSelect. No set in kSets may
// have more levels than this, because that many entries are read from the array.
constexpr int kMostLevels = 6;

// The map: a row per set, the level markers along it.
constexpr int kMapLeft = 220;
constexpr int kMapTop = 150;
// Six rows put the last set at 150 + 5 * 55 = 425, which leaves room above the Play button at 490.
constexpr int kRowHeight = 55;
// The path pictures are drawn to this spacing too, so markers and paths move together. The sixth
// marker stands at 220 + 5 * 95 = 695, inside the 800 wide screen.
constexpr int kMarkerGap = 95;

// Sixteen characters hold any 32-bit int: at most ten digits, a sign and the closing zero.
std::string Number(int value) {
  char text[16];
  std::snprintf(text, sizeof text, "%d", value);
  return text;
}

// Alpha 0, for the pixels where whatever lies behind a picture should show through.
CColor Clear() { return CColor::CColorRGBA(0, 0, 0, 0); }

// Writes four portraits, "Rank 1 Man" to "Rank 2 Woman", and the frame. WriteRankSheets builds the
// same names again from the rank number, so both places must agree.
void WriteRankPictures() {
  // Two ranks: a plain and a crowned head, a man's and a woman's, and one shared frame.
  for (int rank = 0; rank < 2; ++rank) {
    for (int female = 0; female < 2; ++female) {
      const std::string name = "Rank " + Number(rank + 1) + (female ? " Woman" : " Man");
      WriteImage("Resources/-" + name + "/a.tga", 64, 64, [rank, female](int x, int y) {
        // 31.5 is the middle of a picture 64 pixels wide, between columns 31 and 32, which keeps
        // the head symmetrical.
        const float head = std::hypot(x - 31.5f, y - 26.0f);
        // The shoulders widen by 0.9 pixels a side with each row down: about 8 either side of the
        // middle at row 43, and 26 at row 63.
        const bool body = y > 42 && std::fabs(x - 31.5f) < (y - 34) * 0.9f;
        // The integer division cuts the row into bands four pixels wide and keeps every second
        // one. Within 12 pixels of the middle that leaves three prongs, at columns 24-27, 32-35
        // and 40-43. They end at row 13, and the head starts at row 14.
        const bool crown = rank == 1 && y >= 6 && y < 14 && std::fabs(x - 31.5f) < 12 && (x / 4) % 2 == 0;
        if (crown) return CColor::CColorRGBA(255, 214, 80, 255);
        if (head < 13.0f) return CColor::CColorRGBA(220, 170, 120, 255);
        if (body)
          return female ? CColor::CColorRGBA(200, 90, 150, 255) : CColor::CColorRGBA(70, 110, 200, 255);
        return Clear();
      });
    }
  }
  // Only a rim two pixels wide is painted. The rest stays clear, because the sheets use this as an
  // overlay and the portrait has to remain visible.
  WriteImage("Resources/-Rank Frame/a.tga", 64, 64, [](int x, int y) {
    const bool rim = x < 2 || y < 2 || x >= 62 || y >= 62;
    return rim ? CColor::CColorRGBA(255, 214, 120, 255) : Clear();
  });
}

void WriteSliderPictures() {
  // The size matches the Width and Height that Slider() gives the prop, so change them together.
  WriteImage("Resources/-Slider Groove/a.tga", 420, 24, [](int x, int y) {
    const bool rim = y == 9 || y == 14 || x == 0 || x == 419;
    // Rows outside the groove are cleared before the rim colour is used. Otherwise the end
    // columns, which count as rim at any height, would be painted over all 24 rows.
    if (y < 9 || y > 14) return Clear();
    return rim ? CColor::CColorRGBA(120, 160, 220, 255) : CColor::CColorRGBA(30, 50, 90, 255);
  });
  SetTopLeftHotSpot("Slider Groove");
  // As tall as the groove picture, 24 rows, so the thumb stands out above and below the thin
  // groove line.
  WriteImage("Resources/-Slider Thumb/a.tga", 30, 24, [](int x, int y) {
    const bool rim = x == 0 || y == 0 || x == 29 || y == 23;
    return rim ? CColor::CColorRGBA(40, 60, 120, 255) : CColor::CColorRGBA(230, 200, 110, 255);
  });
}

void WriteMapPictures() {
  // Path piece i runs from the first marker to marker i.
  for (int piece = 0; piece < kMostLevels; ++piece) {
    // The 12 extra pixels are one marker's width, half beyond each end. Piece 0 is 12 wide and
    // covers just the first marker; piece 5 is 5 * 95 + 12 = 487 wide.
    const int width = piece * kMarkerGap + 12;
    WriteImage("Resources/-Map Path " + Number(piece + 1) + "/a.tga", width, 12,
               [](int, int y) { return y >= 3 && y < 9 ? CColor::CColorRGBA(230, 190, 90, 255) : Clear(); });
    SetTopLeftHotSpot("Map Path " + Number(piece + 1));
  }
  WriteImage("Resources/-Map Marker/a.tga", 12, 12, [](int x, int y) {
    return std::hypot(x - 5.5f, y - 5.5f) < 6.0f ? CColor::CColorRGBA(240, 200, 90, 255) : Clear();
  });
  // Same disc as the open marker in a darker colour, so a marker keeps its shape and place when
  // its level opens.
  WriteImage("Resources/-Map Marker Locked/a.tga", 12, 12, [](int x, int y) {
    return std::hypot(x - 5.5f, y - 5.5f) < 6.0f ? CColor::CColorRGBA(90, 70, 40, 255) : Clear();
  });
  // The walker bobs in four frames.
  for (int frame = 0; frame < 4; ++frame) {
    // Frames 0 to 3 get a lift of 0, 1, 2 and 1, so the loop returns to frame 0 without a jump.
    const float lift = frame < 2 ? static_cast<float>(frame) : static_cast<float>(4 - frame);
    WriteImage("Resources/-Map Walker/f0" + Number(frame) + ".tga", 16, 24, [lift](int x, int y) {
      // Adding the lift to y moves the centre of the head up from row 5 to row 5 - lift; the
      // body's limits move up by the same amount, so the two stay together.
      const float head = std::hypot(x - 7.5f, y - 5.0f + lift);
      const bool body = y > 9 - lift && y < 22 - lift && x > 4 && x < 11;
      if (head < 4.0f) return CColor::CColorRGBA(250, 230, 200, 255);
      return body ? CColor::CColorRGBA(250, 120, 60, 255) : Clear();
    });
  }
}

void WriteVoiceOvers() {
  const long rate = 22050;
  // A copy, so that the tutorial set can be added without giving it a place in kSets.
  std::vector<SetInfo> sets(std::begin(kSets), std::end(kSets));
  sets.push_back(kTutorialSet);
  for (const SetInfo& set : sets)
    for (int level = 0; level < set.Levels(); ++level) {
      // A short phrase per level: the set's note, then one step higher per level.
      const double step = std::pow(2.0, (level + 2) / 12.0);
      // Files count levels from 1 while the loop counts from 0. Level 0 of Anubis becomes "Anubis
      // 1.wav", with 330 Hz followed by a note two semitones higher, 330 * 2^(2/12), about 370 Hz.
      // Level 5 would rise seven semitones, to about 494 Hz.
      WriteBytes(std::string("Sounds/VoiceOvers/") + set.m_Name + " " + Number(level + 1) + ".wav",
                 PcmWave(Tone(0.6, rate, {set.m_Note, set.m_Note * step}, 0.3), rate));
    }
}

// The layout's name is turned into an index here, while the content is being built, and the
// statement carries only that index.
CStatementGotoPlayfieldLayout* Goto(const char* layout) {
  auto* go = new CStatementGotoPlayfieldLayout;
  go->m_Playfield = LayoutIndex(layout);
  return go;
}

// Levels are counted from 0 within their set, so "0" is the one that players see as level 1.
CStatementUnlockLevel* UnlockFirstLevel(const char* set) {
  auto* unlock = new CStatementUnlockLevel;
  Set(unlock, "Level Set Name", set);
  Set(unlock, "Level In Set", "0");
  return unlock;
}

void AddBackButton(CPlayfieldLayout* layout) {
  ContentLayer(layout, "Front")->AppendProp(Button("Back", "Back", 400, 550, Goto("MenuMain")));
}

// Starts a screen with a backdrop and a title centred at 400. Callers ask for the "Front" layer
// again by name to add their own props beside the title.
CPlayfieldLayout* Screen(const char* name, const char* title, const char* ground) {
  CPlayfieldLayout* layout = ContentLayout(name);
  ContentLayer(layout, "Background")->AppendProp(Panel("Backdrop", 0, 0, 800, 600, ground));
  ContentLayer(layout, "Front")->AppendProp(Text("Title", title, 400, 40, "Small White"));
  return layout;
}

void WriteRankSheets() {
  struct Rank {
    const char* m_File;
    const char* m_Male;
    const char* m_Female;
    const char* m_Description;
  };
  // The order matters: row r is paired with the pictures numbered r + 1, so the crowned head goes
  // to the priest. Moving a row gives its titles to the other portrait.
  const Rank ranks[] = {{"1 Scribe", "Scribe", "Scribe", "Keeps the records of the temple."},
                        {"2 Priest", "High Priest", "High Priestess", "Reads the glyphs of the gods."}};
  for (int r = 0; r < 2; ++r) {
    // A fresh sheet for each rank, so no value carries over from the one before.
    CTazelRankStyleSheet sheet;
    const std::string pictures = "Rank " + Number(r + 1);
    Set(&sheet, "Male Base Sequence", (pictures + " Man").c_str());
    Set(&sheet, "Female Base Sequence", (pictures + " Woman").c_str());
    Set(&sheet, "Male Overlay Sequence", "Rank Frame");
    Set(&sheet, "Female Overlay Sequence", "Rank Frame");
    Set(&sheet, "Male Title", ranks[r].m_Male);
    Set(&sheet, "Female Title", ranks[r].m_Female);
    Set(&sheet, "Male Description", ranks[r].m_Description);
    Set(&sheet, "Female Description", ranks[r].m_Description);
    Save(&sheet, std::string("Resources/RankStyleSheets/") + ranks[r].m_File + ".TazelRankStyleSheet");
  }
}

void WriteLevelSelect() {
  // The sets are saved at the end; the map names them before that. Item 0 is "!None", as in
  // the game's list, so that every set's reference is written by its name.
  if (GetLevelSetList().Find("!None") < 0) GetLevelSetList().AddEntry(DString("!None"));
  // A set is added only if Find does not know it yet, so sets already in the list are not entered
  // twice.
  for (const SetInfo& info : kSets)
    if (GetLevelSetList().Find(info.m_Name) < 0) GetLevelSetList().AddEntry(DString(info.m_Name));
  CPlayfieldLayout* layout = Screen("LevelSelect", "Choose your way", "30,24,16,255");
  CPlayfieldLayer* map = ContentLayer(layout, "Map");
  const int32_t markerPicture = GetSequenceList().Find("Map Marker");
  int32_t pieces[kMostLevels];
  // Entry i is the path that reaches marker i, so the array has to stay in order of length.
  for (int i = 0; i < kMostLevels; ++i)
    pieces[i] = GetSequenceList().Find(("Map Path " + Number(i + 1)).c_str());
  for (int s = 0; s < 6; ++s) {
    const SetInfo& info = kSets[s];
    (void)markerPicture;
    // Label, path and markers of a set all take their height from this one value; for Ra, s is 2
    // and y is 260.
    const int y = kMapTop + s * kRowHeight;
    map->AppendProp(
        Text((std::string(info.m_Name) + " Label").c_str(), info.m_Name, 110, y - 10, "Small Blue"));
    auto* paths = new CPropTazelMapPaths;
    paths->SetName((std::string(info.m_Name) + " Path").c_str());
    Set(paths, "Name Of Path", info.m_Name);
    // Passes only as many pieces as the set has levels, so the path cannot run on past its last
    // marker.
    paths->SetPieces(pieces, static_cast<uint32_t>(info.Levels()));
    // The path pictures have their hot spot at the top left. Moving them by half of their 12 pixel
    // height and end width puts the line through the middle of the markers.
    paths->SetInitialPositionInt({kMapLeft - 6, y - 6});
    map->AppendProp(paths);
    // The walker stands on "<set><level + 1>"; each marker is a dot that plays its level once it
    // is open.
    for (int level = 0; level < info.Levels(); ++level) {
      const std::string name = std::string(info.m_Name) + Number(level + 1);
      // The name counts from 1, but the position and the level index count from 0. The third
      // marker of Isis is "Isis3", stands at 220 + 2 * 95 = 410 and chooses level index 2. The set
      // and level are chosen and the mode set to idle before the sequence goes to the play screen.
      CPropButton* marker =
          Button(name.c_str(), "", kMapLeft + level * kMarkerGap, y,
                 Seq({St("CStatementSetGameManagerLevelSet", {{"Level Set", info.m_Name}}),
                      St("CStatementSetCurrentEditingLevel", {{"Level Index", Num(float(level))}}),
                      SetMode(CGameManager::MODE_IDLE), Goto("PlayGame")}));
      // An area of 18 by 18 around a dot of 12, so the pointer need not hit the dot exactly.
      Rectangle(marker, -9.0f, -9.0f, 9.0f, 9.0f);
      // The lock test takes the same set name and the same level counted from 0 as the marker's
      // action, so the level that is tested is the level that is played. The lock is an expression
      // rather than a value fixed here, so it can follow the player's progress.
      Apply(marker, {{"Normal Fill Polygon", 0},
                     {"Over Fill Polygon", 1},
                     {"Press Fill Polygon", 1},
                     {"Over Polygon Color", "255,255,255,60"},
                     {"Normal Sequence", "Map Marker"},
                     {"Disabled Sequence", "Map Marker Locked"},
                     {"Disabled Color", "255,255,255,255"},
                     {"Disable If", Ex("CExpressionIsLevelLocked",
                                       {{"Level Set Name", info.m_Name}, {"Level In Set", level}})}});
      map->AppendProp(marker);
    }
  }
  auto* walker = new CPropTazelMapWalker;
  walker->SetName("Walker");
  Set(walker, "Sequence", "Map Walker");
  walker->SetInitialPositionInt({kMapLeft - 8, kMapTop - 26});
  map->AppendProp(walker);

  // Level 0 of each story set is open to every player; the choice then picks the set and level.
  auto* play = new CStatementSequence;
  // Tutankhamun and the two bonus sets are not unlocked by this button.
  for (const char* set : {"Anubis", "Isis", "Ra"}) play->AddStatement(UnlockFirstLevel(set));
  play->AddStatement(new CStatementSelectLevelForPlay);
  play->AddStatement(SetMode(CGameManager::MODE_IDLE));
  play->AddStatement(Goto("PlayGame"));
  ContentLayer(layout, "Front")->AppendProp(Button("Play Level", "Play", 400, 490, play));
  AddBackButton(layout);
}

// A pair of choices on a row of the options screen; the one in force stays pressed.
void OptionRow(CPlayfieldLayer* front, const char* label, int y, const char* first, CStatement* chooseFirst,
               CExpression* firstChosen, const char* second, CStatement* chooseSecond,
               CExpression* secondChosen) {
  CPropText* text = Text((std::string(label) + " Label").c_str(), label, 80, y - 12, "Small Blue");
  Set(text, "Text Justification", "Justify Left");
  front->AppendProp(text);
  // Pairs each name with its own action and its own test, so both buttons can be built by one
  // loop. The name serves as the button's text as well.
  const std::pair<const char*, std::pair<CStatement*, CExpression*>> choices[] = {
      {first, {chooseFirst, firstChosen}}, {second, {chooseSecond, secondChosen}}};
  int x = 390;
  for (const auto& [name, action] : choices) {
    CPropButton* button = Button(name, name, x, y, action.first);
    // Centres at 390 and 610 with 100 to each side give buttons from 290 to 490 and from 510 to
    // 710, with a gap of 20 between them.
    Rectangle(button, -100.0f, -20.0f, 100.0f, 20.0f);
    Apply(button, {{"Force Sticky Select When", action.second}, {"Press Polygon Color", "150,110,40,255"}});
    front->AppendProp(button);
    x += 220;
  }
}

void Slider(CPlayfieldLayer* front, const char* className, const char* label, int y) {
  CPropText* text = Text((std::string(label) + " Label").c_str(), label, 80, y, "Small Blue");
  Set(text, "Text Justification", "Justify Left");
  front->AppendProp(text);
  // The class is chosen by name and the cast is not checked, so className must name a kind of
  // CProp that takes these four properties.
  auto* slider = static_cast<CProp*>(Make(className, {{"Width", 420},
                                                      {"Height", 24},
                                                      {"Groove Sequence", "Slider Groove"},
                                                      {"Thumb Sequence", "Slider Thumb"}}));
  slider->SetName(DString(label));
  // From 290 the groove's 420 pixels reach 710, which lines the sliders up with the outer edges of
  // the option buttons.
  slider->SetInitialPositionInt({290, y});
  front->AppendProp(slider);
}

// With a mouse each, every player claims a colour with their own mouse; a claimed colour leaves
// the row until its mouse gives it back.
void WritePartyColours(CPlayfieldLayer* front) {
  // Builds a new expression on every call, so each prop receives its own and none is shared
  // between props.
  const auto hiddenWithoutParty = [] { return Not(Trigger("mouse party")); };
  CPropText* label = Text("Party Colours Label", "Mouse colours", 80, 350, "Small Blue");
  Set(label, "Text Justification", "Justify Left");
  Apply(label, {{"Invisible If", hiddenWithoutParty()}});
  front->AppendProp(label);
  const char* const colours[] = {"230,60,50,255", "60,120,230,255", "70,190,80,255", "250,210,60,255"};
  int x = 310;
  for (const char* colour : colours) {
    auto* claim = static_cast<CPropButton*>(Make("CPropButtonMousePartySelector"));
    claim->SetName(DString("party colour"));
    // The swatches stand at 310, 350, 390 and 430. Each is 26 wide, so the last ends at 443, clear
    // of the give-back button, which begins at 560 - 80 = 480.
    claim->SetInitialPositionInt({x, 362});
    Rectangle(claim, -13.0f, -13.0f, 13.0f, 13.0f);
    // All three states get the same colour, so a swatch does not change its look under the mouse;
    // the same string is also the colour that the mouse is given below.
    for (const char* key : {"Color", "Over Polygon Color", "Press Polygon Color"}) Set(claim, key, colour);
    for (const char* fill : {"Normal Fill Polygon", "Over Fill Polygon", "Press Fill Polygon"})
      Set(claim, fill, "1");
    Apply(claim, {{"Press Action", "Assign & lock color"},
                  {"Mouse Color", colour},
                  {"Invisible If", hiddenWithoutParty()}});
    front->AppendProp(claim);
    x += 40;
  }
  auto* giveBack = static_cast<CPropButton*>(Make("CPropButtonMousePartySelector"));
  giveBack->SetName(DString("Give Back Colour"));
  giveBack->SetInitialPositionInt({560, 362});
  Rectangle(giveBack, -80.0f, -13.0f, 80.0f, 13.0f);
  Set(giveBack, "Color", "40,70,140,255");
  Set(giveBack, "Over Polygon Color", "70,110,200,255");
  Set(giveBack, "Press Polygon Color", "20,40,90,255");
  for (const char* fill : {"Normal Fill Polygon", "Over Fill Polygon", "Press Fill Polygon"}) Set(giveBack, fill, "1");
  Set(giveBack, "Horizontal Justification", "Justify Center");
  Set(giveBack, "Release Sound", "UI/Button Click");
  // This button is needed just when a colour is locked, so both the disabling and the hiding on a
  // lock are turned off. It acts on release, while the swatches act on press.
  Apply(giveBack, {{"Button Text", "Give my colour back"},
                   {"Normal Text Font", "Editor Small"},
                   {"Mouse Over Text Font", "Editor Small"},
                   {"Mouse Pressed Text Font", "Editor Small"},
                   {"Normal Text Offset", "0,-9"},
                   {"Mouse Over Text Offset", "0,-9"},
                   {"Mouse Pressed Text Offset", "0,-9"},
                   {"Release Action", "Release color"},
                   {"Disable On Color Lock", 0},
                   {"Hide On Color Lock", 0},
                   {"Invisible If", hiddenWithoutParty()}});
  front->AppendProp(giveBack);
}

void WriteOptionsScreen() {
  CPlayfieldLayout* layout = Screen("Options", "Options", "20,32,32,255");
  // The levels were written with the general objects; the buttons name them.
  GetQualityLevelList().SetSource("QualityLevel", "Resources", 0);
  CPlayfieldLayer* front = ContentLayer(layout, "Front");
  const auto quality = [](const char* level) {
    return St("CStatementSetCurrentQualityLevel", {{"Quality Level", level}});
  };
  // Compares the index in force with the index of the named level, so the pressed button follows
  // the actual setting and not the last click.
  const auto isQuality = [](const char* level) {
    return Eq(Ex("CExpressionGetCurrentQualityLevelIndex"),
              Ex("CExpressionGetSpecificQualityLevelIndex", {{"Quality Level", level}}));
  };
  OptionRow(front, "Effects", 100, "Full effects", quality("Default"), isQuality("Default"), "Fewer effects",
            quality("Reduced"), isQuality("Reduced"));
  Slider(front, "CPropSoundSlider", "Sound effects", 150);
  Slider(front, "CPropMusicSlider", "Music", 195);
  Slider(front, "CPropGammaSlider", "Brightness", 240);
  front->AppendProp(
      Button("Sound Options", "Sound options", 400, 320, St("CStatementOpenSoundOptionsWindow")));
  // The second test is the negation of the first, so exactly one of the two buttons counts as
  // chosen.
  OptionRow(front, "Screen", 400, "Full screen", St("CStatementRunFullScreen"),
            Ex("CExpresionIsFullScreenState"), "In a window", St("CStatementRunInAWindow"),
            Not(Ex("CExpresionIsFullScreenState")));
  // The party's switch is remembered by a trigger: the party starts off with every run.
  OptionRow(front, "Mice", 460, "One mouse",
            Seq({St("CStatementMousePartyDisable"), ClearTrigger("mouse party")}),
            Not(Trigger("mouse party")), "A mouse each",
            Seq({St("CStatementMousePartyEnable"), SetTrigger("mouse party")}), Trigger("mouse party"));
  // These props read the same "mouse party" trigger that the row above sets and clears, so
  // choosing "One mouse" hides them. They fill the space at about 362, between the sound options
  // button and the "Screen" row.
  WritePartyColours(front);
  AddBackButton(layout);
}

// Adds to the menu's existing "Front" layer by name and does not go through Screen, which would
// put another backdrop and title on it.
void WriteMenuButtons() {
  // Below the menu's Play and Quit, at the sides: the middle column is the level sets' and the
  // players'.
  CPlayfieldLayer* front = ContentLayer(ContentLayout("MenuMain"), "Front");
  // The first levels are unlocked before the map opens, so that their markers already pass the
  // lock test when it appears.
  auto* select = new CStatementSequence;
  for (const char* set : {"Anubis", "Isis", "Ra"}) select->AddStatement(UnlockFirstLevel(set));
  select->AddStatement(Goto("LevelSelect"));
  front->AppendProp(Button("Level Select", "Level Select", 130, 490, select));
  front->AppendProp(Button("Tutorial", "Tutorial", 670, 490, Goto("Tutorial")));
  front->AppendProp(Button("Scores", "Scores", 130, 550, Goto("Scores")));
  front->AppendProp(Button("Options", "Options", 670, 550, Goto("Options")));
}

}  // namespace

// Writes the pictures and sounds that the objects refer to by name, such as "Map Path 1" or "Rank
// 2 Man". A name changed in one of these has to change in WriteFlowObjects' helpers as well.
void WriteFlowFiles() {
  WriteRankPictures();
  WriteMapPictures();
  WriteSliderPictures();
  WriteVoiceOvers();
}

// Builds the rank sheets, the two screens and the extra menu buttons. The tutorial, score and play
// screens are only named as places to go and are not built here.
void WriteFlowObjects() {
  WriteRankSheets();
  WriteLevelSelect();
  WriteOptionsScreen();
  WriteMenuButtons();
}

}  // namespace content
