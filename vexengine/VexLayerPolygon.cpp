/*
 * Renders vector outlines into a layer bitmap: a filled shape with an optional stroke blended over
 * it, and text turned into such a shape. An update first sets the margin for grow and stroke, and
 * rendering then works on a fitted copy of the outline, so the stored one keeps its own units. The
 * text layer rebuilds its outline from the text at each render and hands over to the shape's
 * drawing. Its database tag fetches new text when it changes.
 */
#include "vexengine/VexLayerPolygon.h"

#include <algorithm>
#include <cmath>

#include "foundation/Utils.h"
#include "platform/gfx/Transfer.h"
#include "vexengine/VexDatabase.h"
#include "vexengine/VexPage.h"
#include "vexengine/VexXml.h"

namespace {
const VexKeyName kDatabaseTag(u"DatabaseTag");

// The contours' bounds in float units; an empty rectangle without points.
TFloatRect BoundsOf(const TPolygon32& p) {
  const QRectF b = p.ToPolyPolygon().bounds();
  return TFloatRect{float(b.left()), float(b.top()), float(b.right()), float(b.bottom())};
}

void TransformPolygon(TPolygon32& p, const TAffineTransformation& t) {
  // The result is built aside and moved in at the end, so a throw halfway leaves the input whole;
  // the properties must be copied, as the contours do not carry them.
  TPolygon32 out;
  p.CopyPropertiesTo(out);
  for (const TArrayOfFixedPoint& c : p.Points()) {
    TArrayOfFixedPoint points(c.size());
    for (size_t i = 0; i < c.size(); ++i) {
      double x = 0, y = 0;
      t.Transform(FixedToFloat(c[i].X), FixedToFloat(c[i].Y), x, y);
      points[i] = FixedPoint(x, y);
    }
    out.AddContour(std::move(points));
  }
  p = std::move(out);
}
}  // namespace

VEX_CLASS_IMPL(TVexLayerPolygon, TVexLayerBitmap)
VEX_CLASS_IMPL(TVexLayerText, TVexLayerPolygon)

// ---- TVexLayerPolygon

void TVexLayerPolygon::Construct() {
  TVexLayerBitmap::Construct();
  mPolygon.Antialiased = true;
  mPolygon.Closed = true;
  mPolygon.FillMode = gfx::FillRule::NonZero;
  mAdaptive = true;
  mFill = vexCreate<TVexFillPolygon>(this);
  mFill->SetSolid(TColor32(0xFF000000));
  mStroke = vexCreate<TVexStrokePolygon>(this);
  mStroke->SetSolid(TColor32(0xFF7F0000));
  mProp = false;
}

void TVexLayerPolygon::Destruct() {
  vexFree(mStroke);
  vexFree(mFill);
  mStroke = nullptr;
  mFill = nullptr;
  TVexLayerBitmap::Destruct();
}

void TVexLayerPolygon::AssignData(const TVexObject* From, const TVexObject* Target) {
  TVexLayerBitmap::AssignData(From, Target);
  const TVexLayerPolygon* from = vex::As<TVexLayerPolygon>(From);
  if (!from) return;
  mFill->Assign(from->mFill, Target);
  mStroke->Assign(from->mStroke, Target);
  // Target limits the copy to a class: when it is not a polygon layer, only the fill and stroke
  // take part, and the outline and fitting flag stay.
  if (Target && !Target->Is<TVexLayerPolygon>()) return;
  mPolygon = from->mPolygon;
  mAdaptive = from->mAdaptive;
}

void TVexLayerPolygon::DoUpdate() {
  const float w = (mFill->GrowEnable() ? mFill->GrowWidth() : 0) + (mStroke->Enable() ? mStroke->Width() : 0);
  // Room for growth and line around the outline: grow 2 and stroke 4 give 6 / 1.2 + 1 = 6 on each
  // side. It is set before the base update, which would otherwise run with the old margin.
  const float m = w / 1.2f + 1;
  SetMargin(TFloatRect{m, m, m, m});
  TVexLayerBitmap::DoUpdate();
}

