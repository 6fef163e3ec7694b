/*
 * Turns a polygon's contours into the outlines of a pen line and fills them with the paint
 * inherited from the fill. DrawPolygon asks Outline for the shapes, and Outline first sends each
 * contour through CutDashes when the style is dashed. Each setter compares with the stored value
 * and calls a Change method, which journals the old and new values around the write. Undo and
 * loading write the fields directly and so must keep the values valid themselves.
 */
#include "vexengine/VexStroke.h"

#include <algorithm>
#include <cmath>

#include "foundation/Utils.h"
#include "vexengine/VexXml.h"

namespace {
// These names key both the journal entries and the saved properties, so renaming one also changes
// what is read from existing documents.
const VexKeyName kWidth(u"Width");
const VexKeyName kStyle(u"Style");
const VexKeyName kDashStyle(u"DashStyle");
const VexKeyName kDashLength(u"DashLength");
constexpr TFloatPoint kDefaultDash{4, 1.5f};

TFloatPoint ClampDash(TFloatPoint v) { return TFloatPoint{ClampFloat(0.1f, v.X, 5), ClampFloat(0.1f, v.Y, 5)}; }
}  // namespace

VEX_CLASS_IMPL(TVexStrokePolygon, TVexFill)

void TVexStrokePolygon::Construct() {
  TVexFill::Construct();
  // A new stroke is off, and DrawPolygon returns at once until it is enabled.
  SetEnable(false);
  mWidth = 1;
  mStyle = ss_Solid;
  mDashStyle = sds_Rounded;
  mDashLength = kDefaultDash;
}

void TVexStrokePolygon::AssignData(const TVexObject* From, const TVexObject* Target) {
  TVexFill::AssignData(From, Target);
  const TVexStrokePolygon* from = vex::As<TVexStrokePolygon>(From);
  // The pen settings are copied only from another stroke and, when a target is given, only if that
  // is a stroke too.
  if (!from || (Target && !Target->Is<TVexStrokePolygon>())) return;
  mWidth = from->mWidth;
  mStyle = from->mStyle;
  mDashStyle = from->mDashStyle;
  mDashLength = from->mDashLength;
}

void TVexStrokePolygon::SetWidth(float value) {
  // The limits apply in design units and the converted result is stored, so the comparison below
  // is made in stored units. Width converts back.
  const float v = DesignToOrig(ClampFloat(1, value, 10000));
  if (v != mWidth) ChangeWidth(v, mWidth);
}

void TVexStrokePolygon::SetStyle(TVexStrokeStyle value) {
  if (value != mStyle) ChangeStyle(value, mStyle);
}

void TVexStrokePolygon::SetDashStyle(TVexStrokeDashStyle value) {
  if (value != mDashStyle) ChangeDashStyle(value, mDashStyle);
}

void TVexStrokePolygon::SetDashLength(TFloatPoint value) {
  const TFloatPoint v = ClampDash(value);
  if (v.X != mDashLength.X || v.Y != mDashLength.Y) ChangeDashLength(v, mDashLength);
}

void TVexStrokePolygon::ChangeWidth(float Value, float OldValue) {
  JournalledWrite(kWidth, VexValue(Value), VexValue(OldValue), 2, [&] { mWidth = Value; });
}

void TVexStrokePolygon::ChangeStyle(TVexStrokeStyle Value, TVexStrokeStyle OldValue) {
  JournalledWrite(kStyle, VexValue(int(Value)), VexValue(int(OldValue)), 2, [&] { mStyle = Value; });
}

void TVexStrokePolygon::ChangeDashStyle(TVexStrokeDashStyle Value, TVexStrokeDashStyle OldValue) {
  JournalledWrite(kDashStyle, VexValue(int(Value)), VexValue(int(OldValue)), 2, [&] { mDashStyle = Value; });
}

