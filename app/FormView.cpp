/*
 * Plays a slide show in its own window and turns mouse, keys and bar buttons into player commands.
 * The constructor builds the widgets and the player and joins them; UpdateWindowParams then sets
 * size, positions and cursor rules from the show's settings and has to run before the window is
 * shown. Showing the window arms a short timer whose tick starts the player. The end of the show,
 * Escape and a double click lead through close() to done(), which stops the player before the
 * dialog ends.
 */
#include "app/FormView.h"

#include <QCursor>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QMouseEvent>
#include <QPainter>
#include <QScreen>
#include <QTimer>
#include <QToolButton>

#include <exception>

#include "app/ShellPictures.h"
#include "app/api/EndTrackRoute.h"
#include "foundation/Localization.h"
#include "platform/widgets/ImageView.h"
#include "playback/OpenGLPlayer.h"
#include "playback/PlayerSlideShow.h"
#include "playback/widgets/PlayerHosts.h"
#include "show/SlideShow.h"

namespace {

// The two bars cover 7 to 12 and 16 to 21 of the 28 pixels, which leaves 7 free on either side.
QImage PausePicture() {
  QImage I(28, 28, QImage::Format_ARGB32);
  I.fill(Qt::transparent);
  QPainter P(&I);
  P.setRenderHint(QPainter::Antialiasing);
  P.setPen(Qt::NoPen);
  P.setBrush(QColor(0xe6, 0xe6, 0xe6));
  P.drawRoundedRect(QRectF(7, 5, 5, 18), 1, 1);
  P.drawRoundedRect(QRectF(16, 5, 5, 18), 1, 1);
  return I;
}

QToolButton* BarButton(QWidget* Bar, const char* Name, const QImage& Picture) {
  auto* B = new QToolButton(Bar);
  B->setObjectName(QString::fromLatin1(Name));
  B->setIcon(QIcon(QPixmap::fromImage(Picture)));
  B->setIconSize(QSize(28, 28));
  B->setAutoRaise(true);
  B->setFixedSize(40, 38);
  B->setCursor(Qt::PointingHandCursor);
  // The keys belong to the show: a button with the focus would eat Space and Return.
  B->setFocusPolicy(Qt::NoFocus);
  return B;
}

TPoint ToPoint(QPoint P) { return TPoint{P.x(), P.y()}; }

}  // namespace

