/*
 * Keeps a separate position, button state and wheel count for each mouse that sends raw input. The
 * manager's constructor installs a window message hook, which passes WM_INPUT packets to
 * ProcessRawInput; that finds or creates the device record and updates it. Presses and wheel steps
 * pile up there until the Take methods read and clear them.
 */
#include "game/elements/RawInputMice.h"

#include <algorithm>
#include <memory>
#include <new>

#include "platform/Keyboard.h"
#include "platform/MessagePump.h"
#include "port/DebugLog.h"
#include "port/RawMouse.h"

namespace {

constexpr int32_t kPlayWidth = 800;
constexpr int32_t kPlayHeight = 600;

CRawInputMouseManager* g_pLiveManager = nullptr;

int32_t Clamp(int64_t value, int32_t size) {
  // Callers pass 64-bit sums, so adding a large movement cannot overflow before it is limited. At
  // width 800, 790 + 25 = 815 becomes 799.
  return static_cast<int32_t>(std::clamp<int64_t>(value, 0, size - 1));
}

// A tablet or touch screen reports where it is within its own range: spread that range over
// the play area.
int32_t MapAbsolute(int32_t value, int32_t minimum, int32_t maximum, int32_t size) {
  // Without a usable range the value is taken as a play area coordinate.
  if (maximum <= minimum) return Clamp(value, size);
  const int64_t offset = static_cast<int64_t>(value) - minimum;
  // The + 1 counts both ends of the range, so for 0 to 65535 and a width of 800, 32768 maps to 400
  // and 65535 to 799.
  return Clamp(offset * size / (static_cast<int64_t>(maximum) - minimum + 1), size);
}

}  // namespace

bool CRawInputMouse::TakeButtonPressed(uint32_t button) {
  // Shifting a 32-bit value by 32 or more is undefined.
  if (button >= 32) return false;
  const uint32_t bit = 1u << button;
  const bool was = (m_PressedLatch & bit) != 0;
  m_PressedLatch &= ~bit;
  return was;
}

int32_t CRawInputMouse::TakeWheelSteps() {
  const int32_t steps = m_WheelSteps;
  m_WheelSteps = 0;
  return steps;
}

CRawInputMouseManager::CRawInputMouseManager() {
  g_pLiveManager = this;
  BindRawInput();
  AddWindowMessageHook(&RawInputMessageHook);
}

CRawInputMouseManager::~CRawInputMouseManager() {
  // The hook goes first, so no message can reach the devices while they are being deleted.
  RemoveWindowMessageHook(&RawInputMessageHook);
  ClearDevices();
  // A manager built later may have taken over the pointer, which must then stay.
  if (g_pLiveManager == this) g_pLiveManager = nullptr;
}

void CRawInputMouseManager::ClearDevices() {
  while (!m_Devices.empty()) {
    delete m_Devices.back();
    m_Devices.pop_back();
  }
}

bool CRawInputMouseManager::BindRawInput() { return port::HasRawMouseSource() || port::OpenRawMouseSource(); }

CRawInputMouse* CRawInputMouseManager::FindOrAddDevice(uint32_t handle, const DString& name) {
  for (CRawInputMouse* device : m_Devices) {
    if (device->m_DeviceHandle == handle) return device;
  }
  for (CRawInputMouse* device : m_Devices) {
    // A known name under a new handle keeps its record, including position and unread presses.
    if (device->m_DeviceName.Compare(name) == 0) {
      device->m_DeviceHandle = handle;
      return device;
    }
  }
  const CMousePoint at = GetMouse()->GetPosition();
  auto device = std::unique_ptr<CRawInputMouse>(new (std::nothrow) CRawInputMouse(handle, name, at.x, at.y));
  if (device == nullptr) return nullptr;
  // The unique_ptr still owns the device here, so it is freed if push_back throws; afterwards the
  // list owns it.
  m_Devices.push_back(device.get());
  return device.release();
}

CRawInputMouseManager* GetRawInputMouseManager() {
  // Built on the first call, which is also when the hook is installed.
  static CRawInputMouseManager manager;
  return &manager;
}

void RawInputMessageHook(port::HWND window, uint32_t message, port::WPARAM wParam, port::LPARAM lParam,
                         CWindowHookResult* result) {
  (void)window;
  (void)wParam;
  (void)result;
  if (message != port::WM_INPUT) return;
  port::WriteDebugLog("WM_INPUT");
  ProcessRawInput(lParam);
}

void ProcessRawInput(port::LPARAM packetId) {
  // The range check makes the cast to 32 bits lossless.
  if (g_pLiveManager == nullptr || packetId <= 0 || packetId > static_cast<port::LPARAM>(UINT32_MAX)) return;
  port::RawMousePacket packet;
  if (!port::TakeRawMousePacket(static_cast<uint32_t>(packetId), &packet)) return;
  CRawInputMouse* device = g_pLiveManager->FindOrAddDevice(packet.device, DString(packet.name.c_str()));
  if (device == nullptr) return;

  if (packet.absolute) {
    device->m_X = MapAbsolute(packet.x, packet.minX, packet.maxX, kPlayWidth);
    device->m_Y = MapAbsolute(packet.y, packet.minY, packet.maxY, kPlayHeight);
  } else {
    device->m_X = Clamp(static_cast<int64_t>(device->m_X) + packet.x, kPlayWidth);
    device->m_Y = Clamp(static_cast<int64_t>(device->m_Y) + packet.y, kPlayHeight);
  }

  // A press and a release in one packet leave the button up with its press latched.
  for (uint32_t bit = port::RAW_MOUSE_LEFT; bit <= port::RAW_MOUSE_X2; bit <<= 1) {
    if ((packet.pressed & bit) != 0) {
      device->m_HeldButtons |= bit;
      device->m_PressedLatch |= bit;
    }
    if ((packet.released & bit) != 0) device->m_HeldButtons &= ~bit;
  }

  if (packet.wheel != 0) {
    const int32_t delta = static_cast<int16_t>(std::clamp(packet.wheel, -32768, 32767));
    device->m_WheelSteps += delta / port::kRawWheelStep;
    // A movement too small for a whole step still latches its direction: bit 5 for positive, bit 6
    // for negative.
    device->m_PressedLatch |= delta > 0 ? 32u : 64u;
  }
}
