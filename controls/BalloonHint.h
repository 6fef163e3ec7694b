#pragma once
// The storyboard's hover hint: a small rectangular popup with a title, shown after a delay and
// hidden again after a while. Its state is readable and its two timers can be fired by hand, so
// tests never wait.

#include <QObject>
#include <QPoint>
#include <QString>
#include <QTimer>

#include <memory>

class QLabel;
class QWidget;

class TBalloonHint : public QObject {
 public:
  explicit TBalloonHint(QObject* parent = nullptr);
  ~TBalloonHint() override;

  QString Title() const { return FTitle; }
  void SetTitle(const QString& Title) { FTitle = Title; }
  int Delay() const { return FDelay; }
  void SetDelay(int Ms) { FDelay = Ms; }
  int HideAfter() const { return FHideAfter; }
  void SetHideAfter(int Ms) { FHideAfter = Ms; }
  // Remembers which hint was asked for last.
  int Tag = -1;

  // Shows the title at the screen point after Delay ms, for HideAfter ms.
  void ShowHint(QPoint ScreenPos);
  void HideHint();
  bool Pending() const { return FShowTimer.isActive(); }
  bool Showing() const;
  QPoint Position() const { return FPos; }
  // The timers' work, callable without waiting.
  void ShowTimerTick();
  void HideTimerTick() { HideHint(); }

 private:
  QString FTitle;
  int FDelay = 1000;
  int FHideAfter = 3000;
  QPoint FPos;
  QTimer FShowTimer, FHideTimer;
  std::unique_ptr<QLabel> FWindow;
};
