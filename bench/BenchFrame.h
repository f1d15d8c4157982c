/*
 * Builds one fixed layout of boxes, labels, pictures and check marks, and draws it straight with
 * Cairo and Pango into a 660 x 516 ARGB32 surface. Layout() makes the positions once for every way
 * of drawing. ReferenceFrame's constructor turns the labels into Pango layouts and the pictures
 * into premultiplied surfaces, so Draw only paints. Each Draw repaints the whole surface in a
 * fixed order, with later items over earlier ones: background, boxes, texts, pictures, checks.
 */
#pragma once

// The benchmark frame: 660 x 516 pixels of about 200 objects (a gradient
// background, 50 rounded rectangles, every third with a gradient and every one
// with a 1 px stroke, 60 short texts of 9 to 12 px, 3 pictures of 200 x 150
// shown shrunk, 20 check marks as paths), and the same frame drawn with Cairo
// and Pango directly (layouts and premultiplied pictures made once): the
// floor on this machine that the toolkit's ways of drawing are held against.

#include <pango/pangocairo.h>

#include <cmath>
#include <memory>
#include <string>
#include <vector>

#include "platform/base/UnicodeText.h"
#include "scene/drawing/CairoPixels.h"
#include "scene/drawing/TvgBitmap.h"

namespace bench_frame {

using namespace scene;

inline constexpr int kWidth = 660, kHeight = 516;
inline constexpr const char* kFamily = "DejaVu Sans";

struct Box {
  TvgRect Rect;
  bool Gradient;
};
struct Label {
  TvgRect Rect;
  std::u16string Text;
  float Size;
};

// Where everything goes, the same for both ways of drawing.
struct FrameLayout {
  std::vector<Box> Boxes;
  std::vector<Label> Labels;
  std::vector<TvgRect> Pictures;
  std::vector<TvgPoint> Checks;

  // Boxes lie in 10 columns 64 px apart and 5 rows 60 px apart, each 58 x 24. Box 12 spans (138,
  // 70) to (196, 94) and, as 12 % 3 is 0, has a gradient, as do 17 of the 50.
  FrameLayout() {
    for (int i = 0; i < 50; ++i) {
      const float x = float(10 + (i % 10) * 64), y = float(10 + (i / 10) * 60);
      Boxes.push_back({ { x, y, x + 58, y + 24 }, i % 3 == 0 });
    }
    const char* words[] = { "Next", "Back", "Cancel", "Install", "Options", "Folder", "Catalogue", "Ready" };
    // Labels share the columns, 30 px below each box row, in six rows. Label 9 reads "Back 9" at
    // (588, 40) in 10 px type.
    for (int i = 0; i < 60; ++i) {
      const float x = float(12 + (i % 10) * 64), y = float(40 + (i / 10) * 60);
      Labels.push_back({ { x, y, x + 60, y + 16 },
                         platform::FromAscii(std::string(words[i % 8]) + " " + std::to_string(i)),
                         float(9 + i % 4) });
    }
    // Each picture box is 120 x 90, so the 200 x 150 pictures are drawn at 0.6 scale both ways.
    for (int i = 0; i < 3; ++i) Pictures.push_back({ float(20 + i * 210), 380, float(20 + i * 210 + 120), 470 });
    for (int i = 0; i < 20; ++i) Checks.push_back({ float(15 + i * 32), 480 });
  }
};

inline const FrameLayout& Layout() {
  static const FrameLayout layout;
  return layout;
}

// A picture with some detail, as a window's pictures have.
inline std::unique_ptr<TvgBitmap> MakePicture(int seed) {
  // Every pixel gets 0xFF in its top byte and a pattern in each lower byte, masked to 8 bits. For
  // seed 1 at x 10, y 0, these are 90, 0 and 27.
  auto picture = std::make_unique<TvgBitmap>(200, 150);
  for (int y = 0; y < 150; ++y) {
    uint32_t* row = picture->GetScanline(y);
    for (int x = 0; x < 200; ++x)
      row[x] = 0xFF000000u | uint32_t((x * 5 + seed * 40) & 0xFF) << 16 | uint32_t((y * 3) & 0xFF) << 8 |
               uint32_t(((x ^ y) + seed * 17) & 0xFF);
  }
  return picture;
}

// --- Directly with Cairo and Pango -------------------------------------------

struct ReferenceFrame {
  CairoSurfacePtr Surface { cairo_image_surface_create(CAIRO_FORMAT_ARGB32, kWidth, kHeight) };
  std::vector<PangoLayout*> Layouts;
  std::vector<CairoSurfacePtr> Pictures;

  ReferenceFrame() {
    PangoFontMap* map = pango_cairo_font_map_get_default();
    PangoContext* context = pango_font_map_create_context(map);
    for (const Label& label : Layout().Labels) {
      PangoLayout* layout = pango_layout_new(context);
      std::string text = platform::Utf16ToUtf8(label.Text);
      pango_layout_set_text(layout, text.c_str(), -1);
      PangoFontDescription* font = pango_font_description_from_string(kFamily);
      // Absolute size is in Pango units, so a 10 px label gets 10 * PANGO_SCALE; sizes are pixels,
      // not points.
      pango_font_description_set_absolute_size(font, label.Size * PANGO_SCALE);
      pango_layout_set_font_description(layout, font);
      pango_font_description_free(font);
      Layouts.push_back(layout);
    }
    g_object_unref(context);
    for (int i = 0; i < 3; ++i) {
      auto picture = MakePicture(i);
      // Converted once here, since Cairo's ARGB32 surfaces hold premultiplied pixels.
      Pictures.push_back(MakePremultipliedSurface(picture->ReadBits(), 200, 150));
    }
  }
  ~ReferenceFrame() {
    for (PangoLayout* layout : Layouts) g_object_unref(layout);
  }

