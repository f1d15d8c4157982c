/*
 * Registers every class group of the toolkit with the class registry once per process, in a fixed
 * order. std::call_once makes concurrent first callers wait until registration has run, and later
 * calls return at once.
 */
#include "scene/Toolkit.h"

#include <mutex>

#include "scene/AnimationClasses.h"
#include "scene/DrawingClasses.h"
#include "scene/EffectClasses.h"
#include "scene/ShapeClasses.h"
#include "scene/TComponent.h"
#include "scene/TvgControl.h"
#include "scene/TvgBitmapObject.h"
#include "scene/TvgBrushObject.h"
#include "scene/TvgLang.h"
#include "scene/TvgObject.h"
#include "scene/TvgPathObject.h"
#include "scene/TvgResources.h"
#include "scene/TvgScene.h"
#include "scene/TvgTransform.h"
#include "scene/TvgWideStringList.h"
#include "scene/controls/ControlClasses.h"

namespace scene {

void StartToolkit() {
  static std::once_flag started;
  // Keep this order: animation classes must register after the object tree's classes.
  std::call_once(started, [] {
    RegisterComponentClasses();
    RegisterObjectTreeClasses();
    RegisterGeometryTypes();
    RegisterTransformClasses();
    RegisterPathDataClasses();
    RegisterPathObjectClasses();
    RegisterWideStringClasses();
    RegisterDrawingClasses();
    RegisterResourcesClasses();
    RegisterBrushObjectClasses();
    RegisterBitmapObjectClasses();
    RegisterLangClasses();
    RegisterAnimationClasses();
    RegisterSceneClasses();
    RegisterEffectClasses();
    RegisterShapeClasses();
    RegisterControlClasses();
    RegisterBasicControlClasses();
  });
}

}  // namespace scene
