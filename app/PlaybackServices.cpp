/*
 * Builds players and surfaces from the borrowed pointers. Both makers dereference Clock unchecked,
 * so it must not be null; an empty SlideSource is allowed and hands the player a null loader.
 */
#include "app/PlaybackServices.h"

#include "playback/OpenGLPlayer.h"
#include "playback/PlayerSlideShow.h"
#include "playback/transitions/Transition.h"

std::unique_ptr<TPlayerSlideShow> TPlaybackServices::NewPlayer() const {
  auto Player = std::make_unique<TPlayerSlideShow>(*Clock, SlideSource ? SlideSource() : nullptr);
  Player->Show = Show;
  Player->TransitionList = TransitionList;
  Player->MaskTransition = MaskTransition;
  Player->BassPlayer = BassPlayer;
  return Player;
}

std::unique_ptr<TOpenGLPlayer> TPlaybackServices::NewSurface() const {
  auto Surface = std::make_unique<TOpenGLPlayer>(*Clock);
  Surface->Color = clBlack;
  // The surface's picture and its background picture have separate modes.
  Surface->PictureMode = fcpmCenterStretch;
  Surface->BackgroundOptions.PictureMode = fcpmCenter;
  return Surface;
}
