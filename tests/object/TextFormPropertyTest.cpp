// Character strings, binary-data blocks and shapes: their text forms and how they own their
// storage.
#include <cstddef>
#include <cstdlib>
#include <cstring>
#include <string>

#include <gtest/gtest.h>

#include "PropertyKindsFixture.h"
#include "object/BinaryDataProperty.h"
#include "object/CharStringProperty.h"
#include "vector/Shape2D.h"
#include "vector/Shape2DProperty.h"

using kindstest::MemoryObjectFile;
using kindstest::WriteProperty;

namespace {

// The pointer and the length are separate fields, and one property keeps both in step.
struct BlockFields {
  uint8_t* m_pData = nullptr;
  uint32_t m_Length = 0;
};

CBinaryDataProperty MakeBlockProperty() {
  return CBinaryDataProperty("Recording", offsetof(BlockFields, m_pData), sizeof(uint8_t*), 0,
                             offsetof(BlockFields, m_Length), 4, 0, kPropertyHidden);
}

// Reads "name=value" from the start of text with the file positioned after that line, and
// answers the line that follows what the property consumed.
std::string ReadAndNextLine(CProperty& property, void* object, const std::string& text) {
  MemoryObjectFile file;
  file.SetContents(text);
  DString line;
  file->ReadLine(line);
  int32_t equals = line.FindChar('=');
  property.ValueFromText(object, line.MidFrom(static_cast<uint32_t>(equals) + 1), &file.File());
  DString next;
  return file->ReadLine(next) ? next.GetText() : "<end>";
}

struct CharField {
  char* m_pText = nullptr;
};

struct ShapeField {
  CShape2D m_Shape{1, 10};
};

}  // namespace

TEST(BinaryDataPropertyTest, BlocksRoundTripThroughTheirTextForm) {
  CBinaryDataProperty property = MakeBlockProperty();
  // Zero covers the empty block, 81 exactly one full data line, and 256 each byte value once over
  // four lines, as 3 * 81 + 13.
  for (uint32_t size : {0u, 81u, 256u}) {
    BlockFields source;
    property.ConstructField(&source);
    if (size) {
      source.m_pData = static_cast<uint8_t*>(std::malloc(size));
      source.m_Length = size;
      for (uint32_t i = 0; i < size; ++i) source.m_pData[i] = static_cast<uint8_t>(size == 81 ? 255 - i : i);
    }
    std::string text = WriteProperty(&property, &source);
    std::string countLine = "Recording=" + std::to_string(size) + " bytes of binary in ASCII esc\r\n";
    ASSERT_EQ(text.compare(0, countLine.size(), countLine), 0) << size;
    size_t dataLines = 0;
    for (size_t start = countLine.size(); start < text.size();) {
      size_t end = text.find("\r\n", start);
      std::string line = text.substr(start, end - start);
      start = end + 2;
      if (line == "{" || line == "}") continue;
      ++dataLines;
      ASSERT_EQ(line[0], '\t') << size;
      // After the tab, a raw blank, tab or closing brace could be taken for indentation or the end
      // of the block, so such a byte has to be escaped there.
      EXPECT_TRUE(line[1] != ' ' && line[1] != '\t' && line[1] != '}') << size;
      if (dataLines == 1 && size == 256) {
        // The first 81 bytes, 0x00 to 0x50: 0x00 to 0x21 take two characters each.
        EXPECT_EQ(line.size(), 1u + 81u + 34u);
      }
    }
    EXPECT_EQ(dataLines, size == 0 ? 0u : size == 81 ? 1u : 4u) << size;

    BlockFields copy;
    property.ConstructField(&copy);
    // Getting the appended line back shows that the reader consumed the closing brace and nothing
    // after it.
    EXPECT_EQ(ReadAndNextLine(property, &copy, text + "Next=1\r\n"), "Next=1") << size;
    ASSERT_EQ(copy.m_Length, size);
    EXPECT_EQ(copy.m_pData == nullptr, size == 0);
    if (size) {
      EXPECT_EQ(std::memcmp(copy.m_pData, source.m_pData, size), 0) << size;
      // Copies never share their block.
      BlockFields other;
      property.ConstructField(&other);
      property.CopyValue(&other, &source, &property);
      EXPECT_NE(other.m_pData, source.m_pData);
      // Releasing the source first shows that the copy stands alone. The source is destructed
      // again at the end of the loop, so a second call must find nothing left to release.
      property.DestructField(&source);
      EXPECT_EQ(std::memcmp(other.m_pData, copy.m_pData, size), 0);
      property.DestructField(&other);
    }
    property.DestructField(&copy);
    property.DestructField(&source);
  }
}

