/*
 * Keeps two snapping grids: one of evenly spaced lines that pulls points and box edges, and one
 * that pulls angles to multiples of a step. A setter compares the new value with the stored one
 * and hands a difference to a Change method, which stores it inside a VexUpdateScope. In the
 * rectangular grid, changes to centring, size, visibility or enabling also recompute mOffset, the
 * shift that both Align overloads and Paint use to place the lines. Align returns a snapped copy
 * and leaves the grid untouched. Loading and assigning write the fields directly, past the Change
 * methods and CalcOffset.
 */
#include "vexengine/VexGrid.h"

#include <algorithm>
#include <cmath>

#include "foundation/Utils.h"
#include "platform/core/Math.h"
#include "platform/gfx/Draw.h"
#include "vexengine/VexGraphicEx.h"
#include "vexengine/VexXml.h"

namespace {
// These names are the keys under which the values are saved, so renaming one leaves existing notes
// with the default for that property.
const QString kCenter = QStringLiteral("Center");
const QString kSize = QStringLiteral("Size");
const QString kOffset = QStringLiteral("Offset");
const QString kMagnet = QStringLiteral("Magnet");
const QString kTransparent = QStringLiteral("Transparent");
const QString kStep = QStringLiteral("Step");
const QString kNoise = QStringLiteral("Noise");

// Infinities take the fallback just as NaN does; they are not pulled to the nearer limit.
float Clamped(float v, float lo, float hi, float fallback) {
  return std::isfinite(v) ? ClampFloat(lo, v, hi) : fallback;
}

// A stored step: 0 (no snapping) or at least 0.01, so the snap's candidates stay countable.
float StepOf(float v) { return std::isfinite(v) && v >= 0.01f ? std::min(v, 360.0f) : 0; }

// Snaps edge e onto line when it lies within magnet and the line stays clear of the opposite
// edge f.
bool Snap(float& e, float line, float f, float magnet) {
  if (std::fabs(e - line) <= magnet && std::fabs(line - f) > TVexGridRect::kMinExtent) {
    e = line;
    return true;
  }
  return false;
}

// e moves to extent away from the fixed edge f, on the side where it was.
void Side(float& e, float f, float extent) { e = e >= f ? f + extent : f - extent; }

void Centred(float& a, float& b, float extent) {
  const float c = (a + b) / 2;
  a = c - extent / 2;
  b = c + extent / 2;
}
}  // namespace

VEX_CLASS_IMPL(TVexGridRect, TVexGraphic)
VEX_CLASS_IMPL(TVexGridAngle, TVexGraphic)

// ---- TVexGridRect

void TVexGridRect::Construct() {
  TVexGraphic::Construct();
  mCenter = true;
  mSize = TFloatPoint{100, 100};
  mOffset = TFloatPoint{0, 0};
  mMagnet = 10;
  mTransparent = 0.6f;
  // ChangeEnable and ChangeVisible run CalcOffset, which reads mCenter and the size, so the fields
  // above get their defaults first.
  SetEnable(false);
  SetVisible(false);
}

// A source or a non-null target of another type leaves the grid fields alone after the base part
// has run. mOffset is copied as it is, so it reflects the source's owner until CalcOffset next
// runs here.
void TVexGridRect::AssignData(const TVexObject* From, const TVexObject* Target) {
  TVexGraphic::AssignData(From, Target);
  const TVexGridRect* from = vex::As<TVexGridRect>(From);
  if (!from || (Target && !Target->Is<TVexGridRect>())) return;
  mCenter = from->mCenter;
  mSize = from->mSize;
  mOffset = from->mOffset;
  mMagnet = from->mMagnet;
  mTransparent = from->mTransparent;
}

void TVexGridRect::SetCenter(bool value) {
  if (value != mCenter) ChangeCenter(value, mCenter);
}

