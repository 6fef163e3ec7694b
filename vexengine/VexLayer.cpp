/*
 * Renders, paints, hit-tests and drags the layers of a page. For a bitmap layer, DoUpdate draws
 * the unrotated content into mBitmap, runs filters and effects over it, and maps the result
 * through the layer's corners into mBuffer, which covers the bounding rectangle; Paint then needs
 * only mBuffer. Mouse handlers keep the drag state in the layer from press to release, and while
 * Force is on a move maps the existing mBitmap again instead of rendering it. In
 * ldm_MultyTransform a drag is applied to the selected layers together, in ldm_Transform the
 * pressed layer handles it alone.
 */
#include "vexengine/VexLayer.h"

#include <algorithm>
#include <cmath>

#include "foundation/Utils.h"
#include "platform/core/Math.h"
#include "platform/gfx/Affine.h"
#include "platform/gfx/Draw.h"
#include "platform/gfx/Polygon.h"
#include "platform/gfx/Transfer.h"
#include "vexengine/VexEffect.h"
#include "vexengine/VexGrid.h"
#include "vexengine/VexPage.h"
#include "vexengine/VexXml.h"

namespace {
const VexKeyName kTransparent(u"Transparent");
const VexKeyName kProp(u"Prop");
const QString kHitAlpha = QStringLiteral("HitAlpha");
const QString kHitAlphaSize = QStringLiteral("HitAlphaSize");

// Limits a value to 0..1; NaN and both infinities become 0, so even plus infinity does not give 1.
float Unit(float v) { return std::isfinite(v) ? ClampFloat(0, v, 1) : 0; }

TFloatPoint Sub(TFloatPoint a, TFloatPoint b) { return TFloatPoint{a.X - b.X, a.Y - b.Y}; }

// Handle cursors in the order 2, 1, 4, 7, 8, 9, 6, 3: top centre, then counter-clockwise.
constexpr int kRing[8] = {2, 1, 4, 7, 8, 9, 6, 3};
// The Position corner that keeps its place while a handle drags (-1: none).
constexpr int kAnchor[11] = {-1, 8, 7, 6, 5, -1, 3, 2, 1, 0, -1};
}  // namespace

VEX_CLASS_IMPL(TVexLayer, TVexGraphic3)
VEX_CLASS_IMPL(TVexLayerBitmap, TVexLayer)

// ---- TVexLayer

void TVexLayer::AttachOwner() {
  // A layer created with a page as owner is moved to the page's layer list before the base
  // attaches it. Construct depends on this, because it finds the page as the owner of that list.
  if (auto* page = vex::As<TVexPage>(Owner())) SetOwner(page->Layers());
  TVexGraphic3::AttachOwner();
}

void TVexLayer::Construct() {
  TVexGraphic3::Construct();
  mPage = nullptr;
  mView = nullptr;
  if (auto* list = vex::As<TVexObjectList>(Owner())) mPage = vex::As<TVexPage>(list->Owner());
  if (mPage) mView = mPage->View();
  mBuffer.Clear(TColor32(0xFFFF0000));
  mBuffer.DrawMode = TDrawMode::dmBlend;
  mBuffer.CombineMode = TCombineMode::cmMerge;
  mTransparent = 0;
  mFilters = vexCreate<TVexFilterCollection>(this);
  mEffects = vexCreate<TVexEffectCollection>(this);
  // A layer being read takes its filters and effects from the document alone.
  if (!MadeByReader()) {
    vexCreate<TVexFilterMask>(mFilters);
    vexCreate<TVexEffectConture>(mEffects);
    vexCreate<TVexEffectFrame>(mEffects);
    vexCreate<TVexEffectGlow>(mEffects);
    vexCreate<TVexEffectShadow>(mEffects);
    vexCreate<TVexEffectReflect>(mEffects);
  }
  mHitAlpha = true;
  mHitAlphaSize = 5;
  mDrag = false;
  mDragMode = ldm_None;
  if (mView) AssignResampler(mBuffer, mView->ViewBuffer());
}

void TVexLayer::Destruct() {
  mTempBuffer.Delete();
  mBuffer.Delete();
  if (mEffects) mEffects->Clear(true);
  if (mFilters) mFilters->Clear(true);
  vexFree(mEffects);
  vexFree(mFilters);
  mEffects = nullptr;
  mFilters = nullptr;
  TVexGraphic3::Destruct();
}

