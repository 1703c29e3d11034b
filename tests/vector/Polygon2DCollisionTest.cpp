// Earliest-contact tests of moving discs, points and outlines against an outline, and arcs.
#include <cmath>

#include <gtest/gtest.h>

#include "vector/Polygon2D.h"

namespace {

// Closed, clockwise on screen; edge 0 runs along y = -half with the normal (0, -1).
Polygon2D Square(float half) {
  Polygon2D square;
  // The order of the corners decides which way the normals point; reversing it would turn them
  // inwards.
  const FPoint corners[] = {{-half, -half}, {half, -half}, {half, half}, {-half, half}};
  square.AppendPoints(corners, 4);
  square.Close();
  return square;
}

CVector2D Motion(float x, float y) {
  CVector2D motion;
  motion.Set(FPoint{x, y});
  return motion;
}

// dx and dy are the part of the motion covered up to the contact, or a push apart when the shapes
// already touch. px and py are where the moving disc's centre or the touching point ends up.
struct Expected {
  float time, dx, dy, nx, ny, px, py;
};

void ExpectContact(const Polygon2DContact& c, const Expected& e, const char* name) {
  // Wide enough for expected values that are written with about five digits.
  const float tolerance = 2e-3f;
  EXPECT_NEAR(c.time, e.time, tolerance) << name;
  EXPECT_NEAR(c.displacementX, e.dx, tolerance) << name;
  EXPECT_NEAR(c.displacementY, e.dy, tolerance) << name;
  EXPECT_NEAR(c.normalX, e.nx, tolerance) << name;
  EXPECT_NEAR(c.normalY, e.ny, tolerance) << name;
  EXPECT_NEAR(c.pointX, e.px, tolerance) << name;
  EXPECT_NEAR(c.pointY, e.py, tolerance) << name;
}

// A test that misses leaves the fresh contact as it was.
void ExpectOutcome(bool recorded, const Polygon2DContact& contact, bool hit, const Expected& expected,
                   const char* name) {
  // The return value says whether this call recorded a contact. After Reset the time is 1, the end
  // of the motion, so a miss must still show 1.
  EXPECT_EQ(recorded, hit) << name;
  if (hit)
    ExpectContact(contact, expected, name);
  else
    EXPECT_EQ(contact.time, 1.0f) << name;
}

const FPoint kOrigin{0, 0};

}  // namespace

TEST(Polygon2DCollisionTest, MovingDiscAgainstTheSquare) {
  const Polygon2D square = Square(50);
  // 10 divided by the square root of 2: a centre this far from a corner in both x and y is exactly
  // one radius away.
  const float d = 7.0710678f;
  struct Case {
    const char* name;
    // The position places the outline, while the disc's centre is given in world coordinates.
    FPoint position, centre, motion;
    bool hit;
    Expected expected;
  };
  // In the first case the disc stops one radius from the edge, at y = -60, after 40 of 100, so the
  // time is 0.4. The corner case stops at 50 + d after 22.929 of 30, which is 0.7643. Discs that
  // already touch get time 0 and are pushed out to 1.01 radii: from -59.95 to -60.1 is -0.15. A
  // disc much deeper, at -55, is not a contact, nor is one that moves away.
  const Case cases[] = {
      {"edge contact", kOrigin, {0, -100}, {0, 100}, true, {0.4f, 0, 40, 0, -1, 0, -60}},
      {"the outline placed in the world",
       {1000, 0},
       {1000, -100},
       {0, 100},
       true,
       {0.4f, 0, 40, 0, -1, 1000, -60}},
      {"touching the edge", kOrigin, {0, -59.95f}, {0, 100}, true, {0, 0, -0.15f, 0, -1, 0, -60.1f}},
      {"inside the contact distance", kOrigin, {0, -55}, {0, 100}, false, {}},
      {"starting inside", kOrigin, {0, 0}, {0, 100}, false, {}},
      {"corner",
       kOrigin,
       {80, -80},
       {-30, 30},
       true,
       {0.76430f, -22.929f, 22.929f, 0.70711f, -0.70711f, 57.071f, -57.071f}},
      {"grazing the corner exactly", kOrigin, {60, -100}, {0, 100}, true, {0.5f, 0, 50, 1, 0, 60, -50}},
      {"passing the corner", kOrigin, {60.5f, -100}, {0, 100}, false, {}},
      {"touching the corner",
       kOrigin,
       {50 + d, -50 - d},
       {-10, 10},
       true,
       {0, 0.0707f, -0.0707f, 0.70711f, -0.70711f, 50 + d * 1.01f, -50 - d * 1.01f}},
      {"moving away", kOrigin, {0, -59.95f}, {0, -100}, false, {}},
      {"out of the broad box", kOrigin, {0, -200}, {0, 80}, false, {}},
  };
  for (const Case& c : cases) {
    Polygon2DContact contact;
    contact.Reset();
    bool recorded = square.CollideCircle(c.position, c.centre, 10, Motion(c.motion.x, c.motion.y), contact);
    ExpectOutcome(recorded, contact, c.hit, c.expected, c.name);
  }
}

