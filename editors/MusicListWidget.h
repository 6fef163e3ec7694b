#pragma once
// The list of a show's music tracks in play order, with its buttons and its two length labels:
// add, delete, clear, move up and down, play or stop a track through the shared player, open
// the trimming window on a track, and the question that fits the slide times to the music. It
// edits its own working copy `Tracks`; the owner writes the copy back when it saves. The
// settings dialog and the two slideshow wizards carry one each; their differences are in
// TMusicListPolicy.

#include <QCheckBox>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPixmap>
#include <QPushButton>
#include <QStyledItemDelegate>
#include <QToolButton>
#include <QWidget>

#include <functional>
#include <vector>

#include "audio/SoundParams.h"
#include "editors/FormCutMusic.h"
#include "platform/ui/FileDialogs.h"

class TBassPlayer;
class MusicListWidget;

// What differs between the settings dialog's list and the wizards' lists.
struct TMusicListPolicy {
  // The open dialog for adding (the main window's, or the wizard's own).
  TFileDialogSpec OpenDialog;
  // Failures list the player's error code after the file name ("a.mp3 (41)"); without it the
  // names stand alone after two line breaks.
  bool ErrorCodesInFailures = true;
  // Play and trimming skip a track whose file no longer exists.
  bool CheckFileExists = true;
  // A double click opens the trimming window this many pixels above the row's bottom (the cut
  // zone always uses 12).
  int DoubleClickTopOffset = 12;
  // The show the labels and "Синхронизировать" look at: its length (each slide's time plus
  // transition) and its number of slides.
  std::function<int64_t()> ShowDuration;
  std::function<int()> SlideCount;

  // The settings dialog's list.
  static TMusicListPolicy Settings(const TFileDialogSpec& MainOpenMusicDialog);
  // The wizards' list: their own dialog with the music filter.
  static TMusicListPolicy Wizard();
};

// The owner-drawn list: row 0 is twice as high and carries the column header in its upper
// half; the empty list paints the header alone.
class TMusicListBox : public QListWidget {
 public:
  static constexpr int kItemHeight = 24;
  static constexpr int kPlayColumn = 24;
  static constexpr int kLengthColumn = 100;

  explicit TMusicListBox(MusicListWidget& Owner);
  // The row rectangle in viewport coordinates (row 0 includes the header band).
  QRect ItemRect(int Index) const;
  // The row under a viewport point, -1 when none (the header band counts as row 0).
  int ItemAt(QPoint P) const;

 protected:
  void paintEvent(QPaintEvent* e) override;
  void mousePressEvent(QMouseEvent* e) override;
  void mouseMoveEvent(QMouseEvent* e) override;
  void mouseDoubleClickEvent(QMouseEvent* e) override;
  void keyPressEvent(QKeyEvent* e) override;

 private:
  MusicListWidget& FOwner;
};

class MusicListWidget : public QWidget, public ICutMusicOpener {
 public:
  MusicListWidget(TBassPlayer& Player, TMusicListPolicy Policy, QWidget* Parent = nullptr);

  // The working copy, one record per row.
  std::vector<TSoundParams> Tracks;
  // Set by a confirmed synchronisation question.
  bool SyncMusic = false;
  // 1: open the trimming window on the selected row when the owner becomes active.
  int OpenCutOnActivate = 0;

  // Fills the rows from Tracks (after the owner sets them) and recounts.
  void SetTracks(std::vector<TSoundParams> Value);
  // The trimming window the owner made for this list (the list is its opener); may be null.
  void SetCutMusicForm(TFormCutMusic* Form) { FCutMusic = Form; }
  TFormCutMusic* CutMusicForm() const { return FCutMusic; }
  TBassPlayer& Player() { return FPlayer; }
  const TMusicListPolicy& Policy() const { return FPolicy; }
  // True when the rows, a trim or the order changed since SetTracks.
  bool TracksChanged() const { return FChanged; }
  void MarkChanged() { FChanged = true; }

  int64_t TotalDuration() const;
  int Count() const { return int(Tracks.size()); }
  int ItemIndex() const;
  void SetItemIndex(int Index);

  void PlayPauseMusic(int ItemIndex);
  void CalcTotalDuration();
  void SwapTracks(int A, int B);

  // Handlers, public so owners and tests drive them as a user would.
  void ButtonAddMusicClick();
  void ButtonDeleteMusicClick();
  void ButtonClearMusicClick();
  void GoTopButtonClick();
  void GoBottomButtonClick();
  void ButtonCutMusicClick(int TopOffset = 12);
  void MusicSyncButtonClick();
  // The owner became active: opens the trimming window when asked to.
  void FormActivate();

  // ICutMusicOpener
  void CutMusicClosed() override;
  void RepaintMusicList() override;

  // Called after every change of the list (the wizards refresh their pages).
  std::function<void()> OnChange;

  TMusicListBox* ListBoxMusic;
  QToolButton* SpeedButton4;
  QPushButton* ButtonAddMusic;
  QToolButton* ButtonDeleteMusic;
  QToolButton* ButtonClearMusic;
  QToolButton* GoTopButton;
  QToolButton* GoBottomButton;
  QPushButton* MusicSyncButton;
  QLabel* TotalDurationLabel;
  QLabel* ShowDurationLabel;
  QPixmap ImagePlay, ImageStop, ImageCut;

 protected:
  void resizeEvent(QResizeEvent* e) override;

 private:
  friend class TMusicListBox;
  bool FileUsable(const QString& File) const;
  void PlaceAddButton();
  void HideCutForm();

  TBassPlayer& FPlayer;
  TMusicListPolicy FPolicy;
  TFormCutMusic* FCutMusic = nullptr;
  bool FChanged = false;
};

// The fade-time edits: only digits, "," and "." (and backspace) can be typed, and any change of
// either value checks Box.
void InstallFaderFilter(QLineEdit* Edit, QCheckBox* Box);

// The list's header band colour at its bottom: grey 132 with its HSL lightness lowered by 34
// of 255.
QColor MusicHeaderDarkGrey();
