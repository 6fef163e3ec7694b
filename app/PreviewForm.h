#pragma once
// The preview window: shows, maximised on black, whatever the main window's preview shows at
// the moment (a slide drawn at the screen's width, a browser picture, a transition, a title
// template or a theme). A click on the picture, the close button or Escape closes it.

#include <QDialog>

#include <memory>

#include "app/PlaybackServices.h"

class QPushButton;
class QTimer;
class TBitmap32;
class TImgView32;
class TImageViewPlayerImage;
class TMainForm;

class TPreviewForm : public QDialog {
 public:
  TPreviewForm(const TPlaybackServices& Services, QWidget* Owner);
  ~TPreviewForm() override;

  // Fills the window from the main window's preview.
  void LoadPreview(TMainForm& MainForm);
  // The main window that filled it.
  TMainForm* MainWindow = nullptr;

  TPlayerSlideShow* Player() const { return FPlayer.get(); }
  TImgView32* Image32() const { return FImage32; }
  TOpenGLPlayer* ImageTransitions() const { return FImageTransitions.get(); }
  QWidget* ImageTransitionsWidget() const { return FTransitionsWidget; }
  // The picture shown (a slide, a browser picture), drawn with the draft resampler.
  void SetPicture(const TBitmap32& Picture);
  void TimerRunTransitionsTimer();

 protected:
  void showEvent(QShowEvent* Event) override;
  void resizeEvent(QResizeEvent* Event) override;
  bool eventFilter(QObject* Watched, QEvent* Event) override;
  void done(int Result) override;

 private:
  void FormActivate();
  void ShowTransitions(bool Value);

  TPlaybackServices FServices;
  std::unique_ptr<TOpenGLPlayer> FImageTransitions;
  std::unique_ptr<TPlayerSlideShow> FPlayer;
  std::unique_ptr<TImageViewPlayerImage> FImageHost;
  TImgView32* FImage32 = nullptr;
  QWidget* FTransitionsWidget = nullptr;
  QPushButton* FButtonClose = nullptr;
  QTimer* FTimerRunTransitions = nullptr;
  bool FActivated = false;
  bool FClosing = false;
};
