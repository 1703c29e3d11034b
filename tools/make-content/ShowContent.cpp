// What the screens do besides their buttons: the menus' and play's music, the thanks that roll
// in a scrolling window, the statistics of all players, the map's guide and voices, the play
// screen's reading of the level, its pause and the developers' panel, the difficulty,
// the vertical sync and the scores upload, the solution's playback controls and the level's
// resets on "Try again".
#include <cstdio>
#include <string>

#include "ContentKit.h"
#include "ScriptKit.h"
#include "game/elements/GamePlayMode.h"
#include "platform/FileList.h"
#include "playfield/PlayfieldLayer.h"
#include "playfield/PlayfieldLayout.h"
#include "script/PolygonProps.h"
#include "script/Prop.h"
#include "script/PropButton.h"
#include "script/PropPluginKinds.h"
#include "script/PropText.h"
#include "script/Script.h"

namespace content {

namespace {

const LayoutNames kShowLayouts{"Thanks",   "Statistics",  "Paused",        "Developer", "MenuMain",
                               "PlayGame", "LevelSelect", "LevelComplete", "LevelLost", "Options",
                               "Players",  "Scores",      "Attract",       "Continue"};

// The order fixes the rows of the map and the order of the best scores. The map's loops count to 6
// by hand, so a set added here has to be counted there too.
const char* const kSets[] = {"Anubis", "Isis", "Ra", "Tutankhamun", "Bonus1", "Bonus2"};
// Upper limit of levels laid out for each set on the map and in the statistics. Rows beyond a
// set's real level count are created all the same and hidden by their conditions.
constexpr int kMostLevels = 6;
// The mark for level l of set s stands at x = 220 + 95 * l and, before a small offset, y = 150 +
// 55 * s. The last level of the last set thus comes to 695, 425.
constexpr int kMapLeft = 220, kMapTop = 150, kRowHeight = 55, kMarkerGap = 95;

std::string Number(int value) { return std::to_string(value); }

// The plain text is left empty because the expression supplies what is shown. The prop takes over
// the expression.
CPropText* Scripted(const char* name, CExpression* text, int x, int y, const char* font,
                    const char* justification = "Justify Center") {
  CPropText* prop = Text(name, "", x, y, font);
  Apply(prop, {{"Scripted Text", text}, {"Text Justification", justification}});
  return prop;
}

// Replaces the button's outline with one 28 high and twice halfWidth wide, centred on x, y. A half
// width of 36 at x = 605 covers 569 to 641.
CPropButton* Small(const char* name, const char* label, int x, int y, int halfWidth, CStatement* onRelease) {
  CPropButton* button = Button(name, label, x, y, onRelease);
  Rectangle(button, float(-halfWidth), -14.0f, float(halfWidth), 14.0f);
  return button;
}

CObject* Segment(const char* id, CExpression* value) {
  return Make("CExpressionLocalizedTextFormatterSegment",
              {{"Segment Identifier", id}, {"Segment Expression", value}});
}

// A sentence for translators with its pieces filled in.
CExpression* Format(const char* pattern, std::initializer_list<std::pair<const char*, CExpression*>> pieces) {
  // Each id is written as it stands in the pattern, percent signs included, and each piece is
  // appended as one more segment. A value belongs to its segment, so a sentence that needs the
  // same number twice needs two expressions.
  CExpression* text = Ex("CExpressionLocalizedTextFormatter", {{"Formatting String", pattern}});
  for (const auto& [id, value] : pieces) Apply(text, {{"Text Segments", Segment(id, value)}});
  return text;
}

CExpression* Roman(CExpression* value) {
  return Ex("CExpressionAsRomanNumerals", {{"Value to Convert", value}});
}

// Groups statements under one rule for when the group counts as done. The rule is passed as the
// property's text, such as "When All Done".
CStatement* Multi(const char* whenDone, std::initializer_list<CStatement*> statements) {
  CStatement* multi = St("CStatementMulti", {{"How to Know When Done", whenDone}});
  for (CStatement* statement : statements) Apply(multi, {{"Statements", statement}});
  return multi;
}

// Draws the waiting time from an expression instead of fixing it when the content is written.
// Property names are matched by spelling, so "Minumum" must stay as the class has it, or the value
// is refused through Fail.
CStatement* WaitRandom(float least, float most) {
  return St(
      "CStatementWait",
      {{"Time To Wait", Ex("CExpressionRandomFloat", {{"Minumum (inclusive)", std::to_string(least)},
                                                      {"Maximum (inclusive)", std::to_string(most)}})}});
}

// The screen changes under a fade, input off while the screen is dark. A button's statement runs
// within one update, so the button only asks and the screen's fader, a script, waits it out.
CStatement* FadeTo(const char* layout) { return SetTrigger((std::string("fade to ") + layout).c_str()); }

// Answers the trigger that FadeTo sets; both build its name as "fade to " plus the layout, and the
// two must stay alike. A screen that uses FadeTo needs a fader for the same layout, or its button
// does nothing visible. The check also resets the trigger, so one click gives one change. Input is
// enabled again before the layout changes, as a statement placed after GotoLayout would depend on
// this screen's script still running.
void AddFader(CPlayfieldLayer* layer, const char* layout) {
  const std::string trigger = std::string("fade to ") + layout;
  layer->AppendProp(ScriptProp(
      ("fader to " + std::string(layout)).c_str(),
      Script({State("Idle",
                    {WaitFor(Ex("CExpressionCheckAndResetTriggerNamed", {{"Trigger Name", trigger.c_str()}})),
                     St("CStatementDisableAllInput"),
                     St("CStatementFadeScreenDown", {{"Time Until Auto Fade Up", "0.4"}}), Wait(0.5f),
                     St("CStatementEnableAllInput"), GotoLayout(layout)})})));
}

CExpression* DeveloperMode() { return Ex("CExpressionDoesEnableUnsupportedLevelEditorTextFileExist"); }

// Gives a screen its backdrop over the full 800 by 600 and its title. Callers then ask for the
// "Front" layer by name to add their own props.
CPlayfieldLayout* Screen(const char* name, const char* title, const char* ground) {
  CPlayfieldLayout* layout = ContentLayout(name);
  ContentLayer(layout, "Background")->AppendProp(Panel("Backdrop", 0, 0, 800, 600, ground));
  ContentLayer(layout, "Front")->AppendProp(Text("Title", title, 400, 30, "Small White"));
  return layout;
}

// Takes the window as left, top, right, bottom in screen pixels. The layer is not attached to a
// layout yet; the caller does that with AddLayer.
CObject* ScrollingLayer(const char* name, int left, int top, int right, int bottom) {
  CObject* layer =
      Make("CPlayfieldLayerScrolling",
           {{"Clip Left", left}, {"Clip Right", right}, {"Clip Top", top}, {"Clip Bottom", bottom}});
  // Scroll statements and expressions find the layer by this name, given as "Layer To Check".
  static_cast<CPlayfieldLayer*>(layer)->SetName(name);
  return layer;
}

// Music

void WriteMusicFiles() {
  // The same rate goes to the tone and to the encoder. If they differed, the music would play at
  // the wrong speed and pitch.
  const long rate = 22050;
  WriteBytes(
      "Music/Play.ogg",
      OggVorbis(Tone(8.0, rate, {261.6, 329.6, 392.0, 523.3, 392.0, 329.6, 293.7, 349.2}, 0.15), rate));
  WriteBytes("Music/Fanfare.ogg", OggVorbis(Tone(2.0, rate, {523.3, 659.3, 784.0, 1046.5}, 0.2), rate));
  WriteBytes(
      "Music/Credits.ogg",
      OggVorbis(Tone(10.0, rate, {196.0, 246.9, 293.7, 392.0, 293.7, 246.9, 220.0, 261.6}, 0.15), rate));
}

CStatement* Track(const char* track) { return St("CSwitchMusicTrackStatement", {{"Track", track}}); }

// The menus' theme as the medium mix, the play tune as the full mix; the mixer fades between them.
CStatement* MenuMusic() {
  // The mixer data is embedded in the statement, so it is filled in place through Embedded. The
  // songs are set before Track picks a mix, because a track name means nothing until a song stands
  // behind it.
  CStatement* set = St("CSetMusicStatement");
  Apply(Embedded(set, "Mixer Data"), {{"Num Seconds To Switch", "2"},
                                      {"Full Mix Song", "Play.ogg"},
                                      {"Med Mix Song", "Theme.ogg"},
                                      {"Ambient Song", "!None.ogg"}});
  return Seq({set, Track("Medium Mix")});
}

// The menu

void WriteMenu() {
  CPlayfieldLayout* layout = ContentLayout("MenuMain");
  CPlayfieldLayer* front = ContentLayer(layout, "Front");
  front->AppendProp(
      ScriptProp("menu music",
                 RunOnce({MenuMusic(), St("CStatementSetMouseCursor", {{"Cursor Sequence", "Menu Cursor"}}),
                          St("CStatementResetNumberOfSecondsSinceMouseLastMoved")})));
  // A scarab crosses the title band now and then along its path.
  auto* path = static_cast<CPropPolygon*>(Make("CPropMovePath"));
  // The scarab's script selects the path by this very name, so both must change together.
  path->SetName("scarab path");
  // With the path at 0, 0 the route's points can be read directly as screen positions.
  path->SetInitialPositionInt({0, 0});
  Polygon2D& points = path->GetPolygonRef();
  const FPoint route[] = {{-20, 200}, {200, 170}, {400, 215}, {600, 170}, {820, 200}};
  // The count has to match the route above. The route runs from x = -20 to x = 820, so the scarab,
  // 6 pixels to each side of its centre, is fully off an 800 pixel wide screen at both ends.
  points.AppendPoints(route, 5);
  ContentLayer(layout, "Background")->AppendProp(path);
  CPropPolygonFilled* scarab = Panel("Scarab", -6, -4, 6, 4, "200,170,60,255");
  // Starts on the route's first point, hidden beyond the left edge during the first rest.
  scarab->SetInitialPositionInt({-20, 200});
  // Two states take turns: six seconds of rest, then a flight that ends when the path does and
  // goes back to "Rest". GotoNextState relies on "Fly" being listed right after "Rest".
  SetPropScript(
      scarab,
      Script({State("Rest", {Wait(6.0f), St("CStatementGotoNextState")}),
              State("Fly", {St("CStatementSelectNamedMovePath", {{"Move Path Name", "scarab path"}}),
                            St("CStatementMoveAlongMovePathAtFixedSpeed", {{"Velocity", "120"}}),
                            WaitFor(Ex("CExpressionVariableHasReachedEndOfMovePath")), ToState("Rest")})}));
  front->AppendProp(scarab);
  // The first visit's hint goes once the player has looked at the menu a while.
  CPropText* hint = Text("Menu Hint", "Choose a player, then Play.", 400, 240, "Small White");
  // Hidden as soon as a current player exists, so it speaks to a first visitor alone.
  // Independently of that, the script removes it after 12 seconds.
  Apply(hint, {{"Invisible If", Not(NoPlayer())}});
  SetPropScript(hint, RunOnce({Wait(12.0f), St("CStatementDeleteMe")}));
  front->AppendProp(hint);
}

// Thanks: the names roll up in a window; "Back" fades to the menu.

void WriteCredits() {
  CPlayfieldLayout* layout = Screen("Thanks", "Thanks", "12,12,28,255");
  auto* roll = static_cast<CPlayfieldLayer*>(ScrollingLayer("Roll", 100, 70, 700, 470));
  layout->AddLayer(roll);
  const char* const lines[] = {"Trovel",
                               "",
                               "Design and program",
                               "The Trovel team",
                               "",
                               "Levels",
                               "The Trovel team",
                               "",
                               "Music and sounds",
                               "Made by the content tool",
                               "",
                               "Font",
                               "DejaVu Sans",
                               "",
                               "Thanks",
                               "to everyone who played the early levels",
                               "",
                               "",
                               "The end"};
  // Lines are 40 pixels apart, so the nineteenth stands at 90 + 18 * 40 = 810, far below the
  // window's bottom at 470. That surplus is what the roll scrolls through.
  int y = 90;
  for (const char* line : lines) {
    // An empty line leaves a gap without creating a prop. All lines share one name because the
    // count at the bottom is a count of props so named: 12 here, not 19.
    if (*line) roll->AppendProp(Text("credit line", line, 400, y, "Small White"));
    y += 40;
  }
  CPlayfieldLayer* front = ContentLayer(layout, "Front");
  front->AppendProp(
      Scripted("Build", Plus(Str("Build "), Ex("CExpressionBuildNumber")), 400, 490, "Editor Small"));
  CPropText* count = Scripted(
      "Line Count",
      Format("with %lines% lines of thanks",
             {{"%lines%", Ex("CExpressionNumberOfPropsWithName", {{"Prop Name To Count", "credit line"}})}}),
      400, 515, "Editor Small");
  front->AppendProp(count);
  front->AppendProp(Small("Up", "Up", 740, 200, 55, St("CStatementScrollUp", {{"Distance To Scroll", 120}})));
  front->AppendProp(
      Small("Down", "Down", 740, 240, 55, St("CStatementScrollDown", {{"Distance To Scroll", 120}})));
  // The button just sets a trigger. The roll script picks it up and decides what skipping means,
  // which keeps the scrolling in one place.
  front->AppendProp(Small("Skip", "To the end", 740, 300, 55, SetTrigger("credits skip")));
  CPlayfieldLayer* hints = ContentLayer(layout, "Hint");
  hints->AppendProp(Text("Hint", "Up and Down scroll; the roll goes on by itself.", 400, 55, "Editor Small"));
  // Clears "credits skip" so that a press the roll had not yet taken cannot send a later visit
  // straight to the end. The mixed-in song is faded out before the fader is asked to change the
  // screen.
  front->AppendProp(Button("Back", "Back", 400, 570,
                           Seq({St("CRevertFromMixedInSongStatement", {{"Fade Out Time", "1"}}),
                                ClearTrigger("credits skip"), FadeTo("MenuMain")})));
  AddFader(front, "MenuMain");
  // The roll: a page at a time while the mouse rests; the skip jumps to the end.
  CExpression* idle = Gt(Ex("CExpressionNumberOfSecondsSinceMouseMoved"), Num(2));
  // "Start" puts the window back to the top at once, since it may still stand where an earlier
  // visit left it, and restarts the mouse timer so that the roll does not set off immediately.
  // "Roll" looks at the skip first, then scrolls and waits 3 or 4 seconds if the mouse rests, and
  // ends when nothing is left below. As the skip jumps to "End" itself, it does not depend on that
  // last test. "End" removes the hint and the "Skip" button, which have no more use, and stops
  // there.
  front->AppendProp(ScriptProp(
      "credits roll",
      Script(
          {State("Start",
                 {St("CStatementDisableAllInput"), St("CStatementFadeScreenUp"),
                  St("CStatementSetVerticalScrollPosition0to1",
                     {{"Vertical Scroll Position 0 to 1 Expression", Num(0)},
                      {"Positiion Should Change Instantly", 1}}),
                  St("CMixInSongAndPlayAmbientTrackStatement", {{"Song To Mix In", "Credits.ogg"}}),
                  St("CStatementWaitForNumberOfFrames", {{"Wait For", 20}}), St("CStatementEnableAllInput"),
                  St("CStatementResetNumberOfSecondsSinceMouseLastMoved"), St("CStatementGotoNextState")}),
           State("Roll", {If(Ex("CExpressionCheckAndResetTriggerNamed", {{"Trigger Name", "credits skip"}}),
                             Seq({St("CStatementSetVerticalScrollPosition0to1",
                                     {{"Vertical Scroll Position 0 to 1 Expression", Num(1)}}),
                                  ToState("End")})),
                          If(idle, Multi("When All Done",
                                         {St("CStatementScrollDown"),
                                          St("CStatementWait",
                                             {{"Time To Wait", Ex("CExpressionRandomInteger",
                                                                  {{"Minumum (inclusive)", 3},
                                                                   {"Maximum (inclusive)", 4}})}})})),
                          If(Eq(Ex("CExpressionGetRemainingScrollDistanceBelow"), Num(0)), ToState("End"))}),
           State("End",
                 {St("CStatementHideLayer", {{"Layer Name", "Hint"}}),
                  St("CStatementDeleteNamedObject", {{"Name To Delete", "Skip"}}),
                  St("CStatementSendEvent", {{"Recipient Name", "credits done"}})},
                 true)})));
}

// Statistics: every player's totals, the ranking, and who holds each level's best score.

CExpression* PlayerTotal(CExpression* player, const char* total, bool raw = false) {
  // A null player leaves the optional player number out, which the "All players" line uses for the
  // sum over everybody. A given player expression is taken over by the result.
  CExpression* value = Ex("CExpressionGetPlayerTotals", {{"Total", total}, {"Return Raw Data", raw ? 1 : 0}});
  if (player) Apply(value, {{"Optional Player Number", player}});
  return value;
}

// The bests' scroll bar at the window's right edge: its grip follows the window and a click or
// a drag moves the window there; the wheel scrolls a row at a time.
void WriteBestsMeter(CPlayfieldLayer* front) {
  // Makes a new expression for each use, because every property and operand owns what it is given.
  const auto bests = [](const char* className) { return Ex(className, {{"Layer To Check", "Bests"}}); };
  // Clicking the bar and moving the grip do the same thing but need a statement each, so this is
  // called twice. The meter's wanted position is already a fraction from 0 to 1, as the scroll
  // statement expects.
  const auto follow = [] {
    return St(
        "CStatementSetVerticalScrollPosition0to1",
        {{"Layer To Check", "Bests"},
         {"Vertical Scroll Position 0 to 1 Expression", Ex("CExpressionGetScrollingMeterDesiredPostition")}});
  };
  auto* meter = static_cast<CProp*>(Make("CPropScrollingMeter"));
  meter->SetName(DString("Bests Meter"));
  // The window of "Bests" spans 280 to 520 and ends at x = 700. With a width of 12 the meter ends
  // there too, and 284 + 232 = 516 leaves 4 pixels free at the top and at the bottom. Moving the
  // window means moving these numbers.
  meter->SetInitialPositionInt({688, 284});
  Apply(meter, {{"Meter Height", 232},
                {"Meter Sequence", "!None"},
                {"Meter Width", 12},
                {"Min Bar Height", 16},
                {"Outer Color", "150,170,230,255"},
                {"Inner Color", "70,90,160,255"},
                {"Background Color", "12,14,30,200"},
                {"Distance Above Expression", bests("CExpressionGetRemainingScrollDistanceAbove")},
                {"Distance Below Expression", bests("CExpressionGetRemainingScrollDistanceBelow")},
                {"Window Height Expression", bests("CExpressionGetScrollingWindowHeight")},
                {"Bar Clicked Statement", follow()},
                {"Grip Moved Statement", follow()},
                {"Scroll Wheel Up Statement", St("CStatementScrollUp", {{"Layer To Check", "Bests"}})},
                {"Scroll Wheel Down Statement", St("CStatementScrollDown", {{"Layer To Check", "Bests"}})}});
  front->AppendProp(meter);
  // Pages of the window's height, the last one counted even when it is only partly filled.
  CExpression* above = bests("CExpressionGetRemainingScrollDistanceAbove");
  const auto height = [&] { return bests("CExpressionGetScrollingWindowHeight"); };
  // The height of the whole list: what is hidden above, what is hidden below and the window
  // itself. The sum stays the same while scrolling.
  const auto all = [&] {
    return Plus(Plus(bests("CExpressionGetRemainingScrollDistanceAbove"),
                     bests("CExpressionGetRemainingScrollDistanceBelow")),
                height());
  };
  // Rounds up with whole-number division. A list of 980 in a window of 240 gives 980 / 240 = 4
  // with 20 left over, so one is added and 5 pages are shown.
  CExpression* pages = Plus(Over(all(), height()), Choose(Ne(Mod(all(), height()), Num(0)), Num(1), Num(0)));
  // The current page is rounded up the same way, so that the bottom of the list reads as the last
  // page. In a list of 980 with a window of 240, scrolled down by 740, it gives 740 / 240 = 3,
  // plus 1 for the rest, plus 1 to count from one: page 5 of 5. Rounded down it would stop at 4.
  front->AppendProp(Scripted(
      "Bests Page",
      Format(
          "Page %page% of %pages%",
          {{"%page%",
            Plus(Plus(Over(above, height()),
                      Choose(Ne(Mod(bests("CExpressionGetRemainingScrollDistanceAbove"), height()), Num(0)),
                             Num(1), Num(0))),
                 Num(1))},
           {"%pages%", pages}}),
      750, 440, "Editor Small"));
}

void WriteStatistics() {
  CPlayfieldLayout* layout = Screen("Statistics", "Statistics", "20,24,40,255");
  CPlayfieldLayer* front = ContentLayer(layout, "Front");
  front->AppendProp(Scripted("All Players",
                             Format("All players: %time% played, %points% points",
                                    {{"%time%", PlayerTotal(nullptr, "Play Time")},
                                     {"%points%", PlayerTotal(nullptr, "High Score")}}),
                             400, 65, "Small Blue"));
  // Ranks count from 0 in the expressions and from 1 on the screen. The five rows stand 26 pixels
  // apart, from y = 100 to y = 204, above the player's own line at 245.
  for (int rank = 0; rank < 5; ++rank) {
    CExpression* who =
        Ex("CExpressionGetPlayerIndexRankedByTotal", {{"Total", "High Score"}, {"Rank", rank}});
    // A second, equal expression: the first one goes to the name and this one to the points, and
    // each is owned where it is used.
    CExpression* whoAgain =
        Ex("CExpressionGetPlayerIndexRankedByTotal", {{"Total", "High Score"}, {"Rank", rank}});
    CPropText* row = Scripted(("ranked " + Number(rank + 1)).c_str(),
                              Format("%place%. %name%: %points% points",
                                     {{"%place%", Roman(Num(float(rank + 1)))},
                                      {"%name%", Ex("CExpressionGetPlayerName", {{"Player Number", who}})},
                                      {"%points%", PlayerTotal(whoAgain, "High Score")}}),
                              120, 100 + 26 * rank, "Small White", "Justify Left");
    // A rank without a player hides its row. With two players the ranks 0 and 1 are shown, and 2,
    // 3 and 4 are not.
    Apply(row, {{"Invisible If", Not(Lt(Num(float(rank)), Ex("CExpressionGetNumPlayers")))}});
    front->AppendProp(row);
  }
  CPropText* mine = Scripted("My Time",
                             Format("You: %time% played, %points% points",
                                    {{"%time%", PlayerTotal(CurrentPlayer(), "Play Time")},
                                     {"%points%", PlayerTotal(CurrentPlayer(), "High Score")}}),
                             400, 245, "Small Blue");
  Apply(mine, {{"Invisible If", NoPlayer()}});
  front->AppendProp(mine);
  // How far the player is through the story and bonus sets.
  const auto storyLevels = [] {
    // Builds a chain of additions over the sets, starting from 0. Each call returns a new chain,
    // which lets the percentage and the remainder use it several times.
    CExpression* sum = Num(0);
    for (const char* set : kSets)
      sum = Plus(sum, Ex("CExpressionGetNumberOfLevelsInSpecificLevelSet", {{"Level Set", set}}));
    return sum;
  };
  const auto won = [] { return Ex("CExpressionGetNumCompletedLevels"); };
  // Multiplies before dividing, because whole-number division would turn 7 / 30 into 0, while 700
  // / 30 gives 23. The outer choice shows 0 when the sets hold no levels, as a division by 0 has
  // no value.
  CExpression* share = Choose(Ne(storyLevels(), Num(0)), Over(Times(won(), Num(100)), storyLevels()), Num(0));
  // Shows 0 once the number of won levels reaches or passes the total, so the line cannot show a
  // negative count.
  CExpression* left = Choose(Lt(won(), storyLevels()), Minus(storyLevels(), won()), Num(0));
  CPropText* progress = Scripted("My Progress",
                                 Format("%won% levels won, %share% percent; %left% still to win",
                                        {{"%won%", won()}, {"%share%", share}, {"%left%", left}}),
                                 400, 268, "Editor Small");
  Apply(progress, {{"Invisible If", NoPlayer()}});
  front->AppendProp(progress);

  // Each set's best scores and their holders, one row per level, in a scrolling window.
  auto* bests = static_cast<CPlayfieldLayer*>(ScrollingLayer("Bests", 100, 280, 700, 520));
  // The layer repeats the "best row" props six times, 24 pixels further down each time, with
  // "Index" telling the repeats apart. So one row prop is written for each set instead of one for
  // each level, and the row names below have to begin with "best row".
  Apply(bests, {{"Enumeration Expression", Num(float(kMostLevels))},
                {"Required Name For Enumeration", "best row"},
                {"Enumeration Offset", "0,24"},
                {"Enumeration Variable Name", "Index"}});
  layout->AddLayer(bests);
  int y = 290;
  for (const char* set : kSets) {
    ContentLevelSet(set);
    bests->AppendProp(Text((std::string(set) + " heading").c_str(), set, 400, y, "Small Blue"));
    // A heading takes 26 pixels and the rows with their gap 24 * 6 + 10 = 154, so each set uses
    // 180 however many levels it has. Six sets run from 290 to 1370, which is why the list
    // scrolls.
    y += 26;
    // The holder is found from the set and the row's "Index", and then serves as the player whose
    // score is read.
    CExpression* holder = Ex(
        "CExpressionGetPlayerIndexForBestLevelStatistics",
        {{"Level Set", LevelSetIndex(set)}, {"Level Number", Local("Index")}, {"Statistic", "Best Score"}});
    CExpression* best = Ex("CExpressionGetLevelStatistics", {{"Optional Player Number", holder},
                                                             {"Level Set Index", LevelSetIndex(set)},
                                                             {"Optional Level In Set", Local("Index")},
                                                             {"Statistic", "Best Score"}});
    // The name needs the holder once more, and the first expression already belongs to the score.
    CExpression* holderAgain = Ex(
        "CExpressionGetPlayerIndexForBestLevelStatistics",
        {{"Level Set", LevelSetIndex(set)}, {"Level Number", Local("Index")}, {"Statistic", "Best Score"}});
    CPropText* row =
        Scripted((std::string("best row ") + set).c_str(),
                 Format("Level %level%: %best% by %who%",
                        {{"%level%", Plus(Local("Index"), Num(1))},
                         {"%best%", best},
                         {"%who%", Ex("CExpressionGetPlayerName", {{"Player Number", holderAgain}})}}),
                 400, y, "Editor Small");
    // "Index" counts from 0, so a set of four levels hides its rows 4 and 5. Their space stays
    // empty.
    Apply(row, {{"Invisible If", Not(Lt(Local("Index"), Ex("CExpressionGetNumberOfLevelsInSpecificLevelSet",
                                                           {{"Level Set", set}})))}});
    CExpressionValue first;
    first.SetInt(0);
    // Gives the row its "Index" as an integer from the start, since its text and its condition
    // both read that variable.
    SetPropLocalVariable(row, DString("Index"), first);
    bests->AppendProp(row);
    y += 24 * kMostLevels + 10;
  }
  CPropButton* up = Small("Up", "Up", 750, 320, 40, St("CStatementScrollUp", {{"Layer To Check", "Bests"}}));
  // The list holds text, not buttons: what is left above tells whether it can scroll up.
  Apply(up, {{"Invisible If",
              Eq(Ex("CExpressionGetRemainingScrollDistanceAbove", {{"Layer To Check", "Bests"}}), Num(0))}});
  front->AppendProp(up);
  CPropButton* down =
      Small("Down", "Down", 750, 480, 40, St("CStatementScrollDown", {{"Layer To Check", "Bests"}}));
  Apply(down, {{"Disabled/Disable If", Eq(Ex("CExpressionGetRemainingScrollDistanceBelow"), Num(0))}});
  front->AppendProp(down);
  WriteBestsMeter(front);
  front->AppendProp(Small(
      "Top", "Top", 750, 400, 40,
      St("CStatementSetVerticalScrollPosition0to1", {{"Layer To Check", "Bests"},
                                                     {"Vertical Scroll Position 0 to 1 Expression", Num(0)},
                                                     {"Positiion Should Change Instantly", 1}})));
  front->AppendProp(Button("Back", "Back", 400, 560, GotoLayout("Scores")));
  // The way in is added to the "Scores" screen from here, so the link and its target stay
  // together.
  ContentLayer(ContentLayout("Scores"), "Front")
      ->AppendProp(Button("Statistics", "Statistics", 670, 560, GotoLayout("Statistics")));
}

// The map: a guide that walks from level to level, the sets' voices, the player's own sets.

void WriteMap() {
  // Adds to a map screen that has already been filled: the loops at the end look up "Back" and the
  // level markers by name and change their actions. Run before those exist, they would find
  // nothing and report nothing.
  CPlayfieldLayout* layout = ContentLayout("LevelSelect");
  CPlayfieldLayer* map = ContentLayer(layout, "Map");
  CPropPolygonFilled* guide = Panel("Guide", -4, -4, 4, 4, "120,220,255,255");
  guide->SetInitialPositionInt({kMapLeft, kMapTop - 20});
  // "Start" picks the first marker, "Walk" goes on for good. Arrival means being within 2 pixels,
  // as a prop moving in steps need not land exactly on its target. When the group has no next
  // target, the guide takes "Anubis1" again, so "Walk" begins with a target on each round.
  SetPropScript(
      guide,
      Script({State("Start", {St("CStatementSelectNamedTarget", {{"Target Name", "Anubis1"}}),
                              St("CStatementGotoNextState")}),
              State("Walk",
                    {St("CStatementMoveTowardsTargetAtFixedSpeed", {{"Velocity", "90"}, {"Stop at End", 1}}),
                     WaitFor(Lt(Ex("CExpressionVariableDistanceToTarget"), Num(2))),
                     St("CStatementStopMoving"), Wait(1.5f), St("CStatementSelectNextTargetInGroup"),
                     If(Not(Ex("CExpressionVariableHasATarget")),
                        St("CStatementSelectNamedTarget", {{"Target Name", "Anubis1"}})),
                     ToState("Walk")})}));
  map->AppendProp(guide);
  // A spark drawn to the guide, which it follows above the map.
  CPropPolygonFilled* spark = Panel("Spark", -2, -2, 2, 2, "255,240,160,255");
  // Begins 20 pixels above the guide's own starting point. Its script finds the guide by the prop
  // name "Guide".
  spark->SetInitialPositionInt({kMapLeft, kMapTop - 40});
  SetPropScript(
      spark,
      Script({State("Start",
                    {St("CStatementSelectNamedTarget", {{"Target Name", "Guide"}}),
                     Multi("Never Done", {St("CStatementApplyForceTowardsTarget", {{"Velocity", "60"}})})}),
              State("Follow", {St("CStatementTrackTargetForever", {{"Track Type", "Horizontally"}})})}));
  map->AppendProp(spark);

  CPlayfieldLayer* front = ContentLayer(layout, "Front");
  for (int s = 0; s < 6; ++s) {
    const char* set = kSets[s];
    // Rows run from 150 for the first set to 150 + 5 * 55 = 425 for the last.
    const int y = kMapTop + s * kRowHeight;
    CPropText* count = Scripted(
        (std::string(set) + " Count").c_str(),
        Format("%levels% levels",
               {{"%levels%", Ex("CExpressionGetNumberOfLevelsInSpecificLevelSet", {{"Level Set", set}})}}),
        110, y + 8, "Editor Small");
    front->AppendProp(count);
    front->AppendProp(Small((std::string(set) + " Hear").c_str(), "Hear", 760, y, 28,
                            St("CStatementPlayAllVoiceOverAudiosForLevelSet",
                               {{"Level Set Index Expression", LevelSetIndex(set)}})));
    // The level the player should play next glows.
    for (int level = 0; level < kMostLevels; ++level) {
      // One mark is laid under each possible level and the condition lets through the one to play
      // next. Names count levels from 1 while the property counts from 0, so "Ra3 next" asks about
      // level 2.
      CPropText* next = Text((std::string(set) + Number(level + 1) + " next").c_str(), "^",
                             kMapLeft + level * kMarkerGap, y + 8, "Small White");
      Apply(next, {{"Invisible If", Not(Ex("CExpressionIsHighestUnlockedUnbeatenLevelInSet",
                                           {{"Level Set Name", set}, {"Level In Set", level}}))}});
      front->AppendProp(next);
    }
  }
  // The "Hear" buttons start a set's voices; the update statement here carries them on. The state
  // is therefore made without stopping when done.
  front->AppendProp(ScriptProp(
      "voices", Script({State("Run", {St("CStatementUpdateForPlayAllVoiceOverAudiosForLevelSet")})})));
  // The phrase expression names a fixed set, so the current set picks its own.
  CExpression* reveal = Str("");
  // Wraps the choice once more for each set, so the last set is tested first and the empty text is
  // left when none matches. If the current set is "Ra", the tests for the two bonus sets and
  // "Tutankhamun" fail and the phrase of the first level of "Ra" is the result.
  for (const char* set : kSets)
    reveal = Choose(Eq(PlayerVar("level set"), LevelSetIndex(set)),
                    Ex("CExpressionGetRevealTextForLevelIfRevealed",
                       {{"Level Set", set}, {"Level Index In Set", Num(0)}}),
                    reveal);
  // Until the set's first level is beaten there is no phrase to tell: the set's name alone.
  const auto setName = [] {
    return Ex("CExpressionGetSpecificLevelSetNameFromIndex", {{"Level Set Index", PlayerVar("level set")}});
  };
  // The phrase is used twice, once to see whether it is empty and once to be shown. The copy has
  // to be made before the original is handed to the comparison.
  auto* revealAgain = static_cast<CExpression*>(reveal->Clone());
  front->AppendProp(Scripted("Current Set",
                             Choose(Eq(reveal, Str("")), Format("Now in %set%", {{"%set%", setName()}}),
                                    Format("Now in %set%: %reveal%", {{"%set%", setName()}, {"%reveal%", revealAgain}})),
                             400, 448, "Editor Small"));
  // Turns the first own set's number into its index among all sets, which is what the button's
  // condition below asks for.
  CExpression* first =
      Ex("CExpressionGetLevelSetIndexFromUserLevelSetIndex", {{"User Level Set Index", Num(0)}});
  // With no own sets the choice falls to the plain sentence, so the name and level count of a set
  // that does not exist are not shown.
  CPropText* own = Scripted(
      "Own Sets",
      Choose(
          Gt(Ex("CExpressionGetNumberOfUserLevelSets"), Num(0)),
          Format(
              "Your own sets: %count%, the first \"%name%\" with %levels% levels (of %all% sets in all)",
              {{"%count%", Ex("CExpressionGetNumberOfUserLevelSets")},
               {"%name%", Ex("CExpressionGetUserLevelSetName", {{"User Level Set Index", Num(0)}})},
               {"%levels%", Ex("CExpressionGetNumberOfUserLevelsInSet", {{"User Level Set Index", Num(0)}})},
               {"%all%", Ex("CExpressionGetNumberOfLevelSets")}}),
          Str("No level sets of your own yet")),
      400, 90, "Editor Small");
  front->AppendProp(own);
  CPropButton* open =
      Small("Own Set Open", "Your sets", 700, 90, 60, St("CStatementOpenSelectLevelSetWindow"));
  Apply(open,
        {{"Invisible If", Not(Ex("CExpressionIsLevelSetIndexAUserLevelSet", {{"Level Set Index", first}}))}});
  front->AppendProp(open);
  // Leaving the map stops its voices.
  for (uint32_t i = 0; i < front->GetPropCount(); ++i) {
    auto* button = dynamic_cast<CPropButton*>(front->GetProp(i));
    if (button && button->GetName().CompareToText("Back") == 0) {
      // The old action becomes the second part of the new sequence. Put first, it would start
      // leaving the map before the voices are stopped; simply overwritten, it would be lost.
      button->m_pLeftReleased = Seq({St("CStatementStopLevelVoiceOverAudio"), button->m_pLeftReleased});
    }
  }
  // A marker's click says its level's name first.
  for (uint32_t i = 0; i < map->GetPropCount(); ++i) {
    auto* marker = dynamic_cast<CPropButton*>(map->GetProp(i));
    // The layer also holds props that are not buttons, such as the guide and the spark added
    // above.
    if (marker == nullptr) continue;
    // Tries all 36 names. Set name and level number are joined without a space, so level 2 of
    // "Bonus1" is "Bonus12"; no two combinations give the same name, and a marker is wrapped at
    // most once.
    for (int s = 0; s < 6; ++s)
      for (int level = 0; level < kMostLevels; ++level)
        if (marker->GetName().CompareToText((std::string(kSets[s]) + Number(level + 1)).c_str()) == 0)
          marker->m_pLeftReleased =
              Seq({St("CStatementPlaySpecificLevelVoiceOverAudio",
                      {{"Level Set Index", LevelSetIndex(kSets[s])}, {"Level Index", Num(float(level))}}),
                   marker->m_pLeftReleased});
  }
}

// Play: the level read out beside the board, the pause, the developers' panel.

CExpression* GridName() {
  const char* const grids[] = {"Kites",    "Miniamonds",    "Diponominoes", "Cairoes",
                               "Polypons", "Equillaterals", "Rhombuses"};
  // Works as a lookup from the inside out: each turn puts one more comparison around the result so
  // far, and a level on none of these grids shows nothing. Each grid's name serves both as the key
  // for its index and as the text on the screen.
  CExpression* name = Str("");
  for (const char* grid : grids)
    name = Choose(
        Eq(Ex("CExpressionGetCurrentLevelGridIndex"), Ex("CExpressionSpecificGridIndex", {{"Grid", grid}})),
        Str(grid), name);
  return name;
}

void WritePlay() {
  CPlayfieldLayout* layout = ContentLayout("PlayGame");
  CPlayfieldLayer* hud = ContentLayer(layout, "hud");
  // The column beside the board, drawn over the pulley's rope.
  CPlayfieldLayer* details = ContentLayer(layout, "details");
  details->AppendProp(Scripted("Set Name", Ex("CExpressionGetLevelSetName"), 725, 95, "Editor Small"));
  // The level's index counts from 0, hence the 1 added before it becomes a Roman numeral: index 3
  // is shown as "IV".
  details->AppendProp(Scripted(
      "Level Number",
      Format("Level %n% of %count%", {{"%n%", Roman(Plus(Ex("CExpressionGetCurrentEditingLevel"), Num(1)))},
                                      {"%count%", Roman(Ex("CExpressionGetNumberOfLevels"))}}),
      725, 205, "Editor Small"));
  details->AppendProp(Scripted("Play Time", Ex("CExpressionGetCurrentPlaytime"), 725, 225, "Editor Small"));
  // Whole sentences for the translators, one for a single glyph.
  auto glyphs = [](const char* pattern) {
    // Both sentences get the same three pieces, though the one for a single glyph has no place for
    // "%count%". Each call builds its own set, because the choice below owns both sentences.
    return Format(pattern, {{"%count%", Ex("CExpressionGetNumberOfGlyphs")},
                            {"%name%", Ex("CExpressionGetGlyphName", {{"Glyph Index", Num(0)}})},
                            {"%cells%", Ex("CExpressionGetNumberOfPrimitives", {{"Glyph Index", Num(0)}})}});
  };
  hud->AppendProp(Scripted("Glyphs",
                           Choose(Eq(Ex("CExpressionGetNumberOfGlyphs"), Num(1)),
                                  glyphs("One glyph, \"%name%\" of %cells% cells"),
                                  glyphs("%count% glyphs, the first \"%name%\" of %cells% cells")),
                           410, 507, "Editor Small"));
  // One line between the trash can and the pause button, under the level's phrase.
  Apply(hud->GetProp(hud->GetPropCount() - 1), {{"Max Text Width", 310}});
  // Under the board and on its top edge: the right-hand column is the obelisk's as it rises.
  hud->AppendProp(Scripted("Tiling", GridName(), 390, 525, "Editor Small"));
  // The current metashape counts from 0, so 1 is added for display. Levels without metashapes hide
  // the line.
  CPropText* meta = Scripted(
      "Metashape",
      Format("Metashape %i% of %n%", {{"%i%", Plus(Ex("CExpressionGetCurrentMetaShapeOnLevel"), Num(1))},
                                      {"%n%", Ex("CExpressionGetNumberOfMetaShapesOnLevel")}}),
      510, 525, "Editor Small");
  Apply(meta, {{"Invisible If", Eq(Ex("CExpressionGetNumberOfMetaShapesOnLevel"), Num(0))}});
  hud->AppendProp(meta);
  CPropText* insane = Text("Insane", "Insane", 560, 25, "Small Blue");
  Apply(insane,
        {{"Invisible If", Not(Eq(Ex("CExpressionCurrentDifficultyLevel"),
                                 Ex("CExpressionSpecificDifficultyLevel", {{"Difficulty", "Insane"}})))}});
  hud->AppendProp(insane);
  CPropText* falcon = Text("Falcon Warning", "A falcon is about!", 440, 25, "Small Blue");
  Apply(falcon, {{"Invisible If",
                  Not(Or(Ex("CExpressionIsFalconInFlight"), Ex("CExpressionIsFalconAttachedToMouse")))}});
  hud->AppendProp(falcon);
  CPropText* cheat = Text("Cheat Warning", "Cheats: not saved", 320, 25, "Editor Small");
  Apply(cheat, {{"Invisible If", Not(Ex("CExpressionIsSaveDisabledDueToCheat"))}});
  hud->AppendProp(cheat);

  CPlayfieldLayer* front = ContentLayer(layout, "Front");
  // Goes through props that were on the screen before, picked out by name. Renaming "start play"
  // or "Back" where they are made would make these changes drop out without a message.
  for (uint32_t i = 0; i < front->GetPropCount(); ++i) {
    CProp* prop = front->GetProp(i);
    if (prop->GetName().CompareToText("start play") == 0) {
      // The level's own voice, the play tune, and a recording of the attempt.
      CScript* start = GetPropScript(prop);
      // The state count is checked as well, because the statements go into state 0, which an empty
      // script does not have.
      if (start == nullptr || start->GetStateCount() == 0) {
        Fail("the play screen has no start script");
      } else {
        // The two statements are created inside this branch, so none are left without an owner
        // when the script is missing. They run after those already in the state.
        for (CStatement* statement :
             {Track("Full Mix"), St("CStatementPlayLevelVoiceOverAudioForCurrentLevel")})
          start->GetState(0)->AddStatement(statement);
      }
    }
    auto* button = dynamic_cast<CPropButton*>(prop);
    if (button && button->GetName().CompareToText("Back") == 0)
      button->m_pLeftReleased =
          Seq({St("CStatementStopLevelVoiceOverAudio"), Track("Medium Mix"), button->m_pLeftReleased});
  }
  // Only a level in play pauses: "Resume" sets play again.
  CPropButton* pauseButton =
      Small("Pause", "Pause", 605, 520, 36, Seq({SetMode(4), SetTrigger("game paused"), PushLayout("Paused")}));
  // Pausing changes the mode to "Pause Game", so this condition also disables the button while the
  // overlay is open and the overlay cannot be pushed twice.
  Apply(pauseButton, {{"Disabled/Disable If", Not(Ex("CExpressionIsInGameManagerModePlay"))}});
  front->AppendProp(pauseButton);
  // Under the board's corner above the pause button, clear of the lessons' text at the top.
  CPropButton* developer = Small("Developer", "Developer", 605, 490, 52, PushLayout("Developer"));
  Apply(developer, {{"Invisible If", Not(DeveloperMode())}});
  front->AppendProp(developer);

  CPlayfieldLayout* pause = Overlay("Paused", "Paused");
  CPlayfieldLayer* pauseFront = ContentLayer(pause, "Front");
  // Created at alpha 0 and raised to 1 by its own script, so the frame fades in when the overlay
  // opens.
  auto* glow = static_cast<CProp*>(Make("CPropOutsideOfTimeFrameSequence",
                                        {{"Frame Sequence", "Rank Frame"}, {"Current Alpha Level", "0"}}));
  glow->SetName(DString("pause glow"));
  glow->SetInitialPositionInt({400, 260});
  SetPropScript(glow, RunOnce({St("CStatementFadeThisOutsideOfTimeProp",
                                  {{"Target Alpha Level", "1"}, {"Alpha Change Rate", "2"}})}));
  pauseFront->AppendProp(glow);
  // Undoes all three things the "Pause" button did: the trigger, the mode and the pushed layout. A
  // step added to one button needs its counterpart in the other.
  pauseFront->AppendProp(
      Button("Resume", "Resume", 400, 350, Seq({ClearTrigger("game paused"), SetMode(5), PopLayout()})));
  // The suspended game is saved before the mode turns to "Idle" and the menu takes over. Popping
  // everything first removes the overlay, so it does not stay on top of the menu.
  pauseFront->AppendProp(
      Button("Quit Level", "Menu", 400, 410,
             Seq({ClearTrigger("game paused"), St("CStatementPopPlayfieldLayout", {{"Pop Everything", 1}}),
                  St("CStatementSaveSuspendedGame"), St("CStatementStopLevelVoiceOverAudio"),
                  Track("Medium Mix"), SetMode(1), GotoLayout("MenuMain")})));

  // The developers' panel, shown only where the editor is enabled: cheats and resets.
  CPlayfieldLayout* panel = ContentLayout("Developer");
  Set(ContentLayer(panel, "Background"), "Flatten If Named Background", "0");
  CPlayfieldLayer* tools = ContentLayer(panel, "Front");
  // Covers x from 590 to 800 and leaves the board in view beside it. The buttons, 95 to each side
  // of 695, span 600 to 790 inside the band.
  tools->AppendProp(Panel("Band", 590, 20, 800, 590, "40,20,20,230"));
  // One row of the panel. The label doubles as the button's name, and the action belongs to the
  // button once the loop below has made it.
  struct Tool {
    const char* m_pLabel;
    CStatement* m_pAction;
  };
  // The statements are created as soon as this table is built, so each entry must end up in a
  // button. "Hold hazards" and "Free hazards" are a pair: the second sets the pauses, the trash
  // can and the conveyor time back. The trap's looping sounds are stopped by the first and not
  // started again by the second.
  const Tool actions[] = {
      {"Complete glyph", St("CStatementCheatForceGlyphComplete")},
      {"Complete level", St("CStatementCheatForceGlyphComplete", {{"Should Complete All Glyphs", 1}})},
      {"Fill a cell", St("CStatementFillInPrimitiveClosestTo", {{"Screen Position", "400,240"}})},
      {"Power-up", St("CStatementForceSpawnPowerup")},
      {"Add a shape", St("CStatementAddShapeToConveyor",
                         {{"Shape", Make("CPropTazelShape", {{"Style Sheet", "Single Square"}})}})},
      {"+100 points", St("CStatementGivePoints", {{"Number To Give", Num(100)}})},
      {"Score 0", St("CStatementSetCurrentStatistic", {{"Statistic", "Score"}, {"New Value", Num(0)}})},
      {"Reset glyph", St("CStatementResetGlyph")},
      {"Next metashape",
       St("CStatementSetCurrentMetaShapeOnLevel",
          {{"Current Metashape", Plus(Ex("CExpressionGetCurrentMetaShapeOnLevel"), Num(1))}})},
      {"Edit next glyph", St("CStatementSetCurrentEditingGlyph",
                             {{"Glyph Index", Plus(Ex("CExpressionGetCurrentEditingGlyph"), Num(1))}})},
      {"Reveal from glyphs", St("CStatementCreateLevelRevealTextFromGlyphRevealText")},
      {"Keep done glyphs", St("CStatementSetDoDrawWhenCompleted", {{"Draw when completed", 1}})},
      {"Hold hazards",
       Seq({St("CStatementSetObeliskFallPause", {{"Pause", 1}}),
            St("CStatementSetObeliskGrowPause", {{"Pause", 1}}),
            St("CStatementSetFalconGeneratorPause", {{"Paused", 1}}),
            St("CStatementSetTrashCanEnabled", {{"Enable", 0}}), St("CStatementStopTrapLoopingSounds"),
            St("CStatementSetTimeToPauseAutomaticConveyorAdding", {{"Time To Pause", "30"}})})},
      {"Free hazards",
       Seq({St("CStatementSetObeliskFallPause", {{"Pause", 0}}),
            St("CStatementSetObeliskGrowPause", {{"Pause", 0}}),
            St("CStatementSetFalconGeneratorPause", {{"Paused", 0}}),
            St("CStatementSetTrashCanEnabled", {{"Enable", 1}}),
            St("CStatementSetTimeToPauseAutomaticConveyorAdding", {{"Time To Pause", "0"}})})},
      {"Lightning 10%", St("CStatementSetMinChainLightningPercent", {{"Min Chain Lightning Percent", "10"}})},
      {"Normal play mode", St("CStatementSetGamePlayMode", {{"Mode", "Normal"}})},
      {"Record attempt", St("CStatementStartAutomaticGhostRecording")},
      {"Close", PopLayout()},
  };
  // Buttons are 28 high and 28 apart, so they touch. The eighteenth stands at 40 + 17 * 28 = 516
  // and ends at 530; one more fits, but a twentieth would reach 586 and run into the line of text
  // at 585.
  int y = 40;
  for (const Tool& tool : actions) {
    CPropButton* button = Small(tool.m_pLabel, tool.m_pLabel, 695, y, 95, tool.m_pAction);
    // Compared as a string so that the text counts and not the pointer. The button is disabled
    // while the mode it would set is already in force.
    if (std::string(tool.m_pLabel) == "Normal play mode")
      Apply(button, {{"Disabled/Disable If", Ex("CExpressionIsGamePlayMode", {{"Mode", "Normal"}})}});
    tools->AppendProp(button);
    y += 28;
  }
  tools->AppendProp(Scripted(
      "Shapes At Hand",
      Format("Squares: %hand% at hand, %fit% places",
             {{"%hand%", Ex("CExpressionGetNumAvailableShapes", {{"Shape Style Sheet", "Single Square"}})},
              {"%fit%", Ex("CExpressionGetNumPlacesToFitShape", {{"Shape Style Sheet", "Single Square"}})}}),
      695, 585, "Editor Small"));
}

// The end of a level: the fanfare, a best score, the rank's voice, a shower of stars.

void WriteLevelEnds() {
  CPlayfieldLayout* complete = ContentLayout("LevelComplete");
  CPlayfieldLayer* front = ContentLayer(complete, "Front");
  CPropText* best = Text("Level Best", "A new best for this level!", 400, 284, "Small Blue");
  // The score is compared for the level named by the player variables "level set" and "level
  // index", so these must still name the level just finished.
  Apply(best, {{"Invisible If", Not(Ex("CExpressionIsCurrentScoreTheHighScoreForLevel",
                                       {{"Level Set Index", PlayerVar("level set")},
                                        {"Level In Set", PlayerVar("level index")}}))}});
  front->AppendProp(best);
  CPropText* last = Text("Near The End", "The end of this set is near.", 400, 435, "Editor Small");
  Apply(last, {{"Invisible If", Not(Ex("CExpressionIsCurrentLevelLastInSet"))}});
  front->AppendProp(last);
  front->AppendProp(
      Scripted("Recent",
               // The recent results hold no time of their own: the attempt's time played is the win's.
               Format("Won in %time%, %score% points",
                      {{"%time%", Ex("CExpressionGetCurrentPlaytime")},
                       {"%score%", Ex("CExpressionGetRecentLevelResults", {{"Statistic", "Score"}})}}),
               400, 195, "Editor Small"));
  // Stars fall from the band while the fanfare plays.
  CPropPolygonFilled* star = Panel("star", -3, -3, 3, 3, "255,230,120,255");
  // This star is the pattern for the generator. The script goes with it, so that stars vanish
  // after 0.5 to 1.2 seconds and do not pile up.
  SetPropScript(star, RunOnce({WaitRandom(0.5f, 1.2f), St("CStatementDeleteMe")}));
  auto* stars = static_cast<CProp*>(
      Make("CPropGenerator", {{"Seconds Between Generating", Num(0.15f)}, {"Prop To Generate", star}}));
  // Twelve stars at intervals of 0.15 seconds make a shower of about 1.8 seconds.
  Apply(stars, {{"How Many To Generate", Num(12)}});
  // The fanfare script starts the generator by this name.
  stars->SetName(DString("stars"));
  stars->SetInitialPositionInt({400, 160});
  front->AppendProp(stars);
  // The rank's voice is played when "new rank" is 1, so a win that does not raise the rank gets
  // the fanfare and the stars alone.
  front->AppendProp(ScriptProp(
      "fanfare",
      RunOnce({St("CMixInSongAndPlayAmbientTrackStatement", {{"Song To Mix In", "Fanfare.ogg"}}),
               St("CStatementResetAndActivateGenerator", {{"Generator Name", "stars"}}),
               If(Eq(PlayerVar("new rank"), Num(1)),
                  St("CStatementPlayRankVoiceOver", {{"Rank Voice Over Index", PlayerVar("rank")}}))})));
  // Each button here first fades out the fanfare, whichever way the player leaves. A button added
  // to this layer after the loop would miss that step.
  for (uint32_t i = 0; i < front->GetPropCount(); ++i)
    if (auto* button = dynamic_cast<CPropButton*>(front->GetProp(i)))
      button->m_pLeftReleased =
          Seq({St("CRevertFromMixedInSongStatement", {{"Fade Out Time", "0.5"}}), button->m_pLeftReleased});

  // "Try again" starts the level afresh: the trap, the can, the obelisk, the falcons, the belt.
  CPlayfieldLayer* lost = ContentLayer(ContentLayout("LevelLost"), "Front");
  for (uint32_t i = 0; i < lost->GetPropCount(); ++i) {
    auto* button = dynamic_cast<CPropButton*>(lost->GetProp(i));
    // The resets come before the button's old action. The other way round, the level would start
    // first and then have its trap, conveyor and statistics reset under it. The button is found by
    // its name, not by its label.
    if (button && button->GetName().CompareToText("Try again") == 0)
      button->m_pLeftReleased = Seq(
          {St("CStatementStopTrapLoopingSounds"), St("CStatementResetTrap"), St("CStatementResetTrashCan"),
           St("CStatementObeliskReset"), St("CStatementResetFalconGenerator"), St("CStatementResetConveyor"),
           St("CStatementResetStatisticsForStartOfGame"), St("CStatementClearMetaShapeDisplayCompleted"),
           button->m_pLeftReleased});
  }
}

// The solution's playback: its speed, a jog forwards and back, and what the list knows of it.

void WriteAttractControls() {
  CPlayfieldLayer* front = ContentLayer(ContentLayout("Attract"), "Front");
  const auto rate = [](const char* multiplier) {
    return St("CStatementSetGhostPlaybackRate", {{"Playback Multiplier", multiplier}});
  };
  // The three speed buttons set fixed rates rather than stepping from the current one, so pressing
  // "Faster" twice still gives 2.
  front->AppendProp(Small("Slower", "Slower", 90, 560, 45, rate("0.5")));
  front->AppendProp(Small("Normal Speed", "Normal", 190, 560, 45, rate("1")));
  front->AppendProp(Small("Faster", "Faster", 290, 560, 45, rate("2")));
  // A negative time jogs back, a positive one forwards.
  front->AppendProp(Small("Jog Back", "-5 s", 390, 560, 40,
                          St("CStatementJogGhostPlaybackByTime", {{"Time to Jog by", "-5"}})));
  front->AppendProp(Small("Jog On", "+5 s", 480, 560, 40,
                          St("CStatementJogGhostPlaybackByTime", {{"Time to Jog by", "5"}})));
  CPropText* speed =
      Scripted("Speed", Format("Speed x%rate%", {{"%rate%", Ex("CExpressionGetGhostPlaybackRate")}}), 190,
               530, "Editor Small");
  // The rate is of interest only while a recording is playing in place of the game.
  Apply(speed, {{"Invisible If", Not(Ex("CExpressionIsGhostPlayingInsteadOfGameplay"))}});
  front->AppendProp(speed);
  CExpression* level = Num(0);
  // Reports on level index 0, the same level that "Again" plays below. Without a solution the text
  // is empty, so no count, owner or time is shown for something that does not exist.
  CPropText* about = Scripted(
      "Solutions",
      Choose(Ex("CExpressionLevelHasSolution", {{"Level Index", level}}),
             Format("%count% solutions; the best by %owner% in %time%",
                    {{"%count%", Ex("CExpressionGetCountOfLevelSolutions", {{"Level Index", Num(0)}})},
                     {"%owner%", Ex("CExpressionGetOwnerOfBestLevelSolution", {{"Level Index", Num(0)}})},
                     {"%time%", Ex("CExpressionGetTimeOfBestSolution", {{"Level Index", Num(0)}})}}),
             Str("")),
      400, 475, "Editor Small");
  front->AppendProp(about);
  // Starts the solution from its beginning at normal speed, whatever rate was chosen before. The
  // statement owns the "When Done" action, which leads to "Tutorial".
  front->AppendProp(Small("Again", "Again", 600, 560, 45,
                          St("CStatementPlayLevelSolution", {{"Level Index", Num(0)},
                                                             {"Playback Multiplier", "1"},
                                                             {"Stop Action", 1},
                                                             {"When Done", GotoLayout("Tutorial")}})));
}

// Options: the vertical sync, the credits, the scores upload (which goes nowhere until a server
// is set up in "Upload.CFG").

void WriteOptions() {
  CPlayfieldLayer* front = ContentLayer(ContentLayout("Options"), "Front");
  CPropText* label = Text("Sync Label", "Vertical sync", 80, 493, "Small Blue");
  Set(label, "Text Justification", "Justify Left");
  front->AppendProp(label);
  int x = 390;
  // Makes the pair of buttons at x = 390 and x = 610. With 100 pixels to each side they span 290
  // to 490 and 510 to 710, which leaves 20 between them.
  for (bool on : {true, false}) {
    CPropButton* button = Button(on ? "Sync On" : "Sync Off", on ? "Wait for sync" : "As fast as it goes", x,
                                 503, St(on ? "CStatementEnableVSynch" : "CStatementDisableVSynch"));
    // Shorter than the other rows' buttons, so that the row stays clear of "Back" below it.
    Rectangle(button, -100.0f, -18.0f, 100.0f, 18.0f);
    // Goes into one property, either as it is or inside Not, so one expression is enough on each
    // turn. The button that matches the present state stays pressed. The class is found by its
    // exact name, so its spelling has to stay.
    CExpression* chosen = Ex("CExpresionVSynchState");
    Apply(button, {{"Force Sticky Select When", on ? chosen : Not(chosen)},
                   {"Press Polygon Color", "150,110,40,255"}});
    front->AppendProp(button);
    x += 220;
  }
  // Asks for the fade; the fader added on the next line to the same layer carries it out.
  front->AppendProp(Small("Thanks", "Thanks", 110, 560, 70, FadeTo("Thanks")));
  AddFader(front, "Thanks");
  CPropButton* send = Small("Send Scores", "Send scores", 690, 560, 80, St("CStatementFTPPlayerData"));
  // Disabled during an upload, so a second one cannot be started from here before the first has
  // ended.
  Apply(send, {{"Disabled/Disable If", Ex("CExpressionIsFTPInProgress")}});
  front->AppendProp(send);
  front->AppendProp(Scripted("Upload Result", Ex("CExpressionFTPResultString"), 400, 70, "Editor Small"));
}

// The difficulty belongs to the player.
void WritePlayers() {
  CPlayfieldLayer* front = ContentLayer(ContentLayout("Players"), "Front");
  front->AppendProp(Text("Difficulty Label", "Difficulty", 600, 392, "Small White"));
  int x = 520;
  // The word serves as the button's name, its label and the difficulty's text, so it must be one
  // the difficulty property knows.
  for (const char* level : {"Normal", "Insane"}) {
    CPropButton* button =
        Button(level, level, x, 440, St("CStatementSetCurrentDifficulty", {{"Difficulty", level}}));
    Rectangle(button, -70.0f, -20.0f, 70.0f, 20.0f);
    // The button of the current difficulty stays pressed. Without a player both are disabled,
    // since there is no profile to hold the choice.
    Apply(button, {{"Force Sticky Select When",
                    Eq(Ex("CExpressionCurrentDifficultyLevel"),
                       Ex("CExpressionSpecificDifficultyLevel", {{"Difficulty", level}}))},
                   {"Press Polygon Color", "150,110,40,255"},
                   {"Disabled/Disable If", NoPlayer()}});
    front->AppendProp(button);
    x += 160;
  }
  // Before "Save" the profile is saved with the difficulty: the statements do not save.
}

}  // namespace

void WriteShowFiles() {
  // The files have to be on disk before the scan below, or the music list would not contain the
  // songs that the statements name.
  WriteMusicFiles();
  CFileTypeFilter filter;
  filter.InitForExtension("Music/", "wav");
  filter.AddExtension("ogg");
  // Sorting makes the list's order independent of the order in which the file system returns the
  // names.
  GetMusicList().Scan(filter, CFileList::ORDER_SORTED);
}

// Completes screens that other code has begun, so it has to run after them: buttons to be rewired
// are looked up by name, and one that is not there yet is passed over in silence. Running it twice
// would add each prop again and wrap the actions a second time.
void WriteShowObjects() {
  // The play mode was written with the power-ups; the play screen names it.
  GetPlayModeList().SetSource("TazelGamePlayMode", "Resources/PlayModes", 0);
  WriteMenu();
  WriteCredits();
  WriteStatistics();
  WriteMap();
  WritePlay();
  WriteLevelEnds();
  WriteAttractControls();
  WriteOptions();
  WritePlayers();
}

}  // namespace content
