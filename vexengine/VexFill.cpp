/*
 * Paints a buffer with a solid colour, gradient, texture or picture, and uses the result to fill
 * rectangles and polygons. Painting runs in brackets: BeginCache renders the fill once into a
 * private bitmap, the drawing methods read that bitmap, and EndCache drops it when the outermost
 * bracket closes. Callers that draw several shapes can hold a bracket open so the nested ones
 * reuse the same rendering. Property changes go from a setter that filters out equal values to a
 * Change method that journals and writes the field, while undo writes the fields directly. The
 * derived polygon fill adds an optional step that replaces the shape by a band along its outline.
 */
#include "vexengine/VexFill.h"

#include <algorithm>

#include "foundation/Utils.h"
#include "platform/core/Math.h"
#include "platform/gfx/PixelRoutines.h"
#include "platform/gfx/Transfer.h"
#include "vexengine/VexXml.h"

namespace {
// These names serve both as property names in saved notes and as keys in the undo journal, so
// renaming one makes values in existing files unreadable.
const VexKeyName kMode(u"Mode");
const VexKeyName kSolid(u"Solid");
const VexKeyName kTransparent(u"Transparent");
const VexKeyName kGrowEnable(u"GrowEnable");
const VexKeyName kGrowWidth(u"GrowWidth");
const VexKeyName kJoinStyle(u"JoinStyle");
const VexKeyName kEndStyle(u"EndStyle");
constexpr TColor32 kWhite{0xFFFFFFFF};

// The resampler, draw mode and combine mode of src.
void TakeModes(TBitmap32& dst, const TBitmap32& src) {
  AssignResampler(dst, src);
  AssignDrawMode(dst, src);
}

// Turns a number from a file or the journal into an enum value. The max argument must be the last
// enumerator: with fm_Picture (3) as max, 3 is accepted while 4 and -1 give the default.
template <class E>
E EnumOf(int v, E max, E def) {
  return v >= 0 && v <= int(max) ? E(v) : def;
}
}  // namespace

VEX_CLASS_IMPL(TVexFill, TVexGraphic)
VEX_CLASS_IMPL(TVexFillPolygon, TVexFill)

// ---- TVexFill

void TVexFill::Construct() {
  TVexGraphic::Construct();
  mMode = fm_Solid;
  mSolid = kWhite;
  mBackColor = TColor32(0);
  mTransparent = 0;
  // The three sources exist whatever the mode is, so the rest of the class uses them without null
  // checks and a mode switch keeps their settings.
  mGradient = vexCreate<TVexGradient>(this);
  mTexture = vexCreate<TVexTexture>(this);
  mPicture = vexCreate<TVexPicture>(this);
}

void TVexFill::Destruct() {
  // Bitmaps go first, then the children in reverse order of creation. The pointers are cleared
  // before the base Destruct runs, so nothing called from there can reach a freed child.
  mCache.reset();
  mPattern.reset();
  vexFree(mPicture);
  vexFree(mTexture);
  vexFree(mGradient);
  mPicture = nullptr;
  mTexture = nullptr;
  mGradient = nullptr;
  TVexGraphic::Destruct();
}

void TVexFill::AssignData(const TVexObject* From, const TVexObject* Target) {
  TVexGraphic::AssignData(From, Target);
  const TVexFill* from = vex::As<TVexFill>(From);
  if (!from) return;
  // The fill's own fields are copied when there is no Target or when it is a fill. The three
  // children are assigned in either case with the same Target, leaving each to decide what applies
  // to it. The back colour is not copied.
  if (!Target || Target->Is<TVexFill>()) {
    mMode = from->mMode;
    mSolid = from->mSolid;
  }
  mGradient->Assign(from->mGradient, Target);
  mTexture->Assign(from->mTexture, Target);
  mPicture->Assign(from->mPicture, Target);
}

void TVexFill::AfterUpdate() {
  // A change in the fill has to reach the object that paints with it, so the owner's level is
  // raised to 2, the level the Change methods here pass, before the base class finishes the
  // update.
  if (UpdateLevel() > 0)
    if (auto* owner = vex::As<TVexObject2>(Owner())) owner->SetUpdateLevel(2);
  TVexGraphic::AfterUpdate();
}

void TVexFill::SetMode(TVexFillMode value) {
  if (value != mMode) ChangeMode(value, mMode);
}

