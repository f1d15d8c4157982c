/*
 * Declares the image, glyph and colour buttons to the class registry: each class with its base and
 * its published properties, and defaults where given. The layout enumeration is declared before
 * the classes, because the bitmap and path buttons publish properties of that type. The tool
 * variants derive from the bitmap and path buttons. They redeclare focus and layout with other
 * defaults.
 */
#include "scene/controls/GlyphButtonClasses.h"

#include "scene/animation/TvgColorAnimation.h"
#include "scene/controls/TvgAnimatedButton.h"
#include "scene/controls/TvgBitmapButton.h"
#include "scene/controls/TvgColorButton.h"
#include "scene/controls/TvgPathButton.h"

namespace scene {

namespace {

void DeclareAnimatedButton(TClassRegistry& registry) {
  using A = TvgAnimatedButton;
  // Derives from TvgButton, unlike the other classes here. It publishes only its five state
  // bitmaps, none with a default.
  registry.Class<A, TvgButton>(u"TvgAnimatedButton")
      .Prop(u"Bitmap", &A::GetBitmap, &A::SetBitmap)
      .Prop(u"BitmapHovered", &A::GetBitmapHovered, &A::SetBitmapHovered)
      .Prop(u"BitmapClicked", &A::GetBitmapClicked, &A::SetBitmapClicked)
      .Prop(u"BitmapClickedHovered", &A::GetBitmapClickedHovered, &A::SetBitmapClickedHovered)
      .Prop(u"BitmapDisabled", &A::GetBitmapDisabled, &A::SetBitmapDisabled);
}

void DeclareBitmapButtons(TClassRegistry& registry) {
  using B = TvgBitmapButton;
  registry.Class<B, TvgCustomButton>(u"TvgBitmapButton")
      .Prop(u"Bitmap", &B::GetBitmap, &B::SetBitmap)
      .Prop(u"BitmapPressed", &B::GetBitmapPressed, &B::SetBitmapPressed)
      .Prop(u"BitmapLayout", &B::GetBitmapLayout, &B::SetBitmapLayout)
      .Default(vgGlyphLeft)
      .Prop(u"BitmapSpacing", &B::GetBitmapSpacing, &B::SetBitmapSpacing)
      .Prop(u"BitmapSize", &B::GetBitmapSize, &B::SetBitmapSize)
      .Default(32.0f)
      .Prop(u"BitmapPadding", &B::GetBitmapPadding, &B::SetBitmapPadding)
      .Prop(u"IsHighlighted", &B::GetIsHighlighted, &B::SetIsHighlighted)
      .Default(false)
      .Prop(u"AnimFontColor", &B::GetAnimFontColor)
      .Prop(u"AnimStrokeColor", &B::GetAnimStrokeColor);
  // The tool button reuses the bitmap button's accessors through B. CanFocused defaults to false,
  // and BitmapLayout defaults to vgGlyphTop in place of the base class's vgGlyphLeft.
  registry.Class<TvgToolButton, B>(u"TvgToolButton")
      .Prop(u"CanFocused", &B::GetCanFocused, &B::SetCanFocused)
      .Default(false)
      .Prop(u"BitmapLayout", &B::GetBitmapLayout, &B::SetBitmapLayout)
      .Default(vgGlyphTop);
}

void DeclarePathButtons(TClassRegistry& registry) {
  using P = TvgPathButton;
  // Mirrors the bitmap button with a path for its glyph, plus fill, stroke and stroke-style
  // properties.
  registry.Class<P, TvgCustomButton>(u"TvgPathButton")
      .Prop(u"Path", &P::GetPath, &P::SetPath)
      .Prop(u"PathLayout", &P::GetPathLayout, &P::SetPathLayout)
      .Default(vgGlyphLeft)
      .Prop(u"PathSize", &P::GetPathSize, &P::SetPathSize)
      .Default(32.0f)
      .Prop(u"PathSpacing", &P::GetPathSpacing, &P::SetPathSpacing)
      .Prop(u"PathPadding", &P::GetPathPadding, &P::SetPathPadding)
      .Default(2.0f)
      .Prop(u"PathFill", &P::GetPathFill, &P::SetPathFill)
      .Prop(u"PathStroke", &P::GetPathStroke, &P::SetPathStroke)
      .Prop(u"PathStrokeThickness", &P::GetPathStrokeThickness, &P::SetPathStrokeThickness)
      .Stored(&P::IsPathStrokeThicknessStored)
      .Prop(u"PathStrokeCap", &P::GetPathStrokeCap, &P::SetPathStrokeCap)
      .Default(vgCapFlat)
      .Prop(u"PathStrokeDash", &P::GetPathStrokeDash, &P::SetPathStrokeDash)
      .Default(vgDashSolid)
      .Prop(u"PathStrokeJoin", &P::GetPathStrokeJoin, &P::SetPathStrokeJoin)
      .Default(vgJoinMiter);
  // Same pattern as the tool button: focus is off by default and the glyph sits on top.
  registry.Class<TvgToolPathButton, P>(u"TvgToolPathButton")
      .Prop(u"CanFocused", &P::GetCanFocused, &P::SetCanFocused)
      .Default(false)
      .Prop(u"PathLayout", &P::GetPathLayout, &P::SetPathLayout)
      .Default(vgGlyphTop);
}

void DeclareColorButton(TClassRegistry& registry) {
  using C = TvgColorButton;
  // Besides its colour and the dialog choice, the colour button publishes three events: change,
  // and dialog showing and closing.
  registry.Class<C, TvgCustomButton>(u"TvgColorButton")
      .Prop(u"Color", &C::GetColor, &C::SetColor)
      .Prop(u"UseStandardDialog", &C::GetUseStandardDialog, &C::SetUseStandardDialog)
      .Default(false)
      .Prop(u"OnChange", &C::GetOnChange, &C::SetOnChange)
      .Prop(u"OnDialogShowing", &C::GetOnDialogShowing, &C::SetOnDialogShowing)
      .Prop(u"OnDialogClosing", &C::GetOnDialogClosing, &C::SetOnDialogClosing);
}

}  // namespace

void DeclareGlyphButtonClasses(TClassRegistry& registry) {
  // The names are listed in the order of the TvgButtonLayout values.
  registry.Enum<TvgButtonLayout>(
      u"TvgButtonLayout", { u"vgGlyphLeft", u"vgGlyphRight", u"vgGlyphTop", u"vgGlyphBottom", u"vgGlyphCenter" });
  DeclareAnimatedButton(registry);
  DeclareBitmapButtons(registry);
  DeclarePathButtons(registry);
  DeclareColorButton(registry);
}

}  // namespace scene
