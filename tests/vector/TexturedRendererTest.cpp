// The textured fill and outline renderers: texels placed on the frame, offsets, repeat and
// reflect, the blend modes, texture conversion, clipping, bounds and what they refuse.
#include "vector/TexturedRenderer.h"

#include <cmath>
#include <cstdlib>
#include <limits>
#include <memory>
#include <random>
#include <vector>

#include <gtest/gtest.h>
#include <unistd.h>

#include "ShapeRenderTestSupport.h"
#include "object/ClassList.h"
#include "vector/Shape2D.h"
#include "vector/TextureBlenders.h"

namespace {

using namespace shapetest;

// Texel (x, y): blue 10 + 40x, green 10 + 40y, red 128, opaque.
uint32_t TexelValue(int32_t x, int32_t y) {
  // The value is laid out as alpha, red, green, blue from the top byte down. Texel (2, 1) gives
  // green 50 and blue 90, so 0xFF80325A. Coordinates must stay at 6 or below: 10 + 40 * 6 = 250
  // still fits in a byte, while 7 would carry into the next channel. Red 128 also keeps every
  // texel different from the black background.
  return 0xFF800000u | uint32_t(10 + 40 * y) << 8 | uint32_t(10 + 40 * x);
}

// Returns void because ASSERT_TRUE needs a void function. A failed assertion leaves only this
// helper, and the calling test goes on.
void MakeTexture(CFrame& texture, int32_t width, int32_t height) {
  ASSERT_TRUE(texture.Create(width, height, 32));
  for (int32_t y = 0; y < height; ++y)
    for (int32_t x = 0; x < width; ++x) {
      // Splits the packed value into red, green, blue and alpha, so the texture and the expected
      // values of the tests come from the same formula.
      const uint32_t v = TexelValue(x, y);
      texture.SetPixel(x, y,
                       CColor::CColorRGBA(uint8_t(v >> 16), uint8_t(v >> 8), uint8_t(v), uint8_t(v >> 24)));
    }
}

// The remainder in C++ takes the sign of the dividend, hence the added size and second remainder:
// for -7 and 4, -3 + 4 = 1. The size must be positive.
int32_t Wrap(int32_t v, int32_t size) { return ((v % size) + size) % size; }

// The pattern repeats every two sizes, with the second half running backwards. For size 4, 5 gives
// 8 - 1 - 5 = 2, and -1 wraps to 7 and gives 0, so the edge texel appears twice in a row.
int32_t Reflect(int32_t v, int32_t size) {
  const int32_t m = Wrap(v, 2 * size);
  return m < size ? m : 2 * size - 1 - m;
}

// Packs blend bytes into the same layout as GetPixelValue, with blue lowest and alpha highest,
// whatever the byte order of the machine.
uint32_t Bgra(const uint8_t b[4]) {
  return uint32_t(b[0]) | uint32_t(b[1]) << 8 | uint32_t(b[2]) << 16 | uint32_t(b[3]) << 24;
}

}  // namespace

TEST(TexturedShapeRenderer, NothingToDrawLeavesFrameAndBoundsAlone) {
  CFrame frame;
  MakeFrame(frame, 20, 20);
  CFrame texture, bare;
  MakeTexture(texture, 4, 4);
  CShape2D square = Box(0, 0, 10, 10);
  CShape2D empty(1, 10);
  struct Case {
    CFrame* texture;
    CShape2D* shape;
  };
  // No texture, a texture that was never created, no shape, and a shape without points. Each makes
  // Draw return false.
  for (const Case& c :
       {Case{nullptr, &square}, Case{&bare, &square}, Case{&texture, nullptr}, Case{&texture, &empty}}) {
    CShape2DTexturedShapeRenderer fill;
    fill.m_pTexture = c.texture;
    fill.m_pShape = c.shape;
    // A marker that the square, covering 0 to 10, could not produce, so any write to the bounds
    // shows up.
    fill.m_DrawnBounds = CRect{1, 2, 3, 4};
    EXPECT_FALSE(fill.Draw(&frame));
    EXPECT_EQ(fill.m_DrawnBounds, (CRect{1, 2, 3, 4}));
  }
  EXPECT_EQ(CountChanged(frame, 0xFF000000u), 0);
  // The refused texture must still be uncreated afterwards.
  EXPECT_EQ(bare.GetWidth(), 0);
}

