/*
 * Holds a block of text, measures it, turns it into polygon contours, and fits either the owner to
 * the text or the text to a rectangle. The numeric setters limit their value, then a Change method
 * journals and stores it, and changes that affect the size also resize the owner through FitOwner.
 * Measuring and drawing read mStrings, the split form of mText, so the two must be renewed
 * together. CallSize and DrawPolygon stack lines by the same rule and have to be changed together.
 * AdaptiveRect works the other way round, writing height and scale directly without a journal
 * entry.
 */
#include "vexengine/VexText.h"

#include <algorithm>
#include <cmath>
#include <vector>

#include "foundation/Utils.h"
#include "platform/core/Math.h"
#include "platform/gfx/Affine.h"
#include "vexengine/VexGraphicEx.h"
#include "vexengine/VexXml.h"

namespace {
const VexKeyName kFont(u"Font");
const VexKeyName kHeight(u"Height");
const VexKeyName kStyle(u"Style");
const VexKeyName kScale(u"Scale");
const VexKeyName kSkew(u"Skew");
const VexKeyName kAngle(u"Angle");
const VexKeyName kLineOffset(u"LineOffset");
const VexKeyName kHAlign(u"HAlign");
const VexKeyName kVAlign(u"VAlign");
const VexKeyName kText(u"Text");
// In a document bold and italic are two separate properties, while the journal keeps them as
// components of the single kStyle entry.
const QString kBold = QStringLiteral("Bold");
const QString kItalic = QStringLiteral("Italic");
const QString kDefaultFont = QStringLiteral("Arial");
const QString kDefaultText = QStringLiteral("Text");

// The fallback replaces NaN and infinities. Setters pass the current value, so a bad number
// changes nothing; loading passes a default.
float Clamped(float v, float lo, float hi, float fallback) {
  return std::isfinite(v) ? ClampFloat(lo, v, hi) : fallback;
}

TFloatPoint ClampedPoint(TFloatPoint p, float lo, float hi, TFloatPoint fallback) {
  return TFloatPoint{Clamped(p.X, lo, hi, fallback.X), Clamped(p.Y, lo, hi, fallback.Y)};
}

float NormalAngle(float v) {
  if (!std::isfinite(v)) return 0;
  // The result lies from 0 up to but not including 360: -30 gives 330 and 725 gives 5. A tiny
  // negative such as -0.000001 rounds to exactly 360 when 360 is added, which the last line turns
  // into 0.
  float a = std::fmod(v, 360.0f);
  if (a < 0) a += 360;
  return a >= 360 ? 0 : a;
}

// Numbers other than 1 and 2 fall back to left here and to top below, so a stray value cannot
// become an invalid enumerator.
TVexTextHAlign HAlignOf(int v) { return v == 1 ? tah_Center : v == 2 ? tah_Right : tah_Left; }
TVexTextVAlign VAlignOf(int v) { return v == 1 ? tav_Center : v == 2 ? tav_Bottom : tav_Top; }

// Sizes within a pixel of the box count as the box's.
int32_t Snug(float v, int32_t box) {
  // With a box of 100, sizes that round to 99 or 101 become 100, while 98 stays 98.
  const int32_t r = Round(v);
  return (r == box - 1 || r == box + 1) ? box : r;
}

TFloatRect CentredOn(const TFloatRect& r, float w, float h) {
  const float cx = (r.Left + r.Right) / 2, cy = (r.Top + r.Bottom) / 2;
  return TFloatRect{cx - w / 2, cy - h / 2, cx + w / 2, cy + h / 2};
}
}  // namespace

VEX_CLASS_IMPL(TVexText, TVexGraphic)

