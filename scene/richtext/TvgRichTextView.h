#pragma once

#include <cstdint>
#include <memory>
#include <span>

#include "scene/richtext/RichDocument.h"
#include "scene/richtext/RichTextLayout.h"
#include "scene/visual/TvgVisualObject.h"

namespace scene {

// A read-only, scrollable view of a rich-text document (the licence page):
// styled paragraphs laid out by the canvas on a white page, a slim scroll bar on
// the right when the text is longer than the view. The wheel, the arrow and
// page keys (when focused) and clicks on the scroll track scroll it.
class TvgRichTextView : public TvgVisualObject {
 public:
  explicit TvgRichTextView(TComponent* owner);
  ~TvgRichTextView() override;

  // Shows an RTF document; a document that the reader refuses is shown as
  // plain text. Returns whether the bytes were read as RTF.
  bool LoadRtf(std::span<const uint8_t> rtf);
  void SetDocument(const TRichDocument& document);
  const TRichDocument& GetDocument() const { return m_document; }

  // Pixels scrolled from the top, kept within 0 .. GetMaxScroll().
  float GetScrollPosition() const { return m_scroll; }
  void SetScrollPosition(float value);
  float GetMaxScroll();
  // The height of the laid-out document at the view's width, margins included.
  float GetContentHeight();

  const UnicodeString& GetFontFamily() const { return m_fontFamily; }
  void SetFontFamily(const UnicodeString& value);

  void Paint() override;
  void MouseWheel(TShiftState shift, int32_t delta, bool& handled) override;
  void MouseDown(TMouseButton button, TShiftState shift, float x, float y) override;
  void KeyDown(uint16_t& key, char16_t& keyChar, TShiftState shift) override;

  static constexpr float kMargin = 10;
  static constexpr float kScrollBarWidth = 6;

 private:
  // The layout at the view's current width (made again when the width changed).
  TRichTextLayout& Layout();
  float TextWidth();
  void ScrollBy(float pixels);

  TRichDocument m_document;
  std::unique_ptr<TRichTextLayout> m_layout;
  UnicodeString m_fontFamily { u"DejaVu Sans" };
  float m_scroll { 0 };
};

// Declares TvgRichTextView for streaming and the palette.
void RegisterRichTextClasses();

}  // namespace scene
