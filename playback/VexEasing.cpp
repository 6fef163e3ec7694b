/*
 * Turns a moment between two times into a value between two endpoints. CallValue settles the
 * moments at or outside the ends itself, scales the rest to a fraction t and passes it to Curve,
 * which packs the settings into a TCurveParams and picks a formula by mode. Eight families go
 * through FamilyIn, FamilyOut and FamilyInOut; bounce, elastic and the custom curves have helpers
 * or formulas of their own. Nothing is cached or changed between calls.
 */
#include "playback/VexEasing.h"

#include <algorithm>
#include <cmath>
#include <numbers>

namespace {

constexpr double kPi = std::numbers::pi;

struct TCurveParams {
  double s, A, P;
};

// Four parabolas that meet at b. As 7.5625 is 2.75 squared, the first reaches b at x = 1 / 2.75,
// and the others return to b at both their edges. A scales how deep they dip between: at x = 1.5 /
// 2.75 the result is b - A / 4, so 0.675 for b = 1 and A = 1.3.
double BounceCore(double b, double x, double A) {
  if (x == 1) return b;
  if (x < 1 / 2.75) return b * 7.5625 * x * x;
  if (x < 2 / 2.75) {
    const double u = x - 1.5 / 2.75;
    return b - A * (1 - (7.5625 * u * u + 0.75));
  }
  if (x < 2.5 / 2.75) {
    const double u = x - 2.25 / 2.75;
    return b - A * (1 - (7.5625 * u * u + 0.9375));
  }
  const double u = x - 2.625 / 2.75;
  return b - A * (1 - (7.5625 * u * u + 0.984375));
}

double ElasticIn(double c, double b, double x, const TCurveParams& p) {
  if (x == 0) return b;
  if (x == 1) return b + c;
  double q, a;
  // An amplitude below the change would put asin's argument outside -1..1, so the change itself
  // serves as amplitude. Otherwise the phase q is chosen so that the wave meets b + c at x = 1.
  if (std::fabs(c) > p.A) {
    q = p.P / 4;
    a = c;
  } else {
    q = std::asin(c / p.A) * p.P / kPi;
    a = p.A;
  }
  return b - a * std::pow(2.0, 10 * (x - 1)) * std::sin(((x - 1) - q) * kPi / p.P);
}

double ElasticOut(double c, double x, const TCurveParams& p) {
  if (x == 0) return 0;
  if (x == 1) return c;
  double q, a;
  if (p.A >= c) {
    q = std::asin(c / p.A) * p.P / kPi;
    a = p.A;
  } else {
    q = p.P / 4;
    a = c;
  }
  return c + a * std::pow(2.0, -10 * x) * std::sin((x - q) * kPi / p.P);
}

double ElasticInOut(double t, const TCurveParams& p) {
  if (t == 0) return 0;
  const double x = 2 * t;
  if (x == 2) return 1;
  double q, a;
  if (p.A >= 1) {
    q = std::asin(1 / p.A) * p.P / kPi;
    a = p.A;
  } else {
    q = p.P / 4;
    a = 1;
  }
  const double g = x - 1;
  if (x >= 1) return a * std::pow(2.0, -10 * g) * std::sin((g - q) * kPi / p.P) * 0.5 + 1;
  return -0.5 * a * std::pow(2.0, 10 * g) * std::sin((g - q) * kPi / p.P);
}

double SCurve(double t) { return std::sin(t * kPi / 2 - kPi / 2) / 2 + 0.5; }
// Full weight up to x = 0.15, none from 0.65, and a straight ramp between: at 0.4 it is 0.5, so
// em_CurveIn there is the mean of SCurve and the straight line.
double Weight(double x) { return std::clamp(1.3 - 2 * x, 0.0, 1.0); }

// The in and out forms of the eight families whose out-in form is built from them.
double FamilyIn(int family, double t, const TCurveParams& p) {
  switch (family) {
    case 0:  // Back
      return t * t * ((p.s + 1) * t - p.s);
    case 1:  // Circ
      return 1 - std::sqrt(1 - t * t);
    case 2:  // Cubic
      return t * t * t;
    case 3:  // Expo
      // The power is still 2^-10, about 0.00098, at t = 0; taking off 0.001 brings the start close
      // to zero.
      return std::pow(2.0, 10 * (t - 1)) - 0.001;
    case 4:  // Quad
      return t * t;
    case 5:  // Quart
      return t * t * t * t;
    case 6:  // Quint
      return t * t * t * t * t;
    default:  // Sine
      return 1 - std::cos(t * kPi / 2);
  }
}

double FamilyOut(int family, double t, const TCurveParams& p) {
  const double u = t - 1;
  switch (family) {
    case 0:
      return u * u * ((p.s + 1) * u + p.s) + 1;
    case 1:
      return std::sqrt(1 - u * u);
    case 2:
      return u * u * u + 1;
    case 3:
      return (1 - std::pow(2.0, -10 * t)) * 1.001;
    case 4:
      return -t * (t - 2);
    case 5:
      return -(u * u * u * u - 1);
    case 6:
      return u * u * u * u * u + 1;
    default:
      return std::sin(t * kPi / 2);
  }
}

double FamilyInOut(int family, double t, const TCurveParams& p) {
  const double c = 2 * t;
  // The second half runs on d, from -1 up to 0, as the first runs on c from 0 to 1. Cubic gives
  // 0.0625 at t = 0.25 and 0.9375 at t = 0.75.
  const double d = c - 2;
  switch (family) {
    case 0: {
      const double k = 1.525 * p.s;
      if (c < 1) return c * c * ((k + 1) * c - k) / 2;
      return (d * d * ((k + 1) * d + k) + 2) / 2;
    }
    case 1:
      if (c < 1) return -(std::sqrt(1 - c * c) - 1) / 2;
      return (std::sqrt(1 - d * d) + 1) / 2;
    case 2:
      if (c < 1) return c * c * c / 2;
      return (d * d * d + 2) / 2;
    case 3:
      if (c < 1) return std::pow(2.0, 10 * (c - 1)) * 0.5 - 0.0005;
      return (2 - std::pow(2.0, -10 * (c - 1))) * 0.50025;
    case 4: {
      if (c < 1) return c * c / 2;
      const double b = c - 1;
      return -(b * (b - 2) - 1) / 2;
    }
    case 5:
      if (c < 1) return c * c * c * c / 2;
      return -(d * d * d * d - 2) / 2;
    case 6:
      if (c < 1) return c * c * c * c * c / 2;
      return (d * d * d * d * d + 2) / 2;
    default:
      return -(std::cos(kPi * t) - 1) / 2;
  }
}

}  // namespace

