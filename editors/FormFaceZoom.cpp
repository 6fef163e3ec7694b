/*
 * Builds the dialog, restores its last state from the user settings and writes each click back at
 * once. A click on a picture button ends in PutDown, which keeps at most one button down; a double
 * click, caught by the event filter, does the same and accepts the dialog. Settings access goes
 * through two wrappers that swallow standard exceptions, so the dialog still works without a
 * usable settings file. When shown, it moves aside a pointer that lies over the picture row.
 */
#include "editors/FormFaceZoom.h"

#include <QCursor>
#include <QEvent>
#include <QHBoxLayout>
#include <QPainter>
#include <QVBoxLayout>

#include <exception>

#include "editors/FaceZoom.h"
#include "foundation/Helpers.h"
#include "foundation/Localization.h"
#include "foundation/RegistrySettings.h"
#include "foundation/Texts.h"

namespace {
// FormWizardNull.cpp reads this key back by its literal name after the dialog is accepted, so the
// two spellings must stay equal.
const QString kZoomFace = QStringLiteral("ZoomFace");
const QString kZoomFaceCheck = QStringLiteral("ZoomFaceCheck");
constexpr int kButtonSide = 120;

// A picture for each scale: a face drawn larger the closer the zoom.
QIcon ScaleIcon(int Button) {
  QPixmap pm(96, 72);
  pm.fill(QColor(0x30, 0x40, 0x58));
  QPainter p(&pm);
  p.setRenderHint(QPainter::Antialiasing);
  // The radius is 15, 22 and 29 for buttons 1 to 3; the largest face is 58 high and still fits the
  // 72-pixel picture.
  const double r = 8.0 + Button * 7.0;
  p.setBrush(QColor(0xF0, 0xC8, 0xA0));
  p.setPen(Qt::NoPen);
  p.drawEllipse(QPointF(48, 36), r * 0.8, r);
  p.setBrush(QColor(0x30, 0x30, 0x30));
  p.drawEllipse(QPointF(48 - r * 0.3, 36 - r * 0.2), r * 0.1, r * 0.1);
  p.drawEllipse(QPointF(48 + r * 0.3, 36 - r * 0.2), r * 0.1, r * 0.1);
  return QIcon(pm);
}

void WriteSetting(const QString& Name, const QString& Text) {
  try {
    WriteUserSetting(Name, Text);
  } catch (const std::exception&) {
    // An unwritable settings file keeps the choice for this dialog only.
  }
}
QString ReadSetting(const QString& Name) {
  try {
    return ReadUserSetting(Name);
  } catch (const std::exception&) {
    return QString();
  }
}
}  // namespace

std::optional<QPoint> PointerOutOfButtonRow(QPoint Pointer, const QRect& Button1, const QRect& Button3) {
  const int Left = Button1.x(), Right = Button3.x() + Button3.width();
  const int Top = Button1.y(), Bottom = Button1.y() + Button1.height();
  if (Pointer.x() < Left || Pointer.x() > Right || Pointer.y() < Top || Pointer.y() > Bottom) return std::nullopt;
  // With a row from y 200 to 320, a pointer at 270 is 50 from the bottom, under half the height of
  // 60, and goes to 323; one at 260 is exactly 60 away and goes up to 197. Only Button1 gives the
  // vertical span, so the buttons must stand level.
  if (Bottom - Pointer.y() < Button1.height() / 2.0) return QPoint(Pointer.x(), Bottom + 3);
  return QPoint(Pointer.x(), Top - 3);
}

