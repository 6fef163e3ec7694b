/*
 * Renders a page into an off-screen bitmap and composes that bitmap, the layers, the frame and the
 * grids onto a target. DoUpdate fills mBitmap and Paint draws it; when printing, Paint renders it
 * afresh first and puts the screen copy back afterwards. Construct creates the parts that the
 * other methods use, and Destruct nulls them, which is how DoUpdate recognises a page being torn
 * down. Mouse calls and size changes are handed on to the layers. A page can exist without a view,
 * so mView is tested before use.
 */
#include "vexengine/VexPage.h"

#include <algorithm>
#include <cmath>

#include "foundation/Utils.h"
#include "platform/core/Math.h"
#include "platform/gfx/Draw.h"
#include "platform/gfx/Transfer.h"
#include "vexengine/VexEffect.h"
#include "vexengine/VexFlatEffect.h"
#include "vexengine/VexXml.h"

VEX_CLASS_IMPL(TVexPage, TVexGraphic2)

namespace {
// Saves and writes each collection only when it holds members not marked deleted.
bool HasLive(const TVexObjectList* list) {
  for (TVexObject* o : list->Items())
    if (!o->Delete()) return true;
  return false;
}

// Axis scale new / old, or 1 for an axis without extent (nothing to scale from).
float AxisScale(float now, float before) { return before != 0 && std::isfinite(now / before) ? now / before : 1; }
}  // namespace

void TVexPage::AttachOwner() {
  OnSetPrintMode = [this](TVexObject*, bool Mode) { mPrintMode = Mode; };
  OnGetPrintMode = [this](TVexObject*, bool& Mode) { Mode = mPrintMode; };
  TVexGraphic2::AttachOwner();
}

void TVexPage::Construct() {
  TVexGraphic2::Construct();
  mView = nullptr;
  // The view is found two levels up, as the owner of the list that owns the page. With any other
  // kind of owner mView stays null.
  if (auto* list = vex::As<TVexObjectList>(Owner())) mView = vex::ViewOf(list->Owner());
  mFormat = vexCreate<TVexFormatPage>(this);
  mBitmap.DrawMode = TDrawMode::dmBlend;
  mBitmap.CombineMode = TCombineMode::cmMerge;
  if (mView) AssignResampler(mBitmap, mView->ViewBuffer());
  mFill = vexCreate<TVexFill>(this);
  mFill->SetBackColor(TColor32(0xFFFFFFFF));
  mFilters = vexCreate<TVexFilterCollection>(this);
  mEffects = vexCreate<TVexEffectCollection>(this);
  mLayers = vexCreate<TVexLayerCollection>(this);
  mGridRect = vexCreate<TVexGridRect>(this);
  mGridAngle = vexCreate<TVexGridAngle>(this);
  // A page being read takes its effects from the document alone.
  if (!MadeByReader()) {
    vexCreate<TVexEffectConture>(mEffects);
    vexCreate<TVexEffectBleed>(mEffects);
  }
}

void TVexPage::AfterCreate() {
  SetVisible(false);
  TFloatPoint size{kDefaultWidth, kDefaultHeight};
  // The sheet takes the view's format size, or 800 by 600 without a view, and this is set before
  // the base finishes creation.
  if (mView) size = mView->FormatSize();
  SetLocationSize(size);
  SetBorderEnable(true);
  SetBorder(TFloatRect{1, 1, 1, 1});
  SetMarginEnable(true);
  TVexGraphic2::AfterCreate();
}

void TVexPage::Destruct() {
  vexFree(mGridAngle);
  vexFree(mGridRect);
  // All three collections are emptied before the first of them is freed, so each one still exists
  // while members go. The null test covers a page whose parts were never created.
  for (TVexObjectList* list : std::initializer_list<TVexObjectList*>{mLayers, mEffects, mFilters})
    if (list) list->Clear(true);
  vexFree(mLayers);
  vexFree(mEffects);
  vexFree(mFilters);
  vexFree(mFill);
  mTempBitmap.Delete();
  mBitmap.Delete();
  vexFree(mFormat);
  // The pointers must be null before the base teardown and DetachOwner run, because an update
  // arriving then tests mEffects and returns.
  mGridAngle = nullptr;
  mGridRect = nullptr;
  mLayers = nullptr;
  mEffects = nullptr;
  mFilters = nullptr;
  mFill = nullptr;
  mFormat = nullptr;
  TVexGraphic2::Destruct();
}

void TVexPage::DetachOwner() {
  TVexGraphic2::DetachOwner();
  if (mView) mView->DeSelectPage(this, true);
}

