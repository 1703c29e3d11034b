// The shape tool and the polygon editor: routing of mouse, wheel, keys and menus, cursors,
// drawing, and the polygon editor's point edits and clipboard.
#include <cmath>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "core/Clipboard.h"
#include "core/DString.h"
#include "frame/Frame.h"
#include "frame/ProxyFrame.h"
#include "platform/Keyboard.h"
#include "ui/Cursors.h"
#include "ui/Menu.h"
#include "ui/PolygonEditor.h"
#include "ui/Shape2DEditorTool.h"
#include "vector/PolygonPoints.h"

namespace {

// Holds the shape being edited. SetShape copies what the tool hands over, so a test can read the
// result of an edit straight from shape.
struct Source : CShape2DSource {
  CShape2D shape{1, 10};
  std::vector<int32_t> steps;
  const CShape2D& GetShape() override { return shape; }
  void SetShape(const CShape2D& s, int32_t newStep) override {
    shape.CopyFrom(s);
    steps.push_back(newStep);
  }
};

class Tool : public CShape2DEditorTool {
 public:
  using CShape2DEditorTool::CShape2DEditorTool;
  // Screen and shape coordinates are made equal, so a mouse position in these tests is also a
  // position in the shape.
  void ScreenToShape(CShapePoint& out, CJPoint p) override { out = CShapePoint{float(p.x), float(p.y)}; }
};

struct Target : CPolygonEditTarget {
  Polygon2D polygon;
  int32_t notified = 0;
  const Polygon2D& GetPolygon() override { return polygon; }
  // The count of writes lets a test tell a command that left the polygon alone from one that
  // stored the same points again.
  void SetPolygon(const Polygon2D& p) override {
    polygon.CopyFrom(p);
    ++notified;
  }
};

class Editor : public CPolygonEditor {
 public:
  using CPolygonEditor::CPolygonEditor;
  void ScreenToPolygon(FPoint& out, CJPoint p) override { out = FPoint{float(p.x), float(p.y)}; }
};

// The real object clipboard and keyboard, emptied for each test.
class ShapeTools : public ::testing::Test {
 protected:
  void SetUp() override {
    SetClipboardText(DString(""));
    GetKeyboard()->ClearDown(true);
    root.SetRectXYWH(0, 0, 400, 300);
  }
  void TearDown() override {
    // Keyboard and clipboard outlive the fixture; a key still held or text left behind would
    // change the tests that run next.
    GetKeyboard()->ClearDown(true);
    SetClipboardText(DString(""));
  }
  // Corners 0 to 3 are (0,0), (100,0), (100,100) and (0,100), so the centre for turning and
  // scaling is (50, 50). The source is set last, when the outline is already closed; an empty or
  // open shape would leave the tool adding points.
  void Square(Source& source, Tool& tool) {
    source.shape.MoveTo(0, 0);
    source.shape.LineTo(100, 0);
    source.shape.LineTo(100, 100);
    source.shape.LineTo(0, 100);
    source.shape.ClosePolygon();
    tool.GetEditableShape().SetSource(&source);
  }
  CJWindow root{nullptr};
};

TEST_F(ShapeTools, ARightClickWhileAddingFinishesInsteadOfOpeningTheMenu) {
  Source source;
  Tool tool(nullptr);
  tool.GetEditableShape().SetSource(&source);
  EXPECT_EQ(tool.GetCursorAt(CJPoint{5, 5}), kJWindowCursorNewPolygon);
  // The source starts empty, so these left clicks place points one after another and the cursor
  // changes from "new polygon" to "add point".
  for (CJPoint p : {CJPoint{10, 10}, CJPoint{60, 10}, CJPoint{60, 60}}) tool.OnMouseDown(0, p);
  EXPECT_EQ(tool.GetCursorAt(CJPoint{5, 5}), kJWindowCursorAddPoint);
  // While points are being added, button 1 closes the outline and is used up by that, so no menu
  // may appear.
  EXPECT_TRUE(tool.OnMouseDown(1, CJPoint{90, 90}));
  EXPECT_EQ(tool.GetOpenMenu(), nullptr);
  EXPECT_TRUE(source.shape.IsClosed());
}

TEST_F(ShapeTools, TheContextKeyOpensTheMenuAtTheMouse) {
  Source source;
  auto* tool = new Tool(&root);
  root.AddChild(tool, 0, nullptr, 0, 0, 0);
  Square(source, *tool);
  GetMouse()->SetPositionFromSystem(300, 250);  // far from every point and segment
  // The key carries no position, so the tool must ask the mouse where it is. Here that spot is off
  // the outline, and the menu starts with the general commands.
  ASSERT_TRUE(tool->OnKeyDown(18));
  CJPopupMenu* menu = tool->GetOpenMenu();
  ASSERT_NE(menu, nullptr);
  EXPECT_STREQ(menu->GetFirstChild()->GetTitleText(), "Select All Points");
  menu->Destroy();
  EXPECT_EQ(tool->GetOpenMenu(), nullptr);

  // (100, 2) is 2 away from point 1 at (100, 0), near enough to count as on it. The hovered point
  // has to stay set while the menu is open, since the menu's commands refer to it, and goes back
  // to -1 when the menu is destroyed.
  GetMouse()->SetPositionFromSystem(100, 2);  // on point 1 and its segments
  tool->OnKeyDown(18);
  menu = tool->GetOpenMenu();
  ASSERT_NE(menu, nullptr);
  EXPECT_STREQ(menu->GetFirstChild()->GetTitleText(), "Delete Point");
  EXPECT_EQ(tool->GetEditableShape().m_HoverPoint, 1);
  menu->Destroy();
  EXPECT_EQ(tool->GetEditableShape().m_HoverPoint, -1);
}

TEST_F(ShapeTools, TheWheelRotatesAndWithControlScales) {
  Source source;
  Tool tool(nullptr);
  Square(source, tool);
  GetKeyboard()->KeyDown(29);
  // Sixty-four notches with key 29 held double the square about (50, 50): corner 1 was 50 to the
  // right of the centre and ends 100 to the right, at x = 150.
  for (int i = 0; i < 64; ++i) tool.OnMouseWheel(1, CJPoint{0, 0});
  EXPECT_NEAR(source.shape.GetPoint(1).x, 150, 0.05);
  GetKeyboard()->ClearDown(true);
  // One call with a delta of 90 gives the quarter turn, so a unit of delta is one degree. After
  // the scaling corner 1 is at (150, -50), which the turn takes to (150, 150).
  tool.OnMouseWheel(90, CJPoint{0, 0});
  EXPECT_NEAR(source.shape.GetPoint(1).y, 150, 0.2);  // a quarter turn about (50, 50)
}

TEST_F(ShapeTools, KeysMoveScaleAndAreIgnoredWhileAdding) {
  Source source;
  Tool tool(nullptr);
  Square(source, tool);
  // Key 42 is held for the larger step. Nothing is selected, so the move applies to the whole
  // shape.
  GetKeyboard()->KeyDown(42);
  tool.OnKeyDown(12);  // right by 10, every point
  GetKeyboard()->ClearDown(true);
  EXPECT_FLOAT_EQ(source.shape.GetPoint(0).x, 10);
  tool.OnKeyDown('=');
  // 1.1892071 is the fourth root of two: four presses double the size, and one press takes the
  // side from 100 to about 118.92.
  EXPECT_NEAR(source.shape.GetPoint(1).x - source.shape.GetPoint(0).x, 100 * 1.1892071f, 0.01);
  // Emptying the shape and setting the source again puts the tool back to adding points. One click
  // leaves an unfinished outline, in which 'a' must be refused.
  source.shape.Clear();
  tool.GetEditableShape().SetSource(&source);
  tool.OnMouseDown(0, CJPoint{5, 5});
  EXPECT_FALSE(tool.OnKeyDown('a'));
}

TEST_F(ShapeTools, PointsAreDotsAndSelectedPointsSquares) {
  Source source;
  // The two points lie half a pixel apart, so their dots and the segment between them stay within
  // a small patch around (10, 10).
  source.shape.MoveTo(10, 10);
  source.shape.LineTo(10, 10.5f);
  Tool tool(nullptr);
  tool.GetEditableShape().SetSource(&source);
  CFrame frame;
  frame.Create(32, 32, 32);
  frame.ClearAll();
  COffsetClippedProxyFrame proxy;
  proxy.SetSourceFrame(&frame);
  proxy.SetOffset(0, 0);
  proxy.SetClipRect(CRect{0, 0, 32, 32});
  tool.Draw(&proxy);
  for (auto [x, y] : {std::pair{10, 10}, {11, 10}, {10, 11}, {11, 11}})
    EXPECT_EQ(frame.GetPixelValue(x, y) & 0xFFFFFF, 0xFFFFFFu) << x << "," << y;
  // Pixel (8, 8) tells the two marks apart: a dot does not reach it, a selected point's square
  // does.
  EXPECT_EQ(frame.GetPixelValue(8, 8) & 0xFFFFFF, 0u);
  frame.ClearAll();
  tool.GetEditableShape().SelectAll();
  tool.Draw(&proxy);
  EXPECT_NE(frame.GetPixelValue(8, 8) & 0xFFFFFF, 0u);
  EXPECT_EQ(frame.GetPixelValue(10, 10) & 0xFFFFFF, 0u);  // inside the square
}

TEST_F(ShapeTools, PolygonClicksBuildDragMergeAndInsert) {
  Target target;
  Editor editor(nullptr);
  editor.SetTarget(&target);
  for (CJPoint p : {CJPoint{0, 0}, CJPoint{100, 0}, CJPoint{100, 100}, CJPoint{0, 100}})
    editor.OnMouseDown(0, p);
  EXPECT_TRUE(editor.IsDrawingNewPolygon());
  // Button 1 ends the drawing wherever it is pressed. Closing repeats the first point at the end,
  // so four clicks give a count of 5.
  editor.OnMouseDown(1, CJPoint{0, 0});
  EXPECT_FALSE(editor.IsDrawingNewPolygon());
  ASSERT_TRUE(target.polygon.IsClosed());
  EXPECT_EQ(target.polygon.GetCount(), 5u);

  // Point 0 dropped on point 1: removed, and the outline stays closed.
  int32_t cursor = 0;
  editor.OnMouseDown(0, CJPoint{0, 0});
  // (97, 1) is a little over 3 from point 1 at (100, 0), near enough to merge. The move merely
  // announces it through the pending flag and the cursor; the point is removed on release, so
  // dragging away again can still avoid it.
  editor.OnMouseMove(CJPoint{97, 1}, CJPoint{}, cursor);
  EXPECT_TRUE(editor.IsMergePending());
  EXPECT_EQ(cursor, kJWindowCursorDelete);
  editor.OnMouseUp(0, CJPoint{97, 1});
  // Three corners and the repeated first point remain. The dragged point 0 was also the closing
  // point, so the end of the list has to be matched to the new first point.
  EXPECT_EQ(target.polygon.GetCount(), 4u);
  EXPECT_TRUE(target.polygon.IsClosed());
}

TEST_F(ShapeTools, PolygonSelectionCommandsAndLimits) {
  Target target;
  const FPoint five[] = {{0, 0}, {100, 0}, {100, 100}, {0, 100}, {0, 0}};
  target.polygon.AppendPoints(five, 5);
  Editor editor(nullptr);
  editor.SetTarget(&target);
  // Point 4 repeats point 0 and is not a corner of its own. Stepping back from no selection
  // therefore lands on 3, and stepping on from 3 wraps to 0.
  editor.SelectPrevious();
  EXPECT_EQ(editor.GetSelection(), (std::vector<uint32_t>{3}));
  editor.SelectNext();
  EXPECT_EQ(editor.GetSelection(), (std::vector<uint32_t>{0}));
  editor.Rotate(1.0f);  // one point about itself
  EXPECT_FLOAT_EQ(target.polygon.GetPoint(0).x, 0);
  EXPECT_FLOAT_EQ(target.polygon.GetPoint(0).y, 0);

  // A click on the outline inserts a point after the edge's first point.
  editor.OnMouseDown(0, CJPoint{50, 3});
  EXPECT_EQ(target.polygon.GetCount(), 6u);
  EXPECT_EQ(editor.GetSelection(), (std::vector<uint32_t>{1}));
  editor.OnMouseUp(0, CJPoint{50, 3});

  Polygon2D full;
  // An index of -1 appends. Close then adds the repeated first point, which brings 299 points to
  // the limit of 300.
  for (uint32_t i = 0; i < 299; ++i) full.InsertPoint(30.0f * float(i), i % 2 ? 0.0f : 0.5f, -1);
  full.Close();
  ASSERT_EQ(full.GetCount(), 300u);
  target.polygon.CopyFrom(full);
  editor.SetTarget(&target);
  // The click is about as near to the edge as the one at (50, 3) that inserted a point above, so
  // it is the full count that refuses it. The refusal also leaves the selection empty.
  EXPECT_FALSE(editor.OnMouseDown(0, CJPoint{15, 3}));  // on the outline, 15 from any point
  EXPECT_EQ(target.polygon.GetCount(), 300u);
  EXPECT_TRUE(editor.GetSelection().empty());
}

TEST_F(ShapeTools, PolygonPasteOfRelativePointsNeedsAMatchingSelection) {
  Target target;
  const FPoint five[] = {{0, 0}, {100, 0}, {100, 100}, {0, 100}, {0, 0}};
  target.polygon.AppendPoints(five, 5);
  Editor editor(nullptr);
  editor.SetTarget(&target);
  editor.SelectNext();  // point 1
  ASSERT_TRUE(editor.CopyCommand(1));
  editor.SelectAll();
  const int32_t before = target.notified;
  // The command returns true although nothing is pasted: it counts as handled, and the unchanged
  // write count shows that the polygon was left alone.
  EXPECT_TRUE(editor.PasteCommand(1));
  EXPECT_EQ(target.notified, before);  // four selected, one copied

  editor.SetTarget(&target);
  EXPECT_TRUE(editor.CopyCommand(1));  // nothing selected: the whole outline
  // With nothing selected, delete clears the whole outline, just as copy took all of it. Pasting
  // into the empty polygon then needs no matching selection and brings back all 5 points.
  editor.DeleteCommand(1);
  EXPECT_EQ(target.polygon.GetCount(), 0u);
  EXPECT_TRUE(editor.PasteCommand(1));
  EXPECT_EQ(target.polygon.GetCount(), 5u);
}

}  // namespace
