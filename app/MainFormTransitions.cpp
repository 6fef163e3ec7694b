// The Transitions tab: its three galleries (plain, mask and two-pass transitions), the live
// preview of the selected item, double click and drag onto the storyboard, and the two buttons
// that give every slide a transition.

#include <QApplication>
#include <QFile>
#include <QMouseEvent>
#include <QPainter>
#include <QPushButton>
#include <QStackedWidget>
#include <QTimer>

#include <exception>

#include "app/MainForm.h"
#include "app/TransitionGalleries.h"
#include "controls/ThumbGrid.h"
#include "controls/TimeLine.h"
#include "foundation/Helpers.h"
#include "foundation/PictureLoader.h"
#include "foundation/Texts.h"
#include "platform/core/AppPaths.h"
#include "platform/ui/UiService.h"
#include "platform/ui/WaitCursor.h"
#include "playback/OpenGLPlayer.h"
#include "playback/transitions/Transition.h"
#include "show/SlideShow.h"

namespace {

// The picture of an item whose file cannot be read: its number on grey, so the place still
// stands for its transition.
QImage MissingGalleryPicture(int Number) {
  QImage I(kGalleryThumbWidth, kGalleryThumbHeight, QImage::Format_ARGB32);
  I.fill(QColor(0x50, 0x50, 0x50));
  QPainter P(&I);
  P.setPen(QColor(0xc8, 0xc8, 0xc8));
  QFont F = P.font();
  // A size in pixels keeps the number in proportion to the fixed thumbnail size on any screen
  // resolution.
  F.setPixelSize(28);
  P.setFont(F);
  P.drawText(I.rect(), Qt::AlignCenter, QString::number(Number));
  return I;
}

TBitmap32 LoadSamplePicture(const QString& Name, int W, int H) {
  TBitmap32 B;
  LoadPictureToBitmap32(&B, ProgramFolder() + QStringLiteral("Resources/") + Name, nullptr, W, H);
  return B;
}

}  // namespace

// Must run before TransitionList1, MaskTransition or the preview timer are used, because they
// dereference FTransitionList1 without a check. The handlers capture g by value, so each grid
// keeps its own gallery number after the loop ends.
void TMainForm::WireTransitionGalleries() {
  if (!FTransitionList1) FTransitionList1 = CreateStandardTransitionList();
  for (int g = 0; g < kGalleryCount; ++g) {
    TThumbGrid* G = FEffectBrowser[g];
    G->SetHorizBorder(0);
    G->SetMultiSelection(false);
    G->setToolTip(QStringLiteral("Щелкните 2 раза для применения эффекта"));
    G->OnImageSelect = [this, g](TThumbGrid*, int) { EffectBrowserImageSelect(g); };
    G->OnDblClick = [this, g](TThumbGrid*, int) { EffectBrowserDblClick(g); };
    G->OnMouseDown = [this, g](TThumbGrid*, QMouseEvent* E) { EffectBrowserMouseDown(g, E); };
    G->OnMouseMove = [this, g](TThumbGrid*, QMouseEvent* E) { EffectBrowserMouseMove(g, E); };
    G->OnMouseUp = [this, g](TThumbGrid*, QMouseEvent* E) { EffectBrowserMouseUp(g, E); };
  }
  connect(FTimerRunTransition, &QTimer::timeout, this, [this] { TimerRunTransitionTimer(); });
  FTimerNoTransitionPause = new QTimer(this);
  FTimerNoTransitionPause->setObjectName(QStringLiteral("TimerNoTransitionPause"));
  // Single shot, because one pause belongs to one preview; TimerRunTransitionTimer starts it again
  // when needed.
  FTimerNoTransitionPause->setSingleShot(true);
  FTimerNoTransitionPause->setInterval(kNoTransitionPauseMs);
  connect(FTimerNoTransitionPause, &QTimer::timeout, this, [this] {
    // The state is looked up again when the pause ends: by then the transition may have been
    // unprepared, or a preview window may have opened, which runs the transition itself.
    TTransitionSurface* S = TransitionPreviewSurface();
    if (S && S->PreparedTransition() && !PreviewWindowSurface) S->ExecuteTransition();
  });
  if (auto* B = findChild<QPushButton*>(QStringLiteral("ApplyEffectButton")))
    connect(B, &QPushButton::clicked, this, [this] { ApplyEffectButtonClick(); });
  if (auto* B = findChild<QPushButton*>(QStringLiteral("ButtonRandomTransitions")))
    connect(B, &QPushButton::clicked, this, [this] { ButtonRandomTransitionsClick(); });
  // The plain gallery is filled once the window is up (the start-up does it when it runs first).
  QTimer::singleShot(0, this, [this] {
    // Loading appends, so a gallery that is already filled must not be loaded a second time.
    if (FEffectBrowser[0]->Count() == 0) LoadTransitionGalleries(true, false, false);
  });
}