void TVexLayer::DetachOwner() {
  TVexGraphic3::DetachOwner();
  // A layer that leaves its list must leave the selection too, since ForActiveLayers walks the
  // selection and calls into each layer it finds there.
  if (mView) mView->DeSelectLayer(this, true);
}

void TVexLayer::AssignData(const TVexObject* From, const TVexObject* Target) {
  TVexGraphic3::AssignData(From, Target);
  const TVexLayer* from = vex::As<TVexLayer>(From);
  if (!from) return;
  mFilters->Assign(from->mFilters, Target);
  mEffects->Assign(from->mEffects, Target);
  // With a Target of another class, filters and effects have already been assigned, but the
  // layer's own fields stay as they are. The page, the view, the buffers and the drag state are
  // not copied here in any case.
  if (Target && !Target->Is<TVexLayer>()) return;
  mTransparent = from->mTransparent;
  mHitAlpha = from->mHitAlpha;
  mHitAlphaSize = from->mHitAlphaSize;
}

void TVexLayer::SetTransparent(float value) {
  const float v = Unit(value);
  // The comparison uses the clamped value, so setting 1.5 on a layer already at 1 writes nothing
  // to the journal.
  if (v != mTransparent) ChangeTransparent(v, mTransparent);
}

void TVexLayer::ChangeTransparent(float Value, float OldValue) {
  // Applied at paint time: a repaint, no re-render.
  JournalledWrite(kTransparent, VexValue(Value), VexValue(OldValue), 0, [&] { mTransparent = Value; });
}

void TVexLayer::ChangeVisible(bool Value, bool OldValue) {
  if (!Value && mView) mView->DeSelectLayer(this, true);
  TVexGraphic3::ChangeVisible(Value, OldValue);
}

// W and H are fractions of the page, and the result is centred. On a page of 800 by 600, W = H =
// 0.5 gives cx = 400 and cy = 300, and so the rectangle 200, 150, 600, 450.
void TVexLayer::DefaultLocation(float W, float H) {
  if (!mPage) return;
  const TFloatPoint s = mPage->LocationSize();
  const float cx = s.X / 2, cy = s.Y / 2;
  SetPosition(TFloatRect{cx - W * cx, cy - H * cy, cx + W * cx, cy + H * cy});
}

void TVexLayer::GetViewport(TFloatPoint& Shift, TFloatPoint& Scale) const {
  TVexGraphic3::GetViewport(Shift, Scale);
  // Layer coordinates start inside the page border, so the border is added in scaled units: a left
  // border of 10 at scale 2 moves the layer by 20. SetViewport subtracts the same amount, and the
  // two must stay exact opposites.
  if (mPage && mPage->BorderEnable()) {
    const TFloatRect b = mPage->Border();
    Shift.X += b.Left * Scale.X;
    Shift.Y += b.Top * Scale.Y;
  }
}

void TVexLayer::SetViewport(TFloatPoint Shift, TFloatPoint Scale) {
  if (mPage && mPage->BorderEnable()) {
    const TFloatRect b = mPage->Border();
    Shift.X -= b.Left * Scale.X;
    Shift.Y -= b.Top * Scale.Y;
  }
  TVexGraphic3::SetViewport(Shift, Scale);
}

bool TVexLayer::BufferHitTest(TFloatPoint Point) const {
  if (mBuffer.Empty()) return false;
  const TFloatRect bound = BoundRect();
  const int32_t x = Round(double(Point.X) - bound.Left), y = Round(double(Point.Y) - bound.Top);
  const int32_t w = mBuffer.Width() - 1, h = mBuffer.Height() - 1;
  // The tolerance is 64 bits wide so that adding it to a far-off coordinate cannot overflow before
  // the clamp. With a tolerance of 5 and x = 20, columns 15 to 25 are searched, both included; the
  // area is a square, not a circle.
  const int64_t s = mHitAlphaSize;
  const int32_t x0 = int32_t(std::clamp<int64_t>(x - s, 0, w)), x1 = int32_t(std::clamp<int64_t>(x + s, 0, w));
  const int32_t y0 = int32_t(std::clamp<int64_t>(y - s, 0, h)), y1 = int32_t(std::clamp<int64_t>(y + s, 0, h));
  // A point further outside than the tolerance clamps both ends to the same edge: in a buffer 100
  // wide, x = 120 with tolerance 5 gives 99 and 99. That is a miss, not a test of the edge pixels.
  if (x1 <= x0 || y1 <= y0) return false;
  const TRect clip = mBuffer.ClipArea();
  for (int32_t py = y0; py <= y1; ++py)
    for (int32_t px = x0; px <= x1; ++px)
      if (clip.Contains(px, py) && mBuffer.Pixel(px, py).A() > 32) return true;
  return false;
}