void TVexPage::AssignData(const TVexObject* From, const TVexObject* Target) {
  TVexGraphic2::AssignData(From, Target);
  const TVexPage* from = vex::As<TVexPage>(From);
  // A source of another class gives only its base data. The parts are assigned in place, so
  // pointers handed out by the accessors stay valid; the view, format and bitmaps keep their own
  // state.
  if (!from) return;
  mFill->Assign(from->mFill, Target);
  mLayers->Assign(from->mLayers, Target);
  mFilters->Assign(from->mFilters, Target);
  mEffects->Assign(from->mEffects, Target);
  mGridRect->Assign(from->mGridRect, Target);
  mGridAngle->Assign(from->mGridAngle, Target);
}

void TVexPage::BeginUpdateLayers() {
  for (TVexObject* o : mLayers->Items())
    if (auto* u = vex::As<TVexObject2>(o)) u->BeginUpdate();
}

void TVexPage::EndUpdateLayers(int Level) {
  // The loop walks a copy of the list, so a layer update that adds or removes members cannot
  // invalidate the iteration.
  for (TVexObject* o : std::vector<TVexObject*>(mLayers->Items()))
    if (auto* u = vex::As<TVexObject2>(o)) u->EndUpdate(Level);
}

void TVexPage::DoUpdate() {
  // A page leaving its view is hidden after its parts are freed: nothing is left to draw.
  if (!mEffects) return;
  // The margin follows the effects and is refreshed even at update level 0, where the bitmap is
  // left as it is.
  SetMargin(mEffects->CalcBorder(this));
  if (UpdateLevel() > 0) {
    TFloatRect position = Position(), client = Client();
    LocalPosition(position, client);
    // The bitmap has whole pixels: a position 800.4 wide gives 800. If the size cannot be set the
    // bitmap is dropped, and both the rendering below and Paint then skip it.
    if (!mBitmap.SetSize(Round(position.Right - position.Left), Round(position.Bottom - position.Top)))
      mBitmap.Delete();
    try {
      if (!mBitmap.Empty()) {
        // The order matters: pre filters see the bare fill, effects go on top of that, and post
        // filters change the result of both. Only the post filters get the whole position
        // rectangle instead of the client one.
        mFill->Draw(mBitmap);
        mFilters->Apply(mBitmap, client, ft_Pre);
        mEffects->Apply(this, mBitmap, client);
        mFilters->Apply(mBitmap, position, ft_Post);
      }
    } catch (...) {}
  }
  TVexGraphic2::DoUpdate();
}

void TVexPage::Paint(TBitmap32& Target, TVexPaintFlag Flag) {
  AssignResampler(mBitmap, Target);
  const bool print = Flag & pf_Print;
  if (print) {
    mTempBitmap = mBitmap;
    // DoUpdate renders only at a level above 0, so the level is raised to force a fresh bitmap for
    // the print.
    SetUpdateLevel(2);
    DoUpdate();
  }
  // The clip is saved outside the try block, and the code after the catch restores it together
  // with the screen bitmap even when drawing throws.
  const TRect clip = Target.ClipRect;
  try {
    TFloatRect position = Position(), location = Location(), client = Client();
    LocalPosition(position, location, client);
    const TFloatRect sp = ViewToScreen(position, false), sl = ViewToScreen(location, false);
    const TRect pr = RoundRect(sp);
    if ((Flag & (pf_Bitmap | pf_Print)) && !mBitmap.Empty()) DrawTo(mBitmap, Target, pr);
    // In a bitmap pass the layers are cut off at the sheet's edge. The old clip returns right
    // after them, so the frame and grids are not cut.
    if (Flag & pf_Bitmap) Target.ClipRect = IntersectRect(pr, Target.ClipRect);
    mLayers->Paint(Target, Flag);
    Target.ClipRect = clip;
    if (Flag & pf_Corner) {
      const TRect lr = RoundRect(sl);
      if (BorderEnable()) {
        // Widths are rounded down: edges 2.8 pixels apart give a band of 2, and 0.8 gives 0. With
        // all four at 0 neither bands nor stipple are drawn.
        const TRect widths(
            Trunc(std::floor(std::fabs(sl.Left - sp.Left))), Trunc(std::floor(std::fabs(sl.Top - sp.Top))),
            Trunc(std::floor(std::fabs(sp.Right - sl.Right))), Trunc(std::floor(std::fabs(sp.Bottom - sl.Bottom))));
        if (widths.Left > 0 || widths.Top > 0 || widths.Right > 0 || widths.Bottom > 0) {
          vex::flat::FillFrameBands(Target, lr, widths, Color32(0x7F, 0x7F, 0x7F, 128), 255 - 128);
          TStipple stipple;
          const TColor32 dark(0x7F3F3F3Fu), light(0x7FBFBFBFu);
          stipple.Pattern = {dark, dark, dark, light, light, light};
          FrameRectStippled(Target, TRect(lr.Left - 1, lr.Top - 1, lr.Right + 1, lr.Bottom + 1), stipple);
        }
      }
      FrameRect(Target, pr, TColor32(0x7F000000u));
    }
    mGridRect->Paint(Target, Flag);
    mGridAngle->Paint(Target, Flag);
  } catch (...) {}
  if (print) {
    mBitmap = mTempBitmap;
    mTempBitmap.Delete();
  }
  Target.ClipRect = clip;
}

