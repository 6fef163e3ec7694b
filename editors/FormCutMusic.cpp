/*
 * Popup window for trimming a music track with two markers on a position bar, two time fields and
 * a few buttons. LoadParams copies the caller's record into FParams and opens the file in the
 * player. Each edit goes to the bar first, and UpdateComponents then copies the bar's cut into the
 * fields and FParams; only saving writes back to the caller's record. A timer carries the player's
 * state to the bar, labels and play button while the window is visible. Closing and hiding both
 * lead to FormClose, which closes the player and notifies the opener.
 */
#include "editors/FormCutMusic.h"

#include <QCloseEvent>
#include <QFileInfo>
#include <QKeyEvent>
#include <QPainter>
#include <QPainterPath>

#include <exception>

#include "audio/BassPlayer.h"
#include "editors/CutMusicTime.h"
#include "foundation/Localization.h"

namespace {
constexpr int kButtonSize = 24;

// The button pictures, drawn at their size: a play triangle (a pause sign when latched) and
// the two cut brackets.
TBitmap32 ButtonPicture(int Kind, bool Latched, uint32_t Colour) {
  TBitmap32 b(kButtonSize, kButtonSize);
  b.Clear(TColor32(0x00000000));
  QImage view = b.View();
  QPainter p(&view);
  p.setRenderHint(QPainter::Antialiasing);
  p.setPen(Qt::NoPen);
  p.setBrush(QColor::fromRgba(Colour));
  p.drawRoundedRect(QRectF(0.5, 0.5, kButtonSize - 1, kButtonSize - 1), 4, 4);
  p.setBrush(Qt::white);
  if (Kind == 0 && !Latched) {
    QPainterPath tri;
    tri.moveTo(8, 6);
    tri.lineTo(18, 12);
    tri.lineTo(8, 18);
    tri.closeSubpath();
    p.drawPath(tri);
  } else if (Kind == 0) {
    p.drawRect(QRectF(7, 6, 3.5, 12));
    p.drawRect(QRectF(13.5, 6, 3.5, 12));
  } else {
    // The two brackets mirror each other: the left one has its stem at x 7 to 10 and arms from 7
    // to 14, the right one its stem at 14 to 17 and arms from 10 to 17.
    const bool Left = Kind == 1;
    p.drawRect(QRectF(Left ? 7 : 14, 5, 3, 14));
    p.drawRect(QRectF(Left ? 7 : 10, 5, 7, 3));
    p.drawRect(QRectF(Left ? 7 : 10, 16, 7, 3));
  }
  return b;
}

// The black cut markers, hanging below the track: the left one ends at the cut begin, the
// right one starts at the cut end.
TBitmap32 CutMarker(bool Left) {
  TBitmap32 b(9, 12);
  b.Clear(TColor32(0x00000000));
  QImage view = b.View();
  QPainter p(&view);
  p.setRenderHint(QPainter::Antialiasing);
  p.setPen(Qt::NoPen);
  p.setBrush(Qt::black);
  QPainterPath flag;
  // The edge side, which touches the cut point, has the full height of 12; the tip side starts
  // only at 6, which gives the flag its slanted top.
  const double edge = Left ? 9 : 0, tip = Left ? 0 : 9;
  flag.moveTo(edge, 0);
  flag.lineTo(edge, 12);
  flag.lineTo(tip, 12);
  flag.lineTo(tip, 6);
  flag.closeSubpath();
  p.drawPath(flag);
  return b;
}

// The second set of pictures belongs to the latched state. Only Kind 0 changes its symbol there,
// from triangle to pause sign; the brackets change colour alone.
void DressButton(TImageButton* B, int Kind) {
  B->SetNormalImage(ButtonPicture(Kind, false, 0xFF5A5A5A));
  B->SetMoveImage(ButtonPicture(Kind, false, 0xFF7A7A7A));
  B->SetDownImage(ButtonPicture(Kind, false, 0xFF3A3A3A));
  B->SetDisabledImage(ButtonPicture(Kind, false, 0xFFB0B0B0));
  B->SetNormalImage2(ButtonPicture(Kind, true, 0xFFE07000));
  B->SetMoveImage2(ButtonPicture(Kind, true, 0xFFF08010));
  B->SetDownImage2(ButtonPicture(Kind, true, 0xFFC06000));
  B->SetDisabledImage2(ButtonPicture(Kind, true, 0xFFB0B0B0));
  B->resize(kButtonSize, kButtonSize);
}

QLineEdit* TimeEdit(QWidget* Parent, const char* Name) {
  auto* e = new QLineEdit(Parent);
  e->setObjectName(QString::fromLatin1(Name));
  // At most 8 places, an optional first hour digit, blank as the empty place.
  e->setInputMask(QStringLiteral("09:99:99; "));
  return e;
}

QLabel* Label(QWidget* Parent, const char* Name, const QString& Text) {
  auto* l = new QLabel(Text, Parent);
  l->setObjectName(QString::fromLatin1(Name));
  return l;
}
}  // namespace

