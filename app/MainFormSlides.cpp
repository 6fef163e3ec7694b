// The main window's side of the storyboard: its events, the slide commands of its popup menu and
// of the main menu, and the two balloon pickers above the preview.

#include <QAction>
#include <QApplication>
#include <QCursor>
#include <QMenu>
#include <QPainter>
#include <QPushButton>
#include <QTabWidget>
#include <QTimer>

#include "app/MainForm.h"
#include "app/SlideCommands.h"
#include "controls/FormBallon.h"
#include "controls/ProgressForm.h"
#include "controls/ThumbGrid.h"
#include "controls/TimeLine.h"
#include "foundation/Texts.h"
#include "platform/core/Math.h"
#include "platform/gfx/Layers.h"
#include "platform/ui/WaitCursor.h"
#include "playback/OpenGLPlayer.h"
#include "show/Clipboard.h"
#include "show/SlideShow.h"

namespace {

// Connects the timeline, the menus and the two picker buttons to the slide commands and carries
// these out on the show. Each slide has a cell in the timeline, a TFrame whose DataPointer leads
// to the TSlide, and durations and transitions are written to both so that they agree. Many
// commands stop the preview first and end by refreshing the durations and the navigation buttons.
// The two pickers share one balloon, and the button it belongs to decides what a chosen index
// means. WireSlideCommands comes before all of this, as it also draws the balloon's pictures.
constexpr int kTitleSlidesPage = 2;
// Positions in the list that DrawProportionPictures builds; ButtonProportionsClick hands them to
// the balloon as picture numbers.
constexpr int kProportionCurrentPicture = 34;
constexpr int kProportionOtherPicture = 35;

// Gives null for a missing frame as well as for a frame without a slide, so callers need only one
// test. The cast relies on DataPointer holding nothing but a TSlide.
TSlide* SlideOf(const TFrame* Frame) { return Frame ? static_cast<TSlide*>(Frame->DataPointer) : nullptr; }

// The photo-placement balloon's pictures: fit inside, fill the screen, zoom onto a face.
QList<QPixmap> DrawPlacementPictures() {
  QList<QPixmap> List;
  for (int i = 0; i < 3; ++i) {
    QImage I(33, 32, QImage::Format_ARGB32);
    I.fill(Qt::transparent);
    QPainter P(&I);
    P.setRenderHint(QPainter::Antialiasing);
    P.setPen(QPen(QColor(0xe6, 0xe6, 0xe6), 2));
    P.drawRect(QRectF(2, 5, 29, 22));
    const QColor Photo(0x6a, 0xa8, 0xf0);
    if (i == 0) P.fillRect(QRectF(9, 9, 15, 14), Photo);
    // The outline's pen is 2 wide, so it reaches 1 pixel inside its 29 by 22 rectangle. That
    // leaves 27 by 20 from (3, 6), which this picture fills exactly.
    if (i == 1) P.fillRect(QRectF(3, 6, 27, 20), Photo);
    if (i == 2) {
      P.setBrush(Photo);
      P.drawEllipse(QRectF(10, 8, 13, 16));
      P.setBrush(QColor(0x25, 0x25, 0x25));
      P.drawEllipse(QRectF(13, 13, 2, 2));
      P.drawEllipse(QRectF(18, 13, 2, 2));
    }
    // The painter has to let go of the image before it is converted.
    P.end();
    List.append(QPixmap::fromImage(I));
  }
  return List;
}

// The proportion balloon's list: picture 34 marks the current proportion, 35 the others.
QList<QPixmap> DrawProportionPictures() {
  QList<QPixmap> List;
  // Pictures 0 to 33 stay transparent; they only keep 34 and 35 at their places in a list of 36.
  for (int i = 0; i <= kProportionOtherPicture; ++i) {
    QImage I(24, 24, QImage::Format_ARGB32);
    I.fill(Qt::transparent);
    if (i == kProportionCurrentPicture || i == kProportionOtherPicture) {
      QPainter P(&I);
      P.setRenderHint(QPainter::Antialiasing);
      P.setPen(QPen(QColor(0xe6, 0xe6, 0xe6), 2));
      P.drawEllipse(QRectF(5, 5, 14, 14));
      if (i == kProportionCurrentPicture) {
        P.setBrush(QColor(0xf2, 0x9d, 0x48));
        P.setPen(Qt::NoPen);
        P.drawEllipse(QRectF(8.5, 8.5, 7, 7));
      }
    }
    List.append(QPixmap::fromImage(I));
  }
  return List;
}

}  // namespace

