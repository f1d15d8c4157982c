#include "AnimationFixture.h"

#include <mutex>

#include "scene/core/ClassRegistry.h"
#include "scene/toolkit/Toolkit.h"

namespace scene::testing {

void RegisterAnimationTestClasses() {
  static std::once_flag registered;
  std::call_once(registered, [] {
    StartToolkit();
    TClassRegistry& r = Classes();
    r.Enum<TTestSize>(u"TTestSize", { u"tsSmall", u"tsBig" });
    r.Class<TTestFill, TPersistent>(u"TTestFill").Prop(u"Color", &TTestFill::GetColor, &TTestFill::SetColor);
    using W = TTestWidget;
    r.Class<W, TvgObject>(u"TTestWidget")
        .Prop(u"Visible", &W::GetVisible, &W::SetVisible)
        .Default(true)
        .Prop(u"IsMouseOver", &W::GetIsMouseOver, &W::SetIsMouseOver)
        .Default(false)
        .Prop(u"IsPressed", &W::GetIsPressed, &W::SetIsPressed)
        .Default(false)
        .Prop(u"Size", &W::GetSize, &W::SetSize)
        .Default(TTestSize::tsSmall)
        .Prop(u"Opacity", &W::GetOpacity, &W::SetOpacity)
        .Prop(u"Color", &W::GetColor, &W::SetColor)
        .Prop(u"ColorValue", &W::GetColorValue, &W::SetColorValue)
        .Prop(u"SignedColor", &W::GetSignedColor, &W::SetSignedColor)
        .Prop(u"Fill", &W::GetFill)
        .Prop(u"NoFill", &W::GetNoFill)
        .Prop(u"Gradient", &W::GetGradient)
        .Prop(u"Padding", &W::GetPadding)
        .Prop(u"Bitmap", &W::GetBitmap);
    r.Class<TTestStylePart, TvgObject>(u"TTestStylePart");
    RegisterClasses<TTestWidget, TTestStylePart>();
  });
}

AnimationTest::AnimationTest() {
  RegisterAnimationTestClasses();
  m_root = new TTestWidget(nullptr);
  m_root->SetNewScene(&m_scene);
}

AnimationTest::~AnimationTest() {
  if (m_root) m_root->Free();
  // The clock runs on this test's timer service: it goes with it.
  FreeAniThread();
}

TNotifyEvent AnimationTest::Do(std::function<void(TObject* sender)> action) {
  auto handler = std::make_unique<THandler>();
  handler->action = std::move(action);
  m_handlers.push_back(std::move(handler));
  return TNotifyEvent::Bind<&THandler::Run>(m_handlers.back().get());
}

TTestWidget* AnimationTest::AddWidget(TvgObject* parent) {
  auto* widget = new TTestWidget(m_root);
  widget->SetParent(parent);
  return widget;
}

}  // namespace scene::testing