TFormView::TFormView(const TPlaybackServices& Services, QWidget* Owner)
    : QDialog(Owner, Qt::Dialog | Qt::WindowSystemMenuHint | Qt::WindowCloseButtonHint), FServices(Services) {
  setObjectName(QStringLiteral("FormView"));
  // UpdateWindowParams and MouseMoved both read the pointer through this member, so replacing it
  // redirects them together.
  CursorPos = [] { return QCursor::pos(); };
  QPalette Black = palette();
  Black.setColor(QPalette::Window, Qt::black);
  Black.setColor(QPalette::WindowText, Qt::white);
  setPalette(Black);
  setAutoFillBackground(true);
  // Without tracking, Qt reports movement only while a button is held, and a hidden cursor would
  // not come back.
  setMouseTracking(true);

  FPanelMain = new QWidget(this);
  FPanelMain->setObjectName(QStringLiteral("PanelMain"));
  FPanelMain->setAutoFillBackground(true);
  FPanelMain->setPalette(Black);
  FImage32Preview = NewPlayerPictureView(FPanelMain, QStringLiteral("Image32Preview"), TScaleMode::smOptimalScaled);
  FImage32Preview->hide();

  FSurface = FServices.NewSurface();
  // The player is created at the end of this constructor and freed first in the destructor, so the
  // handlers test FPlayer before using it.
  FSurface->OnClick = [this] {
    if (FPlayer) FPlayer->MouseClick();
  };
  FSurface->OnDblClick = [this] { close(); };
  // The surface widget is optional: the factory may be unset or return null, and the later code
  // tests FSurfaceWidget each time.
  if (FServices.SurfaceWidget) FSurfaceWidget = FServices.SurfaceWidget(*FSurface, FPanelMain);
  if (FSurfaceWidget) {
    FSurfaceWidget->setParent(FPanelMain);
    FSurfaceWidget->setObjectName(QStringLiteral("OpenGLPlayer"));
  }

  FPanelLoading = new QWidget(FPanelMain);
  FPanelLoading->setObjectName(QStringLiteral("PanelLoading"));
  auto* LH = new QHBoxLayout(FPanelLoading);
  LH->setContentsMargins(12, 8, 12, 8);
  FImageLoading = new QLabel(FPanelLoading);
  FImageLoading->setObjectName(QStringLiteral("ImageLoading"));
  FLabelLoading = new QLabel(QStringLiteral("Загрузка слайд-шоу..."), FPanelLoading);
  FLabelLoading->setObjectName(QStringLiteral("LabelLoading"));
  LH->addWidget(FImageLoading);
  LH->addWidget(FLabelLoading);
  FPanelLoading->hide();

  FPanelPlayer = new QWidget(FPanelMain);
  FPanelPlayer->setObjectName(QStringLiteral("PanelPlayer"));
  FPanelPlayer->setAutoFillBackground(true);
  QPalette Bar = Black;
  Bar.setColor(QPalette::Window, QColor(0x30, 0x30, 0x30));
  FPanelPlayer->setPalette(Bar);
  auto* BH = new QHBoxLayout(FPanelPlayer);
  BH->setContentsMargins(8, 4, 8, 4);
  BH->setSpacing(4);
  auto* ImagePlayer = new QLabel(FPanelPlayer);
  ImagePlayer->setObjectName(QStringLiteral("ImagePlayer"));
  ImagePlayer->setPixmap(QPixmap::fromImage(ShellPicture(QStringLiteral("PlayerBgFront"))).scaledToHeight(30));
  BH->addWidget(ImagePlayer);
  struct TBar {
    const char* Name;
    QImage Picture;
    TShowBarButton Button;
  };
  const TBar Buttons[] = {{"ButtonBegin", ShellPicture(QStringLiteral("Back")), TShowBarButton::Begin},
                          {"ButtonPlay", ShellPicture(QStringLiteral("Play")), TShowBarButton::Play},
                          {"ButtonPause", PausePicture(), TShowBarButton::Pause},
                          {"ButtonStop", ShellPicture(QStringLiteral("Stop")), TShowBarButton::Stop},
                          {"ButtonEnd", ShellPicture(QStringLiteral("Next")), TShowBarButton::End}};
  for (const TBar& B : Buttons) {
    QToolButton* Button = BarButton(FPanelPlayer, B.Name, B.Picture);
    // Copied for the handler below, because the Buttons array is gone once the constructor
    // returns.
    const TShowBarButton Which = B.Button;
    connect(Button, &QToolButton::clicked, this, [this, Which] { BarClick(Which); });
    BH->addWidget(Button);
  }
  // The panel gets its size here although it is hidden, since UpdateWindowParams places it by its
  // width and height.
  FPanelPlayer->adjustSize();
  FPanelPlayer->hide();
  FImageLoading->setPixmap(ImagePlayer->pixmap());
  FPanelLoading->adjustSize();

  FCursorTimer = new QTimer(this);
  FCursorTimer->setObjectName(QStringLiteral("CursorTimer"));
  FCursorTimer->setInterval(kCursorTimerDefaultMs);
  connect(FCursorTimer, &QTimer::timeout, this, [this] { CursorTimerTimer(); });
  FCursorTimer->start();
  FTimerStartShow = new QTimer(this);
  FTimerStartShow->setObjectName(QStringLiteral("TimerStartShow"));
  FTimerStartShow->setInterval(100);
  FTimerStartShow->setSingleShot(true);
  connect(FTimerStartShow, &QTimer::timeout, this, [this] { TimerStartShowTimer(); });

  // Every surface reports mouse movement, so the cursor comes back wherever it moves.
  for (QWidget* W : {FPanelMain, FImage32Preview->viewport(), FSurfaceWidget, static_cast<QWidget*>(FImageLoading),
                     static_cast<QWidget*>(FLabelLoading)}) {
    if (!W) continue;
    W->setMouseTracking(true);
    W->installEventFilter(this);
  }

  LocalizeForm(this, QStringLiteral("TFormView"));

  FPlayer = FServices.NewPlayer();
  FImageHost = std::make_unique<TImageViewPlayerImage>(FImage32Preview);
  FImageHost->KeepVisible = !FSurfaceWidget;
  FLoadingHost = std::make_unique<TWidgetLoadingPanel>(FPanelLoading);
  // The player receives plain pointers to hosts that this form owns, so the hosts must outlive it;
  // the destructor therefore frees the player first.
  FPlayer->Image32 = FImageHost.get();
  FPlayer->ImageTE = FSurface.get();
  FPlayer->LoadingPanel = FLoadingHost.get();
  FPlayer->OnEndShow = [this](TPlayerSlideShow* Sender) { OnEndShow(Sender); };
  BindSurfaceRequests(*FSurface, FSurfaceWidget, FPanelLoading);
}