void TVexFill::SetSolid(TColor32 value) {
  if (value != mSolid) ChangeSolid(value, mSolid);
}

void TVexFill::SetTransparent(float value) {
  // Clamped before the comparison, so setting 1.5 when the value is already 1 counts as no change
  // and leaves no journal entry.
  const float v = ClampFloat(0, value, 1);
  if (v != mTransparent) ChangeTransparent(v, mTransparent);
}

void TVexFill::ChangeMode(TVexFillMode Value, TVexFillMode OldValue) {
  // The assignment is passed as a callback so that JournalledWrite has both values and the write
  // in one place. The mode is journalled as its number, which ties the order of the enumerators to
  // saved data.
  JournalledWrite(kMode, VexValue(int(Value)), VexValue(int(OldValue)), 2, [&] { mMode = Value; });
}

void TVexFill::ChangeSolid(TColor32 Value, TColor32 OldValue) {
  JournalledWrite(kSolid, VexValue(Value), VexValue(OldValue), 2, [&] { mSolid = Value; });
}

void TVexFill::ChangeTransparent(float Value, float OldValue) {
  JournalledWrite(kTransparent, VexValue(Value), VexValue(OldValue), 2, [&] { mTransparent = Value; });
}

// Renders the fill over the whole buffer, ignoring what was there. A disabled fill leaves the
// buffer untouched.
void TVexFill::Draw(TBitmap32& Buffer) {
  if (!Enable()) return;
  try {
    const bool back = mBackColor.A() != 0;
    if (mMode == fm_Solid) {
      Buffer.Clear(mSolid);
    } else {
      // Gives the gradient, texture or picture a defined ground, so old buffer content cannot show
      // where the source is transparent or does not reach.
      Buffer.Clear(back ? mBackColor : mSolid);
      if (mMode == fm_Gradient)
        mGradient->Draw(Buffer);
      else if (mMode == fm_Texture)
        mTexture->Draw(Buffer);
      else
        mPicture->Draw(Buffer);
    }
    // Transparency is turned into opacity: 0.25 gives 255 - Round(63.75) = 191, and 0 gives 255.
    const int32_t opacity = 255 - Round(double(mTransparent) * 255);
    // Without a back colour the pixels stay as drawn and the opacity is left in MasterAlpha for
    // whoever composites the buffer. With one, the opacity goes into the blend with that colour
    // and MasterAlpha is not set here.
    if (!back)
      Buffer.MasterAlpha = uint8_t(std::clamp(opacity, 0, 255));
    else
      BlendColor(Buffer, mBackColor, opacity);
  } catch (...) {}
}

void TVexFill::BeginCache(TBitmap32* Surface, const TRect& Rect) {
  TVexGraphic::BeginCache(Surface, Rect);
  // Tested after the base call, so 1 means the outermost bracket. Nested brackets return here and
  // use the bitmap already made, even if their Rect differs.
  if (CacheRef() != 1 || !Surface) return;
  try {
    mPattern.reset();
    mCache = std::make_unique<TBitmap32>();
    // A failed allocation is turned into an exception so that the handler below drops the bitmap.
    // The drawing methods treat a missing cache as nothing to paint, and the bracket still has to
    // be closed.
    if (!mCache->SetSize(Rect.Width(), Rect.Height())) throw VexError(QStringLiteral("ERROR: Cache size"));
    TakeModes(*mCache, *Surface);
    Draw(*mCache);
  } catch (...) {
    mCache.reset();
  }
}

void TVexFill::EndCache() {
  // Checked before the base call, while this bracket is still counted: the mirror image of
  // BeginCache. Calling the base first would make the test miss the outermost bracket.
  if (CacheRef() == 1) {
    mCache.reset();
    mPattern.reset();
  }
  TVexGraphic::EndCache();
}

// Needs an open bracket and does nothing without a cache. The surface receives the fill's colours
// with alpha 0, so it looks empty but holds those colours underneath.
void TVexFill::PrepareSurface(TBitmap32& Surface, const TRect&) {
  if (!mCache || mCache->Empty()) return;
  try {
    Surface.Clear(TColor32(0));
    CopyRect(*mCache, mCache->BoundsRect(), Surface, 0, 0);
    gfx::ForEachPixel(Surface, [](TColor32& p) { p = SetAlpha(p, 0); });
  } catch (...) {}
  // The direction is the reverse of the copy above: here the cache takes over the surface's modes.
  TakeModes(*mCache, Surface);
}