namespace vex::text {
// Breaks at CR, LF or the pair CR LF. A break at the very end adds no empty line, so "a\n" gives
// one line, while "a\n\nb" gives three with an empty one between. Empty text gives no lines, and
// then CallSize reports zero and DrawPolygon adds nothing.
QStringList SplitLines(const QString& Text) {
  QStringList lines;
  qsizetype start = 0;
  const qsizetype n = Text.size();
  for (qsizetype i = 0; i < n; ++i) {
    const QChar c = Text[i];
    if (c != u'\r' && c != u'\n') continue;
    lines << Text.mid(start, i - start);
    // The LF of a pair is skipped, or each CR LF would count as two breaks.
    if (c == u'\r' && i + 1 < n && Text[i + 1] == u'\n') ++i;
    start = i + 1;
  }
  if (start < n) lines << Text.mid(start);
  return lines;
}

void registerClasses() { RegisterEngineClass(TVexText::StaticClass()); }
}  // namespace vex::text

void TVexText::Construct() {
  TVexGraphic::Construct();
  mFont = kDefaultFont;
  mHeight = 10;
  mStyle = TFontStyles{};
  mScale = TFloatPoint{1, 1};
  mSkew = TFloatPoint{0, 0};
  mAngle = 0;
  mLineOffset = 0.3f;
  mHAlign = tah_Left;
  mVAlign = tav_Top;
  mText = kDefaultText;
  mStrings = vex::text::SplitLines(mText);
}

void TVexText::AssignData(const TVexObject* From, const TVexObject* Target) {
  TVexGraphic::AssignData(From, Target);
  const TVexText* from = vex::As<TVexText>(From);
  if (!from || (Target && !Target->Is<TVexText>())) return;
  mFont = from->mFont;
  mHeight = from->mHeight;
  mStyle = from->mStyle;
  mScale = from->mScale;
  mSkew = from->mSkew;
  mAngle = from->mAngle;
  mLineOffset = from->mLineOffset;
  mHAlign = from->mHAlign;
  mVAlign = from->mVAlign;
  mText = from->mText;
  mStrings = from->mStrings;
}

void TVexText::AfterUpdate() {
  // The text's own update raises its owner's level to 2 as well, before the base class finishes
  // the update.
  if (UpdateLevel() > 0)
    if (auto* owner = vex::As<TVexObject2>(Owner())) owner->SetUpdateLevel(2);
  TVexGraphic::AfterUpdate();
}

// ---- properties

void TVexText::SetFont(const QString& value) {
  if (value != mFont) ChangeFont(value, mFont);
}

void TVexText::SetHeight(float value) {
  const float v = Clamped(value, 0, kMaxHeight, mHeight);
  if (v != mHeight) ChangeHeight(v, mHeight);
}

void TVexText::SetStyle(TFontStyles value) {
  if (!(value == mStyle)) ChangeStyle(value, mStyle);
}

void TVexText::SetScale(TFloatPoint value) {
  const TFloatPoint v = ClampedPoint(value, 0, 100, mScale);
  if (v.X != mScale.X || v.Y != mScale.Y) ChangeScale(v, mScale);
}

void TVexText::SetSkew(TFloatPoint value) {
  const TFloatPoint v = ClampedPoint(value, 0, 1, mSkew);
  if (v.X != mSkew.X || v.Y != mSkew.Y) ChangeSkew(v, mSkew);
}

void TVexText::SetAngle(float value) {
  // Angles wrap instead of stopping at a limit: 370 becomes 10. Unlike the other numeric setters,
  // a non-finite value gives 0 and does not keep the old angle.
  const float v = NormalAngle(value);
  if (v != mAngle) ChangeAngle(v, mAngle);
}

void TVexText::SetLineOffset(float value) {
  const float v = Clamped(value, -1, 1, mLineOffset);
  if (v != mLineOffset) ChangeLineOffset(v, mLineOffset);
}

void TVexText::SetHAlign(TVexTextHAlign value) {
  if (value != mHAlign) ChangeHAlign(value, mHAlign);
}

void TVexText::SetVAlign(TVexTextVAlign value) {
  if (value != mVAlign) ChangeVAlign(value, mVAlign);
}

void TVexText::SetText(const QString& value) {
  if (value != mText) ChangeText(value, mText);
}

