// Shape editing: adding polygons by clicks, dragging and merging, selection stepping,
// alignment, transformations, breaking open and the clipboard exchange.
#include "vector/EditableShape2D.h"

#include <cmath>
#include <cstdlib>
#include <memory>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "core/Clipboard.h"
#include "core/DString.h"
#include "core/MemoryFile.h"
#include "object/ClassInfo.h"
#include "object/ObjectSaveLoad.h"
#include "object/ObjectTextOf.h"
#include "platform/Keyboard.h"
#include "vector/PolygonPoints.h"

namespace {

// Stands in for the owner of the shape: the editor reads through GetShape and hands each changed
// shape back through SetShape, which copies it and logs the newStep it came with. The tests
// compare that log to see whether an edit opened a new step (1) or went on with the current one
// (0).
struct Source : CShape2DSource {
  CShape2D shape{1, 10};
  std::vector<int32_t> steps;
  const CShape2D& GetShape() override { return shape; }
  void SetShape(const CShape2D& s, int32_t newStep) override {
    shape.CopyFrom(s);
    steps.push_back(newStep);
  }
};

// Reads one object back from its text form. The string is taken by value, so its bytes are
// writable and stay in place until the object has been read. The caller owns the result.
CObject* FromText(std::string text) {
  auto* stream = new CMemoryFile(reinterpret_cast<uint8_t*>(text.data()), uint32_t(text.size()), false);
  return CreateObjectFromStream(stream, 0, nullptr, true, true, true);
}

// The real object clipboard and keyboard, emptied for each test.
class ShapeEditing : public ::testing::Test {
 protected:
  // Clipboard and keyboard are shared by the whole process, so a key left down by another test
  // would change what a click means here.
  void SetUp() override {
    SetClipboardText(DString(""));
    GetKeyboard()->ClearDown(true);
    edit.SetSource(&source);
  }
  void TearDown() override {
    GetKeyboard()->ClearDown(true);
    SetClipboardText(DString(""));
  }
  // Press and release at one point with no move between them, so nothing is dragged.
  void Click(float x, float y, int32_t button = 0) {
    edit.OnMouseDown(button, CShapePoint{x, y});
    edit.OnMouseUp(button, CShapePoint{x, y});
  }
  // A single move goes straight to the end point, so a merge depends on where the point is dropped
  // and not on the way there.
  void Drag(float x0, float y0, float x1, float y1) {
    edit.OnMouseDown(0, CShapePoint{x0, y0});
    edit.OnMouseMove(CShapePoint{x1, y1});
    edit.OnMouseUp(0, CShapePoint{x1, y1});
  }
  // Leaves five points, (0,0), (100,0), (100,100), (0,100) and a closing copy of (0,0) at index 4.
  // The shape is changed without the editor, so the source is set again before the next edit.
  void Square() {
    source.shape.Clear();
    source.shape.MoveTo(0, 0);
    source.shape.LineTo(100, 0);
    source.shape.LineTo(100, 100);
    source.shape.LineTo(0, 100);
    source.shape.ClosePolygon();
    edit.SetSource(&source);
  }
  // Declared before edit and so destroyed after it: the editor holds a pointer to this source.
  Source source;
  CEditableShape2D edit;
};

TEST_F(ShapeEditing, ThreeClicksAndPointZeroCloseAPolygon) {
  Click(0, 0);
  EXPECT_TRUE(edit.IsAdding());
  Click(50, 0);
  Click(50, 50);
  Click(3, 3);  // within 8 of point 0
  EXPECT_FALSE(edit.IsAdding());
  EXPECT_TRUE(source.shape.IsClosed());
  // The three clicked points and the closing copy of point 0; the click at (3, 3) adds no point of
  // its own.
  EXPECT_EQ(source.shape.GetPointCount(), 4u);
  EXPECT_EQ(source.steps, (std::vector<int32_t>{0, 1, 1, 1}));  // one point is no step yet
}

TEST_F(ShapeEditing, ARightClickFinishesAndClosesUnlessShiftIsHeld) {
  for (bool shift : {false, true}) {
    source.shape.Clear();
    edit.SetSource(&source);
    Click(0, 0);
    Click(50, 0);
    Click(50, 50);
    // Shift has to be down before the press, because it is the press that finishes the polygon.
    if (shift) GetKeyboard()->KeyDown(42);
    EXPECT_TRUE(edit.OnMouseDown(1, CShapePoint{80, 80}));
    GetKeyboard()->ClearDown(true);
    EXPECT_FALSE(edit.IsAdding());
    EXPECT_EQ(source.shape.IsClosed(), !shift);
  }
}

// A closed shape stores its first point twice. Both copies have to move together, or the outline
// would come open at that corner.
TEST_F(ShapeEditing, DraggingPointZeroOfAClosedShapeTakesItsCopyAlong) {
  Square();
  Drag(0, 0, 10, 5);
  const uint32_t last = source.shape.GetPointCount() - 1;
  EXPECT_FLOAT_EQ(source.shape.GetPoint(0).x, 10);
  EXPECT_FLOAT_EQ(source.shape.GetPoint(last).x, 10);
  EXPECT_FLOAT_EQ(source.shape.GetPoint(last).y, 5);
  EXPECT_TRUE(source.shape.IsClosed());
}

TEST_F(ShapeEditing, DroppingOnANeighbourDeletesAndDroppingAnEndOnTheOtherCloses) {
  Square();
  // The drop is 2 away from the neighbour, close enough to merge: one of the five points goes, and
  // the selection is emptied because its index no longer names the dragged point.
  Drag(100, 0, 100, 98);  // onto (100, 100)
  EXPECT_EQ(source.shape.GetPointCount(), 4u);
  EXPECT_TRUE(edit.GetSelection().empty());

  source.shape.Clear();
  source.shape.MoveTo(0, 0);
  source.shape.LineTo(100, 0);
  source.shape.LineTo(100, 100);
  edit.SetSource(&source);
  // The shape is open here, so its last point dropped about 2.2 from its first closes it instead
  // of deleting a point.
  Drag(100, 100, 2, 1);
  EXPECT_TRUE(source.shape.IsClosed());
}

TEST_F(ShapeEditing, ASecondDragOfASelectedPointContinuesTheStep) {
  Square();
  // Leaves the point selected at (110, 0), where the next drag picks it up again.
  Drag(100, 0, 110, 0);
  // Emptied so that the front entry is the first write of the second drag.
  source.steps.clear();
  Drag(110, 0, 120, 0);
  ASSERT_FALSE(source.steps.empty());
  EXPECT_EQ(source.steps.front(), 0);
}

TEST_F(ShapeEditing, ControlTogglesAndAnEmptyControlClickDoesNothing) {
  Square();
  Click(100, 0);
  GetKeyboard()->KeyDown(29);
  Click(100, 100);
  EXPECT_EQ(edit.GetSelection(), (std::vector<int32_t>{1, 2}));
  Click(100, 100);
  EXPECT_EQ(edit.GetSelection(), (std::vector<int32_t>{1}));
  const uint32_t points = source.shape.GetPointCount();
  // The press is reported as handled although it changes nothing. Without control, a press on a
  // segment inserts a point, as the next test shows.
  EXPECT_TRUE(edit.OnMouseDown(0, CShapePoint{50, 0}));  // on a segment: nothing inserted
  EXPECT_EQ(source.shape.GetPointCount(), points);
}

TEST_F(ShapeEditing, AClickOnASegmentInsertsAPointAndGrabsIt) {
  Square();
  // Only the press is sent, because the new point has to be still held when the state is checked.
  // The press lies 3 below the edge y = 0.
  edit.OnMouseDown(0, CShapePoint{50, 3});
  EXPECT_EQ(source.shape.GetPointCount(), 6u);
  ASSERT_EQ(edit.GetSelection().size(), 1u);
  EXPECT_NEAR(source.shape.GetPoint(uint32_t(edit.GetSelection()[0])).x, 50, 0.5);
  EXPECT_TRUE(edit.IsMouseDown());
}

TEST_F(ShapeEditing, WithoutASourceNothingIsGrabbed) {
  // With no source the path calls must pass without effect, so the search finds no point (-1) and
  // the press is not taken.
  edit.SetSource(nullptr);
  edit.MoveTo(0, 0);
  edit.LineTo(10, 0);
  EXPECT_EQ(edit.FindNearestPoint(CShapePoint{0, 0}, 8, -1), -1);
  EXPECT_FALSE(edit.OnMouseDown(0, CShapePoint{5, 0}));
}

TEST_F(ShapeEditing, SelectionSteppingSkipsTheClosingCopy) {
  Square();  // five points, the last the closing copy
  // Nothing is selected yet, so stepping back begins at the end. Index 4 repeats point 0 and is
  // passed over, giving 3; the next step wraps from 3 to 0.
  edit.SelectPrevious();
  EXPECT_EQ(edit.GetSelection(), (std::vector<int32_t>{3}));
  edit.SelectNext();
  EXPECT_EQ(edit.GetSelection(), (std::vector<int32_t>{0}));
  source.shape.Clear();
  source.shape.MoveTo(0, 0);
  source.shape.LineTo(5, 5);
  edit.SetSource(&source);
  // An open shape has no closing copy, so its real last point, index 1, is chosen.
  edit.SelectPrevious();
  EXPECT_EQ(edit.GetSelection(), (std::vector<int32_t>{1}));
}

TEST_F(ShapeEditing, SmartAlignSnapsNearCoordinates) {
  source.shape.Clear();
  source.shape.MoveTo(0, 0);
  source.shape.LineTo(10, 50);
  source.shape.LineTo(100, 5);
  edit.SetSource(&source);
  // Each axis is aligned by itself: x values 0 and 10 meet at their mean 5 while 100 stays, and y
  // values 0 and 5 meet at 2.5 while 50 stays.
  edit.SmartAlign();
  EXPECT_FLOAT_EQ(source.shape.GetPoint(0).x, 5);
  EXPECT_FLOAT_EQ(source.shape.GetPoint(0).y, 2.5);
  EXPECT_FLOAT_EQ(source.shape.GetPoint(1).x, 5);
  EXPECT_FLOAT_EQ(source.shape.GetPoint(1).y, 50);
  EXPECT_FLOAT_EQ(source.shape.GetPoint(2).x, 100);
  EXPECT_FLOAT_EQ(source.shape.GetPoint(2).y, 2.5);
}

TEST_F(ShapeEditing, TransformsKeepTheCentre) {
  Square();
  for (float angle : {0.3f, 1.0f, 2.5f}) {
    edit.Rotate(angle);
    const CShapePoint c = edit.GetCentre();
    EXPECT_FLOAT_EQ(c.x, 50);
    EXPECT_FLOAT_EQ(c.y, 50);
  }
  Square();
  // Sixty-four factors of 2^(1/64) multiply to 2, so the half width of 50 becomes 100 around the
  // centre: x runs from -50 to 150. The tolerance allows for rounding that adds up over the steps.
  for (int i = 0; i < 64; ++i) edit.Scale(std::pow(2.0f, 1.0f / 64.0f));
  EXPECT_NEAR(source.shape.GetPoint(1).x, 150, 0.05);
  EXPECT_NEAR(source.shape.GetPoint(0).x, -50, 0.05);
  // Mirrors about the centre x = 50, which takes -50 to 150.
  edit.FlipHorizontally();
  EXPECT_NEAR(source.shape.GetPoint(0).x, 150, 0.05);
}

TEST_F(ShapeEditing, CurveOrderFollowsThePointer) {
  Square();
  // The pointer is 2 from the segment drawn by command 1, and its position becomes the control
  // point, stored as point 1 ahead of the segment's end.
  edit.IncreaseCurveOrderAt(CShapePoint{50, 2});
  EXPECT_EQ(source.shape.GetCommand(1), uint32_t(kShapeCurve3));
  EXPECT_FLOAT_EQ(source.shape.GetPoint(1).x, 50);
  EXPECT_FLOAT_EQ(source.shape.GetPoint(1).y, 2);
  EXPECT_TRUE(edit.CanIncreaseCurveOrder(1));
  edit.IncreaseCurveOrder(1);
  EXPECT_EQ(source.shape.GetCommand(1), uint32_t(kShapeCurve4));
  EXPECT_FALSE(edit.CanIncreaseCurveOrder(1));
  edit.DecreaseCurveOrder(1);
  EXPECT_EQ(source.shape.GetCommand(1), uint32_t(kShapeCurve3));
  EXPECT_FALSE(edit.CanDecreaseCurveOrder(0));  // the move
}

TEST_F(ShapeEditing, BreakingAClosedShapeOpensItWithAGap) {
  Square();
  edit.BreakShape(2);  // the segment from (100, 0)
  EXPECT_FALSE(source.shape.IsClosed());
  EXPECT_EQ(source.shape.GetCommandCount(), 5u);
  // Both ends come from the corner (100, 0), one moved by (4, -2) and the other by (-4, 2), so
  // they do not lie on each other and the shape stays open.
  EXPECT_FLOAT_EQ(source.shape.GetPoint(0).x, 104);
  EXPECT_FLOAT_EQ(source.shape.GetPoint(0).y, -2);
  const CShapePoint end = source.shape.GetPoint(source.shape.GetPointCount() - 1);
  EXPECT_FLOAT_EQ(end.x, 96);
  EXPECT_FLOAT_EQ(end.y, 2);
  const uint32_t points = source.shape.GetPointCount();
  // Command 0 is the move and 99 is past the end; both calls must leave the shape as it is.
  edit.BreakShape(0);  // not a segment
  edit.BreakShape(99);
  EXPECT_EQ(source.shape.GetPointCount(), points);
}

TEST_F(ShapeEditing, DeletingSelectedPointsRefindsThemByPosition) {
  Square();
  edit.SelectAll();
  // Each removal shifts the indexes behind it, so the old selection cannot be kept. The test fixes
  // only that fewer than five points remain, not how many.
  edit.DeleteSelectedPoints();
  EXPECT_TRUE(edit.GetSelection().empty());
  EXPECT_LT(source.shape.GetPointCount(), 5u);
}

TEST_F(ShapeEditing, ClipboardRoundTripsAndRefusesWhileAdding) {
  Square();
  EXPECT_TRUE(edit.CutToClipboard(1));
  EXPECT_EQ(source.shape.GetPointCount(), 0u);
  ASSERT_TRUE(edit.PasteFromClipboard(0));
  // A second paste replaces the shape instead of adding to it: the count is still 5, not 10.
  EXPECT_TRUE(edit.PasteFromClipboard(1));
  EXPECT_EQ(source.shape.GetPointCount(), 5u);
  edit.SetSource(&source);
  Click(1, 1);  // an empty click starts adding only on an empty shape; this grabs
  source.shape.Clear();
  edit.SetSource(&source);
  // Leaves a polygon half built, the state in which copying, pasting and deleting everything are
  // refused.
  Click(1, 1);
  EXPECT_TRUE(edit.IsAdding());
  EXPECT_FALSE(edit.CopyToClipboard(0));
  EXPECT_FALSE(edit.PasteFromClipboard(0));
  EXPECT_FALSE(edit.DeleteAll(1));
}

TEST(ShapeContainers, ShapeAndPolygonPointsTravelAsText) {
  CShape2DContainer container;
  container.m_Shape.MoveTo(1, 2);
  container.m_Shape.Curve3To(3, 4, 5, 6);
  std::unique_ptr<CObject> back(FromText(objecttest::TextOf(&container)));
  auto* copy = dynamic_cast<CShape2DContainer*>(back.get());
  ASSERT_NE(copy, nullptr);
  EXPECT_EQ(copy->m_Shape.GetCommandCount(), 2u);
  // Point 2 is the end of the curve: point 0 is the move and point 1 the control point.
  EXPECT_FLOAT_EQ(copy->m_Shape.GetPoint(2).y, 6);

  CPolygonPoints points;
  points.m_IsWhole = 1;
  points.Append(1.5f, -2);
  points.Append(3, 4);
  // Resetting back destroys the first object, so copy must not be used from here on.
  back.reset(FromText(objecttest::TextOf(&points)));
  auto* polygon = dynamic_cast<CPolygonPoints*>(back.get());
  ASSERT_NE(polygon, nullptr);
  EXPECT_EQ(polygon->GetCount(), 2u);
  EXPECT_EQ(polygon->m_IsWhole, 1);
  EXPECT_FLOAT_EQ(polygon->GetX(0), 1.5f);
  EXPECT_FLOAT_EQ(polygon->GetY(1), 4);
}

}  // namespace
