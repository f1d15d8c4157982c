#pragma once

// The window the control benchmarks work in: a headless scene of 400 x 300
// with the default styles, shown and painted once.

#include <memory>

#include "platform/window/headless/HeadlessWindowSystem.h"
#include "scene/styles/DefaultStyles.h"
#include "scene/toolkit/Toolkit.h"
#include "scene/visual/TvgScene.h"

namespace bench {

struct StyledWindow {
  platform::HeadlessWindowSystem System;
  platform::ScopedWindowSystem Timers { System };
  std::unique_ptr<scene::TvgScene> Scene;

  StyledWindow() {
    scene::StartToolkit();
    scene::LoadDefaultStyles();
    Scene = std::make_unique<scene::TvgScene>(nullptr);
    Scene->SetBounds(0, 0, 400, 300);
    Scene->CreateHandle(System);
    Scene->Show();
    System.ProcessMessages();
  }
  ~StyledWindow() {
    Scene.reset();
    scene::FreeDefaultStyles();
  }
  StyledWindow(const StyledWindow&) = delete;
  StyledWindow& operator=(const StyledWindow&) = delete;
};

}  // namespace bench