// Finds actions by object name and ignores names that do not exist. Call it once, after the
// timeline, the menus and the buttons are built: a second call would run each menu command twice
// per click.
void TMainForm::WireSlideCommands() {
  FImageList33x32 = DrawPlacementPictures();
  FImageList24x24 = DrawProportionPictures();

  FTimeLine->OnChangeFrame = [this](TTimeLine*, int Index) { TimeLineChangeFrame(Index); };
  FTimeLine->OnDblClickHintFrame = [this](TTimeLine*) { TimeLineDblClickHintFrame(); };
  FTimeLine->OnMoveFrames = [this](TTimeLine*, int Index, bool Complete) { TimeLineMoveFrames(Index, Complete); };
  FTimeLine->OnClick = [this](TTimeLine*) { TimeLineSelectFrame(); };
  FTimeLine->OnMouseDown = [this](TTimeLine*, TMouseButton, TShiftState Shift, int, int) { TimeLineMouseDown(Shift); };

  // The popup's separators are named so that its visibility rule can reach them.
  if (QMenu* Popup = FTimeLine->PopupMenu) {
    // Numbered from 1 in menu order. VideoLinePopupMenuPopup reaches SepItem1 to SepItem5, so a
    // sixth separator would need its loop extended.
    int Separator = 0;
    for (QAction* A : Popup->actions())
      if (A->isSeparator()) A->setObjectName(QStringLiteral("SepItem%1").arg(++Separator));
    connect(Popup, &QMenu::aboutToShow, this, [this] { VideoLinePopupMenuPopup(); });
  }

  const auto On = [this](const char* Name, std::function<void()> Handler) {
    if (auto* A = findChild<QAction*>(QString::fromLatin1(Name)))
      connect(A, &QAction::triggered, this, [H = std::move(Handler)] { H(); });
  };
  // Two names in a list are two menu items for the same command, and both end in one handler.
  for (const char* Name : {"CutSlideItem1", "ItemCutSlide"}) On(Name, [this] { CutSlideItem1Click(); });
  for (const char* Name : {"CopySlideItem1", "ItemCopySlide"}) On(Name, [this] { CopySlideItem1Click(); });
  for (const char* Name : {"PasteSlideitem1", "ItemPasteSlide"}) On(Name, [this] { PasteSlideitem1Click(); });
  for (const char* Name : {"DuplicateItem1", "ItemDoubleSlide"}) On(Name, [this] { DuplicateItem1Click(); });
  for (const char* Name : {"MoveBeginItem", "MoveBeginItem2"}) On(Name, [this] { MoveBeginItemClick(false); });
  for (const char* Name : {"MoveEndItem", "MoveEndItem2"}) On(Name, [this] { MoveEndItemClick(false); });
  // The music items pass true, so that a selected track is moved instead of the slides.
  On("ItemMusicMove1", [this] { MoveBeginItemClick(true); });
  On("ItemMusicMove2", [this] { MoveEndItemClick(true); });
  for (const char* Name : {"StretchItem1", "StretchItem3"}) On(Name, [this] { StretchItem1Click(); });
  for (const char* Name : {"StretchItem2", "StretchItem4"}) On(Name, [this] { StretchItem2Click(); });
  On("ClearEffectItem1", [this] { ClearEffectItem1Click(); });
  On("SetEffectItem1", [this] { SetEffectItem1Click(); });
  On("ItemStretchAll", [this] { StretchButtonClick(); });
  On("ItemFitAll", [this] { FitButtonClick(); });
  // The seconds of the duration items are their Tag.
  for (const char* Menu : {"TimeDelayItem1", "TimeDelayItem2", "EffectDelayItem1", "EffectDelayItem2"}) {
    auto* M = findChild<QMenu*>(QString::fromLatin1(Menu));
    if (!M) continue;
    // Decided once from the menu's name and captured: the Effect menus set the transition time,
    // the others the slide time. The Tag is read at the click.
    const bool Transition = QByteArray(Menu).startsWith("Effect");
    for (QAction* A : M->actions())
      connect(A, &QAction::triggered, this, [this, A, Transition] {
        const int Tag = A->property("Tag").toInt();
        Transition ? N110Click(Tag) : TimeDelay1Click(Tag);
      });
  }
  connect(FButtonStretch, &QPushButton::clicked, this, [this] { ButtonStretchClick(); });
  connect(FButtonProportions, &QPushButton::clicked, this, [this] { ButtonProportionsClick(); });
}

