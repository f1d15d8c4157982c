#pragma once

#include <cstddef>
#include <string>
#include <vector>

#include "scene/drawing/DrawingTypes.h"

namespace scene {

// A stretch of a paragraph's text in one style; Size is the em height in the
// caller's units.
struct TvgTextRun {
  std::u16string Text;
  double Size { 12 };
  bool Bold { false };
  bool Italic { false };
  bool Underline { false };
};

// A paragraph to break into lines: its runs, the size of its text where no
// run says (an empty paragraph's height), the width its lines fill, the
// first line's indent (negative: hanging) and how the lines sit.
struct TvgParagraph {
  std::vector<TvgTextRun> Runs;
  double BaseSize { 12 };
  double Width { 1 };
  double FirstLineIndent { 0 };
  TvgTextAlign Align { vgTextAlignNear };
  bool Justify { false };
};

// Paragraphs laid out in lines by the text engine of the canvas back end
// (TvgCanvasClass::CreateParagraphLayouts), for its canvases to draw line by
// line (TvgCanvas::FillParagraphLine).
class TvgParagraphLayouts {
 public:
  // A line within its paragraph: Top and Left from the paragraph's top-left
  // corner, Baseline from Top.
  struct Line {
    double Top { 0 };
    double Height { 0 };
    double Baseline { 0 };
    double Left { 0 };
  };

  TvgParagraphLayouts() = default;
  TvgParagraphLayouts(const TvgParagraphLayouts&) = delete;
  TvgParagraphLayouts& operator=(const TvgParagraphLayouts&) = delete;
  virtual ~TvgParagraphLayouts() = default;

  // Lays the paragraph out and keeps it as the next one; its lines, the first
  // one first (a paragraph without text has one).
  virtual std::vector<Line> Add(const TvgParagraph& paragraph) = 0;
  virtual void Clear() = 0;
  virtual size_t Count() const = 0;
};

}  // namespace scene
