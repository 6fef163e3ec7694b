/*
 * Downloads a short UTF-16 text, decides whether it announces a newer version and shows the
 * outcome in one of two panels. TUpdateForm starts a TUpdateCheck, which collects the reply up to
 * a bound, decodes it on a worker thread and calls Finished; ShowResult then evaluates the text,
 * switches panels and raises OnResult. FReply marks a transfer under way, and FRequest tells a
 * current decoding from an abandoned one. A cancelled check ends silently, without Finished.
 */
#include "app/UpdateForm.h"

#include <QEvent>
#include <QHostAddress>
#include <QLabel>
#include <QMouseEvent>
#include <QNetworkAccessManager>
#include <QNetworkProxy>
#include <QNetworkReply>
#include <QPushButton>
#include <QStyle>
#include <QThread>
#include <QTimer>

#include <memory>

#include "foundation/FileUtils.h"
#include "foundation/Localization.h"
#include "foundation/Texts.h"
#include "platform/ui/UiService.h"

// Each pair is read low byte first, so the bytes 0x41 0x00 give "A". An odd last byte is dropped.
QString DecodeUtf16Bytes(const QByteArray& Received) {
  QString Result;
  Result.reserve(Received.size() / 2);
  for (qsizetype i = 0; i + 1 < Received.size(); i += 2)
    Result.append(QChar(char16_t(uint8_t(Received[i + 1]) * 256 + uint8_t(Received[i]))));
  // At most one replacement character and then one byte order mark are taken off the front, and
  // only when more text follows.
  if (Result.size() > 1 && Result[0] == QChar(0xFFFD)) Result.remove(0, 1);
  if (Result.size() > 1 && Result[0] == QChar(0xFEFF)) Result.remove(0, 1);
  return Result;
}

// "2,5" and "2.5" both give 2.5 whatever the user's locale. Text that is no plain number, such as
// "1.2.3" or an empty string, gives 0.
double ParseVersionNumber(const QString& Text) {
  QString T = Text;
  T.replace(QLatin1Char(','), QLatin1Char('.'));
  bool Ok = false;
  const double V = QLocale::c().toDouble(T, &Ok);
  return Ok ? V : 0;
}

// CR LF counts as one break, a lone CR or LF as one each: "a", CR LF, CR LF, "b" gives "a", "",
// "b". A break at the very end adds no empty line, and a negative MaxLines means no limit.
QStringList UpdateTextLines(const QString& Text, int MaxLines) {
  QStringList Lines;
  const qsizetype N = Text.size();
  for (qsizetype From = 0; From < N && (MaxLines < 0 || Lines.size() < MaxLines);) {
    qsizetype End = From;
    while (End < N && Text[End] != u'\r' && Text[End] != u'\n') ++End;
    Lines.append(Text.mid(From, End - From));
    From = End + (End + 1 < N && Text[End] == u'\r' && Text[End + 1] == u'\n' ? 2 : 1);
  }
  return Lines;
}

TUpdateOutcome EvaluateUpdateText(const QString& Text, const QString& Err, const QString& OwnVersion) {
  TUpdateOutcome O;
  if (!Err.isEmpty() || Text.isEmpty()) {
    O.Tag = utFailed;
    return O;
  }
  const QStringList Lines = UpdateTextLines(Text, 7);
  // A text of fewer than three lines counts as "latest", not as a failure, and so does an equal
  // version number.
  if (Lines.size() < 3 || ParseVersionNumber(Lines[0].trimmed()) <= ParseVersionNumber(OwnVersion)) {
    O.Tag = utLatest;
    return O;
  }
  O.Tag = utNewer;
  O.Version = Lines[0].left(kMaxUpdateLine);
  for (int i = 2; i < Lines.size() && i < 7; ++i) O.News << Lines[i].left(kMaxUpdateLine);
  return O;
}

// TUpdateCheck ----------------------------------------------------------------------------------

TUpdateCheck::TUpdateCheck(QObject* Parent) : QObject(Parent), FManager(new QNetworkAccessManager(this)) {}

TUpdateCheck::~TUpdateCheck() { Cancel(); }

// A check still running is dropped without a call to Finished, so only the newest request reports.
void TUpdateCheck::Start(const QUrl& Url, int TimeoutMs) {
  Cancel();
  const QString Host = Url.host();
  // A check of this machine never goes through a proxy.
  if (Host == QStringLiteral("localhost") || QHostAddress(Host).isLoopback())
    FManager->setProxy(QNetworkProxy(QNetworkProxy::NoProxy));
  QNetworkRequest Request(Url);
  Request.setTransferTimeout(TimeoutMs);
  FReceived.clear();
  ++FRequest;
  FReply = FManager->get(Request);
  connect(FReply, &QNetworkReply::readyRead, this, [this] { OnData(); });
  connect(FReply, &QNetworkReply::finished, this, [this] { OnReply(); });
}

