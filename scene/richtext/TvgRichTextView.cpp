#include "scene/richtext/TvgRichTextView.h"

#include <algorithm>
#include <cmath>
#include <mutex>

#include "platform/window/InputTypes.h"
#include "platform/base/UnicodeText.h"
#include "scene/core/ClassRegistry.h"
#include "scene/drawing/TvgCanvasCairo.h"
#include "scene/richtext/RtfReader.h"

namespace scene {

namespace {

// The screen shows a point as 96/72 pixels, as the document's sizes expect.
constexpr double kPixelsPerPoint = 96.0 / 72.0;
constexpr float kWheelStep = 48;
constexpr float kLineStep = 16;
constexpr float kMinThumb = 24;

}  // namespace

TvgRichTextView::TvgRichTextView(TComponent* owner) : TvgVisualObject(owner) {
  SetHitTest(true);
  SetCanFocused(true);
}

TvgRichTextView::~TvgRichTextView() = default;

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

void TvgRichTextView::SetDocument(const TRichDocument& document) {
  m_document = document;
  m_layout.reset();
  m_scroll = 0;
  Repaint();
}

void TvgRichTextView::SetFontFamily(const UnicodeString& value) {
  if (value == m_fontFamily) return;
  m_fontFamily = value;
  m_layout.reset();
  Repaint();
}

float TvgRichTextView::TextWidth() {
  return std::max(GetWidth() - 2 * kMargin - kScrollBarWidth, 1.0f);
}

TRichTextLayout& TvgRichTextView::Layout() {
  if (!m_layout)
    m_layout = std::make_unique<TRichTextLayout>(m_document, platform::Utf16ToUtf8(m_fontFamily), kPixelsPerPoint);
  m_layout->SetWidth(TextWidth());
  return *m_layout;
}

float TvgRichTextView::GetContentHeight() { return float(Layout().Height()) + 2 * kMargin; }

float TvgRichTextView::GetMaxScroll() { return std::max(GetContentHeight() - GetHeight(), 0.0f); }

void TvgRichTextView::SetScrollPosition(float value) {
  if (!std::isfinite(value)) return;
  const float clamped = std::clamp(value, 0.0f, GetMaxScroll());
  if (clamped == m_scroll) return;
  m_scroll = clamped;
  Repaint();
}

void TvgRichTextView::ScrollBy(float pixels) { SetScrollPosition(m_scroll + pixels); }

void TvgRichTextView::Paint() {
  auto* canvas = dynamic_cast<TvgCanvasCairo*>(GetCanvas());
  if (!canvas) return;
  const TvgRect r = GetLocalRect();
  const float opacity = GetAbsoluteOpacity();
  TRichTextLayout& layout = Layout();
  const float maxScroll = GetMaxScroll();
  m_scroll = std::clamp(m_scroll, 0.0f, maxScroll);
  canvas->DrawWithCairo([&](cairo_t* cr) {
    cairo_rectangle(cr, r.Left, r.Top, r.Right - r.Left, r.Bottom - r.Top);
    cairo_clip(cr);
    cairo_set_source_rgba(cr, 1, 1, 1, opacity);
    cairo_paint(cr);
    cairo_set_source_rgba(cr, 0.13, 0.13, 0.13, opacity);
    layout.Draw(cr, r.Left + kMargin, r.Top + kMargin - m_scroll, m_scroll - kMargin, m_scroll + GetHeight());
    if (maxScroll <= 0) return;
    // The scroll bar: a pale track and a rounded thumb sized to the share in sight.
    const double height = r.Bottom - r.Top, x = r.Right - kScrollBarWidth - 2;
    const double thumb = std::max(double(kMinThumb), height * height / GetContentHeight());
    const double thumbTop = r.Top + (height - thumb) * m_scroll / maxScroll;
    cairo_set_source_rgba(cr, 0, 0, 0, 0.06 * opacity);
    cairo_rectangle(cr, x, r.Top, kScrollBarWidth, height);
    cairo_fill(cr);
    const double radius = kScrollBarWidth / 2;
    cairo_new_sub_path(cr);
    cairo_arc(cr, x + radius, thumbTop + radius, radius, M_PI, 2 * M_PI);
    cairo_arc(cr, x + radius, thumbTop + thumb - radius, radius, 0, M_PI);
    cairo_close_path(cr);
    cairo_set_source_rgba(cr, 0, 0, 0, 0.35 * opacity);
    cairo_fill(cr);
  });
}

void TvgRichTextView::MouseWheel(TShiftState shift, int32_t delta, bool& handled) {
  TvgVisualObject::MouseWheel(shift, delta, handled);
  if (handled) return;
  ScrollBy(-float(delta) / 120 * kWheelStep);
  handled = true;
}

void TvgRichTextView::MouseDown(TMouseButton button, TShiftState shift, float x, float y) {
  TvgVisualObject::MouseDown(button, shift, x, y);
  if (button != platform::mbLeft || x < GetWidth() - kScrollBarWidth - 4 || GetMaxScroll() <= 0) return;
  // A click on the track pages towards it.
  const float thumbCentre = GetHeight() * (m_scroll + GetHeight() / 2) / GetContentHeight();
  ScrollBy(y < thumbCentre ? -GetHeight() : GetHeight());
}

void TvgRichTextView::KeyDown(uint16_t& key, char16_t& keyChar, TShiftState shift) {
  TvgVisualObject::KeyDown(key, keyChar, shift);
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
  key = 0;
}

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
