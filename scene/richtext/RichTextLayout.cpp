/*
 * Turns a TRichDocument into positioned lines through the canvas back end's paragraph engine, and
 * draws them. SetWidth is the only caller of Relayout, which rebuilds m_paragraphs and m_lines
 * together, so each Line's Paragraph and Index name the engine line that DrawLine later fills.
 * Lines are appended from top to bottom, so their tops and bottoms only grow, which the binary
 * search in Draw depends on.
 */
#include "scene/richtext/RichTextLayout.h"

#include <algorithm>

#include "scene/drawing/TvgCanvas.h"

namespace scene {

namespace {

constexpr float kDefaultSizePt = 12;

// Justify maps to near alignment here, and ParagraphOf sets the separate Justify flag for it.
TvgTextAlign AlignOf(TRichAlign align) {
  switch (align) {
    case TRichAlign::Center: return vgTextAlignCenter;
    case TRichAlign::Right: return vgTextAlignFar;
    default: return vgTextAlignNear;
  }
}

// The paragraph in the caller's units, its lines filling width.
TvgParagraph ParagraphOf(const TRichParagraph& paragraph, double unitsPerPoint, double width) {
  TvgParagraph laid;
  for (const TRichRun& run : paragraph.Runs)
    laid.Runs.push_back(TvgTextRun { .Text = run.Text,
                                     .Size = run.SizePt * unitsPerPoint,
                                     .Bold = run.Bold,
                                     .Italic = run.Italic,
                                     .Underline = run.Underline });
  // The base size comes from the first run, or 12 pt when the paragraph has no runs. At 96/72
  // units per point, that is 16 units.
  laid.BaseSize = (paragraph.Runs.empty() ? kDefaultSizePt : paragraph.Runs.front().SizePt) * unitsPerPoint;
  laid.Width = width;
  // Only the first-line indent goes to the engine; Relayout applies the left indent itself, as an
  // offset and a narrower width.
  laid.FirstLineIndent = paragraph.FirstLineIndentPt * unitsPerPoint;
  laid.Align = AlignOf(paragraph.Align);
  laid.Justify = paragraph.Align == TRichAlign::Justify;
  return laid;
}

}  // namespace

TRichTextLayout::TRichTextLayout(const TRichDocument& document, const std::string& family, double unitsPerPoint)
    : m_document(document),
      m_unitsPerPoint(unitsPerPoint),
      m_paragraphs(DefaultCanvasClass->CreateParagraphLayouts(family)) {}

TRichTextLayout::~TRichTextLayout() = default;

void TRichTextLayout::SetWidth(double width) {
  // Width is held at 1 unit at least. Because m_width starts at -1, the first call always lays
  // out.
  width = std::max(width, 1.0);
  if (width == m_width) return;
  m_width = width;
  Relayout();
}

void TRichTextLayout::Relayout() {
  m_paragraphs->Clear();
  m_lines.clear();
  double y = 0;
  for (size_t p = 0; p < m_document.Paragraphs.size(); ++p) {
    const TRichParagraph& paragraph = m_document.Paragraphs[p];
    y += paragraph.SpaceBeforePt * m_unitsPerPoint;
    // A negative left indent counts as 0, so no line starts left of the edge.
    const double left = std::max(paragraph.LeftIndentPt * m_unitsPerPoint, 0.0);
    const double paragraphTop = y;
    int index = 0;
    for (const TvgParagraphLayouts::Line& laid :
         m_paragraphs->Add(ParagraphOf(paragraph, m_unitsPerPoint, m_width - left))) {
      Line line;
      line.Paragraph = p;
      line.Index = index++;
      line.Top = paragraphTop + laid.Top;
      line.Height = laid.Height;
      line.Baseline = laid.Baseline;
      line.Left = left + laid.Left;
      m_lines.push_back(line);
      y = line.Top + line.Height;
    }
    const double after = paragraph.SpaceAfterPt * m_unitsPerPoint;
    // The space after a paragraph is recorded on its last line.
    m_lines.back().SpaceAfter = after;
    y += after;
  }
  m_height = y;
}

void TRichTextLayout::DrawLine(TvgCanvas& canvas, const Line& line, double x, double y, TvgColor color,
                               float opacity) const {
  canvas.GetFill()->SetStyle(vgBrushSolid);
  canvas.GetFill()->SetSolidColor(color);
  const TvgPoint baseline { float(x + line.Left), float(y + line.Top + line.Baseline) };
  canvas.FillParagraphLine(*m_paragraphs, line.Paragraph, line.Index, baseline, opacity);
}

void TRichTextLayout::Draw(TvgCanvas& canvas, double x, double y, double top, double bottom, TvgColor color,
                           float opacity) const {
  // This finds the first line whose bottom lies below top. With 20-unit lines at 0, 20 and 40 and
  // top 25, that is the line at 20. The loop then stops at the first line that starts at or below
  // bottom.
  const auto first = std::lower_bound(m_lines.begin(), m_lines.end(), top,
                                      [](const Line& line, double at) { return line.Top + line.Height <= at; });
  for (auto line = first; line != m_lines.end() && line->Top < bottom; ++line)
    DrawLine(canvas, *line, x, y, color, opacity);
}

}  // namespace scene
