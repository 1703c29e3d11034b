// The level editor in the running game, driven through the window's messages: F6 on the
// main menu edits its layout file, F7 in the middle of a level edits the running screen and
// writes nothing, and without the marker file neither key opens anything.
#include <string>

#include <gtest/gtest.h>

#include "GameFixture.h"
#include "editor/EditorToolPalette.h"
#include "editor/LevelEditorSwitches.h"
#include "editor/LevelEditorWindow.h"
#include "game/GameRoot.h"
#include "object/ClassInfo.h"
#include "platform/SystemQueries.h"
#include "playfield/PlayfieldLayer.h"
#include "port/Window.h"
#include "script/PropFrameSequence.h"
#include "script/SmallProps.h"
#include "ui/DropDown.h"
#include "ui/Menu.h"
#include "vector/Polygon2D.h"

namespace {

constexpr const char* kMarker = "Enable Unsupported Level Editor.txt";
constexpr const char* kMenuFile = "Data/Resources/Levels/MenuMain.PlayfieldLayout";
constexpr const char* kPlayFile = "Data/Resources/Levels/PlayGame.PlayfieldLayout";

class LevelEditorGame : public GameFixture {
 protected:
  // The game goes before the base fixture is torn down, and the kept answer about the marker file
  // is dropped so that the next test's game asks again.
  void TearDown() override {
    delete m_pGame;
    m_pGame = nullptr;
    ResetLevelEditorEnabledForTest();
    GameFixture::TearDown();
  }
  // The marker must be in the folder before the reset and before the game is created: the first
  // answer holds for the run, so a file written later would not count.
  void Start(bool marker) {
    if (marker) m_Folder.Write(kMarker, "");
    ResetLevelEditorEnabledForTest();
    m_pGame = CreateGameApplication();
    ASSERT_NE(m_pGame, nullptr);
    Frames(m_pGame, 10);
  }
  // A key as the window receives it: the virtual key, the scan code in bits 16 to 24.
  void KeyDown(uint32_t virtualKey, uint32_t scan) {
    // The low 1 is the repeat count. A scan of 0x14D gives 0x014D0001: the code 0x4D with bit 24
    // set, the mark of an extended key such as Right.
    port::PostWindowMessage(port::GetMainWindow(), port::WM_KEYDOWN, virtualKey,
                            port::LPARAM(1u | (scan << 16)));
    Frames(m_pGame, 1);
  }
  void KeyUp(uint32_t virtualKey, uint32_t scan) {
    // The 3 shifted by 30 sets bits 30 and 31, the key was down and is now being released, as
    // Windows reports every key-up.
    port::PostWindowMessage(port::GetMainWindow(), port::WM_KEYUP, virtualKey,
                            port::LPARAM(1u | (scan << 16) | (3u << 30)));
    Frames(m_pGame, 1);
  }
  void Key(uint32_t virtualKey, uint32_t scan) {
    KeyDown(virtualKey, scan);
    KeyUp(virtualKey, scan);
  }
  // Only the character is posted, with no key message before it. Control keys therefore come as
  // their codes: 3 for Ctrl+C, 22 for Ctrl+V, 13 for Enter, 27 for Escape.
  void Char(uint32_t character) {
    port::PostWindowMessage(port::GetMainWindow(), port::WM_CHAR, character, 1);
    Frames(m_pGame, 2);
  }
  void Mouse(uint32_t message, uintptr_t buttons, int x, int y) {
    port::PostWindowMessage(port::GetMainWindow(), message, buttons, port::MakeLParam(x, y));
    Frames(m_pGame, 2);
  }
  void ClickAt(int x, int y) {
    Mouse(port::WM_MOUSEMOVE, 0, x, y);
    Mouse(port::WM_LBUTTONDOWN, port::MK_LBUTTON, x, y);
    Mouse(port::WM_LBUTTONUP, 0, x, y);
  }
  void ClickOn(CJWindow* window) {
    const CRect& r = window->GetScreenRect();
    ClickAt((r.left + r.right) / 2, (r.top + r.bottom) / 2);
  }
  // The move comes in two parts with the button held, so the receiver sees a drag under way before
  // the end point; from 400 to 420 it passes 410.
  void Drag(int x0, int y0, int x1, int y1) {
    Mouse(port::WM_MOUSEMOVE, 0, x0, y0);
    Mouse(port::WM_LBUTTONDOWN, port::MK_LBUTTON, x0, y0);
    Mouse(port::WM_MOUSEMOVE, port::MK_LBUTTON, (x0 + x1) / 2, (y0 + y1) / 2);
    Mouse(port::WM_MOUSEMOVE, port::MK_LBUTTON, x1, y1);
    Mouse(port::WM_LBUTTONUP, 0, x1, y1);
  }
  // The fractions are cut off, so a prop at 420.7 compares as 420.
  static CIntPair At(CProp* prop) {
    FPoint p;
    prop->GetPosition(p);
    return CIntPair{int32_t(p.x), int32_t(p.y)};
  }
  static CPlayfieldLayout* Edited() { return GetEditedLayout(); }
  static CProp* Named(const char* name) { return Edited()->FindPropByName(DString(name)); }
  // The layout as a new load of its file has it.
  static CPlayfieldLayout* Reloaded(const char* name) {
    // Unloading first makes GetAt build the layout from its file; the copy in memory would show
    // the edits even if nothing had been saved.
    CPlayfieldLayoutList& list = GetPlayfieldLayoutList();
    const int32_t index = list.Find(name);
    list.UnloadItem(index);
    return list.GetAt(index);
  }

