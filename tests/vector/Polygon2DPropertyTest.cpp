// The outline property: its text and binary forms, damaged input, reset and copies.
#include "vector/Polygon2DProperty.h"

#include <cmath>
#include <cstddef>
#include <cstring>
#include <string>

#include <gtest/gtest.h>

#include "core/MemoryFile.h"
#include "object/ClassInfo.h"
#include "object/Object.h"
#include "object/ObjectBinary.h"
#include "object/ObjectFile.h"
#include "object/ObjectSaveLoad.h"
#include "vector/Polygon2D.h"

namespace {

// The leading integer puts the polygon at a nonzero offset, so a property that ignored its offset
// would touch the wrong bytes and the checks would fail.
struct Holder {
  int32_t m_Before = 0;
  Polygon2D m_Polygon;
};

// Four corners go in and Close() adds a copy of the first, so the result has five points and four
// edges. ExpectSquarePoints() and the binary size check rely on that count.
Polygon2D MakeSquare() {
  Polygon2D square;
  const FPoint corners[] = {{-50, -50}, {50, -50}, {50, 50}, {-50, 50}};
  square.AppendPoints(corners, 4);
  square.Close();
  return square;
}

// The property keeps the pointer it is given, as the GetDefaultPolygon() check shows, so a default
// has to outlive it. Callers here pass null or the address of a static polygon.
CPolygon2DProperty MakeProperty(const Polygon2D* defaultPolygon) {
  return CPolygon2DProperty("Polygon", offsetof(Holder, m_Polygon), sizeof(Polygon2D), kPropertyShown,
                            defaultPolygon);
}

class MemoryObjectFile {
 public:
  MemoryObjectFile() { m_File.OpenOnStream(new CMemoryFile, kOpenCreate | kOpenWrite, true); }
  CObjectFile* operator->() { return &m_File; }
  CObjectFile* Get() { return &m_File; }
  // Writing leaves the position at the end, hence the seek before the read. The seek after it
  // leaves the file at its start, so the same file can go straight to ReadBinary().
  std::string Contents() {
    std::string bytes(m_File.GetSize(), '\0');
    m_File.Seek(0);
    m_File.Read(bytes.data(), static_cast<uint32_t>(bytes.size()));
    m_File.Seek(0);
    return bytes;
  }
  // Cutting the file to zero first keeps shorter contents from leaving a tail of the old ones, and
  // the last seek puts the next reader on byte 0.
  void SetContents(const std::string& bytes) {
    m_File.Seek(0);
    m_File.SetSize(0);
    m_File.Write(bytes.data(), static_cast<uint32_t>(bytes.size()));
    m_File.Seek(0);
  }

 private:
  CObjectFile m_File;
};

// The explicit length of 7 keeps the zero byte after the six letters, which a plain C string
// constructor would drop. The version lands in byte 7 and the count in bytes 8 to 11, 12 bytes in
// all.
std::string Header(uint32_t count, char version = 7) {
  std::string bytes("POLY2D\0", 7);
  bytes += version;
  // Lowest byte first: a count of 400 is 0x190 and becomes the bytes 90 01 00 00.
  for (int i = 0; i < 4; ++i) bytes += static_cast<char>(count >> (8 * i));
  return bytes;
}

void ExpectSquarePoints(const Polygon2D& polygon) {
  Polygon2D square = MakeSquare();
  // A failed ASSERT returns from this helper only, not from the test that called it. It has to
  // come before the loop, which would otherwise ask for points that do not exist.
  ASSERT_EQ(polygon.GetCount(), 5u);
  for (uint32_t i = 0; i < 5; ++i) {
    EXPECT_EQ(polygon.GetPoint(i).x, square.GetPoint(i).x) << i;
    EXPECT_EQ(polygon.GetPoint(i).y, square.GetPoint(i).y) << i;
  }
  EXPECT_EQ(polygon.GetEdgeCount(), 4u);
  EXPECT_EQ(polygon.GetBounds(), square.GetBounds());
}

}  // namespace