// Gives null for a number out of range. Callers rely on this when the number comes from a timer
// property or from a page index, which is -1 for an empty stack.
TThumbGrid* TMainForm::EffectBrowser(int Gallery) const {
  return Gallery >= 0 && Gallery < kGalleryCount ? FEffectBrowser[Gallery] : nullptr;
}

TTransitionList& TMainForm::TransitionList1() const { return *FTransitionList1; }

// The cast is unchecked: the entry at kMaskTransition has to be a TBmpMaskTransition.
TBmpMaskTransition& TMainForm::MaskTransition() const {
  return *static_cast<TBmpMaskTransition*>(FTransitionList1->Transitions(kMaskTransition));
}

// An open preview window takes precedence over the main window's player. The result can be null
// and can change between calls, so callers fetch it each time and check it.
TTransitionSurface* TMainForm::TransitionPreviewSurface() {
  return PreviewWindowSurface ? PreviewWindowSurface : FPlayerSlideShow.get();
}

// Appends the pictures of the chosen galleries without clearing them, so callers check for an
// empty gallery first. It also turns to the first page, and a caller wanting another page must set
// it afterwards.
void TMainForm::LoadTransitionGalleries(bool Standard, bool Gradient, bool Dual) {
  FEffectPages->setCurrentIndex(0);
  const bool Fill[kGalleryCount] = {Standard, Gradient, Dual};
  for (int g = 0; g < kGalleryCount; ++g) {
    if (!Fill[g]) continue;
    TThumbGrid* G = FEffectBrowser[g];
    for (int i = 0; i < kGalleryItems[g]; ++i) {
      TThumbGrid::TItem Item;
      // A picture that cannot be read still gives its item, so positions match the numbers.
      Item.Picture = QImage(ProgramFolder() + GalleryPicturePath(g, i));
      if (Item.Picture.isNull()) Item.Picture = MissingGalleryPicture(i + 1);
      // Pictures are only ever shrunk, keeping their shape: for a limit of 80 by 60, one of 160 by
      // 90 becomes 80 by 45, while one of 40 by 30 stays as it is.
      if (Item.Picture.width() > G->ThumbWidth() || Item.Picture.height() > G->ThumbHeight())
        Item.Picture =
            Item.Picture.scaled(G->ThumbWidth(), G->ThumbHeight(), Qt::KeepAspectRatio, Qt::SmoothTransformation);
      G->AppendItem(std::move(Item));
    }
    G->DeselectAll();
    if (g == 0) FEffectsButton[0]->click();
  }
}

void TMainForm::EffectsButtonClick(int Gallery) {
  // The second and third galleries are filled when first opened. This has to come before the page
  // is set, because loading turns back to page 0.
  if (Gallery > 0 && FEffectBrowser[Gallery]->Count() == 0) LoadTransitionGalleries(false, Gallery == 1, Gallery == 2);
  FEffectPages->setCurrentIndex(Gallery);
  FEffectsButton[Gallery]->setChecked(true);
  UpdateNavigationButtons();
}

// Does not preview at once but restarts the timer, so a quick run through the items previews only
// the last one. The gallery number travels in the timer's Tag property; the item is read when the
// timer fires.
void TMainForm::EffectBrowserImageSelect(int Gallery) {
  FTimerRunTransition->stop();
  FTimerRunTransition->setProperty("Tag", Gallery);
  FTimerRunTransition->start();
}

