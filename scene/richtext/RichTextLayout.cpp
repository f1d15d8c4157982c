#include "scene/richtext/RichTextLayout.h"

#include <algorithm>
#include <cmath>

#include "platform/base/UnicodeText.h"

namespace scene {

namespace {

constexpr float kDefaultSizePt = 12;

PangoAlignment PangoAlignOf(TRichAlign align) {
  switch (align) {
    case TRichAlign::Center: return PANGO_ALIGN_CENTER;
    case TRichAlign::Right: return PANGO_ALIGN_RIGHT;
    default: return PANGO_ALIGN_LEFT;
  }
}

int PangoUnits(double value) { return int(std::lround(std::clamp(value, -1e6, 1e6) * PANGO_SCALE)); }

void AddAttribute(PangoAttrList* list, PangoAttribute* attribute, size_t start, size_t end) {
  attribute->start_index = unsigned(start);
  attribute->end_index = unsigned(end);
  pango_attr_list_insert(list, attribute);
}

}  // namespace

TRichTextLayout::TRichTextLayout(const TRichDocument& document, std::string family, double unitsPerPoint)
    : m_document(document), m_family(std::move(family)), m_unitsPerPoint(unitsPerPoint) {
  m_context = pango_font_map_create_context(pango_cairo_font_map_get_default());
  // Sizes are given in the caller's units, so the same layout serves the screen and paper.
  pango_cairo_context_set_resolution(m_context, 72);
  cairo_font_options_t* options = cairo_font_options_create();
  cairo_font_options_set_hint_metrics(options, CAIRO_HINT_METRICS_OFF);
  pango_cairo_context_set_font_options(m_context, options);
  cairo_font_options_destroy(options);
}

TRichTextLayout::~TRichTextLayout() {
  m_layouts.clear();
  g_object_unref(m_context);
}

void TRichTextLayout::SetWidth(double width) {
  width = std::max(width, 1.0);
  if (width == m_width) return;
  m_width = width;
  Relayout();
}

TRichTextLayout::LayoutPtr TRichTextLayout::MakeLayout(const TRichParagraph& paragraph) const {
  LayoutPtr layout(pango_layout_new(m_context));
  std::string text;
  PangoAttrList* attributes = pango_attr_list_new();
  for (const TRichRun& run : paragraph.Runs) {
    const size_t start = text.size();
    text += platform::Utf16ToUtf8(run.Text);
    const size_t end = text.size();
    const int size = PangoUnits(run.SizePt * m_unitsPerPoint);
    AddAttribute(attributes, pango_attr_size_new_absolute(std::max(size, 1)), start, end);
    if (run.Bold) AddAttribute(attributes, pango_attr_weight_new(PANGO_WEIGHT_BOLD), start, end);
    if (run.Italic) AddAttribute(attributes, pango_attr_style_new(PANGO_STYLE_ITALIC), start, end);
    if (run.Underline) AddAttribute(attributes, pango_attr_underline_new(PANGO_UNDERLINE_SINGLE), start, end);
  }
  PangoFontDescription* font = pango_font_description_from_string(m_family.c_str());
  const float baseSize = paragraph.Runs.empty() ? kDefaultSizePt : paragraph.Runs.front().SizePt;
  pango_font_description_set_absolute_size(font, std::max(PangoUnits(baseSize * m_unitsPerPoint), 1));
  pango_layout_set_font_description(layout.get(), font);
  pango_font_description_free(font);
  pango_layout_set_text(layout.get(), text.c_str(), int(text.size()));
  pango_layout_set_attributes(layout.get(), attributes);
  pango_attr_list_unref(attributes);
  pango_layout_set_wrap(layout.get(), PANGO_WRAP_WORD_CHAR);
  const double left = std::max(paragraph.LeftIndentPt * m_unitsPerPoint, 0.0);
  pango_layout_set_width(layout.get(), std::max(PangoUnits(m_width - left), PANGO_SCALE));
  pango_layout_set_indent(layout.get(), PangoUnits(paragraph.FirstLineIndentPt * m_unitsPerPoint));
  pango_layout_set_alignment(layout.get(), PangoAlignOf(paragraph.Align));
  pango_layout_set_justify(layout.get(), paragraph.Align == TRichAlign::Justify);
  return layout;
}

void TRichTextLayout::Relayout() {
  m_layouts.clear();
  m_lines.clear();
  double y = 0;
  for (size_t p = 0; p < m_document.Paragraphs.size(); ++p) {
    const TRichParagraph& paragraph = m_document.Paragraphs[p];
    m_layouts.push_back(MakeLayout(paragraph));
    PangoLayout* layout = m_layouts.back().get();
    y += paragraph.SpaceBeforePt * m_unitsPerPoint;
    const double left = std::max(paragraph.LeftIndentPt * m_unitsPerPoint, 0.0);
    PangoLayoutIter* iter = pango_layout_get_iter(layout);
    int index = 0;
    double paragraphTop = y;
    do {
      PangoRectangle logical;
      pango_layout_iter_get_line_extents(iter, nullptr, &logical);
      Line line;
      line.Paragraph = p;
      line.Index = index++;
      line.Top = paragraphTop + double(logical.y) / PANGO_SCALE;
      line.Height = double(logical.height) / PANGO_SCALE;
      line.Baseline = double(pango_layout_iter_get_baseline(iter)) / PANGO_SCALE - double(logical.y) / PANGO_SCALE;
      line.Left = left + double(logical.x) / PANGO_SCALE;
      m_lines.push_back(line);
      y = line.Top + line.Height;
    } while (pango_layout_iter_next_line(iter));
    pango_layout_iter_free(iter);
    const double after = paragraph.SpaceAfterPt * m_unitsPerPoint;
    m_lines.back().SpaceAfter = after;
    y += after;
  }
  m_height = y;
}

void TRichTextLayout::DrawLine(cairo_t* cr, const Line& line, double x, double y) const {
  PangoLayoutLine* layoutLine = pango_layout_get_line_readonly(m_layouts[line.Paragraph].get(), line.Index);
  if (!layoutLine) return;
  cairo_move_to(cr, x + line.Left, y + line.Top + line.Baseline);
  pango_cairo_show_layout_line(cr, layoutLine);
}

void TRichTextLayout::Draw(cairo_t* cr, double x, double y, double top, double bottom) const {
  const auto first = std::lower_bound(m_lines.begin(), m_lines.end(), top,
                                      [](const Line& line, double at) { return line.Top + line.Height <= at; });
  for (auto line = first; line != m_lines.end() && line->Top < bottom; ++line) DrawLine(cr, *line, x, y);
}

}  // namespace scene