// Takes what has come so far; past the bound the transfer is stopped at once rather than
// held in memory to its end (an endless reply would never end).
void TUpdateCheck::OnData() {
  if (!FReply) return;
  // One byte more than the bound is let in: a reply of exactly kMaxUpdateReply bytes passes, and
  // the next byte shows that it is too long.
  const qint64 Room = kMaxUpdateReply + 1 - FReceived.size();
  if (Room > 0) FReceived += FReply->read(Room);
  if (FReceived.size() > kMaxUpdateReply || FReply->bytesAvailable() > 0)
    Fail(QStringLiteral("The reply is larger than %1 bytes").arg(kMaxUpdateReply));
}

// Cancel comes before the callback, so Finished finds no transfer under way and may start another
// check.
void TUpdateCheck::Fail(const QString& Err) {
  Cancel();
  FReceived.clear();
  if (Finished) Finished(QString(), Err);
}

void TUpdateCheck::Cancel() {
  ++FRequest;  // a decoding thread still running is not heard
  if (!FReply) return;
  QNetworkReply* Reply = FReply;
  // Cleared and disconnected before abort, because abort makes the reply emit finished, which
  // would otherwise reach OnReply and report a cancelled check.
  FReply = nullptr;
  Reply->disconnect(this);
  Reply->abort();
  // Deleted later, not at once, since Cancel can run inside one of the reply's own signals, by way
  // of OnData and Fail.
  Reply->deleteLater();
}

void TUpdateCheck::OnReply() {
  QNetworkReply* Reply = FReply;
  if (!Reply) return;
  OnData();  // the last bytes, and the bound
  // OnData may just have failed the check and reported it; going on would call Finished twice.
  if (!FReply) return;
  FReply = nullptr;
  Reply->disconnect(this);
  Reply->deleteLater();
  if (Reply->error() != QNetworkReply::NoError) {
    QString Err = Reply->errorString();
    if (Err.isEmpty()) Err = QStringLiteral("network error %1").arg(int(Reply->error()));
    FReceived.clear();
    if (Finished) Finished(QString(), Err);
    return;
  }
  // Decoded on a thread of its own; the result comes back through the thread's end, which a
  // check destroyed meanwhile (or one that started another request) never hears of.
  auto Text = std::make_shared<QString>();
  // The worker owns the bytes it was given and shares only Text, which stays alive even if the
  // check is destroyed first. Text is read only after the thread has finished.
  QThread* Worker = QThread::create([Bytes = std::move(FReceived), Text] { *Text = DecodeUtf16Bytes(Bytes); });
  FReceived = QByteArray();
  connect(Worker, &QThread::finished, Worker, &QObject::deleteLater);
  connect(Worker, &QThread::finished, this, [this, Text, Request = FRequest] {
    // Start and Cancel both raise FRequest, so a text decoded for request 2 is dropped once the
    // counter has moved on.
    if (Request != FRequest || FReply) return;
    if (Finished) Finished(*Text, QString());
  });
  Worker->start();
}

// TUpdateForm -----------------------------------------------------------------------------------

namespace {
constexpr int kClientWidth = 470;
constexpr int kClientHeight = 270;
constexpr int kStatusWidth = 380;
constexpr int kStatusHeight = 110;
const QColor kSkyBlue(0xA6, 0xCA, 0xF0);

QLabel* Label(QWidget* Parent, const QString& Name, const QString& Caption = QString()) {
  auto* L = new QLabel(Caption, Parent);
  L->setObjectName(Name);
  // Texts from the site are shown as they are: never as markup or links.
  L->setTextFormat(Qt::PlainText);
  return L;
}

void SetTextColour(QLabel* L, const QColor& C) {
  QPalette P = L->palette();
  P.setColor(QPalette::WindowText, C);
  L->setPalette(P);
}
}  // namespace

