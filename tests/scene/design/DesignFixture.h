#pragma once

#include <functional>
#include <string_view>

#include "platform/window/headless/HeadlessWindowSystem.h"
#include "scene/forms/TApplication.h"
#include "scene/forms/TForm.h"

namespace scene::testing {

// A headless window system with the application object, the toolkit, the
// forms and the design classes declared: what design windows run on.
class DesignFixture {
 public:
  DesignFixture();
  ~DesignFixture();

  // A press and release at the centre of the named object of form, through
  // the loop, as a user's click comes.
  void Click(TForm& form, std::u16string_view name);
  // Runs steps once, the first time the loop waits: inside a modal window's
  // loop when a modal window is running.
  void WhenIdle(std::function<void()> steps);

  platform::HeadlessWindowSystem System;
  TApplication App { System };

 private:
  std::function<void()> m_steps;
};

}  // namespace scene::testing
