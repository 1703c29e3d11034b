// The players' screens: choosing, creating, renaming and deleting players ("Players"), the
// offer of a suspended game on Play ("Continue"), the high scores with the player's rank and
// best scores ("Scores"), and the current player's name on the menu.
//
// A name typed on "Players" is checked by the form's script one player per update: an empty
// name or one that another player has already is refused with a message on the screen.
#include <cstdio>
#include <string>

#include "ContentKit.h"
#include "ScriptKit.h"
#include "game/LevelSet.h"
#include "playfield/PlayfieldLayer.h"
#include "playfield/PlayfieldLayout.h"
#include "script/PolygonProps.h"
#include "script/Prop.h"
#include "script/PropButton.h"
#include "script/PropText.h"

namespace content {

namespace {

const LayoutNames kPlayerLayouts{"Players", "Continue", "Scores", "MenuMain", "PlayGame"};

constexpr int kRows = 8;  // players listed at once
const char* const kStorySets[] = {"Anubis", "Isis", "Ra"};
const char* const kScoreSets[] = {"Anubis", "Isis", "Ra", "Tutankhamun", "Bonus1", "Bonus2"};
constexpr int kScoreLevels = 6;

CExpression* PlayerName(CExpression* index) {
  return Ex("CExpressionGetPlayerName", {{"Player Number", index}});
}
CExpression* TypedName() { return Ex("CExpressionTextInput", {{"Text Input Prop Name", "player name"}}); }
CExpression* NumPlayers() { return Ex("CExpressionGetNumPlayers"); }

CPlayfieldLayout* Screen(const char* name, const char* title, const char* ground) {
  CPlayfieldLayout* layout = ContentLayout(name);
  ContentLayer(layout, "Background")->AppendProp(Panel("Backdrop", 0, 0, 800, 600, ground));
  ContentLayer(layout, "Front")->AppendProp(Text("Title", title, 400, 30, "Small White"));
  return layout;
}

CPropText* ScriptedText(const char* name, CExpression* text, int x, int y, const char* font,
                        const char* justification = "Justify Center") {
  CPropText* prop = Text(name, "", x, y, font);
  Apply(prop, {{"Scripted Text", text}, {"Text Justification", justification}});
  return prop;
}

CPropButton* SizedButton(const char* name, const char* label, int x, int y, int halfWidth, int halfHeight,
                         CStatement* onRelease) {
  CPropButton* button = Button(name, label, x, y, onRelease);
  Rectangle(button, float(-halfWidth), float(-halfHeight), float(halfWidth), float(halfHeight));
  return button;
}

// What a new player starts with: the first level of each story set open, the first story set
// current.
CStatement* NewPlayerStart() {
  CStatement* start = Seq({});
  for (const char* set : kStorySets)
    Apply(start,
          {{"Statements", St("CStatementUnlockLevel", {{"Level Set Name", set}, {"Level In Set", 0}})}});
  Apply(start, {{"Statements", St("CStatementSetGameManagerLevelSet", {{"Level Set", "Anubis"}})}});
  return start;
}

void WritePlayersScreen() {
  CPlayfieldLayout* layout = Screen("Players", "Players", "22,26,44,255");
  CPlayfieldLayer* front = ContentLayer(layout, "Front");
  front->AppendProp(ScriptedText(
      "Current Player",
      Choose(NoPlayer(), Str("No player chosen"), Plus(Str("Playing as "), PlayerName(CurrentPlayer()))), 400,
      70, "Small Blue"));

  // One row per player; the current one stays pressed.
  for (int i = 0; i < kRows; ++i) {
    char name[32];
    std::snprintf(name, sizeof name, "player row %d", i + 1);
    CPropButton* row = SizedButton(
        name, "", 230, 140 + 50 * i, 150, 20,
        Seq({St("CStatementSetCurrentPlayer", {{"Player Index", i}}), St("CStatementSaveProfiles")}));
    Apply(row, {{"Press Polygon Color", "150,110,40,255"}});
    Apply(row, {{"Scripted Text", PlayerName(Num(float(i)))},
                {"Invisible If", Not(Lt(Num(float(i)), NumPlayers()))},
                {"Force Sticky Select When", Eq(CurrentPlayer(), Num(float(i)))}});
    front->AppendProp(row);
  }

  front->AppendProp(Text("Name Label", "Type a name:", 430, 125, "Small White"));
  Apply(front->GetProp(front->GetPropCount() - 1), {{"Text Justification", "Justify Left"}});
  CObject* input =
      Make("CPropTextInput",
           {{"Font", "Small White"}, {"Width", 300}, {"Height", 26}, {"Maximum Text Length", 20}});
  auto* field = static_cast<CProp*>(input);
  field->SetName(DString("player name"));
  field->SetInitialPositionInt({430, 155});
  front->AppendProp(field);
  front->AppendProp(Panel("Name Field Frame", 426, 151, 734, 187, "50,60,100,255"));

  front->AppendProp(SizedButton("Create", "Create", 500, 230, 70, 20, SetTrigger("player create")));
  CPropButton* rename = SizedButton("Rename", "Rename", 660, 230, 70, 20, SetTrigger("player rename"));
  Apply(rename, {{"Disable If", NoPlayer()}});
  front->AppendProp(rename);
  CPropButton* remove = SizedButton("Delete", "Delete", 580, 290, 100, 20,
                                    St("CStatementDeletePlayer", {{"Player Number", CurrentPlayer()}}));
  Apply(remove, {{"Disable If", NoPlayer()}});
  front->AppendProp(remove);

  // The refusals and the request to choose a player, each while its trigger is set.
  struct Message {
    const char* m_pTrigger;
    const char* m_pText;
  };
  for (const Message& message : {Message{"player name empty", "Type a name first."},
                                 Message{"player name taken", "Another player has that name."},
                                 Message{"player needed", "Choose or create a player to play."}}) {
    CPropText* text = Text(message.m_pTrigger, message.m_pText, 580, 350, "Small Blue");
    Apply(text, {{"Invisible If", Not(Trigger(message.m_pTrigger))}});
    front->AppendProp(text);
  }
  front->AppendProp(Button("Back", "Back", 400, 560,
                           Seq({ClearTrigger("player needed"), ClearTrigger("player name empty"),
                                ClearTrigger("player name taken"), GotoLayout("MenuMain")})));

  // The form: "action" 1 creates, 2 renames; "i" walks the players looking for the name.
  CExpression* renamingSelf = And(Eq(Local("action"), Num(2)), Eq(Local("i"), CurrentPlayer()));
  CScript* form = Script({
      State("Idle", {WaitFor(Or(Trigger("player create"), Trigger("player rename"))),
                     SetLocal("action", Choose(Trigger("player create"), Num(1), Num(2))),
                     ClearTrigger("player create"), ClearTrigger("player rename"),
                     ClearTrigger("player name empty"), ClearTrigger("player name taken"),
                     If(Eq(TypedName(), Str("")), Seq({SetTrigger("player name empty"), ToState("Idle")}),
                        Seq({SetLocal("i", Num(0)), ToState("Check")}))}),
      State("Check", {If(Lt(Local("i"), NumPlayers()),
                         If(And(Eq(PlayerName(Local("i")), TypedName()), Not(renamingSelf)),
                            Seq({SetTrigger("player name taken"), ToState("Idle")}),
                            SetLocal("i", Plus(Local("i"), Num(1)))),
                         ToState("Commit"))}),
      State("Commit", {If(Eq(Local("action"), Num(1)),
                          Seq({St("CStatementAddPlayer", {{"Player Name", TypedName()}}), NewPlayerStart()}),
                          St("CStatementRenameCurrentPlayer", {{"Player Name", TypedName()}})),
                       St("CStatementClearTextInput", {{"Text Input Prop Name", "player name"}}),
                       ClearTrigger("player needed"), ToState("Idle")}),
  });
  front->AppendProp(ScriptProp("player form", form));
}

// A start with no set chosen in this run yet stands on the list's "!None": the player's own
// progress picks the level then.
CStatement* PickLevelIfNoneChosen() {
  if (GetLevelSetList().Find("!None") < 0) GetLevelSetList().AddEntry(DString("!None"));
  // A lesson is played from the lessons' menu only: after one, "Play" goes back to the story.
  ContentLevelSet("Tutorial");
  return If(Or(Ex("CExpressionIsCurrentLevelSet", {{"Level Set", "!None"}}),
               Ex("CExpressionIsCurrentLevelSet", {{"Level Set", "Tutorial"}})),
            St("CStatementSelectLevelForPlay"));
}

void WriteContinueScreen() {
  CPlayfieldLayout* layout = Screen("Continue", "Welcome back", "20,30,40,255");
  CPlayfieldLayer* front = ContentLayer(layout, "Front");
  front->AppendProp(Text("Question", "You left a game unfinished. Go on with it?", 400, 200, "Small Blue"));
  // Taken up or declined, the suspended game is gone from the profile: the next one is the
  // game being played now.
  front->AppendProp(Button("Continue", "Continue", 400, 300,
                           Seq({St("CStatementResumeCurrentPlayersSuspendedGame"),
                                St("CStatementDeleteCurrentPlayersSuspendedGame"), GotoLayout("PlayGame")})));
  // Declined, the attempt goes and "Play" plays what it would have without one: the level the
  // map or the level-set window chose.
  front->AppendProp(Button("New game", "New game", 400, 370,
                           Seq({St("CStatementDeleteCurrentPlayersSuspendedGame"), PickLevelIfNoneChosen(),
                                SetMode(1), GotoLayout("PlayGame")})));
  front->AppendProp(Button("Back", "Back", 400, 560, GotoLayout("MenuMain")));
}

void WriteScoresScreen() {
  CPlayfieldLayout* layout = Screen("Scores", "High scores", "24,20,40,255");
  CPlayfieldLayer* front = ContentLayer(layout, "Front");
  for (int i = 0; i < 10; ++i) {
    const int y = 80 + 32 * i;
    char name[32];
    std::snprintf(name, sizeof name, "%d.", i + 1);
    CPropText* place = Text((std::string("score place ") + name).c_str(), name, 70, y, "Small Blue");
    Apply(place, {{"Text Justification", "Justify Right"}});
    front->AppendProp(place);
    // Only the places the table has are shown.
    CExpression* empty = Not(Lt(Num(float(i)), Ex("CExpressionNumHighScores")));
    CPropText* who = ScriptedText((std::string("score name ") + name).c_str(),
                                  Ex("CExpressionHighScoreName", {{"Index", Num(float(i))}}), 85, y,
                                  "Small White", "Justify Left");
    Apply(who, {{"Invisible If", empty}});
    front->AppendProp(who);
    CPropText* points = ScriptedText((std::string("score points ") + name).c_str(),
                                     Ex("CExpressionHighScorePoints", {{"Index", Num(float(i))}}), 330, y,
                                     "Small White", "Justify Right");
    Apply(points, {{"Invisible If", Not(Lt(Num(float(i)), Ex("CExpressionNumHighScores")))}});
    front->AppendProp(points);
  }

  // The player's side: rank, last game, levels won, best scores of the story and bonus sets.
  CObject* rank = Make("CTazelRank", {{"Draw Scale", "1.0"}, {"Invisible If", NoPlayer()}});
  static_cast<CProp*>(rank)->SetName(DString("Rank"));
  static_cast<CProp*>(rank)->SetInitialPositionInt({425, 110});
  front->AppendProp(static_cast<CProp*>(rank));
  const auto playerText = [&](const char* name, CExpression* text, int x, int y, const char* font,
                              const char* justification) {
    CPropText* prop = ScriptedText(name, text, x, y, font, justification);
    Apply(prop, {{"Invisible If", NoPlayer()}});
    front->AppendProp(prop);
    return prop;
  };
  playerText("rank title", Ex("CExpressionPlayerRankTitle"), 470, 80, "Small Blue", "Justify Left");
  CPropText* description = playerText("rank description", Ex("CExpressionPlayerRankDescription"), 470, 108,
                                      "Small White", "Justify Left");
  Apply(description, {{"Max Text Width", 300}});
  playerText("last game", Plus(Str("Last game: "), Ex("CExpressionHighScoreRankOfLastGame")), 400, 175,
             "Small White", "Justify Left");
  playerText("levels won", Plus(Str("Levels won: "), Ex("CExpressionGetNumCompletedLevels")), 600, 175,
             "Small White", "Justify Left");
  front->AppendProp(Text("best scores", "Your best scores", 590, 215, "Small Blue"));
  for (int s = 0; s < 6; ++s) {
    const int y = 250 + 34 * s;
    front->AppendProp(
        Text((std::string(kScoreSets[s]) + " best").c_str(), kScoreSets[s], 400, y, "Editor Small"));
    Apply(front->GetProp(front->GetPropCount() - 1), {{"Text Justification", "Justify Left"}});
    for (int level = 0; level < kScoreLevels; ++level) {
      char name[64];
      std::snprintf(name, sizeof name, "%s %d best", kScoreSets[s], level + 1);
      CExpression* best =
          Ex("CExpressionGetLevelStatistics", {{"Optional Player Number", CurrentPlayer()},
                                               {"Level Set Index", LevelSetIndex(kScoreSets[s])},
                                               {"Optional Level In Set", Num(float(level))},
                                               {"Statistic", "Best Score"}});
      playerText(name, best, 540 + 45 * level, y, "Editor Small", "Justify Center");
    }
  }
  CPropText* nobody =
      Text("no player", "Choose a player to see your rank and best scores.", 590, 260, "Small White");
  Apply(nobody, {{"Invisible If", Not(NoPlayer())}, {"Max Text Width", 330}});
  front->AppendProp(nobody);
  front->AppendProp(Button("Back", "Back", 400, 560, GotoLayout("MenuMain")));
}

void WriteMenuPlayer() {
  CPlayfieldLayer* front = ContentLayer(ContentLayout("MenuMain"), "Front");
  // A little below the title plate's lower rim, which the text would otherwise touch.
  front->AppendProp(ScriptedText(
      "Player Name",
      Choose(NoPlayer(), Str("No player chosen"), Plus(Str("Player: "), PlayerName(CurrentPlayer()))), 400,
      207, "Small Blue"));
  front->AppendProp(Button("Players", "Players", 400, 270, GotoLayout("Players")));
}

}  // namespace

CExpression* InStorySets() {
  CExpression* any = nullptr;
  for (const char* set : kScoreSets) {
    ContentLevelSet(set);  // named in the list before anything refers to it
    CExpression* is = Ex("CExpressionIsCurrentLevelSet", {{"Level Set", set}});
    any = any ? Or(any, is) : is;
  }
  return any;
}

// "Play" goes on where the player stands: the level that the last win's "Next", the map or the
// level-set window chose.
CStatement* PlayChoice() {
  return If(NoPlayer(), Seq({SetTrigger("player needed"), GotoLayout("Players")}),
            If(Ex("CExpressionCurrentPlayerHasSuspendedGame"), GotoLayout("Continue"),
               Seq({PickLevelIfNoneChosen(), SetMode(1), GotoLayout("PlayGame")})));
}

CStatement* NextLevel() {
  return If(InStorySets(), St("CStatementSelectLevelForPlay"),
            St("CStatementSetCurrentEditingLevel",
               {{"Level Index", Plus(Ex("CExpressionGetCurrentEditingLevel"), Num(1))}}));
}

void WritePlayerFiles() {}

void WritePlayerObjects() {
  WritePlayersScreen();
  WriteContinueScreen();
  WriteScoresScreen();
  WriteMenuPlayer();
}

}  // namespace content