TEST(BinaryDataPropertyTest, DamagedBlocksReadSafely) {
  CBinaryDataProperty property = MakeBlockProperty();
  // The text is the whole file, bytes is what the field must hold afterwards, and next is the line
  // that must still be waiting in the file.
  struct Case {
    const char* name;
    std::string text;
    std::string bytes;
    const char* next;
  };
  // Explicit lengths keep the zero bytes in the expected strings. An accepted count fixes the
  // size: 6 bytes with only "ab" given yields four zeros. In the escapes case !" gives !, !$ gives
  // {, !% gives }, !# gives 0xFF and !& gives 0. A refused block is still skipped up to its
  // closing brace, so the line after it reads normally.
  const Case cases[] = {
      {"a short block is zero-filled", "R=6 bytes\r\n{\r\n\tab\r\n}\r\nNext=1\r\n",
       std::string("ab\0\0\0\0", 6), "Next=1"},
      {"a '!' at a line end ends the line", "R=3 bytes\r\n{\r\n\tab!\r\n\tc\r\n}\r\nNext=1\r\n", "abc",
       "Next=1"},
      {"escapes", "R=5 bytes\r\n{\r\n!\"!$!%!#!&\r\n}\r\nNext=1\r\n", std::string("!{}\xFF\0", 5), "Next=1"},
      {"a count beyond the file is refused", "R=4000000000 bytes\r\n{\r\n\txx\r\n}\r\nNext=1\r\n", "",
       "Next=1"},
      {"a negative count is empty", "R=-5 bytes\r\nNext=1\r\n", "", "Next=1"},
      {"no number", "R=bytes\r\nNext=1\r\n", "", "Next=1"},
      {"the file ends inside the block", "R=5 bytes\r\n{\r\n\tabc", std::string("abc\0\0", 5), "<end>"},
  };
  for (const Case& c : cases) {
    BlockFields fields;
    property.ConstructField(&fields);
    EXPECT_EQ(ReadAndNextLine(property, &fields, c.text), c.next) << c.name;
    ASSERT_EQ(fields.m_Length, c.bytes.size()) << c.name;
    if (!c.bytes.empty()) {
      EXPECT_EQ(std::string(reinterpret_cast<char*>(fields.m_pData), fields.m_Length), c.bytes) << c.name;
    }
    property.DestructField(&fields);
  }
  BlockFields fields;
  property.ConstructField(&fields);
  // With no file there is nowhere to read the block's lines from, so the announced 12 bytes leave
  // the field empty.
  property.ValueFromText(&fields, DString("12 bytes"), nullptr);
  EXPECT_EQ(fields.m_Length, 0u);
  EXPECT_FALSE(property.ReadBinary(&fields, nullptr));
}