// A pixel's texel depends on its frame coordinates plus the texture offset, and not on where the
// shape starts. The cases vary both offsets, with negative values on each axis.
TEST(TexturedShapeRenderer, TextureIsAnchoredToFrameCoordinates) {
  CFrame texture;
  MakeTexture(texture, 4, 4);
  CShape2D square = Box(2, 3, 10, 9);
  struct Case {
    int32_t frameOffsetX, frameOffsetY, textureOffsetX, textureOffsetY;
  };
  for (const Case& c : {Case{0, 0, 0, 0}, Case{0, 0, 1, 2}, Case{-5, 3, 0, 0}, Case{7, -2, -3, 5}}) {
    CFrame frame;
    MakeFrame(frame, 16, 16);
    frame.SetOffset(c.frameOffsetX, c.frameOffsetY);
    CShape2DTexturedShapeRenderer fill;
    fill.m_pTexture = &texture;
    fill.m_pShape = &square;
    fill.m_TextureOffsetX = c.textureOffsetX;
    fill.m_TextureOffsetY = c.textureOffsetY;
    // The shape moves by the same amount as the frame's origin, so it stays over the same cells of
    // the frame while all coordinates change.
    fill.m_X = float(c.frameOffsetX);
    fill.m_Y = float(c.frameOffsetY);
    ASSERT_TRUE(fill.Draw(&frame));
    const int32_t left = 2 + c.frameOffsetX, top = 3 + c.frameOffsetY;
    // Right and bottom are exclusive: the 8 by 6 box ends at left + 8 and top + 6.
    EXPECT_EQ(fill.m_DrawnBounds, (CRect{left, top, left + 8, top + 6}));
    // The loops go one pixel beyond the box on each side, to catch a fill that spills over its
    // edge.
    for (int32_t y = top - 1; y <= top + 6; ++y)
      for (int32_t x = left - 1; x <= left + 8; ++x) {
        const bool inside = x >= left && x < left + 8 && y >= top && y < top + 6;
        // With frame offsets 7, -2 and texture offsets -3, 5 the first pixel is (9, 1). It reads 9
        // - 3 = 6 and 1 + 5 = 6, both of which wrap to texel 2.
        const uint32_t expected =
            inside ? TexelValue(Wrap(x + c.textureOffsetX, 4), Wrap(y + c.textureOffsetY, 4)) : 0xFF000000u;
        ASSERT_EQ(frame.GetPixelValue(x, y), expected)
            << x << "," << y << " offsets " << c.frameOffsetX << "," << c.frameOffsetY << " / "
            << c.textureOffsetX << "," << c.textureOffsetY;
      }
  }
}

TEST(TexturedShapeRenderer, RepeatAndReflectForAnySize) {
  CShape2D row = Box(-6, 0, 14, 5);
  // One size that is a power of two and one that is not, so wrapping cannot rely on masking bits.
  for (int32_t size : {3, 4}) {
    CFrame texture;
    MakeTexture(texture, size, size);
    for (bool reflect : {false, true}) {
      CFrame frame;
      MakeFrame(frame, 20, 5);
      frame.SetOffset(-6, 0);
      CShape2DTexturedShapeRenderer fill;
      fill.m_pTexture = &texture;
      fill.m_pShape = &row;
      // Together with columns starting at -6, this makes the texture coordinate run from -13 to 6.
      // It crosses zero and covers several periods of both sizes, where a plain remainder would go
      // negative.
      fill.m_TextureOffsetX = -7;
      if (reflect) fill.m_Flags = CShape2DTexturedShapeRenderer::kFlagReflect;
      ASSERT_TRUE(fill.Draw(&frame));
      for (int32_t y = 0; y < 5; ++y)
        for (int32_t x = -6; x < 14; ++x) {
          // Five rows exceed both sizes, so the vertical repeat and reflection are exercised as
          // well.
          const int32_t tx = reflect ? Reflect(x - 7, size) : Wrap(x - 7, size);
          const int32_t ty = reflect ? Reflect(y, size) : Wrap(y, size);
          ASSERT_EQ(frame.GetPixelValue(x, y), TexelValue(tx, ty))
              << size << (reflect ? " reflect " : " repeat ") << x << "," << y;
        }
    }
  }
  // The columns of a 4-texel-wide texture mirrored: 0 1 2 3 3 2 1 0 0 1 ...
  const int32_t mirrored[] = {0, 1, 2, 3, 3, 2, 1, 0, 0, 1};
  // Checks the helper against a sequence written by hand, since the loops above trust Reflect for
  // their expected values.
  for (int32_t x = 0; x < 10; ++x) EXPECT_EQ(Reflect(x, 4), mirrored[x]);
}

// Moving only the shape slides it over a texture that stays put. To carry the texture along, the
// caller must lower the texture offset by the distance moved.
TEST(TexturedShapeRenderer, MovingShapeKeepsTextureUnlessOffsetFollows) {
  CFrame texture;
  MakeTexture(texture, 4, 4);
  CShape2D square = Box(0, 0, 6, 6);
  // Makes a fresh frame for each draw, so the three pictures differ only by position and offset.
  // The frame comes in by reference because the lambda returns void, as ASSERT_TRUE requires.
  auto draw = [&](float x, int32_t offsetX, CFrame& frame) {
    MakeFrame(frame, 20, 8);
    CShape2DTexturedShapeRenderer fill;
    fill.m_pTexture = &texture;
    fill.m_pShape = &square;
    fill.m_X = x;
    fill.m_TextureOffsetX = offsetX;
    ASSERT_TRUE(fill.Draw(&frame));
  };
  CFrame before, fixed, travelling;
  draw(2.0f, 0, before);
  draw(5.0f, 0, fixed);
  draw(5.0f, -3, travelling);
  // The shape covers columns 2 to 7 before and 5 to 10 after, so 5 to 7 are the ones both draws
  // fill.
  for (int32_t y = 0; y < 6; ++y)
    for (int32_t x = 5; x < 8; ++x) {
      EXPECT_EQ(fixed.GetPixelValue(x, y), before.GetPixelValue(x, y)) << x << "," << y;
      // Three to the right, the offset of -3 cancels the move: column 8 reads 8 - 3 = 5, the same
      // texel as column 5 before.
      EXPECT_EQ(travelling.GetPixelValue(x + 3, y), before.GetPixelValue(x, y)) << x << "," << y;
    }
  // Column 6 reads texel 2 in one frame and 6 - 3 = 3 in the other.
  EXPECT_NE(travelling.GetPixelValue(6, 0), fixed.GetPixelValue(6, 0));
}

