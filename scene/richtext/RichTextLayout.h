#pragma once

#include <memory>
#include <string>
#include <vector>

#include "scene/core/Colors.h"
#include "scene/drawing/TvgParagraphLayouts.h"
#include "scene/richtext/RichDocument.h"

namespace scene {

class TvgCanvas;

// A rich document laid out at one width, line by line, by the canvas back
// end's text engine, so that the view can draw what is in sight and the
// printer can break pages between lines. Units are whatever the caller draws
// in: `unitsPerPoint` turns the document's point sizes into them (1 for a
// PDF, 96/72 for the screen).
class TRichTextLayout {
 public:
  struct Line {
    size_t Paragraph { 0 };
    int Index { 0 };   // within its paragraph
    double Top { 0 };  // from the top of the document
    double Height { 0 };
    double Baseline { 0 };    // from Top
    double Left { 0 };        // from the left edge, alignment and indents included
    double SpaceAfter { 0 };  // below this line before the next one starts
  };

  TRichTextLayout(const TRichDocument& document, const std::string& family, double unitsPerPoint);
  ~TRichTextLayout();
  TRichTextLayout(const TRichTextLayout&) = delete;
  TRichTextLayout& operator=(const TRichTextLayout&) = delete;

  // Lays the paragraphs out at the width; nothing happens when it is unchanged.
  void SetWidth(double width);
  double Width() const { return m_width; }
  double Height() const { return m_height; }
  const std::vector<Line>& Lines() const { return m_lines; }

  // Draws one line in the colour, the top-left of the document at (x, y);
  // the canvas's fill becomes that colour.
  void DrawLine(TvgCanvas& canvas, const Line& line, double x, double y, TvgColor color, float opacity) const;
  // Draws the lines that reach into [top, bottom) of the document.
  void Draw(TvgCanvas& canvas, double x, double y, double top, double bottom, TvgColor color, float opacity) const;

 private:
  void Relayout();

  TRichDocument m_document;
  double m_unitsPerPoint;
  std::unique_ptr<TvgParagraphLayouts> m_paragraphs;
  std::vector<Line> m_lines;
  double m_width { -1 };
  double m_height { 0 };
};

}  // namespace scene
