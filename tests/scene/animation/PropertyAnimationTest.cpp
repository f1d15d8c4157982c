#include <gtest/gtest.h>

#include <cstring>

#include "AnimationFixture.h"
#include "platform/base/Streams.h"
#include "scene/animation/TvgColorAnimation.h"
#include "scene/animation/TvgColorKeyAnimation.h"
#include "scene/animation/TvgFloatAnimation.h"
#include "scene/animation/TvgFloatKeyAnimation.h"
#include "scene/core/ObjectStreaming.h"

namespace scene::testing {
namespace {

using PropertyAnimationTest = AnimationTest;

TEST_F(PropertyAnimationTest, ColourFadesEachChannel) {
  TTestWidget* widget = AddWidget(m_root);
  auto* fade = AddAnimation<TvgColorAnimation>(widget, u"Fill.Color", 0.066f);
  fade->SetStartColor(u"#FF000000");
  fade->SetStopColor(u"#FFFFFFFF");
  fade->Start();
  Run(33);  // half way
  EXPECT_EQ(widget->GetFill()->GetColor(), u"#FF7F7F7F");
  Run(33);
  EXPECT_EQ(widget->GetFill()->GetColor(), u"#FFFFFFFF");
}

TEST_F(PropertyAnimationTest, ColourStartsFromTheCurrentColour) {
  TTestWidget* widget = AddWidget(m_root);
  widget->GetFill()->SetColor(u"#FF336699");
  auto* fade = AddAnimation<TvgColorAnimation>(widget, u"Fill.Color");
  fade->SetStartFromCurrent(true);
  fade->SetStopColor(u"Black");
  fade->Start();
  EXPECT_EQ(fade->GetStartColor(), u"#FF336699");
  EXPECT_EQ(widget->GetFill()->GetColor(), u"#FF336699");
}

TEST_F(PropertyAnimationTest, ColourGoesToStringAndIntegerPropertiesOnly) {
  struct Case {
    const char16_t* path;
    std::function<bool(const TTestWidget&)> written;
  };
  const Case cases[] = {
    { u"Color", [](const TTestWidget& w) { return w.GetColor() == u"#FF112233"; } },
    { u"ColorValue", [](const TTestWidget& w) { return w.GetColorValue() == 0xFF112233u; } },
    { u"SignedColor", [](const TTestWidget& w) { return uint32_t(w.GetSignedColor()) == 0xFF112233u; } },
    { u"Opacity", [](const TTestWidget& w) { return w.GetOpacity() == 1; } },  // left alone
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(platform::Utf16ToUtf8(c.path));
    TTestWidget* widget = AddWidget(m_root);
    auto* fade = AddAnimation<TvgColorAnimation>(widget, c.path, 0);
    fade->SetStopColor(u"#FF112233");
    fade->Start();
    EXPECT_TRUE(c.written(*widget));
  }
}

TEST_F(PropertyAnimationTest, ColourWithOvershootingEasingStopsAtTheChannelLimits) {
  TTestWidget* widget = AddWidget(m_root);
  auto* fade = AddAnimation<TvgColorAnimation>(widget, u"Color", 0.2f);
  fade->SetStartColor(u"#FFFFFFFF");
  fade->SetStopColor(u"#FF000000");
  fade->SetInterpolation(TvgInterpolationType::vgInterpolationBack);
  fade->Start();
  Run(33);
  ASSERT_LT(fade->NormalizedTime(), 0);  // the curve dips before the start
  EXPECT_EQ(widget->GetColor(), u"#FFFFFFFF");
}

TEST_F(PropertyAnimationTest, PathsLeadFromTheParent) {
  struct Case {
    const char* name;
    const char16_t* path;
    bool widgetColour;
    bool fillColour;
  };
  const Case cases[] = {
    { "a property of an owned object", u"Fill.Color", false, true },
    { "names are matched without regard to case", u"fill.COLOR", false, true },
    { "a segment naming no object property is dropped", u"Bogus.Color", true, false },
    { "a segment naming a plain property is dropped", u"Opacity.Color", true, false },
    { "an empty object property leaves no target", u"NoFill.Color", false, false },
    { "an empty path leaves no target", u"", false, false },
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    TTestWidget* widget = AddWidget(m_root);
    auto* fade = AddAnimation<TvgColorAnimation>(widget, c.path, 0);
    fade->SetStopColor(u"#FF00FF00");
    fade->Start();
    EXPECT_EQ(widget->GetColor() == u"#FF00FF00", c.widgetColour);
    EXPECT_EQ(widget->GetFill()->GetColor() == u"#FF00FF00", c.fillColour);
    EXPECT_EQ(fade->GetPropertyName(), c.path);  // never altered
  }
}

TEST_F(PropertyAnimationTest, ParentPathFollowsTheTreeAtEachStart) {
  TTestWidget* first = AddWidget(m_root);
  TTestWidget* second = AddWidget(m_root);
  TTestWidget* widget = AddWidget(first);
  auto* fade = AddAnimation<TvgFloatAnimation>(widget, u"Parent.Opacity", 0);
  fade->SetStopValue(0.25f);
  fade->Start();
  EXPECT_EQ(first->GetOpacity(), 0.25f);

  widget->SetParent(second);
  fade->SetStopValue(0.75f);
  fade->Start();
  EXPECT_EQ(second->GetOpacity(), 0.75f);
  EXPECT_EQ(first->GetOpacity(), 0.25f);
}

TEST_F(PropertyAnimationTest, TargetFreedWhileRunningIsForgotten) {
  TTestWidget* first = AddWidget(m_root);
  TTestWidget* widget = AddWidget(first);
  auto* fade = AddAnimation<TvgFloatAnimation>(widget, u"Parent.Opacity");
  fade->SetStopValue(0.5f);
  fade->Start();
  Run(33);
  widget->SetParent(m_root);
  first->Free();
  Run(330);  // writes nowhere, and ends
  EXPECT_FALSE(fade->GetRunning());
}

TEST_F(PropertyAnimationTest, FloatWritesFloatPropertiesOnly) {
  TTestWidget* widget = AddWidget(m_root);
  widget->SetOpacity(0.25f);
  auto* fade = AddAnimation<TvgFloatAnimation>(widget, u"Opacity", 0.066f);
  fade->SetStartFromCurrent(true);
  fade->SetStopValue(0.75f);
  fade->Start();
  EXPECT_EQ(fade->GetStartValue(), 0.25f);
  Run(33);
  EXPECT_NEAR(widget->GetOpacity(), 0.5f, 1e-6);

  auto* wrong = AddAnimation<TvgFloatAnimation>(widget, u"Color", 0);
  wrong->SetStopValue(1);
  wrong->Start();
  EXPECT_EQ(widget->GetColor(), u"#FF000000");
}

void AddFloatKey(TvgKeys& keys, float key, float value) {
  auto* item = static_cast<TvgFloatKey*>(keys.Add());
  item->SetKey(key);
  item->SetValue(value);
}

TEST_F(PropertyAnimationTest, FloatKeysInterpolateBetweenTheEnclosingPair) {
  TTestWidget* widget = AddWidget(m_root);
  auto* keys = AddAnimation<TvgFloatKeyAnimation>(widget, u"Opacity", 0.132f);
  AddFloatKey(*keys->GetKeys(), 0, 0);
  AddFloatKey(*keys->GetKeys(), 0.5f, 10);
  AddFloatKey(*keys->GetKeys(), 1, 0);
  keys->Start();
  Run(33);  // t = 0.25
  EXPECT_NEAR(widget->GetOpacity(), 5, 1e-4);
  Run(33);  // t = 0.5: the first pair wins
  EXPECT_NEAR(widget->GetOpacity(), 10, 1e-4);
  Run(33);
  EXPECT_NEAR(widget->GetOpacity(), 5, 1e-4);
}

TEST_F(PropertyAnimationTest, KeysWriteNothingWithoutAnEnclosingPairOfDistinctKeys) {
  TTestWidget* widget = AddWidget(m_root);
  auto* keys = AddAnimation<TvgFloatKeyAnimation>(widget, u"Opacity", 0);
  AddFloatKey(*keys->GetKeys(), 1, 7);
  AddFloatKey(*keys->GetKeys(), 1, 8);
  keys->Start();  // t = 1 lies on two equal keys
  EXPECT_EQ(widget->GetOpacity(), 1);

  TvgKey* key1 = nullptr;
  TvgKey* key2 = nullptr;
  EXPECT_FALSE(keys->GetKeys()->FindKeys(0.5f, key1, key2));
  auto* clamped = static_cast<TvgFloatKey*>(keys->GetKeys()->Add());
  clamped->SetKey(-3);
  EXPECT_EQ(clamped->GetKey(), 0);
  clamped->SetKey(1.5f);
  EXPECT_EQ(clamped->GetKey(), 1);
}

TEST_F(PropertyAnimationTest, ColourKeysStartFromTheCurrentColourText) {
  TTestWidget* widget = AddWidget(m_root);
  widget->GetFill()->SetColor(u"#FF000000");
  auto* keys = AddAnimation<TvgColorKeyAnimation>(widget, u"Fill.Color", 0.066f);
  for (float key : { 0.0f, 1.0f }) {
    auto* item = static_cast<TvgColorKey*>(keys->GetKeys()->Add());
    item->SetKey(key);
    item->SetValue(u"#FFFFFFFF");
  }
  keys->SetStartFromCurrent(true);
  keys->Start();
  EXPECT_EQ(static_cast<TvgColorKey*>(keys->GetKeys()->GetKey(0))->GetValue(), u"#FF000000");
  Run(33);
  EXPECT_EQ(widget->GetFill()->GetColor(), u"#FF7F7F7F");
}

TEST_F(PropertyAnimationTest, StreamedEnabledAnimationStartsWhenLoaded) {
  const char* text =
      "object TTestWidget\n"
      "  object TvgFloatKeyAnimation\n"
      "    Enabled = True\n"
      "    Duration = 0.5\n"
      "    Interpolation = vgInterpolationBounce\n"
      "    Loop = True\n"
      "    Trigger = 'IsMouseOver=true'\n"
      "    PropertyName = 'Opacity'\n"
      "    Keys = <\n"
      "      item\n"
      "        Key = 0\n"
      "        Value = 1\n"
      "      end\n"
      "      item\n"
      "        Key = 1\n"
      "        Value = 0.5\n"
      "      end>\n"
      "  end\n"
      "end\n";
  platform::TMemoryStream stream;
  stream.WriteBuffer(text, int64_t(std::strlen(text)));
  stream.SetPosition(0);
  ASSERT_EQ(LoadObjectFromStream(m_root, stream), m_root);
  ASSERT_EQ(m_root->GetChildrenCount(), 1);
  auto* keys = dynamic_cast<TvgFloatKeyAnimation*>(m_root->GetChild(0));
  ASSERT_NE(keys, nullptr);
  EXPECT_TRUE(keys->GetRunning());
  EXPECT_TRUE(keys->GetLoop());
  EXPECT_EQ(keys->GetInterpolation(), TvgInterpolationType::vgInterpolationBounce);
  EXPECT_EQ(keys->GetTrigger(), u"IsMouseOver=true");
  ASSERT_EQ(keys->GetKeys()->GetCount(), 2);
  EXPECT_EQ(static_cast<TvgFloatKey*>(keys->GetKeys()->GetKey(1))->GetValue(), 0.5f);
  EXPECT_EQ(m_root->GetOpacity(), 1);
}

TEST_F(PropertyAnimationTest, StreamsWriteTheDurationAndHideOnFinishAlways) {
  auto* fade = new TvgColorAnimation(nullptr);
  platform::TMemoryStream stream;
  fade->SaveToStream(stream);
  fade->Free();
  const std::string text(reinterpret_cast<const char*>(stream.Memory()), size_t(stream.GetSize()));
  EXPECT_NE(text.find("Duration = 0.2"), std::string::npos) << text;
  EXPECT_NE(text.find("HideOnFinish = False"), std::string::npos) << text;
  EXPECT_NE(text.find("StartValue = '#FFFFFFFF'"), std::string::npos) << text;
  EXPECT_EQ(text.find("Enabled"), std::string::npos) << text;
  EXPECT_EQ(text.find("Loop"), std::string::npos) << text;
}

}  // namespace
}  // namespace scene::testing