// Checks that the renderer passes flags, colour, texel and background to the right blend. The
// expected bytes come from the blend itself, so the arithmetic is left to the TextureBlenders
// tests. The texture has a single colour, which makes the texel position irrelevant.
TEST(TexturedShapeRenderer, BlendModesFollowFlagsAndColour) {
  CFrame texture;
  ASSERT_TRUE(texture.Create(2, 2, 32));
  texture.FillAll(CColor::CColorRGBA(50, 100, 200, 128));
  CShape2D square = Box(0, 0, 8, 8);
  struct Case {
    uint32_t flags;
    CColor colour;
  };
  const Case cases[] = {
      {0, kWhite},
      {0, CColor::CColorRGBA(255, 255, 255, 254)},
      {0, CColor::CColorRGBA(64, 255, 128, 200)},
      {1, CColor::CColorRGBA(255, 128, 255, 255)},
      {2, CColor::CColorRGBA(255, 128, 255, 200)},
      {3, CColor::CColorRGBA(255, 128, 255, 200)},
  };
  for (const Case& c : cases) {
    CFrame frame;
    // A half-transparent background makes the destination-alpha modes take their mixing case
    // instead of the simple empty or opaque ones.
    MakeFrame(frame, 10, 10, CColor::CColorRGBA(30, 20, 10, 128));
    CShape2DTexturedShapeRenderer fill;
    fill.m_pTexture = &texture;
    fill.m_pShape = &square;
    fill.m_Colour = c.colour;
    fill.m_Flags = c.flags;
    ASSERT_TRUE(fill.Draw(&frame));

    // Inside, every pixel is fully covered: the mode's rule at coverage 255.
    uint8_t expected[4] = {10, 20, 30, 128};
    const uint8_t texel[4] = {200, 100, 50, 128};
    // The blends take bytes from blue to alpha, while agg::rgba8 below takes red first, hence the
    // swapped indices.
    const uint8_t colour[4] = {c.colour.GetBlue(), c.colour.GetGreen(), c.colour.GetRed(),
                               c.colour.GetAlpha()};
    const agg::rgba8 aggColour(colour[2], colour[1], colour[0], colour[3]);
    WithTextureBlendMode(c.flags, aggColour,
                         [&]<class Blend>() { Blend::Covered(expected, texel, colour, 255); });
    EXPECT_EQ(frame.GetPixelValue(4, 4), Bgra(expected))
        << "flags " << c.flags << " colour " << std::hex << c.colour.GetARGB();
    // Pixel (9, 9) lies outside the 8 by 8 box and must keep the background, alpha 128 included.
    EXPECT_EQ(frame.GetPixelValue(9, 9), 0x801E140Au);
  }

  // Opaque white and alpha 254 take different routines with nearly the same colour.
  texture.FillAll(CColor::CColorRGBA(50, 100, 200, 255));
  CFrame white, almost;
  for (CFrame* frame : {&white, &almost}) {
    MakeFrame(*frame, 10, 10);
    CShape2DTexturedShapeRenderer fill;
    fill.m_pTexture = &texture;
    fill.m_pShape = &square;
    fill.m_Colour = frame == &white ? kWhite : CColor::CColorRGBA(255, 255, 255, 254);
    ASSERT_TRUE(fill.Draw(frame));
  }
  // White copies the texel with its alpha. The tinted route loses one step per channel, 200
  // becoming 199, and leaves alpha 0, as in the blend table.
  EXPECT_EQ(white.GetPixelValue(4, 4), 0xFF3264C8u);
  EXPECT_EQ(almost.GetPixelValue(4, 4), 0x003163C7u);
}

