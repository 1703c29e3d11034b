/*
 * Offers and reads the X11 CLIPBOARD selection over a connection separate from SDL's. After Own
 * takes the selection, Pump drains the connection and Handle answers other clients from the stored
 * text and formats, in one property write or piece by piece (INCR). While another client owns it,
 * GetTargets and Fetch ask that owner through Convert and cache the answers until a change of
 * owner drops them. Requests are answered inside Pump, so the owner side needs it called
 * regularly.
 */
#include "port/X11Selection.h"

#include <algorithm>
#include <chrono>
#include <climits>
#include <cstdlib>
#include <cstring>

#include <SDL.h>
#include <SDL_syswm.h>
#include <X11/Xatom.h>
#include <X11/Xlib.h>
#include <X11/extensions/Xfixes.h>
#include <poll.h>

#include "port/Window.h"
#include "port/X11Display.h"

namespace port {

namespace {

constexpr int kWaitMilliseconds = 2500;            // for each answer of another owner
constexpr size_t kLargestRead = size_t(64) << 20;  // what another owner may hand us
constexpr int kTransferSeconds = 10;               // an INCR send whose reader went away ends

X11Selection* g_pSelection = nullptr;
// Set once an open was attempted, so a display that refuses is not tried again at each Get.
bool g_bTried = false;

Display* D(void* display) { return static_cast<Display*>(display); }

// Requests to other clients' windows may meet a window that is gone: such errors are noted,
// never the end of the program.
int g_TrappedErrors = 0;
int NoteError(Display*, XErrorEvent*) {
  ++g_TrappedErrors;
  return 0;
}
// While one lives, X errors go to NoteError; Xlib's default handler would end the process. The
// handler is process-wide, not tied to this connection. Traps may nest, as when AnswerRequest
// calls AtomName: the inner one puts the outer one's handler back.
class TrappedErrors {
 public:
  explicit TrappedErrors(Display* display) : m_Display(display) {
    // Errors of requests made earlier arrive during this round trip and still reach the old
    // handler.
    XSync(display, False);
    g_TrappedErrors = 0;
    m_Previous = XSetErrorHandler(&NoteError);
  }
  ~TrappedErrors() {
    // Errors come back asynchronously: without this round trip, one caused inside the scope could
    // arrive after the old handler is back.
    XSync(m_Display, False);
    XSetErrorHandler(m_Previous);
  }
  TrappedErrors(const TrappedErrors&) = delete;
  TrappedErrors& operator=(const TrappedErrors&) = delete;

