/*
 * Implements a numeric text box with minus and plus step buttons taken from its style and an
 * optional suffix drawn after the number. ApplyStyle binds the buttons to repeat-clicking step
 * handlers, and FreeStyle, which the destructor also runs, unbinds them. Each step focuses the
 * box, changes the value and reports the change at once. With a suffix set, text and suffix are
 * centred as one group, and caret and hit positions are shifted to match.
 */
#include "scene/controls/TvgSpinBox.h"

#include <cmath>

#include "scene/controls/TvgCustomButton.h"
#include "scene/drawing/TvgCanvas.h"

namespace scene {

TvgSpinBox::TvgSpinBox(TComponent* owner) : TvgNumberTextBox(owner) { SetTextAlign(vgTextAlignCenter); }

// Runs FreeStyle so the buttons lose their click handlers before the box is destroyed.
TvgSpinBox::~TvgSpinBox() { FreeStyle(); }

void TvgSpinBox::SetValueType(TvgValueType value) {
  if (value == GetValueType()) return;
  TvgNumberTextBox::SetValueType(value);
  // Switching to integers resets a fractional increment to 1: an increment of 0.5 becomes 1, while
  // 2 stays 2.
  if (value == vgValueInteger && std::trunc(m_increment) != m_increment) m_increment = 1;
}

void TvgSpinBox::SetSuffix(const UnicodeString& value) {
  if (value == m_suffix) return;
  m_suffix = value;
  Repaint();
}

// A button click is a finished edit: OnChange fires at once.
void TvgSpinBox::Step(float delta) {
  const TWeakRef<TvgSpinBox> self(this);
  // Taking focus may destroy the box, so self is checked before the value steps.
  SetFocus();
  if (!self) return;
  SetValue(GetValue() + delta);
  AskForChange();
  Change();
}

// ---- style ----

TvgCustomButton* TvgSpinBox::StepButton(std::u16string_view part, const TNotifyEvent& onClick) {
  auto* button = dynamic_cast<TvgCustomButton*>(FindResource(part));
  if (!button) return nullptr;
  // RepeatClick keeps a held button stepping; a missing part leaves that step unavailable.
  button->SetRepeatClick(true);
  button->SetOnClick(onClick);
  return button;
}

void TvgSpinBox::ApplyStyle() {
  const TWeakRef<TvgSpinBox> self(this);
  TvgNumberTextBox::ApplyStyle();
  if (!self) return;
  m_minusButton = StepButton(u"minusbutton", TNotifyEvent::Bind<&TvgSpinBox::DoMinusClick>(this));
  m_plusButton = StepButton(u"plusbutton", TNotifyEvent::Bind<&TvgSpinBox::DoPlusClick>(this));
}

void TvgSpinBox::FreeStyle() {
  for (TWeakRef<TvgCustomButton>* button : { &m_minusButton, &m_plusButton }) {
    // Handlers are cleared before the refs drop, so a button left by the style cannot call back
    // into this box.
    if (*button) (*button)->SetOnClick({});
    *button = nullptr;
  }
  TvgNumberTextBox::FreeStyle();
}

// ---- suffix ----

// Text and suffix read as one group: each moves aside by half the other's width.
float TvgSpinBox::SuffixShift() { return m_suffix.empty() ? 0 : TextWidth(m_suffix) / 2 + 1; }

// Caret positions move left by the same shift the text is drawn with: a suffix 20 wide shifts them
// by 11.
float TvgSpinBox::GetCharX(int position) { return TvgNumberTextBox::GetCharX(position) - SuffixShift(); }

int TvgSpinBox::GetCoordinatePosition(float x) {
  // Hit positions move right by a rounded half suffix width plus one, reversing GetCharX's shift:
  // a suffix 20 wide adds 11.
  if (!m_suffix.empty()) x += std::nearbyint(TextWidth(m_suffix) / 2) + 1;
  return TvgNumberTextBox::GetCoordinatePosition(x);
}

void TvgSpinBox::DoContentPaint(TObject* sender, TvgCanvas* canvas, TvgRect rect) {
  // With no suffix, a password, or no canvas, the base paint draws as usual; empty text draws
  // nothing, suffix included.
  if (m_suffix.empty() || GetPassword() || !canvas) {
    TvgNumberTextBox::DoContentPaint(sender, canvas, rect);
    return;
  }
  if (GetText().empty()) return;
  const uint32_t state = canvas->SaveCanvas();
  canvas->IntersectClipRect(rect);
  canvas->GetFont()->Assign(GetFont());
  canvas->GetFill()->Assign(GetForeground());
  DrawVisibleText(*canvas, rect, -SuffixShift());
  TvgRect suffixRect = rect;
  // The suffix rect sits right of the text by half the text width plus one. With text 40 wide and
  // a suffix 20 wide, the text moves 11 left and the suffix's rect is moved 21 right.
  vgOffsetRect(suffixRect, TextWidth(GetText()) / 2 + 1, 0);
  canvas->FillText(suffixRect, suffixRect, m_suffix, false, GetAbsoluteOpacity(), GetTextAlign(), vgTextAlignCenter);
  DrawSelection(*canvas);
  canvas->RestoreCanvas(state);
}

void DeclareSpinBoxClasses(TClassRegistry& registry) {
  using S = TvgSpinBox;
  // Registers the spin box and its HUD variant; TextAlign defaults to the centred alignment the
  // constructor sets.
  registry.Class<S, TvgTextBox>(u"TvgSpinBox")
      .Prop(u"DecimalDigits", &S::GetDecimalDigits, &S::SetDecimalDigits)
      .Default(2)
      .Prop(u"Min", &S::GetMin, &S::SetMin)
      .Prop(u"Max", &S::GetMax, &S::SetMax)
      .Prop(u"Text", &S::GetText, &S::SetText)
      .Stored(false)
      .Prop(u"Increment", &S::GetIncrement, &S::SetIncrement)
      .Prop(u"ShowCaret", &S::GetShowCaret, &S::SetShowCaret)
      .Default(true)
      .Prop(u"Value", &S::GetValue, &S::SetValue)
      .Prop(u"ValueType", &S::GetValueType, &S::SetValueType)
      .Default(vgValueInteger)
      .Prop(u"TextAlign", &S::GetTextAlign, &S::SetTextAlign)
      .Default(vgTextAlignCenter)
      .Prop(u"Suffix", &S::GetSuffix, &S::SetSuffix);
  registry.Class<TvgHudSpinBox, S>(u"TvgHudSpinBox");
}

}  // namespace scene