// Opener may be null, as each call to it is checked.
TFormCutMusic::TFormCutMusic(TBassPlayer& Player, ICutMusicOpener* Opener, QWidget* Parent)
    : QWidget(Parent, Qt::Popup | Qt::FramelessWindowHint), FPlayer(Player), FOpener(Opener) {
  setObjectName(QStringLiteral("FormCutMusic"));
  setFixedSize(kWidth, kHeight);

  LabelFileName = Label(this, "LabelFileName", QStringLiteral("Для обрезки музыки передвигайте чёрные маркеры:"));
  LabelFileName->setGeometry(12, 8, 470, 18);

  ProgressBar = new TPosbar(this);
  ProgressBar->setObjectName(QStringLiteral("ProgressBar"));
  ProgressBar->SetStyle(TPosBarStyle::pbsGauge);
  ProgressBar->SetCutMode(true);
  ProgressBar->SetBackColor(TColor(0xC0C0C0));
  ProgressBar->SetBorderColor(TColor(0x808080));
  ProgressBar->SetForeColor(TColor(0x0080FF));  // orange as a window colour ($00BBGGRR)
  ProgressBar->SetMinCutSize(kMinCutSize);
  ProgressBar->SetPosition(0);
  ProgressBar->SetCutLeftImage(CutMarker(true));
  ProgressBar->SetCutRightImage(CutMarker(false));
  ProgressBar->setGeometry(12, 24, 471, 36);
  ProgressBar->SetSize(12);
  ProgressBar->OnChangePosBegin = [this](QObject*, TMovingState s, int64_t) { ProgressBarChangePosBegin(s); };
  // Dragging runs the same handler as its start, so the time fields follow the marker all the way.
  // The player is moved only by the end handler, once per drag.
  ProgressBar->OnChangePosMoving = [this](QObject*, TMovingState s, int64_t) { ProgressBarChangePosBegin(s); };
  ProgressBar->OnChangePosEnd = [this](QObject*, TMovingState s, int64_t) { ProgressBarChangePosEnd(s); };

  ButtonPlay = new TImageButton(this);
  ButtonPlay->setObjectName(QStringLiteral("ButtonPlay"));
  DressButton(ButtonPlay, 0);
  ButtonPlay->move(12, 64);
  ButtonCutLeft = new TImageButton(this);
  ButtonCutLeft->setObjectName(QStringLiteral("ButtonCutLeft"));
  ButtonCutLeft->setToolTip(QStringLiteral("Обрезать по текущей позиции слева"));
  DressButton(ButtonCutLeft, 1);
  ButtonCutLeft->move(40, 64);
  ButtonCutRight = new TImageButton(this);
  ButtonCutRight->setObjectName(QStringLiteral("ButtonCutRight"));
  ButtonCutRight->setToolTip(QStringLiteral("Обрезать по текущей позиции справа"));
  DressButton(ButtonCutRight, 2);
  ButtonCutRight->move(68, 64);
  ButtonPlay->OnClick = [this](QObject*) { ButtonPlayClick(); };
  ButtonCutLeft->OnClick = [this](QObject*) { ButtonCutLeftClick(); };
  ButtonCutRight->OnClick = [this](QObject*) { ButtonCutRightClick(); };

  EditBeginTime = TimeEdit(this, "EditBeginTime");
  EditBeginTime->setGeometry(104, 64, 70, 24);
  LabelDash = Label(this, "Label1", QStringLiteral("-"));
  LabelDash->setGeometry(178, 64, 8, 24);
  EditEndTime = TimeEdit(this, "EditEndTime");
  EditEndTime->setGeometry(190, 64, 70, 24);
  // Both fields share one handler that reads the pair. textChanged also fires when the program
  // sets the text, which is why UpdateComponents raises a flag around its writes.
  connect(EditBeginTime, &QLineEdit::textChanged, this, [this] { EditBeginTimeChange(); });
  connect(EditEndTime, &QLineEdit::textChanged, this, [this] { EditBeginTimeChange(); });

  LabelTime1 = Label(this, "LabelTime1", QStringLiteral("Исходное время:"));
  LabelTime1->setGeometry(276, 62, 120, 14);
  LabelDuration = Label(this, "LabelDuration", CutTimeText(0));
  LabelDuration->setGeometry(400, 62, 80, 14);
  LabelTime2 = Label(this, "LabelTime2", QStringLiteral("После обрезки:"));
  LabelTime2->setGeometry(276, 78, 120, 14);
  LabelCutTime = Label(this, "LabelCutTime", CutTimeText(0));
  LabelCutTime->setGeometry(400, 78, 80, 14);

  ButtonSave = new QPushButton(QStringLiteral("Сохранить"), this);
  ButtonSave->setObjectName(QStringLiteral("ButtonSave"));
  ButtonSave->setDefault(true);
  ButtonSave->setGeometry(223, 100, 86, 26);
  ButtonCancel = new QPushButton(QStringLiteral("Отмена"), this);
  ButtonCancel->setObjectName(QStringLiteral("ButtonCancel"));
  ButtonCancel->setGeometry(313, 100, 86, 26);
  ButtonClear = new QPushButton(QStringLiteral("Сброс"), this);
  ButtonClear->setObjectName(QStringLiteral("ButtonClear"));
  ButtonClear->setGeometry(403, 100, 80, 26);
  connect(ButtonSave, &QPushButton::clicked, this, [this] { ButtonSaveClick(); });
  connect(ButtonCancel, &QPushButton::clicked, this, [this] { ButtonCancelClick(); });
  connect(ButtonClear, &QPushButton::clicked, this, [this] { ButtonClearClick(); });

  // Runs once all the captions above have been set, since texts assigned later would not be
  // translated by this call.
  LocalizeForm(this, QStringLiteral("TFormCutMusic"));

  TimerProgress.setInterval(55);
  connect(&TimerProgress, &QTimer::timeout, this, [this] { TimerProgressTimer(); });
  // Runs from construction on; ticks while the window is hidden return at once.
  TimerProgress.start();
}

