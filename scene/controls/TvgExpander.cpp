/*
 * Builds an expander from a header button, an optional check box and a content panel that receives
 * every child added later. The constructor creates the content, pushed below the header by a top
 * padding of HeightCollapsed, and applies the style at once; ApplyStyle then finds the style's
 * "checkbox" and "button" parts, holds them by weak reference and wires their events. Toggling
 * IsExpanded shows or hides the content and sets the height from the button's height, plus the
 * content's when expanded, while Realign keeps the content filling the area under the header. The
 * check state enables or disables the content.
 */
#include "scene/controls/TvgExpander.h"

#include "platform/base/UnicodeText.h"
#include "scene/controls/TvgCheckBox.h"
#include "scene/core/FlagGuard.h"
#include "scene/core/NumberText.h"
#include "scene/core/TReader.h"
#include "scene/core/TWriter.h"
#include "scene/styles/TvgContent.h"

namespace scene {

TvgExpanderButton::TvgExpanderButton(TComponent* owner) : TvgCustomButton(owner) { SetCanFocused(false); }

TvgExpander::TvgExpander(TComponent* owner) : TvgTextControl(owner) {
  SetWidth(130);
  SetHeight(130);
  SetAutoTranslate(true);
  // The content lets clicks through, is locked and is not stored; only its height is streamed, as
  // ContentSize.
  auto* content = new TvgContent(this);
  content->SetClipChildren(false);
  content->SetHitTest(false);
  content->SetLocked(true);
  content->SetStored(false);
  content->GetPadding()->SetRect({ 0, m_heightCollapsed, 0, 0 });
  content->SetBounds(0, 0, GetWidth(), GetHeight());
  // Added through the base class; m_content is set only on the next line.
  TvgTextControl::AddObject(content);
  m_content = content;
  // The style comes at once, before a stream sets anything: IsExpanded False
  // read from a layout then collapses to the header button's height.
  ApplyResource();
}

TvgExpander::~TvgExpander() = default;

TvgContent* TvgExpander::GetContent() const { return m_content.Get(); }

void TvgExpander::AddObject(TvgObject* child) {
  TvgContent* content = m_content.Get();
  // Everything but the content itself and the style object goes into the content, so children lay
  // out below the header; before the content exists all goes to the base.
  if (content && child != content && child != GetStyleObject()) content->AddObject(child);
  else TvgTextControl::AddObject(child);
}

void TvgExpander::ApplyStyle() {
  const TWeakRef<TvgExpander> self(this);
  TvgTextControl::ApplyStyle();
  if (!self) return;
  if (auto* check = dynamic_cast<TvgCheckBox*>(FindResource(u"checkbox"))) {
    m_checkBox = check;
    check->SetVisible(m_showCheck);
    check->SetIsChecked(m_isChecked);
    // The check box's own changes come back through DoCheckChange.
    check->SetOnChange(TNotifyEvent::Bind<&TvgExpander::DoCheckChange>(this));
  }
  if (auto* button = dynamic_cast<TvgCustomButton*>(FindResource(u"button"))) {
    m_button = button;
    button->SetOnClick(TNotifyEvent::Bind<&TvgExpander::DoButtonClick>(this));
    button->ApplyResource();
    // The arrow as it rests for the expander's state, not turning to it.
    button->StartTriggerAnimation(this, u"IsExpanded");
    button->StopTriggerAnimation(this);
    button->SetCanFocused(false);
  }
  // The check covers the part setup above, which runs the button's own style code.
  if (self) FireTrigger(u"IsExpanded");
}

void TvgExpander::FreeStyle() {
  m_checkBox = nullptr;
  m_button = nullptr;
  TvgTextControl::FreeStyle();
}

void TvgExpander::SetIsExpanded(bool value) {
  if (value == m_isExpanded) return;
  m_isExpanded = value;
  TvgContent* content = m_content.Get();
  TvgCustomButton* button = m_button.Get();
  // Expanding shows the content before growing; collapsing repaints at full size before hiding and
  // shrinking. Example: button 25 high and content 105 give 130 expanded, 25 collapsed; without a
  // button the height stays.
  if (m_isExpanded) {
    if (content) content->SetVisible(true);
    if (button && content) SetHeight(button->GetHeight() + content->GetHeight());
    Repaint();
  } else {
    Repaint();
    if (content) content->SetVisible(false);
    if (button) SetHeight(button->GetHeight());
  }
  const TWeakRef<TvgExpander> self(this);
  // OnExpand comes after the new size is set; a handler may free the expander, which ends the
  // method.
  m_onExpand(this);
  if (!self) return;
  FireTrigger(u"IsExpanded");
  TvgCustomButton* part = m_button.Get();
  if (!part) return;
  part->StartTriggerAnimation(this, u"IsExpanded");
  // A state read from a stream is the state the expander rests in.
  if (IsLoading()) part->StopTriggerAnimation(this);
}

void TvgExpander::DoButtonClick(TObject*) { SetIsExpanded(!m_isExpanded); }

void TvgExpander::DesignClick() {
  TvgTextControl::DesignClick();
  SetIsExpanded(!m_isExpanded);
}

void TvgExpander::Realign() {
  TvgTextControl::Realign();
  TvgContent* content = m_content.Get();
  // Nothing is laid out while loading or collapsed; m_realigning, held by the FlagGuard below for
  // this block, stops a resize of the content from re-entering.
  if (IsLoading() || m_realigning || !m_isExpanded || !content) return;
  const FlagGuard realigning(m_realigning);
  const float top = content->GetPadding()->GetRect().Top;
  content->GetPosition()->SetPoint({ 0, top });
  content->SetWidth(GetWidth());
  // Example: height 130 with top padding 25 puts the content at y 25, 105 high.
  content->SetHeight(GetHeight() - top);
}

void TvgExpander::SetIsChecked(bool value) {
  if (value == m_isChecked) return;
  m_isChecked = value;
  // The content's enabled state follows IsChecked whether or not the check box is shown.
  if (TvgContent* content = m_content.Get()) content->SetEnabled(value);
  if (TvgCheckBox* check = m_checkBox.Get()) check->SetIsChecked(value);
}

void TvgExpander::DoCheckChange(TObject*) {
  TvgCheckBox* check = m_checkBox.Get();
  if (!check) return;
  // The check box is the source here, so its state is copied straight into m_isChecked rather than
  // set back on it through SetIsChecked.
  m_isChecked = check->GetIsChecked();
  if (TvgContent* content = m_content.Get()) content->SetEnabled(m_isChecked);
  m_onCheckChange(this);
}

void TvgExpander::SetShowCheck(bool value) {
  if (value == m_showCheck) return;
  m_showCheck = value;
  if (TvgCheckBox* check = m_checkBox.Get()) check->SetVisible(value);
}

void TvgExpander::SetHeightCollapsed(float value) {
  // Only the content's top padding follows; SetIsExpanded takes the collapsed height from the
  // button, not from this value.
  m_heightCollapsed = value;
  if (TvgContent* content = m_content.Get()) {
    TvgRect padding = content->GetPadding()->GetRect();
    padding.Top = value;
    content->GetPadding()->SetRect(padding);
  }
}

void TvgExpander::DefineProperties(TFiler& filer) {
  TvgTextControl::DefineProperties(filer);
  filer.DefineProperty(
      u"ContentSize",
      [this](TReader& reader) {
        const float height = vgStrToFloat(reader.ReadString());
        // The height read is applied to the content when one exists; without one it is dropped,
        // and 0 is written.
        if (TvgContent* content = m_content.Get()) content->SetHeight(height);
      },
      [this](TWriter& writer) {
        TvgContent* content = m_content.Get();
        writer.WriteString(platform::FromAscii(vgFloatToStr(content ? content->GetHeight() : 0)));
      },
      true);
}

void DeclareExpanderClasses(TClassRegistry& registry) {
  registry.Class<TvgExpanderButton, TvgCustomButton>(u"TvgExpanderButton")
      .Prop(u"CanFocused", &TvgExpanderButton::GetCanFocused, &TvgExpanderButton::SetCanFocused)
      .Default(false);
  using E = TvgExpander;
  registry.Class<E, TvgTextControl>(u"TvgExpander")
      .Prop(u"IsExpanded", &E::GetIsExpanded, &E::SetIsExpanded)
      .Default(true)
      .Prop(u"IsChecked", &E::GetIsChecked, &E::SetIsChecked)
      .Default(true)
      .Prop(u"ShowCheck", &E::GetShowCheck, &E::SetShowCheck)
      .Default(false)
      .Prop(u"HeightCollapsed", &E::GetHeightCollapsed, &E::SetHeightCollapsed)
      .Default(25.0f)
      .Prop(u"OnExpand", &E::GetOnExpand, &E::SetOnExpand)
      .Prop(u"OnCheckChange", &E::GetOnCheckChange, &E::SetOnCheckChange)
      .Prop(u"AutoTranslate", &E::GetAutoTranslate, &E::SetAutoTranslate)
      .Default(true);
}

}  // namespace scene