// Does nothing without a player or outside OpenGL mode, so commands can call it without a test of
// their own.
void TMainForm::StopPreview() {
  // The preview's own animation stops here; a show the preview player plays stops with it.
  if (FPlayerSlideShow && FPlayerSlideShow->OpenGLMode()) FPlayerSlideShow->Stop();
}

// Prefers the show's own progress window, so that the show and the commands report to the same
// one. Otherwise a window is made at first use and kept.
IProgress& TMainForm::ProgressDialog() {
  if (FShow.ProgressForm) return *FShow.ProgressForm;
  if (!FOwnProgress) FOwnProgress = std::make_unique<TProgressForm>(this);
  return *FOwnProgress;
}

// Made at first use and shared by both pickers, so each opening has to set the pictures and lines
// anew. The main window is its parent and deletes it.
TFormBallon& TMainForm::FormBallon() {
  if (!FFormBallon) {
    FFormBallon = new TFormBallon(this);
    FFormBallon->setObjectName(QStringLiteral("FormBallon"));
    FFormBallon->OnSelectItem = [this](QObject*, int Index) { FormBallonItemClick(Index); };
  }
  return *FFormBallon;
}

// Tells whether a screen point lies on a visible widget. The point is mapped into the widget's own
// coordinates, so its place in the window does not matter.
bool TMainForm::PointOverWidget(const QWidget* Widget, const QPoint& Global) const {
  if (!Widget || !Widget->isVisible()) return false;
  // For a widget 200 wide, x from 0 to 200 counts as inside, one past its last pixel.
  const QPoint P = Widget->mapFromGlobal(Global);
  // Edges included.
  return P.x() >= 0 && P.y() >= 0 && P.x() <= Widget->width() && P.y() <= Widget->height();
}

// Storyboard events -------------------------------------------------------------------------

void TMainForm::TimeLineChangeFrame(int FrameIndex) {
  StopPreview();
  TFrame* Frame = FTimeLine->FrameList().GetFrame(FrameIndex);
  TSlide* Slide = SlideOf(Frame);
  // This also covers an index without a frame, since SlideOf passes null through. Past this point
  // Frame is not null.
  if (!Slide) return;
  // TypedTime returns two values that need not be equal: Cell goes back to the timeline, Stored to
  // the slide. Do not copy one into the other.
  const TTypedTime Display = TypedTime(Frame->Duration(), FShow.DefaultInterval);
  Frame->SetDuration(Display.Cell);
  Slide->TimeDelay = Display.Stored;
  const TTypedTime Effect = TypedTime(Frame->EffectDuration(), FShow.DefaultEffectInterval);
  Frame->SetEffectDuration(Effect.Cell);
  Slide->EffectDelay = Effect.Stored;
  UpdateDurationProject(false);
  FShow.Modified = true;
}

void TMainForm::TimeLineSelectFrame() {
  // Restarting the timer puts the work off, so a quick run of selections ends in one
  // SelectFrameTimerTimer call after the last of them.
  FSelectFrameTimer->stop();
  FSelectFrameTimer->start();
}

void TMainForm::SelectFrameTimerTimer() {
  // Stopped so that one selection is handled once.
  FSelectFrameTimer->stop();
  StopPreview();
  const bool TransitionsTab = FPageControl->currentIndex() == 1;
  // An EffectIndex of -1 means that a slide cell and not a transition is selected; the popup uses
  // the same test.
  if (FTimeLine->EffectIndex() == -1)
    SelectSlide(FTimeLine->FrameIndex(), true, TransitionsTab);
  else
    SelectEffect(TransitionsTab);
  UpdateDurationProject(false);
  UpdateNavigationButtons();
}

