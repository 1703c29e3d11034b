// Per-device mouse input. A source reports what each physical mouse did as neutral packets;
// the queue's poll drains the source and posts each packet as one WM_INPUT message whose
// lParam is the packet's id, which TakeRawMousePacket turns back into the packet. On X11 the
// source is XInput2's raw events on a connection of its own to the display SDL uses; on
// other drivers (Wayland, dummy) and without XInput2 there is no source.
#pragma once

#include <cstdint>
#include <deque>
#include <memory>
#include <string>
#include <vector>

namespace port {

// Button bits of a packet: left, right, middle, fourth, fifth.
enum : uint32_t {
  RAW_MOUSE_LEFT = 1,
  RAW_MOUSE_RIGHT = 2,
  RAW_MOUSE_MIDDLE = 4,
  RAW_MOUSE_X1 = 8,
  RAW_MOUSE_X2 = 16,
};

constexpr int32_t kRawWheelStep = 120;

struct RawMousePacket {
  uint32_t device = 0;  // the source's id for the device
  std::string name;     // the device's name, the same across a re-plug
  // Relative: x and y are the movement. Absolute: x and y are positions within the ranges,
  // or pixels of the picture when a range is empty.
  bool absolute = false;
  int32_t x = 0, y = 0;
  int32_t minX = 0, maxX = 0, minY = 0, maxY = 0;
  uint32_t pressed = 0, released = 0;
  int32_t wheel = 0;            // positive forward, 120 a step
  int32_t horizontalWheel = 0;  // positive to the right, 120 a step
};

class RawMouseSource {
 public:
  virtual ~RawMouseSource() = default;
  // Appends the packets that arrived since the last call, oldest first.
  virtual void Drain(std::vector<RawMousePacket>* packets) = 0;
};

// A source that tests fill.
class FakeRawMouseSource : public RawMouseSource {
 public:
  void Push(const RawMousePacket& packet) { m_Pending.push_back(packet); }
  void Drain(std::vector<RawMousePacket>* packets) override;

 private:
  std::deque<RawMousePacket> m_Pending;
};

// Opens the platform's source once; false when there is none. The source stays open until
// CloseRawMouseSource.
bool OpenRawMouseSource();
void CloseRawMouseSource();
bool HasRawMouseSource();
// Puts a source of the caller's in place of the platform's (null: none). The caller keeps it
// alive while it is installed.
void SetRawMouseSource(RawMouseSource* source);
// The XInput2 source on a named display (null: $DISPLAY); null when the display cannot be
// opened or has no XInput 2.0.
std::unique_ptr<RawMouseSource> CreateXInputRawMouseSource(const char* displayName);

// Posts every packet the source has as WM_INPUT to the main window. The queue's poll calls it.
void PumpRawMouseSource();
// Keeps a packet until it is taken; its id is never 0. Only the newest packets are kept, so
// ids nobody takes do not pile up.
uint32_t StoreRawMousePacket(const RawMousePacket& packet);
// False when the id names no kept packet (taken already, too old, or never stored).
bool TakeRawMousePacket(uint32_t id, RawMousePacket* packet);

}  // namespace port
