#pragma once
// The music trimming window: a small frameless popup over the opener's music list in which the
// user drags two cut markers (or types the times) to choose the part of one track that plays.
// It works on a copy of the track's record and writes it back only on "Сохранить"; a click
// outside the window cancels it. One window serves its opener for every track.

#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTimer>
#include <QWidget>

#include "audio/SoundParams.h"
#include "controls/ImageControls.h"
#include "controls/Posbar.h"

class TBassPlayer;

// What the window tells its opener (the settings dialog or a wizard).
class ICutMusicOpener {
 public:
  virtual ~ICutMusicOpener() = default;
  // The window closed, whatever closed it: the opener recounts its music's total length.
  virtual void CutMusicClosed() = 0;
  // The window was cancelled or left: the opener repaints its music list.
  virtual void RepaintMusicList() = 0;
};

class TFormCutMusic : public QWidget {
 public:
  static constexpr int kWidth = 495;
  static constexpr int kHeight = 135;
  static constexpr int64_t kMinCutSize = 50;

  // Player is the main window's shared one; Opener may be null.
  TFormCutMusic(TBassPlayer& Player, ICutMusicOpener* Opener, QWidget* Parent = nullptr);
  ~TFormCutMusic() override;

  // Points the window at one record and prepares the player and the bar; the opener then
  // places the window and shows it.
  void LoadParams(PSoundParams Params);
  const TSoundParams& Params() const { return FParams; }

  // The 55 ms poll of the player (also callable directly).
  void TimerProgressTimer();

  // Handlers, public so the window can be driven as a user would.
  void ButtonPlayClick();
  void ButtonCutLeftClick();
  void ButtonCutRightClick();
  void ButtonClearClick();
  void ButtonSaveClick();
  void ButtonCancelClick();
  void EditBeginTimeChange();
  void ProgressBarChangePosBegin(TMovingState State);
  void ProgressBarChangePosEnd(TMovingState State);

  TPosbar* ProgressBar;
  QLabel* LabelFileName;
  QLabel* LabelTime1;
  QLabel* LabelDuration;
  QLabel* LabelTime2;
  QLabel* LabelCutTime;
  QLabel* LabelDash;
  TImageButton* ButtonPlay;
  TImageButton* ButtonCutLeft;
  TImageButton* ButtonCutRight;
  QLineEdit* EditBeginTime;
  QLineEdit* EditEndTime;
  QPushButton* ButtonSave;
  QPushButton* ButtonCancel;
  QPushButton* ButtonClear;
  QTimer TimerProgress;

 protected:
  void showEvent(QShowEvent* e) override;
  void hideEvent(QHideEvent* e) override;
  void closeEvent(QCloseEvent* e) override;
  void paintEvent(QPaintEvent* e) override;
  void keyPressEvent(QKeyEvent* e) override;

 private:
  void UpdateComponents();
  // Closing, once per use: the player closes and the opener recounts; a cancel then also
  // repaints the opener's list.
  void FormClose(bool Cancelled);

  TBassPlayer& FPlayer;
  ICutMusicOpener* FOpener;
  TSoundParams FParams;
  PSoundParams OriginalParams = nullptr;
  bool UpdatingComponents = false;
  bool FInUse = false;
  bool FSaving = false;
};