// Drawing changes the caller's texture: it is turned into 32 bits in place, and later draws use
// the converted pixels.
TEST(TexturedShapeRenderer, OtherDepthTextureIsConvertedOnceKeepingOffsets) {
  CFrame texture;
  ASSERT_TRUE(texture.Create(4, 4, 24));
  texture.FillAll(CColor::CColorRGBA(200, 100, 50, 255));
  texture.SetPixel(1, 2, CColor::CColorRGBA(10, 20, 30, 255));
  // Set after the pixels are written, so the texel stored at (1, 2) is afterwards addressed as (4,
  // 0).
  texture.SetOffset(3, -2);
  CShape2D square = Box(0, 0, 8, 8);
  CFrame frame;
  MakeFrame(frame, 8, 8);
  CShape2DTexturedShapeRenderer fill;
  fill.m_pTexture = &texture;
  fill.m_pShape = &square;
  ASSERT_TRUE(fill.Draw(&frame));
  EXPECT_EQ(texture.GetBitsPerPixel(), 32);
  EXPECT_EQ(texture.GetOffsetX(), 3);
  EXPECT_EQ(texture.GetOffsetY(), -2);
  EXPECT_EQ(texture.GetPixelValue(1 + 3, 2 - 2), 0xFF0A141Eu);
  // The texture's offsets play no part in where texels land.
  EXPECT_EQ(frame.GetPixelValue(1, 2), 0xFF0A141Eu);
  // One period of four further along both axes, so the converted texture still repeats.
  EXPECT_EQ(frame.GetPixelValue(5, 6), 0xFF0A141Eu);
  EXPECT_EQ(frame.GetPixelValue(0, 0), 0xFFC86432u);

  CFrame sixteen;
  ASSERT_TRUE(sixteen.Create(2, 2, 16));
  sixteen.SetOffset(-1, 4);
  fill.m_pTexture = &sixteen;
  ASSERT_TRUE(fill.Draw(&frame));
  EXPECT_EQ(sixteen.GetBitsPerPixel(), 32);
  EXPECT_EQ(sixteen.GetOffsetX(), -1);
  EXPECT_EQ(sixteen.GetOffsetY(), 4);
  // Taken after the first draw, as the conversion may replace the buffer. The same address after a
  // second draw shows that a 32-bit texture is not converted again.
  const uint8_t* pixels = sixteen.GetPixels();
  ASSERT_TRUE(fill.Draw(&frame));
  EXPECT_EQ(sixteen.GetPixels(), pixels);
}

TEST(TexturedShapeRenderer, ClipRectangleDrawSwitchAndOtherFrames) {
  CFrame texture;
  MakeTexture(texture, 4, 4);
  CShape2D square = Box(2, 2, 18, 18);
  CShape2DTexturedShapeRenderer fill;
  fill.m_pTexture = &texture;
  fill.m_pShape = &square;

  CFrame frame;
  MakeFrame(frame, 20, 20);
  frame.SetOffset(10, 10);
  // Places the shape at 12 to 28 on both axes in frame coordinates, whose origin is now 10.
  fill.m_X = 10.0f;
  fill.m_Y = 10.0f;
  fill.m_Clipped = 1;
  // Cuts the shape on the left, top and right. Its bottom of 40 lies beyond the shape, so there
  // the shape's own 28 sets the bounds.
  fill.m_ClipRect = CRect{15, 14, 22, 40};
  ASSERT_TRUE(fill.Draw(&frame));
  EXPECT_EQ(fill.m_DrawnBounds, (CRect{15, 14, 22, 28}));
  int32_t changed = 0;
  for (int32_t y = 10; y < 30; ++y)
    for (int32_t x = 10; x < 30; ++x) {
      const bool inside = x >= 15 && x < 22 && y >= 14 && y < 28;
      if (frame.GetPixelValue(x, y) != 0xFF000000u) ++changed;
      if (inside) {
        // Masking with 3 equals wrapping by 4.
        ASSERT_EQ(frame.GetPixelValue(x, y), TexelValue(x & 3, y & 3)) << x << "," << y;
      }
    }
  // The total covers the area outside the clip as well: one stray pixel there would raise it above
  // 98.
  EXPECT_EQ(changed, 7 * 14);

  // An empty clip rectangle draws nothing.
  MakeFrame(frame, 20, 20);
  fill.m_ClipRect = CRect{15, 15, 15, 30};
  // An empty clip still counts as a completed draw and returns true, unlike a missing texture or
  // shape.
  ASSERT_TRUE(fill.Draw(&frame));
  EXPECT_EQ(CountChanged(frame, 0xFF000000u), 0);

  // With the draw switch off only the bounds are written.
  fill.m_Clipped = 0;
  fill.m_Visible = 0;
  ASSERT_TRUE(fill.Draw(&frame));
  // With clipping off the bounds are those of the whole shape again.
  EXPECT_EQ(fill.m_DrawnBounds, (CRect{12, 12, 28, 28}));
  EXPECT_EQ(CountChanged(frame, 0xFF000000u), 0);

  // Frames that are not 32 bits are measured, not written.
  fill.m_Visible = 1;
  fill.m_X = fill.m_Y = 0.0f;
  // The same renderer is reused for each depth. Draw reports success although no pixel is written,
  // so its result does not tell whether anything was painted.
  for (int32_t bits : {8, 16, 24}) {
    CFrame other;
    ASSERT_TRUE(other.Create(20, 20, bits));
    EXPECT_TRUE(fill.Draw(&other)) << bits;
    EXPECT_EQ(fill.m_DrawnBounds, (CRect{2, 2, 18, 18})) << bits;
    EXPECT_EQ(CountChanged(other, 0u), 0) << bits;
  }
  CFrame none;
  // A frame that was never created is accepted too, whereas an uncreated texture makes Draw return
  // false.
  EXPECT_TRUE(fill.Draw(&none));
}

