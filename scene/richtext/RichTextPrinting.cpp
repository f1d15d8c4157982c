/*
 * Splits a laid-out rich document into pages and writes them to a printer canvas. PrintRichText
 * lays the document out once at the page's text width in points, then asks PageStarts for the
 * index of each page's first line. It draws each page's lines shifted up by that line's Top, so
 * the line lands at the top margin, and adds a page-number footer. PageStarts uses KeptBottom to
 * hold a heading's first line together with the line after it.
 */
#include "scene/richtext/RichTextPrinting.h"

#include <algorithm>

#include "platform/base/UnicodeText.h"
#include "scene/drawing/TvgCanvas.h"
#include "scene/richtext/RichTextLayout.h"

namespace scene {

namespace {

constexpr double kFooterSizePt = 8;

constexpr TvgColor kTextColor = 0xFF000000;
constexpr TvgColor kPageNumberColor = 0xFF666666;

// The page number, centred in the bottom margin.
void DrawPageNumber(TvgCanvas& canvas, const TRichPageSetup& setup, int page) {
  TRichDocument footer;
  TRichParagraph paragraph;
  paragraph.Align = TRichAlign::Center;
  const std::u16string number = platform::FromAscii(std::to_string(page));
  paragraph.Runs.push_back(TRichRun { .Text = u"\u2013 " + number + u" \u2013", .SizePt = float(kFooterSizePt) });
  footer.Paragraphs.push_back(paragraph);
  // The footer is laid out as its own one-paragraph document, at 1 unit per point like the page.
  TRichTextLayout layout(footer, setup.Family, 1);
  layout.SetWidth(setup.WidthPt - 2 * setup.MarginPt);
  // This centres the footer in the bottom margin. With the A4 defaults and a footer 11 points
  // high, its top sits at 841.89 - 28.35 - 5.5, about 808 points.
  layout.Draw(canvas, setup.MarginPt, setup.HeightPt - setup.MarginPt / 2 - layout.Height() / 2, 0, layout.Height(),
              kPageNumberColor, 1);
}

// Where the page must reach for line i to be placed: its own bottom, or for
// the first line of a heading kept with the next paragraph, the bottom of
// that paragraph's first line.
double KeptBottom(const TRichDocument& document, const std::vector<TRichTextLayout::Line>& lines, size_t i) {
  double bottom = lines[i].Top + lines[i].Height;
  // Only the first line of a kept paragraph looks ahead; every other line needs just its own
  // bottom.
  if (lines[i].Index != 0 || !document.Paragraphs[lines[i].Paragraph].KeepWithNext) return bottom;
  for (size_t next = i + 1; next < lines.size(); ++next)
    if (lines[next].Paragraph != lines[i].Paragraph) return lines[next].Top + lines[next].Height;
  // A kept paragraph with no paragraph after it falls back to its own bottom.
  return bottom;
}

}  // namespace

std::vector<size_t> PageStarts(const TRichDocument& document, const TRichTextLayout& layout, double contentHeight) {
  const std::vector<TRichTextLayout::Line>& lines = layout.Lines();
  std::vector<size_t> starts { 0 };
  double pageTop = 0;
  for (size_t i = 1; i < lines.size(); ++i) {
    // With 700 points of content and 20-point lines from 0, the line at 700 ends at 720, so it
    // becomes the start of page two.
    if (KeptBottom(document, lines, i) - pageTop <= contentHeight) continue;
    starts.push_back(i);
    // Space before a page's first line is not counted, because pageTop is that line's Top.
    pageTop = lines[i].Top;
  }
  return starts;
}

int PrintRichText(const TRichDocument& document, int fd, const TRichPageSetup& setup) {
  // Without a printer back end nothing is written, and the result is 0 pages.
  if (!DefaultPrinterCanvasClass) return 0;
  const std::unique_ptr<TvgPrinterCanvas> printer =
      DefaultPrinterCanvasClass->CreateDocument(fd, setup.WidthPt, setup.HeightPt);
  TvgCanvas& canvas = printer->Canvas();
  TRichTextLayout layout(document, setup.Family, 1);
  layout.SetWidth(std::max(setup.WidthPt - 2 * setup.MarginPt, 1.0));
  const double contentHeight = std::max(setup.HeightPt - 2 * setup.MarginPt, 1.0);

  const std::vector<size_t> starts = PageStarts(document, layout, contentHeight);
  const std::vector<TRichTextLayout::Line>& lines = layout.Lines();
  for (size_t page = 0; page < starts.size(); ++page) {
    if (page > 0) printer->NewPage();
    const size_t end = page + 1 < starts.size() ? starts[page + 1] : lines.size();
    // An empty document still has the single start 0 with no line behind it, which gives one page
    // holding only its number.
    const double pageTop = starts[page] < lines.size() ? lines[starts[page]].Top : 0;
    for (size_t i = starts[page]; i < end; ++i)
      layout.DrawLine(canvas, lines[i], setup.MarginPt, setup.MarginPt - pageTop, kTextColor, 1);
    DrawPageNumber(canvas, setup, int(page + 1));
  }
  const int pages = int(starts.size());
  // The page count is reported only when the printer finishes writing.
  return printer->Finish() ? pages : 0;
}

}  // namespace scene
