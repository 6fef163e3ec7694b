/*
 * Shows the main window's current preview in a frameless window with two stacked views, a picture
 * view and a transition surface, of which ShowTransitions shows one at a time. LoadPreview has to
 * run before the window is shown, because activation does nothing without MainWindow. The first
 * activation starts a 200 ms single-shot timer, whose handler runs the prepared transition or
 * replays the template. FActivated and FClosing are not set back, so an object serves one showing.
 */
#include "app/PreviewForm.h"

#include <QCoreApplication>
#include <QMouseEvent>
#include <QPushButton>
#include <QTimer>

#include <exception>

#include "app/MainForm.h"
#include "controls/core/IStoryboard.h"
#include "foundation/Texts.h"
#include "platform/widgets/ImageView.h"
#include "playback/OpenGLPlayer.h"
#include "playback/PlayerSlideShow.h"
#include "playback/widgets/PlayerHosts.h"

TPreviewForm::TPreviewForm(const TPlaybackServices& Services, QWidget* Owner)
    : QDialog(Owner, Qt::Dialog | Qt::FramelessWindowHint), FServices(Services) {
  setObjectName(QStringLiteral("PreviewForm"));
  QPalette Black = palette();
  Black.setColor(QPalette::Window, Qt::black);
  setPalette(Black);
  setAutoFillBackground(true);
  setWindowState(Qt::WindowMaximized);

  FImage32 = NewPlayerPictureView(this, QStringLiteral("Image32"), TScaleMode::smOptimalScaled);
  // Mouse events of a scrolling view arrive at its viewport, so the filter sits there and not on
  // the view.
  FImage32->viewport()->installEventFilter(this);
  FImage32->hide();

  FImageTransitions = FServices.NewSurface();
  FImageTransitions->OnClick = [this] { close(); };
  // The widget stays null when no maker is set or the maker answers null; later uses test for
  // that.
  if (FServices.SurfaceWidget) FTransitionsWidget = FServices.SurfaceWidget(*FImageTransitions, this);
  if (FTransitionsWidget) {
    FTransitionsWidget->setParent(this);
    FTransitionsWidget->setObjectName(QStringLiteral("ImageTransitions"));
    FTransitionsWidget->hide();
  }

  FButtonClose = new QPushButton(CAPTION_CLOSE, this);
  FButtonClose->setObjectName(QStringLiteral("ButtonClose"));
  FButtonClose->setCursor(Qt::PointingHandCursor);
  FButtonClose->adjustSize();
  // The button ends the dialog with 2, while a click on the picture or Escape rejects it with 0.
  connect(FButtonClose, &QPushButton::clicked, this, [this] { done(2); });

  FTimerRunTransitions = new QTimer(this);
  FTimerRunTransitions->setObjectName(QStringLiteral("TimerRunTransitions"));
  FTimerRunTransitions->setInterval(200);
  FTimerRunTransitions->setSingleShot(true);
  connect(FTimerRunTransitions, &QTimer::timeout, this, [this] { TimerRunTransitionsTimer(); });

  FPlayer = FServices.NewPlayer();
  FImageHost = std::make_unique<TImageViewPlayerImage>(FImage32);
  FImageHost->KeepVisible = true;
  FPlayer->Image32 = FImageHost.get();
  FPlayer->ImageTE = FImageTransitions.get();
  BindSurfaceRequests(*FImageTransitions, FTransitionsWidget);
  FImageTransitions->Hide();
}

TPreviewForm::~TPreviewForm() {
  try {
    // The player goes first, while the image host and the surface it points to still exist. Left
    // to the members' own order, the host would be destroyed before the player. An exception
    // leaving a destructor would end the program, hence the catch.
    FPlayer.reset();
  } catch (const std::exception&) {}
  // Deleted here because the widget was made for the surface: as a child it would otherwise live
  // until the base class destructor, after the surface is gone.
  delete FTransitionsWidget;
  FTransitionsWidget = nullptr;
}

void TPreviewForm::resizeEvent(QResizeEvent* Event) {
  QDialog::resizeEvent(Event);
  FImage32->setGeometry(rect());
  if (FTransitionsWidget) FTransitionsWidget->setGeometry(rect());
  FImageTransitions->SetSize(width(), height());
  // Keeps the button 8 pixels from the top right corner: in a window 1920 wide, a button 80 wide
  // lands at x 1832.
  FButtonClose->move(width() - FButtonClose->width() - 8, 8);
  FButtonClose->raise();
}

void TPreviewForm::ShowTransitions(bool Value) {
  FImage32->setVisible(!Value);
  if (Value)
    FImageTransitions->Show();
  else
    FImageTransitions->Hide();
  FButtonClose->raise();
}

void TPreviewForm::SetPicture(const TBitmap32& Picture) {
  FImage32->SetBitmap(Picture);
  FImage32->Bitmap().Resampler = TResamplerType::rtDraft;
  FImage32->BitmapChanged();
}

void TPreviewForm::LoadPreview(TMainForm& MainForm) {
  // Set before anything else, since activation and the timer both read it.
  MainWindow = &MainForm;
  ShowTransitions(false);
  switch (MainForm.PreviewCode()) {
    case pcBrowserPicture:
      // The main window's picture until the browser's own routine draws the file at full size.
      SetPicture(MainForm.PreviewPicture());
      MainForm.RunImageBrowserSelection();
      break;
    case pcSlide:
      MainForm.SelectSlide(MainForm.TimeLine().FrameIndex(), false, false);
      break;
    case pcTransition:
    case pcTemplate:
      ShowTransitions(true);
      break;
    default:
      SetPicture(MainForm.PreviewPicture());
      break;
  }
}

void TPreviewForm::showEvent(QShowEvent* Event) {
  QDialog::showEvent(Event);
  FormActivate();
}

void TPreviewForm::FormActivate() {
  // A showing without MainWindow leaves FActivated false, so a later one can still activate.
  if (FActivated || !MainWindow) return;
  FActivated = true;
  if (MainWindow->PreviewCode() == pcTransition) {
    QCoreApplication::processEvents();
    // The gallery's preview routine prepares the transition on this window's surface while the
    // window is open, and leaves running it to this window.
    MainWindow->RunTransitionPreview();
  }
  FTimerRunTransitions->start();
}

void TPreviewForm::TimerRunTransitionsTimer() {
  FTimerRunTransitions->stop();
  // Events handled during activation may already have closed the window before the timer was
  // started; FClosing catches that case.
  if (!MainWindow || FClosing) return;
  try {
    if (MainWindow->PreviewCode() == pcTransition) {
      if (FImageTransitions->PreparedTransition()) FImageTransitions->ExecuteTransition();
    } else if (MainWindow->PreviewCode() == pcTemplate) {
      MainWindow->ReplayTemplatePreview();
    }
  } catch (const std::exception&) {}
}

bool TPreviewForm::eventFilter(QObject* Watched, QEvent* Event) {
  if (Watched == FImage32->viewport() && Event->type() == QEvent::MouseButtonRelease &&
      static_cast<QMouseEvent*>(Event)->button() == Qt::LeftButton) {
    close();
    return true;
  }
  return QDialog::eventFilter(Watched, Event);
}

void TPreviewForm::done(int Result) {
  if (!FClosing) {
    // Raised before Stop, so a nested or second call does not stop the player again. A failing
    // Stop does not keep the window open.
    FClosing = true;
    FTimerRunTransitions->stop();
    try {
      if (FPlayer) FPlayer->Stop(true);
    } catch (const std::exception&) {}
  }
  QDialog::done(Result);
}