// Common path of nearly all the property changes. Fit is true where the value affects what
// CallSize measures; angle and alignment only move or turn the block, so they pass false. The
// value must be stored before the refit, which measures the new state.
template <class V, class Store>
void TVexText::TextWrite(const VexKeyName& Name, const V& Value, const V& OldValue, bool Fit, Store&& store) {
  JournalledChange(2, [&](TVexHistoryNote* note) {
    // The note can be null, in which case the value is stored without being journalled.
    if (note) note->SetValue(this, Name, Value, OldValue, false);
    store();
    // The owner's refit joins the same note, so one undo takes back both.
    if (Fit) FitOwner();
  });
}

void TVexText::ChangeFont(const QString& Value, const QString& OldValue) {
  TextWrite(kFont, VexValue(Value), VexValue(OldValue), true, [&] { mFont = Value; });
}

void TVexText::ChangeHeight(float Value, float OldValue) {
  TextWrite(kHeight, VexValue(Value), VexValue(OldValue), true, [&] { mHeight = Value; });
}

void TVexText::ChangeStyle(TFontStyles Value, TFontStyles OldValue) {
  // Bold and italic go into one compound entry, which TextWrite does not handle, so its steps are
  // repeated here in the same order: journal, store, refit.
  JournalledChange(2, [&](TVexHistoryNote* note) {
    if (note)
      note->SetCompound(this, kStyle, {u"Bold", u"Italic"}, {VexValue(Value.Bold), VexValue(Value.Italic)},
                        {VexValue(OldValue.Bold), VexValue(OldValue.Italic)}, false);
    mStyle = Value;
    FitOwner();
  });
}

void TVexText::ChangeScale(TFloatPoint Value, TFloatPoint OldValue) {
  TextWrite(kScale, Value, OldValue, true, [&] { mScale = Value; });
}

void TVexText::ChangeSkew(TFloatPoint Value, TFloatPoint OldValue) {
  TextWrite(kSkew, Value, OldValue, true, [&] { mSkew = Value; });
}

void TVexText::ChangeAngle(float Value, float OldValue) {
  TextWrite(kAngle, VexValue(Value), VexValue(OldValue), false, [&] { mAngle = Value; });
}

void TVexText::ChangeLineOffset(float Value, float OldValue) {
  TextWrite(kLineOffset, VexValue(Value), VexValue(OldValue), true, [&] { mLineOffset = Value; });
}

void TVexText::ChangeHAlign(TVexTextHAlign Value, TVexTextHAlign OldValue) {
  TextWrite(kHAlign, VexValue(int(Value)), VexValue(int(OldValue)), false, [&] { mHAlign = Value; });
}

void TVexText::ChangeVAlign(TVexTextVAlign Value, TVexTextVAlign OldValue) {
  TextWrite(kVAlign, VexValue(int(Value)), VexValue(int(OldValue)), false, [&] { mVAlign = Value; });
}

void TVexText::ChangeText(const QString& Value, const QString& OldValue) {
  TextWrite(kText, VexValue(Value), VexValue(OldValue), true, [&] {
    mText = Value;
    // The lines are split inside the store step because the refit that follows at once measures
    // mStrings.
    mStrings = vex::text::SplitLines(mText);
  });
}

void TVexText::FitOwner() {
  TVexObject* owner = Owner();
  if (!owner) return;
  auto* anchored = vex::As<TVexGraphic3>(owner);
  // A corner alignment already in force is left alone: dropping the pointer means it is neither
  // overwritten here nor reset to -1 at the end.
  if (anchored && anchored->CornerAlign() != -1) anchored = nullptr;
  // Rows count by three: with left, centre and right as 0, 1 and 2, a text centred both ways gives
  // 1 * 3 + 1 = 4. The setting lasts only for the resize, so both exits put back -1.
  if (anchored) anchored->SetCornerAlign(int(mVAlign) * 3 + int(mHAlign));
  try {
    if (auto* box = vex::As<TVexGraphic2>(owner)) {
      VexUpdateScope scope(*box, 2);
      float w = 0, h = 0;
      CallSize(w, h, true);
      const TFloatRect c = box->Client();
      // The client keeps its left and top and takes the text's scaled width and height.
      box->SetClient(TFloatRect{c.Left, c.Top, c.Left + w, c.Top + h});
      scope.Close();
    }
  } catch (...) {
    if (anchored) anchored->SetCornerAlign(-1);
    throw;
  }
  if (anchored) anchored->SetCornerAlign(-1);
}

