/*
 * Draws a translucent picture over the main window and moves it on request. Two child labels hold
 * the pixmaps, and which of them is hidden records the current choice. The event filter swallows
 * the labels' own painting, and paintEvent then draws the chosen pixmap once at reduced opacity.
 * The widget starts hidden, and a press hides it again before OnClose is called.
 */
#include "app/DragDropForm.h"

#include <QEvent>
#include <QLabel>
#include <QMouseEvent>
#include <QPainter>

TDragDropForm::TDragDropForm(QWidget* MainWindow) : QWidget(MainWindow) {
  setObjectName(QStringLiteral("DragDropForm"));
  setFocusPolicy(Qt::NoFocus);
  setAttribute(Qt::WA_TranslucentBackground);
  Image1 = new QLabel(this);
  Image1->setObjectName(QStringLiteral("Image1"));
  Image2 = new QLabel(this);
  Image2->setObjectName(QStringLiteral("Image2"));
  for (QLabel* L : {Image1, Image2}) {
    L->setAlignment(Qt::AlignCenter);
    L->setFocusPolicy(Qt::NoFocus);
    // The pictures are drawn by the hint itself, translucent; the labels only hold them.
    L->setAttribute(Qt::WA_TransparentForMouseEvents);
    L->installEventFilter(this);
  }
  Image2->hide();
  SetHintSize(QSize(121, 121));
  hide();
}

void TDragDropForm::SetHintSize(QSize Size) {
  resize(Size);
  Image1->setGeometry(rect());
  Image2->setGeometry(rect());
  // The fixed picture depends on the size and is made anew; Image1 keeps its pixmap, which
  // paintEvent centres.
  Image2->setPixmap(QPixmap::fromImage(SeveralPicture(Size)));
}

void TDragDropForm::SetPicture(const QImage& Picture, bool Several) {
  Image1->clear();
  if (!Several) Image1->setPixmap(QPixmap::fromImage(Picture));
  Image1->setVisible(!Several);
  Image2->setVisible(Several);
  // The hint paints for its labels, so it has to be repainted itself when the choice changes.
  update();
}

void TDragDropForm::MoveToGlobal(QPoint TopLeft) {
  // A child widget is moved in its parent's coordinates, so the screen point is converted first.
  move(parentWidget() ? parentWidget()->mapFromGlobal(TopLeft) : TopLeft);
  raise();
}

QImage TDragDropForm::SeveralPicture(QSize Size) {
  QImage Out(Size, QImage::Format_ARGB32_Premultiplied);
  Out.fill(Qt::transparent);
  QPainter P(&Out);
  P.setRenderHint(QPainter::Antialiasing);
  const int W = Size.width() * 3 / 5, H = Size.height() * 3 / 5;
  // Three stacked photo frames.
  for (int i = 2; i >= 0; --i) {
    // At 121 by 121 each frame is 72 by 72. The corners run (32, 16), (24, 24), (16, 32), so the
    // last one drawn, at the lower left, lies in front.
    const QRect R((Size.width() - W) / 2 + (i - 1) * 8, (Size.height() - H) / 2 + (1 - i) * 8, W, H);
    P.setPen(QPen(QColor(0x30, 0x30, 0x30), 1));
    P.setBrush(QColor(0xf0, 0xf0, 0xf0));
    P.drawRect(R);
    P.fillRect(R.adjusted(5, 5, -5, -5), QColor(0x6a, 0x9c, 0xd8));
  }
  return Out;
}

bool TDragDropForm::eventFilter(QObject* Watched, QEvent* Event) {
  // The labels paint nothing themselves: the hint draws their pictures at its opacity.
  if (Event->type() == QEvent::Paint && (Watched == Image1 || Watched == Image2)) return true;
  return QWidget::eventFilter(Watched, Event);
}

void TDragDropForm::paintEvent(QPaintEvent*) {
  QPainter P(this);
  P.setOpacity(kAlpha / 255.0);
  // isHidden tells of the label's own hide call, whereas isVisible would also depend on whether
  // its parents are shown.
  const QLabel* Shown = Image2->isHidden() ? Image1 : Image2;
  const QPixmap Pix = Shown->pixmap();
  if (!Pix.isNull()) P.drawPixmap((width() - Pix.width()) / 2, (height() - Pix.height()) / 2, Pix);
}

void TDragDropForm::mousePressEvent(QMouseEvent* Event) {
  hide();
  if (OnClose) OnClose();
  Event->accept();
}
