#pragma once

#include <string>

#include "scene/richtext/RichDocument.h"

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
int PrintRichText(const TRichDocument& document, int fd, const TRichPageSetup& setup = {});

}  // namespace scene