// Serves two cases. With MovingComplete the cells have a new order in the timeline, and the show
// takes it over. Without it the cells were let go outside, and the drop point decides between
// saving a template, deleting and doing nothing.
void TMainForm::TimeLineMoveFrames(int, bool MovingComplete) {
  if (MovingComplete) {
    FShow.UpdateFromTimeLine();
    return;
  }
  // Dropped above or below the storyboard: where the pointer was let go decides.
  const QPoint Global = FTimeLine->mapToGlobal(QPoint(FTimeLine->PointerPos().X, FTimeLine->PointerPos().Y));
  // On this page a drop saves a template or does nothing. The return keeps it from reaching the
  // deletion below.
  if (FPageControl->currentIndex() == kTitleSlidesPage) {
    if (PointOverWidget(FBrowserTemplates, Global) && OnSaveSlideAsTemplate) OnSaveSlideAsTemplate();
    return;
  }
  // A designed gesture: cells thrown back onto the photo browser leave the show.
  if (PointOverWidget(FImageBrowser, Global))
    if (auto* Delete = findChild<QAbstractButton*>(QStringLiteral("DeleteButton"))) Delete->click();
}

void TMainForm::TimeLineMouseDown(uint32_t Shift) {
  // The second press of a double click is skipped, since the first has already refreshed the
  // buttons.
  if (!(Shift & ssDouble)) UpdateNavigationButtons();
}

void TMainForm::TimeLineDblClickHintFrame() {
  // Goes through the menu action, so the double click is disabled together with it.
  if (auto* A = findChild<QAction*>(QStringLiteral("AddImageItem1")); A && A->isEnabled()) A->trigger();
}

// Runs before each opening of the popup. For a slide cell the slide items and separators are
// visible, for a transition cell the transition items; the two items at the end are visible in
// both cases.
void TMainForm::VideoLinePopupMenuPopup() {
  const bool SlideMode = FTimeLine->EffectIndex() == -1;
  const auto Show = [this](const QString& Name, bool Visible) {
    if (auto* A = findChild<QAction*>(Name)) A->setVisible(Visible);
  };
  for (int i = 1; i <= 5; ++i) Show(QStringLiteral("SepItem%1").arg(i), SlideMode);
  for (const char* Name : {"EditSlideItem", "StretchItem1", "StretchItem2", "EditItem1", "MoveBeginItem", "MoveEndItem",
                           "TimeDelayItem1", "ShowThemeItem", "DeleteSlideItem", "ClearSlidesItem2", "ViewItem3"})
    Show(QString::fromLatin1(Name), SlideMode);
  // Face detection follows the edit item, whose visibility the loop above has just set, so this
  // has to come after it.
  if (auto* Edit = findChild<QAction*>(QStringLiteral("EditSlideItem")))
    Show(QStringLiteral("ItemFaceDetect"), Edit->isVisible());
  const TSlide* Slide = FShow.GetSlide(FTimeLine->FrameIndex());
  // A missing slide counts as having a transition. A slide with kNoTransition has none to clear
  // and no transition time to set, so those two items are hidden.
  const bool HasTransition = !Slide || Slide->EffectIndex() != kNoTransition;
  Show(QStringLiteral("SetEffectItem1"), !SlideMode);
  Show(QStringLiteral("EffectDelayItem1"), !SlideMode && HasTransition);
  Show(QStringLiteral("ClearEffectItem1"), !SlideMode && HasTransition);
  // The same rule for the second edit item, whose own visibility this method leaves alone.
  if (auto* Edit2 = findChild<QAction*>(QStringLiteral("EditSlideItem2")))
    Show(QStringLiteral("MainFaceDetect"), Edit2->isVisible());
  Show(QStringLiteral("AddImageItem1"), true);
  Show(QStringLiteral("ItemPasteEmpty2"), true);
}

// Copy, cut, paste, duplicate ---------------------------------------------------------------

void TMainForm::CopySlideItem1Click() {
  if (const TSlide* Slide = FShow.GetSlide(FTimeLine->FrameIndex())) {
    StopPreview();
    CopySlideToClipboard(Slide);
  }
  UpdateNavigationButtons();
}

void TMainForm::CutSlideItem1Click() {
  const int Index = FTimeLine->FrameIndex();
  if (const TSlide* Slide = FShow.GetSlide(Index)) {
    StopPreview();
    // The copy comes first, because Slide must not be used once DeleteSlide has run.
    CopySlideToClipboard(Slide);
    FShow.DeleteSlide(Index);
    // The preview may still show the removed slide or a transition with it, so the logo replaces
    // it. Other preview contents are left alone.
    if (PreviewCode() == pcSlide || PreviewCode() == pcTransition) DrawPreviewLogo();
  }
  UpdateNavigationButtons();
}