  CGameBase* m_pGame = nullptr;
};

TEST_F(LevelEditorGame, F6OnTheMainMenuEditsTheLayoutAndEscapeSavesIt) {
  Start(true);
  ASSERT_EQ(TopName(), "MenuMain");
  Key(0x75, 0x40);  // F6
  CLevelEditorWindow* editor = GetLevelEditorWindow();
  ASSERT_NE(editor, nullptr);
  // The watchers rest while the editor has the keyboard; the end of the test checks that closing
  // it wakes them.
  EXPECT_FALSE(GetKeySequenceWatchers().IsActive());
  // F6 edits the layout list's own object, not the one that the stack shows after the editor
  // closes.
  EXPECT_EQ(Edited(), GetPlayfieldLayoutList().GetAt(GetPlayfieldLayoutList().Find("MenuMain")));
  CEditorToolPalette* palette = editor->GetPalette();
  EXPECT_STREQ(palette->GetTitleText()->GetTitleText(), "Editing Playfield:");
  CEditorLayerPanel* rows = palette->GetLayerPanel();
  ASSERT_EQ(rows->GetRowCount(), 2u);
  ClickOn(rows->GetButton(1));  // "Front" becomes the edited layer
  ASSERT_TRUE(Edited()->GetLayer(1)->IsSelectedInEditor());

  // Select and drag a button; Control adds a second one; both are grouped.
  ClickAt(400, 330);
  EXPECT_EQ(editor->GetSelection().GetFirstSelectedProp(), Named("Play"));
  // Twenty pixels right and down: x goes from 400 to 420, the value looked for again in the saved
  // file.
  Drag(400, 330, 420, 350);
  EXPECT_EQ(At(Named("Play")).x, 420);
  // Control has to stay down across the click, hence the separate press and release; without it
  // the click would not add to the selection.
  KeyDown(0x11, 29);
  ClickAt(400, 410);
  KeyUp(0x11, 29);
  EXPECT_EQ(editor->GetSelection().GetCount(), 2u);
  // Home and Page Up are the Align menu's keys: both to the front, then nothing further.
  CPlayfieldLayer* front = Edited()->GetLayer(1);
  for (uint32_t key : {36u, 33u}) {
    Key(key, key == 36 ? 0x147 : 0x149);
    // The end of the layer's list is its front. Both props move there and keep their order, "Play"
    // before "Quit", so the second key finds nothing left to change.
    ASSERT_GE(front->GetPropCount(), 2u);
    EXPECT_EQ(front->GetProp(front->GetPropCount() - 2), Named("Play")) << key;
    EXPECT_EQ(front->GetProp(front->GetPropCount() - 1), Named("Quit")) << key;
  }
  Mouse(port::WM_MOUSEMOVE, 0, 760, 60);
  Mouse(port::WM_RBUTTONDOWN, 0x0002, 760, 60);
  Mouse(port::WM_RBUTTONUP, 0, 760, 60);
  CJWindow* group = nullptr;
  // The command menu is a child of the root window, not of the editor, so the root's children are
  // searched for a popup menu that has the item.
  for (CJWindow* w = m_pGame->GetRootWindow()->GetFirstChild(); w && !group; w = w->GetNextSibling())
    if (dynamic_cast<CJPopupMenu*>(w)) group = w->FindChildByTitle("Group Selected Props");
  ASSERT_NE(group, nullptr) << "no command menu";
  ClickOn(group);
  // Grouping makes this layer itself when the layout has none, which brings the count from two to
  // three.
  CPlayfieldLayer* groups = Edited()->FindLayer(DString("prop groups"));
  ASSERT_NE(groups, nullptr);
  ASSERT_EQ(groups->GetPropCount(), 1u);
  EXPECT_EQ(static_cast<CPropGroup*>(groups->GetProp(0))->GetMembers().size(), 2u);

  // Insert a sequence prop at the mouse, then turn and scale it with A and S held.
  rows = palette->GetLayerPanel();  // the new layer rebuilt the rows
  // The front layer is made the edited one again, since inserted and pasted props go into the
  // edited layer and the paste is looked for there.
  ClickOn(rows->GetButton(1));
  Mouse(port::WM_MOUSEMOVE, 0, 600, 200);
  Key(45, 0x152);  // Insert
  CInsertPropDialog* dialog = CInsertPropDialog::GetOpen();
  ASSERT_NE(dialog, nullptr);
  const int32_t wanted = CPropFrameSequence::SGetClassInfo()->GetClassListIndex();
  // An item's value is the class list index plus one, so a class at index 7 is stored as 8; hence
  // the subtraction before comparing.
  for (int32_t i = 0; i < dialog->GetClassNames().GetCount(); ++i)
    if (int32_t(dialog->GetClassNames().GetValueAt(i)) - 1 == wanted)
      ASSERT_TRUE(dialog->ChooseClass(dialog->GetClassNames().GetItemNameText(i)));
  Char(13);
  EXPECT_EQ(CInsertPropDialog::GetOpen(), nullptr);
  // A new prop carries this default name until it gets its own; "Decal" then identifies it in the
  // pasted copy and in the saved file.
  auto* decal = dynamic_cast<CPropFrameSequence*>(Named("please give me a name"));
  ASSERT_NE(decal, nullptr);
  EXPECT_EQ(At(decal).x, 600);
  decal->SetName(DString("Decal"));
  ClickAt(600, 200);
  KeyDown('A', 30);
  Drag(601, 200, 640, 240);
  KeyUp('A', 30);
  EXPECT_NE(decal->m_fInitialAngle, 0.0f);
  const float scale = decal->GetScale();
  KeyDown('S', 31);
  // The prop stands at x 600, so the drag goes from 10 to 50 pixels away from it, and moving
  // outward must enlarge it.
  Drag(610, 200, 650, 200);
  KeyUp('S', 31);
  EXPECT_GT(decal->GetScale(), scale);
  // With A or S held a drag must only turn or scale; a prop that followed the mouse would have
  // left x 600.
  EXPECT_EQ(At(decal).x, 600);

  // Copy and paste it elsewhere.
  KeyDown(0x11, 29);
  Char(3);
  Mouse(port::WM_MOUSEMOVE, 0, 150, 150);
  Char(22);
  KeyUp(0x11, 29);
  // Original and copy share a name, so a search by name could return either; the copy is taken by
  // its place, last in the layer.
  ASSERT_EQ(front->GetProp(front->GetPropCount() - 1)->GetName(), DString("Decal"));
  EXPECT_EQ(At(front->GetProp(front->GetPropCount() - 1)).x, 150);

  // A new layer, hidden.
  ClickOn(palette->GetAddButton());
  // Two layers from the file, "prop groups" and the one just added.
  EXPECT_EQ(Edited()->GetLayerCount(), 4u);
  rows = palette->GetLayerPanel();
  ClickOn(rows->GetToggle(2));
  EXPECT_FALSE(Edited()->GetLayer(2)->IsVisible());

  // Space on a polygon prop hands the mouse to the polygon tool.
  ClickOn(rows->GetButton(0));
  ClickAt(700, 50);  // the backdrop
  ASSERT_EQ(editor->GetSelection().GetFirstSelectedProp(), Named("Backdrop"));
  Char(32);
  EXPECT_EQ(editor->GetSubWindow(), editor->GetPolygonTool());
  // A corner dragged in, then a point inserted on the left edge.
  Polygon2D* outline = Named("Backdrop")->GetPolygon();
  ASSERT_NE(outline, nullptr);
  const uint32_t corners = outline->GetCount();
  Drag(797, 597, 770, 570);
  // Which point is the dragged corner is not known, so all are searched. The ranges leave room for
  // a corner grabbed a few pixels off its exact place: one let go at (770, 570) or (773, 573)
  // passes.
  bool moved = false;
  for (uint32_t i = 0; i < outline->GetCount(); ++i)
    moved = moved || (outline->GetPoint(i).x < 790.0f && outline->GetPoint(i).y > 560.0f &&
                      outline->GetPoint(i).y < 590.0f);
  EXPECT_TRUE(moved);
  ClickAt(1, 560);
  EXPECT_EQ(outline->GetCount(), corners + 1);

  Char(27);  // Escape
  EXPECT_EQ(GetLevelEditorWindow(), nullptr);
  EXPECT_TRUE(GetKeySequenceWatchers().IsActive());
  EXPECT_EQ(TopName(), "MenuMain");
  // The stack shows a layout of its own again, so what happens on the menu does not touch the
  // list's object.
  EXPECT_NE(GetPlayfieldStack().GetTopLayout(),
            GetPlayfieldLayoutList().GetAt(GetPlayfieldLayoutList().Find("MenuMain")));
  // The raw text shows that the file itself was written; the reload after it shows that the edits
  // also survive being read back.
  const std::string text = m_Folder.Read(kMenuFile);
  EXPECT_NE(text.find("prop groups"), std::string::npos);
  CPlayfieldLayout* saved = Reloaded("MenuMain");
  ASSERT_NE(saved, nullptr);
  EXPECT_EQ(saved->GetLayerCount(), 4u);
  EXPECT_FALSE(saved->GetLayer(2)->IsVisible());
  EXPECT_EQ(At(saved->FindPropByName(DString("Play"))).x, 420);
  EXPECT_NE(saved->FindPropByName(DString("Decal")), nullptr);
  EXPECT_EQ(saved->FindPropByName(DString("Backdrop"))->GetPolygon()->GetCount(), corners + 1);
}

// The layer rows are a ring of switch buttons: with the editor open, Right and Left press the
// next and the previous member, Space the focused one.
TEST_F(LevelEditorGame, SpaceLeftAndRightWorkTheEditorsButtonsWhileItIsOpen) {
  Start(true);
  Key(0x75, 0x40);  // F6
  CLevelEditorWindow* editor = GetLevelEditorWindow();
  ASSERT_NE(editor, nullptr);
  CEditorLayerPanel* rows = editor->GetPalette()->GetLayerPanel();
  ASSERT_EQ(rows->GetRowCount(), 2u);
  // With two rows, asking whether layer 1 is selected is enough to give the index of the edited
  // row.
  auto selected = [&] { return Edited()->GetLayer(1)->IsSelectedInEditor() ? 1 : 0; };
  // Clicking a row's button gives the arrow keys their starting point in the ring.
  ClickOn(rows->GetButton(0));
  ASSERT_EQ(selected(), 0);
  Key(0x27, 0x14D);  // Right
  EXPECT_EQ(selected(), 1) << "Right presses the next button of the ring";
  Key(0x25, 0x14B);  // Left
  EXPECT_EQ(selected(), 0) << "Left presses the previous one";
  Key(0x27, 0x14D);
  ASSERT_EQ(selected(), 1);
  ClickOn(rows->GetButton(0));
  Char(' ');
  EXPECT_EQ(selected(), 0) << "Space presses the focused button";
}

TEST_F(LevelEditorGame, F7InALevelMovesTheRunningPropAndWritesNothing) {
  Start(true);
  CreatePlayer(m_pGame, "Ada");
  ClickAt(400, 330);  // "Play"
  ASSERT_EQ(TopName(), "PlayGame");
  Frames(m_pGame, 10);
  // The file is read before the editor opens, so that any write during the live edit or on closing
  // would show as a difference.
  const std::string before = m_Folder.Read(kPlayFile);
  CPlayfieldLayout* running = GetPlayfieldStack().GetBackgroundLayout();
  Key(0x76, 0x41);  // F7
  CLevelEditorWindow* editor = GetLevelEditorWindow();
  ASSERT_NE(editor, nullptr);
  EXPECT_STREQ(editor->GetPalette()->GetTitleText()->GetTitleText(), "DOING LIVE EDIT:");
  EXPECT_FALSE(editor->GetPalette()->GetLayoutList()->IsEnabled());
  // The live edit works on the very object being played, not on a copy or on the list's layout;
  // that is why the move is still there after closing.
  EXPECT_EQ(Edited(), running);
  CProp* prop = nullptr;
  // Takes the last prop of the first layer that has any, and makes that layer the edited one;
  // empty layers are passed over.
  for (uint32_t l = 0; l < running->GetLayerCount() && !prop; ++l)
    if (running->GetLayer(l)->GetPropCount() > 0) {
      running->SetSelectedLayer(l, 0);
      prop = running->GetLayer(l)->GetProp(running->GetLayer(l)->GetPropCount() - 1);
    }
  ASSERT_NE(prop, nullptr);
  editor->GetSelection().Select(prop, kSelectAddAlone);
  const CIntPair from = At(prop);
  // With a prop selected, Right moves it; in the test above, after a click on a row's button, the
  // same key steps through the ring.
  Key(0x27, 0x14D);  // Right: one pixel
  Char(27);
  EXPECT_EQ(GetLevelEditorWindow(), nullptr);
  EXPECT_EQ(GetPlayfieldStack().GetBackgroundLayout(), running);
  // The pointer still holds after closing because the same layout stays on the stack, as the line
  // before checks.
  EXPECT_EQ(At(prop).x, from.x + 1);
  EXPECT_EQ(m_Folder.Read(kPlayFile), before);
}

TEST_F(LevelEditorGame, WithoutTheMarkerFileNeitherKeyOpensTheEditor) {
  Start(false);
  const std::string before = m_Folder.Read(kMenuFile);
  Key(0x75, 0x40);
  Key(0x76, 0x41);
  // One check after both keys is enough: nothing between them would close an editor that the first
  // had opened.
  EXPECT_EQ(GetLevelEditorWindow(), nullptr);
  EXPECT_EQ(m_Folder.Read(kMenuFile), before);
}

}  // namespace
