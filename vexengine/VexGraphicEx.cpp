/*
 * Gives graphics their geometry in three layers: a stored box, a border outside and a margin
 * inside it, and an angle with ten corner points. Setters take design coordinates and convert them
 * back to original ones; those that set a box end in WriteStoredLocation, which clamps the box and
 * calls ChangeLocation only when it differs. In the rotating layer such changes also recompute the
 * corners and may move the box to hold one corner in place. Box and angle are journalled here,
 * border and margin are not.
 */
#include "vexengine/VexGraphicEx.h"

#include <algorithm>
#include <cstring>

#include "foundation/Utils.h"
#include "platform/core/Math.h"
#include "platform/gfx/Affine.h"
#include "vexengine/VexXml.h"

namespace {
const VexKeyName kLocation(u"Location");
const VexKeyName kAngle(u"Angle");

// The band holds four thicknesses, not coordinates. A box 10, 10, 110, 60 with a band of 5 on each
// side grows to 5, 5, 115, 65, and Shrink takes it back. Shrink does not stop a band wider than
// the box from crossing its sides.
TFloatRect Grow(const TFloatRect& r, const TFloatRect& band) {
  return TFloatRect{r.Left - band.Left, r.Top - band.Top, r.Right + band.Right, r.Bottom + band.Bottom};
}
TFloatRect Shrink(const TFloatRect& r, const TFloatRect& band) {
  return TFloatRect{r.Left + band.Left, r.Top + band.Top, r.Right - band.Right, r.Bottom - band.Bottom};
}
// Keeps left and top; a side not given stays.
TFloatRect Resized(TFloatRect r, const float* width, const float* height) {
  if (width) r.Right = r.Left + *width;
  if (height) r.Bottom = r.Top + *height;
  return r;
}
TFloatRect Offset(const TFloatRect& r, float dx, float dy) {
  return TFloatRect{r.Left + dx, r.Top + dy, r.Right + dx, r.Bottom + dy};
}
// Only the first nine points count. The tenth, index 9, is the rotation handle, which would
// stretch the bounds beyond the box.
TFloatRect Bounds(const TVexGraphicCorner& c) {
  TFloatRect b{c[0].X, c[0].Y, c[0].X, c[0].Y};
  for (int i = 1; i < 9; ++i) {
    b.Left = std::min(b.Left, c[size_t(i)].X);
    b.Top = std::min(b.Top, c[size_t(i)].Y);
    b.Right = std::max(b.Right, c[size_t(i)].X);
    b.Bottom = std::max(b.Bottom, c[size_t(i)].Y);
  }
  return b;
}
}  // namespace

// ---- TVexGraphic1

VEX_CLASS_IMPL(TVexGraphic1, TVexGraphic)

TFloatPoint TVexGraphic1::PropOf(const TFloatRect& r) {
  // Width over height, then height over width: 200 by 100 gives 2 and 0.5. A ratio whose divisor
  // is 0 becomes 1.
  const TFloatPoint s = SizeOf(r);
  return TFloatPoint{s.Y == 0 ? 1 : s.X / s.Y, s.X == 0 ? 1 : s.Y / s.X};
}

// Compares the bytes, not the numbers: 0 and -0 count as different, while a NaN with the same bits
// counts as equal and so causes no endless changes.
bool TVexGraphic1::SameRect(const TFloatRect& a, const TFloatRect& b) { return std::memcmp(&a, &b, sizeof a) == 0; }

void TVexGraphic1::LocalPosition(TFloatRect& Position) { Position = Offset(Position, -Position.Left, -Position.Top); }
// Client has to be shifted before Position, whose own left and top become 0. Position 5, 5, 115,
// 65 with client 20, 20, 100, 50 gives 0, 0, 110, 60 and 15, 15, 95, 45. The form with three
// rectangles keeps to the same order.
void TVexGraphic1::LocalPosition(TFloatRect& Position, TFloatRect& Client) {
  Client = Offset(Client, -Position.Left, -Position.Top);
  LocalPosition(Position);
}
void TVexGraphic1::LocalPosition(TFloatRect& Position, TFloatRect& Location, TFloatRect& Client) {
  Location = Offset(Location, -Position.Left, -Position.Top);
  LocalPosition(Position, Client);
}
void TVexGraphic1::LocalLocation(TFloatRect& Location) { LocalPosition(Location); }
void TVexGraphic1::LocalLocation(TFloatRect& Location, TFloatRect& Client) { LocalPosition(Location, Client); }