// These shapes have points but enclose no usable area. Draw returns true for them, unlike for the
// shape without points in the first test.
TEST(TexturedShapeRenderer, DegeneratePathsDrawNothing) {
  CFrame texture;
  MakeTexture(texture, 4, 4);
  CFrame frame;
  MakeFrame(frame, 20, 20);
  CShape2D point(1, 10);
  point.MoveTo(5, 5);
  CShape2D flat = Line(2, 8, 18, 8);
  CShape2D broken = Box(2, 2, 18, 18);
  // The path starts as a valid box, so the zero count below shows that one non-finite point stops
  // the whole path from being drawn.
  broken.MoveTo(std::numeric_limits<float>::quiet_NaN(), 3);
  broken.LineTo(4, std::numeric_limits<float>::infinity());
  for (CShape2D* shape : {&point, &flat, &broken}) {
    CShape2DTexturedShapeRenderer fill;
    fill.m_pTexture = &texture;
    fill.m_pShape = shape;
    EXPECT_TRUE(fill.Draw(&frame));
  }
  EXPECT_EQ(CountChanged(frame, 0xFF000000u), 0);

  // A shape reaching far outside the frame fills what lies inside.
  CShape2D huge = Box(-1e9f, -1e9f, 1e9f, 1e9f);
  CShape2DTexturedShapeRenderer fill;
  fill.m_pTexture = &texture;
  fill.m_pShape = &huge;
  // Adding a frame column of 1 or more to this offset passes the range of int32_t. The test asks
  // only that all 20 * 20 = 400 pixels are filled, not which texels they show.
  fill.m_TextureOffsetX = std::numeric_limits<int32_t>::max();
  ASSERT_TRUE(fill.Draw(&frame));
  EXPECT_EQ(CountChanged(frame, 0xFF000000u), 400);
}

TEST(TexturedRenderers, AreRegisteredRenderables) {
  // The class list creates the object by its name, and the unique_ptr deletes it at the end of the
  // test.
  std::unique_ptr<CObject> shape(
      GetClassList()->CreateObjectByName("CShape2DTexturedShapeRenderer", 0, -1, false));
  // The cast gives null both for a failed creation and for a wrong type, so the assertion after it
  // covers both before the pointer is used.
  auto* fill = dynamic_cast<CShape2DTexturedShapeRenderer*>(shape.get());
  ASSERT_NE(fill, nullptr);
  EXPECT_EQ(fill->m_pTexture, nullptr);
  EXPECT_EQ(fill->m_TextureOffsetX, 0);
  EXPECT_EQ(CShape2DTexturedShapeRenderer::SGetClassInfo()->GetParent(), CRenderableObject::SGetClassInfo());

  std::unique_ptr<CObject> line(
      GetClassList()->CreateObjectByName("CShape2DTexturedOutlineRenderer", 0, -1, false));
  auto* outline = dynamic_cast<CShape2DTexturedOutlineRenderer*>(line.get());
  ASSERT_NE(outline, nullptr);
  // The scales start at 1 and the pattern at 0, so a new outline needs only a texture and a shape
  // to draw.
  EXPECT_EQ(outline->m_PatternStart, 0.0f);
  EXPECT_EQ(outline->m_PatternLengthScale, 1.0f);
  EXPECT_EQ(outline->m_ThicknessScale, 1.0f);
  EXPECT_EQ(CShape2DTexturedOutlineRenderer::SGetClassInfo()->GetParent(),
            CRenderableObject::SGetClassInfo());
  // Compares addresses: the lookup must return the object's own member and not a copy, so that
  // bounds written by Draw are seen through it.
  EXPECT_EQ(GetRenderableDrawnBounds(outline), &outline->m_DrawnBounds);

  CFrame texture;
  MakeTexture(texture, 4, 4);
  CShape2D square = Box(2, 2, 8, 8);
  fill->m_pTexture = &texture;
  fill->m_pShape = &square;
  CFrame frame;
  MakeFrame(frame, 10, 10);
  // Draws through the frame, which knows the renderer only as a renderable, and not by calling
  // Draw directly.
  frame.DrawRenderable(fill);
  EXPECT_EQ(frame.GetPixelValue(5, 5), TexelValue(1, 1));
}

namespace {

// Rows of column x whose pixel differs from the background.
std::vector<int32_t> ChangedRows(CFrame& frame, int32_t x) {
  // Filled from top to bottom, so front and back are the first and last changed rows. Rows are
  // counted from 0, which suits frames without an offset.
  std::vector<int32_t> rows;
  for (int32_t y = 0; y < frame.GetHeight(); ++y)
    if (frame.GetPixelValue(x, y) != 0xFF000000u) rows.push_back(y);
  return rows;
}

// A texture of two halves along the line: red columns then blue columns, opaque, all rows alike.
void MakeStripes(CFrame& texture, int32_t half, int32_t height) {
  // With a half of 4 the columns 0 to 3 are red and 4 to 7 blue, a pattern 8 texels long. Equal
  // rows mean that the colour depends only on the distance along the line.
  ASSERT_TRUE(texture.Create(2 * half, height, 32));
  texture.FillAll(CColor::CColorRGBA(255, 0, 0, 255));
  texture.FillRect(CRect{half, 0, 2 * half, height}, CColor::CColorRGBA(0, 0, 255, 255));
}

}  // namespace

