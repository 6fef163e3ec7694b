/*
 * Describes a caught exception together with the state of the show and presents the text in a
 * modal window. ShowExceptionReport is the entry: it looks for an open form through Current and
 * either appends to its memo or builds, fills and runs a new one. The constructor and destructor
 * maintain the pointer that Current returns. ExceptionReportLines gathers the text for both paths
 * and can also be used without a window.
 */
#include "app/ExceptionForm.h"

#include <QApplication>
#include <QLabel>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QStyle>

#include <cstdlib>
#include <memory>
#include <typeinfo>

#include "foundation/FileUtils.h"
#include "foundation/Texts.h"
#include "platform/core/TypeName.h"
#include "platform/gl/GlInfo.h"
#include "platform/ui/UiService.h"
#include "show/SlideShow.h"

namespace {
// Not an owner: the first form alive registers itself here, and a second one created meanwhile
// leaves it alone.
TExceptionForm* gCurrent = nullptr;

QString Demangled(const std::type_info& Type) { return ReadableTypeName(Type); }
}  // namespace

// The inner try identifies E, while the outer one guards the gathering itself. A failure in either
// leaves a usable list.
QStringList ExceptionReportLines(std::exception_ptr E, const TSlideShow& Show) {
  QStringList Lines;
  try {
    Lines << QStringLiteral("Version: ") + ProgramVersion;
    try {
      // An exception_ptr can't be inspected directly, so it is thrown again and sorted by the
      // handlers. The line after this one is therefore reached only when E is null.
      if (E) std::rethrow_exception(E);
      Lines << QStringLiteral("Type: unknown");
    } catch (const std::exception& Ex) {
      // Ex is a reference to a polymorphic type, so typeid gives the class really thrown: a
      // std::runtime_error is reported as such and not as std::exception.
      Lines << QStringLiteral("Type: ") + Demangled(typeid(Ex));
      Lines << QStringLiteral("Msg: ") + QString::fromUtf8(Ex.what());
    } catch (...) {
      Lines << QStringLiteral("Type: unknown");
    }
    if (const QWidget* Form = QApplication::activeWindow())
      Lines << QStringLiteral("Form: ") + QString::fromLatin1(Form->metaObject()->className());
    if (const QWidget* Control = QApplication::focusWidget())
      Lines << QStringLiteral("Control: ") + Control->objectName() + QStringLiteral(" | ") +
                   QString::fromLatin1(Control->metaObject()->className());
    // Each line is added as soon as its value is read. If ThemeName throws, for instance, the
    // lines up to Faders are kept.
    Lines << QStringLiteral("Slide: %1").arg(Show.DefaultInterval);
    Lines << QStringLiteral("Effect: %1").arg(Show.DefaultEffectInterval);
    Lines << QStringLiteral("CountSlides: %1").arg(Show.CountSlides());
    Lines << QStringLiteral("CountMusic: %1").arg(Show.CountTracks());
    Lines << QStringLiteral("Faders: %1").arg(Show.FadersEnabled());
    Lines << QStringLiteral("Theme: ") + Show.ThemeName();
    const QString Video = GlRendererDescription(128);
    if (!Video.isEmpty()) Lines << QStringLiteral("VideoInfo: ") + Video;
  } catch (...) {
    // The report never fails: what was gathered stands.
  }
  return Lines;
}

