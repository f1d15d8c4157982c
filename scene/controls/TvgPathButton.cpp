/*
 * The button owns its glyph as a path and two brushes, and edits to any of them reach PartChanged,
 * which repaints and, outside loading, re-applies the style. ApplyStyle first lets the base button
 * apply its style, then fills the "path" part with the glyph (ApplyPath), docks and sizes
 * "pathowner" (LayOutGlyph), and pads the "text" part.
 */
#include "scene/controls/TvgPathButton.h"

#include "scene/core/TWeakRef.h"
#include "scene/shapes/TvgPath.h"

namespace scene {

TvgPathButton::TvgPathButton(TComponent* owner)
    : TvgCustomButton(owner),
      m_pathFill(std::make_unique<TvgBrush>(vgBrushSolid, 0xFFFFFFFF)),
      m_pathStroke(std::make_unique<TvgBrush>(vgBrushSolid, 0xFF000000)) {
  SetWidth(50);
  SetHeight(60);
  const TNotifyEvent changed = TNotifyEvent::Bind<&TvgPathButton::PartChanged>(this);
  m_path->SetOnChange(changed);
  m_pathFill->SetOnChange(changed);
  m_pathStroke->SetOnChange(changed);
}

TvgPathButton::~TvgPathButton() = default;

void TvgPathButton::PartChanged(TObject*) {
  Repaint();
  // While loading, only a repaint is asked for.
  if (!IsLoading()) ApplyStyle();
}

void TvgPathButton::SetPathLayout(TvgButtonLayout value) {
  if (value == m_pathLayout) return;
  m_pathLayout = value;
  ApplyStyle();
}

void TvgPathButton::ApplyStyle() {
  const TWeakRef<TvgPathButton> self(this);
  TvgCustomButton::ApplyStyle();
  // The base ApplyStyle may end with this button destroyed; the weak reference is then null and
  // the rest is skipped.
  if (!self) return;
  ApplyPath();
  LayOutGlyph();
  // The text part gets PathPadding on every side; for example, 2 gives 2, 2, 2, 2.
  if (TvgVisualObject* text = AsVisual(FindResource(u"text")))
    text->GetPadding()->SetRect({ m_pathPadding, m_pathPadding, m_pathPadding, m_pathPadding });
}

void TvgPathButton::ApplyPath() {
  auto* path = dynamic_cast<TvgPath*>(FindResource(u"path"));
  if (!path) return;
  path->SetPathData(m_path.get());
  path->SetFill(m_pathFill.get());
  path->SetStroke(m_pathStroke.get());
  path->SetStrokeThickness(m_strokeThickness);
  path->SetStrokeCap(m_strokeCap);
  path->SetStrokeJoin(m_strokeJoin);
  path->SetStrokeDash(m_strokeDash);
}

// The spacing replaces the padding on the side facing the text.
void TvgPathButton::LayOutGlyph() {
  TvgVisualObject* owner = AsVisual(FindResource(u"pathowner"));
  if (!owner) return;
  TvgRect padding { m_pathPadding, m_pathPadding, m_pathPadding, m_pathPadding };
  // With an empty path, the owner is undocked and padded evenly with PathPadding.
  if (m_path->IsEmpty()) {
    owner->GetPadding()->SetRect(padding);
    owner->SetAlign(vaNone);
    return;
  }
  switch (m_pathLayout) {
    case vgGlyphLeft:
      // Example: padding 2, spacing 4 and a left layout dock the owner left, PathSize wide, with
      // Left 2, Top 2, Right 4, Bottom 2.
      padding.Right = m_pathSpacing;
      owner->SetAlign(vaLeft);
      owner->SetWidth(m_pathSize);
      break;
    case vgGlyphRight:
      padding.Left = m_pathSpacing;
      owner->SetAlign(vaRight);
      owner->SetWidth(m_pathSize);
      break;
    case vgGlyphTop:
      padding.Bottom = m_pathSpacing;
      owner->SetAlign(vaTop);
      owner->SetHeight(m_pathSize);
      break;
    case vgGlyphBottom:
      padding.Top = m_pathSpacing;
      owner->SetAlign(vaBottom);
      owner->SetHeight(m_pathSize);
      break;
    case vgGlyphCenter:
      // Center puts the spacing on all four sides and sizes the owner PathSize by PathSize.
      padding = { m_pathSpacing, m_pathSpacing, m_pathSpacing, m_pathSpacing };
      owner->SetAlign(vaCenter);
      owner->SetWidth(m_pathSize);
      owner->SetHeight(m_pathSize);
      break;
  }
  owner->GetPadding()->SetRect(padding);
}

TvgToolPathButton::TvgToolPathButton(TComponent* owner) : TvgPathButton(owner) {
  SetCanFocused(false);
  SetPathLayout(vgGlyphTop);
  SetTabOrder(-1);
}

}  // namespace scene
