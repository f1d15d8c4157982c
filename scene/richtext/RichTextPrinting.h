#pragma once

#include <string>
#include <vector>

#include "scene/richtext/RichDocument.h"
#include "scene/richtext/RichTextLayout.h"

namespace scene {

// A page of paper and how the text sits on it, in points. A4 by default.
struct TRichPageSetup {
  double WidthPt { 595.276 };
  double HeightPt { 841.890 };
  double MarginPt { 56.693 };  // 2 cm on every side
  std::string Family { "DejaVu Sans" };
};

// Lays the document out on pages (breaking between lines), numbers them at
// the foot, and writes them through DefaultPrinterCanvasClass to the open
// descriptor fd. Returns the number of pages, or 0 when the document could
// not be written.
// The index of the line that starts each page: lines go on a page while they
// fit in contentHeight; the first line of a heading (KeepWithNext) goes only
// where the next paragraph's first line fits too. A page holds a line at least.
std::vector<size_t> PageStarts(const TRichDocument& document, const TRichTextLayout& layout, double contentHeight);

int PrintRichText(const TRichDocument& document, int fd, const TRichPageSetup& setup = {});

}  // namespace scene