// Renders at the size of the whole buffer, not of Rect, and then draws that bitmap into Rect
// rounded to whole pixels. EndCache stands outside the try block so the bracket is closed after an
// exception too.
void TVexFill::Draw(TBitmap32& Buffer, const TFloatRect& Rect) {
  BeginCache(&Buffer, Buffer.BoundsRect());
  try {
    if (mCache)
      DrawTo(*mCache, Buffer, TRect(Round(Rect.Left), Round(Rect.Top), Round(Rect.Right), Round(Rect.Bottom)));
  } catch (...) {}
  EndCache();
}

void TVexFill::FillWithCache(TBitmap32& Buffer, const gfx::PolyPolygon& Shape, gfx::FillRule Rule, bool Antialias) {
  if (!mCache || mCache->Empty()) return;
  const TBitmap32* pattern = mCache.get();
  if (mCache->MasterAlpha != 255) {
    // The polygon filler reads the pattern's own alpha: fold the master alpha in once per
    // bracket.
    if (!mPattern) {
      mPattern = std::make_unique<TBitmap32>(*mCache);
      const uint32_t m = mCache->MasterAlpha;
      // Adding 127 rounds to the nearest value: alpha 128 with master alpha 191 gives 24448, which
      // becomes 96, where plain division would give 95.
      gfx::ForEachPixel(*mPattern, [m](TColor32& p) { p = SetAlpha(p, uint8_t((p.A() * m + 127) / 255)); });
    }
    pattern = mPattern.get();
  }
  // With the pattern origin at 0, 0, cache and buffer pixels coincide, so moving a polygon
  // uncovers another part of the fill and does not carry the fill along.
  gfx::fill(Buffer, Shape, gfx::PatternFill{pattern, QPointF(0, 0)}, Rule, Antialias);
}

void TVexFill::DrawPolygon(TBitmap32& Buffer, TPolygon32& Polygon) {
  if (!Enable()) return;
  BeginCache(&Buffer, Buffer.BoundsRect());
  try {
    FillWithCache(Buffer, Polygon.ToPolyPolygon(), Polygon.FillMode, Polygon.Antialiased);
  } catch (...) {}
  EndCache();
}

void TVexFill::ApplyHistory(TVexHistoryAction Action, TVexHistoryNote* Note) {
  // Fields are written directly, because the setters would journal the undo itself. GetValue
  // returns false for a property the note does not hold, and that field then keeps its value.
  if (Action == fha_Undo || Action == fha_Redo) {
    VexValue v;
    if (Note->GetValue(this, kMode, Action, v)) mMode = EnumOf(v.ToInt(), fm_Picture, fm_Solid);
    // Read as 64 bits because an opaque colour such as 0xFFFFFFFF does not fit a signed 32-bit
    // number.
    if (Note->GetValue(this, kSolid, Action, v)) mSolid = TColor32(uint32_t(v.ToInt64()));
    if (Note->GetValue(this, kTransparent, Action, v)) mTransparent = float(v.ToDouble());
  }
  TVexGraphic::ApplyHistory(Action, Note);
}

void TVexFill::LoadNoteProp(TVexXmlNote* Note, TVexPacked* Pack) {
  TVexGraphic::LoadNoteProp(Note, Pack);
  mMode = EnumOf(Note->GetProperty(kMode.Text(), 0), fm_Picture, fm_Solid);
  mSolid = Note->GetProperty(kSolid.Text(), kWhite);
  mGradient->LoadNoteChild(Note, Pack);
  mTexture->LoadNoteChild(Note, Pack);
  mPicture->LoadNoteChild(Note, Pack);
  // A file can hold any number, so the range that SetTransparent keeps is enforced here again.
  mTransparent = ClampFloat(0, Note->GetProperty(kTransparent.Text(), 0.0f), 1);
}