void TVexLayerPolygon::OutlineTo(TPolygon32& Target, const TFloatRect&, const TFloatRect&) {
  for (const TArrayOfFixedPoint& c : mAdaptivePolygon.Points()) Target.AddContour(TArrayOfFixedPoint(c));
}

void TVexLayerPolygon::RenderContent(const TFloatRect& Location, const TFloatRect& Client) {
  try {
    mAdaptivePolygon = mPolygon;
    const TFloatRect b = BoundsOf(mAdaptivePolygon);
    const float bw = b.Right - b.Left, bh = b.Bottom - b.Top;
    // A flat outline, such as one horizontal line, has no height to divide by and is drawn
    // unfitted.
    if (mAdaptive && bw > 0 && bh > 0) {
      mAdaptiveTransform.Clear();
      // Moves the outline to the origin, scales it and moves it to the client box: with x from 10
      // to 30 and a client from 5 to 45, x = 30 goes to 20, 40 and then 45.
      mAdaptiveTransform.Translate(-b.Left, -b.Top);
      mAdaptiveTransform.Scale((Client.Right - Client.Left) / bw, (Client.Bottom - Client.Top) / bh);
      mAdaptiveTransform.Translate(Client.Left, Client.Top);
      TransformPolygon(mAdaptivePolygon, mAdaptiveTransform);
    }
    TPolygon32 drawing;
    OutlineTo(drawing, Location, Client);
    mPolygon.CopyPropertiesTo(drawing);
    const TRect bounds = mBitmap.BoundsRect();
    mBitmap.Clear(clTransparent32);
    mFill->BeginCache(&mBitmap, bounds);
    try {
      mFill->PrepareSurface(mBitmap, bounds);
      mFill->DrawPolygon(mBitmap, drawing);
    } catch (...) {
      // The cache is closed before the error goes on to the outer catch, which ends the render;
      // the stroke is then not drawn.
      mFill->EndCache();
      throw;
    }
    mFill->EndCache();
    if (mStroke->Width() > 0 && mStroke->Enable()) {
      TBitmap32 line(mBitmap.Width(), mBitmap.Height());
      AssignResampler(line, mBitmap);
      AssignDrawMode(line, mBitmap);
      mStroke->BeginCache(&mBitmap, bounds);
      try {
        mStroke->PrepareSurface(line, bounds);
        mStroke->DrawPolygon(line, drawing);
      } catch (...) {
        mStroke->EndCache();
        throw;
      }
      mStroke->EndCache();
      // Replaces the draw mode copied from the layer bitmap, so that the fill shows wherever the
      // line bitmap is transparent.
      line.DrawMode = TDrawMode::dmBlend;
      DrawTo(line, mBitmap, 0, 0);
    }
  } catch (...) {}
}

void TVexLayerPolygon::DefaultLocation(float W, float H) {
  if (!mPage || !mProp) {
    TVexLayer::DefaultLocation(W, H);
    return;
  }
  TFloatRect c = mPage->Client();
  LocalLocation(c);
  // W and H are shares of the page box, and the smaller half makes a square: 0.5 and 0.5 of 200 by
  // 100 give halves of 50 and 25, so the box is 50 by 50.
  const float half = std::min(W * (c.Right - c.Left) / 2, H * (c.Bottom - c.Top) / 2);
  const float cx = (c.Left + c.Right) / 2, cy = (c.Top + c.Bottom) / 2;
  SetPosition(TFloatRect{cx - half, cy - half, cx + half, cy + half});
}

void TVexLayerPolygon::LoadNoteProp(TVexXmlNote* Note, TVexPacked* Pack) {
  TVexLayerBitmap::LoadNoteProp(Note, Pack);
  mFill->LoadNoteChild(Note, Pack);
  mStroke->LoadNoteChild(Note, Pack);
}

