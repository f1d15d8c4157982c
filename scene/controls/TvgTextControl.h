#pragma once

#include <memory>

#include "scene/core/ClassRegistry.h"
#include "scene/drawing/DrawingTypes.h"
#include "scene/drawing/TvgBrush.h"
#include "scene/drawing/TvgFont.h"
#include "scene/styles/TvgControl.h"

namespace scene {

class TvgText;

// The base of every control with a caption. It keeps Text, Font, the caption
// brush and the alignments, and pushes them into the "text" part of its style,
// which decides where and how the caption is drawn.
//
// With AutoTranslate on, the caption is shown through the active language
// table; Text itself always keeps the untranslated text, so styling again or
// switching languages never translates a translation.
class TvgTextControl : public TvgControl {
 public:
  explicit TvgTextControl(TComponent* owner);
  ~TvgTextControl() override;

  const UnicodeString& GetText() const { return m_text; }
  virtual void SetText(const UnicodeString& text);
  // The caption as shown: Text, translated when AutoTranslate is on and the
  // control is in a scene that is not being designed.
  UnicodeString GetDisplayText();
  TvgFont* GetFont() const;
  void SetFont(TvgFont* value) { GetFont()->Assign(value); }
  TvgBrush* GetFontFill();
  void SetFontFill(TvgBrush* value) { GetFontFill()->Assign(value); }
  TvgTextAlign GetTextAlign() const { return m_textAlign; }
  void SetTextAlign(TvgTextAlign value);
  TvgTextAlign GetVertTextAlign() const { return m_vertTextAlign; }
  void SetVertTextAlign(TvgTextAlign value);

  Variant GetData() override;
  void SetData(const Variant& value) override;

 protected:
  // A control captioned from the start, keeping the string it is handed: a
  // list of thousands of rows copies no caption.
  TvgTextControl(TComponent* owner, UnicodeString text);

  void ApplyStyle() override;
  // The action's caption becomes the text (with checkDefaults only over an
  // empty text or one that is the control's Name).
  void ActionChange(TBasicAction* sender, bool checkDefaults) override;
  bool GetCaptionText(UnicodeString& text) const override {
    text = m_text;
    return true;
  }
  void SetCaptionText(const UnicodeString& text) override { SetText(text); }
  virtual void FontChanged(TObject* sender);
  void FontFillChanged(TObject* sender);
  // The style's "text" part, or nullptr when it is missing or not a TvgText.
  TvgText* TextPart();

 private:
  // Shows the caption in the "text" part, else in a style that is itself a
  // TvgText, else repaints.
  void ShowText();

  // The alignments first: they fill the room the control leaves at its end.
  TvgTextAlign m_textAlign { vgTextAlignCenter };
  TvgTextAlign m_vertTextAlign { vgTextAlignCenter };
  UnicodeString m_text;
  // Made when first asked for, as the fill below: most captions keep the
  // default font, and rows by the thousand would each carry one.
  mutable std::unique_ptr<TvgFont> m_font;
  // Made when first asked for: most captions take their style's fill, and
  // a brush costs a list item or tree row as much as the rest of it.
  std::unique_ptr<TvgBrush> m_fontFill;
};

void DeclareTextControlClass(TClassRegistry& registry);

}  // namespace scene
