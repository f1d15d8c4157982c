/*
 * Declares the drawing enumerations and the gradient, bitmap, brush, font and image-list classes
 * with the class registry. Each property gets its getter, its setter and the rule that decides
 * whether it is written to a stream. The registration body runs once per process under
 * std::call_once. Enumeration names are listed in the order of their values in DrawingTypes.h.
 */
#include "scene/drawing/DrawingClasses.h"

#include <mutex>

#include "scene/core/ClassRegistry.h"
#include "scene/drawing/TvgBitmap.h"
#include "scene/drawing/TvgBrush.h"
#include "scene/drawing/TvgFont.h"
#include "scene/drawing/TvgGradient.h"
#include "scene/drawing/TvgImageList.h"

namespace scene {

namespace {

void RegisterEnumerations(TClassRegistry& registry) {
  // Each list has to keep the order of its enum's values, so a new value needs its name added at
  // the same position.
  registry.Enum<TvgBrushStyle>(u"TvgBrushStyle", { u"vgBrushNone", u"vgBrushSolid", u"vgBrushGradient",
                                                   u"vgBrushBitmap", u"vgBrushResource", u"vgBrushVisual" });
  registry.Enum<TvgGradientStyle>(u"TvgGradientStyle", { u"vgLinearGradient", u"vgRadialGradient" });
  registry.Enum<TvgWrapMode>(u"TvgWrapMode", { u"vgWrapTile", u"vgWrapTileOriginal", u"vgWrapTileStretch" });
  registry.Enum<TvgFontStyle>(u"TvgFontStyle", { u"vgFontRegular", u"vgFontBold", u"vgFontItalic", u"vgFontBoldItalic",
                                                 u"vgFontUnderline", u"vgFontStrikeout" });
}

void RegisterGradient(TClassRegistry& registry) {
  registry.Class<TvgGradientPoint, TCollectionItem>(u"TvgGradientPoint")
      .Prop(u"Color", &TvgGradientPoint::GetColor, &TvgGradientPoint::SetColor)
      .Prop(u"Offset", &TvgGradientPoint::GetOffset, &TvgGradientPoint::SetOffset);
  registry.Class<TvgGradientPoints, TCollection>(u"TvgGradientPoints");
  // StartPosition and StopPosition are streamed only when IsLinearStored allows it, and
  // RadialTransform only when IsRadialStored does.
  registry.Class<TvgGradient, TPersistent>(u"TvgGradient")
      .Prop(u"Points", &TvgGradient::GetPoints)
      .Prop(u"Style", &TvgGradient::GetStyle, &TvgGradient::SetStyle)
      .Prop(u"StartPosition", &TvgGradient::GetStartPosition, &TvgGradient::SetStartPosition)
      .Stored(&TvgGradient::IsLinearStored)
      .Prop(u"StopPosition", &TvgGradient::GetStopPosition, &TvgGradient::SetStopPosition)
      .Stored(&TvgGradient::IsLinearStored)
      .Prop(u"RadialTransform", &TvgGradient::GetRadialTransform, &TvgGradient::SetRadialTransform)
      .Stored(&TvgGradient::IsRadialStored);
}

void RegisterBrush(TClassRegistry& registry) {
  // The Resource link itself is never streamed (Stored(false)); ResourceName is streamed instead,
  // and TvgBitmap::GetBitmap resolves that name back into a resource when asked.
  registry.Class<TvgBitmap, TPersistent>(u"TvgBitmap")
      .Prop(u"Resource", &TvgBitmap::GetResource, &TvgBitmap::SetResource)
      .Stored(false)
      .Prop(u"ResourceName", &TvgBitmap::GetResourceName, &TvgBitmap::SetResourceName);
  registry.Class<TvgBrushBitmap, TPersistent>(u"TvgBrushBitmap")
      .Prop(u"Bitmap", &TvgBrushBitmap::GetBitmap)
      .Prop(u"WrapMode", &TvgBrushBitmap::GetWrapMode, &TvgBrushBitmap::SetWrapMode)
      .Default(vgWrapTile);
  registry.Class<TvgBrushResource, TPersistent>(u"TvgBrushResource")
      .Prop(u"Resource", &TvgBrushResource::GetResource, &TvgBrushResource::SetResource)
      .Stored(false)
      .Prop(u"ResourceName", &TvgBrushResource::GetResourceName, &TvgBrushResource::SetResourceName);
  registry.Class<TvgVisual, TPersistent>(u"TvgVisual")
      .Prop(u"VisualObject", &TvgVisual::GetVisualObject, &TvgVisual::SetVisualObject);
  // Each TvgBrush property is written only when its own Is...Stored predicate returns true.
  registry.Class<TvgBrush, TPersistent>(u"TvgBrush")
      .Prop(u"Color", &TvgBrush::GetColor, &TvgBrush::SetColor)
      .Stored(&TvgBrush::IsColorStored)
      .Prop(u"Bitmap", &TvgBrush::GetBitmap)
      .Stored(&TvgBrush::IsBitmapStored)
      .Prop(u"Style", &TvgBrush::GetStyle, &TvgBrush::SetStyle)
      .Stored(&TvgBrush::IsStyleStored)
      .Prop(u"Gradient", &TvgBrush::GetGradient, &TvgBrush::SetGradient)
      .Stored(&TvgBrush::IsGradientStored)
      .Prop(u"Resource", &TvgBrush::GetResource, &TvgBrush::SetResource)
      .Stored(&TvgBrush::IsResourceStored)
      .Prop(u"Visual", &TvgBrush::GetVisual, &TvgBrush::SetVisual)
      .Stored(&TvgBrush::IsVisualStored);
}

void RegisterFont(TClassRegistry& registry) {
  // Size gets TvgFont::kDefaultSize as its default as well as IsSizeStored; ClearType and Style
  // get neither.
  registry.Class<TvgFont, TPersistent>(u"TvgFont")
      .Prop(u"ClearType", &TvgFont::GetClearType, &TvgFont::SetClearType)
      .Prop(u"Family", &TvgFont::GetFamily, &TvgFont::SetFamily)
      .Stored(&TvgFont::IsFamilyStored)
      .Prop(u"Size", &TvgFont::GetSize, &TvgFont::SetSize)
      .Default(TvgFont::kDefaultSize)
      .Stored(&TvgFont::IsSizeStored)
      .Prop(u"Style", &TvgFont::GetStyle, &TvgFont::SetStyle);
}

}  // namespace

void RegisterDrawingClasses() {
  static std::once_flag registered;
  // call_once also makes concurrent callers wait until the first run has finished, so none of them
  // sees a half-filled registry.
  std::call_once(registered, [] {
    TClassRegistry& registry = Classes();
    RegisterEnumerations(registry);
    RegisterGradient(registry);
    RegisterBrush(registry);
    RegisterFont(registry);
    DeclareImageListClasses(registry);
    // Named in streams but never made by them: registered for streaming only.
    RegisterClasses<TvgBitmap, TvgBrush, TvgGradient, TvgGradientPoints, TvgGradientPoint, TvgVisual>();
    // Forms name their image lists.
    RegisterClasses<TvgImageList>();
  });
}

}  // namespace scene