void TVexGridRect::SetSize(TFloatPoint value) {
  const TFloatPoint v =
      DesignToOrig(TFloatPoint{Clamped(value.X, 1, kLimit, mSize.X), Clamped(value.Y, 1, kLimit, mSize.Y)});
  if (v.X != mSize.X || v.Y != mSize.Y) ChangeSize(v, mSize);
}

void TVexGridRect::SetMagnet(float value) {
  const float v = DesignToOrig(Clamped(value, 1, kLimit, mMagnet));
  if (v != mMagnet) ChangeMagnet(v, mMagnet);
}

void TVexGridRect::SetTransparent(float value) {
  // A non-finite value falls back to the current one, so the comparison below finds no difference
  // and no change is raised.
  const float v = Clamped(value, 0.2f, 0.8f, mTransparent);
  if (v != mTransparent) ChangeTransparent(v, mTransparent);
}

void TVexGridRect::ChangeCenter(bool Value, bool) {
  VexUpdateScope scope(*this, 0);
  mCenter = Value;
  CalcOffset();
  scope.Close();
}

void TVexGridRect::ChangeSize(TFloatPoint Value, TFloatPoint) {
  VexUpdateScope scope(*this, 0);
  mSize = Value;
  CalcOffset();
  scope.Close();
}

void TVexGridRect::ChangeMagnet(float Value, float) {
  VexUpdateScope scope(*this, 0);
  mMagnet = Value;
  scope.Close();
}

void TVexGridRect::ChangeTransparent(float Value, float) {
  VexUpdateScope scope(*this, 0);
  mTransparent = Value;
  scope.Close();
}

void TVexGridRect::ChangeVisible(bool Value, bool OldValue) {
  VexUpdateScope scope(*this, 0);
  {
    // The inner braces end the VexJournalOff right after the base call, so it covers the inherited
    // change and not the CalcOffset that follows.
    VexJournalOff off(History);
    TVexGraphic::ChangeVisible(Value, OldValue);
  }
  CalcOffset();
  scope.Close();
}

void TVexGridRect::ChangeEnable(bool Value, bool OldValue) {
  VexUpdateScope scope(*this, 0);
  {
    VexJournalOff off(History);
    TVexGraphic::ChangeEnable(Value, OldValue);
  }
  CalcOffset();
  scope.Close();
}

// Splits the space left over after the last whole cell evenly between both sides. A client width
// of 250 with a step of 100 holds 2 cells, leaving 50, so the offset is 25 and the lines fall at
// 25, 125 and 225. The result depends on the owner's client size and goes stale when that changes,
// until this runs again.
void TVexGridRect::CalcOffset() {
  mOffset = TFloatPoint{0, 0};
  const auto* owner = vex::As<TVexGraphic2>(Owner());
  if (!mCenter || !owner) return;
  const TFloatPoint client = owner->ClientSize();
  const TFloatPoint size = Size();
  auto axis = [](float extent, float step) -> float {
    const double cw = std::floor(double(extent)), s = std::floor(double(step));
    // The negated test also catches NaN, and steps below 1 would floor to 0 and be divided by
    // below.
    if (!(s >= 1) || !std::isfinite(cw)) return 0;
    return float((cw - std::floor(double(step) * std::floor(cw / s))) / 2);
  };
  mOffset = TFloatPoint{axis(client.X, size.X), axis(client.Y, size.Y)};
}

float TVexGridRect::Nearest(float v, float size, float offset) {
  if (!(size > 0)) return v;
  return size * float(std::nearbyint(double(v) / size)) + offset;
}

