// Easing curves: values along every family, the three parameters, and the end-point rules.
#include <gtest/gtest.h>

#include <cmath>

#include "playback/VexEasing.h"

namespace {

// Rows are filled by position, and t and expected are both floats, so swapping the two fields
// would still compile and silently turn every row round.
struct TCurveRow {
  TVexEasingMode mode;
  float t, expected;
};

// Expected values worked out from the curve equations on their own, in double precision.
const TCurveRow kCurveRows[] = {
    {em_Linear, 0.3f, 0.3f},
    {em_Linear, 0.8f, 0.8f},
    {em_BackIn, 0.3f, -0.0171f},
    {em_BackIn, 0.8f, 0.4224f},
    {em_BackOut, 0.3f, 0.7599f},
    {em_BackOut, 0.8f, 1.0144f},
    {em_BackInOut, 0.3f, 0.03114f},
    {em_BackInOut, 0.8f, 1.01924f},
    {em_BackOutIn, 0.3f, 0.5016f},
    {em_BackOutIn, 0.8f, 0.5576f},
    {em_BounceIn, 0.3f, 0.0901875f},
    {em_BounceIn, 0.8f, 0.6975f},
    {em_BounceOut, 0.3f, 0.680625f},
    {em_BounceOut, 0.8f, 0.922f},
    {em_BounceInOut, 0.3f, 0.0585f},
    {em_BounceInOut, 0.8f, 0.852125f},
    {em_BounceOutIn, 0.3f, 0.20425f},
    {em_BounceOutIn, 0.8f, 0.617f},
    {em_CircIn, 0.3f, 0.0460608f},
    {em_CircIn, 0.8f, 0.4f},
    {em_CircOut, 0.3f, 0.7141428f},
    {em_CircOut, 0.8f, 0.9797959f},
    {em_CircInOut, 0.3f, 0.1f},
    {em_CircInOut, 0.8f, 0.9582576f},
    {em_CircOutIn, 0.3f, 0.4582576f},
    {em_CircOutIn, 0.8f, 0.6f},
    {em_CubicIn, 0.3f, 0.027f},
    {em_CubicIn, 0.8f, 0.512f},
    {em_CubicOut, 0.3f, 0.657f},
    {em_CubicOut, 0.8f, 0.992f},
    {em_CubicInOut, 0.3f, 0.108f},
    {em_CubicInOut, 0.8f, 0.968f},
    {em_CubicOutIn, 0.3f, 0.468f},
    {em_CubicOutIn, 0.8f, 0.608f},
    {em_ExpoIn, 0.3f, 0.0068125f},
    {em_ExpoIn, 0.8f, 0.249f},
    {em_ExpoOut, 0.3f, 0.875875f},
    {em_ExpoOut, 0.8f, 0.9970898f},
    {em_ExpoInOut, 0.3f, 0.03075f},
    {em_ExpoInOut, 0.8f, 0.9926836f},
    {em_ExpoOutIn, 0.3f, 0.4926797f},
    {em_ExpoOutIn, 0.8f, 0.53075f},
    {em_QuadIn, 0.3f, 0.09f},
    {em_QuadIn, 0.8f, 0.64f},
    {em_QuadOut, 0.3f, 0.51f},
    {em_QuadOut, 0.8f, 0.96f},
    {em_QuadInOut, 0.3f, 0.18f},
    {em_QuadInOut, 0.8f, 0.92f},
    {em_QuadOutIn, 0.3f, 0.42f},
    {em_QuadOutIn, 0.8f, 0.68f},
    {em_QuartIn, 0.3f, 0.0081f},
    {em_QuartIn, 0.8f, 0.4096f},
    {em_QuartOut, 0.3f, 0.7599f},
    {em_QuartOut, 0.8f, 0.9984f},
    {em_QuartInOut, 0.3f, 0.0648f},
    {em_QuartInOut, 0.8f, 0.9872f},
    {em_QuartOutIn, 0.3f, 0.4872f},
    {em_QuartOutIn, 0.8f, 0.5648f},
    {em_QuintIn, 0.3f, 0.00243f},
    {em_QuintIn, 0.8f, 0.32768f},
    {em_QuintOut, 0.3f, 0.83193f},
    {em_QuintOut, 0.8f, 0.99968f},
    {em_QuintInOut, 0.3f, 0.03888f},
    {em_QuintInOut, 0.8f, 0.99488f},
    {em_QuintOutIn, 0.3f, 0.49488f},
    {em_QuintOutIn, 0.8f, 0.53888f},
    {em_SineIn, 0.3f, 0.1089935f},
    {em_SineIn, 0.8f, 0.690983f},
    {em_SineOut, 0.3f, 0.4539905f},
    {em_SineOut, 0.8f, 0.9510565f},
    {em_SineInOut, 0.3f, 0.2061074f},
    {em_SineInOut, 0.8f, 0.9045085f},
    {em_SineOutIn, 0.3f, 0.4045085f},
    {em_SineOutIn, 0.8f, 0.7061074f},
    {em_ElasticIn, 0.3f, -0.004734366f},
    {em_ElasticIn, 0.8f, 0.3236184f},
    {em_ElasticOut, 0.3f, 1.048094f},
    {em_ElasticOut, 0.8f, 1.003906f},
    {em_ElasticInOut, 0.3f, 0.0259582f},
    {em_ElasticInOut, 0.8f, 1.010113f},
    {em_ElasticOutIn, 0.3f, 0.5187825f},
    {em_ElasticOutIn, 0.8f, 0.575f},
    {em_CurveIn, 0.3f, 0.1281477f},
    {em_CurveIn, 0.8f, 0.8f},
    {em_CurveOut, 0.3f, 0.3f},
    {em_CurveOut, 0.8f, 0.3909424f},
    {em_CurveSine, 0.3f, -0.08778525f},
    {em_CurveSine, 0.8f, 1.309017f},
    {em_CurveCosine, 0.3f, 1.309017f},
    {em_CurveCosine, 0.8f, 1.087785f},
};

// Time and value both run from 0 to 1 here, so CallValue returns the bare curve. The one easing
// object is reused and only its mode changes, so the expected values rest on the default overshoot
// 0.7, amplitude 1.3 and period 0.8. For BackIn at 0.3 that gives 0.09 x (1.7 x 0.3 - 0.7) =
// -0.0171; a changed default would break such rows.
TEST(VexEasing, CurvesOfEveryFamilyAtDefaultSettings) {
  TVexEasing easing;
  for (const TCurveRow& row : kCurveRows) {
    easing.SetMode(row.mode);
    EXPECT_NEAR(easing.CallValue(row.t, 0, 1, 0, 1), row.expected, 1e-5) << "mode " << int(row.mode) << " t " << row.t;
  }
}

// Five floats stand side by side, so a new row must keep this order; the compiler cannot notice an
// overshoot given in place of an amplitude.
struct TParamRow {
  TVexEasingMode mode;
  float t, overshoot, amplitude, period, expected;
};

// A parameter that a row is not about stays at its default. BounceOut at 0.8 shows what amplitude
// does: it scales the dip below 1, so 1.3 gives 1 - 1.3 x 0.06 = 0.922 in the first table and 2
// gives 0.88 here.
const TParamRow kParamRows[] = {
    {em_BackIn, 0.5f, 1.70158f, 1.3f, 0.8f, -0.0876975f}, {em_BounceOut, 0.5f, 0.7f, 1.0f, 0.8f, 0.765625f},
    {em_BounceOut, 0.8f, 0.7f, 2.0f, 0.8f, 0.88f},        {em_ElasticOut, 0.1f, 0.7f, 1.0f, 0.3f, 0.75f},
    {em_ElasticIn, 0.9f, 0.7f, 0.5f, 0.8f, 0.4619398f},   {em_ElasticInOut, 0.3f, 0.7f, 0.5f, 0.4f, -0.02209709f},
    {em_BounceOutIn, 0.7f, 0.7f, 1.0f, 0.8f, 0.7275f},    {em_ElasticOutIn, 0.6f, 0.7f, 2.0f, 0.3f, 0.5055744f},
};

TEST(VexEasing, OvershootAmplitudeAndPeriodChangeTheCurves) {
  for (const TParamRow& row : kParamRows) {
    // A fresh object for each row keeps settings from leaking into the next one.
    TVexEasing easing;
    easing.SetMode(row.mode);
    easing.SetOvershoot(row.overshoot);
    easing.SetAmplitude(row.amplitude);
    easing.SetPeriod(row.period);
    EXPECT_NEAR(easing.CallValue(row.t, 0, 1, 0, 1), row.expected, 1e-5) << "mode " << int(row.mode);
  }
}

TEST(VexEasing, DefaultsAndScaledRange) {
  TVexEasing easing;
  // The defaults have to be read before any setter runs on this object.
  EXPECT_EQ(easing.Mode(), em_SineInOut);
  EXPECT_FLOAT_EQ(easing.Overshoot(), 0.7f);
  EXPECT_FLOAT_EQ(easing.Amplitude(), 1.3f);
  EXPECT_FLOAT_EQ(easing.Period(), 0.8f);
  // The default SineInOut crosses its middle at half time, hence 50 of 100.
  EXPECT_FLOAT_EQ(easing.CallValue(50, 0, 100, 0, 100), 50);
  // A range away from 0..1: 10 + 20 x CubicIn((15 - 10) / 10).
  easing.SetMode(em_CubicIn);
  EXPECT_FLOAT_EQ(easing.CallValue(15, 10, 20, 10, 30), 12.5f);
  easing.SetMode(em_BackIn);
  // BackIn first pulls back below the start: 0.04 x (1.7 x 0.2 - 0.7) = -0.0144, so results must
  // not be clamped to the value range.
  EXPECT_NEAR(easing.CallValue(0.2f, 0, 1, 0, 1), -0.0144f, 1e-6);
  easing.SetMode(em_CircIn);
  // 1 - sqrt(1 - 0.36) = 0.2.
  EXPECT_NEAR(easing.CallValue(0.6f, 0, 1, 0, 1), 0.2f, 1e-6);
  easing.SetMode(em_BackInOut);
  // Checks the half-turn symmetry about the midpoint, f(t) = 1 - f(1 - t), without fixing either
  // value.
  EXPECT_NEAR(easing.CallValue(0.25f, 0, 1, 0, 1), 1 - easing.CallValue(0.75f, 0, 1, 0, 1), 1e-6);
  easing.SetMode(em_ExpoIn);
  // ExpoIn carries an offset of -0.001, so just after the start it is about -0.0000234 and not 0.
  // The tolerance is tight enough that a plain 0 would fail.
  EXPECT_NEAR(easing.CallValue(1e-6f, 0, 1, 0, 1), -0.001f + std::pow(2.0f, -10.0f), 1e-5);
}

// Exact comparison is intended: a time at or beyond either end must give the end value itself,
// even for curves such as ExpoIn whose formula does not land on it.
TEST(VexEasing, EndPointsAreExactForEveryMode) {
  TVexEasing easing;
  // Walks the modes by number, so it relies on them being numbered from 0 without gaps.
  for (int m = 0; m < kVexEasingModeCount; ++m) {
    easing.SetMode(TVexEasingMode(m));
    // Adds the mode number to a failure message, since the checks below do not print it.
    SCOPED_TRACE(m);
    EXPECT_EQ(easing.CallValue(10, 10, 20, 3, 7), 3);
    EXPECT_EQ(easing.CallValue(5, 10, 20, 3, 7), 3);
    EXPECT_EQ(easing.CallValue(20, 10, 20, 3, 7), 7);
    EXPECT_EQ(easing.CallValue(25, 10, 20, 3, 7), 7);
    // Time 13 is inside the range, but with equal end values there is nothing to ease, so even an
    // overshooting curve must give exactly 4.
    EXPECT_EQ(easing.CallValue(13, 10, 20, 4, 4), 4);
  }
}

TEST(VexEasing, ModesOutsideTheTableMoveLinearly) {
  TVexEasing easing;
  for (int m : {45, 46, 200, 255}) {
    easing.SetMode(TVexEasingMode(m));
    // A quarter of the time gives 25 only on a straight line; falling back to the default
    // SineInOut would give about 14.6.
    EXPECT_FLOAT_EQ(easing.CallValue(0.25f, 0, 1, 0, 100), 25) << m;
  }
}

}  // namespace
