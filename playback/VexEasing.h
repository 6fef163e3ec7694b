#pragma once
// Easing curves: a value moved from a start to an end value between a start and an end time
// along one of 45 named curves (Penner's equations in four compositions per family, plus a few
// custom curves). Arguments and results are single precision; the curves compute in double and
// round their result to float.

#include <cstdint>

enum TVexEasingMode : uint8_t {
  em_Linear,
  em_BackIn,
  em_BackOut,
  em_BackInOut,
  em_BackOutIn,
  em_BounceIn,
  em_BounceOut,
  em_BounceInOut,
  em_BounceOutIn,
  em_CircIn,
  em_CircOut,
  em_CircInOut,
  em_CircOutIn,
  em_CubicIn,
  em_CubicOut,
  em_CubicInOut,
  em_CubicOutIn,
  em_ExpoIn,
  em_ExpoOut,
  em_ExpoInOut,
  em_ExpoOutIn,
  em_QuadIn,
  em_QuadOut,
  em_QuadInOut,
  em_QuadOutIn,
  em_QuartIn,
  em_QuartOut,
  em_QuartInOut,
  em_QuartOutIn,
  em_QuintIn,
  em_QuintOut,
  em_QuintInOut,
  em_QuintOutIn,
  em_SineIn,
  em_SineOut,
  em_SineInOut,
  em_SineOutIn,
  em_ElasticIn,
  em_ElasticOut,
  em_ElasticInOut,
  em_ElasticOutIn,
  em_CurveIn,
  em_CurveOut,
  em_CurveSine,
  em_CurveCosine,
};

constexpr int kVexEasingModeCount = 45;

class TVexEasing {
 public:
  TVexEasing() = default;

  TVexEasingMode Mode() const { return mMode; }
  void SetMode(TVexEasingMode mode) { mMode = mode; }
  float Overshoot() const { return mOvershoot; }
  void SetOvershoot(float v) { mOvershoot = v; }
  float Amplitude() const { return mAmplitude; }
  void SetAmplitude(float v) { mAmplitude = v; }
  float Period() const { return mPeriod; }
  void SetPeriod(float v) { mPeriod = v; }

  // StartValue at or before StartTime, EndValue at or after EndTime, else along the curve.
  float CallValue(float time, float startTime, float endTime, float startValue, float endValue) const;

  // The curve of Mode at a normalised time 0 < t < 1 (a mode outside 0..44 is linear).
  float Curve(double t) const;

 private:
  TVexEasingMode mMode = em_SineInOut;
  float mOvershoot = 0.7f;
  float mAmplitude = 1.3f;
  float mPeriod = 0.8f;
};