bool TVexLayer::BufferHitTest(const TFloatRect& Rect) const {
  if (mBuffer.Empty()) return false;
  const TFloatRect bound = BoundRect();
  const int32_t w = mBuffer.Width() - 1, h = mBuffer.Height() - 1;
  const int32_t x0 = std::clamp(Round(double(Rect.Left) - bound.Left), 0, w);
  const int32_t x1 = std::clamp(Round(double(Rect.Right) - bound.Left), 0, w);
  const int32_t y0 = std::clamp(Round(double(Rect.Top) - bound.Top), 0, h);
  const int32_t y1 = std::clamp(Round(double(Rect.Bottom) - bound.Top), 0, h);
  for (int32_t py = y0; py <= y1; ++py)
    for (int32_t px = x0; px <= x1; ++px)
      if (mBuffer.Pixel(px, py).A() > 32) return true;
  return false;
}

// Tests the unrotated Position. The left and top edges belong to the layer and the right and
// bottom ones do not, so two layers that touch never both claim a point on the shared edge.
int TVexLayer::HitTest(TFloatPoint Point, TVexHitTestFlag) {
  if (!mView || !mView->Corner(0)) return -1;
  const TFloatPoint p = ScreenToView(Point);
  const TFloatRect r = Position();
  return p.X >= r.Left && p.X < r.Right && p.Y >= r.Top && p.Y < r.Bottom ? mView->Corner(0)->Cursor() : -1;
}

// Runs f on the selected layers inside one view update. If f throws, the update is still closed,
// or the view would be left with it open; a second exception from that closing is dropped so that
// the first one reaches the caller.
template <class F>
void TVexLayer::ForActiveLayers(F&& f) {
  if (!mView) return;
  mView->BeginViewUpdate();
  try {
    for (TVexObject* o : mView->SelectedLayers())
      if (auto* layer = vex::As<TVexLayer>(o)) f(*layer);
  } catch (...) {
    try {
      mView->EndViewUpdate(0);
    } catch (...) {}
    throw;
  }
  mView->EndViewUpdate(0);
}

void TVexLayer::MouseDown(TMouseButton, TShiftState, TFloatPoint Point) {
  if (mDragMode != ldm_MultyTransform) return;
  // Each selected layer stores its own start point and position, because each converts the screen
  // point itself. Corner 5 stands for moving the whole layer. If the pressed layer is not selected
  // its mDrag stays false, and MouseMove and MouseUp then do nothing.
  ForActiveLayers([&](TVexLayer& layer) {
    layer.SetForce(true);
    layer.mDrag = true;
    layer.mDragMouse = layer.ScreenToView(Point);
    layer.mDragCorner = 5;
    layer.mTempPosition = layer.Position();
  });
}

void TVexLayer::MouseMove(TShiftState, TFloatPoint Point) {
  if (mDragMode != ldm_MultyTransform || !mDrag) return;
  // The step is old minus new, so sides move by subtracting it: from 100 to 110 gives -10, and a
  // Left of 50 becomes 60.
  const TFloatPoint d = Sub(mDragMouse, ScreenToView(Point));
  if (d.X == 0 && d.Y == 0) return;
  ForActiveLayers([&](TVexLayer& layer) {
    const TFloatPoint at = layer.ScreenToView(Point);
    const TFloatPoint ld = Sub(layer.mDragMouse, at);
    if (layer.mDragCorner == 5) {
      TFloatRect& r = layer.mTempPosition;
      r = TFloatRect{r.Left - ld.X, r.Top - ld.Y, r.Right - ld.X, r.Bottom - ld.Y};
    }
    // mTempPosition carries the raw sum of the steps, so whatever SetPosition makes of the value,
    // the next step continues from the unadjusted one.
    layer.SetPosition(layer.mTempPosition);
    layer.mDragMouse = at;
  });
}

