#pragma once

#include "scene/core/AnimationTypes.h"

namespace scene {

// The easing curves behind an animation's progress: t is the elapsed time, b
// the value at the start, c the change, d the duration. Overshooting curves
// (back, elastic) leave the range b..b+c on the way.
double vgInterpolateLinear(double t, double b, double c, double d);
double vgInterpolateQuad(double t, double b, double c, double d, TvgAnimationType type);
double vgInterpolateCubic(double t, double b, double c, double d, TvgAnimationType type);
double vgInterpolateQuart(double t, double b, double c, double d, TvgAnimationType type);
double vgInterpolateQuint(double t, double b, double c, double d, TvgAnimationType type);
double vgInterpolateSine(double t, double b, double c, double d, TvgAnimationType type);
double vgInterpolateExpo(double t, double b, double c, double d, TvgAnimationType type);
double vgInterpolateCirc(double t, double b, double c, double d, TvgAnimationType type);
double vgInterpolateBounce(double t, double b, double c, double d, TvgAnimationType type);
// s is the overshoot; 0 selects 1.70158.
double vgInterpolateBack(double t, double b, double c, double d, double s, TvgAnimationType type);
// a is the amplitude and p the period; 0 selects their defaults.
double vgInterpolateElastic(double t, double b, double c, double d, double a, double p, TvgAnimationType type);

// The curve that interpolation names, from 0 to 1 over duration, at time t.
double vgEase(TvgInterpolationType interpolation, TvgAnimationType type, double t, double duration);

}  // namespace scene
