/*
 * Computes the easing curves that turn elapsed time t into a value running from b to b+c over
 * duration d. Each curve comes in In, Out and InOut forms. The four polynomial curves share one
 * helper, and bounce builds its In form by mirroring Out. vgEase evaluates the chosen curve with
 * b=0 and c=1 to give an animation's progress.
 */
#include "scene/animation/Easing.h"

#include <cmath>
#include <numbers>

namespace scene {

namespace {

constexpr double kPi = std::numbers::pi;

// The polynomial curves differ only in their power: In rises as u^n, Out is In
// mirrored about the middle, InOut joins a half of each.
double Power(double t, double b, double c, double d, int n, TvgAnimationType type) {
  // std::abs lets one Out formula serve both even and odd powers. Worked: quadratic with d=2, t=1
  // gives 0.25c for In and 0.75c for Out. InOut at t=1.5 has h=1.5 and gives c/2*(2-0.25)=0.875c.
  switch (type) {
    case TvgAnimationType::vgAnimationIn: return b + c * std::pow(t / d, n);
    case TvgAnimationType::vgAnimationOut: return b + c * (1 - std::pow(std::abs(t / d - 1), n));
    case TvgAnimationType::vgAnimationInOut: {
      const double h = t / (d / 2);
      if (h < 1) return b + c / 2 * std::pow(h, n);
      return b + c / 2 * (2 - std::pow(std::abs(h - 2), n));
    }
  }
  return b;
}

// Four parabolas, each touching b+c at its ends. 7.5625 is 2.75 squared, so the first segment
// reaches 1 at u=1/2.75. Worked: at u=1 the last segment gives 7.5625*(0.125/2.75)^2+0.984375 =
// 0.015625+0.984375 = 1.
double BounceOut(double t, double b, double c, double d) {
  double u = t / d;
  if (u < 1 / 2.75) return b + c * 7.5625 * u * u;
  if (u < 2 / 2.75) {
    u -= 1.5 / 2.75;
    return b + c * (7.5625 * u * u + 0.75);
  }
  if (u < 2.5 / 2.75) {
    u -= 2.25 / 2.75;
    return b + c * (7.5625 * u * u + 0.9375);
  }
  u -= 2.625 / 2.75;
  return b + c * (7.5625 * u * u + 0.984375);
}

// This is Out run backwards in time and flipped, so the small bounces come first and the curve
// still ends at b+c.
double BounceIn(double t, double b, double c, double d) { return c - BounceOut(d - t, 0, c, d) + b; }

}  // namespace

double vgInterpolateLinear(double t, double b, double c, double d) { return b + c * t / d; }

double vgInterpolateQuad(double t, double b, double c, double d, TvgAnimationType type) {
  return Power(t, b, c, d, 2, type);
}

double vgInterpolateCubic(double t, double b, double c, double d, TvgAnimationType type) {
  return Power(t, b, c, d, 3, type);
}

double vgInterpolateQuart(double t, double b, double c, double d, TvgAnimationType type) {
  return Power(t, b, c, d, 4, type);
}

double vgInterpolateQuint(double t, double b, double c, double d, TvgAnimationType type) {
  return Power(t, b, c, d, 5, type);
}

double vgInterpolateSine(double t, double b, double c, double d, TvgAnimationType type) {
  const double u = t / d;
  switch (type) {
    case TvgAnimationType::vgAnimationIn: return b + c - c * std::cos(u * kPi / 2);
    case TvgAnimationType::vgAnimationOut: return b + c * std::sin(u * kPi / 2);
    case TvgAnimationType::vgAnimationInOut: return b - c / 2 * (std::cos(kPi * u) - 1);
  }
  return b;
}

double vgInterpolateExpo(double t, double b, double c, double d, TvgAnimationType type) {
  const double u = t / d;
  switch (type) {
    // At u=0, 2^(10(u-1)) is 2^-10, about 0.001, not 0, so the ends are pinned to exactly b and
    // b+c. Worked: In at u=0.5 gives b+c*2^-5 = b+0.03125c.
    case TvgAnimationType::vgAnimationIn: return t == 0 ? b : b + c * std::exp2(10 * (u - 1));
    case TvgAnimationType::vgAnimationOut: return t == d ? b + c : b + c * (1 - std::exp2(-10 * u));
    case TvgAnimationType::vgAnimationInOut: {
      if (t == 0) return b;
      if (t == d) return b + c;
      const double h = t / (d / 2);
      if (h < 1) return b + c / 2 * std::exp2(10 * (h - 1));
      return b + c / 2 * (2 - std::exp2(-10 * (h - 1)));
    }
  }
  return b;
}

double vgInterpolateCirc(double t, double b, double c, double d, TvgAnimationType type) {
  // These are quarter-circle arcs. For u outside 0..1 the square root gets a negative argument and
  // the result is NaN.
  const double u = t / d;
  switch (type) {
    case TvgAnimationType::vgAnimationIn: return b - c * (std::sqrt(1 - u * u) - 1);
    case TvgAnimationType::vgAnimationOut: return b + c * std::sqrt(1 - (u - 1) * (u - 1));
    case TvgAnimationType::vgAnimationInOut: {
      const double h = t / (d / 2);
      if (h < 1) return b - c / 2 * (std::sqrt(1 - h * h) - 1);
      const double g = h - 2;
      return b + c / 2 * (std::sqrt(1 - g * g) + 1);
    }
  }
  return b;
}

double vgInterpolateBounce(double t, double b, double c, double d, TvgAnimationType type) {
  switch (type) {
    case TvgAnimationType::vgAnimationIn: return BounceIn(t, b, c, d);
    case TvgAnimationType::vgAnimationOut: return BounceOut(t, b, c, d);
    case TvgAnimationType::vgAnimationInOut:
      // Each half runs its bounce on doubled time at half height. At t=d/2 the first half reaches
      // c/2 and the second starts at BounceOut(0)+c/2 = c/2, so the halves meet.
      if (t < d / 2) return b + 0.5 * BounceIn(2 * t, 0, c, d);
      return b + 0.5 * BounceOut(2 * t - d, 0, c, d) + 0.5 * c;
  }
  return b;
}

double vgInterpolateBack(double t, double b, double c, double d, double s, TvgAnimationType type) {
  // s scales how far the curve passes beyond its range. In at u=1 gives (s+1)-s = 1, so the curve
  // still ends at b+c. Only InOut multiplies s by 1.525.
  if (s == 0) s = 1.70158;
  const double u = t / d;
  switch (type) {
    case TvgAnimationType::vgAnimationIn: return b + c * u * u * ((s + 1) * u - s);
    case TvgAnimationType::vgAnimationOut: {
      const double v = u - 1;
      return b + c * (v * v * ((s + 1) * v + s) + 1);
    }
    case TvgAnimationType::vgAnimationInOut: {
      s *= 1.525;
      const double h = t / (d / 2);
      if (h < 1) return b + c / 2 * (h * h * ((s + 1) * h - s));
      const double g = h - 2;
      return b + c / 2 * (g * g * ((s + 1) * g + s) + 2);
    }
  }
  return b;
}

double vgInterpolateElastic(double t, double b, double c, double d, double a, double p, TvgAnimationType type) {
  if (t == 0) return b;
  const bool inOut = type == TvgAnimationType::vgAnimationInOut;
  const double u = inOut ? t / (d / 2) : t / d;
  if (u == (inOut ? 2 : 1)) return b + c;
  // The default period is 0.3d, or 0.45d for InOut. An amplitude of 0, or one below |c|, is
  // replaced by c with a quarter-period phase; otherwise the phase comes from asin(c/a).
  if (p == 0) p = d * (inOut ? 0.45 : 0.3);
  double s;
  if (a == 0 || a < std::abs(c)) {
    a = c;
    s = p / 4;
  } else {
    s = p / (2 * kPi) * std::asin(c / a);
  }
  const auto wave = [&](double v) { return std::sin((d * v - s) * 2 * kPi / p); };
  switch (type) {
    case TvgAnimationType::vgAnimationIn: {
      const double v = u - 1;
      return b - a * std::exp2(10 * v) * wave(v);
    }
    // Worked: Out with d=1 at u=0.5 has p=0.3 and s=0.075, and the wave is sin over 1.4167 periods
    // = 0.5. The value is b+c+c/32*0.5, about b+1.0156c, which is past the end.
    case TvgAnimationType::vgAnimationOut: return b + c + a * std::exp2(-10 * u) * wave(u);
    case TvgAnimationType::vgAnimationInOut: {
      const double v = u - 1;
      if (u < 1) return b - 0.5 * a * std::exp2(10 * v) * wave(v);
      return b + c + 0.5 * a * std::exp2(-10 * v) * wave(v);
    }
  }
  return b;
}

double vgEase(TvgInterpolationType interpolation, TvgAnimationType type, double t, double duration) {
  using enum TvgInterpolationType;
  // Zero for s, a and p selects each curve's defaults. The duration must be nonzero for a finite
  // result; NormalizedTime passes only a positive duration or 1.
  switch (interpolation) {
    case vgInterpolationLinear: return vgInterpolateLinear(t, 0, 1, duration);
    case vgInterpolationQuadratic: return vgInterpolateQuad(t, 0, 1, duration, type);
    case vgInterpolationCubic: return vgInterpolateCubic(t, 0, 1, duration, type);
    case vgInterpolationQuartic: return vgInterpolateQuart(t, 0, 1, duration, type);
    case vgInterpolationQuintic: return vgInterpolateQuint(t, 0, 1, duration, type);
    case vgInterpolationSinusoidal: return vgInterpolateSine(t, 0, 1, duration, type);
    case vgInterpolationExponential: return vgInterpolateExpo(t, 0, 1, duration, type);
    case vgInterpolationCircular: return vgInterpolateCirc(t, 0, 1, duration, type);
    case vgInterpolationElastic: return vgInterpolateElastic(t, 0, 1, duration, 0, 0, type);
    case vgInterpolationBack: return vgInterpolateBack(t, 0, 1, duration, 0, type);
    case vgInterpolationBounce: return vgInterpolateBounce(t, 0, 1, duration, type);
  }
  return 0;
}

}  // namespace scene