void TMainForm::PasteSlideitem1Click() {
  if (!SlideClipboardHasData()) return;
  StopPreview();
  std::unique_ptr<TSlide> Slide = PasteSlideFromClipboard();
  // The paste goes behind the selected slide: with slide 3 selected it lands at 4. Without a
  // selection, -1, it is appended.
  const int Selected = FTimeLine->FrameIndex();
  // A held text that cannot be read: appending tells so (the show's message), inserting not.
  const int Index = Selected == -1 ? FShow.AddSlide(std::move(Slide), true) : FShow.InsertSlide(Selected + 1, Slide);
  // A negative index means that nothing was added, and the selection stays where it was.
  if (Index >= 0) FTimeLine->SelectFrame(Index, true);
  UpdateNavigationButtons();
}

void TMainForm::DuplicateItem1Click() {
  const int Index = FTimeLine->FrameIndex();
  if (const TSlide* Slide = FShow.GetSlide(Index)) {
    StopPreview();
    std::unique_ptr<TSlide> Copy = DuplicateSlide(Slide);
    // Right behind the original: duplicating slide 2 puts the copy at 3, which is then selected.
    const int At = FShow.InsertSlide(Index + 1, Copy);
    if (At >= 0) FTimeLine->SelectFrame(At, true);
  }
  UpdateNavigationButtons();
}

// Moving to the beginning or the end --------------------------------------------------------

void TMainForm::MoveBeginItemClick(bool FromMusicPopup) {
  const int Track = FTimeLine->TrackIndex();
  // Without a selected track the music command falls through to the slides.
  if (FromMusicPopup && Track != -1) {
    // A track that is already first is not moved, and the selection follows only a successful
    // move.
    if (Track > 0 && FShow.MoveTrack(Track, 0)) FTimeLine->SelectMusic(0);
    return;
  }
  MoveSelectedSlides(true);
}

void TMainForm::MoveEndItemClick(bool FromMusicPopup) {
  const int Track = FTimeLine->TrackIndex();
  if (FromMusicPopup && Track != -1) {
    const int Last = FShow.CountTracks() - 1;
    // With 4 tracks Last is 3, so tracks 0 to 2 can move and track 3 stays.
    if (Track < Last && FShow.MoveTrack(Track, Last)) FTimeLine->SelectMusic(Last);
    return;
  }
  MoveSelectedSlides(false);
}

// Moves the selected slides to one end of the show and keeps their order among themselves. The
// last step, in TFinish, selects the slide at that end.
void TMainForm::MoveSelectedSlides(bool ToBegin) {
  if (FTimeLine->FrameIndex() == -1) return;
  StopPreview();
  TFrameList& Frames = FTimeLine->FrameList();
  // Scroll and select the end even when a move fails half-way.
  struct TFinish {
    TMainForm* Form;
    bool ToBegin;
    ~TFinish() {
      const int Count = Form->FTimeLine->FrameList().Count();
      if (Count == 0) return;
      const int Target = ToBegin ? 0 : Count - 1;
      Form->FTimeLine->ScrollToFrame(Target);
      Form->UpdateDurationProject(false);
      Form->FTimeLine->SelectFrame(Target, true);
    }
  } Finish{this, ToBegin};
  // The end mark of the walk. It is a slide and not an index, because each move shifts the
  // indices.
  const TSlide* FirstMoved = nullptr;
  const int Last = FShow.CountSlides() - 1;
  // Each selected slide goes to the end in turn and the walk looks at the same place again, so
  // the selected slides keep their order; it ends where the first moved slide comes back round.
  for (int i = ToBegin ? Last : 0; i >= 0 && i <= Last;) {
    // Moving B and D of A B C D to the beginning: D goes first (D A B C), C is passed, B follows
    // (B D A C), A is passed, and D at index 1 ends the walk.
    const TFrame* Frame = Frames.GetFrame(i);
    const TSlide* Slide = SlideOf(Frame);
    if (!Slide || Slide == FirstMoved) break;
    if (!Frame->Select()) {
      i += ToBegin ? -1 : 1;
      continue;
    }
    if (!FirstMoved) FirstMoved = Slide;
    FShow.MoveSlide(i, ToBegin ? 0 : Last);
    // A slide already at the end has nowhere to go: walk on.
    if (i == (ToBegin ? 0 : Last)) i += ToBegin ? -1 : 1;
  }
}

