#pragma once

#include <functional>

#include "scene/core/IvgScene.h"
#include "scene/core/TvgObject.h"

namespace scene::testing {

// A scene that only counts how often it was told to re-style, and runs a hook
// each time (to look at the toolkit's state at that moment).
class TFakeScene final : public IvgScene {
 public:
  TFakeScene() { AddScene(this); }
  ~TFakeScene() { RemoveScene(this); }
  TFakeScene(const TFakeScene&) = delete;
  TFakeScene& operator=(const TFakeScene&) = delete;

  TComponent* GetComponent() override { return nullptr; }
  void AddObject(TvgObject*) override {}
  void RemoveObject(TvgObject*) override {}
  void Notification(TComponent*, TOperation) override {}
  void UpdateResource() override {
    ++Updates;
    if (OnUpdate) OnUpdate();
  }

  int Updates { 0 };
  std::function<void()> OnUpdate;
};

}  // namespace scene::testing
