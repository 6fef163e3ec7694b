/*
 * Draws a layer made of contours, either as straight polylines or flattened into Bezier or spline
 * curves, and lets their vertices be dragged. mPolygon holds the raw control points in the layer's
 * own units, while flattening and shifting work on copies during a redraw. Points and box are
 * matched in two directions: a changed box rescales the points through FitPointsToClient, and
 * moved points pull the box after them through ClientToPoints. A drag runs from MouseDown through
 * MouseMove to MouseUp with Force set, so the buffer is redrawn and the box refitted to a moved
 * vertex only once the drag ends. Point moves are journalled as small commands, which ApplyHistory
 * replays through the same methods.
 */
#include "vexengine/VexLayerCurve.h"

#include <algorithm>
#include <cmath>

#include "platform/gfx/Affine.h"
#include "platform/gfx/Curves.h"
#include "vexengine/VexGrid.h"
#include "vexengine/VexPage.h"
#include "vexengine/VexXml.h"

namespace {
// Serves both as journal key and as the name of the saved property, so changing its text would
// stop stored modes from being read. The MovePoint and MovePoints keys below are used for the
// journal alone.
const VexKeyName kMode(u"Mode");
const VexKeyName kMovePoint(u"MovePoint");
const VexKeyName kMovePointCluster(u"MovePointCluster");
const VexKeyName kMovePointVertex(u"MovePointVertex");
const VexKeyName kMovePointCoord(u"MovePointCoord");
const VexKeyName kMovePoints(u"MovePoints");
const VexKeyName kMovePointsCluster(u"MovePointsCluster");
const VexKeyName kMovePointsOffset(u"MovePointsOffset");
const VexKeyName kLocation(u"Location");
const QString kCluster = QStringLiteral("Cluster");

// Values from the journal or a document pass through here: 0 to 4 are kept, and anything else,
// such as 7 or -1, becomes lcm_Flat.
TVexLayerCurveMode ModeOf(int v) { return v >= 0 && v <= 4 ? TVexLayerCurveMode(v) : lcm_Flat; }

TFloatPoint ToPoint(TFixedPoint p) { return TFloatPoint{float(FixedToFloat(p.X)), float(FixedToFloat(p.Y))}; }
}  // namespace

VEX_CLASS_IMPL(TVexLayerCurve, TVexLayer)

void TVexLayerCurve::Construct() {
  TVexLayer::Construct();
  mPolygon.Antialiased = true;
  mPolygon.FillMode = gfx::FillRule::NonZero;
  mPolygon.Closed = false;
  mMode = lcm_Flat;
  mFill = vexCreate<TVexStrokePolygon>(this);
  mFill->SetEnable(true);
  mFill->SetSolid(TColor32(0xFF7F7F00));
  // -1 means that no vertex is held; MouseMove then moves the whole shape.
  mDragCluster = -1;
  mDragVertex = -1;
}

void TVexLayerCurve::Destruct() {
  vexFree(mFill);
  mFill = nullptr;
  TVexLayer::Destruct();
}

void TVexLayerCurve::AssignData(const TVexObject* From, const TVexObject* Target) {
  TVexLayer::AssignData(From, Target);
  const TVexLayerCurve* from = vex::As<TVexLayerCurve>(From);
  if (!from) return;
  // The fill is copied before the Target test, so it is carried over even when Target is another
  // kind of object. Points and mode follow only when there is no Target or Target is itself a
  // curve layer.
  mFill->Assign(from->mFill, Target);
  if (Target && !Target->Is<TVexLayerCurve>()) return;
  mPolygon = from->mPolygon;
  mMode = from->mMode;
}

void TVexLayerCurve::SetMode(TVexLayerCurveMode value) {
  if (value != mMode) ChangeMode(value, mMode);
}

void TVexLayerCurve::ChangeMode(TVexLayerCurveMode Value, TVexLayerCurveMode OldValue) {
  JournalledWrite(kMode, VexValue(int(Value)), VexValue(int(OldValue)), 2, [&] { mMode = Value; });
}

// Bounds of the control points as stored, not of the flattened curve. A Bezier curve stays inside
// the hull of its control points, so its centre line cannot leave this rectangle.
TFloatRect TVexLayerCurve::PointsBound() const {
  const QRectF b = mPolygon.ToPolyPolygon().bounds();
  return TFloatRect{float(b.left()), float(b.top()), float(b.right()), float(b.bottom())};
}

