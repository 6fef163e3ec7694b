#pragma once
// What a window that plays the show borrows from the main window: the show, the widget maker
// for player surfaces, the transition list with its mask transition, the one audio player, the
// clock and the slide-loader client. Tests give a manual clock and a scripted loader client.

#include <QWidget>

#include <functional>
#include <memory>

#include "platform/core/Clock.h"

class ISlideSource;
class TBassPlayer;
class TBmpMaskTransition;
class TOpenGLPlayer;
class TPlayerSlideShow;
class TSlideShow;
class TTransitionList;

struct TPlaybackServices {
  TSlideShow* Show = nullptr;
  // Makes the widget that shows a surface inside a container; may answer null.
  std::function<QWidget*(TOpenGLPlayer& Surface, QWidget* Container)> SurfaceWidget;
  TTransitionList* TransitionList = nullptr;
  TBmpMaskTransition* MaskTransition = nullptr;
  TBassPlayer* BassPlayer = nullptr;
  IClock* Clock = &SystemClock();
  // Null: the slide-loader process.
  std::function<std::unique_ptr<ISlideSource>()> SlideSource;

  // A player bound to the show, the lists and the audio player; the caller binds its views.
  std::unique_ptr<TPlayerSlideShow> NewPlayer() const;
  // A black surface showing its picture fitted and centred.
  std::unique_ptr<TOpenGLPlayer> NewSurface() const;
};