TFloatPoint TVexGraphic1::LocationSize() const { return SizeOf(Location()); }
TFloatPoint TVexGraphic1::LocationProp() const { return PropOf(Location()); }

// Takes original coordinates, already converted from design ones. The comparison follows the
// clamp, so a box beyond the limit that clamps to the current one changes nothing.
void TVexGraphic1::WriteStoredLocation(TFloatRect stored) {
  stored = ClampFloatRect(stored, -kLimit, kLimit);
  // The old box is copied: the change overwrites the field it would refer to.
  const TFloatRect old = mLocation;
  if (!SameRect(stored, old)) ChangeLocation(stored, old);
}

void TVexGraphic1::SetLocation(const TFloatRect& value) { WriteStoredLocation(DesignToOrig(value)); }

void TVexGraphic1::SetLocationSize(TFloatPoint value) { SetLocation(Resized(Location(), &value.X, &value.Y)); }
void TVexGraphic1::SetLocationWidth(float value) { SetLocation(Resized(Location(), &value, nullptr)); }
void TVexGraphic1::SetLocationHeight(float value) { SetLocation(Resized(Location(), nullptr, &value)); }

void TVexGraphic1::ChangeLocation(const TFloatRect& Value, const TFloatRect& OldValue) {
  StoreLocation(Value, OldValue, true);
}

// The note is filed and closed before the box is written, so a journal failure throws with
// mLocation not yet stored here. Without a journal, or when BeginChange declines, the box is still
// written.
void TVexGraphic1::StoreLocation(const TFloatRect& Value, const TFloatRect& OldValue, bool Journal) {
  if (Journal && History && History->BeginChange(this)) {
    try {
      History->ActiveNote()->SetValue(this, kLocation, Value, OldValue, false);
    } catch (...) {
      vex::EndChangeQuietly(History);
      throw;
    }
    History->EndChange();
  }
  BeginUpdate();
  mLocation = Value;
  // A pure move (the same whole-pixel size) needs no new content.
  const bool resized = Round(Value.Right) - Round(Value.Left) != Round(OldValue.Right) - Round(OldValue.Left) ||
                       Round(Value.Bottom) - Round(Value.Top) != Round(OldValue.Bottom) - Round(OldValue.Top);
  EndUpdate(resized ? 2 : 0);
}

bool TVexGraphic1::PrintSize(TFloatPoint& Size) const {
  Size = LocationSize();
  return true;
}

void TVexGraphic1::AssignData(const TVexObject* From, const TVexObject* Target) {
  TVexGraphic::AssignData(From, Target);
  if (const TVexGraphic1* from = vex::As<TVexGraphic1>(From)) mLocation = from->mLocation;
}

void TVexGraphic1::ApplyHistory(TVexHistoryAction Action, TVexHistoryNote* Note) {
  // Writes the field directly, past SetLocation, so undoing does not file a new change.
  if (Action == fha_Undo || Action == fha_Redo) Note->GetValue(this, kLocation, Action, mLocation);
  TVexGraphic::ApplyHistory(Action, Note);
}

TFloatRect TVexGraphic1::StoredLocationOf(const TVexXmlNote* Note) {
  // SaveNoteProp must use this same default box, or a missing property would load as another size.
  return Note->GetProperty(kLocation.Text(), TFloatRect{0, 0, 100, 100});
}

void TVexGraphic1::LoadNoteProp(TVexXmlNote* Note, TVexPacked* Pack) {
  TVexGraphic::LoadNoteProp(Note, Pack);
  mLocation = StoredLocationOf(Note);
}

void TVexGraphic1::SaveNoteProp(TVexXmlNote* Note, TVexPacked* Pack) {
  TVexGraphic::SaveNoteProp(Note, Pack);
  Note->SetProperty(kLocation.Text(), mLocation, TFloatRect{0, 0, 100, 100});
}

// ---- TVexGraphic2

VEX_CLASS_IMPL(TVexGraphic2, TVexGraphic1)

TFloatRect TVexGraphic2::StoredPosition() const { return mBorderEnable ? Grow(mLocation, mBorder) : mLocation; }
TFloatRect TVexGraphic2::StoredClient() const { return mMarginEnable ? Shrink(mLocation, mMargin) : mLocation; }

void TVexGraphic2::SetPosition(const TFloatRect& value) {
  const TFloatRect v = DesignToOrig(value);
  // The border is taken off after the scale. At design scale 2 with a border of 5, the position 0,
  // 0, 200, 100 becomes 0, 0, 100, 50 and is stored as location 5, 5, 95, 45.
  WriteStoredLocation(mBorderEnable ? Shrink(v, mBorder) : v);
}

