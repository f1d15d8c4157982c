// The yardstick of the startup benchmark: a minimal Xlib program that maps a
// 660 x 516 window and puts one frame on it once it is shown.
#include <cstdlib>
#include <vector>

#include "bench/FirstFrameSignal.h"

#include <X11/Xlib.h>
#include <X11/Xutil.h>

int main() {
  Display* display = XOpenDisplay(nullptr);
  if (!display) return 1;
  const int screen = DefaultScreen(display);
  const Window window = XCreateSimpleWindow(display, RootWindow(display, screen), 0, 0, 660, 516, 0, 0, 0);
  XSelectInput(display, window, ExposureMask);
  XMapWindow(display, window);
  std::vector<char> pixels(660 * 516 * 4, char(0x80));
  XImage* image = XCreateImage(display, DefaultVisual(display, screen), unsigned(DefaultDepth(display, screen)),
                               ZPixmap, 0, pixels.data(), 660, 516, 32, 0);
  for (XEvent event; XNextEvent(display, &event) == 0;)
    if (event.type == Expose) break;
  XPutImage(display, window, DefaultGC(display, screen), image, 0, 0, 0, 0, 660, 516);
  XSync(display, False);
  bench::TellFirstFrameIsShown();
  image->data = nullptr;  // the pixels belong to the vector
  XDestroyImage(image);
  XCloseDisplay(display);
  return 0;
}