TFormCutMusic::~TFormCutMusic() = default;

// The caller's record is kept for ButtonSaveClick, which writes to it later, so it must still
// exist then. FParams is the working copy that a cancel leaves unused. A null record changes
// nothing.
void TFormCutMusic::LoadParams(PSoundParams Params) {
  if (!Params) return;
  OriginalParams = Params;
  FParams = *Params;
  if (QFileInfo(FParams.FileName).isFile()) {
    try {
      FPlayer.Close();
      FPlayer.SetFileName(FParams.FileName);
      FPlayer.Open();
      FPlayer.SetVolume(100);
      ProgressBar->SetMax(FPlayer.Length());
    } catch (const std::exception&) {
      // Without the audio library the bar keeps the record's cut on an empty track.
      ProgressBar->SetMax(std::max<int64_t>(FParams.Duration, 0));
    }
    ProgressBar->SetMin(0);
    // The bar shrinks the minimum cut to fit a shorter track; every track gets it back.
    ProgressBar->SetMinCutSize(kMinCutSize);
    // The markers end at exactly the record's values whatever the last track showed.
    if (FParams.CutBegin >= ProgressBar->CutEnd() - ProgressBar->MinCutSize()) {
      ProgressBar->SetCutEnd(FParams.CutEnd);
      ProgressBar->SetCutBegin(FParams.CutBegin);
    } else {
      ProgressBar->SetCutBegin(FParams.CutBegin);
      ProgressBar->SetCutEnd(FParams.CutEnd);
    }
  }
  UpdateComponents();
}