void TVexLayer::MouseUp(TMouseButton, TShiftState, TFloatPoint) {
  if (mDragMode != ldm_MultyTransform || !mDrag) return;
  ForActiveLayers([&](TVexLayer& layer) {
    VexUpdateScope scope(layer, 0);
    layer.mDrag = false;
    layer.SetForce(false);
    scope.Close();
  });
}

void TVexLayer::MouseClick(TMouseButton, TShiftState Shift, TFloatPoint Point) {
  if (mView && HitTest(Point, htf_Bitmap | htf_Corner) != -1) mView->SelectLayer(this, (Shift & ssShift) != 0);
}

// Corner indexes are one below handle numbers: handle 1 is corner 0 at the top left, handle 5 is
// the centre at index 4, and handle 10 is corner 9. The outer corners clockwise from the top left
// are 0, 2, 8 and 6.
TFloatPoint TVexLayer::ScreenCorner(int GraphicCorner) const {
  return ViewToScreen(CornerPosition()[size_t(GraphicCorner)], false);
}

void TVexLayer::Line(TBitmap32& Target, TFloatPoint A, TFloatPoint B, TColor32 Colour) {
  gfx::PolyPolygon line;
  // Half a pixel moves the line onto pixel centres: a horizontal line at Y = 10 is stroked round
  // 10.5 and fills row 10, where it would otherwise be spread over two rows.
  line.add(QPolygonF{QPointF(A.X + 0.5, A.Y + 0.5), QPointF(B.X + 0.5, B.Y + 0.5)});
  gfx::stroke(Target, line, 1.0, gfx::JoinStyle::Miter, gfx::SolidFill{Colour}, false);
}

void TVexLayer::PaintFrame(TBitmap32& Target, std::initializer_list<int> Indexes) {
  if (!mView) return;
  const TFloatPoint tl = ScreenCorner(0), tr = ScreenCorner(2), br = ScreenCorner(8), bl = ScreenCorner(6);
  auto colour = [&](int handle) {
    const TVexViewCorner* c = mView->Corner(handle);
    return c ? c->StrokeColor() : TColor32(0xFF7F7F7F);
  };
  Line(Target, tl, tr, colour(2));
  Line(Target, tr, br, colour(6));
  Line(Target, br, bl, colour(8));
  Line(Target, bl, tl, colour(4));
  // Handles are painted after the edges so that they lie on top of them.
  for (int handle : Indexes)
    if (const TVexViewCorner* c = mView->Corner(handle)) c->Paint(Target, ScreenCorner(handle - 1), mAngle);
}

void TVexLayer::Paint(TBitmap32& Target, TVexPaintFlag Flag) {
  AssignResampler(mBuffer, Target);
  const bool print = Flag & pf_Print;
  // Printing renders the layer afresh at level 2, which overwrites mBuffer. The screen's pixels
  // are kept aside here and put back after the drawing.
  if (print) {
    mTempBuffer = mBuffer;
    SetUpdateLevel(2);
    DoUpdate();
  }
  if (Flag & (pf_Bitmap | pf_Print)) {
    // A failed draw is dropped, so the restore of the screen's buffer below still runs.
    try {
      const TRect r = RoundRect(ViewToScreen(BoundRect(), false));
      // The layer's transparency becomes the opacity of the whole buffer: 0.25 gives 63.75,
      // rounded to 64, and so a MasterAlpha of 191.
      mBuffer.MasterAlpha = uint8_t(std::clamp(255 - Round(double(mTransparent) * 255), 0, 255));
      if (!mBuffer.Empty() && !r.IsEmpty()) DrawTo(mBuffer, Target, r);
    } catch (...) {}
  }
  if (print) {
    mBuffer = mTempBuffer;
    mTempBuffer.Delete();
  }
  if ((Flag & pf_Corner) && mDragMode == ldm_MultyTransform) PaintFrame(Target, {1, 3, 9, 7});
}

void TVexLayer::ApplyHistory(TVexHistoryAction Action, TVexHistoryNote* Note) {
  if (Action == fha_Undo || Action == fha_Redo) {
    VexValue v;
    // The field is written directly and not through SetTransparent, which would journal the undo
    // as a new change.
    if (Note->GetValue(this, kTransparent, Action, v)) mTransparent = Unit(float(v.ToDouble()));
  }
  TVexGraphic3::ApplyHistory(Action, Note);
}