void TVexLayerCurve::DoUpdate() {
  // Room around the points for the stroke: a width of 12 gives a margin of 11, and a disabled fill
  // gives 1. It has to be set before CalcCorners and before the buffer is sized.
  const float m = (mFill->Enable() ? mFill->Width() : 0) / 1.2f + 1;
  SetMargin(TFloatRect{m, m, m, m});
  CalcCorners();
  // While Force is set, as it is during a vertex drag, this redraw is skipped; so are updates of
  // level 1 or less.
  if (!Force() && UpdateLevel() > 1) {
    // Position is read here for the Post filters and stays as it is, whereas LocalLocation
    // rewrites location and client to buffer coordinates for the drawing, the Pre filters and the
    // effects.
    TFloatRect position = Position(), location = Location(), client = Client();
    LocalLocation(location, client);
    if (!mBuffer.SetSize(Round(location.Right - location.Left), Round(location.Bottom - location.Top)))
      mBuffer.Delete();
    mBuffer.Clear(clTransparent32);
    // The order matters: Pre filters see the bare content, effects work on their result, and Post
    // filters see both. An exception ends this block quietly, and the base update still runs.
    try {
      if (!mBuffer.Empty()) {
        RenderContent(location, client);
        mFilters->Apply(mBuffer, client, ft_Pre);
        mEffects->Apply(this, mBuffer, client);
        mFilters->Apply(mBuffer, position, ft_Post);
      }
    } catch (...) {}
  }
  TVexLayer::DoUpdate();
}

// Replaces each contour with the points of its curve, one contour out for each one in. lcm_Flat
// leaves the polygon untouched, and the default case takes the one mode not named in the switch.
void TVexLayerCurve::FlattenCurve(TPolygon32& Polygon, const TFloatRect&, const TFloatRect&) const {
  if (mMode == lcm_Flat) return;
  TPolygon32 out;
  Polygon.CopyPropertiesTo(out);
  for (const TArrayOfFixedPoint& c : Polygon.Points()) {
    const QPolygonF points = TPolygon32::ToQPolygon(c);
    QPolygonF curve;
    switch (mMode) {
      case lcm_CubicBezier:
        curve = gfx::flattenCubicBezier(points);
        break;
      case lcm_CubicSpline:
        curve = gfx::flattenCubicSpline(points);
        break;
      case lcm_QuadraticBezier:
        curve = gfx::flattenQuadraticBezier(points);
        break;
      default:
        curve = gfx::flattenQuadraticSpline(points);
        break;
    }
    TArrayOfFixedPoint fixed(static_cast<size_t>(curve.size()));
    for (qsizetype i = 0; i < curve.size(); ++i) fixed[size_t(i)] = FixedPoint(curve[i].x(), curve[i].y());
    out.AddContour(std::move(fixed));
  }
  TPolygon32 kept;
  out.CopyPropertiesTo(kept);
  for (const TArrayOfFixedPoint& c : out.Points()) kept.AddContour(TArrayOfFixedPoint(c));
  Polygon = std::move(kept);
}

// Draws a shifted, flattened copy, so mPolygon keeps its layer coordinates whatever the buffer's
// origin is.
void TVexLayerCurve::RenderContent(const TFloatRect& Location, const TFloatRect& Client) {
  try {
    const TFloatRect b = PointsBound();
    TPolygon32 copy;
    mPolygon.CopyPropertiesTo(copy);
    // Brings the top-left of the points onto the top-left of Client. With bounds starting at 110
    // and Client at 5, dx is -105 and a point at 110 lands on 5.
    const TFixed dx = Fixed(-(b.Left - Client.Left)), dy = Fixed(-(b.Top - Client.Top));
    for (const TArrayOfFixedPoint& c : mPolygon.Points()) {
      TArrayOfFixedPoint moved(c);
      for (TFixedPoint& p : moved) {
        p.X += dx;
        p.Y += dy;
      }
      copy.AddContour(std::move(moved));
    }
    FlattenCurve(copy, Location, Client);
    // EndCache has to match this call on both paths, so the inner handler ends the cache before
    // passing the exception on to the outer one, which drops it.
    mFill->BeginCache(&mBuffer, mBuffer.BoundsRect());
    try {
      mFill->PrepareSurface(mBuffer, mBuffer.BoundsRect());
      mFill->DrawPolygon(mBuffer, copy);
    } catch (...) {
      mFill->EndCache();
      throw;
    }
    mFill->EndCache();
  } catch (...) {}
}