float TVexEasing::Curve(double t) const {
  const TCurveParams p{mOvershoot, mAmplitude, mPeriod};
  const int mode = int(mMode);
  double e = t;
  // Modes 1..36 are eight families of four forms; Bounce (5..8) has its own rules, Elastic and
  // the custom curves follow.
  if (mode >= em_BackIn && mode <= em_SineOutIn && !(mode >= em_BounceIn && mode <= em_BounceOutIn)) {
    int family = (mode - 1) / 4;  // 0 Back, 1 Bounce, 2 Circ, ... 8 Sine
    // Bounce is left out of the family switches, so the families after it move down by one.
    // CubicInOut is mode 15: 14 / 4 gives 3, which becomes 2, and 14 % 4 gives 2, the in-out form.
    // The enum's order must keep matching these switches.
    family -= family > 1 ? 1 : 0;
    switch ((mode - 1) % 4) {
      case 0:
        e = FamilyIn(family, t, p);
        break;
      case 1:
        e = FamilyOut(family, t, p);
        break;
      case 2:
        e = FamilyInOut(family, t, p);
        break;
      default:
        // The out form fills the lower half and the in form the upper, meeting at 0.5: Quad gives
        // 0.375 at t = 0.25 and 0.625 at 0.75.
        e = t < 0.5 ? FamilyOut(family, 2 * t, p) / 2 : FamilyIn(family, 2 * t - 1, p) / 2 + 0.5;
        break;
    }
    return float(e);
  }
  switch (mode) {
    case em_BounceOut:
      e = BounceCore(1, t, p.A);
      break;
    case em_BounceIn:
      e = 1 - BounceCore(1, 1 - t, p.A);
      break;
    case em_BounceInOut:
      e = t < 0.5 ? (1 - BounceCore(1, 1 - 2 * t, p.A)) / 2 : BounceCore(1, 2 * t - 1, p.A) / 2 + 0.5;
      break;
    case em_BounceOutIn:
      e = t < 0.5 ? BounceCore(0.5, 2 * t, p.A) : 1 - BounceCore(0.5, 2 - 2 * t, p.A);
      break;
    case em_ElasticIn:
      e = ElasticIn(1, 0, t, p);
      break;
    case em_ElasticOut:
      e = ElasticOut(1, t, p);
      break;
    case em_ElasticInOut:
      e = ElasticInOut(t, p);
      break;
    case em_ElasticOutIn:
      e = t < 0.5 ? ElasticOut(0.5, 2 * t, p) : ElasticIn(0.5, 0.5, 2 * t - 1, p);
      break;
    case em_CurveIn:
      e = SCurve(t) * Weight(t) + t * (1 - Weight(t));
      break;
    case em_CurveOut:
      e = SCurve(t) * Weight(1 - t) + t * (1 - Weight(1 - t));
      break;
    case em_CurveSine:
      e = std::sin(kPi * t - kPi / 2) + 0.5;
      break;
    case em_CurveCosine:
      e = std::cos(kPi * t - kPi / 2) + 0.5;
      break;
    default:  // em_Linear and anything outside the table
      break;
  }
  return float(e);
}

float TVexEasing::CallValue(float time, float startTime, float endTime, float startValue, float endValue) const {
  // These two tests also keep an empty time span from reaching the division below.
  if (time <= startTime) return startValue;
  if (time >= endTime) return endValue;
  const float d = endValue - startValue;
  if (d == 0) return startValue;
  const float t = (time - startTime) / (endTime - startTime);
  return startValue + d * Curve(t);
}
