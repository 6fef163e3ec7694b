/*
 * Plays one show in a window of its own and shuts it down once. The constructor wires the player
 * to the show, surface, image and music; Start lays the window out before starting the player, so
 * the surface already has its size. Screen saver input and cursor movement pass through an
 * application-wide event filter, while key releases and surface clicks advance the show. The ways
 * of ending meet in close(), whose closeEvent runs Finish to stop the player and report the end.
 */
#include "export/player/ShowWindow.h"

#include <QApplication>
#include <QCloseEvent>
#include <QCursor>
#include <QKeyEvent>
#include <QScreen>

#include <cstdlib>

#include "foundation/Texts.h"
#include "playback/transitions/Transition.h"
#include "playback/widgets/OpenGLPlayerView.h"
#include "show/SlideShow.h"

// Each axis is tested alone and must exceed the slack: with a slack of 4, a move of (4, -4)
// changes nothing, while (5, 0) ends the screen saver.
bool ScreenSaverEnds(int EventType, TPoint Moved) {
  switch (EventType) {
    case QEvent::KeyPress:
    case QEvent::KeyRelease:
    case QEvent::MouseButtonPress:
    case QEvent::MouseButtonDblClick:
    case QEvent::Wheel:
      return true;
    case QEvent::MouseMove:
      return std::abs(Moved.X) > kScreenSaverMoveSlack || std::abs(Moved.Y) > kScreenSaverMoveSlack;
    default:
      return false;
  }
}

TShowWindow::TShowWindow(TSlideShow& Show, bool ScreenSaver, const QString& LoaderPath)
    : FShow(Show),
      FScreenSaver(ScreenSaver),
      FTransitions(CreateStandardTransitionList()),
      FPlayer(std::make_unique<TPlayerSlideShow>(SystemClock(), CreateLoaderSlideSource(LoaderPath))) {
  setObjectName(QStringLiteral("ShowWindow"));
  // The window may live on its creator's stack, so closing must not delete it.
  setAttribute(Qt::WA_DeleteOnClose, false);
  QPalette pal = palette();
  pal.setColor(QPalette::Window, Qt::black);
  setPalette(pal);
  setAutoFillBackground(true);
  setMouseTracking(true);
  setFocusPolicy(Qt::StrongFocus);

  FView = CreateOpenGLPlayerWidget(&FSurface, this);
  // Tracking delivers moves with no button held; the view needs its own setting because it covers
  // the window.
  FView->setMouseTracking(true);
  FView->setFocusProxy(this);
  // The control alone shows the show: every picture of plain mode reaches its surface too.
  FSurface.OnClick = [this] {
    if (!FScreenSaver) FPlayer->MouseClick();
  };

  FBass.Init();
  FBass.OnEndPlaying = [this](TBassPlayer* Sender) { FPlayer->OnEndTrack(Sender); };
  TPlayerSlideShow& p = *FPlayer;
  p.Show = &FShow;
  p.Image32 = &FImage;
  p.ImageTE = &FSurface;
  p.BassPlayer = &FBass;
  p.TransitionList = FTransitions.get();
  // Relies on the mask transition being last in the list; another type there leaves this pointer
  // null.
  p.MaskTransition = dynamic_cast<TBmpMaskTransition*>(FTransitions->Transitions(FTransitions->TransitionCount() - 1));
  p.OnEndShow = [this](TPlayerSlideShow*) {
    // Out of the player's own call: it is still on the stack.
    QTimer::singleShot(0, this, [this] { close(); });
  };

  FCursorTimer.setSingleShot(true);
  connect(&FCursorTimer, &QTimer::timeout, this, [this] { CursorTick(); });
  qApp->installEventFilter(this);
}

// Callbacks go first, so stopping cannot queue a close on a dying window and the music cannot call
// a released player.
TShowWindow::~TShowWindow() {
  qApp->removeEventFilter(this);
  FPlayer->OnEndShow = nullptr;
  FPlayer->Stop(false);
  FBass.OnEndPlaying = nullptr;
  FPlayer.reset();
}

