// The level editor over a layout of the layout list: opening and closing both ways, the
// mouse and keys on props, the commands, the palette's layer rows, and what the editor
// refuses (a layout file outside the data folder, outside clipboard text with script objects
// that reach beyond the level).
#include "editor/LevelEditorWindow.h"

#include <cstdlib>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "../ui/TestFont.h"
#include "core/ClipboardData.h"
#include "core/FileOpen.h"
#include "core/Message.h"
#include "editor/EditorToolPalette.h"
#include "editor/LevelEditorSwitches.h"
#include "editor/PropertyWindow.h"
#include "frame/Frame.h"
#include "frame/ProxyFrame.h"
#include "game/LevelStatements.h"
#include "object/ClassList.h"
#include "object/ObjectClipboard.h"
#include "platform/InputMessages.h"
#include "platform/Keyboard.h"
#include "platform/SystemQueries.h"
#include "playfield/PlayfieldLayer.h"
#include "playfield/PlayfieldLayout.h"
#include "port/FileSystem.h"
#include "port/MessageBox.h"
#include "script/PolygonProps.h"
#include "script/PropShape.h"
#include "script/Script.h"
#include "script/SmallProps.h"
#include "support/TestSupport.h"
#include "ui/DropDown.h"
#include "ui/TextEdit.h"

namespace {

// Rotations and scale changes as the editor asks for them.
class RecordingProp : public CProp {
 public:
  // The base class is not called, so the prop keeps its angle and size, and every case of a table
  // starts from the same state.
  void RotateBy(float degrees) override { m_Turns.push_back(degrees); }
  void ScaleBy(float delta) override { m_Scales.push_back(delta); }
  std::vector<float> m_Turns;
  std::vector<float> m_Scales;
};

// Counts the error sounds played while it exists. It claims every play-sound message, whatever its
// sound, and lets the other types pass on; the test that uses it does no more than construct one
// and set count back to 0 before each key.
class ErrorSounds : public CMessageHandler {
 public:
  bool HandleMessage(CMessage& message) override {
    // The type has to be settled first, since the cast below is unchecked.
    if (message.GetType() != PlaySoundMessageType()) return false;
    if (static_cast<CPlaySoundMessage&>(message).m_SoundName == "Player Error.wav") ++count;
    return true;
  }
  int count = 0;
};

// Message boxes as "title: text", oldest first. It is a global because the sink that fills it is a
// lambda without captures; SetUp empties it for each test.
std::vector<std::string> g_Boxes;

// Counts direct children only. The tests compare the number before and after a key to tell whether
// it opened a window or a menu.
uint32_t CountChildren(CJWindow* window) {
  uint32_t count = 0;
  for (CJWindow* w = window->GetFirstChild(); w; w = w->GetNextSibling()) ++count;
  return count;
}

// The caller owns the new prop until it goes to a layer with AddProp; a prop that never joins one
// must be deleted.
CProp* NamedProp(const char* name, int x, int y) {
  auto* prop = new CProp;
  prop->SetName(DString(name));
  prop->SetInitialPositionInt(CIntPair{x, y});
  return prop;
}

// The length comes from size and not from a terminator, and the buffer belongs to the caller, who
// releases it with free, not delete.
std::string TextOf(CObject* object) {
  uint32_t size = 0;
  void* data = object->WriteTextToMemory(size);
  std::string text(static_cast<const char*>(data), size);
  std::free(data);
  return text;
}

// Sets up one layout, "Menu Main", with Sky at (400, 300) on layer 0 and Button, Decal and Exit at
// (100, 100), (300, 100) and (500, 100) on layer 1. The layout exists three ways: as a file in a
// temporary folder, as the object of the layout list loaded from it, and as a copy running on the
// playfield stack. Which of the last two a test edits depends on the argument of Open.
class LevelEditor : public ::testing::Test {
 protected:
  void SetUp() override {
    CJWindow::SetDefaultFont(&font);
    root.SetRectXYWH(0, 0, 800, 600);
    root.SetActive(true);
    InstallLevelEditorHooks();
    // The history is shared by the whole program, and the deletion test expects it to end at 0, so
    // entries from an earlier test must not remain.
    ClearPropertyHistory();
    g_Boxes.clear();
    // Takes the place of the real box, which would wait for a user; the returned 1 is the answer
    // the caller gets.
    port::SetMessageBoxSink([](const char* title, const char* text, uint32_t) {
      g_Boxes.push_back(std::string(title) + ": " + text);
      return 1;
    });
    auto* layout = new CPlayfieldLayout;
    layout->SetName(DString("Menu Main"));
    auto* back = new CPlayfieldLayer;
    back->SetName(DString("Back"));
    back->AddProp(NamedProp("Sky", 400, 300));
    auto* props = new CPlayfieldLayer;
    props->SetName(DString("Props"));
    props->AddProp(NamedProp("Button", 100, 100));
    props->AddProp(NamedProp("Decal", 300, 100));
    props->AddProp(NamedProp("Exit", 500, 100));
    layout->AddLayer(back);
    layout->AddLayer(props);
    layout->SetSelectedLayer(1, 0);
    // Only the Props layer is marked for editing, which is why presses and drags leave Sky alone
    // until a test chooses its layer.
    props->SetSelectedInEditor(true);
    back->SetSelectedInEditor(false);
    // This layout only supplies the text of the file. It is deleted at once, so the tests cannot
    // mix it up with the object that the list loads.
    original = TextOf(layout);
    delete layout;
    folder.Write(kFile, original);
    // The list's source below is relative to this folder: "Data" plus "Resources/Levels" is where
    // kFile was just written.
    SetDataFolder("Data");
    GetPlayfieldLayoutList().SetSource("PlayfieldLayout", "Resources/Levels", 0);
    ASSERT_EQ(GetPlayfieldLayoutList().GetCount(), 1);
    // The running copy. A live edit changes this object, while a layout edit changes the list's
    // own and leaves a new copy here when it closes.
    GetPlayfieldStack().PushLayoutCopy(0);
    original = folder.Read(kFile);  // as the first load wrote it back
    GetMouse()->SetPositionFromSystem(50, 50);
  }
  // Takes things down from the outside in: property windows, then the editor with the other
  // children of root, and only then the stack and the list that own the layouts being edited.
  // Closing windows after the layouts were gone would leave them holding dead objects.
  void TearDown() override {
    // The key state is global, and a test that stops at a failed assertion between KeyDown and
    // KeyUp would leave its key held for the next one.
    GetKeyboard()->Reset(false);
    if (CEditorPropertyWindow* w = GetCurrentPropertyWindow()) w->Destroy();
    DeleteClosedPropertyWindows();
    root.CloseChildren();
    GetPlayfieldStack().Clear();
    GetPlayfieldLayoutList().SetSource(nullptr, "Resources/NoLevels", 0);
    // The result is dropped: the call is made so that the list takes up its new, empty source and
    // lets go of this test's layout.
    GetPlayfieldLayoutList().GetCount();
    SetDataFolder(".");
    port::SetMessageBoxSink(nullptr);
    CJWindow::SetDefaultFont(nullptr);
  }
  // With true the editor works on the layout list's object, with false on the copy running on the
  // stack. It returns null if no editor opened, and puts the editor into root only if it has no
  // parent yet, so that keys sent to root reach it.
  CLevelEditorWindow* Open(bool editLayout) {
    OpenLevelEditor(editLayout);
    CLevelEditorWindow* editor = GetLevelEditorWindow();
    if (editor && !editor->GetParent())
      root.AddChildInFront(editor, 0, nullptr, 0, 0, CJWindow::kPlaceNoGrow);
    if (editor) editor->GetPalette()->MoveTo(600, 0);  // clear of the props
    return editor;
  }
  CPlayfieldLayout* Edited() { return GetEditedLayout(); }
  CPlayfieldLayer* Layer(const char* name) { return Edited()->FindLayer(DString(name)); }
  CProp* Prop(const char* name) { return Edited()->FindPropByName(DString(name)); }
  // Cuts the position to whole pixels toward zero, so 129.9 would read as 129.
  static CIntPair At(CProp* prop) {
    FPoint p;
    prop->GetPosition(p);
    return CIntPair{int32_t(p.x), int32_t(p.y)};
  }
  // Moves the global mouse as well as passing the point, so that code reading either one sees the
  // same place. The editor is called directly, without root choosing the window under the mouse.
  void Press(CLevelEditorWindow* editor, int x, int y) {
    GetMouse()->SetPositionFromSystem(x, y);
    editor->OnMouseDown(0, CJPoint{x, y});
    last = CJPoint{x, y};
  }
  // Works out the movement from the point of the last Press or MoveTo: after a press at (100,
  // 100), a move to (130, 90) passes (30, -10). A drag must therefore begin with Press.
  void MoveTo(CLevelEditorWindow* editor, int x, int y) {
    int32_t cursor = -1;
    GetMouse()->SetPositionFromSystem(x, y);
    editor->OnMouseMove(CJPoint{x, y}, CJPoint{x - last.x, y - last.y}, cursor);
    last = CJPoint{x, y};
  }
  void Release(CLevelEditorWindow* editor) { editor->OnMouseUp(0, last); }
  // The names come in the layer's own order, where the last prop is the front one.
  std::vector<std::string> Names(CPlayfieldLayer* layer) {
    std::vector<std::string> out;
    for (uint32_t i = 0; i < layer->GetPropCount(); ++i)
      out.emplace_back(layer->GetProp(i)->GetName().GetText());
    return out;
  }

