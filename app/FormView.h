#pragma once
// The show window: plays the whole show full screen or in a window of the project's size with
// its own player, as a built show would; hides the mouse cursor after a quiet period and offers
// the optional player bar. The sizing, cursor, key and bar rules are playback's
// (ShowWindowRules), shared with the self-running show's player.

#include <QDialog>
#include <QPoint>

#include <functional>
#include <memory>
#include <optional>

#include "app/PlaybackServices.h"
#include "playback/ShowWindowRules.h"

class QLabel;
class QTimer;
class QToolButton;
class TImgView32;
class TImageViewPlayerImage;
class TWidgetLoadingPanel;
class TEndTrackRoute;

class TFormView : public QDialog {
 public:
  TFormView(const TPlaybackServices& Services, QWidget* Owner);
  ~TFormView() override;

  // Sizes the window and the picture from the show settings.
  void UpdateWindowParams();
  // The player's end of show: the window closes.
  void OnEndShow(TPlayerSlideShow* Sender);
  TPlayerSlideShow* Player() const { return FPlayer.get(); }
  TOpenGLPlayer* OpenGLPlayer() const { return FSurface.get(); }
  QWidget* OpenGLPlayerWidget() const { return FSurfaceWidget; }
  TImgView32* Image32Preview() const { return FImage32Preview; }
  const TShowCursorRules& CursorRules() const { return FCursor; }
  // Where the mouse is, in screen coordinates (tests inject positions).
  std::function<QPoint()> CursorPos;

  void CursorTimerTimer();
  void TimerStartShowTimer();
  void BarClick(TShowBarButton Button);

 protected:
  void showEvent(QShowEvent* Event) override;
  void keyPressEvent(QKeyEvent* Event) override;
  void keyReleaseEvent(QKeyEvent* Event) override;
  void mouseDoubleClickEvent(QMouseEvent* Event) override;
  bool eventFilter(QObject* Watched, QEvent* Event) override;
  void done(int Result) override;

 private:
  void MouseMoved();
  void ApplyCursor();
  void FormClose();

  TPlaybackServices FServices;
  std::unique_ptr<TOpenGLPlayer> FSurface;
  std::unique_ptr<TPlayerSlideShow> FPlayer;
  std::unique_ptr<TImageViewPlayerImage> FImageHost;
  std::unique_ptr<TWidgetLoadingPanel> FLoadingHost;
  std::unique_ptr<TEndTrackRoute> FRoute;
  TShowCursorRules FCursor{3000, TPoint{}};
  bool FShowPlayer = false;
  bool FClosing = false;
  bool FStarted = false;

  QWidget* FPanelMain = nullptr;
  TImgView32* FImage32Preview = nullptr;
  QWidget* FSurfaceWidget = nullptr;
  QWidget* FPanelLoading = nullptr;
  QLabel* FImageLoading = nullptr;
  QLabel* FLabelLoading = nullptr;
  QWidget* FPanelPlayer = nullptr;
  QTimer* FCursorTimer = nullptr;
  QTimer* FTimerStartShow = nullptr;
};
