/*
 * Serves the X CLIPBOARD selection through a hidden InputOnly window. To read, Ask deletes the
 * property and requests a conversion. WaitForAnswer then takes only this clipboard's events off
 * the connection and feeds them to Handle until m_incoming.waiting clears or time runs out.
 * SelectionNotify goes to Receive, and, in an INCR transfer, each new value of the property goes
 * to ReceivePiece. To own, SetText takes the selection at a server timestamp and keeps the text as
 * UTF-8. Requests go through Answer and Offer, and text larger than m_chunkSize is sent in pieces
 * tracked in m_outgoing, one piece each time the requestor deletes its property.
 */
#include "platform/window/x11/X11Clipboard.h"

#include <poll.h>

#include <algorithm>

#include "platform/base/TimerService.h"

#include <X11/Xatom.h>

namespace platform {

namespace {

// An owner that has not answered by then is taken to hold nothing.
constexpr int64_t kAnswerTimeoutMs = 2000;
// A menu asks what the clipboard offers before it opens: it waits no longer.
constexpr int64_t kTargetsTimeoutMs = 250;
// An answer (text or any other target) beyond this is refused rather than held in memory.
constexpr size_t kMaxTextBytes = 64u << 20;
constexpr size_t kLargestChunk = 256u << 10;
// A requestor that has not asked for the next piece by then has gone away.
constexpr int64_t kStalledTransferMs = 30000;

std::string ToLatin1(std::u16string_view text) {
  std::string latin1;
  latin1.reserve(text.size());
  // Characters above U+00FF become '?': é (0xE9) is kept, € (U+20AC) is not.
  for (char16_t c : text) latin1.push_back(c <= 0xFF ? char(c) : '?');
  return latin1;
}

UnicodeString FromLatin1(std::string_view bytes) {
  UnicodeString text;
  text.reserve(bytes.size());
  // Cast through unsigned char so bytes 0x80 to 0xFF map to U+0080 to U+00FF instead of going
  // negative.
  for (char c : bytes) text.push_back(char16_t(static_cast<unsigned char>(c)));
  return text;
}

// Programs on X end lines with LF alone; a CR LF pair or a lone CR would
// reach them as a stray CR.
UnicodeString WithLineFeeds(std::u16string_view text) {
  UnicodeString out;
  out.reserve(text.size());
  for (size_t i = 0; i < text.size(); ++i) {
    if (text[i] != u'\r') {
      out.push_back(text[i]);
      continue;
    }
    out.push_back(u'\n');
    // A CR followed by LF yields one LF. "a\r\nb\rc" becomes "a\nb\nc".
    if (i + 1 < text.size() && text[i + 1] == u'\n') ++i;
  }
  return out;
}

size_t LargestPiece(Display* display) {
  long words = XExtendedMaxRequestSize(display);
  // XExtendedMaxRequestSize gives 0 when the server lacks big requests, and then the plain limit
  // applies. Both are counted in 4-byte units.
  if (words <= 0) words = XMaxRequestSize(display);
  // Room for the request's own header.
  return std::min(kLargestChunk, size_t(words) * 4 - 128);
}

}  // namespace

X11Clipboard::X11Clipboard(X11Shared& shared)
    : m_display(shared.display),
      m_clipboard(shared.atoms->clipboard),
      m_targets(shared.atoms->targets),
      m_utf8(shared.atoms->utf8String),
      m_text(shared.atoms->text),
      m_incr(shared.atoms->incr),
      m_property(shared.atoms->clipboardProperty),
      m_stamp(shared.atoms->clipboardStamp),
      m_chunkSize(LargestPiece(shared.display)) {
  XSetWindowAttributes attributes {};
  attributes.event_mask = PropertyChangeMask;
  // Selects property changes, which INCR reads and ServerTime both need.
  m_window = XCreateWindow(m_display, shared.root, -10, -10, 1, 1, 0, CopyFromParent, InputOnly, CopyFromParent,
                           CWEventMask, &attributes);
}

X11Clipboard::~X11Clipboard() {
  // Stops listening on requestors' windows for transfers left unfinished; the trap absorbs errors
  // from windows already gone.
  for (const Outgoing& transfer : m_outgoing) {
    X11ErrorTrap trap(m_display);
    if (transfer.requestor != m_window) XSelectInput(m_display, transfer.requestor, NoEventMask);
  }
  XDestroyWindow(m_display, m_window);
}

// ---- reading ----

UnicodeString X11Clipboard::GetText() {
  std::string bytes;
  // UTF8_STRING is tried first. A timeout returns empty at once instead of waiting a second time
  // for STRING, and only a refusal falls back to Latin-1. Trailing NULs are stripped from either.
  switch (Read(m_utf8, bytes)) {
    case ReadResult::Received:
      while (!bytes.empty() && bytes.back() == '\0') bytes.pop_back();
      return Utf8ToUtf16Lenient(bytes);
    case ReadResult::TimedOut: return {};
    case ReadResult::Refused: break;
  }
  if (Read(XA_STRING, bytes) != ReadResult::Received) return {};
  while (!bytes.empty() && bytes.back() == '\0') bytes.pop_back();
  return FromLatin1(bytes);
}

std::optional<std::string> X11Clipboard::GetData(std::string_view mediaType) {
  const std::string name(mediaType);
  std::string bytes;
  // The media type is interned as an atom, creating it if absent. Any result but Received gives
  // nullopt.
  if (Read(XInternAtom(m_display, name.c_str(), False), bytes) != ReadResult::Received) return std::nullopt;
  return bytes;
}

// An owner that names no targets may still hold text: only a paste can tell.
// One that does not answer in time is taken to hold none.
bool X11Clipboard::OffersText() {
  // While owning, the answer comes from the text held here, without a round trip. An owner of 0
  // means nobody holds the clipboard.
  if (m_owning) return !m_ownedUtf8.empty();
  if (XGetSelectionOwner(m_display, m_clipboard) == 0) return false;
  std::vector<Atom> targets;
  switch (ReadTargets(targets)) {
    case ReadResult::Received:
      return std::any_of(targets.begin(), targets.end(),
                         [&](Atom target) { return target == m_utf8 || target == XA_STRING || target == m_text; });
    case ReadResult::Refused: return true;
    case ReadResult::TimedOut: break;
  }
  return false;
}

X11Clipboard::ReadResult X11Clipboard::Read(Atom target, std::string& bytes) {
  const ReadResult result = Await(target, false, kAnswerTimeoutMs);
  if (result == ReadResult::Received) bytes = std::move(m_incoming.bytes);
  return result;
}

X11Clipboard::ReadResult X11Clipboard::ReadTargets(std::vector<Atom>& targets) {
  const ReadResult result = Await(m_targets, true, kTargetsTimeoutMs);
  if (result == ReadResult::Received) targets = std::move(m_incoming.targets);
  return result;
}

X11Clipboard::ReadResult X11Clipboard::Await(Atom target, bool atoms, int64_t timeoutMs) {
  Ask(target, atoms);
  WaitForAnswer(timeoutMs);
  // Still waiting means no final answer came. Clearing the flag makes late events for this request
  // ignored by Receive and ReceivePiece.
  const bool timedOut = m_incoming.waiting;
  m_incoming.waiting = false;
  if (timedOut) return ReadResult::TimedOut;
  return m_incoming.succeeded ? ReadResult::Received : ReadResult::Refused;
}

void X11Clipboard::Ask(Atom target, bool atoms) {
  // A leftover value from an earlier answer could otherwise be taken for this one.
  XDeleteProperty(m_display, m_window, m_property);
  // Resets every other field, so succeeded starts false and the bytes start empty.
  m_incoming = { .waiting = true, .atoms = atoms };
  XConvertSelection(m_display, m_clipboard, target, m_property, m_window, CurrentTime);
}

bool X11Clipboard::IsOurs(const XEvent& event) const {
  if (event.xany.window == m_window) return true;
  if (event.type != PropertyNotify) return false;
  return std::any_of(m_outgoing.begin(), m_outgoing.end(),
                     [&](const Outgoing& transfer) { return transfer.requestor == event.xproperty.window; });
}

// Takes only the selection's events off the connection; the windows' events
// stay queued for the loop. Each step of an answer renews the time limit.
void X11Clipboard::WaitForAnswer(int64_t timeoutMs) {
  int64_t deadline = MonotonicMs() + timeoutMs;
  // A captureless lambda converts to the function pointer XCheckIfEvent takes; `this` travels
  // through the XPointer argument.
  const auto matches = [](Display*, XEvent* event, XPointer self) -> Bool {
    return reinterpret_cast<const X11Clipboard*>(self)->IsOurs(*event);
  };
  while (m_incoming.waiting) {
    XEvent event;
    if (XCheckIfEvent(m_display, &event, matches, reinterpret_cast<XPointer>(this))) {
      Handle(event);
      // Renewing the deadline after each event means a long INCR transfer only needs each step to
      // arrive in time.
      deadline = MonotonicMs() + timeoutMs;
      continue;
    }
    const int64_t left = deadline - MonotonicMs();
    if (left <= 0) return;
    // Flushes queued requests, such as the conversion request, so the owner can see them before
    // the wait on the socket.
    XFlush(m_display);
    pollfd connection { ConnectionNumber(m_display), POLLIN, 0 };
    poll(&connection, 1, int(left));
  }
}

void X11Clipboard::Receive(const XSelectionEvent& event) {
  if (!m_incoming.waiting || event.selection != m_clipboard) return;
  // A property of 0 is the owner's refusal: waiting ends with succeeded false.
  if (event.property == 0) {
    m_incoming.waiting = false;
    return;
  }
  Atom type = 0;
  int format = 0;
  unsigned long count = 0;
  unsigned long after = 0;
  unsigned char* data = nullptr;
  // Reads with length 0 only to learn the type, leaving the value in place.
  XGetWindowProperty(m_display, m_window, m_property, 0, 0, False, AnyPropertyType, &type, &format, &count, &after,
                     &data);
  if (data) XFree(data);
  // A TARGETS answer is read whole as atoms; INCR is not followed for it.
  if (m_incoming.atoms) {
    m_incoming.waiting = false;
    m_incoming.succeeded = TakeAtoms(m_incoming.targets);
    return;
  }
  if (type == m_incr) {
    // Deleting the announcement asks the owner for the first piece.
    m_incoming.incremental = true;
    XDeleteProperty(m_display, m_window, m_property);
    return;
  }
  const std::optional<std::string> value = TakeProperty();
  m_incoming.waiting = false;
  // An unreadable value ends the wait with succeeded false, which Await reports as Refused.
  if (!value) return;
  m_incoming.bytes = *value;
  m_incoming.succeeded = true;
}

void X11Clipboard::ReceivePiece() {
  const std::optional<std::string> piece = TakeProperty();
  // A failed piece, or a total over the limit (for example 63 MiB held plus a 2 MiB piece), resets
  // m_incoming: waiting and succeeded both become false, which gives Refused.
  if (!piece || m_incoming.bytes.size() + piece->size() > kMaxTextBytes) {
    m_incoming = {};
    return;
  }
  // An empty piece marks the end of the transfer.
  if (piece->empty()) {
    m_incoming.waiting = false;
    m_incoming.succeeded = true;
    return;
  }
  m_incoming.bytes += *piece;
}

// The property's 8-bit value, deleted as it is read; nullopt when it cannot
// be read whole or is not text.
std::optional<std::string> X11Clipboard::TakeProperty() {
  std::optional<X11TextProperty> value = TakeTextProperty(m_display, m_window, m_property, kMaxTextBytes);
  // Only format 8 or 0 is accepted, and a truncated value is refused.
  if (!value || value->truncated || (value->format != 8 && value->format != 0)) return std::nullopt;
  return std::move(value->bytes);
}

bool X11Clipboard::TakeAtoms(std::vector<Atom>& atoms) {
  Atom type = 0;
  int format = 0;
  unsigned long count = 0;
  unsigned long after = 0;
  unsigned char* data = nullptr;
  // Reads up to 1024 items and deletes the property as it reads.
  const int status = XGetWindowProperty(m_display, m_window, m_property, 0, 1024, True, AnyPropertyType, &type, &format,
                                        &count, &after, &data);
  const bool read = status == Success && format == 32;
  // Xlib hands 32-bit items as longs.
  if (read && data) atoms.assign(reinterpret_cast<const long*>(data), reinterpret_cast<const long*>(data) + count);
  if (data) XFree(data);
  return read;
}

// ---- owning ----

bool X11Clipboard::SetText(std::u16string_view text) {
  const Time time = ServerTime();
  XSetSelectionOwner(m_display, m_clipboard, m_window, time);
  // XSetSelectionOwner reports nothing itself; only reading the owner back shows whether ownership
  // was taken.
  if (XGetSelectionOwner(m_display, m_clipboard) != m_window) return false;
  m_owning = true;
  m_ownedSince = time;
  // Stored with LF line ends, already in the form every target is made from.
  m_ownedUtf8 = Utf16ToUtf8(WithLineFeeds(text));
  return true;
}

// Selections are taken at a server time, never "now": an empty append to a
// property of our window comes back stamped with it.
Time X11Clipboard::ServerTime() {
  // An empty append changes nothing but still produces a PropertyNotify carrying the server time.
  // XIfEvent blocks until that event comes.
  XChangeProperty(m_display, m_window, m_stamp, XA_STRING, 8, PropModeAppend, nullptr, 0);
  struct Match {
    ::Window window;
    Atom atom;
  } match { m_window, m_stamp };
  const auto stamped = [](Display*, XEvent* event, XPointer arg) -> Bool {
    const auto* wanted = reinterpret_cast<const Match*>(arg);
    return event->type == PropertyNotify && event->xproperty.window == wanted->window &&
           event->xproperty.atom == wanted->atom;
  };
  XEvent event;
  XIfEvent(m_display, &event, stamped, reinterpret_cast<XPointer>(&match));
  return event.xproperty.time;
}

void X11Clipboard::Release(const XSelectionClearEvent& event) {
  // A clear stamped before the current ownership began belongs to an earlier one and is ignored.
  if (event.selection != m_clipboard || event.time < m_ownedSince) return;
  m_owning = false;
  m_ownedUtf8.clear();
}

void X11Clipboard::Answer(const XSelectionRequestEvent& request) {
  // Clients older than the current rules name no property: the target serves as one.
  const Atom property = request.property != 0 ? request.property : request.target;
  // Requests stamped before ownership began are refused, since they asked about an earlier owner.
  const bool current = request.time == CurrentTime || request.time >= m_ownedSince;
  XEvent reply {};
  reply.xselection.type = SelectionNotify;
  reply.xselection.display = m_display;
  reply.xselection.requestor = request.requestor;
  reply.xselection.selection = request.selection;
  reply.xselection.target = request.target;
  reply.xselection.time = request.time;
  X11ErrorTrap trap(m_display);  // the requestor may be gone
  // Offer runs only when every other condition holds. A reply property of 0 tells the requestor
  // the request was refused.
  const bool offered =
      request.selection == m_clipboard && m_owning && current && Offer(request.requestor, property, request.target);
  reply.xselection.property = offered ? property : 0;
  XSendEvent(m_display, request.requestor, False, NoEventMask, &reply);
}

bool X11Clipboard::Offer(::Window requestor, Atom property, Atom target) {
  if (target == m_targets) {
    // TARGETS, UTF8_STRING and STRING are listed as three 32-bit items.
    const Atom targets[] { m_targets, m_utf8, XA_STRING };
    XChangeProperty(m_display, requestor, property, XA_ATOM, 32, PropModeReplace,
                    reinterpret_cast<const unsigned char*>(targets), 3);
    return true;
  }
  if (target == m_utf8) {
    Put(requestor, property, m_utf8, m_ownedUtf8);
    return true;
  }
  if (target == XA_STRING) {
    // STRING is served as Latin-1, with characters beyond it turned into '?'.
    Put(requestor, property, XA_STRING, ToLatin1(Utf8ToUtf16Lenient(m_ownedUtf8)));
    return true;
  }
  return false;
}

void X11Clipboard::Put(::Window requestor, Atom property, Atom type, std::string bytes) {
  // Text that fits in one piece is written in a single replace.
  if (bytes.size() <= m_chunkSize) {
    XChangeProperty(m_display, requestor, property, type, 8, PropModeReplace,
                    reinterpret_cast<const unsigned char*>(bytes.data()), int(bytes.size()));
    return;
  }
  // Large text: announce its size; each deletion of the property by the
  // requestor asks for the next piece.
  const int64_t now = MonotonicMs();
  // A new request on the same window and property replaces its older transfer. Transfers idle
  // longer than kStalledTransferMs are dropped too.
  std::erase_if(m_outgoing, [&](const Outgoing& transfer) {
    return (transfer.requestor == requestor && transfer.property == property) ||
           now - transfer.lastStepMs > kStalledTransferMs;
  });
  // The requestor's deletions must be seen to send each piece; the clipboard's own window already
  // listens.
  if (requestor != m_window) XSelectInput(m_display, requestor, PropertyChangeMask);
  const long size = long(bytes.size());
  // INCR announces the total size as one 32-bit item, which Xlib takes as a long.
  XChangeProperty(m_display, requestor, property, m_incr, 32, PropModeReplace,
                  reinterpret_cast<const unsigned char*>(&size), 1);
  m_outgoing.push_back({ requestor, property, type, std::move(bytes), 0, now });
}

void X11Clipboard::SendNextPiece(const XPropertyEvent& event) {
  auto transfer = std::find_if(m_outgoing.begin(), m_outgoing.end(), [&](const Outgoing& candidate) {
    return candidate.requestor == event.window && candidate.property == event.atom;
  });
  if (transfer == m_outgoing.end()) return;
  // The piece is the smaller of the chunk size and what remains. For 600000 bytes with 262012-byte
  // chunks, the pieces are 262012, 262012, 75976, then 0.
  const size_t size = std::min(m_chunkSize, transfer->bytes.size() - transfer->sent);
  X11ErrorTrap trap(m_display);
  // The last piece is empty: it tells the requestor that the text is complete.
  XChangeProperty(m_display, transfer->requestor, transfer->property, transfer->type, 8, PropModeReplace,
                  reinterpret_cast<const unsigned char*>(transfer->bytes.data() + transfer->sent), int(size));
  transfer->sent += size;
  transfer->lastStepMs = MonotonicMs();
  // The transfer stays recorded until the empty piece has gone out.
  if (size > 0) return;
  if (transfer->requestor != m_window) XSelectInput(m_display, transfer->requestor, NoEventMask);
  m_outgoing.erase(transfer);
}

// ---- events ----

bool X11Clipboard::Handle(const XEvent& event) {
  switch (event.type) {
    case SelectionRequest:
      if (event.xselectionrequest.owner != m_window) return false;
      Answer(event.xselectionrequest);
      return true;
    case SelectionClear:
      if (event.xselectionclear.window != m_window) return false;
      Release(event.xselectionclear);
      return true;
    case SelectionNotify:
      if (event.xselection.requestor != m_window) return false;
      Receive(event.xselection);
      return true;
    case PropertyNotify:
      if (!IsOurs(event)) return false;
      // A deletion may ask for the next outgoing piece. A new value on the clipboard's own
      // property is a piece only while an INCR read is waiting. Any other change on a watched
      // window is still reported as handled.
      if (event.xproperty.state == PropertyDelete) {
        SendNextPiece(event.xproperty);
      } else if (event.xproperty.window == m_window && event.xproperty.atom == m_property && m_incoming.waiting &&
                 m_incoming.incremental) {
        ReceivePiece();
      }
      return true;
    default: return false;
  }
}

}  // namespace platform