// Stretches the points so that their bounds fill Client. It writes no journal note of its own,
// since the points follow from the box.
void TVexLayerCurve::FitPointsToClient() {
  TFloatRect b = PointsBound();
  if (mPolygon.Points().empty()) return;
  // A flat shape, such as a horizontal line, has a zero extent; 1 stands in to avoid dividing by
  // zero. Its points have offset 0 on that axis, so they land on the edge of Client whatever the
  // scale.
  const float bw = b.Right - b.Left != 0 ? b.Right - b.Left : 1, bh = b.Bottom - b.Top != 0 ? b.Bottom - b.Top : 1;
  const TFloatRect c = Client();
  TAffineTransformation t;
  // The steps apply in this order. With bounds 10 to 30 and Client 100 to 140 the scale is 2, so a
  // point at 20 becomes 10, then 20, then 120.
  t.Translate(-b.Left, -b.Top);
  t.Scale((c.Right - c.Left) / bw, (c.Bottom - c.Top) / bh);
  t.Translate(c.Left, c.Top);
  TPolygon32 out;
  mPolygon.CopyPropertiesTo(out);
  for (const TArrayOfFixedPoint& contour : mPolygon.Points()) {
    TArrayOfFixedPoint points(contour.size());
    for (size_t i = 0; i < contour.size(); ++i) {
      double x = 0, y = 0;
      t.Transform(FixedToFloat(contour[i].X), FixedToFloat(contour[i].Y), x, y);
      points[i] = FixedPoint(x, y);
    }
    out.AddContour(std::move(points));
  }
  mPolygon = std::move(out);
}

void TVexLayerCurve::ChangeLocation(const TFloatRect& Value, const TFloatRect& OldValue) {
  // The base must store the new box first, because FitPointsToClient reads it back through
  // Client().
  TVexLayer::ChangeLocation(Value, OldValue);
  FitPointsToClient();
}

void TVexLayerCurve::ClientToPoints() {
  // During a drag the box is left alone; ForceOff calls this again once the drag is over.
  if (mDrag || mPolygon.Points().empty()) return;
  // The points already stand where the box goes: the box follows them without moving them.
  const TPolygon32 keep = mPolygon;
  SetClient(PointsBound());
  // A box change that reaches ChangeLocation rescales the points, so the copy is put back to keep
  // them exactly where they were.
  mPolygon = keep;
}

void TVexLayerCurve::ForceOff() {
  ClientToPoints();
  TVexLayer::ForceOff();
}

// Point is the new absolute place in layer units. Indexes out of range and moves to the same place
// return before anything is journalled.
void TVexLayerCurve::MovePoint(int Cluster, int Vertex, TFloatPoint Point) {
  if (Cluster < 0 || Vertex < 0 || size_t(Cluster) >= mPolygon.Points().size()) return;
  if (size_t(Vertex) >= mPolygon.Points()[size_t(Cluster)].size()) return;
  const TFloatPoint old = ToPoint(mPolygon.Points()[size_t(Cluster)][size_t(Vertex)]);
  if (old.X == Point.X && old.Y == Point.Y) return;
  JournalledChange(2, [&](TVexHistoryNote* note) {
    if (note) {
      // Only a marker: ApplyHistory tests whether it is present and ignores its value. Cluster and
      // vertex are the same for undo and redo, so the coordinate alone differs between them.
      note->SetValue(this, kMovePoint, VexValue(0), VexValue(0), false);
      note->SetValue(this, kMovePointCluster, VexValue(Cluster), VexValue(Cluster), false);
      note->SetValue(this, kMovePointVertex, VexValue(Vertex), VexValue(Vertex), false);
      note->SetValue(this, kMovePointCoord, Point, old, false);
    }
    // The journal state found is given back, also when this runs inside an undo.
    VexJournalOff off(History);
    std::vector<TArrayOfFixedPoint> contours = mPolygon.Points();
    TArrayOfFixedPoint& c = contours[size_t(Cluster)];
    const TFixedPoint to = FixedPoint(Point.X, Point.Y);
    const TFixed dx = to.X - c[size_t(Vertex)].X, dy = to.Y - c[size_t(Vertex)].Y;
    c[size_t(Vertex)] = to;
    // In a cubic Bezier contour vertices 0, 3, 6 and so on lie on the curve, and their neighbours
    // are its controls. Moving vertex 3 by 5 moves 2 and 4 by 5 as well, which keeps the tangents.
    // Undo moves the vertex back through here, so the controls return with it.
    if (mMode == lcm_CubicBezier && Vertex % 3 == 0) {
      for (const int n : {Vertex - 1, Vertex + 1})
        if (n >= 0 && size_t(n) < c.size() && (n != Vertex - 1 || Vertex >= 3)) {
          c[size_t(n)].X += dx;
          c[size_t(n)].Y += dy;
        }
    }
    TPolygon32 out;
    mPolygon.CopyPropertiesTo(out);
    for (TArrayOfFixedPoint& k : contours) out.AddContour(std::move(k));
    mPolygon = std::move(out);
    ClientToPoints();
  });
}

