/*
 * Keeps a caption's text, font, fill and alignments, and copies them into the style's TvgText
 * "text" part when they change. If the style has no such part, a style that is itself a TvgText
 * gets the caption, and otherwise the control repaints. The font and fill are created on first use
 * and call FontChanged or FontFillChanged when they change. ApplyStyle pushes all of this state
 * again into each newly applied style.
 */
#include "scene/controls/TvgTextControl.h"

#include "scene/core/Actions.h"
#include "scene/shapes/TvgText.h"
#include "scene/styles/LanguageTables.h"
#include "scene/styles/TvgBrushObject.h"

namespace scene {

TvgTextControl::TvgTextControl(TComponent* owner) : TvgControl(owner) {}

TvgTextControl::TvgTextControl(TComponent* owner, UnicodeString text) : TvgControl(owner), m_text(std::move(text)) {}

TvgTextControl::~TvgTextControl() {
  // Unhooks the change handlers, which are bound to this control, before the font and fill are
  // destroyed.
  if (m_fontFill) m_fontFill->SetOnChange({});
  if (m_font) m_font->SetOnChange({});
}

TvgFont* TvgTextControl::GetFont() const {
  if (!m_font) {
    m_font = std::make_unique<TvgFont>();
    // GetFont is const but creates the font, so it needs const_cast to bind the handler to this
    // control.
    m_font->SetOnChange(TNotifyEvent::Bind<&TvgTextControl::FontChanged>(const_cast<TvgTextControl*>(this)));
  }
  return m_font.get();
}

TvgBrush* TvgTextControl::GetFontFill() {
  if (!m_fontFill) {
    m_fontFill = std::make_unique<TvgBrush>(vgBrushSolid, 0xFF000000);
    m_fontFill->SetOnChange(TNotifyEvent::Bind<&TvgTextControl::FontFillChanged>(this));
  }
  return m_fontFill.get();
}

TvgText* TvgTextControl::TextPart() { return dynamic_cast<TvgText*>(FindResource(u"text")); }

void TvgTextControl::SetText(const UnicodeString& text) {
  m_text = text;
  UpdateEffects();
  ShowText();
}

UnicodeString TvgTextControl::GetDisplayText() {
  if (!GetAutoTranslate()) return m_text;
  IvgScene* scene = GetScene();
  // Without a scene, at design time or during a language reset, the untranslated Text is shown.
  if (!scene || scene->GetDesignTime() || LangResetting()) return m_text;
  return Translate(m_text);
}

void TvgTextControl::ShowText() {
  TvgText* part = TextPart();
  if (!part) part = dynamic_cast<TvgText*>(GetStyleObject());
  if (part) part->SetText(GetDisplayText());
  else Repaint();
}

void TvgTextControl::SetTextAlign(TvgTextAlign value) {
  m_textAlign = value;
  if (TvgText* part = TextPart()) part->SetHorzTextAlign(value);
  else Repaint();
}

void TvgTextControl::SetVertTextAlign(TvgTextAlign value) {
  m_vertTextAlign = value;
  if (TvgText* part = TextPart()) part->SetVertTextAlign(value);
  else Repaint();
}

void TvgTextControl::FontChanged(TObject* sender) {
  if (TvgText* part = TextPart()) part->GetFont()->Assign(GetFont());
}

void TvgTextControl::FontFillChanged(TObject* sender) {
  if (TvgText* part = TextPart()) part->GetFill()->Assign(m_fontFill.get());
}

void TvgTextControl::ActionChange(TBasicAction* sender, bool checkDefaults) {
  TvgControl::ActionChange(sender, checkDefaults);
  auto* action = dynamic_cast<TCustomAction*>(sender);
  if (!action) return;
  // With checkDefaults, a text "Button1" on a control named Button1 takes the action's caption,
  // but a text the user set is kept.
  if (!checkDefaults || m_text.empty() || m_text == GetName()) SetText(action->GetCaption());
}

void TvgTextControl::ApplyStyle() {
  TvgControl::ApplyStyle();
  // A "foreground" brush in the style replaces the caption fill, creating the fill if needed.
  if (auto* foreground = dynamic_cast<TvgBrushObject*>(FindResource(u"foreground")))
    GetFontFill()->Assign(foreground->GetBrush());
  SetText(m_text);
  SetTextAlign(m_textAlign);
  SetVertTextAlign(m_vertTextAlign);
  // GetFont inside creates the font, so every styled control ends up holding one.
  FontChanged(this);
}

Variant TvgTextControl::GetData() { return Variant(m_text); }

void TvgTextControl::SetData(const Variant& value) { SetText(value.AsString()); }

void DeclareTextControlClass(TClassRegistry& registry) {
  using C = TvgTextControl;
  registry.Class<C, TvgControl>(u"TvgTextControl")
      .Prop(u"AutoTranslate", &C::GetAutoTranslate, &C::SetAutoTranslate)
      .Default(true)
      .Prop(u"Font", &C::GetFont, &C::SetFont)
      .Prop(u"TextAlign", &C::GetTextAlign, &C::SetTextAlign)
      .Default(vgTextAlignCenter)
      .Prop(u"Text", &C::GetText, &C::SetText);
}

}  // namespace scene
