/*
 * The constructors give each panel-like control its default size or docking. DeclarePanelClasses
 * registers the controls, with Align, ShowSizeGrip and HitTest defaults that match what the
 * constructors set. Only the status bar reacts to its style: ApplyStyle shows or hides its
 * "sizegrip" part.
 */
#include "scene/controls/TvgPanel.h"

namespace scene {

TvgPanel::TvgPanel(TComponent* owner) : TvgControl(owner) {
  SetWidth(120);
  SetHeight(100);
}

TvgStatusBar::TvgStatusBar(TComponent* owner) : TvgControl(owner) {
  SetHeight(22);
  SetAlign(vaBottom);
}

void TvgStatusBar::SetShowSizeGrip(bool value) {
  if (value == m_showSizeGrip) return;
  m_showSizeGrip = value;
  SetResource(GetResource());
}

void TvgStatusBar::ApplyStyle() {
  TvgControl::ApplyStyle();
  TvgVisualObject* grip = AsVisual(FindResource(u"sizegrip"));
  // A style without a "sizegrip" part is accepted, and nothing more is done.
  if (!grip) return;
  grip->SetVisible(m_showSizeGrip);
  // Style parts are locked and often not hit-testable; the grip must take presses.
  IvgScene* scene = GetScene();
  // At design time, or with no scene, the grip keeps the lock and hit-test settings its style gave
  // it.
  if (scene && !scene->GetDesignTime()) {
    grip->SetLocked(false);
    grip->SetHitTest(true);
  }
}

TvgToolBar::TvgToolBar(TComponent* owner) : TvgControl(owner) {
  SetHeight(40);
  SetAlign(vaTop);
}

TvgGroupBox::TvgGroupBox(TComponent* owner) : TvgTextControl(owner) {
  SetAutoTranslate(true);
  SetCanFocused(false);
  SetWidth(120);
  SetHeight(100);
}

// Not hit-testable from the start, which matches the HitTest default of false registered below.
TvgSelectionItem::TvgSelectionItem(TComponent* owner) : TvgControl(owner) { SetHitTest(false); }

void TvgSelectionItem::PaintChildren() {
  if (IsDesigning()) return;
  TvgControl::PaintChildren();
}

void DeclarePanelClasses(TClassRegistry& registry) {
  registry.Class<TvgPanel, TvgControl>(u"TvgPanel");
  // These Defaults match what the constructor sets: vaBottom, and true for the grip.
  registry.Class<TvgStatusBar, TvgControl>(u"TvgStatusBar")
      .Prop(u"Align", &TvgStatusBar::GetAlign, &TvgStatusBar::SetAlign)
      .Default(vaBottom)
      .Prop(u"ShowSizeGrip", &TvgStatusBar::GetShowSizeGrip, &TvgStatusBar::SetShowSizeGrip)
      .Default(true);
  registry.Class<TvgToolBar, TvgControl>(u"TvgToolBar")
      .Prop(u"Align", &TvgToolBar::GetAlign, &TvgToolBar::SetAlign)
      .Default(vaTop);
  registry.Class<TvgGroupBox, TvgTextControl>(u"TvgGroupBox");
  registry.Class<TvgSizeGrip, TvgControl>(u"TvgSizeGrip");
  registry.Class<TvgSelectionItem, TvgControl>(u"TvgSelectionItem")
      .Prop(u"HitTest", &TvgSelectionItem::GetHitTest, &TvgSelectionItem::SetHitTest)
      .Default(false);
  // The Hud variants are registered under their own names, with the plain controls as parents.
  registry.Class<TvgHudPanel, TvgPanel>(u"TvgHudPanel");
  registry.Class<TvgHudStatusBar, TvgStatusBar>(u"TvgHudStatusBar");
  registry.Class<TvgHudGroupBox, TvgGroupBox>(u"TvgHudGroupBox");
  registry.Class<TvgHudSizeGrip, TvgSizeGrip>(u"TvgHudSizeGrip");
}

}  // namespace scene