void TVexLayer::LoadNoteProp(TVexXmlNote* Note, TVexPacked* Pack) {
  TVexGraphic3::LoadNoteProp(Note, Pack);
  // Both collections are emptied first so that the stored entries replace those already there,
  // such as the default set from Construct, and are not added to them.
  mFilters->Clear(true);
  mEffects->Clear(true);
  mTransparent = Unit(Note->GetProperty(kTransparent.Text(), 0.0f));
  mFilters->LoadNoteChild(Note, Pack);
  mEffects->LoadNoteChild(Note, Pack);
}

void TVexLayer::SaveNoteProp(TVexXmlNote* Note, TVexPacked* Pack) {
  TVexGraphic3::SaveNoteProp(Note, Pack);
  Note->SetProperty(kTransparent.Text(), mTransparent, 0.0f);
  // An empty collection is not written. Reading still gives an empty one, because LoadNoteProp
  // clears it before looking for children.
  if (mFilters->Count() > 0) mFilters->SaveNoteChild(Note, Pack);
  if (mEffects->Count() > 0) mEffects->SaveNoteChild(Note, Pack);
}

// ---- TVexLayerBitmap

void TVexLayerBitmap::Construct() {
  TVexLayer::Construct();
  // The settings are copied from mBuffer, which the base Construct has just set up, so this cannot
  // move above that call.
  AssignResampler(mBitmap, mBuffer);
  AssignDrawMode(mBitmap, mBuffer);
  mProp = false;
  mPropSwap = false;
}

void TVexLayerBitmap::Destruct() {
  mTempBitmap.Delete();
  mBitmap.Delete();
  TVexLayer::Destruct();
}

void TVexLayerBitmap::AssignData(const TVexObject* From, const TVexObject* Target) {
  TVexLayer::AssignData(From, Target);
  const TVexLayerBitmap* from = vex::As<TVexLayerBitmap>(From);
  if (from && (!Target || Target->Is<TVexLayerBitmap>())) mProp = from->mProp;
}

void TVexLayerBitmap::SetProp(bool value) {
  if (value != mProp) ChangeProp(value, mProp);
}

void TVexLayerBitmap::ChangeProp(bool Value, bool OldValue) {
  JournalledWrite(kProp, VexValue(Value), VexValue(OldValue), 0, [&] { mProp = Value; });
}

void TVexLayerBitmap::RenderContent(const TFloatRect& Location, const TFloatRect&) {
  mBitmap.Clear(clTransparent32);
  FillRect(mBitmap, RoundRect(Location), TColor32(0xFFFF0000));
}

void TVexLayerBitmap::DoUpdate() {
  // The corners are worked out on both sides of SetBorder: CalcBorder is handed a layer with
  // current corners, and everything below uses corners that take the new border into account.
  CalcCorners();
  SetBorder(mEffects->CalcBorder(this));
  CalcCorners();
  TFloatRect position = Position(), location = Location(), client = Client();
  // The content bitmap holds the whole Position, so what the effects draw around the
  // Location is not cut, and the content keeps its size.
  LocalPosition(position, location, client);
  const TFloatRect bound = BoundRect();
  // Content is rendered only at an update level above 1 with Force off. Otherwise the existing
  // mBitmap is kept and merely mapped to the new corners below, which is what keeps a drag cheap.
  if (!Force() && UpdateLevel() > 1) {
    // If the size cannot be had the bitmap is deleted, the later steps see it as empty, and the
    // layer ends up transparent.
    if (!mBitmap.SetSize(Round(position.Right - position.Left), Round(position.Bottom - position.Top)))
      mBitmap.Delete();
    AssignResampler(mBuffer, mBitmap);
    try {
      if (!mBitmap.Empty()) {
        RenderContent(location, client);
        // The order matters: pre filters change the content before the effects are made from it,
        // while post filters run over the whole Position and so also reach what the effects drew.
        mFilters->Apply(mBitmap, client, ft_Pre);
        mEffects->Apply(this, mBitmap, client);
        mFilters->Apply(mBitmap, position, ft_Post);
      }
    } catch (...) {}
  }
  // A buffer that cannot be sized is made empty, which Paint and BufferHitTest both skip.
  if (!mBuffer.SetSize(Round(bound.Right - bound.Left), Round(bound.Bottom - bound.Top))) mBuffer.SetSize(0, 0);
  mBuffer.Clear(clTransparent32);
  if (!mBitmap.Empty() && !mBuffer.Empty()) {
    const TVexGraphicCorner& c = CornerPosition();
    const TFloatPoint o{bound.Left, bound.Top};
    // The corners are passed clockwise from the top left, made relative to the buffer's origin:
    // with bound.Left at 40, a corner at X = 40 lands in column 0. Any other order would turn or
    // mirror the picture.
    gfx::projectiveTransform(mBitmap, mBuffer, {Sub(c[0], o), Sub(c[2], o), Sub(c[8], o), Sub(c[6], o)});
  }
  TVexLayer::DoUpdate();
}

