/*
 * A label that either wraps its text or, with AutoSize, takes the size of its text part. SetText
 * and SetAutoSize re-apply the style when auto-sizing. ApplyStyle pushes WordWrap to the text part
 * and, with AutoSize, calls FitToText. m_applying blocks re-entry when style application itself
 * sets the text again.
 */
#include "scene/controls/TvgLabel.h"

#include "scene/core/TWeakRef.h"
#include "scene/shapes/TvgText.h"

namespace scene {

TvgLabel::TvgLabel(TComponent* owner) : TvgTextControl(owner) {
  SetAutoTranslate(true);
  SetWidth(120);
  SetHeight(15);
  SetHitTest(false);
}

void TvgLabel::SetText(const UnicodeString& text) {
  // Compared before the base call, which makes the texts equal.
  const bool changed = text != GetText();
  TvgTextControl::SetText(text);
  if (changed && m_autoSize && !m_applying) ApplyStyle();
}

void TvgLabel::SetWordWrap(bool value) {
  if (value == m_wordWrap) return;
  m_wordWrap = value;
  if (TvgText* part = TextPart()) part->SetWordWrap(value);
}

void TvgLabel::SetAutoSize(bool value) {
  if (value == m_autoSize) return;
  m_autoSize = value;
  // Turning AutoSize off keeps the size the label already has.
  if (value) ApplyStyle();
}

void TvgLabel::ApplyStyle() {
  if (m_applying) return;
  // The base ApplyStyle may free the label. The weak reference guards both the flag's reset and
  // the steps after it.
  const TWeakRef<TvgLabel> self(this);
  {
    // Cleared on every way out: style application swallows errors and must
    // be able to run again.
    struct ApplyingFlag {
      const TWeakRef<TvgLabel>& label;
      ~ApplyingFlag() {
        if (label) label->m_applying = false;
      }
    } flag { self };
    m_applying = true;
    TvgTextControl::ApplyStyle();
  }
  if (!self) return;
  TvgText* part = TextPart();
  if (!part) return;
  part->SetWordWrap(m_wordWrap);
  if (m_autoSize) FitToText(*part);
}

// The part measures the text unwrapped, and the label takes its size.
void TvgLabel::FitToText(TvgText& part) {
  // Auto-sizing turns word wrap off in the label itself, so it stays off after AutoSize is
  // cleared.
  m_wordWrap = false;
  part.SetWordWrap(false);
  part.SetVertTextAlign(vgTextAlignNear);
  part.SetHorzTextAlign(vgTextAlignNear);
  const TvgAlign align = part.GetAlign();
  // The part's alignment is lifted while it sizes itself to the text, then restored after the
  // label has taken its size.
  part.SetAlign(vaNone);
  part.SetAutoSize(true);
  SetWidth(part.GetWidth());
  SetHeight(part.GetHeight());
  part.SetAutoSize(false);
  part.SetAlign(align);
}

TvgValueLabel::TvgValueLabel(TComponent* owner) : TvgLabel(owner) {
  // A value label starts untranslated and unwrapped; its registration declares these as the
  // defaults.
  SetAutoTranslate(false);
  SetWordWrap(false);
}

void DeclareLabelClasses(TClassRegistry& registry) {
  using L = TvgLabel;
  registry.Class<L, TvgTextControl>(u"TvgLabel")
      .Prop(u"AutoSize", &L::GetAutoSize, &L::SetAutoSize)
      .Default(false)
      .Prop(u"BindingSource", &L::GetBindingSource, &L::SetBindingSource)
      .Prop(u"HitTest", &L::GetHitTest, &L::SetHitTest)
      .Default(false)
      .Prop(u"WordWrap", &L::GetWordWrap, &L::SetWordWrap)
      .Default(true);
  registry.Class<TvgValueLabel, L>(u"TvgValueLabel")
      .Prop(u"AutoTranslate", &L::GetAutoTranslate, &L::SetAutoTranslate)
      .Default(false)
      .Prop(u"WordWrap", &L::GetWordWrap, &L::SetWordWrap)
      .Default(false);
  registry.Class<TvgHudLabel, L>(u"TvgHudLabel");
}

}  // namespace scene
