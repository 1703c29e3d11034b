/*
 * Turns XInput2 raw events into mouse packets per source device and hands them to the window code
 * as messages. PumpRawMouseSource drains the current source, stores each packet under an id and
 * posts WM_INPUT with that id; the packet is then fetched once with TakeRawMousePacket. The source
 * is either the X one, which has its own display connection, or one installed by
 * SetRawMouseSource. Packets, ids and the source are shared globals without a lock, so calls must
 * come from one thread at a time.
 */
#include "port/RawMouse.h"

#include <cstring>
#include <map>
#include <utility>

#include <SDL.h>
#include <SDL_syswm.h>
#include <X11/Xlib.h>
#include <X11/extensions/XInput2.h>

#include "port/Window.h"
#include "port/X11Display.h"

namespace port {

namespace {

// Bounds the store when packets are not fetched: past 4096 the oldest one goes, and taking its id
// then returns false.
constexpr size_t kKeptPackets = 4096;

std::deque<std::pair<uint32_t, RawMousePacket>> g_Kept;
uint32_t g_NextId = 1;
// g_Platform owns the X source; g_Source only points at the one in use, which may belong to
// someone else.
std::unique_ptr<RawMouseSource> g_Platform;
RawMouseSource* g_Source = nullptr;
std::vector<RawMousePacket> g_Drained;

// Xlib's own handler ends the process on any error: while one of these lives, errors of
// this connection are noted instead.
bool g_ErrorSeen = false;
int NoteError(::Display*, XErrorEvent*) {
  g_ErrorSeen = true;
  return 0;
}
class TrappedErrors {
 public:
  // The sync first lets errors of earlier requests reach the previous handler, so that g_ErrorSeen
  // speaks only of requests made under this trap.
  explicit TrappedErrors(::Display* display) : m_Display(display) {
    XSync(m_Display, False);
    g_ErrorSeen = false;
    m_Previous = XSetErrorHandler(&NoteError);
  }
  ~TrappedErrors() { XSetErrorHandler(m_Previous); }
  // X errors can arrive after the request returns, so Failed waits for the server; call it before
  // the trap ends, or a late error meets the old handler.
  bool Failed() {
    XSync(m_Display, False);
    return g_ErrorSeen;
  }

 private:
  ::Display* m_Display;
  int (*m_Previous)(::Display*, XErrorEvent*);
};

class XInputRawMouseSource : public RawMouseSource {
 public:
  XInputRawMouseSource(Display* display, int opcode) : m_Display(display), m_Opcode(opcode) {}
  ~XInputRawMouseSource() override { XCloseDisplay(m_Display); }

  void Drain(std::vector<RawMousePacket>* packets) override {
    while (XPending(m_Display) > 0) {
      XEvent event;
      XNextEvent(m_Display, &event);
      XGenericEventCookie* cookie = &event.xcookie;
      if (cookie->type != GenericEvent || cookie->extension != m_Opcode) continue;
      if (!XGetEventData(m_Display, cookie)) continue;
      if (cookie->evtype == XI_HierarchyChanged) {
        m_Devices.clear();  // ids may now name other devices
      } else {
        Translate(cookie->evtype, static_cast<XIRawEvent*>(cookie->data), packets);
      }
      XFreeEventData(m_Display, cookie);
    }
  }

 private:
  struct Axis {
    bool absolute = false;
    // last holds the axis's latest position, needed because a raw event leaves out axes that did
    // not move.
    int32_t min = 0, max = 0, last = 0;
  };
  struct Device {
    std::string name;
    Axis axes[2];
    // The virtual device of made-up input (xdotool, a remote desktop, an on-screen pad): it
    // moves the system pointer and is nobody's mouse of their own.
    bool synthetic = false;
    double rest[2] = {0.0, 0.0};  // movement below a picture pixel, kept for the next event
  };

