/*
 * Turns changes of the document or its view settings into a picture on the canvas. A setter stores
 * its value inside an update bracket; closing it leads to DoUpdate, which fits the active pages to
 * the buffer, and AfterUpdate, which paints them. Flush then copies the buffer, paints the handles
 * on the copy and presents it. The journal is shared by the objects below the view, so Construct
 * makes it before them and Destruct frees it after them, while Load and Empty clear it and keep
 * their own work out of it.
 */
#include "vexengine/VexView.h"

#include <cmath>

#include "foundation/Utils.h"
#include "platform/core/Math.h"
#include "platform/gfx/Affine.h"
#include "platform/gfx/Draw.h"
#include "vexengine/VexCollection.h"
#include "vexengine/VexPage.h"
#include "vexengine/VexXml.h"

VEX_CLASS_IMPL(TVexViewCorner, TVexObject)
VEX_CLASS_IMPL(TVexView, TVexGraphic)

namespace vex {
// A cross-cast from the object tree to the host interface: an owner that is null or does not
// implement IVexViewHost gives nullptr, so callers have to test the result.
IVexViewHost* ViewOf(TVexObject* CollectionOwner) { return dynamic_cast<IVexViewHost*>(CollectionOwner); }
}  // namespace vex

void TVexViewCorner::Construct() {
  TVexObject::Construct();
  mStyle = vcs_Rect;
  mRectSize = 5;
  mFillColor = TColor32(0xFFFF0000);
  mStrokeColor = TColor32(0xFF7F7F7F);
  mCursor = kDragCursor;
  mImage = vexCreate<TVexImage>(this);
  TBitmap32& b = mImage->Bitmap();
  SetupResampler(b, TResamplerType::rtDraft, TPixelAccessMode::pamTransparent);
  b.DrawMode = TDrawMode::dmBlend;
  b.CombineMode = TCombineMode::cmBlend;
}

void TVexViewCorner::Destruct() {
  vexFree(mImage);
  mImage = nullptr;
  TVexObject::Destruct();
}

void TVexViewCorner::SetImageFileName(const QString& value) { mImage->LoadImageEn(value, true); }

TRect TVexViewCorner::HandleRect(TFloatPoint Point) const {
  float hx = mRectSize, hy = mRectSize;
  if (mStyle == vcs_Image) {
    hx = float(mImage->Bitmap().Width()) / 2;
    hy = float(mImage->Bitmap().Height()) / 2;
  }
  // Rounds outward and adds one for the exclusive right and bottom edges, so a fractional position
  // does not cut the handle. With Point.X 10.5 and a half size of 5, the span 5.5..15.5 becomes
  // 5..17.
  return TRect(Trunc(std::floor(Point.X - hx)), Trunc(std::floor(Point.Y - hy)), Trunc(std::ceil(Point.X + hx)) + 1,
               Trunc(std::ceil(Point.Y + hy)) + 1);
}

int TVexViewCorner::HitTest(TFloatPoint Mouse, TFloatPoint Point) const {
  const float dx = std::fabs(Mouse.X - Point.X), dy = std::fabs(Mouse.Y - Point.Y);
  const float rx = mStyle == vcs_Image ? float(mImage->Bitmap().Width()) : mRectSize;
  const float ry = mStyle == vcs_Image ? float(mImage->Bitmap().Height()) : mRectSize;
  return dx <= rx && dy <= ry ? mCursor : -1;
}

void TVexViewCorner::Paint(TBitmap32& Buffer, TFloatPoint Point, float Angle) const {
  if (mStyle == vcs_Rect) {
    const TRect r = HandleRect(Point);
    FillRect(Buffer, r, mFillColor);
    FrameRect(Buffer, r, mStrokeColor);
    return;
  }
  const TBitmap32& picture = mImage->Bitmap();
  if (picture.Empty()) return;
  TAffineTransformation t;
  // The order matters: the picture's centre moves to the origin, the rotation turns it there about
  // its own middle, and then it moves to Point. Rotating after the last step would swing it around
  // the buffer's origin.
  t.Translate(-picture.Width() / 2.0, -picture.Height() / 2.0);
  t.Rotate(Angle);
  t.Translate(Point.X, Point.Y);
  Transform(Buffer, picture, t);
}

// ---- TVexView

namespace {
const QString kDatabase = QStringLiteral("Database");

bool SamePoint(TFloatPoint a, TFloatPoint b) { return a.X == b.X && a.Y == b.Y; }

// The pages of a list, as pages.
std::vector<TVexPage*> PagesOf(const TVexObjectList* list) {
  std::vector<TVexPage*> pages;
  for (TVexObject* o : list->Items())
    if (auto* p = vex::As<TVexPage>(o)) pages.push_back(p);
  return pages;
}
}  // namespace

