#include "port/RawMouse.h"

#include <chrono>
#include <memory>
#include <string>
#include <thread>
#include <vector>

#include <gtest/gtest.h>

#include "support/XServer.h"

namespace {

TEST(RawMousePackets, AreTakenOnceAndOnlyTheNewestAreKept) {
  port::RawMousePacket packet;
  packet.device = 7;
  const uint32_t first = port::StoreRawMousePacket(packet);
  EXPECT_NE(first, 0u);
  port::RawMousePacket out;
  EXPECT_TRUE(port::TakeRawMousePacket(first, &out));
  EXPECT_EQ(out.device, 7u);
  EXPECT_FALSE(port::TakeRawMousePacket(first, &out));
  EXPECT_FALSE(port::TakeRawMousePacket(0, &out));
  // Nobody takes these: the oldest make way.
  const uint32_t old = port::StoreRawMousePacket(packet);
  uint32_t last = 0;
  for (int i = 0; i < 5000; ++i) last = port::StoreRawMousePacket(packet);
  EXPECT_FALSE(port::TakeRawMousePacket(old, &out));
  EXPECT_TRUE(port::TakeRawMousePacket(last, &out));
}

using testsupport::XServer;

// Everything the source hands over within a short while.
std::vector<port::RawMousePacket> Collect(port::RawMouseSource* source, size_t atLeast) {
  std::vector<port::RawMousePacket> packets;
  for (int i = 0; i < 40 && packets.size() < atLeast; ++i) {
    source->Drain(&packets);
    std::this_thread::sleep_for(std::chrono::milliseconds(25));
  }
  source->Drain(&packets);
  return packets;
}

// xdotool's moves and clicks come from the XTEST device, made-up input that moves the system
// pointer and is nobody's own mouse; its warps make no raw event at all.
TEST(XInputRawMice, MadeUpInputIsNobodysMouseAndWarpsMakeNoEvent) {
  testsupport::RequireTools({"Xvfb", "xdotool"});
  XServer server;
  ASSERT_FALSE(server.Display().empty()) << "Xvfb did not start";
  std::unique_ptr<port::RawMouseSource> source = port::CreateXInputRawMouseSource(server.Display().c_str());
  ASSERT_NE(source, nullptr);

  for (const char* command : {"xdotool mousemove 100 100", "xdotool mousemove_relative 5 7",
                              "xdotool click 1 click 3 click 4 click 5"}) {
    ASSERT_EQ(server.Status(command), 0) << command;
    EXPECT_TRUE(Collect(source.get(), 1).empty()) << command;
  }
}

TEST(XInputRawMice, ADisplayThatCannotBeOpenedGivesNoSource) {
  EXPECT_EQ(port::CreateXInputRawMouseSource(":987654"), nullptr);
  // The dummy driver is not X11.
  EXPECT_FALSE(port::OpenRawMouseSource());
}

}  // namespace
