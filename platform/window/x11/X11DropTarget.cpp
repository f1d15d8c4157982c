/*
 * Receives XDND drops onto one window. Client messages from the drag source drive Enter, Position,
 * Leave and Drop, and the first Position or Drop with a usable type starts one selection
 * conversion into a property on the window. The answer arrives as a SelectionNotify, or as a run
 * of PropertyNotify pieces when the owner announces INCR, all under a timeout timer. FinishFetch
 * turns the bytes into a file list or text. DeliverPending holds back position and drop notices
 * while a fetch runs, then queues them to the listener, whose answers go back to the source as
 * XdndStatus and XdndFinished.
 */
#include "platform/window/x11/X11DropTarget.h"

#include <algorithm>
#include <utility>

#include "platform/window/WindowListener.h"
#include "platform/window/WindowSystem.h"
#include "platform/window/x11/X11Window.h"

#include <X11/Xatom.h>

namespace platform {

namespace {

// The highest protocol version handled. It is announced in XdndAware, and Enter ignores sources
// that speak a newer one.
constexpr int kProtocolVersion = 5;
constexpr uint32_t kFetchTimeoutMs = 3000;
// Dropped data beyond this is refused rather than held in memory.
constexpr size_t kMaxDataBytes = 64u << 20;

}  // namespace

X11DropTarget::X11DropTarget(X11Window& window)
    : m_window(window), m_display(window.m_display), m_atoms(*window.m_shared.atoms) {
  // Xlib takes format-32 property data as longs, hence a long rather than an int.
  const long version = kProtocolVersion;
  XChangeProperty(m_display, window.Handle(), m_atoms.xdndAware, XA_ATOM, 32, PropModeReplace,
                  reinterpret_cast<const unsigned char*>(&version), 1);
}

X11DropTarget::~X11DropTarget() {
  // The timer callback captures this, so it must be stopped before the object goes away.
  if (m_fetchTimeout) m_window.System().KillTimer(m_fetchTimeout);
}

bool X11DropTarget::HandleClientMessage(const XClientMessageEvent& event) {
  // Every XDND message uses the 32-bit format. Returning false leaves other messages to other
  // handlers.
  if (event.format != 32) return false;
  const Atom type = event.message_type;
  if (type == m_atoms.xdndEnter) {
    Enter(event);
  } else if (type == m_atoms.xdndPosition) {
    // Messages from any window other than the current source are ignored, and so is everything
    // before an accepted Enter, because m_source is then 0.
    if (::Window(event.data.l[0]) == m_source) Position(event);
  } else if (type == m_atoms.xdndLeave) {
    if (::Window(event.data.l[0]) == m_source) Leave();
  } else if (type == m_atoms.xdndDrop) {
    if (::Window(event.data.l[0]) == m_source) Drop(event);
  } else {
    return false;
  }
  return true;
}

void X11DropTarget::Enter(const XClientMessageEvent& event) {
  Reset();
  // Bits 24 to 31 of the second word carry the version: 0x05000001 is version 5 with bit 0 set.
  const int version = int((unsigned long)event.data.l[1] >> 24);
  if (version > kProtocolVersion) return;
  m_source = ::Window(event.data.l[0]);
  m_version = version;
  std::vector<Atom> offered;
  // Bit 0 means the source has more than three types, listed in its XdndTypeList property.
  // Otherwise words 2 to 4 hold up to three types, with 0 marking an unused word.
  if (event.data.l[1] & 1) {
    offered = ReadTypeList(m_source);
  } else {
    for (int i = 2; i <= 4; ++i) {
      if (event.data.l[i] != 0) offered.push_back(Atom(event.data.l[i]));
    }
  }
  // A file list wins over text, as the same data offered both ways is the files.
  for (Atom wanted : { m_atoms.uriList, m_atoms.utf8String, m_atoms.textPlainUtf8, m_atoms.textPlain }) {
    if (std::find(offered.begin(), offered.end(), wanted) != offered.end()) {
      m_chosenType = wanted;
      break;
    }
  }
}

void X11DropTarget::Position(const XClientMessageEvent& event) {
  // The root position is packed as x in the high 16 bits and y in the low 16 bits, so 0x00640032
  // is (100, 50).
  const IntPoint root { int((unsigned long)event.data.l[2] >> 16), int(event.data.l[2] & 0xFFFF) };
  m_lastPosition = m_window.ScreenToClient(root);
  m_pendingPosition = m_lastPosition;
  // Word 3 holds the timestamp for the conversion. The fetch starts only once per drag, and not at
  // all without a chosen type.
  if (m_fetch == Fetch::NotStarted && m_chosenType != 0) StartFetch(Time(event.data.l[3]));
  DeliverPending();
}

void X11DropTarget::Leave() {
  m_window.Queue([](Window& window) { window.Listener().WindowDragLeave(); });
  Reset();
}

void X11DropTarget::Drop(const XClientMessageEvent& event) {
  m_dropPending = true;
  // In a drop message the timestamp sits in word 2 instead.
  if (m_fetch == Fetch::NotStarted && m_chosenType != 0) StartFetch(Time(event.data.l[2]));
  DeliverPending();
}

void X11DropTarget::StartFetch(Time time) {
  XConvertSelection(m_display, m_atoms.xdndSelection, m_chosenType, m_atoms.dropProperty, m_window.Handle(), time);
  m_fetch = Fetch::Waiting;
  m_fetchTimeout = m_window.System().SetTimer(kFetchTimeoutMs, [this](TimerId) { FinishFetch(false); });
}

void X11DropTarget::HandleSelectionNotify(const XSelectionEvent& event) {
  if (m_fetch != Fetch::Waiting || event.selection != m_atoms.xdndSelection) return;
  // A property of 0 means the owner refused the conversion.
  if (event.property == 0) return FinishFetch(false);
  const std::optional<PropertyValue> value = TakeProperty();
  // A truncated value, larger than kMaxDataBytes, is refused rather than cut.
  if (!value || value->truncated) return FinishFetch(false);
  if (value->type == m_atoms.incr) {
    // Large data comes in pieces, each announced by a new value of the property.
    m_fetch = Fetch::Incremental;
    return;
  }
  m_bytes = value->bytes;
  FinishFetch(true);
}

void X11DropTarget::HandlePropertyNotify(const XPropertyEvent& event) {
  if (m_fetch != Fetch::Incremental || event.atom != m_atoms.dropProperty || event.state != PropertyNewValue) return;
  const std::optional<PropertyValue> value = TakeProperty();
  if (!value || value->truncated) return FinishFetch(false);
  // TakeProperty deleted the property, which lets the source put the next piece.
  m_bytes += value->bytes;
  if (m_bytes.size() > kMaxDataBytes) return FinishFetch(false);
  // An empty piece ends the incremental transfer.
  if (value->bytes.empty()) FinishFetch(true);
}

std::optional<X11DropTarget::PropertyValue> X11DropTarget::TakeProperty() {
  // Text comes in 8-bit units; wider formats only announce incremental transfers.
  return TakeTextProperty(m_display, m_window.Handle(), m_atoms.dropProperty, kMaxDataBytes);
}

void X11DropTarget::FinishFetch(bool succeeded) {
  if (m_fetchTimeout) m_window.System().KillTimer(std::exchange(m_fetchTimeout, 0));
  m_fetch = Fetch::Done;
  // On failure the data stays empty, so the listener still gets the drag or drop, with no files
  // and no text.
  m_data = {};
  if (succeeded) {
    if (m_chosenType == m_atoms.uriList) {
      m_data.files = ParseUriList(m_bytes);
    } else {
      m_data.text = DecodeDroppedText(m_bytes);
    }
  }
  m_bytes.clear();
  DeliverPending();
}

void X11DropTarget::DeliverPending() {
  // While a fetch runs nothing is queued. Each new position replaces the held one, so only the
  // latest produces a WindowDragOver afterwards.
  if (m_fetch == Fetch::Waiting || m_fetch == Fetch::Incremental) return;
  const ::Window source = m_source;
  if (m_pendingPosition) {
    const IntPoint at = *std::exchange(m_pendingPosition, std::nullopt);
    // The source and data are copied into the call, because Reset can clear the members before the
    // queued call runs.
    m_window.Queue([this, source, data = m_data, at](Window& window) {
      const bool accepted = window.Listener().WindowDragOver(data, at.x, at.y);
      SendStatus(source, accepted);
    });
  }
  if (m_dropPending) {
    const IntPoint at = m_lastPosition;
    const int version = m_version;
    m_window.Queue([this, source, version, data = m_data, at](Window& window) {
      const bool accepted = window.Listener().WindowDrop(data, at.x, at.y);
      SendFinished(source, version, accepted);
    });
    // The drop ends the drag. The queued call carries its own copies of everything it needs.
    Reset();
  }
}

void X11DropTarget::SendStatus(::Window source, bool accepted) {
  // Bit 1: send every position, since targets differ from point to point.
  Send(source, m_atoms.xdndStatus, (accepted ? 1 : 0) | 2, 0, 0, accepted ? long(m_atoms.xdndActionLink) : 0);
}

void X11DropTarget::SendFinished(::Window source, int version, bool accepted) {
  // Never the move the source may have proposed: a source that hears "move"
  // deletes its originals.
  if (version >= 5) {
    // Version 5 adds the accepted flag and action to XdndFinished; older sources get only the
    // target window.
    Send(source, m_atoms.xdndFinished, accepted ? 1 : 0, accepted ? long(m_atoms.xdndActionLink) : 0, 0, 0);
  } else {
    Send(source, m_atoms.xdndFinished, 0, 0, 0, 0);
  }
}

void X11DropTarget::Send(::Window source, Atom type, long l1, long l2, long l3, long l4) {
  XEvent message {};
  message.xclient.type = ClientMessage;
  message.xclient.display = m_display;
  message.xclient.window = source;
  message.xclient.message_type = type;
  message.xclient.format = 32;
  message.xclient.data.l[0] = long(m_window.Handle());
  message.xclient.data.l[1] = l1;
  message.xclient.data.l[2] = l2;
  message.xclient.data.l[3] = l3;
  message.xclient.data.l[4] = l4;
  X11ErrorTrap trap(m_display);  // the source may be gone
  XSendEvent(m_display, source, False, NoEventMask, &message);
}

std::vector<Atom> X11DropTarget::ReadTypeList(::Window source) {
  std::vector<Atom> types;
  X11ErrorTrap trap(m_display);
  Atom type = 0;
  int format = 0;
  unsigned long count = 0;
  unsigned long after = 0;
  unsigned char* data = nullptr;
  // Reads up to 256 atoms, counted in 32-bit units. The property is left in place, because it
  // belongs to the source window.
  if (XGetWindowProperty(m_display, source, m_atoms.xdndTypeList, 0, 256, False, XA_ATOM, &type, &format, &count,
                         &after, &data) == Success &&
      data) {
    // A property of any other type or format yields an empty list, so no type is chosen.
    if (type == XA_ATOM && format == 32) {
      const Atom* atoms = reinterpret_cast<const Atom*>(data);
      types.assign(atoms, atoms + count);
    }
    XFree(data);
  }
  return types;
}

void X11DropTarget::Reset() {
  if (m_fetchTimeout) m_window.System().KillTimer(std::exchange(m_fetchTimeout, 0));
  m_source = 0;
  m_version = 0;
  m_chosenType = 0;
  m_fetch = Fetch::NotStarted;
  m_bytes.clear();
  m_data = {};
  m_pendingPosition.reset();
  m_dropPending = false;
}

}  // namespace platform