TFloatPoint TVexGridRect::Align(TFloatPoint Point) const {
  if (!Enable()) return Point;
  const TFloatPoint size = Size();
  const float magnet = Magnet();
  TFloatPoint r = Point;
  // The axes snap independently, so a point may move on one and stay on the other. With step 100,
  // offset 25 and magnet 10, an X of 118 is 7 away from the line at 125 and moves there, while 110
  // is 15 away and stays.
  if (size.X > 0) {
    const float gx = Nearest(Point.X, size.X, mOffset.X);
    if (std::fabs(Point.X - gx) <= magnet) r.X = gx;
  }
  if (size.Y > 0) {
    const float gy = Nearest(Point.Y, size.Y, mOffset.Y);
    if (std::fabs(Point.Y - gy) <= magnet) r.Y = gy;
  }
  return r;
}

// Corner runs row by row from 1 at top-left to 9 at bottom-right, one more than the index in
// TVexGraphicCorner; 5 moves the whole box and other values return it unchanged. Prop keeps the
// original width to height ratio by adjusting the other axis after a snap.
TFloatRect TVexGridRect::Align(const TFloatRect& Rect, int Corner, bool Prop) const {
  if (!Enable()) return Rect;
  const TFloatPoint size = Size();
  const float m = Magnet();
  float L = Rect.Left, T = Rect.Top, R = Rect.Right, B = Rect.Bottom;
  const float width = R - L, height = B - T;
  const float c = height != 0 ? width / height : 1;
  const float d = width != 0 ? height / width : 1;
  // An axis without lines (size 0) snaps nothing: its magnet is out of reach.
  const float mx = size.X > 0 ? m : -1, my = size.Y > 0 ? m : -1;
  // The candidate lines come from the edges as passed in and are not looked up again after a snap
  // has moved an edge.
  const float l = Nearest(L, size.X, mOffset.X), o = Nearest(R, size.X, mOffset.X);
  const float top = Nearest(T, size.Y, mOffset.Y), bottom = Nearest(B, size.Y, mOffset.Y);

  switch (Corner) {
    case 1:
      // The horizontal snap runs second and has the last word under Prop. Take a box 12, 103, 212,
      // 203 with step 100, offset 0 and magnet 10: the top goes to 100 and the left to 6, then the
      // left snaps to 0 and the top is recomputed as 97.
      if (Snap(T, top, B, my) && Prop) Side(L, R, (B - T) * c);
      if (Snap(L, l, R, mx) && Prop) Side(T, B, (R - L) * d);
      break;
    case 2:
      if (Snap(T, top, B, my) && Prop) Centred(L, R, (B - T) * c);
      break;
    case 3:
      if (Snap(T, top, B, my) && Prop) Side(R, L, (B - T) * c);
      if (Snap(R, o, L, mx) && Prop) Side(T, B, (R - L) * d);
      break;
    case 4:
      if (Snap(L, l, R, mx) && Prop) Centred(T, B, (R - L) * d);
      break;
    case 5:
      // Moving keeps the size, so the opposite edge follows each snap. The left edge is tested
      // after the right and wins when both match: 95 to 290 first becomes 105 to 300, then 100 to
      // 295.
      if (std::fabs(R - o) <= mx) {
        R = o;
        L = o - width;
      }
      if (std::fabs(L - l) <= mx) {
        L = l;
        R = l + width;
      }
      if (std::fabs(B - bottom) <= my) {
        B = bottom;
        T = bottom - height;
      }
      if (std::fabs(T - top) <= my) {
        T = top;
        B = top + height;
      }
      break;
    case 6:
      if (Snap(R, o, L, mx) && Prop) Centred(T, B, (R - L) * d);
      break;
    case 7:
      if (Snap(B, bottom, T, my) && Prop) Side(L, R, (B - T) * c);
      if (Snap(L, l, R, mx) && Prop) Side(B, T, (R - L) * d);
      break;
    case 8:
      if (Snap(B, bottom, T, my) && Prop) Centred(L, R, (B - T) * c);
      break;
    case 9:
      if (Snap(B, bottom, T, my) && Prop) Side(R, L, (B - T) * c);
      if (Snap(R, o, L, mx) && Prop) Side(B, T, (R - L) * d);
      break;
    default:
      break;
  }
  return TFloatRect{L, T, R, B};
}

