/*
 * Checks how CMessageStream packs values into bytes and bits, by comparing the raw bytes and
 * reading them back from the same stream or from a second one filled by CopyInto(). Reads must
 * repeat the writes in width, bounds and order. The message tests pick the namespace-scope
 * handlers by mask through AddHandlers(); their reader functions log into g_Received, which each
 * test that checks it clears first. Failures that end the program run inside CaptureExit() while a
 * FatalCapture keeps the report boxes.
 */
#include "object/MessageStream.h"

#include <cstring>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "core/FileOpen.h"
#include "core/Message.h"
#include "object/NamedList.h"
#include "object/ObjectText.h"
#include "support/TestSupport.h"

namespace {

std::vector<uint8_t> Bytes(const CMessageStream& stream) {
  return std::vector<uint8_t>(stream.GetData(), stream.GetData() + stream.GetSize());
}

// The receiving side of a stream: the same bytes, read from the start.
void CopyInto(CMessageStream& receiver, const CMessageStream& sender) {
  receiver.WriteBytes(sender.GetData(), sender.GetSize());
}

// Byte values start on a byte boundary. The 5 takes three bits of the first byte, the four bytes
// of 0x11223344 follow low byte first, and the 6 opens a sixth byte although the first still has
// five free bits.
TEST(MessageStream, BitsThenBytesThenBitsStartFreshBytes) {
  CMessageStream stream;
  stream.WriteBits(5, 3);
  stream.WriteU32(0x11223344);
  stream.WriteBits(6, 3);
  EXPECT_EQ(Bytes(stream), (std::vector<uint8_t>{0x05, 0x44, 0x33, 0x22, 0x11, 0x06}));

  EXPECT_EQ(stream.ReadBits(3), 5u);
  uint32_t value = 0;
  EXPECT_TRUE(stream.ReadU32(value));
  EXPECT_EQ(value, 0x11223344u);
  EXPECT_EQ(stream.ReadBits(3), 6u);
}

TEST(MessageStream, BitFieldsPackAcrossBytesLowestBitFirst) {
  struct Field {
    uint32_t value, bits;
  };
  // The nine-bit field starts at bit 1 and the 20-bit one runs from bit 12 to bit 31, so both are
  // split between bytes. Each value fits its width, or it could not compare equal when read.
  const Field fields[] = {{1, 1}, {0x1FF, 9}, {0, 2}, {0xABCDE, 20}, {0xFFFFFFFF, 32}, {3, 2}, {0x5A, 7}};
  CMessageStream stream;
  for (const Field& field : fields) stream.WriteBits(field.value, field.bits);
  EXPECT_EQ(stream.GetSize(), 10u);      // 73 bits
  EXPECT_EQ(stream.GetData()[0], 0xFF);  // 1, then the low seven bits of 0x1FF
  for (const Field& field : fields) {
    EXPECT_EQ(stream.ReadBits(field.bits), field.value) << field.bits << " bits";
  }
}

// In 0 to 4 the low bits 01, 10 and 11 each stand for one number, but 00 fits both 0 and 4. Only
// these two carry an extra bit, so a number takes two or three bits and the reader needs the same
// bounds to know which.
TEST(MessageStream, RangeNumbersUseTheShortCodeWhereItIsUnambiguous) {
  // A marker bit written after each number shows how many bits the number took.
  struct Case {
    int32_t value, lo, hi;
    uint8_t byte;
  };
  // The bytes include the marker. For 4 the extra 1 is bit 2 and the marker bit 3, giving 4 + 8 =
  // 0x0C; for 1 the marker already lands in bit 2, giving 1 + 4 = 0x05.
  const Case cases[] = {
      {0, 0, 4, 0x08},     // 00 + extra 0
      {1, 0, 4, 0x05},     // 01
      {2, 0, 4, 0x06},     // 10
      {3, 0, 4, 0x07},     // 11
      {4, 0, 4, 0x0C},     // 00 + extra 1
      {5, 0, 7, 0x0D},     // a range of 2^n values takes n bits
      {-3, -3, -3, 0x01},  // a range of one value takes nothing
      {9, 0, 4, 0x0C},     // clamped to 4
  };
  for (const Case& c : cases) {
    CMessageStream stream;
    stream.WriteRange(c.value, c.lo, c.hi);
    stream.WriteBit(true);
    ASSERT_EQ(stream.GetSize(), 1u);
    EXPECT_EQ(stream.GetData()[0], c.byte) << c.value << " in [" << c.lo << ", " << c.hi << "]";
  }

  CMessageStream stream;
  for (int32_t v = -20; v <= 20; ++v) stream.WriteRange(v, -20, 20);
  stream.WriteRange(123456789, -1000000000, 1000000000);
  for (int32_t v = -20; v <= 20; ++v) EXPECT_EQ(stream.ReadRange(-20, 20), v);
  EXPECT_EQ(stream.ReadRange(-1000000000, 1000000000), 123456789);
}

TEST(MessageStream, TypedValuesRoundTripAndShortReadsChangeNothing) {
  CMessageStream stream;
  stream.WriteByte(0x7F);
  stream.WriteU16(0xBEEF);
  stream.WriteU64(0x0123456789ABCDEFull);
  stream.WriteDouble(-2.5);
  uint8_t raw[3] = {1, 2, 3};
  stream.WriteBytes(raw, 3);
  // A null pointer writes nothing even with a length of 5, so the total below is 22.
  stream.WriteBytes(nullptr, 5);
  EXPECT_EQ(stream.GetSize(), 1u + 2 + 8 + 8 + 3);

  uint8_t byte = 0;
  uint16_t u16 = 0;
  uint64_t u64 = 0;
  double d = 0;
  uint8_t back[3] = {};
  EXPECT_TRUE(stream.ReadByte(byte));
  EXPECT_TRUE(stream.ReadU16(u16));
  EXPECT_TRUE(stream.ReadU64(u64));
  EXPECT_TRUE(stream.ReadDouble(d));
  EXPECT_EQ(byte, 0x7F);
  EXPECT_EQ(u16, 0xBEEF);
  EXPECT_EQ(u64, 0x0123456789ABCDEFull);
  EXPECT_EQ(d, -2.5);

  // Nineteen of the 22 bytes are read, so a four-byte read must fail as a whole. It leaves the 77
  // and the read position alone, which is why the three raw bytes can still be read afterwards.
  uint32_t u32 = 77;
  EXPECT_FALSE(stream.ReadU32(u32));
  EXPECT_EQ(u32, 77u);
  EXPECT_EQ(stream.GetReadPosition(), 19u);
  EXPECT_TRUE(stream.ReadBytes(back, 3));
  EXPECT_EQ(std::memcmp(back, raw, 3), 0);
  EXPECT_FALSE(stream.ReadByte(byte));
}

// Bit reads report no failure at the end of the data. The seven-bit read only empties the written
// byte; past it the filler byte is 0xCF, which the two four-bit reads split low half first. A
// caller has to ask CanRead() to tell filler from values.
TEST(MessageStream, BitReadsPastTheEndSeeFillerBytes) {
  CMessageStream stream;
  stream.WriteBits(1, 1);
  EXPECT_EQ(stream.ReadBits(1), 1u);
  EXPECT_EQ(stream.ReadBits(7), 0u);
  EXPECT_EQ(stream.ReadBits(8), 0xCFu);
  EXPECT_EQ(stream.ReadBits(4), 0xFu);
  EXPECT_EQ(stream.ReadBits(4), 0xCu);
  EXPECT_FALSE(stream.CanRead(1));
  uint8_t byte = 0;
  EXPECT_FALSE(stream.ReadByte(byte));
}

TEST(MessageStream, TextsAndStrings) {
  CMessageStream stream;
  stream.WriteText("abc");
  stream.WriteText(nullptr);
  const char16_t wide[] = {0x263A, 'x', 0};
  stream.WriteString(DString(wide));
  stream.WriteString(DString("plain"));
  // The wide string costs a two-byte mark, two units of two bytes and a two-byte zero; the null
  // text costs its ending zero alone.
  EXPECT_EQ(stream.GetSize(), 4u + 1 + (2 + 4 + 2) + 6);

  EXPECT_STREQ(stream.ReadText(), "abc");
  EXPECT_STREQ(stream.ReadText(), "");
  DString back;
  EXPECT_TRUE(stream.ReadString(back));
  ASSERT_TRUE(back.IsWide());
  EXPECT_EQ(back.GetLength(), 2u);
  EXPECT_EQ(back.GetData()[0], 0x263A);
  EXPECT_TRUE(stream.ReadString(back));
  EXPECT_STREQ(back.GetText(), "plain");
}

TEST(MessageStream, TruncatedTextsReadEmptyAndConsumeNothing) {
  CMessageStream narrow;
  narrow.WriteBytes("abc", 3);
  EXPECT_STREQ(narrow.ReadText(), "");
  EXPECT_EQ(narrow.GetReadPosition(), 0u);

  CMessageStream wide;
  // The mark, one whole unit 0x0041 and half of another: there is no ending zero unit, so the read
  // fails and the target keeps its old value.
  const uint8_t units[] = {0xFF, 0xFE, 0x41, 0x00, 0x42};
  wide.WriteBytes(units, sizeof units);
  DString back("kept");
  EXPECT_FALSE(wide.ReadString(back));
  EXPECT_STREQ(back.GetText(), "kept");
  EXPECT_EQ(wide.GetReadPosition(), 0u);
}

TEST(MessageStream, WideTextWhereNarrowIsExpectedIsFatal) {
  CMessageStream stream;
  stream.WriteString(DString(u"hi"));
  testsupport::FatalCapture capture;
  int code = testsupport::CaptureExit([&] { stream.ReadText(); });
  EXPECT_EQ(code, -1);
  ASSERT_EQ(capture.Boxes().size(), 1u);
  EXPECT_EQ(capture.Boxes()[0].Title, "Programming BUG");
  EXPECT_EQ(
      capture.Boxes()[0].Text,
      "Error 368:  A UNICODE string was found where the code was expecting an ASCII string. This is a bug "
      "in ht e programming.");
}

class NamedList : public CNamedPointerList {
 public:
  explicit NamedList(std::initializer_list<const char*> names) {
    for (const char* name : names) AddNamedValue(name, 0);
  }
};

// With one item the index range has a single value and takes no bits. The first reference is the
// four-byte count and the name with its zero; the second adds nothing, and reading it takes no
// byte either.
TEST(MessageStream, OneItemListSendsItsCountAndNameOnce) {
  NamedList list{"Only"};
  CMessageStream stream;
  stream.ResetListTables();
  stream.WriteListItemReference(0, list);
  stream.WriteListItemReference(0, list);
  EXPECT_EQ(Bytes(stream), (std::vector<uint8_t>{1, 0, 0, 0, 'O', 'n', 'l', 'y', 0}));
  EXPECT_TRUE(stream.IsListDependent());

  EXPECT_EQ(stream.ReadListItemReference(list), 0);
  EXPECT_EQ(stream.ReadListItemReference(list), 0);
  EXPECT_FALSE(stream.CanRead(1));
}

// Indexes are the sender's, and the name sent with the first use of an item links it to the
// receiver's place for it: E is 4 on one side and 0 on the other, B is 1 and 3. The index is
// decoded with the sender's count of five, so the receiver's sixth item does not disturb it.
TEST(MessageStream, ReferencesMapOntoTheReceiversOwnOrder) {
  NamedList sent{"A", "B", "C", "D", "E"};
  NamedList received{"E", "D", "C", "B", "A", "F"};
  CMessageStream sender;
  sender.WriteListItemReference(4, sent);
  // The count, the low bits 00 and the extra bit 1, then the name.
  EXPECT_EQ(Bytes(sender), (std::vector<uint8_t>{5, 0, 0, 0, 0x04, 'E', 0}));
  sender.WriteListItemReference(1, sent);
  sender.WriteListItemReference(4, sent);

  CMessageStream receiver;
  CopyInto(receiver, sender);
  EXPECT_EQ(receiver.ReadListItemReference(received), 0);
  EXPECT_EQ(receiver.ReadListItemReference(received), 3);
  EXPECT_EQ(receiver.ReadListItemReference(received), 0);
}

// The first reference takes seven bytes: four for the count, one for the index bit and two for the
// name. The repeat takes one, and after the message the next takes seven again.
TEST(MessageStream, AnAddedListItemMakesTheNextReferenceResendItsList) {
  NamedList list{"A", "B"};
  CMessageStream stream;
  stream.WriteListItemReference(1, list);
  uint32_t first = stream.GetSize();
  stream.WriteListItemReference(1, list);
  uint32_t before = stream.GetSize();
  EXPECT_EQ(before, first + 1);  // only the index bit

  // Only the type is set on this plain CMessage, so nothing that handles it here may cast it to
  // the derived class with the list and index.
  CMessage added(RegisterMessageType("CItemAddedToVirtualArrayMessage"));
  SendMessageToHandlers(added);
  stream.WriteListItemReference(1, list);
  std::vector<uint8_t> bytes = Bytes(stream);
  ASSERT_EQ(bytes.size(), before + 4 + 1 + 2);
  EXPECT_EQ(bytes[before], 2);
  EXPECT_EQ(bytes[before + 5], 'B');
}

struct ReceivedMessages {
  std::vector<std::string> m_Log;
};
ReceivedMessages g_Received;

// A failed read leaves the 0 in place and is logged all the same, so a message without its body
// shows up as "ping 0".
void ReadPing(CMessageStream& stream) {
  uint32_t value = 0;
  stream.ReadU32(value);
  g_Received.m_Log.push_back("ping " + std::to_string(value));
}

void ReadPong(CMessageStream& stream) {
  std::string text = stream.ReadText();
  g_Received.m_Log.push_back("pong " + text + (stream.ReadBit() ? " set" : " clear"));
}

int g_AddedCount = 0;
void CountAdded(CMessageStream&) { ++g_AddedCount; }

// One shared bit is enough for AddHandlers() to pick a handler: s_Pong has bit 0 set as well and
// still joins, while s_Other has no bit in common and stays out.
constexpr uint32_t kTestMask = 0x40000000;
CFunctionMessageHandler s_Ping("!TestPingBlockReader", kTestMask, &ReadPing, &CountAdded);
CFunctionMessageHandler s_Pong("!TestPongBlockReader", kTestMask | 1, &ReadPong);
CFunctionMessageHandler s_Other("!TestOtherBlockReader", 0x20000000, &ReadPing);

TEST(MessageStream, NamedMessagesReachTheirHandlers) {
  g_Received.m_Log.clear();
  g_AddedCount = 0;
  CMessageStream sender;
  sender.AddHandlers(kTestMask);
  ASSERT_EQ(sender.GetHandlerCount(), 2u);
  EXPECT_EQ(sender.GetHandlerAt(0), &s_Ping);  // sorted by name
  EXPECT_EQ(sender.GetBitsPerHandlerIndex(), 1u);
  EXPECT_EQ(g_AddedCount, 1);

  // Each body must hold exactly what the handler's reader takes, in the same order, since the next
  // message is read from where that reader stops.
  sender.BeginMessage(&s_Pong, 2);
  sender.WriteText("hello");
  sender.WriteBit(true);
  sender.BeginMessage(&s_Ping, 2);
  sender.WriteU32(7);
  sender.BeginMessage(&s_Other, 2);  // not in this stream: writes nothing
  sender.BeginMessage(&s_Pong, 2);
  sender.WriteText("again");
  sender.WriteBit(false);

  CMessageStream receiver;
  receiver.AddHandlers(kTestMask);
  CopyInto(receiver, sender);
  while (receiver.ReadAndDispatchMessage()) {
  }
  EXPECT_EQ(g_Received.m_Log, (std::vector<std::string>{"pong hello set", "ping 7", "pong again clear"}));
  EXPECT_EQ(receiver.GetDispatchingHandler(), nullptr);
}

TEST(MessageStream, TruncatedMessagesEndWithoutAReport) {
  g_Received.m_Log.clear();
  CMessageStream sender;
  sender.AddHandlers(kTestMask);
  sender.BeginMessage(&s_Ping, 2);
  sender.WriteU32(99);

  // Cut off the body: the handler's read fails and the stream then ends.
  CMessageStream receiver;
  receiver.AddHandlers(kTestMask);
  // Dropping four bytes removes the whole U32 but leaves the header complete, so the first
  // dispatch still reaches ReadPing() and only the second finds the end.
  receiver.WriteBytes(sender.GetData(), sender.GetSize() - 4);
  testsupport::FatalCapture capture;
  EXPECT_TRUE(receiver.ReadAndDispatchMessage());
  EXPECT_FALSE(receiver.ReadAndDispatchMessage());
  EXPECT_TRUE(capture.Boxes().empty());
  EXPECT_EQ(g_Received.m_Log, (std::vector<std::string>{"ping 0"}));
}

void ReadWord(CMessageStream& stream) {
  uint32_t value = 0;
  if (stream.ReadU32(value)) g_Received.m_Log.push_back("word " + std::to_string(value));
}

CFunctionMessageHandler s_Word("!TestWordBlockReader", 0x08000000, &ReadWord);

// One handler needs no index bits: a message whose body finds too few bytes takes none, and
// the loop over the messages would read it again for ever.
TEST(MessageStream, AMessageThatTakesNoByteEndsTheStream) {
  g_Received.m_Log.clear();
  CMessageStream sender;
  sender.AddHandlers(0x08000000);
  ASSERT_EQ(sender.GetHandlerCount(), 1u);
  sender.BeginMessage(&s_Word, 2);
  sender.WriteU32(5);
  sender.WriteBytes("\x01\x02", 2);  // the start of another message, cut short

  CMessageStream receiver;
  receiver.AddHandlers(0x08000000);
  CopyInto(receiver, sender);
  // The limit of 10 turns a loop that makes no progress into a wrong count instead of a hanging
  // test.
  int messages = 0;
  while (receiver.ReadAndDispatchMessage() && messages < 10) ++messages;
  EXPECT_EQ(messages, 1);
  EXPECT_EQ(g_Received.m_Log, (std::vector<std::string>{"word 5"}));
}

const char* const kNetworkPreamble =
    "Encountered fatal error while trying to process a message from a networked computer.  ";
const char* const kNetworkTail =
    "\r\n\r\nThis error could also be caused by a disruption in the network link.";

TEST(MessageStream, UnknownHandlerIsFatal) {
  CMessageStream receiver;
  receiver.AddHandlers(kTestMask);
  // A message header written by hand: the sender's handler count, an index from 0 to count - 1,
  // and the handler name that goes with its first use. It is the name that finds no match.
  receiver.WriteU32(3);
  receiver.WriteRange(2, 0, 2);
  receiver.WriteText("!NoSuchBlockReader");
  testsupport::FatalCapture capture;
  EXPECT_EQ(testsupport::CaptureExit([&] { receiver.ReadAndDispatchMessage(); }), -1);
  ASSERT_EQ(capture.Boxes().size(), 1u);
  EXPECT_EQ(capture.Boxes()[0].Title, "Missing network message handler");
  EXPECT_EQ(
      capture.Boxes()[0].Text,
      std::string(kNetworkPreamble) +
          "A message of type \"!NoSuchBlockReader\" was received but no handler for such a message could be "
          "found.  This usually means you do not have the same version of the game as the other networked "
          "computer.  But this could also mean there is an error in the \"(NULL)\" message handler code." +
          kNetworkTail);
}

TEST(MessageStream, OversizedCountIsFatal) {
  CMessageStream receiver;
  receiver.AddHandlers(kTestMask);
  // The count stands alone in the stream, so it must be refused before an index or name is read.
  receiver.WriteU32(50001);
  testsupport::FatalCapture capture;
  EXPECT_EQ(testsupport::CaptureExit([&] { receiver.ReadAndDispatchMessage(); }), -1);
  ASSERT_EQ(capture.Boxes().size(), 1u);
  EXPECT_EQ(capture.Boxes()[0].Title, "Improperly formatted network message");
  EXPECT_EQ(
      capture.Boxes()[0].Text,
      std::string(kNetworkPreamble) +
          "Received an improperly formatted message of type \"(NULL)\"  This usually means there is a bug in "
          "the code that generates and/or handles message of that type." +
          kNetworkTail);
}

TEST(MessageStream, UnknownItemOfAnotherListUsesTheListsReport) {
  NamedList list{"A"};
  CMessageStream receiver;
  receiver.WriteU32(1);
  receiver.WriteText("Missing");
  // LastFileOpened is shared by the whole program, and the report names the networked computer as
  // its source. The old value is put back so that later tests do not see a changed one.
  DString before = LastFileOpened;
  testsupport::FatalCapture capture;
  EXPECT_EQ(testsupport::CaptureExit([&] { receiver.ReadListItemReference(list); }), -1);
  ASSERT_EQ(capture.Boxes().size(), 1u);
  EXPECT_EQ(capture.Boxes()[0].Title, "Fatal Not Found Error");
  EXPECT_NE(capture.Boxes()[0].Text.find("The item was referenced by \"Networked Computer (NULL)\""),
            std::string::npos);
  LastFileOpened = before;
}

TEST(MessageStream, EmbeddedFiles) {
  testsupport::TempDataFolder folder;
  folder.Write("source.bin", std::string("\x01\x02\x00\x03", 4));
  CMessageStream stream;
  stream.WriteFile(folder.File("source.bin").c_str(), kOpenUnchangedName);
  stream.WriteFile(folder.File("missing.bin").c_str(), kOpenUnchangedName);
  // The first file is a four-byte length and four bytes of data; the missing one is a length of 0
  // alone, which later reads back with success but creates no file.
  EXPECT_EQ(stream.GetSize(), 4u + 4 + 4);

  EXPECT_TRUE(stream.ReadFile(folder.File("copy.bin").c_str(), kOpenUnchangedName));
  EXPECT_EQ(folder.Read("copy.bin"), std::string("\x01\x02\x00\x03", 4));
  EXPECT_TRUE(stream.ReadFile(folder.File("empty.bin").c_str(), kOpenUnchangedName));
  EXPECT_FALSE(folder.Exists("empty.bin"));

  CMessageStream truncated;
  truncated.WriteU32(1000);
  truncated.WriteBytes("abc", 3);
  EXPECT_FALSE(truncated.ReadFile(folder.File("cut.bin").c_str(), kOpenUnchangedName));
  EXPECT_FALSE(folder.Exists("cut.bin"));
}

TEST(MessageStream, ClearKeepsHandlersAndCountsWhatWasRead) {
  CMessageStream stream;
  stream.AddHandlers(kTestMask);
  stream.WriteU32(1);
  uint32_t value;
  stream.ReadU32(value);
  stream.Clear();
  EXPECT_EQ(stream.GetSize(), 0u);
  EXPECT_EQ(stream.GetConsumedTotal(), 4u);
  EXPECT_EQ(stream.GetHandlerCount(), 2u);
  EXPECT_FALSE(stream.IsListDependent());
}

// Coordinates travel as whole numbers, so 3.6 returns as 4 and -1.2 as -1, and the reader has to
// pass the writer's bounds. A second pair of 0, 0 does not force y to 0, as the -1 shows.
TEST(MessageStream, PointsRoundToRangeNumbers) {
  CMessageStream stream;
  stream.WritePoint(3.6f, -1.2f, -10, 10, 0, 0);
  stream.WritePoint(100.0f, 5.0f, 0, 640, 0, 480);
  float x, y;
  stream.ReadPoint(x, y, -10, 10, 0, 0);
  EXPECT_EQ(x, 4.0f);
  EXPECT_EQ(y, -1.0f);
  stream.ReadPoint(x, y, 0, 640, 0, 480);
  EXPECT_EQ(x, 100.0f);
  EXPECT_EQ(y, 5.0f);
}

}  // namespace