void TVexGraphic2::SetClient(const TFloatRect& value) {
  const TFloatRect v = DesignToOrig(value);
  // The client lies inside the margin, so the location is found by growing it, the reverse of what
  // StoredClient does.
  WriteStoredLocation(mMarginEnable ? Grow(v, mMargin) : v);
}

void TVexGraphic2::SetPositionSize(TFloatPoint value) { SetPosition(Resized(Position(), &value.X, &value.Y)); }
void TVexGraphic2::SetPositionWidth(float value) { SetPosition(Resized(Position(), &value, nullptr)); }
void TVexGraphic2::SetPositionHeight(float value) { SetPosition(Resized(Position(), nullptr, &value)); }
void TVexGraphic2::SetClientSize(TFloatPoint value) { SetClient(Resized(Client(), &value.X, &value.Y)); }
void TVexGraphic2::SetClientWidth(float value) { SetClient(Resized(Client(), &value, nullptr)); }
void TVexGraphic2::SetClientHeight(float value) { SetClient(Resized(Client(), nullptr, &value)); }

void TVexGraphic2::SetBorder(const TFloatRect& value) {
  // Thicknesses are held between 0 and kLimit, so a border cannot reach inside the box, nor a
  // margin outside it. The copy of the old value matters because ChangeBorder overwrites the
  // field.
  const TFloatRect v = ClampFloatRect(DesignToOrig(value), 0, kLimit);
  const TFloatRect old = mBorder;
  if (!SameRect(v, old)) ChangeBorder(v, old);
}
void TVexGraphic2::SetBorderEnable(bool value) {
  if (value != mBorderEnable) ChangeBorderEnable(value, mBorderEnable);
}
void TVexGraphic2::SetMargin(const TFloatRect& value) {
  const TFloatRect v = ClampFloatRect(DesignToOrig(value), 0, kLimit);
  const TFloatRect old = mMargin;
  if (!SameRect(v, old)) ChangeMargin(v, old);
}
void TVexGraphic2::SetMarginEnable(bool value) {
  if (value != mMarginEnable) ChangeMarginEnable(value, mMarginEnable);
}

// The four Change methods for border and margin store the value inside a level 2 update and ignore
// the old one. They are virtual so that TVexGraphic3 can refresh its corners around them.
void TVexGraphic2::ChangeBorder(const TFloatRect& Value, const TFloatRect& /*OldValue*/) {
  VexUpdateScope scope(*this, 2);
  mBorder = Value;
  scope.Close();
}
void TVexGraphic2::ChangeBorderEnable(bool Value, bool /*OldValue*/) {
  VexUpdateScope scope(*this, 2);
  mBorderEnable = Value;
  scope.Close();
}
void TVexGraphic2::ChangeMargin(const TFloatRect& Value, const TFloatRect& /*OldValue*/) {
  VexUpdateScope scope(*this, 2);
  mMargin = Value;
  scope.Close();
}
void TVexGraphic2::ChangeMarginEnable(bool Value, bool /*OldValue*/) {
  VexUpdateScope scope(*this, 2);
  mMarginEnable = Value;
  scope.Close();
}

bool TVexGraphic2::PrintSize(TFloatPoint& Size) const {
  // The printed size includes an enabled border, unlike that of TVexGraphic1.
  Size = PositionSize();
  return true;
}

void TVexGraphic2::AssignData(const TVexObject* From, const TVexObject* Target) {
  TVexGraphic1::AssignData(From, Target);
  if (const TVexGraphic2* from = vex::As<TVexGraphic2>(From)) {
    mBorder = from->mBorder;
    mBorderEnable = from->mBorderEnable;
    mMargin = from->mMargin;
    mMarginEnable = from->mMarginEnable;
  }
}

void TVexGraphic2::LoadNoteProp(TVexXmlNote* Note, TVexPacked* Pack) {
  TVexGraphic1::LoadNoteProp(Note, Pack);
  mBorder = Note->GetProperty(QStringLiteral("Border"), TFloatRect{});
  mBorderEnable = Note->GetProperty(QStringLiteral("BorderEnable"), true);
  mMargin = Note->GetProperty(QStringLiteral("Margin"), TFloatRect{});
  mMarginEnable = Note->GetProperty(QStringLiteral("MarginEnable"), true);
}