void TVexLayerPolygon::SaveNoteProp(TVexXmlNote* Note, TVexPacked* Pack) {
  TVexLayerBitmap::SaveNoteProp(Note, Pack);
  mFill->SaveNoteChild(Note, Pack);
  mStroke->SaveNoteChild(Note, Pack);
}

// ---- TVexLayerText

void TVexLayerText::Construct() {
  TVexLayerPolygon::Construct();
  mText = vexCreate<TVexText>(this);
  mDatabaseTag.clear();
  mStroke->SetWidth(0.3f);
  mProp = true;
  mHitAlpha = false;
  // The glyphs are already laid out in the client box; fitting them again would stretch the text
  // to fill it.
  mAdaptive = false;
}

void TVexLayerText::Destruct() {
  vexFree(mText);
  mText = nullptr;
  TVexLayerPolygon::Destruct();
}

void TVexLayerText::AssignData(const TVexObject* From, const TVexObject* Target) {
  TVexLayerPolygon::AssignData(From, Target);
  const TVexLayerText* from = vex::As<TVexLayerText>(From);
  if (!from) return;
  mText->Assign(from->mText, Target);
  // The tag is not copied: it names an entry of this document's own database.
}

void TVexLayerText::RenderContent(const TFloatRect& Location, const TFloatRect& Client) {
  try {
    mPolygon.Clear();
    mText->AdaptiveRect(Client, false);
    mText->DrawPolygon(mPolygon, Client);
  } catch (...) {
    return;
  }
  TVexLayerPolygon::RenderContent(Location, Client);
}

void TVexLayerText::DefaultLocation(float W, float H) {
  TVexLayerPolygon::DefaultLocation(W, H);
  SetClient(mText->AdaptiveRect(Client(), true));
}

void TVexLayerText::SetDatabaseTag(const QString& value) {
  if (value != mDatabaseTag) ChangeDatabaseTag(value, mDatabaseTag);
}

void TVexLayerText::ChangeDatabaseTag(const QString& Value, const QString& OldValue) {
  JournalledWrite(kDatabaseTag, VexValue(Value), VexValue(OldValue), 2, [&] { mDatabaseTag = Value; });
  // The text is fetched here, when the tag changes; an empty tag or a layer without a view leaves
  // the text as it was.
  if (QStringList* db = Database(); db && !Value.isEmpty()) mText->SetText(TVexDatabase::ValueIn(*db, Value));
}

void TVexLayerText::ApplyHistory(TVexHistoryAction Action, TVexHistoryNote* Note) {
  if (Action == fha_Undo || Action == fha_Redo) {
    VexValue v;
    // Restores the tag alone, without a new lookup; ChangeDatabaseTag would also journal another
    // step.
    if (Note->GetValue(this, kDatabaseTag, Action, v)) mDatabaseTag = v.ToString();
  }
  TVexLayerPolygon::ApplyHistory(Action, Note);
}

void TVexLayerText::LoadNoteProp(TVexXmlNote* Note, TVexPacked* Pack) {
  TVexLayerPolygon::LoadNoteProp(Note, Pack);
  mText->LoadNoteChild(Note, Pack);
  // Set directly, so loading does not replace the text just read with the database's present
  // value.
  mDatabaseTag = Note->GetProperty(kDatabaseTag.Text(), QString());
}

void TVexLayerText::SaveNoteProp(TVexXmlNote* Note, TVexPacked* Pack) {
  TVexLayerPolygon::SaveNoteProp(Note, Pack);
  mText->SaveNoteChild(Note, Pack);
  Note->SetProperty(kDatabaseTag.Text(), mDatabaseTag, QString());
}

namespace vex::layerpolygon {
void registerClasses() {
  RegisterEngineClass(TVexLayerPolygon::StaticClass());
  RegisterEngineClass(TVexLayerText::StaticClass());
}
}  // namespace vex::layerpolygon