TEST(TexturedOutlineRenderer, NothingToDrawLeavesFrameAndBoundsAlone) {
  CFrame frame;
  MakeFrame(frame, 20, 20);
  CFrame texture, bare;
  MakeStripes(texture, 4, 6);
  CShape2D line = Line(2, 10, 18, 10);
  CShape2D empty(1, 10);
  const float nan = std::numeric_limits<float>::quiet_NaN();
  struct Case {
    CFrame* texture;
    CShape2D* shape;
    float thickness, length;
  };
  // The outline adds its two scales to the refusals: zero, negative and not-a-number thickness,
  // and zero and not-a-number length. NaN fails every ordered comparison, so a check written as
  // "scale <= 0" alone would let it through.
  const Case cases[] = {{nullptr, &line, 1, 1},    {&bare, &line, 1, 1},    {&texture, nullptr, 1, 1},
                        {&texture, &empty, 1, 1},  {&texture, &line, 0, 1}, {&texture, &line, -1, 1},
                        {&texture, &line, nan, 1}, {&texture, &line, 1, 0}, {&texture, &line, 1, nan}};
  for (const Case& c : cases) {
    CShape2DTexturedOutlineRenderer outline;
    outline.m_pTexture = c.texture;
    outline.m_pShape = c.shape;
    outline.m_ThicknessScale = c.thickness;
    outline.m_PatternLengthScale = c.length;
    outline.m_DrawnBounds = CRect{1, 2, 3, 4};
    EXPECT_FALSE(outline.Draw(&frame));
    EXPECT_EQ(outline.m_DrawnBounds, (CRect{1, 2, 3, 4}));
  }
  EXPECT_EQ(CountChanged(frame, 0xFF000000u), 0);
}

TEST(TexturedOutlineRenderer, ThicknessFollowsTextureHeightAndScale) {
  CFrame texture;
  MakeStripes(texture, 4, 6);
  CShape2D line = Line(4, 20, 36, 20);
  struct Case {
    float scale;
    // Half the thickness, rounded up to whole pixels. Scale 0.5 gives 6 * 0.5 / 2 = 1.5 and so 2.
    int32_t grow;
  };
  for (const Case& c : {Case{1.0f, 3}, Case{2.0f, 6}, Case{0.5f, 2}}) {
    CFrame frame;
    MakeFrame(frame, 40, 40);
    CShape2DTexturedOutlineRenderer outline;
    outline.m_pTexture = &texture;
    outline.m_pShape = &line;
    outline.m_ThicknessScale = c.scale;
    ASSERT_TRUE(outline.Draw(&frame)) << c.scale;
    // The bounds grow by the same amount beyond the ends of the line as they do above and below
    // it.
    EXPECT_EQ(outline.m_DrawnBounds, (CRect{4 - c.grow, 20 - c.grow, 36 + c.grow, 20 + c.grow})) << c.scale;
    // Column 20 is in the middle of the line, away from the shape of its ends.
    const std::vector<int32_t> rows = ChangedRows(frame, 20);
    ASSERT_FALSE(rows.empty()) << c.scale;
    const double thickness = 6.0 * c.scale;
    // One row of tolerance, because partly covered edge rows may or may not count as changed.
    EXPECT_NEAR(double(rows.size()), thickness, 1.0) << c.scale;
    // The added 1 turns the last row into its lower edge: rows 17 to 22 give (17 + 22 + 1) / 2 =
    // 20, the line's own position.
    EXPECT_NEAR((rows.front() + rows.back() + 1) / 2.0, 20.0, 1.0) << c.scale;
    for (int32_t y = 0; y < 40; ++y) {
      // Rows inside the grown band are skipped; every pixel above and below it must be untouched.
      if (y >= 20 - c.grow && y < 20 + c.grow) continue;
      for (int32_t x = 0; x < 40; ++x) ASSERT_EQ(frame.GetPixelValue(x, y), 0xFF000000u) << x << "," << y;
    }
  }
}