void TVexGridRect::Paint(TBitmap32& Buffer, TVexPaintFlag Flag) {
  try {
    const auto* owner = vex::As<TVexGraphic2>(Owner());
    if (!(Flag & pf_Corner) || !Visible() || !owner) return;
    TFloatRect position = owner->Position(), client = owner->Client();
    TVexGraphic1::LocalPosition(position, client);
    client = ViewToScreen(client, false);
    TFloatPoint shift, scale;
    GetViewport(shift, scale);
    // One scale, the smaller of the two, serves both axes, so equal steps in X and Y give square
    // cells on screen.
    const float mini = std::min(scale.X, scale.Y);
    const TFloatPoint size = Size();
    const TFloatPoint step{size.X * mini, size.Y * mini};
    const TFloatPoint offset = mCenter ? TFloatPoint{mOffset.X * mini, mOffset.Y * mini} : TFloatPoint{0, 0};
    // Transparency is turned into opacity: 0.6 gives 255 - 153 = 102.
    const int32_t alpha = std::clamp(255 - Round(double(mTransparent) * 255), 0, 255);
    TStipple stipple;
    const TColor32 dark = Color32(0x3F, 0x3F, 0x3F, uint8_t(alpha)), light = Color32(0xBF, 0xBF, 0xBF, uint8_t(alpha));
    stipple.Pattern = {dark, dark, dark, light, light, light};
    const TRect clip = Buffer.ClipArea();
    // Only the lines that can land in the buffer are walked.
    auto lines = [&](float origin, float extent, float stepLen, float shiftBy, int32_t lo, int32_t hi, auto draw) {
      if (!(stepLen > 0) || !std::isfinite(origin) || !std::isfinite(extent)) return;
      const double last = std::floor(std::fabs(double(extent)) / stepLen);
      const double base = double(origin) + shiftBy;
      // One pixel of slack is kept on either side. With base -500, a step of 40 and a clip of 0 to
      // 200, k runs from 13 to 17 and draws at 20 to 180.
      const double k0 = std::max(0.0, std::ceil((double(lo) - 1 - base) / stepLen));
      const double k1 = std::min(last, std::floor((double(hi) + 1 - base) / stepLen));
      for (double k = k0; k <= k1; ++k) draw(int32_t(std::floor(base + k * stepLen)));
    };
    lines(client.Left, client.Right - client.Left, step.X, offset.X, clip.Left, clip.Right, [&](int32_t x) {
      // Flooring before Trunc sends negative coordinates down, -0.5 to -1, where Trunc alone would
      // give 0.
      VertLineStippled(Buffer, x, Trunc(std::floor(client.Top)), Trunc(std::floor(client.Bottom)), stipple);
    });
    lines(client.Top, client.Bottom - client.Top, step.Y, offset.Y, clip.Top, clip.Bottom, [&](int32_t y) {
      HorzLineStippled(Buffer, Trunc(std::floor(client.Left)), y, Trunc(std::floor(client.Right)), stipple);
    });
  } catch (...) {}
}

// Values are limited again here because a note may hold anything. The offset is taken from the
// note, not recomputed.
void TVexGridRect::LoadNoteProp(TVexXmlNote* Note, TVexPacked* Pack) {
  TVexGraphic::LoadNoteProp(Note, Pack);
  mCenter = Note->GetProperty(kCenter, true);
  const TFloatPoint s = Note->GetProperty(kSize, TFloatPoint{100, 100});
  mSize = TFloatPoint{Clamped(s.X, 1, kLimit, 100), Clamped(s.Y, 1, kLimit, 100)};
  const TFloatPoint o = Note->GetProperty(kOffset, TFloatPoint{0, 0});
  mOffset = TFloatPoint{Clamped(o.X, -kLimit, kLimit, 0), Clamped(o.Y, -kLimit, kLimit, 0)};
  mMagnet = Clamped(Note->GetProperty(kMagnet, 10.0f), 1, kLimit, 10);
  mTransparent = Clamped(Note->GetProperty(kTransparent, 0.6f), 0.2f, 0.8f, 0.6f);
}

