// The main window's preview: the preview surface and its player, play and stop, the progress
// label, the end of the show, full-screen viewing through the show window and the preview
// window, and where the audio player's end of a track goes.

#include <QAction>
#include <QApplication>
#include <QLabel>
#include <QPointer>
#include <QTimer>
#include <QToolButton>

#include <exception>

#include "app/FormView.h"
#include "app/MainForm.h"
#include "app/PlaybackServices.h"
#include "app/PreviewForm.h"
#include "app/ShellPictures.h"
#include "app/api/EndTrackRoute.h"
#include "app/api/SharedBassPlayer.h"
#include "audio/BassPlayer.h"
#include "controls/ThumbGrid.h"
#include "controls/TimeLine.h"
#include "foundation/FileUtils.h"
#include "foundation/Helpers.h"
#include "foundation/Texts.h"
#include "platform/core/Math.h"
#include "platform/ui/UiService.h"
#include "platform/widgets/ImageView.h"
#include "playback/OpenGLPlayer.h"
#include "playback/PlayerSlideShow.h"
#include "playback/SystemTimer.h"
#include "playback/transitions/Transition.h"
#include "playback/widgets/PlayerHosts.h"
#include "show/SlideShow.h"

namespace {

// A replaced preview surface with its widget and player, freed once control is back in the
// event loop: the handler that asked for the replacement may still be running on them.
class TRetiredPreview : public QObject {
 public:
  using QObject::QObject;
  ~TRetiredPreview() override {
    // The player reaches into the surface, the widget paints it: both go before it.
    Player.reset();
    delete Widget.data();
    Surface.reset();
  }
  std::unique_ptr<TPlayerSlideShow> Player;
  QPointer<QWidget> Widget;
  std::unique_ptr<TOpenGLPlayer> Surface;
};

}  // namespace

void TMainForm::BuildPreviewCommands() {
  // The window's 47 transitions, shared with the galleries (whichever area is built first makes them).
  if (!FTransitionList1) FTransitionList1 = CreateStandardTransitionList();
  FPreviewImageHost = std::make_unique<TImageViewPlayerImage>(FImage32Preview);
  FPreviewLoadingHost = std::make_unique<TWidgetLoadingPanel>(FPanelLoading);
  // Down while the show plays; the player's progress sets it, not the click.
  FButtonPlay->setCheckable(true);
  connect(FButtonPlay, &QToolButton::clicked, this, [this] {
    FButtonPlay->setChecked(!FButtonPlay->isChecked());
    ButtonPlayClick();
  });
  connect(FButtonStop, &QToolButton::clicked, this, [this] { ButtonStopClick(); });
  connect(FButtonFullscreen, &QToolButton::clicked, this, [this] { PreviewImageDblClick(); });
  for (const char* Name : {"ItemView", "ItemViewFromSlide", "ViewItem3"})
    if (QAction* A = findChild<QAction*>(QString::fromLatin1(Name)))
      connect(A, &QAction::triggered, this, [this, A] { ViewButtonClick(A); });
}

TPlaybackServices TMainForm::PlaybackServices() const {
  TPlaybackServices S;
  S.Show = &FShow;
  S.SurfaceWidget = FPlayerFactory;
  S.TransitionList = FTransitionList1.get();
  S.MaskTransition = &MaskTransition();
  S.BassPlayer = SharedBassPlayer();
  S.Clock = FPlaybackClock ? FPlaybackClock : &SystemClock();
  S.SlideSource = FSlideSource;
  return S;
}

void TMainForm::SetPlaybackSeams(IClock& Clock, std::function<std::unique_ptr<ISlideSource>()> SlideSource) {
  FPlaybackClock = &Clock;
  FSlideSource = std::move(SlideSource);
}

TOpenGLPlayer* TMainForm::PreviewSurface() const {
  return FPreviewForm ? FPreviewForm->ImageTransitions() : FPlayerSlideShow.get();
}

TPlayerSlideShow* TMainForm::PreviewPlayer() const {
  return FPreviewForm ? FPreviewForm->Player() : FSlideShowPlayer.get();
}

const TBitmap32& TMainForm::PreviewPicture() const { return FImage32Preview->Bitmap(); }

void TMainForm::FreePreviewPanels() {
  if (TBassPlayer* Bass = SharedBassPlayer()) Bass->OnEndPlaying = nullptr;
  FSlideShowPlayer.reset();
  // Surfaces retired but not yet freed hold players that reach into the transition list.
  const QObjectList Children = children();
  for (QObject* Child : Children)
    if (auto* Old = dynamic_cast<TRetiredPreview*>(Child)) delete Old;
  delete FPlayer.data();
  FPlayerSlideShow.reset();
}

