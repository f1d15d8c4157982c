/*
 * Draws a string inside the object's rectangle with its own font. It can resize the object to fit
 * the text, cut the text with an ellipsis, or scale the text to fill the object. Font, text and
 * layout changes each mark effects stale, re-measure when AutoSize is on, and repaint. Measuring
 * needs a canvas, so AdjustSize does nothing until the object has one.
 */
#include "scene/shapes/TvgText.h"

#include "scene/drawing/TvgCanvas.h"

namespace scene {

namespace {

constexpr TvgColor kTextColor = 0xFF000000;
// Measured text lies within this square unless it wraps at the object's width.
constexpr float kMeasureExtent = 1000;

}  // namespace

// The stroke is reset to no brush, so the text has no outline and GetShapeRect is not inset.
TvgText::TvgText(TComponent* owner) : TvgShape(owner) {
  ResetFill(vgBrushSolid, kTextColor);
  ResetStroke(vgBrushNone, GetStroke()->GetDefaultColor());
  m_font->SetOnChange(TNotifyEvent::Bind<&TvgText::FontChanged>(this));
}

TvgText::~TvgText() = default;

void TvgText::SetText(const UnicodeString& value) {
  if (value == m_text) return;
  m_text = value;
  UpdateEffects();
  if (m_autoSize) AdjustSize();
  Repaint();
}

void TvgText::SetFont(TvgFont* value) {
  m_font->Assign(value);
  if (m_autoSize) AdjustSize();
}

void TvgText::FontChanged(TObject* /*sender*/) {
  UpdateEffects();
  if (m_autoSize) AdjustSize();
  Repaint();
}

void TvgText::SetAutoSize(bool value) {
  if (value == m_autoSize) return;
  m_autoSize = value;
  AdjustSize();
}

void TvgText::SetStretch(bool value) {
  if (value == m_stretch) return;
  m_stretch = value;
  UpdateEffects();
  // Stretch and AutoSize fight over the size, so turning Stretch on turns AutoSize off.
  if (value) SetAutoSize(false);
  Repaint();
}

bool TvgText::CanAdjust() { return m_autoSize && GetCanvas() && !m_text.empty(); }

// SetWidth and SetHeight may realign, which calls AdjustSize again through Realign; the
// disabled-align check stops that recursion.
void TvgText::AdjustSize() {
  if (GetAlignDisabled()) return;
  DisableAlign();
  if (CanAdjust()) {
    TvgCanvas& canvas = *GetCanvas();
    canvas.GetFont()->Assign(m_font.get());
    // Without WordWrap, measuring uses a 1000-wide box, so one line does not break.
    TvgRect r { 0, 0, m_wordWrap ? GetWidth() : kMeasureExtent, kMeasureExtent };
    canvas.MeasureText(r, r, m_text, m_wordWrap, vgTextAlignNear, vgTextAlignNear);
    // Half the font size is added as slack: with a 12-point font and a measured right edge of 50,
    // the width becomes 56.
    if (!m_wordWrap) SetWidth(m_font->GetSize() / 2 + r.Right);
    if (m_vertTextAlign != vgTextAlignCenter) SetHeight(r.Bottom);
  }
  EnableAlign();
  // An aligned parent follows the new size.
  if (CanAdjust())
    if (TvgVisualObject* parent = GetVisualParent()) parent->Realign();
}

void TvgText::Realign() {
  TvgShape::Realign();
  if (m_autoSize) AdjustSize();
}

void TvgText::Paint() {
  TvgCanvas* canvas = GetCanvas();
  if (!canvas) return;
  canvas->GetFont()->Assign(m_font.get());
  if (m_stretch) {
    PaintStretched(*canvas);
    return;
  }
  const TvgRect local = GetLocalRect();
  canvas->FillText(local, local, ShownText(*canvas), m_wordWrap, GetAbsoluteOpacity(), m_horzTextAlign,
                   m_vertTextAlign);
}

UnicodeString TvgText::ShownText(TvgCanvas& canvas) {
  // The full text is returned unchanged unless Ellipsis is on, WordWrap is off and there is text
  // to cut.
  if (!m_ellipsis || m_wordWrap || m_text.empty()) return m_text;
  canvas.GetFont()->Assign(m_font.get());
  const float room = vgRectWidth(GetLocalRect());
  auto fits = [&](std::u16string_view text) {
    TvgRect r { 0, 0, kMeasureExtent, kMeasureExtent };
    canvas.MeasureText(r, r, text, false, vgTextAlignNear, vgTextAlignNear);
    return vgRectWidth(r) <= room;
  };
  if (fits(m_text)) return m_text;
  // The longest beginning that fits with the mark; a surrogate pair is never cut.
  auto shortened = [&](size_t length) {
    // If the cut would land on a low surrogate, the cut moves back one unit, so the whole pair is
    // dropped.
    if (length > 0 && length < m_text.size() && m_text[length] >= 0xDC00 && m_text[length] <= 0xDFFF) --length;
    UnicodeString text = m_text.substr(0, length);
    while (!text.empty() && text.back() == u' ') text.pop_back();
    return text + u"\u2026";
  };
  // The search length runs from 0, which is just "…", to size − 1, because the full text is
  // already known not to fit. The midpoint rounds up so that low = middle always moves. For "Hello
  // world", the first try is (0 + 10 + 1) / 2 = 5, which gives "Hello…".
  size_t low = 0;
  size_t high = m_text.size() - 1;
  while (low < high) {
    const size_t middle = (low + high + 1) / 2;
    if (fits(shortened(middle))) low = middle;
    else high = middle - 1;
  }
  return shortened(low);
}

// The text is measured at its natural size and moved to the origin. It is then scaled to the
// object: text measuring 50×15 in a 100×30 object scales by 2 and 2. Empty text is not scaled,
// which avoids dividing by zero.
void TvgText::PaintStretched(TvgCanvas& canvas) {
  TvgRect r { 0, 0, kMeasureExtent, kMeasureExtent };
  canvas.MeasureText(r, r, m_text, false, m_horzTextAlign, m_vertTextAlign);
  vgOffsetRect(r, -r.Left, -r.Top);
  if (!vgIsRectEmpty(r)) {
    TvgMatrix scale = IdentityMatrix;
    scale.m11 = GetWidth() / vgRectWidth(r);
    scale.m22 = GetHeight() / vgRectHeight(r);
    canvas.MultyMatrix(scale);
  }
  // The box grows by a third of the font size on each side, 4 units for a 12-point font, before
  // the text is drawn.
  const float margin = m_font->GetSize() / 3;
  vgInflateRect(r, margin, margin);
  canvas.FillText(r, r, m_text, false, GetAbsoluteOpacity(), m_horzTextAlign, m_vertTextAlign);
}

}  // namespace scene