TFormView::~TFormView() {
  // The route goes before the player, because its handler calls into the player.
  FRoute.reset();
  // Freeing the player ends its slide loader; nothing of it may stop the window going.
  try {
    FPlayer.reset();
  } catch (const std::exception&) {}
  // Left to its parent panel, this widget would be deleted only in the base class destructor,
  // after the members, FSurface among them, are gone. Deleting it here happens while the surface
  // still exists.
  delete FSurfaceWidget;
  FSurfaceWidget = nullptr;
}

void TFormView::UpdateWindowParams() {
  const TShowWindowSettings S = ShowWindowSettingsOf(*FServices.Show);
  setWindowTitle(S.WindowTitle);
  QWidget* Owner = parentWidget();
  // The owner's screen is taken, so the show opens on the monitor that holds the main window.
  QScreen* Screen = Owner ? Owner->screen() : screen();
  const TPoint Display = DisplaySizeOf(Screen);
  const TShowWindowGeometry G =
      ShowWindowGeometry(S, TSize{Display.X, Display.Y}, TSize{FPanelPlayer->width(), FPanelPlayer->height()},
                         TSize{FPanelLoading->width(), FPanelLoading->height()});
  const QSize Client(G.Client.cx, G.Client.cy);
  if (G.Frameless) {
    // Changing the flags hides a window that is already visible, which is one more reason to call
    // this method before showing it.
    setWindowFlags(Qt::Dialog | Qt::FramelessWindowHint);
    // Screen coordinates span all monitors: on a second monitor that begins at x = 1920 the window
    // has to start at 1920, not at 0.
    const QPoint Origin = Screen ? Screen->geometry().topLeft() : QPoint();
    setGeometry(QRect(Origin, Client));
  } else {
    setWindowFlags(Qt::Dialog | Qt::WindowSystemMenuHint | Qt::WindowCloseButtonHint);
    resize(Client);
    // Centres the window on its owner: with the owner's centre at (960, 540), an 800 by 600 client
    // goes to (560, 240).
    if (Owner) move(Owner->geometry().center() - QPoint(Client.width() / 2, Client.height() / 2));
  }
  // The child positions below are computed once for this size and there is no resize handling, so
  // the user must not be able to resize the window.
  setFixedSize(Client);
  FPanelMain->setGeometry(0, 0, Client.width(), Client.height());
  const QRect Picture(G.Picture.Left, G.Picture.Top, G.Picture.Width(), G.Picture.Height());
  FImage32Preview->setGeometry(Picture);
  if (FSurfaceWidget) FSurfaceWidget->setGeometry(Picture);
  FSurface->SetSize(Picture.width(), Picture.height());
  FCursor = TShowCursorRules(S.CursorMode, ToPoint(CursorPos()));
  FCursorTimer->setInterval(G.CursorInterval);
  FPanelPlayer->move(G.PlayerBar.X, G.PlayerBar.Y);
  FPanelLoading->move(G.Loading.X, G.Loading.Y);
  FShowPlayer = S.ShowPlayer;
}

void TFormView::showEvent(QShowEvent* Event) {
  QDialog::showEvent(Event);
  // The show starts a moment after the window is up; activation is not waited for, since the
  // window manager may never report it.
  if (!FStarted && !FTimerStartShow->isActive()) FTimerStartShow->start();
  // The route passes the end of a music track on to the player. It is in place before the show
  // starts, since the timer can fire only after control returns to the event loop.
  if (!FRoute)
    FRoute = std::make_unique<TEndTrackRoute>([this](TBassPlayer* Sender) {
      if (FPlayer) FPlayer->OnEndTrack(Sender);
    });
}

