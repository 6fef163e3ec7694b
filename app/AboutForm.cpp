/*
 * Builds a fixed-size dialog from widgets placed at absolute coordinates and answers clicks on its
 * two links and its close button. The constructor creates the widgets, localizes the form and only
 * then writes the product name, version and close caption. A QLabel has no clicked signal, so both
 * links send their events through eventFilter, which calls the handler that opens the matching
 * page.
 */
#include "app/AboutForm.h"

#include <QEvent>
#include <QFrame>
#include <QLabel>
#include <QMouseEvent>
#include <QPushButton>
#include <QScreen>
#include <QStyle>

#include "app/ShellPictures.h"
#include "foundation/FileUtils.h"
#include "foundation/Localization.h"
#include "foundation/Texts.h"

namespace {
QLabel* Text(QWidget* Parent, const char* Name, const QString& Caption, QRect Geometry) {
  auto* L = new QLabel(Caption, Parent);
  L->setObjectName(QString::fromLatin1(Name));
  L->setGeometry(Geometry);
  return L;
}

QLabel* Link(QWidget* Parent, const char* Name, const QString& Caption, QRect Geometry) {
  QLabel* L = Text(Parent, Name, Caption, Geometry);
  L->setAlignment(Qt::AlignCenter);
  L->setCursor(Qt::PointingHandCursor);
  // The font is copied, changed and set back, since a label's font can't be altered in place.
  QFont F = L->font();
  F.setBold(true);
  F.setUnderline(true);
  L->setFont(F);
  return L;
}
}  // namespace

TAboutForm::TAboutForm(QWidget* Owner) : QDialog(Owner) {
  setObjectName(QStringLiteral("AboutForm"));
  setWindowTitle(QStringLiteral("О программе..."));
  setFixedSize(550, 390);
  SplashImage = new QLabel(this);
  SplashImage->setObjectName(QStringLiteral("SplashImage"));
  SplashImage->setGeometry(0, 0, 550, 150);
  SplashImage->setAlignment(Qt::AlignCenter);
  SplashImage->setPixmap(QPixmap::fromImage(ShellPicture(QStringLiteral("Logo"))));
  IconImage = new QLabel(this);
  IconImage->setObjectName(QStringLiteral("IconImage"));
  IconImage->setGeometry(24, 160, 32, 32);
  // The same picture as above, fitted inside 32 by 32 with its proportions kept: one twice as wide
  // as high becomes 32 by 16.
  IconImage->setPixmap(QPixmap::fromImage(ShellPicture(QStringLiteral("Logo")))
                           .scaled(32, 32, Qt::KeepAspectRatio, Qt::SmoothTransformation));
  LabelAppName = Text(this, "LabelAppName", QString(), QRect(72, 160, 450, 20));
  QFont Bold = LabelAppName->font();
  Bold.setBold(true);
  LabelAppName->setFont(Bold);
  Label2 = Text(this, "Label2", QStringLiteral("Версия:"), QRect(72, 182, 60, 18));
  LabelVersion = Text(this, "LabelVersion", QString(), QRect(136, 182, 200, 18));
  LabelNotice = Text(this, "LabelNotice", QStringLiteral("© Tervane. Все права защищены."), QRect(72, 202, 450, 18));
  Label4 = Text(this, "Label4",
                QStringLiteral("Программа для создания слайд-шоу из фотографий и музыки: переходы, заставки, "
                               "оформление, видео, DVD, экранные заставки и слайд-шоу, которые показывают себя сами."),
                QRect(24, 228, 502, 60));
  Label4->setWordWrap(true);
  auto* Shape1 = new QFrame(this);
  Shape1->setObjectName(QStringLiteral("Shape1"));
  Shape1->setFrameShape(QFrame::HLine);
  Shape1->setGeometry(24, 296, 502, 2);
  // The links share the 502 pixels under the line: 24 to 264 and 286 to 526, with a gap of 22.
  Label8 = Link(this, "Label8", QStringLiteral("Сайт программы"), QRect(24, 306, 240, 20));
  Label9 = Link(this, "Label9", AboutForm_Label9_Caption, QRect(286, 306, 240, 20));
  Label8->installEventFilter(this);
  Label9->installEventFilter(this);
  ButtonClose = new QPushButton(this);
  ButtonClose->setObjectName(QStringLiteral("ButtonClose"));
  ButtonClose->setGeometry(426, 346, 100, 28);
  ButtonClose->setDefault(true);
  connect(ButtonClose, &QPushButton::clicked, this, [this] { ButtonCloseClick(); });

  // Must come before the three setText calls below, so that their values stand whatever the
  // localization sets.
  LocalizeForm(this, QStringLiteral("TAboutForm"));
  LabelAppName->setText(ProductName);
  LabelVersion->setText(ProgramVersion);
  ButtonClose->setText(CAPTION_CLOSE);
  // Without an owner the dialog is centred by hand. On an available area of 1920 by 1080 at the
  // origin, the centre (959, 539) less the form's own (274, 194) puts the corner at (685, 345).
  if (!Owner)
    if (const QScreen* S = screen()) move(S->availableGeometry().center() - rect().center());
}

bool TAboutForm::eventFilter(QObject* Watched, QEvent* Event) {
  // The type is tested first because the cast to QMouseEvent is valid only for a mouse event.
  if (Event->type() == QEvent::MouseButtonRelease && static_cast<QMouseEvent*>(Event)->button() == Qt::LeftButton) {
    if (Watched == Label8) Label8Click();
    if (Watched == Label9) Label9Click();
  }
  // False lets the label go on to handle the event itself, even after a link was opened.
  return false;
}

void TAboutForm::Label8Click() { OpenURL(HomePageAddress); }
void TAboutForm::Label9Click() { OpenURL(SupportPageAddress); }
void TAboutForm::ButtonCloseClick() { done(QDialog::Accepted); }
