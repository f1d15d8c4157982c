#include "scene/toolkit/Toolkit.h"

#include <mutex>

#include "scene/animation/AnimationClasses.h"
#include "scene/core/Actions.h"
#include "scene/animation/TvgAniThread.h"
#include "scene/drawing/DrawingClasses.h"
#include "scene/shapes/EffectClasses.h"
#include "scene/shapes/ShapeClasses.h"
#include "scene/core/TComponent.h"
#include "scene/styles/DefaultStyles.h"
#include "scene/styles/TvgControl.h"
#include "scene/styles/TvgBitmapObject.h"
#include "scene/styles/TvgBrushObject.h"
#include "scene/styles/TvgLang.h"
#include "scene/core/TvgObject.h"
#include "scene/core/TvgPathObject.h"
#include "scene/styles/TvgResources.h"
#include "scene/visual/TvgScene.h"
#include "scene/core/TvgTransform.h"
#include "scene/core/TvgWideStringList.h"
#include "scene/controls/ControlClasses.h"
#include "scene/richtext/TvgRichTextView.h"

namespace scene {

void StartToolkit() {
  static std::once_flag started;
  std::call_once(started, [] {
    RegisterComponentClasses();
    RegisterActionClasses();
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
    RegisterRichTextClasses();
  });
}

void StopToolkit() {
  FreeDefaultStyles();
  FreeAniThread();
}

}  // namespace scene