TVexView::~TVexView() = default;

// Installs the conversion hooks before the base call. The empty setters ignore attempts to change
// units or dpi, and the dpi getter leaves the caller's value as it was. The design and viewport
// setters write the fields directly, so unlike SetDesignScale, SetViewShift and SetViewScale they
// open no update bracket.
void TVexView::AttachOwner() {
  // The view answers units, dpi, design scale and viewport for every graphic below it; print
  // mode is each page's own.
  OnGetUnits = [](TVexObject*, TVexUnits& Units) { Units = u_Px; };
  OnSetUnits = [](TVexObject*, TVexUnits) {};
  OnGetDpi = [](TVexObject*, float&) {};
  OnSetDpi = [](TVexObject*, float) {};
  OnGetDesign = [this](TVexObject*, float& Scale) { Scale = mDesignScale; };
  OnSetDesign = [this](TVexObject*, float Scale) { mDesignScale = Scale; };
  OnGetViewport = [this](TVexObject*, TFloatPoint& Shift, TFloatPoint& Scale) {
    Shift = mViewShift;
    Scale = mViewScale;
  };
  OnSetViewport = [this](TVexObject*, TFloatPoint Shift, TFloatPoint Scale) {
    mViewShift = Shift;
    mViewScale = Scale;
  };
  TVexGraphic::AttachOwner();
}

void TVexView::Construct() {
  TVexGraphic::Construct();
  mCanvas = nullptr;
  SetupResampler(mBuffer, TResamplerType::rtLinear, TPixelAccessMode::pamTransparent);
  SetBitmapModes(mBuffer, TDrawMode::dmOpaque, TCombineMode::cmBlend);
  // Everything made below binds to this journal, so it comes first.
  mHistory = std::make_unique<TVexHistory>();
  // History is only a plain pointer to the journal that mHistory owns, so Destruct has to clear it
  // as well.
  History = mHistory.get();
  // OnHistoryAction is looked up at each action, so a host may assign or replace it after
  // construction.
  mHistory->OnAction = [this](TVexHistory*, TVexHistoryAction Action) {
    if (OnHistoryAction) OnHistoryAction(this, Action);
  };
  mDesignScale = 1;
  mColor = TColor32(0xFF000000);
  for (TVexViewCorner*& c : mCorner) c = vexCreate<TVexViewCorner>(this);
  mViewScale = TFloatPoint{1, 1};
  mViewShift = TFloatPoint{0, 0};
  mViewMode = vm_Fit;
  mPages = vexCreate<TVexPageCollection>(this);
  mActivePages = vexCreate<TVexObjectList2>(this);
  mActiveLayers = vexCreate<TVexObjectList2>(this);
  mFormat = vexCreate<TVexFormatPrint>(this);
  OnChangeActivePage = nullptr;
  OnChangeActiveLayer = nullptr;
  OnHistoryAction = nullptr;
}

void TVexView::Destruct() {
  // The selection lists are emptied without freeing their members, and before the pages go,
  // because pages and layers belong to mPages and the lists would otherwise keep dangling
  // pointers.
  if (mActivePages) mActivePages->Clear(false);
  if (mActiveLayers) mActiveLayers->Clear(false);
  vexFree(mFormat);
  mFormat = nullptr;
  if (mPages) mPages->Clear(true);
  vexFree(mPages);
  mPages = nullptr;
  vexFree(mActivePages);
  vexFree(mActiveLayers);
  mActivePages = nullptr;
  mActiveLayers = nullptr;
  for (TVexViewCorner*& c : mCorner) {
    vexFree(c);
    c = nullptr;
  }
  mBuffer.Delete();
  // The journal goes after the objects bound to it, and History is cleared first so that the base
  // Destruct does not meet a pointer to a freed journal.
  History = nullptr;
  mHistory.reset();
  TVexGraphic::Destruct();
}