int TVexLayerBitmap::HandleAt(TFloatPoint Point, int* Cursor) const {
  if (!mView) return 0;
  // The first hit wins, so where handles overlap on a small layer the lower number is taken, such
  // as 4 before 5. Cursor is written only on a hit.
  for (int handle = 1; handle <= 10; ++handle) {
    const TVexViewCorner* c = mView->Corner(handle);
    if (!c) continue;
    const int cursor = c->HitTest(Point, CornerPosition()[size_t(handle - 1)]);
    if (cursor != -1) {
      if (Cursor) *Cursor = cursor;
      return handle;
    }
  }
  return 0;
}

int TVexLayerBitmap::HitTest(TFloatPoint Point, TVexHitTestFlag Flag) {
  int result = -1;
  if (!mView) return result;
  const TFloatPoint p = ScreenToView(Point);
  auto cursorOf = [&](int handle) { return mView->Corner(handle) ? mView->Corner(handle)->Cursor() : -1; };
  if (Flag & htf_Bitmap) {
    const TVexGraphicCorner& c = CornerPosition();
    // With mHitAlpha the visible pixels decide, so clicks pass through transparent areas; without
    // it the whole rotated outline counts.
    const bool body = mHitAlpha ? BufferHitTest(p) : PointInQuad(c[0], c[2], c[8], c[6], p);
    if (body) result = cursorOf(mDragMode == ldm_Transform || mDragMode == ldm_MultyTransform ? 5 : 0);
  }
  // Handles are tested after the body and replace its cursor, since they lie over the layer.
  if ((Flag & htf_Corner) && mDragMode == ldm_Transform) {
    int cursor = -1;
    if (HandleAt(p, &cursor)) result = cursor;
  }
  if (result == -1 || result == cursorOf(5) || result == cursorOf(10)) return result;
  // The cursor turns with the layer, in steps of 45 degrees round the ring.
  int at = 0;
  for (int i = 0; i < 8; ++i)
    if (cursorOf(kRing[i]) == result) {
      at = i;
      break;
    }
  // At 90 degrees the shift is 2, so handle 4, at index 2 of the ring, shows the cursor of index
  // 4, which is handle 8. Sums outside 0..7 wrap: handle 3 at 45 degrees gives 8, then 0, the
  // cursor of handle 2.
  int k = at + Round(mAngle / 45.0);
  while (k > 7) k -= 8;
  while (k < 0) k += 8;
  return cursorOf(kRing[k]);
}

void TVexLayerBitmap::MouseDown(TMouseButton Button, TShiftState Shift, TFloatPoint Point) {
  TVexLayer::MouseDown(Button, Shift, Point);
  if (mDragMode != ldm_Transform || !mView) return;
  mDrag = true;
  mDragMouse = ScreenToView(Point);
  mDragCorner = 5;
  SetForce(true);
  mTempAngle = mAngle;
  mTempPosition = Position();
  // The proportions are taken once at the press, so rounding and size limits during the drag
  // cannot make them drift.
  mProps = PositionProp();
  mPropSwap = false;
  // A press on no handle leaves 5 in place, and the drag then moves the layer.
  if (const int handle = HandleAt(mDragMouse, nullptr)) mDragCorner = handle;
}

void TVexLayerBitmap::MouseMove(TShiftState Shift, TFloatPoint Point) {
  TVexLayer::MouseMove(Shift, Point);
  if (mDrag && mDragMode == ldm_Transform) TransformStep(Shift, Point);
}

