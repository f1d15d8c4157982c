/*
 * Draws a window frame inside a scene and shows or hides the parts its style provides. Each setter
 * stores its flag and applies the style again, and ApplyStyle reads every flag from scratch, so
 * the order of calls does not matter. TvgHudWindow owns a fill brush and a stroke brush. After the
 * base ApplyStyle runs, it pushes them and the stroke settings onto the style's "back", "stroke",
 * "caption" and "text" parts. DeclareWindowClasses registers all three classes and their streamed
 * properties.
 */
#include "scene/controls/TvgWindow.h"

#include "scene/controls/TvgCloseButton.h"
#include "scene/shapes/TvgShape.h"

namespace scene {

TvgWindow::TvgWindow(TComponent* owner) : TvgTextControl(owner) {
  SetAutoTranslate(true);
  SetHitTest(false);
  SetTextAlign(vgTextAlignNear);
  SetWidth(200);
  SetHeight(200);
}

void TvgWindow::SetShowCloseButton(bool value) {
  if (value == m_showCloseButton) return;
  m_showCloseButton = value;
  // Reapplying the whole style is what moves the new flag onto the "close" part, because only
  // ApplyStyle reads it.
  Restyle();
}

void TvgWindow::SetShowSizeGrip(bool value) {
  if (value == m_showSizeGrip) return;
  m_showSizeGrip = value;
  Restyle();
}

void TvgWindow::ApplyStyle() {
  // The base ApplyStyle can free this window, so the weak reference is checked before any member
  // is touched.
  const TWeakRef<TvgWindow> self(this);
  TvgTextControl::ApplyStyle();
  if (!self) return;
  if (TvgVisualObject* close = AsVisual(FindResource(u"close"))) {
    close->SetVisible(m_showCloseButton);
    // The window's owner decides what closing means.
    if (auto* button = dynamic_cast<TvgCloseButton*>(close); button && m_onCloseClick) {
      button->SetCloseForm(false);
      button->SetOnClick(m_onCloseClick);
    }
  }
  if (TvgVisualObject* grip = AsVisual(FindResource(u"sizegrip"))) grip->SetVisible(m_showSizeGrip);
}

// Both brushes belong to the window. Their OnChange handlers restyle the window, so editing a
// brush's colour updates the frame at once.
TvgHudWindow::TvgHudWindow(TComponent* owner)
    : TvgWindow(owner),
      m_fill(std::make_unique<TvgBrush>(vgBrushSolid, 0xEACACACA)),
      m_stroke(std::make_unique<TvgBrush>(vgBrushSolid, 0x5B000000)) {
  m_fill->SetOnChange(TNotifyEvent::Bind<&TvgHudWindow::BrushChanged>(this));
  m_stroke->SetOnChange(TNotifyEvent::Bind<&TvgHudWindow::BrushChanged>(this));
  GetFont()->SetStyle(vgFontBold);
}

TvgHudWindow::~TvgHudWindow() = default;

void TvgHudWindow::BrushChanged(TObject*) {
  // While loading, the style is applied once loading ends, not on every streamed brush change.
  if (!IsLoading()) ApplyStyle();
}

void TvgHudWindow::SetDisableShadowOnOSX(bool value) {
  if (value == m_disableShadowOnOSX) return;
  m_disableShadowOnOSX = value;
  Restyle();
}

void TvgHudWindow::ApplyStyle() {
  const TWeakRef<TvgHudWindow> self(this);
  TvgWindow::ApplyStyle();
  if (!self) return;
  // Example with t = 1: the caption is 21 high with padding (0, 1, 1, 1), and the stroke shape is
  // inset by 1 on each side.
  const float t = m_strokeThickness;
  if (auto* close = dynamic_cast<TvgCloseButton*>(FindResource(u"close"))) {
    close->SetAlign(m_buttonAlign == vgButtonAlignRight ? vaRight : vaLeft);
    // Only a button that ShowCloseButton left visible follows ShowCaption. A button hidden by
    // ShowCloseButton stays hidden even while the caption shows.
    if (close->GetVisible()) {
      close->SetVisible(m_showCaption);
      close->SetDesignHide(!m_showCaption);
    }
  }
  if (auto* back = dynamic_cast<TvgShape*>(FindResource(u"back"))) back->SetFill(m_fill.get());
  if (auto* stroke = dynamic_cast<TvgShape*>(FindResource(u"stroke"))) {
    stroke->SetStroke(m_stroke.get());
    stroke->SetStrokeThickness(t);
    stroke->SetStrokeCap(m_strokeCap);
    stroke->SetStrokeDash(m_strokeDash);
    stroke->SetStrokeJoin(m_strokeJoin);
    stroke->GetMargins()->SetRect({ t, t, t, t });
  }
  if (TvgVisualObject* caption = AsVisual(FindResource(u"caption"))) {
    caption->SetHeight(t + 20);
    caption->GetPadding()->SetRect({ 0, t, t, t });
    caption->SetVisible(m_showCaption);
    caption->SetDesignHide(!m_showCaption);
  }
  if (TvgVisualObject* text = AsVisual(FindResource(u"text"))) {
    text->SetVisible(m_showCaption);
    text->SetDesignHide(!m_showCaption);
  }
}

// Each Default matches its member's initial value, so a property is streamed only when it differs.
// StrokeThickness has no Default; IsStrokeThicknessStored writes it only when it is not 1.
void DeclareWindowClasses(TClassRegistry& registry) {
  registry.Enum<TvgCloseAlign>(u"TvgCloseAlign", { u"vgButtonAlignLeft", u"vgButtonAlignRight" });
  using W = TvgWindow;
  registry.Class<W, TvgTextControl>(u"TvgWindow")
      .Prop(u"ShowCloseButton", &W::GetShowCloseButton, &W::SetShowCloseButton)
      .Default(true)
      .Prop(u"ShowSizeGrip", &W::GetShowSizeGrip, &W::SetShowSizeGrip)
      .Default(true)
      .Prop(u"OnCloseClick", &W::GetOnCloseClick, &W::SetOnCloseClick)
      .Prop(u"AutoTranslate", &W::GetAutoTranslate, &W::SetAutoTranslate)
      .Default(true);
  using H = TvgHudWindow;
  registry.Class<H, TvgWindow>(u"TvgHudWindow")
      .Prop(u"Fill", &H::GetFill, &H::SetFill)
      .Prop(u"Stroke", &H::GetStroke, &H::SetStroke)
      .Prop(u"StrokeThickness", &H::GetStrokeThickness, &H::SetStrokeThickness)
      .Stored(&H::IsStrokeThicknessStored)
      .Prop(u"StrokeCap", &H::GetStrokeCap, &H::SetStrokeCap)
      .Default(vgCapFlat)
      .Prop(u"StrokeDash", &H::GetStrokeDash, &H::SetStrokeDash)
      .Default(vgDashSolid)
      .Prop(u"StrokeJoin", &H::GetStrokeJoin, &H::SetStrokeJoin)
      .Default(vgJoinMiter)
      // The default a new window starts with, so that either side is kept.
      .Prop(u"ButtonAlign", &H::GetButtonAlign, &H::SetButtonAlign)
      .Default(vgButtonAlignRight)
      .Prop(u"ShowCaption", &H::GetShowCaption, &H::SetShowCaption)
      .Default(true)
      .Prop(u"DisableShadowOnOSX", &H::GetDisableShadowOnOSX, &H::SetDisableShadowOnOSX)
      .Default(true);
  // TvgLayerWindow adds no properties and streams those of TvgHudWindow.
  registry.Class<TvgLayerWindow, TvgHudWindow>(u"TvgLayerWindow");
}

}  // namespace scene