// Shifts one contour, or all of them when Cluster is -1. The undo value is the negated offset, so
// replaying it reverses the move.
void TVexLayerCurve::MovePoints(int Cluster, TFloatPoint Offset) {
  if (Offset.X == 0 && Offset.Y == 0) return;
  JournalledChange(2, [&](TVexHistoryNote* note) {
    if (note) {
      note->SetValue(this, kMovePoints, VexValue(0), VexValue(0), false);
      note->SetValue(this, kMovePointsCluster, VexValue(Cluster), VexValue(Cluster), false);
      note->SetValue(this, kMovePointsOffset, Offset, TFloatPoint{-Offset.X, -Offset.Y}, false);
    }
    VexJournalOff off(History);
    const TFixed dx = Fixed(Offset.X), dy = Fixed(Offset.Y);
    TPolygon32 out;
    mPolygon.CopyPropertiesTo(out);
    int k = 0;
    for (const TArrayOfFixedPoint& c : mPolygon.Points()) {
      TArrayOfFixedPoint moved(c);
      if (Cluster == -1 || Cluster == k)
        for (TFixedPoint& p : moved) {
          p.X += dx;
          p.Y += dy;
        }
      out.AddContour(std::move(moved));
      ++k;
    }
    mPolygon = std::move(out);
    ClientToPoints();
  });
}

// ---- vertex editing

bool TVexLayerCurve::VertexAt(TFloatPoint Point, int& Cluster, int& Vertex) const {
  // Handle 11 is the vertex handle. The first hit in contour order wins, so of two vertices at one
  // place the earlier is taken; on a miss Cluster and Vertex keep their values.
  const TVexViewCorner* handle = mView ? mView->Corner(11) : nullptr;
  if (!handle) return false;
  const auto& contours = mPolygon.Points();
  for (size_t k = 0; k < contours.size(); ++k)
    for (size_t i = 0; i < contours[k].size(); ++i)
      if (handle->HitTest(Point, ToPoint(contours[k][i])) != -1) {
        Cluster = int(k);
        Vertex = int(i);
        return true;
      }
  return false;
}

int TVexLayerCurve::HitTest(TFloatPoint Point, TVexHitTestFlag Flag) {
  if (!mView) return -1;
  const TFloatPoint p = ScreenToView(Point);
  // A handle the view does not have gives -1, the same answer as a miss.
  auto cursorOf = [&](int handle) { return mView->Corner(handle) ? mView->Corner(handle)->Cursor() : -1; };
  int result = -1;
  if (Flag & htf_Bitmap) {
    const TFloatRect b = BoundRect();
    // With mHitAlpha the drawn pixels decide; without it the whole bounding rectangle counts, its
    // right and bottom edges excluded.
    const bool body = mHitAlpha ? BufferHitTest(p) : (p.X >= b.Left && p.X < b.Right && p.Y >= b.Top && p.Y < b.Bottom);
    if (body) result = cursorOf(mDragMode == ldm_Polygon || mDragMode == ldm_MultyTransform ? 5 : 0);
  }
  int cluster = -1, vertex = -1;
  // Tested ahead of the body result, so a vertex lying over the drawn shape can still be picked.
  if ((Flag & htf_Corner) && mDragMode == ldm_Polygon && VertexAt(p, cluster, vertex)) return cursorOf(11);
  if (mHitAlpha && BufferHitTest(p)) return cursorOf(5);
  return result;
}