// The bar is the authority: fields and FParams take what it holds, including limits it applied to
// a requested cut. Without the flag the first setText would call EditBeginTimeChange, which would
// push the end field's outdated text into the bar before that field is refreshed.
void TFormCutMusic::UpdateComponents() {
  UpdatingComponents = true;
  EditBeginTime->setText(CutTimeFieldText(ProgressBar->CutBegin()));
  EditEndTime->setText(CutTimeFieldText(ProgressBar->CutEnd()));
  FParams.CutBegin = ProgressBar->CutBegin();
  FParams.CutEnd = ProgressBar->CutEnd();
  UpdatingComponents = false;
}

void TFormCutMusic::TimerProgressTimer() {
  if (!isVisible()) return;
  try {
    // While the user drags, the player's position must not pull the bar back.
    if (!ProgressBar->IsMoving()) ProgressBar->SetPosition(FPlayer.Position());
    LabelDuration->setText(CutTimeText(ProgressBar->Max()));
    LabelCutTime->setText(CutTimeText(ProgressBar->CutEnd() - ProgressBar->CutBegin()));
    // Taken from the player and not from the clicks, so the button also comes up when playback
    // stops by itself.
    ButtonPlay->SetDown(FPlayer.Mode() == bsmPlay);
    // Reset is offered only while the cut differs from the whole track.
    ButtonClear->setEnabled(!(ProgressBar->CutBegin() == 0 && ProgressBar->CutEnd() == ProgressBar->Max()));
  } catch (...) {
    // The window keeps working without the moving play position.
    TimerProgress.stop();
  }
}

void TFormCutMusic::ProgressBarChangePosBegin(TMovingState State) {
  // The play position rides along with the marker being dragged, so the bar shows where playback
  // will go on after release.
  if (State == TMovingState::msLeftCut) ProgressBar->SetPosition(ProgressBar->CutBegin());
  if (State == TMovingState::msRightCut) ProgressBar->SetPosition(ProgressBar->CutEnd());
  UpdateComponents();
}

// The player is repositioned here, when the drag is over: to the dragged marker for a cut, to the
// play position otherwise.
void TFormCutMusic::ProgressBarChangePosEnd(TMovingState State) {
  try {
    switch (State) {
      case TMovingState::msProgress:
        FPlayer.SetPosition(ProgressBar->Position());
        break;
      case TMovingState::msLeftCut:
        FPlayer.SetPosition(ProgressBar->CutBegin());
        break;
      case TMovingState::msRightCut:
        FPlayer.SetPosition(ProgressBar->CutEnd());
        break;
      default:
        break;
    }
  } catch (const std::exception&) {
    // No audio library: only the markers move.
  }
  UpdateComponents();
}

void TFormCutMusic::ButtonPlayClick() {
  try {
    // Down follows the player's mode through the timer, so a latched button means the track is
    // playing and the click pauses it.
    if (ButtonPlay->Down())
      FPlayer.Pause();
    else
      FPlayer.Play();
  } catch (const std::exception&) {
    // No audio library: nothing plays.
  }
}

void TFormCutMusic::ButtonCutLeftClick() {
  // The position is the one the bar shows. The bar may keep a different begin because of the
  // minimum cut, so UpdateComponents reads the result back instead of reusing the position.
  ProgressBar->SetCutBegin(ProgressBar->Position());
  UpdateComponents();
}