TEST(Polygon2DPropertyTest, SquareRoundTripsThroughTextAndBinary) {
  CPolygon2DProperty property = MakeProperty(nullptr);
  Holder source;
  source.m_Polygon = MakeSquare();

  MemoryObjectFile text;
  property.WriteTextValue(&source, text.Get());
  std::string line = text.Contents();
  // The closing copy is written like any other point, so the text reads back as a closed outline
  // without another Close().
  EXPECT_EQ(line, "-50, -50, 50, -50, 50, 50, -50, 50, -50, -50\r\n");
  Holder fromText;
  property.ValueFromText(&fromText, DString(line.substr(0, line.size() - 2).c_str()), nullptr);
  ExpectSquarePoints(fromText.m_Polygon);

  MemoryObjectFile binary;
  property.WriteBinary(&source, binary.Get());
  std::string bytes = binary.Contents();
  // A 12-byte header and five points of two 4-byte floats: 12 + 5 * 8 = 52.
  ASSERT_EQ(bytes.size(), 52u);
  EXPECT_EQ(bytes.substr(0, 12), Header(5));
  Holder fromBinary;
  // A stray point in the target shows that the binary form replaces the old outline instead of
  // adding to it.
  fromBinary.m_Polygon.InsertPoint(7, 7, -1);
  ASSERT_TRUE(property.ReadBinary(&fromBinary, binary.Get()));
  ExpectSquarePoints(fromBinary.m_Polygon);

  Holder empty;
  MemoryObjectFile emptyText;
  property.WriteTextValue(&empty, emptyText.Get());
  EXPECT_EQ(emptyText.Contents(), "\r\n");
  MemoryObjectFile emptyBinary;
  property.WriteBinary(&empty, emptyBinary.Get());
  EXPECT_EQ(emptyBinary.Contents(), Header(0));
  // A count of 0 is a valid value, not a failure: the read succeeds and the five points loaded
  // above are gone.
  ASSERT_TRUE(property.ReadBinary(&fromBinary, emptyBinary.Get()));
  EXPECT_EQ(fromBinary.m_Polygon.GetCount(), 0u);
}

TEST(Polygon2DPropertyTest, TextValuesReadAsTheReaderTakesThem) {
  static Polygon2D s_Default = MakeSquare();
  CPolygon2DProperty plain = MakeProperty(nullptr);
  CPolygon2DProperty withDefault = MakeProperty(&s_Default);
  struct Case {
    const char* name;
    bool useDefault;
    const char* text;
    uint32_t count;
  };
  // Numbers are taken in pairs. In "1, 2, x, 4, 5, 6" the pair (x, 4) ends the reading, so (5, 6)
  // is lost and one point remains.
  const Case cases[] = {
      {"a repeated point is dropped", false, "1, 2, 1, 2, 3, 4", 2},
      {"one point written with an exponent is cleared", false, "1e3, 5", 0},
      {"one plain point stays", false, "1000, 5", 1},
      {"two points with an exponent stay", false, "1e3, 5, 6, 7", 2},
      {"reading stops at a piece that is not two numbers", false, "1, 2, x, 4, 5, 6", 1},
      {"a lone number is nothing", false, "7", 0},
      {"an empty value", false, "", 0},
      {"without a default the points are added", false, "8, 9", 2},
      {"with a default the old points go", true, "8, 9", 1},
  };
  for (const Case& c : cases) {
    Holder holder;
    // Only the two "8, 9" cases start with a point. Without a default the new one joins it, 1 + 1
    // = 2; with a default the old one goes first and 1 is left.
    if (std::strcmp(c.text, "8, 9") == 0) holder.m_Polygon.InsertPoint(1, 1, -1);
    (c.useDefault ? withDefault : plain).ValueFromText(&holder, DString(c.text), nullptr);
    EXPECT_EQ(holder.m_Polygon.GetCount(), c.count) << c.name;
  }
  Holder one;
  // 1000 and 1e3 are the same float, so it is the spelling in the text, not the value, that
  // decides whether a single point is cleared.
  plain.ValueFromText(&one, DString("1000, 5"), nullptr);
  EXPECT_EQ(one.m_Polygon.GetPoint(0).x, 1000.0f);

  std::string many;
  // Each pair has a new x, so none is dropped as a repeat and only the point limit can stop the
  // count short of 350.
  for (int i = 0; i < 350; ++i) many += std::to_string(i) + ", 0, ";
  Holder limited;
  plain.ValueFromText(&limited, DString(many.c_str()), nullptr);
  EXPECT_EQ(limited.m_Polygon.GetCount(), Polygon2D::kMaxPoints);
}

