/*
 * Lays out paragraphs with Pango for the Cairo canvas and keeps each layout so its lines can be
 * drawn later. The constructor builds one context that every layout is made from. Add builds a
 * layout through MakeLayout, which joins the runs into UTF-8 text and gives each run's styles as
 * attributes over its bytes. Add stores that layout at index Count() - 1 and reports each line's
 * extents in the caller's units. LineAt then reaches into a stored layout by that index; Clear
 * drops every layout, so indices from earlier Add calls no longer hold.
 */
#include "scene/drawing/TvgPangoParagraphs.h"

#include <algorithm>
#include <cmath>

#include "platform/base/UnicodeText.h"

namespace scene {

namespace {

// Near, and any value not listed, falls to left.
PangoAlignment PangoAlignOf(TvgTextAlign align) {
  switch (align) {
    case vgTextAlignCenter: return PANGO_ALIGN_CENTER;
    case vgTextAlignFar: return PANGO_ALIGN_RIGHT;
    default: return PANGO_ALIGN_LEFT;
  }
}

// Caller units to Pango units, clamped first so the product fits an int: 12.5 becomes 12.5 * 1024
// = 12800.
int PangoUnits(double value) { return int(std::lround(std::clamp(value, -1e6, 1e6) * PANGO_SCALE)); }

// Indices are byte offsets into the UTF-8 text, and the list takes over the attribute.
void AddAttribute(PangoAttrList* list, PangoAttribute* attribute, size_t start, size_t end) {
  attribute->start_index = unsigned(start);
  attribute->end_index = unsigned(end);
  pango_attr_list_insert(list, attribute);
}

}  // namespace

TvgPangoParagraphs::TvgPangoParagraphs(std::string family) : m_family(std::move(family)) {
  m_context = pango_font_map_create_context(pango_cairo_font_map_get_default());
  pango_cairo_context_set_resolution(m_context, 72);
  cairo_font_options_t* options = cairo_font_options_create();
  cairo_font_options_set_hint_metrics(options, CAIRO_HINT_METRICS_OFF);
  pango_cairo_context_set_font_options(m_context, options);
  cairo_font_options_destroy(options);
}

// Layouts are released before the context they were made from.
TvgPangoParagraphs::~TvgPangoParagraphs() {
  m_layouts.clear();
  g_object_unref(m_context);
}

TvgPangoParagraphs::LayoutPtr TvgPangoParagraphs::MakeLayout(const TvgParagraph& paragraph) const {
  LayoutPtr layout(pango_layout_new(m_context));
  std::string text;
  PangoAttrList* attributes = pango_attr_list_new();
  for (const TvgTextRun& run : paragraph.Runs) {
    // Offsets are counted after the conversion to UTF-8, in Pango's unit of bytes, so a run of one
    // accented letter spans 2 bytes.
    const size_t start = text.size();
    text += platform::Utf16ToUtf8(run.Text);
    const size_t end = text.size();
    // At least one Pango unit, so a zero or negative Size still gives a positive absolute size.
    AddAttribute(attributes, pango_attr_size_new_absolute(std::max(PangoUnits(run.Size), 1)), start, end);
    if (run.Bold) AddAttribute(attributes, pango_attr_weight_new(PANGO_WEIGHT_BOLD), start, end);
    if (run.Italic) AddAttribute(attributes, pango_attr_style_new(PANGO_STYLE_ITALIC), start, end);
    if (run.Underline) AddAttribute(attributes, pango_attr_underline_new(PANGO_UNDERLINE_SINGLE), start, end);
  }
  // The base font sizes text that no run covers, and the one line of an empty paragraph.
  PangoFontDescription* font = pango_font_description_from_string(m_family.c_str());
  pango_font_description_set_absolute_size(font, std::max(PangoUnits(paragraph.BaseSize), 1));
  pango_layout_set_font_description(layout.get(), font);
  pango_font_description_free(font);
  pango_layout_set_text(layout.get(), text.c_str(), int(text.size()));
  pango_layout_set_attributes(layout.get(), attributes);
  // The layout keeps its own reference to the list.
  pango_attr_list_unref(attributes);
  pango_layout_set_wrap(layout.get(), PANGO_WRAP_WORD_CHAR);
  // Kept at one unit or more: a negative Pango width turns wrapping off.
  pango_layout_set_width(layout.get(), std::max(PangoUnits(paragraph.Width), PANGO_SCALE));
  pango_layout_set_indent(layout.get(), PangoUnits(paragraph.FirstLineIndent));
  pango_layout_set_alignment(layout.get(), PangoAlignOf(paragraph.Align));
  pango_layout_set_justify(layout.get(), paragraph.Justify);
  return layout;
}

// The layout is stored before it is walked, so the lines come from the kept one; do/while because
// a Pango layout always has a line, even without text.
std::vector<TvgParagraphLayouts::Line> TvgPangoParagraphs::Add(const TvgParagraph& paragraph) {
  m_layouts.push_back(MakeLayout(paragraph));
  std::vector<Line> lines;
  PangoLayoutIter* iter = pango_layout_get_iter(m_layouts.back().get());
  do {
    PangoRectangle logical;
    pango_layout_iter_get_line_extents(iter, nullptr, &logical);
    Line line;
    line.Top = double(logical.y) / PANGO_SCALE;
    line.Height = double(logical.height) / PANGO_SCALE;
    // Pango gives the baseline from the layout's top; subtracting Top makes it relative to the
    // line: Top 14 and baseline 25 give 11.
    line.Baseline = double(pango_layout_iter_get_baseline(iter)) / PANGO_SCALE - line.Top;
    line.Left = double(logical.x) / PANGO_SCALE;
    lines.push_back(line);
  } while (pango_layout_iter_next_line(iter));
  pango_layout_iter_free(iter);
  return lines;
}

// The returned line belongs to the stored layout and lasts until Clear or destruction; a line
// number past the end also yields null.
PangoLayoutLine* TvgPangoParagraphs::LineAt(size_t paragraph, int line) const {
  if (paragraph >= m_layouts.size() || line < 0) return nullptr;
  return pango_layout_get_line_readonly(m_layouts[paragraph].get(), line);
}

}  // namespace scene
