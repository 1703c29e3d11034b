// Message streams as a receiver reads them: named messages whose bodies read every kind of
// value the stream carries (bits, ranges, numbers, texts, strings, points, list references,
// embedded files and an object's message form of every property kind), dispatched until the
// stream runs out.
#include <string>

#include "FuzzSupport.h"
#include "KindsSeed.h"
#include "object/MessageStream.h"
#include "object/NamedList.h"

namespace {

// Feeds raw bytes to a message stream and lets the bytes decide which reader runs next. Static
// handlers tie message names to the Read functions, and AddHandlers with the shared mask attaches
// them to a stream. WriteSeeds builds its streams with the same handlers, so its writes have to
// follow the order, widths and ranges of the matching reads.
constexpr uint32_t kFuzzMask = 0x10000000;

class CFuzzList : public CNamedPointerList {
 public:
  CFuzzList() {
    for (const char* name : {"Alpha", "Beta", "Gamma", "Delta", "Epsilon"}) AddNamedValue(name, 0);
  }
};

CFuzzList& List() {
  // Built on the first call and then shared by reader and seeds, so an item's position means the
  // same on both sides.
  static CFuzzList s_List;
  return s_List;
}

void ReadScalars(CMessageStream& stream) {
  const uint32_t bits = stream.ReadBits(5);
  // The first value is 0 to 31, so this asks for 1 to 32 bits. The seed's 7 gives 8 bits, which is
  // the width of its 0xAB.
  stream.ReadBits(bits + 1);
  stream.ReadBit();
  uint8_t byte = 0;
  uint16_t half = 0;
  uint32_t word = 0;
  uint64_t wide = 0;
  double real = 0;
  stream.ReadByte(byte);
  stream.ReadU16(half);
  stream.ReadU32(word);
  stream.ReadU64(wide);
  stream.ReadDouble(real);
  stream.ReadRange(-1000, 1000);
  stream.ReadRange(0, 1);
  stream.ReadRange(INT32_MIN, INT32_MAX);
  uint8_t bytes[16];
  // The remainder keeps the count at 0 to 15, inside the 16-byte buffer. The seed's byte 5 makes
  // this read the five letters of "bytes".
  stream.ReadBytes(bytes, byte % sizeof bytes);
}

void ReadTexts(CMessageStream& stream) {
  std::string text = stream.ReadText();
  DString string;
  stream.ReadString(string);
  float x = 0;
  float y = 0;
  stream.ReadPoint(x, y, -800, 800, 0, 0);
  stream.ReadPoint(x, y, 0, 799, -10, 599);
}

void ReadLists(CMessageStream& stream) {
  for (int i = 0; i < 3; ++i) stream.ReadListItemReference(List());
}

void ReadObject(CMessageStream& stream) {
  kindstest::CKindsAll object;
  object.ReadFromMessage(&stream);
  kindstest::CKindsAll baseline;
  CMessageStream echo;
  // Writing against a default object takes the encoder through values that came from the input.
  object.WriteToMessage(&echo, &baseline);
}

void ReadEmbeddedFile(CMessageStream& stream) {
  stream.ReadFile("received.bin", 0x20);
  // Removed at once, so a later message or input does not find this file.
  fuzz::Remove("received.bin");
}

CFunctionMessageHandler s_Scalars("!FuzzScalars", kFuzzMask, &ReadScalars);
CFunctionMessageHandler s_Texts("!FuzzTexts", kFuzzMask, &ReadTexts);
CFunctionMessageHandler s_Lists("!FuzzLists", kFuzzMask, &ReadLists);
CFunctionMessageHandler s_Object("!FuzzObject", kFuzzMask, &ReadObject);
CFunctionMessageHandler s_File("!FuzzFile", kFuzzMask, &ReadEmbeddedFile);

std::string Bytes(const CMessageStream& stream) {
  return std::string(reinterpret_cast<const char*>(stream.GetData()), stream.GetSize());
}

void WriteSeeds(const std::string& folder) {
  CMessageStream stream;
  stream.AddHandlers(kFuzzMask);
  stream.BeginMessage(&s_Scalars, 2);
  stream.WriteBits(7, 5);
  stream.WriteBits(0xAB, 8);
  stream.WriteBit(true);
  stream.WriteByte(5);
  stream.WriteU16(0xBEEF);
  stream.WriteU32(123456);
  stream.WriteU64(0x1122334455667788ull);
  stream.WriteDouble(2.5);
  stream.WriteRange(-3, -1000, 1000);
  stream.WriteRange(1, 0, 1);
  stream.WriteRange(77, INT32_MIN, INT32_MAX);
  stream.WriteBytes("bytes", 5);
  stream.BeginMessage(&s_Texts, 2);
  stream.WriteText("hello");
  stream.WriteString(DString("a string"));
  stream.WritePoint(12.5f, -3.0f, -800, 800, 0, 0);
  stream.WritePoint(400, 300, 0, 799, -10, 599);
  stream.BeginMessage(&s_Lists, 2);
  stream.WriteListItemReference(3, List());
  stream.WriteListItemReference(0, List());
  // Item 3 comes back after item 0, so the seed also holds a repeated reference.
  stream.WriteListItemReference(3, List());
  fuzz::WriteSeed(folder, "values.bin", Bytes(stream));

  CMessageStream objects;
  objects.AddHandlers(kFuzzMask);
  kindstest::CKindsAll full;
  fuzz::FillKinds(full);
  kindstest::CKindsAll baseline;
  objects.BeginMessage(&s_Object, 2);
  full.WriteToMessage(&objects, &baseline);
  objects.BeginMessage(&s_Object, 2);
  // The same object again without a baseline, so the seed holds both ways of writing it.
  full.WriteToMessage(&objects, nullptr);
  fuzz::WriteSeed(folder, "object.bin", Bytes(objects));

  CMessageStream file;
  file.AddHandlers(kFuzzMask);
  // The explicit length of 17 keeps the zero byte, where a plain C string would end after two
  // bytes.
  fuzz::WriteFile("sent.bin", std::string("\x01\x02\x00\x03 a small file", 17));
  file.BeginMessage(&s_File, 2);
  file.WriteFile("sent.bin", 0x20);
  file.BeginMessage(&s_Scalars, 2);
  // The message stops after this 31, so ReadScalars next asks for 32 bits that the stream no
  // longer holds.
  file.WriteBits(31, 5);
  fuzz::WriteSeed(folder, "file.bin", Bytes(file));
}

}  // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
  fuzz::Start(WriteSeeds);
  return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  fuzz::Run([&] {
    CMessageStream stream;
    stream.AddHandlers(kFuzzMask);
    stream.WriteBytes(data, static_cast<uint32_t>(size));
    // Every message consumes at least its handler's index, so the stream ends.
    while (stream.ReadAndDispatchMessage()) {
    }
  });
  return 0;
}
