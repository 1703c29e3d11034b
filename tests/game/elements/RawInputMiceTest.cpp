/*
 * Sends made-up mouse packets through the message queue into the window procedure and checks the
 * state kept for each device: position, buttons, wheel and identity. The fixture installs a fake
 * packet source and a log sink. The device manager is shared between tests, so devices and queue
 * are cleared before and after each one. Send pushes one packet and drains the queue, so a test
 * can read the device as soon as it returns. Tests for bad or repeated ids and for a missing
 * source go round Send.
 */
#include "game/elements/RawInputMice.h"

#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "platform/Keyboard.h"
#include "platform/MessagePump.h"
#include "port/DebugLog.h"
#include "port/RawMouse.h"
#include "port/Window.h"

namespace {

// Global because the log sink is a plain function pointer and cannot carry the fixture with it;
// SetUp empties it for each test.
std::vector<std::string> g_Log;
void CatchLog(const char* line) { g_Log.emplace_back(line); }

port::RawMousePacket Move(uint32_t device, int32_t dx, int32_t dy, const char* name = "mouse") {
  port::RawMousePacket packet;
  packet.device = device;
  packet.name = name;
  packet.x = dx;
  packet.y = dy;
  return packet;
}

class RawInputMice : public ::testing::Test {
 protected:
  void SetUp() override {
    port::ClearMessageQueue();
    port::SetRawMouseSource(&m_Source);
    port::SetDebugLogSink(&CatchLog);
    g_Log.clear();
    // A new device starts at the mouse's position, so the expected coordinates count from here: a
    // first move of (-10, 5) ends at (390, 305).
    GetMouse()->SetPosition(400, 300);
    m_Manager = GetRawInputMouseManager();
    m_Manager->ClearDevices();
  }
  void TearDown() override {
    m_Manager->ClearDevices();
    // The source is a member of the fixture, so the port must drop its pointer before the fixture
    // is destroyed.
    port::SetRawMouseSource(nullptr);
    port::SetDebugLogSink(nullptr);
    port::ClearMessageQueue();
  }
  // The pump's path: the queue drains the source, the window procedure runs the hooks.
  void Send(const port::RawMousePacket& packet) {
    m_Source.Push(packet);
    port::MSG message;
    while (port::PeekWindowMessage(&message)) {
      MainWindowProcedure(message.hwnd, message.message, message.wParam, message.lParam);
    }
  }
  CRawInputMouse* Device(uint32_t index) { return m_Manager->GetRawDevice(index); }