 private:
  Display* m_Display;
  int (*m_Previous)(Display*, XErrorEvent*);
};

// STRING is Latin-1: characters beyond it become '?'.
std::vector<uint8_t> Latin1(const std::string& utf8) {
  // Decodes one UTF-8 sequence a turn. The bytes C3 A9 have one extra byte: C3 leaves 3, and (3 <<
  // 6) | 0x29 is 0xE9, which fits. E2 82 AC gives 0x20AC, past 0xFF, and becomes '?'.
  std::vector<uint8_t> out;
  for (size_t i = 0; i < utf8.size();) {
    const uint8_t lead = uint8_t(utf8[i]);
    const size_t extra = lead < 0x80         ? 0
                         : (lead >> 5) == 6  ? 1
                         : (lead >> 4) == 14 ? 2
                         : (lead >> 3) == 30 ? 3
                                             : 0;
    uint32_t code = extra == 0   ? lead
                    : extra == 1 ? (lead & 0x1Fu)
                    : extra == 2 ? (lead & 0x0Fu)
                                 : (lead & 0x07u);
    size_t k = 1;
    for (; k <= extra && i + k < utf8.size() && (uint8_t(utf8[i + k]) & 0xC0) == 0x80; ++k)
      code = (code << 6) | (uint8_t(utf8[i + k]) & 0x3Fu);
    // k reaches extra + 1 only when no continuation byte is missing. A sequence cut short gives
    // one '?' for the bytes it had, and a stray continuation byte gives one for itself.
    out.push_back(k == extra + 1 && code < 0x100 && (lead < 0x80 || extra > 0) ? uint8_t(code)
                                                                               : uint8_t('?'));
    i += k;
  }
  return out;
}

// A steady clock, so setting the system time neither stretches nor cuts a deadline.
int64_t NowMs() {
  return std::chrono::duration_cast<std::chrono::milliseconds>(
             std::chrono::steady_clock::now().time_since_epoch())
      .count();
}

// What a wait looks for, handed to the predicates through Xlib's XPointer. m_Property counts only
// for property notices; a selection notice is matched by its requestor.
struct WaitMatch {
  int m_Type;
  Window m_Window;
  ::Atom m_Property;
};

// XCheckIfEvent removes only the event this accepts and leaves the others queued, so a request
// that arrives during a wait is still there for the next Pump.
Bool Matches(Display*, XEvent* event, XPointer argument) {
  const auto* want = reinterpret_cast<const WaitMatch*>(argument);
  if (event->type != want->m_Type) return False;
  if (want->m_Type == SelectionNotify) return event->xselection.requestor == want->m_Window ? True : False;
  // Our own reads delete the property and raise PropertyNotify too; only a new value counts.
  if (want->m_Type == PropertyNotify) {
    return event->xproperty.window == want->m_Window && event->xproperty.atom == want->m_Property &&
                   event->xproperty.state == PropertyNewValue
               ? True
               : False;
  }
  return False;
}

}  // namespace

// One INCR send under way. m_Data is a copy, so the reader gets consistent bytes even if the
// clipboard changes meanwhile. m_Started is renewed with each piece, which makes the time limit
// one on stalling and not on the whole transfer.
struct X11Selection::Transfer {
  Window m_Requestor;
  ::Atom m_Property;
  ::Atom m_Type;
  std::vector<uint8_t> m_Data;
  size_t m_Sent = 0;
  int64_t m_Started = 0;
};

X11Selection* X11Selection::Get() {
  if (g_pSelection != nullptr || g_bTried) return g_pSelection;
  const std::string name = SdlDisplayName();
  if (name.empty()) return nullptr;  // SDL may start its X11 video later: ask again then
  g_bTried = true;
  Display* display = XOpenDisplay(name.c_str());
  if (display == nullptr) return nullptr;
  // Never mapped: the window exists to own the selection and to receive the properties that
  // answers come in.
  const Window window = XCreateSimpleWindow(display, DefaultRootWindow(display), 0, 0, 1, 1, 0, 0, 0);
  // ServerTime and the piecewise reads in Convert wait for these notices.
  XSelectInput(display, window, PropertyChangeMask);
  g_pSelection = new X11Selection(display, window);
  return g_pSelection;
}

X11Selection* X11Selection::GetIfOpen() { return g_pSelection; }

// Pointers handed out by Get are dead after this. The next Get may open a new connection.
void X11Selection::Shutdown() {
  delete g_pSelection;
  g_pSelection = nullptr;
  g_bTried = false;
}

// Takes over the connection and the window; the destructor releases both.
X11Selection::X11Selection(void* display, unsigned long window) : m_pDisplay(display), m_Window(window) {
  Display* d = D(m_pDisplay);
  m_Clipboard = Intern("CLIPBOARD");
  m_Targets = Intern("TARGETS");
  m_Utf8 = Intern("UTF8_STRING");
  m_Text8 = Intern("TEXT");
  m_Incr = Intern("INCR");
  m_Timestamp = Intern("TIMESTAMP");
  m_Multiple = Intern("MULTIPLE");
  m_Property = Intern("TROVEL_SELECTION");
  m_AtomType = XA_ATOM;
  long largest = XExtendedMaxRequestSize(d);
  if (largest == 0) largest = XMaxRequestSize(d);
  // Four bytes a unit; room for the request's own header.
  const size_t requestBytes = size_t(std::max(largest, 0L)) * 4;
  // A limit of 65535 units is 262140 bytes, which leaves pieces of 261884. Larger limits are
  // capped at 262144, and a limit of 8192 bytes or less gives 4096.
  m_ChunkBytes = std::clamp<size_t>(requestBytes > 8192 ? requestBytes - 256 : 4096, 4096, size_t(256) << 10);
  int error = 0;
  // XFixes also reports a change between two other clients. Without it SelectionClear tells only
  // of our own loss, and GetTargets has to compare owner windows.
  if (XFixesQueryExtension(d, &m_FixesEvent, &error)) {
    XFixesSelectSelectionInput(d, m_Window, m_Clipboard,
                               XFixesSetSelectionOwnerNotifyMask | XFixesSelectionWindowDestroyNotifyMask |
                                   XFixesSelectionClientCloseNotifyMask);
  } else {
    m_FixesEvent = -1;
  }
  XFlush(d);
}

X11Selection::~X11Selection() {
  for (Transfer* transfer : m_Transfers) delete transfer;
  Display* d = D(m_pDisplay);
  // The server drops the window's ownership of the selection along with it.
  XDestroyWindow(d, m_Window);
  XCloseDisplay(d);
}

unsigned long X11Selection::Intern(const std::string& name) {
  return XInternAtom(D(m_pDisplay), name.c_str(), False);
}

std::string X11Selection::AtomName(unsigned long atom) {
  if (atom == None) return "";
  std::string name;
  // The atom may come from another client and name nothing; the error is then trapped and the name
  // stays empty.
  TrappedErrors trap(D(m_pDisplay));
  if (char* text = XGetAtomName(D(m_pDisplay), atom)) {
    name = text;
    XFree(text);
  }
  return name;
}

// Waits up to kWaitMilliseconds for a matching event and stores it in out, which must point to an
// XEvent. Other events stay queued and are not handled here.
bool X11Selection::WaitFor(int type, unsigned long window, unsigned long property, void* out) {
  Display* d = D(m_pDisplay);
  WaitMatch want{type, window, property};
  const int64_t deadline = NowMs() + kWaitMilliseconds;
  XFlush(d);
  for (;;) {
    // Looked at before each poll, because poll sees only the socket and not events Xlib has
    // already read.
    if (XCheckIfEvent(d, static_cast<XEvent*>(out), &Matches, reinterpret_cast<XPointer>(&want))) return true;
    const int64_t left = deadline - NowMs();
    if (left <= 0) return false;
    pollfd fd{ConnectionNumber(d), POLLIN, 0};
    // Unrelated traffic wakes this too, so the time left is worked out afresh each turn.
    poll(&fd, 1, int(left));
  }
}

unsigned long X11Selection::ServerTime() {
  // A change of one of our own properties tells the server's time.
  Display* d = D(m_pDisplay);
  // Appending no bytes keeps the value as it is but still raises the notice that carries the time.
  XChangeProperty(d, m_Window, m_Property, XA_STRING, 8, PropModeAppend, nullptr, 0);
  XEvent event;
  WaitMatch want{PropertyNotify, m_Window, m_Property};
  const int64_t deadline = NowMs() + kWaitMilliseconds;
  XFlush(d);
  for (;;) {
    if (XCheckIfEvent(
            d, &event,
            [](Display*, XEvent* e, XPointer a) -> Bool {
              const auto* w = reinterpret_cast<const WaitMatch*>(a);
              return e->type == PropertyNotify && e->xproperty.window == w->m_Window &&
                             e->xproperty.atom == w->m_Property
                         ? True
                         : False;
            },
            reinterpret_cast<XPointer>(&want))) {
      return event.xproperty.time;
    }
    const int64_t left = deadline - NowMs();
    // AnswerRequest takes an m_OwnedSince of CurrentTime as unknown and then refuses no request
    // for its time.
    if (left <= 0) return CurrentTime;
    pollfd fd{ConnectionNumber(d), POLLIN, 0};
    poll(&fd, 1, int(left));
  }
}

// Replaces what is offered and takes the selection; false when the server names another owner
// afterwards.
bool X11Selection::Own(const std::string& utf8Text, bool hasText,
                       const std::map<std::string, std::vector<uint8_t>>& formats) {
  Display* d = D(m_pDisplay);
  // Must come before the new content is stored: a SelectionClear still queued from an earlier loss
  // would otherwise wipe it.
  Pump();
  m_Text = utf8Text;
  m_bHasText = hasText;
  m_Formats = formats;
  m_OwnedSince = ServerTime();
  XSetSelectionOwner(d, m_Clipboard, m_Window, m_OwnedSince);
  // The request has no reply, and the server ignores one whose time is out of date, so the owner
  // is asked back.
  m_bOwner = XGetSelectionOwner(d, m_Clipboard) == m_Window;
  ForgetForeign();
  XFlush(d);
  return m_bOwner;
}

// Makes the next GetTargets ask the owner again, and Fetch after it.
void X11Selection::ForgetForeign() {
  m_bForeignTargetsRead = false;
  m_bForeignTargetsOk = false;
  m_ForeignTargets.clear();
  m_ForeignData.clear();
  m_ForeignOwner = 0;
}

// Handles what has arrived without waiting for more, then drops stalled transfers.
void X11Selection::Pump() {
  Display* d = D(m_pDisplay);
  while (XPending(d) > 0) {
    XEvent event;
    XNextEvent(d, &event);
    Handle(&event);
  }
  // A reader that went away mid-transfer never deletes its property again.
  const int64_t now = NowMs();
  for (auto it = m_Transfers.begin(); it != m_Transfers.end();) {
    if (now - (*it)->m_Started > kTransferSeconds * 1000) {
      delete *it;
      it = m_Transfers.erase(it);
    } else {
      ++it;
    }
  }
}

void X11Selection::Handle(void* raw) {
  XEvent* event = static_cast<XEvent*>(raw);
  Display* d = D(m_pDisplay);
  switch (event->type) {
    case SelectionRequest:
      AnswerRequest(event);
      return;
    case SelectionClear:
      if (event->xselectionclear.window == m_Window && event->xselectionclear.selection == m_Clipboard) {
        m_bOwner = false;
        m_Text.clear();
        m_Formats.clear();
        ++m_ForeignChanges;
        ForgetForeign();
      }
      return;
    case PropertyNotify: {
      // Deleting the property is how an INCR reader says it took the last piece and wants another.
      if (event->xproperty.state != PropertyDelete) return;
      for (auto it = m_Transfers.begin(); it != m_Transfers.end(); ++it) {
        Transfer* t = *it;
        if (t->m_Requestor != event->xproperty.window || t->m_Property != event->xproperty.atom) continue;
        // With pieces of 261884, 600000 bytes go out as 261884, 261884, 76232 and then 0.
        const size_t piece = std::min(m_ChunkBytes, t->m_Data.size() - t->m_Sent);
        {
          TrappedErrors trap(d);
          XChangeProperty(d, t->m_Requestor, t->m_Property, t->m_Type, 8, PropModeReplace,
                          t->m_Data.data() + t->m_Sent, int(piece));
        }
        t->m_Sent += piece;
        t->m_Started = NowMs();
        if (piece == 0) {  // the empty piece ends the transfer
          delete t;
          m_Transfers.erase(it);
        }
        XFlush(d);
        return;
      }
      return;
    }
    default:
      break;
  }
  // The extension's event numbers are assigned by the server at run time, so they cannot be case
  // labels.
  if (m_FixesEvent >= 0 && event->type == m_FixesEvent + XFixesSelectionNotify) {
    const auto* notice = reinterpret_cast<XFixesSelectionNotifyEvent*>(event);
    if (notice->selection == m_Clipboard && notice->owner != m_Window) {
      // Losing the selection can count twice, here and at SelectionClear: the number shows that
      // something changed, not how often.
      ++m_ForeignChanges;
      ForgetForeign();
    }
  }
}

// Writes the data into the requestor's property first and sends the notice last, since the notice
// tells the reader to look. A refusal is sent as well, so that the asker need not wait in vain.
void X11Selection::AnswerRequest(void* raw) {
  const XSelectionRequestEvent& request = static_cast<XEvent*>(raw)->xselectionrequest;
  Display* d = D(m_pDisplay);
  XSelectionEvent reply{};
  reply.type = SelectionNotify;
  reply.display = d;
  reply.requestor = request.requestor;
  reply.selection = request.selection;
  reply.target = request.target;
  reply.time = request.time;
  // Old clients name no property: the target is then the property.
  reply.property = request.property != None ? request.property : request.target;
  // A request dated before we became owner was meant for the previous one. Owned since 5000, a
  // request at 4990 is refused; one at 5000 or with CurrentTime is answered.
  const bool current =
      m_bOwner && request.selection == m_Clipboard &&
      (request.time == CurrentTime || m_OwnedSince == CurrentTime || request.time >= m_OwnedSince);
  TrappedErrors trap(d);
  const std::vector<uint8_t>* bytes = nullptr;
  std::vector<uint8_t> text;
  ::Atom type = request.target;
  bool answered = false;
  if (current && request.target == m_Targets) {
    // Xlib takes 32-bit property items as an array of long, even where a long has 8 bytes.
    std::vector<long> atoms{long(m_Targets), long(m_Timestamp)};
    if (m_bHasText) {
      atoms.push_back(long(m_Utf8));
      atoms.push_back(long(m_Text8));
      atoms.push_back(long(XA_STRING));
    }
    for (const auto& format : m_Formats) atoms.push_back(long(Intern(format.first)));
    XChangeProperty(d, request.requestor, reply.property, XA_ATOM, 32, PropModeReplace,
                    reinterpret_cast<const unsigned char*>(atoms.data()), int(atoms.size()));
    answered = true;
  } else if (current && request.target == m_Timestamp) {
    const long time = long(m_OwnedSince);
    XChangeProperty(d, request.requestor, reply.property, XA_INTEGER, 32, PropModeReplace,
                    reinterpret_cast<const unsigned char*>(&time), 1);
    answered = true;
  } else if (current && (request.target == m_Utf8 || request.target == m_Text8) && m_bHasText) {
    // TEXT may come in any encoding: ours is UTF-8.
    text.assign(m_Text.begin(), m_Text.end());
    // The type tells the reader the encoding it got, also when it asked for TEXT.
    type = m_Utf8;
    bytes = &text;
  } else if (current && request.target == XA_STRING && m_bHasText) {
    text = Latin1(m_Text);
    bytes = &text;
  } else if (current && request.target != m_Multiple && request.target != None) {
    // m_Formats is keyed by target name, so the atom is turned back into its name for the lookup.
    const std::string name = AtomName(request.target);
    auto it = m_Formats.find(name);
    if (it != m_Formats.end()) bytes = &it->second;
  }
  if (bytes != nullptr) {
    if (bytes->size() <= m_ChunkBytes) {
      XChangeProperty(d, request.requestor, reply.property, type, 8, PropModeReplace, bytes->data(),
                      int(bytes->size()));
    } else {
      // Too large for one request: the reader takes it piece by piece, deleting each.
      auto* transfer = new Transfer{request.requestor, reply.property, type, *bytes, 0, NowMs()};
      // Must precede the INCR property: the reader's deletion of it starts the first piece, and
      // the notice comes only to those who selected it.
      XSelectInput(d, request.requestor, PropertyChangeMask);
      const long size = long(bytes->size());
      XChangeProperty(d, request.requestor, reply.property, m_Incr, 32, PropModeReplace,
                      reinterpret_cast<const unsigned char*>(&size), 1);
      m_Transfers.push_back(transfer);
    }
    answered = true;
  }
  // A property of None is the protocol's refusal.
  if (!answered) reply.property = None;
  XSendEvent(d, request.requestor, False, NoEventMask, reinterpret_cast<XEvent*>(&reply));
}

// Appends the value to bytes and deletes the property as it is read. False when the property is
// absent or the total would pass kLargestRead; type is set in both cases, and None tells absence
// from excess.
bool X11Selection::ReadProperty(unsigned long property, std::vector<uint8_t>* bytes, unsigned long* type) {
  Display* d = D(m_pDisplay);
  ::Atom actual = None;
  int format = 0;
  unsigned long count = 0, after = 0;
  unsigned char* data = nullptr;
  if (XGetWindowProperty(d, m_Window, property, 0, LONG_MAX / 4, True, AnyPropertyType, &actual, &format,
                         &count, &after, &data) != Success) {
    return false;
  }
  // 32-bit items come as longs.
  const size_t unit = format == 32 ? sizeof(long) : format == 16 ? sizeof(short) : 1;
  // The division comes first so that count * unit cannot overflow in the sum after it.
  bool ok = actual != None && count <= kLargestRead / unit && bytes->size() + count * unit <= kLargestRead;
  if (ok && data != nullptr) bytes->insert(bytes->end(), data, data + count * unit);
  if (data != nullptr) XFree(data);
  *type = actual;
  return ok;
}

// Asks the owner to convert the selection to target and blocks until the data is complete, refused
// or late.
bool X11Selection::Convert(unsigned long target, std::vector<uint8_t>* bytes, unsigned long* type) {
  Display* d = D(m_pDisplay);
  bytes->clear();
  // Removes any leftover, so that an old value is not read as this answer.
  XDeleteProperty(d, m_Window, m_Property);
  XConvertSelection(d, m_Clipboard, target, m_Property, m_Window, CurrentTime);
  XEvent event;
  if (!WaitFor(SelectionNotify, m_Window, 0, &event) || event.xselection.property == None) return false;
  if (!ReadProperty(m_Property, bytes, type)) return false;
  if (*type != m_Incr) return true;
  // Piece by piece: each read deletes the property, which asks the owner for the next one. The
  // notice of the INCR property itself may still be queued: it is no piece.
  bytes->clear();
  XSync(d, False);
  WaitMatch stale{PropertyNotify, m_Window, m_Property};
  while (XCheckIfEvent(d, &event, &Matches, reinterpret_cast<XPointer>(&stale))) {
  }
  for (;;) {
    // The time limit applies to each wait, so a long transfer may take more than kWaitMilliseconds
    // in all.
    if (!WaitFor(PropertyNotify, m_Window, m_Property, &event)) return false;
    const size_t before = bytes->size();
    unsigned long pieceType = None;
    if (!ReadProperty(m_Property, bytes, &pieceType)) {
      if (pieceType == None) continue;  // gone already: a notice of an earlier change
      return false;
    }
    XFlush(d);
    // An empty piece marks the end. Its type replaces INCR as the type reported.
    if (bytes->size() == before) {
      *type = pieceType;
      return true;
    }
  }
}

// Lists the target names another client offers. False when we are the owner, when there is none,
// or when it gave no list of atoms.
bool X11Selection::GetTargets(std::vector<std::string>* targets) {
  if (m_bOwner) return false;
  Display* d = D(m_pDisplay);
  // Queued owner changes are handled first, so that they drop the cache before it is used.
  Pump();
  const Window owner = XGetSelectionOwner(d, m_Clipboard);
  if (owner == None) return false;
  if (owner != m_ForeignOwner) ForgetForeign();
  m_ForeignOwner = owner;
  if (!m_bForeignTargetsRead) {
    // Set before asking, so a failure is kept as well: an owner that does not answer costs the
    // wait once, not at each call.
    m_bForeignTargetsRead = true;
    std::vector<uint8_t> bytes;
    unsigned long type = None;
    m_bForeignTargetsOk = Convert(m_Targets, &bytes, &type) && type == XA_ATOM;
    if (m_bForeignTargetsOk) {
      const size_t n = bytes.size() / sizeof(long);
      for (size_t i = 0; i < n; ++i) {
        long atom = 0;
        // Copied out because a byte buffer is not accessed as longs directly.
        std::memcpy(&atom, bytes.data() + i * sizeof(long), sizeof atom);
        m_ForeignTargets.push_back(AtomName(static_cast<unsigned long>(atom)));
      }
    }
  }
  *targets = m_ForeignTargets;
  return m_bForeignTargetsOk;
}

bool X11Selection::Fetch(const std::string& target, std::vector<uint8_t>* bytes) {
  std::vector<std::string> targets;
  if (!GetTargets(&targets)) return false;
  // Only targets the owner listed are asked for, which spares a round trip for the rest.
  if (std::find(targets.begin(), targets.end(), target) == targets.end()) return false;
  // Looked up only after GetTargets, which may have emptied this cache.
  auto cached = m_ForeignData.find(target);
  if (cached == m_ForeignData.end()) {
    std::vector<uint8_t> data;
    unsigned long type = None;
    const bool ok = Convert(Intern(target), &data, &type);
    // A failed conversion is stored too and is not tried again until the owner changes.
    cached = m_ForeignData.emplace(target, std::make_pair(ok, std::move(data))).first;
  }
  if (!cached->second.first) return false;
  *bytes = cached->second.second;
  return true;
}

}  // namespace port
