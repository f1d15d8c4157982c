#pragma once

#include <limits>
#include <memory>
#include <string>
#include <vector>

#include "platform/window/headless/HeadlessWindow.h"
#include "platform/window/headless/HeadlessWindowSystem.h"
#include "scene/visual/TvgScene.h"

namespace scene::testing {

// A coordinate that is no number, as a damaged stream or a bad sum can give.
inline constexpr float kNaN = std::numeric_limits<float>::quiet_NaN();

// A visual object that fills its rectangle with one colour and counts how
// often it was painted.
class TTestBox : public TvgVisualObject {
 public:
  explicit TTestBox(TComponent* owner) : TvgVisualObject(owner) {}
  void Paint() override;

  TvgColor Color { 0xFF3366CC };
  int PaintCount { 0 };
};

// Records trigger firings: an animation child that starts nothing.
class TTriggerLog : public TvgObject, public IvgAnimation {
 public:
  explicit TTriggerLog(TComponent* owner) : TvgObject(owner) {}
  IvgAnimation* AsAnimation() override { return this; }
  void Start() override {}
  void Stop() override {}
  void StartTrigger(TvgObject* instance, std::u16string_view trigger) override;
  bool GetRunning() const override { return false; }
  bool HasTrigger() const override { return true; }

  std::vector<std::string> Fired;  // "Name:Trigger=Value" of the instance's state
};

// Registers the toolkit and the test classes.
void RegisterSceneTestClasses();

// A headless window system with a scene window shown on it.
class SceneFixture {
 public:
  explicit SceneFixture(int width = 200, int height = 150, bool transparent = false);
  ~SceneFixture();

  platform::HeadlessWindowSystem System;
  platform::ScopedWindowSystem Timers { System };
  std::unique_ptr<TvgScene> Scene;

  platform::HeadlessWindow& Window() const;
  // Lets the loop turn: queued events, timers and paints.
  void Pump() { System.ProcessMessages(); }
  // A box as a root (the first is the root that is sized to the window) or as a child.
  TTestBox* AddBox(TvgObject* parent, float x, float y, float width, float height, const char* name = "");
  // Clicks at a client point of the window.
  void Click(float x, float y);
};

}  // namespace scene::testing