void TVexPage::Print(TBitmap32& Buffer) {
  VexUpdateScope scope(*this, 0);
  BeginUpdateLayers();
  const bool border = BorderEnable();
  try {
    // The border is switched on for the print only. Both the normal and the failing path must
    // switch it back and end the layers' updates, or the layers would stay inside an open update.
    if (!border) SetBorderEnable(true);
    TVexGraphic2::Print(Buffer);
  } catch (...) {
    if (!border) SetBorderEnable(false);
    EndUpdateLayers(0);
    throw;
  }
  if (!border) SetBorderEnable(false);
  EndUpdateLayers(0);
  scope.Close();
}

int TVexPage::HitTest(TFloatPoint Point, TVexHitTestFlag) {
  if (!Enable()) return -1;
  const int cursor = mLayers->HitTest(Point);
  // A point on no layer counts as the page itself and gives 0; only a disabled page gives -1. The
  // point is not compared with the page's own rectangle.
  return cursor != -1 ? cursor : 0;
}

void TVexPage::MouseDown(TMouseButton Button, TShiftState Shift, TFloatPoint Point) {
  // The layers take the press first, since it decides which one is active; a press that leaves
  // none active clears the view's layer selection.
  mLayers->MouseDown(Button, Shift, Point);
  if (!mLayers->Active() && mView) mView->UnSelectLayer(true);
}

void TVexPage::MouseUp(TMouseButton Button, TShiftState Shift, TFloatPoint Point) {
  mLayers->MouseUp(Button, Shift, Point);
}

void TVexPage::MouseMove(TShiftState Shift, TFloatPoint Point) { mLayers->MouseMove(Shift, Point); }

void TVexPage::ChangeVisible(bool Value, bool OldValue) {
  VexUpdateScope scope(*this, 0);
  TVexGraphic2::ChangeVisible(Value, OldValue);
  if (mView) mView->PageVisibilityChanged(this, Value);
  scope.Close();
}

void TVexPage::ChangeLocation(const TFloatRect& Value, const TFloatRect& OldValue) {
  // The layers follow the page in the same note, so one undo takes back the page and its layers.
  JournalledChange(2, [&](TVexHistoryNote*) {
    TVexGraphic2::ChangeLocation(Value, OldValue);
    // Only the size ratio counts, so a plain move leaves the layers alone. Going from 800x600 to
    // 400x600 gives sx 0.5 and sy 1, and a layer spanning 100 to 300 across then spans 50 to 150
    // with its height unchanged.
    const float sx = AxisScale(Value.Right - Value.Left, OldValue.Right - OldValue.Left);
    const float sy = AxisScale(Value.Bottom - Value.Top, OldValue.Bottom - OldValue.Top);
    if (sx == 1 && sy == 1) return;
    for (TVexObject* o : std::vector<TVexObject*>(mLayers->Items()))
      if (auto* layer = vex::As<TVexGraphic1>(o)) {
        const TFloatRect l = layer->Location();
        layer->SetLocation(TFloatRect{l.Left * sx, l.Top * sy, l.Right * sx, l.Bottom * sy});
      }
  });
}

void TVexPage::LoadNoteProp(TVexXmlNote* Note, TVexPacked* Pack) {
  TVexGraphic2::LoadNoteProp(Note, Pack);
  // Present members are cleared first, so reading into a page that already has content replaces it
  // instead of adding to it.
  mFilters->Clear(true);
  mEffects->Clear(true);
  mLayers->Clear(true);
  mFill->LoadNoteChild(Note, Pack);
  mFilters->LoadNoteChild(Note, Pack);
  mEffects->LoadNoteChild(Note, Pack);
  mLayers->LoadNoteChild(Note, Pack);
}

void TVexPage::SaveNoteProp(TVexXmlNote* Note, TVexPacked* Pack) {
  TVexGraphic2::SaveNoteProp(Note, Pack);
  mFill->SaveNoteChild(Note, Pack);
  for (TVexObjectList2* list : std::initializer_list<TVexObjectList2*>{mFilters, mEffects, mLayers})
    if (HasLive(list)) list->SaveNoteChild(Note, Pack);
}

namespace vex::page {
void registerClasses() { RegisterEngineClass(TVexPage::StaticClass()); }
}  // namespace vex::page