TEST(TexturedOutlineRenderer, PatternRepeatsAlongTheLine) {
  CFrame texture;
  MakeStripes(texture, 4, 5);
  // At y 10.5 the line runs through the centre of pixel row 10, the row that both colour checks
  // read.
  CShape2D line = Line(0, 10.5f, 40, 10.5f);
  // Thresholds instead of exact values leave room for filtering between texels. The low byte of
  // the pixel value is blue.
  auto redAt = [](CFrame& frame, int32_t x) {
    return RedAt(frame, x, 10) > 200 && (frame.GetPixelValue(x, 10) & 0xFF) < 50;
  };
  auto blueAt = [](CFrame& frame, int32_t x) {
    return (frame.GetPixelValue(x, 10) & 0xFF) > 200 && RedAt(frame, x, 10) < 50;
  };
  // 4 and -4 both shift by half a pattern and must look alike. 8e6 is a whole number of patterns,
  // so it must look like 0, although a float of that size resolves only half texels.
  for (const float start : {0.0f, 4.0f, -4.0f, 2.5f, 8e6f})
    for (const float length : {1.0f, 2.0f}) {
      CFrame frame;
      MakeFrame(frame, 40, 20);
      CShape2DTexturedOutlineRenderer outline;
      outline.m_pTexture = &texture;
      outline.m_pShape = &line;
      outline.m_PatternStart = start;
      outline.m_PatternLengthScale = length;
      ASSERT_TRUE(outline.Draw(&frame));
      for (int32_t x = 1; x < 38; ++x) {
        // Pixel x shows the pattern at u texels; between two texel centres of one half it is pure.
        const double u = (x + 0.5) / length + start;
        // Floor brings negative positions into 0 to 8 as well. Pixel 1 with length 2 and start -4
        // gives u = 0.75 - 4 = -3.25 and m = 4.75, which is blue.
        const double m = u - 8.0 * std::floor(u / 8.0);
        // Positions between 3 and 4 and from 7 to 8 are left unchecked, since red and blue may mix
        // there.
        if (m <= 3.0) {
          EXPECT_TRUE(redAt(frame, x)) << "start " << start << " length " << length << " x " << x;
        } else if (m >= 4.0 && m <= 7.0) {
          EXPECT_TRUE(blueAt(frame, x)) << "start " << start << " length " << length << " x " << x;
        }
      }
    }
}

TEST(TexturedOutlineRenderer, ColourModesOffsetsAndClipping) {
  CFrame texture;
  MakeStripes(texture, 4, 6);
  CShape2D line = Line(4, 20, 36, 20);

  // Alpha 0 measures and draws nothing.
  CFrame frame;
  MakeFrame(frame, 40, 40);
  CShape2DTexturedOutlineRenderer outline;
  outline.m_pTexture = &texture;
  outline.m_pShape = &line;
  outline.m_Colour = CColor::CColorRGBA(255, 255, 255, 0);
  ASSERT_TRUE(outline.Draw(&frame));
  // The line from 4 to 36 at height 20, grown by 3, half the texture's height.
  EXPECT_EQ(outline.m_DrawnBounds, (CRect{1, 17, 39, 23}));
  EXPECT_EQ(CountChanged(frame, 0xFF000000u), 0);

  // A tint darkens; the additive mode only adds.
  outline.m_Colour = CColor::CColorRGBA(128, 128, 128, 255);
  ASSERT_TRUE(outline.Draw(&frame));
  // Pixel 5 lies 1.5 texels into the pattern and is red. A tint of 128 halves 255 to about 128,
  // and the range allows for rounding.
  EXPECT_GT(RedAt(frame, 5, 20), 100);
  EXPECT_LT(RedAt(frame, 5, 20), 140);
  MakeFrame(frame, 40, 40, CColor::CColorRGBA(0, 0, 100, 255));
  outline.m_Colour = kWhite;
  outline.m_Flags = 1;
  ASSERT_TRUE(outline.Draw(&frame));
  EXPECT_GT(RedAt(frame, 5, 20), 200);
  // The red texel has no blue to add, so the background's 100 must survive exactly. A normal blend
  // would have pulled it towards 0.
  EXPECT_EQ(frame.GetPixelValue(5, 20) & 0xFF, 100u);

  // Frame offsets and the clip rectangle.
  CFrame moved;
  MakeFrame(moved, 40, 40);
  moved.SetOffset(-100, 50);
  outline.m_Flags = 0;
  // Follows the frame's offset, which puts the line at x -96 to -64 and y 70.
  outline.m_X = -100.0f;
  outline.m_Y = 50.0f;
  outline.m_Clipped = 1;
  outline.m_ClipRect = CRect{-90, 0, -80, 200};
  ASSERT_TRUE(outline.Draw(&moved));
  // The stroke spans -99 to -61 and the clip cuts it to -90 to -80. Vertically the clip is larger,
  // so 70 - 3 and 70 + 3 remain.
  EXPECT_EQ(outline.m_DrawnBounds, (CRect{-90, 67, -80, 73}));
  for (int32_t y = 50; y < 90; ++y)
    for (int32_t x = -100; x < -60; ++x) {
      const bool changed = moved.GetPixelValue(x, y) != 0xFF000000u;
      if (x < -90 || x >= -80) {
        ASSERT_FALSE(changed) << x << "," << y;
      }
    }
  // Pixel -84 is 12.5 texels from the line's start at -96, and 12.5 - 8 = 4.5 is in the blue half:
  // clipping must not restart the pattern. Alpha is masked out of the comparison.
  EXPECT_EQ(moved.GetPixelValue(-84, 70) & 0x00FFFFFFu, 0x0000FFu);

  // Other depths are measured only.
  CFrame other;
  ASSERT_TRUE(other.Create(40, 40, 16));
  outline.m_X = outline.m_Y = 0.0f;
  outline.m_Clipped = 0;
  ASSERT_TRUE(outline.Draw(&other));
  EXPECT_EQ(outline.m_DrawnBounds, (CRect{1, 17, 39, 23}));
  EXPECT_EQ(CountChanged(other, 0u), 0);
}

