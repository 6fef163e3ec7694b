/*
 * Two single-shot timers drive one popup: ShowHint arms the first, whose tick shows the label and
 * arms the second, whose tick hides it.
 */
#include "controls/BalloonHint.h"

#include <QLabel>

TBalloonHint::TBalloonHint(QObject* parent) : QObject(parent) {
  FShowTimer.setSingleShot(true);
  FHideTimer.setSingleShot(true);
  connect(&FShowTimer, &QTimer::timeout, this, [this] { ShowTimerTick(); });
  connect(&FHideTimer, &QTimer::timeout, this, [this] { HideTimerTick(); });
}

TBalloonHint::~TBalloonHint() = default;

void TBalloonHint::ShowHint(QPoint ScreenPos) {
  FPos = ScreenPos;
  // Otherwise an earlier hint's timeout could cancel this one, since HideHint stops both timers.
  FHideTimer.stop();
  FShowTimer.start(FDelay);
}

void TBalloonHint::ShowTimerTick() {
  // Matters when called by hand: a still pending timer would show the hint again.
  FShowTimer.stop();
  if (!FWindow) {
    FWindow = std::make_unique<QLabel>(nullptr, Qt::ToolTip | Qt::FramelessWindowHint);
    FWindow->setStyleSheet(
        QStringLiteral("QLabel { background: #FFFFE1; color: black; border: 1px solid #767676; padding: 3px 6px; }"));
  }
  // Title is read now, not when ShowHint ran.
  FWindow->setText(FTitle);
  FWindow->adjustSize();
  FWindow->move(FPos);
  FWindow->show();
  FHideTimer.start(FHideAfter);
}

void TBalloonHint::HideHint() {
  FShowTimer.stop();
  FHideTimer.stop();
  if (FWindow) FWindow->hide();
}

bool TBalloonHint::Showing() const { return FWindow && FWindow->isVisible(); }