  // Traces four quarter circles clockwise from the top-right, joined by the edges cairo_arc adds.
  // The new sub-path keeps it from joining the previous point.
  static void RoundedRect(cairo_t* cr, const TvgRect& r, double radius) {
    cairo_new_sub_path(cr);
    cairo_arc(cr, r.Right - radius, r.Top + radius, radius, -M_PI / 2, 0);
    cairo_arc(cr, r.Right - radius, r.Bottom - radius, radius, 0, M_PI / 2);
    cairo_arc(cr, r.Left + radius, r.Bottom - radius, radius, M_PI / 2, M_PI);
    cairo_arc(cr, r.Left + radius, r.Top + radius, radius, M_PI, 3 * M_PI / 2);
    cairo_close_path(cr);
  }

  void Draw() {
    cairo_t* cr = cairo_create(Surface.get());
    // Clearing first makes each Draw start from a transparent surface, whatever the last call
    // left.
    cairo_set_operator(cr, CAIRO_OPERATOR_CLEAR);
    cairo_paint(cr);
    cairo_set_operator(cr, CAIRO_OPERATOR_OVER);
    cairo_pattern_t* background = cairo_pattern_create_linear(0, 0, 0, kHeight);
    cairo_pattern_add_color_stop_rgb(background, 0, 0.96, 0.97, 0.98);
    cairo_pattern_add_color_stop_rgb(background, 1, 0.78, 0.83, 0.88);
    cairo_set_source(cr, background);
    cairo_paint(cr);
    cairo_pattern_destroy(background);
    cairo_set_line_width(cr, 1);
    for (const Box& box : Layout().Boxes) {
      RoundedRect(cr, box.Rect, 4);
      if (box.Gradient) {
        cairo_pattern_t* shine = cairo_pattern_create_linear(0, box.Rect.Top, 0, box.Rect.Bottom);
        cairo_pattern_add_color_stop_rgb(shine, 0, 1, 1, 1);
        cairo_pattern_add_color_stop_rgb(shine, 1, 0.69, 0.77, 0.85);
        cairo_set_source(cr, shine);
        cairo_fill(cr);
        cairo_pattern_destroy(shine);
      } else {
        cairo_set_source_rgb(cr, 0.91, 0.93, 0.96);
        cairo_fill(cr);
      }
      // Inset by half a pixel: box edges fall on whole pixels, so a 1 px line centred 0.5 in
      // covers one row or column instead of blurring over two.
      RoundedRect(cr, { box.Rect.Left + 0.5f, box.Rect.Top + 0.5f, box.Rect.Right - 0.5f, box.Rect.Bottom - 0.5f }, 4);
      cairo_set_source_rgb(cr, 0.48, 0.54, 0.6);
      cairo_stroke(cr);
    }
    cairo_set_source_rgb(cr, 0.125, 0.157, 0.188);
    for (size_t i = 0; i < Layouts.size(); ++i) {
      // Labels and Layouts share their order, so index i pairs a layout with its rectangle's
      // top-left corner.
      cairo_move_to(cr, Layout().Labels[i].Rect.Left, Layout().Labels[i].Rect.Top);
      pango_cairo_show_layout(cr, Layouts[i]);
    }
    for (size_t i = 0; i < Pictures.size(); ++i) {
      const TvgRect& r = Layout().Pictures[i];
      cairo_save(cr);
      cairo_translate(cr, r.Left, r.Top);
      cairo_scale(cr, (r.Right - r.Left) / 200.0, (r.Bottom - r.Top) / 150.0);
      cairo_set_source_surface(cr, Pictures[i].get(), 0, 0);
      // Set after cairo_set_source_surface, which makes a new source pattern, so the filter
      // applies to this picture's shrinking.
      cairo_pattern_set_filter(cairo_get_source(cr), CAIRO_FILTER_BILINEAR);
      cairo_paint(cr);
      cairo_restore(cr);
    }
    cairo_set_source_rgb(cr, 0.16, 0.48, 0.16);
    cairo_set_line_width(cr, 2);
    for (TvgPoint p : Layout().Checks) {
      // Each check runs from (x, y+5) to (x+4, y+9) and then to (x+12, y); the first goes (15,
      // 485), (19, 489), (27, 480).
      cairo_move_to(cr, p.X, p.Y + 5);
      cairo_line_to(cr, p.X + 4, p.Y + 9);
      cairo_line_to(cr, p.X + 12, p.Y);
      cairo_stroke(cr);
    }
    cairo_destroy(cr);
    // Flushed so the pixels can be read straight from the surface after Draw.
    cairo_surface_flush(Surface.get());
  }
};

}  // namespace bench_frame