TFormFaceZoom::TFormFaceZoom(QWidget* Parent) : QDialog(Parent) {
  setObjectName(QStringLiteral("FormFaceZoom"));
  setWindowTitle(QStringLiteral("Приближение лиц"));

  LabelTitle = new QLabel(QStringLiteral("Эффект приближения лиц на фотографиях"), this);
  LabelTitle->setObjectName(QStringLiteral("LabelTitle"));
  QFont f = LabelTitle->font();
  f.setBold(true);
  f.setPointSizeF(f.pointSizeF() * 1.3);
  LabelTitle->setFont(f);
  LabelComment = new QLabel(QStringLiteral("Выберите необходимый масштаб для плавного приближения лиц"), this);
  LabelComment->setObjectName(QStringLiteral("LabelComment"));

  const QString Captions[] = {QStringLiteral("Далеко"), QStringLiteral("Близко"), QStringLiteral("Очень близко")};
  QToolButton** Buttons[] = {&BtnSelectPersent1, &BtnSelectPersent2, &BtnSelectPersent3};
  auto* Row = new QHBoxLayout;
  for (int i = 0; i < 3; ++i) {
    auto* b = new QToolButton(this);
    b->setObjectName(QStringLiteral("BtnSelectPersent%1").arg(i + 1));
    b->setText(Captions[i]);
    b->setIcon(ScaleIcon(i + 1));
    b->setIconSize(QSize(96, 72));
    b->setToolButtonStyle(Qt::ToolButtonTextUnderIcon);
    b->setCheckable(true);
    b->setFixedSize(kButtonSide, kButtonSide);
    b->installEventFilter(this);
    // Connected to clicked, which setChecked does not emit, so PutDown can set the buttons without
    // writing the settings again.
    connect(b, &QToolButton::clicked, this, [this, i] { BtnSelectPersentClick(i + 1); });
    *Buttons[i] = b;
    Row->addWidget(b);
  }

  CkeckBoxTimeSlide = new QCheckBox(QStringLiteral("Установить рекомендуемое время для слайдов (5 секунд)"), this);
  CkeckBoxTimeSlide->setObjectName(QStringLiteral("CkeckBoxTimeSlide"));
  connect(CkeckBoxTimeSlide, &QCheckBox::clicked, this, [this] { CkeckBoxTimeSlideClick(); });

  ButtonApply = new QPushButton(QStringLiteral("Применить эффект"), this);
  ButtonApply->setObjectName(QStringLiteral("ButtonApply"));
  ButtonApply->setDefault(true);
  connect(ButtonApply, &QPushButton::clicked, this, &QDialog::accept);
  ButtonCancel = new QPushButton(QStringLiteral("Отмена"), this);
  ButtonCancel->setObjectName(QStringLiteral("ButtonCancel"));
  connect(ButtonCancel, &QPushButton::clicked, this, &QDialog::reject);
  sBitBtn1 = new QPushButton(QStringLiteral("Посмотреть видеоурок"), this);
  sBitBtn1->setObjectName(QStringLiteral("sBitBtn1"));
  connect(sBitBtn1, &QPushButton::clicked, this, [this] { sBitBtn1Click(); });

  auto* Bottom = new QHBoxLayout;
  Bottom->addWidget(sBitBtn1);
  Bottom->addStretch();
  Bottom->addWidget(ButtonApply);
  Bottom->addWidget(ButtonCancel);
  auto* Main = new QVBoxLayout(this);
  Main->addWidget(LabelTitle);
  Main->addWidget(LabelComment);
  Main->addLayout(Row);
  Main->addWidget(CkeckBoxTimeSlide);
  Main->addLayout(Bottom);

  LocalizeForm(this, QStringLiteral("TFormFaceZoom"));

  PutDown(ZoomFaceButton(ReadSetting(kZoomFace)));
  // Only a stored 1 clears the box; an unreadable setting or another value leaves it ticked.
  CkeckBoxTimeSlide->setChecked(ReadSetting(kZoomFaceCheck) != QStringLiteral("1"));
}

QToolButton* TFormFaceZoom::Button(int Index) const {
  switch (Index) {
    case 1:
      return BtnSelectPersent1;
    case 2:
      return BtnSelectPersent2;
    case 3:
      return BtnSelectPersent3;
    default:
      return nullptr;
  }
}

int TFormFaceZoom::SelectedButton() const {
  for (int i = 1; i <= 3; ++i)
    if (Button(i)->isChecked()) return i;
  return 0;
}

// An index outside 1 to 3 matches no button and lifts all three.
void TFormFaceZoom::PutDown(int Index) {
  for (int i = 1; i <= 3; ++i) Button(i)->setChecked(i == Index);
}

void TFormFaceZoom::BtnSelectPersentClick(int Index) {
  if (!Button(Index)) return;
  WriteSetting(kZoomFace, QString::number(Index));
  // A checkable button has already toggled itself by now, so a click on the one that is down has
  // lifted it; this puts it down again and lifts the others.
  PutDown(Index);
}

void TFormFaceZoom::BtnSelectPersentDblClick(int Index) {
  if (!Button(Index)) return;
  BtnSelectPersentClick(Index);
  accept();
}

void TFormFaceZoom::CkeckBoxTimeSlideClick() {
  WriteSetting(kZoomFaceCheck, CkeckBoxTimeSlide->isChecked() ? QStringLiteral("2") : QStringLiteral("1"));
}

void TFormFaceZoom::sBitBtn1Click() { ShellOpen(FaceZoomHelpAddress); }

bool TFormFaceZoom::eventFilter(QObject* Watched, QEvent* Event) {
  if (Event->type() == QEvent::MouseButtonDblClick) {
    for (int i = 1; i <= 3; ++i)
      if (Watched == Button(i)) {
        BtnSelectPersentDblClick(i);
        // Taking the event keeps the button from treating the second press as another click. The
        // first press and release have already run the ordinary click handler, so the same choice
        // is simply written twice.
        return true;
      }
  }
  return QDialog::eventFilter(Watched, Event);
}

void TFormFaceZoom::showEvent(QShowEvent* e) {
  // The base call comes first because QDialog may still position the window there, and the global
  // rectangles below depend on its final place.
  QDialog::showEvent(e);
  const QRect b1(BtnSelectPersent1->mapToGlobal(QPoint(0, 0)), BtnSelectPersent1->size());
  const QRect b3(BtnSelectPersent3->mapToGlobal(QPoint(0, 0)), BtnSelectPersent3->size());
  if (const auto To = PointerOutOfButtonRow(QCursor::pos(), b1, b3)) QCursor::setPos(*To);
}