  // Asks the server about a device once and remembers the answer until the hierarchy changes. If
  // the query fails, the entry stays with an empty name and relative axes, so its movement still
  // gets through.
  Device& Find(int id) {
    auto found = m_Devices.find(id);
    if (found != m_Devices.end()) return found->second;
    Device& device = m_Devices[id];
    int count = 0;
    XIDeviceInfo* info = nullptr;
    {
      // The device may be gone already.
      TrappedErrors trap(m_Display);
      info = XIQueryDevice(m_Display, id, &count);
      if (trap.Failed()) count = 0;
    }
    if (info != nullptr && count > 0) {
      device.name = info[0].name != nullptr ? info[0].name : "";
      device.synthetic = device.name.find("XTEST") != std::string::npos;
      for (int c = 0; c < info[0].num_classes; ++c) {
        if (info[0].classes[c]->type != XIValuatorClass) continue;
        auto* valuator = reinterpret_cast<XIValuatorClassInfo*>(info[0].classes[c]);
        if (valuator->number < 0 || valuator->number > 1) continue;
        Axis& axis = device.axes[valuator->number];
        axis.absolute = valuator->mode == XIModeAbsolute;
        axis.min = static_cast<int32_t>(valuator->min);
        axis.max = static_cast<int32_t>(valuator->max);
        // The starting value fills in for an axis missing from the first absolute event.
        axis.last = static_cast<int32_t>(valuator->value);
      }
    }
    if (info != nullptr) XIFreeDeviceInfo(info);
    return device;
  }

  void Translate(int type, const XIRawEvent* raw, std::vector<RawMousePacket>* packets) {
    Device& device = Find(raw->sourceid);
    if (device.synthetic) return;
    RawMousePacket packet;
    packet.device = static_cast<uint32_t>(raw->sourceid);
    packet.name = device.name;
    if (type == XI_RawMotion) {
      packet.absolute = device.axes[0].absolute;
      // Values come only for the axes that moved, in axis order. The processed values are
      // what the pointer did (acceleration included), so one mouse's cursor keeps pace with
      // the system pointer.
      const double* value = raw->valuators.values;
      double moved[2] = {0.0, 0.0};
      bool any = false;
      // The values are packed, one per set bit, so value must advance for axes above 1 too. With
      // bits 0 and 2 set, values[0] is x and values[1] belongs to axis 2.
      for (int axis = 0; axis < raw->valuators.mask_len * 8; ++axis) {
        if (!XIMaskIsSet(raw->valuators.mask, axis)) continue;
        if (axis < 2) {
          moved[axis] = *value;
          device.axes[axis].last = static_cast<int32_t>(*value);
          any = true;
        }
        ++value;
      }
      if (!any) return;
      if (packet.absolute) {
        // A tablet, touch screen or a virtual machine's pointer says where on the desktop it
        // points: the same place of the picture as the system pointer's.
        int at[2];
        const int extent[2] = {DisplayWidth(m_Display, DefaultScreen(m_Display)),
                               DisplayHeight(m_Display, DefaultScreen(m_Display))};
        for (int axis = 0; axis < 2; ++axis) {
          const Axis& a = device.axes[axis];
          const int64_t v = a.last;
          // Scales in 64 bits. With a range of 0 to 65535 on a 1920-pixel desktop, 32768 gives 960
          // and 65535 gives 1919; the + 1 keeps the maximum on the last pixel. Without a usable
          // range the value counts as a desktop pixel.
          at[axis] = a.max > a.min
                         ? static_cast<int>((v - a.min) * extent[axis] / (int64_t(a.max) - a.min + 1))
                         : static_cast<int>(v);
        }
        if (!DesktopToPicture(at[0], at[1])) return;
        packet.x = at[0];
        packet.y = at[1];
      } else {
        const double scale = PictureScaleOfDesktop();
        int32_t step[2];
        for (int axis = 0; axis < 2; ++axis) {
          // The cast drops the fraction toward zero and rest carries it on, so slow movement isn't
          // lost. At scale 0.5, two moves of 3 give 1.5, step 1 and rest 0.5, then 2.0, step 2 and
          // rest 0.
          const double total = moved[axis] * scale + device.rest[axis];
          step[axis] = static_cast<int32_t>(total);
          device.rest[axis] = total - step[axis];
        }
        packet.x = step[0];
        packet.y = step[1];
      }
    } else {
      const bool down = type == XI_RawButtonPress;
      uint32_t bit = 0;
      // X reports wheel steps as buttons 4 to 7: up, down, left, right; up and right count as
      // positive here.
      switch (raw->detail) {
        case 1:
          bit = RAW_MOUSE_LEFT;
          break;
        case 2:
          bit = RAW_MOUSE_MIDDLE;
          break;
        case 3:
          bit = RAW_MOUSE_RIGHT;
          break;
        case 4:
          packet.wheel = kRawWheelStep;
          break;
        case 5:
          packet.wheel = -kRawWheelStep;
          break;
        case 6:
          packet.horizontalWheel = -kRawWheelStep;
          break;
        case 7:
          packet.horizontalWheel = kRawWheelStep;
          break;
        case 8:
          bit = RAW_MOUSE_X1;
          break;
        case 9:
          bit = RAW_MOUSE_X2;
          break;
        default:
          return;
      }
      if (raw->detail >= 4 && raw->detail <= 7) {
        if (!down) return;  // a wheel step is the press alone
      } else {
        (down ? packet.pressed : packet.released) = bit;
      }
    }
    packets->push_back(std::move(packet));
  }