// ---- measuring and drawing

gfx::FontSpec TVexText::Spec() const {
  gfx::FontSpec spec;
  spec.family = mFont;
  // The outliner needs a cell of at least a pixel.
  spec.cellHeightPx = std::max(1, Round(mHeight));
  spec.bold = mStyle.Bold;
  spec.italic = mStyle.Italic;
  return spec;
}

gfx::TextOutliner TVexText::Outliner(bool Scaled) const {
  gfx::TextOutliner out;
  // Without scaling the outliner gives the natural size, which AdaptiveRect needs to work out a
  // new scale.
  if (Scaled) out.setScale(mScale.X, mScale.Y);
  out.setSkew(mSkew.X, mSkew.Y);
  return out;
}

TVexText::LineBox TVexText::Measure(const gfx::TextOutliner& Outliner, const QString& Line) const {
  const QRectF r = Outliner.inkRect(QPointF(0, 0), Line, Spec());
  return LineBox{float(r.left()), float(r.top()), float(r.right()), float(r.bottom())};
}

void TVexText::CallSize(float& W, float& H, bool Scaled) const {
  W = H = 0;
  if (mStrings.isEmpty()) return;
  const gfx::TextOutliner out = Outliner(Scaled);
  const float h = Scaled ? mHeight * mScale.Y : mHeight;
  // A line offset of 0.3 adds nothing between lines; more spreads them and less draws them
  // together. At height 10 an offset of 0.5 gives a gap of 2.
  const float gap = (mLineOffset - 0.3f) * h;
  for (qsizetype i = 0; i < mStrings.size(); ++i) {
    const LineBox b = Measure(out, mStrings[i]);
    W = std::max(W, b.Width());
    // The first line counts its ink height only, and later ones add gap, line height and their
    // reach below the origin. With height 10, gap 2 and ink from -8 to 2 on both lines, the total
    // is 10, then 10 + 2 + 10 + 2 = 24.
    if (i == 0)
      H = b.Bottom - b.Top;
    else
      H += gap + h + b.Bottom;
  }
}