void TFormView::TimerStartShowTimer() {
  FTimerStartShow->stop();
  if (FStarted) return;
  // Set before Start, so that a further tick or show event arriving while Start runs cannot start
  // the show twice.
  FStarted = true;
  if (FPlayer) FPlayer->Start(true, -1, true);
  FPanelLoading->hide();
  // The window may be closed while Start is still running; the bar must not appear then. It is
  // raised because it shares its parent with the picture widgets and may overlap them.
  if (FShowPlayer && !FClosing) {
    FPanelPlayer->show();
    FPanelPlayer->raise();
  }
}

// QDialog answers close() on a visible window with reject(), which ends in done() and so stops the
// player.
void TFormView::OnEndShow(TPlayerSlideShow*) { close(); }

void TFormView::BarClick(TShowBarButton Button) {
  if (FPlayer) ShowBarClick(*FPlayer, Button, FServices.Show->CountSlides());
}

void TFormView::MouseMoved() {
  // The rules decide whether the movement counts. Only then is the cursor updated and the wait
  // begun again, with the interval the rules now give.
  if (FCursor.MouseMoved(ToPoint(CursorPos()))) {
    FCursorTimer->stop();
    ApplyCursor();
    FCursorTimer->start(FCursor.Interval());
  }
}

void TFormView::CursorTimerTimer() {
  // The timer repeats by itself, so it is stopped here; the next movement that counts starts it
  // again.
  FCursorTimer->stop();
  FCursor.TimerTick();
  ApplyCursor();
}

void TFormView::ApplyCursor() {
  const Qt::CursorShape Shape = FCursor.Hidden() ? Qt::BlankCursor : Qt::ArrowCursor;
  // The cursor is set on each widget by itself, because a child with its own cursor ignores its
  // parent's. The bar's buttons are not in the list and keep their pointing hand.
  for (QWidget* W : {static_cast<QWidget*>(this), FPanelMain, static_cast<QWidget*>(FImage32Preview),
                     FImage32Preview->viewport(), FSurfaceWidget})
    if (W) W->setCursor(Shape);
}

void TFormView::keyPressEvent(QKeyEvent* Event) {
  // Keys act on release; Escape must not close the dialog on its press.
  Event->accept();
}

void TFormView::keyReleaseEvent(QKeyEvent* Event) {
  Event->accept();
  switch (ShowKeyReleased(Event->key(), Event->isAutoRepeat())) {
    case TShowKeyAction::Close:
      close();
      break;
    case TShowKeyAction::Click:
      if (FPlayer) FPlayer->MouseClick();
      break;
    case TShowKeyAction::None:
      break;
  }
}

void TFormView::mouseDoubleClickEvent(QMouseEvent*) { close(); }

bool TFormView::eventFilter(QObject* Watched, QEvent* Event) {
  switch (Event->type()) {
    case QEvent::MouseMove:
      MouseMoved();
      break;
    case QEvent::MouseButtonDblClick:
      close();
      // The event ends here; passed on, it could reach the form's own double-click handler and
      // close the window a second time.
      return true;
    case QEvent::MouseButtonRelease:
      // The surface widget reports its own clicks to the surface; the loading picture and text
      // only close on a double click.
      if ((Watched == FPanelMain || Watched == FImage32Preview->viewport()) &&
          static_cast<QMouseEvent*>(Event)->button() == Qt::LeftButton && FPlayer)
        FPlayer->MouseClick();
      break;
    default:
      break;
  }
  return QDialog::eventFilter(Watched, Event);
}

void TFormView::FormClose() {
  // Stopping the player may lead back here through OnEndShow and close(), and the destructor does
  // not undo this flag, so the steps below run once.
  if (FClosing) return;
  FClosing = true;
  FTimerStartShow->stop();
  // Dropped before Stop, so a track that ends because of the stop is not reported to the player as
  // a normal end.
  FRoute.reset();
  try {
    // An exception from the player is held back here, so that done() still reaches QDialog::done
    // and the window closes.
    if (FPlayer) FPlayer->Stop(true);
  } catch (const std::exception&) {}
}

// Accept, reject and closing the visible window all arrive here, so the player is stopped before
// the dialog hides and its modal loop ends.
void TFormView::done(int Result) {
  FormClose();
  QDialog::done(Result);
}