void TMainForm::RecreatePlayer() {
  const int Code = PreviewCode();
  // The old player and panel are detached now and freed later: RecreatePlayer may run inside
  // one of the panel's own handlers (a double click that opened and closed the show window).
  if (FSlideShowPlayer || FPlayerSlideShow || FPlayer) {
    auto* Old = new TRetiredPreview(this);
    Old->Player = std::move(FSlideShowPlayer);
    if (Old->Player) {
      Old->Player->DurationTimer().SetEnabled(false);
      Old->Player->OnProgress = nullptr;
      Old->Player->OnEndShow = nullptr;
      Old->Player->Image32 = nullptr;
      Old->Player->LoadingPanel = nullptr;
      Old->Player->TimeLine = nullptr;
      Old->Player->BassPlayer = nullptr;
      // The list is the window's: the new player sets the transitions' end events.
      Old->Player->TransitionList = nullptr;
    }
    Old->Surface = std::move(FPlayerSlideShow);
    if (Old->Surface) {
      Old->Surface->AbortTransition();
      Old->Surface->UnPrepareTransition();
      // Its click events stay as they are: one of them may be running this very call. The
      // widget is hidden below, so no further event reaches them.
      Old->Surface->OnRequest = nullptr;
      Old->Surface->OnFinishOpenGL = nullptr;
    }
    Old->Widget = FPlayer;
    if (FPlayer) FPlayer->hide();
    FPlayer = nullptr;
    Old->deleteLater();
  }

  const TPlaybackServices Services = PlaybackServices();
  try {
    FPlayerSlideShow = Services.NewSurface();
    TBitmap32 Logo;
    if (Logo.FromQImage(ShellPicture(QStringLiteral("Logo")))) FPlayerSlideShow->BackgroundOptions.Picture = Logo;
    FPlayerSlideShow->Tag = Code;
    FPlayerSlideShow->OnClick = [this] { PreviewImageClick(); };
    FPlayerSlideShow->OnDblClick = [this] { PreviewImageDblClick(); };
    FPlayerSlideShow->OnMouseEnter = [this] { PreviewImageEnter(); };
    // Without a widget for the surface the preview shows the drawn picture only.
    if (FPlayerFactory) FPlayer = FPlayerFactory(*FPlayerSlideShow, FPanelOpenGL);
    if (FPlayer) {
      FPlayer->setParent(FPanelOpenGL);
      FPlayer->setGeometry(FPanelOpenGL->rect());
      FPlayer->show();
      FPanelOpenGL->show();
      FPanelOpenGL->raise();
    } else {
      FPanelOpenGL->lower();
    }
    BindSurfaceRequests(*FPlayerSlideShow, FPlayer ? FPanelOpenGL : nullptr, FPanelLoading);
    FPanelLoading->raise();
    FPlayerSlideShow->SetPicture(FImage32Preview->Bitmap());
  } catch (const std::exception&) {
    // The preview goes on with whatever exists.
  }
  static_cast<TImageViewPlayerImage*>(FPreviewImageHost.get())->KeepVisible = !FPlayer;
  FImage32Preview->show();

  FSlideShowPlayer = Services.NewPlayer();
  FSlideShowPlayer->Image32 = FPreviewImageHost.get();
  FSlideShowPlayer->ImageTE = FPlayerSlideShow.get();
  FSlideShowPlayer->TimeLine = FTimeLine;
  FSlideShowPlayer->LoadingPanel = FPreviewLoadingHost.get();
  FSlideShowPlayer->OnProgress = [this](TPlayerSlideShow* Sender) { SlideShowProgress(Sender); };
  FSlideShowPlayer->OnEndShow = [this](TPlayerSlideShow* Sender) { SlideShowEnd(Sender); };
  if (TBassPlayer* Bass = SharedBassPlayer()) {
    // The end of a track is handled from the event loop, never inside the audio player's call.
    QPointer<TMainForm> Self(this);
    Bass->OnEndPlaying = [Self](TBassPlayer* Sender) {
      if (!Self) return;
      QMetaObject::invokeMethod(
          Self.data(),
          [Self, Sender] {
            if (Self) Self->PlayerNotify(Sender);
          },
          Qt::QueuedConnection);
    };
  }
  PanelRightResize();
}

void TMainForm::SlideShowStop(bool SelectFirstPlayFrame) {
  if (FSlideShowPlayer) FSlideShowPlayer->Stop(SelectFirstPlayFrame);
  // A title template played in single-slide mode stops with the preview.
  ReleaseTemplateSlide();
}

void TMainForm::FocusTimeLine() {
  setUpdatesEnabled(false);
  FPageControl->setFocus();
  FTimeLine->setFocus();
  setUpdatesEnabled(true);
}

void TMainForm::ButtonPlayClick() {
  if (!FSlideShowPlayer) return;
  if (FSlideShowPlayer->IsModeSlide()) SlideShowStop(false);
  // The preview player plays in preview mode, where Pause stops on the slide being shown.
  if (FButtonPlay->isChecked())
    FSlideShowPlayer->Pause();
  else
    FSlideShowPlayer->Start(true, -1, true);
  UpdateNavigationButtons();
}