  // Relative to the temporary folder, so it includes "Data"; names given to the layout list start
  // one level lower, at "Resources".
  static constexpr const char* kFile = "Data/Resources/Levels/MenuMain.PlayfieldLayout";
  // Declared before root, and so destroyed after it: the font outlives the windows that use it.
  CTestFont font;
  CJWindow root{nullptr};
  testsupport::TempDataFolder folder;
  std::string original;
  CJPoint last;
};

// Follows one dragged prop through saving: Button goes from x 100 to 130 in the list's object, the
// switch writes it to the file, and the copy that runs after closing shows 130 too.
TEST_F(LevelEditor, ALayoutEditSavesOnCloseAndRestartsFromAFreshCopy) {
  CLevelEditorWindow* editor = Open(true);
  ASSERT_NE(editor, nullptr);
  EXPECT_EQ(Edited(), GetPlayfieldLayoutList().GetAt(0));  // the list's own object
  EXPECT_STREQ(editor->GetPalette()->GetTitleText()->GetTitleText(), "Editing Playfield:");
  EXPECT_TRUE(editor->GetPalette()->GetLayoutList()->IsEnabled());
  Press(editor, 100, 100);
  MoveTo(editor, 130, 90);
  Release(editor);
  EXPECT_EQ(At(Prop("Button")).x, 130);

  // Switching the layout saves the one left.
  EXPECT_TRUE(editor->GetPalette()->SwitchToLayout(0));
  // The list holds one layout, so index 0 is the one already being edited; leaving it still counts
  // as a switch and writes the drag to the file.
  EXPECT_NE(folder.Read(kFile), original);
  EXPECT_EQ(At(Prop("Button")).x, 130);
  EXPECT_TRUE(CloseLevelEditor());
  EXPECT_EQ(GetLevelEditorWindow(), nullptr);
  ASSERT_EQ(GetPlayfieldStack().GetCount(), 1u);
  CPlayfieldLayout* running = GetPlayfieldStack().GetTopLayout();
  // The running layout must be a separate object, or play would change the layout that the list
  // saves.
  EXPECT_NE(running, GetPlayfieldLayoutList().GetAt(0));
  EXPECT_EQ(At(running->FindPropByName(DString("Button"))).x, 130);
}

// Drags Decal by (10, 20) in the running copy. The same object is still on the stack afterwards
// with y at 120, so nothing was restarted, and the file text has not changed.
TEST_F(LevelEditor, ALiveEditMovesTheRunningCopyAndWritesNothing) {
  CPlayfieldLayout* running = GetPlayfieldStack().GetTopLayout();
  CLevelEditorWindow* editor = Open(false);
  EXPECT_EQ(Edited(), running);
  EXPECT_STREQ(editor->GetPalette()->GetTitleText()->GetTitleText(), "DOING LIVE EDIT:");
  EXPECT_FALSE(editor->GetPalette()->GetLayoutList()->IsEnabled());
  Press(editor, 300, 100);
  MoveTo(editor, 310, 120);
  Release(editor);
  EXPECT_TRUE(CloseLevelEditor());
  EXPECT_EQ(folder.Read(kFile), original);
  EXPECT_EQ(GetPlayfieldStack().GetTopLayout(), running);
  EXPECT_EQ(At(running->FindPropByName(DString("Decal"))).y, 120);
}

TEST_F(LevelEditor, LeavingByKeyTurnsTheTypedCommandWatcherBackOnLeavingByMenuDoesNot) {
  for (const bool byKey : {true, false}) {
    // Repeated in each round, because the first round ends with the watchers on and the second
    // would then find them on without any doing of its own.
    DeactivateWatchers();
    CLevelEditorWindow* editor = Open(true);
    ASSERT_NE(editor, nullptr);
    if (byKey) {
      EXPECT_TRUE(root.OnKeyDown(27));
    } else {
      editor->RequestClose();  // "Exit (&ESC&)"
      // The request is only noted until the next update, so the editor goes away here and not in
      // the call above.
      root.Update(0.0f);
    }
    EXPECT_EQ(GetLevelEditorWindow(), nullptr);
    EXPECT_EQ(GetKeySequenceWatchers().IsActive(), byKey);
  }
}

// A failed save must not cost the user the edit: closing and switching both return false, and Exit
// stays at 505 in the editor.
TEST_F(LevelEditor, ALayoutThatCannotBeSavedKeepsTheEditorAndItsEdits) {
  CLevelEditorWindow* editor = Open(true);
  editor->GetSelection().Select(Prop("Exit"), kSelectReplace);
  editor->MoveSelectionBy(5, 0);
  // The write protection makes the save fail. It is set after the move, so that there is an
  // unsaved change at stake.
  ASSERT_TRUE(port::SetReadOnly(folder.File(kFile).c_str(), true));
  EXPECT_FALSE(CloseLevelEditor());
  EXPECT_EQ(GetLevelEditorWindow(), editor);
  ASSERT_FALSE(g_Boxes.empty());
  EXPECT_EQ(g_Boxes.back(), "Level Editor: The layout \"Menu Main\" could not be saved.");
  EXPECT_EQ(At(Prop("Exit")).x, 505);
  // Nor does the layout list switch away from it.
  EXPECT_FALSE(editor->GetPalette()->SwitchToLayout(0));
  EXPECT_EQ(Edited(), GetPlayfieldLayoutList().GetAt(0));
  // Lifted again so that the last close can save, and so that TearDown does not meet the same
  // refusal.
  ASSERT_TRUE(port::SetReadOnly(folder.File(kFile).c_str(), false));
  EXPECT_TRUE(CloseLevelEditor());
}

TEST_F(LevelEditor, PressesTogglesAndDragsOnProps) {
  CLevelEditorWindow* editor = Open(true);
  CSelectedProps& selection = editor->GetSelection();
  Press(editor, 100, 100);
  Release(editor);
  EXPECT_EQ(selection.GetCount(), 1u);
  // The keyboard state has its own key numbers, different from those of OnKeyDown: here 29 is
  // Control and 42 Shift, while OnKeyDown takes 12 and 10 for arrows.
  GetKeyboard()->KeyDown(29);  // left Control: toggles
  Press(editor, 300, 100);
  Release(editor);
  GetKeyboard()->KeyUp(29);
  EXPECT_EQ(selection.GetCount(), 2u);
  // A press on a selected prop keeps both and drags both.
  Press(editor, 300, 100);
  // The press alone did not reduce the selection to Decal, so the move of (0, 40) takes both props
  // from y 100 to 140.
  MoveTo(editor, 300, 140);
  Release(editor);
  EXPECT_EQ(selection.GetCount(), 2u);
  EXPECT_EQ(At(Prop("Button")).y, 140);
  EXPECT_EQ(At(Prop("Decal")).y, 140);
  EXPECT_EQ(At(Prop("Sky")).y, 300);  // not an edited layer
  // A rubber band over empty space first empties the selection, then takes what it spans.
  Press(editor, 450, 20);
  EXPECT_EQ(selection.GetCount(), 0u);
  // The band spans (450, 20) to (550, 90). Exit's position (500, 100) lies below it, yet Exit is
  // taken, so the band goes by more than a prop's position.
  MoveTo(editor, 550, 90);
  EXPECT_TRUE(editor->IsRubberBandActive());
  Release(editor);
  EXPECT_FALSE(editor->IsRubberBandActive());
  ASSERT_EQ(selection.GetCount(), 1u);
  EXPECT_EQ(selection.GetFirstSelectedProp(), Prop("Exit"));
  // Arrows nudge by 1, with Shift by 10.
  editor->OnKeyDown(12);
  GetKeyboard()->KeyDown(42);
  editor->OnKeyDown(10);
  GetKeyboard()->KeyUp(42);
  // Exit started at (500, 100): the plain arrow adds 1 to x and the one with Shift adds 10 to y.
  EXPECT_EQ(At(Prop("Exit")).x, 501);
  EXPECT_EQ(At(Prop("Exit")).y, 110);
}

// Checks the amounts a drag asks for, with a prop that only records them. Each case gives the
// mouse's end point relative to the prop and the last movement, so the start is the end minus the
// movement. Scaling follows the change in distance to the prop, rotation the change in angle.
TEST_F(LevelEditor, DraggingWithAOrSRotatesOrScalesTheSelection) {
  CLevelEditorWindow* editor = Open(true);
  auto* prop = new RecordingProp;
  prop->SetInitialPositionInt(CIntPair{200, 300});
  Layer("Props")->AddProp(prop);
  editor->GetSelection().Select(prop, kSelectReplace);
  struct Case {
    uint32_t key;
    // For the rotation case, to (0, 10) and delta (10, 0) mean a start at (-10, 10). The angle
    // goes from 135 to 90 degrees, hence -45.
    CJPoint to, delta;
    // The value 999 marks a case in which no call may arrive. That differs from 0: with (3, 4)
    // after (4, 3) both distances are 5, and ScaleBy is still called, with 0. From (700, -1) to
    // (700, 0) the distance shrinks by only about 0.0007, and the amount is raised to 0.001 with
    // its sign kept.
    float expected;
  };
  // clang-format off
  const Case cases[] = {
      {31, {3, 4}, {-1, 1}, 0.0f},        // the same distance: no change
      {31, {700, 0}, {0, 1}, -0.001f},    // a tiny change is raised
      {31, {0, 0}, {1, 1}, 999.0f},       // on the prop itself: nothing
      {30, {0, 10}, {10, 0}, -45.0f},     // an eighth of the way back
  };
  // clang-format on
  for (const Case& c : cases) {
    prop->m_Scales.clear();
    prop->m_Turns.clear();
    const CJPoint to{200 + c.to.x, 300 + c.to.y};  // from the prop
    editor->OnMouseDown(0, CJPoint{201, 301});     // on the prop: a drag, no band
    // The letter goes down after the mouse button, so the drag has already begun as an ordinary
    // one when the key changes what it does.
    GetKeyboard()->KeyDown(c.key);
    // The held letter repeats while dragging; the Edit menu's hot key of that letter stays put.
    const uint32_t children = CountChildren(editor);
    const int32_t letter = c.key == 30 ? 'a' : 's';
    if (!root.OnKeyDown(letter)) root.OnCharacter(letter);  // as the screen window offers it
    EXPECT_EQ(CountChildren(editor), children);
    int32_t cursor = -1;
    // Called directly instead of through MoveTo, which would work out a movement from the last
    // point and not use the one in the table.
    editor->OnMouseMove(to, c.delta, cursor);
    GetKeyboard()->KeyUp(c.key);
    editor->OnMouseUp(0, to);
    std::vector<float>& got = c.key == 31 ? prop->m_Scales : prop->m_Turns;
    if (c.expected == 999.0f) {
      EXPECT_TRUE(got.empty());
      continue;
    }
    ASSERT_EQ(got.size(), 1u) << c.to.x << "," << c.to.y;
    EXPECT_NEAR(got[0], c.expected, 1e-5f) << c.to.x << "," << c.to.y;
  }
  // With a letter held, the drag turns or scales instead of moving, so the prop is still at its
  // starting x after all the cases.
  EXPECT_EQ(At(prop).x, 200);  // never moved
}

// Selects a shape, a polygon and a plain prop in turn and presses Space on the palette. The first
// two bring up their own tool and a second Space removes it; the plain prop has no tool, so the
// box must not stay checked.
TEST_F(LevelEditor, EditPolygonPicksTheToolForTheFirstSelectedPropAndTheToolLetsGoWhenItChanges) {
  CLevelEditorWindow* editor = Open(true);
  CEditorToolPalette* palette = editor->GetPalette();
  auto* shape = new CPropShape;
  shape->SetInitialPositionInt(CIntPair{200, 400});
  Layer("Props")->AddProp(shape);
  auto* outline = new CPropPolygon;
  outline->SetInitialPositionInt(CIntPair{400, 400});
  Layer("Props")->AddProp(outline);
  struct Case {
    CProp* prop;
    CJWindow* tool;
  };
  for (const Case c : {Case{shape, editor->GetShapeTool()}, Case{outline, editor->GetPolygonTool()},
                       Case{Prop("Button"), nullptr}}) {
    editor->GetSelection().Select(c.prop, kSelectReplace);
    // The palette follows the selection in its update, so the key has to come after one.
    root.Update(0.0f);
    EXPECT_TRUE(palette->GetEditPolygonBox()->IsEnabled());  // any first selected prop
    palette->OnKeyDown(32);                                  // Space
    EXPECT_EQ(editor->GetSubWindow(), c.tool);
    EXPECT_EQ(palette->GetEditPolygonBox()->IsChecked(), c.tool != nullptr);  // nothing to edit: cleared
    if (c.tool) {
      palette->OnKeyDown(32);  // and off again
      EXPECT_EQ(editor->GetSubWindow(), nullptr);
    }
  }
  // A tool gives up once the first selected prop is another.
  editor->GetSelection().Select(shape, kSelectReplace);
  root.Update(0.0f);
  palette->OnKeyDown(32);
  ASSERT_EQ(editor->GetSubWindow(), editor->GetShapeTool());
  editor->GetSelection().Select(Prop("Exit"), kSelectReplace);
  root.Update(0.0f);
  EXPECT_EQ(editor->GetSubWindow(), nullptr);
  EXPECT_EQ(editor->GetShapeTool()->GetEditedProp(), nullptr);
  // The tool has already let go in the update before; the box is only looked at after one more, so
  // it may follow the tool one update later.
  root.Update(0.0f);
  EXPECT_FALSE(palette->GetEditPolygonBox()->IsChecked());
}

// The press lands on Decal, but Exit joined the group first and so gets the property window. The
// selection holds Exit, Decal and the group itself, three props.
TEST_F(LevelEditor, ADoubleClickOnAGroupMemberEditsTheGroupsFirstMember) {
  CLevelEditorWindow* editor = Open(true);
  auto* group = new CPropGroup;
  group->SetInitialPositionInt(CIntPair{700, 500});
  Layer("Props")->AddProp(group);
  group->AddMember(Prop("Exit"));
  group->AddMember(Prop("Decal"));
  bool alsoPress = false;
  EXPECT_TRUE(editor->OnDoubleClick(0, CJPoint{300, 100}, alsoPress));
  EXPECT_EQ(editor->GetSelection().GetCount(), 3u);
  ASSERT_NE(GetCurrentPropertyWindow(), nullptr);
  EXPECT_EQ(GetCurrentPropertyWindow()->GetEditedObject(), Prop("Exit"));
  EXPECT_EQ(GetCurrentPropertyWindow()->GetOwner(), Edited());
  EXPECT_EQ(GetCurrentPropertyWindow()->GetParent(), editor) << "property windows open on the editor";

  GetKeyboard()->KeyDown(56);  // Alt: the prop alone
  EXPECT_TRUE(editor->OnDoubleClick(0, CJPoint{300, 100}, alsoPress));
  GetKeyboard()->KeyUp(56);
  EXPECT_EQ(editor->GetSelection().GetCount(), 1u);
  // Frees the windows closed so far; the one that remains current must be the new one on Decal.
  DeleteClosedPropertyWindows();
  ASSERT_NE(GetCurrentPropertyWindow(), nullptr);
  EXPECT_EQ(GetCurrentPropertyWindow()->GetEditedObject(), Prop("Decal"));
}

// First groups Button and Decal, then adds Exit while that group is selected. The second call must
// put Exit into the existing group, leaving one prop on the groups layer and three members in it.
TEST_F(LevelEditor, GroupingReusesASelectedGroupElseMakesOneInThePropGroupsLayer) {
  CLevelEditorWindow* editor = Open(true);
  CSelectedProps& selection = editor->GetSelection();
  // A new group is placed at the mouse, which is where the 640 checked below comes from.
  GetMouse()->SetPositionFromSystem(640, 480);
  selection.Select(Prop("Button"), kSelectReplace);
  selection.Select(Prop("Decal"), kSelectAdd);
  editor->GroupSelectedProps();
  CPlayfieldLayer* groups = Layer("prop groups");
  ASSERT_NE(groups, nullptr);
  ASSERT_EQ(groups->GetPropCount(), 1u);
  auto* group = static_cast<CPropGroup*>(groups->GetProp(0));
  EXPECT_EQ(group->GetMembers(), (std::vector<CProp*>{Prop("Button"), Prop("Decal")}));
  EXPECT_EQ(At(group).x, 640);
  EXPECT_EQ(At(Prop("Button")).x, 100);  // the members stay where they were
  EXPECT_EQ(selection.GetCount(), 1u);

  selection.Select(Prop("Exit"), kSelectAdd);
  editor->GroupSelectedProps();
  EXPECT_EQ(groups->GetPropCount(), 1u);
  EXPECT_EQ(group->GetMembers().size(), 3u);
  // Dragging the whole group moves every prop once.
  selection.Select(Prop("Exit"), kSelectReplace);
  // Choosing one member takes in the whole group: three members and the group prop.
  ASSERT_EQ(selection.GetCount(), 4u);
  editor->MoveSelectionBy(10, 0);
  EXPECT_EQ(At(Prop("Button")).x, 110);
  // The group is selected itself and also reached through its members; 650 and not 660 shows that
  // the step of 10 was applied once.
  EXPECT_EQ(At(group).x, 650);
}

// Confirms the dialog twice, first on "(none)", which must add nothing, then on a group class,
// which must add one prop at the mouse.
TEST_F(LevelEditor, TheInsertDialogInsertsTheChosenClassOnEnterAndNothingForNone) {
  CLevelEditorWindow* editor = Open(true);
  GetMouse()->SetPositionFromSystem(222, 333);
  const uint32_t before = Layer("Props")->GetPropCount();
  editor->GetPalette()->OnKeyDown(16);  // Insert
  CInsertPropDialog* dialog = CInsertPropDialog::GetOpen();
  ASSERT_NE(dialog, nullptr);
  EXPECT_EQ(dialog->GetClassNames().GetItemNameText(0), std::string("(none)"));
  dialog->Ok();
  root.Update(0.0f);
  EXPECT_EQ(CInsertPropDialog::GetOpen(), nullptr);
  EXPECT_EQ(Layer("Props")->GetPropCount(), before);

  editor->OpenInsertPropWindow();
  dialog = CInsertPropDialog::GetOpen();
  // Finds the class by part of its name, so the test does not depend on the order or number of the
  // classes. The last match wins, and -1 means that there was none.
  int32_t group = -1;
  for (int32_t i = 0; i < dialog->GetClassNames().GetCount(); ++i)
    if (std::string(dialog->GetClassNames().GetItemNameText(i)).find("Group") != std::string::npos) group = i;
  ASSERT_GE(group, 0);
  ASSERT_TRUE(dialog->ChooseClass(dialog->GetClassNames().GetItemNameText(group)));
  // Gives Enter something to act on in the editor: if the key went past the dialog, a property
  // window would open for Button and the check below would catch it.
  editor->GetSelection().Select(Prop("Button"), kSelectReplace);
  // Enter goes to the dialog first and no further: no property window opens.
  EXPECT_TRUE(root.OnKeyDown(13));
  root.Update(0.0f);
  EXPECT_EQ(GetCurrentPropertyWindow(), nullptr);
  ASSERT_EQ(Layer("Props")->GetPropCount(), before + 1);
  // New props go to the end of the layer, so the old count is the index of the new one.
  CProp* made = Layer("Props")->GetProp(before);
  EXPECT_TRUE(made->IsKindOf(CPropGroup::SGetClassInfo()));
  EXPECT_STREQ(made->GetName().GetText(), "please give me a name");
  EXPECT_EQ(At(made).x, 222);
}

// Covers the rows from adding a layer to the mark for the hovered prop. The new layer comes after
// the current one, index 1, and so takes row 2 as "Layer 3".
TEST_F(LevelEditor, LayerRowsAddHideAndChooseTheEditedLayers) {
  CLevelEditorWindow* editor = Open(true);
  CEditorToolPalette* palette = editor->GetPalette();
  editor->GetSelection().Select(Prop("Button"), kSelectReplace);
  palette->OnChildNotify(palette->GetAddButton(), 0);  // after the current layer
  EXPECT_EQ(editor->GetSelection().GetCount(), 0u);    // a refresh empties the selection
  ASSERT_EQ(Edited()->GetLayerCount(), 3u);
  CEditorLayerPanel* rows = palette->GetLayerPanel();
  ASSERT_EQ(rows->GetRowCount(), 3u);
  EXPECT_STREQ(rows->GetButton(2)->GetTitleText(), "Layer 3");
  EXPECT_STREQ(rows->GetButton(0)->GetTitleText(), "Back");
  EXPECT_GE(palette->GetHeight(), rows->GetRect().bottom);  // every row shows

  // Hiding.
  rows->GetToggle(0)->Press();
  EXPECT_FALSE(Edited()->GetLayer(0)->IsVisible());
  // Left Control adds a layer to the edited ones; the right one does not.
  struct Case {
    uint32_t key;
    bool backStaysEdited;
  };
  for (const Case c : {Case{29, true}, Case{285, false}}) {
    // Also resets the choice for each round. In the first round Back is still hidden from the
    // toggle above, and choosing it shows it again.
    rows->GetButton(0)->Press();  // Back alone
    ASSERT_TRUE(Edited()->GetLayer(0)->IsSelectedInEditor());
    EXPECT_TRUE(Edited()->GetLayer(0)->IsVisible());
    GetKeyboard()->KeyDown(c.key);
    rows->GetButton(1)->Press();
    GetKeyboard()->KeyUp(c.key);
    EXPECT_EQ(Edited()->GetLayer(0)->IsSelectedInEditor(), c.backStaysEdited) << c.key;
    EXPECT_TRUE(Edited()->GetLayer(1)->IsSelectedInEditor());
    // The layer pressed last becomes the current one with either Control key; only whether Back
    // stays edited differs.
    EXPECT_EQ(Edited()->GetLastSelectedLayer(), 1u);
  }
  // The hovered prop's layer row gets an asterisk, just right of that row's layer button.
  palette->MoveTo(0, 0);  // frame and screen coordinates agree
  // The same size as the frame below, so the whole palette is drawn into it.
  palette->SetSize(300, 400);
  // Moves the mouse, draws the palette into a new frame and returns the pixel 5 right of and 4
  // below the top right corner of the row's button, packed as red * 65536 + green * 256 + blue.
  // The new frame keeps a mark from an earlier call from showing.
  auto markAt = [&](CJPoint mouse, int32_t row) {
    int32_t cursor = -1;
    editor->OnMouseMove(mouse, CJPoint{}, cursor);
    CFrame frame;
    frame.Create(300, 400, 32);
    COffsetClippedProxyFrame target(&frame);
    target.SetClipRect(CRect{0, 0, 300, 400});
    palette->Draw(&target);
    const CRect& button = rows->GetButton(uint32_t(row))->GetScreenRect();
    CColor colour;
    frame.GetPixel(button.right + 5, button.top + 4, colour);
    return colour.GetRed() * 65536 + colour.GetGreen() * 256 + colour.GetBlue();
  };
  // Each row's pixel with the mouse over no prop. The checks compare with these values, so they
  // hold whatever colours the palette uses.
  const int32_t plain[2] = {markAt(CJPoint{5, 590}, 0), markAt(CJPoint{5, 590}, 1)};
  EXPECT_NE(markAt(CJPoint{400, 300}, 0), plain[0]);  // the sky, on layer 0
  EXPECT_EQ(GetHoveredLayerIndex(), 0);
  EXPECT_STREQ(palette->GetHoverText()->GetTitleText(), "Sky");
  EXPECT_EQ(markAt(CJPoint{400, 300}, 1), plain[1]);
  EXPECT_NE(markAt(CJPoint{300, 100}, 1), plain[1]);
  // Called only to move the mouse off the props; the pixel does not matter here.
  markAt(CJPoint{5, 590}, 1);
  EXPECT_EQ(GetHoveredLayerIndex(), -1);
  EXPECT_STREQ(palette->GetHoverText()->GetTitleText(), "* No Prop Under Mouse *");
}

// With nothing selected, each of these commands plays one error sound and changes nothing. The
// second half sends the same kind of keys with a selection, and then plain letters that have to
// find their way to the menu.
TEST_F(LevelEditor, SelectAllAndAlignAreOffWithNothingSelected) {
  CLevelEditorWindow* editor = Open(true);
  ErrorSounds sounds;
  for (int key : {1, 7, 5, 14, 15}) {
    sounds.count = 0;
    root.OnCharacter(key);
    EXPECT_EQ(sounds.count, 1) << key;
  }
  EXPECT_EQ(editor->GetSelection().GetCount(), 0u);
  editor->GetSelection().Select(Prop("Decal"), kSelectReplace);
  sounds.count = 0;
  root.OnCharacter(1);
  EXPECT_EQ(sounds.count, 0);
  // Sky, Button, Decal and Exit: Select All takes in the Back layer although it is not being
  // edited.
  EXPECT_EQ(editor->GetSelection().GetCount(), 4u);  // every layer counts
  root.OnCharacter(5);                               // Home: to the front
  // Props that move to the front together keep their order, so Exit, last before, is last again.
  EXPECT_EQ(Names(Layer("Props")).back(), "Exit");
  // Plain letters pass the palette (its layout list would take them) to the Edit menu's keys,
  // and Enter reaches the editor (the menu bar would open "File").
  editor->GetSelection().Select(Prop("Decal"), kSelectReplace);
  EXPECT_TRUE(root.OnKeyDown(13));
  ASSERT_NE(GetCurrentPropertyWindow(), nullptr);
  EXPECT_EQ(GetCurrentPropertyWindow()->GetEditedObject(), Prop("Decal"));
  GetCurrentPropertyWindow()->Destroy();
  // Counted after the property window is destroyed, because that window is a child of the editor
  // too.
  const uint32_t children = CountChildren(editor);
  // Refused as a key so that it can come again as a character, which is the form the Edit menu
  // acts on.
  EXPECT_FALSE(root.OnKeyDown('l'));
  EXPECT_TRUE(root.OnCharacter('l'));  // "List Browser"
  EXPECT_EQ(CountChildren(editor), children + 1);
  EXPECT_TRUE(root.OnCharacter('s'));  // "Scrapbook"
  EXPECT_EQ(CountChildren(editor), children + 2);
}

// Copies a group of two and pastes it at the mouse. The copies must keep their distances and
// belong to a new group of their own, not to the original one.
TEST_F(LevelEditor, CopyAndPasteASelectionKeepsItsPlacementAndGroups) {
  CLevelEditorWindow* editor = Open(true);
  CSelectedProps& selection = editor->GetSelection();
  auto* group = new CPropGroup;
  group->SetName(DString("Pair"));
  group->SetInitialPositionInt(CIntPair{200, 200});
  Layer("Props")->AddProp(group);
  group->AddMember(Prop("Button"));
  group->AddMember(Prop("Decal"));
  selection.Select(Prop("Button"), kSelectReplace);  // Button, Decal, Pair
  ASSERT_EQ(selection.GetCount(), 3u);
  EXPECT_TRUE(root.Copy());
  // The layer the copies came from is gone: it is made again by name.
  Edited()->GetLayer(1)->SetName(DString("Renamed"));
  GetMouse()->SetPositionFromSystem(150, 400);
  EXPECT_TRUE(root.Paste());
  CPlayfieldLayer* layer = Layer("Props");
  ASSERT_NE(layer, nullptr);
  EXPECT_EQ(Names(layer), (std::vector<std::string>{"Button", "Decal", "Pair"}));
  // The first selected prop lands on the mouse and the others keep their distance: Button goes
  // from (100, 100) to (150, 400), a shift of (50, 300), so Decal goes from x 300 to 350.
  EXPECT_EQ(At(layer->GetProp(0)).x, 150);
  EXPECT_EQ(At(layer->GetProp(0)).y, 400);
  EXPECT_EQ(At(layer->GetProp(1)).x, 350);
  auto* pasted = static_cast<CPropGroup*>(layer->GetProp(2));
  EXPECT_EQ(pasted->GetMembers(), (std::vector<CProp*>{layer->GetProp(0), layer->GetProp(1)}));
  EXPECT_EQ(group->GetMembers().size(), 2u);  // the original keeps its own
  // Button, Decal, Exit and the group "Pair" are still in the renamed layer.
  EXPECT_EQ(Layer("Renamed")->GetPropCount(), 4u);
  EXPECT_EQ(selection.GetCount(), 3u);
  EXPECT_EQ(selection.GetFirstSelectedProp(), layer->GetProp(0));
}

// Pastes the same scripted prop twice, once as text put on the clipboard directly and once copied
// by the program itself. Only the first is refused, with one message box.
TEST_F(LevelEditor, OutsideClipboardTextWithScriptsThatReachOutIsRefused) {
  CLevelEditorWindow* editor = Open(true);
  const uint32_t before = Layer("Props")->GetPropCount();
  struct Case {
    bool own;
    bool pasted;
  };
  // The refused case comes first because before is counted once: a successful paste ahead of it
  // would put its expected count off by one.
  for (const Case c : {Case{false, false}, Case{true, true}}) {
    auto* trap = NamedProp("Trap", 10, 10);
    auto* s = new CScript;
    auto* state = new CState;
    CObject* made = GetClassList()->CreateObjectByName("CStatementDeletePlayer", 0, -1, false);
    ASSERT_NE(made, nullptr);
    state->AddStatement(static_cast<CStatement*>(made));
    s->AddState(state);
    SetPropScript(trap, s);
    if (c.own) {
      GetClipboard()->CopyObject(trap);
    } else {
      const std::string outside = TextOf(trap);
      // Bypasses the object clipboard, so the text looks as if another program had put it there.
      PutClipboardData("CObject", outside.data(), uint32_t(outside.size()));
    }
    delete trap;
    g_Boxes.clear();
    // Paste returns true for the refused text as well, as the command was handled; only the prop
    // count and the box tell the two cases apart.
    EXPECT_TRUE(editor->Paste());
    EXPECT_EQ(Layer("Props")->GetPropCount(), before + (c.pasted ? 1u : 0u)) << c.own;
    EXPECT_EQ(g_Boxes.size(), c.pasted ? 0u : 1u) << c.own;
  }
}

// Deletes a prop while a polygon tool edits it and a property window shows the script inside it.
// Both refer to memory that goes away with the prop, so they must let go, and the property history
// must keep no entry.
TEST_F(LevelEditor, DeletingClosesAWindowOnThePropAndLetsGoOfTheTools) {
  CLevelEditorWindow* editor = Open(true);
  auto* shape = new CPropPolygon;
  shape->SetName(DString("Outline"));
  shape->SetInitialPositionInt(CIntPair{600, 400});
  const FPoint points[] = {{0.0f, 0.0f}, {20.0f, 0.0f}, {20.0f, 20.0f}};
  shape->GetPolygonRef().AppendPoints(points, 3);
  Layer("Props")->AddProp(shape);
  auto* script = new CScript;
  SetPropScript(shape, script);
  editor->GetSelection().Select(shape, kSelectReplace);
  // The update enables the "Edit Polygon" box for the new selection before Space is sent.
  root.Update(0.0f);
  editor->GetPalette()->OnKeyDown(32);  // Space: "Edit Polygon"
  EXPECT_EQ(editor->GetSubWindow(), editor->GetPolygonTool());
  EXPECT_EQ(editor->GetPolygonTool()->GetEditedProp(), shape);
  OpenPropertyWindow(script, Edited());  // a window on something inside the prop
  ASSERT_NE(GetCurrentPropertyWindow(), nullptr);
  editor->GetPalette()->OnKeyDown(17);  // Del
  // The window closes when the prop is deleted but is freed only here.
  DeleteClosedPropertyWindows();
  EXPECT_EQ(GetCurrentPropertyWindow(), nullptr);
  EXPECT_EQ(editor->GetSubWindow(), nullptr);
  EXPECT_EQ(editor->GetPolygonTool()->GetEditedProp(), nullptr);
  EXPECT_EQ(Prop("Outline"), nullptr);
  EXPECT_EQ(GetPropertyHistoryCount(), 0);
}

// Names are taken relative to the data folder. The files outside really exist, so a refusal is due
// to where a name leads and not to a missing file.
TEST(LayoutFileNames, OnlyNamesInsideTheDataFolderAreWritten) {
  testsupport::TempDataFolder folder;
  folder.Write("Data/Resources/Levels/A.PlayfieldLayout", "x");
  folder.Write("Outside/B.PlayfieldLayout", "x");
  // Puts a folder link inside the data folder that leads to the outside one, so that a name
  // without any ".." still ends up outside.
  ASSERT_EQ(
      std::system(("ln -s " + folder.File("Outside") + " " + folder.File("Data/Resources/Out")).c_str()), 0);
  SetDataFolder("Data");
  struct Case {
    const char* name;
    bool safe;
  };
  // clang-format off
  const Case cases[] = {
      {"Resources/Levels/A.PlayfieldLayout", true},
      {"Resources/Levels/New/C.PlayfieldLayout", true},  // a folder still to be made
      {"/tmp/A.PlayfieldLayout", false},
      {"Resources/../../Outside/B.PlayfieldLayout", false},
      {"Resources/Levels/\x01.PlayfieldLayout", false},
      {"Resources/Out/B.PlayfieldLayout", false},        // a link that leads out
      {"Resources/Out/New.PlayfieldLayout", false},
      {"", false},
  };
  // clang-format on
  for (const Case& c : cases) EXPECT_EQ(IsLayoutFileNameSafe(DString(c.name)), c.safe) << c.name;
  // The data folder is a global setting, and this test has no fixture to restore it.
  SetDataFolder(".");
}

}  // namespace