void TVexLayerCurve::MouseDown(TMouseButton Button, TShiftState Shift, TFloatPoint Point) {
  TVexLayer::MouseDown(Button, Shift, Point);
  if (mDragMode != ldm_Polygon || !mView) return;
  mDrag = true;
  mDragMouse = ScreenToView(Point);
  mDragCorner = 11;
  // Cleared first so that a press beside the vertices does not go on with the vertex of the last
  // drag.
  mDragCluster = mDragVertex = -1;
  mTempBound = PointsBound();
  mTempPoint = TFloatPoint{0, 0};
  SetForce(true);
  int cluster = -1, vertex = -1;
  if (VertexAt(mDragMouse, cluster, vertex)) {
    mDragCluster = cluster;
    mDragVertex = vertex;
    mTempPoint = ToPoint(mPolygon.Points()[size_t(cluster)][size_t(vertex)]);
  }
}

void TVexLayerCurve::MouseMove(TShiftState Shift, TFloatPoint Point) {
  TVexLayer::MouseMove(Shift, Point);
  if (!mDrag || mDragMode != ldm_Polygon || mDragCorner != 11) return;
  const TFloatPoint at = ScreenToView(Point);
  // Old position minus new, hence the subtractions below: a mouse going from 100 to 103 gives -3,
  // and a left edge at 50 moves to 53.
  const TFloatPoint d{mDragMouse.X - at.X, mDragMouse.Y - at.Y};
  if (mDragVertex < 0) {
    mTempBound =
        TFloatRect{mTempBound.Left - d.X, mTempBound.Top - d.Y, mTempBound.Right - d.X, mTempBound.Bottom - d.Y};
    // Only the aligned result is applied, while mTempBound keeps the unaligned sum. Small mouse
    // steps therefore add up until they reach the next grid position. mTempPoint works the same
    // way for a vertex.
    SetClient(mPage ? mPage->GridRect()->Align(mTempBound, 5, false) : mTempBound);
  } else {
    mTempPoint = TFloatPoint{mTempPoint.X - d.X, mTempPoint.Y - d.Y};
    MovePoint(mDragCluster, mDragVertex, mPage ? mPage->GridRect()->Align(mTempPoint) : mTempPoint);
  }
  mDragMouse = at;
}

void TVexLayerCurve::MouseUp(TMouseButton Button, TShiftState Shift, TFloatPoint Point) {
  TVexLayer::MouseUp(Button, Shift, Point);
  if (!mDrag || mDragMode != ldm_Polygon) return;
  VexUpdateScope scope(*this, 2);
  // Must come before SetForce(false): ClientToPoints returns early while mDrag is set, and the box
  // would not follow the moved vertex.
  mDrag = false;
  SetForce(false);
  scope.Close();
}

void TVexLayerCurve::Paint(TBitmap32& Target, TVexPaintFlag Flag) {
  TVexLayer::Paint(Target, Flag);
  if (!(Flag & pf_Corner) || mDragMode != ldm_Polygon || !mView) return;
  const TVexViewCorner* handle = mView->Corner(11);
  if (!handle) return;
  // Shows the stored control points, not the flattened curve. Handles are drawn after the lines of
  // their contour so that they lie on top.
  for (const TArrayOfFixedPoint& c : mPolygon.Points()) {
    for (size_t j = 1; j < c.size(); ++j) {
      // The two controls of a Bezier segment are not joined.
      if (mMode == lcm_CubicBezier && (j + 1) % 3 == 0) continue;
      Line(Target, ViewToScreen(ToPoint(c[j - 1]), false), ViewToScreen(ToPoint(c[j]), false), handle->StrokeColor());
    }
    for (const TFixedPoint& p : c) handle->Paint(Target, ViewToScreen(ToPoint(p), false), mAngle);
  }
}

