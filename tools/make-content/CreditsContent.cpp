// The publisher's logo on the main menu, and the credits: a screen off the menu on which "-Credits.txt"
// scrolls up through a window, headings under a bar, names beside their parts in two columns.
#include <string>

#include "ContentKit.h"
#include "ScriptKit.h"
#include "playfield/PlayfieldLayer.h"
#include "playfield/PlayfieldLayout.h"
#include "script/PolygonProps.h"
#include "script/PropButton.h"
#include "script/PropCredits.h"
#include "script/PropText.h"

namespace content {

namespace {

const LayoutNames kCreditsLayouts{"Credits", "MenuMain"};

}  // namespace

// The game copies the file into its cache at each start and the credits prop reads that copy.
// "_" puts a red bar under a heading, "&" takes the second font, "~" splits a line into a part
// and a name, "+" marks a line with a green bar.
void WriteCreditsFiles() {
  WriteBytes("-Credits.txt",
             "// The credits scroll in file order; the marks are the credits prop's.\r\n"
             "&Trovel\r\n"
             "A puzzle of shapes and glyphs\r\n"
             "\r\n"
             "_Made by\r\n"
             "Design ~ The Trovel team\r\n"
             "Engine ~ The Trovel team\r\n"
             "Levels ~ The Trovel team\r\n"
             "Pictures and sounds ~ made by its own tools\r\n"
             "\r\n"
             "_Thanks to\r\n"
             "Font ~ DejaVu Sans\r\n"
             "&(Bitstream Vera license)\r\n"
             "\r\n"
             "_\r\n"
             "+Thank you for playing\r\n");
}

void WriteCreditsObjects() {
  CPlayfieldLayout* layout = ContentLayout("Credits");
  ContentLayer(layout, "Background")->AppendProp(Panel("Backdrop", 0, 0, 800, 600, "16,20,48,255"));
  ContentLayer(layout, "Background")->AppendProp(Panel("Credits Window", 150, 90, 650, 500, "24,30,66,255"));
  CPlayfieldLayer* front = ContentLayer(layout, "Front");
  front->AppendProp(Text("Title", "Credits", 400, 30, "Small White"));
  auto* credits = new CPropCredits;
  credits->SetName("Credits");
  Set(credits, "Font", "Small White");
  Set(credits, "Alternate Font", "Small Blue");
  Set(credits, "Clip Left", "150");
  Set(credits, "Clip Top", "90");
  Set(credits, "Clip Right", "650");
  Set(credits, "Clip Bottom", "500");
  Set(credits, "Scroll Speed", "30");
  front->AppendProp(credits);
  front->AppendProp(Button("Back", "Back", 400, 550, GotoLayout("MenuMain")));

  ContentLayer(ContentLayout("MenuMain"), "Front")
      ->AppendProp(Button("Credits", "Credits", 670, 410, GotoLayout("Credits")));
  // A publisher's logo ("Channel2.jpg" beside the game) shows in the menu's top left corner;
  // without the file the corner stays empty.
  auto* logo = new CPropChannelLogo;
  logo->SetName("Channel Logo");
  logo->SetInitialPositionInt({10, 55});
  ContentLayer(ContentLayout("MenuMain"), "Front")->AppendProp(logo);
}

}  // namespace content