void TVexView::DoUpdate() {
  // A snapshot of the active pages, so the brackets opened below are closed on the same pages even
  // if the selection list changes in between. In vm_Custom the shift and scale stay as they were
  // set.
  const std::vector<TVexPage*> pages = mActivePages ? PagesOf(mActivePages) : std::vector<TVexPage*>();
  if (!pages.empty() && !mBuffer.Empty() && mViewMode != vm_Custom) {
    const float w = float(mBuffer.Width()), h = float(mBuffer.Height());
    for (TVexPage* p : pages) {
      p->BeginUpdate();
      p->BeginUpdateLayers();
    }
    // Closes in reverse of the opening order, layers before their page, with level 0.
    auto close = [&] {
      for (TVexPage* p : pages) {
        p->EndUpdateLayers(0);
        p->EndUpdate(0);
      }
    };
    try {
      // The union always holds the origin, where every page puts its Position's corner.
      TFloatRect u{0, 0, 0, 0};
      for (TVexPage* p : pages) {
        const TFloatRect r = p->Position();
        u = TFloatRect{std::min(u.Left, r.Left), std::min(u.Top, r.Top), std::max(u.Right, r.Right),
                       std::max(u.Bottom, r.Bottom)};
      }
      const TFloatPoint size{u.Right - u.Left, u.Bottom - u.Top};
      // An empty union would divide by zero below; shift and scale then keep their last values.
      if (size.X > 0 && size.Y > 0) {
        if (mViewMode == vm_Stretch) {
          // Each axis gets its own scale: a 400x300 buffer and a 200x100 union give (2, 3).
          SetViewScale(TFloatPoint{w / size.X, h / size.Y});
        } else {
          // One scale for both axes, with the rest of the space split evenly. A 400x300 buffer and
          // a 200x100 union give min(2, 3) = 2, a fitted size of 400x200 and a shift of (0, 50).
          // The setters skip equal values, so a refit with unchanged sizes stores nothing.
          const TFloatPoint fitted = ScaleSizeToBox(TFloatPoint{w, h}, size, 0);
          SetViewShift(TFloatPoint{w / 2 - fitted.X / 2, h / 2 - fitted.Y / 2});
          const float scale = std::min(w / size.X, h / size.Y);
          SetViewScale(TFloatPoint{scale, scale});
        }
      }
    } catch (...) {
      // A second exception from closing the pages is swallowed, so the caller gets the one that
      // stopped the fitting.
      try {
        close();
      } catch (...) {}
      throw;
    }
    close();
  }
  TVexGraphic::DoUpdate();
}

void TVexView::AfterUpdate() {
  Paint(mBuffer, pf_Bitmap);
  TVexGraphic::AfterUpdate();
}

// Runs in two passes. The pf_Bitmap pass clears, paints the pages and ends in Flush, which calls
// back with pf_Corner alone; since that pass does not flush, the two do not recurse.
void TVexView::Paint(TBitmap32& Buffer, TVexPaintFlag Flag) {
  if (Flag & pf_Bitmap) Buffer.Clear(mColor);
  // Handles may reach beyond whatever clip the buffer carries, so the whole buffer is opened to
  // them.
  if (Flag & pf_Corner) Buffer.ClipRect = Buffer.BoundsRect();
  mPages->Paint(Buffer, Flag);
  if (Flag & pf_Bitmap) Flush();
}

void TVexView::Flush() {
  if (!mCanvas) return;
  // Handles go on a copy only, so the buffer never needs them erased.
  TBitmap32 shown(mBuffer);
  Paint(shown, pf_Corner);
  mCanvas->present(shown);
}

void TVexView::Resize(int Width, int Height) {
  VexUpdateScope scope(*this, 1);
  // Negative sizes count as 0. When SetSize reports false the buffer is dropped, and DoUpdate does
  // no fitting while the buffer is empty.
  if (!mBuffer.SetSize(std::max(Width, 0), std::max(Height, 0))) mBuffer.Delete();
  scope.Close();
}

// Like the setters below, passes on only a differing value, together with the old one, so a
// derived view can override the Change method and still see what is being replaced.
void TVexView::SetDesignScale(float value) {
  if (value != mDesignScale) ChangeDesignScale(value, mDesignScale);
}
void TVexView::SetColor(TColor32 value) {
  if (value != mColor) ChangeColor(value, mColor);
}
void TVexView::SetViewMode(TVexViewMode value) {
  if (value != mViewMode) ChangeViewMode(value, mViewMode);
}
void TVexView::SetViewShift(TFloatPoint value) {
  if (!SamePoint(value, mViewShift)) ChangeViewShift(value, mViewShift);
}
void TVexView::SetViewScale(TFloatPoint value) {
  if (!SamePoint(value, mViewScale)) ChangeViewScale(value, mViewScale);
}

void TVexView::ChangeDesignScale(float Value, float /*OldValue*/) { StoreSetting(mDesignScale, Value); }
void TVexView::ChangeColor(TColor32 Value, TColor32 /*OldValue*/) { StoreSetting(mColor, Value); }
void TVexView::ChangeViewMode(TVexViewMode Value, TVexViewMode /*OldValue*/) { StoreSetting(mViewMode, Value); }
void TVexView::ChangeViewShift(TFloatPoint Value, TFloatPoint /*OldValue*/) { StoreSetting(mViewShift, Value); }
void TVexView::ChangeViewScale(TFloatPoint Value, TFloatPoint /*OldValue*/) { StoreSetting(mViewScale, Value); }

