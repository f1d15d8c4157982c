#include <gtest/gtest.h>

#include "scene/animation/Easing.h"

namespace scene {
namespace {

using enum TvgInterpolationType;
constexpr auto In = TvgAnimationType::vgAnimationIn;
constexpr auto Out = TvgAnimationType::vgAnimationOut;
constexpr auto InOut = TvgAnimationType::vgAnimationInOut;

TEST(Easing, EveryCurveHasItsShape) {
  struct Case {
    const char* name;
    TvgInterpolationType interpolation;
    TvgAnimationType type;
    double t;
    double expected;
  };
  const Case cases[] = {
    { "linear quarter", vgInterpolationLinear, Out, 0.25, 0.25 },
    { "quad in half", vgInterpolationQuadratic, In, 0.5, 0.25 },
    { "quad out half", vgInterpolationQuadratic, Out, 0.5, 0.75 },
    { "quad in-out quarter", vgInterpolationQuadratic, InOut, 0.25, 0.125 },
    { "quad in-out middle", vgInterpolationQuadratic, InOut, 0.5, 0.5 },
    { "quad in-out three quarters", vgInterpolationQuadratic, InOut, 0.75, 0.875 },
    { "cubic in half", vgInterpolationCubic, In, 0.5, 0.125 },
    { "cubic out half", vgInterpolationCubic, Out, 0.5, 0.875 },
    { "cubic in-out three quarters", vgInterpolationCubic, InOut, 0.75, 0.9375 },
    { "quart in half", vgInterpolationQuartic, In, 0.5, 0.0625 },
    { "quart out half", vgInterpolationQuartic, Out, 0.5, 0.9375 },
    { "quart in-out quarter", vgInterpolationQuartic, InOut, 0.25, 0.03125 },
    { "quint in half", vgInterpolationQuintic, In, 0.5, 0.03125 },
    { "quint out half", vgInterpolationQuintic, Out, 0.5, 0.96875 },
    { "quint in-out three quarters", vgInterpolationQuintic, InOut, 0.75, 0.984375 },
    { "sine in half", vgInterpolationSinusoidal, In, 0.5, 0.29289321881 },
    { "sine out half", vgInterpolationSinusoidal, Out, 0.5, 0.70710678118 },
    { "sine in-out quarter", vgInterpolationSinusoidal, InOut, 0.25, 0.14644660940 },
    { "expo in start", vgInterpolationExponential, In, 0, 0 },
    { "expo in half", vgInterpolationExponential, In, 0.5, 0.03125 },
    { "expo out half", vgInterpolationExponential, Out, 0.5, 0.96875 },
    { "expo out end", vgInterpolationExponential, Out, 1, 1 },
    { "expo in-out quarter", vgInterpolationExponential, InOut, 0.25, 0.015625 },
    { "expo in-out end", vgInterpolationExponential, InOut, 1, 1 },
    { "circ in half", vgInterpolationCircular, In, 0.5, 0.13397459622 },
    { "circ out half", vgInterpolationCircular, Out, 0.5, 0.86602540378 },
    { "circ in-out quarter", vgInterpolationCircular, InOut, 0.25, 0.06698729811 },
    { "back in dips below the start", vgInterpolationBack, In, 0.5, -0.0876975 },
    { "back out overshoots the end", vgInterpolationBack, Out, 0.5, 1.0876975 },
    { "back in-out dips with the larger overshoot", vgInterpolationBack, InOut, 0.25, -0.09968184375 },
    { "elastic in half", vgInterpolationElastic, In, 0.5, -0.015625 },
    { "elastic out half", vgInterpolationElastic, Out, 0.5, 1.015625 },
    { "elastic in-out start", vgInterpolationElastic, InOut, 0, 0 },
    { "bounce out half", vgInterpolationBounce, Out, 0.5, 0.765625 },
    { "bounce out end", vgInterpolationBounce, Out, 1, 1 },
    { "bounce in half", vgInterpolationBounce, In, 0.5, 0.234375 },
    { "bounce in-out middle", vgInterpolationBounce, InOut, 0.5, 0.5 },
  };
  for (const Case& c : cases) EXPECT_NEAR(vgEase(c.interpolation, c.type, c.t, 1), c.expected, 1e-9) << c.name;
}

TEST(Easing, ElasticEndsExactlyAtTheStopValue) {
  EXPECT_EQ(vgInterpolateElastic(0.7, 3, 5, 0.7, 0, 0, Out), 8.0);
  EXPECT_EQ(vgInterpolateElastic(0.7, 3, 5, 0.7, 0, 0, In), 8.0);
  EXPECT_EQ(vgInterpolateElastic(0.7, 3, 5, 0.7, 0, 0, InOut), 8.0);
}

TEST(Easing, BeginChangeDurationAndParametersCount) {
  EXPECT_DOUBLE_EQ(vgInterpolateQuad(1, 10, 20, 2, InOut), 20);  // b + c/2 at d/2
  EXPECT_DOUBLE_EQ(vgInterpolateLinear(1, 10, 20, 4), 15);
  EXPECT_DOUBLE_EQ(vgInterpolateCubic(2, 1, -8, 4, In), 0);
  // An amplitude above the change moves the wave's phase.
  EXPECT_NEAR(vgInterpolateElastic(0.5, 0, 1, 1, 2, 0.3, Out), 0.96875, 1e-9);
  // A larger overshoot dips deeper.
  EXPECT_LT(vgInterpolateBack(0.5, 0, 1, 1, 3, In), vgInterpolateBack(0.5, 0, 1, 1, 0, In));
}

}  // namespace
}  // namespace scene
