/*
 * Declares the shape, text, image, path, paint-box, path-animation and selection classes with the
 * class registry, together with the enumerations their properties use. Small templates publish
 * shared property groups on any class builder: the outline, fill with outline, and start and end
 * angles. This lets each class add a group in one call and chain its own properties after it.
 * RegisterShapeClasses runs the declarations once, in an order that puts each base before the
 * classes deriving from it. It then offers the concrete classes under Shapes, Animations and
 * Design.
 */
#include "scene/shapes/ShapeClasses.h"

#include <mutex>

#include "scene/core/ClassRegistry.h"
#include "scene/shapes/TvgBlurRectangle.h"
#include "scene/shapes/TvgEllipse.h"
#include "scene/shapes/TvgImage.h"
#include "scene/shapes/TvgLine.h"
#include "scene/shapes/TvgPaintBox.h"
#include "scene/shapes/TvgPath.h"
#include "scene/shapes/TvgPathAnimation.h"
#include "scene/shapes/TvgPie.h"
#include "scene/shapes/TvgRectangle.h"
#include "scene/shapes/TvgRoundRect.h"
#include "scene/shapes/TvgSelection.h"
#include "scene/shapes/TvgSelectionPoint.h"
#include "scene/shapes/TvgText.h"

namespace scene {

namespace {

// Declared before any class whose properties have these types.
void DeclareEnumerations(TClassRegistry& r) {
  r.Enum<TvgStrokeCap>(u"TvgStrokeCap", { u"vgCapFlat", u"vgCapRound" });
  r.Enum<TvgStrokeJoin>(u"TvgStrokeJoin", { u"vgJoinMiter", u"vgJoinRound", u"vgJoinBevel" });
  r.Enum<TvgStrokeDash>(u"TvgStrokeDash", { u"vgDashSolid", u"vgDashDash", u"vgDashDot", u"vgDashDashDot",
                                            u"vgDashDashDotDot", u"vgDashCustom" });
  r.Enum<TvgTextAlign>(u"TvgTextAlign", { u"vgTextAlignCenter", u"vgTextAlignNear", u"vgTextAlignFar" });
  r.Enum<TvgLineType>(u"TvgLineType", { u"vgLineNormal", u"vgLineHorizontal", u"vgLineVertical" });
  r.Enum<TvgImageWrap>(u"TvgImageWrap", { u"vgImageOriginal", u"vgImageFit", u"vgImageStretch", u"vgImageTile" });
  r.Enum<TvgPathWrap>(u"TvgPathWrap", { u"vgPathOriginal", u"vgPathFit", u"vgPathStretch", u"vgPathTile" });
}

// The outline model that every shape class but the text publishes.
template <class T>
TClassBuilder<T>& StrokeModel(TClassBuilder<T>& b) {
  // The accessors are TvgShape's, so this works for any T derived from it. The builder is returned
  // so a class can chain its own properties after the outline.
  return b.Prop(u"Stroke", &TvgShape::GetStroke, &TvgShape::SetStroke)
      .Prop(u"StrokeCap", &TvgShape::GetStrokeCap, &TvgShape::SetStrokeCap)
      .Default(vgCapFlat)
      .Prop(u"StrokeDash", &TvgShape::GetStrokeDash, &TvgShape::SetStrokeDash)
      .Default(vgDashSolid)
      .Prop(u"StrokeJoin", &TvgShape::GetStrokeJoin, &TvgShape::SetStrokeJoin)
      .Default(vgJoinMiter)
      .Prop(u"StrokeThickness", &TvgShape::GetStrokeThickness, &TvgShape::SetStrokeThickness)
      .Default(1.0f);
}

// Fill, then the outline. TvgLine uses StrokeModel alone, and TvgText publishes Fill without any
// outline.
template <class T>
TClassBuilder<T>& FillAndStroke(TClassBuilder<T>& b) {
  b.Prop(u"Fill", &TvgShape::GetFill, &TvgShape::SetFill);
  return StrokeModel(b);
}

// T must have StartAngle and EndAngle accessors. Only EndAngle is given a default, -90; StartAngle
// has none.
template <class T>
void Angles(TClassBuilder<T>& b) {
  b.Prop(u"StartAngle", &T::GetStartAngle, &T::SetStartAngle)
      .Prop(u"EndAngle", &T::GetEndAngle, &T::SetEndAngle)
      .Default(-90.0f);
}

// TvgShape publishes nothing itself; each figure adds its groups through the helpers.
void DeclareFigures(TClassRegistry& r) {
  r.Class<TvgShape, TvgVisualObject>(u"TvgShape");
  auto line = r.Class<TvgLine, TvgShape>(u"TvgLine");
  StrokeModel(line).Prop(u"LineType", &TvgLine::GetLineType, &TvgLine::SetLineType).Default(vgLineNormal);

  auto ellipse = r.Class<TvgEllipse, TvgShape>(u"TvgEllipse");
  FillAndStroke(ellipse);
  // TvgCircle adds no properties and names TvgEllipse as its base.
  r.Class<TvgCircle, TvgEllipse>(u"TvgCircle");
  auto pie = r.Class<TvgPie, TvgEllipse>(u"TvgPie");
  Angles(pie);
  using E = TvgEatenPie;
  // The four animation properties are given a getter only, unlike every other property here;
  // BiteWidth and BiteHeight have no default.
  r.Class<E, TvgPie>(u"TvgEatenPie")
      .Prop(u"BitePerc", &E::GetBitePerc, &E::SetBitePerc)
      .Default(0.5f)
      .Prop(u"BiteWidth", &E::GetBiteWidth, &E::SetBiteWidth)
      .Prop(u"BiteHeight", &E::GetBiteHeight, &E::SetBiteHeight)
      .Prop(u"HoverOnAni", &E::GetHoverOnAni)
      .Prop(u"HoverOffAni", &E::GetHoverOffAni)
      .Prop(u"PressOnAni", &E::GetPressOnAni)
      .Prop(u"PressOffAni", &E::GetPressOffAni)
      .Prop(u"IsPressed", &E::GetIsPressed, &E::SetIsPressed)
      .Default(false);
  // TvgArc shares Angles with TvgPie but derives from TvgEllipse, not from TvgPie.
  auto arc = r.Class<TvgArc, TvgEllipse>(u"TvgArc");
  Angles(arc);
}

void DeclareRectangles(TClassRegistry& r) {
  using R = TvgRectangle;
  auto rectangle = r.Class<R, TvgShape>(u"TvgRectangle");
  // The returned builder lets the radii and corner properties chain after fill and outline.
  FillAndStroke(rectangle)
      .Prop(u"xRadius", &R::GetxRadius, &R::SetxRadius)
      .Prop(u"yRadius", &R::GetyRadius, &R::SetyRadius)
      .Prop(u"Corners", &R::GetCorners, &R::SetCorners)
      .Default(AllCorners)
      .Prop(u"CornerType", &R::GetCornerType, &R::SetCornerType)
      .Default(vgCornerRound);
  // Both derive from TvgRectangle and add one property each.
  r.Class<TvgSidesRectangle, R>(u"TvgSidesRectangle")
      .Prop(u"Sides", &TvgSidesRectangle::GetSides, &TvgSidesRectangle::SetSides)
      .Default(AllSides);
  r.Class<TvgBlurRectangle, R>(u"TvgBlurRectangle")
      .Prop(u"Softness", &TvgBlurRectangle::GetSoftness, &TvgBlurRectangle::SetSoftness)
      .Default(0.3f);
  auto roundRect = r.Class<TvgRoundRect, TvgShape>(u"TvgRoundRect");
  // TvgRoundRect publishes Corners but no radii.
  FillAndStroke(roundRect).Prop(u"Corners", &TvgRoundRect::GetCorners, &TvgRoundRect::SetCorners).Default(AllCorners);
  r.Class<TvgBlurRoundRect, TvgRoundRect>(u"TvgBlurRoundRect")
      .Prop(u"Softness", &TvgBlurRoundRect::GetSoftness, &TvgBlurRoundRect::SetSoftness)
      .Default(0.3f);
}

void DeclareContent(TClassRegistry& r) {
  using T = TvgText;
  // The only shape here with Fill and no outline properties.
  r.Class<T, TvgShape>(u"TvgText")
      .Prop(u"Text", &T::GetText, &T::SetText)
      .Prop(u"Font", &T::GetFont, &T::SetFont)
      .Prop(u"Fill", &TvgShape::GetFill, &TvgShape::SetFill)
      .Prop(u"HorzTextAlign", &T::GetHorzTextAlign, &T::SetHorzTextAlign)
      .Default(vgTextAlignCenter)
      .Prop(u"VertTextAlign", &T::GetVertTextAlign, &T::SetVertTextAlign)
      .Default(vgTextAlignCenter)
      .Prop(u"WordWrap", &T::GetWordWrap, &T::SetWordWrap)
      .Default(true)
      .Prop(u"Ellipsis", &T::GetEllipsis, &T::SetEllipsis)
      .Default(false)
      .Prop(u"AutoSize", &T::GetAutoSize, &T::SetAutoSize)
      .Default(false)
      .Prop(u"Stretch", &T::GetStretch, &T::SetStretch)
      .Default(false);
  using I = TvgImage;
  // TvgImage derives from TvgVisualObject, not TvgShape, so no fill or outline group applies.
  r.Class<I, TvgVisualObject>(u"TvgImage")
      .Prop(u"Bitmap", &I::GetBitmap, &I::SetBitmap)
      .Prop(u"BitmapMargins", &I::GetBitmapMargins, &I::SetBitmapMargins)
      .Prop(u"WrapMode", &I::GetWrapMode, &I::SetWrapMode)
      .Prop(u"DisableInterpolation", &I::GetDisableInterpolation, &I::SetDisableInterpolation)
      .Default(false)
      .Prop(u"OnBitmapLoaded", &I::GetOnBitmapLoaded, &I::SetOnBitmapLoaded);
  // Path-specific properties come first; FillAndStroke is then called on the kept builder rather
  // than chained.
  auto path = r.Class<TvgPath, TvgShape>(u"TvgPath");
  path.Prop(u"Data", &TvgPath::GetPathData, &TvgPath::SetPathData)
      .Prop(u"WrapMode", &TvgPath::GetWrapMode, &TvgPath::SetWrapMode)
      .Default(vgPathStretch);
  FillAndStroke(path);
  r.Class<TvgPaintBox, TvgVisualObject>(u"TvgPaintBox")
      .Prop(u"OnPaint", &TvgPaintBox::GetOnPaint, &TvgPaintBox::SetOnPaint);
}

void DeclareSelection(TClassRegistry& r) {
  using S = TvgSelection;
  // TvgSelection and TvgSelectionPoint share GripSize and ParentBounds, with defaults 3 and true.
  r.Class<S, TvgVisualObject>(u"TvgSelection")
      .Prop(u"GripSize", &S::GetGripSize, &S::SetGripSize)
      .Default(3.0f)
      .Prop(u"ParentBounds", &S::GetParentBounds, &S::SetParentBounds)
      .Default(true)
      .Prop(u"HideSelection", &S::GetHideSelection, &S::SetHideSelection)
      .Default(false)
      .Prop(u"MinSize", &S::GetMinSize, &S::SetMinSize)
      .Default(15)
      .Prop(u"Proportional", &S::GetProportional, &S::SetProportional)
      .Default(false)
      .Prop(u"OnChange", &S::GetOnChange, &S::SetOnChange)
      .Prop(u"OnTrack", &S::GetOnTrack, &S::SetOnTrack);
  using P = TvgSelectionPoint;
  r.Class<P, TvgVisualObject>(u"TvgSelectionPoint")
      .Prop(u"GripSize", &P::GetGripSize, &P::SetGripSize)
      .Default(3.0f)
      .Prop(u"ParentBounds", &P::GetParentBounds, &P::SetParentBounds)
      .Default(true)
      .Prop(u"OnChange", &P::GetOnChange, &P::SetOnChange)
      .Prop(u"OnTrack", &P::GetOnTrack, &P::SetOnTrack);
  using D = TvgDesignFrame;
  r.Class<D, TvgVisualObject>(u"TvgDesignFrame")
      .Prop(u"OnChange", &D::GetOnChange, &D::SetOnChange)
      .Prop(u"OnTrack", &D::GetOnTrack, &D::SetOnTrack);
}

void DeclarePathAnimation(TClassRegistry& r) {
  using P = TvgPathAnimation;
  // Its base TvgAnimation comes from the animation classes, which the header places before this
  // registration at start-up.
  r.Class<P, TvgAnimation>(u"TvgPathAnimation")
      .Prop(u"Path", &P::GetPath, &P::SetPath)
      .Prop(u"Rotate", &P::GetRotate, &P::SetRotate)
      .Default(false);
}

}  // namespace

// The once_flag makes later calls do nothing.
void RegisterShapeClasses() {
  static std::once_flag registered;
  std::call_once(registered, [] {
    TClassRegistry& r = Classes();
    // The enumerations come first, then DeclareFigures, which declares TvgShape, the base of the
    // rectangles, text and path declared after it.
    DeclareEnumerations(r);
    DeclareFigures(r);
    DeclareRectangles(r);
    DeclareContent(r);
    DeclarePathAnimation(r);
    DeclareSelection(r);
    // TvgShape is declared but not offered; the path animation and the three design helpers go
    // under their own headings.
    RegisterVGObjects<TvgLine, TvgRectangle, TvgSidesRectangle, TvgBlurRectangle, TvgRoundRect, TvgBlurRoundRect,
                      TvgEllipse, TvgCircle, TvgArc, TvgPie, TvgEatenPie, TvgText, TvgPath, TvgImage, TvgPaintBox>(
        u"Shapes");
    RegisterVGObjects<TvgPathAnimation>(u"Animations");
    RegisterVGObjects<TvgSelection, TvgSelectionPoint, TvgDesignFrame>(u"Design");
  });
}

}  // namespace scene
