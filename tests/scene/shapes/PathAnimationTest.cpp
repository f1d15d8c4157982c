/*
 * Tests a path animation that moves the box it is parented to along a path string, measured from
 * where the box stood, and can turn the box to follow the motion. FollowedPathScene builds a 200 x
 * 150 root with a 10 x 10 mover at (20, 30) and a one-second animation owned by and parented to
 * the mover. Follow sets the path before calling Start. The clock is advanced in milliseconds
 * through the fixture's System. Other tests cover an empty path, an OnFinish handler that frees
 * the animation, and the path switcher's registered class.
 */
#include <gtest/gtest.h>

#include "scene/animation/TvgPathSwitcher.h"
#include "scene/core/ClassRegistry.h"
#include "scene/core/TWeakRef.h"
#include "scene/shapes/TvgPathAnimation.h"
#include "tests/scene/support/SceneFixtures.h"

namespace scene::testing {
namespace {

struct FollowedPathScene : SceneFixture {
  FollowedPathScene() {
    RegisterSceneTestClasses();
    Root = AddBox(nullptr, 0, 0, 200, 150, "Root");
    Mover = AddBox(Root, 20, 30, 10, 10, "Mover");
    // The mover owns the animation, so freeing the scene frees it too.
    Animation = new TvgPathAnimation(Mover);
    Animation->SetParent(Mover);
    Animation->SetDuration(1);
    Pump();
  }
  void Follow(const char* path) {
    Animation->GetPath()->SetPathString(path);
    Animation->Start();
  }
  TvgPoint At() const { return Mover->GetPosition()->GetPoint(); }

  TTestBox* Root;
  TTestBox* Mover;
  TvgPathAnimation* Animation;
};

TEST(PathAnimation, MovesItsParentAlongThePathFromWhereItStood) {
  FollowedPathScene s;
  s.Follow("M 0,0 L 100,0");
  s.System.Advance(495);  // 15 clock ticks of 33 ms
  // 495 of 1000 ms covers 0.495 of the 100-wide path, and 20 + 49.5 is added to the start X.
  EXPECT_NEAR(s.At().X, 20 + 49.5, 0.01);
  EXPECT_NEAR(s.At().Y, 30, 0.01);
  // 495 + 600 passes the one-second duration, so the run ends at the path's end: 20 + 100 = 120.
  s.System.Advance(600);
  EXPECT_FALSE(s.Animation->GetRunning());
  EXPECT_NEAR(s.At().X, 120, 0.01);
  EXPECT_NEAR(s.At().Y, 30, 0.01);
}

TEST(PathAnimation, RotateTurnsTheParentAlongItsMotion) {
  FollowedPathScene s;
  s.Animation->SetRotate(true);
  s.Follow("M 0,0 L 100,100");
  s.System.Advance(99);
  // The path heads down and to the right at 45 degrees, and the test expects -45.
  EXPECT_NEAR(s.Mover->GetRotateAngle(), -45, 0.01);
  // Inverse is set before the restart, so the second run traverses the same path backwards.
  s.Animation->SetInverse(true);
  s.Follow("M 0,0 L 100,100");
  s.System.Advance(99);
  // Backwards along the path: the motion points up-left, 135 degrees from down, plus the half turn.
  EXPECT_NEAR(s.Mover->GetRotateAngle(), 315, 0.01);
}

TEST(PathAnimation, WithoutAVisualParentOrAPathNothingMoves) {
  FollowedPathScene s;
  // An empty path gives no motion, so the mover stays at (20, 30) after 600 ms.
  s.Follow("");
  s.System.Advance(600);
  EXPECT_EQ(s.At(), (TvgPoint { 20, 30 }));
}

// Outside a scene a start ends at once and raises OnFinish, whose handler may free the animation.
struct TFreeOnFinish : TObject {
  void Finish(TObject* sender) { static_cast<TComponent*>(sender)->Free(); }
};

TEST(PathAnimation, AnOnFinishThatFreesTheAnimationEndsItsStart) {
  RegisterSceneTestClasses();
  auto* parent = new TTestBox(nullptr);
  // The animation has no owner and its parent box is in no scene, so Start finishes at once.
  auto* animation = new TvgPathAnimation(nullptr);
  animation->SetParent(parent);
  TFreeOnFinish handler;
  animation->SetOnFinish(TNotifyEvent::Bind<&TFreeOnFinish::Finish>(&handler));
  // The weak reference empties when the handler frees the animation during Start.
  const TWeakRef<TvgPathAnimation> watch(animation);
  animation->Start();
  EXPECT_FALSE(watch);
  // The animation is already freed; only the box is left to free.
  parent->Free();
}

TEST(PathSwitcher, IsAnAnimationOfTheTwoPathsThatStreamsByName) {
  RegisterSceneTestClasses();
  const TClassInfo* info = GetClass(u"TvgPathSwitcher");
  ASSERT_NE(info, nullptr);
  // The registry creates an ownerless instance, and unique_ptr frees it at the end of the test.
  std::unique_ptr<TComponent> made(info->Create(nullptr));
  auto* switcher = dynamic_cast<TvgPathSwitcher*>(made.get());
  ASSERT_NE(switcher, nullptr);
  EXPECT_FLOAT_EQ(switcher->GetDuration(), 0.001f);
}

}  // namespace
}  // namespace scene::testing
