/*
 * Tests how a scene routes pointer, keyboard, focus, wheel and dialog-key input to its objects
 * through a headless window system. EventLog binds handlers to objects and writes each event as
 * "Name.Event", and Take joins and clears the lines, so each check sees only the events since the
 * previous Take. InputScene places boxes A and B under a Root that is left out of hit testing, and
 * it destroys the scene before its log. TabScene lines up focusable boxes in creation order for
 * tab cases. Further tests cover handlers that free their sender, forms closed by Escape, trigger
 * logs and the input-method spot.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "platform/base/UnicodeText.h"
#include "scene/visual/FreeLater.h"
#include "tests/scene/support/SceneFixtures.h"

namespace scene::testing {
namespace {

using platform::IntPoint;
using platform::mbLeft;
using platform::mbRight;

// Returns the component's name in UTF-8, or "?" when the sender is null or is not a TComponent.
std::string NameOf(TObject* sender) {
  auto* component = dynamic_cast<TComponent*>(sender);
  return component ? platform::Utf16ToUtf8(component->GetName()) : "?";
}

// Writes every event it hears as one line: "A.Click", "B.Enter", ...
class EventLog : public TObject {
 public:
  void Click(TObject* s) { Lines.push_back(NameOf(s) + ".Click"); }
  void DblClick(TObject* s) { Lines.push_back(NameOf(s) + ".DblClick"); }
  void Down(TObject* s, TMouseButton, TShiftState, float x, float y) {
    Lines.push_back(NameOf(s) + ".Down");
    // When FocusedAtDown is set, records whether the scene had already focused the sender by the
    // time its mouse-down handler ran.
    if (FocusedAtDown) *FocusedAtDown = Scene->GetFocused() == s;
  }
  void Move(TObject* s, TShiftState, float x, float y, float, float) {
    // Coordinates are local to the object: the pointer at (20,20) over A at (10,10) logs
    // Move(10,10).
    Lines.push_back(NameOf(s) + ".Move(" + std::to_string(int(x)) + "," + std::to_string(int(y)) + ")");
  }
  void Up(TObject* s, TMouseButton, TShiftState, float, float) { Lines.push_back(NameOf(s) + ".Up"); }
  void Enter(TObject* s) { Lines.push_back(NameOf(s) + ".Enter"); }
  void Leave(TObject* s) { Lines.push_back(NameOf(s) + ".Leave"); }
  void Wheel(TObject* s, TShiftState, int32_t delta, TvgPoint, bool& handled) {
    Lines.push_back(NameOf(s) + ".Wheel");
    // Marks the wheel as handled only for WheelTaker; for any other object it stays unhandled and
    // goes on to the parent.
    handled = s == WheelTaker;
  }
  void Key(uint16_t& key, char16_t& keyChar, TShiftState shift) {
    // Writes the key code, then the character or "0" when there is none, then ",ctrl" when Ctrl is
    // held; a key press with no character logs "Key(13,0)".
    Lines.push_back("Key(" + std::to_string(key) + "," +
                    platform::Utf16ToUtf8(std::u16string(1, keyChar ? keyChar : u'0')) +
                    (shift.Contains(platform::ssCtrl) ? ",ctrl" : "") + ")");
  }
  void KeyUp(uint16_t& key, char16_t& keyChar, TShiftState) { Lines.push_back("KeyUp(" + std::to_string(key) + ")"); }
  // These free the sender from inside its own handler, so the tests can check that the scene copes
  // with an object destroyed mid-dispatch.
  void FreeSender(TObject* s) { static_cast<TComponent*>(s)->Free(); }
  void FreeSenderDown(TObject* s, TMouseButton, TShiftState, float, float) { static_cast<TComponent*>(s)->Free(); }
  void FreeSenderWheel(TObject* s, TShiftState, int32_t, TvgPoint, bool&) { static_cast<TComponent*>(s)->Free(); }

  // Binds click, double click, down, move, up, enter, leave, key down and key up to this log;
  // mouse wheel is bound separately only where a test needs it.
  void Watch(TvgVisualObject& object) {
    object.SetOnClick(TNotifyEvent::Bind<&EventLog::Click>(this));
    object.SetOnDblClick(TNotifyEvent::Bind<&EventLog::DblClick>(this));
    object.SetOnMouseDown(TvgMouseEvent::Bind<&EventLog::Down>(this));
    object.SetOnMouseMove(TvgMouseMoveEvent::Bind<&EventLog::Move>(this));
    object.SetOnMouseUp(TvgMouseEvent::Bind<&EventLog::Up>(this));
    object.SetOnMouseEnter(TNotifyEvent::Bind<&EventLog::Enter>(this));
    object.SetOnMouseLeave(TNotifyEvent::Bind<&EventLog::Leave>(this));
    object.SetOnKeyDown(TvgKeyEvent::Bind<&EventLog::Key>(this));
    object.SetOnKeyUp(TvgKeyEvent::Bind<&EventLog::KeyUp>(this));
  }
  std::string Take() {
    std::string all;
    for (const std::string& line : Lines) all += (all.empty() ? "" : " ") + line;
    Lines.clear();
    return all;
  }

  std::vector<std::string> Lines;
  // Scene that Down asks for the focused object; it must be set before FocusedAtDown is used.
  TvgCustomScene* Scene { nullptr };
  bool* FocusedAtDown { nullptr };
  // The only object whose wheel event counts as handled; when null, no object takes the wheel.
  TObject* WheelTaker { nullptr };
};

// Root (not hit) with boxes A at (10,10)-(60,60) and B at (100,10)-(150,60).
struct InputScene : SceneFixture {
  InputScene() {
    Root = AddBox(nullptr, 0, 0, 200, 150, "Root");
    Root->SetHitTest(false);
    A = AddBox(Root, 10, 10, 50, 50, "A");
    B = AddBox(Root, 100, 10, 50, 50, "B");
    Log.Scene = Scene.get();
    Log.Watch(*A);
    Log.Watch(*B);
    Pump();
  }
  // The scene goes first: its objects still hold handlers of the log.
  ~InputScene() { Scene.reset(); }
  void Move(int x, int y) { System.MoveMouse({ x, y }); }
  void Press(int x, int y, TMouseButton button = mbLeft) { System.PressMouse(button, { x, y }); }
  void Release(int x, int y, TMouseButton button = mbLeft) { System.ReleaseMouse(button, { x, y }); }
  TTestBox* Root;
  TTestBox* A;
  TTestBox* B;
  EventLog Log;
};

TEST(SceneInput, HoverMovesFromObjectToObjectAndLeavesWithThePointer) {
  InputScene s;
  s.Move(20, 20);
  s.Move(110, 20);
  s.Move(170, 100);
  // Each new object hears Enter and then Move. Moving to empty space at (170,100) sends Leave,
  // because Root is not hit.
  EXPECT_EQ(s.Log.Take(), "A.Enter A.Move(10,10) A.Leave B.Enter B.Move(10,10) B.Leave");
  s.Move(20, 20);
  s.Move(250, 20);  // off the window
  EXPECT_EQ(s.Log.Take(), "A.Enter A.Move(10,10) A.Leave");
}

TEST(SceneInput, TheCapturedObjectGetsEveryMoveAndTheReleaseWhileOthersHearNothing) {
  InputScene s;
  // With auto capture on, A takes the pointer when pressed, so it keeps every move until release.
  s.A->SetAutoCapture(true);
  s.Move(20, 20);
  s.Log.Take();
  s.Press(20, 20);
  s.Move(120, 30);   // over B
  s.Move(260, 200);  // off the window, button still held
  s.Release(260, 200);
  // The pointer left the window while held: it leaves A after the release.
  EXPECT_EQ(s.Log.Take(), "A.Down A.Move(110,20) A.Move(250,190) A.Up A.Leave");
  // The capture ends with the release.
  EXPECT_EQ(s.Scene->GetCaptured(), nullptr);
  s.Move(120, 30);
  // Once capture is over, B hears ordinary hover at its local point (20,20).
  EXPECT_EQ(s.Log.Take(), "B.Enter B.Move(20,20)");
}

TEST(SceneInput, ACaptureTakenAwayEndsWithAReleaseAndNoClick) {
  struct Loss {
    const char* Name;
    std::function<void(InputScene&)> Take;
  };
  const Loss losses[] = {
    { "another program grabs the pointer", [](InputScene& s) { s.System.TakePointer(); } },
    { "the object is hidden", [](InputScene& s) { s.A->SetVisible(false); } },
    { "its parent is disabled", [](InputScene& s) { s.Root->SetEnabled(false); } },
    { "the window is hidden", [](InputScene& s) { s.Scene->Hide(); } },
    { "the object is taken out of the tree", [](InputScene& s) { s.A->SetParent(nullptr); } },
  };
  // Each loss runs on a fresh scene, so one case cannot disturb the next.
  for (const Loss& loss : losses) {
    InputScene s;
    s.A->SetAutoCapture(true);
    s.Move(20, 20);
    s.Press(20, 20);
    s.Log.Take();
    loss.Take(s);
    s.Pump();
    // Checks only that the log starts with A's Up, whatever events follow it in each case.
    EXPECT_EQ(s.Log.Take().substr(0, 4), "A.Up") << loss.Name;
    EXPECT_EQ(s.Scene->GetCaptured(), nullptr) << loss.Name;
    EXPECT_FALSE(s.A->GetPressed()) << loss.Name;
    s.Release(20, 20);
    EXPECT_EQ(s.Log.Take().find("Click"), std::string::npos) << loss.Name;
    // The case that takes A out of the tree leaves A without a parent, so the test frees it
    // itself.
    if (!s.A->GetParent()) s.A->Free();
  }
}

TEST(SceneInput, ClickRules) {
  InputScene s;
  s.Move(20, 20);
  s.Log.Take();
  s.Press(20, 20);
  s.Release(20, 20);
  EXPECT_EQ(s.Log.Take(), "A.Down A.Up A.Click");
  s.Press(20, 20);
  s.Release(20, 20);  // the second press makes a double click
  // The second press logs DblClick before Up, and it gives no second Click.
  EXPECT_EQ(s.Log.Take(), "A.Down A.DblClick A.Up");
  // Moves the clock on by 1000 so that the next press does not pair with the earlier ones.
  s.System.Advance(1000);
  s.Press(20, 20, mbRight);
  s.Release(20, 20, mbRight);
  EXPECT_EQ(s.Log.Take(), "A.Down A.Up") << "the right button never clicks";
  EXPECT_EQ(s.Scene->GetCaptured(), nullptr);
  s.System.Advance(1000);
  s.A->SetAutoCapture(true);
  s.Press(20, 20);
  s.Move(120, 20);
  s.Release(120, 20);
  // Released over B while A holds the capture, so A gets the Up but no Click.
  EXPECT_EQ(s.Log.Take(), "A.Down A.Move(110,10) A.Up") << "released outside: no click";
}

TEST(SceneInput, AFocusablePressedObjectIsFocusedBeforeItsHandlerRuns) {
  InputScene s;
  bool focusedAtDown = false;
  s.Log.FocusedAtDown = &focusedAtDown;
  s.B->SetCanFocused(true);
  // The focus is checked from inside B's mouse-down handler, through FocusedAtDown.
  s.Click(110, 20);
  EXPECT_TRUE(focusedAtDown);
  EXPECT_EQ(s.Scene->GetFocused(), s.B);
}

// A dialog shown again asks for the same active control after a click moved
// the focus to another button: the control asked for has the focus again.
TEST(SceneInput, TheActiveControlTakesTheFocusAgainWhenAskedAgain) {
  InputScene s;
  s.A->SetCanFocused(true);
  s.B->SetCanFocused(true);
  s.Scene->SetActiveControl(s.A);
  EXPECT_EQ(s.Scene->GetFocused(), s.A);
  s.Click(110, 20);
  EXPECT_EQ(s.Scene->GetFocused(), s.B);
  s.Scene->SetActiveControl(s.A);
  EXPECT_EQ(s.Scene->GetFocused(), s.A);
  s.Scene->SetActiveControl(nullptr);
  // Setting a null active control leaves the focus on A.
  EXPECT_EQ(s.Scene->GetFocused(), s.A) << "no active control leaves the focus where it is";
}

// Root with focusable boxes named by letters, in tab order.
struct TabScene : SceneFixture {
  // Boxes are 10x10 and 12 apart, so "ABC" puts A at x=0, B at 12 and C at 24; they are created in
  // string order, which is also their tab order.
  explicit TabScene(const std::string& names) {
    Root = AddBox(nullptr, 0, 0, 200, 150, "Root");
    float x = 0;
    for (char name : names) {
      TTestBox* box = AddBox(Root, x, 0, 10, 10, std::string(1, name).c_str());
      box->SetCanFocused(true);
      Boxes.push_back(box);
      x += 12;
    }
  }
  std::string Focused() const {
    TvgVisualObject* focused = Scene->GetFocused();
    return focused ? platform::Utf16ToUtf8(focused->GetName()) : "-";
  }
  void Tab(bool shift = false) {
    System.PressKey(platform::vk::Tab, shift ? TShiftState { platform::ssShift } : TShiftState {});
  }
  TTestBox* Root;
  std::vector<TTestBox*> Boxes;
};

TEST(SceneInput, TabCyclesThroughTheAcceptableObjects) {
  struct TabCase {
    const char* Names;
    int FocusedFirst;  // -1: nothing focused
    const char* Unacceptable;
    bool Shift;
    const char* Expected;
  };
  // With nothing focused, Tab picks the first box and Shift+Tab the last one. From the last box,
  // Tab wraps to the first: "ABCD" from D gives A. Disabled boxes are skipped: "ABC" from B with C
  // disabled wraps to A, and with A and C disabled the focus stays on B.
  const TabCase cases[] = {
    { "ABCD", 2, "", false, "D" },  { "ABCD", 3, "", false, "A" },  { "ABCD", 2, "", true, "B" },
    { "ABCD", -1, "", true, "D" },  { "ABCD", -1, "", false, "A" }, { "ABC", 1, "C", false, "A" },
    { "ABC", 1, "AC", false, "B" }, { "AB", 0, "", false, "B" },    { "AB", 0, "", true, "B" },
  };
  for (const TabCase& c : cases) {
    TabScene s(c.Names);
    // The focus is set before any box is disabled, so the starting box can be one that is disabled
    // later.
    if (c.FocusedFirst >= 0) s.Boxes[size_t(c.FocusedFirst)]->SetFocus();
    for (TTestBox* box : s.Boxes)
      if (std::string(c.Unacceptable).find(platform::Utf16ToUtf8(box->GetName())) != std::string::npos)
        box->SetEnabled(false);
    s.Tab(c.Shift);
    EXPECT_EQ(s.Focused(), c.Expected) << c.Names << " from " << c.FocusedFirst << (c.Shift ? " backwards" : "");
  }
}

TEST(SceneInput, TabOrderWalksNestedObjectsDepthFirst) {
  TabScene s("AB");
  // Inner is a child of A, so the depth-first order is A, Inner, B.
  TTestBox* inner = s.AddBox(s.Boxes[0], 1, 1, 5, 5, "Inner");
  inner->SetCanFocused(true);
  s.Boxes[0]->SetFocus();
  s.Tab();
  EXPECT_EQ(s.Focused(), "Inner");
  s.Tab();
  EXPECT_EQ(s.Focused(), "B");
}

TEST(SceneInput, SettingTheTabOrderMovesTheObjectInItsParentsList) {
  TabScene s("ABC");
  // An order past the end is held at the last index, so 99 among three boxes gives 2. Setting 0
  // then moves B to the front and pushes A to 1.
  s.Boxes[1]->SetTabOrder(99);
  EXPECT_EQ(s.Boxes[1]->GetTabOrder(), 2);
  s.Boxes[1]->SetTabOrder(0);
  EXPECT_EQ(s.Boxes[1]->GetTabOrder(), 0);
  EXPECT_EQ(s.Boxes[0]->GetTabOrder(), 1);
}

TEST(SceneInput, KeysReachTheFocusedObjectAndControlCharactersBecomeLetters) {
  InputScene s;
  s.A->SetCanFocused(true);
  s.A->SetFocus();
  s.System.PressKey(platform::vk::LetterA + 2, { platform::ssCtrl }, u"\x03");
  // The key press logs the code with no character. The control character then arrives as the
  // letter "c" with key 0, and the release logs KeyUp(0).
  EXPECT_EQ(s.Log.Take(), "Key(67,0,ctrl) Key(0,c,ctrl) KeyUp(0)");
  s.System.PressKey(platform::vk::Return, {}, u"\r");
  EXPECT_EQ(s.Log.Take(), "Key(13,0)") << "Enter is a key, never a character";
  // The explicit length keeps the embedded NUL in the committed text, and only x and y are
  // delivered.
  s.System.CommitIme(std::u16string(u"x\0y", 3));
  EXPECT_EQ(s.Log.Take(), "Key(0,x) Key(0,y)") << "a committed NUL is not routed";
}

// A form that takes modal results.
class TestForm : public TComponent, public IvgHostForm {
 public:
  using TComponent::TComponent;
  // Only stores the result, so the test can read what Escape set.
  void SetModalResult(int result) override { ModalResult = result; }
  void CloseQuery() override {}
  int ModalResult { 0 };
};

TEST(SceneInput, EscapeClosesTheFormOnlyWhenTheSceneAsksForIt) {
  InputScene s;
  TestForm form(nullptr);
  // Puts the scene under the form, so that Escape can set a modal result on it.
  form.InsertComponent(s.Scene.get());
  s.A->SetCanFocused(true);
  s.A->SetFocus();
  s.System.PressKey(platform::vk::Escape);
  EXPECT_EQ(form.ModalResult, 0);
  EXPECT_EQ(s.Log.Take(), "Key(27,0)");
  s.Scene->SetCloseOnEscape(true);
  s.System.PressKey(platform::vk::Escape);
  // Once the scene asks for it, Escape sets the form's modal result to 2, and the focused object
  // no longer hears the key.
  EXPECT_EQ(form.ModalResult, 2);
  EXPECT_EQ(s.Log.Take(), "");
  // Takes the scene back out of the form, because the form is declared after the fixture and is
  // destroyed first.
  form.RemoveComponent(s.Scene.get());
}

TEST(SceneInput, TheWheelClimbsToTheFirstObjectThatTakesIt) {
  InputScene s;
  TTestBox* inner = s.AddBox(s.A, 5, 5, 20, 20, "Inner");
  EventLog& log = s.Log;
  for (TvgVisualObject* object : { static_cast<TvgVisualObject*>(inner), static_cast<TvgVisualObject*>(s.A),
                                   static_cast<TvgVisualObject*>(s.Root) })
    object->SetOnMouseWheel(TvgMouseWheelEvent::Bind<&EventLog::Wheel>(&log));
  log.WheelTaker = s.A;
  s.Move(20, 20);
  log.Take();
  s.System.TurnWheel(-120, { 20, 20 });
  // Inner does not take the wheel, so it climbs to A, which takes it; Root never hears it.
  EXPECT_EQ(log.Take(), "Inner.Wheel A.Wheel");
}

TEST(SceneInput, HandlersMayFreeTheObjectTheyWereCalledOn) {
  InputScene s;
  s.A->SetOnClick(TNotifyEvent::Bind<&EventLog::FreeSender>(&s.Log));
  s.Click(20, 20);
  // A freed itself in its Click handler, which leaves only B.
  EXPECT_EQ(s.Root->GetChildrenCount(), 1);
  s.B->SetOnMouseDown(TvgMouseEvent::Bind<&EventLog::FreeSenderDown>(&s.Log));
  // A drag mode makes the press also go through drag handling after the down handler has freed B.
  s.B->SetDragMode(vgDragAutomatic);
  s.Click(110, 20);
  EXPECT_EQ(s.Root->GetChildrenCount(), 0);
  TTestBox* c = s.AddBox(s.Root, 10, 10, 50, 50, "C");
  c->SetOnMouseEnter(TNotifyEvent::Bind<&EventLog::FreeSender>(&s.Log));
  // C frees itself in its Enter handler.
  s.Move(30, 30);
  // D takes C's place, so the next move and wheel land on D, which frees itself from its wheel
  // handler.
  TTestBox* d = s.AddBox(s.Root, 10, 10, 50, 50, "D");
  d->SetOnMouseWheel(TvgMouseWheelEvent::Bind<&EventLog::FreeSenderWheel>(&s.Log));
  s.Move(31, 31);
  s.System.TurnWheel(-120, { 31, 31 });
  EXPECT_EQ(s.Root->GetChildrenCount(), 0);
}

// A root whose dialog key closes (frees) its scene, as a cancel button does.
class ClosingRoot : public TTestBox {
 public:
  using TTestBox::TTestBox;
  // On Escape, hands the scene's component to FreeLater and zeroes the key, which ends further
  // dialog-key routing; any other key passes untouched.
  void DialogKey(uint16_t& key, TShiftState shift) override {
    if (key != platform::vk::Escape) return;
    FreeLater(static_cast<TComponent*>(GetScene()->GetComponent()));
    key = 0;
  }
};

// Writes its name when it is offered a dialog key, after its children.
class KeyTaker : public TTestBox {
 public:
  using TTestBox::TTestBox;
  // Opts in to dialog keys; each call runs the base routing first and then appends the object's
  // name to Heard, when Heard is set.
  bool TakesDialogKeys() const override { return true; }
  void DialogKey(uint16_t& key, TShiftState shift) override {
    TTestBox::DialogKey(key, shift);
    if (Heard) *Heard += (Heard->empty() ? "" : " ") + platform::Utf16ToUtf8(GetName());
  }
  std::string* Heard { nullptr };
};

TEST(SceneInput, DialogKeysReachTheObjectsThatTakeThemWhereverTheyAre) {
  InputScene s;
  std::string heard;
  const auto taker = [&](TvgObject* parent, const char* name) {
    // Each taker is owned by Root but is put into the tree only when a parent is given.
    auto* object = new KeyTaker(s.Root);
    object->SetName(platform::FromAscii(name));
    object->Heard = &heard;
    if (parent) parent->AddObject(object);
    return object;
  };
  const auto press = [&] {
    heard.clear();
    s.System.PressKey(platform::vk::Down);
    s.System.ReleaseKey(platform::vk::Down);
    return heard;
  };
  // A branch made apart and put in, a taker inside a taker, a hidden branch.
  auto* deep = new TTestBox(s.Root);
  auto* deeper = new TTestBox(s.Root);
  deep->AddObject(deeper);
  KeyTaker* first = taker(deeper, "Deep");
  s.A->AddObject(deep);
  KeyTaker* outer = taker(s.B, "Outer");
  KeyTaker* inner = taker(outer, "Inner");
  TTestBox* hidden = s.AddBox(s.Root, 0, 0, 10, 10, "Hidden");
  taker(hidden, "Hid");
  hidden->SetVisible(false);
  // Hid sits under a hidden branch and is skipped. Deep is found inside a branch built apart from
  // the tree and then added, and Inner is heard before Outer.
  EXPECT_EQ(press(), "Deep Inner Outer");
  first->Free();
  EXPECT_EQ(press(), "Inner Outer");
  // Outer moves under deeper together with Inner, and showing the hidden branch brings Hid back
  // into the routing.
  outer->SetParent(deeper);  // moved, with what it holds
  hidden->SetVisible(true);
  EXPECT_EQ(press(), "Inner Outer Hid");
  inner->SetParent(nullptr);
  hidden->DeleteChildren();
  // With Inner taken out and Hid deleted, only Outer remains.
  EXPECT_EQ(press(), "Outer");
  deeper->AddObject(inner);
  // Re-added under deeper, Inner is now heard after Outer.
  EXPECT_EQ(press(), "Outer Inner");
}

TEST(SceneInput, ADialogKeyThatClosesTheWindowEndsTheRouting) {
  platform::HeadlessWindowSystem system;
  platform::ScopedWindowSystem timers(system);
  RegisterSceneTestClasses();
  // Builds its scene by hand, outside any fixture, because the Escape key frees it during the
  // test.
  auto* scene = new TvgScene(nullptr);
  scene->CreateHandle(system);
  scene->AddObject(new ClosingRoot(nullptr));
  scene->Show();
  system.PressKey(platform::vk::Escape);
  // The dialog key freed the only scene, and the test ends without routing the key any further.
  EXPECT_EQ(vgSceneCount(), 0);
}

TEST(SceneInput, TriggersFireOnHoverFocusAndVisibility) {
  InputScene s;
  auto* log = new TTriggerLog(nullptr);
  s.A->AddObject(log);
  s.A->SetCanFocused(true);
  s.Move(20, 20);
  s.Move(80, 80);
  s.A->SetFocus();
  s.A->SetVisible(false);
  s.A->SetVisible(true);
  // Hover in and out, then focus. Hiding A takes its focus, logged as IsFocused=false, and only
  // showing it again logs IsVisible.
  const std::vector<std::string> expected = { "A:IsMouseOver=true", "A:IsMouseOver=false", "A:IsFocused=true",
                                              "A:IsFocused=false", "A:IsVisible=true" };
  EXPECT_EQ(log->Fired, expected);
}

}  // namespace
}  // namespace scene::testing

namespace scene::testing {
namespace {

TEST(SceneInput, TheInputMethodWritesWhereTheFocusedObjectIs) {
  InputScene s;
  s.B->SetCanFocused(true);
  s.B->SetFocus();
  // The input-method spot sits at the focused object's top-left corner, (100,10) for B, and goes
  // back to (0,0) when nothing is focused.
  EXPECT_EQ(s.Window().ImeSpot(), (platform::IntPoint { 100, 10 }));
  s.Scene->SetFocused(nullptr);
  EXPECT_EQ(s.Window().ImeSpot(), (platform::IntPoint { 0, 0 }));
}

}  // namespace
}  // namespace scene::testing

namespace scene::testing {
namespace {

TEST(SceneInput, TabOrdersGivenWhileLoadingAreTakenWhenLoadingEnds) {
  TabScene s("");
  s.Root->SetLoading(true);
  // Orders are given while each box is loading and take effect when Root finishes loading: C asked
  // for 0, B for -1, A for 2 and D for 7, and the final order is C, B, A, D.
  const int orders[] = { 2, -1, 0, 7 };  // for A, B, C, D
  std::string names = "ABCD";
  for (size_t i = 0; i < names.size(); ++i) {
    TTestBox* box = s.AddBox(s.Root, float(i) * 12, 0, 10, 10, names.substr(i, 1).c_str());
    box->SetLoading(true);
    box->SetTabOrder(orders[i]);
    box->Loaded();
  }
  s.Root->Loaded();
  TvgObjectList list;
  s.Root->GetTabOrderList(list, false);
  std::string order;
  for (TObject* item : list) order += platform::Utf16ToUtf8(static_cast<TvgVisualObject*>(item)->GetName());
  EXPECT_EQ(order, "CBAD");
}

}  // namespace
}  // namespace scene::testing