  port::FakeRawMouseSource m_Source;
  CRawInputMouseManager* m_Manager = nullptr;
};

TEST_F(RawInputMice, RelativeMovementStaysInsideThePlayArea) {
  struct Case {
    int32_t dx, dy, x, y;
  };
  // From (400, 300), each move after the last.
  const Case cases[] = {
      {-10, 5, 390, 305}, {-1000, 0, 0, 305}, {5000, 0, 799, 305}, {0, -1000, 799, 0}, {-1, 5000, 798, 599}};
  for (const Case& c : cases) {
    Send(Move(3, c.dx, c.dy));
    ASSERT_EQ(m_Manager->GetDeviceCount(), 1u);
    EXPECT_EQ(Device(0)->GetX(), c.x) << c.dx << "," << c.dy;
    EXPECT_EQ(Device(0)->GetY(), c.y) << c.dx << "," << c.dy;
  }
}

TEST_F(RawInputMice, AbsolutePositionsSpreadOverTheRange) {
  struct Case {
    int32_t x, y, px, py;
  };
  // The ends of the range land on the first and last pixel, and 32768, about half of 65535, on
  // 400. Values outside the range are held at the edge, so 70000 gives 799 and -5 gives 0.
  const Case cases[] = {
      {0, 0, 0, 0}, {65535, 65535, 799, 599}, {32768, 16384, 400, 150}, {70000, -5, 799, 0}};
  for (const Case& c : cases) {
    port::RawMousePacket packet = Move(4, c.x, c.y, "tablet");
    packet.absolute = true;
    packet.maxX = packet.maxY = 65535;
    Send(packet);
    EXPECT_EQ(Device(0)->GetX(), c.px) << c.x;
    EXPECT_EQ(Device(0)->GetY(), c.py) << c.y;
  }
}

TEST_F(RawInputMice, WheelStepsAndTheirLatches) {
  port::RawMousePacket packet = Move(1, 0, 0);
  // One wheel step is 120 units, so 240 gives two steps and -60 gives none. The latches are
  // separate: up sets 32 (button 5) and down sets 64 (button 6), even for part of a step, and
  // taking the steps leaves them set.
  packet.wheel = 240;
  Send(packet);
  EXPECT_EQ(Device(0)->TakeWheelSteps(), 2);
  EXPECT_EQ(Device(0)->TakeWheelSteps(), 0);
  EXPECT_EQ(Device(0)->m_PressedLatch, 32u);
  packet.wheel = -60;
  Send(packet);
  EXPECT_EQ(Device(0)->TakeWheelSteps(), 0);
  EXPECT_EQ(Device(0)->m_PressedLatch, 32u | 64u);
  EXPECT_TRUE(Device(0)->TakeButtonPressed(6));
  EXPECT_FALSE(Device(0)->TakeButtonPressed(6));
}

TEST_F(RawInputMice, PressAndReleaseInOnePacketLatchTheButtonUp) {
  port::RawMousePacket packet = Move(1, 0, 0);
  packet.pressed = port::RAW_MOUSE_LEFT | port::RAW_MOUSE_RIGHT;
  // The release is applied after the press, so left ends up not held, yet its latch still reports
  // the press once. Right's latch likewise outlives its later release.
  packet.released = port::RAW_MOUSE_LEFT;
  Send(packet);
  EXPECT_EQ(Device(0)->GetButtons(), port::RAW_MOUSE_RIGHT);
  EXPECT_TRUE(Device(0)->IsButtonDown(1));
  EXPECT_TRUE(Device(0)->TakeButtonPressed(0));
  EXPECT_FALSE(Device(0)->TakeButtonPressed(0));
  packet = Move(1, 0, 0);
  packet.released = port::RAW_MOUSE_RIGHT;
  Send(packet);
  EXPECT_EQ(Device(0)->GetButtons(), 0u);
  EXPECT_TRUE(Device(0)->TakeButtonPressed(1));
}

TEST_F(RawInputMice, AReplugFoundByNameKeepsItsIndexAndState) {
  Send(Move(10, 5, 0, "left hand"));
  Send(Move(11, 0, 0, "right hand"));
  Send(Move(12, 5, 0, "left hand"));  // the first one, plugged in again under a new id
  Send(Move(13, 0, 0, "third"));
  ASSERT_EQ(m_Manager->GetDeviceCount(), 3u);
  EXPECT_EQ(Device(0)->m_DeviceHandle, 12u);
  // The replugged mouse carries on from its old position: 400 + 5 + 5 = 410.
  EXPECT_EQ(Device(0)->GetX(), 410);
  EXPECT_EQ(Device(1)->GetX(), 400);
  EXPECT_EQ(Device(2)->m_DeviceName.CompareToText("third"), 0);
  // Names are told apart with case.
  Send(Move(14, 0, 0, "THIRD"));
  EXPECT_EQ(m_Manager->GetDeviceCount(), 4u);
}

TEST_F(RawInputMice, EachMessageTracesToTheDebugLogAlone) {
  ::testing::internal::CaptureStdout();
  Send(Move(1, 1, 0));
  Send(Move(1, 1, 0));
  EXPECT_EQ(::testing::internal::GetCapturedStdout(), "");
  EXPECT_EQ(g_Log, (std::vector<std::string>{"WM_INPUT", "WM_INPUT"}));
}

// The last id has 1 in its low 32 bits, so cutting it to 32 bits would turn it into a plausible
// packet id.
TEST_F(RawInputMice, MessagesThatNameNoPacketChangeNothing) {
  for (port::LPARAM id : {port::LPARAM{0}, port::LPARAM{-1}, port::LPARAM{0x7FFFFFFF},
                          static_cast<port::LPARAM>(0x100000001LL)}) {
    MainWindowProcedure(nullptr, port::WM_INPUT, 0, id);
  }
  EXPECT_EQ(m_Manager->GetDeviceCount(), 0u);
  // A packet is taken once.
  const uint32_t id = port::StoreRawMousePacket(Move(1, 1, 0));
  ProcessRawInput(id);
  // The second call finds no packet, so x is 401 and not 402.
  ProcessRawInput(id);
  ASSERT_EQ(m_Manager->GetDeviceCount(), 1u);
  EXPECT_EQ(Device(0)->GetX(), 401);
}

TEST_F(RawInputMice, WithoutASourceThereAreNoDevices) {
  port::SetRawMouseSource(nullptr);
  // The dummy driver has no raw mice.
  EXPECT_FALSE(CRawInputMouseManager::BindRawInput());
  EXPECT_FALSE(port::HasRawMouseSource());
  port::MSG message;
  while (port::PeekWindowMessage(&message)) {
    MainWindowProcedure(message.hwnd, message.message, message.wParam, message.lParam);
  }
  EXPECT_EQ(m_Manager->GetDeviceCount(), 0u);
}

}  // namespace