void TVexFill::SaveNoteProp(TVexXmlNote* Note, TVexPacked* Pack) {
  TVexGraphic::SaveNoteProp(Note, Pack);
  // The last argument is the default and has to equal the one LoadNoteProp uses for the same key,
  // or a value equal to the default could come back as another.
  Note->SetProperty(kMode.Text(), int(mMode), 0);
  Note->SetProperty(kSolid.Text(), mSolid, kWhite);
  mGradient->SaveNoteChild(Note, Pack);
  mTexture->SaveNoteChild(Note, Pack);
  mPicture->SaveNoteChild(Note, Pack);
  Note->SetProperty(kTransparent.Text(), mTransparent, 0.0f);
}

// ---- TVexFillPolygon

void TVexFillPolygon::Construct() {
  TVexFill::Construct();
  mGrowEnable = false;
  mGrowWidth = 1;
  // A new fill starts rounded and closed, whereas a note without these properties loads as
  // bevelled and squared. Saving uses the loading defaults, so the two sets must not be mixed up.
  mJoinStyle = fjs_Rounded;
  mEndStyle = fes_Closed;
}

void TVexFillPolygon::AssignData(const TVexObject* From, const TVexObject* Target) {
  TVexFill::AssignData(From, Target);
  const TVexFillPolygon* from = vex::As<TVexFillPolygon>(From);
  // With a Target of some other class, only the part handled by the base call is copied.
  if (!from || (Target && !Target->Is<TVexFillPolygon>())) return;
  mGrowEnable = from->mGrowEnable;
  mGrowWidth = from->mGrowWidth;
  mJoinStyle = from->mJoinStyle;
  mEndStyle = from->mEndStyle;
}

void TVexFillPolygon::SetGrowEnable(bool value) {
  if (value != mGrowEnable) ChangeGrowEnable(value, mGrowEnable);
}

void TVexFillPolygon::SetGrowWidth(float value) {
  // The limits are in design units and the field is in stored units, so clamping comes before the
  // conversion and the comparison after it. An input of 0 becomes 1 design unit.
  const float v = DesignToOrig(ClampFloat(1, value, 10000));
  if (v != mGrowWidth) ChangeGrowWidth(v, mGrowWidth);
}

void TVexFillPolygon::SetJoinStyle(TVexFillJoinStyle value) {
  if (value != mJoinStyle) ChangeJoinStyle(value, mJoinStyle);
}

void TVexFillPolygon::SetEndStyle(TVexFillEndStyle value) {
  if (value != mEndStyle) ChangeEndStyle(value, mEndStyle);
}

void TVexFillPolygon::ChangeGrowEnable(bool Value, bool OldValue) {
  JournalledWrite(kGrowEnable, VexValue(Value), VexValue(OldValue), 2, [&] { mGrowEnable = Value; });
}

void TVexFillPolygon::ChangeGrowWidth(float Value, float OldValue) {
  JournalledWrite(kGrowWidth, VexValue(Value), VexValue(OldValue), 2, [&] { mGrowWidth = Value; });
}

void TVexFillPolygon::ChangeJoinStyle(TVexFillJoinStyle Value, TVexFillJoinStyle OldValue) {
  JournalledWrite(kJoinStyle, VexValue(int(Value)), VexValue(int(OldValue)), 2, [&] { mJoinStyle = Value; });
}

void TVexFillPolygon::ChangeEndStyle(TVexFillEndStyle Value, TVexFillEndStyle OldValue) {
  JournalledWrite(kEndStyle, VexValue(int(Value)), VexValue(int(OldValue)), 2, [&] { mEndStyle = Value; });
}

TPolygon32 TVexFillPolygon::Grow(const TPolygon32& Polygon, float Width, TVexFillJoinStyle Join, TVexFillEndStyle End) {
  TPolygon32 p;
  Polygon.CopyPropertiesTo(p);
  // A closed contour yields an outer and an inner edge. Under even-odd a point between them is
  // inside one edge and gets filled, while a point within both is inside two and stays empty,
  // which leaves just the band.
  p.FillMode = gfx::FillRule::EvenOdd;
  const gfx::EndStyle end = End == fes_Butt      ? gfx::EndStyle::Butt
                            : End == fes_Squared ? gfx::EndStyle::Square
                            : End == fes_Rounded ? gfx::EndStyle::Round
                                                 : gfx::EndStyle::Closed;
  for (const auto& contour : Polygon.Points()) {
    const gfx::PolyPolygon edges =
        gfx::outlineContour(TPolygon32::ToQPolygon(contour), Width, vex::fill::ToJoin(Join), end);
    for (const QPolygonF& edge : edges.contours()) {
      // Each edge must start a contour of its own, otherwise its points would be joined to the
      // previous edge. An empty polygon gives a result with properties but no points.
      p.NewLine();
      for (const QPointF& q : edge) p.Add(FixedPoint(q.x(), q.y()));
    }
  }
  return p;
}

