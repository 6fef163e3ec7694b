// How the show keeps the storyboard's frames in step with its slides.
#include "controls/core/IStoryboard.h"
#include "show/SlideShow.h"

// A show without a TimeLine gives null, which both methods below take as nothing to update.
TFrame* TSlideShow::FrameAt(int Index) const {
  return TimeLine != nullptr ? TimeLine->FrameList().GetFrame(Index) : nullptr;
}

// Group and shown index come from the same transition choice and must change together; a missing
// slide or frame changes nothing.
void TSlideShow::SyncFrameTransition(int Index) {
  const TSlide* slide = GetSlide(Index);
  TFrame* frame = FrameAt(Index);
  if (slide == nullptr || frame == nullptr) return;
  frame->SetEffectGroup(TransitionGroup(slide->TransitionChoice()));
  frame->SetEffectIndex(TransitionShownIndex(slide->TransitionChoice()));
}

void TSlideShow::SetFrameEffectDuration(int Index, int Duration) {
  if (TFrame* frame = FrameAt(Index)) frame->SetEffectDuration(Duration);
}