void TVexView::ChangePageSize(TFloatPoint Size) {
  VexUpdateScope scope(*this, 2);
  // One note for all pages (and the format change that asked for it), so one undo takes it back.
  const bool journal = History && History->BeginChange(nullptr);
  try {
    // Walks a copy of the list, so a change to the collection during the resizing does not
    // invalidate the loop.
    for (TVexObject* o : std::vector<TVexObject*>(mPages->Items())) {
      auto* page = vex::As<TVexGraphic1>(o);
      if (!page) continue;
      // Size is written with print mode on; a page that was not in that mode is switched back
      // afterwards, and one that was keeps it.
      const bool printing = page->PrintMode();
      if (!printing) page->SetPrintMode(true);
      page->SetLocationSize(Size);
      if (!printing) page->SetPrintMode(false);
    }
  } catch (...) {
    if (journal) vex::EndChangeQuietly(History);
    throw;
  }
  if (journal) History->EndChange();
  scope.Close();
}

void TVexView::Empty() {
  VexUpdateScope scope(*this, 0);
  {
    mHistory->Clear();
    // Keeps the removal of the old pages and the making of the new one out of the journal. The
    // inner block ends before scope.Close, so the journal is back in its former state when the
    // closing update runs.
    VexJournalOff off(History);
    mPages->Clear(true);
    TVexPage* page = vexCreate<TVexPage>(mPages);
    // Showing the page through its property leads to PageVisibilityChanged, which selects it, so
    // the new document has an active page.
    page->SetVisible(true);
  }
  scope.Close();
}

bool TVexView::Load(const QString& FileName, TVexPacked* Pack) {
  // Cleared before reading starts, so a load that fails also loses the earlier undo steps.
  mHistory->Clear();
  // The journal comes back as it was found: the host decides when editing is recorded.
  VexJournalOff off(History);
  bool result = false;
  try {
    VexUpdateScope scope(*this, 1);
    result = TVexObject4::Load(FileName, Pack);
    scope.Close();
  } catch (...) {
    return false;
  }
  return result;
}

int TVexView::HitTest(TFloatPoint Point, TVexHitTestFlag /*Flag*/) { return mPages->HitTest(Point); }

void TVexView::MouseDown(TMouseButton Button, TShiftState Shift, TFloatPoint Point) {
  mPages->MouseDown(Button, Shift, Point);
}
void TVexView::MouseUp(TMouseButton Button, TShiftState Shift, TFloatPoint Point) {
  mPages->MouseUp(Button, Shift, Point);
}
void TVexView::MouseMove(TShiftState Shift, TFloatPoint Point) { mPages->MouseMove(Shift, Point); }

TVexViewCorner* TVexView::Corner(int Index) { return Index >= 0 && Index < kCornerCount ? mCorner[Index] : nullptr; }

void TVexView::PageVisibilityChanged(TVexPage* Page, bool Visible) {
  // Without this test, each stored visible page would replace the selection while a document is
  // being read.
  if (mReading) return;
  if (Visible)
    SelectPage(Page, false);
  else
    DeSelectPage(Page, true);
}

std::vector<TVexObject*> TVexView::SelectedLayers() { return mActiveLayers->Items(); }

TFloatPoint TVexView::FormatSize() const { return mFormat->Size(); }

void TVexView::LoadNoteProp(TVexXmlNote* Note, TVexPacked* Pack) {
  // The selections go first, since they refer to pages and layers that are about to be freed.
  mActiveLayers->Clear(false);
  mActivePages->Clear(false);
  TVexGraphic::LoadNoteProp(Note, Pack);
  {
    // Loaded pages keep their stored visibility and are not selected: the host selects one.
    mReading = true;
    // The guard clears mReading even when a page fails to load; left set, it would stop later
    // visibility changes from selecting anything.
    struct Reset {
      bool& flag;
      ~Reset() { flag = false; }
    } reset{mReading};
    mPages->Clear(true);
    mPages->LoadNoteChild(Note, Pack);
  }
  // Read after the pages, when the text layers that follow the database exist. A document without
  // this property gives an empty text.
  SetDatabaseText(Note->GetProperty(kDatabase, QString()));
  mFormat->LoadNoteChild(Note, Pack);
}

void TVexView::SaveNoteProp(TVexXmlNote* Note, TVexPacked* Pack) {
  TVexGraphic::SaveNoteProp(Note, Pack);
  // A collection without valid pages writes nothing; LoadNoteProp clears the old pages itself
  // before it reads.
  if (mPages->ValidCount() > 0) mPages->SaveNoteChild(Note, Pack);
  Note->SetProperty(kDatabase, DatabaseText(), QString());
  mFormat->SaveNoteChild(Note, Pack);
}

namespace vex::view {
void registerClasses() {
  RegisterEngineClass(TVexView::StaticClass());
  RegisterEngineClass(TVexViewCorner::StaticClass());
}
}  // namespace vex::view