// Both panels lie at the same corner, and the window takes the size of the one shown. Localization
// runs before the product name is set and measured, as the title and version positions depend on
// the final text widths.
TUpdateForm::TUpdateForm(QWidget* Owner) : QDialog(Owner), FCheck(new TUpdateCheck(this)) {
  setObjectName(QStringLiteral("UpdateForm"));
  setWindowTitle(QStringLiteral("Обновление"));

  PanelStatus = new QWidget(this);
  PanelStatus->setObjectName(QStringLiteral("PanelStatus"));
  PanelStatus->setGeometry(0, 0, kStatusWidth, kStatusHeight);
  Image5 = Label(PanelStatus, QStringLiteral("Image5"));
  Image5->setPixmap(style()->standardIcon(QStyle::SP_MessageBoxInformation).pixmap(32, 32));
  Image5->setGeometry(16, 16, 32, 32);
  InfoLabel = Label(PanelStatus, QStringLiteral("InfoLabel"), QStringLiteral("Проверка наличия обновлений..."));
  InfoLabel->setGeometry(64, 16, kStatusWidth - 80, 32);
  ButtonCancel = new QPushButton(PanelStatus);
  ButtonCancel->setObjectName(QStringLiteral("ButtonCancel"));
  ButtonCancel->setDefault(true);
  ButtonCancel->setGeometry(kStatusWidth - 116, kStatusHeight - 42, 100, 28);
  connect(ButtonCancel, &QPushButton::clicked, this, [this] { ButtonCancelClick(); });

  PanelClient = new QWidget(this);
  PanelClient->setObjectName(QStringLiteral("PanelClient"));
  PanelClient->setGeometry(0, 0, kClientWidth, kClientHeight);
  PanelClient->setAutoFillBackground(true);
  // Made first, so the labels created after it in this panel lie above it.
  Image1 = Label(PanelClient, QStringLiteral("Image1"));
  Image1->setGeometry(0, 0, kClientWidth, kClientHeight);
  {
    QPalette P = PanelClient->palette();
    P.setColor(QPalette::Window, QColor(0x2b, 0x3a, 0x55));
    PanelClient->setPalette(P);
  }
  CaptionLabel1 = Label(PanelClient, QStringLiteral("CaptionLabel1"));
  CaptionLabel2 = Label(PanelClient, QStringLiteral("CaptionLabel2"));
  VersionLabel = Label(PanelClient, QStringLiteral("VersionLabel"));
  for (QLabel* L : {CaptionLabel1, CaptionLabel2}) {
    QFont F = L->font();
    F.setPixelSize(29);
    F.setBold(L == CaptionLabel2);
    L->setFont(F);
  }
  CaptionLabel3 =
      Label(PanelClient, QStringLiteral("CaptionLabel3"), QStringLiteral("Доступна новая версия для скачивания..."));
  CaptionLabel3->setGeometry(24, 68, kClientWidth - 48, 20);
  for (int i = 0; i < 5; ++i) {
    NewsLabel[i] = Label(PanelClient, QStringLiteral("Label%1").arg(i + 1));
    NewsLabel[i]->setGeometry(24, 98 + i * 22, kClientWidth - 48, 20);
  }
  DownloadLabel = Label(PanelClient, QStringLiteral("DownloadLabel"), QStringLiteral("СКАЧАТЬ"));
  NotDownloadLabel = Label(PanelClient, QStringLiteral("NotDownloadLabel"), QStringLiteral("ПОКА НЕ ОБНОВЛЯТЬ"));
  auto* DownloadImage = Label(PanelClient, QStringLiteral("DownloadImage"));
  auto* NoDownloadImage = Label(PanelClient, QStringLiteral("NoDownloadImage"));
  DownloadImage->setGeometry(24, 222, 180, 32);
  NoDownloadImage->setGeometry(kClientWidth - 204, 222, 180, 32);
  for (QLabel* B : {DownloadImage, NoDownloadImage}) {
    B->setAutoFillBackground(true);
    QPalette P = B->palette();
    P.setColor(QPalette::Window, QColor(0x3d, 0x6f, 0xb8));
    B->setPalette(P);
  }
  DownloadLabel->setGeometry(DownloadImage->geometry());
  NotDownloadLabel->setGeometry(NoDownloadImage->geometry());
  for (QLabel* L : {DownloadLabel, NotDownloadLabel}) {
    // Raised above the coloured plates of the same size, so that the texts are seen and get the
    // mouse events.
    L->raise();
    L->setAlignment(Qt::AlignCenter);
    L->setCursor(Qt::PointingHandCursor);
    SetTextColour(L, Qt::white);
    L->installEventFilter(this);
  }
  for (QLabel* L : {CaptionLabel1, CaptionLabel2, VersionLabel, CaptionLabel3}) SetTextColour(L, Qt::white);
  for (QLabel* L : NewsLabel) SetTextColour(L, Qt::white);

  LocalizeForm(this, QStringLiteral("TUpdateForm"));
  ButtonCancel->setText(CAPTION_CANCEL);
  // The product name in two parts, the second bold.
  const QString Name = ProductName;
  // Split at the last space: "One Two Three" gives "One Two " and "Three". A name without a space
  // goes whole into the bold label.
  const qsizetype Space = Name.lastIndexOf(QLatin1Char(' '));
  CaptionLabel1->setText(Space < 0 ? QString() : Name.left(Space + 1));
  CaptionLabel2->setText(Space < 0 ? Name : Name.mid(Space + 1));
  CaptionLabel1->adjustSize();
  CaptionLabel2->adjustSize();
  CaptionLabel1->move(24, 20);
  // QRect::right() is the last column inside the rectangle, so one more puts the second part
  // directly after the first.
  CaptionLabel2->move(CaptionLabel1->text().isEmpty() ? 24 : CaptionLabel1->geometry().right() + 1, 20);
  VersionLabel->setGeometry(CaptionLabel2->geometry().right() + 1 + 16, 30, 120, 24);

  PanelClient->hide();
  PanelStatus->move(0, 0);
  PanelStatus->show();
  setFixedSize(PanelStatus->size());
  FCheck->Finished = [this](const QString& Text, const QString& Err) { ShowResult(Text, Err); };
}