void TVexGridRect::SaveNoteProp(TVexXmlNote* Note, TVexPacked* Pack) {
  TVexGraphic::SaveNoteProp(Note, Pack);
  // The last arguments are the defaults and must stay equal to those in LoadNoteProp and
  // Construct.
  Note->SetProperty(kCenter, mCenter, true);
  Note->SetProperty(kSize, mSize, TFloatPoint{100, 100});
  Note->SetProperty(kOffset, mOffset, TFloatPoint{0, 0});
  Note->SetProperty(kMagnet, mMagnet, 10.0f);
  Note->SetProperty(kTransparent, mTransparent, 0.6f);
}

// ---- TVexGridAngle

void TVexGridAngle::Construct() {
  TVexGraphic::Construct();
  mStep = 90;
  mNoise = 5;
}

void TVexGridAngle::AssignData(const TVexObject* From, const TVexObject* Target) {
  TVexGraphic::AssignData(From, Target);
  const TVexGridAngle* from = vex::As<TVexGridAngle>(From);
  if (!from || (Target && !Target->Is<TVexGridAngle>())) return;
  mStep = from->mStep;
  mNoise = from->mNoise;
}

void TVexGridAngle::SetStep(float value) {
  if (value != mStep) ChangeStep(value, mStep);
}

void TVexGridAngle::SetNoise(float value) {
  if (value != mNoise) ChangeNoise(value, mNoise);
}

void TVexGridAngle::ChangeStep(float Value, float) {
  VexUpdateScope scope(*this, 0);
  mStep = Value;
  scope.Close();
}

void TVexGridAngle::ChangeNoise(float Value, float) {
  VexUpdateScope scope(*this, 0);
  mNoise = Value;
  scope.Close();
}

// Returns the lowest multiple of the step, from 0 up to 360, that lies strictly less than the
// noise away. With step 90 and noise 5, 93 gives 90 and 358 gives 360, but 95 stays. A noise of 0
// or less matches nothing.
float TVexGridAngle::Align(float Value) const {
  const double step = mStep, noise = mNoise, v = Value;
  if (step == 0 || !std::isfinite(step) || !std::isfinite(noise) || !std::isfinite(v)) return Value;
  const double last = std::floor(360.0 / step);
  // A negative step has no multiples to offer.
  if (last < 0) return Value;
  // The matching multiples form one run; its smallest member is next to (v - noise) / step.
  const double from = std::clamp(std::floor((v - noise) / step), 0.0, last + 1);
  // When from is last + 1 the loop body never runs, so a value beyond the final multiple's reach
  // comes back unchanged.
  for (double a = from; a <= std::min(last, from + 2); ++a)
    if (v > a * step - noise && v < a * step + noise) return float(a * step);
  return Value;
}

void TVexGridAngle::LoadNoteProp(TVexXmlNote* Note, TVexPacked* Pack) {
  TVexGraphic::LoadNoteProp(Note, Pack);
  mStep = StepOf(Note->GetProperty(kStep, 90.0f));
  mNoise = Clamped(Note->GetProperty(kNoise, 5.0f), -360, 360, 5);
}

void TVexGridAngle::SaveNoteProp(TVexXmlNote* Note, TVexPacked* Pack) {
  TVexGraphic::SaveNoteProp(Note, Pack);
  Note->SetProperty(kStep, mStep, 90.0f);
  Note->SetProperty(kNoise, mNoise, 5.0f);
}

namespace vex::grid {
void registerClasses() {
  RegisterEngineClass(TVexGridRect::StaticClass());
  RegisterEngineClass(TVexGridAngle::StaticClass());
}
}  // namespace vex::grid