TExceptionForm::TExceptionForm(QWidget* Owner) : QDialog(Owner) {
  setObjectName(QStringLiteral("ExceptionForm"));
  setFixedSize(485, 374);
  Image1 = new QLabel(this);
  Image1->setObjectName(QStringLiteral("Image1"));
  Image1->setGeometry(16, 16, 48, 48);
  Image1->setPixmap(style()->standardIcon(QStyle::SP_MessageBoxCritical).pixmap(48, 48));
  Label1 = new QLabel(CAPTION_EXCEPTION_1, this);
  Label1->setObjectName(QStringLiteral("Label1"));
  Label1->setWordWrap(true);
  Label1->setGeometry(80, 14, 389, 40);
  Label2 = new QLabel(CAPTION_EXCEPTION_2, this);
  Label2->setObjectName(QStringLiteral("Label2"));
  Label2->setGeometry(80, 58, 389, 18);
  MessageMemo = new QPlainTextEdit(this);
  MessageMemo->setObjectName(QStringLiteral("MessageMemo"));
  MessageMemo->setReadOnly(true);
  MessageMemo->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
  // Comes after setReadOnly, which chooses interaction flags of its own; these let the text be
  // selected with both mouse and keyboard.
  MessageMemo->setTextInteractionFlags(Qt::TextSelectableByMouse | Qt::TextSelectableByKeyboard);
  {
    QPalette P = MessageMemo->palette();
    // Background and text colour are fixed as a pair, so the text keeps its contrast under a dark
    // system palette.
    P.setColor(QPalette::Base, Qt::white);
    P.setColor(QPalette::Text, Qt::black);
    MessageMemo->setPalette(P);
  }
  MessageMemo->setGeometry(16, 84, 453, 236);
  // The same text as the about box's support link.
  SupportButton = new QPushButton(AboutForm_Label9_Caption, this);
  SupportButton->setObjectName(QStringLiteral("SupportButton"));
  SupportButton->setDefault(true);
  CloseButton = new QPushButton(CAPTION_CLOSE, this);
  CloseButton->setObjectName(QStringLiteral("CloseButton"));
  connect(SupportButton, &QPushButton::clicked, this, [this] { SupportButtonClick(); });
  connect(CloseButton, &QPushButton::clicked, this, [this] { done(IDCANCEL); });
  setWindowTitle(ProductName);
  SupportButton->resize(170, 28);
  CloseButton->resize(100, 28);
  // The buttons need their final sizes first, because their positions are worked out from their
  // widths and heights.
  PlaceButtons();
  if (!gCurrent) gCurrent = this;
}

TExceptionForm::~TExceptionForm() {
  // Only the registered form clears the pointer, so destroying another one doesn't unregister the
  // report still open.
  if (gCurrent == this) gCurrent = nullptr;
}

TExceptionForm* TExceptionForm::Current() { return gCurrent; }

void TExceptionForm::resizeEvent(QResizeEvent* Event) {
  // Qt holds back the resize event of a hidden widget until it is shown, so both buttons exist by
  // the time PlaceButtons is called from here.
  QDialog::resizeEvent(Event);
  PlaceButtons();
}

void TExceptionForm::PlaceButtons() {
  // Both buttons keep to the lower right corner.
  CloseButton->move(width() - 16 - CloseButton->width(), height() - 14 - CloseButton->height());
  // Placed relative to CloseButton, which must be moved first. At 485 by 374 CloseButton lands at
  // (369, 332) and SupportButton at (191, 332).
  SupportButton->move(CloseButton->x() - 8 - SupportButton->width(), CloseButton->y());
}

void TExceptionForm::LoadFromException(std::exception_ptr E, const TSlideShow& Show) {
  MessageMemo->setPlainText(ExceptionReportLines(E, Show).join(QLatin1Char('\n')));
}

void TExceptionForm::SupportButtonClick() { OpenURL(SupportPageAddress); }

void ShowExceptionReport(std::exception_ptr E, const TSlideShow& Show, QWidget* Owner) {
  // A repeating paint or timer that keeps throwing adds to the open report instead of stacking
  // one modal window on another.
  if (TExceptionForm* Open = TExceptionForm::Current()) {
    // An empty paragraph separates the new report from the one above it.
    Open->MessageMemo->appendPlainText(QString());
    Open->MessageMemo->appendPlainText(ExceptionReportLines(E, Show).join(QLatin1Char('\n')));
    return;
  }
  // The form lives on the stack: its destructor unregisters it once RunModal ends, even by an
  // exception, and the next error opens a new window.
  TExceptionForm Form(Owner);
  Form.LoadFromException(E, Show);
  UiService().RunModal(&Form);
}