// Photo placement, durations, transitions ---------------------------------------------------

void TMainForm::StretchItem1Click() { SetPhotoPlacement(true); }
void TMainForm::StretchItem2Click() { SetPhotoPlacement(false); }

// Sets fit or stretch for the photos of slides whose cell or transition is selected. The user can
// stop it half-way; slides already done keep the new placement.
void TMainForm::SetPhotoPlacement(bool Stretch) {
  StopPreview();
  if (FTimeLine->FrameIndex() == -1) return;
  IProgress& Progress = ProgressDialog();
  {
    TWaitCursor Wait;
    Progress.SetSettingsDlg(this, true);
    // With one or two selected the window is not shown, though its position is still updated
    // below.
    if (FTimeLine->IsSelect() > 2) Progress.Show();
    // Hides the window on every way out of the block, after a stop or an exception too.
    struct THide {
      IProgress& P;
      ~THide() { P.Hide(); }
    } Hide{Progress};
    const int Count = FTimeLine->FrameList().Count();
    for (int i = 0; i < Count; ++i) {
      // Counts all frames, not just the selected ones: the 5th of 20 gives 25.
      Progress.SetPosition(Round(double(i + 1) / Count * 100));
      // Without this the window would neither repaint nor take the click that Stop() reports.
      QCoreApplication::processEvents();
      if (Progress.Stop()) break;
      const TFrame* Frame = FTimeLine->FrameList().GetFrame(i);
      TSlide* Slide = SlideOf(Frame);
      TImageObject* Photo = Slide ? Slide->ImageObject() : nullptr;
      // Photo is tested first. It can be set only if Frame is not null, so the calls on Frame are
      // reached with a valid one.
      if (!Photo || !(Frame->Select() || Frame->SelectEffect())) continue;
      Photo->Stretch = Stretch;
      Photo->UserPosition = false;
      FShow.RepaintSlideVideoLine(i, false);
    }
  }
  FShow.Modified = true;
  SelectSlide(FTimeLine->FrameIndex(), true, false);
}

void TMainForm::TimeDelay1Click(int Tag) {
  if (FTimeLine->IsSelect() == 0) return;
  StopPreview();
  SetSelectedDurations(Tag, false);
}

void TMainForm::N110Click(int Tag) {
  if (FTimeLine->FrameIndex() == -1) return;
  SetSelectedDurations(Tag, true);
}

// Writes the time to the cell and the slide of each selected frame, so that both agree. Tag is in
// seconds: 5 is stored as 5000 ms. Transition chooses between the transition time and the slide
// time.
void TMainForm::SetSelectedDurations(int Tag, bool Transition) {
  // Stored as a fixed time, even when it equals the show's default.
  const int Ms = Tag * 1000;
  TFrameList& Frames = FTimeLine->FrameList();
  for (int i = 0; i < Frames.Count(); ++i) {
    TFrame* Frame = Frames.GetFrame(i);
    TSlide* Slide = SlideOf(Frame);
    if (!Frame->Select() || !Slide) continue;
    if (Transition) {
      Frame->SetEffectDuration(Ms);
      Slide->EffectDelay = Ms;
    } else {
      Frame->SetDuration(Ms);
      Slide->TimeDelay = Ms;
    }
  }
  FShow.Modified = true;
  UpdateNavigationButtons();
  UpdateDurationProject(false);
}

void TMainForm::ClearEffectItem1Click() { SetSelectedTransition({kNoTransition, -1, false}, kNoTransitionDelay); }

// Sets transition 0. The -1 as cell duration leaves each cell's transition time as it is, since
// only positive values are written.
void TMainForm::SetEffectItem1Click() { SetSelectedTransition({0, -1, false}, -1); }

