#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <mutex>
#include <vector>

#include "platform/base/Exceptions.h"
#include "platform/base/Streams.h"
#include "scene/core/ClassRegistry.h"
#include "scene/core/TReader.h"
#include "scene/styles/DefaultStyles.h"
#include "scene/styles/TvgBackground.h"
#include "scene/styles/TvgControl.h"
#include "scene/styles/TvgResources.h"
#include "scene/visual/TvgVisualObject.h"
#include "tests/scene/support/SceneFixtures.h"

// The test program carries its own default sheet (data/TestDefaultStyle.txt):
// "testbuttonstyle" (a blue face), "pvgroupbox" (a green face), the brush
// "accentbrush", "topbar" and "secondbar", aligned to the top one below the
// other, "lastbackground", a control fifth in the tab order, and
// "expanderstyle", which holds an expander, "nestedexpander".

namespace scene::testing {
namespace {

constexpr TvgColor kGround = 0xFF808080;
constexpr TvgColor kDefaultBlue = 0xFF0000C0;
constexpr TvgColor kDefaultGreen = 0xFF00C000;
constexpr TvgColor kRed = 0xFFC00000;
constexpr TvgColor kYellow = 0xFFC0C000;

// A control styled by "testbuttonstyle" that keeps its part "face".
class TTestButton : public TvgControl {
 public:
  explicit TTestButton(TComponent* owner) : TvgControl(owner) { SetCanFocused(true); }
  void SetData(const Variant& value) override { Received = value; }

  int Applied { 0 };
  int Freed { 0 };
  TWeakRef<TvgObject> Face;
  Variant Received;
  std::function<void()> OnApplyStyle;

 protected:
  void ApplyStyle() override {
    TvgControl::ApplyStyle();
    ++Applied;
    Face = FindResource(u"face");
    if (OnApplyStyle) OnApplyStyle();
  }
  void FreeStyle() override {
    ++Freed;
    Face = nullptr;
  }
};

// Its class style exists nowhere; the default sheet's style of its parent class serves.
class TTestHudButton : public TTestButton {
 public:
  using TTestButton::TTestButton;
};

// No sheet holds a style for it.
class TTestWidget : public TvgControl {
 public:
  explicit TTestWidget(TComponent* owner) : TvgControl(owner) { SetCanFocused(true); }
};

// Names its style as it is made, long before it is placed in a window.
class TTestNamedWidget : public TTestWidget {
 public:
  explicit TTestNamedWidget(TComponent* owner) : TTestWidget(owner) { SetResource(u"mystyle"); }
};

// A style part that reports its loading and its destruction.
class TStyleProbe : public TvgVisualObject {
 public:
  explicit TStyleProbe(TComponent* owner) : TvgVisualObject(owner) { ++Alive; }
  ~TStyleProbe() override {
    --Alive;
    if (OnDestroy) OnDestroy();
  }
  void Loaded() override {
    TvgVisualObject::Loaded();
    ++LoadedCount;
    if (FailLoaded) throw platform::Exception("probe refuses to load");
  }

