#pragma once

#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <string_view>
#include <vector>

#include "platform/fakes/FakeTimerService.h"
#include "scene/animation/TvgAniThread.h"
#include "scene/animation/TvgAnimation.h"
#include "scene/core/IvgScene.h"
#include "scene/core/TvgBounds.h"
#include "scene/core/TvgObject.h"
#include "scene/drawing/TvgBitmap.h"
#include "scene/drawing/TvgGradient.h"

namespace scene::testing {

// The scene that animations need to run on the clock, in design mode or not.
class TFakeScene final : public IvgScene {
 public:
  explicit TFakeScene(bool designing = false) : m_designing(designing) {}
  TComponent* GetComponent() override { return &m_component; }
  void AddObject(TvgObject*) override {}
  void RemoveObject(TvgObject*) override {}
  void Notification(TComponent*, TOperation) override {}
  void UpdateResource() override {}
  bool GetDesignTime() override { return m_designing; }

 private:
  TComponent m_component { nullptr };
  bool m_designing;
};

class TTestFill : public TPersistent {
 public:
  const UnicodeString& GetColor() const { return m_color; }
  void SetColor(const UnicodeString& value) { m_color = value; }

 private:
  UnicodeString m_color { u"#FF000000" };
};

enum class TTestSize { tsSmall, tsBig };

// A visual object with the state properties that triggers read and the kinds
// of properties that animations write.
class TTestWidget : public TvgObject {
 public:
  explicit TTestWidget(TComponent* owner) : TvgObject(owner) { SetIsVisual(); }

  bool GetVisible() const { return m_visible; }
  void SetVisible(bool value) { m_visible = value; }
  bool GetIsMouseOver() const { return m_isMouseOver; }
  void SetIsMouseOver(bool value) { m_isMouseOver = value; }
  bool GetIsPressed() const { return m_isPressed; }
  void SetIsPressed(bool value) { m_isPressed = value; }
  TTestSize GetSize() const { return m_size; }
  void SetSize(TTestSize value) { m_size = value; }
  float GetOpacity() const { return m_opacity; }
  void SetOpacity(float value) { m_opacity = value; }
  const UnicodeString& GetColor() const { return m_color; }
  void SetColor(const UnicodeString& value) { m_color = value; }
  uint32_t GetColorValue() const { return m_colorValue; }
  void SetColorValue(uint32_t value) { m_colorValue = value; }
  int32_t GetSignedColor() const { return m_signedColor; }
  void SetSignedColor(int32_t value) { m_signedColor = value; }
  TTestFill* GetFill() const { return const_cast<TTestFill*>(&m_fill); }
  // An object property that holds nothing.
  TTestFill* GetNoFill() const { return nullptr; }
  TvgGradient* GetGradient() const { return const_cast<TvgGradient*>(&m_gradient); }
  TvgBounds* GetPadding() const { return const_cast<TvgBounds*>(&m_padding); }
  TvgBitmap* GetBitmap() const { return const_cast<TvgBitmap*>(&m_bitmap); }

 private:
  bool m_visible { true };
  bool m_isMouseOver { false };
  bool m_isPressed { false };
  TTestSize m_size { TTestSize::tsSmall };
  float m_opacity { 1 };
  UnicodeString m_color { u"#FF000000" };
  uint32_t m_colorValue { 0 };
  int32_t m_signedColor { 0 };
  TTestFill m_fill;
  TvgGradient m_gradient;
  TvgBounds m_padding;
  TvgBitmap m_bitmap { 1, 1 };
};

// A locked part of an applied style: triggers pass through it.
class TTestStylePart : public TvgObject {
 public:
  using TvgObject::TvgObject;

 protected:
  bool IsTriggerPassThrough() const override { return true; }
};

void RegisterAnimationTestClasses();

// A widget tree in a scene, a fake clock that drives the animation clock, and
// helpers that make animations on it.
class AnimationTest : public ::testing::Test {
 protected:
  AnimationTest();
  ~AnimationTest() override;

  // Moves the virtual clock forward; the animation clock ticks every 33 ms.
  void Run(int64_t ms) { m_time.Advance(ms); }
  TTestWidget* AddWidget(TvgObject* parent);
  template <class A>
  A* AddAnimation(TvgObject* parent, std::u16string_view propertyName, float duration = 0.33f);
  // A handler that runs action; it lives as long as the test.
  TNotifyEvent Do(std::function<void(TObject* sender)> action);
  // A handler that counts its calls in FinishCount.
  TNotifyEvent CountFinish() {
    return Do([this](TObject*) { ++m_finishCount; });
  }
  int FinishCount() const { return m_finishCount; }

  struct THandler : TObject {
    void Run(TObject* sender) { action(sender); }
    std::function<void(TObject*)> action;
  };

  platform::FakeTimerService m_time;
  platform::ScopedTimerService m_installTime { m_time };
  TFakeScene m_scene;
  TTestWidget* m_root { nullptr };  // tests that free it set it to nullptr
  int m_finishCount { 0 };
  std::vector<std::unique_ptr<THandler>> m_handlers;
};

template <class A>
A* AnimationTest::AddAnimation(TvgObject* parent, std::u16string_view propertyName, float duration) {
  auto* animation = new A(m_root);
  animation->SetParent(parent);
  animation->SetPropertyName(UnicodeString(propertyName));
  animation->SetDuration(duration);
  return animation;
}

}  // namespace scene::testing