TEST(Polygon2DPropertyTest, DamagedBinaryValuesAreRefusedAndLeaveTheFieldEmpty) {
  CPolygon2DProperty property = MakeProperty(nullptr);
  // Sixteen bytes hold exactly two points, which matches Header(2). A case with that count is
  // therefore refused for its header alone.
  std::string points(16, '\0');
  struct Case {
    const char* name;
    std::string bytes;
  };
  // substr(6) cuts the six letters and keeps the zero byte, while substr(7) cuts that byte too, so
  // each case damages one thing. Header(3) asks for 24 bytes where 16 follow, and the huge count
  // times 8 no longer fits 32 bits.
  const Case cases[] = {
      {"wrong version", Header(2, 6) + points},
      {"wrong tag", "POLY3D" + Header(2).substr(6) + points},
      {"byte 6 not zero", "POLY2DX" + Header(2).substr(7) + points},
      {"short header", Header(2).substr(0, 9)},
      {"count beyond the bytes", Header(3) + points},
      {"huge count", Header(0xFFFFFFFFu) + points},
      {"nothing at all", ""},
  };
  for (const Case& c : cases) {
    MemoryObjectFile file;
    file.SetContents(c.bytes);
    Holder holder;
    // Starting from a full square shows that a refused read empties the field rather than leaving
    // the old outline in it.
    holder.m_Polygon = MakeSquare();
    EXPECT_FALSE(property.ReadBinary(&holder, file.Get())) << c.name;
    EXPECT_EQ(holder.m_Polygon.GetCount(), 0u) << c.name;
    EXPECT_EQ(holder.m_Polygon.GetPoints(), nullptr) << c.name;
    EXPECT_EQ(holder.m_Polygon.GetEdgeCount(), 0u) << c.name;
  }

  // Stored outlines are not held to 300 points.
  std::string big = Header(400);
  for (int i = 0; i < 400; ++i) {
    float xy[2] = {static_cast<float>(i), 2.0f};
    big.append(reinterpret_cast<const char*>(xy), sizeof xy);
  }
  MemoryObjectFile file;
  file.SetContents(big);
  Holder holder;
  ASSERT_TRUE(property.ReadBinary(&holder, file.Get()));
  EXPECT_EQ(holder.m_Polygon.GetCount(), 400u);
  // All points have y = 2, so the bounds would have no height; the bottom is moved one unit on, to
  // 3. The x range 0 to 399 is kept as it is.
  EXPECT_EQ(holder.m_Polygon.GetBounds(), (CRect{0, 2, 399, 3}));
}

TEST(Polygon2DPropertyTest, ResetCopyAndArrays) {
  static Polygon2D s_Default = MakeSquare();
  CPolygon2DProperty property = MakeProperty(&s_Default);
  Holder holder;
  holder.m_Polygon.InsertPoint(1, 2, -1);
  property.ResetToDefault(&holder);
  ExpectSquarePoints(holder.m_Polygon);
  // The reset copies the points into storage of the field's own, so later edits of the field
  // cannot reach the shared default.
  EXPECT_NE(holder.m_Polygon.GetPoints(), s_Default.GetPoints());

  CPolygon2DProperty none = MakeProperty(nullptr);
  none.ResetToDefault(&holder);
  EXPECT_EQ(holder.m_Polygon.GetCount(), 0u);

  Holder copy;
  Holder source;
  source.m_Polygon = MakeSquare();
  // The clone belongs to the caller and is deleted below. It shares the default polygon by address
  // instead of copying it.
  CProperty* clone = property.Clone();
  EXPECT_EQ(static_cast<CPolygon2DProperty*>(clone)->GetDefaultPolygon(), &s_Default);
  EXPECT_FALSE(clone->IsPlainValue());
  clone->CopyValue(&copy, &source, &property);
  ExpectSquarePoints(copy.m_Polygon);
  delete clone;

  // The elements come back constructed and empty, which the assignment to polygons[1] needs.
  // FreeArray() is the matching release and also accepts null.
  auto* polygons = static_cast<Polygon2D*>(property.AllocArray(3));
  ASSERT_NE(polygons, nullptr);
  EXPECT_EQ(polygons[2].GetCount(), 0u);
  polygons[1] = MakeSquare();
  property.FreeArray(polygons);
  property.FreeArray(nullptr);
}

namespace {

class CPolygonHolder : public CObject {
  DECLARE_CLASS_INFO(CPolygonHolder, CObject)
 public:
  // The reset is what gives a new object the registered default, so it starts out as the closed
  // diamond of five points.
  CPolygonHolder() {
    ConstructOwnProperties();
    ResetAllPropertiesToDefault();
  }
  ~CPolygonHolder() override { DestructOwnProperties(); }