TEST(Polygon2DCollisionTest, ASeriesKeepsTheEarliestContact) {
  const Polygon2D square = Square(50);
  Polygon2DContact contact;
  contact.Reset();
  ASSERT_TRUE(square.CollideCircle(kOrigin, FPoint{0, -100}, 10, Motion(0, 100), contact));
  // Starting ten further back it would touch at 0.5, later than the stored 0.4, so the call
  // returns false and changes nothing.
  EXPECT_FALSE(square.CollideCircle(kOrigin, FPoint{0, -110}, 10, Motion(0, 100), contact));
  EXPECT_FLOAT_EQ(contact.time, 0.4f);
  EXPECT_FALSE(square.CollideLine(kOrigin, FPoint{0, -120}, Motion(0, 100), contact));
  EXPECT_FLOAT_EQ(contact.time, 0.4f);
  // From -90 the way is 30 of 100, and the earlier time replaces the stored one.
  ASSERT_TRUE(square.CollideCircle(kOrigin, FPoint{0, -90}, 10, Motion(0, 100), contact));
  EXPECT_NEAR(contact.time, 0.3f, 1e-6);
  // A touching corner contact replaces whatever is there.
  contact.time = -0.5f;
  const float d = 7.0710678f;
  ASSERT_TRUE(square.CollideCircle(kOrigin, FPoint{50 + d, -50 - d}, 10, Motion(-10, 10), contact));
  EXPECT_EQ(contact.time, 0.0f);

  // No motion never collides and leaves the contact alone.
  contact.time = 0.75f;
  contact.pointX = 123;
  Polygon2D small = Square(5);
  // The three starts below are close enough to count as touching if they moved towards the square,
  // so it is the missing motion alone that rules them out.
  CVector2D still = Motion(0, 0);
  EXPECT_FALSE(square.CollideCircle(kOrigin, FPoint{0, -59.95f}, 10, still, contact));
  EXPECT_FALSE(square.CollideLine(kOrigin, FPoint{0, -50.5f}, still, contact));
  EXPECT_FALSE(small.Collide(FPoint{0, -55.5f}, square, kOrigin, still, contact));
  EXPECT_EQ(contact.time, 0.75f);
  EXPECT_EQ(contact.pointX, 123.0f);
}

TEST(Polygon2DCollisionTest, MovingPointAgainstTheSquare) {
  const Polygon2D square = Square(50);
  struct Case {
    const char* name;
    FPoint point, motion;
    bool hit;
    Expected expected;
  };
  // A point makes contact at a distance of 1: from -100 to -51 is 49 of 100. Beside the corner at
  // x = 50.5 the height left is the root of 1 - 0.25, so it stops 0.866 above the corner. A point
  // already within that distance gets a negative time and no displacement, which ranks it before
  // contacts still ahead.
  const Case cases[] = {
      {"crossing the edge", {0, -100}, {0, 100}, true, {0.49f, 0, 49, 0, -1, 0, -51}},
      {"resting inside the contact distance", {0, -50.5f}, {0, 10}, true, {-0.5f, 0, 0, 0, -1, 0, -50.5f}},
      {"grazing past the corner",
       {50.5f, -100},
       {0, 100},
       true,
       {0.49134f, 0, 49.134f, 0.5f, -0.86603f, 50.5f, -50.866f}},
      {"passing the corner", {51.5f, -100}, {0, 100}, false, {}},
      {"starting inside", {0, 0}, {0, 100}, false, {}},
      {"too short", {0, -100}, {0, 40}, false, {}},
  };
  for (const Case& c : cases) {
    Polygon2DContact contact;
    contact.Reset();
    bool recorded = square.CollideLine(kOrigin, c.point, Motion(c.motion.x, c.motion.y), contact);
    ExpectOutcome(recorded, contact, c.hit, c.expected, c.name);
  }
  // A single point has no edge to hit.
  Polygon2D single;
  single.InsertPoint(0, 0, -1);
  Polygon2DContact contact;
  EXPECT_FALSE(single.CollideLine(kOrigin, FPoint{0, -10}, Motion(0, 20), contact));
}

