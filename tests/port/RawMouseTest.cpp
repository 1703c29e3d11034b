#include "port/RawMouse.h"

#include <chrono>
#include <memory>
#include <set>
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

TEST(XInputRawMice, XTestInputReachesOneDeviceAndWarpsMakeNoEvent) {
  testsupport::RequireTools({"Xvfb", "xdotool"});
  XServer server;
  ASSERT_FALSE(server.Display().empty()) << "Xvfb did not start";
  std::unique_ptr<port::RawMouseSource> source = port::CreateXInputRawMouseSource(server.Display().c_str());
  ASSERT_NE(source, nullptr);

  ASSERT_EQ(server.Status("xdotool mousemove 100 100"), 0);
  EXPECT_TRUE(Collect(source.get(), 1).empty());

  ASSERT_EQ(server.Status("xdotool mousemove_relative 5 7"), 0);
  std::vector<port::RawMousePacket> moves = Collect(source.get(), 1);
  ASSERT_FALSE(moves.empty());
  int32_t dx = 0, dy = 0;
  for (const port::RawMousePacket& packet : moves) {
    EXPECT_FALSE(packet.absolute);
    dx += packet.x;
    dy += packet.y;
  }
  EXPECT_EQ(dx, 5);
  EXPECT_EQ(dy, 7);

  ASSERT_EQ(server.Status("xdotool click 1 click 3 click 4 click 5"), 0);
  std::vector<port::RawMousePacket> clicks = Collect(source.get(), 6);
  uint32_t pressed = 0, released = 0;
  int32_t wheel = 0, wheelEvents = 0;
  std::set<uint32_t> devices;
  for (const port::RawMousePacket& packet : moves) devices.insert(packet.device);
  for (const port::RawMousePacket& packet : clicks) {
    devices.insert(packet.device);
    EXPECT_FALSE(packet.name.empty());
    pressed |= packet.pressed;
    released |= packet.released;
    if (packet.wheel != 0) ++wheelEvents;
    wheel += packet.wheel;
  }
  EXPECT_EQ(pressed, port::RAW_MOUSE_LEFT | port::RAW_MOUSE_RIGHT);
  EXPECT_EQ(released, port::RAW_MOUSE_LEFT | port::RAW_MOUSE_RIGHT);
  EXPECT_EQ(wheelEvents, 2);  // a step up and a step down, presses only
  EXPECT_EQ(wheel, 0);
  EXPECT_EQ(devices.size(), 1u);
}

TEST(XInputRawMice, ADisplayThatCannotBeOpenedGivesNoSource) {
  EXPECT_EQ(port::CreateXInputRawMouseSource(":987654"), nullptr);
  // The dummy driver is not X11.
  EXPECT_FALSE(port::OpenRawMouseSource());
}

}  // namespace
