/*
 * Checks the value objects TvgBounds, TvgPosition and TvgTransform: when they fire OnChange, what
 * their geometry helpers compute and how Assign copies them. A ChangeCounter counts notifications
 * and records the sender. Apply runs a point through a matrix as a homogeneous vector, so the
 * matrix tests can compare plain points.
 */
#include <gtest/gtest.h>

#include "platform/base/Exceptions.h"
#include "scene/core/TvgBounds.h"
#include "scene/core/TvgPosition.h"
#include "scene/core/TvgTransform.h"
#include "tests/scene/support/ChangeCounter.h"

using namespace scene;
using testing_support::ChangeCounter;

namespace {

TvgPoint Apply(const TvgMatrix& m, TvgPoint p) { return vgPointFromVector(vgVectorTransform(vgVector(p), m)); }

}  // namespace

TEST(Bounds, ChangesAreToldOnlyWhenReal) {
  ChangeCounter counter;
  TvgBounds bounds({ 1, 2, 3, 4 });
  bounds.SetOnChange(counter.Handler());
  // Setting the same rect or the same side is not a change, so the counter stays at 0.
  bounds.SetRect({ 1, 2, 3, 4 });
  bounds.SetLeft(1);
  EXPECT_EQ(counter.count, 0);
  bounds.SetRect({ 2, 2, 2, 2 });
  EXPECT_EQ(counter.count, 1);
  EXPECT_EQ(counter.lastSender, &bounds);
  bounds.SetBottom(7);
  EXPECT_EQ(counter.count, 2);
  EXPECT_EQ(bounds.GetRect(), (TvgRect { 2, 2, 2, 7 }));
  // The default value is still the rect given to the constructor after later edits.
  EXPECT_EQ(bounds.GetDefaultValue(), (TvgRect { 1, 2, 3, 4 }));
}

TEST(Bounds, MarginsAndPadding) {
  TvgBounds margins({ 2, 3, 4, 5 });
  // MarginRect moves each side inward by its margin, so {0,0,100,50} with {2,3,4,5} gives
  // {2,3,96,45}; PaddinRect moves each side outward.
  EXPECT_EQ(margins.MarginRect({ 0, 0, 100, 50 }), (TvgRect { 2, 3, 96, 45 }));
  EXPECT_EQ(margins.PaddinRect({ 0, 0, 100, 50 }), (TvgRect { -2, -3, 104, 55 }));
  EXPECT_FALSE(margins.MarginEmpty());
  EXPECT_FALSE(margins.Empty());
  // Width is Right minus Left of the bounds themselves: 4 - 2.
  EXPECT_FLOAT_EQ(margins.Width(), 2);
  TvgBounds zero;
  EXPECT_TRUE(zero.MarginEmpty());
  EXPECT_TRUE(zero.Empty());
}

TEST(Bounds, AssignCopiesFromBoundsOnly) {
  ChangeCounter counter;
  TvgBounds target, source({ 5, 6, 7, 8 });
  target.SetOnChange(counter.Handler());
  target.Assign(&source);
  // The second Assign copies equal values, so only the first one notifies.
  target.Assign(&source);
  EXPECT_EQ(target.GetRect(), source.GetRect());
  EXPECT_EQ(counter.count, 1);
  TvgPosition position;
  // Assign takes only another TvgBounds; a position throws.
  EXPECT_THROW(target.Assign(&position), platform::EConvertError);
}

TEST(Position, SetPointAlwaysTells) {
  ChangeCounter counter;
  TvgPosition position({ 3, 4 });
  position.SetOnChange(counter.Handler());
  position.SetX(3);
  EXPECT_EQ(counter.count, 0);
  // Unlike SetX with the same value, SetPoint notifies even when the point is unchanged.
  position.SetPoint({ 3, 4 });
  EXPECT_EQ(counter.count, 1);
  // Reflecting across the unit Y vector negates Y: (3,4) becomes (3,-4).
  position.Reflect(vgVector(0, 1, 1));
  EXPECT_EQ(position.GetPoint(), (TvgPoint { 3, -4 }));
  EXPECT_EQ(counter.count, 2);
  position.Reflect(vgVector(0, 2, 1));  // not of unit length: the same formula
  EXPECT_EQ(position.GetPoint(), (TvgPoint { 3, 28 }));
  EXPECT_FALSE(position.Empty());
  EXPECT_EQ(position.GetVector(), vgVector(3, 28, 1));
}

TEST(Transform, MatrixFollowsItsParts) {
  ChangeCounter counter;
  TvgTransform transform;
  transform.SetOnChange(counter.Handler());
  EXPECT_EQ(transform.GetMatrix(), IdentityMatrix);
  transform.GetScale()->SetPoint({ 2, 2 });
  transform.GetPosition()->SetPoint({ 10, 0 });
  EXPECT_EQ(counter.count, 2);
  // Scale comes before translation: (1,1) scaled by 2 is (2,2), then moved by 10 to (12,2).
  EXPECT_EQ(Apply(transform.GetMatrix(), { 1, 1 }), (TvgPoint { 12, 2 }));
  transform.SetRotateAngle(90);
  // Setting the same angle again is no change, so there is only one more notification.
  transform.SetRotateAngle(90);
  EXPECT_EQ(counter.count, 3);
  // Rotation sits between scale and translation: (1,0) scales to (2,0), turns 90 degrees to (0,2),
  // then moves to (10,2).
  const TvgPoint turned = Apply(transform.GetMatrix(), { 1, 0 });
  EXPECT_NEAR(turned.X, 10, 1e-5);
  EXPECT_NEAR(turned.Y, 2, 1e-5);
  transform.GetRotateCenter()->SetPoint({ 7, 7 });  // carried only
  const TvgPoint same = Apply(transform.GetMatrix(), { 1, 0 });
  EXPECT_NEAR(same.X, 10, 1e-5);

  ChangeCounter copyCounter;
  TvgTransform copy;
  copy.SetOnChange(copyCounter.Handler());
  // Assign copies every part but notifies the copy only once.
  copy.Assign(&transform);
  EXPECT_EQ(copyCounter.count, 1);
  EXPECT_FLOAT_EQ(copy.GetRotateAngle(), 90);
  EXPECT_EQ(copy.GetRotateCenter()->GetPoint(), (TvgPoint { 7, 7 }));
  EXPECT_EQ(copy.GetMatrix(), transform.GetMatrix());
}
