/*
 * Registers the visual object, layout, scene and frame classes with the class registry: their
 * enums, property names, accessors, defaults and stored rules. It also supplies PaintVisualBrush,
 * the hook a brush uses to paint a visual object. RegisterSceneClasses runs the four registration
 * steps once per process and then registers the classes themselves.
 */
#include <mutex>

#include "scene/core/ClassRegistry.h"
#include "scene/visual/TvgFrame.h"
#include "scene/visual/TvgLayout.h"
#include "scene/visual/TvgScene.h"
#include "scene/visual/UpdateHold.h"

namespace scene {

namespace {

const TIdentMap& CursorIdents() {
  using namespace platform;
  // Built once, on the first call, as a function-local static. It is attached to the Cursor
  // property below through Idents.
  static const TIdentMap idents {
    { crDefault, u"crDefault" },
    { crNone, u"crNone" },
    { crArrow, u"crArrow" },
    { crCross, u"crCross" },
    { crIBeam, u"crIBeam" },
    { crSizeAll, u"crSizeAll" },
    { crSizeNESW, u"crSizeNESW" },
    { crSizeNS, u"crSizeNS" },
    { crSizeNWSE, u"crSizeNWSE" },
    { crSizeWE, u"crSizeWE" },
    { crUpArrow, u"crUpArrow" },
    { crHourGlass, u"crHourGlass" },
    { crDrag, u"crDrag" },
    { crNoDrop, u"crNoDrop" },
    { crHSplit, u"crHSplit" },
    { crVSplit, u"crVSplit" },
    { crMultiDrag, u"crMultiDrag" },
    { crSQLWait, u"crSQLWait" },
    { crNo, u"crNo" },
    { crAppStart, u"crAppStart" },
    { crHelp, u"crHelp" },
    { crHandPoint, u"crHandPoint" },
  };
  return idents;
}

void RegisterVisualObject() {
  TClassRegistry& r = Classes();
  // TvgAlign gets 24 names here, and TvgDragMode gets four.
  r.Enum<TvgAlign>(u"TvgAlign",
                   { u"vaNone",       u"vaTopLeft",  u"vaTopRight", u"vaBottomLeft", u"vaBottomRight", u"vaTop",
                     u"vaLeft",       u"vaRight",    u"vaBottom",   u"vaMostTop",    u"vaMostBottom",  u"vaMostLeft",
                     u"vaMostRight",  u"vaClient",   u"vaContents", u"vaCenter",     u"vaVertCenter",  u"vaHorzCenter",
                     u"vaHorizontal", u"vaVertical", u"vaScale",    u"vaFit",        u"vaFitLeft",     u"vaFitRight" });
  r.Enum<TvgDragMode>(u"TvgDragMode",
                      { u"vgDragManual", u"vgDragAutomatic", u"vgDragLeftAutomatic", u"vgDragMoveAutomatic" });
  using V = TvgVisualObject;
  // Opacity is stored by IsOpacityStored on top of its default of 1. IsMouseOver, IsFocused,
  // IsDragOver and IsVisible are registered with a getter only.
  r.Class<V, TvgObject>(u"TvgVisualObject")
      .Prop(u"Align", &V::GetAlign, &V::SetAlign)
      .Default(vaNone)
      .Prop(u"Cursor", &V::GetCursor, &V::SetCursor)
      .Default(platform::crDefault)
      .Idents(CursorIdents())
      .Prop(u"DragMode", &V::GetDragMode, &V::SetDragMode)
      .Default(vgDragManual)
      .Prop(u"DragDisableHighlight", &V::GetDragDisableHighlight, &V::SetDragDisableHighlight)
      .Default(false)
      .Prop(u"Enabled", &V::GetEnabled, &V::SetEnabled)
      .Default(true)
      .Prop(u"Position", &V::GetPosition, &V::SetPosition)
      .Prop(u"RotateAngle", &V::GetRotateAngle, &V::SetRotateAngle)
      .Prop(u"RotateCenter", &V::GetRotateCenter, &V::SetRotateCenter)
      .Prop(u"Locked", &V::GetLocked, &V::SetLocked)
      .Default(false)
      .Prop(u"Width", &V::GetWidth, &V::SetWidth)
      .Prop(u"Height", &V::GetHeight, &V::SetHeight)
      .Prop(u"Margins", &V::GetMargins, &V::SetMargins)
      .Prop(u"Padding", &V::GetPadding, &V::SetPadding)
      .Prop(u"Opacity", &V::GetOpacity, &V::SetOpacity)
      .Default(1.0f)
      .Stored(&V::IsOpacityStored)
      .Prop(u"ClipChildren", &V::GetClipChildren, &V::SetClipChildren)
      .Default(false)
      .Prop(u"ClipParent", &V::GetClipParent, &V::SetClipParent)
      .Default(false)
      .Prop(u"HitTest", &V::GetHitTest, &V::SetHitTest)
      .Default(true)
      .Prop(u"Hint", &V::GetHint, &V::SetHint)
      .Prop(u"ShowHint", &V::GetShowHint, &V::SetShowHint)
      .Default(false)
      .Prop(u"CanClipped", &V::GetCanClipped, &V::SetCanClipped)
      .Default(true)
      .Prop(u"PopupMenu", &V::GetPopupMenu, &V::SetPopupMenu)
      .Prop(u"Scale", &V::GetScale, &V::SetScale)
      .Prop(u"Visible", &V::GetVisible, &V::SetVisible)
      .Default(true)
      .Prop(u"DesignHide", &V::GetDesignHide, &V::SetDesignHide)
      .Default(false)
      .Prop(u"IsMouseOver", &V::GetIsMouseOver)
      .Default(false)
      .Prop(u"IsFocused", &V::GetIsFocused)
      .Default(false)
      .Prop(u"IsDragOver", &V::GetIsDragOver)
      .Default(false)
      .Prop(u"IsVisible", &V::GetIsVisible)
      .Default(true)
      .Prop(u"OnDragEnter", &V::GetOnDragEnter, &V::SetOnDragEnter)
      .Prop(u"OnDragLeave", &V::GetOnDragLeave, &V::SetOnDragLeave)
      .Prop(u"OnDragStartQuery", &V::GetOnDragStartQuery, &V::SetOnDragStartQuery)
      .Prop(u"OnDragStart", &V::GetOnDragStart, &V::SetOnDragStart)
      .Prop(u"OnDragOver", &V::GetOnDragOver, &V::SetOnDragOver)
      .Prop(u"OnDragDrop", &V::GetOnDragDrop, &V::SetOnDragDrop)
      .Prop(u"OnKeyDown", &V::GetOnKeyDown, &V::SetOnKeyDown)
      .Prop(u"OnKeyUp", &V::GetOnKeyUp, &V::SetOnKeyUp)
      .Prop(u"OnClick", &V::GetOnClick, &V::SetOnClick)
      .Prop(u"OnFocus", &V::GetOnFocus, &V::SetOnFocus)
      .Prop(u"OnDblClick", &V::GetOnDblClick, &V::SetOnDblClick)
      .Prop(u"OnMouseDown", &V::GetOnMouseDown, &V::SetOnMouseDown)
      .Prop(u"OnMouseMove", &V::GetOnMouseMove, &V::SetOnMouseMove)
      .Prop(u"OnMouseUp", &V::GetOnMouseUp, &V::SetOnMouseUp)
      .Prop(u"OnMouseWheel", &V::GetOnMouseWheel, &V::SetOnMouseWheel)
      .Prop(u"OnMouseEnter", &V::GetOnMouseEnter, &V::SetOnMouseEnter)
      .Prop(u"OnMouseLeave", &V::GetOnMouseLeave, &V::SetOnMouseLeave)
      .Prop(u"OnPaint", &V::GetOnPaint, &V::SetOnPaint);
}

// HitTest is registered again here with a default of false, where TvgVisualObject's default is
// true.
void RegisterLayout() {
  Classes()
      .Class<TvgLayout, TvgVisualObject>(u"TvgLayout")
      .Prop(u"HitTest", &TvgLayout::GetHitTest, &TvgLayout::SetHitTest)
      .Default(false)
      .Prop(u"OnDock", &TvgLayout::GetOnDock, &TvgLayout::SetOnDock);
}

// Each helper returns a copy of r with one field replaced and the rest kept. WithWidth applied to
// left 10, top 20, size 100×50 with v = 80 gives left 10, top 20, size 80×50. WithLeft keeps the
// width, so the right edge moves along with the left one.
platform::IntRect WithLeft(platform::IntRect r, int v) {
  return platform::IntRect::OfSize(v, r.top, r.Width(), r.Height());
}
platform::IntRect WithTop(platform::IntRect r, int v) {
  return platform::IntRect::OfSize(r.left, v, r.Width(), r.Height());
}
platform::IntRect WithWidth(platform::IntRect r, int v) {
  return platform::IntRect::OfSize(r.left, r.top, v, r.Height());
}
platform::IntRect WithHeight(platform::IntRect r, int v) {
  return platform::IntRect::OfSize(r.left, r.top, r.Width(), v);
}

void RegisterScene() {
  TClassRegistry& r = Classes();
  r.Enum<TAlign>(u"TAlign", { u"alNone", u"alTop", u"alBottom", u"alLeft", u"alRight", u"alClient", u"alCustom" });
  using S = TvgCustomScene;
  r.Class<S, TComponent>(u"TvgCustomScene");
  // Left, Top, Width and Height read the streamed bounds and change one field of them in each
  // setter, so the stream may set them in any order. For example, Width 300 read after Left 10
  // keeps left at 10 and gives a right edge of 310. AnimatedCaret, Transparency, Style and
  // ActiveControl reach their getters through const_cast, because the registry hands the getters a
  // const scene.
  r.Class<TvgScene, S>(u"TvgScene")
      // The scene's place and size as its stream holds them; the defaults
      // are the constructor's.
      .Prop(
          u"Left", [](const S& s) { return int32_t(s.GetStreamedBounds().left); },
          [](S& s, int32_t v) { s.SetStreamedBounds(WithLeft(s.GetStreamedBounds(), v)); })
      .Default(0)
      .Prop(
          u"Top", [](const S& s) { return int32_t(s.GetStreamedBounds().top); },
          [](S& s, int32_t v) { s.SetStreamedBounds(WithTop(s.GetStreamedBounds(), v)); })
      .Default(0)
      .Prop(
          u"Width", [](const S& s) { return int32_t(s.GetStreamedBounds().Width()); },
          [](S& s, int32_t v) { s.SetStreamedBounds(WithWidth(s.GetStreamedBounds(), v)); })
      .Default(100)
      .Prop(
          u"Height", [](const S& s) { return int32_t(s.GetStreamedBounds().Height()); },
          [](S& s, int32_t v) { s.SetStreamedBounds(WithHeight(s.GetStreamedBounds(), v)); })
      .Default(100)
      .Prop(u"Align", &S::GetAlign, &S::SetAlign)
      .Default(alNone)
      .Prop(
          u"AnimatedCaret", [](const S& s) { return const_cast<S&>(s).GetAnimatedCaret(); }, &S::SetAnimatedCaret)
      .Default(true)
      .Prop(u"Fill", &S::GetFill, &S::SetFill)
      .Prop(
          u"Transparency", [](const S& s) { return const_cast<S&>(s).GetTransparency(); }, &S::SetTransparency)
      .Default(false)
      .Prop(
          u"Style", [](const S& s) { return const_cast<S&>(s).GetStyle(); }, &S::SetStyle)
      .Prop(u"TabStop", &S::GetTabStop, &S::SetTabStop)
      .Default(false)
      .Prop(
          u"ActiveControl", [](const S& s) { return const_cast<S&>(s).GetActiveControl(); }, &S::SetActiveControl);
  // TvgCustomScene is registered for streaming only after its class and TvgScene's properties are
  // declared.
  RegisterClasses<TvgCustomScene>();
}

void RegisterFrame() {
  Classes()
      .Class<TvgFrame, TvgVisualObject>(u"TvgFrame")
      .Prop(u"SceneObject", &TvgFrame::GetSceneObject, &TvgFrame::SetSceneObject);
}

}  // namespace

void PaintVisualBrush(TvgObject& object, TvgCanvas& canvas, const TvgRect& rect, float opacity) {
  TvgVisualObject* visual = AsVisual(&object);
  IvgScene* scene = visual ? visual->GetScene() : nullptr;
  // Objects that are not visual, and visual objects without a scene, paint nothing.
  if (!scene) return;
  // Borrowing the object's opacity must not ask for repaints.
  const TUpdateHold hold(scene);
  // The hold was taken before the swap, so the restore below also runs under it.
  const float oldOpacity = visual->GetOpacity();
  visual->SetOpacity(opacity);
  // If painting throws, the old opacity is put back before the error passes on, so the object
  // never keeps the borrowed value.
  try {
    visual->PaintTo(&canvas, rect);
  } catch (...) {
    visual->SetOpacity(oldOpacity);
    throw;
  }
  visual->SetOpacity(oldOpacity);
}

void RegisterSceneClasses() {
  static std::once_flag registered;
  // This function has its own flag besides StartToolkit's, so a direct call after start-up does
  // nothing.
  std::call_once(registered, [] {
    RegisterVisualObject();
    RegisterLayout();
    RegisterScene();
    RegisterFrame();
    RegisterClasses<TvgVisualObject>();
    // TvgFrame and TvgLayout are registered as scene objects under the name "Layout", after their
    // class declarations above.
    RegisterVGObjects<TvgFrame, TvgLayout>(u"Layout");
    RegisterClasses<TvgScene>();
  });
}

}  // namespace scene