void TVexLayerCurve::ApplyHistory(TVexHistoryAction Action, TVexHistoryNote* Note) {
  if (Action == fha_Undo || Action == fha_Redo) {
    VexValue v;
    if (Note->GetValue(this, kMovePoint, Action, v)) {
      VexValue c, x;
      TFloatPoint p{0, 0};
      Note->GetValue(this, kMovePointCluster, Action, c);
      Note->GetValue(this, kMovePointVertex, Action, x);
      Note->GetValue(this, kMovePointCoord, Action, p);
      MovePoint(c.ToInt(), x.ToInt(), p);
    }
    if (Note->GetValue(this, kMovePoints, Action, v)) {
      VexValue c;
      TFloatPoint o{0, 0};
      Note->GetValue(this, kMovePointsCluster, Action, c);
      Note->GetValue(this, kMovePointsOffset, Action, o);
      MovePoints(c.ToInt(), o);
    }
    // Written straight to the field, since SetMode would journal the change again.
    if (Note->GetValue(this, kMode, Action, v)) mMode = ModeOf(v.ToInt());
  }
  // Only a note that holds a Location refits the points; for other notes they stay as the replayed
  // moves left them. The refit has to wait for the base call, which restores the box.
  const bool located = (Action == fha_Undo || Action == fha_Redo) && Note->GetValue(this, kLocation);
  TVexLayer::ApplyHistory(Action, Note);
  // A restored box takes its points with it, as a changed one does.
  if (located) FitPointsToClient();
}

void TVexLayerCurve::LoadNoteProp(TVexXmlNote* Note, TVexPacked* Pack) {
  TVexLayer::LoadNoteProp(Note, Pack);
  TPolygon32 loaded;
  mPolygon.CopyPropertiesTo(loaded);
  for (TVexXmlNote* child : Note->Elements()) {
    if (child->Name() != kCluster) continue;
    QStringList parts = child->Text().split(QLatin1Char(';'));
    // Saved text ends in a semicolon, so "10;20;30;40;" splits into five parts; dropping the empty
    // last one leaves four, which make two points.
    if (!parts.isEmpty() && parts.last().trimmed().isEmpty()) parts.removeLast();
    TArrayOfFixedPoint points;
    // An odd number of values cannot form pairs and refuses the contour as a whole.
    bool good = parts.size() % 2 == 0;
    for (qsizetype i = 0; good && i + 1 < parts.size(); i += 2) {
      bool okX = false, okY = false;
      // A decimal comma is accepted as well as a point.
      const double x = QString(parts[i]).replace(QLatin1Char(','), QLatin1Char('.')).trimmed().toDouble(&okX);
      const double y = QString(parts[i + 1]).replace(QLatin1Char(','), QLatin1Char('.')).trimmed().toDouble(&okY);
      // Outside input: a value that is not a finite number refuses the contour's points.
      if (!okX || !okY || !std::isfinite(x) || !std::isfinite(y)) {
        good = false;
        break;
      }
      // The finite test has to come first, because clamp lets NaN through. The limit holds huge
      // values back before they become fixed-point, whose range is far smaller than that of a
      // double.
      points.push_back(FixedPoint(std::clamp(x, -kPointLimit, kPointLimit), std::clamp(y, -kPointLimit, kPointLimit)));
    }
    // A refused contour is still added, but empty, so the contours after it keep their indexes.
    loaded.AddContour(good ? std::move(points) : TArrayOfFixedPoint());
  }
  mPolygon = std::move(loaded);
  mMode = ModeOf(Note->GetProperty(kMode.Text(), 0));
  mFill->LoadNoteChild(Note, Pack);
}

void TVexLayerCurve::SaveNoteProp(TVexXmlNote* Note, TVexPacked* Pack) {
  TVexLayer::SaveNoteProp(Note, Pack);
  // One child per contour, in order, as x;y; pairs. QString::number writes a decimal point in
  // every locale, and an empty contour is stored as empty text, which loads as an empty contour
  // again.
  for (const TArrayOfFixedPoint& c : mPolygon.Points()) {
    QString text;
    for (const TFixedPoint& p : c)
      text += QString::number(FixedToFloat(p.X), 'g', 15) + QLatin1Char(';') +
              QString::number(FixedToFloat(p.Y), 'g', 15) + QLatin1Char(';');
    Note->CreateNote(kCluster)->SetText(text);
  }
  // The default 0 must match the one in LoadNoteProp, or a mode equal to it could be read back as
  // another.
  Note->SetProperty(kMode.Text(), int(mMode), 0);
  mFill->SaveNoteChild(Note, Pack);
}

namespace vex::layercurve {
void registerClasses() { RegisterEngineClass(TVexLayerCurve::StaticClass()); }
}  // namespace vex::layercurve
