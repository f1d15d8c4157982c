#pragma once

#include <cairo.h>
#include <pango/pangocairo.h>

#include <memory>
#include <string>
#include <vector>

#include "scene/richtext/RichDocument.h"

namespace scene {

// A rich document laid out with Pango at one width, line by line, so that
// the view can draw what is in sight and the printer can break pages between
// lines. Units are whatever the caller draws in: `unitsPerPoint` turns the
// document's point sizes into them (1 for a PDF, 96/72 for the screen).
class TRichTextLayout {
 public:
  struct Line {
    size_t Paragraph { 0 };
    int Index { 0 };      // within its paragraph's layout
    double Top { 0 };     // from the top of the document
    double Height { 0 };
    double Baseline { 0 };  // from Top
    double Left { 0 };      // from the left edge, alignment and indents included
    double SpaceAfter { 0 };  // below this line before the next one starts
  };

  TRichTextLayout(const TRichDocument& document, std::string family, double unitsPerPoint);
  ~TRichTextLayout();
  TRichTextLayout(const TRichTextLayout&) = delete;
  TRichTextLayout& operator=(const TRichTextLayout&) = delete;

  // Lays the paragraphs out at the width; nothing happens when it is unchanged.
  void SetWidth(double width);
  double Width() const { return m_width; }
  double Height() const { return m_height; }
  const std::vector<Line>& Lines() const { return m_lines; }

  // Draws one line with the top-left of the document at (x, y), in the
  // context's current source colour.
  void DrawLine(cairo_t* cr, const Line& line, double x, double y) const;
  // Draws the lines that reach into [top, bottom) of the document.
  void Draw(cairo_t* cr, double x, double y, double top, double bottom) const;

 private:
  struct LayoutDeleter {
    void operator()(PangoLayout* layout) const { g_object_unref(layout); }
  };
  using LayoutPtr = std::unique_ptr<PangoLayout, LayoutDeleter>;

  LayoutPtr MakeLayout(const TRichParagraph& paragraph) const;
  void Relayout();

  TRichDocument m_document;
  std::string m_family;
  double m_unitsPerPoint;
  PangoContext* m_context { nullptr };
  std::vector<LayoutPtr> m_layouts;
  std::vector<Line> m_lines;
  double m_width { -1 };
  double m_height { 0 };
};

}  // namespace scene