// Runs the preview in steps: stop the old one, look up the choice, set up the transition, free the
// surface, give it the two pictures and start.
void TMainForm::TimerRunTransitionTimer() {
  // Stopped by hand so that one selection gives one preview, even if the timer is a repeating one.
  FTimerRunTransition->stop();
  StopPreview();
  // The destructor updates the navigation buttons on every way out, including the early returns
  // below.
  struct TFinish {
    TMainForm* Form;
    ~TFinish() { Form->UpdateNavigationButtons(); }
  } Finish{this};
  TTransitionSurface* Surface = TransitionPreviewSurface();
  if (!Surface) return;
  const int Gallery = FTimerRunTransition->property("Tag").toInt();
  const int Item = EffectBrowser(Gallery) ? EffectBrowser(Gallery)->SelectedItem() : -1;
  const TTransitionChoice Choice = GalleryItemChoice(Gallery, Item);
  TTransition* T = FTransitionList1->Transitions(Choice.Effect);
  if (!T) return;
  // T belongs to the shared list and keeps its settings between previews, so the number of passes
  // is written in both cases.
  T->PassSetting = Choice.Ef2Passes ? psTwoPasses : psOnePass;
  if (Choice.Effect == kMaskTransition) {
    TBmpMaskTransition& Mask = MaskTransition();
    Mask.Tag = Choice.EffectMask;
    Mask.SmoothingLevel = PreviewMaskSmoothing(Choice.EffectMask);
    const QString Path = ProgramFolder() + MaskPicturePath(Choice.EffectMask);
    // Without a file the mask is cleared; otherwise the mask of the item previewed before would
    // stay loaded.
    if (QFile::exists(Path))
      Mask.LoadMask(Path);
    else
      Mask.ClearMask();
  }
  // The pause timer goes first, so it cannot start a transition that is being taken down. Then the
  // running transition is aborted and its preparation dropped before the new one is prepared.
  FTimerNoTransitionPause->stop();
  Surface->AbortTransition();
  Surface->UnPrepareTransition();
  // Without a widget showing it the surface has no size of its own: the panel's is used.
  if (Surface->Width() <= 0 || Surface->Height() <= 0)
    Surface->SetSize(std::max(1, FPanelOpenGL->width()), std::max(1, FPanelOpenGL->height()));
  // Read after the fallback above, so both sizes used for drawing are those the surface really
  // has.
  const int W = Surface->Width(), H = Surface->Height();
  T->Milliseconds = kTransitionPreviewMs;
  T->OnEndTransition = [this](TTransition&) { Transition2EndTransition(); };
  // Only block transitions have a block size. The blocks are square and scaled from the surface's
  // width.
  if (auto* Block = dynamic_cast<TBlockTransition*>(T)) Block->BlockWidth = Block->BlockHeight = PreviewBlockSize(W);

  const int Selected = FTimeLine->FrameIndex();
  if (FTimeLine->FrameList().Count() == 0 || !FShow.GetSlide(Selected)) {
    // The order carries the meaning: the picture set before PrepareTransition is the one the
    // transition starts from, the one set after it is where it ends.
    Surface->SetPicture(LoadSamplePicture(QStringLiteral("A.JPG"), W, H));
    Surface->PrepareTransition(T);
    Surface->SetPicture(LoadSamplePicture(QStringLiteral("B.JPG"), W, H));
  } else {
    // A slide that cannot be drawn leaves the surface's picture as it was.
    try {
      TBitmap32 From;
      if (FShow.DrawSlide(From, Selected, W, H, true)) Surface->SetPicture(From);
    } catch (const std::exception&) {}
    Surface->PrepareTransition(T);
    // Declared outside the try block so that a failed drawing can still be replaced below. With 5
    // slides and the last one selected, 4 + 1 < 5 is false, nothing is drawn and To stays empty.
    TBitmap32 To;
    try {
      if (Selected + 1 < FShow.CountSlides()) FShow.DrawSlide(To, Selected + 1, W, H, true);
    } catch (const std::exception&) {}
    // After the last slide the transition runs into an empty picture.
    if (To.Empty()) {
      To.SetSize(W, H);
      To.Clear(clBlack32);
    }
    Surface->SetPicture(To);
  }
  Surface->Tag = pcTransition;
  SetPreviewCode(pcTransition);
  FPreviewHasPicture = true;
  // The preview window runs the prepared transition itself.
  if (PreviewWindowSurface) return;
  // Without a transition the second picture would replace the first at once, so the first is left
  // standing for the length of the pause.
  if (Choice.Effect == kNoTransition)
    FTimerNoTransitionPause->start();
  else
    Surface->ExecuteTransition();
}