void TShowWindow::LayOut() {
  const TShowWindowSettings settings = ShowWindowSettingsOf(FShow);
  const QScreen* screen = QGuiApplication::primaryScreen();
  const QSize s = screen ? screen->geometry().size() : QSize(1600, 1200);
  // A screen saver always covers the screen.
  TShowWindowSettings use = settings;
  if (FScreenSaver) use.FullScreen = true;
  FGeometry = ShowWindowGeometry(use, TSize{s.width(), s.height()}, TSize{0, 0}, TSize{0, 0});
  setWindowTitle(settings.WindowTitle.isEmpty() ? ProductName : settings.WindowTitle);
  // Set before the window is shown, because Qt hides a visible widget when its flags change.
  if (FGeometry.Frameless) setWindowFlag(Qt::FramelessWindowHint, true);
  resize(FGeometry.Client.cx, FGeometry.Client.cy);
  const TRect& r = FGeometry.Picture;
  FView->setGeometry(r.Left, r.Top, r.Right - r.Left, r.Bottom - r.Top);
  FSurface.SetSize(r.Right - r.Left, r.Bottom - r.Top);
  FImage.SetSize(TPoint{r.Right - r.Left, r.Bottom - r.Top});
}

void TShowWindow::Start() {
  LayOut();
  if (FGeometry.Frameless)
    showFullScreen();
  else
    show();
  activateWindow();
  setFocus();
  const QPoint pos = QCursor::pos();
  FStartPos = TPoint{pos.x(), pos.y()};
  FCursor = std::make_unique<TShowCursorRules>(FScreenSaver ? 0 : FShow.CursorMode, FStartPos);
  FCursorTimer.start(FCursor->Interval());
  ApplyCursor();
  FPlayer->Start(false, -1, true);
  if (!FPlayer->IsPlaying()) {
    FFailed = true;
    // Queued because OnFinished may quit the application, which has no effect until its event loop
    // runs.
    QTimer::singleShot(0, this, [this] { close(); });
  }
}

void TShowWindow::CursorTick() {
  if (!FCursor) return;
  FCursor->TimerTick();
  ApplyCursor();
}

void TShowWindow::ApplyCursor() {
  const Qt::CursorShape shape = FCursor && FCursor->Hidden() ? Qt::BlankCursor : Qt::ArrowCursor;
  setCursor(shape);
  FView->setCursor(shape);
}

bool TShowWindow::eventFilter(QObject* Watched, QEvent* Event) {
  const auto* w = qobject_cast<QWidget*>(Watched);
  const bool ours = w && (w == this || isAncestorOf(w));
  if (!ours || FFinished) return QWidget::eventFilter(Watched, Event);
  if (FScreenSaver) {
    TPoint moved{0, 0};
    if (Event->type() == QEvent::MouseMove) {
      const QPoint p = static_cast<QMouseEvent*>(Event)->globalPosition().toPoint();
      // Measured from the start, not the last event, so slow drift adds up: from (500, 300) to
      // (503, 309) gives (3, 9).
      moved = TPoint{p.x() - FStartPos.X, p.y() - FStartPos.Y};
    }
    if (ScreenSaverEnds(int(Event->type()), moved)) {
      QTimer::singleShot(0, this, [this] { close(); });
      // Consumes the event, so the ending key or click does not also reach the player.
      return true;
    }
    return QWidget::eventFilter(Watched, Event);
  }
  if (Event->type() == QEvent::MouseMove && FCursor) {
    const QPoint p = static_cast<QMouseEvent*>(Event)->globalPosition().toPoint();
    if (FCursor->MouseMoved(TPoint{p.x(), p.y()})) FCursorTimer.start(FCursor->Interval());
    ApplyCursor();
  }
  return QWidget::eventFilter(Watched, Event);
}

void TShowWindow::keyReleaseEvent(QKeyEvent* Event) {
  switch (ShowKeyReleased(Event->key(), Event->isAutoRepeat())) {
    case TShowKeyAction::Close:
      close();
      break;
    case TShowKeyAction::Click:
      FPlayer->MouseClick();
      break;
    case TShowKeyAction::None:
      break;
  }
}

void TShowWindow::closeEvent(QCloseEvent* Event) {
  Finish();
  QWidget::closeEvent(Event);
}

// Several closes can be queued, so the flag is set first and later calls return. FFailed is
// settled before OnFinished, whose receiver may read it.
void TShowWindow::Finish() {
  if (FFinished) return;
  FFinished = true;
  FCursorTimer.stop();
  FFailed = FFailed || FPlayer->Storage().IsError();
  FPlayer->OnEndShow = nullptr;
  FPlayer->Stop(false);
  if (OnFinished) OnFinished();
}
