/*
 * Implements the scene test support: a box that paints a solid rectangle and counts its paints, a
 * trigger log that records the trigger property's value, a one-time registration of the test
 * classes, and a fixture that shows a scene on a headless window. AddBox and Click act on that
 * fixture's scene and window system.
 */
#include "tests/scene/support/SceneFixtures.h"

#include <mutex>

#include "platform/base/UnicodeText.h"
#include "scene/core/ClassRegistry.h"
#include "scene/toolkit/Toolkit.h"

namespace scene::testing {

// The count goes up before drawing; the local rectangle is filled with Color, corner radii 0,
// scaled by the box's absolute opacity.
void TTestBox::Paint() {
  ++PaintCount;
  TvgCanvas* canvas = GetCanvas();
  canvas->GetFill()->SetStyle(vgBrushSolid);
  canvas->GetFill()->SetSolidColor(Color);
  canvas->FillRect(GetLocalRect(), 0, 0, AllCorners, GetAbsoluteOpacity());
}

void TTriggerLog::StartTrigger(TvgObject* instance, std::u16string_view trigger) {
  const TPropInfo* prop = GetPropInfo(*instance, trigger);
  // The trigger names a property of the instance; a nonzero ordinal logs "true", zero logs
  // "false", and a missing property logs "?", so a box named B logs "B:<trigger>=true".
  const std::string value = prop ? (prop->GetOrd(*instance) ? "true" : "false") : "?";
  Fired.push_back(platform::Utf16ToUtf8(instance->GetName()) + ":" + platform::Utf16ToUtf8(trigger) + "=" + value);
}

void RegisterSceneTestClasses() {
  static std::once_flag registered;
  std::call_once(registered, [] {
    StartToolkit();
    Classes().Class<TTestBox, TvgVisualObject>(u"TTestBox");
    RegisterClasses<TTestBox>();
  });
}

// The scene has no owner and is held by the unique_ptr; size and transparency are set before the
// handle is created on System.
SceneFixture::SceneFixture(int width, int height, bool transparent) {
  RegisterSceneTestClasses();
  Scene = std::make_unique<TvgScene>(nullptr);
  Scene->SetBounds(0, 0, width, height);
  Scene->SetTransparency(transparent);
  Scene->CreateHandle(System);
  Scene->Show();
  Pump();
}

// The scene is destroyed in the destructor body, before any member, including the timers and the
// window system.
SceneFixture::~SceneFixture() { Scene.reset(); }

platform::HeadlessWindow& SceneFixture::Window() const {
  return static_cast<platform::HeadlessWindow&>(*Scene->GetWindow());
}

TTestBox* SceneFixture::AddBox(TvgObject* parent, float x, float y, float width, float height, const char* name) {
  auto* box = new TTestBox(nullptr);
  box->SetName(platform::FromAscii(name));
  box->SetBounds(x, y, width, height);
  // With no parent, the box is added to the scene itself.
  if (parent) parent->AddObject(box);
  else Scene->AddObject(box);
  return box;
}

// The pointer moves to the point first, so press and release arrive where it already is.
void SceneFixture::Click(float x, float y) {
  const platform::IntPoint p { int(x), int(y) };
  System.MoveMouse(p);
  System.PressMouse(platform::mbLeft, p);
  System.ReleaseMouse(platform::mbLeft, p);
}

}  // namespace scene::testing