// Gives the same transition to every selected slide and its cell. CellDuration changes only the
// time in the cell, and only when it is above 0.
void TMainForm::SetSelectedTransition(const TTransitionChoice& Choice, int CellDuration) {
  if (FTimeLine->IsSelect() == 0) return;
  StopPreview();
  TFrameList& Frames = FTimeLine->FrameList();
  for (int i = 0; i < Frames.Count(); ++i) {
    TFrame* Frame = Frames.GetFrame(i);
    TSlide* Slide = SlideOf(Frame);
    if (!Frame->Select() || !Slide) continue;
    // The slide's transition setter keeps the transition time of "no transition" in step.
    Slide->EffectMask = Choice.EffectMask;
    Slide->Effect2Passes = Choice.Ef2Passes;
    Slide->SetEffectIndex(Choice.Effect);
    if (CellDuration > 0) Frame->SetEffectDuration(CellDuration);
    Frame->SetEffectGroup(1);
    Frame->SetEffectIndex(Choice.Effect);
  }
  FShow.Modified = true;
  UpdateNavigationButtons();
  UpdateDurationProject(false);
  // Unlike StopPreview, this does not depend on OpenGL mode.
  if (FPlayerSlideShow) FPlayerSlideShow->AbortTransition();
}

// Balloon pickers ---------------------------------------------------------------------------

void TMainForm::ButtonStretchClick() {
  TFormBallon& B = FormBallon();
  B.SetImageList(&FImageList33x32);
  // The position of a line is the index FormBallonItemClick gets: 0 fits, 1 stretches, 2 zooms
  // onto faces. Changing the order here means changing it there.
  B.SetItems({CAPTION_STRETCH_1, CAPTION_STRETCH_2, CAPTION_STRETCH_3},
             {CAPTION_STRETCH_1_HINT, CAPTION_STRETCH_2_HINT, CAPTION_STRETCH_3_HINT}, {0, 1, 2});
  B.resize(274, B.height());
  B.ShowPopup(FButtonStretch);
}

void TMainForm::ButtonProportionsClick() {
  TFormBallon& B = FormBallon();
  B.SetImageList(&FImageList24x24);
  QStringList Captions, Subs;
  QVector<int> Pictures;
  for (int p = 0; p < 6; ++p) {
    // The line number is cast to a proportion here and again in FormBallonItemClick, so the lines
    // have to stay in the order of the enum.
    Captions << ProportionCaption(TScreenProportion(p));
    // Empty second lines keep the three lists equally long.
    Subs << QString();
    Pictures << (p == int(FShow.ScreenProportion) ? kProportionCurrentPicture : kProportionOtherPicture);
  }
  B.SetItems(Captions, Subs, Pictures);
  B.resize(120, B.height());
  B.ShowPopup(FButtonProportions);
}

// Runs the first line of the placement balloon without opening it. The control has to be set
// first, because FormBallonItemClick would otherwise read the index by whichever picker was used
// last.
void TMainForm::FitButtonClick() {
  FormBallon().SetControl(FButtonStretch);
  FormBallonItemClick(0);
}

void TMainForm::StretchButtonClick() {
  FormBallon().SetControl(FButtonStretch);
  // Index 1 is the stretch line of the placement balloon.
  FormBallonItemClick(1);
}

// Carries out a line of the shared balloon. The same index means different things: 1 stretches all
// slides for FButtonStretch, but chooses the second proportion for FButtonProportions. -1 stands
// for no choice.
void TMainForm::FormBallonItemClick(int Index) {
  if (Index == -1) return;
  StopPreview();
  const QWidget* Control = FormBallon().Control();
  if (Control == FButtonStretch) {
    // Zooming is left to a callback, and the return skips the layout refresh below.
    if (Index == 2) {
      if (OnZoomFacesOnAllSlides) OnZoomFacesOnAllSlides();
      return;
    }
    if (Index == 0)
      FShow.FitAllSlides();
    else if (Index == 1)
      FShow.StretchAllSlides(true);
    else
      return;
    AfterBalloonLayoutChange();
  } else if (Control == FButtonProportions) {
    // Only 0 to 5 may be cast, matching the six lines ButtonProportionsClick offers.
    if (Index < 0 || Index >= 6) return;
    FShow.SetScreenProportion(TScreenProportion(Index));
    UpdateScreenProportions();
    AfterBalloonLayoutChange();
  }
}

// The common end of both pickers. The slides are repainted before the timeline is invalidated, so
// that it draws their new pictures, and the keyboard focus goes back to the timeline.
void TMainForm::AfterBalloonLayoutChange() {
  RepaintAllSlides(FShow, false);
  PanelRightResize();
  UpdateDurationProject(false);
  FTimeLine->Invalidate();
  FTimeLine->SetFocus();
}
