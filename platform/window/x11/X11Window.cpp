#include "platform/window/x11/X11Window.h"

#include <sys/ipc.h>
#include <sys/mman.h>
#include <sys/shm.h>
#include <unistd.h>

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <string>
#include <utility>
#include <vector>

#include "platform/window/x11/X11DropTarget.h"
#include "platform/window/x11/X11Keys.h"
#include "platform/window/x11/X11WindowSystem.h"

#include <X11/Xatom.h>
#include <X11/keysym.h>

namespace platform {

namespace {

constexpr long kEventMask = ExposureMask | KeyPressMask | KeyReleaseMask | ButtonPressMask | ButtonReleaseMask |
                            PointerMotionMask | EnterWindowMask | LeaveWindowMask | FocusChangeMask |
                            StructureNotifyMask | PropertyChangeMask;
constexpr unsigned kPointerGrabMask =
    ButtonPressMask | ButtonReleaseMask | PointerMotionMask | EnterWindowMask | LeaveWindowMask;

TShiftState ModifiersOf(unsigned state) {
  TShiftState shift;
  if (state & ShiftMask) shift.Include(ssShift);
  if (state & ControlMask) shift.Include(ssCtrl);
  if (state & Mod1Mask) shift.Include(ssAlt);
  return shift;
}

// The state in a key event is the one before it; a modifier key counts as down
// in its own press and as up in its own release.
TShiftState KeyModifiersOf(unsigned state, uint16_t key, bool pressed) {
  TShiftState shift = ModifiersOf(state);
  const std::optional<TShiftStateItem> own = key == vk::Shift     ? std::optional(ssShift)
                                             : key == vk::Control ? std::optional(ssCtrl)
                                             : key == vk::Menu    ? std::optional(ssAlt)
                                                                  : std::nullopt;
  if (own) pressed ? shift.Include(*own) : shift.Exclude(*own);
  return shift;
}

std::optional<TMouseButton> MouseButtonOf(unsigned button) {
  switch (button) {
    case Button1: return mbLeft;
    case Button2: return mbMiddle;
    case Button3: return mbRight;
    default: return std::nullopt;
  }
}

// A 32-bit TrueColor visual whose pixels are B, G, R, A bytes: what a compositor blends.
Visual* FindArgbVisual(Display* display, int screen) {
  XVisualInfo wanted {};
  wanted.screen = screen;
  wanted.depth = 32;
  wanted.c_class = TrueColor;
  int count = 0;
  XVisualInfo* found = XGetVisualInfo(display, VisualScreenMask | VisualDepthMask | VisualClassMask, &wanted, &count);
  Visual* visual = nullptr;
  for (int i = 0; i < count && !visual; ++i) {
    if (found[i].red_mask == 0xFF0000 && found[i].green_mask == 0xFF00 && found[i].blue_mask == 0xFF) {
      visual = found[i].visual;
    }
  }
  if (found) XFree(found);
  return visual;
}

// Whether the visual takes B, G, R(, A) bytes as they are.
bool TakesBgraBytes(const Visual* visual, int depth) {
  return (depth == 24 || depth == 32) && visual->red_mask == 0xFF0000 && visual->green_mask == 0xFF00 &&
         visual->blue_mask == 0xFF;
}

}  // namespace

X11Window::X11Window(X11WindowSystem& system, X11Shared& shared, WindowListener& listener, const WindowOptions& options)
    : Window(system, listener, options), m_shared(shared), m_display(shared.display) {
  CreateNativeWindow(options);
  if (!Parent()) SetWindowManagerHints(options);
  NativeSetTitle(options.title);
  CreateInputContext();  // none before the display opens its input method: StartInput makes it then
  m_drop = std::make_unique<X11DropTarget>(*this);
  m_shared.windows.emplace(m_handle, this);
}

X11Window::~X11Window() {
  // Child windows outlive their parent on the root, unmapped, so that their
  // own destruction finds them.
  for (const auto& [handle, window] : m_shared.windows) {
    if (window != this && window->Parent() == Id()) {
      XUnmapWindow(m_display, handle);
      XReparentWindow(m_display, handle, m_shared.root, 0, 0);
    }
  }
  m_drop.reset();
  m_shared.windows.erase(m_handle);
  FreeSharedImage();
  if (m_inputContext) XDestroyIC(m_inputContext);
  if (m_gc) XFreeGC(m_display, m_gc);
  XDestroyWindow(m_display, m_handle);
  if (m_ownColormap) XFreeColormap(m_display, m_ownColormap);
  XFlush(m_display);
}

void X11Window::CreateNativeWindow(const WindowOptions& options) {
  m_visual = DefaultVisual(m_display, m_shared.screen);
  m_depth = DefaultDepth(m_display, m_shared.screen);
  Colormap colormap = DefaultColormap(m_display, m_shared.screen);
  if (options.transparent && m_shared.CompositorRunning()) {
    if (Visual* argb = FindArgbVisual(m_display, m_shared.screen)) {
      m_visual = argb;
      m_depth = 32;
      m_ownColormap = XCreateColormap(m_display, m_shared.root, argb, AllocNone);
      colormap = m_ownColormap;
      m_hasAlpha = true;
    }
  }
  XSetWindowAttributes attributes {};
  attributes.colormap = colormap;
  attributes.border_pixel = 0;
  attributes.background_pixmap = 0;  // the server never clears: every pixel comes from the back buffer
  attributes.bit_gravity = NorthWestGravity;
  attributes.event_mask = kEventMask;
  unsigned long mask = CWColormap | CWBorderPixel | CWBackPixmap | CWBitGravity | CWEventMask;
  if (options.popup) {
    // The window manager neither frames nor places a popup; the server keeps
    // what it covers, so closing it repaints nothing below.
    attributes.override_redirect = True;
    attributes.save_under = True;
    mask |= CWOverrideRedirect | CWSaveUnder;
  }
  const IntRect bounds = Bounds();
  auto* parent = dynamic_cast<X11Window*>(System().FindWindow(Parent()));
  m_handle = XCreateWindow(m_display, parent ? parent->Handle() : m_shared.root, bounds.left, bounds.top,
                           unsigned(bounds.Width()), unsigned(bounds.Height()), 0, m_depth, InputOutput, m_visual, mask,
                           &attributes);
  m_gc = XCreateGC(m_display, m_handle, 0, nullptr);
}

void X11Window::SetWindowManagerHints(const WindowOptions& options) {
  Atom protocols[] = { m_shared.atoms->wmDeleteWindow, m_shared.atoms->netWmPing };
  XSetWMProtocols(m_display, m_handle, protocols, 2);
  const long pid = long(getpid());
  XChangeProperty(m_display, m_handle, m_shared.atoms->netWmPid, XA_CARDINAL, 32, PropModeReplace,
                  reinterpret_cast<const unsigned char*>(&pid), 1);
  XClassHint classHint { const_cast<char*>("dbinstall"), const_cast<char*>("DbInstall") };
  XSetClassHint(m_display, m_handle, &classHint);
  if (options.owner != 0)
    if (const auto* owner = dynamic_cast<const X11Window*>(System().FindWindow(options.owner)))
      XSetTransientForHint(m_display, m_handle, owner->m_handle);
  if (options.borderless) {
    // Motif hints: flags = decorations, decorations = none.
    const long hints[5] = { 2, 0, 0, 0, 0 };
    XChangeProperty(m_display, m_handle, m_shared.atoms->motifWmHints, m_shared.atoms->motifWmHints, 32,
                    PropModeReplace, reinterpret_cast<const unsigned char*>(hints), 5);
  }
  WriteSizeHints();
  if (options.popup) SetPopupHints(options);
}

void X11Window::SetPopupHints(const WindowOptions& options) {
  const X11Atoms& atoms = *m_shared.atoms;
  if (auto* owner = dynamic_cast<X11Window*>(System().FindWindow(options.owner))) {
    XSetTransientForHint(m_display, m_handle, owner->Handle());
  }
  const Atom type = options.takesFocus ? atoms.netWmWindowTypePopupMenu : atoms.netWmWindowTypeTooltip;
  XChangeProperty(m_display, m_handle, atoms.netWmWindowType, XA_ATOM, 32, PropModeReplace,
                  reinterpret_cast<const unsigned char*>(&type), 1);
  const Atom states[] = { atoms.netWmStateSkipTaskbar, atoms.netWmStateSkipPager };
  XChangeProperty(m_display, m_handle, atoms.netWmState, XA_ATOM, 32, PropModeReplace,
                  reinterpret_cast<const unsigned char*>(states), 2);
}

void X11Window::CreateInputContext() {
  if (!m_shared.inputMethod) return;
  XIMStyles* styles = nullptr;
  if (XGetIMValues(m_shared.inputMethod, XNQueryInputStyle, &styles, nullptr) != nullptr || !styles) return;
  auto offers = [&](XIMStyle style) {
    return std::any_of(styles->supported_styles, styles->supported_styles + styles->count_styles,
                       [style](XIMStyle s) { return s == style; });
  };
  const XIMStyle overTheSpot = XIMPreeditPosition | XIMStatusNothing;
  if (m_shared.imeFontSet && offers(overTheSpot)) {
    XPoint spot = m_imeSpot;
    XVaNestedList preedit = XVaCreateNestedList(0, XNSpotLocation, &spot, XNFontSet, m_shared.imeFontSet, nullptr);
    m_inputContext = XCreateIC(m_shared.inputMethod, XNInputStyle, overTheSpot, XNClientWindow, m_handle, XNFocusWindow,
                               m_handle, XNPreeditAttributes, preedit, nullptr);
    XFree(preedit);
    m_spotInput = m_inputContext != nullptr;
  }
  for (XIMStyle style : { XIMStyle(XIMPreeditNothing | XIMStatusNothing), XIMStyle(XIMPreeditNone | XIMStatusNone) }) {
    if (m_inputContext || !offers(style)) continue;
    m_inputContext = XCreateIC(m_shared.inputMethod, XNInputStyle, style, XNClientWindow, m_handle, XNFocusWindow,
                               m_handle, nullptr);
  }
  XFree(styles);
  if (!m_inputContext) return;
  long filterMask = 0;
  XGetICValues(m_inputContext, XNFilterEvents, &filterMask, nullptr);
  XSelectInput(m_display, m_handle, kEventMask | filterMask);
}

void X11Window::StartInput() {
  if (m_inputContext) return;
  CreateInputContext();
  // The focus came before the context: the input method hears of it now.
  if (m_inputContext && IsFocused()) XSetICFocus(m_inputContext);
}

void X11Window::SetImeSpot(IntPoint caret, int lineHeight) {
  // The spot is the baseline where composed text starts; it is kept for a
  // context made later.
  m_imeSpot = { short(std::clamp(caret.x, -32768, 32767)), short(std::clamp(caret.y + lineHeight, -32768, 32767)) };
  if (!m_spotInput) return;
  XPoint spot = m_imeSpot;
  XVaNestedList preedit = XVaCreateNestedList(0, XNSpotLocation, &spot, nullptr);
  XSetICValues(m_inputContext, XNPreeditAttributes, preedit, nullptr);
  XFree(preedit);
}

void X11Window::NativeSetBounds(IntRect bounds) {
  XMoveResizeWindow(m_display, m_handle, bounds.left, bounds.top, unsigned(bounds.Width()), unsigned(bounds.Height()));
  XFlush(m_display);
}

void X11Window::NativeSetMinSize(int, int) { WriteSizeHints(); }

void X11Window::WriteSizeHints() {
  XSizeHints* hints = XAllocSizeHints();
  const IntRect bounds = Bounds();
  hints->flags = USPosition | USSize | PMinSize;
  hints->x = bounds.left;
  hints->y = bounds.top;
  hints->width = bounds.Width();
  hints->height = bounds.Height();
  hints->min_width = MinWidth();
  hints->min_height = MinHeight();
  if (IsFixedSize()) {
    hints->flags |= PMaxSize;
    hints->max_width = MinWidth();
    hints->max_height = MinHeight();
  }
  XSetWMNormalHints(m_display, m_handle, hints);
  XFree(hints);
}

void X11Window::NativeShow(bool show) {
  if (Parent()) {
    if (show) XMapRaised(m_display, m_handle);
    else XUnmapWindow(m_display, m_handle);
    XFlush(m_display);
    return;
  }
  if (show) {
    WriteSizeHints();  // the place asked for now, not the one at creation
    WriteModalState();
    XMapRaised(m_display, m_handle);
    XMoveWindow(m_display, m_handle, Bounds().left, Bounds().top);
    // Where no window manager takes the map, the server maps the window
    // before this returns: its map notice and Expose are handled before the
    // first paint. Had they come while that paint was under way, the whole
    // window would be painted a second time just after.
    XSync(m_display, False);
    return;
  }
  m_focusWhenMapped = false;
  XWithdrawWindow(m_display, m_handle, m_shared.screen);
  XFlush(m_display);
}

void X11Window::NativeSetModal(bool modal) {
  const X11Atoms& atoms = *m_shared.atoms;
  if (!IsVisible()) {
    WriteModalState();
    return;
  }
  // A mapped window's state belongs to the window manager: it is asked.
  XEvent event {};
  event.xclient.type = ClientMessage;
  event.xclient.window = m_handle;
  event.xclient.message_type = atoms.netWmState;
  event.xclient.format = 32;
  event.xclient.data.l[0] = modal ? 1 : 0;  // _NET_WM_STATE_ADD or _REMOVE
  event.xclient.data.l[1] = long(atoms.netWmStateModal);
  event.xclient.data.l[3] = 1;  // a normal application
  XSendEvent(m_display, m_shared.root, False, SubstructureRedirectMask | SubstructureNotifyMask, &event);
  XFlush(m_display);
}

// Before mapping, the state is the window's own property; the window manager
// drops it when the window is withdrawn, so every show writes it again.
void X11Window::WriteModalState() {
  if (Parent() || IsPopup()) return;
  const Atom modal = m_shared.atoms->netWmStateModal;
  if (IsModal())
    XChangeProperty(m_display, m_handle, m_shared.atoms->netWmState, XA_ATOM, 32, PropModeReplace,
                    reinterpret_cast<const unsigned char*>(&modal), 1);
  else XDeleteProperty(m_display, m_handle, m_shared.atoms->netWmState);
}

void X11Window::NativeMinimize() {
  XIconifyWindow(m_display, m_handle, m_shared.screen);
  XFlush(m_display);
}

void X11Window::NativeSetTitle(std::u16string_view title) {
  const std::string utf8 = Utf16ToUtf8(title);
  XChangeProperty(m_display, m_handle, m_shared.atoms->netWmName, m_shared.atoms->utf8String, 8, PropModeReplace,
                  reinterpret_cast<const unsigned char*>(utf8.data()), int(utf8.size()));
  // The old property is Latin-1: plain ASCII stays, the rest shows as '?'.
  std::string ascii;
  for (char16_t c : title) ascii += c < 0x80 ? char(c) : '?';
  XStoreName(m_display, m_handle, ascii.c_str());
}

void X11Window::NativeSetIcon(const WindowIcon& icon) {
  if (icon.Empty()) {
    XDeleteProperty(m_display, m_handle, m_shared.atoms->netWmIcon);
    return;
  }
  // Format-32 properties travel as longs in Xlib, whatever the width of a long.
  std::vector<unsigned long> cardinals;
  cardinals.reserve(icon.argb.size() + 2);
  cardinals.push_back(static_cast<unsigned long>(icon.width));
  cardinals.push_back(static_cast<unsigned long>(icon.height));
  for (uint32_t pixel : icon.argb) cardinals.push_back(pixel);
  XChangeProperty(m_display, m_handle, m_shared.atoms->netWmIcon, XA_CARDINAL, 32, PropModeReplace,
                  reinterpret_cast<const unsigned char*>(cardinals.data()), int(cardinals.size()));
  XFlush(m_display);
}

void X11Window::NativeSetCursor(TCursor cursor) {
  const ::Cursor shape = m_shared.CursorFor(cursor);
  if (shape) XDefineCursor(m_display, m_handle, shape);
  else XUndefineCursor(m_display, m_handle);
  XFlush(m_display);
}

bool X11Window::NativeGrabPointer(bool grab) {
  if (!grab) {
    XUngrabPointer(m_display, CurrentTime);
    XFlush(m_display);
    return true;
  }
  if (!m_mapped) return false;
  return XGrabPointer(m_display, m_handle, False, kPointerGrabMask, GrabModeAsync, GrabModeAsync, 0, 0, CurrentTime) ==
         GrabSuccess;
}

void X11Window::NativePopupGrab(bool grab) {
  m_popupGrabWhenMapped = grab && !m_mapped;
  if (!grab) {
    XUngrabPointer(m_display, CurrentTime);
  } else if (m_mapped) {
    // Owner events: the program's own windows still get the pointer as usual;
    // presses anywhere else come to this window.
    XGrabPointer(m_display, m_handle, True, kPointerGrabMask, GrabModeAsync, GrabModeAsync, 0, 0, CurrentTime);
  }
  XFlush(m_display);
}

void X11Window::NativeSetFocus() {
  if (!m_mapped) {
    m_focusWhenMapped = true;
    return;
  }
  XSetInputFocus(m_display, m_handle, RevertToParent, CurrentTime);
  XFlush(m_display);
}

// The server's answer: the FocusIn of a focus just taken may still be on its way.
bool X11Window::NativeHasFocus() const {
  ::Window focus = 0;
  int revertTo = 0;
  XGetInputFocus(m_display, &focus, &revertTo);
  return focus == m_handle;
}

IntPoint X11Window::ClientToScreen(IntPoint point) const {
  int x = 0;
  int y = 0;
  ::Window child = 0;
  XTranslateCoordinates(m_display, m_handle, m_shared.root, point.x, point.y, &x, &y, &child);
  return { x, y };
}

IntPoint X11Window::ScreenToClient(IntPoint point) const {
  int x = 0;
  int y = 0;
  ::Window child = 0;
  XTranslateCoordinates(m_display, m_shared.root, m_handle, point.x, point.y, &x, &y, &child);
  return { x, y };
}

bool X11Window::HandMoveResizeToManager(TMouseButton button, long direction) {
  if (!m_shared.wmMovesWindows || !m_mapped || !ServerHoldsButton(button)) return false;
  const IntPoint pointer = System().CursorPos();
  // The manager can only take the pointer once this program lets it go.
  XUngrabPointer(m_display, CurrentTime);
  HandPointerToSystem();
  XEvent message {};
  message.xclient.type = ClientMessage;
  message.xclient.window = m_handle;
  message.xclient.message_type = m_shared.atoms->netWmMoveResize;
  message.xclient.format = 32;
  message.xclient.data.l[0] = pointer.x;
  message.xclient.data.l[1] = pointer.y;
  message.xclient.data.l[2] = direction;
  message.xclient.data.l[3] = button == mbLeft ? 1 : button == mbMiddle ? 2 : 3;
  message.xclient.data.l[4] = 1;  // a normal application asks
  XSendEvent(m_display, m_shared.root, False, SubstructureRedirectMask | SubstructureNotifyMask, &message);
  XFlush(m_display);
  return true;
}

// A press handled late may have been released already: a manager that took
// the move then would hold the window to the pointer with no button down.
bool X11Window::ServerHoldsButton(TMouseButton button) const {
  ::Window root = 0;
  ::Window child = 0;
  int rootX = 0, rootY = 0, x = 0, y = 0;
  unsigned int mask = 0;
  if (!XQueryPointer(m_display, m_handle, &root, &child, &rootX, &rootY, &x, &y, &mask)) return false;
  const unsigned int wanted = button == mbLeft ? Button1Mask : button == mbMiddle ? Button2Mask : Button3Mask;
  return (mask & wanted) != 0;
}

namespace {
constexpr int64_t kSmallPutArea = 32 * 32;
}  // namespace

void X11Window::PutImage(const PixelView& pixels, std::span<const IntRect> rects) {
  const IntRect limit = IntRect::OfSize(0, 0, std::min(Width(), pixels.width), std::min(Height(), pixels.height));
  std::vector<IntRect> clipped;
  for (const IntRect& rect : rects) {
    const IntRect inside = rect.Intersected(limit);
    if (!inside.Empty()) clipped.push_back(inside);
  }
  if (clipped.empty()) return;
  // A window's first frame goes out as plain requests: setting up the segment
  // takes round trips and faults in fresh pages, which would hold back the
  // first frame on screen. The segment is made by the next put.
  const bool firstPut = !std::exchange(m_putBefore, true);
  // A small update (a caret's step) costs less as plain requests than the
  // round trip that hands the segment back.
  int64_t area = 0;
  for (const IntRect& rect : clipped) area += int64_t(rect.Width()) * rect.Height();
  const bool small = area <= kSmallPutArea;
  if (firstPut || small || !TakesBgraBytes(m_visual, m_depth) || !PutThroughSharedMemory(pixels, clipped)) {
    PutPlain(pixels, clipped);
  }
  m_shared.framePut = true;
  // Counted as the loop's flush: its wait then neither sends nor reads again.
  m_shared.Flush();
}

bool X11Window::PutThroughSharedMemory(const PixelView& pixels, std::span<const IntRect> rects) {
  if (!m_shared.sharedMemory || !EnsureSharedImage(Width(), Height())) return false;
  for (const IntRect& rect : rects) {
    for (int y = rect.top; y < rect.bottom; ++y) {
      std::memcpy(m_shmImage->data + int64_t(y) * m_shmImage->bytes_per_line + int64_t(rect.left) * 4,
                  pixels.Pixel(rect.left, y), size_t(rect.Width()) * 4);
    }
    XShmPutImage(m_display, m_handle, m_gc, m_shmImage, rect.left, rect.top, rect.left, rect.top,
                 unsigned(rect.Width()), unsigned(rect.Height()), False);
  }
  // The segment is written again by the next frame: the server must be done with it.
  XSync(m_display, False);
  return true;
}

void X11Window::PutPlain(const PixelView& pixels, std::span<const IntRect> rects) {
  if (TakesBgraBytes(m_visual, m_depth)) {
    // The buffer itself serves as the image's memory: nothing is copied here.
    XImage* image = XCreateImage(m_display, m_visual, unsigned(m_depth), ZPixmap, 0,
                                 const_cast<char*>(reinterpret_cast<const char*>(pixels.data)), unsigned(pixels.width),
                                 unsigned(pixels.height), 32, pixels.stride);
    if (!image) return;
    image->byte_order = LSBFirst;
    for (const IntRect& rect : rects) {
      XPutImage(m_display, m_handle, m_gc, image, rect.left, rect.top, rect.left, rect.top, unsigned(rect.Width()),
                unsigned(rect.Height()));
    }
    image->data = nullptr;
    XDestroyImage(image);
    return;
  }
  // Any other visual: pixel by pixel through Xlib's own conversion.
  for (const IntRect& rect : rects) {
    XImage* image = XCreateImage(m_display, m_visual, unsigned(m_depth), ZPixmap, 0, nullptr, unsigned(rect.Width()),
                                 unsigned(rect.Height()), 32, 0);
    if (!image) return;
    image->data = static_cast<char*>(std::calloc(size_t(image->bytes_per_line), size_t(rect.Height())));
    const auto scale = [](uint8_t value, unsigned long mask) {
      if (mask == 0) return 0ul;
      const int shift = __builtin_ctzl(mask);
      const unsigned long top = mask >> shift;
      return ((value * top + 127) / 255) << shift;
    };
    for (int y = 0; y < rect.Height(); ++y) {
      for (int x = 0; x < rect.Width(); ++x) {
        const uint8_t* p = pixels.Pixel(rect.left + x, rect.top + y);
        XPutPixel(
            image, x, y,
            scale(p[2], m_visual->red_mask) | scale(p[1], m_visual->green_mask) | scale(p[0], m_visual->blue_mask));
      }
    }
    XPutImage(m_display, m_handle, m_gc, image, 0, 0, rect.left, rect.top, unsigned(rect.Width()),
              unsigned(rect.Height()));
    XDestroyImage(image);
  }
}

bool X11Window::EnsureSharedImage(int width, int height) {
  if (m_shmImage && m_shmImage->width >= width && m_shmImage->height >= height) return true;
  FreeSharedImage();
  m_shmImage = XShmCreateImage(m_display, m_visual, unsigned(m_depth), ZPixmap, nullptr, &m_shm, unsigned(width),
                               unsigned(height));
  if (!m_shmImage) return false;
  m_shm.shmid = shmget(IPC_PRIVATE, size_t(m_shmImage->bytes_per_line) * size_t(height), IPC_CREAT | 0600);
  if (m_shm.shmid < 0) {
    XDestroyImage(m_shmImage);
    m_shmImage = nullptr;
    return false;
  }
  m_shm.shmaddr = m_shmImage->data = static_cast<char*>(shmat(m_shm.shmid, nullptr, 0));
  m_shm.readOnly = False;
  bool attached = false;
  if (m_shm.shmaddr != reinterpret_cast<char*>(-1)) {
    X11ErrorTrap trap(m_display);
    attached = XShmAttach(m_display, &m_shm) && !trap.Failed();
  }
  // Marked for removal now, so the segment goes with the last detach even after a crash.
  shmctl(m_shm.shmid, IPC_RMID, nullptr);
  if (!attached) {
    // A server that cannot reach this machine's memory: plain requests from now on.
    m_shared.sharedMemory = false;
    m_shared.sharedMemoryOffered = false;
    if (m_shm.shmaddr != reinterpret_cast<char*>(-1)) shmdt(m_shm.shmaddr);
    m_shmImage->data = nullptr;
    XDestroyImage(m_shmImage);
    m_shmImage = nullptr;
    return false;
  }
  // The frames are copied in next: one call maps every page of the segment,
  // where the copy would fault on each in turn.
  madvise(m_shm.shmaddr, size_t(m_shmImage->bytes_per_line) * size_t(height), MADV_POPULATE_WRITE);
  return true;
}

void X11Window::FreeSharedImage() {
  if (!m_shmImage) return;
  XShmDetach(m_display, &m_shm);
  XSync(m_display, False);
  shmdt(m_shm.shmaddr);
  m_shmImage->data = nullptr;
  XDestroyImage(m_shmImage);
  m_shmImage = nullptr;
}

void X11Window::Handle(XEvent& event) {
  switch (event.type) {
    case Expose:
      Invalidate(IntRect::OfSize(event.xexpose.x, event.xexpose.y, event.xexpose.width, event.xexpose.height));
      break;
    case ButtonPress:
      if (event.xbutton.button == Button4 || event.xbutton.button == Button5) {
        ReportWheel(event.xbutton.button == Button4 ? 120 : -120, { event.xbutton.x_root, event.xbutton.y_root },
                    ModifiersOf(event.xbutton.state));
      } else if (auto button = MouseButtonOf(event.xbutton.button)) {
        ReportPress(*button, { event.xbutton.x, event.xbutton.y }, ModifiersOf(event.xbutton.state));
      }
      break;
    case ButtonRelease:
      if (auto button = MouseButtonOf(event.xbutton.button)) {
        ReportRelease(*button, { event.xbutton.x, event.xbutton.y }, ModifiersOf(event.xbutton.state));
      }
      break;
    case MotionNotify: ReportMotion({ event.xmotion.x, event.xmotion.y }, ModifiersOf(event.xmotion.state)); break;
    case EnterNotify:
      ReportEnter();
      if (event.xcrossing.mode == NotifyNormal) {
        ReportMotion({ event.xcrossing.x, event.xcrossing.y }, ModifiersOf(event.xcrossing.state));
      }
      break;
    case LeaveNotify:
      // A popup of ours taking the grab (a submenu opening) does not move
      // the pointer: it is still over this window, which goes on hearing it.
      if (event.xcrossing.mode == NotifyGrab && !HoldsPointer() && ProgramHoldsPopupGrab()) break;
      // A grab by someone else while the pointer is ours takes it away; any
      // other leave during a held button or capture is part of the drag.
      if (event.xcrossing.mode == NotifyGrab && HoldsPointer()) ReportPointerTaken();
      else ReportLeave();
      break;
    case FocusIn:
    case FocusOut:
      if (event.xfocus.detail == NotifyPointer || event.xfocus.detail == NotifyInferior) break;
      if (m_inputContext) {
        if (event.type == FocusIn) XSetICFocus(m_inputContext);
        else XUnsetICFocus(m_inputContext);
      }
      ReportFocus(event.type == FocusIn);
      break;
    case KeyPress: HandleKeyPress(event.xkey); break;
    case KeyRelease: {
      const uint16_t key = VirtualKeyFromKeysym(m_shared.keyboard->SymbolOf(event.xkey.keycode, 0));
      ReportKeyUp(key, KeyModifiersOf(event.xkey.state, key, false));
      break;
    }
    case ConfigureNotify: HandleConfigure(event.xconfigure); break;
    case MapNotify:
      m_mapped = true;
      ReportShown(true);
      if (std::exchange(m_focusWhenMapped, false)) NativeSetFocus();
      if (std::exchange(m_popupGrabWhenMapped, false)) NativePopupGrab(true);
      break;
    case UnmapNotify:
      m_mapped = false;
      ReportShown(false);
      break;
    case ClientMessage: HandleClientMessage(event.xclient); break;
    case SelectionNotify: m_drop->HandleSelectionNotify(event.xselection); break;
    case PropertyNotify: m_drop->HandlePropertyNotify(event.xproperty); break;
    default: break;
  }
}

// The text a key press types, made once as UTF-16; keysym and hasKeysym say
// which symbol the lookup found.
UnicodeString X11Window::LookUpText(XKeyEvent& event, KeySym& keysym, bool& hasKeysym) {
  std::vector<char> text(64);
  hasKeysym = true;
  if (!m_inputContext) {
    const int length = XLookupString(&event, text.data(), int(text.size()), &keysym, nullptr);
    // Without an input method the bytes are Latin-1.
    UnicodeString latin1;
    for (int i = 0; i < std::max(length, 0); ++i) latin1 += char16_t(uint8_t(text[size_t(i)]));
    return latin1;
  }
  Status status = 0;
  int length = Xutf8LookupString(m_inputContext, &event, text.data(), int(text.size()), &keysym, &status);
  if (status == XBufferOverflow) {
    text.resize(size_t(length) + 1);
    length = Xutf8LookupString(m_inputContext, &event, text.data(), int(text.size()), &keysym, &status);
  }
  hasKeysym = status == XLookupKeySym || status == XLookupBoth;
  if (status != XLookupChars && status != XLookupBoth) return {};
  return Utf8ToUtf16Lenient(std::string_view(text.data(), size_t(std::max(length, 0))));
}

void X11Window::HandleKeyPress(XKeyEvent& event) {
  KeySym keysym = 0;
  bool hasKeysym = true;
  UnicodeString typed = LookUpText(event, keysym, hasKeysym);
  // Xlib may have read the map of a later change: the key's own symbol types.
  if (const KeySym own = m_shared.keyboard->SymbolOf(event.keycode, event.state);
      event.keycode != 0 && own != (hasKeysym ? keysym : NoSymbol)) {
    keysym = own;
    hasKeysym = own != NoSymbol;
    typed = TextOfKeysym(own);
  }
  // Delete types nothing on the desktop this program was made for.
  std::erase(typed, u'\x7f');
  if (event.keycode == 0) {
    ReportImeCommit(typed);  // text the input method finished
    return;
  }
  // An Alt chord is a command there too: its key comes, its text does not.
  if (event.state & Mod1Mask) typed.clear();
  // The key's own code comes from its unshifted symbol, except on the numeric
  // pad, where Num Lock decides between digits and movement.
  KeySym base = m_shared.keyboard->SymbolOf(event.keycode, 0);
  if (hasKeysym && base >= XK_KP_Space && base <= XK_KP_9) base = keysym;
  const uint16_t key = VirtualKeyFromKeysym(base);
  ReportKeyDown(key, KeyModifiersOf(event.state, key, true), typed);
}

void X11Window::HandleConfigure(const XConfigureEvent& event) {
  IntPoint position { event.x, event.y };
  // Only a synthetic notice, or one from the root as parent, is in screen
  // coordinates; a window manager's frame makes the real one relative to it.
  // A child's place is relative to its parent, as the notice gives it.
  if (!event.send_event && !Parent()) position = ClientToScreen({ 0, 0 });
  ReportConfigured(IntRect::OfSize(position.x, position.y, event.width, event.height));
}

void X11Window::HandleClientMessage(const XClientMessageEvent& event) {
  if (m_drop->HandleClientMessage(event)) return;
  if (event.message_type != m_shared.atoms->wmProtocols || event.format != 32) return;
  const Atom protocol = Atom(event.data.l[0]);
  if (protocol == m_shared.atoms->wmDeleteWindow) {
    ReportCloseQuery();
  } else if (protocol == m_shared.atoms->netWmPing) {
    XEvent reply {};
    reply.xclient = event;
    reply.xclient.window = m_shared.root;
    XSendEvent(m_display, m_shared.root, False, SubstructureRedirectMask | SubstructureNotifyMask, &reply);
  }
}

}  // namespace platform