  Display* m_Display;
  int m_Opcode;
  std::map<int, Device> m_Devices;
};

}  // namespace

void FakeRawMouseSource::Drain(std::vector<RawMousePacket>* packets) {
  while (!m_Pending.empty()) {
    packets->push_back(std::move(m_Pending.front()));
    m_Pending.pop_front();
  }
}

std::unique_ptr<RawMouseSource> CreateXInputRawMouseSource(const char* displayName) {
  Display* display = XOpenDisplay(displayName);
  if (display == nullptr) return nullptr;
  int opcode = 0, event = 0, error = 0;
  int major = 2, minor = 0;
  if (!XQueryExtension(display, "XInputExtension", &opcode, &event, &error) ||
      XIQueryVersion(display, &major, &minor) != Success) {
    XCloseDisplay(display);
    return nullptr;
  }
  // Raw events come through the master pointer, each once, its source naming the physical
  // device; hierarchy changes can only be selected for all devices.
  unsigned char rawBits[XIMaskLen(XI_LASTEVENT)] = {};
  XISetMask(rawBits, XI_RawMotion);
  XISetMask(rawBits, XI_RawButtonPress);
  XISetMask(rawBits, XI_RawButtonRelease);
  unsigned char hierarchyBits[XIMaskLen(XI_LASTEVENT)] = {};
  XISetMask(hierarchyBits, XI_HierarchyChanged);
  XIEventMask masks[2];
  masks[0].deviceid = XIAllMasterDevices;
  masks[0].mask_len = sizeof rawBits;
  masks[0].mask = rawBits;
  masks[1].deviceid = XIAllDevices;
  masks[1].mask_len = sizeof hierarchyBits;
  masks[1].mask = hierarchyBits;
  bool failed = false;
  {
    // Selecting events has no reply of its own, so a refusal shows only through the trap.
    TrappedErrors trap(display);
    XISelectEvents(display, DefaultRootWindow(display), masks, 2);
    failed = trap.Failed();
  }
  if (failed) {
    XCloseDisplay(display);
    return nullptr;
  }
  return std::make_unique<XInputRawMouseSource>(display, opcode);
}

bool OpenRawMouseSource() {
  // A source already in place, installed by a caller or opened before, is kept.
  if (g_Source != nullptr) return true;
  const std::string name = SdlDisplayName();
  if (name.empty()) return false;
  g_Platform = CreateXInputRawMouseSource(name.c_str());
  g_Source = g_Platform.get();
  return g_Source != nullptr;
}

void CloseRawMouseSource() {
  // g_Source is compared before the reset destroys its target; a source installed by a caller
  // stays in use.
  if (g_Source == g_Platform.get()) g_Source = nullptr;
  g_Platform.reset();
}

bool HasRawMouseSource() { return g_Source != nullptr; }

// The caller keeps ownership and must keep the source alive until another, or null, is set.
void SetRawMouseSource(RawMouseSource* source) { g_Source = source; }

void PumpRawMouseSource() {
  if (g_Source == nullptr) return;
  g_Drained.clear();
  g_Source->Drain(&g_Drained);
  for (const RawMousePacket& packet : g_Drained) {
    PostWindowMessage(GetMainWindow(), WM_INPUT, 0, static_cast<LPARAM>(StoreRawMousePacket(packet)));
  }
}

uint32_t StoreRawMousePacket(const RawMousePacket& packet) {
  const uint32_t id = g_NextId;
  // After 4294967295 comes 1, so 0 is never an id.
  g_NextId = g_NextId == UINT32_MAX ? 1 : g_NextId + 1;
  if (g_Kept.size() >= kKeptPackets) g_Kept.pop_front();
  g_Kept.emplace_back(id, packet);
  return id;
}

bool TakeRawMousePacket(uint32_t id, RawMousePacket* packet) {
  // A packet leaves the store when taken, so a second call with its id returns false; a null
  // packet pointer just discards it.
  for (auto it = g_Kept.begin(); it != g_Kept.end(); ++it) {
    if (it->first != id) continue;
    if (packet != nullptr) *packet = std::move(it->second);
    g_Kept.erase(it);
    return true;
  }
  return false;
}

}  // namespace port