  int LoadedCount { 0 };
  static inline int Alive = 0;
  static inline bool FailLoaded = false;
  static inline std::function<void()> OnDestroy;
};

void RegisterControlTestClasses() {
  static std::once_flag registered;
  std::call_once(registered, [] {
    RegisterSceneTestClasses();
    TClassRegistry& r = Classes();
    r.Class<TTestButton, TvgControl>(u"TvgTestButton");
    r.Class<TTestHudButton, TTestButton>(u"TvgHudTestButton");
    r.Class<TTestWidget, TvgControl>(u"TvgTestWidget");
    r.Class<TTestNamedWidget, TTestWidget>(u"TvgTestNamedWidget");
    r.Class<TStyleProbe, TvgVisualObject>(u"TStyleProbe");
    RegisterClasses<TTestButton, TTestHudButton, TTestWidget, TTestNamedWidget, TStyleProbe>();
  });
}

// A window sheet whose top-level styles each hold a "face" of one colour.
std::unique_ptr<TvgResources> MakeSheet(std::initializer_list<std::pair<const char*, TvgColor>> styles,
                                        const char* extra = "") {
  std::string text = "object TvgLayout\r\n";
  for (const auto& [name, color] : styles) {
    char colour[16];
    std::snprintf(colour, sizeof colour, "#%08X", color);
    text += std::string("  object TvgLayout\r\n    ResourceName = '") + name +
            "'\r\n    object TvgBackground\r\n      ResourceName = 'face'\r\n      Align = vaClient\r\n"
            "      Fill.Style = vgBrushSolid\r\n      Fill.Color = '" +
            colour + "'\r\n" + extra + "    end\r\n  end\r\n";
  }
  text += "end\r\n";
  auto sheet = std::make_unique<TvgResources>(nullptr);
  TvgWideStringList lines;
  lines.SetTextStr(platform::Utf8ToUtf16(text));
  sheet->SetResource(&lines);
  return sheet;
}

struct ControlScene : SceneFixture {
  ControlScene() {
    RegisterControlTestClasses();
    Root = AddBox(nullptr, 0, 0, 200, 150, "Root");
    Root->Color = kGround;
    Root->SetHitTest(false);
  }
  template <class T>
  T* Add(float x = 10, float y = 10) {
    auto* control = new T(nullptr);
    control->SetBounds(x, y, 40, 30);
    Root->AddObject(control);
    return control;
  }
  uint32_t Pixel(int x, int y) const { return Window().PixelAt(x, y); }
  TTestBox* Root;
};

UnicodeString Utf16(const char* text) { return platform::FromAscii(text); }

}  // namespace

TEST(ControlStyles, ClassStyleNames) {
  EXPECT_EQ(ClassStyleName(u"TvgButton"), u"Buttonstyle");
  EXPECT_EQ(ClassStyleName(u"TvgHudButton"), u"HudButtonstyle");
  EXPECT_EQ(ClassStyleName(u"Tvg"), u"style");
  EXPECT_EQ(ClassStyleName(u"T"), u"style");
}

TEST(ControlStyles, TheClassNameRuleFindsTheDefaultSheetsStyleBeforeTheFirstPaint) {
  ControlScene scene;
  TTestButton* button = scene.Add<TTestButton>();
  TTestHudButton* hud = scene.Add<TTestHudButton>(60, 10);
  EXPECT_EQ(button->GetStyleObject(), nullptr);  // not before it is needed
  scene.Pump();

  for (TTestButton* control : { button, static_cast<TTestButton*>(hud) }) {
    TvgObject* style = control->GetStyleObject();
    ASSERT_NE(style, nullptr);
    EXPECT_EQ(style->GetIndex(), 0);
    EXPECT_EQ(style->GetResourceName(), u"testbuttonstyle");  // class styles keep their name
    EXPECT_FALSE(style->GetStored());
    EXPECT_TRUE(AsVisual(style)->GetLocked());
    EXPECT_EQ(AsVisual(style)->GetAlign(), vaContents);
    EXPECT_EQ(control->Applied, 1);
    ASSERT_TRUE(control->Face);
    EXPECT_TRUE(control->Face->IsOrHasAncestor(style));
  }
  EXPECT_EQ(scene.Pixel(30, 25), kDefaultBlue);
  EXPECT_EQ(scene.Pixel(80, 25), kDefaultBlue);  // the parent class's style
  // The copies are never what a global search finds: the sheet's original is.
  ASSERT_NE(DefaultStyles(), nullptr);
  EXPECT_EQ(FindResource(u"testbuttonstyle"), DefaultStyles()->FindResource(u"testbuttonstyle"));
}

// A lookup reads a style alone only where that cannot show: one that its
// siblings lay out, or a control numbered among them, is found as the whole
// sheet has it.
TEST(ControlStyles, ADefaultStyleItsSiblingsPlaceIsFoundAsTheWholeSheetHasIt) {
  ControlScene scene;
  FreeDefaultStyles();
  LoadDefaultStyles();
  TvgVisualObject* second = AsVisual(FindDefaultStyle(u"secondbar"));
  ASSERT_NE(second, nullptr);
  EXPECT_EQ(second->GetPosition()->GetY(), 10);
  FreeDefaultStyles();
  LoadDefaultStyles();
  TvgVisualObject* last = AsVisual(FindDefaultStyle(u"lastbackground"));
  ASSERT_NE(last, nullptr);
  EXPECT_EQ(last->GetTabOrder(), 4);
}

// An expander asks for its style as it is made: in the sheet, while the sheet
// is read, it finds none, whether the style that holds it is read alone or
// the whole sheet is (its class's style holds it: asking again reads anew).
TEST(ControlStyles, AControlInTheDefaultSheetFindsNoStyleWhileTheSheetIsRead) {
  ControlScene scene;
  FreeDefaultStyles();
  LoadDefaultStyles();
  const auto* alone = dynamic_cast<TvgControl*>(FindDefaultStyle(u"nestedexpander"));
  ASSERT_NE(alone, nullptr);
  EXPECT_EQ(alone->GetStyleObject(), nullptr);
  ASSERT_NE(DefaultStyles(), nullptr);
  const auto* whole = dynamic_cast<TvgControl*>(DefaultStyles()->FindResource(u"nestedexpander"));
  ASSERT_NE(whole, nullptr);
  EXPECT_EQ(whole->GetStyleObject(), nullptr);
}

TEST(ControlStyles, ResourceNamesAStyleInTheScenesSheetTheDefaultSheetOrAnySheet) {
  struct TCase {
    const char* Name;
    const char* Resource;
    TvgColor Expected;
  };
  const TCase cases[] = {
    { "in the scene's sheet", "mystyle", kYellow },
    { "in the default sheet before other windows' sheets", "pvgroupbox", kDefaultGreen },
    { "only in another window's sheet", "otherstyle", kRed },
    { "nowhere: the class style", "nosuchstyle", kDefaultBlue },
    { "names a brush: a copy of it, nothing to see", "accentbrush", kGround },
  };
  for (const TCase& c : cases) {
    ControlScene scene;
    auto own = MakeSheet({ { "mystyle", kYellow } });
    auto other = MakeSheet({ { "otherstyle", kRed }, { "pvgroupbox", kRed } });
    scene.Scene->SetStyle(own.get());
    TTestButton* button = scene.Add<TTestButton>();
    button->SetResource(Utf16(c.Resource));
    scene.Pump();
    EXPECT_EQ(scene.Pixel(30, 25), c.Expected) << c.Name;
    ASSERT_NE(button->GetStyleObject(), nullptr) << c.Name;
    // Copies found by their name lose it; those found by the class-name rule keep it.
    const bool named = c.Expected != kDefaultBlue && c.Expected != kGround;
    EXPECT_EQ(button->GetStyleObject()->GetResourceName().empty(), named) << c.Name;
  }
}

// A control that named its style before any sheet held it finds it once it
// is placed in a window whose sheet does.
TEST(ControlStyles, AStyleNamedBeforeItsSheetExistsIsFoundOncePlaced) {
  ControlScene scene;
  auto* widget = new TTestNamedWidget(nullptr);
  EXPECT_EQ(widget->GetStyleObject(), nullptr);
  auto sheet = MakeSheet({ { "mystyle", kYellow } });
  scene.Scene->SetStyle(sheet.get());
  widget->SetBounds(10, 10, 40, 30);
  scene.Root->AddObject(widget);
  scene.Pump();
  EXPECT_NE(widget->GetStyleObject(), nullptr);
  EXPECT_EQ(scene.Pixel(30, 25), kYellow);
}

TEST(ControlStyles, ChangingTheSheetRestylesALiveScene) {
  ControlScene scene;
  TTestButton* button = scene.Add<TTestButton>();
  TTestWidget* widget = scene.Add<TTestWidget>(60, 10);
  scene.Pump();
  EXPECT_EQ(scene.Pixel(30, 25), kDefaultBlue);

  auto sheet = MakeSheet({ { "testbuttonstyle", kRed }, { "testwidgetstyle", kYellow } });
  scene.Scene->SetStyle(sheet.get());
  scene.Pump();
  EXPECT_EQ(scene.Pixel(30, 25), kRed);
  EXPECT_EQ(scene.Pixel(80, 25), kYellow);
  EXPECT_EQ(button->Freed, 1);
  EXPECT_EQ(button->Applied, 2);

  TvgWideStringList lines;
  lines.SetTextStr(
      u"object TvgLayout\r\n  object TvgLayout\r\n    ResourceName = 'testbuttonstyle'\r\n"
      u"    object TvgBackground\r\n      ResourceName = 'face'\r\n      Align = vaClient\r\n"
      u"      Fill.Style = vgBrushSolid\r\n      Fill.Color = '#FF00C000'\r\n    end\r\n  end\r\nend\r\n");
  sheet->SetResource(&lines);
  scene.Pump();
  EXPECT_EQ(scene.Pixel(30, 25), kDefaultGreen);
  EXPECT_EQ(button->Applied, 3);
  ASSERT_TRUE(button->Face);
  // A control whose style left every sheet keeps the copy it has.
  EXPECT_EQ(scene.Pixel(80, 25), kYellow);

  sheet.reset();  // the scene falls back on the default sheet
  scene.Pump();
  EXPECT_EQ(scene.Pixel(30, 25), kDefaultBlue);
  EXPECT_EQ(scene.Pixel(80, 25), kYellow);
  EXPECT_NE(widget->GetStyleObject(), nullptr);
}

// A hidden control is styled when it is first painted, not by the paints and
// sheet changes before: once shown it looks like one styled at once.
enum class Enclosing { None, Box, Control };

struct HiddenStyleCase {
  const char* Name;
  Enclosing Around;    // what the control sits in
  bool HideEnclosing;  // that is hidden, not the control
  bool PaintedBefore;  // shown and painted once before it was hidden
};

const HiddenStyleCase kHiddenStyleCases[] = {
  { "hidden itself", Enclosing::None, false, false },
  { "hidden inside a painted control", Enclosing::Control, false, false },
  { "inside a hidden box", Enclosing::Box, true, false },
  { "inside a hidden control", Enclosing::Control, true, false },
  { "hidden after its first paint", Enclosing::None, false, true },
};

TEST(ControlStyles, AHiddenControlIsStyledWhenFirstShownAsIfStyledAtOnce) {
  for (const HiddenStyleCase& c : kHiddenStyleCases) {
    SCOPED_TRACE(c.Name);
    ControlScene scene;
    TTestButton* early = scene.Add<TTestButton>();
    TTestButton* late = nullptr;
    TvgVisualObject* enclosing = nullptr;
    if (c.Around == Enclosing::None) {
      late = scene.Add<TTestButton>(60, 10);
    } else {
      enclosing = c.Around == Enclosing::Control ? static_cast<TvgVisualObject*>(scene.Add<TTestButton>(60, 10))
                                                 : scene.AddBox(scene.Root, 60, 10, 40, 30);
      late = new TTestButton(nullptr);
      late->SetBounds(0, 0, 40, 30);
      enclosing->AddObject(late);
    }
    TvgVisualObject* hidden = c.HideEnclosing ? enclosing : late;
    if (!c.PaintedBefore) hidden->SetVisible(false);
    scene.Pump();
    hidden->SetVisible(false);
    scene.Pump();
    const int appliedBefore = late->Applied;
    EXPECT_EQ(appliedBefore, c.PaintedBefore ? 1 : 0);

    auto sheet = MakeSheet({ { "testbuttonstyle", kRed } });
    scene.Scene->SetStyle(sheet.get());
    scene.Pump();
    EXPECT_EQ(early->Applied, 2);
    EXPECT_EQ(late->Applied, appliedBefore);  // not while it cannot be seen

    hidden->SetVisible(true);
    scene.Pump();
    EXPECT_EQ(late->Applied, appliedBefore + 1);
    EXPECT_EQ(late->Freed, appliedBefore);
    ASSERT_TRUE(late->Face);
    EXPECT_TRUE(late->Face->IsOrHasAncestor(late->GetStyleObject()));
    EXPECT_EQ(scene.Pixel(30, 25), kRed);
    EXPECT_EQ(scene.Pixel(80, 25), kRed);
  }
}

// Counts how often any of its kind is asked to style itself.
class TCountingWidget : public TTestWidget {
 public:
  using TTestWidget::TTestWidget;
  void ApplyResource() override {
    ++Calls;
    TTestWidget::ApplyResource();
  }
  static inline int Calls = 0;
};

// A paint of a small rectangle (a caret's blink) styles what changed, not
// every shown object below the painted controls: once a frame is up, a
// repaint of one of many controls asks none of them to style itself. A
// control whose style went stale is styled at the next paint of a control it
// sits in, though that paint does not reach it.
TEST(ControlStyles, APaintStylesOnlyWhatChangedSinceTheLastOne) {
  ControlScene scene;
  auto* panel = scene.Add<TTestWidget>(0, 0);
  panel->SetBounds(0, 0, 200, 150);
  std::vector<TCountingWidget*> widgets;
  for (int row = 0; row < 10; ++row)
    for (int column = 0; column < 20; ++column) {
      auto* widget = new TCountingWidget(nullptr);
      widget->SetBounds(float(column * 10), float(row * 10), 8, 8);
      panel->AddObject(widget);
      widgets.push_back(widget);
    }
  auto* far = new TTestButton(nullptr);
  far->SetBounds(150, 110, 40, 30);
  panel->AddObject(far);
  scene.Pump();
  ASSERT_EQ(far->Applied, 1);

  TCountingWidget::Calls = 0;
  widgets.front()->Repaint();
  scene.Pump();
  EXPECT_EQ(TCountingWidget::Calls, 0) << "a small repaint styled the objects it passes";

  far->StoreResource(UnicodeString());
  widgets.front()->Repaint();
  scene.Pump();
  EXPECT_EQ(far->Applied, 2);
  EXPECT_EQ(TCountingWidget::Calls, 0);
}

// A scene whose window paints are delivered by hand, as a window system
// delivers an exposure of part of a window.
class TExposedScene : public TvgScene {
 public:
  using TvgScene::TvgScene;
  using TvgScene::WindowPaint;
};

// A window reads its layout, naming its sheet, and loads the sheet's styles
// after: before its first frame each shown control is styled once, with the
// sheet as it stands when painted. Once a frame is up, a sheet change
// restyles at once.
struct UnshownScene {
  // The box holding the button is the root, or the child of a root control.
  explicit UnshownScene(bool underAControl = false) {
    RegisterControlTestClasses();
    Scene->SetBounds(0, 0, 200, 150);
    auto* root = new TTestBox(nullptr);
    root->SetBounds(0, 0, 200, 150);
    root->Color = kGround;
    if (underAControl) {
      auto* control = new TvgBackground(nullptr);
      control->SetBounds(0, 0, 200, 150);
      Scene->AddObject(control);
      control->AddObject(root);
    } else {
      Scene->AddObject(root);
    }
    Button = new TTestButton(nullptr);
    Button->SetBounds(10, 10, 40, 30);
    root->AddObject(Button);
  }
  void Show() {
    Scene->CreateHandle(Host.System);
    Scene->Show();
    Host.Pump();
  }
  uint32_t Pixel(int x, int y) const {
    return static_cast<platform::HeadlessWindow&>(*Scene->GetWindow()).PixelAt(x, y);
  }
  SceneFixture Host;  // the window system (its own window is not looked at)
  std::unique_ptr<TExposedScene> Scene = std::make_unique<TExposedScene>(nullptr);
  TTestButton* Button;
};

TEST(ControlStyles, SheetChangesBeforeTheFirstFrameStyleEachShownControlOnce) {
  struct TCase {
    const char* Name;
    std::function<void(TvgScene&, TvgResources&)> Change;
    TvgColor Expected;
  };
  const TCase cases[] = {
    { "the sheet named", [](TvgScene& scene, TvgResources& sheet) { scene.SetStyle(&sheet); }, kRed },
    { "the sheet named, then its styles replaced",
      [](TvgScene& scene, TvgResources& sheet) {
        scene.SetStyle(&sheet);
        auto replacement = MakeSheet({ { "testbuttonstyle", kYellow } });
        sheet.SetResource(replacement->GetResource());
      },
      kYellow },
    { "the sheet named, then taken away",
      [](TvgScene& scene, TvgResources& sheet) {
        scene.SetStyle(&sheet);
        scene.SetStyle(nullptr);
      },
      kDefaultBlue },
  };
  for (const TCase& c : cases) {
    SCOPED_TRACE(c.Name);
    UnshownScene scene;
    auto sheet = MakeSheet({ { "testbuttonstyle", kRed } });
    c.Change(*scene.Scene, *sheet);
    EXPECT_EQ(scene.Button->Applied, 0);
    scene.Show();
    EXPECT_EQ(scene.Button->Applied, 1);
    EXPECT_EQ(scene.Button->Freed, 0);
    EXPECT_EQ(scene.Pixel(30, 25), c.Expected);

    auto next = MakeSheet({ { "testbuttonstyle", kDefaultGreen } });
    scene.Scene->SetStyle(next.get());
    EXPECT_EQ(scene.Button->Applied, 2);  // the frame is up: at once
    scene.Host.Pump();
    EXPECT_EQ(scene.Pixel(30, 25), kDefaultGreen);
  }
}

// The first frame styles many controls with the same style: each takes a
// copy of its own, made from the sheet as it stands; and a change of that
// style once the frame is up reaches the next copy.
TEST(ControlStyles, ControlsOfOneStyleEachTakeTheirOwnCopyInTheFirstFrame) {
  UnshownScene scene;
  auto* second = new TTestButton(nullptr);
  second->SetBounds(60, 10, 40, 30);
  scene.Button->GetParent()->AddObject(second);
  auto sheet = MakeSheet({ { "testbuttonstyle", kRed } });
  scene.Scene->SetStyle(sheet.get());
  scene.Show();
  ASSERT_TRUE(scene.Button->Face && second->Face);
  EXPECT_NE(scene.Button->Face.Get(), second->Face.Get());
  EXPECT_EQ(scene.Button->GetStyleObject()->GetParent(), scene.Button);
  EXPECT_EQ(second->GetStyleObject()->GetParent(), second);
  EXPECT_EQ(scene.Pixel(30, 25), kRed);
  EXPECT_EQ(scene.Pixel(80, 25), kRed);

  auto* face = dynamic_cast<TvgBackground*>(sheet->GetRoot()->FindResource(u"face"));
  ASSERT_NE(face, nullptr);
  face->GetFill()->SetSolidColor(kYellow);
  second->UpdateResource();
  scene.Host.Pump();
  EXPECT_EQ(scene.Pixel(80, 25), kYellow);
}

// A control styled as the first frame paints may change what was painted
// before it (here its parent's colour, as a realign moves its siblings). That
// repaint joins the first frame: the window gets one frame, already right,
// and no second paint is left waiting.
TEST(ControlStyles, WhatStylingTheFirstFrameChangesIsRepaintedInThatFrame) {
  UnshownScene scene;
  auto sheet = MakeSheet({ { "testbuttonstyle", kRed } });
  scene.Scene->SetStyle(sheet.get());
  auto* root = dynamic_cast<TTestBox*>(scene.Button->GetParent());
  ASSERT_NE(root, nullptr);
  scene.Button->OnApplyStyle = [root] {
    root->Color = kYellow;
    root->Repaint();
  };
  scene.Scene->CreateHandle(scene.Host.System);
  auto& window = static_cast<platform::HeadlessWindow&>(*scene.Scene->GetWindow());
  scene.Scene->Show();
  scene.Host.Pump();
  EXPECT_EQ(scene.Button->Applied, 1);
  EXPECT_EQ(scene.Pixel(30, 25), kRed);
  EXPECT_EQ(scene.Pixel(150, 100), kYellow);
  EXPECT_EQ(scene.Scene->GetDrawCount(), 1);
  EXPECT_EQ(window.PutRectCount(), 1);
  EXPECT_EQ(window.PutArea(), int64_t(200) * 150);
  EXPECT_FALSE(window.HasUpdateRegion());
}

// A window whose root is a control styles the controls it holds before its
// first frame paints anything: the frame paints them where they settled, once,
// and what their styling asked to be repainted outside the frame's first area
// is painted within that frame.
TEST(ControlStyles, TheFirstFrameSettlesItsStyledRootBeforePaintingAnything) {
  struct TCase {
    const char* Name;
    platform::IntRect FirstArea;
    int GroundPaints;
  };
  const TCase cases[] = {
    { "the whole window first", { 0, 0, 200, 150 }, 1 },
    { "first the part away from the button", { 100, 0, 200, 150 }, 2 },
  };
  for (const TCase& c : cases) {
    SCOPED_TRACE(c.Name);
    UnshownScene scene(true);
    auto* ground = dynamic_cast<TTestBox*>(scene.Button->GetParent());
    ASSERT_NE(ground, nullptr);
    auto sheet = MakeSheet({ { "testbuttonstyle", kRed } });
    scene.Scene->SetStyle(sheet.get());
    scene.Scene->CreateHandle(scene.Host.System);
    auto& window = static_cast<platform::HeadlessWindow&>(*scene.Scene->GetWindow());
    scene.Scene->Show();
    window.TakeUpdateRegion();
    const platform::IntRect firstArea[] = { c.FirstArea };
    scene.Scene->WindowPaint(firstArea);
    EXPECT_EQ(scene.Button->Applied, 1);
    EXPECT_EQ(scene.Pixel(30, 25), kRed);
    EXPECT_EQ(scene.Pixel(150, 100), kGround);
    EXPECT_EQ(scene.Scene->GetDrawCount(), 1);
    EXPECT_FALSE(window.HasUpdateRegion());
    EXPECT_EQ(ground->PaintCount, c.GroundPaints);
  }
}

// A control asked to restyle itself (as a popup does before it opens) in a
// window that has drawn nothing yet takes its style at once.
TEST(ControlStyles, AControlRestyledByItselfBeforeTheFirstFrameIsStyledAtOnce) {
  UnshownScene scene;
  auto sheet = MakeSheet({ { "testbuttonstyle", kRed } });
  scene.Scene->SetStyle(sheet.get());
  const int applied = scene.Button->Applied;
  scene.Button->UpdateResource();
  EXPECT_EQ(scene.Button->Applied, applied + 1);
  ASSERT_TRUE(scene.Button->Face);
  scene.Show();
  EXPECT_EQ(scene.Button->Applied, applied + 1);
  EXPECT_EQ(scene.Pixel(30, 25), kRed);
}

TEST(ControlStyles, AControlWithoutAStyleDrawsNothingButStillWorks) {
  ControlScene scene;
  TTestWidget* widget = scene.Add<TTestWidget>();
  int clicks = 0;
  struct TClickCounter : TObject {
    int* Count;
    void Clicked(TObject*) { ++*Count; }
  } counter;
  counter.Count = &clicks;
  widget->SetOnClick(TNotifyEvent::Bind<&TClickCounter::Clicked>(&counter));
  scene.Pump();
  EXPECT_EQ(widget->GetStyleObject(), nullptr);
  EXPECT_EQ(widget->GetChildrenCount(), 0);
  EXPECT_EQ(scene.Pixel(30, 25), kGround);
  scene.Click(30, 25);
  scene.Pump();
  EXPECT_EQ(clicks, 1);
  widget->SetFocus();
  EXPECT_TRUE(widget->GetIsFocused());
  EXPECT_EQ(widget->FindResource(u"face"), nullptr);
}

TEST(ControlStyles, TheOldStyleLeavesTheControlBeforeItIsFreed) {
  ControlScene scene;
  auto sheet = MakeSheet({ { "probestyle", kRed } }, "      object TStyleProbe\r\n      end\r\n");
  TTestButton* button = scene.Add<TTestButton>();
  button->SetResource(u"probestyle");
  ASSERT_NE(button->GetStyleObject(), nullptr);
  bool sawStyle = true;
  bool sawFace = true;
  TStyleProbe::OnDestroy = [&] {
    sawStyle = button->GetStyleObject() != nullptr;
    sawFace = button->FindResource(u"face") != nullptr;
  };
  button->SetResource(u"");
  TStyleProbe::OnDestroy = nullptr;
  EXPECT_FALSE(sawStyle);
  EXPECT_FALSE(sawFace);
  EXPECT_EQ(button->GetStyleObject()->GetResourceName(), u"testbuttonstyle");
}

TEST(ControlStyles, AStyleThatFailsToApplyIsFreedAndTheOldOneStays) {
  ControlScene scene;
  auto sheet = MakeSheet({ { "probestyle", kRed } }, "      object TStyleProbe\r\n      end\r\n");
  TTestButton* button = scene.Add<TTestButton>();
  button->ApplyResource();
  TvgObject* old = button->GetStyleObject();
  ASSERT_NE(old, nullptr);
  const int probes = TStyleProbe::Alive;
  {
    // A window is being loaded: the copy's Loaded is due now, and it fails.
    TLoadingScope loading;
    TStyleProbe::FailLoaded = true;
    button->SetResource(u"probestyle");
    TStyleProbe::FailLoaded = false;
  }
  EXPECT_EQ(button->GetStyleObject(), old);
  EXPECT_TRUE(button->Face);
  EXPECT_EQ(TStyleProbe::Alive, probes);  // the copy went
}

TEST(ControlStyles, StyleCopiesReadWhileAWindowLoadsAreLoadedBeforeApplyStyleAndOnlyOnce) {
  ControlScene scene;
  auto sheet = MakeSheet({ { "probestyle", kRed } },
                         "      object TStyleProbe\r\n        ResourceName = 'probe'\r\n"
                         "      end\r\n");
  TTestButton* button = scene.Add<TTestButton>();
  int loadedAtApply = -1;
  button->OnApplyStyle = [&] {
    loadedAtApply = static_cast<TStyleProbe*>(button->FindResource(u"probe"))->LoadedCount;
  };
  {
    TLoadingScope loading;
    button->SetResource(u"probestyle");
    EXPECT_EQ(loadedAtApply, 1);
  }
  EXPECT_EQ(static_cast<TStyleProbe*>(button->FindResource(u"probe"))->LoadedCount, 1);
}

TEST(ControlStyles, AStyleHoldingItsOwnControlStopsNesting) {
  ControlScene scene;
  auto sheet = MakeSheet({ { "testbuttonstyle", kRed } },
                         "      object TvgTestButton\r\n        Align = vaClient\r\n"
                         "      end\r\n");
  scene.Scene->SetStyle(sheet.get());
  TTestButton* button = scene.Add<TTestButton>();
  scene.Pump();
  int depth = 0;
  for (TvgObject* object = button; object;) {
    TvgObject* style = static_cast<TvgControl*>(object)->GetStyleObject();
    object = style ? style->GetChild(0)->GetChild(0) : nullptr;
    if (style) ++depth;
  }
  EXPECT_EQ(depth, 32);
  EXPECT_EQ(scene.Pixel(30, 25), kRed);
}

TEST(ControlStyles, BoundControlsTakeTheValueAndForgetASourceThatGoes) {
  ControlScene scene;
  TTestButton* source = scene.Add<TTestButton>();
  source->SetName(u"Source");
  TTestButton* bound = scene.Add<TTestButton>(60, 10);
  bound->SetBindingSource(source);
  EXPECT_EQ(bound->GetBindingSource(), source);
  EXPECT_EQ(bound->Received, Variant(u"Source"));  // the value is pushed on binding
  source->SetName(u"Renamed");
  source->ToBindingObjects();
  EXPECT_EQ(bound->Received, Variant(u"Renamed"));
  source->Free();
  EXPECT_EQ(bound->GetBindingSource(), nullptr);

  TTestButton* other = scene.Add<TTestButton>(110, 10);
  bound->SetBindingSource(other);
  bound->Free();
  other->ToBindingObjects();  // the bound control went: nothing to tell
}

TEST(ControlStyles, APartThatStartsTransparentStaysTransparentInTheCopy) {
  ControlScene scene;
  auto sheet = MakeSheet({ { "fadestyle", kRed } }, "      Opacity = 0\r\n");
  TTestButton* button = scene.Add<TTestButton>();
  button->SetResource(u"fadestyle");
  ASSERT_TRUE(button->Face);
  EXPECT_EQ(AsVisual(button->Face.Get())->GetOpacity(), 0);
  scene.Pump();
  EXPECT_EQ(scene.Pixel(30, 25), kGround);
}

TEST(ControlStyles, TheScenesActiveControlTakesTheFocusOnceLoaded) {
  ControlScene scene;
  TTestButton* button = scene.Add<TTestButton>();
  scene.Scene->SetLoading(true);
  button->SetLoading(true);
  scene.Scene->SetActiveControl(button);
  EXPECT_FALSE(button->GetIsFocused());  // a loading scene only remembers it
  button->Loaded();
  EXPECT_TRUE(button->GetIsFocused());
  scene.Scene->SetLoading(false);
}

// A style that holds a control before a part of its own: once the inner
// control wears its style, which has a part of the same name, the outer
// control still finds its own part; a name only the inner style has is found
// there.
TEST(ControlStyles, AControlFindsItsOwnPartBeforeOneOfAControlItsStyleHolds) {
  ControlScene scene;
  TvgWideStringList lines;
  lines.SetTextStr(
      u"object TvgLayout\r\n"
      u"  object TvgLayout\r\n    ResourceName = 'outerstyle'\r\n"
      u"    object TvgTestButton\r\n      ResourceName = 'inner'\r\n      Align = vaLeft\r\n    end\r\n"
      u"    object TvgLayout\r\n      ResourceName = 'face'\r\n      Align = vaClient\r\n    end\r\n"
      u"  end\r\n"
      u"  object TvgLayout\r\n    ResourceName = 'testbuttonstyle'\r\n"
      u"    object TvgLayout\r\n      ResourceName = 'face'\r\n    end\r\n"
      u"    object TvgLayout\r\n      ResourceName = 'inneronly'\r\n    end\r\n"
      u"  end\r\n"
      u"end\r\n");
  TvgResources sheet(nullptr);
  sheet.SetResource(&lines);
  scene.Scene->SetStyle(&sheet);
  TTestButton* outer = scene.Add<TTestButton>();
  outer->SetResource(u"outerstyle");
  scene.Pump();
  auto* inner = dynamic_cast<TTestButton*>(outer->FindResource(u"inner"));
  ASSERT_NE(inner, nullptr);
  ASSERT_NE(inner->GetStyleObject(), nullptr);  // the inner control is styled
  TvgObject* face = outer->FindResource(u"face");
  ASSERT_NE(face, nullptr);
  EXPECT_EQ(face->GetParent(), outer->GetStyleObject());
  TvgObject* innerOnly = outer->FindResource(u"inneronly");
  ASSERT_NE(innerOnly, nullptr);
  EXPECT_TRUE(innerOnly->IsOrHasAncestor(inner->GetStyleObject()));
  scene.Scene->SetStyle(nullptr);
}

// The tab order set while designing a styled control's children survives a
// save and a load, although its style copy joins the tab list before the
// children while designing and after them while loading.
TEST(ControlStyles, TheTabOrderOfAStyledControlsChildrenSurvivesSavingAndLoading) {
  ControlScene scene;
  // Names are not read back: the width tells the children apart.
  const auto letterOf = [](const TvgVisualObject& child) { return char('A' + int(child.GetWidth()) - 11); };
  const auto tabOrder = [&letterOf](TvgVisualObject& parent) {
    std::string order;
    for (int i = 0; i < parent.GetChildrenCount(); ++i) {
      TvgVisualObject* child = AsVisual(parent.GetChild(i));
      if (!child || !child->GetStored()) continue;
      const int place = child->GetTabOrder();
      if (place >= 0 && size_t(place) >= order.size()) order.resize(size_t(place) + 1, '?');
      if (place >= 0) order[size_t(place)] = letterOf(*child);
    }
    return order;
  };
  TTestButton* designed = scene.Add<TTestButton>();
  scene.Pump();
  ASSERT_NE(designed->GetStyleObject(), nullptr);  // styled before its children come
  for (int width = 11; width <= 14; ++width) {
    auto* child = new TTestWidget(nullptr);
    child->SetBounds(0, 0, float(width), 5);
    designed->AddObject(child);
  }
  EXPECT_EQ(tabOrder(*designed), "ABCD");
  AsVisual(designed->GetChild(4))->SetTabOrder(0);  // D first
  AsVisual(designed->GetChild(2))->SetTabOrder(3);  // B last
  EXPECT_EQ(tabOrder(*designed), "DACB");

  platform::TMemoryStream saved;
  designed->SaveToBinStream(saved);
  saved.SetPosition(0);
  TTestButton* loaded = scene.Add<TTestButton>(60, 10);
  loaded->LoadFromBinStream(saved);
  scene.Pump();
  ASSERT_NE(loaded->GetStyleObject(), nullptr);  // styled after its children
  EXPECT_EQ(tabOrder(*loaded), "DACB");
  TvgObjectList walk;
  loaded->GetTabOrderList(walk, false);
  std::string walked;
  for (TObject* item : walk)
    if (static_cast<TvgObject*>(item)->GetStored()) walked += letterOf(*static_cast<TvgVisualObject*>(item));
  EXPECT_EQ(walked, "DACB");
}

}  // namespace scene::testing
