#pragma once
// The self-running show's window: the player control sized and placed by the show window's
// rules, the slideshow player with its music, the cursor hidden after the show's quiet period,
// Escape closing and other keys and clicks advancing a manual show. As a screen saver any key,
// button or movement of the mouse ends it.

#include <QTimer>
#include <QWidget>

#include <functional>
#include <memory>

#include "audio/BassPlayer.h"
#include "playback/OpenGLPlayer.h"
#include "playback/PlayerSlideShow.h"
#include "playback/ShowWindowRules.h"
#include "playback/SizedPlayerImage.h"

class TSlideShow;
class TTransitionList;

// How far the mouse may move before a screen saver takes it as the user being back: the first
// movement events after it starts only report where the pointer already was.
inline constexpr int kScreenSaverMoveSlack = 4;

// Whether an input event ends a screen saver. Moved: the pointer's distance from where it was
// when the screen saver started (ignored for other events).
bool ScreenSaverEnds(int EventType, TPoint Moved);

class TShowWindow : public QWidget {
 public:
  // LoaderPath: the slide loader to start (empty: the one beside this program).
  TShowWindow(TSlideShow& Show, bool ScreenSaver, const QString& LoaderPath);
  ~TShowWindow() override;

  // Lays the window out by the show's settings, shows it and starts the show.
  void Start();
  // Called once when the window ends: the show ended by itself, or the user closed it.
  std::function<void()> OnFinished;

  TPlayerSlideShow& Player() { return *FPlayer; }
  TOpenGLPlayer& Surface() { return FSurface; }
  QWidget* View() const { return FView; }
  const TShowWindowGeometry& Geometry() const { return FGeometry; }
  bool CursorHidden() const { return FCursor && FCursor->Hidden(); }
  bool ScreenSaver() const { return FScreenSaver; }
  // The show could not be played: it never started, or the slide loader failed.
  bool Failed() const { return FFailed; }

 protected:
  bool eventFilter(QObject* Watched, QEvent* Event) override;
  void keyReleaseEvent(QKeyEvent* Event) override;
  void closeEvent(QCloseEvent* Event) override;

 private:
  void LayOut();
  void Finish();
  void CursorTick();
  void ApplyCursor();

  TSlideShow& FShow;
  bool FScreenSaver;
  TOpenGLPlayer FSurface;
  TSizedPlayerImage FImage;
  TBassPlayer FBass;
  std::unique_ptr<TTransitionList> FTransitions;
  std::unique_ptr<TPlayerSlideShow> FPlayer;
  QWidget* FView = nullptr;
  TShowWindowGeometry FGeometry;
  std::unique_ptr<TShowCursorRules> FCursor;
  QTimer FCursorTimer;
  TPoint FStartPos;
  bool FFinished = false;
  bool FFailed = false;
};