void TMainForm::Transition2EndTransition() {
  // Only the main window's player is unprepared here; the surface of a preview window is not
  // touched.
  if (FPlayerSlideShow) FPlayerSlideShow->UnPrepareTransition();
}

void TMainForm::EffectBrowserDblClick(int Gallery) {
  const int Index = FTimeLine->FrameIndex();
  const int Item = FEffectBrowser[Gallery]->SelectedItem();
  // Needs both a target slide and a selected item. Unlike a drop, which takes the cell under the
  // mouse, a double click applies to the storyboard's current slide.
  if (Index < 0 || Index >= FShow.CountSlides() || Item == -1) return;
  FShow.SetEffect(Index, GalleryItemChoice(Gallery, Item));
}

void TMainForm::EffectBrowserMouseDown(int Gallery, QMouseEvent* E) {
  // The first press of the double click has already set FEffectPressed, and OnDblClick does the
  // rest.
  if (E->type() == QEvent::MouseButtonDblClick) return;
  FEffectPressed = GalleryPress(FEffectBrowser[Gallery], E);
  UpdateNavigationButtons();
}

void TMainForm::EffectBrowserMouseMove(int Gallery, QMouseEvent* E) {
  // Unlike a theme, a transition belongs to one place on the storyboard, so the drag uses the
  // effect mode.
  GalleryDragMove(FEffectBrowser[Gallery], FEffectPressed, E, TMovingMode::mmEffect);
}

void TMainForm::EffectBrowserMouseUp(int Gallery, QMouseEvent* E) {
  int Index = -1;
  // Dropped right of the last cell no cell answers: nothing changes.
  if (GalleryDragEnd(E, Index) && Index >= 0 && FShow.CountSlides() > 0) {
    const TTransitionChoice Choice = GalleryItemChoice(Gallery, FEffectBrowser[Gallery]->SelectedItem());
    // A negative effect means the gallery gave no usable choice, and the slide keeps its
    // transition.
    if (Choice.Effect >= 0) FShow.SetEffect(Index, Choice);
  }
}

// Takes the choice from the page that is open. Without a selected item no slide changes, but the
// preview is still stopped and the storyboard repainted.
void TMainForm::ApplyEffectButtonClick() {
  StopPreview();
  const int Gallery = FEffectPages->currentIndex();
  const TTransitionChoice Choice =
      GalleryItemChoice(Gallery, EffectBrowser(Gallery) ? EffectBrowser(Gallery)->SelectedItem() : -1);
  if (Choice.Effect >= 0) {
    {
      // The inner block ends the wait cursor as soon as the slides are done.
      TWaitCursor Wait;
      FShow.ApplyEffectOnAllSlides(Choice);
    }
    FShow.Modified = true;
  }
  FTimeLine->Invalidate();
}

void TMainForm::ButtonRandomTransitionsClick() {
  if (FShow.CountSlides() == 0) return;
  StopPreview();
  // Asked before anything is changed, since the existing transitions are overwritten; No leaves
  // the show as it is.
  if (ShowMessageBox(MSG_QUE_RANDOM_TRANSITIONS, MB_YESNO | MB_ICONQUESTION) != IDYES) return;
  {
    TWaitCursor Wait;
    // Repaints the storyboard even if ApplyRandomTransitions throws. Declared after Wait, it is
    // destroyed first.
    struct TRepaint {
      TTimeLine* T;
      ~TRepaint() { T->Invalidate(); }
    } Repaint{FTimeLine};
    FShow.ApplyRandomTransitions();
  }
  FShow.Modified = true;
}