void TVexText::DrawPolygon(TPolygon32& Polygon, const TFloatRect& Rect) const {
  if (mStrings.isEmpty()) return;
  gfx::TextOutliner out = Outliner(true);
  // Swapped edges of the rectangle carry the flip: a right edge left of the left edge mirrors the
  // text, and a bottom above the top inverts it.
  const bool mirrored = Rect.Right < Rect.Left, inverted = Rect.Bottom < Rect.Top;
  out.setMirrored(mirrored);
  out.setInverted(inverted);
  const gfx::FontSpec spec = Spec();
  const float h = mHeight * mScale.Y;
  const float gap = (mLineOffset - 0.3f) * h;
  // Each line is outlined once, unturned at the origin, which also measures it; the glyphs are
  // then turned and moved as the outliner would draw them at the turned insertion point.
  const qsizetype n = mStrings.size();
  TAffineTransformation turn;
  // The glyphs turn by whole degrees, while the lines are placed below by the exact angle: 30.4
  // turns the letters by 30 and the line positions by 30.4.
  turn.Rotate(double(Round(mAngle)));
  const QTransform glyphTurn = turn.ToQTransform();
  const bool turned = Round(mAngle) % 360 != 0;
  // Lines in 16.16 about their own origin; placing them later adds whole pixels.
  std::vector<std::vector<TArrayOfFixedPoint>> glyphs(static_cast<size_t>(n));
  std::vector<LineBox> boxes(static_cast<size_t>(n));
  for (qsizetype k = 0; k < n; ++k) {
    QRectF ink;
    // An inverted block takes its lines from last to first, so that the order is flipped along
    // with the glyphs.
    gfx::PolyPolygon line = out.outlines(QPointF(0, 0), mStrings[inverted ? n - 1 - k : k], spec, ink);
    // The box comes from the unturned ink, so it must be taken independently of the turn on the
    // next line; alignment works on upright lines.
    boxes[size_t(k)] = LineBox{float(ink.left()), float(ink.top()), float(ink.right()), float(ink.bottom())};
    if (turned) line.transform(glyphTurn);
    auto& contours = glyphs[size_t(k)];
    contours.reserve(line.count());
    for (const QPolygonF& contour : line.contours()) {
      TArrayOfFixedPoint& points = contours.emplace_back(static_cast<size_t>(contour.size()));
      for (qsizetype i = 0; i < contour.size(); ++i) points[size_t(i)] = FixedPoint(contour[i].x(), contour[i].y());
    }
  }
  // The block as CallSize measures it: from the lines just outlined unless they were drawn
  // flipped, which changes their extents.
  float tw = 0, th = 0;
  // The same stacking rule as CallSize is used in the branch below, which saves measuring each
  // line a second time.
  if (mirrored || inverted) {
    CallSize(tw, th, true);
  } else {
    for (size_t k = 0; k < boxes.size(); ++k)
      th = k == 0 ? boxes[k].Bottom - boxes[k].Top : th + gap + h + boxes[k].Bottom;
  }
  const TFloatPoint c{(Rect.Left + Rect.Right) / 2, (Rect.Top + Rect.Bottom) / 2};
  TAffineTransformation place;
  place.Rotate(mAngle);
  float r = 0;
  for (qsizetype k = 0; k < n; ++k) {
    const LineBox& b = boxes[size_t(k)];
    // Here r is the line's origin measured from the block's top. With ink from -8 to 2, height 10
    // and gap 2, the first origin is at 8; then r becomes 12 and the second origin is at 22, whose
    // ink ends at 24, the height CallSize gives.
    r = k == 0 ? -b.Top : r + h;
    float x = 0, y = 0;
    const float w = b.Width();
    switch (mHAlign) {
      case tah_Left:
        x = mirrored ? Rect.Left + w : Rect.Left;
        break;
      case tah_Center:
        x = mirrored ? c.X + w / 2 : c.X - w / 2;
        break;
      case tah_Right:
        x = mirrored ? Rect.Right : Rect.Right - w;
        break;
    }
    switch (mVAlign) {
      case tav_Top:
        y = Rect.Top + r;
        break;
      case tav_Center:
        y = c.Y - th / 2 + r;
        break;
      case tav_Bottom:
        y = Rect.Bottom - th + r;
        break;
    }
    // The rotation is about the origin, so the centre of the rectangle is subtracted here and
    // added back below, which turns the block about that centre.
    const TFloatPoint at = place.Transform(TFloatPoint{x - c.X, y - c.Y});
    // Offsets are rounded to whole pixels, so the glyphs keep the fractions they were outlined
    // with.
    const TFixed dx = Fixed(Round(double(at.X) + c.X)), dy = Fixed(Round(double(at.Y) + c.Y));
    for (TArrayOfFixedPoint& points : glyphs[size_t(k)]) {
      for (TFixedPoint& p : points) {
        p.X += dx;
        p.Y += dy;
      }
      // The points are moved, not copied, so a line's glyphs are spent once placed. The polygon is
      // not cleared first and keeps contours it already had.
      Polygon.AddContour(std::move(points));
    }
    r += gap + b.Bottom;
  }
}

// ---- fitting