TEST(TexturedOutlineRenderer, ExtremePathsAndScalesStaySafe) {
  CFrame texture;
  MakeStripes(texture, 4, 6);
  CFrame frame;
  MakeFrame(frame, 40, 40);
  // Crosses the frame but starts and ends millions of pixels away, so only a tiny part of the path
  // can be seen.
  CShape2D far = Line(-1e7f, 20, 1e7f, 20.5f);
  far.LineTo(-3e7f, 1e7f);
  CShape2DTexturedOutlineRenderer outline;
  outline.m_pTexture = &texture;
  outline.m_pShape = &far;
  // So far from zero that adding a distance along the line no longer changes the float. Something
  // must still be drawn, but the colours are not checked.
  outline.m_PatternStart = -1e30f;
  ASSERT_TRUE(outline.Draw(&frame));
  EXPECT_GT(CountChanged(frame, 0xFF000000u), 0);

  // A thickness beyond any sensible pattern is measured and not drawn.
  CShape2D line = Line(4, 20, 36, 20);
  MakeFrame(frame, 40, 40);
  outline.m_pShape = &line;
  outline.m_PatternStart = 0.0f;
  outline.m_ThicknessScale = 1e6f;
  ASSERT_TRUE(outline.Draw(&frame));
  // The thickness is 6 * 1e6, and half of it is 3000000.
  EXPECT_EQ(outline.m_DrawnBounds.left, 4 - 3000000);
  EXPECT_EQ(CountChanged(frame, 0xFF000000u), 0);

  // A lone point, a line of no length and a broken path draw nothing.
  outline.m_ThicknessScale = 1.0f;
  CShape2D point(1, 10);
  point.MoveTo(20, 20);
  CShape2D zero = Line(20, 20, 20, 20);
  CShape2D broken = Line(4, 20, 36, 20);
  // A valid line followed by a NaN point: the good segment must not be drawn either.
  broken.LineTo(std::numeric_limits<float>::quiet_NaN(), 3);
  for (CShape2D* shape : {&point, &zero, &broken}) {
    outline.m_pShape = shape;
    EXPECT_TRUE(outline.Draw(&frame));
  }
  EXPECT_EQ(CountChanged(frame, 0xFF000000u), 0);
  // The loop left the renderer on the broken path, and the last draws need one that can be drawn.
  outline.m_pShape = &line;

  // A tiny length scale and a thin line draw without trouble.
  outline.m_ThicknessScale = 0.05f;
  outline.m_PatternLengthScale = 1e-20f;
  ASSERT_TRUE(outline.Draw(&frame));
  outline.m_ThicknessScale = 3.3f;
  // The opposite extreme: the whole line covers a vanishing fraction of one texel.
  outline.m_PatternLengthScale = 1e20f;
  ASSERT_TRUE(outline.Draw(&frame));
}

// Lines that leave the renderer's cut box (the frame grown by half the thickness and a little
// more) a subpixel after they start, as a worm's body does at the board's edge, and lines that
// run along it: each draw ends.
void DrawLinesLeavingTheCutBox() {
  CFrame texture;
  MakeStripes(texture, 4, 6);
  CFrame frame;
  MakeFrame(frame, 40, 40);
  // Half the thickness and 4: the box runs from -7 to 47 on both axes.
  const float in = 1.0f / 256.0f;
  struct Start {
    float x, y;
  };
  // Just inside the right, left, bottom and top edges of the box, and in one corner where two
  // edges are crossed at once.
  const Start starts[] = {{47 - in, 20}, {-7 + in, 20}, {20, 47 - in}, {20, -7 + in}, {47 - in, 47 - in}};
  for (const Start& s : starts)
    for (float dx : {-13.0f, 0.0f, 13.0f})
      for (float dy : {-10.0f, 0.0f, 10.0f}) {
        // The last line alone, and joined to one from inside.
        CShape2D alone = Line(s.x, s.y, s.x + dx, s.y + dy);
        // Reaching the same start from the middle of the frame makes the crossing segment follow
        // another one, so there is a join to build near the edge.
        CShape2D joined = Line(20, 20, s.x, s.y);
        joined.LineTo(s.x + dx, s.y + dy);
        for (CShape2D* path : {&alone, &joined}) {
          CShape2DTexturedOutlineRenderer outline;
          outline.m_pTexture = &texture;
          outline.m_pShape = path;
          // The result is ignored, as the only question is whether the call returns.
          outline.Draw(&frame);
        }
      }
  // Along an edge of the box, and back.
  CShape2D along = Line(-7, -7, 47, -7);
  along.LineTo(47, 47);
  along.LineTo(-7, 47);
  CShape2DTexturedOutlineRenderer outline;
  outline.m_pTexture = &texture;
  outline.m_pShape = &along;
  outline.Draw(&frame);
}

// A hang is caught by the alarm in the child that draws.
TEST(TexturedOutlineRenderer, LinesThatLeaveTheCutBoxASubpixelAfterTheirStartEnd) {
  // Runs the block in a child process, because a draw that loops forever would otherwise stop the
  // whole test run.
  EXPECT_EXIT(
      {
        alarm(10);
        DrawLinesLeavingTheCutBox();
        std::_Exit(0);
      },
      ::testing::ExitedWithCode(0), "");
}
