/*
 * Starts the toolkit once per process. It registers every class unit in a fixed order and then
 * sets the hooks through which a lower library reaches a higher one. Each later call only checks
 * that all four hooks are still set. StopToolkit frees the default style sheet and the animation
 * thread.
 */
#include "scene/toolkit/Toolkit.h"

#include <mutex>

#include "platform/base/Exceptions.h"
#include "scene/animation/AnimationClasses.h"
#include "scene/animation/TvgAniThread.h"
#include "scene/controls/ControlClasses.h"
#include "scene/controls/TvgColorButton.h"
#include "scene/controls/TvgHintWindow.h"
#include "scene/controls/TvgImageControl.h"
#include "scene/core/Actions.h"
#include "scene/core/TComponent.h"
#include "scene/core/TvgObject.h"
#include "scene/core/TvgPathObject.h"
#include "scene/core/TvgTransform.h"
#include "scene/core/TvgWideStringList.h"
#include "scene/design/DesignClasses.h"
#include "scene/design/DesignDialogs.h"
#include "scene/design/TvgBrushDialog.h"
#include "scene/drawing/DrawingClasses.h"
#include "scene/forms/TForm.h"
#include "scene/richtext/TvgRichTextView.h"
#include "scene/shapes/EffectClasses.h"
#include "scene/shapes/ShapeClasses.h"
#include "scene/styles/DefaultStyles.h"
#include "scene/styles/TvgBitmapObject.h"
#include "scene/styles/TvgBrushObject.h"
#include "scene/styles/TvgControl.h"
#include "scene/styles/TvgLang.h"
#include "scene/styles/TvgResources.h"
#include "scene/visual/TvgScene.h"

namespace scene {

namespace {

// Each hook is set here, where the library that calls it and the one that
// serves it are both in sight.
void ConnectLibraries() {
  // A brush paints a visual object through PaintVisualBrush in SceneClasses.
  vgVisualPainter = &PaintVisualBrush;
  HintWindowClass = &MakeHintWindow;
  SetColorDialogFactory(&MakeColorButtonDialog);
  SetImageFileChooser(&ChooseImageFile);
}

}  // namespace

void StartToolkit() {
  static std::once_flag started;
  // Concurrent callers wait until the first one finishes. If a registration throws, the flag stays
  // unset and the next call runs the whole list again. ConnectLibraries comes last, after every
  // class is registered.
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
    RegisterFormClasses();
    RegisterDesignClasses();
    ConnectLibraries();
  });
  // This check runs on every call, not only on the first one.
  const std::vector<std::string> missing = MissingToolkitHooks();
  if (missing.empty()) return;
  std::string names;
  // The names are joined with commas, e.g. {"vgVisualPainter", "HintWindowClass"} becomes
  // "vgVisualPainter, HintWindowClass".
  for (const std::string& name : missing) names += (names.empty() ? "" : ", ") + name;
  throw platform::Exception("the toolkit started without its hooks " + names);
}

std::vector<std::string> MissingToolkitHooks() {
  std::vector<std::string> missing;
  if (!vgVisualPainter) missing.push_back("vgVisualPainter");
  if (!HintWindowClass) missing.push_back("HintWindowClass");
  if (!GetColorDialogFactory()) missing.push_back("the colour dialog factory");
  if (!HasImageFileChooser()) missing.push_back("the image file chooser");
  return missing;
}

void StopToolkit() {
  // The once_flag is not reset here, so a StartToolkit after this registers nothing again and only
  // rechecks the hooks.
  FreeDefaultStyles();
  FreeAniThread();
}

}  // namespace scene