void TVexText::AdaptiveFontWidth(float Width, float Height) {
  if (mStrings.isEmpty()) return;
  const float start = Clamped(Height, 0, kMaxHeight, mHeight);
  auto narrow = [&](int64_t k) {
    const float hk = start - float(k);
    // A height below 1 counts as fitting without being measured, which guarantees that the search
    // ends with an answer.
    if (hk < 1) return true;
    // CallSize reads mHeight, so each trial overwrites it; the final assignment after the loop
    // sets the chosen height.
    mHeight = hk;
    float w = 0, hh = 0;
    CallSize(w, hh, false);
    return w <= Width;
  };
  // Lowering the height a unit at a time until the block fits; the width falls with the
  // height, so the first fitting step is found by halving.
  const int64_t last = start >= 1 ? int64_t(std::floor(start - 1)) + 1 : 0;
  int64_t lo = 0, hi = last;
  while (lo < hi) {
    // If a start of 10 first fits at height 6, the steps tried are 5, 2, 3 and 4, so lo ends at 4
    // and the height is 10 - 4 = 6.
    const int64_t mid = lo + (hi - lo) / 2;
    if (narrow(mid))
      hi = mid;
    else
      lo = mid + 1;
  }
  mHeight = start - float(lo);
}

void TVexText::AdaptiveFontHeight(float, float Height) {
  if (mStrings.isEmpty()) return;
  float w = 0, h = 0;
  CallSize(w, h, false);
  if (!(h > 0)) return;
  const float n = float(mStrings.size());
  mHeight = Clamped(h * ((Height / h) / n) / n, 0, kMaxHeight, mHeight);
}

void TVexText::AdaptiveFont(float Width, float Height, bool Prop) {
  if (Prop)
    AdaptiveFontWidth(Width, Height);
  else
    AdaptiveFontHeight(Width, Height);
}

TFloatRect TVexText::AdaptiveRect(const TFloatRect& Rect, bool Prop) {
  float w = 0, h = 0;
  CallSize(w, h, true);
  if (!(h > 0)) return Rect;
  const int32_t bw = Round(std::fabs(Rect.Right - Rect.Left)), bh = Round(std::fabs(Rect.Bottom - Rect.Top));
  // Text already within a pixel of the box on both axes is left untouched, so repeated calls do
  // not keep changing height and scale.
  if (Snug(w, bw) == bw && Snug(h, bh) == bh) return Rect;
  if (mStrings.isEmpty()) return Rect;
  AdaptiveFont(float(bw), float(bh), Prop);
  // No height of 1 or more fitted, so the height stops at 1 and the rectangle takes the text's
  // size about the same centre.
  if (mHeight < 1) {
    mHeight = 1;
    CallSize(w, h, false);
    return CentredOn(Rect, w, h);
  }
  CallSize(w, h, false);
  if (!(h > 0)) return Rect;
  if (Prop)
    mScale = TFloatPoint{1, 1};
  else if (w > 0 && h > 0)
    mScale = ClampedPoint(TFloatPoint{float(bw) / w, float(bh) / h}, 0, 100, TFloatPoint{1, 1});
  else
    mScale = TFloatPoint{1, 1};
  CallSize(w, h, true);
  // Limits and rounding can still leave a difference. One pixel is ignored and the given rectangle
  // returned; a larger one gives a rectangle of the real size about the same centre.
  const int32_t fw = Snug(w, bw), fh = Snug(h, bh);
  if (fw == bw && fh == bh) return Rect;
  return CentredOn(Rect, float(fw), float(fh));
}

// ---- journal and persistence