TEST(Polygon2DCollisionTest, MovingOutlineAgainstAnOutline) {
  const Polygon2D big = Square(50);
  const Polygon2D small = Square(5);
  struct Case {
    const char* name;
    const Polygon2D* mover;
    FPoint from;
    const Polygon2D* obstacle;
    FPoint motion;
    bool hit;
    Expected expected;
  };
  // The small square's lower side starts at -95 and stops 1 before the edge, at -51, after 44 of
  // 100. In the second case the big square's side goes from -150 to -6, which is 144 of 200. The
  // normal points from the obstacle towards the mover in both, whichever of them owns the corner.
  // Two corners arrive together, and the contact keeps one of them.
  const Case cases[] = {
      {"the mover's corner meets an edge",
       &small,
       {0, -100},
       &big,
       {0, 100},
       true,
       {0.44f, 0, 44, 0, -1, 5, -51}},
      {"the obstacle's corner meets the mover's edge",
       &big,
       {0, -200},
       &small,
       {0, 200},
       true,
       {0.72f, 0, 144, 0, -1, -5, -6}},
      {"resting on the obstacle", &small, {0, -55.5f}, &big, {0, 10}, true, {-0.5f, 0, 0, 0, -1, 5, -50.5f}},
      {"boxes apart", &small, {0, -300}, &big, {0, 100}, false, {}},
      {"passing beside", &small, {70, -100}, &big, {0, 200}, false, {}},
  };
  for (const Case& c : cases) {
    Polygon2DContact contact;
    contact.Reset();
    bool recorded = c.mover->Collide(c.from, *c.obstacle, kOrigin, Motion(c.motion.x, c.motion.y), contact);
    ExpectOutcome(recorded, contact, c.hit, c.expected, c.name);
  }
}

TEST(Polygon2DCollisionTest, ArcContacts) {
  using MathConstants::kPi;
  const Polygon2D square = Square(50);
  const FPoint centre{0, -60};
  // Angles grow clockwise on screen, as y points down, so 270 degrees is the top of the circle,
  // outside the square.
  const float up = 1.5f * kPi;
  struct Case {
    const char* name;
    // 1 goes by increasing angle, 2 by decreasing angle, and 0 takes the shorter way to the end.
    int32_t direction;
    float start, end;
    bool hit;
    float angle;
    FPoint point;
  };
  // The edge is 10 below the centre and the radius is 20, so the circle crosses it where the sine
  // is 0.5, at 30 and 150 degrees, with x = 20 x 0.866 = 17.32 to either side. From 270 degrees
  // the increasing walk passes 360 before it gets to 30; an end of 0.3, about 17 degrees, is
  // reached first. The extra 0.1 avoids a tie: from exactly 270 to 90 both ways are half a turn.
  const Case cases[] = {
      {"increasing angle enters at 30 degrees", 1, up, 1.0f, true, kPi / 6, {17.3205f, -50}},
      {"the end angle comes first", 1, up, 0.3f, false, 0, {}},
      {"decreasing angle enters at 150 degrees", 2, up, 2.0f, true, 5 * kPi / 6, {-17.3205f, -50}},
      {"the shortest way", 0, up + 0.1f, kPi / 2, true, kPi / 6, {17.3205f, -50}},
      {"the shortest way ends first", 0, up, 0.2f, false, 0, {}},
  };
  for (const Case& c : cases) {
    FPoint point{999, 999};
    // The call replaces the end angle with the contact angle on a hit, so it gets a copy and the
    // case keeps the original.
    float end = c.end;
    EXPECT_EQ(square.FindArcContact(centre, 20, c.start, &point, end, c.direction), c.hit) << c.name;
    if (!c.hit) {
      EXPECT_EQ(end, c.end) << c.name;
      EXPECT_EQ(point.x, 999.0f) << c.name;
      continue;
    }
    EXPECT_NEAR(end, c.angle, 1e-4) << c.name;
    EXPECT_NEAR(point.x, c.point.x, 1e-3) << c.name;
    EXPECT_NEAR(point.y, c.point.y, 1e-3) << c.name;
  }
  float end = 1.0f;
  // The circle stays far above the square. The point may be null when the caller needs just the
  // angle.
  EXPECT_FALSE(square.FindArcContact(FPoint{0, -200}, 20, up, nullptr, end, 1));
  // Huge angles end the angular walk instead of hanging it.
  end = 1e30f;
  // Near 1e30 adding a full turn leaves a float unchanged, so a loop that steps by turns would
  // never finish. Returning at all is the check here.
  square.FindArcContact(centre, 20, -1e30f, nullptr, end, 1);
}
