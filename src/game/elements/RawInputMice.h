// Mice told apart: every physical mouse that sends raw input becomes a device with its own
// position in the 800 x 600 play area, held buttons, latched presses and wheel steps. Devices
// appear as they first send input and keep their index for the run, across a re-plug too
// (found again by name). Without raw input there are no devices.
#pragma once

#include <cstdint>
#include <vector>

#include "core/DString.h"
#include "port/Window.h"

struct CWindowHookResult;

class CMouseDevice {
 public:
  virtual int32_t GetX() = 0;
  virtual int32_t GetY() = 0;
  virtual void SetX(int32_t x) = 0;
  virtual void SetY(int32_t y) = 0;
  virtual uint32_t GetButtons() = 0;
  virtual bool IsButtonDown(uint32_t button) { return button < 32 && (GetButtons() >> button & 1) != 0; }
  // Whether the latched bit was set; clears it.
  virtual bool TakeButtonPressed(uint32_t button) = 0;
  // The steps since the last call; starts again from 0.
  virtual int32_t TakeWheelSteps() = 0;

 protected:
  ~CMouseDevice() = default;
};

class CRawInputMouse final : public CMouseDevice {
 public:
  CRawInputMouse(uint32_t handle, const DString& name, int32_t x, int32_t y)
      : m_X(x), m_Y(y), m_DeviceHandle(handle), m_DeviceName(name) {}

  int32_t GetX() override { return m_X; }
  int32_t GetY() override { return m_Y; }
  void SetX(int32_t x) override { m_X = x; }
  void SetY(int32_t y) override { m_Y = y; }
  uint32_t GetButtons() override { return m_HeldButtons; }
  bool TakeButtonPressed(uint32_t button) override;
  int32_t TakeWheelSteps() override;

  int32_t m_X, m_Y;
  int32_t m_WheelSteps = 0;
  uint32_t m_HeldButtons = 0;
  uint32_t m_PressedLatch = 0;  // the five buttons, then 32 wheel forward and 64 wheel backward
  uint32_t m_DeviceHandle;
  DString m_DeviceName;
};

class CMouseDeviceManager {
 public:
  virtual uint32_t GetDeviceCount() = 0;
  virtual CMouseDevice* GetDevice(uint32_t index) = 0;
  virtual void ClearDevices() = 0;

 protected:
  ~CMouseDeviceManager() = default;
};

class CRawInputMouseManager final : public CMouseDeviceManager {
 public:
  CRawInputMouseManager();
  ~CRawInputMouseManager();
  CRawInputMouseManager(const CRawInputMouseManager&) = delete;
  CRawInputMouseManager& operator=(const CRawInputMouseManager&) = delete;

  uint32_t GetDeviceCount() override { return static_cast<uint32_t>(m_Devices.size()); }
  CMouseDevice* GetDevice(uint32_t index) override { return m_Devices[index]; }
  void ClearDevices() override;

  // Opens the platform's raw mouse source; false (and no devices ever) without one.
  static bool BindRawInput();
  CRawInputMouse* FindOrAddDevice(uint32_t handle, const DString& name);
  CRawInputMouse* GetRawDevice(uint32_t index) { return m_Devices[index]; }

 private:
  std::vector<CRawInputMouse*> m_Devices;
};

CRawInputMouseManager* GetRawInputMouseManager();
void RawInputMessageHook(port::HWND window, uint32_t message, port::WPARAM wParam, port::LPARAM lParam,
                         CWindowHookResult* result);
// The packet that a WM_INPUT message names, applied to its device; an id that names nothing is
// ignored.
void ProcessRawInput(port::LPARAM packetId);