void TUpdateForm::showEvent(QShowEvent* Event) {
  QDialog::showEvent(Event);
  if (FFirstActive) Start();
}

// A window runs one check in its life: the flag falls on the first call, so a later showing, or a
// second call, does nothing. An empty Url means the standard address.
void TUpdateForm::Start(const QUrl& Url, int TimeoutMs) {
  if (!FFirstActive) return;
  FFirstActive = false;
  FCheck->Start(Url.isEmpty() ? QUrl(UpdateFileAddress) : Url, TimeoutMs);
}

// Finished changes only the button's caption; a click still goes through ButtonCancelClick.
void TUpdateForm::ShowStatus(const QString& Text, bool Finished) {
  InfoLabel->setText(Text);
  if (Finished) ButtonCancel->setText(CAPTION_CLOSE);
  PanelClient->hide();
  PanelStatus->show();
  setFixedSize(PanelStatus->size());
}

void TUpdateForm::ShowResult(const QString& Text, const QString& Err) {
  // With the outcome in, showing the window starts no check.
  FFirstActive = false;
  const TUpdateOutcome O = EvaluateUpdateText(Text, Err, ProgramVersion);
  if (O.Tag == utFailed) {
    ShowStatus(MSG_NOT_CHECK_UPDATES, true);
  } else if (O.Tag == utLatest) {
    ShowStatus(MSG_NONE_NEW_VERSION, true);
  } else {
    VersionLabel->setText(O.Version);
    // News holds at most five lines, so the index stays within NewsLabel.
    for (int i = 0; i < O.News.size(); ++i) NewsLabel[i]->setText(QStringLiteral("▪ ") + O.News[i]);
    PanelStatus->hide();
    PanelClient->move(0, 0);
    PanelClient->show();
    setFixedSize(PanelClient->size());
  }
  // Stored before OnResult runs, so the callback sees the same outcome in the form as in its
  // argument.
  Tag = O.Tag;
  update();
  if (OnResult) OnResult(Tag);
}

void TUpdateForm::ButtonCancelClick() {
  // This window's check only: another window's goes on.
  FCheck->Cancel();
  done(IDCANCEL);
}

void TUpdateForm::DownloadLabelClick() { OpenURL(DownloadPageAddress); }

void TUpdateForm::NotDownloadLabelClick() { done(IDCANCEL); }

// Colours the two text labels under the mouse and turns a left-button release into their click.
// False is returned in every case, so the labels still get their own events.
bool TUpdateForm::eventFilter(QObject* Watched, QEvent* Event) {
  auto* L = qobject_cast<QLabel*>(Watched);
  if (!L) return false;
  switch (Event->type()) {
    case QEvent::Enter:
      SetTextColour(L, kSkyBlue);
      break;
    case QEvent::Leave:
      SetTextColour(L, Qt::white);
      break;
    case QEvent::MouseButtonRelease:
      if (static_cast<QMouseEvent*>(Event)->button() != Qt::LeftButton) break;
      if (L == DownloadLabel) DownloadLabelClick();
      if (L == NotDownloadLabel) NotDownloadLabelClick();
      break;
    default:
      break;
  }
  return false;
}

// Runs the check in a window that stays hidden unless a newer version is found. The outcome goes
// to Stored first, whatever it is; the form is then shown if needed and freed in a later pass of
// the event loop. If the form is destroyed earlier, for instance with its Owner, its check is
// cancelled and Stored is not called.
void StartAutomaticUpdateCheck(QWidget* Owner, std::function<void(int Tag)> Stored, const QUrl& Url, int TimeoutMs) {
  auto* Form = new TUpdateForm(Owner);
  Form->Tag = utPending;
  QPointer<TUpdateForm> Guard(Form);
  // The form is held through a guarded pointer because this callback is stored in the form itself,
  // which can be gone before the timer runs.
  Form->OnResult = [Guard, Stored](int Tag) {
    if (Stored) Stored(Tag);
    // Shown after the reply's own handling has finished, and freed afterwards.
    QTimer::singleShot(0, Guard, [Guard, Tag] {
      if (!Guard) return;
      if (Tag == utNewer) UiService().RunModal(Guard);
      // Tested again, because the form may have been destroyed while the modal window was open.
      if (Guard) Guard->deleteLater();
    });
  };
  Form->Start(Url, TimeoutMs);
}
