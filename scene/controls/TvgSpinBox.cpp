#include "scene/controls/TvgSpinBox.h"

#include <cmath>

#include "scene/controls/TvgCustomButton.h"
#include "scene/core/ObjectVariants.h"
#include "scene/drawing/TvgCanvas.h"

namespace scene {

TvgSpinBox::TvgSpinBox(TComponent* owner) : TvgTextBox(owner) {
  SetCharFilter(u"0123456789.,-+");
  SetTextAlign(vgTextAlignCenter);
  ReplaceTextQuietly(u"0");
}

TvgSpinBox::~TvgSpinBox() { FreeStyle(); }

void TvgSpinBox::SetValue(float value) {
  if (!m_number.Take(value)) return;
  ReplaceTextQuietly(m_number.Text());
  SetSelLength(0);
}

void TvgSpinBox::SetValueType(TvgValueType value) {
  if (value == m_number.Type) return;
  m_number.Type = value;
  if (value == vgValueInteger && std::trunc(m_increment) != m_increment) m_increment = 1;
}

void TvgSpinBox::SetSuffix(const UnicodeString& value) {
  if (value == m_suffix) return;
  m_suffix = value;
  Repaint();
}

// Text that is no number gives way to the value's own text.
void TvgSpinBox::Change() {
  m_number.Parse(GetText());
  ReplaceTextQuietly(m_number.Text());
  TvgTextBox::Change();
}

void TvgSpinBox::Loaded() {
  TvgTextBox::Loaded();
  ReplaceTextQuietly(m_number.Text());
}

Variant TvgSpinBox::GetData() { return Variant(double(m_number.Value)); }

void TvgSpinBox::SetData(const Variant& value) {
  if (VarIsEvent(value))
    SetOnChange(TNotifyEvent::FromMethod(VariantToEvent(value)));
  else
    SetValue(float(value.AsFloat()));
}

// A button click is a finished edit: OnChange fires at once.
void TvgSpinBox::Step(float delta) {
  const TWeakRef<TvgSpinBox> self(this);
  SetFocus();
  if (!self) return;
  SetValue(m_number.Value + delta);
  AskForChange();
  Change();
}

// Up and Down step the value at once; OnChange follows on Enter or focus loss.
void TvgSpinBox::KeyDown(uint16_t& key, char16_t& keyChar, TShiftState shift) {
  if (key == platform::vk::Up || key == platform::vk::Down) {
    SetValue(m_number.Value + (key == platform::vk::Up ? m_increment : -m_increment));
    AskForChange();
    key = 0;
    return;
  }
  TvgTextBox::KeyDown(key, keyChar, shift);
}

// ---- style ----

TvgCustomButton* TvgSpinBox::StepButton(std::u16string_view part, const TNotifyEvent& onClick) {
  auto* button = dynamic_cast<TvgCustomButton*>(FindResource(part));
  if (!button) return nullptr;
  button->SetRepeatClick(true);
  button->SetOnClick(onClick);
  return button;
}

void TvgSpinBox::ApplyStyle() {
  const TWeakRef<TvgSpinBox> self(this);
  TvgTextBox::ApplyStyle();
  if (!self) return;
  m_minusButton = StepButton(u"minusbutton", TNotifyEvent::Bind<&TvgSpinBox::DoMinusClick>(this));
  m_plusButton = StepButton(u"plusbutton", TNotifyEvent::Bind<&TvgSpinBox::DoPlusClick>(this));
}

void TvgSpinBox::FreeStyle() {
  for (TWeakRef<TvgCustomButton>* button : { &m_minusButton, &m_plusButton }) {
    if (*button) (*button)->SetOnClick({});
    *button = nullptr;
  }
  TvgTextBox::FreeStyle();
}

// ---- suffix ----

// Text and suffix read as one group: each moves aside by half the other's width.
float TvgSpinBox::SuffixShift() { return m_suffix.empty() ? 0 : TextWidth(m_suffix) / 2 + 1; }

float TvgSpinBox::GetCharX(int position) { return TvgTextBox::GetCharX(position) - SuffixShift(); }

int TvgSpinBox::GetCoordinatePosition(float x) {
  if (!m_suffix.empty()) x += std::nearbyint(TextWidth(m_suffix) / 2) + 1;
  return TvgTextBox::GetCoordinatePosition(x);
}

void TvgSpinBox::DoContentPaint(TObject* sender, TvgCanvas* canvas, TvgRect rect) {
  if (m_suffix.empty() || GetPassword() || !canvas) {
    TvgTextBox::DoContentPaint(sender, canvas, rect);
    return;
  }
  if (GetText().empty()) return;
  const uint32_t state = canvas->SaveCanvas();
  canvas->IntersectClipRect(rect);
  canvas->GetFont()->Assign(GetFont());
  canvas->GetFill()->Assign(GetForeground());
  DrawVisibleText(*canvas, rect, -SuffixShift());
  TvgRect suffixRect = rect;
  vgOffsetRect(suffixRect, TextWidth(GetText()) / 2 + 1, 0);
  canvas->FillText(suffixRect, suffixRect, m_suffix, false, GetAbsoluteOpacity(), GetTextAlign(), vgTextAlignCenter);
  DrawSelection(*canvas);
  canvas->RestoreCanvas(state);
}

void DeclareSpinBoxClasses(TClassRegistry& registry) {
  using S = TvgSpinBox;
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