void TFormCutMusic::ButtonCutRightClick() {
  ProgressBar->SetCutEnd(ProgressBar->Position());
  UpdateComponents();
}

void TFormCutMusic::ButtonClearClick() {
  // A cut from 0 to the maximum is the state in which the timer disables this button again.
  ProgressBar->SetCutBegin(0);
  ProgressBar->SetCutEnd(ProgressBar->Max());
  UpdateComponents();
}

void TFormCutMusic::ButtonSaveClick() {
  if (OriginalParams) {
    // These four fields alone are written; the rest of the caller's record stays as it was.
    OriginalParams->FileName = FParams.FileName;
    OriginalParams->Duration = FParams.Duration;
    OriginalParams->CutBegin = FParams.CutBegin;
    OriginalParams->CutEnd = FParams.CutEnd;
  }
  // close() delivers closeEvent before it returns, so the flag is up exactly while closeEvent
  // decides between saved and cancelled.
  FSaving = true;
  close();
  FSaving = false;
}

// FSaving is down here, so closeEvent reports a cancel.
void TFormCutMusic::ButtonCancelClick() { close(); }

void TFormCutMusic::EditBeginTimeChange() {
  // Skips the changes UpdateComponents makes itself; only typing gets past this line.
  if (UpdatingComponents) return;
  // Read as shown, blanks kept, so the parser always sees the field's 8 places.
  ProgressBar->SetCutBegin(ParseTimeHMS(EditBeginTime->displayText()));
  ProgressBar->SetCutEnd(ParseTimeHMS(EditEndTime->displayText()));
  UpdateComponents();
}

void TFormCutMusic::FormClose(bool Cancelled) {
  // Closing a visible window brings closeEvent and then hideEvent, so this runs twice. The first
  // call knows whether the user saved; the flag makes the second one, which passes Cancelled as
  // true, do nothing. Without it each save would also be reported as a cancel.
  if (!FInUse) return;
  FInUse = false;
  try {
    FPlayer.Close();
  } catch (const std::exception&) {
    // Nothing was open without the audio library.
  }
  // The opener hears of each closing, but is asked to repaint its list only after a cancel.
  if (FOpener) FOpener->CutMusicClosed();
  if (Cancelled && FOpener) FOpener->RepaintMusicList();
}

void TFormCutMusic::showEvent(QShowEvent* e) {
  // Arms FormClose for this showing; each showing is closed once.
  FInUse = true;
  QWidget::showEvent(e);
}

// A popup closes itself on a click outside; hiding it any other way cancels it the same way.
void TFormCutMusic::hideEvent(QHideEvent* e) {
  FormClose(true);
  QWidget::hideEvent(e);
}

void TFormCutMusic::closeEvent(QCloseEvent* e) {
  FormClose(!FSaving);
  e->accept();
}

void TFormCutMusic::keyPressEvent(QKeyEvent* e) {
  if (e->key() == Qt::Key_Escape) {
    ButtonCancelClick();
    return;
  }
  // Qt lets Enter press a default button only inside a QDialog, and this window is a plain
  // QWidget, so the key is handled here.
  if (e->key() == Qt::Key_Return || e->key() == Qt::Key_Enter) {
    ButtonSaveClick();
    return;
  }
  QWidget::keyPressEvent(e);
}

// The background picture: a light panel with a thin frame.
void TFormCutMusic::paintEvent(QPaintEvent*) {
  QPainter p(this);
  QLinearGradient g(0, 0, 0, height());
  g.setColorAt(0, QColor(0xF4, 0xF4, 0xF4));
  g.setColorAt(1, QColor(0xDC, 0xDC, 0xDC));
  p.fillRect(rect(), g);
  p.setPen(QColor(0x80, 0x80, 0x80));
  // A one-pixel pen draws the right and bottom edges one pixel outside the given rectangle, so it
  // is shrunk by one to keep the frame visible.
  p.drawRect(rect().adjusted(0, 0, -1, -1));
}