void TVexLayerBitmap::TransformStep(TShiftState Shift, TFloatPoint Point) {
  // Ctrl turns the proportions over while it is held.
  const bool ctrl = (Shift & ssCtrl) != 0;
  // mPropSwap holds the last Ctrl state, so the proportions flip when the key goes down and again
  // when it comes up, not at each move. This stands before the zero-step test below, so the change
  // counts even when the mouse has not moved.
  if (ctrl != mPropSwap) {
    mPropSwap = ctrl;
    SetProp(!mProp);
  }
  const TFloatPoint at = ScreenToView(Point);
  const TFloatPoint d = Sub(mDragMouse, at);
  if (d.X == 0 && d.Y == 0) return;
  // The step is turned into the layer's own axes, because the sides in mTempPosition belong to the
  // unrotated rectangle.
  const TFloatPoint o = RotatePoint(d, mAngle);
  // s is the width change that goes with a vertical step and p the height change that goes with a
  // horizontal one. For a layer of 200 by 100 with mProps (2, 0.5), handle 9 dragged right by 20
  // gives o.X = -20 and p = -10, so the layer becomes 220 by 110.
  const float s = o.Y * mProps.X, p = o.X * mProps.Y;
  float& L = mTempPosition.Left;
  float& T = mTempPosition.Top;
  float& R = mTempPosition.Right;
  float& B = mTempPosition.Bottom;
  // In a proportional corner drag the longer side follows the mouse and the shorter one is derived
  // from it.
  const bool wide = std::fabs(R - L) >= std::fabs(B - T);
  const int handle = mDragCorner;
  switch (handle) {
    case 1:
      if (!mProp) {
        T -= o.Y;
        L -= o.X;
      } else if (wide) {
        L -= o.X;
        T -= p;
      } else {
        L -= s;
        T -= o.Y;
      }
      break;
    case 2:
      // An edge handle shares the derived change between both neighbouring sides, so the layer
      // grows evenly about its middle: with mProps.X = 2, pulling the top up by 10 moves Left and
      // Right outwards by 10 each.
      if (mProp) {
        L -= s / 2;
        R += s / 2;
      }
      T -= o.Y;
      break;
    case 3:
      if (!mProp) {
        T -= o.Y;
        R -= o.X;
      } else if (wide) {
        // The sign differs from handle 9 because widening to the right must lift the top: o.X =
        // -20 and p = -10 move Right by +20 and Top by -10.
        T += p;
        R -= o.X;
      } else {
        T -= o.Y;
        R += s;
      }
      break;
    case 4:
      L -= o.X;
      if (mProp) {
        T -= p / 2;
        B += p / 2;
      }
      break;
    case 5:
      // A move uses the unrotated step d, since the whole layer shifts in view coordinates
      // whatever its angle.
      L -= d.X;
      R -= d.X;
      T -= d.Y;
      B -= d.Y;
      break;
    case 6:
      R -= o.X;
      if (mProp) {
        T += p / 2;
        B -= p / 2;
      }
      break;
    case 7:
      if (!mProp) {
        B -= o.Y;
        L -= o.X;
      } else if (wide) {
        L -= o.X;
        B += p;
      } else {
        L += s;
        B -= o.Y;
      }
      break;
    case 8:
      if (mProp) {
        L += s / 2;
        R -= s / 2;
      }
      B -= o.Y;
      break;
    case 9:
      if (!mProp) {
        B -= o.Y;
        R -= o.X;
      } else if (wide) {
        R -= o.X;
        B -= p;
      } else {
        R -= s;
        B -= o.Y;
      }
      break;
    case 10: {
      const TFloatPoint centre = CornerPosition()[4];
      const TFloatPoint a = Sub(mDragMouse, centre), b = Sub(at, centre);
      // A press on the centre has no direction: that step turns nothing.
      constexpr float kEpsilon = 1e-4f;
      if (std::hypot(a.X, a.Y) > kEpsilon && std::hypot(b.X, b.Y) > kEpsilon) {
        const float turn = AngleBetween(mDragMouse, centre, at);
        if (std::isfinite(turn)) mTempAngle = NormalizeAngle(mTempAngle + turn);
      }
      break;
    }
    default:
      break;
  }
  // Keeps room for border, margin and a small inner area. With borders of 4 on each side, no
  // margin and mProps.Y = 0.5, the minimum is 18 by 13. In proportional mode both sides drop to
  // their minimum together. A side dragged past its opposite gives this size and not an inverted
  // rectangle.
  if (handle >= 1 && handle <= 9 && handle != 5) {
    const TFloatRect border = Border(), margin = Margin();
    const float minW = border.Left + border.Right + margin.Left + margin.Right + 10;
    const float minH = border.Top + border.Bottom + margin.Top + margin.Bottom + 10 * mProps.Y;
    float w = R - L, h = B - T;
    if (w < minW) {
      w = minW;
      if (mProp) h = minH;
    }
    if (h < minH) {
      h = minH;
      if (mProp) w = minW;
    }
    R = L + w;
    B = T + h;
  }
  {
    VexUpdateScope scope(*this, 0);
    if (handle == 10) {
      // Only the value handed on is aligned, while mTempAngle keeps the raw sum. On a grid of 15
      // degrees, turns of 2 degrees therefore add up to the next stop; fed back after aligning,
      // they would be lost each time.
      SetAngle(mPage ? mPage->GridAngle()->Align(mTempAngle) : mTempAngle);
    } else if (handle >= 1 && handle <= 9) {
      TFloatRect r = mTempPosition;
      // The grid is applied to a copy, for the same reason, and only to an unrotated layer, whose
      // sides run parallel to the grid.
      if (mAngle == 0 && mPage) r = mPage->GridRect()->Align(r, handle, mProp);
      // The corner opposite the handle is pinned for this one SetPosition: handle 9 holds corner 0
      // and handle 2 holds corner 7. It goes back to -1 at once so that later position changes are
      // not tied to a corner.
      SetCornerAlign(kAnchor[handle]);
      SetPosition(r);
      SetCornerAlign(-1);
    }
    scope.Close();
  }
  // Steps are measured from one event to the next, so the start point moves along with the mouse.
  mDragMouse = at;
}