  Polygon2D m_Polygon;
};

// A static inside a function is built on first use, so the diamond exists whenever registration
// runs, and its address stays valid for the property that keeps it.
const Polygon2D& DiamondDefault() {
  static Polygon2D s_Diamond = [] {
    Polygon2D diamond;
    const FPoint corners[] = {{0, -10}, {10, 0}, {0, 10}, {-10, 0}};
    diamond.AppendPoints(corners, 4);
    diamond.Close();
    return diamond;
  }();
  return s_Diamond;
}

void RegisterPolygonHolder(ClassInfo* info) {
  info->AddProperty(new CPolygon2DProperty("Polygon", PROPERTY_OFFSET(CPolygonHolder, m_Polygon),
                                           sizeof(Polygon2D), kPropertyShown, &DiamondDefault()));
}

}  // namespace

IMPLEMENT_CLASS(CPolygonHolder, 0, &RegisterPolygonHolder);

TEST(Polygon2DPropertyTest, ARegisteredOutlineSavesAndLoadsWithItsObject) {
  CPolygonHolder original;
  EXPECT_EQ(original.m_Polygon.GetCount(), 5u);
  // The square differs from the default diamond, so a load that skipped the property would leave
  // the diamond and fail the comparison.
  original.m_Polygon = MakeSquare();

  uint32_t size = 0;
  void* buffer = original.WriteTextToMemory(size);
  ASSERT_NE(buffer, nullptr);
  std::string text(static_cast<const char*>(buffer), size);
  EXPECT_NE(text.find("Polygon=-50, -50, 50, -50, 50, 50, -50, 50, -50, -50\r\n"), std::string::npos) << text;
  CObject* copy = CreateObjectFromMemory(buffer, size);
  // The buffer is released before the new object is looked at, so the object must hold its own
  // points by then.
  std::free(buffer);
  ASSERT_NE(copy, nullptr);
  ExpectSquarePoints(static_cast<CPolygonHolder*>(copy)->m_Polygon);
  delete copy;

  CObjectFile out;
  out.OpenOnStream(new CMemoryFile, kOpenWrite, true);
  original.WriteBinary(&out);
  auto* memory = static_cast<CMemoryFile*>(out.GetStream());
  std::string bytes(reinterpret_cast<const char*>(memory->GetBuffer()), memory->GetSize());
  EXPECT_NE(bytes.find(Header(5)), std::string::npos);

  CObjectFile in;
  auto* stream = new CMemoryFile;
  stream->Write(bytes.data(), static_cast<uint32_t>(bytes.size()));
  // The write left the stream at its end; without this seek the load would find nothing to read.
  stream->Seek(0);
  in.OpenOnStream(stream, kOpenRead, true);
  CPolygonHolder read;
  ASSERT_TRUE(CObject_ReadBin(&read, &in));
  ExpectSquarePoints(read.m_Polygon);
}

// A stored outline with a point that is not a finite number is refused whole; the text form
// drops such a point and reads on.
TEST(Polygon2DPropertyTest, PointsThatAreNotFiniteAreRefused) {
  CPolygon2DProperty property = MakeProperty(nullptr);
  const float bad[] = {INFINITY, -INFINITY, std::nanf("")};
  for (float value : bad) {
    // The bad value visits x and y of both points. With at = 2 or 3 the first point is good, and
    // it must not survive either.
    for (int at = 0; at < 4; ++at) {
      float xy[4] = {1.0f, 2.0f, 3.0f, 4.0f};
      xy[at] = value;
      std::string bytes = Header(2);
      bytes.append(reinterpret_cast<const char*>(xy), sizeof xy);
      MemoryObjectFile file;
      file.SetContents(bytes);
      Holder holder;
      EXPECT_FALSE(property.ReadBinary(&holder, file.Get())) << value << " at " << at;
      EXPECT_EQ(holder.m_Polygon.GetCount(), 0u);
      EXPECT_EQ(holder.m_Polygon.GetPoints(), nullptr);
    }
  }
  // Infinity and nan are read as numbers, so they cost only their own pair, unlike the letter x
  // above. "1, 2, nan, 3, 4, 5" keeps (1, 2) and (4, 5).
  const char* texts[] = {"inf, 5, 1, 2", "1, 2, nan, 3, 4, 5", "1, -infinity, 1, 2, 6, 7"};
  const uint32_t counts[] = {1, 2, 2};
  for (int i = 0; i < 3; ++i) {
    Holder holder;
    property.ValueFromText(&holder, DString(texts[i]), nullptr);
    EXPECT_EQ(holder.m_Polygon.GetCount(), counts[i]) << texts[i];
    for (uint32_t p = 0; p < holder.m_Polygon.GetCount(); ++p) {
      EXPECT_TRUE(Polygon2D::IsFinitePoint(holder.m_Polygon.GetPoint(p).x, holder.m_Polygon.GetPoint(p).y));
    }
  }
}