void TVexFillPolygon::DrawPolygon(TBitmap32& Buffer, TPolygon32& Polygon) {
  if (!Enable()) return;
  BeginCache(&Buffer, Buffer.BoundsRect());
  try {
    if (mGrowEnable) {
      // Set ahead of Grow for the failure path, where the properties are copied from Polygon to
      // the empty result. Nothing is filled then, instead of the shape being painted without its
      // band.
      Polygon.FillMode = gfx::FillRule::EvenOdd;
      TPolygon32 grown;
      try {
        grown = Grow(Polygon, mGrowWidth, mJoinStyle, mEndStyle);
      } catch (...) {
        Polygon.CopyPropertiesTo(grown);
      }
      // The caller's polygon is overwritten, so drawing the same object twice would outline the
      // outline. Pass a copy if the original is still needed.
      Polygon = std::move(grown);
    }
    FillWithCache(Buffer, Polygon.ToPolyPolygon(), Polygon.FillMode, Polygon.Antialiased);
  } catch (...) {}
  EndCache();
}

void TVexFillPolygon::ApplyHistory(TVexHistoryAction Action, TVexHistoryNote* Note) {
  if (Action == fha_Undo || Action == fha_Redo) {
    VexValue v;
    if (Note->GetValue(this, kGrowEnable, Action, v)) mGrowEnable = v.ToBool();
    if (Note->GetValue(this, kGrowWidth, Action, v)) mGrowWidth = float(v.ToDouble());
    if (Note->GetValue(this, kJoinStyle, Action, v)) mJoinStyle = EnumOf(v.ToInt(), fjs_Mitered, fjs_Bevelled);
    if (Note->GetValue(this, kEndStyle, Action, v)) mEndStyle = EnumOf(v.ToInt(), fes_Closed, fes_Squared);
  }
  // The base runs last, after the derived fields hold their restored values, and restores the
  // fill's own properties in the same manner.
  TVexFill::ApplyHistory(Action, Note);
}

void TVexFillPolygon::LoadNoteProp(TVexXmlNote* Note, TVexPacked* Pack) {
  TVexFill::LoadNoteProp(Note, Pack);
  // Through the accessors: clamped, converted from design units, journalled when bound.
  SetGrowEnable(Note->GetProperty(kGrowEnable.Text(), false));
  SetGrowWidth(Note->GetProperty(kGrowWidth.Text(), 1.0f));
  SetJoinStyle(EnumOf(Note->GetProperty(kJoinStyle.Text(), 0), fjs_Mitered, fjs_Bevelled));
  SetEndStyle(EnumOf(Note->GetProperty(kEndStyle.Text(), 1), fes_Closed, fes_Squared));
}

void TVexFillPolygon::SaveNoteProp(TVexXmlNote* Note, TVexPacked* Pack) {
  TVexFill::SaveNoteProp(Note, Pack);
  Note->SetProperty(kGrowEnable.Text(), mGrowEnable, false);
  // Saved through the getter in design units, because loading goes through SetGrowWidth, which
  // converts to stored units. Writing the raw field would apply that conversion to a value already
  // converted.
  Note->SetProperty(kGrowWidth.Text(), GrowWidth(), 1.0f);
  Note->SetProperty(kJoinStyle.Text(), int(mJoinStyle), 0);
  Note->SetProperty(kEndStyle.Text(), int(mEndStyle), 1);
}

namespace vex::fill {
gfx::JoinStyle ToJoin(TVexFillJoinStyle Join) {
  // Mitered is the fall-through, so any value other than the two tested also gives a miter join.
  return Join == fjs_Bevelled  ? gfx::JoinStyle::Bevel
         : Join == fjs_Rounded ? gfx::JoinStyle::Round
                               : gfx::JoinStyle::Miter;
}

void registerClasses() {
  RegisterEngineClass(TVexFill::StaticClass());
  RegisterEngineClass(TVexFillPolygon::StaticClass());
}
}  // namespace vex::fill
