/*
 * Tests of drawing and of events through visual objects. They cover painting a subtree into a
 * bitmap, clipping by a parent and by a ClipParent child, opacity mixing, and hover triggers
 * driving animations. Further tests check trigger passing through locked parts that skip
 * hit-testing, hints, an embedded scene's flush, and the animation clock's lifetime. NestedBoxes
 * puts a red A at (50, 50) holding a green B at scene (55, 55)..(65, 65) and paints once, so each
 * test starts from a drawn window.
 */
#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "scene/animation/TvgFloatAnimation.h"
#include "tests/scene/support/SceneFixtures.h"

namespace scene::testing {
namespace {

constexpr TvgColor kRed = 0xFFCC0000;
constexpr TvgColor kGreen = 0xFF00AA00;

// Root with box A at (50,50) 20 x 20 holding box B at (5,5) 10 x 10.
struct NestedBoxes : SceneFixture {
  NestedBoxes() {
    Root = AddBox(nullptr, 0, 0, 200, 150, "Root");
    Root->SetHitTest(false);
    A = AddBox(Root, 50, 50, 20, 20, "A");
    A->Color = kRed;
    B = AddBox(A, 5, 5, 10, 10, "B");
    B->Color = kGreen;
    Pump();
  }
  TTestBox* Root;
  TTestBox* A;
  TTestBox* B;
};

// A, 20 x 20, is drawn into 40 x 40, a scale of 2, so B's local 5..15 lands on 10..30. Afterwards
// A's position and scale, B's scene rectangle and the window's update region must all be as
// before.
TEST(VisualPainting, PaintToDrawsTheSubtreeIntoARectangleAndPutsEverythingBack) {
  NestedBoxes s;
  TvgBitmap picture(40, 40);
  picture.Clear(0);
  s.A->PaintTo(picture.GetCanvas(), { 0, 0, 40, 40 });
  EXPECT_EQ(picture.GetPixels(5, 5), kRed);
  EXPECT_EQ(picture.GetPixels(15, 15), kGreen) << "the child is scaled with its parent";
  EXPECT_EQ(picture.GetPixels(35, 35), kRed);
  EXPECT_EQ(s.A->GetPosition()->GetPoint(), (TvgPoint { 50, 50 }));
  EXPECT_EQ(s.A->GetScale()->GetPoint(), (TvgPoint { 1, 1 }));
  EXPECT_EQ(s.B->GetAbsoluteRect(), (TvgRect { 55, 55, 65, 65 }));
  EXPECT_FALSE(s.Window().HasUpdateRegion()) << "painting elsewhere asks for no repaint";
  EXPECT_FALSE(s.A->GetInPaintTo());
}

TEST(VisualPainting, AClippingParentCutsItsChildren) {
  NestedBoxes s;
  // B now spans scene 65..75 while A ends at 70: (67, 67) lies in both and (72, 72) only in B.
  s.B->GetPosition()->SetPoint({ 15, 15 });  // half outside A
  s.A->SetClipChildren(true);
  s.Pump();
  EXPECT_EQ(s.Window().PixelAt(67, 67), kGreen);
  EXPECT_EQ(s.Window().PixelAt(72, 72), s.Root->Color) << "outside A";
  s.A->SetClipChildren(false);
  s.Pump();
  EXPECT_EQ(s.Window().PixelAt(72, 72), kGreen);
}

// What lies below a parent shows through a ClipParent child, however the
// child came to be one and to be there.
TEST(VisualPainting, AClipParentChildCutsItselfOutOfItsParent) {
  NestedBoxes s;
  s.B->Color = 0;  // paints nothing of its own
  // Repaints the whole root and reads (60, 60), which lies inside B. B paints nothing of its own,
  // so the pixel is A's red unless B cuts itself out of A, showing the root.
  const auto underB = [&s] {
    s.Root->Repaint();
    s.Pump();
    return s.Window().PixelAt(60, 60);
  };
  EXPECT_EQ(underB(), kRed);
  s.B->SetClipParent(true);
  EXPECT_EQ(underB(), s.Root->Color);
  s.B->SetParent(nullptr);
  EXPECT_EQ(underB(), kRed);
  s.A->AddObject(s.B);
  EXPECT_EQ(underB(), s.Root->Color);
  s.B->SetClipParent(false);
  EXPECT_EQ(underB(), kRed);
  s.B->SetClipParent(true);
  s.B->Free();
  EXPECT_EQ(underB(), kRed);
}

TEST(VisualPainting, OpacityMultipliesDownTheTree) {
  NestedBoxes s;
  s.Root->Color = 0xFF000000;
  s.A->SetOpacity(0.5f);
  s.Root->Repaint();
  s.Pump();
  // (57, 57) lies in B (green 0xAA) over a black root, and B takes A's 0.5, so the green channel
  // (bits 8..15) should come out near 0x55, within 2.
  const uint32_t pixel = s.Window().PixelAt(57, 57);
  EXPECT_NEAR(int((pixel >> 8) & 0xFF), 0xAA / 2, 2) << std::hex << pixel;
}

TEST(VisualTriggers, AHoverTriggerStartsItsAnimationAndTheLeaveTheReverse) {
  NestedBoxes s;
  const auto addFade = [&](const char16_t* trigger, float to) {
    auto* fade = new TvgFloatAnimation(nullptr);
    fade->SetTrigger(trigger);
    fade->SetPropertyName(u"Opacity");
    fade->SetStartFromCurrent(true);
    fade->SetStopValue(to);
    fade->SetDuration(0.2f);
    s.A->AddObject(fade);
  };
  // (52, 52) is inside A but not B, and (150, 140) is outside A; each wait must outlast the 0.2
  // fade so that the stop value is read.
  addFade(u"IsMouseOver=true", 0.25f);
  addFade(u"IsMouseOver=false", 1);
  s.System.MoveMouse({ 52, 52 });
  s.System.Advance(400);
  EXPECT_FLOAT_EQ(s.A->GetOpacity(), 0.25f);
  s.System.MoveMouse({ 150, 140 });
  s.System.Advance(400);
  EXPECT_FLOAT_EQ(s.A->GetOpacity(), 1.0f);
}

// A part that counts the triggers passed on to it.
class TCountingPart : public TTestBox {
 public:
  using TTestBox::TTestBox;
  // Counts each trigger handed to this part before the base handling.
  void StartTriggerAnimation(TvgObject* instance, std::u16string_view trigger) override {
    ++Passed;
    TTestBox::StartTriggerAnimation(instance, trigger);
  }
  int Passed { 0 };
};

// A locked part that does not hit-test passes A's triggers on to what it
// holds, however it came to hold it or to be such a part since the last
// trigger; a part with nothing to reach is passed over. The part, which
// does not hit-test, starts unlocked and empty.
TEST(VisualTriggers, TriggersPassThroughLockedPartsAsTheyAreNow) {
  using TStep = std::function<void(TvgVisualObject & part, TTriggerLog & log)>;
  // Before runs before a first enter and leave of A, Change after it, and Fired lists what the log
  // records on the next enter. It is either A's mouse-over trigger or nothing.
  struct Case {
    const char* Name;
    TStep Before;  // before a first trigger
    TStep Change;  // between it and the one watched
    std::vector<std::string> Fired;
  };
  const TStep nothing = [](TvgVisualObject&, TTriggerLog&) {};
  const TStep lock = [](TvgVisualObject& part, TTriggerLog&) { part.SetLocked(true); };
  const TStep hold = [](TvgVisualObject& part, TTriggerLog& log) { part.AddObject(&log); };
  const std::vector<std::string> fired = { "A:IsMouseOver=true" };
  const Case cases[] = {
    { "a log put into a passing part", lock, hold, fired },
    { "a part that holds a log locked", hold, lock, fired },
    { "a part that holds a log locked through Lock", hold, [](TvgVisualObject& part, TTriggerLog&) { part.Lock(); },
      fired },
    { "a passing part that hit-tests again",
      [](TvgVisualObject& part, TTriggerLog& log) {
        part.SetLocked(true);
        part.AddObject(&log);
      },
      [](TvgVisualObject& part, TTriggerLog&) { part.SetHitTest(true); },
      {} },
    { "a locked part that holds a log stops hit-testing",
      [](TvgVisualObject& part, TTriggerLog& log) {
        part.SetHitTest(true);
        part.SetLocked(true);
        part.AddObject(&log);
      },
      [](TvgVisualObject& part, TTriggerLog&) { part.SetHitTest(false); }, fired },
    { "a log in a passing child of a passing part", lock,
      [](TvgVisualObject& part, TTriggerLog& log) {
        auto* inner = new TTestBox(nullptr);
        inner->SetLocked(true);
        inner->SetHitTest(false);
        part.AddObject(inner);
        inner->AddObject(&log);
      },
      fired },
    { "a log taken out of a passing part",
      [](TvgVisualObject& part, TTriggerLog& log) {
        part.SetLocked(true);
        part.AddObject(&log);
      },
      [](TvgVisualObject&, TTriggerLog& log) { log.SetParent(nullptr); },
      {} },
    { "a log put into A itself", nothing,
      [](TvgVisualObject& part, TTriggerLog& log) { part.GetParent()->AddObject(&log); }, fired },
    { "a log joining another in a passing part",
      [](TvgVisualObject& part, TTriggerLog&) {
        part.SetLocked(true);
        part.AddObject(new TTriggerLog(nullptr));
      },
      hold, fired },
    { "one of two logs in a passing part freed",
      [](TvgVisualObject& part, TTriggerLog& log) {
        part.SetLocked(true);
        part.AddObject(new TTriggerLog(nullptr));
        part.AddObject(&log);
      },
      [](TvgVisualObject& part, TTriggerLog&) { part.GetChild(0)->Free(); }, fired },
    { "nothing changed", nothing, nothing, {} },
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.Name);
    NestedBoxes s;
    // Parts of no size: the pointer never hits them, only A.
    auto* part = new TCountingPart(nullptr);
    part->SetBounds(0, 0, 0, 0);
    part->SetHitTest(false);
    s.A->AddObject(part);
    auto* empty = new TCountingPart(nullptr);
    empty->SetBounds(0, 0, 0, 0);
    empty->SetLocked(true);
    empty->SetHitTest(false);
    s.A->AddObject(empty);
    auto* log = new TTriggerLog(nullptr);
    c.Before(*part, *log);
    // Entering and leaving A gives a first trigger under the Before state, so Change works on a
    // part that has already passed triggers on.
    s.System.MoveMouse({ 52, 52 });  // the first trigger
    s.System.MoveMouse({ 150, 140 });
    s.Pump();
    c.Change(*part, *log);
    log->Fired.clear();
    s.System.MoveMouse({ 52, 52 });
    s.Pump();
    EXPECT_EQ(log->Fired, c.Fired);
    EXPECT_EQ(empty->Passed, 0) << "a part with nothing to reach";
    // The log is freed here only when nothing holds it, as when it was never added or was taken
    // out.
    if (!log->GetParent()) log->Free();
  }
}

TEST(VisualHints, TheHintComesFromTheObjectUnderThePoint) {
  NestedBoxes s;
  // Only B shows hints; A has text but ShowHint is not set, so a point over A alone gives no hint
  // and clears the text.
  s.B->SetHint(u"inner");
  s.B->SetShowHint(true);
  s.A->SetHint(u"outer");
  UnicodeString text;
  platform::IntRect rect;
  EXPECT_TRUE(s.Scene->GetHintAt({ 58, 58 }, text, rect));
  EXPECT_EQ(text, u"inner");
  // The hint rectangle is B's scene rectangle, 55..65 on both axes.
  EXPECT_EQ(rect, (platform::IntRect { 55, 55, 65, 65 }));
  EXPECT_FALSE(s.Scene->GetHintAt({ 52, 52 }, text, rect)) << "A does not show hints";
  EXPECT_TRUE(text.empty());
}

}  // namespace
}  // namespace scene::testing