void TMainForm::ButtonStopClick() {
  SlideShowStop(true);
  UpdateNavigationButtons();
}

void TMainForm::ViewButtonClick(QObject* Sender) {
  SlideShowStop(false);
  try {
    TFormView View(PlaybackServices(), this);
    View.UpdateWindowParams();
    const QString Name = Sender ? Sender->objectName() : QString();
    if (Name == QLatin1String("ItemViewFromSlide") || Name == QLatin1String("ViewItem3"))
      View.Player()->TimeLine = FTimeLine;
    UiService().RunModal(&View);
  } catch (const std::exception&) {
    // The main window goes on; its player is made again below.
  }
  RecreatePlayer();
  UpdateNavigationButtons();
}

void TMainForm::PreviewImageDblClick() {
  const int Code = PreviewCode();
  if (!FPreviewHasPicture && Code != pcTemplate) return;
  const bool PlayingShow = FSlideShowPlayer && FSlideShowPlayer->IsPlaying() && !FSlideShowPlayer->IsModeSlide();
  if (FTimeLine->FrameList().Count() > 0 && (PlayingShow || Code == pcSlide || Code == pcTransition)) {
    // A transition leads to the slide after it: the show starts there.
    if (Code == pcTransition) FTimeLine->SelectFrame(FTimeLine->FrameIndex() + 1, false);
    ViewButtonClick(findChild<QAction*>(QStringLiteral("ItemViewFromSlide")));
    return;
  }
  SlideShowStop(false);
  try {
    TPreviewForm Form(PlaybackServices(), this);
    FPreviewForm = &Form;
    // The transition galleries run their sample on the window's surface while it is open.
    PreviewWindowSurface = Form.ImageTransitions();
    try {
      Form.LoadPreview(*this);
      UiService().RunModal(&Form);
    } catch (const std::exception&) {}
    FPreviewForm = nullptr;
    PreviewWindowSurface = nullptr;
  } catch (const std::exception&) {}
  FPreviewForm = nullptr;
  PreviewWindowSurface = nullptr;
  RecreatePlayer();
}

void TMainForm::PreviewImageClick() {
  if (!FPreviewHasPicture) OpenURL(WebSiteAddress);
}

void TMainForm::PreviewImageEnter() {
  if (FPlayer) FPlayer->setCursor(FPreviewHasPicture ? Qt::ArrowCursor : Qt::PointingHandCursor);
}

void TMainForm::SlideShowProgress(TPlayerSlideShow* Sender) {
  if (!Sender) return;
  const bool Playing = Sender->IsPlaying();
  if (Playing != FButtonPlay->isChecked()) {
    FButtonPlay->setChecked(Playing);
    FButtonPlay->setToolTip(Playing ? CAPTION_PAUSE : CAPTION_PLAY);
  }
  // The elapsed time takes the shape of the total that UpdateDurationProject put in the hint.
  const QString Total = FLabelTime->toolTip();
  const QString Position = FormatDurationMs(Sender->TimePosition(), false, Total.length() > 5, Total.length() > 4);
  FLabelTime->setText(FPanelPlayerBottom->width() >= 370 ? Position + QStringLiteral(" / ") + Total : Position);
  FLabelTime->adjustSize();
  PanelPlayerBottomResize(nullptr);
}

void TMainForm::SlideShowEnd(TPlayerSlideShow*) {
  SetPreviewCode(pcSlide);
  PanelRightResize();
}

void TMainForm::PlayerNotify(TBassPlayer* Sender) {
  try {
    if (RouteEndTrack(Sender)) return;
    if (FSlideShowPlayer) FSlideShowPlayer->OnEndTrack(Sender);
  } catch (const std::exception&) {
    // A failed hand-over leaves the music where it is.
  }
}

void TMainForm::RunImageBrowserSelection() {
  QMetaObject::invokeMethod(FSelectImageTimer, "timeout", Qt::DirectConnection);
}

void TMainForm::RunTransitionPreview() {
  QMetaObject::invokeMethod(FTimerRunTransition, "timeout", Qt::DirectConnection);
}

void TMainForm::ReplayTemplatePreview() { BrowserTemplatesImageSelect(FBrowserTemplates->SelectedItem()); }

void TMainForm::SelectSlideIntoPreviewForm(int Index) {
  const TPoint Screen = DisplaySizeOf(FPreviewForm->screen());
  const int W = std::max(1, Screen.X);
  const int H = std::max(1, int(Round(W * ProportionHeightRatio(FShow.ScreenProportion))));
  TBitmap32 B;
  try {
    if (B.SetSize(W, H) && FShow.DrawSlide(B, Index, W, H, true)) FPreviewForm->SetPicture(B);
  } catch (const std::exception&) {
    // The preview window keeps what it shows.
  }
}
