/*
 * Shows a glyph from one of two owned bitmaps beside the button text, both starting as 1×1, which
 * the code treats as no glyph. The constructor creates two colour animations as children of the
 * button. ApplyStyle moves them into the style's "text" and "background", looks up the optional
 * pressed animations and hands them both bitmaps. FreeStyle must take the colour animations back
 * before the style goes. Setters change a field, then restyle or refresh the animations.
 */
#include "scene/controls/TvgBitmapButton.h"

#include "scene/animation/TvgBitmapAnimation.h"
#include "scene/animation/TvgColorAnimation.h"
#include "scene/core/Actions.h"
#include "scene/drawing/TvgImageList.h"
#include "scene/shapes/TvgImage.h"
#include "scene/shapes/TvgRectangle.h"
#include "scene/shapes/TvgText.h"

namespace scene {

namespace {

// Start and stop get the same colour, so a fade shows no change until the stop (highlight) colour
// is changed through GetAnimFontColor or GetAnimStrokeColor; each fade lasts 0.2.
TvgColorAnimation* MakeColorAnimation(TvgBitmapButton* button, const char16_t* name, const char16_t* color) {
  auto* animation = new TvgColorAnimation(button);
  animation->SetName(name);
  animation->SetStartColor(color);
  animation->SetStopColor(color);
  animation->SetDuration(0.2f);
  animation->SetStored(false);
  button->AddObject(animation);
  return animation;
}

// Reparents only when needed; a null object or parent does nothing.
void MoveTo(TvgObject* object, TvgObject* parent) {
  if (object && parent && object->GetParent() != parent) object->SetParent(parent);
}

}  // namespace

TvgBitmapButton::TvgBitmapButton(TComponent* owner) : TvgCustomButton(owner) {
  SetWidth(50);
  SetHeight(60);
  m_animFontColor = MakeColorAnimation(this, u"AnimFontColor", u"#FF000000");
  m_animStrokeColor = MakeColorAnimation(this, u"AnimStrokeColor", u"#FF808080");
  // Both bitmaps share one handler, so a change to either repaints and restyles.
  const TNotifyEvent changed = TNotifyEvent::Bind<&TvgBitmapButton::BitmapChanged>(this);
  m_bitmap->SetOnChange(changed);
  m_bitmapPressed->SetOnChange(changed);
}

TvgBitmapButton::~TvgBitmapButton() = default;

// While loading only the repaint happens; the style is applied later.
void TvgBitmapButton::BitmapChanged(TObject*) {
  Repaint();
  if (!IsLoading()) ApplyStyle();
}

// Assign copies into the owned bitmap, whose address never changes; the pressed animations are
// then given it again as start and stop values.
void TvgBitmapButton::SetBitmap(TvgBitmap* value) {
  m_bitmap->Assign(value);
  AssignAnimations();
}

void TvgBitmapButton::SetBitmapPressed(TvgBitmap* value) {
  m_bitmapPressed->Assign(value);
  AssignAnimations();
}

void TvgBitmapButton::SetBitmapLayout(TvgButtonLayout value) {
  if (value == m_bitmapLayout) return;
  m_bitmapLayout = value;
  ApplyStyle();
}

// Shared by the spacing, size and padding setters; an equal value returns early and costs no
// restyle.
void TvgBitmapButton::StoreAndApply(float& field, float value) {
  if (field == value) return;
  field = value;
  if (!IsLoading()) ApplyStyle();
}

// The colour animations live in the style while it is applied: they come
// home before it is freed.
void TvgBitmapButton::FreeStyle() {
  MoveTo(m_animFontColor.Get(), this);
  MoveTo(m_animStrokeColor.Get(), this);
  m_animPressedOn = nullptr;
  m_animPressedOff = nullptr;
  TvgCustomButton::FreeStyle();
}

void TvgBitmapButton::ApplyStyle() {
  // The base ApplyStyle can destroy this button; the weak reference tells whether any member may
  // still be touched.
  const TWeakRef<TvgBitmapButton> self(this);
  TvgCustomButton::ApplyStyle();
  if (!self) return;
  // Both pressed animations are optional in the style; a missing one or one of another type stays
  // null.
  m_animPressedOn = dynamic_cast<TvgBitmapAnimation*>(FindResource(u"animpressedon"));
  m_animPressedOff = dynamic_cast<TvgBitmapAnimation*>(FindResource(u"animpressedoff"));
  LayOutGlyph();
  // The text gets the bitmap padding on all four sides, without the spacing.
  if (TvgVisualObject* text = AsVisual(FindResource(u"text")))
    text->GetPadding()->SetRect({ m_bitmapPadding, m_bitmapPadding, m_bitmapPadding, m_bitmapPadding });
  // While designing, the colour animations stay children of the button.
  if (!IsDesigning()) {
    if (auto* text = dynamic_cast<TvgText*>(FindResource(u"text"))) MoveTo(m_animFontColor.Get(), text);
    if (auto* background = dynamic_cast<TvgRectangle*>(FindResource(u"background")))
      MoveTo(m_animStrokeColor.Get(), background);
  }
  if (TvgColorAnimation* font = m_animFontColor.Get()) font->SetPropertyName(u"Fill.Color");
  if (TvgColorAnimation* stroke = m_animStrokeColor.Get()) stroke->SetPropertyName(u"Stroke.Color");
  // The style was just rebuilt, so the current highlight state is set at once rather than faded
  // in.
  ShowHighlight();
  if (!IsDesigning()) AssignAnimations();
}

// The spacing adds to the padding on the side facing the text.
void TvgBitmapButton::LayOutGlyph() {
  auto* image = dynamic_cast<TvgImage*>(FindResource(u"image"));
  if (!image) return;
  // The pressed bitmap is shown only if the style has a pressed-on animation and the button is
  // down.
  const bool pressed = m_animPressedOn && GetIsPressed();
  TvgBitmap& shown = pressed ? *m_bitmapPressed : *m_bitmap;
  image->SetBitmap(&shown);
  // A side of one pixel marks an unset bitmap: the image loses its alignment and keeps its old
  // padding.
  if (shown.GetWidth() == 1 || shown.GetHeight() == 1) {
    image->SetAlign(vaNone);
    return;
  }
  // For example, vgGlyphLeft with padding 4, spacing 6 and size 32 gives an image 32 wide aligned
  // left, padded 4, 4, 10, 4 (left, top, right, bottom).
  const float p = m_bitmapPadding, s = m_bitmapSpacing, z = m_bitmapSize;
  TvgRect padding { p, p, p, p };
  switch (m_bitmapLayout) {
    case vgGlyphLeft:
      image->SetAlign(vaLeft);
      image->SetWidth(z);
      padding.Right += s;
      break;
    case vgGlyphRight:
      image->SetAlign(vaRight);
      image->SetWidth(z);
      padding.Left += s;
      break;
    case vgGlyphTop:
      image->SetAlign(vaTop);
      image->SetHeight(z);
      padding.Bottom += s;
      break;
    case vgGlyphBottom:
      image->SetAlign(vaBottom);
      image->SetHeight(z);
      padding.Top += s;
      break;
    // A centred glyph gets both sides set and no spacing.
    case vgGlyphCenter:
      image->SetAlign(vaCenter);
      image->SetWidth(z);
      image->SetHeight(z);
      break;
  }
  image->GetPadding()->SetRect(padding);
}

// Sets the highlight colours and the font weight at once, without fading.
void TvgBitmapButton::ShowHighlight() {
  // Normal colours come from each animation's start colour, highlight colours from its stop
  // colour.
  TvgColorAnimation* font = m_animFontColor.Get();
  TvgColorAnimation* stroke = m_animStrokeColor.Get();
  if (auto* text = dynamic_cast<TvgText*>(FindResource(u"text"))) {
    if (font)
      text->GetFill()->SetSolidColor(vgStrToColor(m_isHighlighted ? font->GetStopColor() : font->GetStartColor()));
    text->GetFont()->SetStyle(m_isHighlighted ? vgFontBold : vgFontRegular);
  }
  if (auto* background = dynamic_cast<TvgRectangle*>(FindResource(u"background")); background && stroke)
    background->GetStroke()->SetSolidColor(
        vgStrToColor(m_isHighlighted ? stroke->GetStopColor() : stroke->GetStartColor()));
}

void TvgBitmapButton::SetIsHighlighted(bool value) {
  if (value == m_isHighlighted) return;
  m_isHighlighted = value;
  // While designing or loading, the new state is shown at once without fading.
  if (IsDesigning() || IsLoading()) {
    ShowHighlight();
    return;
  }
  // Each running fade is halted where it stands, then run forward to highlight or inverse back to
  // normal; a missing animation is skipped.
  for (TvgColorAnimation* animation : { m_animFontColor.Get(), m_animStrokeColor.Get() }) {
    if (!animation) continue;
    animation->StopAtCurrent();
    animation->SetInverse(!value);
    animation->Start();
  }
  // The font weight switches at once; only the colours fade.
  if (auto* text = dynamic_cast<TvgText*>(FindResource(u"text")))
    text->GetFont()->SetStyle(value ? vgFontBold : vgFontRegular);
}

// The on animation fades from the normal to the pressed bitmap when IsPressed becomes true, the
// off animation back; either may be absent.
void TvgBitmapButton::AssignAnimations() {
  if (TvgBitmapAnimation* on = m_animPressedOn.Get()) {
    on->SetStartValue(m_bitmap.get());
    on->SetStopValue(m_bitmapPressed.get());
    on->SetTrigger(u"IsPressed=true");
  }
  if (TvgBitmapAnimation* off = m_animPressedOff.Get()) {
    off->SetStartValue(m_bitmapPressed.get());
    off->SetStopValue(m_bitmap.get());
    off->SetTrigger(u"IsPressed=false");
  }
}

void TvgBitmapButton::ActionChange(TBasicAction* sender, bool checkDefaults) {
  const TWeakRef<TvgBitmapButton> self(this);
  TvgCustomButton::ActionChange(sender, checkDefaults);
  auto* action = dynamic_cast<TCustomAction*>(sender);
  // A bitmap wider than one pixel counts as the button's own glyph and is kept.
  if (!self || !action || m_bitmap->GetWidth() > 1) return;
  TActionList* list = action->GetActionList();
  // Only a TvgImageList attached to the action's list supplies a bitmap; any other case leaves the
  // glyph unchanged.
  auto* images = list ? dynamic_cast<TvgImageList*>(list->GetImages()) : nullptr;
  TvgBitmap* image = images ? images->GetBitmap(action->GetImageIndex()) : nullptr;
  if (!image) return;
  // The glyph size follows the image list width, stored directly without the restyle SetBitmapSize
  // would trigger.
  m_bitmapSize = float(images->GetWidth());
  SetBitmap(image);
}

TvgToolButton::TvgToolButton(TComponent* owner) : TvgBitmapButton(owner) {
  SetCanFocused(false);
  SetBitmapLayout(vgGlyphTop);
  // A tab order of -1 goes with SetCanFocused(false) to keep the tool button out of keyboard
  // navigation.
  SetTabOrder(-1);
}

}  // namespace scene
