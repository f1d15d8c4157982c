/*
 * Keeps a NumberValue and the text box's text in step. SetValue, data binding and Up or Down
 * rewrite the text from the value. Change parses the text into the value and then rewrites the
 * text from it. KeyIncrement, the size of an Up or Down step, is left to subclasses.
 */
#include "scene/controls/TvgNumberTextBox.h"

#include "platform/base/Exceptions.h"
#include "scene/core/ObjectVariants.h"

namespace scene {

TvgNumberTextBox::TvgNumberTextBox(TComponent* owner) : TvgTextBox(owner) {
  SetCharFilter(u"0123456789.,-+");
  ReplaceTextQuietly(u"0");
}

void TvgNumberTextBox::SetValue(float value) {
  // When Take turns the value down, the text and the selection stay as they are.
  if (!m_number.Take(value)) return;
  ReplaceTextQuietly(m_number.Text());
  SetSelLength(0);
}

void TvgNumberTextBox::Change() {
  m_number.Parse(GetText());
  // The text is rewritten before the base Change runs, so it already shows the parsed value.
  ReplaceTextQuietly(m_number.Text());
  TvgTextBox::Change();
}

void TvgNumberTextBox::Loaded() {
  TvgTextBox::Loaded();
  ReplaceTextQuietly(m_number.Text());
}

Variant TvgNumberTextBox::GetData() { return Variant(double(m_number.Value)); }

// A bound value that is no number (a text box's text, say) leaves the value as it is.
void TvgNumberTextBox::SetData(const Variant& value) {
  if (VarIsEvent(value)) {
    SetOnChange(TNotifyEvent::FromMethod(VariantToEvent(value)));
    return;
  }
  try {
    SetValue(float(value.AsFloat()));
  } catch (const platform::EConvertError&) {
  }
}

void TvgNumberTextBox::KeyDown(uint16_t& key, char16_t& keyChar, TShiftState shift) {
  if (key == platform::vk::Up || key == platform::vk::Down) {
    SetValue(m_number.Value + (key == platform::vk::Up ? KeyIncrement() : -KeyIncrement()));
    AskForChange();
    // Zeroing the key stops the base text box from handling Up or Down as well.
    key = 0;
    return;
  }
  TvgTextBox::KeyDown(key, keyChar, shift);
}

}  // namespace scene
