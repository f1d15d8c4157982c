#pragma once

#include <memory>

#include "scene/drawing/TvgFont.h"
#include "scene/shapes/TvgShape.h"

namespace scene {

// A string drawn in the object's rectangle with its Font, coloured by Fill:
// the "text" part of the text controls' styles and the labels of windows.
// With AutoSize it takes the size of its text; with Stretch the text is
// scaled, without wrapping, to fill the object.
class TvgText : public TvgShape {
 public:
  explicit TvgText(TComponent* owner);
  ~TvgText() override;

  const UnicodeString& GetText() const { return m_text; }
  void SetText(const UnicodeString& value);
  TvgFont* GetFont() const { return m_font.get(); }
  void SetFont(TvgFont* value);
  TvgTextAlign GetHorzTextAlign() const { return m_horzTextAlign; }
  void SetHorzTextAlign(TvgTextAlign value) { ChangeShape(m_horzTextAlign, value); }
  TvgTextAlign GetVertTextAlign() const { return m_vertTextAlign; }
  void SetVertTextAlign(TvgTextAlign value) { ChangeShape(m_vertTextAlign, value); }
  bool GetWordWrap() const { return m_wordWrap; }
  void SetWordWrap(bool value) { ChangeAndRepaint(m_wordWrap, value); }
  // Without WordWrap: a text wider than the object ends in "…" where it is cut.
  bool GetEllipsis() const { return m_ellipsis; }
  void SetEllipsis(bool value) { ChangeAndRepaint(m_ellipsis, value); }
  bool GetAutoSize() const { return m_autoSize; }
  void SetAutoSize(bool value);
  bool GetStretch() const { return m_stretch; }
  // Switching it on switches AutoSize off.
  void SetStretch(bool value);

  // Sizes the object to its text (AutoSize): the width without WordWrap,
  // the height unless the text is centred vertically.
  void AdjustSize();
  // The text as drawn on the canvas: with Ellipsis (and no WordWrap), the
  // longest beginning that fits the width, followed by "…".
  UnicodeString ShownText(TvgCanvas& canvas);
  void Realign() override;
  void Paint() override;
  Variant GetData() override { return Variant(m_text); }
  void SetData(const Variant& value) override { SetText(value.AsString()); }

 protected:
  virtual void FontChanged(TObject* sender);

 private:
  void PaintStretched(TvgCanvas& canvas);
  // Whether AdjustSize has anything to measure.
  bool CanAdjust();

  UnicodeString m_text;
  std::unique_ptr<TvgFont> m_font { std::make_unique<TvgFont>() };
  TvgTextAlign m_horzTextAlign { vgTextAlignCenter };
  TvgTextAlign m_vertTextAlign { vgTextAlignCenter };
  bool m_wordWrap { true };
  bool m_ellipsis { false };
  bool m_autoSize { false };
  bool m_stretch { false };
};

}  // namespace scene
