/*
 * Builds a design-mode scene on a headless window, with a recording designer in place and a
 * realign-counting root box. Helpers add child boxes and drive the window system's mouse with
 * client coordinates. Pixel pumps the message loop before reading a pixel from the window, and
 * SelectionNames reads the scene's design selection as names. TRealignBox counts each Realign call
 * before passing it on to TTestBox.
 */
#pragma once

#include <string>
#include <vector>

#include "platform/base/UnicodeText.h"
#include "platform/window/headless/HeadlessWindow.h"
#include "platform/window/headless/HeadlessWindowSystem.h"
#include "scene/visual/TvgScene.h"
#include "tests/scene/support/RecordingDesigner.h"
#include "tests/scene/support/SceneFixtures.h"
#include "tests/support/PrivateFonts.h"

namespace scene::testing {

// A box that counts its realignments.
class TRealignBox : public TTestBox {
 public:
  using TTestBox::TTestBox;
  void Realign() override {
    ++Realigns;
    TTestBox::Realign();
  }
  int Realigns { 0 };
};

// A scene in design mode on a headless window, owned by a form in the
// design state, with a recording designer installed. The root R fills the
// 300 x 200 window.
struct DesignScene {
  // Fonts and test classes are set up before any object is made; the form is put in the design
  // state before the scene and root are created with it as owner; bounds are set before the handle
  // is created, and a final pump runs what showing the scene queued.
  DesignScene() {
    // The new-parent label draws text.
    testing_support::UsePrivateFonts();
    RegisterSceneTestClasses();
    Form.SetDesigning(true);
    Scene = new TvgScene(&Form);
    Scene->SetBounds(0, 0, 300, 200);
    Scene->CreateHandle(System);
    Scene->Show();
    Root = new TRealignBox(&Form);
    Root->SetName(u"R");
    Scene->AddObject(Root);
    Pump();
  }

  // The box is made without an owner and attached under parent; its name is converted from ASCII.
  TTestBox* Add(TvgObject* parent, float x, float y, float w, float h, const char* name) {
    auto* box = new TTestBox(nullptr);
    box->SetName(platform::FromAscii(name));
    box->SetBounds(x, y, w, h);
    parent->AddObject(box);
    return box;
  }
  void Pump() { System.ProcessMessages(); }
  // Coordinates are truncated to int, so a press at 10.7 lands on pixel 10.
  void Press(float x, float y, TShiftState shift = {}, TMouseButton button = platform::mbLeft) {
    System.PressMouse(button, { int(x), int(y) }, shift);
  }
  void Move(float x, float y, TShiftState shift = {}) { System.MoveMouse({ int(x), int(y) }, shift); }
  void Release(float x, float y, TShiftState shift = {}, TMouseButton button = platform::mbLeft) {
    System.ReleaseMouse(button, { int(x), int(y) }, shift);
  }
  void Click(float x, float y, TShiftState shift = {}) {
    Press(x, y, shift);
    Release(x, y, shift);
  }
  // Only one move is sent between press and release, so the drag jumps straight to the target
  // point.
  void Drag(TvgPoint from, TvgPoint to, TShiftState shift = {}) {
    Press(from.X, from.Y, shift);
    Move(to.X, to.Y, shift);
    Release(to.X, to.Y, shift);
  }
  // Pending paints run before the read; the cast relies on the scene's window being a headless
  // window.
  uint32_t Pixel(int x, int y) {
    Pump();
    return static_cast<platform::HeadlessWindow&>(*Scene->GetWindow()).PixelAt(x, y);
  }
  std::vector<std::string> SelectionNames() const {
    std::vector<std::string> names;
    for (TvgVisualObject* object : Scene->Design().GetDesignSelection())
      names.push_back(platform::Utf16ToUtf8(object->GetName()));
    return names;
  }

  // Members are built in declaration order and torn down in reverse, so Form, which owns Scene and
  // Root, goes before the designer, the timers and the window system.
  platform::HeadlessWindowSystem System;
  platform::ScopedWindowSystem Timers { System };
  TDesignerLog Designer;
  TComponent Form { nullptr };
  TvgScene* Scene { nullptr };
  TRealignBox* Root { nullptr };
};

}  // namespace scene::testing