void TVexGraphic2::SaveNoteProp(TVexXmlNote* Note, TVexPacked* Pack) {
  TVexGraphic1::SaveNoteProp(Note, Pack);
  Note->SetProperty(QStringLiteral("Border"), mBorder, TFloatRect{});
  Note->SetProperty(QStringLiteral("BorderEnable"), mBorderEnable, true);
  Note->SetProperty(QStringLiteral("Margin"), mMargin, TFloatRect{});
  Note->SetProperty(QStringLiteral("MarginEnable"), mMarginEnable, true);
}

// ---- TVexGraphic3

VEX_CLASS_IMPL(TVexGraphic3, TVexGraphic2)

void TVexGraphic3::Construct() {
  // The base must be built first: it inherits the viewport handler that CalcCorners asks for the
  // zoom.
  TVexGraphic2::Construct();
  CalcCorners();
}

void TVexGraphic3::SetAngle(float value) {
  // The angle is normalised before the comparison, so a value that normalises to the current angle
  // files no change.
  const float a = NormalizeAngle(value);
  if (a != mAngle) ChangeAngle(a, mAngle);
}

void TVexGraphic3::ChangeAngle(float Value, float OldValue) {
  // An anchored turn also moves the box: both land in one note.
  const bool grouped = History && History->BeginChange(this);
  try {
    // UpdateCorners may call SetLocation, whose journal entry then joins the change opened above.
    // Angle and box come back together in one undo.
    JournalledWrite(kAngle, VexValue(Value), VexValue(OldValue), 1, [&] {
      mAngle = Value;
      UpdateCorners();
    });
  } catch (...) {
    if (grouped) vex::EndChangeQuietly(History);
    throw;
  }
  if (grouped) History->EndChange();
}

// Records where the chosen corner is now; later changes move the box to keep it there. Points 0 to
// 8 run row by row from top left to bottom right, with 4 the centre, and 9 is the rotation handle.
// Any other value turns the anchor off.
void TVexGraphic3::SetCornerAlign(int value) {
  mCornerAlign = value >= 0 && value <= 9 ? value : -1;
  if (mCornerAlign != -1) mCornerAligned = mCornerPosition[size_t(mCornerAlign)];
}

TFloatPoint TVexGraphic3::CornerPoint(int Index) const {
  return Index >= 0 && Index <= 9 ? mCornerPosition[size_t(Index)] : TFloatPoint{};
}

TFloatRect TVexGraphic3::BoundLocation() const { return Bounds(mCornerLocation); }
TFloatRect TVexGraphic3::BoundPosition() const { return Bounds(mCornerPosition); }

// Works in a frame whose origin is the top left of the position: turn about the position's centre,
// then move to its place. With position 0, 0, 100, 50, angle 0 and zoom 1, point 5 is (100, 25)
// and the rotation handle (50, -35). Angle, box, border and viewport must be up to date before the
// call.
void TVexGraphic3::CalcCorners() {
  const TFloatRect pos = Position();
  const TFloatRect loc = Location();
  const float W = pos.Width(), H = pos.Height(), w = loc.Width(), h = loc.Height();
  TAffineTransformation t;
  t.Rotate(W / 2, H / 2, mAngle);
  t.Translate(pos.Left, pos.Top);
  TFloatPoint shift, scale;
  GetViewport(shift, scale);
  // The rotation handle stays 35 screen pixels above the box at any zoom.
  const float d = 35 / std::min(scale.X, scale.Y);
  auto fill = [&](TVexGraphicCorner& out, float ox, float oy, float bw, float bh) {
    const TFloatPoint pts[10] = {{0, 0},       {bw / 2, 0}, {bw, 0},      {0, bh / 2}, {bw / 2, bh / 2},
                                 {bw, bh / 2}, {0, bh},     {bw / 2, bh}, {bw, bh},    {bw / 2, -d}};
    for (size_t i = 0; i < 10; ++i) out[i] = t.Transform(TFloatPoint{pts[i].X + ox, pts[i].Y + oy});
  };
  fill(mCornerPosition, 0, 0, W, H);
  // Location corners sit on the location, offset by the left and top border in the
  // position's frame, so its bounds are right with a border too.
  fill(mCornerLocation, loc.Left - pos.Left, loc.Top - pos.Top, w, h);
}