void TVexStrokePolygon::ChangeDashLength(TFloatPoint Value, TFloatPoint OldValue) {
  JournalledWrite(kDashLength, Value, OldValue, 2, [&] { mDashLength = Value; });
}

std::vector<TArrayOfFixedPoint> TVexStrokePolygon::CutDashes(const TArrayOfFixedPoint& Points, double Dash, double Gap,
                                                             bool Closed) {
  std::vector<TArrayOfFixedPoint> result;
  // Written as !(x > 0) so that NaN is refused as well. A length of 0 would keep the loop below
  // from ever advancing.
  if (Points.empty() || !(Dash > 0) || !(Gap > 0) || !std::isfinite(Dash) || !std::isfinite(Gap)) return result;
  try {
    const auto fix = [](double x, double y) { return FixedPoint(x, y); };
    // The last piece in the result is the one being built. After a dash ends, an empty piece is
    // added to wait for the next start, so a line that ends inside a gap leaves its last piece
    // empty.
    result.emplace_back();
    result.back().push_back(Points[0]);
    bool inDash = true;
    double run = 0;
    const size_t n = Points.size();
    // A closed contour has one more segment, from the last point back to the first, reached
    // through i % n.
    const size_t segments = Closed ? n : n - 1;
    for (size_t i = 1; i <= segments; ++i) {
      const TFixedPoint a = Points[i - 1], b = Points[i % n];
      double sx = FixedToFloat(a.X), sy = FixedToFloat(a.Y);
      const double ex = FixedToFloat(b.X), ey = FixedToFloat(b.Y);
      double l = std::hypot(ex - sx, ey - sy);
      if (!(l > 0)) continue;  // a zero-length segment moves nothing
      // The run carries over corners. With dash 4 and gap 2, a first segment 9 long gives pieces 0
      // to 4 and 6 to 9, and the second enters the next segment with 3 already used.
      run += l;
      for (;;) {
        const double limit = inDash ? Dash : Gap;
        if (run < limit) {
          // An unfinished dash takes the corner point, so it bends with the contour instead of
          // cutting across.
          if (inDash) result.back().push_back(b);
          break;
        }
        const double over = run - limit;
        // Step is the distance from the current point to the change. With 3 of a 4 long dash used
        // and a new segment of 5, run is 8, over is 4 and step is 1.
        const double step = l - over;
        if (step < l) {
          sx += (ex - sx) * step / l;
          sy += (ey - sy) * step / l;
        }
        l = over;
        run = over;
        if (inDash) {
          result.back().push_back(fix(sx, sy));
          // At the limit the finished dashes are returned and the rest of the contour stays
          // undrawn.
          if (result.size() >= kMaxDashes) return result;
          result.emplace_back();
        } else {
          result.back().push_back(fix(sx, sy));
        }
        inDash = !inDash;
      }
    }
  } catch (...) {
    // A failure midway gives no dashes at all, not a partly cut line.
    result.clear();
  }
  return result;
}

gfx::PolyPolygon TVexStrokePolygon::Outline(const TPolygon32& Polygon) const {
  // The closed or butt end serves solid lines only. Dashes are open lines even on a closed polygon
  // and take dashEnd, while the join chosen below serves both.
  gfx::EndStyle end = Polygon.Closed ? gfx::EndStyle::Closed : gfx::EndStyle::Butt;
  gfx::JoinStyle join = gfx::JoinStyle::Round;
  gfx::EndStyle dashEnd = gfx::EndStyle::Round;
  switch (mDashStyle) {
    case sds_Butt:
      join = gfx::JoinStyle::Miter;
      dashEnd = gfx::EndStyle::Butt;
      break;
    case sds_Squared:
      join = gfx::JoinStyle::Bevel;
      dashEnd = gfx::EndStyle::Square;
      break;
    case sds_Rounded:
      break;
  }
  gfx::PolyPolygon out;
  if (mStyle == ss_Dash) {
    // The pattern scales with the pen: a width of 10 with the default 4 and 1.5 gives dashes of 40
    // and gaps of 15.
    const double dash = double(mWidth) * mDashLength.X, gap = double(mWidth) * mDashLength.Y;
    for (const auto& contour : Polygon.Points())
      for (const auto& piece : CutDashes(contour, dash, gap, Polygon.Closed))
        out.append(gfx::outlineContour(TPolygon32::ToQPolygon(piece), mWidth, join, dashEnd));
  } else {
    for (const auto& contour : Polygon.Points())
      out.append(gfx::outlineContour(TPolygon32::ToQPolygon(contour), mWidth, join, end));
  }
  return out;
}