void TVexLayerBitmap::MouseUp(TMouseButton Button, TShiftState Shift, TFloatPoint Point) {
  TVexLayer::MouseUp(Button, Shift, Point);
  if (!mDrag || mDragMode != ldm_Transform) return;
  // The drag only stretched the old content. Level 2 with Force off is what DoUpdate asks for
  // before it renders again, so the content is redrawn at its final size.
  VexUpdateScope scope(*this, 2);
  SetForce(false);
  mDrag = false;
  scope.Close();
}

void TVexLayerBitmap::Paint(TBitmap32& Target, TVexPaintFlag Flag) {
  const bool print = Flag & pf_Print;
  // The base Paint calls DoUpdate when printing, which renders into mBitmap as well as mBuffer, so
  // the content bitmap has to be kept before that call.
  if (print) mTempBitmap = mBitmap;
  TVexLayer::Paint(Target, Flag);
  if (print) {
    mBitmap = mTempBitmap;
    mTempBitmap.Delete();
  }
  if ((Flag & pf_Corner) && mDragMode == ldm_Transform && mView) {
    const TVexViewCorner* top = mView->Corner(2);
    // Joins the top centre to handle 10, the one that rotates the layer.
    Line(Target, ScreenCorner(1), ScreenCorner(9), top ? top->StrokeColor() : TColor32(0xFF7F7F7F));
    PaintFrame(Target, {1, 2, 3, 4, 5, 6, 7, 8, 9, 10});
  }
}

void TVexLayerBitmap::ApplyHistory(TVexHistoryAction Action, TVexHistoryNote* Note) {
  if (Action == fha_Undo || Action == fha_Redo) {
    VexValue v;
    if (Note->GetValue(this, kProp, Action, v)) mProp = v.ToBool();
  }
  TVexLayer::ApplyHistory(Action, Note);
}

void TVexLayerBitmap::LoadNoteProp(TVexXmlNote* Note, TVexPacked* Pack) {
  TVexLayer::LoadNoteProp(Note, Pack);
  mHitAlpha = Note->GetProperty(kHitAlpha, true);
  // A stored 5000 is cut to 1000, which bounds the square of pixels BufferHitTest searches for a
  // point; a negative value becomes 0.
  mHitAlphaSize = std::clamp(Note->GetProperty(kHitAlphaSize, 5), 0, 1000);
  mProp = Note->GetProperty(kProp.Text(), false);
}

void TVexLayerBitmap::SaveNoteProp(TVexXmlNote* Note, TVexPacked* Pack) {
  TVexLayer::SaveNoteProp(Note, Pack);
  Note->SetProperty(kHitAlpha, mHitAlpha, true);
  Note->SetProperty(kHitAlphaSize, mHitAlphaSize, 5);
  Note->SetProperty(kProp.Text(), mProp, false);
}

namespace vex::layer {
void registerClasses() {
  RegisterEngineClass(TVexLayer::StaticClass());
  RegisterEngineClass(TVexLayerBitmap::StaticClass());
}
}  // namespace vex::layer