// Recomputes the corners, then moves the box by the distance the anchored corner has strayed: if
// it belongs at (0, 0) and now lies at (100, 0), the box moves by -100 across. With an anchor set,
// a plain move is thus pulled back and only a change of size lasts.
void TVexGraphic3::UpdateCorners() {
  CalcCorners();
  if (mCornerAlign == -1) return;
  const TFloatPoint at = mCornerPosition[size_t(mCornerAlign)];
  const float dx = mCornerAligned.X - at.X, dy = mCornerAligned.Y - at.Y;
  const int saved = mCornerAlign;
  // SetLocation comes back here through ChangeLocation. With the anchor off, that inner call only
  // recomputes the corners; otherwise it would try to correct the box again. The anchor is
  // restored on failure too.
  mCornerAlign = -1;
  try {
    SetLocation(Offset(Location(), dx, dy));
  } catch (...) {
    mCornerAlign = saved;
    throw;
  }
  mCornerAlign = saved;
}

// The box is stored first because the corners are computed from it. UpdateCorners may then call
// this method again for the anchor's move. That inner call sees mAnchorWrite set and stores
// without journalling, and the outer one files the result.
void TVexGraphic3::ChangeLocation(const TFloatRect& Value, const TFloatRect& OldValue) {
  VexUpdateScope scope(*this, 0);
  mLocation = Value;
  // The anchor's own move inside this change is not journalled on its own: the change files
  // (final box, box before) once.
  const bool nested = mAnchorWrite;
  mAnchorWrite = true;
  try {
    UpdateCorners();
  } catch (...) {
    mAnchorWrite = nested;
    throw;
  }
  // The earlier value is restored instead of false, so the end of an inner call does not clear the
  // flag for the outer one.
  mAnchorWrite = nested;
  // Passes mLocation and not Value, as the anchor may have moved the box since. OldValue is still
  // the box before the whole change, because WriteStoredLocation handed over a copy.
  StoreLocation(mLocation, OldValue, !nested);
  scope.Close();
}

// The change must run before UpdateCorners, since the corners follow the position and the position
// includes the border. The scope spans both, so an anchor's move belongs to the same update.
template <class F>
void TVexGraphic3::WithCorners(F&& change) {
  VexUpdateScope scope(*this, 0);
  change();
  UpdateCorners();
  scope.Close();
}

void TVexGraphic3::ChangeBorder(const TFloatRect& Value, const TFloatRect& OldValue) {
  WithCorners([&] { TVexGraphic2::ChangeBorder(Value, OldValue); });
}
void TVexGraphic3::ChangeBorderEnable(bool Value, bool OldValue) {
  WithCorners([&] { TVexGraphic2::ChangeBorderEnable(Value, OldValue); });
}
void TVexGraphic3::ChangeMargin(const TFloatRect& Value, const TFloatRect& OldValue) {
  WithCorners([&] { TVexGraphic2::ChangeMargin(Value, OldValue); });
}
void TVexGraphic3::ChangeMarginEnable(bool Value, bool OldValue) {
  WithCorners([&] { TVexGraphic2::ChangeMarginEnable(Value, OldValue); });
}

void TVexGraphic3::AssignData(const TVexObject* From, const TVexObject* Target) {
  TVexGraphic2::AssignData(From, Target);
  if (const TVexGraphic3* from = vex::As<TVexGraphic3>(From)) mAngle = from->mAngle;
}

void TVexGraphic3::ApplyHistory(TVexHistoryAction Action, TVexHistoryNote* Note) {
  if (Action == fha_Undo || Action == fha_Redo) {
    VexValue v;
    // Set directly, without the anchor correction that SetAngle brings. The box that went with
    // this angle was filed as well and is restored by the base class.
    if (Note->GetValue(this, kAngle, Action, v)) mAngle = float(v.ToDouble());
  }
  TVexGraphic2::ApplyHistory(Action, Note);
}

void TVexGraphic3::LoadNoteProp(TVexXmlNote* Note, TVexPacked* Pack) {
  TVexGraphic2::LoadNoteProp(Note, Pack);
  mAngle = Note->GetProperty(kAngle.Text(), 0.0f);
  // The corners are computed after box, border and angle have been read. UpdateCorners would be
  // wrong here, as an anchor could move the box away from its stored place.
  CalcCorners();
}

void TVexGraphic3::SaveNoteProp(TVexXmlNote* Note, TVexPacked* Pack) {
  TVexGraphic2::SaveNoteProp(Note, Pack);
  Note->SetProperty(kAngle.Text(), mAngle, 0.0f);
}

namespace vex::graphicex {
void registerClasses() {
  RegisterEngineClass(TVexGraphic1::StaticClass());
  RegisterEngineClass(TVexGraphic2::StaticClass());
  RegisterEngineClass(TVexGraphic3::StaticClass());
}
}  // namespace vex::graphicex