void TVexStrokePolygon::DrawPolygon(TBitmap32& Buffer, TPolygon32& Polygon) {
  if (!Enable()) return;
  // The catch below swallows a drawing failure so that EndCache always pairs with this call.
  BeginCache(&Buffer, Buffer.BoundsRect());
  try {
    // One fill for every piece, non-zero, so where dashes or joins overlap the pen paints once.
    FillWithCache(Buffer, Outline(Polygon), gfx::FillRule::NonZero, Polygon.Antialiased);
  } catch (...) {}
  EndCache();
}

void TVexStrokePolygon::ApplyHistory(TVexHistoryAction Action, TVexHistoryNote* Note) {
  if (Action == fha_Undo || Action == fha_Redo) {
    VexValue v;
    // Fields are set directly because the setters would journal the undo itself as a new change.
    // Style numbers out of range are brought back to a valid enumerator.
    if (Note->GetValue(this, kWidth, Action, v)) mWidth = float(v.ToDouble());
    if (Note->GetValue(this, kStyle, Action, v)) mStyle = v.ToInt() == 1 ? ss_Dash : ss_Solid;
    if (Note->GetValue(this, kDashStyle, Action, v)) mDashStyle = TVexStrokeDashStyle(std::clamp(v.ToInt(), 0, 2));
    Note->GetValue(this, kDashLength, Action, mDashLength);
  }
  TVexFill::ApplyHistory(Action, Note);
}

void TVexStrokePolygon::LoadNoteProp(TVexXmlNote* Note, TVexPacked* Pack) {
  TVexFill::LoadNoteProp(Note, Pack);
  // Straight into the fields, but with the accessors' limits: a tiny width or dash from a
  // file would cut endless dashes.
  const float w = Note->GetProperty(kWidth.Text(), 1.0f);
  mWidth = std::isfinite(w) ? ClampFloat(1, w, 10000) : 1;
  const int style = Note->GetProperty(kStyle.Text(), 0);
  mStyle = style == 1 ? ss_Dash : ss_Solid;
  const int dash = Note->GetProperty(kDashStyle.Text(), 2);
  mDashStyle = dash >= 0 && dash <= 2 ? TVexStrokeDashStyle(dash) : sds_Rounded;
  TFloatPoint d = Note->GetProperty(kDashLength.Text(), kDefaultDash);
  if (!std::isfinite(d.X)) d.X = kDefaultDash.X;
  if (!std::isfinite(d.Y)) d.Y = kDefaultDash.Y;
  mDashLength = ClampDash(d);
}

void TVexStrokePolygon::SaveNoteProp(TVexXmlNote* Note, TVexPacked* Pack) {
  TVexFill::SaveNoteProp(Note, Pack);
  // The third argument repeats the default that LoadNoteProp uses for a missing property, so the
  // two must be changed together.
  Note->SetProperty(kWidth.Text(), mWidth, 1.0f);
  Note->SetProperty(kStyle.Text(), int(mStyle), 0);
  Note->SetProperty(kDashStyle.Text(), int(mDashStyle), 2);
  Note->SetProperty(kDashLength.Text(), mDashLength, kDefaultDash);
}

namespace vex::stroke {
void registerClasses() { RegisterEngineClass(TVexStrokePolygon::StaticClass()); }
}  // namespace vex::stroke