#include "scene/animation/TvgAniThread.h"

namespace scene::testing {
namespace {

// The flush of an embedded scene: what its host is shown.
class FlushLog : public TObject {
 public:
  // Records how many flushes came and the first pixel of the embedded scene's buffer, its top-left
  // corner.
  void Flush(TObject* sender) {
    ++Flushes;
    Corner = static_cast<TvgCustomScene*>(sender)->GetCanvas()->GetBufferBits()[0];
  }
  int Flushes { 0 };
  uint32_t Corner { 0 };
};

TEST(EmbeddedScene, RequestsOfATurnEndInOneFlushOfThePaintedBuffer) {
  platform::HeadlessWindowSystem system;
  platform::ScopedWindowSystem timers(system);
  RegisterSceneTestClasses();
  FlushLog log;
  TvgScene scene(nullptr);
  auto* root = new TTestBox(nullptr);
  scene.AddObject(root);
  // The embedded scene sizes its root to 30 x 20; a repaint of the root and an added update
  // rectangle in the same turn must end in a single flush whose corner holds the root's colour.
  scene.CreateEmbedded(30, 20, TNotifyEvent::Bind<&FlushLog::Flush>(&log));
  EXPECT_EQ(root->GetWidth(), 30);
  root->Repaint();
  scene.AddUpdateRect({ 0, 0, 5, 5 });
  system.Advance(5);
  EXPECT_EQ(log.Flushes, 1);
  EXPECT_EQ(log.Corner, root->Color);
}

TEST(AnimationClock, GoesWithTheLastSceneAndComesBackWithTheNextAnimation) {
  platform::HeadlessWindowSystem system;
  platform::ScopedWindowSystem timers(system);
  RegisterSceneTestClasses();
  const auto startFade = [](TvgScene& scene) {
    auto* root = new TTestBox(nullptr);
    scene.AddObject(root);
    auto* fade = new TvgFloatAnimation(nullptr);
    fade->SetPropertyName(u"Opacity");
    fade->SetStopValue(0);
    fade->SetDuration(1);
    root->AddObject(fade);
    fade->Start();
  };
  {
    TvgScene first(nullptr);
    TvgScene second(nullptr);
    startFade(first);
    // A running fade in either of two scenes brings the clock up.
    ASSERT_NE(GetAniThread(), nullptr);
  }
  // With both scenes gone at the block's end, the clock goes too, though the second scene had no
  // animation.
  EXPECT_EQ(GetAniThread(), nullptr);
  TvgScene next(nullptr);
  startFade(next);
  // A fade started in a new scene brings the clock back.
  EXPECT_NE(GetAniThread(), nullptr);
}

}  // namespace
}  // namespace scene::testing