TEST(Shape2DPropertyTest, ShapesRoundTripThroughTheirLine) {
  CShape2DProperty property("Shape", offsetof(ShapeField, m_Shape), sizeof(CShape2D), 0, kPropertyShown,
                            nullptr, 0);
  ShapeField field;
  field.m_Shape.MoveTo(0, 0);
  field.m_Shape.LineTo(10, 0);
  field.m_Shape.LineTo(10, 10);
  EXPECT_EQ(WriteProperty(&property, &field), "Shape=[ ] :M 0, 0 :L 10, 0 :L 10, 10\r\n");
  // Curve3To is written as :C with four numbers and Curve4To as :Q with six, the reverse of the
  // letters in SVG paths.
  field.m_Shape.Curve3To(1.5f, 2, 3, 4);
  field.m_Shape.Curve4To(1, 2, 3, 4, 5, 6.25f);
  // Rule 0 is written as [EVEN_ODD]; the rule the shape started with gave the blank [ ].
  field.m_Shape.m_FillRule = 0;
  std::string text = WriteProperty(&property, &field);
  EXPECT_EQ(text, "Shape=[EVEN_ODD] :M 0, 0 :L 10, 0 :L 10, 10 :C 1.5, 2, 3, 4 :Q 1, 2, 3, 4, 5, 6.25\r\n");

  ShapeField read;
  kindstest::ReadProperty(&property, &read, text);
  EXPECT_EQ(read.m_Shape.m_FillRule, 0);
  EXPECT_EQ(WriteProperty(&property, &read), text);

  struct Case {
    const char* value;
    const char* written;
  };
  // A missing bracket part is accepted, and :X is stored as a line back to the starting point,
  // here 0, 0. Commands that can't be read are dropped one by one: a blank before the comma, an
  // unknown or lower-case letter, or three numbers where :C needs four. With no points, :X adds
  // nothing.
  const Case cases[] = {
      {":M 0, 0 :L 1, 0 :L 1, 1 :X", "Shape=[ ] :M 0, 0 :L 1, 0 :L 1, 1 :L 0, 0\r\n"},
      {"[ ] :L 1 , 2 :L 3,4", "Shape=[ ] :L 3, 4\r\n"},
      {"[ ] :Z 1, 2 :m 1, 2 :C 1, 2, 3", "Shape=[ ]\r\n"},
      {"[ ] :X :", "Shape=[ ]\r\n"},
  };
  for (const Case& c : cases) {
    ShapeField shape;
    property.ValueFromText(&shape, DString(c.value), nullptr);
    EXPECT_EQ(WriteProperty(&property, &shape), c.written) << c.value;
  }

  static CShape2D s_Default(1, 4);
  s_Default.MoveTo(5, 5);
  CShape2DProperty withDefault("Shape", offsetof(ShapeField, m_Shape), sizeof(CShape2D), 0, kPropertyShown,
                               &s_Default, 0);
  // The shape still has rule 0 from the text read above, so the blank [ ] afterwards can only come
  // from the default.
  withDefault.ResetToDefault(&read);
  EXPECT_EQ(WriteProperty(&withDefault, &read), "Shape=[ ] :M 5, 5\r\n")
      << "the default's fill rule comes too";

  void* shapes = property.AllocArray(3);
  ASSERT_NE(shapes, nullptr);
  static_cast<CShape2D*>(shapes)[2].LineTo(1, 1);
  // The untouched neighbour has rule 1, so AllocArray constructs its elements instead of handing
  // out raw memory.
  EXPECT_EQ(static_cast<CShape2D*>(shapes)[1].m_FillRule, 1);
  property.FreeArray(shapes);
}

TEST(CharStringPropertyTest, TextsAreOwnedCopies) {
  // Both properties describe the same field and differ only in their default, null against Hello,
  // so one value can be the default for one and not for the other.
  CCharStringProperty noDefault("Text", offsetof(CharField, m_pText), sizeof(char*), 0, kPropertyShown,
                                nullptr);
  CCharStringProperty withDefault("Text", offsetof(CharField, m_pText), sizeof(char*), 0, kPropertyShown,
                                  "Hello");
  CharField field;
  noDefault.ConstructField(&field);
  EXPECT_TRUE(noDefault.IsDefault(&field));
  EXPECT_FALSE(withDefault.IsDefault(&field));
  // An empty text is stored as an allocated string holding just its terminator, which keeps it
  // distinct from null.
  noDefault.ValueFromText(&field, DString(""), nullptr);
  ASSERT_NE(field.m_pText, nullptr);
  EXPECT_EQ(field.m_pText[0], '\0');
  EXPECT_EQ(WriteProperty(&noDefault, &field), "Text=\r\n");

  withDefault.ResetToDefault(&field);
  EXPECT_STREQ(field.m_pText, "Hello");
  EXPECT_TRUE(withDefault.IsDefault(&field));
  EXPECT_FALSE(noDefault.IsDefault(&field));
  CharField copy;
  noDefault.ConstructField(&copy);
  noDefault.CopyValue(&copy, &field, &noDefault);
  EXPECT_NE(copy.m_pText, field.m_pText);
  EXPECT_TRUE(noDefault.ValuesEqual(&copy, &field, &noDefault));

  MemoryObjectFile file;
  noDefault.WriteBinary(&field, &file.File());
  // The binary form is a 4-byte length, low byte first, then the characters without a terminator:
  // 4 + 5 = 9 bytes.
  EXPECT_EQ(file.Contents(), std::string("\x05\0\0\0Hello", 9));
  EXPECT_TRUE(noDefault.ReadBinary(&copy, &file.File()));
  EXPECT_STREQ(copy.m_pText, "Hello");
  // A stored length beyond the rest of the file fails and leaves the text.
  file.SetContents(std::string("\xFF\0\0\0Hi", 6));
  EXPECT_FALSE(noDefault.ReadBinary(&copy, &file.File()));
  EXPECT_STREQ(copy.m_pText, "Hello");

  noDefault.DestructField(&copy);
  noDefault.DestructField(&field);
  EXPECT_EQ(field.m_pText, nullptr);
}
