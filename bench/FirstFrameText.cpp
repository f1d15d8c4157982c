// The second yardstick of the startup benchmark: the minimal Xlib program that
// also starts Cairo, Pango and fontconfig, and draws one line of text into the
// 660 x 516 frame it puts once the window is shown.
#include <pango/pangocairo.h>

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

  cairo_surface_t* surface = cairo_image_surface_create(CAIRO_FORMAT_ARGB32, 660, 516);
  cairo_t* cr = cairo_create(surface);
  cairo_set_source_rgb(cr, 0.96, 0.97, 0.98);
  cairo_paint(cr);
  PangoLayout* layout = pango_cairo_create_layout(cr);
  pango_layout_set_text(layout, "Welcome to the installation of the catalogue", -1);
  PangoFontDescription* font = pango_font_description_from_string("DejaVu Sans 12px");
  pango_layout_set_font_description(layout, font);
  pango_font_description_free(font);
  cairo_set_source_rgb(cr, 0.125, 0.157, 0.188);
  cairo_move_to(cr, 20, 20);
  pango_cairo_show_layout(cr, layout);
  cairo_surface_flush(surface);

  XImage* image = XCreateImage(display, DefaultVisual(display, screen), unsigned(DefaultDepth(display, screen)),
                               ZPixmap, 0, reinterpret_cast<char*>(cairo_image_surface_get_data(surface)), 660, 516, 32,
                               cairo_image_surface_get_stride(surface));
  for (XEvent event; XNextEvent(display, &event) == 0;)
    if (event.type == Expose) break;
  XPutImage(display, window, DefaultGC(display, screen), image, 0, 0, 0, 0, 660, 516);
  XSync(display, False);
  bench::TellFirstFrameIsShown();
  image->data = nullptr;  // the pixels belong to the surface
  XDestroyImage(image);
  g_object_unref(layout);
  cairo_destroy(cr);
  cairo_surface_destroy(surface);
  XCloseDisplay(display);
  return 0;
}
