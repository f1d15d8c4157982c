/*
 * Sets up the headless environment that design windows run on, registering fonts, toolkit, form
 * classes and design classes before any form is made. It also hooks the system's idle callback so
 * that steps queued by WhenIdle run once. Click aims a real press and release at the screen centre
 * of a named object, so the form's own hit testing routes it.
 */
#include "tests/scene/design/DesignFixture.h"

#include "scene/design/DesignClasses.h"
#include "scene/design/DesignLayouts.h"
#include "scene/design/DesignPart.h"
#include "scene/toolkit/Toolkit.h"
#include "scene/visual/TvgScene.h"
#include "tests/support/PrivateFonts.h"

namespace scene::testing {

DesignFixture::DesignFixture() {
  testing_support::UsePrivateFonts();
  StartToolkit();
  RegisterFormClasses();
  RegisterDesignClasses();
  System.SetOnIdle([this] {
    // Taken out first: the steps may run a nested loop that idles again.
    std::function<void()> steps = std::move(m_steps);
    // A moved-from std::function is left in an unspecified state, so this empties it explicitly;
    // otherwise the idle hook could run the same steps again.
    m_steps = nullptr;
    if (steps) steps();
  });
}

DesignFixture::~DesignFixture() { System.SetOnIdle({}); }

void DesignFixture::WhenIdle(std::function<void()> steps) { m_steps = std::move(steps); }

void DesignFixture::Click(TForm& form, std::u16string_view name) {
  auto& object = DesignPart<TvgVisualObject>(form, name);
  const TvgRect rect = object.GetAbsoluteRect();
  const TvgPoint screen =
      form.GetScene()->LocalToScreen({ (rect.Left + rect.Right) / 2, (rect.Top + rect.Bottom) / 2 });
  const platform::IntPoint at { int(screen.X), int(screen.Y) };
  System.PressMouse(platform::mbLeft, at);
  System.ReleaseMouse(platform::mbLeft, at);
  // Delivers the queued press and release before Click returns, so the caller sees the click's
  // effects.
  System.ProcessMessages();
}

}  // namespace scene::testing
