/*
 * Shows a rich-text document in a scrollable, read-only view. The layout is built lazily by
 * Layout() from the document, the font family and the point size, and kept in m_layout until
 * SetDocument or SetFontFamily drops it. It is given the current text width each time it is used.
 * Paint clamps the scroll offset, fills the page, draws the band of the layout in sight, and adds
 * a scroll bar when the content is taller than the view. The wheel, key and track-click handlers
 * all scroll through ScrollBy or SetScrollPosition, which clamp to 0 .. GetMaxScroll and repaint
 * only on a real change.
 */
#include "scene/richtext/TvgRichTextView.h"

#include <algorithm>
#include <cmath>
#include <mutex>

#include "platform/base/UnicodeText.h"
#include "platform/window/InputTypes.h"
#include "scene/core/ClassRegistry.h"
#include "scene/drawing/CanvasStateGuard.h"
#include "scene/richtext/RtfReader.h"

namespace scene {

namespace {

// The screen shows a point as 96/72 pixels, as the document's sizes expect.
constexpr double kPixelsPerPoint = 96.0 / 72.0;
// Pixels scrolled per wheel notch; MouseWheel scales this by delta / 120, so one notch of 120
// moves 48 pixels.
constexpr float kWheelStep = 48;
constexpr float kLineStep = 16;
constexpr float kMinThumb = 24;
constexpr TvgColor kPage = 0xFFFFFFFF;
constexpr TvgColor kText = 0xFF212121;
constexpr TvgColor kScrollBar = 0xFF000000;
// Both are multiplied by the object's absolute opacity and drawn in kScrollBar, so the track is a
// faint tint and the thumb a darker one.
constexpr float kTrackOpacity = 0.06f;
constexpr float kThumbOpacity = 0.35f;

// Paint calls this before each FillRect so that the rectangle is filled in the given colour.
void SetSolidFill(TvgCanvas& canvas, TvgColor color) {
  canvas.GetFill()->SetStyle(vgBrushSolid);
  canvas.GetFill()->SetSolidColor(color);
}

}  // namespace

// Hit testing and focus are switched on so the view receives mouse and key events; the key
// scrolling needs focus.
TvgRichTextView::TvgRichTextView(TComponent* owner) : TvgVisualObject(owner) {
  SetHitTest(true);
  SetCanFocused(true);
}

TvgRichTextView::~TvgRichTextView() = default;

// TRtfError is caught here rather than through ReadRtfOrPlainText so the caller learns whether the
// bytes were RTF; any other exception passes through.
bool TvgRichTextView::LoadRtf(std::span<const uint8_t> rtf) {
  bool wasRtf = true;
  TRichDocument document;
  try {
    document = ReadRtf(rtf);
  } catch (const TRtfError&) {
    document = PlainTextDocument(rtf);
    wasRtf = false;
  }
  SetDocument(document);
  return wasRtf;
}

// Dropping the layout makes the next Layout() build one from the new document; the scroll returns
// to the top.
void TvgRichTextView::SetDocument(const TRichDocument& document) {
  m_document = document;
  m_layout.reset();
  m_scroll = 0;
  Repaint();
}

// An equal value returns early so the layout is not rebuilt; a new family drops the layout,
// because the layout is built with the family.
void TvgRichTextView::SetFontFamily(const UnicodeString& value) {
  if (value == m_fontFamily) return;
  m_fontFamily = value;
  m_layout.reset();
  Repaint();
}

// View width less both margins and the scroll bar, whose room is kept even when it is hidden:
// width 200 gives 200 - 20 - 6 = 174. It is at least 1, so a zero-width view still lays out.
float TvgRichTextView::TextWidth() { return std::max(GetWidth() - 2 * kMargin - kScrollBarWidth, 1.0f); }

// Builds the layout on first use after a reset. SetWidth runs on every call, so a resized view is
// laid out at its new width.
TRichTextLayout& TvgRichTextView::Layout() {
  if (!m_layout)
    m_layout = std::make_unique<TRichTextLayout>(m_document, platform::Utf16ToUtf8(m_fontFamily), kPixelsPerPoint);
  m_layout->SetWidth(TextWidth());
  return *m_layout;
}

float TvgRichTextView::GetContentHeight() { return float(Layout().Height()) + 2 * kMargin; }

// Content 520 in a view 300 high allows 220 pixels of scroll; content shorter than the view gives
// 0, so nothing scrolls.
float TvgRichTextView::GetMaxScroll() { return std::max(GetContentHeight() - GetHeight(), 0.0f); }

// NaN and infinities are ignored; a value that clamps to the current offset skips the repaint.
void TvgRichTextView::SetScrollPosition(float value) {
  if (!std::isfinite(value)) return;
  const float clamped = std::clamp(value, 0.0f, GetMaxScroll());
  if (clamped == m_scroll) return;
  m_scroll = clamped;
  Repaint();
}

void TvgRichTextView::ScrollBy(float pixels) { SetScrollPosition(m_scroll + pixels); }

void TvgRichTextView::Paint() {
  TvgCanvas* canvas = GetCanvas();
  if (!canvas) return;
  const TvgRect r = GetLocalRect();
  const float opacity = GetAbsoluteOpacity();
  TRichTextLayout& layout = Layout();
  const float maxScroll = GetMaxScroll();
  // The view or its content may have changed since the offset was set, so it is clamped again
  // before drawing.
  m_scroll = std::clamp(m_scroll, 0.0f, maxScroll);
  // Restores the clip and the fill when Paint returns, including on the early return without a
  // scroll bar.
  const CanvasStateGuard state(*canvas);
  canvas->IntersectClipRect(r);
  SetSolidFill(*canvas, kPage);
  canvas->FillRect(r, 0, 0, AllCorners, opacity);
  // The origin moves up by the scroll. The last two arguments bound the part of the layout in
  // sight: from m_scroll - kMargin to m_scroll + view height.
  layout.Draw(*canvas, r.Left + kMargin, r.Top + kMargin - m_scroll, m_scroll - kMargin, m_scroll + GetHeight(), kText,
              opacity);
  if (maxScroll <= 0) return;
  // The scroll bar: a pale track and a rounded thumb sized to the share in sight.
  const float height = r.Bottom - r.Top, x = r.Right - kScrollBarWidth - 2;
  // Thumb length is the view height times the share in sight: height 300 and content 600 give 150,
  // never less than kMinThumb.
  const float thumb = std::max(kMinThumb, height * height / GetContentHeight());
  // The thumb travels height - thumb pixels as the scroll goes from 0 to maxScroll. With 300 and
  // 150, a scroll of half the maximum puts it at r.Top + 75.
  const float thumbTop = r.Top + (height - thumb) * m_scroll / maxScroll;
  SetSolidFill(*canvas, kScrollBar);
  canvas->FillRect({ x, r.Top, x + kScrollBarWidth, r.Bottom }, 0, 0, AllCorners, kTrackOpacity * opacity);
  const float radius = kScrollBarWidth / 2;
  canvas->FillRect({ x, thumbTop, x + kScrollBarWidth, thumbTop + thumb }, radius, radius, AllCorners,
                   kThumbOpacity * opacity);
}

void TvgRichTextView::MouseWheel(TShiftState shift, int32_t delta, bool& handled) {
  TvgVisualObject::MouseWheel(shift, delta, handled);
  if (handled) return;
  // Wheel up gives a positive delta and so scrolls towards the top: a delta of 120 scrolls by -48.
  ScrollBy(-float(delta) / 120 * kWheelStep);
  handled = true;
}

void TvgRichTextView::MouseDown(TMouseButton button, TShiftState shift, float x, float y) {
  TvgVisualObject::MouseDown(button, shift, x, y);
  // Reacts only to left clicks in the scroll bar's strip plus 4 pixels of slack, and only when
  // there is something to scroll.
  if (button != platform::mbLeft || x < GetWidth() - kScrollBarWidth - 4 || GetMaxScroll() <= 0) return;
  // A click on the track pages towards it.
  const float thumbCentre = GetHeight() * (m_scroll + GetHeight() / 2) / GetContentHeight();
  ScrollBy(y < thumbCentre ? -GetHeight() : GetHeight());
}

void TvgRichTextView::KeyDown(uint16_t& key, char16_t& keyChar, TShiftState shift) {
  TvgVisualObject::KeyDown(key, keyChar, shift);
  // A page keeps one line step of the previous view in sight, and is never less than one line
  // step.
  const float page = std::max(GetHeight() - kLineStep, kLineStep);
  switch (key) {
    case platform::vk::Up: ScrollBy(-kLineStep); break;
    case platform::vk::Down: ScrollBy(kLineStep); break;
    case platform::vk::Prior: ScrollBy(-page); break;
    case platform::vk::Next: ScrollBy(page); break;
    case platform::vk::Home: SetScrollPosition(0); break;
    case platform::vk::End: SetScrollPosition(GetMaxScroll()); break;
    default: return;
  }
  // Zeroing the key marks it handled; any other key returns earlier and keeps its code.
  key = 0;
}

// The once_flag makes later calls do nothing; the class is offered under Controls with FontFamily
// as its one published property.
void RegisterRichTextClasses() {
  static std::once_flag registered;
  std::call_once(registered, [] {
    Classes()
        .Class<TvgRichTextView, TvgVisualObject>(u"TvgRichTextView")
        .Prop(u"FontFamily", &TvgRichTextView::GetFontFamily, &TvgRichTextView::SetFontFamily);
    RegisterVGObjects<TvgRichTextView>(u"Controls");
  });
}

}  // namespace scene
