// How the show keeps the storyboard's frames in step with its slides.
#include "show/SlideShow.h"

void TSlideShow::SyncFrameTransition(int Index) {
  if (TimeLine == nullptr || Index < 0) return;
}

void TSlideShow::SetFrameEffectDuration(int Index, int Duration) {
  if (TimeLine == nullptr || Index < 0 || Duration < 0) return;
}