void TVexText::ApplyHistory(TVexHistoryAction Action, TVexHistoryNote* Note) {
  if (Action == fha_Undo || Action == fha_Redo) {
    VexValue v;
    // Values go straight into the fields, since the setters would journal again. The owner is not
    // refitted here because its own resize is part of the same note.
    if (Note->GetValue(this, kFont, Action, v)) mFont = v.ToString();
    if (Note->GetValue(this, kHeight, Action, v)) mHeight = float(v.ToDouble());
    if (Note->GetValue(this, kAngle, Action, v)) mAngle = float(v.ToDouble());
    if (Note->GetValue(this, kLineOffset, Action, v)) mLineOffset = float(v.ToDouble());
    if (Note->GetValue(this, kHAlign, Action, v)) mHAlign = HAlignOf(v.ToInt());
    if (Note->GetValue(this, kVAlign, Action, v)) mVAlign = VAlignOf(v.ToInt());
    if (Note->GetValue(this, kText, Action, v)) {
      mText = v.ToString();
      mStrings = vex::text::SplitLines(mText);
    }
    Note->GetValue(this, kScale, Action, mScale);
    Note->GetValue(this, kSkew, Action, mSkew);
    // The compound entry is looked up first, and its two components are read only when the note
    // holds one for this text.
    if (Note->GetValue(this, kStyle, Action, v)) {
      if (Note->GetComponent(this, kStyle, u"Bold", Action, v)) mStyle.Bold = v.ToBool();
      if (Note->GetComponent(this, kStyle, u"Italic", Action, v)) mStyle.Italic = v.ToBool();
    }
  }
  TVexGraphic::ApplyHistory(Action, Note);
}

void TVexText::LoadNoteProp(TVexXmlNote* Note, TVexPacked* Pack) {
  TVexGraphic::LoadNoteProp(Note, Pack);
  mStyle = TFontStyles{};
  mFont = Note->GetProperty(kFont.Text(), kDefaultFont);
  mHeight = Clamped(Note->GetProperty(kHeight.Text(), 10.0f), 0, kMaxHeight, 10);
  mStyle.Bold = Note->GetProperty(kBold, false);
  mStyle.Italic = Note->GetProperty(kItalic, false);
  mScale = ClampedPoint(Note->GetProperty(kScale.Text(), TFloatPoint{1, 1}), 0, 100, TFloatPoint{1, 1});
  mSkew = ClampedPoint(Note->GetProperty(kSkew.Text(), TFloatPoint{0, 0}), 0, 1, TFloatPoint{0, 0});
  mAngle = NormalAngle(Note->GetProperty(kAngle.Text(), 0.0f));
  // Defaults for missing properties differ from a new object's: offset 0 instead of 0.3, and
  // centred instead of left and top. An alignment that is present but unknown, such as 7, still
  // becomes left or top.
  mLineOffset = Clamped(Note->GetProperty(kLineOffset.Text(), 0.0f), -1, 1, 0);
  mHAlign = HAlignOf(Note->GetProperty(kHAlign.Text(), 1));
  mVAlign = VAlignOf(Note->GetProperty(kVAlign.Text(), 1));
  // The text is the note's own content, not a property, and the lines are split from it straight
  // away.
  mText = Note->Text();
  mStrings = vex::text::SplitLines(mText);
}

void TVexText::SaveNoteProp(TVexXmlNote* Note, TVexPacked* Pack) {
  TVexGraphic::SaveNoteProp(Note, Pack);
  Note->SetProperty(kFont.Text(), mFont, kDefaultFont);
  Note->SetProperty(kHeight.Text(), mHeight, 10.0f);
  Note->SetProperty(kBold, mStyle.Bold, false);
  Note->SetProperty(kItalic, mStyle.Italic, false);
  Note->SetProperty(kScale.Text(), mScale, TFloatPoint{1, 1});
  Note->SetProperty(kSkew.Text(), mSkew, TFloatPoint{0, 0});
  Note->SetProperty(kAngle.Text(), mAngle, 0.0f);
  // These defaults have to match LoadNoteProp and not Construct, since they describe what a
  // missing property means in a document.
  Note->SetProperty(kLineOffset.Text(), mLineOffset, 0.0f);
  Note->SetProperty(kHAlign.Text(), int(mHAlign), 1);
  Note->SetProperty(kVAlign.Text(), int(mVAlign), 1);
  Note->SetText(mText);
}
